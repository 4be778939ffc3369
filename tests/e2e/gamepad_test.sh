#!/usr/bin/env bash
# A game controller alone, in the window and in the terminal: the player name typed on
# the on-screen keyboard in the multiplayer window and saved on quitting. The program gets
# a virtual controller from tools/pad-preload, whose buttons this script presses through
# a FIFO.
source "${TAMBER_E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init

PRELOAD="$TAMBER_BUILD_DIR/tools/pad-preload/tamber-pad-preload.so"
[ -f "$PRELOAD" ] || e2e_fail "missing $PRELOAD"
FIFO="$E2E_DIR/pad"
mkfifo "$FIFO"
# The preloaded library comes before the sanitizers' runtime.
ASAN_WITH_PRELOAD="${ASAN_OPTIONS:-}:verify_asan_link_order=0"

# SDL's game-controller button numbers.
A=0 B=1 X=2 Y=3 START=6 UP=11 DOWN=12 LEFT=13 RIGHT=14

# Presses and releases each button in turn: the preloaded library holds each change until
# the program has read it, so a press lasts one read of the controllers however busy the
# machine is. Writing waits until the program's reader has the FIFO open, so it is bounded.
press() {
    local button
    for button in "$@"; do
        timeout 10 sh -c 'printf "down %s\nup %s\n" "$1" "$1" >"$2"' \
            sh "$button" "$FIFO" || e2e_fail "the program does not read the pad"
    done
}
repeat() {
    local times=$1 i
    shift
    for i in $(seq "$times"); do press "$@"; done
}

# From the main menu: ten steps down to "Multiplayer Configuration", whose first field is
# the player name; A there opens the on-screen keyboard, its cursor on "1" at the top left
# of the rows "1234567890-=`", "qwertyuiop[]\", "asdfghjkl;',.", "zxcvbnm/..."; X clears
# the name; the keys given type the new one and Start is Done. B closes the window, B asks.
type_name_and_quit() {
    repeat 10 $DOWN
    press $A $A
    repeat 30 $X
    press "$@" $START
    press $B $B
}
# Shift, down two to "A"; Shift off, right two to "d", left two to "a".
ADA=($Y $DOWN $DOWN $A $Y $RIGHT $RIGHT $A $LEFT $LEFT $A)
# Shift, down three to "Z"; Shift off, up two and right two to "e", down to "d".
ZED=($Y $DOWN $DOWN $DOWN $A $Y $UP $UP $RIGHT $RIGHT $A $DOWN $A)

# In the window; A on "Yes" saves.
LD_PRELOAD="$PRELOAD" TAMBER_PAD_FIFO="$FIFO" ASAN_OPTIONS="$ASAN_WITH_PRELOAD" e2e_run_setup zarn
e2e_wait_window
type_name_and_quit "${ADA[@]}"
press $A
e2e_wait_exit
e2e_expect_eq 0 "$E2E_APP_STATUS" "window: exit status"
e2e_expect_eq '"Ada"' "$(e2e_config_value "$E2E_INSTALL/tamber-zarn.cfg" player_name)" "window: saved player name"

# In the terminal.
E2E_TERM_WRAPPER="env TEXTSCREEN_BACKEND=terminal LD_PRELOAD=$PRELOAD TAMBER_PAD_FIFO=$FIFO ASAN_OPTIONS=$ASAN_WITH_PRELOAD"
e2e_term_start zarn
e2e_term_wait_text "Configure Display"
type_name_and_quit "${ZED[@]}"
e2e_term_wait_text "Save settings?"
press $A
e2e_term_wait_exit
e2e_expect_eq 0 "$E2E_APP_STATUS" "terminal: exit status"
e2e_expect_eq '"Zed"' "$(e2e_config_value "$E2E_INSTALL/tamber-zarn.cfg" player_name)" "terminal: saved player name"
e2e_term_expect_restored

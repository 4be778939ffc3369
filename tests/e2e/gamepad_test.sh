#!/usr/bin/env bash
# A game controller alone, in the window and in the terminal: the player name typed on
# the on-screen keyboard in the multiplayer window and saved on quitting; in the terminal
# also the keyboard window's Test, which hands the terminal to the game. The program gets
# a virtual controller from tools/pad-preload, whose buttons this script presses through
# a FIFO.
source "${TAMBER_E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init

PRELOAD="$TAMBER_BUILD_DIR/tools/pad-preload/tamber-pad-preload.so"
[ -f "$PRELOAD" ] || e2e_fail "missing $PRELOAD"
E2E_PAD_FIFO="$E2E_DIR/pad"
mkfifo "$E2E_PAD_FIFO"
# The preloaded library comes before the sanitizers' runtime.
ASAN_WITH_PRELOAD="${ASAN_OPTIONS:-}:verify_asan_link_order=0"

# SDL's game-controller button numbers.
A=0 B=1 X=2 Y=3 START=6 UP=11 DOWN=12 LEFT=13 RIGHT=14

repeat() {
    local times=$1 i
    shift
    for i in $(seq "$times"); do e2e_pad_press "$@"; done
}

# From the main menu: ten steps down to "Multiplayer Configuration", whose first field is
# the player name; A there opens the on-screen keyboard, its cursor on "1" at the top left
# of the rows "1234567890-=`", "qwertyuiop[]\", "asdfghjkl;',.", "zxcvbnm/..."; X clears
# the name; the keys given type the new one and Start is Done. B closes the window, B asks.
type_name_and_quit() {
    repeat 10 $DOWN
    e2e_pad_press $A $A
    repeat 30 $X
    e2e_pad_press "$@" $START
    e2e_pad_press $B $B
}
# Shift, down two to "A"; Shift off, right two to "d", left two to "a".
ADA=($Y $DOWN $DOWN $A $Y $RIGHT $RIGHT $A $LEFT $LEFT $A)
# Shift, down three to "Z"; Shift off, up two and right two to "e", down to "d".
ZED=($Y $DOWN $DOWN $DOWN $A $Y $UP $UP $RIGHT $RIGHT $A $DOWN $A)

# In the window; A on "Yes" saves.
LD_PRELOAD="$PRELOAD" TAMBER_PAD_FIFO="$E2E_PAD_FIFO" ASAN_OPTIONS="$ASAN_WITH_PRELOAD" e2e_run_setup zarn
e2e_wait_window
type_name_and_quit "${ADA[@]}"
e2e_pad_press $A
e2e_wait_exit
e2e_expect_eq 0 "$E2E_APP_STATUS" "window: exit status"
e2e_expect_eq '"Ada"' "$(e2e_config_value "$E2E_INSTALL/tamber-zarn.cfg" player_name)" "window: saved player name"

# In the terminal.
E2E_TERM_WRAPPER="env TEXTSCREEN_BACKEND=terminal LD_PRELOAD=$PRELOAD TAMBER_PAD_FIFO=$E2E_PAD_FIFO ASAN_OPTIONS=$ASAN_WITH_PRELOAD"
e2e_term_start zarn
e2e_term_wait_text "Configure Display"
# The keyboard window's Test, from the action menu: the game has the terminal, then the
# window is back and the pad still drives it (its bar naming the pad's buttons).
e2e_pad_press $DOWN $DOWN $A
e2e_term_wait_text "Keyboard configuration"
e2e_pad_press $Y
e2e_term_wait_text "Actions"
e2e_pad_press $DOWN $A
waited=0
until grep -qx "exit 0" "$E2E_GAME_LOG" 2>/dev/null; do
    [ "$waited" -lt 200 ] || e2e_fail "the game did not run from the action menu"
    sleep 0.1
    waited=$((waited + 1))
done
e2e_expect_eq "cooked" "$(e2e_log_values terminal)" "terminal: the terminal as the game found it"
e2e_term_wait_text "Y=Test"
e2e_pad_press $B
e2e_term_wait_text "B=Quit"
e2e_pad_press $UP $UP
type_name_and_quit "${ZED[@]}"
e2e_term_wait_text "Save settings?"
e2e_pad_press $A
e2e_term_wait_exit
e2e_expect_eq 0 "$E2E_APP_STATUS" "terminal: exit status"
e2e_expect_eq '"Zed"' "$(e2e_config_value "$E2E_INSTALL/tamber-zarn.cfg" player_name)" "terminal: saved player name"
e2e_term_expect_restored

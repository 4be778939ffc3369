#!/usr/bin/env bash
# A game started from the program in a terminal has the terminal to itself: the Test
# action of the keyboard window releases the screen (the game finds the terminal as the
# user had it, and its lines go to the normal screen), then the window is back whole.
# What the program itself printed while the screen was up (a failed save's line) shows
# once the screen is released, before the game's lines, in order. A launch hands the
# terminal over the same way.
source "${TAMBER_E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init --terminal

export TAMBER_STANDIN_SAY="The stand-in game starts"
# The main file cannot be written where a directory holds its name.
mkdir "$E2E_INSTALL/default.cfg"

e2e_term_start zarn
e2e_term_wait_text "Configure Keyboard"
e2e_term_keys Escape
e2e_term_wait_text "Save settings?"
e2e_term_keys Enter
e2e_term_wait_text "Failed to save configuration file"
sleep 0.3
# Its line on standard error is kept, not written into the screen.
e2e_term_screen | grep -qF "to save configuration file '" && e2e_fail "the program's line landed in the screen"
e2e_term_keys Escape
e2e_term_keys Down Down Enter
e2e_term_wait_text "ENTER=Select"
e2e_term_screen >"$E2E_DIR/window.txt"
grep -qF "Keyboard configuration" "$E2E_DIR/window.txt" || e2e_fail "the keyboard window is not open"

e2e_term_keys t
waited=0
until grep -qx "exit 0" "$E2E_GAME_LOG" 2>/dev/null && e2e_term_screen | cmp -s - "$E2E_DIR/window.txt"; do
    [ "$waited" -lt 200 ] || e2e_fail "the keyboard window did not come back whole after the game: $(e2e_term_screen | diff "$E2E_DIR/window.txt" - | head -10)"
    sleep 0.1
    waited=$((waited + 1))
done
e2e_expect_eq "cooked" "$(e2e_log_values terminal)" "the terminal as the game found it"

# The normal screen, below the program's: the program's kept line, then the game's.
line_of() {
    { grep -nF -- "$1" "$E2E_DIR/normal.txt" || true; } | cut -d: -f1 | tr '\n' ' '
}
tmux -L "$_E2E_TMUX" capture-pane -p -a -t 0 >"$E2E_DIR/normal.txt" || e2e_fail "no normal screen to read"
kept=$(line_of "Failed to save configuration file")
said=$(line_of "The stand-in game starts (standard output)")
told=$(line_of "The stand-in game starts (standard error)")
[ -n "$kept" ] && [ -n "$said" ] && [ -n "$told" ] && [ "${kept% }" -lt "${said% }" ] && [ "${said% }" -lt "${told% }" ] ||
    e2e_fail "the lines are not each once and in order (lines [$kept] [$said] [$told]): $(cat "$E2E_DIR/normal.txt")"

e2e_term_keys Escape Escape
e2e_term_wait_text "Save settings?"
e2e_term_keys Down Enter
e2e_term_wait_exit
e2e_expect_eq 0 "$E2E_APP_STATUS" "exit status"
e2e_term_expect_restored

# "Save parameters and launch": the game too finds the terminal as the user had it.
rmdir "$E2E_INSTALL/default.cfg"
: >"$E2E_GAME_LOG"
e2e_term_start zarn
e2e_term_wait_text "Save parameters and launch ZARN"
e2e_term_keys Down Down Down Down Down Down Enter
e2e_term_wait_exit
e2e_expect_eq 0 "$E2E_APP_STATUS" "exit status after the launch"
e2e_expect_eq "cooked" "$(e2e_log_values terminal)" "the terminal as the launched game found it"
e2e_term_expect_restored
echo "PASS"

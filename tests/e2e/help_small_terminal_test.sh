#!/usr/bin/env bash
# The help page's window in the terminals users have: at 80 x 24 on a vt100 without a
# UTF-8 locale it shows whole below the desktop's title line, in ASCII and line-drawing
# characters only, its focused link where the cursor stands; at 50 x 15 driven by a
# controller alone (Back opens it, the D-pad scrolls and steps between links, A follows
# one, X goes back, B closes it) the view follows the focused link.
source "${TAMBER_E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init --terminal

SOURCE_DIR="${TAMBER_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
mkdir -p "$E2E_INSTALL/../share/tamber-setup"
cp -r "$SOURCE_DIR/data/help" "$E2E_INSTALL/../share/tamber-setup/help"

PRELOAD="$TAMBER_BUILD_DIR/tools/pad-preload/tamber-pad-preload.so"
[ -f "$PRELOAD" ] || e2e_fail "missing $PRELOAD"
E2E_PAD_FIFO="$E2E_DIR/pad"
mkfifo "$E2E_PAD_FIFO"
# The preloaded library comes before the sanitizers' runtime.
ASAN_WITH_PRELOAD="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
# SDL's game-controller button numbers.
A=0 B=1 X=2 BACK=4 DOWN=12 RIGHT=14


# The N characters the pane shows from the cursor on.
shown_at_cursor() {
    local LC_ALL=C.UTF-8 cursor line  # the pane's text counted in characters
    cursor=$(e2e_term_cursor)
    line=$(e2e_term_screen | sed -n "$((${cursor#*,} + 1))p")
    printf '%s' "${line:${cursor%,*}:$1}"
}

# Fails unless the cursor is on the first cell of the text.
expect_cursor_on() {
    local at
    at=$(e2e_term_text_at "$1")
    [ -n "$at" ] || e2e_fail "$2: [$1] is not shown"
    e2e_expect_eq "$at" "$(e2e_term_cursor)" "$2: the cursor on [$1]"
}

E2E_TERM_SIZE="80 24" E2E_TERM_WRAPPER="env TERM=vt100 LANG=C LC_ALL=C" e2e_term_start zarn
e2e_term_wait_text "Configure Display"
e2e_term_keys F1
e2e_term_wait_text "ESC=Close"
e2e_term_wait_text "tamber-setup prepares the games"
# The page's window fills the rows between the title line and the bottom bar, whose
# shadow alone lies there: the title line shows, the frame whole, no mark of more above.
e2e_expect_eq " Tamber Zarn Setup ver 7.0.0" "$(e2e_term_screen | head -n1 | sed 's/ *$//')" "80 x 24: the title line"
e2e_term_screen | sed -n 2p | grep -q '\^' && e2e_fail "80 x 24: the view was moved down a row"
if e2e_term_screen | LC_ALL=C grep -q '[^ -~]'; then
    e2e_fail "80 x 24 without UTF-8: a character beyond ASCII"
fi
e2e_term_keys Tab Tab
sleep 0.3
expect_cursor_on "Display help" "80 x 24: the second link"
e2e_term_keys Escape Escape
e2e_term_wait_text "Save settings?"
e2e_term_keys Down Enter
e2e_term_wait_exit
e2e_expect_eq 0 "$E2E_APP_STATUS" "80 x 24: exit status"
e2e_term_expect_restored

E2E_TERM_SIZE="50 15" E2E_TERM_WRAPPER="env TEXTSCREEN_BACKEND=terminal LD_PRELOAD=$PRELOAD TAMBER_PAD_FIFO=$E2E_PAD_FIFO ASAN_OPTIONS=$ASAN_WITH_PRELOAD" \
    e2e_term_start zarn
e2e_term_wait_text "Configure Display"
e2e_pad_press $BACK
e2e_term_wait_text "Help contents"
e2e_pad_press $DOWN $DOWN $DOWN
sleep 0.3
e2e_term_screen | grep -qF "Help contents" && e2e_fail "50 x 15: the D-pad did not scroll the page"
# The first link in view is the display page's, the next the sound page's, far right.
e2e_pad_press $RIGHT
sleep 0.3
expect_cursor_on "Display help" "50 x 15: the first link in view"
e2e_pad_press $RIGHT
sleep 0.3
# The view moves right just as far as the link's first cell needs.
e2e_expect_eq "So" "$(shown_at_cursor 2)" "50 x 15: the cursor on the sound page's link"
e2e_pad_press $A
e2e_term_wait_text "Sound configuration"
e2e_pad_press $X
e2e_term_wait_text "Display help"
e2e_pad_press $B
e2e_term_wait_text "Configure Display"
e2e_term_screen | grep -qF "Display help" && e2e_fail "50 x 15: B left the help window open"
e2e_term_kill TERM
e2e_term_wait_exit
e2e_term_expect_restored
echo "PASS"

#!/usr/bin/env bash
# Help in a terminal, where no browser can show the pages: F1 shows the window's help
# page inside the program, found where an installed program finds its pages; it scrolls
# to the end and back, follows a link and comes back, and closes with Escape.
source "${TAMBER_E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init --terminal

SOURCE_DIR="${TAMBER_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
mkdir -p "$E2E_INSTALL/../share/tamber-setup"
cp -r "$SOURCE_DIR/data/help" "$E2E_INSTALL/../share/tamber-setup/help"

expect_not_shown() {
    sleep 0.3
    e2e_term_screen | grep -qF "$1" && e2e_fail "$2"
    return 0
}

e2e_term_start zarn
e2e_term_wait_text "Configure Display"
e2e_term_keys F1
e2e_term_wait_text "tamber-setup prepares the games Zarn, Gravane, Varka and Kestel"
e2e_term_wait_text "ESC=Close"
expect_not_shown "Digital music packs" "the page's end shows before scrolling"

e2e_term_keys End
e2e_term_wait_text "Digital music packs"
expect_not_shown "tamber-setup prepares" "the page's start still shows at its end"
e2e_term_keys Home
e2e_term_wait_text "tamber-setup prepares the games"

# The second link is the display page's; Backspace returns to the menu's page.
e2e_term_keys Tab Tab Enter
e2e_term_wait_text "Display Configuration"
e2e_term_wait_text "How the game shows its picture."
e2e_term_keys BSpace
e2e_term_wait_text "tamber-setup prepares the games"

e2e_term_keys Escape
expect_not_shown "tamber-setup prepares" "Escape left the help window open"
e2e_term_wait_text "Configure Display"

# Another window's F1 shows that window's page.
e2e_term_keys Enter
e2e_term_wait_text "Full screen"
e2e_term_keys F1
e2e_term_wait_text "How the game shows its picture."
e2e_term_keys Escape Escape Escape
e2e_term_wait_text "Save settings?"
e2e_term_keys Down Enter
e2e_term_wait_exit
e2e_expect_eq 0 "$E2E_APP_STATUS" "exit status"
e2e_term_expect_restored

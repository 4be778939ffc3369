#!/usr/bin/env bash
# Help in a terminal, where no browser can show the pages: F1 in every window with help
# shows that window's page inside the program (its title and first paragraph), found
# where an installed program finds its pages; the page scrolls to the end and back,
# follows a link and comes back, and closes with Escape.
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

# Clicks (as an xterm reports a press and a release) the first place the pane shows TEXT.
click_text() {
    e2e_term_wait_text "$1"
    local report
    report=$(e2e_term_screen | python3 -c '
import sys
text = sys.argv[1]
for y, line in enumerate(sys.stdin.read().split("\n")):
    x = line.find(text)
    if x >= 0:
        cell = chr(32 + x + 2) + chr(32 + y + 1)
        print("\033[M " + cell + "\033[M#" + cell, end="")
        break
' "$1")
    e2e_term_keys -l "$report"
}

# True when the pane shows the help page PAGE: its title on the window's title row and
# its first paragraph, as a browser would show it, in the window's text.
shows_page() {
    e2e_term_screen | python3 -c '
import html, re, sys
source = open(sys.argv[1], encoding="utf-8").read()
def text(fragment):
    return re.sub(r"\s+", " ", html.unescape(re.sub(r"<[^>]*>", "", fragment))).strip()
title = text(re.search(r"<h1>(.*?)</h1>", source, re.S).group(1))
paragraph = text(re.search(r"<p>(.*?)</p>", source, re.S).group(1))
rows = sys.stdin.read().split("\n")
shown = re.sub(r" +", " ", " ".join(row[3:76] for row in rows[4:21]))
sys.exit(0 if title in rows[2] and paragraph in shown else 1)
' "$SOURCE_DIR/data/help/$1.html"
}

# Each window with help (its title, its page, and how it is reached from the main menu:
# clicks on texts and keys), as help_pages_test lists them.
HELP_WINDOWS=(
    "Main Menu|setup|"
    "Display Configuration|setup-display|click:Configure Display"
    "Advanced display options|setup-display|click:Configure Display;key:a"
    "Sound configuration|setup-sound|click:Configure Sound"
    "Keyboard configuration|setup-keyboard|click:Configure Keyboard"
    "Extra keyboard controls|setup-keyboard|click:Configure Keyboard;click:More controls..."
    "Other keys|setup-keyboard|click:Configure Keyboard;click:Other keys..."
    "Mouse configuration|setup-mouse|click:Configure Mouse"
    "Additional mouse buttons|setup-mouse|click:Configure Mouse;click:More controls..."
    "Gamepad/Joystick configuration|setup-gamepad|click:Configure Gamepad/Joystick"
    "Accessibility|setup-a11y|click:Accessibility"
    "Multiplayer Configuration|setup-multi-config|click:Multiplayer Configuration"
    "Start multiplayer game|setup-multi-start|click:Start a Network Game"
    "Level Warp|setup-level-warp|key:F2"
    "Join multiplayer game|setup-multi-join|click:Join a Network Game"
)
# The join window searches the LAN: the program runs in a network namespace of its own.
E2E_TERM_WRAPPER="unshare -rn"
for entry in "${HELP_WINDOWS[@]}"; do
    IFS='|' read -r title page route <<<"$entry"
    e2e_term_start zarn
    e2e_term_wait_text "Configure Display"
    IFS=';' read -ra steps <<<"$route"
    for step in "${steps[@]}"; do
        case "$step" in
            click:*) click_text "${step#click:}" ;;
            key:*) e2e_term_keys "${step#key:}" ;;
        esac
    done
    e2e_term_wait_text "$title"
    e2e_term_keys F1
    for _ in $(seq 100); do
        shows_page "$page" && break
        sleep 0.1
    done
    shows_page "$page" || e2e_fail "$title: F1 did not show the page $page"
    e2e_term_kill TERM
    e2e_term_wait_exit
done
E2E_TERM_WRAPPER=""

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

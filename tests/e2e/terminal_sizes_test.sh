#!/usr/bin/env bash
# The program in terminals smaller than its screen, under tmux: at 80 x 24 every window
# shows whole (the screen's empty bottom bar left out), at 50 x 15 a view that follows
# the focus. In both the main menu, a settings window edited and saved and the quit
# question work, and the terminal's cursor stands on the focused item, also while typing
# (where screen readers look for it).
source "${TAMBER_E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init --terminal

# Fails unless the cursor is on the first cell of the text.
expect_cursor_on() {
    local at
    at=$(e2e_term_text_at "$1")
    [ -n "$at" ] || e2e_fail "$2: [$1] is not shown"
    e2e_expect_eq "$at" "$(e2e_term_cursor)" "$2: the cursor on [$1]"
}

for size in "80 24" "50 15"; do
    E2E_TERM_SIZE=$size e2e_term_start zarn
    e2e_term_wait_text "Configure Display"
    e2e_term_wait_text "Main Menu"
    expect_cursor_on "Configure Display" "$size"
    e2e_term_keys Down
    sleep 0.3
    expect_cursor_on "Configure Sound" "$size: after Down"
    if [ "$size" = "80 24" ]; then
        # The whole menu, its action bar and the desktop's title line.
        e2e_term_wait_text "ESC=Quit  F2=Warp  ENTER=Select"
        e2e_term_wait_text "Tamber Zarn Setup ver 7.0.0"
        if e2e_term_screen | grep -qF "Make the terminal"; then
            e2e_fail "80 x 24 was refused"
        fi
    fi
    # Down the menu to its last item: the view follows.
    for _ in $(seq 10); do
        e2e_term_keys Down
    done
    e2e_term_wait_text "Multiplayer Configuration"
    expect_cursor_on "Multiplayer Configuration" "$size: the last item"

    # The multiplayer window: the player name typed into; the cursor moves with the typing.
    e2e_term_keys Enter
    e2e_term_wait_text "Player name:"
    name_at=$(e2e_term_text_at "Player name:")
    e2e_expect_eq "$((${name_at%,*} + 14)),${name_at#*,}" "$(e2e_term_cursor)" "$size: the cursor on the name"
    e2e_term_keys Enter BSpace BSpace BSpace -l "xyz"
    e2e_term_wait_text "xyz"
    typed_at=$(e2e_term_text_at "xyz")
    e2e_expect_eq "$((${typed_at%,*} + 3)),${typed_at#*,}" "$(e2e_term_cursor)" "$size: the cursor after the typing"
    e2e_term_keys Enter Escape

    # The display window: "Full screen" turned off, saved on quitting.
    e2e_term_wait_text "Configure Display"
    for _ in $(seq 11); do
        e2e_term_keys Up
    done
    e2e_term_keys Enter
    e2e_term_wait_text "Display Configuration"
    expect_cursor_on "(•) Full screen" "$size: the display window"
    e2e_term_keys Space
    e2e_term_wait_text "Window size"
    e2e_term_keys Escape Escape
    e2e_term_wait_text "Save settings?"
    expect_cursor_on "Yes" "$size: the quit question"
    e2e_term_keys Enter
    e2e_term_wait_exit
    e2e_expect_eq 0 "$E2E_APP_STATUS" "$size: exit status"
    e2e_term_expect_restored
    e2e_expect_eq 0 "$(e2e_config_value "$E2E_INSTALL/tamber-zarn.cfg" fullscreen)" "$size: fullscreen saved"
    player=$(e2e_config_value "$E2E_INSTALL/tamber-zarn.cfg" player_name)
    [[ "$player" == *xyz\" ]] || e2e_fail "$size: the player name typed was not saved: $player"
    rm -f "$E2E_INSTALL/default.cfg" "$E2E_INSTALL/tamber-zarn.cfg"
done
echo "PASS"

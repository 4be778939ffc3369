#!/usr/bin/env bash
# The program in a terminal, where no display can be opened, driven with the keyboard
# under tmux: each game's main menu, the quit confirmation, a mouse click, a settings
# window edited and saved, a key bound through the terminal's characters, a terminal too
# small and then large enough again, and the terminal given back as it was after a normal end, after
# SIGTERM and after a fatal error (whose message stays readable).
source "${TAMBER_E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init --terminal

GOLDEN="${TAMBER_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/tests/data/setup"
declare -A MAIN_FILE=([zarn]=default.cfg [gravane]=gravane.cfg [varka]=varka.cfg [kestel]=kestel.cfg)
declare -A LABEL=([zarn]=Zarn [gravane]=Gravane [varka]=Varka [kestel]=Kestel)

# Fails unless the saved file equals the expected text (the random player name and the
# music-pack directory replaced by placeholders, as the golden files have them).
expect_saved() {
    local music_packs="$XDG_DATA_HOME/tamber-zarn/music-packs"
    sed -E -e 's/^(player_name +)"[A-Za-z-]+ [A-Za-z]+"$/\1"<random name>"/' \
        -e "s|^(music_pack_path +)\"$music_packs\"\$|\\1\"<music pack dir>\"|" "$2" >"$E2E_DIR/compared.cfg"
    cmp "$1" "$E2E_DIR/compared.cfg" ||
        e2e_fail "$3: $2 differs from the expected file: $(diff "$1" "$E2E_DIR/compared.cfg" | head -5)"
}

expect_clean_exit() {
    e2e_term_wait_exit
    e2e_expect_eq 0 "$E2E_APP_STATUS" "$1: exit status"
    e2e_term_expect_restored
}

# Each game's main menu, with no display at all: the terminal is chosen by itself. Escape
# asks; Escape on the question returns to the menu; "No" ends without writing anything.
for game in "${E2E_GAMES[@]}"; do
    e2e_term_start "$game"
    e2e_term_wait_text "Tamber ${LABEL[$game]} Setup ver 7.0.0"
    e2e_term_wait_text "Configure Display"
    e2e_term_keys Escape
    e2e_term_wait_text "Save settings?"
    e2e_term_keys Escape
    sleep 0.3
    e2e_term_screen | grep -qF "Save settings?" && e2e_fail "$game: Escape left the question open"
    e2e_term_keys Escape
    e2e_term_wait_text "Save settings?"
    e2e_term_keys Down Enter
    expect_clean_exit "$game"
    [ ! -e "$E2E_INSTALL/${MAIN_FILE[$game]}" ] || e2e_fail "$game: \"No\" wrote a file"
done

# The mouse, where the terminal reports it: a click (as an xterm reports a press and a
# release at column 31, row 8) on "Configure Display" opens the display window.
e2e_term_start zarn
e2e_term_wait_text "Configure Display"
e2e_term_keys -l $'\e[M ?(' -l $'\e[M#?('
e2e_term_wait_text "Display Configuration"
e2e_term_keys Escape Escape
e2e_term_wait_text "Save settings?"
e2e_term_keys Down Enter
expect_clean_exit "mouse"

# A settings window edited and saved: "Full screen" turned off in the display window.
e2e_term_start zarn
e2e_term_wait_text "Configure Display"
e2e_term_keys Enter
e2e_term_wait_text "Display Configuration"
e2e_term_keys Space
e2e_term_wait_text "Window size"
e2e_term_keys Escape Escape
e2e_term_wait_text "Save settings?"
e2e_term_keys Enter
expect_clean_exit "display window"
sed -E 's/^fullscreen( +)1$/fullscreen\10/' "$GOLDEN/zarn/tamber-zarn.cfg" >"$E2E_DIR/expected-extra.cfg"
expect_saved "$E2E_DIR/expected-extra.cfg" "$E2E_INSTALL/tamber-zarn.cfg" "display window"
expect_saved "$GOLDEN/zarn/default.cfg" "$E2E_INSTALL/default.cfg" "display window"
rm -f "$E2E_INSTALL/default.cfg" "$E2E_INSTALL/tamber-zarn.cfg"

# A key bound in a terminal: the prompt says how characters are taken, and '!' stores the
# key that types it on a US keyboard, the 1 key (scan code 2).
e2e_term_start zarn
e2e_term_wait_text "Configure Keyboard"
e2e_term_keys Down Down Enter
e2e_term_wait_text "Keyboard configuration"
e2e_term_keys Enter
e2e_term_wait_text "Press the new key..."
e2e_term_wait_text "be bound only in the window version."
e2e_term_keys -l '!'
sleep 0.3
e2e_term_screen | grep -qF "Press the new key..." && e2e_fail "the prompt stayed open"
e2e_term_keys Escape Escape
e2e_term_wait_text "Save settings?"
e2e_term_keys Enter
expect_clean_exit "key binding"
e2e_expect_eq 2 "$(e2e_config_value "$E2E_INSTALL/default.cfg" key_up)" "key_up bound to the 1 key"
rm -f "$E2E_INSTALL/default.cfg" "$E2E_INSTALL/tamber-zarn.cfg"

# Below 40 x 12 a note shows and keys are not acted on; large enough again, the menu is
# back and works.
e2e_term_start zarn
e2e_term_wait_text "Configure Display"
e2e_term_resize 38 10
e2e_term_wait_text "Make the terminal at least 40 x 12."
e2e_term_keys Escape
sleep 0.3
e2e_term_resize 80 25
e2e_term_wait_text "Configure Display"
e2e_term_screen | grep -qF "Save settings?" && e2e_fail "a key typed while the screen was hidden was acted on"
e2e_term_screen | grep -qF "Make the terminal" && e2e_fail "the note stayed"
e2e_term_keys Escape
e2e_term_wait_text "Save settings?"
e2e_term_keys Down Enter
expect_clean_exit "resize"

# SIGTERM ends the program with the terminal given back.
e2e_term_start zarn
e2e_term_wait_text "Configure Display"
e2e_term_kill TERM
e2e_term_wait_exit
e2e_expect_eq 143 "$E2E_APP_STATUS" "status after SIGTERM"
e2e_term_expect_restored

# A fatal error while the screen is up: no descriptor is left for the socket of a LAN
# search (the program runs in a network namespace of its own, so that nothing could
# leave the machine anyway). The terminal is given back first, so the message shows on
# the normal screen. The program ends at once, leaving its windows to the system: the
# leak checker stays out of this run.
E2E_TERM_WRAPPER="unshare -rn" ASAN_OPTIONS=detect_leaks=0 e2e_term_start zarn -nogui
e2e_term_wait_text "Configure Display"
e2e_term_keys Down Down Down Down Down Down Down Down Enter
e2e_term_wait_text "Find server on local network..."
lowest_free=0
while [ -e "/proc/$E2E_APP_PID/fd/$lowest_free" ]; do
    lowest_free=$((lowest_free + 1))
done
prlimit --pid "$E2E_APP_PID" --nofile="$lowest_free:$lowest_free" || e2e_fail "prlimit"
e2e_term_keys Down Down Enter
e2e_term_wait_exit
e2e_expect_eq 255 "$E2E_APP_STATUS" "status after the fatal error"
e2e_term_expect_restored
e2e_term_wait_text "NET_SDL_InitClient: Unable to open a socket!"
e2e_term_screen | grep -qF "Join multiplayer game" && e2e_fail "the window is still on the screen"

# Asked for the SDL window where none can open, the program says so, as without a terminal.
TEXTSCREEN_BACKEND=sdl e2e_term_start zarn
e2e_term_wait_exit
e2e_expect_eq 255 "$E2E_APP_STATUS" "status without a window"
e2e_term_wait_text "Failed to initialize GUI"
e2e_term_expect_restored
# A terminal that cannot place the cursor would show nothing: refused the same way.
E2E_TERM_WRAPPER="env TERM=dumb" TEXTSCREEN_BACKEND=terminal e2e_term_start zarn
e2e_term_wait_exit
e2e_expect_eq 255 "$E2E_APP_STATUS" "status on a dumb terminal"
e2e_term_wait_text "Failed to initialize GUI"
# An unknown terminal type is named.
E2E_TERM_WRAPPER="env TERM=no-such-terminal" TEXTSCREEN_BACKEND=terminal e2e_term_start zarn
e2e_term_wait_exit
e2e_expect_eq 255 "$E2E_APP_STATUS" "status on an unknown terminal"
e2e_term_wait_text 'Unknown terminal type "no-such-terminal".'
echo "PASS"

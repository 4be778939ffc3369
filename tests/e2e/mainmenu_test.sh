#!/bin/bash
# The main menu of each game, started as a user would: its title, quitting without
# saving, the confirmation's Escape, quitting with saving (both files exactly as the
# hand-checked ones), and the hidden key sequence with what it saves.
source "${TAMBER_E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init

GOLDEN="${TAMBER_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/tests/data/setup"
declare -A MAIN_FILE=([zarn]=default.cfg [gravane]=gravane.cfg [varka]=varka.cfg [kestel]=kestel.cfg)
declare -A LABEL=([zarn]=Zarn [gravane]=Gravane [varka]=Varka [kestel]=Kestel)

# Starts the game's setup program and waits for its window, titled after the game.
start() {
    e2e_run_setup "$1"
    e2e_wait_window "^Tamber ${LABEL[$1]} Setup ver 7\.0\.0\$"
}

# Fails unless the program ended with status 0.
expect_clean_exit() {
    e2e_wait_exit
    e2e_expect_eq 0 "$E2E_APP_STATUS" "exit status of tamber-$1-setup"
}

# Fails unless the saved file equals the expected one. Two values differ from run to
# run and stand for the placeholders: the random player name (an adjective and a noun)
# and the music-pack directory below the per-user data directory.
expect_file() {
    local copy="$E2E_DIR/compared.cfg"
    local music_packs="$XDG_DATA_HOME/tamber-zarn/music-packs"
    sed -E -e 's/^(player_name +)"[A-Za-z-]+ [A-Za-z]+"$/\1"<random name>"/' \
        -e "s|^(music_pack_path +)\"$music_packs\"\$|\\1\"<music pack dir>\"|" "$2" >"$copy"
    cmp "$1" "$copy" || e2e_fail "$3: $2 differs from the expected file: $(diff "$1" "$copy" | head -5)"
}

# The value saved for NAME in either file, or "<absent>".
saved() {
    local value
    for file in "$E2E_INSTALL/${MAIN_FILE[$1]}" "$E2E_INSTALL/tamber-$1.cfg"; do
        if value=$(e2e_config_value "$file" "$2"); then
            printf '%s\n' "$value"
            return
        fi
    done
    echo "<absent>"
}

for game in "${E2E_GAMES[@]}"; do
    main="$E2E_INSTALL/${MAIN_FILE[$game]}"
    extra="$E2E_INSTALL/tamber-$game.cfg"

    # Escape asks, Escape on the question returns to the menu, then "  No   ".
    start "$game"
    sleep 0.5
    e2e_screenshot "$game-main-menu"
    e2e_keys Escape
    sleep 0.5
    e2e_screenshot "$game-confirm-quit"
    e2e_keys Escape Escape Down Return
    expect_clean_exit "$game"
    [ ! -e "$main" ] || e2e_fail "$game: \"No\" wrote $main"
    [ ! -e "$extra" ] || e2e_fail "$game: \"No\" wrote $extra"

    # "  Yes  " writes both files, every bound variable with its default.
    start "$game"
    e2e_keys Escape Return
    expect_clean_exit "$game"
    expect_file "$GOLDEN/$game/${MAIN_FILE[$game]}" "$main" "$game"
    expect_file "$GOLDEN/$game/tamber-$game.cfg" "$extra" "$game"

    # The key sequence, then Escape for its message, then quit with saving.
    start "$game"
    e2e_keys Up Up Down Down Left Right Left Right b a Return
    sleep 0.5
    e2e_screenshot "$game-key-sequence"
    e2e_keys Escape Escape Return
    expect_clean_exit "$game"
    e2e_expect_eq 17 "$(saved "$game" key_up)" "$game: key_up"
    e2e_expect_eq 30 "$(saved "$game" key_strafeleft)" "$game: key_strafeleft"
    e2e_expect_eq 53 "$(saved "$game" key_jump)" "$game: key_jump"
    e2e_expect_eq 73 "$(saved "$game" key_lookup)" "$game: key_lookup"
    e2e_expect_eq 51 "$(saved "$game" key_prevweapon)" "$game: key_prevweapon"
    e2e_expect_eq 29 "$(saved "$game" joyb_speed)" "$game: joyb_speed"
    e2e_expect_eq 0 "$(saved "$game" dclick_use)" "$game: dclick_use"
    e2e_expect_eq 77 "$(saved "$game" key_right)" "$game: key_right (not part of the sequence)"
    if [ "$game" != kestel ]; then
        e2e_expect_eq 35 "$(saved "$game" key_multi_msgplayer2)" "$game: key_multi_msgplayer2"
    fi
    case "$game" in
        zarn)
            e2e_expect_eq "<absent>" "$(saved "$game" key_flyup)" "$game: key_flyup"
            ;;
        gravane | varka)
            e2e_expect_eq 82 "$(saved "$game" key_flyup)" "$game: key_flyup"
            e2e_expect_eq 26 "$(saved "$game" key_invleft)" "$game: key_invleft"
            e2e_expect_eq "<absent>" "$(saved "$game" key_lookUp)" "$game: key_lookUp"
            ;;
        kestel)
            e2e_expect_eq 73 "$(saved "$game" key_lookUp)" "$game: key_lookUp"
            e2e_expect_eq 26 "$(saved "$game" key_invLeft)" "$game: key_invLeft"
            e2e_expect_eq 23 "$(saved "$game" key_mission)" "$game: key_mission"
            e2e_expect_eq "<absent>" "$(saved "$game" key_flyup)" "$game: key_flyup"
            ;;
    esac
    rm -f "$main" "$extra"
done

# Under a name that names no game, with two games installed, the game is picked in the
# "Select game" window first; its menu and files follow.
cp "$TAMBER_BUILD_DIR/tamber-setup" "$E2E_INSTALL/tamber-setup"
echo data >"$E2E_INSTALL/gravane.wad"
echo data >"$E2E_INSTALL/varka.wad"
(cd "$E2E_INSTALL" && exec env SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
    "$E2E_INSTALL/tamber-setup") >"$E2E_APP_LOG" 2>&1 &
E2E_APP_PID=$!
e2e_wait_window "^Tamber Zarn Setup ver 7\.0\.0\$"
sleep 0.5
e2e_screenshot "select-game"
e2e_keys Down Return
sleep 0.5
e2e_screenshot "select-game-then-menu"
xdotool search --onlyvisible --name "^Tamber Varka Setup ver 7\.0\.0\$" >/dev/null ||
    e2e_fail "the title did not change to the chosen game"
e2e_keys Escape Return
expect_clean_exit varka
expect_file "$GOLDEN/varka/varka.cfg" "$E2E_INSTALL/varka.cfg" "chosen game"
expect_file "$GOLDEN/varka/tamber-varka.cfg" "$E2E_INSTALL/tamber-varka.cfg" "chosen game"

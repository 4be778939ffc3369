#!/usr/bin/env bash
# The level warp, the network start and the join, each from the main menu as a user
# goes through them: the stand-in game receives the parameters the windows gathered
# followed by this program's own arguments, the configuration is saved beside the
# program and the program ends with status 0.
source "${TAMBER_E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init

# The first game's retail data file, found in the program's directory.
printf 'IWAD' >"$E2E_INSTALL/zarn.wad"

# Runs the first game's setup, sends the keys and checks the lines of the response file.
run_flow() {
    local name=$1 expected=$2
    shift 2
    rm -f "$E2E_GAME_LOG" "$E2E_INSTALL/default.cfg"
    e2e_run_setup zarn -nosound
    e2e_wait_window 'Zarn Setup'
    "$@"
    e2e_wait_exit
    e2e_expect_eq 0 "$E2E_APP_STATUS" "$name: exit status"
    e2e_expect_eq "$expected" "$(e2e_log_values line)" "$name: response file"
    e2e_config_value "$E2E_INSTALL/default.cfg" key_fire >/dev/null || e2e_fail "$name: default.cfg was not saved"
    e2e_expect_eq "$E2E_INSTALL/default.cfg read" "$(e2e_log_values config-main)" "$name: configuration read"
}

# F2 opens "Level Warp" with the skill selected; the level button below it opens
# "Select level" on E1M1; Right and Down move to E2M2; F10 starts.
warp_keys() {
    e2e_keys F2
    sleep 0.3
    e2e_keys Down Return
    sleep 0.3
    e2e_screenshot select-level
    e2e_keys Right Down Return
    sleep 0.3
    e2e_screenshot level-warp
    e2e_keys F10
}
run_flow "level warp" "$(printf '%s\n' -iwad\ zarn.wad -skill\ 3 -warp\ 2\ 2 -nosound)" warp_keys

# "Start a Network Game" is the eighth button; in its window the monsters are turned
# off before F10 starts the server.
start_keys() {
    e2e_keys Down Down Down Down Down Down Down Return
    sleep 0.3
    e2e_keys Down Down Down Down space
    sleep 0.3
    e2e_screenshot start-game
    e2e_keys F10
}
run_flow "network start" \
    "$(printf '%s\n' -iwad\ zarn.wad -skill\ 3 -nomonsters -warp\ 1\ 1 -server -port\ 2342 -nosound)" start_keys

# "Join a Network Game" is the ninth button; its window opens on the address field.
join_keys() {
    e2e_keys Down Down Down Down Down Down Down Down Return
    sleep 0.3
    e2e_keys Return
    e2e_type "127.0.0.1:2400"
    e2e_keys Return
    sleep 0.3
    e2e_screenshot join-game
    e2e_keys F10
}
run_flow "join" "$(printf '%s\n' -connect\ 127.0.0.1:2400 -iwad\ zarn.wad -nosound)" join_keys

leftovers=$(find "$TEMP" -mindepth 1)
e2e_expect_eq "" "$leftovers" "files left in TEMP"
echo "PASS"

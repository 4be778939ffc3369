#!/usr/bin/env bash
# "Save parameters and launch ZARN" from the main menu: the configuration is saved
# beside the program, the stand-in game is started from there with this program's own
# arguments in a response file and reads the files just saved; the program then ends
# with status 0 and leaves no temporary file behind.
source "${TAMBER_E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init

printf 'screenblocks                  7\n' >"$E2E_INSTALL/default.cfg"
printf 'autoload_path                 "%s"\n' "$E2E_DIR/auto load" >"$E2E_INSTALL/tamber-zarn.cfg"
own_args=(-nomonsters "$E2E_DIR/my mods/extra.wad" "")
export TAMBER_STANDIN_EXIT=3

e2e_run_setup zarn "${own_args[@]}"
e2e_wait_window 'Zarn Setup'
e2e_screenshot main-menu
# The launch entry is the seventh button of the first game's main menu.
e2e_keys Down Down Down Down Down Down Return
e2e_wait_exit
e2e_expect_eq 0 "$E2E_APP_STATUS" "exit status (the game returned 3)"

mapfile -t items < <(e2e_log_values item)
e2e_expect_eq "${#own_args[@]}" "${#items[@]}" "number of arguments the game received"
for i in "${!own_args[@]}"; do
    e2e_expect_eq "${own_args[$i]}" "${items[$i]}" "argument $i"
done
mapfile -t lines < <(e2e_log_values line)
e2e_expect_eq "\"$E2E_DIR/my mods/extra.wad\"" "${lines[1]}" "a blank-holding argument is quoted"
e2e_expect_eq '""' "${lines[2]}" "an empty argument is written as a pair of quotes"
e2e_expect_eq "$E2E_INSTALL/tamber-zarn" "$(e2e_log_values exe)" "the game started"

# The game read the configuration just saved beside the program, holding every
# bound variable (not only the two lines written above).
e2e_expect_eq "$E2E_INSTALL/default.cfg read" "$(e2e_log_values config-main)" "main configuration read"
e2e_expect_eq "$E2E_INSTALL/tamber-zarn.cfg read" "$(e2e_log_values config-extra)" "extra configuration read"
e2e_expect_eq 7 "$(e2e_config_value "$E2E_INSTALL/default.cfg" screenblocks)" "screenblocks kept"
e2e_expect_eq "\"$E2E_DIR/auto load\"" "$(e2e_config_value "$E2E_INSTALL/tamber-zarn.cfg" autoload_path)" \
    "autoload_path kept"
e2e_config_value "$E2E_INSTALL/default.cfg" key_fire >/dev/null || e2e_fail "default.cfg was not saved"
e2e_expect_file_line "$E2E_GAME_LOG" "var-main screenblocks 7"
e2e_expect_file_line "$E2E_GAME_LOG" "var-extra autoload_path $E2E_DIR/auto load"
saw=$(e2e_log_values var-main | grep -c .)
saved=$(grep -c . "$E2E_INSTALL/default.cfg")
e2e_expect_eq "$saved" "$saw" "entries of the saved main file that the game read"

# The response file and its directory are gone.
leftovers=$(find "$TEMP" -mindepth 1)
e2e_expect_eq "" "$leftovers" "files left in TEMP"
echo "PASS"

#!/usr/bin/env bash
# With no game beside the program, "Save parameters and launch" and the keyboard
# window's Test action keep the window open (a box over it names the game and the
# reason, as the in-process tests read); the settings were saved, and quitting
# afterwards ends the program with status 0.
source "${TAMBER_E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init

GAME="$E2E_INSTALL/tamber-zarn"
rm "$GAME"
REASON="Failed to start $GAME: No such file or directory"

e2e_run_setup zarn
e2e_wait_window 'Zarn Setup'
# The launch entry is the seventh button of the first game's main menu.
e2e_keys Down Down Down Down Down Down Return
e2e_wait_file "$E2E_INSTALL/default.cfg"
for _ in $(seq 100); do
    grep -qxF "$REASON" "$E2E_APP_LOG" && break
    sleep 0.1
done
grep -qxF "$REASON" "$E2E_APP_LOG" || e2e_fail "the launch did not fail as expected"
sleep 0.5
kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the program ended after the failed launch"
xdotool search --onlyvisible --name 'Zarn Setup' >/dev/null || e2e_fail "the window closed"
e2e_screenshot launch-failed

# Escape closes the box; the keyboard window (third button) and its Test action.
e2e_keys Escape Up Up Up Up Return
sleep 0.3
e2e_keys t
for _ in $(seq 100); do
    [ "$(grep -cxF "$REASON" "$E2E_APP_LOG")" -eq 2 ] && break
    sleep 0.1
done
e2e_expect_eq 2 "$(grep -cxF "$REASON" "$E2E_APP_LOG")" "failed starts"
sleep 0.5
e2e_screenshot test-failed
kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the program ended after the failed test"

# Box, keyboard window, then the main menu's question: "No".
e2e_keys Escape Escape Escape Down Return
e2e_wait_exit
e2e_expect_eq 0 "$E2E_APP_STATUS" "exit status after the failed launches"
e2e_config_value "$E2E_INSTALL/default.cfg" key_fire >/dev/null || e2e_fail "default.cfg was not saved"
leftovers=$(find "$TEMP" -mindepth 1)
e2e_expect_eq "" "$leftovers" "files left in TEMP"
echo "PASS"

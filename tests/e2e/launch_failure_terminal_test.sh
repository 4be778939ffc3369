#!/usr/bin/env bash
# Launches that cannot go as planned, in the terminal under tmux: with no game beside
# the program, "Save parameters and launch" and the keyboard window's Test action show
# a box naming the game and the reason, the windows stay and the program ends normally
# afterwards; run by another user from a directory they cannot write, with TEMP unset,
# the launch goes through /tmp and leaves nothing there.
source "${TAMBER_E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init --terminal

GAME="$E2E_INSTALL/tamber-zarn"
mv "$GAME" "$E2E_DIR/standin-game"

# The program's standard error goes to a file, which the test reads: written on the
# terminal, it would land over the screen the program draws there.
ERRORS="$E2E_DIR/stderr.log"
printf '#!/bin/sh\nexec "$@" 2>>%q\n' "$ERRORS" >"$E2E_DIR/errors-to-log"
chmod 755 "$E2E_DIR/errors-to-log"

# The launch entry is the seventh button of the first game's main menu.
E2E_TERM_WRAPPER="$E2E_DIR/errors-to-log" e2e_term_start zarn
e2e_term_wait_text "Configure Display"
e2e_term_keys Down Down Down Down Down Down Enter
e2e_term_wait_text "Failed to start the game"
e2e_term_wait_text "$GAME"
e2e_term_wait_text "No such file or directory"
e2e_term_screen | grep -qF "Join a Network Game" || e2e_fail "the main menu is gone"
e2e_config_value "$E2E_INSTALL/default.cfg" key_fire >/dev/null || e2e_fail "the settings were not saved"
e2e_term_keys Escape
sleep 0.3
e2e_term_screen | grep -qF "Failed to start the game" && e2e_fail "Escape left the box open"

# The Test action of the keyboard window, the third button.
e2e_term_keys Up Up Up Up Enter
e2e_term_wait_text "Keyboard configuration"
e2e_term_keys t
e2e_term_wait_text "Failed to start the game"
e2e_term_keys Escape
e2e_term_wait_text "Keyboard configuration"
e2e_term_screen | grep -qF "Failed to start the game" && e2e_fail "Escape left the box open"
e2e_term_keys Escape Escape
e2e_term_wait_text "Save settings?"
e2e_term_keys Down Enter
e2e_term_wait_exit
e2e_expect_eq 0 "$E2E_APP_STATUS" "exit status after the failed launches"
e2e_term_expect_restored
e2e_expect_eq 2 "$(grep -cxF "Failed to start $GAME: No such file or directory" "$ERRORS")" \
    "the reason on standard error, once per launch"
rm -f "$E2E_INSTALL/default.cfg" "$E2E_INSTALL/tamber-zarn.cfg"
mv "$E2E_DIR/standin-game" "$GAME"

# As root, the unprivileged user 65534 (root may write anywhere); otherwise the one
# running the test. The program's directory, the current one, stays closed to them:
# the settings go to their data directory, the response file to /tmp.
chmod 755 "$E2E_DIR"
USER_HOME="$E2E_DIR/user"
mkdir -p "$USER_HOME/.local/share"
AS_USER=()
if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$USER_HOME"
    AS_USER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
    chmod 555 "$E2E_INSTALL"
    e2e_on_exit "chmod 755 '$E2E_INSTALL'"
fi
E2E_GAME_LOG="$USER_HOME/game.log"
before=$(find /tmp -maxdepth 1 -name 'tamber-launch-*' | sort)
E2E_TERM_WRAPPER="${AS_USER[*]} env -u TEMP -u TMPDIR HOME=$USER_HOME XDG_DATA_HOME=$USER_HOME/.local/share TAMBER_STANDIN_LOG=$E2E_GAME_LOG" \
    e2e_term_start zarn -nomonsters
e2e_term_wait_text "Configure Display"
e2e_term_keys Down Down Down Down Down Down Enter
e2e_term_wait_exit
e2e_expect_eq 0 "$E2E_APP_STATUS" "exit status of the launch"
e2e_expect_eq "-nomonsters" "$(e2e_log_values item)" "the game's arguments"
response=$(e2e_log_values response)
case "$response" in
    /tmp/tamber-launch-*/larkspir.rsp) ;;
    *) e2e_fail "the response file was not in /tmp: [$response]" ;;
esac
[ ! -e "$(dirname "$response")" ] || e2e_fail "the launch left $(dirname "$response")"
e2e_expect_eq "$before" "$(find /tmp -maxdepth 1 -name 'tamber-launch-*' | sort)" "launch directories in /tmp"
if [ "$(id -u)" -eq 0 ]; then
    e2e_expect_eq 65534 "$(stat -c %u "$E2E_GAME_LOG")" "the user the game ran as"
fi
e2e_config_value "$USER_HOME/.local/share/tamber-zarn/default.cfg" key_fire >/dev/null ||
    e2e_fail "the settings were not saved in the user's data directory"
echo "PASS"

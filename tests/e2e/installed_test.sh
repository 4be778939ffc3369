#!/bin/bash
# The installed program (cmake --install into a temporary prefix), started from each
# desktop entry's Exec line by a user who may not write in the program's directory:
# its window has the icon, F1 opens the installed help page of the main menu (through a
# stand-in xdg-open first on PATH), and "Yes" saves both files in the user's data
# directory. Run by root, who may write in the program's directory, it saves in root's
# data directory all the same.
source "${TAMBER_E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init

PREFIX="$E2E_DIR/prefix"
cmake --install "$TAMBER_BUILD_DIR" --prefix "$PREFIX" >"$E2E_DIR/install.log" 2>&1 ||
    e2e_fail "cmake --install: $(cat "$E2E_DIR/install.log")"
chmod 555 "$PREFIX/bin"
e2e_on_exit "chmod 755 '$PREFIX/bin'"

# The user: as root, the unprivileged user 65534 (root may write anywhere); otherwise
# the one running the test, kept out of the read-only bin directory above.
USER_HOME="$E2E_DIR/user"
OPENER="$E2E_DIR/opener"
mkdir -p "$USER_HOME" "$OPENER"
chmod 755 "$E2E_DIR"
OPENED="$USER_HOME/opened.log"
cat >"$OPENER/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >>'$OPENED'
EOF
chmod 755 "$OPENER/xdg-open"
AS_USER=()
if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$USER_HOME"
    AS_USER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# Starts the Exec line of a desktop entry (without its field codes) as the user.
run_desktop_entry() {
    local exec_line
    exec_line=$(sed -n 's/^Exec=//p' "$1")
    [ -n "$exec_line" ] || e2e_fail "$1 has no Exec line"
    local -a command=()
    local word
    for word in $exec_line; do
        case "$word" in %?) ;; *) command+=("$word") ;; esac
    done
    (cd "$USER_HOME" &&
        exec "${AS_USER[@]}" env HOME="$USER_HOME" XDG_DATA_HOME="$USER_HOME/.local/share" \
            TEMP="$USER_HOME" PATH="$OPENER:$PREFIX/bin:$PATH" SDL_VIDEODRIVER=x11 \
            SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 "${command[@]}") \
        >"$E2E_APP_LOG" 2>&1 &
    E2E_APP_PID=$!
}

declare -A LABEL=([zarn]=Zarn [gravane]=Gravane [varka]=Varka [kestel]=Kestel)
declare -A MAIN_FILE=([zarn]=default.cfg [gravane]=gravane.cfg [varka]=varka.cfg [kestel]=kestel.cfg)
CONFIG_DIR="$USER_HOME/.local/share/tamber-zarn"
HELP_PAGE="$PREFIX/share/tamber-setup/help/setup.html"
opened=0
for game in "${E2E_GAMES[@]}"; do
    entry="$PREFIX/share/applications/tamber-$game-setup.desktop"
    [ -f "$entry" ] || e2e_fail "missing desktop entry $entry"
    run_desktop_entry "$entry"
    e2e_wait_window "^Tamber ${LABEL[$game]} Setup ver 7\.0\.0\$"
    icon=""
    for _ in $(seq 50); do
        icon=$(xprop -id "$E2E_WID" _NET_WM_ICON 2>/dev/null || true)
        [[ "$icon" == *"Icon (128 x 128)"* ]] && break
        sleep 0.1
    done
    [[ "$icon" == *"Icon (128 x 128)"* ]] || e2e_fail "$game: the window has no 128 x 128 icon"

    e2e_keys F1
    opened=$((opened + 1))
    for _ in $(seq 100); do
        [ "$(wc -l <"$OPENED" 2>/dev/null || echo 0)" -ge "$opened" ] && break
        sleep 0.1
    done
    e2e_expect_eq "file://$HELP_PAGE" "$(sed -n "${opened}p" "$OPENED")" "$game: the address F1 opened"
    grep -q 'Main Menu' "$HELP_PAGE" || e2e_fail "$HELP_PAGE is not the main menu's page"
    [ -f "${HELP_PAGE%.html}.txt" ] || e2e_fail "the text form of $HELP_PAGE is not installed"

    e2e_keys Escape Return
    e2e_wait_exit
    e2e_expect_eq 0 "$E2E_APP_STATUS" "exit status of tamber-$game-setup"
    for file in "${MAIN_FILE[$game]}" "tamber-$game.cfg"; do
        [ -s "$CONFIG_DIR/$file" ] || e2e_fail "$game: $CONFIG_DIR/$file was not saved"
    done
    e2e_expect_file_line "$E2E_APP_LOG" "saving config in $CONFIG_DIR/${MAIN_FILE[$game]}"
done
if [ "$(id -u)" -eq 0 ]; then
    AS_USER=()
    USER_HOME="$E2E_DIR/root-home"
    mkdir -p "$USER_HOME"
    CONFIG_DIR="$USER_HOME/.local/share/tamber-zarn"
    run_desktop_entry "$PREFIX/share/applications/tamber-zarn-setup.desktop"
    e2e_wait_window "^Tamber Zarn Setup ver 7\.0\.0\$"
    e2e_keys Escape Return
    e2e_wait_exit
    e2e_expect_eq 0 "$E2E_APP_STATUS" "exit status of tamber-zarn-setup run by root"
    for file in default.cfg tamber-zarn.cfg; do
        [ -s "$CONFIG_DIR/$file" ] || e2e_fail "root: $CONFIG_DIR/$file was not saved"
    done
fi
e2e_expect_eq "tamber-gravane-setup tamber-kestel-setup tamber-setup tamber-varka-setup tamber-zarn-setup" \
    "$(ls -A "$PREFIX/bin" | tr '\n' ' ' | sed 's/ $//')" "what $PREFIX/bin holds"

# Shared helpers for the whole-program tests (tests/e2e/NAME_test.sh).
#
# A test script starts with
#     source "${TAMBER_E2E_LIB:-$(dirname "$0")/lib.sh}"
#     e2e_init
# and then drives the real program as a user would. Every helper fails the test
# (exit 1, with a message on stderr) when it cannot do its job. ctest sets
# TAMBER_BUILD_DIR (where the programs were built) and TAMBER_E2E_LIB.
#
# Set up and tear down
#   e2e_init [--terminal] isolates the environment (HOME, TEMP and the XDG directories in
#                         a fresh temporary directory, the machine's tamber, font, backend, video
#                         and data-file settings unset), starts Xvfb (-displayfd picks a
#                         free display, so tests run in parallel), exports DISPLAY and
#                         builds the install directory (e2e_make_install_dir); with
#                         --terminal no display is started (the program then runs in a
#                         terminal, under tmux: the e2e_term_ helpers below). Everything
#                         is stopped and removed on exit (set E2E_KEEP=1 to keep the
#                         temporary directory for a look afterwards).
#   e2e_on_exit CMD       runs CMD (a shell command text) when the script exits, before
#                         the helpers' own cleanup.
#   e2e_make_install_dir  (called by e2e_init) fills $E2E_INSTALL with copies of the built
#                         setup program under the per-game names tamber-GAME-setup and the
#                         stand-in game under each game's executable name tamber-GAME, for
#                         GAME in zarn gravane varka kestel.
#
# Variables set for the script
#   E2E_DIR        the test's temporary directory (also HOME and TEMP)
#   E2E_INSTALL    the install directory ($E2E_DIR/install), the programs' directory: the
#                  configuration files are read and written there
#   E2E_GAME_LOG   the stand-in game's log ($E2E_DIR/game.log; exported as
#                  TAMBER_STANDIN_LOG, see tools/standin-game/standin_game.cpp for its lines)
#   E2E_APP_LOG    standard output and error of the program started by e2e_run_setup
#   E2E_ARTIFACTS  where screenshots go ($TAMBER_BUILD_DIR/e2e-artifacts/TEST); kept
#   E2E_APP_PID, E2E_WID, E2E_APP_STATUS   set by the helpers below
#
# Running the program
#   e2e_run_setup GAME [ARG...]   starts $E2E_INSTALL/tamber-GAME-setup with the arguments,
#                                 in $E2E_INSTALL, on the X display, in the background
#                                 (E2E_APP_PID); output goes to $E2E_APP_LOG. SDL renders
#                                 in software (set E2E_RENDER_DRIVER=opengl for the GL path)
#   e2e_wait_window [REGEX]       waits (30 s at most) for a visible window whose title
#                                 matches REGEX (default "Setup"), focuses it and sets E2E_WID
#   e2e_keys KEY...               sends key presses to the focused window (xdotool key
#                                 names: Return, Escape, Down, space, F10, ctrl+q, a ...)
#   e2e_type TEXT                 types TEXT into the focused window
#   e2e_click X Y [BUTTON]        clicks at window pixel (X, Y) (button 1 by default)
#   e2e_screenshot NAME           saves the whole screen as $E2E_ARTIFACTS/NAME.png
#   e2e_wait_exit [SECONDS]       waits (60 s by default) for the program to end and sets
#                                 E2E_APP_STATUS to its exit status; fails when it does not end
#   e2e_wait_file PATH [SECONDS]  waits (30 s by default) until PATH exists
#
# Running the program in a terminal (after e2e_init --terminal)
#   e2e_term_start GAME [ARG...]  starts $E2E_INSTALL/tamber-GAME-setup in $E2E_INSTALL inside
#                                 a pane of $E2E_TERM_SIZE (default "80 25") of a private tmux server (tmux-256color,
#                                 Escape passed at once), through $E2E_TERM_WRAPPER (a
#                                 command, e.g. "unshare -rn") when set; the pane's shell
#                                 records the terminal modes before and after and the exit
#                                 status; E2E_APP_PID is the program's
#   e2e_term_keys KEY...          types the keys (tmux names: Enter, Escape, Down, Space,
#                                 F1, BTab ...; -l TEXT for literal text), one at a time
#   e2e_term_screen               prints the pane as text
#   e2e_term_wait_text TEXT [S]   waits (20 s by default) until the pane shows TEXT
#   e2e_term_resize W H           resizes the pane's window
#   e2e_term_cursor               prints the pane's cursor position as "X,Y"
#   e2e_term_text_at TEXT         prints "X,Y" of the first cell of the first TEXT the pane
#                                 shows (nothing when it shows none)
#   e2e_term_kill SIGNAL          sends the signal to the program
#   e2e_term_wait_exit [SECONDS]  waits (60 s by default) for the program to end and sets
#                                 E2E_APP_STATUS
#   e2e_term_expect_restored      fails unless the terminal is as before the program: the
#                                 same stty modes, the normal screen, cursor shown, no mouse
#                                 reporting, cursor keys and keypad in normal mode
#
# A game controller (tools/pad-preload gives the program a virtual one)
#   E2E_PAD_FIFO                  the FIFO through which the preloaded library takes its
#                                 commands (made by the script, e.g. "$E2E_DIR/pad")
#   e2e_pad_press BUTTON...       presses and releases each button in turn (SDL's
#                                 game-controller numbers: 0 A, 1 B, 2 X, 3 Y, 4 Back,
#                                 6 Start, 11-14 the D-pad up, down, left, right)

# Checking results
#   e2e_fail MESSAGE...                 prints the message (and the program's output) and exits 1
#   e2e_expect_eq EXPECTED ACTUAL WHAT  fails unless both texts are equal
#   e2e_expect_file_line FILE LINE      fails unless FILE holds exactly this line
#   e2e_log_values KEY                  prints the values of the stand-in log's KEY lines
#                                       (e.g. "item" prints each argument the game received)
#   e2e_config_value FILE NAME          prints the value written for NAME in a configuration
#                                       file (what follows the name and its blanks)

set -euo pipefail

E2E_DIR=""
E2E_INSTALL=""
E2E_GAME_LOG=""
E2E_APP_LOG=""
E2E_ARTIFACTS=""
E2E_APP_PID=""
E2E_WID=""
E2E_APP_STATUS=""
E2E_XVFB_PID=""
E2E_PAD_FIFO=""
E2E_GAMES=(zarn gravane varka kestel)
_E2E_EXIT_HOOKS=()
_E2E_TMUX=""
_E2E_TMUX_COUNT=0

e2e_fail() {
    echo "FAIL: $*" >&2
    if [ -n "$E2E_APP_LOG" ] && [ -s "$E2E_APP_LOG" ]; then
        echo "--- program output ---" >&2
        cat "$E2E_APP_LOG" >&2
    fi
    if [ -n "$E2E_GAME_LOG" ] && [ -s "$E2E_GAME_LOG" ]; then
        echo "--- stand-in game log ---" >&2
        cat "$E2E_GAME_LOG" >&2
    fi
    if [ -n "$_E2E_TMUX" ]; then
        echo "--- terminal ---" >&2
        e2e_term_screen >&2 || true
    fi
    exit 1
}

e2e_on_exit() {
    _E2E_EXIT_HOOKS+=("$1")
}

_e2e_cleanup() {
    local status=$?
    set +e
    local hook
    for hook in "${_E2E_EXIT_HOOKS[@]}"; do
        eval "$hook"
    done
    if [ -n "$E2E_APP_PID" ] && kill -0 "$E2E_APP_PID" 2>/dev/null; then
        kill "$E2E_APP_PID" 2>/dev/null
        wait "$E2E_APP_PID" 2>/dev/null
    fi
    if [ -n "$_E2E_TMUX" ]; then
        tmux -L "$_E2E_TMUX" kill-server 2>/dev/null
    fi
    if [ -n "$E2E_XVFB_PID" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
    fi
    if [ -n "$E2E_DIR" ] && [ -d "$E2E_DIR" ]; then
        if [ "${E2E_KEEP:-0}" = 1 ]; then
            echo "kept $E2E_DIR" >&2
        else
            rm -rf "$E2E_DIR"
        fi
    fi
    exit "$status"
}

_e2e_isolate() {
    local name
    for name in TEXTSCREEN_FONT TEXTSCREEN_BACKEND SDL_VIDEODRIVER ZARNWADDIR ZARNWADPATH WAYLAND_DISPLAY DISPLAY; do
        unset "$name"
    done
    for name in $(compgen -e); do
        case "$name" in
            TAMBER_BUILD_DIR | TAMBER_SOURCE_DIR | TAMBER_E2E_*) ;;
            TAMBER_*) unset "$name" ;;
        esac
    done
    mkdir -p "$E2E_DIR/home/.local/share" "$E2E_DIR/home/.config" "$E2E_DIR/xdg-data" "$E2E_DIR/temp"
    export HOME="$E2E_DIR/home"
    export TEMP="$E2E_DIR/temp"
    export XDG_DATA_HOME="$E2E_DIR/home/.local/share"
    export XDG_DATA_DIRS="$E2E_DIR/xdg-data"
    export XDG_CONFIG_HOME="$E2E_DIR/home/.config"
    export SDL_AUDIODRIVER=dummy
}

_e2e_start_xvfb() {
    local dispfile="$E2E_DIR/xvfb.display"
    : >"$dispfile"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dispfile" >"$E2E_DIR/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    local _
    for _ in $(seq 200); do
        [ -s "$dispfile" ] && break
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_fail "Xvfb did not start: $(cat "$E2E_DIR/xvfb.log")"
        sleep 0.05
    done
    [ -s "$dispfile" ] || e2e_fail "Xvfb reported no display"
    export DISPLAY=":$(head -n1 "$dispfile")"
}

e2e_make_install_dir() {
    local build="${TAMBER_BUILD_DIR:?TAMBER_BUILD_DIR must name the build directory}"
    local setup="$build/tamber-setup"
    local standin="$build/tools/standin-game/tamber-standin-game"
    [ -x "$setup" ] || e2e_fail "the setup program is not built: $setup"
    [ -x "$standin" ] || e2e_fail "the stand-in game is not built: $standin"
    E2E_INSTALL="$E2E_DIR/install"
    mkdir -p "$E2E_INSTALL"
    local game
    for game in "${E2E_GAMES[@]}"; do
        cp "$setup" "$E2E_INSTALL/tamber-$game-setup"
        cp "$standin" "$E2E_INSTALL/tamber-$game"
    done
}

e2e_init() {
    local test_name
    test_name=$(basename "$0" .sh)
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tamber-e2e-XXXXXX")
    trap _e2e_cleanup EXIT
    trap 'exit 130' INT TERM
    _e2e_isolate
    E2E_ARTIFACTS="${TAMBER_BUILD_DIR:-$E2E_DIR}/e2e-artifacts/$test_name"
    mkdir -p "$E2E_ARTIFACTS"
    E2E_GAME_LOG="$E2E_DIR/game.log"
    E2E_APP_LOG="$E2E_DIR/app.log"
    export TAMBER_STANDIN_LOG="$E2E_GAME_LOG"
    if [ "${1:-}" = --terminal ]; then
        export TMUX_TMPDIR="$E2E_DIR"  # the private server's socket stays in the test's folder
        unset TMUX
    else
        _e2e_start_xvfb
    fi
    e2e_make_install_dir
}

e2e_run_setup() {
    local game=$1
    shift
    local program="$E2E_INSTALL/tamber-$game-setup"
    [ -x "$program" ] || e2e_fail "no setup program for game '$game'"
    # SDL's software renderer unless a test asks for another: the GL driver that Xvfb
    # offers is unloaded before the leak check runs, so its allocations could not be
    # told from ours.
    (cd "$E2E_INSTALL" &&
        exec env SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER="${E2E_RENDER_DRIVER:-software}" \
            SDL_FRAMEBUFFER_ACCELERATION="${E2E_FRAMEBUFFER_ACCELERATION:-0}" "$program" "$@") \
        >"$E2E_APP_LOG" 2>&1 &
    E2E_APP_PID=$!
}

e2e_wait_window() {
    local pattern=${1:-Setup}
    E2E_WID=$(timeout 30 xdotool search --sync --onlyvisible --name "$pattern" 2>/dev/null | head -n1) || true
    [ -n "$E2E_WID" ] || e2e_fail "no window titled like '$pattern' appeared"
    # Let the program finish its first frame before input arrives.
    sleep 0.3
    # There is no window manager, so focus it directly (windowactivate would fail).
    xdotool windowfocus --sync "$E2E_WID" || e2e_fail "could not focus window $E2E_WID"
}

e2e_keys() {
    xdotool key --delay 50 "$@" || e2e_fail "xdotool key $*"
}

e2e_type() {
    xdotool type --delay 50 "$1" || e2e_fail "xdotool type $1"
}

e2e_click() {
    [ -n "$E2E_WID" ] || e2e_fail "e2e_click before e2e_wait_window"
    xdotool mousemove --window "$E2E_WID" "$1" "$2" click "${3:-1}" || e2e_fail "xdotool click at $1,$2"
}

e2e_screenshot() {
    import -window root "$E2E_ARTIFACTS/$1.png" || e2e_fail "screenshot $1"
}

e2e_wait_exit() {
    local limit=${1:-60}
    [ -n "$E2E_APP_PID" ] || e2e_fail "e2e_wait_exit before e2e_run_setup"
    local waited=0
    while kill -0 "$E2E_APP_PID" 2>/dev/null; do
        if [ "$waited" -ge $((limit * 10)) ]; then
            e2e_screenshot "still-running" || true
            e2e_fail "the program did not end within $limit s"
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    E2E_APP_STATUS=0
    wait "$E2E_APP_PID" || E2E_APP_STATUS=$?
    E2E_APP_PID=""
}

e2e_wait_file() {
    local limit=${2:-30}
    local waited=0
    until [ -e "$1" ]; do
        [ "$waited" -lt $((limit * 10)) ] || e2e_fail "$1 did not appear within $limit s"
        sleep 0.1
        waited=$((waited + 1))
    done
}

e2e_expect_eq() {
    [ "$1" = "$2" ] || e2e_fail "$3: expected [$1], got [$2]"
}

e2e_expect_file_line() {
    [ -f "$1" ] || e2e_fail "missing file $1"
    grep -qxF -- "$2" "$1" || e2e_fail "$1 holds no line [$2]"
}

e2e_log_values() {
    [ -f "$E2E_GAME_LOG" ] || return 0
    local key=$1
    while IFS= read -r line; do
        if [ "$line" = "$key" ]; then
            echo ""
        elif [ "${line#"$key "}" != "$line" ]; then
            printf '%s\n' "${line#"$key "}"
        fi
    done <"$E2E_GAME_LOG"
}

e2e_config_value() {
    [ -f "$1" ] || e2e_fail "missing configuration file $1"
    local name=$2 line found=1
    while IFS= read -r line; do
        if [ "${line%%[[:blank:]]*}" = "$name" ]; then
            line=${line#"$name"}
            line=${line#"${line%%[![:blank:]]*}"}
            printf '%s\n' "$line"
            found=0
        fi
    done <"$1"
    return "$found"
}

# The preloaded library holds each change until the program has read it, so a press
# lasts one read of the controllers however busy the machine is. Writing waits until the
# program's reader has the FIFO open, so it is bounded.
e2e_pad_press() {
    local button
    for button in "$@"; do
        timeout 10 sh -c 'printf "down %s\nup %s\n" "$1" "$1" >"$2"' \
            sh "$button" "$E2E_PAD_FIFO" || e2e_fail "the program does not read the pad"
    done
}

e2e_term_start() {
    local game=$1
    shift
    local program="$E2E_INSTALL/tamber-$game-setup"
    [ -x "$program" ] || e2e_fail "no setup program for game '$game'"
    rm -f "$E2E_DIR/app.pid" "$E2E_DIR/app.status" "$E2E_DIR/stty.before" "$E2E_DIR/stty.after"
    # The pane's shell: modes before, the program (its pid recorded), status, modes after;
    # then it stays, so that the pane can still be read.
    {
        printf 'cd %q || exit 1\n' "$E2E_INSTALL"
        printf 'stty -g >%q\n' "$E2E_DIR/stty.before"
        printf 'sh -c %q %q' 'echo $$ >"$0"; exec "$@"' "$E2E_DIR/app.pid"
        # shellcheck disable=SC2086 # the wrapper is a command and its arguments
        printf ' %q' ${E2E_TERM_WRAPPER:-} "$program" "$@"
        printf '\necho $? >%q\n' "$E2E_DIR/app.status"
        printf 'stty -g >%q\n' "$E2E_DIR/stty.after"
        printf 'exec sleep 300\n'  # long enough to read it; not forever if the test is killed
    } >"$E2E_DIR/pane.sh"
    if [ -n "$_E2E_TMUX" ]; then
        tmux -L "$_E2E_TMUX" kill-server 2>/dev/null || true
    fi
    # A new server name each time: the last one may still be going down.
    _E2E_TMUX_COUNT=$((_E2E_TMUX_COUNT + 1))
    _E2E_TMUX="tamber-e2e-$$-$_E2E_TMUX_COUNT"
    printf 'set -g default-terminal tmux-256color\nset -s escape-time 0\n' >"$E2E_DIR/tmux.conf"
    local size
    read -ra size <<<"${E2E_TERM_SIZE:-80 25}"
    LANG=C.UTF-8 tmux -L "$_E2E_TMUX" -f "$E2E_DIR/tmux.conf" new-session -d -x "${size[0]}" -y "${size[1]}" \
        "sh $(printf %q "$E2E_DIR/pane.sh")" 2>"$E2E_DIR/tmux.err" || e2e_fail "tmux did not start: $(cat "$E2E_DIR/tmux.err")"
    local _
    for _ in $(seq 100); do
        [ -s "$E2E_DIR/app.pid" ] && break
        sleep 0.05
    done
    [ -s "$E2E_DIR/app.pid" ] || e2e_fail "the program did not start in the terminal"
    E2E_APP_PID=$(cat "$E2E_DIR/app.pid")
}

e2e_term_keys() {
    local key
    while [ $# -gt 0 ]; do
        if [ "$1" = -l ]; then
            tmux -L "$_E2E_TMUX" send-keys -t 0 -l "$2" || e2e_fail "tmux send-keys -l $2"
            shift 2
        else
            tmux -L "$_E2E_TMUX" send-keys -t 0 "$1" || e2e_fail "tmux send-keys $1"
            shift
        fi
        sleep 0.1
    done
}

e2e_term_screen() {
    tmux -L "$_E2E_TMUX" capture-pane -p -t 0
}

e2e_term_wait_text() {
    local limit=${2:-20} waited=0
    until e2e_term_screen | grep -qF -- "$1"; do
        [ "$waited" -lt $((limit * 10)) ] || e2e_fail "the terminal did not show [$1] within $limit s"
        sleep 0.1
        waited=$((waited + 1))
    done
}

e2e_term_resize() {
    tmux -L "$_E2E_TMUX" resize-window -t 0 -x "$1" -y "$2" || e2e_fail "tmux resize-window $1 $2"
}

e2e_term_cursor() {
    tmux -L "$_E2E_TMUX" display-message -p -t 0 '#{cursor_x},#{cursor_y}'
}

e2e_term_text_at() {
    local LC_ALL=C.UTF-8 line prefix row=0  # the pane's text counted in characters
    while IFS= read -r line; do
        if [[ "$line" == *"$1"* ]]; then
            prefix=${line%%"$1"*}
            echo "${#prefix},$row"
            return
        fi
        row=$((row + 1))
    done < <(e2e_term_screen)
}

e2e_term_kill() {
    [ -n "$E2E_APP_PID" ] || e2e_fail "e2e_term_kill before e2e_term_start"
    kill "-$1" "$E2E_APP_PID" || e2e_fail "kill -$1 $E2E_APP_PID"
}

e2e_term_wait_exit() {
    local limit=${1:-60} waited=0
    until [ -s "$E2E_DIR/stty.after" ]; do
        [ "$waited" -lt $((limit * 10)) ] || e2e_fail "the program did not end within $limit s"
        sleep 0.1
        waited=$((waited + 1))
    done
    E2E_APP_STATUS=$(cat "$E2E_DIR/app.status")
    E2E_APP_PID=""
}

e2e_term_expect_restored() {
    e2e_expect_eq "$(cat "$E2E_DIR/stty.before")" "$(cat "$E2E_DIR/stty.after")" "terminal modes"
    local flags
    flags=$(tmux -L "$_E2E_TMUX" display-message -p -t 0 \
        'alternate=#{alternate_on} cursor=#{cursor_flag} mouse=#{mouse_any_flag} cursor-keys=#{keypad_cursor_flag} keypad=#{keypad_flag}')
    e2e_expect_eq "alternate=0 cursor=1 mouse=0 cursor-keys=0 keypad=0" "$flags" "terminal state"
}

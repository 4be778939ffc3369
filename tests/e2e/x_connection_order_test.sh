#!/usr/bin/env bash
# The program ends cleanly however late the X server serves its second connection. SDL
# wakes its event wait by sending an event to the window on that connection, also from
# the waiting thread itself as it takes in a key, and the server may see that request
# only after the window is gone. Each run goes through tests/e2e/late_x_proxy.py, which
# holds back what the second connection sends until the first has closed, once the
# window is up: quitting from the main menu, with and without saving, and starting the game.
source "${TAMBER_E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init

PROXY="$(dirname "${BASH_SOURCE[0]}")/late_x_proxy.py"
proxy_pid=""
e2e_on_exit '[ -z "$proxy_pid" ] || { kill "$proxy_pid"; wait "$proxy_pid"; } 2>/dev/null'

# Starts the setup program through a new proxy (one serves one program), waits for the
# window, then has the proxy hold back the second connection and waits until it does.
start_held() {
    local out="$E2E_DIR/proxy.out"
    : >"$out"
    python3 "$PROXY" "${DISPLAY#:}" >"$out" 2>&1 &
    proxy_pid=$!
    local _
    for _ in $(seq 100); do
        [ -s "$out" ] && break
        kill -0 "$proxy_pid" 2>/dev/null || e2e_fail "the proxy did not start: $(cat "$out")"
        sleep 0.05
    done
    [ -s "$out" ] || e2e_fail "the proxy named no display"
    DISPLAY="127.0.0.1:$(head -n1 "$out")" e2e_run_setup zarn
    e2e_wait_window 'Zarn Setup'
    kill -USR1 "$proxy_pid"
    for _ in $(seq 100); do
        grep -qx holding "$out" && break
        sleep 0.05
    done
    grep -qx holding "$out" || e2e_fail "the proxy did not begin holding back"
    wait_idle
}

# Waits (5 s at most) until the program has slept through five looks in a row, 50 ms
# apart: it is then waiting for input, so that the next key is taken in during the wait.
wait_idle() {
    local asleep=0 _
    for _ in $(seq 100); do
        if [ "$(cut -d' ' -f3 "/proc/$E2E_APP_PID/stat")" = S ]; then
            asleep=$((asleep + 1))
            [ "$asleep" -lt 5 ] || return 0
        else
            asleep=0
        fi
        sleep 0.05
    done
    e2e_fail "the program did not settle"
}

expect_clean_end() {
    e2e_wait_exit
    e2e_expect_eq 0 "$E2E_APP_STATUS" "$1: exit status"
    ! grep -q "X Error" "$E2E_APP_LOG" || e2e_fail "$1: an X error was reported"
    kill "$proxy_pid"
    wait "$proxy_pid" 2>/dev/null || true
    proxy_pid=""
}

start_held
e2e_keys Escape Return
expect_clean_end "quit with saving"
e2e_config_value "$E2E_INSTALL/default.cfg" key_fire >/dev/null || e2e_fail "quitting saved nothing"

start_held
e2e_keys Escape Down Return
expect_clean_end "quit without saving"

# The launch entry is the seventh button of the first game's main menu.
start_held
e2e_keys Down Down Down Down Down Down Return
expect_clean_end "start the game"
e2e_expect_eq "$E2E_INSTALL/tamber-zarn" "$(e2e_log_values exe)" "the game started"
echo "PASS"

#!/usr/bin/env bash
# Help in a graphical session where the desktop's opener cannot show the page: with no
# xdg-open on PATH, and with one that fails, F1 opens the page's window inside the
# program (which covers the lower left of the screen, where the main menu leaves the
# desktop bare); with one that succeeds the page goes to it and nothing opens here.
source "${TAMBER_E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init

SOURCE_DIR="${TAMBER_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
mkdir -p "$E2E_INSTALL/../share/tamber-setup"
cp -r "$SOURCE_DIR/data/help" "$E2E_INSTALL/../share/tamber-setup/help"
HELP_URL="file://$(cd "$E2E_INSTALL/../share/tamber-setup/help" && pwd)/setup.html"

# A PATH for the program: env (which starts it) and, when given, a stand-in xdg-open.
make_path() {
    local dir="$E2E_DIR/path-$1"
    mkdir -p "$dir"
    ln -sf "$(command -v env)" "$dir/env"
    if [ -n "$2" ]; then
        printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>%q\n%s\n' "$E2E_DIR/opened.log" "$2" >"$dir/xdg-open"
        chmod +x "$dir/xdg-open"
    fi
    printf '%s' "$dir"
}

# Pixels that differ between two window shots in cells 1-20 of rows 16-22.
band_difference() {
    local geometry cell_w cell_h crop
    geometry=$(xdotool getwindowgeometry --shell "$E2E_WID")
    cell_w=$(($(sed -n 's/^WIDTH=//p' <<<"$geometry") / 80))
    cell_h=$(($(sed -n 's/^HEIGHT=//p' <<<"$geometry") / 25))
    crop="$((20 * cell_w))x$((7 * cell_h))+$cell_w+$((16 * cell_h))"
    convert "$1" -crop "$crop" +repage "$E2E_DIR/band1.png"
    convert "$2" -crop "$crop" +repage "$E2E_DIR/band2.png"
    compare -metric AE "$E2E_DIR/band1.png" "$E2E_DIR/band2.png" null: 2>&1 || true
}

shot() {
    import -window "$E2E_WID" "$E2E_DIR/$1.png" || e2e_fail "screenshot $1"
}

start_menu() {
    rm -f "$E2E_DIR/opened.log"
    PATH="$1" e2e_run_setup zarn
    e2e_wait_window
    shot before
}

quit_menu() {
    e2e_keys Escape
    e2e_keys Escape Down Return
    e2e_wait_exit
    e2e_expect_eq 0 "$E2E_APP_STATUS" "$1: exit status"
}

for opener in none "exit 1"; do
    [ "$opener" = none ] && path=$(make_path none "") || path=$(make_path failing "$opener")
    start_menu "$path"
    e2e_keys F1
    shown=0
    for _ in $(seq 50); do
        shot after
        [ "$(band_difference "$E2E_DIR/before.png" "$E2E_DIR/after.png")" -gt 1000 ] && shown=1 && break
        sleep 0.1
    done
    cp "$E2E_DIR/after.png" "$E2E_ARTIFACTS/help-window-opener-${opener// /-}.png"
    [ "$shown" = 1 ] || e2e_fail "opener $opener: F1 opened no help window"
    # Escape closes the help window, then the menu's question follows.
    quit_menu "opener $opener"
done

start_menu "$(make_path working "exit 0")"
e2e_keys F1
e2e_wait_file "$E2E_DIR/opened.log"
e2e_expect_file_line "$E2E_DIR/opened.log" "$HELP_URL"
sleep 0.5  # the program looks at a running opener every 100 ms
shot after
e2e_expect_eq 0 "$(band_difference "$E2E_DIR/before.png" "$E2E_DIR/after.png")" "pixels changed after a working opener"
e2e_keys Escape Down Return
e2e_wait_exit

#!/usr/bin/env bash
# The Debian package of the build (as scripts/package makes it): lintian finds no error,
# and it holds exactly what `cmake --install` installs below /usr, with the program
# stripped. ctest sets TAMBER_BUILD_DIR.
set -euo pipefail
BUILD=${TAMBER_BUILD_DIR:?TAMBER_BUILD_DIR must name the build directory}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tamber-package-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/package" >"$WORK/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$WORK/cpack.log")"
debs=("$WORK"/package/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package: ${debs[*]}"
deb=${debs[0]}

lintian --fail-on error "$deb" >"$WORK/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$WORK/lintian.log")"

DESTDIR="$WORK/installed" cmake --install "$BUILD" --prefix /usr >/dev/null
mkdir "$WORK/unpacked"
dpkg-deb -x "$deb" "$WORK/unpacked"
list() {
    (cd "$1" && find . -mindepth 1 -printf '%P %y %l\n' | sort)
}
list "$WORK/installed" >"$WORK/installed.list"
list "$WORK/unpacked" >"$WORK/unpacked.list"
diff -u "$WORK/installed.list" "$WORK/unpacked.list" >&2 || fail "the package's files differ from cmake --install's"

file "$WORK/unpacked/usr/bin/tamber-setup" | grep -q ', stripped' || fail "the packaged program is not stripped"
dpkg-deb -f "$deb" Recommends | grep -qx 'xdg-utils' || fail "the package does not recommend xdg-utils"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2-2.0-0' || fail "no dependencies found by shlibdeps"
echo "package holds $(wc -l <"$WORK/unpacked.list") entries, lintian-clean"

#!/usr/bin/env bash
# The Debian package as scripts/package makes it (in a build tree of its own below the
# test build): lintian finds nothing that is not overridden, hardening-check passes, it
# holds exactly what `cmake --install` installs below /usr, with the program stripped and
# without compiler notes, and Installed-Size is the size of those files. ctest sets
# TAMBER_BUILD_DIR and TAMBER_SOURCE_DIR.
set -euo pipefail
BUILD=${TAMBER_BUILD_DIR:?TAMBER_BUILD_DIR must name the build directory}
SOURCE=${TAMBER_SOURCE_DIR:?TAMBER_SOURCE_DIR must name the source directory}
PACKAGE_BUILD=$BUILD/package-build
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tamber-package-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -f "$PACKAGE_BUILD"/package/*.deb
TAMBER_PACKAGE_BUILD=$PACKAGE_BUILD TAMBER_PACKAGE_JOBS=3 bash "$SOURCE/scripts/package" >"$WORK/package.log" 2>&1 ||
    fail "scripts/package: $(tail -n 30 "$WORK/package.log")"
debs=("$PACKAGE_BUILD"/package/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "scripts/package made no single package: ${debs[*]}"
deb=${debs[0]}

# Overridden tags show as "N:" lines (their reasons) and "O:" lines; any other is a finding.
lintian -I --pedantic --show-overrides "$deb" >"$WORK/lintian.log" 2>&1 || fail "lintian: $(cat "$WORK/lintian.log")"
if grep -Ev '^(N|O): |^running with root privileges' "$WORK/lintian.log" >&2; then
    fail "lintian reports the tags above"
fi
grep -q '^O: tamber-setup: package-contains-documentation-outside-usr-share-doc' "$WORK/lintian.log" ||
    fail "the help pages' override is not in use: $(cat "$WORK/lintian.log")"

DESTDIR="$WORK/installed" cmake --install "$PACKAGE_BUILD" --prefix /usr >/dev/null
mkdir "$WORK/unpacked"
dpkg-deb -x "$deb" "$WORK/unpacked"
list() {
    (cd "$1" && find . -mindepth 1 -printf '%P %y %l\n' | sort)
}
list "$WORK/installed" >"$WORK/installed.list"
list "$WORK/unpacked" >"$WORK/unpacked.list"
diff -u "$WORK/installed.list" "$WORK/unpacked.list" >&2 || fail "the package's files differ from cmake --install's"

program=$WORK/unpacked/usr/bin/tamber-setup
file "$program" | grep -q ', stripped' || fail "the packaged program is not stripped"
readelf -S "$program" | grep -q '\.comment' && fail "the packaged program carries a .comment section"
# Control-flow protection needs every object marked, the C library's start files too;
# where those carry no marking (Debian 12), no program can have it.
cfi=()
readelf -n "$(gcc -print-file-name=Scrt1.o)" | grep -q 'x86 feature: IBT, SHSTK' || cfi=(--nocfprotection)
hardening-check "${cfi[@]}" "$program" >"$WORK/hardening.log" 2>&1 ||
    fail "hardening-check: $(cat "$WORK/hardening.log")"

# Files and links at their own size (a link's is its target's name), in KiB rounded up.
bytes=$(find "$WORK/unpacked" -mindepth 1 ! -type d -printf '%s\n' | awk '{ s += $1 } END { print s }')
size=$(dpkg-deb -f "$deb" Installed-Size)
[ "$size" -eq $(((bytes + 1023) / 1024)) ] || fail "Installed-Size is $size KiB for $bytes bytes of files"

dpkg-deb -f "$deb" Recommends | grep -qx 'xdg-utils' || fail "the package does not recommend xdg-utils"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2-2.0-0' || fail "no dependencies found by shlibdeps"
echo "package holds $(wc -l <"$WORK/unpacked.list") entries ($size KiB), hardened, lintian-clean"

#!/usr/bin/env bash
# Configuring the sources: without the tests, GoogleTest is not needed; with them and no
# GoogleTest, the error says how to build without. ctest sets TAMBER_SOURCE_DIR.
set -euo pipefail
SOURCE=${TAMBER_SOURCE_DIR:?TAMBER_SOURCE_DIR must name the source directory}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tamber-configure-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake -S "$SOURCE" -B "$WORK/without-tests" -DTAMBER_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    >"$WORK/without.log" 2>&1 || fail "configuring without tests needs GoogleTest: $(cat "$WORK/without.log")"
if cmake -S "$SOURCE" -B "$WORK/with-tests" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$WORK/with.log" 2>&1; then
    fail "configuring the tests without GoogleTest succeeded"
fi
grep -q -- '-DTAMBER_TESTS=OFF builds without them' "$WORK/with.log" ||
    fail "the error does not say how to build without tests: $(cat "$WORK/with.log")"
echo "configures without GoogleTest when the tests are off"

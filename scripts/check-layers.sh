#!/usr/bin/env bash
# Proves the build's shape, as CI does after the tests:
# - the `layers` preset builds every layer as a shared library linked with --no-undefined (a call
#   against the arrows fails to link) and runs the whole suite on it;
# - the `headless` preset builds sim and validate with SDL2, OpenGL, GLES and EGL out of reach
#   (find_package disabled, their headers shadowed by stand-ins that stop the compile), and the
#   program it makes links none of them and plays a level.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$DRONERUN_ROOT"

echo "Building every layer as a shared library with --no-undefined"
cmake --preset layers >/dev/null
cmake --build --preset layers -j"$(nproc)" || dronerun_fail "a layer needs a symbol from a layer above it"
ctest --preset layers -j"$(nproc)" || dronerun_fail "the suite fails on the shared layers"

echo "Building the headless program without SDL2 or OpenGL"
cmake --preset headless >/dev/null
cmake --build --preset headless -j"$(nproc)" --target dronerun ||
    dronerun_fail "the headless build needs SDL2 or OpenGL"
headless="$DRONERUN_ROOT/build-headless/app/dronerun"
if ldd "$headless" | grep -Ei 'libSDL|libGL|libEGL|libOpenGL'; then
    dronerun_fail "the headless program links a window or GL library"
fi
"$headless" validate >/dev/null || dronerun_fail "the headless validate found faults"
"$headless" sim --level 1 --bot auto --json --save :memory: | grep -q '"outcome":"success"' ||
    dronerun_fail "the headless sim does not win level 1"
echo "layers: the shared layers link with --no-undefined, the headless build stands alone"

#!/usr/bin/env bash
# Installs what the build and tests need, builds everything and runs every test suite; kills the
# game at its saves (the crash test); runs the whole suite again under ASan and UBSan; fuzzes every
# loader briefly; builds the web version and runs its checks; once the game content exists, also
# checks it and has the bot win every level headless.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dronerun_install_packages "${DRONERUN_PACKAGES[@]}" "${DRONERUN_TEST_PACKAGES[@]}"
dronerun_build
cd "$DRONERUN_ROOT"
ctest --preset default -j"$(nproc)"
bash scripts/check-layers.sh
bash scripts/check-package.sh

# The save's crash test: runs of the game killed at every kind of moment, the save checked after each.
echo "Killing the game at its save and at random moments"
build/tools/crashtest/crash_test --dronerun "$DRONERUN_EXECUTABLE" \
    --shim build/tools/crashtest/libdronerun_kill_shim.so --kills 160 --min-kills 100 --jobs "$(nproc)" \
    --seed "${DRONERUN_CRASH_SEED:-$RANDOM}" || dronerun_fail "the crash test found a save that lost or doubled progress"

echo "The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer"
(cmake --preset asan >/dev/null && cmake --build --preset asan -j"$(nproc)") || dronerun_fail "the asan build failed"
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" ctest --preset asan -j"$(nproc)" ||
    dronerun_fail "a test failed under the sanitizers"

echo "Fuzzing every loader for ${DRONERUN_FUZZ_SECONDS:-20} s each"
bash scripts/fuzz.sh

# The browser build and its checks (the wasm sim against the recorded runs, the page in
# headless Chromium). DRONERUN_SKIP_WEB=1 leaves them out of a quick local run; CI runs them.
if [[ -z "${DRONERUN_SKIP_WEB:-}" ]]; then
    echo "Building and checking the web version"
    "$DRONERUN_ROOT/scripts/web.sh" --test || dronerun_fail "the web checks failed"
fi

levelsDir="content/levels"
if [[ ! -f "$levelsDir/level-0.json" ]]; then
    echo "No $levelsDir/level-0.json yet: skipping the content check and the level runs."
    exit 0
fi

echo "Checking the game content"
"$DRONERUN_EXECUTABLE" validate || dronerun_fail "dronerun validate found faults in the content"

# Every level file there is gets played, in number order.
levels=()
for file in "$levelsDir"/level-*.json; do
    number="${file##*/level-}"
    number="${number%.json}"
    if [[ "$number" =~ ^[0-9]+$ ]]; then
        levels+=("$number")
    fi
done
mapfile -t levels < <(printf '%s\n' "${levels[@]}" | sort -n)

passed=0
failed=0
for level in "${levels[@]}"; do
    # Level number N plays level file N-1.
    if summary="$("$DRONERUN_EXECUTABLE" sim --level "$((level + 1))" --bot auto --json --save :memory:)" &&
        grep -Eq '"outcome"[[:space:]]*:[[:space:]]*"success"' <<<"$summary"; then
        echo "level $level: the bot wins"
        passed=$((passed + 1))
    else
        echo "level $level: the bot does not win: ${summary:-no summary}"
        failed=$((failed + 1))
    fi
done
echo "levels: $passed passed, $failed failed"
((failed == 0)) || dronerun_fail "the bot could not win every level"

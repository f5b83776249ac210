#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang, ASan and UBSan) and runs each of them for
# DRONERUN_FUZZ_SECONDS seconds (20 by default), all at once, on a seed corpus drawn from content/
# and fuzz/seeds/. Corpora grow in build-fuzz/corpus/<target>/ from run to run; a crash, a leak or
# undefined behaviour leaves its input in build-fuzz/findings/<target>/ and fails the run.
#
#   scripts/fuzz.sh                               every target, 20 s each
#   DRONERUN_FUZZ_SECONDS=3600 scripts/fuzz.sh png wav   two targets, an hour each
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dronerun_install_packages "${DRONERUN_PACKAGES[@]}" "${DRONERUN_TEST_PACKAGES[@]}"
cd "$DRONERUN_ROOT"
(cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j"$(nproc)") || dronerun_fail "the fuzz build failed"

seconds="${DRONERUN_FUZZ_SECONDS:-20}"
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(scene template level material data physics png wav obj input store)
fi

# The seeds of each target: the game's own files of that kind.
seed() {
    local target="$1" corpus="$2"
    case "$target" in
    scene) find content/scenes -name '*.json' ! -name index.json ;;
    template) find content/templates content/ui -name '*.json' ;;
    level) find content/levels -name '*.json' ;;
    material) find content/materials -name '*.json' ;;
    data) find content/data -name '*.json' ;;
    physics) echo content/physics.json ;;
    png) find content/sprites -name '*.png' ;;
    wav) find content/sounds -name '*.wav' ;;
    obj) find fuzz/seeds/obj -type f ;;
    input) find fuzz/seeds/input -type f ;;
    store) find fuzz/seeds/store -type f ;;
    esac | while read -r file; do
        cp "$file" "$corpus/seed-$(basename "$(dirname "$file")")-$(basename "$file")"
    done
}

pids=()
for target in "${targets[@]}"; do
    binary="build-fuzz/fuzz/fuzz_$target"
    [[ -x "$binary" ]] || dronerun_fail "no fuzz target '$target' (expected $binary)"
    corpus="build-fuzz/corpus/$target"
    findings="build-fuzz/findings/$target"
    mkdir -p "$corpus" "$findings"
    seed "$target" "$corpus"
    "$binary" "$corpus" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=262144 \
        -artifact_prefix="$findings/" -print_final_stats=1 >"build-fuzz/fuzz-$target.log" 2>&1 &
    pids+=("$!")
done

failed=0
for i in "${!targets[@]}"; do
    target="${targets[$i]}"
    if wait "${pids[$i]}"; then
        runs="$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "build-fuzz/fuzz-$target.log" | grep -Eo '[0-9]+$' || echo '?')"
        echo "fuzz $target: clean, $runs inputs in ${seconds} s"
    else
        echo "fuzz $target: FOUND A FAULT; see build-fuzz/fuzz-$target.log and build-fuzz/findings/$target/"
        grep -E 'ERROR|runtime error|SUMMARY' "build-fuzz/fuzz-$target.log" | head -5 || true
        failed=$((failed + 1))
    fi
done
echo "fuzzing: ${#targets[@]} targets, $((${#targets[@]} * seconds)) CPU-seconds, $failed with findings"
((failed == 0)) || dronerun_fail "fuzzing found faults"

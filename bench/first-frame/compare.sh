#!/usr/bin/env bash
# Times the first window frame of two builds side by side: one run of each in turn, ROUNDS
# times, so both see the same machine, then each one's median and the median of the pairwise
# ratios (new over old).
#   bench/first-frame/compare.sh ROUNDS OLD_DRONERUN NEW_DRONERUN [PLAY ARGS...]
# Needs a display (DISPLAY); run from the build tree of the new build's checkout, or set
# DRONERUN_BUILD to the build folder holding bench/first_frame and its probe.
set -euo pipefail
rounds="$1" old="$2" new="$3"
shift 3
args=("$@")
((${#args[@]})) || args=(--level 1 --save :memory: --no-replays)
build="${DRONERUN_BUILD:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}"
# Each build keeps its linked programs (and the driver its compiled shaders) in a cache of its
# own: two builds with different shaders sharing one would rebuild it at every run. The caches
# are filled first by playing each build for a few seconds (WARMUPS times, 2 unless set), as a
# player's earlier start would have: a timed run ends at its first swap, before the game has
# written the programs it builds after its first frame, and before the driver has written all
# it compiled.
caches="$(mktemp -d)"
trap 'rm -rf "$caches"' EXIT
once() {
    XDG_CACHE_HOME="$caches/$2" "$build/bench/first_frame" "$build/bench/libfirst_frame_probe.so" 1 "$1" play \
        "${args[@]}" 2>/dev/null | sed -n 's/^run 1: \([0-9.]*\) ms$/\1/p'
}
# SDL turns the interrupt into a request to quit, so the game ends as a closed window would.
played() {
    XDG_CACHE_HOME="$caches/$2" timeout -s INT "${WARMUP_SECONDS:-3}" "$1" play "${args[@]}" >/dev/null 2>&1 || true
}
for ((i = 0; i < ${WARMUPS:-2}; i++)); do
    played "$old" old
    played "$new" new
done
oldTimes=() newTimes=() ratios=()
for ((i = 0; i < rounds; i++)); do
    a="$(once "$old" old)" b="$(once "$new" new)"
    [[ -n "$a" && -n "$b" ]] || { echo "compare: a run showed no frame" >&2; exit 1; }
    oldTimes+=("$a") newTimes+=("$b") ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", b / a }')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
echo "old median $(median "${oldTimes[@]}") ms, new median $(median "${newTimes[@]}") ms, new/old median $(median "${ratios[@]}") over $rounds rounds"

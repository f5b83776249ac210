#!/usr/bin/env bash
# The game in a browser. Installs what the WebAssembly build needs from Debian's packages, builds
# SDL2 and SQLite for it once (build-web/deps), builds the page into build-web/web through the
# `web` CMake preset, and serves it on http://127.0.0.1:8080/.
#   ./scripts/web.sh                 build and serve on this machine only
#   ./scripts/web.sh --host 0.0.0.0  serve to the network too (a phone on the same Wi-Fi)
#   ./scripts/web.sh --port N        another port
#   ./scripts/web.sh --test          build, then run the web checks (wasm sim and headless Chromium)
# DRONERUN_JOBS=N limits the parallel compiles (default: every core).
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# shellcheck source=scripts/web-deps.sh
source "$(dirname "${BASH_SOURCE[0]}")/web-deps.sh"

host=127.0.0.1
port=8080
test=0
while (($# > 0)); do
    case "$1" in
    --host)
        [[ $# -ge 2 ]] || dronerun_fail "--host needs an address (0.0.0.0 for every network)"
        host="$2"
        shift 2
        ;;
    --port)
        [[ $# -ge 2 && "$2" =~ ^[0-9]+$ ]] || dronerun_fail "--port needs a number"
        port="$2"
        shift 2
        ;;
    --test)
        test=1
        shift
        ;;
    -h | --help)
        sed -n '2,9p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        dronerun_fail "unknown option $1 (try --help)"
        ;;
    esac
done

dronerun_install_packages "${DRONERUN_WEB_PACKAGES[@]}"
if ((test)); then
    dronerun_install_packages "${DRONERUN_WEB_TEST_PACKAGES[@]}"
fi
dronerun_web_deps
(cd "$DRONERUN_ROOT" && cmake --preset web >build-web/configure.log 2>&1 ||
    { cat build-web/configure.log >&2; exit 1; }) || dronerun_fail "configuring the web build failed"
(cd "$DRONERUN_ROOT" && cmake --build --preset web -j"${DRONERUN_JOBS:-$(nproc)}") || dronerun_fail "the web build failed"

if ((test)); then
    exec node "$DRONERUN_ROOT/tests/web/run.mjs" --site "$DRONERUN_ROOT/build-web/web" \
        --sim "$DRONERUN_ROOT/build-web/app/dronerun.js" --native "$DRONERUN_EXECUTABLE"
fi
exec node "$DRONERUN_ROOT/app/web/serve.mjs" "$DRONERUN_ROOT/build-web/web" --host "$host" --port "$port"

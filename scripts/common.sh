# shellcheck shell=bash disable=SC2034
# Shared by play.sh and test.sh (sourced, not run): installs the Debian packages the build needs
# and builds the default preset. Works from any current directory.

DRONERUN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DRONERUN_EXECUTABLE="$DRONERUN_ROOT/build/app/dronerun"

# Everything the build, the game and its window need (python3 writes the long course the
# benchmarks play). make is listed because cmake only
# recommends it, and recommends are not installed.
DRONERUN_PACKAGES=(
    g++ make cmake pkg-config
    libsdl2-dev libstb-dev nlohmann-json3-dev libsqlite3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libgl-dev libegl-dev libgles-dev libopengl-dev libegl-mesa0 libgl1-mesa-dri
    fonts-dejavu-core
    python3
)
# Only the tests need these: GLM to cross-check the maths, an X server and a pointer driver for
# the window tests, dpkg-dev, whose dpkg-shlibdeps finds the package's dependencies, and clang with
# its runtime libraries for the fuzz targets (libFuzzer, ASan, UBSan).
DRONERUN_TEST_PACKAGES=(libglm-dev xvfb xauth xdotool dpkg-dev clang-14 libclang-rt-14-dev)
# The web build: emscripten, the tools that unpack Debian's SDL2 and SQLite sources (dpkg-dev)
# and make SQLite's single file (tcl), stb and json headers, the font and what cuts it down, the
# encoder that compresses the sounds.
DRONERUN_WEB_PACKAGES=(
    emscripten nodejs dpkg-dev make tcl libstb-dev nlohmann-json3-dev fonts-dejavu-core python3-fonttools vorbis-tools
)
# The web checks: headless Chromium, and the socket node drives it through.
DRONERUN_WEB_TEST_PACKAGES=(chromium node-ws)

dronerun_fail() {
    echo "dronerun set-up: $*" >&2
    exit 1
}

# dronerun_install_packages PACKAGE... installs those that are not installed yet.
dronerun_install_packages() {
    if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
        dronerun_fail "this set-up needs Debian's dpkg-query and apt-get (it is written for Debian 12)"
    fi

    local missing=() package
    for package in "$@"; do
        if [[ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)" != "install ok installed" ]]; then
            missing+=("$package")
        fi
    done
    if ((${#missing[@]} == 0)); then
        return 0
    fi

    local asRoot=()
    if [[ "$(id -u)" != 0 ]]; then
        command -v sudo >/dev/null 2>&1 ||
            dronerun_fail "missing packages (${missing[*]}); run this as root or install sudo"
        asRoot=(sudo)
    fi
    echo "dronerun set-up: installing ${missing[*]}"
    # The package lists may be stale or absent on a fresh machine; one update per run is enough.
    if [[ -z "${DRONERUN_APT_UPDATED:-}" ]]; then
        "${asRoot[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update ||
            dronerun_fail "apt-get update failed"
        DRONERUN_APT_UPDATED=1
    fi
    "${asRoot[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" ||
        dronerun_fail "could not install ${missing[*]}"
}

# dronerun_build [cmake --build arguments...] configures and builds the default preset in build/.
dronerun_build() {
    (cd "$DRONERUN_ROOT" && cmake --preset default && cmake --build --preset default -j"$(nproc)" "$@") ||
        dronerun_fail "the build failed"
}

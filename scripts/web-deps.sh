# shellcheck shell=bash
# Sourced by web.sh (after common.sh): builds the libraries the WebAssembly build links, SDL2 and
# SQLite, from Debian's own source packages, into build-web/deps. emscripten's own ports download
# from the internet, which these machines cannot reach. Each library is built once per machine
# and source version; a finished one is marked by a stamp file and reused.
#
# Layout of build-web/deps:
#   apt/       a private apt set-up that reads deb-src entries (the system's stay untouched)
#   src/       the unpacked source packages
#   prefix/    include/ and lib/ of the built libraries, and cmake/ with nlohmann-json's
#              package files (the host's /usr/share/cmake would bring /usr/include in)

DRONERUN_WEB_DEPS="$DRONERUN_ROOT/build-web/deps"

dronerun_web_apt() {
    local apt="$DRONERUN_WEB_DEPS/apt"
    apt-get -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d" \
        -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Debug::NoLocking=1 \
        -o APT::Sandbox::User=root "$@"
}

# The machine's own Debian mirrors, as source entries, in a private list.
dronerun_web_apt_setup() {
    local apt="$DRONERUN_WEB_DEPS/apt" file
    [[ -f "$apt/updated" ]] && return 0
    rm -rf "$apt"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
    : >"$apt/sources.list"
    if [[ -f /etc/apt/sources.list ]]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt/sources.list"
    fi
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$file" ]] || continue
        sed 's/^Types:.*$/Types: deb-src/' "$file" >"$apt/sources.list.d/${file##*/}"
    done
    for file in /etc/apt/sources.list.d/*.list; do
        [[ -f "$file" ]] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >"$apt/sources.list.d/${file##*/}"
    done
    dronerun_web_apt update >"$apt/update.log" 2>&1 ||
        dronerun_fail "apt-get update of the source lists failed (see $apt/update.log)"
    touch "$apt/updated"
}

# dronerun_web_source PACKAGE DIR unpacks Debian's source package into src/DIR (patches applied)
# and prints the unpacked folder.
dronerun_web_source() {
    local package="$1" dir="$DRONERUN_WEB_DEPS/src/$2"
    if [[ ! -f "$dir/.unpacked" ]]; then
        dronerun_web_apt_setup
        rm -rf "$dir" "$dir.download"
        mkdir -p "$dir.download"
        (cd "$dir.download" && dronerun_web_apt source --download-only "$package" >download.log 2>&1) ||
            dronerun_fail "could not download the source of $package (see $dir.download/download.log)"
        (cd "$dir.download" && dpkg-source -x ./*.dsc "$dir" >unpack.log 2>&1) ||
            dronerun_fail "could not unpack the source of $package (see $dir.download/unpack.log)"
        rm -rf "$dir.download"
        touch "$dir/.unpacked"
    fi
    echo "$dir"
}

# Compiles C sources (one per line on stdin) with emcc in parallel into objects under OUTDIR,
# then archives them into LIBRARY.
dronerun_web_archive() {
    local outdir="$1" library="$2"
    shift 2
    mkdir -p "$outdir"
    # Each source's object is named after its path, so two files called SDL_sysjoystick.c differ.
    # shellcheck disable=SC2016 # the inner shell expands these
    xargs -P "${DRONERUN_JOBS:-$(nproc)}" -I{} sh -c \
        'out="$1" source="$2"; shift 2; object="$out/$(printf %s "$source" | tr / _).o"
         emcc "$@" -c "$source" -o "$object" 2>>"$out/errors.log" || { echo "failed: $source" >>"$out/errors.log"; exit 255; }' \
        sh "$outdir" {} "$@" ||
        dronerun_fail "compiling for $library failed (see $outdir/errors.log)"
    rm -f "$library"
    emar rcs "$library" "$outdir"/*.o || dronerun_fail "could not archive $library"
}

dronerun_web_sdl() {
    local prefix="$DRONERUN_WEB_DEPS/prefix" src stamp="$DRONERUN_WEB_DEPS/prefix/sdl2.stamp"
    [[ -f "$stamp" && -f "$prefix/lib/libSDL2.a" ]] && return 0
    src="$(dronerun_web_source libsdl2 sdl2)"
    echo "dronerun web: building SDL2 for WebAssembly from Debian's source package"
    local dirs=(
        . atomic audio audio/emscripten audio/dummy audio/disk cpuinfo dynapi events file
        filesystem/emscripten haptic haptic/dummy joystick joystick/emscripten joystick/virtual libm
        loadso/dlopen locale locale/emscripten misc misc/emscripten power power/emscripten render
        render/software render/opengles2 sensor sensor/dummy stdlib thread thread/generic timer
        timer/unix video video/emscripten video/yuv2rgb
    )
    local dir
    for dir in "${dirs[@]}"; do
        ls "$src/src/$dir"/*.c
    done | dronerun_web_archive "$DRONERUN_WEB_DEPS/obj/sdl2" "$prefix/lib/libSDL2.a" \
        -O2 -I"$src/include" -Wno-warn-absolute-paths
    rm -rf "$prefix/include/SDL2"
    mkdir -p "$prefix/include/SDL2"
    cp "$src"/include/*.h "$prefix/include/SDL2/"
    touch "$stamp"
}

dronerun_web_sqlite() {
    local prefix="$DRONERUN_WEB_DEPS/prefix" src stamp="$DRONERUN_WEB_DEPS/prefix/sqlite3.stamp"
    [[ -f "$stamp" && -f "$prefix/lib/libsqlite3.a" ]] && return 0
    src="$(dronerun_web_source sqlite3 sqlite3)"
    echo "dronerun web: building SQLite for WebAssembly from Debian's source package"
    local build="$DRONERUN_WEB_DEPS/obj/sqlite3-amalgamation"
    mkdir -p "$build"
    # The single-file form is made by the source's own makefile with the host's compiler.
    if [[ ! -f "$build/sqlite3.c" ]]; then
        (cd "$build" && "$src/configure" >configure.log 2>&1 && make sqlite3.c >make.log 2>&1) ||
            dronerun_fail "could not make sqlite3.c (see $build/*.log)"
    fi
    # The game runs on one thread and keeps a small store: no threads, no extensions to load.
    echo "$build/sqlite3.c" | dronerun_web_archive "$DRONERUN_WEB_DEPS/obj/sqlite3" \
        "$prefix/lib/libsqlite3.a" -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
        -DSQLITE_DEFAULT_MEMSTATUS=0
    mkdir -p "$prefix/include"
    cp "$build/sqlite3.h" "$build/sqlite3ext.h" "$prefix/include/"
    touch "$stamp"
}

# nlohmann-json and stb are header-only: their headers (and json's CMake package files) are
# copied into the prefix from Debian's packages.
dronerun_web_headers() {
    local prefix="$DRONERUN_WEB_DEPS/prefix"
    [[ -f "$prefix/headers.stamp" ]] && return 0
    rm -rf "$prefix/include/nlohmann" "$prefix/include/stb" "$prefix/share/cmake/nlohmann_json"
    mkdir -p "$prefix/include" "$prefix/share/cmake"
    cp -r /usr/include/nlohmann /usr/include/stb "$prefix/include/"
    cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
    touch "$prefix/headers.stamp"
}

dronerun_web_deps() {
    export NODE_PATH=/usr/share/nodejs
    mkdir -p "$DRONERUN_WEB_DEPS/prefix/lib"
    dronerun_web_sdl
    dronerun_web_sqlite
    dronerun_web_headers
}

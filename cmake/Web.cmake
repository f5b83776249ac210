# The WebAssembly build (the `web` preset, emscripten). Included by the top-level CMakeLists.txt
# before it looks for packages: SDL2, SQLite and nlohmann-json come from the private prefix that
# scripts/web.sh builds from Debian's source packages (emscripten's ports download from the
# internet, and pointing CMake at the host's /usr/share/cmake would bring /usr/include in).

set(DRONERUN_WEB_DEPS "${PROJECT_SOURCE_DIR}/build-web/deps/prefix" CACHE PATH
    "The prefix holding SDL2, SQLite and nlohmann-json for the WebAssembly build")
foreach(file lib/libSDL2.a lib/libsqlite3.a include/sqlite3.h include/SDL2/SDL.h include/stb/stb_image.h
        share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake)
    if(NOT EXISTS "${DRONERUN_WEB_DEPS}/${file}")
        message(FATAL_ERROR "The web build needs ${DRONERUN_WEB_DEPS}/${file}: run ./scripts/web.sh, "
                            "which builds SDL2 and SQLite for WebAssembly first")
    endif()
endforeach()

set(nlohmann_json_DIR "${DRONERUN_WEB_DEPS}/share/cmake/nlohmann_json" CACHE PATH "" FORCE)
set(SQLite3_INCLUDE_DIR "${DRONERUN_WEB_DEPS}/include" CACHE PATH "" FORCE)
set(SQLite3_LIBRARY "${DRONERUN_WEB_DEPS}/lib/libsqlite3.a" CACHE FILEPATH "" FORCE)
set(STB_INCLUDE_DIR "${DRONERUN_WEB_DEPS}/include/stb" CACHE PATH "" FORCE)

# SDL2 as the package the desktop build finds: a small config file naming the static library.
set(SDL2_DIR "${CMAKE_BINARY_DIR}/sdl2-config" CACHE PATH "" FORCE)
file(WRITE "${SDL2_DIR}/SDL2Config.cmake" "\
if(NOT TARGET SDL2::SDL2)
    add_library(SDL2::SDL2 STATIC IMPORTED)
    set_target_properties(SDL2::SDL2 PROPERTIES
        IMPORTED_LOCATION \"${DRONERUN_WEB_DEPS}/lib/libSDL2.a\"
        INTERFACE_INCLUDE_DIRECTORIES \"${DRONERUN_WEB_DEPS}/include/SDL2\")
endif()
set(SDL2_FOUND TRUE)
")

# WebGL 2 is OpenGL ES 3.0, which emscripten links by itself: the GL target is empty here.
if(NOT TARGET OpenGL::OpenGL)
    add_library(OpenGL::OpenGL INTERFACE IMPORTED)
endif()
set(OpenGL_FOUND TRUE)
set(OPENGL_FOUND TRUE)

# CMake 3.25 knows no whole-archive link for emscripten; wasm-ld takes the GNU flags.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE
    "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# The game reports bad content by exceptions; WebAssembly's own are the small, fast kind.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)

# On the desktop every layer sees /usr/include, where nlohmann-json's headers are; here they are in
# the prefix (SDL2 keeps to its own subfolder, seen only where SDL2::SDL2 is linked).
include_directories(SYSTEM "${DRONERUN_WEB_DEPS}/include")

# Coroutines come from <experimental/coroutine> there (see platform/Routine.h), which this clang
# warns will go; nothing newer exists in that library.
add_compile_options(-Wno-deprecated-experimental-coroutine)

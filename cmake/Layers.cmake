# Shared compile settings and the layer helper.
#
# Each layer is one library made from every .cpp in its folder. A layer sees only the headers of
# itself and of the layers it names: it gets an include root of its own under
# <build>/include/<layer>/, holding a link to each of those folders and to nothing else, so
# `#include "game/PlayerController.h"` from template/ fails to compile. With
# DRONERUN_SHARED_LAYERS every layer is a shared library linked with --no-undefined, so a call
# against the arrows (a symbol only a higher layer defines) fails to link as well.

function(dronerun_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# dronerun_include_root(name folders...) makes <build>/include/<name>/ with a link to each
# folder (relative to the project root, e.g. "core" or "app/render") and returns its path in
# ${name}_INCLUDE_ROOT.
function(dronerun_include_root name)
    set(root ${PROJECT_BINARY_DIR}/include/${name})
    file(REMOVE_RECURSE ${root})
    foreach(folder IN LISTS ARGN)
        get_filename_component(parent ${root}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    set(${name}_INCLUDE_ROOT ${root} PARENT_SCOPE)
endfunction()

# The link item for a layer: layers that hold components register them with static registrars,
# and the desktop front end module calls into the program for the layers below it, so in a
# static build those are linked whole, always with the same feature (CMake refuses one library
# linked both whole and plain).
function(dronerun_link_item layer out)
    get_property(whole GLOBAL PROPERTY DRONERUN_WHOLE_${layer})
    if(whole AND NOT DRONERUN_SHARED_LAYERS)
        set(${out} "$<LINK_LIBRARY:WHOLE_ARCHIVE,dronerun_${layer}>" PARENT_SCOPE)
    else()
        set(${out} dronerun_${layer} PARENT_SCOPE)
    endif()
endfunction()

# dronerun_layer(name FOLDER folder [WHOLE] [DEPS layers...] [LEAVE_OUT files...]) makes the
# library dronerun_<name> from every .cpp under <folder>/ but main.cpp and the files left out,
# seeing <folder> and the folders of DEPS and of what they depend on. WHOLE: linked whole into
# every program (see dronerun_link_item).
function(dronerun_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 layer "WHOLE" "FOLDER" "DEPS;LEAVE_OUT")
    if(NOT layer_FOLDER)
        set(layer_FOLDER ${name})
    endif()
    set(folders ${layer_FOLDER})
    foreach(dep IN LISTS layer_DEPS)
        get_property(depFolders GLOBAL PROPERTY DRONERUN_FOLDERS_${dep})
        list(APPEND folders ${depFolders})
    endforeach()
    list(REMOVE_DUPLICATES folders)
    set_property(GLOBAL PROPERTY DRONERUN_FOLDERS_${name} ${folders})
    set_property(GLOBAL PROPERTY DRONERUN_WHOLE_${name} ${layer_WHOLE})

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${layer_FOLDER}/*.cpp)
    list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
    foreach(file IN LISTS layer_LEAVE_OUT)
        list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${layer_FOLDER}/${file})
    endforeach()
    if(DRONERUN_SHARED_LAYERS)
        add_library(dronerun_${name} SHARED ${sources})
        target_link_options(dronerun_${name} PRIVATE LINKER:--no-undefined)
    else()
        add_library(dronerun_${name} STATIC ${sources})
    endif()
    dronerun_include_root(${name} ${folders})
    # Only the layer's own root: what a dependency sees is never handed up to it.
    target_include_directories(dronerun_${name} PRIVATE ${${name}_INCLUDE_ROOT})
    dronerun_warnings(dronerun_${name})
    foreach(dep IN LISTS layer_DEPS)
        dronerun_link_item(${dep} item)
        target_link_libraries(dronerun_${name} PUBLIC ${item})
    endforeach()
endfunction()

# dronerun_program(target VIEW layer) lets a program (the game, a test suite, a benchmark) see the
# headers `layer` sees, and links that layer with every layer below it.
function(dronerun_program target)
    cmake_parse_arguments(PARSE_ARGV 1 program "" "VIEW" "EXTRA_INCLUDES")
    get_property(folders GLOBAL PROPERTY DRONERUN_FOLDERS_${program_VIEW})
    dronerun_include_root(${target} ${folders})
    target_include_directories(${target} PRIVATE ${${target}_INCLUDE_ROOT} ${program_EXTRA_INCLUDES})
    dronerun_link_item(${program_VIEW} item)
    target_link_libraries(${target} PRIVATE ${item})
endfunction()

# Shared compile settings and the layer helper.

function(dronerun_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# dronerun_layer(name deps...) makes the static library dronerun_<name> from every .cpp in
# <name>/, with the project root on the include path (so code includes "core/Vector3.h").
function(dronerun_layer name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${name}/*.cpp)
    add_library(dronerun_${name} STATIC ${sources})
    target_include_directories(dronerun_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    dronerun_warnings(dronerun_${name})
    foreach(dep IN LISTS ARGN)
        if(dep STREQUAL "core")
            target_link_libraries(dronerun_${name} PUBLIC dronerun_core)
        else()
            # Layers that hold components are always linked whole (see dronerun_link_game).
            target_link_libraries(dronerun_${name} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,dronerun_${dep}>")
        endif()
    endforeach()
endfunction()

# Components register themselves with static registrars next to their own code, so the
# layers that hold components are linked whole into every program. They go through one interface
# target so a program that reaches them twice (directly and through dronerun_app) gets them once;
# two whole-archive copies of a layer would define every symbol twice.
add_library(dronerun_components INTERFACE)
target_link_libraries(dronerun_components INTERFACE
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,dronerun_game>"
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,dronerun_template>"
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,dronerun_utils>"
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,dronerun_platform>"
    dronerun_core)

function(dronerun_link_game target)
    target_link_libraries(${target} PRIVATE dronerun_components)
endfunction()

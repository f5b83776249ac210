# Installing: the program in bin/, its window front end in lib/dronerun/, its content in
# share/dronerun/content (both found from the program's own place, so an installed or moved copy
# runs from any working folder), a desktop entry and an icon. `cpack -G DEB` in the build folder
# makes a Debian package of the same.

install(TARGETS dronerun RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The desktop front end module that play and shot load (found from the program's place).
if(TARGET dronerun_front_end)
    install(TARGETS dronerun_front_end LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/dronerun)
endif()
if(DRONERUN_SHARED_LAYERS)
    foreach(layer core platform utils template game frame headless render desktop cli)
        if(TARGET dronerun_${layer})
            install(TARGETS dronerun_${layer} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/dronerun)
        endif()
    endforeach()
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/dronerun/content
        PATTERN "BALANCE.md" EXCLUDE)
if(DRONERUN_DESKTOP)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/dronerun.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/dronerun.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/dronerun.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
endif()

set(CPACK_PACKAGE_NAME dronerun)
set(CPACK_PACKAGE_VENDOR "the dronerun developers")
set(CPACK_PACKAGE_CONTACT "dronerun developers <dronerun@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY dronerun)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package carries the program without its debugging symbols.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries it links are found by dpkg-shlibdeps; the interface font is read at run
# time, and without a GPU Mesa's software rasteriser draws the window.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(DRONERUN_DESKTOP)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
endif()
include(CPack)

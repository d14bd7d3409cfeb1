# The system install and its Debian package (`make package`): the plug-ins in the system plug-in
# folders, the Standalone app with its menu entry and icons, quello-render with its manual page, the
# factory presets and the licences. Everything is in the component "quello", so the rules stay out of
# the way of the normal build; CPack packs the very files `cmake --install` would install.

include(GNUInstallDirs)

set(QUELLO_LINUX_RESOURCES "${CMAKE_CURRENT_SOURCE_DIR}/Resources/linux")
set(QUELLO_PACKAGE_DATA "${CMAKE_BINARY_DIR}/package-data")

# Icon sizes desktops ask for most; the SVG covers every other size.
set(QUELLO_ICON_SIZES 16 32 48 64 128 256)

# Generated data: the manual page carries the version and is compressed as Debian wants it (gzip -n
# keeps the file byte-identical between builds), the PNG icons are rendered from the one SVG.
find_program(QUELLO_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(QUELLO_GZIP gzip REQUIRED)

configure_file("${QUELLO_LINUX_RESOURCES}/quello-render.1" "${QUELLO_PACKAGE_DATA}/quello-render.1" @ONLY)
add_custom_command(OUTPUT "${QUELLO_PACKAGE_DATA}/quello-render.1.gz"
    COMMAND "${QUELLO_GZIP}" -9nkf "${QUELLO_PACKAGE_DATA}/quello-render.1"
    DEPENDS "${QUELLO_PACKAGE_DATA}/quello-render.1"
    VERBATIM)
set(QUELLO_PACKAGE_DATA_FILES "${QUELLO_PACKAGE_DATA}/quello-render.1.gz")

foreach(size ${QUELLO_ICON_SIZES})
    set(icon "${QUELLO_PACKAGE_DATA}/icons/${size}x${size}/quello.png")
    add_custom_command(OUTPUT "${icon}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${QUELLO_PACKAGE_DATA}/icons/${size}x${size}"
        COMMAND "${QUELLO_RSVG_CONVERT}" --width ${size} --height ${size} --output "${icon}" "${QUELLO_LINUX_RESOURCES}/quello.svg"
        DEPENDS "${QUELLO_LINUX_RESOURCES}/quello.svg"
        VERBATIM)
    list(APPEND QUELLO_PACKAGE_DATA_FILES "${icon}")
    install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" COMPONENT quello)
endforeach()

add_custom_target(quello-package-data ALL DEPENDS ${QUELLO_PACKAGE_DATA_FILES})

# Everything a package is made of, built by `make package` before CPack runs.
add_custom_target(quello-package-parts)
add_dependencies(quello-package-parts Quello_VST3 Quello_LV2 Quello_Standalone quello-render quello-package-data)

# Plug-in modules are loaded, never run: no executable bit, as for any shared library.
set(QUELLO_LIBRARY_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(QUELLO_FOLDER_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Quello_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
    DESTINATION "${CMAKE_INSTALL_LIBDIR}/vst3"
    FILE_PERMISSIONS ${QUELLO_LIBRARY_PERMISSIONS}
    DIRECTORY_PERMISSIONS ${QUELLO_FOLDER_PERMISSIONS}
    COMPONENT quello)
# The bundle as the build left it after quello-lv2-metadata completed its dsp.ttl.
install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Quello_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
    DESTINATION "${CMAKE_INSTALL_LIBDIR}/lv2"
    FILE_PERMISSIONS ${QUELLO_LIBRARY_PERMISSIONS}
    DIRECTORY_PERMISSIONS ${QUELLO_FOLDER_PERMISSIONS}
    COMPONENT quello)
install(PROGRAMS "$<TARGET_FILE:Quello_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME quello COMPONENT quello)
install(PROGRAMS "$<TARGET_FILE:quello-render>" DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT quello)

install(FILES "${QUELLO_LINUX_RESOURCES}/quello.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT quello)
install(FILES "${QUELLO_LINUX_RESOURCES}/quello.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" COMPONENT quello)
install(FILES "${QUELLO_PACKAGE_DATA}/quello-render.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT quello)

# The factory bank, read by every instance from here and never copied into the user's folder.
install(DIRECTORY presets/ DESTINATION "${CMAKE_INSTALL_DATADIR}/quello/presets"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    DIRECTORY_PERMISSIONS ${QUELLO_FOLDER_PERMISSIONS}
    COMPONENT quello
    FILES_MATCHING PATTERN "*.cvpreset")

install(FILES "${QUELLO_LINUX_RESOURCES}/copyright" Resources/fonts/OFL.txt
    DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/quello" COMPONENT quello)

# `cmake --install` and CPack install what `make package` built; they must not build every test first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The Debian package ---------------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quello)
set(CPACK_PACKAGE_VENDOR "Corvalen")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo multi-mode delay plug-in (VST3, LV2, Standalone)")
set(CPACK_PACKAGE_DESCRIPTION "Quello is a stereo multi-mode delay by Corvalen: seven playback modes, diffusion,
resonant filters, fifteen distortion curves, tape wow and flutter, ducking, Haas widening or
ping-pong, mid/side operation and A/B split testing. This package holds the VST3 and LV2
plug-ins, the Standalone app, the offline renderer quello-render and the factory presets.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Corvalen <packages@corvalen.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://corvalen.com")
# Dependencies are the packages of the shared libraries the binaries load, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# Packs the built binaries, checks the package and installs and removes it in a throw-away root.
# The package check packs what the suite's build made: that build must make every part.
add_dependencies(quello-test-programs quello-package-parts)

add_test(NAME package.deb
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/tests/package/package_check.sh"
        "${CMAKE_BINARY_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_VERSION}" "${QUELLO_LV2_URI}")

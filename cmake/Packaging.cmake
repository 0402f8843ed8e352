# What leaves the build: the binaries' exported symbols, the LV2 description, installation and the
# Debian package.

# Each plug-in binary exports its format's entry points and nothing else: hidden visibility alone
# leaves the standard library's template instantiations visible, so a version script hides the rest.
foreach(format VST3 LV2)
    string(TOLOWER "${format}" format_name)
    set(export_map "${CMAKE_CURRENT_SOURCE_DIR}/packaging/${format_name}-exports.map")
    target_link_options(Soravik_${format} PRIVATE "LINKER:--version-script=${export_map}")
    set_property(TARGET Soravik_${format} APPEND PROPERTY LINK_DEPENDS "${export_map}")
endforeach()

# JUCE writes the LV2 description after linking; this completes it with the plug-in's class and
# without an empty maker address.
add_custom_command(TARGET Soravik_LV2 POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -DBUNDLE=$<TARGET_FILE_DIR:Soravik_LV2> -DPLUGIN_CLASS=GatePlugin
            -P "${CMAKE_CURRENT_SOURCE_DIR}/packaging/lv2-description.cmake"
    VERBATIM)

# Installation into the standard Linux places under the prefix (the plug-in folders are lib/vst3 and
# lib/lv2 on every distribution, without a multiarch part). Per-user installs point the plug-in
# folders at the ones hosts scan in the home folder (~/.vst3, ~/.lv2).
include(GNUInstallDirs)
# Relative to the prefix, or absolute.
set(SORAVIK_VST3_INSTALL_DIR "lib/vst3" CACHE STRING "Where the VST3 bundle is installed")
set(SORAVIK_LV2_INSTALL_DIR "lib/lv2" CACHE STRING "Where the LV2 bundle is installed")
get_target_property(SORAVIK_VST3_BUNDLE Soravik_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(SORAVIK_LV2_BUNDLE Soravik_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
install(DIRECTORY "${SORAVIK_VST3_BUNDLE}" DESTINATION "${SORAVIK_VST3_INSTALL_DIR}" USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${SORAVIK_LV2_BUNDLE}" DESTINATION "${SORAVIK_LV2_INSTALL_DIR}" USE_SOURCE_PERMISSIONS)
install(PROGRAMS "$<TARGET_FILE:Soravik_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME soravik)
install(FILES packaging/soravik.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES packaging/soravik.svg DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

# A Debian package of the same installation; its library dependencies are read from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME soravik)
set(CPACK_PACKAGE_VENDOR "Ostrel Audio")
# The maintainer field wants an e-mail address; the product has none yet.
set(CPACK_PACKAGE_CONTACT "Ostrel Audio")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Stereo four-band rhythm processor (VST3, LV2, stand-alone)")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://ostrelaudio.com")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens the X11 libraries at run time, so the binaries do not name them; JACK likewise, and the
# app starts without it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0, fonts-noto-cjk")
include(CPack)


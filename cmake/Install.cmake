# What `cmake --install` puts where, and the Debian package made from the same rules
# (`cpack -G DEB` in a build folder). The installed programs find everything else from their own
# place: the assets in ../share/cadenzo/assets, the FFmpeg module in ../lib/cadenzo.
install(TARGETS cadenzo cadenzo-remote cadenzo-cfg-editor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/cadenzo/assets)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/cadenzo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/org.cadenzo.cadenzo.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/icons/cadenzo-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME cadenzo.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/desktop/icons/cadenzo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/docs/man/cadenzo.1 ${CMAKE_SOURCE_DIR}/docs/man/cadenzo-remote.1
              ${CMAKE_SOURCE_DIR}/docs/man/cadenzo-cfg-editor.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME cadenzo)
set(CPACK_PACKAGE_VENDOR "Cadenzo developers")
set(CPACK_PACKAGE_CONTACT "Cadenzo developers <cadenzo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small skinnable music player with its own skin editor")
# One version everywhere: the package's is the project's whole version, not its first three parts.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# One string (several would be joined as a list, with ';' between them).
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Cadenzo plays MP3, AAC/M4A, FLAC, Ogg, Opus, WAV and MIDI files from five playlists on a "
       "small, fully skinned screen, driven by the keyboard, the mouse, media keys and the "
       "desktop's media controls.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The shared libraries are found by dpkg-shlibdeps; what the programs open by name is listed here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, timgm6mb-soundfont | fluid-soundfont-gm")
# Track names in Chinese, Japanese or Korean need a font that has their characters.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-wqy-microhei")
set(CPACK_GENERATOR DEB)
include(CPack)

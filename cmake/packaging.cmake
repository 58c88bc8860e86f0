# The Debian package (scripts/package.sh): what `cmake --install` puts under /usr, with the
# shared libraries' packages found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cantobox)
set(CPACK_PACKAGE_VENDOR "Varnok")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "composer of #PLAY music for ZZT objects")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Cantobox writes the music of objects in the DOS game ZZT: click the keys of"
  "an on-screen piano and it builds the #PLAY lines of ZZT-OOP, with octave"
  "shifts and tempo rests. Songs are saved in its own song file and exported as"
  "ZZT boards or program text. A previewer plays a song as ZZT would, and a"
  "music ripper takes the music out of ZZT worlds.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Debian revision of this upstream version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# The Maintainer is whoever builds the package (cmake/maintainer.cmake), found when cpack runs.
set(CPACK_CBX_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_SOURCE_DIR}/cmake/cpackproject.cmake")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Cantobox developers")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: Qt's window system plugins, and the
# shell's way of opening documents and links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")

# The package's documents: the licence as Debian reads it, what each version brought (from
# NEWS.md), and the Debian changelog written when the package is made.
find_program(CBX_GZIP gzip REQUIRED)
set(cbx_news_gz "${CMAKE_BINARY_DIR}/changelog.gz")
add_custom_command(
  OUTPUT "${cbx_news_gz}"
  COMMAND ${CBX_GZIP} -9nc "${CMAKE_SOURCE_DIR}/NEWS.md" > "${cbx_news_gz}"
  DEPENDS "${CMAKE_SOURCE_DIR}/NEWS.md"
  VERBATIM)
add_custom_target(cbx_news ALL DEPENDS "${cbx_news_gz}")
install(FILES "${CMAKE_SOURCE_DIR}/data/package/copyright" "${cbx_news_gz}"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${CMAKE_SOURCE_DIR}/data/package/lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME cantobox)
install(CODE "
  set(CBX_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
  set(CBX_DOC_DIR \"${CMAKE_INSTALL_DOCDIR}\")
  set(CBX_BIN_DIR \"${CMAKE_INSTALL_BINDIR}\")
  set(CBX_VERSION \"${PROJECT_VERSION}\")
  set(CBX_RELEASE \"${CPACK_DEBIAN_PACKAGE_RELEASE}\")
  set(CBX_OBJCOPY \"${CMAKE_OBJCOPY}\")
  set(CBX_GZIP \"${CBX_GZIP}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/debiandocs.cmake\")")
include(CPack)

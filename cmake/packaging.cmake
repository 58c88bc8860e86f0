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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Cantobox developers")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: Qt's window system plugins, and the
# shell's way of opening documents and links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)

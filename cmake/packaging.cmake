# The Debian package of scripts/package.sh, made by CPack from what `cmake --install` puts
# under /usr. Its control fields, copyright, changelog and lintian overrides are read from
# debian/, the source package dpkg-buildpackage builds, so the two packages cannot drift.
set(cbx_debian "${CMAKE_SOURCE_DIR}/debian")

# A field of debian/control's binary stanza, its continuation lines joined (a list field's
# items with ", "), without the substitutions (${shlibs:Depends}) dpkg fills in.
file(READ "${cbx_debian}/control" cbx_control)
string(REGEX REPLACE "^.*\n\nPackage: cantobox\n" "" cbx_binary "${cbx_control}")
function(cbx_control_field field out)
  set(value "")
  set(inside OFF)
  string(REPLACE "\n" ";" lines "${cbx_binary}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^${field}: *(.*)$")
      set(value "${CMAKE_MATCH_1}")
      set(inside ON)
    elseif(inside AND line MATCHES "^ (.*)$")
      string(APPEND value "\n${CMAKE_MATCH_1}")
    else()
      set(inside OFF)
    endif()
  endforeach()
  if(NOT field STREQUAL "Description")
    string(REPLACE "\n" " " value "${value}")
    string(REGEX REPLACE "\\$\\{[^}]*\\},?" "" value "${value}")
    string(REGEX REPLACE " *, *" ", " value "${value}")
    string(REGEX REPLACE "^[ ,]+|[ ,]+$" "" value "${value}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
string(REGEX MATCH "\nSection: ([^\n]*)" cbx_match "${cbx_control}")
set(CPACK_DEBIAN_PACKAGE_SECTION "${CMAKE_MATCH_1}")
cbx_control_field(Depends CPACK_DEBIAN_PACKAGE_DEPENDS)
cbx_control_field(Recommends CPACK_DEBIAN_PACKAGE_RECOMMENDS)
cbx_control_field(Suggests CPACK_DEBIAN_PACKAGE_SUGGESTS)
cbx_control_field(Description cbx_description)
# (CMake's REGEX REPLACE takes ^ again after each match, so the lines are cut by FIND.)
string(FIND "${cbx_description}" "\n" cbx_eol)
string(SUBSTRING "${cbx_description}" 0 ${cbx_eol} CPACK_PACKAGE_DESCRIPTION_SUMMARY)
math(EXPR cbx_eol "${cbx_eol} + 1")
string(SUBSTRING "${cbx_description}" ${cbx_eol} -1 CPACK_PACKAGE_DESCRIPTION)
# A paragraph break is a lone "." in the control file; CPack writes an empty line as one.
string(REPLACE "\n.\n" "\n\n" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")

# The version of the latest changelog entry: the upstream part is the project's (a test
# holds them together), the Debian revision is the package's release.
file(STRINGS "${cbx_debian}/changelog" cbx_top LIMIT_COUNT 1)
if(NOT cbx_top MATCHES "^cantobox \\(([^)-]+)-([^)]+)\\)")
  message(FATAL_ERROR "debian/changelog does not begin with an entry of cantobox: ${cbx_top}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE "${CMAKE_MATCH_2}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cantobox)
set(CPACK_PACKAGE_VENDOR "Varnok")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The modes of what CPack lays out, whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_SOURCE_DIR}/cmake/cpackmodes.cmake")
# The Maintainer is whoever builds the package (cmake/maintainer.cmake), found when cpack runs.
set(CPACK_CBX_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_SOURCE_DIR}/cmake/cpackproject.cmake")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Cantobox developers")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The package's documents, in both packages: the copyright, what each version brought
# (NEWS.md), the Debian changelog and the lintian overrides.
find_program(CBX_GZIP gzip REQUIRED)
set(cbx_docs "${CMAKE_BINARY_DIR}/package-docs")
add_custom_command(
  OUTPUT "${cbx_docs}/changelog.gz" "${cbx_docs}/changelog.Debian.gz"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${cbx_docs}"
  COMMAND ${CBX_GZIP} -9nc "${CMAKE_SOURCE_DIR}/NEWS.md" > "${cbx_docs}/changelog.gz"
  COMMAND ${CBX_GZIP} -9nc "${cbx_debian}/changelog" > "${cbx_docs}/changelog.Debian.gz"
  DEPENDS "${CMAKE_SOURCE_DIR}/NEWS.md" "${cbx_debian}/changelog"
  VERBATIM)
add_custom_target(cbx_package_docs ALL DEPENDS "${cbx_docs}/changelog.gz" "${cbx_docs}/changelog.Debian.gz")
install(FILES "${cbx_debian}/copyright" "${cbx_docs}/changelog.gz" "${cbx_docs}/changelog.Debian.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${cbx_debian}/cantobox.lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME cantobox)
# The programs without the compilers' .comment section, as Debian's own packages ship them.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program cantobox cantobox-preview zztff)
        set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
        if(EXISTS \"\${file}\")
          execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\${file}\")
        endif()
      endforeach()
    endif()")
endif()
include(CPack)

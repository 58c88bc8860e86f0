# Run when the package's files are installed: the Debian changelog of the package (its
# version, who built it and when: SOURCE_DATE_EPOCH when set) and the programs without the
# compilers' .comment section, as Debian's own packages ship them.
# Expects CBX_SOURCE_DIR, CBX_DOC_DIR, CBX_BIN_DIR, CBX_VERSION, CBX_RELEASE, CBX_OBJCOPY,
# CBX_GZIP.
include("${CBX_SOURCE_DIR}/cmake/maintainer.cmake")
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
cbx_maintainer(maintainer)
string(TIMESTAMP when "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(doc "${root}/${CBX_DOC_DIR}")
file(MAKE_DIRECTORY "${doc}")
file(WRITE "${doc}/changelog.Debian"
  "cantobox (${CBX_VERSION}-${CBX_RELEASE}) unstable; urgency=medium\n\n"
  "  * Package of Cantobox ${CBX_VERSION}; changelog.gz says what it brought.\n\n"
  " -- ${maintainer}  ${when}\n")
execute_process(COMMAND "${CBX_GZIP}" -9nf "${doc}/changelog.Debian" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not compress ${doc}/changelog.Debian")
endif()
if(CMAKE_INSTALL_DO_STRIP AND CBX_OBJCOPY)
  foreach(program cantobox cantobox-preview zztff)
    set(file "${root}/${CBX_BIN_DIR}/${program}")
    if(EXISTS "${file}")
      execute_process(COMMAND "${CBX_OBJCOPY}" --remove-section=.comment "${file}")
    endif()
  endforeach()
endif()

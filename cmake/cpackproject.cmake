# Read by cpack when it makes the package (CPACK_PROJECT_CONFIG_FILE).
include("${CPACK_CBX_SOURCE_DIR}/cmake/maintainer.cmake")
cbx_maintainer(CPACK_DEBIAN_PACKAGE_MAINTAINER)

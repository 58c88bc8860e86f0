# The hardening Debian's dpkg-buildflags gives its packages, for every program of an
# optimised build: stack protector, fortified calls, read-only relocations bound at start,
# position-independent executables. The sanitizer builds go without fortified calls, which
# the sanitizers replace with their own.
option(CBX_HARDEN "Build with the stack protector, fortified calls, RELRO and PIE" ON)
if(CBX_HARDEN AND NOT MSVC)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  if(NOT CBX_SANITIZE AND NOT CBX_FUZZ)
    # Fortified calls need the optimiser; a Debug build would only warn.
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
  if(NOT APPLE)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
  endif()
endif()

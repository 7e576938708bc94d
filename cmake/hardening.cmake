# The hardening Debian builds its packages with: stack protector, stack clash protection,
# position-independent executables, fortified libc calls and a read-only relocation table
# resolved at start. The sanitizer and fuzzing builds go without: their own instrumentation
# replaces the libc calls that fortification would check.
if(ZORMEL_SANITIZE OR ZORMEL_FUZZ)
  return()
endif()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat-security)
# Fortification needs the optimiser; without it glibc only warns (an error here).
add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
add_link_options(LINKER:-z,relro LINKER:-z,now)

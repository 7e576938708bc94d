# The installed files and the Debian package: `cpack --preset release` after a release build
# makes zormel_<version>_<arch>.deb with the binary in /usr/bin, the manual page in
# /usr/share/man/man1, the copyright file and the changelog in /usr/share/doc/zormel, and the
# completions for bash, zsh and fish where Debian's shells look for them. The library
# dependencies are read from the binary by dpkg-shlibdeps.
set(ZORMEL_MAINTAINER "The ZORMEL authors <zormel@example.org>")
set(ZORMEL_DOC_DIR share/doc/${PROJECT_NAME})

install(TARGETS zormel RUNTIME DESTINATION bin)
# A stripped install (the package's) also drops the compiler's version note, as Debian's own
# packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(
      COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/$<TARGET_FILE_NAME:zormel>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")

install(FILES completions/zormel.bash DESTINATION share/bash-completion/completions RENAME zormel)
install(FILES completions/_zormel DESTINATION share/zsh/vendor-completions)
install(FILES completions/zormel.fish DESTINATION share/fish/vendor_completions.d)

# Compressed as Debian keeps manual pages and changelogs: at the highest level, without the
# name and time stamp gzip would otherwise put in, so that the same input gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(zormel_install_gzipped source destination)
  get_filename_component(name ${source} NAME)
  string(MAKE_C_IDENTIFIER ${name} target)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/${source} > ${compressed}
    DEPENDS ${source}
    VERBATIM)
  add_custom_target(${target}_gz ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${destination})
endfunction()
zormel_install_gzipped(man/zormel.1 share/man/man1)
zormel_install_gzipped(packaging/changelog ${ZORMEL_DOC_DIR})

# The changelog's latest entry names the version being built.
file(STRINGS packaging/changelog latest_entry LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
if(NOT latest_entry MATCHES "^${PROJECT_NAME} \\(${version_pattern}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with '${latest_entry}', "
                      "not with an entry for version ${PROJECT_VERSION}")
endif()

# The machine-readable copyright file, its licence text taken from LICENSE: indented by one
# blank, an empty line written as " .".
file(READ LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE packaging/changelog)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*)$")
  message(FATAL_ERROR "LICENSE holds no 'Copyright (c) ...' line before the licence text")
endif()
set(ZORMEL_COPYRIGHT ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" licence_text)
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " ZORMEL_LICENSE_TEXT " ${licence_text}")
configure_file(packaging/copyright.in copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${ZORMEL_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tidy the menu definition files of a DOS menu system")
# Lines kept under 80 columns, as dpkg shows them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "zormel rewrites the menu definition files (NAME.MDF) of a DOS menu system"
       "byte for byte as the DOS program did: titles are centred in 70 characters,"
       "explanations in 50, and the selections of each menu are filled out to one"
       "block width. The first rewrite keeps the untouched file as NAME.###."
       "It checks files (--check) or shows what a rewrite would change (--diff)"
       "without writing anything, and filters standard input to standard output."
       "Run without a name, it offers the program's full-screen dialogue on an"
       "80x25 colour text terminal.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZORMEL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# The Debian package: `cpack --preset release` after a release build makes
# zormel_<version>_<arch>.deb with the binary in /usr/bin and the manual page in
# /usr/share/man/man1. The library dependencies are read from the binary by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zormel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tidy the menu definition files of a DOS menu system")
# Lines kept under 80 columns, as dpkg shows them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "zormel rewrites the menu definition files (NAME.MDF) of a DOS menu system"
       "byte for byte as the DOS program did: titles are centred in 70 characters,"
       "explanations in 50, and the selections of each menu are filled out to one"
       "block width. The first rewrite keeps the untouched file as NAME.###."
       "Run without a name, it offers the program's full-screen dialogue on an"
       "80x25 colour text terminal.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ZORMEL developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

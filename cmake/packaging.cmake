# The Debian package (`cpack -G DEB` in a build tree): its dependencies come from the shared
# libraries the programs link (dpkg-shlibdeps), its copyright file carries the MIT licence, its
# changelog.gz comes from cmake/papers.cmake. Maintainer and Homepage: see the top CMakeLists.
set(CPACK_PACKAGE_NAME twticker)
set(CPACK_PACKAGE_VENDOR "twticker")
set(CPACK_PACKAGE_CONTACT "${TWTICKER_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Taiwan stock market ticker in a small always-on window")
# The package's long text (apt show): lines of at most 80 columns with the blank CPack puts first.
set(CPACK_PACKAGE_DESCRIPTION
    "A low window near the bottom of the screen keeps six quote lines and the\n\
market index current by polling a quote web site over HTTP; it lives in the\n\
system tray when minimised, and price alerts come as desktop notifications.")
# The companion programs this tree builds (either may be left out).
if(TARGET quote-relay)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "\n\
Includes quote-relay, which serves the exchange's live quotes to it on\n\
127.0.0.1:8190 and is started on demand by a systemd user socket.")
endif()
if(TARGET quote-sim)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "\nIncludes quote-sim, a demo quote server.")
endif()
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # twticker_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TWTICKER_HOMEPAGE}")
# The shipped set.ini is a conffile (a user's edits survive upgrades); the maintainer scripts turn
# the relay's socket on for every user at install and off at removal, so they go with the relay.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/cmake/debian/conffiles")
if(TARGET quote-relay)
  list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/cmake/debian/postinst"
       "${PROJECT_SOURCE_DIR}/cmake/debian/prerm" "${PROJECT_SOURCE_DIR}/cmake/debian/postrm")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

# Debian keeps a package's licence in /usr/share/doc/PACKAGE/copyright (machine-readable form).
set(copyright ${PROJECT_BINARY_DIR}/packaging/copyright)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" license_body "${license_text}")
string(REGEX REPLACE "\n\n" "\n.\n" license_body "${license_body}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" license_body "${license_body}")
file(WRITE ${copyright}
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: twticker\n\n"
     "Files: *\n"
     "Copyright: 2026 the twticker authors\n"
     "License: Expat\n"
     " ${license_body}")
install(FILES ${copyright} DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)

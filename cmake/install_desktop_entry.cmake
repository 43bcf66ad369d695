# Install step: writes the desktop entry with Exec naming the installed program by its absolute
# path, so the menu starts it even when the install's bin folder is not on PATH. Runs at install
# time, so a prefix given to `cmake --install --prefix` or CPack's staging prefix is the one used.
# Set before it runs: TWTICKER_DESKTOP_TEMPLATE, TWTICKER_BINDIR, TWTICKER_APPLICATIONS_DIR and
# TWTICKER_STAGING_DIR (a folder of the build tree).
# A relative --prefix is taken from the folder cmake --install runs in, as the files are.
# (CMAKE_CURRENT_BINARY_DIR is that folder while an install script runs.)
set(prefix "${CMAKE_INSTALL_PREFIX}")
cmake_path(ABSOLUTE_PATH prefix BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
set(bindir "${TWTICKER_BINDIR}")
if(NOT IS_ABSOLUTE "${bindir}")
  set(bindir "${prefix}/${bindir}")
endif()
set(program "${bindir}/twticker")
string(REGEX REPLACE "/+" "/" program "${program}")

# Desktop entry quoting: a path with any byte outside the plain set goes in double quotes, with
# ", `, $ and \ escaped, backslashes doubled again for the value itself, and % written %%.
if(program MATCHES "^[A-Za-z0-9/._+-]+$")
  set(TWTICKER_EXEC "${program}")
else()
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(TWTICKER_EXEC "\"${quoted}\"")
endif()

set(applications "${TWTICKER_APPLICATIONS_DIR}")
if(NOT IS_ABSOLUTE "${applications}")
  set(applications "${prefix}/${applications}")
endif()
# Staged under a name of its own per destination and Exec value: installs into other prefixes or
# staging folders (CPack's DESTDIR) may run at once.
string(MD5 variant "$ENV{DESTDIR}|${TWTICKER_EXEC}")
set(staged "${TWTICKER_STAGING_DIR}/${variant}/twticker.desktop")
configure_file("${TWTICKER_DESKTOP_TEMPLATE}" "${staged}" @ONLY)
file(INSTALL "${staged}" DESTINATION "${applications}")

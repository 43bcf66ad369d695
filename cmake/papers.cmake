# The papers installed with the programs: a man page per program and one for set.ini (docs/man,
# in man's own markup), the AppStream data that lists the ticker in software centres, and
# Debian's changelog. Each goes only with a program this tree builds.
find_program(TWTICKER_GZIP gzip REQUIRED)

# Installs FILE (in the build tree) as FILE.gz into DESTINATION, compressed at build time with
# gzip -9n as Debian keeps man pages and changelogs (-n: no name or time, so builds repeat).
function(twticker_install_gzipped file)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESTINATION" "")
  cmake_path(GET file FILENAME name)
  set(staged ${PROJECT_BINARY_DIR}/gzipped/${name})
  add_custom_command(OUTPUT ${staged}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${file} ${staged}
                     COMMAND ${TWTICKER_GZIP} -9nf ${staged}
                     DEPENDS ${file}
                     COMMENT "Compressing ${name}"
                     VERBATIM)
  string(MAKE_C_IDENTIFIER "gzip_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${staged}.gz)
  install(FILES ${staged}.gz DESTINATION ${arg_DESTINATION})
endfunction()

# The man pages; their footer names this version.
set(man_pages)
if(TARGET twticker)
  list(APPEND man_pages twticker.1 twticker-settings.5)
endif()
if(TARGET quote-relay)
  list(APPEND man_pages quote-relay.1)
endif()
if(TARGET quote-sim)
  list(APPEND man_pages quote-sim.1)
endif()
foreach(page ${man_pages})
  string(REGEX REPLACE "^.*\\." "" section ${page})
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.in ${PROJECT_BINARY_DIR}/man/${page}
                 @ONLY)
  twticker_install_gzipped(${PROJECT_BINARY_DIR}/man/${page}
                           DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# The changelog (Debian's form, newest entry first): the first entry must be this version's, and
# its date is the release's date in the AppStream data too.
file(READ ${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in changelog_text)
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
if(NOT changelog_text MATCHES "^twticker \\(${version_pattern}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog.in: the first entry is not for ${PROJECT_VERSION}")
endif()
if(NOT changelog_text MATCHES "\n -- [^\n]*  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "cmake/debian/changelog.in: the first entry has no date")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
if(month LESS 0)
  message(FATAL_ERROR "cmake/debian/changelog.in: no month ${CMAKE_MATCH_2}")
endif()
math(EXPR month "${month} + 1")
if(month LESS 10)
  set(month 0${month})
endif()
if(day LESS 10)
  set(day 0${day})
endif()
set(TWTICKER_RELEASE_DATE ${year}-${month}-${day})
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in
               ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
twticker_install_gzipped(${PROJECT_BINARY_DIR}/packaging/changelog
                         DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The AppStream data, beside the desktop entry it launches (validated by tests/install).
if(TARGET twticker)
  configure_file(${PROJECT_SOURCE_DIR}/resources/twticker.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/packaging/${TWTICKER_APPSTREAM_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/${TWTICKER_APPSTREAM_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# The user's manual beside the changelog.
if(TARGET twticker)
  twticker_install_gzipped(${PROJECT_SOURCE_DIR}/docs/manual.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# What `cmake --install` puts beside the program (licence, desktop entry, AppStream metainfo,
# icon) and the Debian package CPack makes of exactly that: `cpack -G DEB` in the build folder,
# or `bash scripts/package`. Included last, when every target is known.
#
# Parts of the build that take data from a Debian package declare it here, so that its licence
# goes into the copyright file; the PC font from console-data, for instance:
#   set_property(GLOBAL APPEND PROPERTY NUMBLITZ_CONSOLE_DATA_FONTS default8x16)

include(GNUInstallDirs)

set(NUMBLITZ_APP_ID io.github.numblitz)
set(NUMBLITZ_GENERATED_DATA ${CMAKE_BINARY_DIR}/data)

# The manual page of the terminal program as docs/numblitz.6 has it, with the release's date
# and version in its .TH line.
set(NUMBLITZ_GZIPPED_DOCS "")
if(TARGET numblitz)
  set(page_source ${PROJECT_SOURCE_DIR}/docs/numblitz.6)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page_source})
  file(READ ${page_source} page)
  if(NOT page MATCHES "\n\\.TH NUMBLITZ 6 ")
    message(FATAL_ERROR "${page_source} has no line '.TH NUMBLITZ 6 ...' below its first")
  endif()
  string(REGEX REPLACE "\n\\.TH NUMBLITZ 6 [^\n]*"
         "\n.TH NUMBLITZ 6 \"${NUMBLITZ_RELEASE_DATE}\" \"NUMBLITZ ${PROJECT_VERSION}\" \"Games\""
         page "${page}")
  # Written only when it changes, so an unchanged page is not installed anew.
  set(dated_page ${NUMBLITZ_GENERATED_DATA}/numblitz.6)
  set(written "")
  if(EXISTS ${dated_page})
    file(READ ${dated_page} written)
  endif()
  if(NOT written STREQUAL page)
    file(WRITE ${dated_page} "${page}")
  endif()
  install(FILES ${dated_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  list(APPEND NUMBLITZ_GZIPPED_DOCS ${CMAKE_INSTALL_MANDIR}/man6/numblitz.6)
endif()

set(NUMBLITZ_PACKAGE_MAINTAINER "the NUMBLITZ developers <developers@numblitz.example>"
    CACHE STRING "The Debian package's Maintainer field")

# The changelog, in Debian's format; its entry has the release's version and date. The package
# is native (made here, with no Debian revision), so Debian names the file changelog.gz.
configure_file(${PROJECT_SOURCE_DIR}/data/changelog.in ${NUMBLITZ_GENERATED_DATA}/changelog @ONLY
               NEWLINE_STYLE UNIX)
install(FILES ${NUMBLITZ_GENERATED_DATA}/changelog
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/numblitz)
list(APPEND NUMBLITZ_GZIPPED_DOCS ${CMAKE_INSTALL_DATAROOTDIR}/doc/numblitz/changelog)

# Debian keeps manual pages and changelogs gzipped (-n: no name or time stamp, so the same text
# gives the same bytes); this rule runs after the files are installed.
install(CODE "set(gzipped_docs \"${NUMBLITZ_GZIPPED_DOCS}\")")
install(CODE [[
  foreach(doc IN LISTS gzipped_docs)
    set(file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${doc}")
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE gzip_result)
    if(NOT gzip_result EQUAL 0)
      message(FATAL_ERROR "gzip could not compress ${file}")
    endif()
  endforeach()
]])

# The copyright file in Debian's machine-readable format: the MIT licence of LICENSE, and the
# licence of every piece of a Debian package the build takes.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE NUMBLITZ_LICENSE_TEXT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT NUMBLITZ_LICENSE_TEXT MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.*)$")
  message(FATAL_ERROR "LICENSE does not begin with 'MIT License' and a 'Copyright (c)' line")
endif()
set(NUMBLITZ_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" NUMBLITZ_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" NUMBLITZ_LICENSE_TEXT "${NUMBLITZ_LICENSE_TEXT}")
string(REPLACE "\n" "\n " NUMBLITZ_LICENSE_TEXT " ${NUMBLITZ_LICENSE_TEXT}")
# A font from console-data is built into the program and drawn in the icon: those files of the
# package (named by their paths in it) carry its licence as well.
get_property(NUMBLITZ_CONSOLE_DATA_FONTS GLOBAL PROPERTY NUMBLITZ_CONSOLE_DATA_FONTS)
set(NUMBLITZ_CONSOLE_DATA_FILES_STANZA "")
set(NUMBLITZ_CONSOLE_DATA_LICENSE_STANZA "")
if(NUMBLITZ_CONSOLE_DATA_FONTS)
  list(REMOVE_DUPLICATES NUMBLITZ_CONSOLE_DATA_FONTS)
  set(NUMBLITZ_CONSOLE_DATA_FILES usr/games/numblitz)
  if(TARGET numblitz_icon)
    list(APPEND NUMBLITZ_CONSOLE_DATA_FILES
         usr/${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/256x256/apps/numblitz.png)
  endif()
  list(JOIN NUMBLITZ_CONSOLE_DATA_FILES " " NUMBLITZ_CONSOLE_DATA_FILES)
  list(JOIN NUMBLITZ_CONSOLE_DATA_FONTS ", " NUMBLITZ_CONSOLE_DATA_FONTS)
  configure_file(${PROJECT_SOURCE_DIR}/data/console-data-font.copyright.in
                 ${NUMBLITZ_GENERATED_DATA}/console-data-font.copyright @ONLY)
  file(READ ${NUMBLITZ_GENERATED_DATA}/console-data-font.copyright stanzas)
  # Its Files paragraph goes with the other, its License paragraph after Expat's.
  string(FIND "${stanzas}" "\n\nLicense: " license_at)
  if(license_at LESS 0)
    message(FATAL_ERROR "data/console-data-font.copyright.in has no License paragraph")
  endif()
  string(SUBSTRING "${stanzas}" 0 ${license_at} NUMBLITZ_CONSOLE_DATA_FILES_STANZA)
  string(SUBSTRING "${stanzas}" ${license_at} -1 NUMBLITZ_CONSOLE_DATA_LICENSE_STANZA)
  string(STRIP "${NUMBLITZ_CONSOLE_DATA_LICENSE_STANZA}" NUMBLITZ_CONSOLE_DATA_LICENSE_STANZA)
  string(PREPEND NUMBLITZ_CONSOLE_DATA_FILES_STANZA "\n")
  string(APPEND NUMBLITZ_CONSOLE_DATA_FILES_STANZA "\n")
  string(PREPEND NUMBLITZ_CONSOLE_DATA_LICENSE_STANZA "\n\n")
endif()
configure_file(${PROJECT_SOURCE_DIR}/data/copyright.in ${NUMBLITZ_GENERATED_DATA}/copyright
               @ONLY NEWLINE_STYLE UNIX)
install(FILES ${NUMBLITZ_GENERATED_DATA}/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/numblitz)

# The desktop entry, the metainfo (its release is the program's version) and the icon. The
# program is MIT-licensed; built with a console-data font in it, it carries that font's GPL 2.
set(NUMBLITZ_PROJECT_LICENSE MIT)
if(NUMBLITZ_CONSOLE_DATA_FONTS)
  set(NUMBLITZ_PROJECT_LICENSE "MIT AND GPL-2.0-only")
endif()
configure_file(${PROJECT_SOURCE_DIR}/data/${NUMBLITZ_APP_ID}.metainfo.xml.in
               ${NUMBLITZ_GENERATED_DATA}/${NUMBLITZ_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/data/numblitz.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${NUMBLITZ_GENERATED_DATA}/${NUMBLITZ_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
if(TARGET numblitz_icon)
  install(FILES ${CMAKE_BINARY_DIR}/numblitz.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/256x256/apps)
endif()

# SDL2 is loaded with dlopen when a sound device or a window is wanted, so it is recommended, not
# depended on.
set(NUMBLITZ_LOADS_SDL2 OFF)
if(TARGET numblitz_sdl)
  set(NUMBLITZ_LOADS_SDL2 ON)
endif()

# What the package check must find beyond the fixed files, as this build decides it.
get_property(expected_fonts GLOBAL PROPERTY NUMBLITZ_CONSOLE_DATA_FONTS)
list(REMOVE_DUPLICATES expected_fonts)
list(JOIN expected_fonts " " expected_fonts)
set(expected_icon 0)
if(TARGET numblitz_icon)
  set(expected_icon 1)
endif()
file(WRITE ${CMAKE_BINARY_DIR}/package-expectations
     "version=${PROJECT_VERSION}\nrelease_date=${NUMBLITZ_RELEASE_DATE}\n"
     "release_date_rfc5322=${NUMBLITZ_RELEASE_DATE_RFC5322}\nicon=${expected_icon}\n"
     "console_data_fonts=${expected_fonts}\nfont_files=${NUMBLITZ_CONSOLE_DATA_FILES}\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME numblitz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the NUMBLITZ developers")
set(CPACK_PACKAGE_CONTACT ${NUMBLITZ_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mouse-driven reaction-time game for the text screen")
# The long description as Debian shows it, in lines of at most 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A 4 x 4 grid of coloured cells shows the numbers 0 to 15 in random order;\n"
       "the target box shows one of them. Click the cell that shows the target\n"
       "number with the left mouse button, as quickly as you can. The time box runs\n"
       "while you look, the best-time box keeps the best time of the run. A correct\n"
       "click plays a tune, a wrong one a buzz.\n"
       "\n"
       "The game runs in a terminal with xterm mouse reporting, or in a window of\n"
       "its own (numblitz --window).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(NUMBLITZ_LOADS_SDL2)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libsdl2-2.0-0)
endif()
include(CPack)

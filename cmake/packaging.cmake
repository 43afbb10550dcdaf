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

# Debian keeps manual pages gzipped (-n: no name or time stamp, so the same page gives the same
# bytes); the page is installed as written with the program, and this rule runs after it.
if(TARGET numblitz)
  install(CODE [[
    set(page "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/man/man6/numblitz.6")
    execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE gzip_result)
    if(NOT gzip_result EQUAL 0)
      message(FATAL_ERROR "gzip could not compress the manual page ${page}")
    endif()
  ]])
endif()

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
get_property(NUMBLITZ_CONSOLE_DATA_FONTS GLOBAL PROPERTY NUMBLITZ_CONSOLE_DATA_FONTS)
set(NUMBLITZ_CONSOLE_DATA_STANZA "")
if(NUMBLITZ_CONSOLE_DATA_FONTS)
  list(REMOVE_DUPLICATES NUMBLITZ_CONSOLE_DATA_FONTS)
  list(TRANSFORM NUMBLITZ_CONSOLE_DATA_FONTS PREPEND /usr/share/consolefonts/
       OUTPUT_VARIABLE NUMBLITZ_CONSOLE_DATA_FILES)
  list(TRANSFORM NUMBLITZ_CONSOLE_DATA_FILES APPEND .psf.gz)
  list(JOIN NUMBLITZ_CONSOLE_DATA_FILES " " NUMBLITZ_CONSOLE_DATA_FILES)
  list(JOIN NUMBLITZ_CONSOLE_DATA_FONTS ", " NUMBLITZ_CONSOLE_DATA_FONTS)
  configure_file(${PROJECT_SOURCE_DIR}/data/console-data-font.copyright.in
                 ${NUMBLITZ_GENERATED_DATA}/console-data-font.copyright @ONLY)
  file(READ ${NUMBLITZ_GENERATED_DATA}/console-data-font.copyright NUMBLITZ_CONSOLE_DATA_STANZA)
  string(STRIP "${NUMBLITZ_CONSOLE_DATA_STANZA}" NUMBLITZ_CONSOLE_DATA_STANZA)
  string(PREPEND NUMBLITZ_CONSOLE_DATA_STANZA "\n\n")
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
list(JOIN NUMBLITZ_CONSOLE_DATA_FONTS " " expected_fonts)
set(expected_icon 0)
if(TARGET numblitz_icon)
  set(expected_icon 1)
endif()
file(WRITE ${CMAKE_BINARY_DIR}/package-expectations
     "version=${PROJECT_VERSION}\nicon=${expected_icon}\nconsole_data_fonts=${expected_fonts}\n")

set(NUMBLITZ_PACKAGE_MAINTAINER "the NUMBLITZ developers <developers@numblitz.example>"
    CACHE STRING "The Debian package's Maintainer field")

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

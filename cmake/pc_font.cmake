# The screen font of the pixel picture, converted from an installed Debian package when the
# library is built. The default is console-data's default8x16: all 256 glyphs of code page 437
# in an 8 x 16 VGA-style cell, distributed under the GPL version 2 as console-data's copyright
# file states. Any PSF 1 font of 256 glyphs, 8 x 16, in code page 437 order can stand in.
set(NUMBLITZ_PC_FONT /usr/share/consolefonts/default8x16.psf.gz CACHE FILEPATH
    "PSF 1 font (256 glyphs, 8 x 16, code page 437 order) of the pixel picture")
if(NOT EXISTS "${NUMBLITZ_PC_FONT}")
  message(FATAL_ERROR "No screen font at ${NUMBLITZ_PC_FONT}: install the Debian package "
                      "console-data or set NUMBLITZ_PC_FONT")
endif()
find_program(NUMBLITZ_GZIP gzip REQUIRED)

set(NUMBLITZ_PC_FONT_CPP ${CMAKE_BINARY_DIR}/generated/pc_font_rows.cpp)
add_custom_command(
  OUTPUT ${NUMBLITZ_PC_FONT_CPP}
  COMMAND ${CMAKE_COMMAND} -DFONT=${NUMBLITZ_PC_FONT} -DOUTPUT=${NUMBLITZ_PC_FONT_CPP}
          -DGZIP=${NUMBLITZ_GZIP} -P ${CMAKE_CURRENT_LIST_DIR}/psf_to_cpp.cmake
  DEPENDS ${NUMBLITZ_PC_FONT} ${CMAKE_CURRENT_LIST_DIR}/psf_to_cpp.cmake
  COMMENT "Converting the screen font ${NUMBLITZ_PC_FONT}"
  VERBATIM)
target_sources(numblitz_picture PRIVATE ${NUMBLITZ_PC_FONT_CPP})
# The package's copyright file then names the font and its licence.
if(NUMBLITZ_PC_FONT MATCHES "default8x16")
  set_property(GLOBAL APPEND PROPERTY NUMBLITZ_CONSOLE_DATA_FONTS default8x16)
endif()

# The program's version is kept in one place, the banner source that `--version` prints
# (nb::PROGRAM_VERSION); the project, the package and the metainfo take it from there.
set(NUMBLITZ_VERSION_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../src/run/banner.hpp)
file(STRINGS ${NUMBLITZ_VERSION_SOURCE} NUMBLITZ_VERSION_LINE
     REGEX "^inline const Text PROGRAM_VERSION = \"[0-9]+(\\.[0-9]+)*\";$")
list(LENGTH NUMBLITZ_VERSION_LINE NUMBLITZ_VERSION_LINES)
if(NOT NUMBLITZ_VERSION_LINES EQUAL 1)
  message(FATAL_ERROR "no single line 'inline const Text PROGRAM_VERSION = \"<digits and dots>\";' "
                      "in ${NUMBLITZ_VERSION_SOURCE}")
endif()
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" NUMBLITZ_VERSION "${NUMBLITZ_VERSION_LINE}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${NUMBLITZ_VERSION_SOURCE})

# The day the version above was released (the metainfo's release entry); change both together.
set(NUMBLITZ_RELEASE_DATE 2026-12-23)

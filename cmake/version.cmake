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

# The day the version above was released (the metainfo's release entry, the manual page's date,
# the changelog's entry); change both together.
set(NUMBLITZ_RELEASE_DATE 2026-12-23)

# The same day as the Debian changelog gives it (RFC 5322): "Wed, 23 Dec 2026 00:00:00 +0000".
if(NOT NUMBLITZ_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "NUMBLITZ_RELEASE_DATE '${NUMBLITZ_RELEASE_DATE}' is not YYYY-MM-DD")
endif()
set(release_day_text ${CMAKE_MATCH_3})
math(EXPR release_year "${CMAKE_MATCH_1}")
math(EXPR release_month "${CMAKE_MATCH_2}")
math(EXPR release_day "${CMAKE_MATCH_3}")
if(release_month LESS 1 OR release_month GREATER 12 OR release_day LESS 1 OR release_day GREATER 31)
  message(FATAL_ERROR "NUMBLITZ_RELEASE_DATE '${NUMBLITZ_RELEASE_DATE}' is no day of the year")
endif()
# The day of the week by Sakamoto's method: 0 for Sunday.
set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR month_index "${release_month} - 1")
list(GET month_offsets ${month_index} month_offset)
set(weekday_year ${release_year})
if(release_month LESS 3)
  math(EXPR weekday_year "${release_year} - 1")
endif()
math(EXPR weekday "(${weekday_year} + ${weekday_year} / 4 - ${weekday_year} / 100 + \
${weekday_year} / 400 + ${month_offset} + ${release_day}) % 7")
set(weekday_names Sun Mon Tue Wed Thu Fri Sat)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET weekday_names ${weekday} weekday_name)
list(GET month_names ${month_index} month_name)
set(NUMBLITZ_RELEASE_DATE_RFC5322
    "${weekday_name}, ${release_day_text} ${month_name} ${release_year} 00:00:00 +0000")

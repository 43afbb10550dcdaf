# The code a waiting turn runs, 50 times a second, in a few pages of its own. After each 20 ms
# sleep a pass finds the processor's caches and address translations cold, and what it costs is
# mostly the number of distinct pages it touches (a third of a microsecond or so for each, here);
# its functions lie scattered over some 25 pages of the program's text when the linker puts each
# object file's code in link order. So every function gets a section of its own, and a linker
# script (INSERT BEFORE .text, which keeps the default script) puts the functions a pass runs,
# listed in cmake/pass_functions.txt, side by side at the start of the text: some 7 pages. Calls
# into the shared libraries go through the GOT without PLT stubs (-fno-plt), which leaves out
# another page or two.
#
# The list is what tools/pass_footprint.sh writes (FUNCTIONS_TOUCHED=cmake/pass_functions.txt):
# the object files' names of the functions a waiting turn ran, those most passes ran first. A
# name that no longer matches a function would leave that function where it was without a word,
# so each program linked with the layout is checked after the link (cmake/pass_text_check.cmake):
# a name that names no function in .text.pass fails the build, and the list is written anew with
# the tool, not by hand. Which functions a build has (inlined, cloned as `.part.0`) depends on
# its compiler and optimisation, so the layout is made only for the compiler, version and build
# type the list was written from (its line "# built with:"); other builds link as usual. Measured beside the same build without the layout, it takes a waiting
# pass from 17-23 to 13-15 us and the terminal's waiting CPU from 1.26-1.51 to 0.97-1.25 x the
# benchmarks' floor on a busy machine (BENCHMARKS.md).
#
#   numblitz_pass_text(TARGET)    links an executable with that layout, and checks it
option(NUMBLITZ_PASS_TEXT "Lay out the code of a waiting turn's pass together (GNU ld or lld)" ON)

set(NUMBLITZ_PASS_TEXT_SCRIPT "")
# ELF only: the check reads the program's sections and symbols with readelf and nm.
if(NUMBLITZ_PASS_TEXT AND NOT EMSCRIPTEN AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" AND CMAKE_NM
   AND CMAKE_READELF AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(list_file ${PROJECT_SOURCE_DIR}/cmake/pass_functions.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} pass_functions REGEX "^[^#]")
  file(STRINGS ${list_file} built_with REGEX "^# built with: ")
  string(REPLACE "# built with: " "" built_with "${built_with}")
  set(this_build "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} ${CMAKE_BUILD_TYPE}")
  if(NUMBLITZ_SANITIZE)
    string(APPEND this_build ", sanitized")
  endif()
  if(NOT built_with STREQUAL this_build)
    message(STATUS "The waiting pass's layout: off (cmake/pass_functions.txt is for "
                   "${built_with}; this build: ${this_build})")
    set(pass_functions "")
  endif()
endif()
if(pass_functions)
  set(script "/* Written by cmake/pass_text.cmake from cmake/pass_functions.txt. */\n")
  string(APPEND script "SECTIONS\n{\n  .text.pass :\n  {\n")
  foreach(name IN LISTS pass_functions)
    string(APPEND script "    *(.text.${name})\n")
  endforeach()
  string(APPEND script "  }\n}\nINSERT BEFORE .text;\n")
  set(script_file ${CMAKE_BINARY_DIR}/pass_text.ld)
  file(CONFIGURE OUTPUT ${script_file} CONTENT "${script}" @ONLY)

  include(CheckLinkerFlag)
  check_linker_flag(CXX "LINKER:-T,${script_file}" NUMBLITZ_LINKER_TAKES_PASS_TEXT)
  if(NUMBLITZ_LINKER_TAKES_PASS_TEXT)
    add_compile_options(-ffunction-sections -fno-plt)
    set(NUMBLITZ_PASS_TEXT_SCRIPT ${script_file})
  endif()
endif()

function(numblitz_pass_text target)
  if(NUMBLITZ_PASS_TEXT_SCRIPT)
    target_link_options(${target} PRIVATE "LINKER:-T,${NUMBLITZ_PASS_TEXT_SCRIPT}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${NUMBLITZ_PASS_TEXT_SCRIPT})
    add_custom_command(
      TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}>
              -DLIST=${PROJECT_SOURCE_DIR}/cmake/pass_functions.txt -DNM=${CMAKE_NM}
              -DREADELF=${CMAKE_READELF} -P ${PROJECT_SOURCE_DIR}/cmake/pass_text_check.cmake
      VERBATIM)
  endif()
endfunction()

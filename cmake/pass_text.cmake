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
# name that no longer matches a function only leaves that function where it was; nothing else
# changes, so the list is brought up to date with the tool, not by hand.
#
#   numblitz_pass_text(TARGET)    links an executable with that layout
option(NUMBLITZ_PASS_TEXT "Lay out the code of a waiting turn's pass together (GNU ld or lld)" ON)

set(NUMBLITZ_PASS_TEXT_SCRIPT "")
if(NUMBLITZ_PASS_TEXT AND NOT EMSCRIPTEN AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(list_file ${PROJECT_SOURCE_DIR}/cmake/pass_functions.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} pass_functions REGEX "^[^#]")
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
  endif()
endfunction()

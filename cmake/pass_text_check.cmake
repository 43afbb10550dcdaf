# Run after linking a program with the waiting pass's layout (cmake/pass_text.cmake):
#
#   cmake -DPROGRAM=FILE -DLIST=cmake/pass_functions.txt -DNM=nm -DREADELF=readelf
#         -P cmake/pass_text_check.cmake
#
# Fails the build unless every function the list names is defined in PROGRAM and lies in its
# .text.pass section: a name that matches no function any more (a function renamed, moved, or a
# parameter's type renamed, which changes its mangled name) would otherwise leave that function
# where the linker put it, without a word.
foreach(variable PROGRAM LIST NM READELF)
  if(NOT ${variable})
    message(FATAL_ERROR "pass_text_check: ${variable} is not set")
  endif()
endforeach()

execute_process(COMMAND ${READELF} -SW ${PROGRAM} OUTPUT_VARIABLE sections RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "pass_text_check: ${READELF} could not read ${PROGRAM}")
endif()
# "  [14] .text.pass  PROGBITS  0000000000005040 005040 00718b 00  AX  0   0 16"
if(NOT sections MATCHES "\\] \\.text\\.pass +[A-Z]+ +([0-9a-f]+) +[0-9a-f]+ +([0-9a-f]+)")
  message(FATAL_ERROR "pass_text_check: ${PROGRAM} has no .text.pass section")
endif()
math(EXPR first "0x${CMAKE_MATCH_1}")
math(EXPR end "0x${CMAKE_MATCH_1} + 0x${CMAKE_MATCH_2}")

execute_process(COMMAND ${NM} ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "pass_text_check: ${NM} could not read ${PROGRAM}")
endif()
# Each function's addresses (a local function's name may be defined in more than one file).
string(REPLACE "\n" ";" symbols "${symbols}")
foreach(line IN LISTS symbols)
  if(line MATCHES "^([0-9a-f]+) [tTwW] (.+)$")
    list(APPEND "at_${CMAKE_MATCH_2}" ${CMAKE_MATCH_1})
  endif()
endforeach()

file(STRINGS ${LIST} names REGEX "^[^#]")
set(stale "")
foreach(name IN LISTS names)
  if(NOT DEFINED "at_${name}")
    string(APPEND stale "\n  ${name}: no such function")
    continue()
  endif()
  foreach(address IN LISTS "at_${name}")
    math(EXPR address "0x${address}")
    if(address LESS first OR NOT address LESS end)
      string(APPEND stale "\n  ${name}: outside .text.pass")
    endif()
  endforeach()
endforeach()
if(stale)
  message(FATAL_ERROR
    "${LIST} is out of date for ${PROGRAM}:${stale}\n"
    "Write it anew from a build of the current code: "
    "FUNCTIONS_TOUCHED=cmake/pass_functions.txt sh tools/pass_footprint.sh BUILD_DIR")
endif()

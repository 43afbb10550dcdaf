# One static library a layer, each in folders of its own. A layer's headers are included by
# their folder's name ("pc/machine.hpp"), found through an include root of the layer's own that
# holds links to its folders only, so a file sees the headers of its own layer and of the layers
# it links (a PRIVATE link's only in the layer's own sources), nothing else: where a layer is
# built, an include that goes up, or sideways to another front end, does not compile.
#
#   numblitz_layer(NAME FOLDERS folder... [SOURCES file...] [PUBLIC layer...] [PRIVATE layer...]
#                  [DECLARE_ONLY])
#
# FOLDERS are below src/, and no two layers share one; without SOURCES a layer builds every .cpp
# in them but the other system's: a file for one system only sits beside its counterpart, named
# NAME_posix.cpp (Linux) or NAME_win32.cpp (Windows), and a build takes its own system's. PUBLIC layers are those its headers include, PRIVATE those only its sources do; every
# one is a layer declared before. DECLARE_ONLY records a layer this build leaves out (the page in
# a native build, a front end switched off) without building it, so that its files are still
# checked; a built layer's link to it is recorded, not made. Each layer is written to
# ${CMAKE_BINARY_DIR}/layers.txt (its name, its folders, the folders its headers may include and
# those its sources may include), which scripts/check-layers reads to check every include in
# src/, built or not.
set(NUMBLITZ_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layer-includes)
# The suffix of this build's system files, and of those it leaves out.
if(WIN32)
  set(NUMBLITZ_SYSTEM win32)
  set(NUMBLITZ_OTHER_SYSTEM posix)
else()
  set(NUMBLITZ_SYSTEM posix)
  set(NUMBLITZ_OTHER_SYSTEM win32)
endif()
file(WRITE ${CMAKE_BINARY_DIR}/layers.txt
     "# layer | its folders | the folders its headers may include | the folders its sources may include\n")
set_property(GLOBAL PROPERTY NUMBLITZ_LAYER_FOLDERS "")

function(numblitz_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 L "DECLARE_ONLY" "" "FOLDERS;SOURCES;PUBLIC;PRIVATE")
  get_property(taken GLOBAL PROPERTY NUMBLITZ_LAYER_FOLDERS)
  foreach(folder IN LISTS L_FOLDERS)
    if(folder IN_LIST taken)
      message(FATAL_ERROR "numblitz_layer(${name}): src/${folder} is already another layer's")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY NUMBLITZ_LAYER_FOLDERS ${L_FOLDERS})

  # What its headers may include: its own folders and what each PUBLIC layer's headers may. Its
  # sources also what each PRIVATE layer's headers may (a private link goes no further).
  set(header_reach ${L_FOLDERS})
  set(source_reach)
  set(built_public)
  set(built_private)
  foreach(kind PUBLIC PRIVATE)
    foreach(below IN LISTS L_${kind})
      get_property(declared GLOBAL PROPERTY NUMBLITZ_LAYER_REACH_${below} SET)
      if(NOT declared)
        message(FATAL_ERROR "numblitz_layer(${name}): ${below} is not a layer declared before")
      endif()
      get_property(below_reach GLOBAL PROPERTY NUMBLITZ_LAYER_REACH_${below})
      if(kind STREQUAL PUBLIC)
        list(APPEND header_reach ${below_reach})
      else()
        list(APPEND source_reach ${below_reach})
      endif()
      get_property(below_declared_only GLOBAL PROPERTY NUMBLITZ_LAYER_DECLARED_ONLY_${below})
      string(TOLOWER built_${kind} built)
      if(NOT below_declared_only)
        list(APPEND ${built} ${below})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES header_reach)
  list(PREPEND source_reach ${header_reach})
  list(REMOVE_DUPLICATES source_reach)
  set_property(GLOBAL PROPERTY NUMBLITZ_LAYER_REACH_${name} ${header_reach})
  set_property(GLOBAL PROPERTY NUMBLITZ_LAYER_DECLARED_ONLY_${name} ${L_DECLARE_ONLY})
  list(JOIN L_FOLDERS " " folders_text)
  list(JOIN header_reach " " header_text)
  list(JOIN source_reach " " source_text)
  file(APPEND ${CMAKE_BINARY_DIR}/layers.txt
       "${name} | ${folders_text} | ${header_text} | ${source_text}\n")
  if(L_DECLARE_ONLY)
    return()
  endif()

  set(root ${NUMBLITZ_LAYER_ROOTS}/${name})
  set(sources ${L_SOURCES})
  foreach(folder IN LISTS L_FOLDERS)
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    endif()
    if(NOT L_SOURCES)
      file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
      list(FILTER found EXCLUDE REGEX "_${NUMBLITZ_OTHER_SYSTEM}\\.cpp$")
      list(APPEND sources ${found})
    endif()
  endforeach()
  list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/src/ REGEX "^[^/]")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${built_public} PRIVATE ${built_private} numblitz_warnings)
endfunction()

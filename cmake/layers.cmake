# One static library a layer. A layer's headers are included by their folder's name
# ("pc/machine.hpp"), found through an include root of the layer's own that holds links to its
# folders only, so a file sees the headers of its own layer and of the layers it links, nothing
# else: an include that goes up, or sideways to another front end, does not compile.
#
#   numblitz_layer(NAME FOLDERS folder... [SOURCES file...] [PUBLIC layer...] [PRIVATE layer...]
#                  [DECLARE_ONLY])
#
# FOLDERS are below src/; without SOURCES a layer builds every .cpp in them but the other
# system's: a file for one system only sits beside its counterpart, named NAME_posix.cpp (Linux)
# or NAME_win32.cpp (Windows), and a build takes its own system's. PUBLIC layers are
# those its headers include, PRIVATE those only its sources do. DECLARE_ONLY records a layer
# this build leaves out (the page in a native build, say) without building it, so that its
# files are still checked. Each layer is also written to
# ${CMAKE_BINARY_DIR}/layers.txt (name, folders, the folders it may include), which
# scripts/check-layers reads to list every include in the tree that crosses a layer upward.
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
     "# layer | its folders | the folders its files may include (its own and those below)\n")

function(numblitz_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 L "DECLARE_ONLY" "" "FOLDERS;SOURCES;PUBLIC;PRIVATE")
  if(NOT L_DECLARE_ONLY)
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
    target_link_libraries(${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE} numblitz_warnings)
  endif()

  # What its files may include: its own folders and, through every layer it links, theirs.
  set(reach ${L_FOLDERS})
  foreach(below IN LISTS L_PUBLIC L_PRIVATE)
    get_property(below_reach GLOBAL PROPERTY NUMBLITZ_LAYER_REACH_${below})
    list(APPEND reach ${below_reach})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set_property(GLOBAL PROPERTY NUMBLITZ_LAYER_REACH_${name} ${reach})
  list(JOIN L_FOLDERS " " folders_text)
  list(JOIN reach " " reach_text)
  file(APPEND ${CMAKE_BINARY_DIR}/layers.txt "${name} | ${folders_text} | ${reach_text}\n")
endfunction()

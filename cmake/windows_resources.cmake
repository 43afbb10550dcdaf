# The Windows program's resources: the icon drawn from the game screen (tools/windows_icon.cpp,
# run at build time: under CMAKE_CROSSCOMPILING_EMULATOR, wine64, in a cross build), the
# manifest (data/windows/numblitz.manifest: per-monitor DPI awareness) and the version
# information, compiled by windres into each program that calls
#   numblitz_windows_resources(TARGET DESCRIPTION)
if(NOT WIN32)
  return()
endif()
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "The Windows icon is drawn by a Windows program at build time: a cross "
                      "build needs CMAKE_CROSSCOMPILING_EMULATOR (bash scripts/windows sets wine64)")
endif()
enable_language(RC)

# Windows' versions have four numbers: 1.0 is 1.0.0.0.
set(version_numbers ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH}
    ${PROJECT_VERSION_TWEAK})
list(TRANSFORM version_numbers REPLACE "^$" "0")
list(JOIN version_numbers "," NUMBLITZ_WINDOWS_VERSION_COMMAS)
list(JOIN version_numbers "." NUMBLITZ_WINDOWS_VERSION)

set(NUMBLITZ_WINDOWS_ICON ${CMAKE_BINARY_DIR}/numblitz.ico)
add_executable(numblitz_windows_icon ${PROJECT_SOURCE_DIR}/tools/windows_icon.cpp
               ${PROJECT_SOURCE_DIR}/tools/game_picture.cpp ${PROJECT_SOURCE_DIR}/tools/ico_file.cpp)
target_link_libraries(numblitz_windows_icon PRIVATE numblitz_script_host numblitz_picture
                      numblitz_warnings)
add_custom_command(
  OUTPUT ${NUMBLITZ_WINDOWS_ICON}
  COMMAND numblitz_windows_icon ${NUMBLITZ_WINDOWS_ICON}
  DEPENDS numblitz_windows_icon
  COMMENT "Drawing the Windows icon from the game screen"
  VERBATIM)
add_custom_target(numblitz_windows_icon_file DEPENDS ${NUMBLITZ_WINDOWS_ICON})

set(NUMBLITZ_WINDOWS_MANIFEST ${CMAKE_BINARY_DIR}/windows/numblitz.manifest)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/numblitz.manifest ${NUMBLITZ_WINDOWS_MANIFEST}
               @ONLY)

function(numblitz_windows_resources target description)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(NUMBLITZ_RESOURCE_NAME ${name})
  set(NUMBLITZ_RESOURCE_FILE ${name}.exe)
  set(NUMBLITZ_RESOURCE_DESCRIPTION "${description}")
  set(rc ${CMAKE_BINARY_DIR}/windows/${name}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/numblitz.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
                              "${NUMBLITZ_WINDOWS_ICON};${NUMBLITZ_WINDOWS_MANIFEST}")
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} numblitz_windows_icon_file)
endfunction()

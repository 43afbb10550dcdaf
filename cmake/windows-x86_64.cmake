# Cross-building the Windows program (numblitz.exe, 64-bit) with Debian's MinGW-w64 compilers,
# the POSIX-threads flavour (std::thread, std::mutex): bash scripts/windows passes this as
# CMAKE_TOOLCHAIN_FILE. Linked statically, the .exe and the test programs need no DLL beside
# them (the C++ runtime, winpthreads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(NUMBLITZ_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NUMBLITZ_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NUMBLITZ_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${NUMBLITZ_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${NUMBLITZ_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

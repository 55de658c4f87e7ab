# Cross-build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64).
# The "-posix" compilers: their C++ library has std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KRAMO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KRAMO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KRAMO_MINGW}-g++-posix)
set(CMAKE_ASM_COMPILER ${KRAMO_MINGW}-gcc-posix)
set(CMAKE_RC_COMPILER ${KRAMO_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KRAMO_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

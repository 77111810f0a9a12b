# Cross-builds the Windows programs (64-bit) from Linux with mingw-w64.
# The posix threads variant of the compiler is required: the win32 variant's
# C++ library has no std::mutex or std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KURNO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KURNO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KURNO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KURNO_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KURNO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs are copied onto the users' machines alone: the C++ and GCC run
# times go into the executable instead of DLLs that would have to travel with
# it; -static does the same for the threads library (winpthread).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libstdc++ -static-libgcc")

# Programs built here run under wine on this machine (tests, checks).
find_program(KURNO_WINE wine)
if(KURNO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KURNO_WINE})
endif()

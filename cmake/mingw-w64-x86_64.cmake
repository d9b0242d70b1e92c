# Cross-compiles the Windows build with Debian's mingw-w64 toolchain
# (package g++-mingw-w64-x86-64):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The posix thread model is preferred: std::thread and std::mutex work with
# it, and the static link puts winpthread inside the executable.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BGZ_MINGW_TRIPLE x86_64-w64-mingw32)
foreach(suffix -posix "")
  find_program(BGZ_MINGW_CXX ${BGZ_MINGW_TRIPLE}-g++${suffix})
  find_program(BGZ_MINGW_CC ${BGZ_MINGW_TRIPLE}-gcc${suffix})
  if(BGZ_MINGW_CXX AND BGZ_MINGW_CC)
    break()
  endif()
endforeach()
if(NOT BGZ_MINGW_CXX)
  message(FATAL_ERROR "${BGZ_MINGW_TRIPLE}-g++ not found: install g++-mingw-w64-x86-64")
endif()
set(CMAKE_C_COMPILER ${BGZ_MINGW_CC})
set(CMAKE_CXX_COMPILER ${BGZ_MINGW_CXX})
find_program(CMAKE_RC_COMPILER ${BGZ_MINGW_TRIPLE}-windres)

# Libraries and packages come from the target's root only, programs from
# the host.
set(CMAKE_FIND_ROOT_PATH /usr/${BGZ_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the test programs under Wine where it is installed.
find_program(BGZ_WINE NAMES wine64 wine)
if(BGZ_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BGZ_WINE})
endif()

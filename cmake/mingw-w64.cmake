# Cross build for 64-bit Windows with MinGW-w64 (POSIX thread model), linked
# statically so that the programs need no DLLs beside them. The tests run under
# wine: WINEPREFIX (default: a prefix inside the build directory) and
# WINEDEBUG=-all are set for every run, which runs without address space
# randomization.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QV_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QV_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(QV_WINE /usr/lib/wine/wine64 CACHE FILEPATH "The wine runner for the tests")
if(DEFINED ENV{WINEPREFIX})
  set(QV_WINEPREFIX_DEFAULT "$ENV{WINEPREFIX}")
else()
  set(QV_WINEPREFIX_DEFAULT "${CMAKE_BINARY_DIR}/wine")
endif()
set(QV_WINEPREFIX "${QV_WINEPREFIX_DEFAULT}" CACHE PATH "The wine prefix for the tests")
# Without address space randomization (setarch -R, which the programs a test
# starts inherit): with it, the heap of wine's loader now and then lands where
# wine maps its shared user data, and the process dies at its start ("failed to
# map the shared user data"), so that CreateProcess fails.
set(CMAKE_CROSSCOMPILING_EMULATOR setarch -R env WINEDEBUG=-all WINEPREFIX=${QV_WINEPREFIX} ${QV_WINE})

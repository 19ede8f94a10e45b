# The common part of the cross builds for Linux on another processor, included
# by each processor's toolchain file after it set CMAKE_SYSTEM_PROCESSOR,
# QV_CROSS_TRIPLET (the cross compilers' prefix), QV_QEMU_PROCESSOR (qemu's
# name of the processor) and QV_DEBIAN_ARCHITECTURE (the .deb's). Debian's
# cross compilers (g++-TRIPLET) build the programs; the tests run under qemu's
# user-mode emulator, which the test support also puts before every program of
# the build that a test starts. Every executable of such a build is linked
# statically, so the emulator needs no library tree of the processor.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${QV_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QV_CROSS_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${QV_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's qemu-user-static names its emulators qemu-PROCESSOR-static,
# qemu-user names them qemu-PROCESSOR; either serves.
find_program(QV_QEMU NAMES qemu-${QV_QEMU_PROCESSOR}-static qemu-${QV_QEMU_PROCESSOR}
             DOC "The user-mode emulator that runs the tests")
if(QV_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QV_QEMU})
endif()

# Cross build for Linux on IBM Z (Debian: g++-s390x-linux-gnu), a big-endian
# processor, whose tests run under qemu-s390x (Debian: qemu-user-static or
# qemu-user).
#
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(QV_CROSS_TRIPLET s390x-linux-gnu)
set(QV_DEBIAN_ARCHITECTURE s390x)
set(QV_QEMU_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# Cross build for Linux on 64-bit ARM (Debian: g++-aarch64-linux-gnu), whose
# tests run under qemu-aarch64 (Debian: qemu-user-static or qemu-user). On ARM
# a plain char is unsigned.
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QV_CROSS_TRIPLET aarch64-linux-gnu)
set(QV_DEBIAN_ARCHITECTURE arm64)
set(QV_QEMU_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# Cross compiles for 32-bit little-endian ARM Linux (armhf) with Debian's
# g++-arm-linux-gnueabihf; the binaries, linked statically, run under qemu-arm-static.
set(cross_triplet arm-linux-gnueabihf)
set(cross_processor arm)
set(cross_qemu arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)

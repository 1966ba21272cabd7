# Cross compiles for 64-bit big-endian IBM Z (s390x) Linux with Debian's g++-s390x-linux-gnu;
# the binaries, linked statically, run under qemu-s390x-static.
set(cross_triplet s390x-linux-gnu)
set(cross_processor s390x)
set(cross_qemu s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)

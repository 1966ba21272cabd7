# Shared by the Linux cross toolchain files: set cross_triplet and cross_processor, then
# include this. Builds with Debian's cross g++ (g++-<triplet>) and links everything statically,
# so that the programs and the tests run under qemu-user (qemu-user-static) with no root file
# system of the target. GoogleTest is built for the target from the sources of Debian's
# `googletest` package, as the host's libgtest-dev is no use there.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cross_processor})

find_program(CMAKE_CXX_COMPILER NAMES ${cross_triplet}-g++ ${cross_triplet}-g++-12 REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${cross_triplet}-gcc ${cross_triplet}-gcc-12)

set(CMAKE_FIND_ROOT_PATH /usr/${cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(D88EXTRACT_GOOGLETEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest sources, built for the target")

# Lets CMake run what it builds (test discovery, the tests) under qemu-user.
find_program(D88EXTRACT_QEMU NAMES qemu-${cross_qemu}-static qemu-${cross_qemu})
if(D88EXTRACT_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${D88EXTRACT_QEMU})
endif()

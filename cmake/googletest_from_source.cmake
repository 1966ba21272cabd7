# GoogleTest built from its sources for a cross build (D88EXTRACT_GOOGLETEST_SOURCE_DIR, set by
# the cross toolchain files); its CMakeLists.txt names the targets GTest::gtest and
# GTest::gtest_main, as find_package(GTest) does.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${D88EXTRACT_GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest
                 EXCLUDE_FROM_ALL SYSTEM)

# Packages of what is installed: `cpack -G DEB` and `cpack -G TGZ` in the build folder.
set(CPACK_PACKAGE_NAME d88extract)
set(CPACK_PACKAGE_VENDOR "d88extract developers")
set(CPACK_PACKAGE_CONTACT "d88extract developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Lists the directory of the first disk of a D88 floppy image (five 1,024-byte sectors a \
track, a bit-inverted directory on track index 1) and writes each readable file, byte for byte, \
to the current directory.")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# dpkg-shlibdeps (from dpkg-dev) fills in the libraries the binary needs; CPack finds the
# binaries to ask about with `file`.
find_program(D88EXTRACT_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(D88EXTRACT_FILE file)
if(D88EXTRACT_DPKG_SHLIBDEPS AND D88EXTRACT_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)

# What ships beside the programs, and the packages of everything installed.
#
# CPack packages the install tree, so whatever has an install() rule lands in the .deb and the
# .tar.gz: a program added with its own rule needs nothing here. Every manual page in doc/
# (doc/NAME.SECTION) is installed into its section, compressed with `gzip -9n` where gzip is
# found (maximal compression and no timestamp, as Debian wants), so a new page needs nothing
# here either.

set(D88EXTRACT_CONTACT "d88extract authors <d88extract@example.org>")

# Files compressed at build time, each from a copy in the build tree: gzip replaces the copy.
find_program(D88EXTRACT_GZIP gzip)
set(shipped_gz)
function(install_compressed source destination)
  get_filename_component(name ${source} NAME)
  if(NOT D88EXTRACT_GZIP)
    install(FILES ${source} DESTINATION ${destination})
    return()
  endif()
  set(copy ${PROJECT_BINARY_DIR}/shipped/${destination}/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${D88EXTRACT_GZIP} -9nf ${copy}
    DEPENDS ${source} VERBATIM)
  set(shipped_gz ${shipped_gz} ${copy}.gz PARENT_SCOPE)
  install(FILES ${copy}.gz DESTINATION ${destination})
endfunction()

file(GLOB manual_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/*.[1-9])
foreach(page IN LISTS manual_pages)
  string(REGEX REPLACE "^.*\\.([1-9])$" "\\1" section ${page})
  install_compressed(${page} ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
install_compressed(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_INSTALL_DOCDIR})
add_custom_target(shipped_files ALL DEPENDS ${shipped_gz})

# The copyright file in Debian's machine-readable form, its license text taken from LICENSE:
# the copyright line goes to the Copyright field, the rest is the License paragraph, each line
# indented by one space and each blank line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${license}")
set(D88EXTRACT_COPYRIGHT ${CMAKE_MATCH_1})
string(FIND "${license}" "Permission is hereby granted" license_start)
string(SUBSTRING "${license}" ${license_start} -1 license_text)
string(STRIP "${license_text}" license_text)
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " license_text "${license_text}")
set(D88EXTRACT_LICENSE_TEXT " ${license_text}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in
               ${PROJECT_BINARY_DIR}/shipped/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/shipped/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The batch script and the bash completion, for systems with bash.
if(NOT WIN32)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/extract-all.sh
          DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME d88extract-all)
  # bash-completion loads a command's completion from the file named after it: the one file
  # completes the three programs and the script.
  foreach(command d88extract d88ls d88get d88extract-all)
    install(FILES ${PROJECT_SOURCE_DIR}/scripts/d88extract-completion.bash
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME ${command})
  endforeach()
endif()

# The browser page, one self-contained HTML file. It needs emscripten, so the `web` preset
# builds it in a build folder of its own; this build installs it from there, or from wherever
# D88EXTRACT_WEB_PAGE points, when it is there at install time. A build on a machine without
# emscripten installs and packages everything else as before.
set(D88EXTRACT_WEB_PAGE ${PROJECT_SOURCE_DIR}/build/web/web/d88extract.html
    CACHE FILEPATH "The browser page to install when it exists (the web preset builds it)")
if(D88EXTRACT_WEB_PAGE)
  install(FILES ${D88EXTRACT_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/d88extract OPTIONAL)
  if(NOT EXISTS ${D88EXTRACT_WEB_PAGE})
    message(STATUS "The browser page is not built yet (cmake --workflow --preset web): it is "
                   "installed once ${D88EXTRACT_WEB_PAGE} is there")
  endif()
endif()

# Packages of what is installed: `cpack -G DEB` and `cpack -G TGZ` in the build folder.
set(CPACK_PACKAGE_NAME d88extract)
set(CPACK_PACKAGE_VENDOR "the d88extract authors")
set(CPACK_PACKAGE_CONTACT "${D88EXTRACT_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list, check and extract the files of D88 floppy images")
# Lines of at most 80 columns: the Debian description keeps them as they are.
set(CPACK_PACKAGE_DESCRIPTION [[
d88extract lists the directory of the first disk of a D88 floppy image (five
1,024-byte sectors a track, a bit-inverted directory on track index 1) and
writes each readable file, byte for byte, to the current directory.
d88ls reads an image the same way without writing anything and tells, for
each file, whether it would be extracted whole, in part or not at all.
d88get extracts as d88extract does, and also from any disk, into any folder,
only the files named, to standard output, without replacing files, and with
Shift_JIS names in UTF-8; each file is renamed into place once complete.
d88extract-all extracts every disk of every image below a folder with d88get,
each image into a folder of its own, several at once, with d88ls's lines for
it beside, and names the files not extracted in full.]])
# Read by cpack as it packages: the description names the browser page when the page is there.
configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake.in
               ${PROJECT_BINARY_DIR}/cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_options.cmake)
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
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

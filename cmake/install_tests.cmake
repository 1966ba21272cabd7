# Tests of what ships beside the code: the manual page, the installed tree, the packages and
# scripts/extract-all.sh. Each is a shell script in tests/scripts that exits with 77 when a host
# tool it needs is missing, or when the tests are pointed at the Windows build under Wine
# (tests/scripts/skip_under_wine.sh). They carry the label `script`, so a run that wraps every
# run of the tool (the `memcheck` test preset) can leave them out.
set(script_tests ${PROJECT_SOURCE_DIR}/tests/scripts)

add_test(NAME manpage_renders
         COMMAND ${script_tests}/manpage_test.sh ${PROJECT_SOURCE_DIR}/doc/d88extract.1
                 ${PROJECT_VERSION})
add_test(NAME manpage_renders_d88ls
         COMMAND ${script_tests}/manpage_test.sh ${PROJECT_SOURCE_DIR}/doc/d88ls.1
                 ${PROJECT_VERSION})
add_test(NAME install_tree
         COMMAND ${script_tests}/install_test.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
                 $<TARGET_FILE:make_sample_image> $<CONFIG>)
add_test(NAME debian_package
         COMMAND ${script_tests}/package_test.sh ${PROJECT_BINARY_DIR} ${CMAKE_CPACK_COMMAND}
                 $<TARGET_FILE:make_sample_image>)
add_test(NAME extract_all_script
         COMMAND ${script_tests}/extract_all_test.sh ${PROJECT_SOURCE_DIR}/scripts/extract-all.sh
                 $<TARGET_FILE:d88extract> $<TARGET_FILE:make_sample_image>)

set_tests_properties(manpage_renders manpage_renders_d88ls install_tree debian_package extract_all_script
                     PROPERTIES LABELS script SKIP_RETURN_CODE 77)
# Both install the build tree; CPack also writes into it.
set_tests_properties(install_tree debian_package PROPERTIES RESOURCE_LOCK build_tree_install)

# Tests of what ships beside the code: the manual pages, the installed tree, the packages,
# scripts/extract-all.sh and the bash completion. Each is a shell script in tests/scripts that
# exits with 77 when a host tool it needs is missing, or when the tests are pointed at the
# Windows build under Wine (tests/scripts/skip_under_wine.sh). They carry the label `script`, so
# a run that wraps every run of the tool (the `memcheck` test preset) can leave them out.
set(script_tests ${PROJECT_SOURCE_DIR}/tests/scripts)

# Every page in doc/ has these sections; a page may need more, in manpage_sections_NAME.
set(manpage_sections NAME SYNOPSIS DESCRIPTION "EXIT STATUS")
set(manpage_sections_d88extract OUTPUT FILES DIAGNOSTICS TROUBLESHOOTING EXAMPLES)
set(manpage_sections_d88extract-all OPTIONS ENVIRONMENT DIAGNOSTICS)
set(manpage_sections_d88ls OPTIONS OUTPUT DIAGNOSTICS EXAMPLES)
set(manpage_sections_d88get OPTIONS FILES OUTPUT DIAGNOSTICS NOTES EXAMPLES)
file(GLOB manual_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/*.[1-9])
set(manpage_tests)
foreach(page IN LISTS manual_pages)
  get_filename_component(name ${page} NAME_WE)
  add_test(NAME manpage_${name}
           COMMAND ${script_tests}/manpage_test.sh ${page} ${PROJECT_VERSION} ${manpage_sections}
                   ${manpage_sections_${name}})
  list(APPEND manpage_tests manpage_${name})
endforeach()
add_test(NAME install_tree
         COMMAND ${script_tests}/install_test.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
                 $<TARGET_FILE:make_sample_image> "${D88EXTRACT_WEB_PAGE}" $<CONFIG>)
add_test(NAME debian_package
         COMMAND ${script_tests}/package_test.sh ${PROJECT_BINARY_DIR} ${CMAKE_CPACK_COMMAND}
                 $<TARGET_FILE:make_sample_image> ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION}
                 "${D88EXTRACT_WEB_PAGE}" ${D88EXTRACT_LINKS_CXX_RUNTIME})
add_test(NAME extract_all_script
         COMMAND ${script_tests}/extract_all_test.sh ${PROJECT_SOURCE_DIR}/scripts/extract-all.sh
                 $<TARGET_FILE:d88get> $<TARGET_FILE:d88ls> $<TARGET_FILE:make_sample_image>
                 $<TARGET_FILE:make_faulty_image> $<TARGET_FILE:make_batch_images>)
add_test(NAME bash_completion
         COMMAND ${script_tests}/completion_test.sh
                 ${PROJECT_SOURCE_DIR}/scripts/d88extract-completion.bash)
add_test(NAME sjis_table COMMAND ${script_tests}/sjis_table_test.sh ${PROJECT_SOURCE_DIR})

set_tests_properties(${manpage_tests} install_tree debian_package extract_all_script
                     bash_completion sjis_table PROPERTIES LABELS script SKIP_RETURN_CODE 77)
# Both install the build tree; CPack also writes into it.
set_tests_properties(install_tree debian_package PROPERTIES RESOURCE_LOCK build_tree_install)

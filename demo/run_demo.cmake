# Makes a sample image in WORK_DIR, runs the tool on it in WORK_DIR/files, and shows what the
# tool printed and the files it wrote.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/files")
execute_process(COMMAND "${MAKE_IMAGE}" "${WORK_DIR}/sample.d88" COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "d88extract ${WORK_DIR}/sample.d88  (in ${WORK_DIR}/files)")
execute_process(COMMAND "${TOOL}" "${WORK_DIR}/sample.d88" WORKING_DIRECTORY "${WORK_DIR}/files"
                RESULT_VARIABLE status)
message(STATUS "exit status ${status}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the tool failed on the sample image")
endif()
file(GLOB written RELATIVE "${WORK_DIR}/files" "${WORK_DIR}/files/*")
list(SORT written)
foreach(name IN LISTS written)
  file(SIZE "${WORK_DIR}/files/${name}" size)
  message(STATUS "wrote ${name}: ${size} bytes")
endforeach()

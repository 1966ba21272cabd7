# Builds in NATIVE_BUILD the native programs the page's tests check the page against, so that
# the `web` workflow works on a fresh clone by itself. A folder not configured yet is configured
# first: the default build folder with the `default` preset, as the `test` workflow does; any
# other as a plain native build. The native build runs JOBS jobs unless the environment's
# CMAKE_BUILD_PARALLEL_LEVEL says otherwise.
#
#   cmake -DSOURCE_DIR=... -DNATIVE_BUILD=... -DJOBS=N -P build_native.cmake
#
# The make that runs this step does not share its job slots with a command it does not know to
# be a make, so the native build is told its own number of jobs and nothing of the web build's.
unset(ENV{MAKEFLAGS})
unset(ENV{MFLAGS})
unset(ENV{MAKELEVEL})

if(NOT EXISTS "${NATIVE_BUILD}/CMakeCache.txt")
  if(NATIVE_BUILD STREQUAL "${SOURCE_DIR}/build/default")
    set(configure ${CMAKE_COMMAND} --preset default)
  else()
    set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${NATIVE_BUILD}
                  -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  endif()
  execute_process(COMMAND ${configure} WORKING_DIRECTORY ${SOURCE_DIR}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()

set(parallel)
if(NOT DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  set(parallel --parallel ${JOBS})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${NATIVE_BUILD} ${parallel}
          --target d88ls d88get make_sample_image make_page_images make_hostile_image
  COMMAND_ERROR_IS_FATAL ANY)

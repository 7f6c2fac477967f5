# One step of the installation test (see CMakeLists.txt), chosen by STEP:
#   install         cmake --install the build into WORK_DIR/prefix
#   find_package    configure, build and run the consumer project against it
#   pkg_config      compile the consumer and the first embedding example with
#                   the flags of pkg-config and run them
#   examples_build  configure and build examples/embedding against it, with
#                   every warning an error
#   example         run one built example (EXAMPLE, its ARGUMENTS separated
#                   by "|", INPUT on standard input or STOP_AFTER: the line
#                   after which it gets SIGINT) and compare its output with
#                   the file EXPECTED_OUTPUT and its exit status with
#                   EXPECTED_STATUS

set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

# Runs the consumer and checks the one line it prints.
function(check_consumer program)
  run(${EMULATOR} ${program})
  string(STRIP "${output}" output)
  if(NOT output STREQUAL EXPECTED)
    message(FATAL_ERROR "the consumer printed \"${output}\", expected \"${EXPECTED}\"")
  endif()
  message(STATUS "${output}")
endfunction()

# A copy of the consumer's sources outside the source tree.
function(fresh_copy directory)
  file(REMOVE_RECURSE ${directory})
  file(COPY ${CONSUMER_DIR}/ DESTINATION ${directory}/source)
endfunction()

# The warnings every example must build without, as C and as C++.
set(example_c_flags "${C_FLAGS} -Wall -Wextra -pedantic -Werror")
set(example_cxx_flags "${CXX_FLAGS} -Wall -Wextra -Werror")

# Fails unless the text of file expected_file is exactly actual.
function(check_output actual expected_file)
  file(READ ${expected_file} expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "printed:\n${actual}\nexpected (${expected_file}):\n${expected}")
  endif()
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${prefix})
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
  foreach(installed include/quill.h ${INSTALL_LIBDIR}/lib${LIBRARY_NAME}.so
          ${INSTALL_LIBDIR}/cmake/Quill/QuillConfig.cmake ${INSTALL_LIBDIR}/pkgconfig/${LIBRARY_NAME}.pc)
    if(NOT EXISTS ${prefix}/${installed})
      message(FATAL_ERROR "not installed: ${installed}")
    endif()
  endforeach()

elseif(STEP STREQUAL "find_package")
  set(work ${WORK_DIR}/find_package)
  fresh_copy(${work})
  set(configure ${CMAKE_COMMAND} -S ${work}/source -B ${work}/build -G ${GENERATOR}
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_PREFIX_PATH=${prefix})
  if(TOOLCHAIN_FILE)
    list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE})
  endif()
  run(${configure})
  run(${CMAKE_COMMAND} --build ${work}/build)
  check_consumer(${work}/build/quill_consumer)

elseif(STEP STREQUAL "pkg_config")
  if(NOT PKG_CONFIG)
    message(FATAL_ERROR "pkg-config was not found")
  endif()
  set(work ${WORK_DIR}/pkg_config)
  fresh_copy(${work})
  # Only the installation's own .pc files: nothing of the system may answer.
  set(pkg_config ${CMAKE_COMMAND} -E env PKG_CONFIG_LIBDIR=${prefix}/${INSTALL_LIBDIR}/pkgconfig
      PKG_CONFIG_PATH= ${PKG_CONFIG})
  run(${pkg_config} --cflags --libs ${LIBRARY_NAME})
  separate_arguments(flags UNIX_COMMAND "${output}")
  run(${pkg_config} --variable=libdir ${LIBRARY_NAME})
  string(STRIP "${output}" libdir)
  separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
  run(${C_COMPILER} ${c_flags} -Wall -Wextra ${work}/source/main.c ${flags} -Wl,-rpath,${libdir}
      -o ${work}/quill_consumer)
  check_consumer(${work}/quill_consumer)
  # The command line that the embedding guide shows.
  separate_arguments(example_flags UNIX_COMMAND "${example_c_flags}")
  run(${C_COMPILER} -std=c11 ${example_flags} ${EXAMPLES_DIR}/first.c ${flags} -Wl,-rpath,${libdir}
      -o ${work}/first)
  run(${EMULATOR} ${work}/first)
  check_output("${output}" ${EXPECTED_DIR}/first.out)

elseif(STEP STREQUAL "examples_build")
  set(work ${WORK_DIR}/examples)
  file(REMOVE_RECURSE ${work})
  file(COPY ${EXAMPLES_DIR}/ DESTINATION ${work}/source)
  set(configure ${CMAKE_COMMAND} -S ${work}/source -B ${work}/build -G ${GENERATOR}
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
      "-DCMAKE_C_FLAGS=${example_c_flags}" "-DCMAKE_CXX_FLAGS=${example_cxx_flags}"
      -DCMAKE_PREFIX_PATH=${prefix})
  if(TOOLCHAIN_FILE)
    list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE})
  endif()
  run(${configure})
  run(${CMAKE_COMMAND} --build ${work}/build)

elseif(STEP STREQUAL "example")
  set(work ${WORK_DIR}/examples)
  string(REPLACE "|" ";" arguments "${ARGUMENTS}")
  set(command ${EMULATOR} ${work}/build/${EXAMPLE} ${arguments})
  set(input)
  if(INPUT)
    set(input INPUT_FILE ${EXPECTED_DIR}/${INPUT})
  endif()
  if(STOP_AFTER)
    set(command sh ${EXPECTED_DIR}/stop_with_sigint.sh ${work}/${EXAMPLE}.stopped "${STOP_AFTER}" ${command})
  endif()
  # The examples are run where their BASIC files are.
  execute_process(COMMAND ${command} ${input} WORKING_DIRECTORY ${work}/source
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status STREQUAL EXPECTED_STATUS)
    message(FATAL_ERROR "${EXAMPLE} ended with ${status}, expected ${EXPECTED_STATUS}\n${output}${errors}")
  endif()
  if(errors)
    message(FATAL_ERROR "${EXAMPLE} wrote to standard error:\n${errors}")
  endif()
  check_output("${output}" ${EXPECTED_DIR}/${EXPECTED_OUTPUT})

else()
  message(FATAL_ERROR "unknown STEP \"${STEP}\"")
endif()

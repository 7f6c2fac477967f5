# One step of the installation test (see CMakeLists.txt), chosen by STEP:
#   install         cmake --install the build into WORK_DIR/prefix
#   find_package    configure, build and run the consumer project against it
#   pkg_config      compile the consumer and the first embedding example with
#                   the flags of pkg-config and run them
#   add_subdirectory  build the consumer with the library's sources added to
#                   its own project, as a program that vendors Quill does
#   examples_build  configure and build examples/embedding against it, with
#                   every warning an error
#   example         run one built example (EXAMPLE, its ARGUMENTS separated
#                   by "|", INPUT on standard input or STOP_AFTER: the line
#                   after which it gets SIGINT) and compare its output with
#                   the file EXPECTED_OUTPUT and its exit status with
#                   EXPECTED_STATUS
# INSTALLED_FILES names what the installation must hold ("|" between them);
# EXECUTABLE_SUFFIX is ".exe" in the Windows build, whose programs write
# their lines with CR LF (the C runtime's text mode): their output is
# compared with the CRs taken out.

set(prefix ${WORK_DIR}/prefix)
string(REPLACE "|" ";" INSTALLED_FILES "${INSTALLED_FILES}")
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")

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
  if(EXECUTABLE_SUFFIX STREQUAL ".exe")
    string(REPLACE "\r\n" "\n" actual "${actual}")
  endif()
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "printed:\n${actual}\nexpected (${expected_file}):\n${expected}")
  endif()
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${prefix})
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
  foreach(installed ${INSTALLED_FILES})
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
  if(EXECUTABLE_SUFFIX STREQUAL ".exe")
    # A Windows program finds its DLL beside itself (the guide says so).
    file(COPY ${prefix}/bin/${LIBRARY_NAME}.dll DESTINATION ${work})
  else()
    set(run_path -Wl,-rpath,${libdir})
  endif()
  run(${C_COMPILER} ${c_flags} -Wall -Wextra ${work}/source/main.c ${flags} ${run_path}
      -o ${work}/quill_consumer${EXECUTABLE_SUFFIX})
  check_consumer(${work}/quill_consumer${EXECUTABLE_SUFFIX})
  # The command line that the embedding guide shows.
  separate_arguments(example_flags UNIX_COMMAND "${example_c_flags}")
  run(${C_COMPILER} -std=c11 ${example_flags} ${EXAMPLES_DIR}/first.c ${flags} ${run_path}
      -o ${work}/first${EXECUTABLE_SUFFIX})
  run(${EMULATOR} ${work}/first${EXECUTABLE_SUFFIX})
  check_output("${output}" ${EXPECTED_DIR}/first.out)

elseif(STEP STREQUAL "add_subdirectory")
  # The consumer's project takes in the library alone (no tests, no hosts,
  # so neither GoogleTest nor Qt), and none of Quill's own flags reach the
  # consumer's targets.
  set(work ${WORK_DIR}/add_subdirectory)
  fresh_copy(${work})
  file(WRITE ${work}/source/CMakeLists.txt
"cmake_minimum_required(VERSION 3.25)
project(QuillVendoringConsumer LANGUAGES C CXX)
add_subdirectory(${SOURCE_DIR} quill)
add_executable(quill_consumer main.c)
target_link_libraries(quill_consumer PRIVATE Quill::quill)
")
  set(configure ${CMAKE_COMMAND} -S ${work}/source -B ${work}/build -G ${GENERATOR}
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
  if(TOOLCHAIN_FILE)
    list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE})
  endif()
  run(${configure})
  file(STRINGS ${work}/build/CMakeCache.txt built REGEX "^QUILL_BUILD_(TESTS|HOSTS):BOOL=")
  if(NOT built STREQUAL "QUILL_BUILD_HOSTS:BOOL=OFF;QUILL_BUILD_TESTS:BOOL=OFF")
    message(FATAL_ERROR "a vendoring project builds more than the library: ${built}")
  endif()
  file(READ ${work}/build/compile_commands.json commands)
  string(REGEX MATCH "\"command\": \"[^\"]*main\\.c\"" consumer_command "${commands}")
  if(consumer_command STREQUAL "" OR consumer_command MATCHES "-fmath-errno|-Wextra")
    message(FATAL_ERROR "the consumer's own file is compiled with Quill's flags: ${consumer_command}")
  endif()
  run(${CMAKE_COMMAND} --build ${work}/build --target quill_consumer)
  check_consumer(${work}/build/quill_consumer)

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
  set(command ${EMULATOR} ${work}/build/${EXAMPLE}${EXECUTABLE_SUFFIX} ${arguments})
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

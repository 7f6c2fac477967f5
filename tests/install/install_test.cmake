# One step of the installation test (see CMakeLists.txt), chosen by STEP:
#   install       cmake --install the build into WORK_DIR/prefix
#   find_package  configure, build and run the consumer project against it
#   pkg_config    compile the consumer with the flags of pkg-config and run it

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

else()
  message(FATAL_ERROR "unknown STEP \"${STEP}\"")
endif()

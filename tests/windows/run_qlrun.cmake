# Runs qlrun.exe on one program the way the Linux tests run qlrun, and
# compares what it prints, byte for byte, with the Linux qlrun's expected output:
#   1. as the console runner always did: the program as test.txt in the
#      current directory, no arguments;
#   2. with the file named on the command line and -s (status 1 on failure).
#   cmake "-DRUN=wine-run.sh|...|qlrun.exe" -DEXAMPLE=x.bas -DEXPECTED=x.out
#         -DOUTPUT=scratch-prefix -P run_qlrun.cmake
string(REPLACE "|" ";" RUN "${RUN}")
file(READ "${EXPECTED}" expected HEX)
set(scratch "${OUTPUT}.dir")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")
configure_file("${EXAMPLE}" "${scratch}/test.txt" COPYONLY)

function(check what)
  execute_process(COMMAND ${RUN} ${ARGN} WORKING_DIRECTORY "${scratch}"
    OUTPUT_FILE "${scratch}/stdout" ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(status EQUAL 77)
    message(FATAL_ERROR "${errors}")  # says SKIPPED and why
  endif()
  file(READ "${scratch}/stdout" printed HEX)
  if(NOT printed STREQUAL expected)
    file(READ "${scratch}/stdout" printed_text)
    file(READ "${EXPECTED}" expected_text)
    message(FATAL_ERROR "${what}: qlrun.exe printed\n${printed_text}\ninstead of\n${expected_text}\n(the bytes differ; see ${scratch}/stdout)")
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what}: exit status ${status}\n${errors}")
  endif()
endfunction()

check("test.txt in the current directory")
check("file named with -s" -s "${EXAMPLE}")

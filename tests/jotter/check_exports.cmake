# Checks libjotter.so from outside: its defined dynamic symbols are exactly
# JotterDlg, and in the 32-bit build every return of JotterDlg is "ret $N"
# with N the argument bytes that the export table gives it (stdcall: the
# callee removes its arguments).
#
# cmake -DLIBRARY=<libjotter.so> -DTABLE=<export_table.h> -DNM=<nm>
#       -DOBJDUMP=<objdump> -DCHECK_STDCALL=<0|1> -P check_exports.cmake

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(names "")
foreach(line ${lines})
  string(REGEX REPLACE ".* " "" name "${line}")
  list(APPEND names ${name})
endforeach()
if(NOT names STREQUAL "JotterDlg")
  message(FATAL_ERROR "libjotter.so must export JotterDlg alone; it exports: ${names}")
endif()

if(CHECK_STDCALL)
  file(READ ${TABLE} table_text)
  if(NOT table_text MATCHES "{\"JotterDlg\", ([0-9]+)}")
    message(FATAL_ERROR "JotterDlg is not in ${TABLE}")
  endif()
  math(EXPR hex "${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn --disassemble=JotterDlg ${LIBRARY}
                  OUTPUT_VARIABLE code RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT code MATCHES "<JotterDlg>:")
    message(FATAL_ERROR "cannot disassemble JotterDlg in ${LIBRARY}")
  endif()
  string(REGEX MATCHALL "\tret[lw]?[^\n]*" returns "${code}")
  if(NOT returns)
    message(FATAL_ERROR "no return found in JotterDlg")
  endif()
  foreach(instruction ${returns})
    string(STRIP "${instruction}" instruction)
    if(NOT instruction MATCHES "^ret +\\$${hex}$")
      message(FATAL_ERROR "JotterDlg returns with \"${instruction}\", expected \"ret $${hex}\"")
    endif()
  endforeach()
endif()
message(STATUS "libjotter.so exports JotterDlg alone")

# Checks the machine code of the 32-bit shared library: a stdcall function
# removes its own arguments, so every return of an export must be "ret $N"
# with N the argument bytes of the export table (a plain "ret" for none).
# A wrong count here would break every 32-bit host that calls the export.
#
# cmake -DLIBRARY=<libquill32.so> -DTABLE=<export_table.h> -DOBJDUMP=<objdump> -P check_stdcall_returns.cmake

file(READ ${TABLE} table_text)
string(REGEX MATCHALL "{\"Quill[A-Za-z_]*\", [0-9]+}" entries "${table_text}")
list(LENGTH entries entry_count)
if(entry_count EQUAL 0)
  message(FATAL_ERROR "no entries read from ${TABLE}")
endif()

set(failures "")
set(checked 0)
foreach(entry ${entries})
  string(REGEX REPLACE "{\"([A-Za-z_]+)\", ([0-9]+)}" "\\1;\\2" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 bytes)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn --disassemble=${name} ${LIBRARY}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
  endif()
  if(NOT listing MATCHES "<${name}>:")
    continue()  # not written yet; the export test reports missing exports
  endif()
  math(EXPR checked "${checked} + 1")
  if(bytes EQUAL 0)
    set(expected "ret")
  else()
    math(EXPR hex "${bytes}" OUTPUT_FORMAT HEXADECIMAL)
    set(expected "ret +\\$${hex}")
  endif()
  string(REGEX MATCHALL "\tret[lw]?[^\n]*" returns "${listing}")
  foreach(instruction ${returns})
    string(STRIP "${instruction}" instruction)
    if(NOT instruction MATCHES "^${expected}$")
      list(APPEND failures "${name}: \"${instruction}\" (expected ${bytes} bytes)")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "exports that do not remove their arguments as stdcall:\n  ${text}")
endif()
message(STATUS "${checked} exports remove their own arguments")

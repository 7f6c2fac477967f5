cmake_policy(SET CMP0057 NEW)  # IN_LIST
# Reads a Windows binary's tables with objdump -p and checks them:
#   - every imported DLL is one of Windows' own (or one named in ALLOWED), so
#     the compiler's runtime is linked in and nothing else must be shipped;
#   - with TABLE: the export table holds exactly the names that the library's
#     export table gives, each with its argument bytes in the 32-bit DLL
#     (_Quill_init@4), the plain name in the 64-bit one (Quill_init);
#   - with EXPORTS (names joined by "|"): it holds exactly those names
#     (jotter's DLLs, qldesk's five).
#   cmake -DOBJDUMP=... -DDLL=quill32.dll -DBITS=32 [-DTABLE=export_table.h]
#         [-DEXPORTS=_JotterDlg@4] [-DALLOWED=quill64.dll|conlib.dll] [-DSYSTEM=a.dll|b.dll]
#         -P check_dll.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump -p ${DLL} failed")
endif()
set(failures "")

# Imports.
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
set(system_dlls kernel32.dll msvcrt.dll user32.dll gdi32.dll comctl32.dll advapi32.dll ntdll.dll ucrtbase.dll
    comdlg32.dll shell32.dll ole32.dll windowscodecs.dll)
# SYSTEM narrows them ("kernel32.dll|msvcrt.dll": a console program needs no windows).
if(DEFINED SYSTEM)
  string(REPLACE "|" ";" system_dlls "${SYSTEM}")
endif()
string(TOLOWER "${ALLOWED}" allowed)
string(REPLACE "|" ";" allowed "${allowed}")
list(APPEND system_dlls ${allowed})
set(imported "")
foreach(line IN LISTS imports)
  string(REGEX REPLACE "DLL Name: *" "" name "${line}")
  string(STRIP "${name}" name)
  string(TOLOWER "${name}" lower)
  list(APPEND imported ${name})
  if(NOT lower IN_LIST system_dlls AND NOT lower MATCHES "^api-ms-win-")
    string(APPEND failures "imports ${name}, which is not a system DLL\n")
  endif()
endforeach()
message(STATUS "${DLL} imports: ${imported}")

if(DEFINED TABLE OR DEFINED EXPORTS)
  # Expected names, from the library's table only.
  string(REPLACE "|" ";" expected "${EXPORTS}")
  if(DEFINED TABLE)
    include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/windows/export_table.cmake)
    quill_read_export_table("${TABLE}" names bytes_list)
    foreach(name bytes IN ZIP_LISTS names bytes_list)
      if(BITS EQUAL 32)
        list(APPEND expected "_${name}@${bytes}")
      else()
        list(APPEND expected "${name}")
      endif()
    endforeach()
    list(LENGTH expected expected_count)
    if(expected_count LESS 30)
      string(APPEND failures "only ${expected_count} exports found in ${TABLE}\n")
    endif()
  endif()
  list(LENGTH expected expected_count)

  # Exported names: the rows "[   n] name" of the name pointer table.
  string(REPLACE "\n" ";" lines "${dump}")
  set(in_table FALSE)
  set(exported "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(in_table TRUE)
    elseif(in_table AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
      list(APPEND exported "${CMAKE_MATCH_1}")
    elseif(in_table)
      set(in_table FALSE)
    endif()
  endforeach()

  foreach(name IN LISTS expected)
    if(NOT name IN_LIST exported)
      string(APPEND failures "missing export ${name}\n")
    endif()
  endforeach()
  foreach(name IN LISTS exported)
    if(NOT name IN_LIST expected)
      string(APPEND failures "unexpected export ${name}\n")
    endif()
  endforeach()
  list(LENGTH exported exported_count)
  message(STATUS "${DLL} exports ${exported_count} names, the table has ${expected_count}")
endif()

if(failures)
  message(FATAL_ERROR "${DLL}:\n${failures}")
endif()

# Writes the module-definition files of the Windows DLL from the library's one
# table of exports and argument bytes (library/export_table.h):
#   cmake -DTABLE=export_table.h -DDLL=quill32.dll -DBITS=32
#         -DLINK_DEF=out.def [-DIMPORT_DEF=import.def] -P generate_def.cmake
#
# 64 bits: the plain names (Quill_init).
# 32 bits: the stdcall names of the Windows interface, an underscore, the name,
# "@" and the argument bytes (_Quill_init@4). The compiler names the function
# Quill_init@4 (the object file adds the underscore of every 32-bit C name),
# and ld would export it as Quill_init@4, or as Quill_init with --kill-at;
# neither is the interface's name, so each export is an alias:
#   _Quill_init@4 = Quill_init@4
# and --kill-at is not used. An import library made from that file would
# offer the symbol __Quill_init@4, which no caller asks for, so IMPORT_DEF
# describes the import library separately for dlltool: callers compiled
# against quill.h refer to Quill_init@4, which imports _Quill_init@4:
#   Quill_init@4 == _Quill_init@4
#
# Only the library's own table counts (not the tables of other DLLs kept in
# the same header), and only names of the library (Quill, Quill_*).
file(READ "${TABLE}" header)
string(FIND "${header}" "export_table[] = {" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${TABLE}: no export_table[] found")
endif()
string(SUBSTRING "${header}" ${start} -1 header)
string(FIND "${header}" "};" end)
string(SUBSTRING "${header}" 0 ${end} header)
string(REGEX MATCHALL "{\"[A-Za-z_0-9]+\", *[0-9]+}" entries "${header}")

set(link_def "LIBRARY ${DLL}\nEXPORTS\n")
set(import_def "LIBRARY ${DLL}\nEXPORTS\n")
set(count 0)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "{\"([A-Za-z_0-9]+)\", *([0-9]+)}" "\\1;\\2" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 bytes)
  if(NOT name MATCHES "^Quill(_|$)")
    continue()
  endif()
  if(BITS EQUAL 32)
    string(APPEND link_def "  _${name}@${bytes} = ${name}@${bytes}\n")
    string(APPEND import_def "  ${name}@${bytes} == _${name}@${bytes}\n")
  else()
    string(APPEND link_def "  ${name}\n")
    string(APPEND import_def "  ${name}\n")
  endif()
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${TABLE}: the export table has no entries")
endif()

# Rewritten only when the contents change, so the DLL is not linked again for nothing.
file(CONFIGURE OUTPUT "${LINK_DEF}" CONTENT "${link_def}" @ONLY)
if(DEFINED IMPORT_DEF)
  file(CONFIGURE OUTPUT "${IMPORT_DEF}" CONTENT "${import_def}" @ONLY)
endif()

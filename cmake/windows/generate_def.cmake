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

include(${CMAKE_CURRENT_LIST_DIR}/export_table.cmake)
quill_read_export_table("${TABLE}" names bytes_list)

set(link_def "LIBRARY ${DLL}\nEXPORTS\n")
set(import_def "LIBRARY ${DLL}\nEXPORTS\n")
list(LENGTH names count)
foreach(name bytes IN ZIP_LISTS names bytes_list)
  if(BITS EQUAL 32)
    string(APPEND link_def "  _${name}@${bytes} = ${name}@${bytes}\n")
    string(APPEND import_def "  ${name}@${bytes} == _${name}@${bytes}\n")
  else()
    string(APPEND link_def "  ${name}\n")
    string(APPEND import_def "  ${name}\n")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${TABLE}: the export table has no entries")
endif()

# Rewritten only when the contents change, so the DLL is not linked again for nothing.
file(CONFIGURE OUTPUT "${LINK_DEF}" CONTENT "${link_def}" @ONLY)
if(DEFINED IMPORT_DEF)
  file(CONFIGURE OUTPUT "${IMPORT_DEF}" CONTENT "${import_def}" @ONLY)
endif()

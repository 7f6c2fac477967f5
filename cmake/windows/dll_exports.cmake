# The library as a Windows DLL: quill64.dll or quill32.dll (no "lib" prefix,
# as Windows hosts load it by that name), exporting exactly the names of the
# export table through a module-definition file generated at build time.
# In the 32-bit build the import library is made by dlltool, because the one
# ld writes beside the DLL would not resolve the decorated names (see
# generate_def.cmake).
function(quill_windows_dll target)
  set(table ${PROJECT_SOURCE_DIR}/library/export_table.h)
  set(script ${PROJECT_SOURCE_DIR}/cmake/windows/generate_def.cmake)
  set(dll ${QUILL_LIBRARY_NAME}.dll)
  set(link_def ${CMAKE_CURRENT_BINARY_DIR}/${QUILL_LIBRARY_NAME}.def)
  set(import_def ${CMAKE_CURRENT_BINARY_DIR}/${QUILL_LIBRARY_NAME}-import.def)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(bits 32)
  else()
    set(bits 64)
  endif()

  add_custom_command(OUTPUT ${link_def} ${import_def}
    COMMAND ${CMAKE_COMMAND} -DTABLE=${table} -DDLL=${dll} -DBITS=${bits}
            -DLINK_DEF=${link_def} -DIMPORT_DEF=${import_def} -P ${script}
    DEPENDS ${table} ${script}
    COMMENT "Export names of ${dll} from export_table.h"
    VERBATIM)
  target_sources(${target} PRIVATE ${link_def})
  set_target_properties(${target} PROPERTIES PREFIX "")
  # The exports as callers name them, beside the import library: enough for
  # another linker (or dlltool) to make an import library of its own.
  install(FILES ${import_def} DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME ${QUILL_LIBRARY_NAME}.def
    COMPONENT dev)

  if(bits EQUAL 32)
    find_program(QUILL_DLLTOOL NAMES ${QUILL_MINGW_TRIPLE}-dlltool dlltool REQUIRED)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${QUILL_DLLTOOL} -d ${import_def} -D ${dll} -l $<TARGET_LINKER_FILE:${target}>
      COMMENT "Import library of ${dll} for the decorated names"
      VERBATIM)
  endif()
endfunction()

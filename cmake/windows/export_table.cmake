# export_table.cmake - reads the library's one table of exports and argument
# bytes (library/export_table.h) for the Windows build and its tests.
#
#   quill_read_export_table(<header> <names variable> <bytes variable>)
#
# Gives the names and their argument bytes, in the table's order. Only the
# library's own table counts (not the tables of other DLLs kept in the same
# header), and only names of the library (Quill, Quill_*).
function(quill_read_export_table header_file names_variable bytes_variable)
  file(READ "${header_file}" header)
  # The space keeps the tables of other libraries (jotter_export_table) out.
  string(FIND "${header}" " export_table[] = {" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${header_file}: no export_table[] found")
  endif()
  string(SUBSTRING "${header}" ${start} -1 header)
  string(FIND "${header}" "};" end)
  string(SUBSTRING "${header}" 0 ${end} header)
  string(REGEX MATCHALL "{\"[A-Za-z_0-9]+\", *[0-9]+}" entries "${header}")
  set(names "")
  set(bytes "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "{\"([A-Za-z_0-9]+)\", *([0-9]+)}" "\\1;\\2" pair "${entry}")
    list(GET pair 0 name)
    if(name MATCHES "^Quill(_|$)")
      list(APPEND names ${name})
      list(GET pair 1 argument_bytes)
      list(APPEND bytes ${argument_bytes})
    endif()
  endforeach()
  set(${names_variable} ${names} PARENT_SCOPE)
  set(${bytes_variable} ${bytes} PARENT_SCOPE)
endfunction()

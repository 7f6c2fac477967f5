# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix):
# quill64.dll, qlrun.exe and the Windows test suites, run under wine64.
set(QUILL_MINGW_TRIPLE x86_64-w64-mingw32)
set(QUILL_WINE_BITS 64)
include(${CMAKE_CURRENT_LIST_DIR}/windows/mingw-common.cmake)

# Cross build for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686-posix):
# quill32.dll with its decorated stdcall exports, and the Windows test suites,
# run under 32-bit Wine where the kernel can execute 32-bit code.
set(QUILL_MINGW_TRIPLE i686-w64-mingw32)
set(QUILL_WINE_BITS 32)
# Doubles are computed in SSE2 registers, as on x86-64 and in the Linux i386
# build: the x87 unit's wider intermediates would round differently.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/windows/mingw-common.cmake)

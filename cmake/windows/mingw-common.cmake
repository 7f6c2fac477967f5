# What both Windows toolchain files share. The "posix" compilers are chosen
# because their C++ library has std::thread and std::mutex (the platform layer
# and GoogleTest use them); everything the compiler brings (libgcc, libstdc++,
# winpthread) is linked statically, so the DLLs and programs import nothing
# but the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
if(QUILL_MINGW_TRIPLE MATCHES "^x86_64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
  set(CMAKE_SYSTEM_PROCESSOR x86)
endif()

foreach(tool gcc g++)
  find_program(QUILL_MINGW_${tool} NAMES ${QUILL_MINGW_TRIPLE}-${tool}-posix ${QUILL_MINGW_TRIPLE}-${tool})
endforeach()
set(CMAKE_C_COMPILER ${QUILL_MINGW_gcc})
set(CMAKE_CXX_COMPILER ${QUILL_MINGW_g++})
set(CMAKE_RC_COMPILER ${QUILL_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${QUILL_MINGW_TRIPLE})
# Packages are searched only under the roots (below), never among the build
# machine's own. The prefixes given in CMAKE_PREFIX_PATH hold Windows files
# too (an installed quill64.dll, say): they are roots as well, so that
# find_package looks in them as it does in a native build.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Tests and the programs run under Wine, through a wrapper that keeps the
# Wine prefix in the build tree and finds the library's DLL.
set(CMAKE_CROSSCOMPILING_EMULATOR
  ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${QUILL_WINE_BITS} ${CMAKE_BINARY_DIR}/wine ${CMAKE_BINARY_DIR}/library)

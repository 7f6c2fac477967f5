# Builds everything for 32-bit x86 on an x86-64 Debian machine (g++-multilib).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
# Doubles are computed in SSE2 registers, as on x86-64: the x87 unit's wider
# intermediates would round differently and give other results in the last bit.
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

# Some kernels (virtual machines among them) cannot execute 32-bit programs;
# the tests then run under user-mode emulation, which also checks the calling
# convention instruction by instruction.
find_program(QUILL_QEMU_I386 qemu-i386)
if(QUILL_QEMU_I386)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILL_QEMU_I386})
endif()

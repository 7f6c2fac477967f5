# The project's own compiler and linker flags: warnings, the math flags that
# the library's errno contract needs, and the sanitizer of the preset.
#
# They are set on each target this project defines (quill_apply_build_options,
# called once at the end of the top-level CMakeLists.txt), never through
# add_compile_options: a program that adds Quill with add_subdirectory keeps
# its own flags, and Quill's targets keep theirs. PRIVATE options stay out of
# the installed package's interface.

set(QUILL_COMPILE_OPTIONS -Wall -Wextra
    # Math errno is part of the library's contract (domain and range errors).
    -fmath-errno -fno-fast-math)
set(QUILL_LINK_OPTIONS)

if(QUILL_SANITIZE)
  list(APPEND QUILL_COMPILE_OPTIONS -fsanitize=address,undefined -fno-sanitize-recover=undefined
       -fno-omit-frame-pointer)
  list(APPEND QUILL_LINK_OPTIONS -fsanitize=address,undefined)
endif()

if(QUILL_SANITIZE_THREAD)
  list(APPEND QUILL_COMPILE_OPTIONS -fsanitize=thread -fno-omit-frame-pointer)
  list(APPEND QUILL_LINK_OPTIONS -fsanitize=thread)
endif()

if(QUILL_BUILD_FUZZERS)
  # Everything, the library included, carries coverage for libFuzzer; only
  # the fuzz executables link libFuzzer itself.
  list(APPEND QUILL_COMPILE_OPTIONS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
       -fno-omit-frame-pointer)
  list(APPEND QUILL_LINK_OPTIONS -fsanitize=address,undefined)
endif()

# Every compiled target of directory and the directories below it (GoogleTest
# built from source among them). The options go first, so that a target's own
# options (a -fno-sanitize=all, say) still win.
function(quill_apply_build_options directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} BEFORE PRIVATE ${QUILL_COMPILE_OPTIONS})
      if(QUILL_LINK_OPTIONS AND NOT type MATCHES "^(STATIC|OBJECT)_LIBRARY$")
        target_link_options(${target} BEFORE PRIVATE ${QUILL_LINK_OPTIONS})
      endif()
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    quill_apply_build_options(${subdirectory})
  endforeach()
endfunction()

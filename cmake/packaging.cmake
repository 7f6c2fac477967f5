# What an installation brings besides the programs and the library: man
# pages, desktop entries and icons, example programs, and on Windows a short
# text on linking. With QUILL_PACKAGING (scripts/package.sh turns it on) the
# installation is also split into Debian packages, made with CPack:
#
#   runtime  lib<name>-<soname>   the shared library (libquill64-3, libquill32-3)
#   dev      lib<name>-dev        header, import/link library, quill64.pc, CMake package
#   qlrun    qlrun                the console runner
#   desktop  quill-desktop        qldesk, parapix, jotter (64-bit); quill32-jotter
#                                 in the 32-bit build, which makes jotter only
option(QUILL_PACKAGING "Prepare Debian packages of the installation (cpack)" OFF)

set(QUILL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(QUILL_PACKAGE_MAINTAINER "Quill developers <dev@quill.invalid>")

if(WIN32)
  # The zip's README.txt, at the top of the installation.
  set(QUILL_WINDOWS_WIDTH 32)
  set(QUILL_WINDOWS_DEF_NOTE
"lib\\quill32.def is written for dlltool: the exports are the decorated
stdcall names (_Quill_init@4), which a caller compiled against quill.h
reaches as Quill_init@4;
    i686-w64-mingw32-dlltool -d lib\\quill32.def -D quill32.dll -l libquill32.dll.a
makes the import library again.")
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QUILL_WINDOWS_WIDTH 64)
    set(QUILL_WINDOWS_DEF_NOTE
"Other linkers can make an import library from lib\\quill64.def (the
plain names: Quill_init, Quill, ...), Microsoft's for instance with
    lib /def:lib\\quill64.def /machine:x64 /out:quill64.lib")
  endif()
  configure_file(${QUILL_PACKAGING_DIR}/windows/README.txt.in ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION . COMPONENT dev)
  # The license travels with the DLL: whoever ships it passes this file on.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT runtime)
  return()
endif()

set(QUILL_PACKAGING_BINARY_DIR ${PROJECT_BINARY_DIR}/packaging)
set(QUILL_PARAPIX_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/quill/parapix)
set(QUILL_JOTTER_DIR ${CMAKE_INSTALL_FULL_LIBDIR}/jotter)

# A Debian package's files are compressed where Debian compresses them.
function(quill_gzip input output)
  execute_process(COMMAND gzip -9n -c ${input} OUTPUT_FILE ${output} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${input} failed")
  endif()
endfunction()

# quill_man_page(<program> <component>): the page <program>.1, with the
# version of project() filled in.
function(quill_man_page program component)
  set(page ${QUILL_PACKAGING_BINARY_DIR}/man/${program}.1)
  configure_file(${QUILL_PACKAGING_DIR}/man/${program}.1.in ${page} @ONLY)
  if(QUILL_PACKAGING)
    quill_gzip(${page} ${page}.gz)
    set(page ${page}.gz)
  endif()
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

if(TARGET qlrun)
  quill_man_page(qlrun qlrun)
  # basic_mt.bas draws with Parapix's pset: it is Parapix's (below).
  file(GLOB examples ${PROJECT_SOURCE_DIR}/examples/*.bas)
  list(REMOVE_ITEM examples ${PROJECT_SOURCE_DIR}/examples/basic_mt.bas)
  install(FILES ${examples} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/qlrun/examples COMPONENT qlrun)
endif()
if(TARGET qldesk)
  quill_man_page(qldesk desktop)
  install(FILES ${QUILL_PACKAGING_DIR}/desktop/qldesk.desktop
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT desktop)
  install(FILES ${QUILL_PACKAGING_DIR}/icons/qldesk.svg
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps COMPONENT desktop)
  file(GLOB examples ${PROJECT_SOURCE_DIR}/examples/qldesk/*.bas)
  install(FILES ${examples} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quill-desktop/examples
    COMPONENT desktop)
endif()
if(TARGET parapix)
  quill_man_page(parapix desktop)
  # Parapix reads basic_mt.bas from its working folder: the desktop entry
  # starts it in the folder of the Mandelbrot program.
  configure_file(${QUILL_PACKAGING_DIR}/desktop/parapix.desktop.in
    ${QUILL_PACKAGING_BINARY_DIR}/desktop/parapix.desktop @ONLY)
  install(FILES ${QUILL_PACKAGING_BINARY_DIR}/desktop/parapix.desktop
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT desktop)
  install(FILES ${QUILL_PACKAGING_DIR}/icons/parapix.svg
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps COMPONENT desktop)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/basic_mt.bas
    DESTINATION ${CMAKE_INSTALL_DATADIR}/quill/parapix COMPONENT desktop)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/parapix/plasma/basic_mt.bas
    DESTINATION ${CMAKE_INSTALL_DATADIR}/quill/parapix/plasma COMPONENT desktop)
endif()
# Only the 64-bit jotter-host is put on the PATH (hosts/jotter).
if(TARGET jotter-host AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  quill_man_page(jotter-host desktop)
endif()

if(NOT QUILL_PACKAGING)
  return()
endif()

if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "QUILL_PACKAGING needs CMAKE_INSTALL_PREFIX=/usr (it is ${CMAKE_INSTALL_PREFIX})")
endif()

# The package names, and which packages this build makes.
set(QUILL_PACKAGE_runtime lib${QUILL_LIBRARY_NAME}-${PROJECT_VERSION_MAJOR})
set(QUILL_PACKAGE_dev lib${QUILL_LIBRARY_NAME}-dev)
set(QUILL_PACKAGE_qlrun qlrun)
set(QUILL_PACKAGE_desktop quill-desktop)
set(components runtime)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  # The header has one place, /usr/include: only the 64-bit build ships it.
  list(APPEND components dev)
  set(architecture_command dpkg --print-architecture)
else()
  set(QUILL_PACKAGE_desktop quill32-jotter)
  set(architecture_command echo i386)
endif()
if(TARGET qlrun)
  list(APPEND components qlrun)
endif()
if(TARGET qldesk OR TARGET parapix OR TARGET jotter)
  list(APPEND components desktop)
endif()
execute_process(COMMAND ${architecture_command} OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE)

# Every package has its copyright file and changelog. The changelog's date is
# SOURCE_DATE_EPOCH's when it is set, so that builds can be repeated exactly.
string(TIMESTAMP QUILL_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${QUILL_PACKAGING_DIR}/debian/changelog.in ${QUILL_PACKAGING_BINARY_DIR}/changelog @ONLY)
quill_gzip(${QUILL_PACKAGING_BINARY_DIR}/changelog ${QUILL_PACKAGING_BINARY_DIR}/changelog.gz)
foreach(component IN LISTS components)
  install(FILES ${QUILL_PACKAGING_DIR}/debian/copyright ${QUILL_PACKAGING_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${QUILL_PACKAGE_${component}} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quill)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUILL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE quill)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${architecture})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The dependencies on system libraries come from dpkg-shlibdeps; the library
# of this build is found in its build folder, and the packages that use it
# name it themselves, at exactly this version.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/library)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(runtime_dependency "${QUILL_PACKAGE_runtime} (= ${PROJECT_VERSION})")

set(width 64-bit)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(width "32-bit, stdcall")
endif()
set(about "Quill evaluates expressions written as text to one double and runs BASIC
programs held in memory. Its whole interface is the C header quill.h.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${QUILL_PACKAGE_runtime})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The library folder's cache is renewed through dpkg's ldconfig trigger.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${QUILL_PACKAGING_DIR}/debian/triggers)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "expression evaluator and BASIC interpreter library (${width})
${about}
.
This package has the shared library lib${QUILL_LIBRARY_NAME}.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${QUILL_PACKAGE_dev})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS ${runtime_dependency})
set(CPACK_DEBIAN_DEV_DESCRIPTION "expression evaluator and BASIC interpreter library (development files)
${about}
.
This package has what a program needs to build against lib${QUILL_LIBRARY_NAME}:
the header quill.h, the link to the library, the pkg-config file
${QUILL_LIBRARY_NAME}.pc and the CMake package (find_package(Quill)).")

set(CPACK_DEBIAN_QLRUN_PACKAGE_NAME ${QUILL_PACKAGE_qlrun})
set(CPACK_DEBIAN_QLRUN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_QLRUN_PACKAGE_DEPENDS ${runtime_dependency})
set(CPACK_DEBIAN_QLRUN_DESCRIPTION "console runner for QL BASIC programs
qlrun loads a BASIC program from a file or standard input, runs it once
with the Quill library and prints what it prints; a failed run is reported
by its line and result code, and explained with -m.")

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME ${QUILL_PACKAGE_desktop})
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS ${runtime_dependency})
# Qt's texts in Japanese for the dialogs, and their font.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-ipafont-gothic")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION interpreters)
  set(CPACK_DEBIAN_DESKTOP_DESCRIPTION "BASIC desktop and demos of the Quill library
qldesk runs BASIC program files from a dialog, on a thread of their own,
with a console, a graphics window, files and message boxes. Parapix runs
one BASIC program on three threads at once, drawing one picture. Jotter
(libjotter.so, opened by jotter-host) is a one-line BASIC dialog that any
Qt program can load.")
else()
  set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_DESKTOP_DESCRIPTION "one-line BASIC dialog for 32-bit Qt programs
Jotter (libjotter.so) is a one-line BASIC dialog that any Qt program can
load; this is the 32-bit build over libquill32, with jotter-host, which
opens it, in ${QUILL_JOTTER_DIR}.")
endif()

include(CPack)

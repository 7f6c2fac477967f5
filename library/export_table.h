/* export_table.h - every exported function with the bytes of its arguments in
 * the 32-bit build.
 *
 * A 32-bit stdcall export is named on Windows from an underscore, the name,
 * "@" and these bytes (_Quill_init@4). ELF symbols cannot carry the "@", so
 * the Linux quill32 exports the plain names; this table is what a Windows
 * build needs to emit the decorated ones. Tests hold it against the header's
 * declarations and against the exports of the shared library.
 *
 * Each shared library has a list of its own: the library's, and jotter's
 * (hosts/jotter), whose one export takes a window pointer.
 */
#pragma once

#include <cstddef>
#include <string_view>

namespace quill {

struct ExportEntry {
    std::string_view name;
    size_t argument_bytes;  // in the 32-bit build, every argument rounded up to 4
};

inline constexpr ExportEntry export_table[] = {
    {"Quill_fpreset", 0},
    {"Quill", 4},
    {"Quill_init", 4},
    {"Quill_term", 4},
    {"Quill_getversion", 4},
    {"Quill_getversion_fullstr", 4},
    {"Quill_srand", 4},
    {"Quill_delete_param_all", 4},
    {"Quill_delete_tempparam", 4},
    {"Quill_issep", 4},
    {"Quill_BASIC", 8},
    {"Quill_delete_userfunc", 8},
    {"Quill_check_paramname", 8},
    {"Quill_new_param", 8},
    {"Quill_delete_param", 8},
    {"Quill_copy_paraminfo", 8},
    {"Quill_search_char", 8},
    {"Quill_n", 12},
    {"Quill_search_param", 12},
    {"Quill_enumerate_param", 12},
    {"Quill_set_tempflag", 12},
    {"Quill_stringcopy", 12},
    {"Quill_get_message", 12},
    {"Quill_get_inner_message", 12},
    {"Quill_setconst", 16},  // the double goes by value: 8 bytes
    {"Quill_getargs", 16},
    {"Quill_get_parenargs", 16},
    {"Quill_search_word", 16},
    {"Quill_getword", 16},
    {"Quill_setfunc", 20},
    {"Quill_get_paramname", 20},
    {"Quill_substitution", 24},
    {"Quill_substitution_n", 28},
};

inline constexpr ExportEntry jotter_export_table[] = {
    {"JotterDlg", 4},
};

}  // namespace quill

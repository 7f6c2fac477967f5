// source_file.cpp - the open-file dialog with the filters in their order,
// and the name field's window procedure that takes dropped files.

#include "source_file.h"

#include <commdlg.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "wide_text.h"

namespace qldesk {
namespace {

// The field's own procedure, kept in the field itself.
const wchar_t* const saved_procedure = L"qldesk.saved_procedure";

LRESULT CALLBACK name_field_procedure(HWND field, UINT message, WPARAM wparam, LPARAM lparam) {
    auto saved = reinterpret_cast<WNDPROC>(GetPropW(field, saved_procedure));
    if (message == WM_DROPFILES) {
        auto drop = reinterpret_cast<HDROP>(wparam);
        wchar_t name[MAX_PATH + 1] = L"";
        if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0 && DragQueryFileW(drop, 0, name, MAX_PATH + 1) > 0)
            SetWindowTextW(field, name);
        DragFinish(drop);
        return 0;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
        RemovePropW(field, saved_procedure);
    }
    return CallWindowProcW(saved, field, message, wparam, lparam);
}

bool ends_with_txt(const wchar_t* name) {
    size_t length = std::wcslen(name);
    return length >= 4 && _wcsicmp(name + length - 4, L".txt") == 0;
}

}  // namespace

bool choose_source_file(HWND owner, wchar_t (&name)[MAX_PATH]) {
    // Pairs of a filter's text and its pattern, in this order, ended by two NULs.
    static const char filter_text[] =
        "ﾃｷｽﾄ ﾌｧｲﾙ(*.TXT)\0*.TXT\0標準BASIC ﾌｧｲﾙ(*.BAS)\0*.BAS\0All files (*.*)\0*.*\0";
    static const std::wstring filters =
        quill::platform::wide_from_utf8(std::string(filter_text, sizeof filter_text));
    static const std::wstring title = quill::platform::wide_from_utf8("ｿｰｽﾌｧｲﾙを開く");
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filters.c_str();
    // The list keeps its order, but opens on BASIC programs, which is what
    // people write here, unless the last file chosen was a text file.
    dialog.nFilterIndex = ends_with_txt(name) ? 1 : 2;
    dialog.lpstrFile = name;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = L"TXT";
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_NOCHANGEDIR;
    return GetOpenFileNameW(&dialog) != FALSE;
}

void accept_dropped_files(HWND name_field) {
    if (GetPropW(name_field, saved_procedure) != nullptr) return;
    auto saved = SetWindowLongPtrW(name_field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(name_field_procedure));
    SetPropW(name_field, saved_procedure, reinterpret_cast<HANDLE>(saved));
    DragAcceptFiles(name_field, TRUE);
}

}  // namespace qldesk

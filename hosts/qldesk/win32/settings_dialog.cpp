// settings_dialog.cpp - dialog 102 from the resource script: the form goes
// into the controls and comes back out of them; what is valid is the
// caller's rule (apply_settings), never decided here.

#include "settings_dialog.h"

#include "resource.h"
#include "wide_text.h"

namespace qldesk {
namespace {

using quill::platform::set_window_text;
using quill::platform::wide_from_utf8;
using quill::platform::window_text;

// Index i of form.limits goes to and comes back from limit_ids[i], so show_form and form_of must
// use the same order.
constexpr int limit_ids[4] = {IDC_IF_LIMIT, IDC_FOR_LIMIT, IDC_GOSUB_LIMIT, IDC_PAREN_LIMIT};
// EM_LIMITTEXT uses this to cap what can be typed into the seed field.
constexpr size_t seed_length_limit = 31;

void show_form(HWND dialog, const SettingsForm& form) {
    set_window_text(GetDlgItem(dialog, IDC_SEED), form.seed);
    CheckDlgButton(dialog, IDC_SEED_FROM_TIME, form.seed_from_time ? BST_CHECKED : BST_UNCHECKED);
    // The seed field can be edited only while the time box is clear, the same rule the
    // IDC_SEED_FROM_TIME command keeps.
    EnableWindow(GetDlgItem(dialog, IDC_SEED), !form.seed_from_time);
    for (int index = 0; index < 4; ++index) set_window_text(GetDlgItem(dialog, limit_ids[index]), form.limits[index]);
    // The nine flag boxes are the consecutive ids from IDC_FIRST_FLAG (1008) through IDC_LAST_FLAG
    // (1016).
    for (int index = 0; index < 9; ++index)
        CheckDlgButton(dialog, IDC_FIRST_FLAG + index, form.flags[index] ? BST_CHECKED : BST_UNCHECKED);
}

// Reads each control back as text or as a check state with no validation; setup->apply judges the
// result.
SettingsForm form_of(HWND dialog) {
    SettingsForm form;
    form.seed = window_text(GetDlgItem(dialog, IDC_SEED));
    form.seed_from_time = IsDlgButtonChecked(dialog, IDC_SEED_FROM_TIME) == BST_CHECKED;
    for (int index = 0; index < 4; ++index) form.limits[index] = window_text(GetDlgItem(dialog, limit_ids[index]));
    for (int index = 0; index < 9; ++index)
        form.flags[index] = IsDlgButtonChecked(dialog, IDC_FIRST_FLAG + index) == BST_CHECKED;
    return form;
}

INT_PTR CALLBACK dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    // Before WM_INITDIALOG this slot holds no setup; WM_INITDIALOG stores the pointer there so
    // that later messages can reach it.
    const auto* setup = reinterpret_cast<const SettingsDialogSetup*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        // lparam is the setup address passed by show_settings_dialog, which stays valid because
        // DialogBoxParamW returns only after EndDialog.
        setup = reinterpret_cast<const SettingsDialogSetup*>(lparam);
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        set_window_text(dialog, "設定 - DLL Ver " + setup->version);
        SendDlgItemMessageW(dialog, IDC_SEED, EM_LIMITTEXT, seed_length_limit, 0);
        show_form(dialog, setup->shown);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDC_SEED_FROM_TIME:
            EnableWindow(GetDlgItem(dialog, IDC_SEED), IsDlgButtonChecked(dialog, IDC_SEED_FROM_TIME) != BST_CHECKED);
            return TRUE;
        case IDC_DEFAULTS:
            // The defaults only fill the controls; nothing is stored until OK.
            show_form(dialog, setup->defaults);
            return TRUE;
        case IDOK: {
            std::string failure = setup->apply(form_of(dialog));
            // A non-empty message keeps the dialog open after the box, so the user can correct the
            // form and press OK again.
            if (!failure.empty()) {
                MessageBoxW(dialog, wide_from_utf8(failure).c_str(), L"QL BASIC", MB_OK | MB_ICONERROR);
                return TRUE;
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            // FALSE leaves any other command to the dialog manager's default handling.
            return FALSE;
        }
    default:
        return FALSE;
    }
}

}  // namespace

// DialogBoxParamW gives -1 when the dialog cannot be made, and that also compares unequal to IDOK.
bool show_settings_dialog(HINSTANCE instance, HWND owner, const SettingsDialogSetup& setup) {
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SETTINGS), owner, dialog_procedure,
                           reinterpret_cast<LPARAM>(&setup)) == IDOK;
}

}  // namespace qldesk

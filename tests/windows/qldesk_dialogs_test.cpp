// qldesk_dialogs_test.cpp - qldesk's dialogs 101 to 103 as the resource
// script makes them under Wine: every control by its id with its class and
// text, the styles people rely on (the default button, a name field that
// takes dropped files, a list view in report mode), and each dialog's size
// in dialog units of its font; and the variable list filled from a context
// and sorted by clicks on its headers; the settings dialog's form and its
// refusals; the open-file dialog of button 1006 and files dropped onto the
// name field.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "quill.h"
#include "resource.h"
#include "settings_dialog.h"
#include "source_file.h"
#include "variable_dialog.h"

namespace {

INT_PTR CALLBACK no_reaction(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

struct Control {
    int id;
    const wchar_t* class_name;
    const wchar_t* text;
};

class Dialog {
public:
    explicit Dialog(int id) {
        // The owner is null and no parameter is passed; the dialog is modeless, so the tests can
        // read it at once without running a message loop of their own.
        window_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), nullptr, no_reaction, 0);
    }
    // Each Dialog owns its window, and a null window_ means the template could not be created,
    // which every test checks before use.
    ~Dialog() {
        if (window_ != nullptr) DestroyWindow(window_);
    }
    HWND window() const { return window_; }

    // Reads at most 255 characters plus the terminator; any longer text would come back cut short.
    std::wstring text(HWND item) const {
        wchar_t buffer[256] = L"";
        GetWindowTextW(item, buffer, 256);
        return buffer;
    }
    void expect_controls(std::initializer_list<Control> controls) const {
        // ASSERT_NE inside this void member returns only from the member, so a missing control
        // ends the check of the remaining controls but not the test.
        for (const Control& control : controls) {
            HWND item = GetDlgItem(window_, control.id);
            ASSERT_NE(item, nullptr) << control.id;
            wchar_t class_name[64] = L"";
            GetClassNameW(item, class_name, 64);
            EXPECT_EQ(_wcsicmp(class_name, control.class_name), 0) << control.id;
            EXPECT_EQ(text(item), control.text) << control.id;
        }
    }
    // The size of the inside in dialog units.
    void expect_units(int width, int height) const {
        // MapDialogRect turns dialog units into pixels by the dialog's own font, so the comparison
        // holds at any font size; if the font averaged 8 pixels per character across, 257 units
        // would become 257 * 8 / 4 = 514 pixels.
        RECT expected{0, 0, width, height};
        MapDialogRect(window_, &expected);
        RECT inside{};
        // The client rectangle leaves out caption and borders, and its left and top are always 0,
        // so right and bottom are the inner width and height.
        GetClientRect(window_, &inside);
        EXPECT_EQ(inside.right, expected.right);
        EXPECT_EQ(inside.bottom, expected.bottom);
    }
    // The low four bits of a button's style hold its type, which is why the tests mask with 0x0F
    // before comparing.
    LONG style(int id) const { return GetWindowLongW(GetDlgItem(window_, id), GWL_STYLE); }

private:
    HWND window_ = nullptr;
};

TEST(QldeskDialogsTest, MainDialog) {
    Dialog dialog(IDD_MAIN);
    ASSERT_NE(dialog.window(), nullptr);
    EXPECT_EQ(dialog.text(dialog.window()), L"QL BASIC 64 bit");
    dialog.expect_controls({
        {IDC_SOURCE_NAME, L"Edit", L""},
        {IDC_BROWSE, L"Button", L"\u53C2\u7167"},                       // 参照
        {IDC_SETTINGS, L"Button", L"\u8A2D\u5B9A"},                     // 設定
        {IDC_DELETE_VARIABLES, L"Button", L"\u5909\u6570\u306E\u524A\u9664"},  // 変数の削除
        {IDC_LIST_VARIABLES, L"Button", L"\u5909\u6570\u4E00\u89A7"},   // 変数一覧
        {IDOK, L"Button", L"\u5B9F\u884C"},                             // 実行
        {IDCANCEL, L"Button", L"\u7D42\u4E86"},                         // 終了
    });
    EXPECT_EQ(dialog.style(IDOK) & 0x0F, BS_DEFPUSHBUTTON);
    EXPECT_NE(GetWindowLongW(GetDlgItem(dialog.window(), IDC_SOURCE_NAME), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    dialog.expect_units(257, 41);
}

TEST(QldeskDialogsTest, SettingsDialog) {
    Dialog dialog(IDD_SETTINGS);
    ASSERT_NE(dialog.window(), nullptr);
    dialog.expect_controls({
        {IDC_SEED, L"Edit", L""},
        {IDC_SEED_FROM_TIME, L"Button", L"\u6642\u9593\u3092\u8A2D\u5B9A"},  // 時間を設定
        {IDC_IF_LIMIT, L"Edit", L""},
        {IDC_FOR_LIMIT, L"Edit", L""},
        {IDC_GOSUB_LIMIT, L"Edit", L""},
        {IDC_PAREN_LIMIT, L"Edit", L""},
        {1015, L"Button", L"\u30DC\u30BF\u30F3\u306B\u3088\u308B\u4E2D\u65AD\u3092\u7121\u52B9\u306B\u3059\u308B"},
        {IDOK, L"Button", L"OK"},
        {IDCANCEL, L"Button", L"\uFF77\uFF6C\uFF9D\uFF7E\uFF99"},  // ｷｬﾝｾﾙ
    });
    // Covers IDC_SEED_FROM_TIME and every id from IDC_FIRST_FLAG through IDC_LAST_FLAG, skipping
    // the ids between the first two; each of these must be an auto check box.
    for (int id = IDC_SEED_FROM_TIME; id <= IDC_LAST_FLAG; ++id) {
        if (id > IDC_SEED_FROM_TIME && id < IDC_FIRST_FLAG) continue;
        EXPECT_EQ(dialog.style(id) & 0x0F, BS_AUTOCHECKBOX) << id;
    }
    EXPECT_EQ(dialog.style(IDOK) & 0x0F, BS_DEFPUSHBUTTON);
    dialog.expect_units(299, 175);
}

TEST(QldeskDialogsTest, VariableListDialog) {
    // The list view class has to be registered before a template that names it is created, or
    // CreateDialogParamW returns null.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    Dialog dialog(IDD_VARIABLES);
    ASSERT_NE(dialog.window(), nullptr);
    EXPECT_EQ(dialog.text(dialog.window()), L"\u5909\u6570");  // 変数
    dialog.expect_controls({{IDC_VARIABLE_LIST, WC_LISTVIEWW, L""}, {IDOK, L"Button", L"OK"}});
    EXPECT_EQ(dialog.style(IDC_VARIABLE_LIST) & LVS_TYPEMASK, LVS_REPORT);
    dialog.expect_units(254, 229);
}

// The texts of a list view's rows, each row's columns joined by "|".
std::vector<std::wstring> rows_of(HWND list) {
    std::vector<std::wstring> rows;
    // Reads four columns per row into 64-character buffers; column 0 is the item's own label and 1
    // to 3 are its subitems.
    int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int item = 0; item < count; ++item) {
        std::wstring row;
        for (int column = 0; column < 4; ++column) {
            wchar_t text[64] = L"";
            LVITEMW cell{};
            cell.iSubItem = column;
            cell.pszText = text;
            cell.cchTextMax = 64;
            SendMessageW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&cell));
            row += (column > 0 ? L"|" : L"") + std::wstring(text);
        }
        rows.push_back(row);
    }
    return rows;
}

// A click with the mouse on the middle of a column's header.
void click_header(HWND list, int column) {
    // The header is a child of the list view, and HDM_GETITEMRECT gives the column's rectangle in
    // the header's client coordinates, the same ones the mouse messages take.
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    RECT area{};
    SendMessageW(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&area));
    LPARAM at = MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    // A button down and up at one point is a click, which the header reports to the list view and
    // on to the dialog that sorts.
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(header, WM_LBUTTONUP, 0, at);
}

TEST(QldeskDialogsTest, VariableListShowsTheVariablesAndSortsThemByClickedColumns) {
    Quill_context context{};
    ASSERT_EQ(Quill_init(&context), 1);
    // One scalar, zeta, a two-dimensional array Alpha of 10 by 3 and a one-dimensional array beta
    // of 4; running the program leaves all three in the context.
    const std::string source = "zeta = 1\ndim Alpha(10, 3)\ndim beta(4)\n";
    Quill_program program{};
    program.source = source.c_str();
    program.source_length = source.size();
    program.if_stack_size = program.for_stack_size = program.gosub_stack_size = 16;
    ASSERT_EQ(Quill_BASIC(&context, &program), 0);

    // show_variable_dialog is modal and blocks this thread, so a second thread plays the person:
    // it polls for the dialog up to 250 times, 20 ms apart, about five seconds.
    std::thread person([] {
        HWND dialog = nullptr;
        for (int attempt = 0; attempt < 250 && dialog == nullptr; ++attempt, Sleep(20))
            dialog = FindWindowW(L"#32770", L"\u5909\u6570");
        ASSERT_NE(dialog, nullptr);
        HWND list = GetDlgItem(dialog, IDC_VARIABLE_LIST);
        const std::wstring alpha = L"Alpha|2\u6B21\u5143|10|3";  // 2次元
        const std::wstring beta = L"beta|1\u6B21\u5143|4|-";     // 1次元
        const std::wstring zeta = L"zeta|\u901A\u5E38|-|-";       // 通常
        std::vector<std::wstring> rows = rows_of(list);
        EXPECT_EQ(rows.size(), 3u);
        click_header(list, 0);
        EXPECT_EQ(rows_of(list), (std::vector<std::wstring>{alpha, beta, zeta}));
        // A second click on the same header reverses the order.
        click_header(list, 0);
        EXPECT_EQ(rows_of(list), (std::vector<std::wstring>{zeta, beta, alpha}));
        click_header(list, 1);  // by kind: scalar, one, two dimensions
        EXPECT_EQ(rows_of(list), (std::vector<std::wstring>{zeta, beta, alpha}));
        click_header(list, 2);  // by the first dimension, 0 for scalars
        // Ascending by the first dimension: zeta 0, beta 4, Alpha 10.
        EXPECT_EQ(rows_of(list), (std::vector<std::wstring>{zeta, beta, alpha}));
        click_header(list, 2);
        // The repeated click turns it to descending: 10, 4, 0.
        EXPECT_EQ(rows_of(list), (std::vector<std::wstring>{alpha, beta, zeta}));
        // Posted rather than sent so this thread does not wait on the dialog's thread; OK ends the
        // modal loop so show_variable_dialog returns and join can finish.
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(qldesk::show_variable_dialog(GetModuleHandleW(nullptr), nullptr, context));
    person.join();
    Quill_term(&context);
}

// What the shell hands to a window when files are dropped onto it.
HDROP dropped(const std::wstring& names) {
    // GHND memory is zero-filled, and the size leaves two wide characters beyond the names, so the
    // list always ends in a double null even when names lacks its last terminator.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + (names.size() + 2) * sizeof(wchar_t));
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is the offset of the names from the start of the DROPFILES header, and fWide marks
    // them as UTF-16.
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), names.c_str(), (names.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

TEST(QldeskDialogsTest, TheFirstFileDroppedOntoTheNameFieldReplacesItsText) {
    Dialog dialog(IDD_MAIN);
    HWND field = GetDlgItem(dialog.window(), IDC_SOURCE_NAME);
    SetWindowTextW(field, L"old.bas");
    qldesk::accept_dropped_files(field);
    // Two names, each ending in a null; only the first is expected to land in the field.
    const std::wstring files = std::wstring(L"C:\\programs\\first.bas") + L'\0' + L"C:\\second.txt" + L'\0';
    SendMessageW(field, WM_DROPFILES, reinterpret_cast<WPARAM>(dropped(files)), 0);
    EXPECT_EQ(dialog.text(field), L"C:\\programs\\first.bas");
    // Typing at the end still works as before.
    const int end = GetWindowTextLengthW(field);
    // The caret is put at the end and one character typed, so the field must still act as an edit
    // control after the drop.
    SendMessageW(field, EM_SETSEL, end, end);
    SendMessageW(field, WM_CHAR, L'x', 0);
    EXPECT_EQ(dialog.text(field), L"C:\\programs\\first.basx");
}

TEST(QldeskDialogsTest, BrowseOffersTheFiltersInOrderAndGivesTheChosenName) {
    wchar_t directory[MAX_PATH];
    GetTempPathW(MAX_PATH, directory);
    const std::wstring program = std::wstring(directory) + L"browse_test.bas";
    // An empty file in the temporary folder, so the name given to the open dialog names a file
    // that exists.
    HANDLE file = CreateFileW(program.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    std::thread person([&] {
        HWND box = nullptr;
        // ｿｰｽﾌｧｲﾙを開く
        const wchar_t* title = L"\uFF7F\uFF70\uFF7D\uFF8C\uFF67\uFF72\uFF99\u3092\u958B\u304F";
        for (int attempt = 0; attempt < 250 && box == nullptr; ++attempt, Sleep(20))
            box = FindWindowW(L"#32770", title);
        ASSERT_NE(box, nullptr);
        // cmb1 and cmb13 are the standard ids from dlgs.h for the file-type combo box and the
        // file-name field of the common open dialog.
        HWND filters = GetDlgItem(box, cmb1);
        std::vector<std::wstring> shown;
        int count = static_cast<int>(SendMessageW(filters, CB_GETCOUNT, 0, 0));
        for (int item = 0; item < count; ++item) {
            wchar_t text[128] = L"";
            SendMessageW(filters, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text));
            shown.push_back(text);
        }
        EXPECT_EQ(shown, (std::vector<std::wstring>{
                             L"\uFF83\uFF77\uFF7D\uFF84 \uFF8C\uFF67\uFF72\uFF99(*.TXT)",        // ﾃｷｽﾄ ﾌｧｲﾙ
                             L"\u6A19\u6E96BASIC \uFF8C\uFF67\uFF72\uFF99(*.BAS)",            // 標準BASIC ﾌｧｲﾙ
                             L"All files (*.*)"}));
        // Index 1 is the second filter in the list.
        EXPECT_EQ(SendMessageW(filters, CB_GETCURSEL, 0, 0), 1);  // BASIC programs first
        SetDlgItemTextW(box, cmb13, program.c_str());
        // BM_CLICK is handled before SendMessageW returns; pressing OK closes the dialog and lets
        // choose_source_file return with the name.
        SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    });
    wchar_t name[MAX_PATH] = L"";
    EXPECT_TRUE(qldesk::choose_source_file(nullptr, name));
    person.join();
    // Compared without regard to case; the failure message narrows each wide character to a char
    // so gtest can print it.
    EXPECT_EQ(_wcsicmp(name, program.c_str()), 0) << std::string(name, name + std::wcslen(name));
    DeleteFileW(program.c_str());
}

// Polls up to 250 times, 20 ms apart, for a dialog-class window with exactly this caption, and
// returns null after about five seconds.
HWND wait_for_window(const wchar_t* title) {
    HWND window = nullptr;
    for (int attempt = 0; attempt < 250 && window == nullptr; ++attempt, Sleep(20))
        window = FindWindowW(L"#32770", title);
    return window;
}

TEST(QldeskDialogsTest, SettingsShowTheFormStoreWhatTheCheckTakesAndStayOpenOnARefusal) {
    qldesk::SettingsForm shown;
    shown.seed = "1";
    shown.seed_from_time = true;
    shown.limits = {"16", "16", "16", "64"};
    shown.flags = {true, false, false, false, true, true, false, false, false};
    qldesk::SettingsForm stored;
    int checks = 0;
    const std::string refusal = "\u62EC\u5F27\u6570\u306B\u306F 1 \u4EE5\u4E0A\u306E\u6574\u6570\u3092\u8A2D\u5B9A\u3057\u3066\u304F\u3060\u3055\u3044";
    // The check callback counts its calls, refuses with the refusal text when the fourth limit is
    // "0", and otherwise stores the form and returns an empty string to accept it.
    qldesk::SettingsDialogSetup setup{shown, shown, "3.9.5", [&](const qldesk::SettingsForm& form) {
        ++checks;
        if (form.limits[3] == "0") return refusal;  // 括弧数には 1 以上の整数を設定してください
        stored = form;
        return std::string();
    }};

    std::thread person([] {
        HWND dialog = wait_for_window(L"\u8A2D\u5B9A - DLL Ver 3.9.5");  // 設定 - DLL Ver 3.9.5
        ASSERT_NE(dialog, nullptr);
        // The form starts with seed_from_time set, so the seed field is disabled until that box is
        // cleared.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_SEED)));
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1012), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1015), BST_UNCHECKED);
        SendMessageW(GetDlgItem(dialog, IDC_SEED_FROM_TIME), BM_CLICK, 0, 0);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_SEED)));
        SetDlgItemTextW(dialog, IDC_SEED, L"77");
        // Box 1015 starts unchecked, so this click checks it; the test expects it back as
        // flags[7].
        SendMessageW(GetDlgItem(dialog, 1015), BM_CLICK, 0, 0);
        SetDlgItemTextW(dialog, IDC_PAREN_LIMIT, L"0");
        // With the fourth limit at 0 the check refuses, and the dialog answers with a message box
        // captioned "QL BASIC" that holds the refusal text.
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        HWND box = wait_for_window(L"QL BASIC");
        ASSERT_NE(box, nullptr);
        wchar_t text[256] = L"";
        GetDlgItemTextW(box, 0xFFFF, text, 256);
        EXPECT_STREQ(text, L"\u62EC\u5F27\u6570\u306B\u306F 1 \u4EE5\u4E0A\u306E\u6574\u6570\u3092\u8A2D\u5B9A\u3057\u3066\u304F\u3060\u3055\u3044");
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        // Waits up to about five seconds for the message box to close before checking that the
        // settings dialog is still there.
        for (int attempt = 0; attempt < 250 && IsWindow(box); ++attempt) Sleep(20);
        EXPECT_TRUE(IsWindow(dialog));  // still open for a correction
        SetDlgItemTextW(dialog, IDC_PAREN_LIMIT, L"32");
        // The second OK passes the check with a limit of 32, so the dialog closes and
        // show_settings_dialog returns.
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(qldesk::show_settings_dialog(GetModuleHandleW(nullptr), nullptr, setup));
    person.join();
    // One refused and one accepted check; stored holds only the form that was accepted.
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(stored.seed, "77");
    EXPECT_FALSE(stored.seed_from_time);
    EXPECT_EQ(stored.limits[3], "32");
    EXPECT_TRUE(stored.flags[7]);  // 1015
    // flags[4] was already set in the shown form and nothing in the dialog touched it.
    EXPECT_TRUE(stored.flags[4]);
}

}  // namespace

// variable_dialog.cpp - dialog 103 from the resource script: the list view's
// four columns, one row per variable (its index in VariableRows as the item
// parameter), and the rows laid out again in VariableRows' order after each
// click on a header.

#include "variable_dialog.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "resource.h"
#include "variable_list.h"
#include "wide_text.h"

namespace qldesk {
namespace {

using quill::platform::wide_from_utf8;

// Lives on show_variable_dialog's stack for the whole modal loop, and the procedure reaches it
// through DWLP_USER.
struct DialogData {
    Quill_context* context;
    VariableRows rows;
};

// Column n is subitem n, which matches VariableColumn, so each column shows the text that
// VariableRows compares for that column.
void insert_columns(HWND list) {
    static const char* const titles[4] = {"変数名", "属性", "x", "y"};
    static const int widths[4] = {200, 100, 50, 50};
    for (int column = 0; column < 4; ++column) {
        std::wstring title = wide_from_utf8(titles[column]);
        LVCOLUMNW description{};
        description.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        description.fmt = LVCFMT_LEFT;
        description.cx = widths[column];
        // title lives until SendMessageW returns, and the list view copies the text while it
        // inserts the column.
        description.pszText = title.data();
        description.iSubItem = column;
        SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&description));
    }
}

// Sets the text of one subitem of an existing item; the item's column 0 text is given when the
// item is inserted.
void set_cell(HWND list, int item, int column, const std::string& utf8) {
    std::wstring text = wide_from_utf8(utf8);
    LVITEMW cell{};
    cell.iSubItem = column;
    cell.pszText = text.data();
    SendMessageW(list, LVM_SETITEMTEXTW, item, reinterpret_cast<LPARAM>(&cell));
}

// The rows at the end of the list, in this order.
void add_rows(HWND list, const VariableRows& rows, const std::vector<size_t>& order) {
    for (size_t index : order) {
        RowTexts texts = rows.texts(index);
        std::wstring name = wide_from_utf8(texts.name);
        LVITEMW row{};
        row.mask = LVIF_TEXT | LVIF_PARAM;
        // Inserting at the current item count appends the row, so rows appear exactly in order's
        // sequence.
        row.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        row.pszText = name.data();
        // lParam carries the VariableRows index so that sort_by can recover it after the rows have
        // moved.
        row.lParam = static_cast<LPARAM>(index);
        // LVM_INSERTITEMW returns the new item's position, which the subitem texts are then set
        // on.
        int item = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
        set_cell(list, item, column_kind, texts.kind);
        set_cell(list, item, column_x, texts.x);
        set_cell(list, item, column_y, texts.y);
    }
}

// Reads the indices in the current display order from each item's lParam, sorts them stably
// through VariableRows, which flips that column's flag, and then rebuilds the list in the new
// order.
void sort_by(HWND list, VariableRows& rows, int column) {
    std::vector<size_t> order;
    int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int item = 0; item < count; ++item) {
        LVITEMW row{};
        row.mask = LVIF_PARAM;
        row.iItem = item;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&row));
        order.push_back(static_cast<size_t>(row.lParam));
    }
    rows.sort(column, order);
    // Redraw is off while the list is emptied and refilled, so the list is painted only once.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    add_rows(list, rows, order);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

INT_PTR CALLBACK dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* data = reinterpret_cast<DialogData*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        data = reinterpret_cast<DialogData*>(lparam);
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        HWND list = GetDlgItem(dialog, IDC_VARIABLE_LIST);
        // With full-row selection, a click anywhere in a row selects the whole row.
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
        insert_columns(list);
        // An enumeration that fails closes the list at once.
        if (data->rows.fill(data->context) == 0) PostMessageW(dialog, WM_CLOSE, 0, 0);
        // The identity order shows the rows in enumeration order until a header is clicked.
        std::vector<size_t> order(data->rows.size());
        for (size_t index = 0; index < order.size(); ++index) order[index] = index;
        add_rows(list, data->rows, order);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        // The clicked iSubItem is the column index, passed on as the VariableColumn to sort by.
        if (header->idFrom == IDC_VARIABLE_LIST && header->code == LVN_COLUMNCLICK) {
            const auto* click = reinterpret_cast<const NMLISTVIEW*>(lparam);
            sort_by(header->hwndFrom, data->rows, click->iSubItem);
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
            // OK and Cancel both end the dialog with IDOK; only WM_CLOSE ends it with IDCANCEL.
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

// The list-view class is registered before the dialog template that uses it is made. The result is
// false only when DialogBoxParamW gives -1, so a close after a failed enumeration still returns
// true.
bool show_variable_dialog(HINSTANCE instance, HWND owner, Quill_context& context) {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    // rows starts empty and is filled in WM_INITDIALOG.
    DialogData data{&context, {}};
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_VARIABLES), owner, dialog_procedure,
                           reinterpret_cast<LPARAM>(&data)) != -1;
}

}  // namespace qldesk

// variable_dialog.h - dialog 103: the variables of the context in a list
// with four columns, sorted by a click on a column header.
#pragma once

#include <QDialog>

#include "variable_list.h"

class QTreeWidget;

namespace qldesk {

class VariableDialog : public QDialog {
public:
    VariableDialog(Quill_context& context, QWidget* parent = nullptr);

    // False when the enumeration failed: the dialog closes at once.
    bool filled() const { return filled_; }

    // A click on a column's header.
    void sort_by(int column);

private:
    VariableRows rows_;
    QTreeWidget* list_ = nullptr;
    bool filled_ = false;
};

}  // namespace qldesk

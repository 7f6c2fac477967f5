// variable_dialog.cpp - dialog 103 built from dialog units; the rows and
// their order come from VariableRows, not from Qt's own sorting.

#include "variable_dialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include "dialog.h"

namespace qldesk {

using quill::platform::DialogUnits;
using quill::platform::make_control;

// The layout is in dialog units of the dialog font, so the font must be set before DialogUnits
// reads it; the fixed size and every control rectangle then scale with that font.
VariableDialog::VariableDialog(Quill_context& context, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("変数"));
    setFont(quill::platform::dialog_font());
    DialogUnits units(font());
    setFixedSize(units.x(254), units.y(229));

    // The list takes id 1019, the same id as the list of dialog 103 in the resource script.
    list_ = make_control<QTreeWidget>(this, units, 1019, QRect(7, 7, 240, 196));
    list_->setAccessibleName(windowTitle());
    list_->setRootIsDecorated(false);
    // With Qt's own sorting off, sectionClicked below is the only thing that reorders rows, so
    // each click flips exactly one VariableRows flag.
    list_->setSortingEnabled(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHeaderLabels({QStringLiteral("変数名"), QStringLiteral("属性"),
                            QStringLiteral("x"), QStringLiteral("y")});
    const int widths[4] = {200, 100, 50, 50};
    for (int column = 0; column < 4; ++column) list_->setColumnWidth(column, widths[column]);
    list_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->header()->setSectionsClickable(true);
    list_->header()->setStretchLastSection(false);
    connect(list_->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { sort_by(column); });

    auto* ok = make_control<QPushButton>(this, units, 1, QRect(197, 208, 50, 14));
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });

    // Rows copied before a failed enumeration still get items here; filled_ only reports the
    // failure to the caller.
    filled_ = rows_.fill(&context) != 0;
    for (size_t index = 0; index < rows_.size(); ++index) {
        RowTexts texts = rows_.texts(index);
        auto* item = new QTreeWidgetItem(
            list_, {QString::fromStdString(texts.name), QString::fromStdString(texts.kind),
                    QString::fromStdString(texts.x), QString::fromStdString(texts.y)});
        // The row's index in VariableRows is kept in column 0's user data, because sorting moves
        // items and their position stops matching the index.
        item->setData(0, Qt::UserRole, static_cast<qulonglong>(index));
    }
}

// Takes every item out in its current visual order, stably sorts those indices so that equal rows
// keep their present order, and puts the same item objects back in the new order instead of
// building new ones.
void VariableDialog::sort_by(int column) {
    std::vector<size_t> order;
    std::vector<QTreeWidgetItem*> by_row(rows_.size());
    while (list_->topLevelItemCount() > 0) {
        QTreeWidgetItem* item = list_->takeTopLevelItem(0);
        size_t index = static_cast<size_t>(item->data(0, Qt::UserRole).toULongLong());
        // by_row has rows_.size() slots, and every stored index came from the constructor's loop,
        // so the index is in range.
        by_row[index] = item;
        order.push_back(index);
    }
    rows_.sort(column, order);
    for (size_t index : order) list_->addTopLevelItem(by_row[index]);
}

}  // namespace qldesk

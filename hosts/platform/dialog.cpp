// dialog.cpp - the dialog font, dialog units and message boxes.

#include "dialog.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QWidget>

namespace quill::platform {

QFont dialog_font() {
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"), 9);
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    return font;
}

DialogUnits::DialogUnits(const QFont& font) {
    // The system's rule: the width of the 52 letters, halved and rounded,
    // over 26.
    QFontMetrics metrics(font);
    int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    average_width_ = (letters / 26 + 1) / 2;
    height_ = metrics.height();
}

int DialogUnits::x(int units) const { return units * average_width_ / 4; }
int DialogUnits::y(int units) const { return units * height_ / 8; }

QRect DialogUnits::rect(int x_units, int y_units, int width, int height) const {
    return QRect(x(x_units), y(y_units), x(width), y(height));
}

QMessageBox::StandardButton message_box(QWidget* owner, const QString& text,
                                        const QString& caption, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, caption, text, buttons, owner);
    if (buttons & QMessageBox::Cancel) box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons & QMessageBox::No) box.setEscapeButton(QMessageBox::No);
    int answer = box.exec();
    return static_cast<QMessageBox::StandardButton>(answer);
}

}  // namespace quill::platform

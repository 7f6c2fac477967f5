// dialog.cpp - the dialog font, dialog units and message boxes.

#include "dialog.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>
#include <QWidget>

#include <algorithm>

namespace quill::platform {

QFont dialog_font() {
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"), 9);
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    return font;
}

bool load_japanese_qt_texts(QCoreApplication& application) {
    // The dialogs are Japanese whatever the system's locale says, so the
    // locale is not asked. The translator lives as long as the application.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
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

QPoint position_beside(const QRect& owner_frame, const QSize& frame_size,
                       const QRect& available) {
    constexpr int gap = 8;
    const int width = frame_size.width();
    const int height = frame_size.height();
    int x = owner_frame.left() + (owner_frame.width() - width) / 2;
    int y = owner_frame.bottom() + 1 + gap;
    if (y + height > available.bottom() + 1) y = owner_frame.top() - gap - height;
    if (y < available.top()) {
        y = owner_frame.top();
        x = owner_frame.right() + 1 + gap;
        if (x + width > available.right() + 1) x = owner_frame.left() - gap - width;
    }
    // A screen too small for both windows side by side still shows the
    // whole box.
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - width));
    y = std::clamp(y, available.top(), std::max(available.top(), available.bottom() + 1 - height));
    return {x, y};
}

void place_beside(QWidget* window, const QWidget* owner) {
    if (window == nullptr || owner == nullptr || !owner->isVisible()) return;
    const QScreen* screen = owner->screen();
    if (screen == nullptr) return;
    // A window just shown has no frame from the window manager yet: it will
    // get one like the owner's.
    const QRect owner_frame = owner->frameGeometry();
    QSize frame = window->frameGeometry().size();
    if (frame == window->size())
        frame += owner_frame.size() - owner->size();
    window->move(position_beside(owner_frame, frame, screen->availableGeometry()));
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

// dialog.cpp - the dialog font, dialog units, placement beside an owner,
// activation over windows still appearing, and message boxes.

#include "dialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace quill::platform {

QFont dialog_font() {
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"), 9);
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    return font;
}

bool load_japanese_qt_texts(QCoreApplication& application) {
    // The dialogs are Japanese whatever the system's locale says, so the
    // locale is not asked: Qt's names of file types, say, follow the
    // default locale. The translator lives as long as the application.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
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

SideBySide positions_side_by_side(const QRect& owner_frame, const QSize& frame_size,
                                  const QRect& available) {
    QPoint beside = position_beside(owner_frame, frame_size, available);
    if (!QRect(beside, frame_size).intersects(owner_frame)) return {beside, owner_frame.topLeft()};
    constexpr int gap = 8;
    int x = owner_frame.left() + (owner_frame.width() - frame_size.width()) / 2;
    x = std::clamp(x, available.left(),
                   std::max(available.left(), available.right() + 1 - frame_size.width()));
    QPoint window(x, available.top());
    int owner_y = std::min(available.top() + frame_size.height() + gap,
                           std::max(available.top(), available.bottom() + 1 - owner_frame.height()));
    return {window, QPoint(owner_frame.left(), owner_y)};
}

void place_beside(QWidget* window, QWidget* owner, bool owner_may_move) {
    if (window == nullptr || owner == nullptr || !owner->isVisible()) return;
    const QScreen* screen = owner->screen();
    if (screen == nullptr) return;
    const QRect owner_frame = owner->frameGeometry();
    QSize frame = window->frameGeometry().size();
    // A window just shown has no frame from the window manager yet: it will
    // get one like the owner's, around the client area that is placed now.
    QPoint client_offset;
    if (frame == window->size()) {
        frame += owner_frame.size() - owner->size();
        client_offset = owner->geometry().topLeft() - owner_frame.topLeft();
    }
    const QRect available = screen->availableGeometry();
    SideBySide places = owner_may_move
                            ? positions_side_by_side(owner_frame, frame, available)
                            : SideBySide{position_beside(owner_frame, frame, available),
                                         owner_frame.topLeft()};
    if (places.owner != owner_frame.topLeft()) owner->move(places.owner);
    window->move(places.window + client_offset);
}

namespace {

// Activates its target once the window it watches is on the screen; it goes
// then, or after a while when the window never comes.
class ActivateOnExpose final : public QObject {
public:
    ActivateOnExpose(QWindow* watched, QWidget* target) : QObject(watched), target_(target) {
        watched->installEventFilter(this);
        QTimer::singleShot(2000, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            // After the window's own request, which it makes as it appears.
            // A message box that has opened over the target meanwhile keeps
            // the keyboard.
            if (QWidget* target = target_.data())
                QTimer::singleShot(0, target, [target] {
                    QWidget* modal = QApplication::activeModalWidget();
                    if (modal != nullptr) modal->activateWindow();
                    else if (target->isVisible()) target->activateWindow();
                });
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> target_;
};

}  // namespace

void activate_over_new_windows(QWidget* window) {
    if (window == nullptr || !window->isVisible()) return;
    window->activateWindow();
    for (QWindow* other : QGuiApplication::topLevelWindows()) {
        if (other == window->windowHandle() || !other->isVisible() || other->isExposed()) continue;
        new ActivateOnExpose(other, window);
    }
}

void fit_caption(QMessageBox* box) {
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (grid == nullptr) return;
    // Title bars draw their text larger and bolder than the dialog's; the
    // window icon and three buttons take about another 100 pixels.
    QFont title_font = box->font();
    title_font.setBold(true);
    if (title_font.pointSizeF() > 0) title_font.setPointSizeF(title_font.pointSizeF() * 1.2);
    int width = QFontMetrics(title_font).horizontalAdvance(box->windowTitle()) + 100;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QMessageBox::StandardButton message_box(QWidget* owner, const QString& text,
                                        const QString& caption, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton default_button) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(icon, caption, shown, buttons, owner);
    if (default_button != QMessageBox::NoButton) box.setDefaultButton(default_button);
    if (buttons & QMessageBox::Cancel) box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons & QMessageBox::No) box.setEscapeButton(QMessageBox::No);
    int answer = box.exec();
    return static_cast<QMessageBox::StandardButton>(answer);
}

}  // namespace quill::platform

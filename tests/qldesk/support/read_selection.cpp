// read_selection.cpp - prints the X primary selection (the text a person has
// just selected with the mouse), so the end-to-end test can read what a
// message box says.

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    // The owner answers through the event loop.
    QTimer::singleShot(0, [&] {
        QByteArray text = QGuiApplication::clipboard()->text(QClipboard::Selection).toUtf8();
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        std::fputc('\n', stdout);
        application.quit();
    });
    return application.exec();
}

// jotter_host.cpp - jotter-host, a program that uses libjotter.so as any
// caller would: it loads the library by path, calls JotterDlg with its own
// main window as the owner and runs the event loop, with Qt's own texts in
// Japanese. Closing the main window closes the dialog first, through the
// dialog's own close protocol, so a run in progress is stopped before
// anything goes.
//
//   jotter-host [path of libjotter.so]    (default: the one beside it)

#include <dlfcn.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMetaObject>
#include <QVBoxLayout>
#include <QWidget>

#include "dialog.h"
#include "jotter.h"

namespace {

const QString program_name = QStringLiteral("jotter-host");

class MainWindow final : public QWidget {
public:
    explicit MainWindow(const QString& library_path) {
        setWindowTitle(program_name);
        setFont(quill::platform::dialog_font());
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Jotter: %1").arg(library_path), this));
        resize(420, 80);
    }

    // Watches the dialog so that closing this window closes it first.
    void own(QWidget* jotter) {
        jotter_ = jotter;
        QObject::connect(jotter, &QObject::destroyed, this, [this] {
            jotter_ = nullptr;
            if (closing_) close();
        });
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (jotter_ == nullptr) {
            event->accept();
            return;
        }
        // The dialog may have to stop a run first; this window closes once
        // the dialog is gone.
        event->ignore();
        closing_ = true;
        jotter_->close();
    }

private:
    QWidget* jotter_ = nullptr;
    bool closing_ = false;
};

void show_error(const QString& text) {
    quill::platform::message_box(nullptr, text, program_name, QMessageBox::Critical);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Qt's own texts (the fields' context menus) in the dialog's language.
    // The program does this, not the library: a library must not change the
    // texts of the program that loads it.
    quill::platform::load_japanese_qt_texts(application);
    QString library_path = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QApplication::applicationDirPath() + "/libjotter.so";

    // The library stays loaded for the life of the process: its dialog
    // lives in the event loop until the very end.
    void* library = dlopen(library_path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        show_error(QStringLiteral("%1 を読み込めません: %2").arg(library_path, QString::fromLocal8Bit(dlerror())));
        return 1;
    }
    auto open_jotter = reinterpret_cast<JotterDlgFunction>(dlsym(library, "JotterDlg"));
    if (open_jotter == nullptr) {
        show_error(QStringLiteral("%1 に JotterDlg がありません").arg(library_path));
        return 1;
    }

    MainWindow window(library_path);
    window.show();
    QWidget* jotter = open_jotter(&window);
    if (jotter == nullptr) return 1;
    window.own(jotter);
    return application.exec();
}

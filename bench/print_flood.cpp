// print_flood.cpp - what a program that prints without end costs the GUI
// hosts: jotter's dialog (loaded with dlopen, as its callers load it) and
// qldesk's console (the real run cycle with the console window). Each runs
//
//     i = 0: $top: i = i + 1: @print i: goto top
//
// for a while (10 s unless a number of seconds is given) with the window's
// event loop turning, as a person's desktop would; the resident memory is
// sampled every 100 ms. Then STOP is pressed and the time until the host is
// idle again (RUN usable) is taken. Runs offscreen; prints a Markdown table.
//
//   print_flood LIBJOTTER [SECONDS]

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "desk.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* flood = "i = 0: $top: i = i + 1: @print i: goto top";

double resident_megabytes() {
    long pages = 0, resident = 0;
    if (std::FILE* file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(file);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

struct Outcome {
    double start_mb = 0;
    double peak_mb = 0;
    double end_mb = 0;
    double stop_to_idle_ms = -1;  // negative: not idle within the limit
};

// Turns the event loop for the given time, sampling memory.
void flood_for(double seconds, Outcome& outcome) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto next_sample = Clock::now();
    while (Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (Clock::now() >= next_sample) {
            outcome.peak_mb = std::max(outcome.peak_mb, resident_megabytes());
            next_sample += std::chrono::milliseconds(100);
        }
    }
    outcome.end_mb = resident_megabytes();
    outcome.peak_mb = std::max(outcome.peak_mb, outcome.end_mb);
}

// Turns the event loop until idle() holds; the milliseconds it took, or -1
// after a minute.
double time_until(const std::function<bool()>& idle) {
    auto start = Clock::now();
    while (!idle()) {
        if (Clock::now() - start > std::chrono::minutes(1)) return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Outcome jotter_flood(const char* library_path, double seconds) {
    Outcome outcome;
    void* library = dlopen(library_path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "print_flood: %s\n", dlerror());
        std::exit(2);
    }
    using JotterDlg = QWidget* (*)(QWidget*);
    auto open_dialog = reinterpret_cast<JotterDlg>(dlsym(library, "JotterDlg"));
    QWidget* dialog = open_dialog != nullptr ? open_dialog(nullptr) : nullptr;
    if (dialog == nullptr) {
        std::fprintf(stderr, "print_flood: JotterDlg failed\n");
        std::exit(2);
    }
    auto* source = dialog->findChild<QLineEdit*>(QStringLiteral("1000"));
    auto* run = dialog->findChild<QPushButton*>(QStringLiteral("1002"));
    auto* stop = dialog->findChild<QPushButton*>(QStringLiteral("1003"));
    QCoreApplication::processEvents();
    outcome.start_mb = resident_megabytes();
    source->setText(QString::fromLatin1(flood));
    run->click();
    flood_for(seconds, outcome);
    stop->click();
    outcome.stop_to_idle_ms = time_until([run] { return run->isEnabled(); });
    dialog->close();
    QCoreApplication::processEvents();
    return outcome;
}

Outcome console_flood(double seconds) {
    Outcome outcome;
    QTemporaryDir scratch;
    QString file = scratch.filePath(QStringLiteral("flood.bas"));
    if (std::FILE* out = std::fopen(file.toLocal8Bit().constData(), "wb")) {
        std::fputs(flood, out);
        std::fputs("\n", out);
        std::fclose(out);
    }
    qldesk::Desk desk;
    if (!desk.open(nullptr)) std::exit(2);
    QCoreApplication::processEvents();
    outcome.start_mb = resident_megabytes();
    if (!desk.start_run(file)) std::exit(2);
    flood_for(seconds, outcome);
    desk.request_stop();
    outcome.stop_to_idle_ms = time_until([&desk] { return !desk.running(); });
    desk.close();
    return outcome;
}

void print_row(const char* host, const Outcome& outcome) {
    std::printf("| %s | %.1f | %.1f | %.1f | %.0f |\n", host, outcome.start_mb,
                outcome.peak_mb - outcome.start_mb, outcome.end_mb - outcome.start_mb,
                outcome.stop_to_idle_ms);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: print_flood LIBJOTTER [SECONDS]\n");
        return 2;
    }
    double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    std::printf("| host | memory at the start (MB) | growth at the peak (MB) | growth at the end (MB) "
                "| STOP to idle (ms) |\n|---|---|---|---|---|\n");
    print_row("jotter", jotter_flood(argv[1], seconds));
    print_row("qldesk console", console_flood(seconds));
    return 0;
}

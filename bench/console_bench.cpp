// console_bench.cpp - how much qldesk's console costs a program that prints:
// 100,000 short lines through @print into the console window, beside the
// same program run by qlrun with its output going into a file, in one run
// on one machine.
//
// The console side is qldesk's real run cycle (Desk::run_file) with the
// console window shown offscreen, so the window repaints while the program
// prints, as it does for a user. The qlrun side starts the built qlrun with
// standard output redirected into a file. The runs alternate, five of each;
// the table gives the median wall times and their ratio. Both outputs are
// checked before anything counts: the file must hold every line, and the
// console must show the last one.

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "console.h"
#include "desk.h"

extern char** environ;

namespace {

constexpr int line_count = 100000;
constexpr int repetitions = 5;
constexpr const char* program_text =
    "for i = 1 to 100000\n"
    "  @print \"line \"; i\n"
    "next\n";

using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool write_file(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

// qlrun FILE > output; gives the wall time, or a negative number on failure.
double run_qlrun(const std::string& program, const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char* argv[] = {const_cast<char*>(QLRUN_PATH), const_cast<char*>(program.c_str()), nullptr};
    Clock::time_point start = Clock::now();
    pid_t child = 0;
    int failed = posix_spawn(&child, QLRUN_PATH, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    double elapsed = milliseconds_since(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

bool qlrun_output_is_complete(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    int lines = 0;
    char buffer[64];
    std::string last;
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
        ++lines;
        last = buffer;
    }
    std::fclose(file);
    return lines == line_count && last == "line 100000\n";
}

double run_console(qldesk::Desk& desk, const QString& program) {
    Clock::time_point start = Clock::now();
    std::optional<intptr_t> result = desk.run_file(program, 600000);
    double elapsed = milliseconds_since(start);
    if (!result || *result != 0) return -1;
    conlib::Screen screen = desk.console().output->snapshot();
    return screen.row_text(23) == "line 100000" ? elapsed : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir directory;
    std::string program = directory.filePath(QStringLiteral("print.bas")).toStdString();
    std::string output = directory.filePath(QStringLiteral("print.out")).toStdString();
    if (!write_file(program, program_text)) {
        std::fprintf(stderr, "console_bench: cannot write %s\n", program.c_str());
        return 1;
    }

    qldesk::Desk desk;
    if (!desk.open(nullptr)) return 1;
    desk.state().seed_from_time = 0;

    std::vector<double> console_times;
    std::vector<double> qlrun_times;
    for (int round = 0; round < repetitions; ++round) {
        double console = run_console(desk, QString::fromStdString(program));
        double qlrun = run_qlrun(program, output);
        if (console < 0 || qlrun < 0 || !qlrun_output_is_complete(output)) {
            std::fprintf(stderr, "console_bench: a run failed or printed something else\n");
            return 1;
        }
        console_times.push_back(console);
        qlrun_times.push_back(qlrun);
    }

    double console = median(console_times);
    double qlrun = median(qlrun_times);
    std::printf("| 100,000 lines through @print | median wall time, ms |\n");
    std::printf("|---|---:|\n");
    std::printf("| qldesk's console (window shown, offscreen) | %.1f |\n", console);
    std::printf("| qlrun into a file | %.1f |\n", qlrun);
    std::printf("\nconsole / qlrun: %.2fx\n", console / qlrun);
    return 0;
}

// main.cpp - Parapix: three threads run basic_mt.bas from the current
// directory at the same time, each in its own context, and draw into one
// picture. A click stops them all; when all three have ended, a report
// gives each thread's line, result code and inner code.

#include <QApplication>

#include "app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    return parapix::run_parapix();
}

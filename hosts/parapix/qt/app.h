// app.h - Parapix from start to end, for main and for the tests: loads
// basic_mt.bas from the current directory, opens the window, runs the
// event loop, and shows the start-up failures.
#pragma once

#include "program_threads.h"

namespace parapix {

// Needs a QApplication. Gives 0 after the window has closed, 1 when
// Parapix could not start (after telling the user why).
int run_parapix(const ThreadLauncher& launch = create_held_thread);

}  // namespace parapix

// run_settings.h - the settings of every run qldesk makes: stacks of 16,
// temporary variables, duplicate labels and statement names checked, seed 1.
// The outside libraries' tests run their programs with these too.
#pragma once

#include "quill.h"

namespace qldesk {

inline void set_run_settings(Quill_program& program) {
    program.random_seed = 1;
    program.if_stack_size = 16;
    program.for_stack_size = 16;
    program.gosub_stack_size = 16;
    program.temporary_variables = 1;
    program.check_duplicate_labels = 1;
    program.check_statement_names = 1;
}

}  // namespace qldesk

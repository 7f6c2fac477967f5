// desk_program.h - the program record as qldesk fills it for a run, for the
// stand-ins of its run cycle in the outside libraries' tests: stacks of 16,
// temporary variables, duplicate labels and statement names checked.
#pragma once

#include <vector>

#include "quill.h"

inline void set_desk_program(Quill_program& program, std::vector<Quill_user_statement>& statements) {
    program.random_seed = 1;
    program.if_stack_size = 16;
    program.for_stack_size = 16;
    program.gosub_stack_size = 16;
    program.temporary_variables = 1;
    program.check_duplicate_labels = 1;
    program.check_statement_names = 1;
    program.statements = statements.data();
    program.statement_count = static_cast<intptr_t>(statements.size());
}

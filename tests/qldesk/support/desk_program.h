// desk_program.h - the program record as qldesk fills it for a run, for the
// stand-ins of its run cycle in the outside libraries' tests: qldesk's own
// run settings and the statements of the libraries under test.
#pragma once

#include <vector>

#include "quill.h"
#include "run_settings.h"

inline void set_desk_program(Quill_program& program, std::vector<Quill_user_statement>& statements) {
    qldesk::set_run_settings(program);
    program.statements = statements.data();
    program.statement_count = static_cast<intptr_t>(statements.size());
}

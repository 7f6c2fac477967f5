// run.cpp - the BASIC entry Quill_BASIC: the checks of the program record
// and its statement table, the order of preparation, resolution and
// callbacks, the execution loop that dispatches prepared statements by
// kind, assignments and host statements, and how failures are reported.

#include <cstring>

#include "assignment.h"
#include "basic/basic.h"
#include "basic/stream.h"
#include "evaluator.h"
#include "memory.h"
#include "name_table.h"
#include "random.h"
#include "result_codes.h"
#include "same_name.h"

namespace quill::basic {
namespace {

// A table name: letters, digits, underscore and double-byte characters,
// walked until its NUL or its name_length bytes.
bool valid_statement_name(const Quill_user_statement& entry) {
    if (entry.name == nullptr || entry.name_length < 1) return false;
    const char* name = entry.name;
    intptr_t k = 0;
    while (k < entry.name_length && name[k] != 0) {
        if (has_class(name[k], CC_LEAD_BYTE)) {
            if (name[k + 1] == 0) return false;  // half a character
            k += 2;
        } else if (has_class(name[k], CC_NAME)) {
            ++k;
        } else {
            return false;
        }
    }
    return true;
}

intptr_t check_statement_table(const Quill_program& program) {
    const Quill_user_statement* table = program.statements;
    intptr_t count = program.statement_count;
    for (intptr_t i = 0; i < count; ++i) {
        if (!valid_statement_name(table[i])) return code::bad_statement_table;
        if (program.bare_user_statements != 0 && is_basic_word(table[i].name)) return code::bad_statement_table;
    }
    for (intptr_t i = 0; i < count; ++i)
        for (intptr_t j = i + 1; j < count; ++j)
            // Two names that end at the same NUL before name_length are the
            // same name, although neither can ever be matched in a program.
            if (table[i].name_length == table[j].name_length &&
                same_name(table[i].name, table[j].name, static_cast<size_t>(table[i].name_length),
                          NulInName::ends_name))
                return code::bad_statement_table;
    return 0;
}

intptr_t execute_assignment(Quill_run& run, const Quill_stmt& stmt) {
    if (run.on_assign != nullptr) {
        const size_t length = std::strlen(stmt.text);
        std::memcpy(run.work, stmt.text, length + 1);
        intptr_t hook_code = 0;
        if (run.on_assign(run.context, run.work, length, run.temporary_variables, &hook_code, run.assign_data) != 0)
            return 0;
        if (hook_code != 0) {
            run.inner = hook_code;
            return code::assignment_failed;
        }
    }
    if (stmt.detail.compiled != nullptr && assign_compiled(run.context, *stmt.detail.compiled, stmt.text)) {
        run.inner = 0;
        return 0;
    }
    intptr_t result = assign(run.context, stmt.text, run.temporary_variables, nullptr, nullptr, nullptr);
    run.inner = result;
    return result != 0 ? code::assignment_failed : 0;
}

intptr_t execute_user_statement(Quill_run& run, const Quill_stmt& stmt) {
    const UserCall& call = *stmt.detail.user;
    if (call.handler == nullptr) return code::unknown_statement;
    // A fresh copy every time: handlers may cut their arguments up in place.
    std::memcpy(run.work, stmt.text, call.length + 1);
    return call.handler(run.context, run.work, call.length, call.handler_data);
}

// Runs one statement as a record (the host already polled): its code, and
// *next where execution goes on; a failure is the statement's at *failed.
[[gnu::always_inline]] inline intptr_t execute_record(Quill_run& run, intptr_t index, intptr_t* next,
                                                      intptr_t* failed) {
    const Quill_stmt& stmt = run.stmts[index];
    *next = index + 1;
    *failed = index;
    switch (stmt.kind) {
    case STMT_ASSIGN: return execute_assignment(run, stmt);
    case STMT_USER: return execute_user_statement(run, stmt);
    case STMT_IF: {
        double value;
        if (checked_evaluation(run, stmt.text, stmt.detail.compiled, &value) != 0) return code::if_expression;
        if (value == 0.0) *next = stmt.target;
        return 0;
    }
    case STMT_ELSE: *next = stmt.target; return 0;
    case STMT_ENDIF: return 0;
    case STMT_FOR: return execute_for(run, stmt, next);
    case STMT_LOOP_HEAD: return execute_loop_head(run, stmt, next);
    case STMT_NEXT: return execute_next(run, stmt, next, failed);
    case STMT_CONTINUE: return execute_continue(run, stmt, next);
    case STMT_BREAK: return execute_break(run, stmt, next);
    case STMT_GOTO: *next = stmt.target; return 0;
    case STMT_GOSUB: return execute_gosub(run, stmt, next);
    case STMT_ON_GOTO:
    case STMT_ON_GOSUB: return execute_on(run, stmt, next);
    case STMT_RETURN: return execute_return(run, stmt, next);
    case STMT_END: return execute_end(run, stmt, next);
    case STMT_READ: return quick_read(run, stmt) ? 0 : execute_read(run, stmt);
    case STMT_RESTORE: run.data_pointer = stmt.target; return 0;
    case STMT_SKIP: return execute_skip(run, stmt);
    case STMT_DIM: return execute_dim(run, stmt);
    default: return 0;
    }
}

// Runs the prepared program: in its stream where the stream holds the
// statements, as records elsewhere. On failure *failed is the failing record.
intptr_t execute(Quill_run& run, intptr_t* failed) {
    intptr_t index = 0;
    // Fixed for the whole run; kept here so that no statement reloads them.
    const intptr_t count = run.stmt_count;
    const Quill_stmt* const stmts = run.stmts;
    const Quill_run_callback poll = run.on_poll;
    Quill_context* const context = run.context;
    void* const host_data = run.host_data;
    Stream* const stream = run.stream;
    bool polled = false;  // the stream has polled for the statement it handed over
    while (index < count) {
        if (stream != nullptr && stream_may_take(*stream, index) && stream_takes(run, *stream, index)) {
            StreamExit exit{};
            const StreamEnd end = run_stream(run, *stream, index, exit);
            if (end == StreamEnd::finished) return 0;
            if (end == StreamEnd::failed) {
                *failed = exit.statement;
                return exit.result;
            }
            index = exit.statement;
            polled = exit.polled;
        }
        if (stmts[index].kind <= STMT_DATA) {
            ++index;
            continue;
        }
        // Loops and jumps run as long as the program says; this call before
        // every statement is how a host stops them, so nothing is capped here.
        if (poll != nullptr && !polled) {
            const intptr_t result = poll(context, host_data);
            if (result != 0) {
                *failed = index;
                return result;
            }
        }
        polled = false;
        intptr_t next;
        const intptr_t result = execute_record(run, index, &next, failed);
        if (result != 0) return result;
        index = next;
    }
    return 0;
}

}  // namespace

namespace {

void* take_for_compiled(void* run, size_t size) { return take_memory(*static_cast<Quill_run*>(run), size); }

// Compiled forms live in the run's memory, released with it.
bool compile_into_run(Quill_run& run, const char* text, bool assignment, CompiledExpression** out) {
    const CompileMemory memory{take_for_compiled, &run};
    CompileResult result =
        assignment ? compile_assignment(text, out, memory) : compile_expression(text, out, memory);
    return result != CompileResult::out_of_memory;
}

// The line of the data statement that holds an item: the last one whose
// first item is at or before it (items are gathered in program order). Only
// asked when memory has run out.
intptr_t line_of_item(const Quill_run& run, intptr_t item) {
    intptr_t line = -1;
    for (intptr_t i = 0; i < run.stmt_count; ++i) {
        const Quill_stmt& stmt = run.stmts[i];
        if (stmt.kind != STMT_DATA) continue;
        if (stmt.target > item) break;
        line = stmt.line;
    }
    return line;
}

}  // namespace

intptr_t compile_statement(Quill_run& run, Quill_stmt& stmt) {
    bool compiled = true;
    switch (stmt.kind) {
    case STMT_ASSIGN:
        compiled = compile_into_run(run, stmt.text, true, &stmt.detail.compiled);
        break;
    case STMT_FOR:
        // The initial assignment of a loop variable that is a scalar: the
        // for needs the entry written, which only such a form can name.
        compiled = compile_into_run(run, stmt.text, true, &stmt.detail.compiled);
        if (stmt.detail.compiled != nullptr && !assigns_scalar(*stmt.detail.compiled)) stmt.detail.compiled = nullptr;
        break;
    case STMT_LOOP_HEAD: {
        LoopState& loop = *stmt.detail.loop;
        compiled = compile_into_run(run, stmt.text, false, &loop.limit_compiled) &&
                   (loop.step_text == nullptr || compile_into_run(run, loop.step_text, false, &loop.step_compiled));
        break;
    }
    case STMT_ON_GOTO:
    case STMT_ON_GOSUB:
        compiled = compile_into_run(run, stmt.text, false, &stmt.detail.on->compiled);
        break;
    case STMT_IF:
    case STMT_RETURN:
    case STMT_END:
    case STMT_BREAK:
    case STMT_CONTINUE:
    case STMT_SKIP:
        if (stmt.text != nullptr) compiled = compile_into_run(run, stmt.text, false, &stmt.detail.compiled);
        break;
    default:
        break;
    }
    return compiled ? 0 : code::out_of_memory;
}

intptr_t compile_data_items(Quill_run& run) {
    // Without restore or skip the pointer only moves forward: each item is
    // read at most once, and reading its text costs less than compiling it.
    if (!run.moves_data_pointer) return 0;
    for (intptr_t item = 0; item < run.data_count; ++item) {
        DataItem& data = run.data_items[item];
        if (!compile_into_run(run, data.text, false, &data.compiled)) {
            run.line = line_of_item(run, item);
            return code::out_of_memory;
        }
        if (data.compiled != nullptr && constant_of(*data.compiled, &data.constant, &data.constant_depth))
            data.text_length = compiled_text_length(*data.compiled);
    }
    return 0;
}

intptr_t evaluate_as_text(Quill_run& run, const char* text, double* value) {
    intptr_t result = evaluate_text(run.context, text);
    run.inner = result;
    *value = run.context->result;
    return result;
}

}  // namespace quill::basic

using namespace quill;
using namespace quill::basic;

intptr_t QUILL_CALL Quill_BASIC(Quill_context* context, Quill_program* program) {
    program->error_line = -1;
    Quill_run run;
    std::memset(&run, 0, sizeof run);

    if (program->source == nullptr || program->source[program->source_length] != 0) return code::source_length;
    if (program->if_stack_size < 1) return code::if_stack_size;
    if (program->for_stack_size < 1) return code::for_stack_size;
    if (program->gosub_stack_size < 1) return code::gosub_stack_size;
    if (program->statements != nullptr && program->statement_count > 0 && program->check_statement_names != 0) {
        intptr_t result = check_statement_table(*program);
        if (result != 0) return result;
    }

    run.context = context;
    run.source = program->source;
    plan_memory(run, program->source_length);
    run.if_stack_size = program->if_stack_size;
    run.for_stack_size = program->for_stack_size;
    run.gosub_stack_size = program->gosub_stack_size;
    run.temporary_variables = program->temporary_variables;
    run.comment_colon_ends = program->comment_colon_ends != 0;
    run.comment_quotes_protect = program->comment_quotes_protect != 0;
    run.check_duplicate_labels = program->check_duplicate_labels != 0;
    run.bare_user_statements = program->bare_user_statements != 0;
    run.strip_expression_spaces = program->strip_expression_spaces != 0;
    run.on_poll = program->on_poll;
    run.host_data = program->host_data;
    run.on_assign = program->on_assign;
    run.assign_data = program->assign_data;
    run.statements = program->statements;
    run.statement_count = program->statement_count;
    program->error_inner = 0;

    // Both sizes are at least 1 and fit intptr_t, so their sum fits uintptr_t.
    // The stacks are as large as the host's record asks, like an array: -100
    // when the heap refuses, and no work per slot.
    size_t stack_slots = static_cast<size_t>(run.if_stack_size) + static_cast<size_t>(run.for_stack_size);
    run.if_stack = allocate_array<intptr_t>(stack_slots);
    if (run.if_stack == nullptr) return code::out_of_memory;
    run.for_stack = run.if_stack + run.if_stack_size;

    intptr_t result = prepare_program(run);
    if (result == 0) result = resolve_references(run);
    if (result != 0) {
        program->error_line = run.line;
        release_run(run);
        return result;
    }

    if (program->apply_random_seed != 0) seed_random(program->random_seed);

    if (program->on_start != nullptr) {
        result = program->on_start(context, program->host_data);
        if (result != 0) {
            release_run(run);
            return result;
        }
    }

    run.gosub_stack = allocate_array<intptr_t>(static_cast<size_t>(run.gosub_stack_size));
    if (run.gosub_stack == nullptr) {
        release_run(run);
        return code::out_of_memory;
    }
    run.gosub_top = -1;
    run.data_pointer = 0;
    if (build_stream(run) != 0) {
        release_run(run);
        return code::out_of_memory;
    }

    intptr_t failed = UNSET;
    result = execute(run, &failed);
    intptr_t failed_line = failed == UNSET ? -1 : run.stmts[failed].line;
    bool open_subroutines = run.gosub_top >= 0;
    release_run(run);

    if (result != 0) {
        program->error_inner = run.inner;
        program->error_line = failed_line;
        return result;
    }
    program->error_line = -1;
    if (program->end_in_subroutine_ok == 0 && open_subroutines) return code::gosub_not_returned;
    if (program->on_end != nullptr) return program->on_end(context, program->host_data);
    return 0;
}

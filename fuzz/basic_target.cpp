// basic_target.cpp - fuzzes Quill_BASIC on arbitrary program text.
//
// The host behind it has a statement table whose handlers use the library
// the way real hosts do: print (items cut with Quill_search_char, strings
// copied with Quill_stringcopy, values through Quill_n), args
// (Quill_getargs), let (Quill_get_paramname and a write through values), sub
// (Quill_substitution), newvar and del (Quill_new_param, Quill_delete_param),
// fail (returns its argument as the code), and run, which runs its quoted
// argument as a nested program on the same context. on_poll stops every run
// after a bounded number of statements.
//
// Each program that runs to its end without an injected allocation failure
// runs again on a fresh context statement by statement, without the
// instruction stream, and then through the stream without a poll (it
// ended, so it ends again): all three must leave the host the same codes
// and line, make the same host calls in the same order (polls, prints,
// handler codes; the unpolled run without the polls) and leave the same
// table and context.
//
// Options: bytes 0 and 1 the nine flags and the callbacks, byte 2 the stack
// sizes, byte 3 the statement budget, byte 4 one allocation that fails, byte
// 5 the context flags, byte 6 the random seed.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "basic/stream.h"
#include "fuzz_support.h"
#include "memory.h"
#include "random.h"
#include "table_check.h"

namespace quill_fuzz {
namespace {

constexpr const char* target = "basic";
constexpr int max_nested_runs = 3;

struct Host {
    Quill_program* program;   // the outer record; nested runs copy its settings
    long polls_left;
    int depth = 0;
    int starts = 0;
    int ends = 0;
    bool start_fails = false;
    bool end_fails = false;
    bool deleted = false;          // a handler removed names
    intptr_t handler_code = 0;     // the last nonzero code a handler returned
    std::string log;               // the polls, what print evaluated and the handlers' codes, in order
};

intptr_t handler_result(Host* host, intptr_t code) {
    if (code != 0) host->handler_code = code;
    host->log += ' ' + std::to_string(code);
    return code;
}

intptr_t QUILL_CALL on_start(Quill_context*, void* data) {
    auto* host = static_cast<Host*>(data);
    ++host->starts;
    return host->start_fails ? -901 : 0;
}

intptr_t QUILL_CALL on_poll(Quill_context*, void* data) {
    auto* host = static_cast<Host*>(data);
    host->log += " p";
    return --host->polls_left < 0 ? -900 : 0;
}

intptr_t QUILL_CALL on_end(Quill_context*, void* data) {
    auto* host = static_cast<Host*>(data);
    ++host->ends;
    return host->end_fails ? -902 : 0;
}

// Accepts assignments whose text starts with "hook", refuses those that
// start with "refuse", and leaves every other one to the library.
intptr_t QUILL_CALL on_assign(Quill_context*, char* text, uintptr_t length, intptr_t, intptr_t* out_code, void*) {
    require(std::strlen(text) == length, target, "assignment hook text not of its length");
    *out_code = std::strncmp(text, "refuse", 6) == 0 ? -903 : 0;
    return std::strncmp(text, "hook", 4) == 0 ? 1 : 0;
}

void check_arguments(const char* args, uintptr_t length) {
    require(std::strlen(args) == length, target, "handler arguments not of their length");
}

intptr_t QUILL_CALL print_statement(Quill_context* context, char* args, uintptr_t length, void* data) {
    check_arguments(args, length);
    char* item = args;
    while (*item != 0) {
        char* end = Quill_search_char(item, ",");
        require(end >= item && end <= args + length, target, "Quill_search_char left the arguments");
        char copy[16];
        char* stop = Quill_stringcopy(copy, item, sizeof copy);
        if (*stop != '"') {
            intptr_t code = Quill_n(context, item, end - item);
            if (code != 0) return handler_result(static_cast<Host*>(data), code);
            uint64_t bits;
            std::memcpy(&bits, &context->result, sizeof bits);
            static_cast<Host*>(data)->log += ' ' + std::to_string(bits);
        }
        item = *end == 0 ? end : end + 1;
    }
    return 0;
}

intptr_t QUILL_CALL args_statement(Quill_context* context, char* args, uintptr_t length, void* data) {
    check_arguments(args, length);
    double values[3];
    char* p = args;
    return handler_result(static_cast<Host*>(data), Quill_getargs(context, &p, values, 3));
}

// let <variable reference>, <expression>
intptr_t QUILL_CALL let_statement(Quill_context* context, char* args, uintptr_t length, void* data) {
    check_arguments(args, length);
    auto* host = static_cast<Host*>(data);
    Quill_varinfo info;
    intptr_t index1 = 0, index2 = 0;
    char* p = args;
    intptr_t code = Quill_get_paramname(context, &p, &info, &index1, &index2);
    if (code != 0) return handler_result(host, code);
    if (*p != ',') return handler_result(host, -8);
    ++p;
    double value;
    code = Quill_getargs(context, &p, &value, 1);
    if (code != 0) return handler_result(host, code);
    // For a one-dimensional array the second index comes back as 1 and does not count.
    const intptr_t position = info.var_kind == 0 ? 0 : index1 + (info.var_kind == 2 ? info.dim1 * index2 : 0);
    info.values[position] = value;
    return 0;
}

intptr_t QUILL_CALL sub_statement(Quill_context* context, char* args, uintptr_t length, void* data) {
    check_arguments(args, length);
    auto* host = static_cast<Host*>(data);
    return handler_result(host, Quill_substitution(context, args, host->program->temporary_variables, nullptr,
                                                   nullptr, nullptr));
}

// newvar <name> [kind [dim1 [dim2]]]
intptr_t QUILL_CALL newvar_statement(Quill_context* context, char* args, uintptr_t length, void* data) {
    check_arguments(args, length);
    auto* host = static_cast<Host*>(data);
    Quill_varinfo info{};
    char* p = Quill_getword(args, info.name, sizeof info.name, nullptr);
    double numbers[3] = {0, 0, 0};
    if (*p == ',') ++p;
    if (Quill_getargs(context, &p, numbers, 3) != 0) return handler_result(host, -6);
    info.var_kind = static_cast<intptr_t>(std::fmod(numbers[0], 4));
    info.dim1 = static_cast<intptr_t>(std::fmod(numbers[1], 1e6));
    info.dim2 = static_cast<intptr_t>(std::fmod(numbers[2], 1e6));
    info.is_temp = host->program->temporary_variables;
    const intptr_t result = Quill_new_param(context, &info);
    require(result >= -1 && result <= 1, target, "Quill_new_param returned " + std::to_string(result));
    return 0;
}

intptr_t QUILL_CALL del_statement(Quill_context* context, char* args, uintptr_t length, void* data) {
    check_arguments(args, length);
    auto* host = static_cast<Host*>(data);
    char name[40];
    Quill_getword(args, name, sizeof name, nullptr);
    const intptr_t result = name[0] == '*' ? Quill_delete_tempparam(context) : Quill_delete_param(context, name);
    require(result >= -1 && result <= 1, target, "a deletion returned " + std::to_string(result));
    host->deleted = true;
    return 0;
}

intptr_t QUILL_CALL fail_statement(Quill_context* context, char* args, uintptr_t length, void* data) {
    check_arguments(args, length);
    double value = 0;
    char* p = args;
    intptr_t code = Quill_getargs(context, &p, &value, 1);
    if (code == 0) code = value < -1e6 || !(value < 0) ? -1 : static_cast<intptr_t>(value);
    return handler_result(static_cast<Host*>(data), code);
}

intptr_t QUILL_CALL run_statement(Quill_context* context, char* args, uintptr_t length, void* data) {
    check_arguments(args, length);
    auto* host = static_cast<Host*>(data);
    if (host->depth >= max_nested_runs) return 0;
    char source[256];
    Quill_stringcopy(source, args, sizeof source);
    Quill_program nested = *host->program;
    nested.source = source;
    nested.source_length = std::strlen(source);
    nested.on_start = nullptr;
    nested.on_end = nullptr;
    ++host->depth;
    const intptr_t code = Quill_BASIC(context, &nested);
    --host->depth;
    require(code <= 0, target, "a nested run returned a positive code");
    return handler_result(host, code);
}

Quill_user_statement statement_table[] = {
    {"print", 5, print_statement, nullptr},   {"args", 4, args_statement, nullptr},
    {"let", 3, let_statement, nullptr},       {"sub", 3, sub_statement, nullptr},
    {"newvar", 6, newvar_statement, nullptr}, {"del", 3, del_statement, nullptr},
    {"fail", 4, fail_statement, nullptr},     {"run", 3, run_statement, nullptr},
    {"\x82\xa0z", 3, print_statement, nullptr}, {"nohandler", 9, nullptr, nullptr},
};

// Blocks a context owns: one array per non-empty bucket and one per array entry.
long owned_blocks(const Quill_context& context) {
    long blocks = 0;
    for (const Quill_bucket& bucket : context.buckets) {
        if (bucket.entries != nullptr) ++blocks;
        for (intptr_t i = 0; i < bucket.count; ++i)
            if (bucket.entries[i].attr & (ATTR_ARRAY1 | ATTR_ARRAY2)) ++blocks;
    }
    return blocks;
}

intptr_t count_lines(const char* text, size_t length) {
    intptr_t lines = 1;
    for (size_t k = 0; k < length; ++k) lines += text[k] == '\n';
    return lines;
}

// The program record and host for the input, as every run of it has them.
void set_up(Input& input, Quill_program& program, Host& host) {
    const unsigned flags = input.option(0) | (input.option(1) << 8);
    host.polls_left = 32 + 8L * input.option(3);
    program.source = input.text();
    program.source_length = input.length();
    program.random_seed = input.option(6);
    const uint8_t stacks = input.option(2);
    program.if_stack_size = 1 + (stacks & 7);
    program.for_stack_size = 1 + ((stacks >> 3) & 7);
    program.gosub_stack_size = 1 + (stacks >> 6) * 5;
    intptr_t* const flag_fields[] = {
        &program.temporary_variables,   &program.end_in_subroutine_ok,   &program.comment_colon_ends,
        &program.comment_quotes_protect, &program.check_duplicate_labels, &program.bare_user_statements,
        &program.check_statement_names, &program.strip_expression_spaces, &program.apply_random_seed,
    };
    for (size_t k = 0; k < std::size(flag_fields); ++k) *flag_fields[k] = (flags >> k) & 1;
    if (flags & (1u << 9)) {
        program.on_assign = on_assign;
    }
    if ((flags & (1u << 10)) == 0) {
        for (Quill_user_statement& statement : statement_table) statement.handler_data = &host;
        program.statements = statement_table;
        program.statement_count = static_cast<intptr_t>(std::size(statement_table));
    }
    host.start_fails = (flags & (1u << 11)) != 0;
    host.end_fails = (flags & (1u << 12)) != 0;
    program.on_start = on_start;
    program.on_poll = on_poll;
    program.on_end = on_end;
    program.host_data = &host;
    program.error_inner = 0;
}

// What a run leaves the host.
struct Observed {
    intptr_t code, line, inner, handler_code;
    std::string log;
    std::vector<quill_test::EntryRecord> table;
    uint64_t result;
    intptr_t paren_depth;

    bool operator==(const Observed& other) const {
        return code == other.code && line == other.line && inner == other.inner &&
               handler_code == other.handler_code && log == other.log && table == other.table &&
               result == other.result && paren_depth == other.paren_depth;
    }
};

Observed run_again(Input& input, bool stream, bool poll) {
    Context context(target);
    apply_context_options(context.get(), input.option(5));
    Quill_program program{};
    Host host{&program, 0, 0, 0, 0, false, false, false, 0, {}};
    set_up(input, program, host);
    if (!poll) program.on_poll = nullptr;
    quill::seed_random(input.option(6));
    quill::basic::set_stream_enabled(stream);
    const intptr_t code = Quill_BASIC(context.get(), &program);
    quill::basic::set_stream_enabled(true);
    quill::testing::release_thread_cache();
    uint64_t result;
    std::memcpy(&result, &context->result, sizeof result);
    return {code,      program.error_line,  program.error_inner, host.handler_code, host.log,
            quill_test::TableRecord(*context.get()).comparable(), result, context->paren_depth};
}

}  // namespace

int basic(const uint8_t* data, size_t size) {
    Input input(data, size);
    Run run(target);
    Context context(target);
    apply_context_options(context.get(), input.option(5));
    require(quill::testing::live_allocations() == owned_blocks(*context.get()), target, "blocks before the run");

    Quill_program program{};
    Host host{&program, 0, 0, 0, 0, false, false, false, 0, {}};
    set_up(input, program, host);
    quill::seed_random(input.option(6));

    const quill_test::TableRecord before(*context.get());
    if (input.option(4) != 0) quill::testing::fail_allocation_at(input.option(4));
    const intptr_t code = Quill_BASIC(context.get(), &program);
    quill::testing::fail_allocation_at(0);

    require(code <= 0, target, "Quill_BASIC returned a positive code " + std::to_string(code));
    require(program.source == input.text() && program.source_length == input.length(), target,
            "Quill_BASIC changed the program record");
    const intptr_t lines = count_lines(input.text(), input.length());
    require(program.error_line == -1 || (program.error_line >= 1 && program.error_line <= lines), target,
            "error_line " + std::to_string(program.error_line) + " outside the program's lines");
    if (code == 0) require(program.error_line == -1, target, "error_line set after success");
    if (code != host.handler_code) {
        const bool wrapper = code <= -200 && code >= -212;
        if (wrapper)
            require(program.error_inner < 0, target, "wrapper code without its inner code");
        else
            require(program.error_inner == 0, target,
                    "code " + std::to_string(code) + " with inner code " + std::to_string(program.error_inner));
    }
    require(host.starts <= 1 && host.ends <= host.starts, target, "on_start or on_end called out of turn");
    if (code != 0 && code != -902) require(host.ends == 0, target, "on_end called after a failed run");

    // Everything the run built is gone: only the table's own blocks remain. Texts the
    // host statements' argument reads compiled belong to the thread, not to the run.
    context.check_table("after the run");
    quill::testing::release_thread_cache();
    require(quill::testing::live_allocations() == owned_blocks(*context.get()), target,
            "the run left blocks behind (" + std::to_string(quill::testing::live_allocations()) + " live, " +
                std::to_string(owned_blocks(*context.get())) + " owned by the table)");

    // Names the run created carry the temporary mark when asked; older ones keep theirs.
    const quill_test::TableRecord after(*context.get());
    if (program.temporary_variables != 0 && !host.deleted) {
        for (const quill_test::EntryRecord& entry : after.entries) {
            const quill_test::EntryRecord* old = before.find(entry.name);
            if (old != nullptr)
                require(old->attr == entry.attr, target, entry.name + " changed its attributes");
            else
                require((entry.attr & ATTR_TEMP) != 0, target, entry.name + " created without the temporary mark");
        }
    }

    if (input.option(4) == 0) {
        Observed stream{code,      program.error_line,  program.error_inner, host.handler_code, host.log,
                        after.comparable(), 0, context->paren_depth};
        std::memcpy(&stream.result, &context->result, sizeof stream.result);
        const Observed records = run_again(input, false, true);
        require(stream == records, target, "the stream and the records left the host different things");
        if (code != -900) {
            // The same host calls in the same order, but for the polls.
            Observed unpolled = run_again(input, true, false);
            Observed records_unpolled = records;
            std::string& log = records_unpolled.log;
            for (size_t at = log.find(" p"); at != std::string::npos; at = log.find(" p", at)) log.erase(at, 2);
            require(unpolled == records_unpolled, target, "the stream without a poll differs from the records");
        }
    }
    return 0;
}

}  // namespace quill_fuzz

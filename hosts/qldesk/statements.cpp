// statements.cpp - qldesk's own statements, the statement table, "tick" and
// the run callbacks.
//
// All of them run on the run thread. sleep, pause and externalcode watch the
// run session's stop flag that the GUI thread sets; nothing else is shared.

#include "statements.h"

#include <QString>

#include <cctype>
#include <cstring>
#include <new>

#include "cp932.h"
#include "desk.h"
#include "editlib.h"
#include "event.h"
#include "load_source.h"
#include "msglib.h"
#include "tick.h"
#include "truncation.h"

namespace qldesk {
namespace {

using quill::truncate_to_int64;

// Short local names for the library's result codes.
constexpr intptr_t syntax_error = QUILL_SYNTAX_ERROR;
constexpr intptr_t variable_failed = QUILL_VARIABLE_FAILURE;
constexpr intptr_t bad_variable_name = QUILL_BAD_VARIABLE_NAME;
constexpr intptr_t out_of_memory = QUILL_OUT_OF_MEMORY;

// Shown when pause's argument edits to no text at all.
const char* const default_pause_text = "OK で続行、キャンセルまたは × で中断";

// The result variables of externalcode, in the order they are made.
const char* const result_variables[] = {"extbas_retcode", "extbas_lineno", "extbas_scret"};

// The six bytes that isspace accepts in the C locale, tested directly so the current locale plays
// no part.
bool is_whitespace(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
           byte == '\r';
}

// Callback of text_edit for pause. Line-end pieces are dropped, the others are chained onto the
// buffer, and a failed chain ends the edit with out_of_memory.
intptr_t pause_piece(const char* piece, size_t length, int kind,
                                edit_buffer* buffer) {
    if (kind == edit_piece_line_end) return 0;
    return editlib_chain(buffer, piece, length) ? 0 : out_of_memory;
}

// Creates the three result variables anew and stores the nested run's
// outcome in them.
intptr_t store_nested_result(Quill_context* context, intptr_t temporary, intptr_t code,
                             const Quill_program& nested) {
    // Deleting and recreating each variable makes it a plain variable whose temporary flag follows
    // the outer program's temporary_variables.
    for (const char* name : result_variables) {
        Quill_varinfo info{};
        if (Quill_search_param(context, name, &info) == 1) Quill_delete_param(context, name);
        info = Quill_varinfo{};
        std::strcpy(info.name, name);
        info.var_kind = 0;
        info.is_temp = temporary ? 1 : 0;
        Quill_new_param(context, &info);
    }
    // error_line passes through uintptr_t, so with 64-bit pointers a line of -1 stores
    // 18446744073709551615 as a double.
    const double values[] = {static_cast<double>(code),
                             static_cast<double>(static_cast<uintptr_t>(nested.error_line)),
                             static_cast<double>(nested.error_inner)};
    for (size_t index = 0; index < std::size(result_variables); ++index) {
        Quill_varinfo info{};
        // A failed lookup returns at once; variables already filled keep their values.
        if (Quill_search_param(context, result_variables[index], &info) != 1)
            return variable_failed;
        *info.values = values[index];
    }
    return 0;
}

}  // namespace

intptr_t QUILL_CALL sleep_statement(Quill_context* context, char* args, uintptr_t,
                                    void* handler_data) {
    auto* stop_event = static_cast<quill::platform::Event*>(handler_data);
    context->expr_text = args;
    // The argument is an expression evaluated in the caller's context. Its failure code is
    // returned unchanged.
    intptr_t code = Quill(context);
    if (code != 0) return code;
    // Taken modulo 2^32 as an unsigned count, so -1 waits without time-out.
    auto milliseconds = static_cast<uint32_t>(truncate_to_int64(context->result));
    // The event's wait reports true when the stop event was set before the time ran out; the
    // statement then ends the run with stop_requested.
    return stop_event->wait(milliseconds) ? stop_requested : 0;
}

intptr_t QUILL_CALL delete_statement(Quill_context* context, char* args, uintptr_t,
                                     void*) {
    const char* position = args;
    // Names are separated by commas, and whitespace is skipped anywhere in them, so "a b" deletes
    // "ab". An empty argument deletes nothing and succeeds.
    while (*position != '\0') {
        char name[QUILL_NAME_MAX + 1];
        size_t length = 0;
        for (; *position != '\0' && *position != ','; ++position) {
            if (is_whitespace(*position)) continue;
            // Tested before the store, so name keeps its last byte for the terminator.
            if (length == QUILL_NAME_MAX) return bad_variable_name;
            name[length++] = *position;
        }
        if (*position == ',') ++position;
        if (length == 0) continue;  // a run of separators counts as one
        name[length] = '\0';
        intptr_t result = Quill_delete_param(context, name);
        // Quill_delete_param gives -1 for a name it rejects and 0 for a failure that is reported
        // here as out of memory. Names before the failing one stay deleted.
        if (result == -1) return bad_variable_name;
        if (result == 0) return out_of_memory;
    }
    return 0;
}

intptr_t QUILL_CALL pause_statement(Quill_context* context, char* args, uintptr_t,
                                    void* handler_data) {
    edit_buffer buffer{};
    // The buffer is freed on every path out of this function.
    intptr_t code = text_edit(context, args, pause_piece, &buffer);
    if (code != 0) {
        editlib_free(&buffer);
        return code;
    }
    QString text;
    if (buffer.text != nullptr && buffer.length > 0) {
        buffer.text[buffer.length] = '\0';
        // The edited text is cp932; the message box takes UTF-8 through QString.
        text = QString::fromStdString(
            quill::platform::cp932_to_utf8(std::string_view(buffer.text, buffer.length)));
    } else {
        text = QString::fromUtf8(default_pause_text);
    }
    editlib_free(&buffer);

    auto* desk = static_cast<Desk*>(handler_data);
    // A false answer from ask_pause ends the program with stop_requested.
    return desk->ask_pause(text) ? 0 : stop_requested;
}

intptr_t QUILL_CALL externalcode_statement(Quill_context* context, char* args, uintptr_t,
                                           void* handler_data) {
    auto* desk = static_cast<Desk*>(handler_data);
    host_state* state = &desk->state();
    // Tested before the guard exists, so a refused call never counts as a level.
    if (state->nest_depth >= externalcode_depth_limit) return externalcode_too_deep;

    // One more level for the whole of the nested run, whatever its outcome.
    struct DepthGuard {
        int64_t& depth;
        explicit DepthGuard(int64_t& value) : depth(value) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(state->nest_depth);

    // The nested run copies the outer settings but has no start or end callbacks, keeps the
    // current random sequence and skips the statement-name check.
    Quill_program nested = state->program;
    nested.on_start = nullptr;
    nested.on_end = nullptr;
    nested.check_statement_names = 0;
    nested.apply_random_seed = 0;

    char file_name[261];
    // The returned pointer must rest on the closing quote. An unquoted or empty name fails before
    // any file is read.
    const char* behind = Quill_stringcopy(file_name, args, sizeof file_name);
    if (*behind != '"' || file_name[0] == '\0') return externalcode_file_failed;

    auto source = quill::host::load_source(file_name);
    if (!source) return externalcode_file_failed;

    // Tested after loading, so a missing file reports externalcode_file_failed even when other
    // text follows the quote.
    for (const char* rest = behind + 1; *rest != '\0'; ++rest)
        if (!is_whitespace(*rest)) return syntax_error;

    nested.source = source->text.get();
    nested.source_length = source->length;
    intptr_t code = Quill_BASIC(context, &nested);
    // The source is released as soon as the nested run returns.
    source.reset();

    // The outcome is stored whatever the nested code was, and the statement then succeeds, so the
    // outer program reads extbas_retcode to learn of a failure.
    intptr_t stored = store_nested_result(context, state->program.temporary_variables, code,
                                          nested);
    if (stored != 0) return stored;

    // A stop request that ended the nested program was meant for it: the
    // outer program goes on and can still be stopped. A desk that goes stops
    // the whole run for good, and that stop is never taken back.
    if (code == stop_requested && desk->session().take_back_stop()) desk->rearm_stop_button();
    return 0;
}

// table must hold statement_count entries. Each handler gets the data it casts to: the stop event,
// the desk, the program, the console pair or the file set.
void fill_statement_table(Desk& desk, Quill_user_statement* table) {
    void* stop_event = &desk.stop_event();
    void* program = &desk.state().program;
    void* console = &desk.console();
    void* files = &desk.files();
    const Quill_user_statement entries[statement_count] = {
        {"sleep", 0, sleep_statement, stop_event},
        {"delete", 0, delete_statement, nullptr},
        {"pause", 0, pause_statement, &desk},
        {"externalcode", 0, externalcode_statement, &desk},
        {"cls", 0, usr_cls, console},
        {"locate", 0, usr_locate, console},
        {"print", 0, usr_print, console},
        {"color", 0, usr_color, console},
        {"input", 0, usr_input, console},
        {"sinput", 0, usr_sinput, console},
        {"inkey", 0, usr_inkey, console},
        {"eval", 0, usr_eval, program},
        {"quill", 0, usr_quill, program},
        {"setstr", 0, usr_setstr, program},
        {"open", 0, usr_open, files},
        {"read", 0, usr_read, files},
        {"write", 0, usr_write, files},
        {"fprint", 0, usr_fprint, files},
        {"close", 0, usr_close, files},
        {"gcls", 0, usr_gcls, nullptr},
        {"line", 0, usr_line, nullptr},
        {"rect", 0, usr_rect, nullptr},
        {"fillrect", 0, usr_fillrect, nullptr},
        {"circle", 0, usr_circle, nullptr},
        {"fillcircle", 0, usr_fillcircle, nullptr},
        {"pie", 0, usr_pie, nullptr},
        {"fillpie", 0, usr_fillpie, nullptr},
        {"fill", 0, usr_fill, nullptr},
        {"textout", 0, usr_textout, nullptr},
        {"pset", 0, usr_pset, nullptr},
        {"error", 0, usr_error, console},
    };
    for (int index = 0; index < statement_count; ++index) {
        table[index] = entries[index];
        // Lengths come from the names themselves, so an entry can be renamed without counting.
        table[index].name_length = static_cast<intptr_t>(std::strlen(entries[index].name));
    }
}

double QUILL_CALL tick(double*, intptr_t, intptr_t* error_word, intptr_t) {
    *error_word = 0;
    return static_cast<double>(quill::platform::tick_count());
}

}  // namespace qldesk

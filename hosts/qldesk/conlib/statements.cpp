// statements.cpp - the ten console statements: cls, locate, print, color,
// input, sinput and inkey work on the console pair; eval, quill and setstr
// work on text held in arrays and get qldesk's program record.
//
// Every handler reads its whole argument text before it writes to the screen
// or stores a value, so a bad argument leaves both as they were (a variable
// that a target names may have been created by then, with the value 0).

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "arguments.h"
#include "conlib.h"
#include "console.h"
#include "line_editor.h"
#include "print_items.h"
#include "quoted_text.h"

using namespace conlib;

namespace {

constexpr size_t line_limit = 255;    // bytes that one input line may hold
constexpr int quill_nest_limit = 16;  // nested quill runs inside one another
constexpr const char* redo_message = "?Redo from start\n";

console_handles& pair_of(void* handler_data) { return *static_cast<console_handles*>(handler_data); }

// True when every byte is a space; compared in blocks, since insspc hands
// over billions of them.
bool all_spaces(const char* bytes, size_t count) {
    static const std::string block(512, ' ');
    for (size_t done = 0; done < count; done += block.size())
        if (std::memcmp(bytes + done, block.data(), std::min(block.size(), count - done)) != 0)
            return false;
    return true;
}

size_t trailing_spaces(const char* bytes, size_t count) {
    size_t spaces = 0;
    while (spaces < count && bytes[count - 1 - spaces] == ' ') ++spaces;
    return spaces;
}

// Print items go to the screen in blocks, so that a long line takes the lock
// a few times rather than once per item; whatever was printed before a
// failing item is written all the same.
//
// A long run of spaces (insspc with a large count) ends as a far shorter one
// does: once the run has blanked every row of the screen and of the history,
// each further screen_width spaces only scroll in one more blank row and
// bring the cursor back to the same place. Such spaces are counted instead
// of written, and only the remainder is written, so that the time of a print
// does not grow with the count: the run thread reaches the stop test again.
class ScreenSink final : public quill::host::ByteSink {
public:
    explicit ScreenSink(conlib_output& output)
        : output_(output),
          blanking_run_(static_cast<size_t>(output.history.capacity() + 2 * screen_height + 2) *
                        screen_width) {}
    ~ScreenSink() {
        write_held_spaces();
        flush();
    }

    void write(const char* bytes, size_t count) override {
        if (all_spaces(bytes, count)) {
            if (spaces_in_run_ >= blanking_run_) {
                held_spaces_ += count;
                return;
            }
            spaces_in_run_ += count;
        } else {
            write_held_spaces();
            spaces_in_run_ = trailing_spaces(bytes, count);
        }
        keep(bytes, count);
    }

private:
    void keep(const char* bytes, size_t count) {
        if (used_ + count > sizeof buffer_) flush();
        if (count >= sizeof buffer_) {
            output_.write(std::string_view(bytes, count));
            return;
        }
        std::memcpy(buffer_ + used_, bytes, count);
        used_ += count;
    }

    void flush() {
        if (used_ == 0) return;
        output_.write(std::string_view(buffer_, used_));
        used_ = 0;
    }

    void write_held_spaces() {
        const std::string remainder(held_spaces_ % screen_width, ' ');
        held_spaces_ = 0;
        keep(remainder.data(), remainder.size());
    }

    conlib_output& output_;
    char buffer_[512];
    size_t used_ = 0;
    const size_t blanking_run_;
    size_t spaces_in_run_ = 0;
    size_t held_spaces_ = 0;
};

// The text of setstr, which must fit its array: a longer one (insspc with a
// large count) is only noted, never built.
class StringSink final : public quill::host::ByteSink {
public:
    explicit StringSink(size_t room) : room_(room) {}

    void write(const char* bytes, size_t count) override {
        if (too_long || count > room_ - text.size()) {
            too_long = true;
            return;
        }
        text.append(bytes, count);
    }

    std::string text;
    bool too_long = false;

private:
    size_t room_;
};

// An integer argument that must lie in [0, limit); an empty piece keeps
// the current value.
intptr_t read_bounded(Quill_context* context, const char* piece, int limit, intptr_t out_of_range,
                      int& value) {
    if (is_blank(piece)) return 0;
    double number = 0.0;
    intptr_t result = evaluate(context, piece, number);
    if (result != 0) return result;
    if (!(number > -1.0 && number < limit)) return out_of_range;
    value = static_cast<int>(number);
    return 0;
}

// Reads one line from the keys, echoing and editing it on the screen.
intptr_t read_line(console_handles& pair, LineEditor& editor) {
    conlib_output& output = *pair.output;
    {
        std::lock_guard lock(output.mutex);
        editor.begin(output.screen);
        editor.draw(output.screen);
    }
    output.announce(true);
    for (;;) {
        int key = 0;
        intptr_t result = pair.input->wait_key(key);
        if (result != 0) {
            // What was typed stays on the screen; the next output starts on
            // a line of its own.
            output.edit([&](Screen& screen) { editor.finish(screen); });
            return result;
        }
        bool done = editor.key(key);
        output.edit([&](Screen& screen) {
            editor.draw(screen);
            if (done) editor.finish(screen);
        });
        if (done) return 0;
    }
}

// A value stored into every target; a piece of the typed line left empty
// keeps its variable's value.
bool store_typed_values(Quill_context* context, std::string line,
                        const std::vector<double*>& targets) {
    if (is_blank(line.c_str())) return true;
    std::vector<char*> pieces = split_arguments(line.data());
    if (pieces.size() != targets.size()) return false;
    std::vector<double> values(pieces.size());
    std::vector<bool> given(pieces.size());
    for (size_t index = 0; index < pieces.size(); ++index) {
        given[index] = !is_blank(pieces[index]);
        if (given[index] && evaluate(context, pieces[index], values[index]) != 0) return false;
    }
    for (size_t index = 0; index < pieces.size(); ++index)
        if (given[index]) *targets[index] = values[index];
    return true;
}

// A target that is a name of its own is created when it does not exist;
// then every target is looked up once, after every creation, so that no
// pointer is kept across a change of the name table.
intptr_t prepare_targets(Quill_context* context, std::vector<char*>& pieces, intptr_t temporary,
                         std::vector<double*>& targets) {
    for (char* piece : pieces) {
        if (is_blank(piece)) return code::bad_variable_name;
        intptr_t result = create_if_missing(context, piece, temporary);
        if (result != 0) return result;
    }
    targets.assign(pieces.size(), nullptr);
    for (size_t index = 0; index < pieces.size(); ++index) {
        intptr_t result = find_target(context, pieces[index], targets[index]);
        if (result != 0) return result;
    }
    return 0;
}

// input and inkey reach the run's setting through the console record; eval,
// quill and setstr through the program record that they get.
intptr_t temporary_of(const console_handles& pair) {
    return pair.temporary_variables != nullptr ? *pair.temporary_variables : 0;
}

intptr_t optional_target(Quill_context* context, char* piece, intptr_t temporary, double value) {
    if (piece == nullptr) return 0;
    std::vector<char*> pieces{piece};
    std::vector<double*> targets;
    intptr_t result = prepare_targets(context, pieces, temporary, targets);
    if (result != 0) return result;
    *targets[0] = value;
    return 0;
}

// The items text ends with ";" for print_items, so that no line feed is
// added; an unclosed string is closed first so that the ";" is not text.
std::string without_line_end(const char* items) {
    std::string text(items);
    bool open_string = false;
    for (const char* position = items; *position != '\0';) {
        if (*position == '"') {
            const char* end = quill::host::find_string_end(position);
            if (*end == '\0') {
                open_string = true;
                break;
            }
            position = end + 1;
        } else if (*position == '\'') {
            position = quill::host::skip_character_constant(position);
        } else {
            position = quill::host::next_character(position);
        }
    }
    text += open_string ? "\";" : ";";
    return text;
}

thread_local int quill_depth = 0;

}  // namespace

extern "C" {

intptr_t QUILL_CALL usr_cls(Quill_context*, char* args, uintptr_t, void* handler_data) {
    if (!is_blank(args)) return code::syntax_error;
    // The history stays: what scrolled away earlier is still worth reading
    // after a program clears its screen. What cls clears is not added to it,
    // or a program that redraws with cls in a loop would fill it with copies.
    pair_of(handler_data).output->edit([](Screen& screen) { screen.clear(); });
    return 0;
}

intptr_t QUILL_CALL usr_locate(Quill_context* context, char* args, uintptr_t,
                               void* handler_data) {
    conlib_output& output = *pair_of(handler_data).output;
    std::vector<char*> pieces = split_arguments(args);
    if (pieces.size() > 2) return code::too_many_arguments;
    if (pieces.size() == 1 && is_blank(pieces[0])) return code::syntax_error;
    Position now = output.read([](const Screen& screen) { return screen.cursor(); });
    int column = now.column;
    int row = now.row;
    intptr_t result = read_bounded(context, pieces[0], screen_width, code::outside_screen, column);
    if (result == 0 && pieces.size() == 2)
        result = read_bounded(context, pieces[1], screen_height, code::outside_screen, row);
    if (result != 0) return result;
    output.edit([&](Screen& screen) { screen.locate(column, row); });
    return 0;
}

intptr_t QUILL_CALL usr_print(Quill_context* context, char* args, uintptr_t, void* handler_data) {
    ScreenSink sink(*pair_of(handler_data).output);
    return quill::host::print_items(context, args, sink);
}

intptr_t QUILL_CALL usr_color(Quill_context* context, char* args, uintptr_t, void* handler_data) {
    conlib_output& output = *pair_of(handler_data).output;
    std::vector<char*> pieces = split_arguments(args);
    if (pieces.size() > 2) return code::too_many_arguments;
    int foreground = default_foreground;
    int background = default_background;
    if (!(pieces.size() == 1 && is_blank(pieces[0]))) {
        output.read([&](const Screen& screen) {
            foreground = screen.foreground();
            background = screen.background();
            return 0;
        });
        intptr_t result = read_bounded(context, pieces[0], 16, code::bad_colour, foreground);
        if (result == 0 && pieces.size() == 2)
            result = read_bounded(context, pieces[1], 16, code::bad_colour, background);
        if (result != 0) return result;
    }
    output.edit([&](Screen& screen) { screen.set_colours(foreground, background); });
    return 0;
}

intptr_t QUILL_CALL usr_input(Quill_context* context, char* args, uintptr_t,
                              void* handler_data) {
    console_handles& pair = pair_of(handler_data);
    Prompt prompt;
    char* rest = args;
    intptr_t result = read_prompt(rest, prompt);
    if (result != 0) return result;
    if (is_blank(rest)) return code::syntax_error;
    std::vector<char*> pieces = split_arguments(rest);
    std::vector<double*> targets;
    result = prepare_targets(context, pieces, temporary_of(pair), targets);
    if (result != 0) return result;

    std::string shown = prompt.text;
    if (!prompt.given || prompt.with_semicolon) shown += "? ";
    for (;;) {
        pair.output->write(shown);
        LineEditor editor(line_limit);
        result = read_line(pair, editor);
        if (result != 0) return result;
        if (store_typed_values(context, editor.text(), targets)) return 0;
        pair.output->write(redo_message);
    }
}

intptr_t QUILL_CALL usr_sinput(Quill_context* context, char* args, uintptr_t,
                               void* handler_data) {
    console_handles& pair = pair_of(handler_data);
    Prompt prompt;
    char* rest = args;
    intptr_t result = read_prompt(rest, prompt);
    if (result != 0) return result;
    Quill_varinfo info{};
    result = find_text_array(context, rest, info);
    if (result != 0) return result;

    if (!prompt.text.empty()) pair.output->write(prompt.text);
    size_t room = static_cast<size_t>(info.dim1 - 1);
    LineEditor editor(room < line_limit ? room : line_limit);
    result = read_line(pair, editor);
    if (result != 0) return result;
    return store_text(info, editor.text());
}

intptr_t QUILL_CALL usr_inkey(Quill_context* context, char* args, uintptr_t,
                              void* handler_data) {
    console_handles& pair = pair_of(handler_data);
    std::vector<char*> pieces = split_arguments(args);
    if (pieces.size() > 1) return code::too_many_arguments;
    std::vector<double*> targets;
    intptr_t result = prepare_targets(context, pieces, temporary_of(pair), targets);
    if (result != 0) return result;
    // Keys reach the window only while it is shown.
    if (!pair.output->window_shown.load()) pair.output->announce(false);
    *targets[0] = pair.input->take_now();
    return 0;
}

intptr_t QUILL_CALL usr_eval(Quill_context* context, char* args, uintptr_t, void* handler_data) {
    const auto& program = *static_cast<const Quill_program*>(handler_data);
    std::vector<char*> pieces = split_arguments(args);
    if (pieces.size() < 2) return code::comma_missing;
    if (pieces.size() > 3) return code::too_many_arguments;
    Quill_varinfo info{};
    intptr_t result = find_text_array(context, pieces[1], info);
    if (result != 0) return result;
    std::string text = array_text(info);

    double value = 0.0;
    intptr_t outcome = evaluate(context, text.c_str(), value);
    char* code_target = pieces.size() == 3 ? pieces[2] : nullptr;
    if (outcome != 0) {
        if (code_target == nullptr) return outcome;
        return optional_target(context, code_target, program.temporary_variables, static_cast<double>(outcome));
    }
    result = optional_target(context, pieces[0], program.temporary_variables, value);
    if (result != 0) return result;
    return optional_target(context, code_target, program.temporary_variables, 0.0);
}

intptr_t QUILL_CALL usr_quill(Quill_context* context, char* args, uintptr_t, void* handler_data) {
    const auto& outer = *static_cast<const Quill_program*>(handler_data);
    std::vector<char*> pieces = split_arguments(args);
    if (pieces.size() > 3) return code::too_many_arguments;
    Quill_varinfo info{};
    intptr_t result = find_text_array(context, pieces[0], info);
    if (result != 0) return result;
    if (quill_depth >= quill_nest_limit) return code::nested_too_deeply;

    std::string text = array_text(info);
    // The nested program inherits the statements, the stop test and the
    // settings; starting, ending and seeding belong to the outer run.
    Quill_program nested = outer;
    nested.source = text.c_str();
    nested.source_length = text.size();
    nested.on_start = nullptr;
    nested.on_end = nullptr;
    nested.check_statement_names = 0;
    nested.apply_random_seed = 0;
    nested.error_line = -1;
    nested.error_inner = 0;
    ++quill_depth;
    intptr_t outcome = Quill_BASIC(context, &nested);
    --quill_depth;

    // A stop request is for the whole program, never swallowed.
    if (outcome == stop_requested) return outcome;
    char* code_target = pieces.size() >= 2 ? pieces[1] : nullptr;
    if (code_target == nullptr) return outcome;
    result = optional_target(context, code_target, outer.temporary_variables, static_cast<double>(outcome));
    if (result != 0) return result;
    char* line_target = pieces.size() == 3 ? pieces[2] : nullptr;
    return optional_target(context, line_target, outer.temporary_variables,
                           static_cast<double>(outcome != 0 ? nested.error_line : -1));
}

intptr_t QUILL_CALL usr_setstr(Quill_context* context, char* args, uintptr_t, void*) {
    char* comma = Quill_search_char(args, ",");
    if (*comma != ',') return code::comma_missing;
    *comma = '\0';
    Quill_varinfo info{};
    intptr_t result = find_text_array(context, args, info);
    if (result != 0) return result;

    std::string items = without_line_end(comma + 1);
    // The text and its ending 0 fit the array.
    StringSink sink(static_cast<size_t>(info.dim1 - 1));
    result = quill::host::print_items(context, items.data(), sink);
    if (result != 0) return result;
    if (sink.too_long) return code::text_too_long;
    // print_items may have looked up names; the array's storage stays put.
    return store_text(info, sink.text);
}

}  // extern "C"

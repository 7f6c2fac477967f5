// filelib.cpp - the file statements (open, read, write, fprint, close), the
// function "fsize" and the closing of what a run left open.
//
// Files are numbered 1 to 16 and live in the file_state that qldesk hands
// over; everything a statement checks is checked before a file is touched,
// so a failing statement neither creates a file nor loses written bytes.

#include "filelib.h"

#include <sys/stat.h>

#ifdef _WIN32
#include "wide_text.h"
#endif

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cp932.h"
#include "print_items.h"

enum class FileMode { input, output, append };

struct filelib_file {
    FILE* stream;
    FileMode mode;
};

namespace quill::files {
namespace {

constexpr intptr_t bad_file_number = -5101;
constexpr intptr_t file_not_open = -5102;
constexpr intptr_t file_number_in_use = -5103;
constexpr intptr_t cannot_open = -5104;
constexpr intptr_t not_open_for_output = -5105;
constexpr intptr_t not_open_for_input = -5106;
constexpr intptr_t past_end_of_file = -5107;
constexpr intptr_t not_a_number = -5108;
constexpr intptr_t write_failed = -5109;
constexpr intptr_t bad_open_syntax = -5110;
constexpr intptr_t bad_file_name = -5111;
constexpr intptr_t missing_argument = -5112;
constexpr intptr_t read_failed = -5113;

constexpr int file_count = sizeof(file_state::files) / sizeof(file_state::files[0]);

// Longest name that open takes, in bytes, with room for the NUL.
constexpr intptr_t name_buffer_size = 4096;

// A number in a file is at most this long; "-1.2345678901234567e-308" needs 24.
constexpr size_t longest_number = 64;

bool is_whitespace(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
           byte == '\r';
}

char* skip_whitespace(char* text) {
    while (is_whitespace(*text)) ++text;
    return text;
}

bool is_blank_text(const char* text) {
    while (is_whitespace(*text)) ++text;
    return *text == '\0';
}

bool is_blank_range(const char* text, const char* end) {
    while (text < end && is_whitespace(*text)) ++text;
    return text == end;
}

// Evaluates text up to end (exclusive) as one expression.
intptr_t evaluate(Quill_context* context, char* text, char* end, double& value) {
    if (is_blank_range(text, end)) return missing_argument;
    char saved = *end;
    *end = '\0';
    context->expr_text = text;
    intptr_t code = Quill(context);
    *end = saved;
    value = context->result;
    return code;
}

// The slot of a file number: 1 to 16, fractions truncated.
intptr_t slot_of(double number, int& slot) {
    double whole = std::trunc(number);
    if (!(whole >= 1 && whole <= file_count)) return bad_file_number;
    slot = static_cast<int>(whole) - 1;
    return 0;
}

// Reads the file number in front of the first top-level comma (or the end)
// and leaves text behind that comma; the file must be open.
intptr_t open_file_at(Quill_context* context, file_state* state, char*& text, filelib_file*& file) {
    char* end = Quill_search_char(text, ",");
    double number;
    int slot;
    if (intptr_t code = evaluate(context, text, end, number)) return code;
    if (intptr_t code = slot_of(number, slot)) return code;
    file = state->files[slot];
    if (file == nullptr) return file_not_open;
    text = *end == ',' ? end + 1 : end;
    return 0;
}

// Output must reach the disk before the same file is read again or measured.
void flush_all_output(file_state* state) {
    for (filelib_file* file : state->files)
        if (file != nullptr && file->mode != FileMode::input) std::fflush(file->stream);
}

intptr_t close_slot(file_state* state, int slot) {
    filelib_file* file = state->files[slot];
    state->files[slot] = nullptr;
    bool failed = std::ferror(file->stream) != 0;
    failed = std::fclose(file->stream) != 0 || failed;
    delete file;
    return failed ? write_failed : 0;
}

// The shortest decimal text that reads back as exactly the same double.
std::string round_trip_text(double value) {
    char text[40];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

// The next number of a file: separators are white space and commas.
intptr_t read_number(FILE* stream, double& value) {
    int byte;
    do byte = std::fgetc(stream);
    while (byte == ',' || (byte != EOF && is_whitespace(static_cast<char>(byte))));
    if (byte == EOF) return std::ferror(stream) ? read_failed : past_end_of_file;

    std::string text;
    while (byte != EOF && byte != ',' && !is_whitespace(static_cast<char>(byte))) {
        if (text.size() == longest_number) return not_a_number;
        text.push_back(static_cast<char>(byte));
        byte = std::fgetc(stream);
    }
    if (byte == ',') std::ungetc(byte, stream);  // so the next read starts at the separator
    // Only decimal numbers: strtod alone would also take "inf", "nan" and hex.
    for (char character : text)
        if (!std::isdigit(static_cast<unsigned char>(character)) &&
            std::strchr("+-.eE", character) == nullptr)
            return not_a_number;
    char* end;
    value = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value)) return not_a_number;
    return 0;
}

// Stores value into the variable or element that target names, creating a
// variable that does not exist yet as an assignment of the run would.
intptr_t store(Quill_context* context, const file_state& state, const char* target,
               const char* target_end, double value) {
    std::string assignment(target, target_end);
    assignment += "=0";
    Quill_varinfo info{};
    intptr_t first = 0, second = 0;
    intptr_t temporary = state.temporary_variables != nullptr ? *state.temporary_variables : 0;
    if (intptr_t code = Quill_substitution(context, assignment.c_str(), temporary, &info, &first,
                                           &second))
        return code;
    info.values[info.var_kind == 2 ? first + info.dim1 * second : first] = value;
    return 0;
}

// Program texts are cp932. Linux names files in UTF-8; Windows is asked in
// UTF-16, so that a Japanese name is the same file in every Windows locale.
FILE* open_named(const char* cp932_name, FileMode mode) {
    static constexpr const char* fopen_modes[] = {"rb", "wb", "ab"};
    const char* how = fopen_modes[static_cast<int>(mode)];
#ifdef _WIN32
    std::wstring wide_how(how, how + std::strlen(how));
    return _wfopen(quill::platform::wide_from_cp932(cp932_name).c_str(), wide_how.c_str());
#else
    return std::fopen(quill::platform::cp932_to_utf8(cp932_name).c_str(), how);
#endif
}

// The size in bytes, or -1 when it cannot be had.
double size_of(FILE* stream) {
#ifdef _WIN32
    struct _stati64 status {};
    if (_fstati64(_fileno(stream), &status) != 0) return -1;
#else
    struct stat status {};
    if (fstat(fileno(stream), &status) != 0) return -1;
#endif
    return static_cast<double>(status.st_size);
}

class FileSink final : public host::ByteSink {
public:
    explicit FileSink(FILE* stream) : stream_(stream) {}
    void write(const char* bytes, size_t count) override { std::fwrite(bytes, 1, count, stream_); }

private:
    FILE* stream_;
};

// The word (any case) with white space behind it; text is left behind both.
bool take_word(char*& text, std::string_view word) {
    char* position = skip_whitespace(text);
    for (char letter : word) {
        if (std::tolower(static_cast<unsigned char>(*position)) != letter) return false;
        ++position;
    }
    if (!is_whitespace(*position)) return false;
    text = position;
    return true;
}

}  // namespace
}  // namespace quill::files

using namespace quill::files;

extern "C" {

const char* filelib_message(intptr_t code) {
    switch (code) {
    case bad_file_number: return "ファイル番号は 1 から 16 までです";
    case file_not_open: return "そのファイル番号のファイルは開かれていません";
    case file_number_in_use: return "そのファイル番号のファイルはすでに開かれています";
    case cannot_open: return "ファイルを開けません";
    case not_open_for_output: return "入力用に開いたファイルには書き込めません";
    case not_open_for_input: return "出力用に開いたファイルからは読み込めません";
    case past_end_of_file: return "ファイルの終わりを越えて読み込もうとしました";
    case not_a_number: return "ファイルの中の値を数値として読めません";
    case write_failed: return "ファイルに書き込めません";
    case bad_open_syntax:
        return "open の書式が正しくありません (open \"名前\" for input|output|append as 番号)";
    case bad_file_name: return "ファイル名が空か、長すぎます";
    case missing_argument: return "ファイル番号か、読み書きする値がありません";
    case read_failed: return "ファイルを読み込めません";
    default: return nullptr;
    }
}

intptr_t filelib_close(file_state* state) {
    intptr_t first_failure = 0;
    for (int slot = 0; slot < file_count; ++slot)
        if (state->files[slot] != nullptr)
            if (intptr_t code = close_slot(state, slot); code != 0 && first_failure == 0)
                first_failure = code;
    return first_failure;
}

double QUILL_CALL user_f_fsize(double* arg_values, intptr_t, intptr_t* error_word,
                               intptr_t user_data) {
    auto* state = reinterpret_cast<file_state*>(user_data);
    int slot;
    if (intptr_t code = slot_of(arg_values[0], slot)) {
        *error_word = code;
        return 0;
    }
    filelib_file* file = state->files[slot];
    if (file == nullptr) {
        *error_word = file_not_open;
        return 0;
    }
    if (file->mode != FileMode::input) std::fflush(file->stream);
    double size = size_of(file->stream);
    if (size < 0) {
        *error_word = read_failed;
        return 0;
    }
    return size;
}

// @open "name" for input|output|append as number
intptr_t QUILL_CALL usr_open(Quill_context* context, char* args, uintptr_t, void* handler_data) {
    auto* state = static_cast<file_state*>(handler_data);
    char* text = skip_whitespace(args);
    if (*text != '"') return bad_open_syntax;
    std::vector<char> name(name_buffer_size);
    char* behind = Quill_stringcopy(name.data(), text, name_buffer_size);
    if (*behind != '"') return *behind == '\0' ? bad_open_syntax : bad_file_name;
    if (name[0] == '\0') return bad_file_name;
    text = behind + 1;

    FileMode mode;
    if (!take_word(text, "for")) return bad_open_syntax;
    if (take_word(text, "input")) mode = FileMode::input;
    else if (take_word(text, "output")) mode = FileMode::output;
    else if (take_word(text, "append")) mode = FileMode::append;
    else return bad_open_syntax;
    if (!take_word(text, "as")) return bad_open_syntax;

    double number;
    int slot;
    if (intptr_t code = evaluate(context, text, text + std::strlen(text), number))
        return code == missing_argument ? bad_open_syntax : code;
    if (intptr_t code = slot_of(number, slot)) return code;
    if (state->files[slot] != nullptr) return file_number_in_use;

    flush_all_output(state);
    FILE* stream = open_named(name.data(), mode);
    if (stream == nullptr) return cannot_open;
    state->files[slot] = new filelib_file{stream, mode};
    return 0;
}

// @read number, target, ...: the next numbers of the file into variables or
// array elements, in order; targets before a failing one keep their values.
intptr_t QUILL_CALL usr_read(Quill_context* context, char* args, uintptr_t, void* handler_data) {
    auto* state = static_cast<file_state*>(handler_data);
    filelib_file* file;
    char* text = args;
    if (intptr_t code = open_file_at(context, state, text, file)) return code;
    if (file->mode != FileMode::input) return not_open_for_input;
    if (is_blank_text(text)) return missing_argument;
    for (;;) {
        char* end = Quill_search_char(text, ",");
        if (is_blank_range(text, end)) return missing_argument;
        double value;
        if (intptr_t code = read_number(file->stream, value)) return code;
        if (intptr_t code = store(context, *state, text, end, value)) return code;
        if (*end == '\0') return 0;
        text = end + 1;
    }
}

// @write number, expression, ...: one line of values separated by commas,
// each in the shortest text that reads back as the same double.
intptr_t QUILL_CALL usr_write(Quill_context* context, char* args, uintptr_t, void* handler_data) {
    auto* state = static_cast<file_state*>(handler_data);
    filelib_file* file;
    char* text = args;
    if (intptr_t code = open_file_at(context, state, text, file)) return code;
    if (file->mode == FileMode::input) return not_open_for_output;
    if (is_blank_text(text)) return missing_argument;
    // All values first, so that a failing one leaves no half line behind.
    std::string line;
    for (;;) {
        char* end = Quill_search_char(text, ",");
        double value;
        if (intptr_t code = evaluate(context, text, end, value)) return code;
        if (!line.empty()) line += ',';
        line += round_trip_text(value);
        if (*end == '\0') break;
        text = end + 1;
    }
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), file->stream) != line.size()) return write_failed;
    return 0;
}

// @fprint number, items: the items of print, written to the file.
intptr_t QUILL_CALL usr_fprint(Quill_context* context, char* args, uintptr_t, void* handler_data) {
    auto* state = static_cast<file_state*>(handler_data);
    filelib_file* file;
    char* text = args;
    if (intptr_t code = open_file_at(context, state, text, file)) return code;
    if (file->mode == FileMode::input) return not_open_for_output;
    FileSink sink(file->stream);
    if (intptr_t code = quill::host::print_items(context, text, sink)) return code;
    return std::ferror(file->stream) ? write_failed : 0;
}

// @close [number, ...]: the files named, or every open file.
intptr_t QUILL_CALL usr_close(Quill_context* context, char* args, uintptr_t, void* handler_data) {
    auto* state = static_cast<file_state*>(handler_data);
    char* text = args;
    if (is_blank_text(text)) {
        intptr_t result = 0;
        for (int slot = 0; slot < file_count; ++slot)
            if (state->files[slot] != nullptr)
                if (intptr_t code = close_slot(state, slot); code != 0) result = code;
        return result;
    }
    for (;;) {
        char* end = Quill_search_char(text, ",");
        double number;
        int slot;
        if (intptr_t code = evaluate(context, text, end, number)) return code;
        if (intptr_t code = slot_of(number, slot)) return code;
        if (state->files[slot] == nullptr) return file_not_open;
        if (intptr_t code = close_slot(state, slot)) return code;
        if (*end == '\0') return 0;
        text = end + 1;
    }
}

}

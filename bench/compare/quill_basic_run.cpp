// quill_basic_run.cpp - the smallest host that runs a BASIC file, used to time
// the benchmark programs against other interpreters.
//
// It runs the file named on the command line with the settings of the console
// runner (stacks of 16, temporary variables, duplicate labels refused) and
// one statement, print: items separated by ";", each a quoted text or an
// expression written with "%.16G"; a trailing ";" suppresses the newline.
// A failed run prints its line and code on standard error and exits with 1.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "quill.h"

namespace {

// The end of one print item: the first ";" outside quotes and parentheses.
char* item_end(char* text) {
    int depth = 0;
    for (char* p = text; *p != 0; ++p) {
        if (*p == '"' || *p == '\'') {
            char quote = *p;
            while (p[1] != 0 && p[1] != quote) ++p;
            if (p[1] == 0) return p + 1;
            ++p;
        } else if (*p == '(') {
            ++depth;
        } else if (*p == ')') {
            --depth;
        } else if (*p == ';' && depth <= 0) {
            return p;
        }
    }
    return text + std::strlen(text);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

intptr_t QUILL_CALL print_statement(Quill_context* context, char* args, uintptr_t, void*) {
    char* item = args;
    bool newline = true;
    while (true) {
        while (is_blank(*item)) ++item;
        if (*item == 0) break;
        char* end = item_end(item);
        char saved = *end;
        *end = 0;
        if (*item == '"') {
            char* close = std::strchr(item + 1, '"');
            size_t length = close != nullptr ? static_cast<size_t>(close - item - 1) : std::strlen(item + 1);
            std::fwrite(item + 1, 1, length, stdout);
        } else {
            context->expr_text = item;
            intptr_t code = Quill(context);
            if (code != 0) {
                *end = saved;
                return code;
            }
            std::printf("%.16G", context->result);
        }
        *end = saved;
        if (saved == 0) break;
        item = end + 1;
        while (is_blank(*item)) ++item;
        if (*item == 0) newline = false;
    }
    if (newline) std::fputc('\n', stdout);
    return 0;
}

bool load_file(const char* path, std::vector<char>& text) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.insert(text.end(), buffer, buffer + got);
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    text.push_back(0);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quill_basic_run program.bas\n");
        return 2;
    }
    std::vector<char> source;
    if (!load_file(argv[1], source)) {
        std::fprintf(stderr, "quill_basic_run: cannot read %s\n", argv[1]);
        return 2;
    }

    static Quill_context context;
    if (Quill_init(&context) != 1) {
        std::fprintf(stderr, "quill_basic_run: initialisation failed\n");
        return 2;
    }
    Quill_user_statement print = {"print", 5, print_statement, nullptr};
    Quill_program program;
    std::memset(&program, 0, sizeof program);
    program.source = source.data();
    program.source_length = source.size() - 1;
    program.if_stack_size = 16;
    program.for_stack_size = 16;
    program.gosub_stack_size = 16;
    program.temporary_variables = 1;
    program.check_duplicate_labels = 1;
    program.statements = &print;
    program.statement_count = 1;

    intptr_t code = Quill_BASIC(&context, &program);
    Quill_term(&context);
    std::fflush(stdout);
    if (code != 0) {
        std::fprintf(stderr, "quill_basic_run: line %ld error %ld (inner %ld)\n", static_cast<long>(program.error_line),
                     static_cast<long>(code), static_cast<long>(program.error_inner));
        return 1;
    }
    return 0;
}

// main.cpp - qlrun, the console runner: loads a BASIC program ("test.txt" in
// the current directory, or the file named on the command line), joins its
// brace blocks, runs it once with the print statement, and reports a failed
// run by its line and result code. The exit status is 0 after every run.
//
// Ctrl+C keeps its default action and ends qlrun at once: print writes
// unbuffered, so nothing already printed is lost, and the shell sees that the
// program was interrupted.

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "join_brace_blocks.h"
#include "load_source.h"
#include "print_statement.h"
#include "quill.h"

namespace {

constexpr const char* default_program = "test.txt";

void print_usage(std::FILE* stream) {
    std::fprintf(stream,
                 "usage: qlrun [FILE]\n"
                 "Runs the BASIC program in FILE (test.txt when none is named).\n");
}

// The context is large; it lives for the whole run anyway.
Quill_context context;

}  // namespace

int main(int argc, char** argv) {
    const char* file_name = default_program;
    if (argc > 2) {
        print_usage(stderr);
        return 2;
    }
    if (argc == 2) {
        if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
            print_usage(stdout);
            return 0;
        }
        file_name = argv[1];
    }

    Quill_program program{};
    if (Quill_init(&context) == 0) {
        std::printf("初期化に失敗\n");
        return 0;
    }

    Quill_user_statement print{};
    print.name = "print";
    print.name_length = 5;
    print.handler = qlrun::print_statement;
    print.handler_data = reinterpret_cast<void*>(static_cast<intptr_t>(fileno(stdout)));

    program.if_stack_size = 16;
    program.for_stack_size = 16;
    program.gosub_stack_size = 16;
    program.temporary_variables = 1;
    program.check_duplicate_labels = 1;
    program.statements = &print;
    program.statement_count = 1;

    auto source = quill::host::load_source(file_name);
    if (!source) {
        Quill_term(&context);
        std::printf("%sがオープンできません\n", file_name);
        return 0;
    }
    if (!qlrun::join_brace_blocks(source->text.get())) {
        Quill_term(&context);
        std::printf("中括弧の使用法に誤りがあります\n");
        return 0;
    }

    program.source = source->text.get();
    program.source_length = source->length;
    intptr_t code = Quill_BASIC(&context, &program);
    Quill_term(&context);
    source.reset();

    // A failure with no line of its own (-1) shows as the unsigned number.
    if (code != 0)
        std::printf("line : %" PRIu64 "     error.   %" PRId64 "\n",
                    static_cast<uint64_t>(static_cast<int64_t>(program.error_line)),
                    static_cast<int64_t>(code));
    return 0;
}

// main.cpp - qlrun, the console runner: loads a BASIC program ("test.txt" in
// the current directory, the file named on the command line, or standard
// input for "-"), joins its brace blocks, runs it once with the print
// statement, and reports a failed run by its line and result code.
//
// What qlrun prints without options never changes, and its exit status is
// then 0 after every run; -m adds an explanation of a failure and -s an exit
// status that tells a script whether anything failed.
//
// Ctrl+C keeps its default action and ends qlrun at once: print writes
// unbuffered, so nothing already printed is lost, and the shell sees that the
// program was interrupted.

#include <cinttypes>
#include <cstdio>
#include <string>

#include "command_line.h"
#include "failure_report.h"
#include "join_brace_blocks.h"
#include "load_source.h"
#include "print_statement.h"
#include "quill.h"
#include "standard_input.h"
#include "standard_streams.h"

namespace {

// The context is large; it lives for the whole run anyway.
Quill_context context;

}  // namespace

int main(int argc, char** argv) {
    // What qlrun prints, and a program read from standard input, are bytes as they are.
    quill::platform::use_binary_standard_streams();
    const qlrun::CommandLine command = qlrun::parse_command_line(argc, argv);
    if (command.action == qlrun::CommandLine::Action::help) {
        std::fputs(qlrun::usage_text, stdout);
        return 0;
    }
    if (command.action == qlrun::CommandLine::Action::version) {
        std::fputs(qlrun::version_text, stdout);
        return 0;
    }
    if (command.action == qlrun::CommandLine::Action::usage_error) {
        std::fprintf(stderr, "qlrun: %s\n", command.problem.c_str());
        std::fputs(qlrun::usage_text, stderr);
        return 2;
    }
    const int failed = command.status ? 1 : 0;
    const bool from_standard_input = command.file == "-";

    Quill_program program{};
    if (Quill_init(&context) == 0) {
        std::printf("初期化に失敗\n");
        return failed;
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

    auto source = from_standard_input ? qlrun::read_source_stream(stdin)
                                      : quill::host::load_source(command.file.c_str());
    if (!source) {
        Quill_term(&context);
        std::printf("%sがオープンできません\n", from_standard_input ? "標準入力" : command.file.c_str());
        return failed;
    }
    // Joining edits the text in place; -m shows the lines as they were written.
    std::string written;
    if (command.messages) written.assign(source->text.get(), source->length);
    if (!qlrun::join_brace_blocks(source->text.get())) {
        Quill_term(&context);
        std::printf("中括弧の使用法に誤りがあります\n");
        return failed;
    }

    program.source = source->text.get();
    program.source_length = source->length;
    intptr_t code = Quill_BASIC(&context, &program);
    Quill_term(&context);
    if (code == 0) return 0;

    // A failure with no line of its own (-1) shows as the unsigned number.
    std::printf("line : %" PRIu64 "     error.   %" PRId64 "\n",
                static_cast<uint64_t>(static_cast<int64_t>(program.error_line)),
                static_cast<int64_t>(code));
    if (command.messages) {
        qlrun::Failure failure{code, program.error_line, program.error_inner};
        std::fputs(qlrun::explain_failure(failure, written, source->text.get()).c_str(), stdout);
    }
    return failed;
}

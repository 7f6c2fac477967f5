// Deep and large BASIC programs: a million lines, blocks, loops and
// subroutines nested tens of thousands deep, deep expressions inside every
// kind of statement, long statements and labels, and every byte value. Each
// run must end with a result code or success, on a 1 MiB stack.
#include "deep_support.h"

namespace {

using namespace quill_deep;

intptr_t QUILL_CALL print_statement(Quill_context* context, char* args, uintptr_t length, void*) {
    return Quill_n(context, args, static_cast<intptr_t>(length));
}

// Runs a program on a context and gives its code and line.
std::pair<intptr_t, intptr_t> run(Quill_context* context, const std::string& source, intptr_t stack_size = 4,
                                  intptr_t strip = 0) {
    Quill_user_statement statements[] = {{"print", 5, print_statement, nullptr}};
    Quill_program program{};
    program.source = source.c_str();
    program.source_length = source.size();
    program.if_stack_size = program.for_stack_size = program.gosub_stack_size = stack_size;
    program.strip_expression_spaces = strip;
    program.statements = statements;
    program.statement_count = 1;
    const intptr_t code = Quill_BASIC(context, &program);
    return {code, program.error_line};
}

TEST(DeepInputs, AMillionLines) {
    Deep deep;
    Quill_context* context = deep.get();
    EXPECT_EQ(run(context, repeat("x = x + 1\n", 1000000)), std::make_pair(intptr_t{0}, intptr_t{-1}));
    context->expr_text = "x";
    EXPECT_EQ(Quill(context), 0);
    EXPECT_EQ(context->result, 1000000.0);
    // The failure on the last line reports it.
    EXPECT_EQ(run(context, repeat("\n", 999999) + "x = 1/0"), std::make_pair(intptr_t{-207}, intptr_t{1000000}));
    EXPECT_EQ(run(context, repeat("# comment\r\n$label\r\n", 500000)), std::make_pair(intptr_t{0}, intptr_t{-1}));
}

TEST(DeepInputs, ProgramsNestedTensOfThousandsDeep) {
    on_small_stack([] {
        Deep deep;
        Quill_context* context = deep.get();
        const size_t depth = 30000;
        const intptr_t stacks = 1000000;
        EXPECT_EQ(run(context, repeat("if 1 then\n", depth) + "x = 2\n" + repeat("endif\n", depth), stacks).first, 0);
        EXPECT_EQ(run(context, repeat("for i = 1 to 1\n", depth) + "x = 3\n" + repeat("next\n", depth), stacks).first, 0);
        // Too deep for the stacks the host allows: refused, not overrun.
        EXPECT_EQ(run(context, repeat("if 1 then\n", depth) + repeat("endif\n", depth), 100).first, -103);
        EXPECT_EQ(run(context, repeat("for i = 1 to 1\n", depth) + repeat("next\n", depth), 100).first, -114);
        // A chain of single-line ifs and a recursion of subroutines.
        EXPECT_EQ(run(context, repeat("if 1 then ", depth) + "x = 4", stacks).first, 0);
        const std::string recursion = "d = 0\ngosub s\nend\n$s\nd = d + 1\nif d < 30000 then\ngosub s\nendif\nreturn";
        EXPECT_EQ(run(context, recursion, stacks).first, 0);
        EXPECT_EQ(run(context, recursion, 1000).first, -101);
        // Expressions nested deep inside statements.
        for (const std::string& text : deep_texts(depth)) {
            EXPECT_LT(run(context, "if " + text + " then\nendif").first, 0);
            EXPECT_LT(run(context, "x = " + text).first, 0);
            EXPECT_LT(run(context, "dim q(" + text + ")").first, 0);
            EXPECT_LT(run(context, "for i = " + text + " to 1\nnext").first, 0);
            EXPECT_LT(run(context, "@print " + text).first, 0);
            EXPECT_LT(run(context, "read y\ndata " + text).first, 0);
        }
    });
}

TEST(DeepInputs, LongStatementsAndLabels) {
    Deep deep;
    Quill_context* context = deep.get();
    const std::string spaces(1000000, ' ');
    EXPECT_EQ(run(context, "x = 1" + spaces + "+ 1").first, 0);
    EXPECT_EQ(run(context, "x = 1" + spaces + "+ 1", 4, 1).first, 0);
    const std::string label(100000, 'l');
    EXPECT_EQ(run(context, "goto " + label + "\nx = 9\n$" + label).first, 0);
    EXPECT_EQ(run(context, "goto " + label + "x\n$" + label).first, -120);
    EXPECT_EQ(run(context, "@print \"" + spaces + "\"").first, -1);  // a string is no expression
    EXPECT_EQ(run(context, "data " + repeat("1, ", 100000) + "1\nread y").first, 0);
}

TEST(DeepInputs, EveryByteValueInAProgram) {
    Deep deep;
    Quill_context* context = deep.get();
    std::string all(256, 0);
    for (int b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
    // The NUL at the start ends the program at once; without it every byte is read.
    EXPECT_EQ(run(context, all).first, 0);
    const std::string rest = all.substr(1);
    const std::string heads[] = {"", "x = ", "@print ", "$", "#", "if ", "for i = ", "goto ", "data ", "dim ", "on "};
    for (const std::string& head : heads) {
        EXPECT_LE(run(context, head + rest).first, 0) << head;
        for (int b = 0; b < 256; ++b) {
            const std::string program = head + static_cast<char>(b) + "1\n" + head + static_cast<char>(b);
            const auto [code, line] = run(context, program);
            ASSERT_LE(code, 0) << head << b;
            ASSERT_TRUE(line == -1 || line == 1 || line == 2 || (b == '\n' && line == 3)) << head << b << " line " << line;
        }
    }
}

}  // namespace

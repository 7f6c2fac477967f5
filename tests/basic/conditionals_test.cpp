// Conditionals: single-line and block if, else, endif, chained ifs and
// single-line jumps, their preparation errors and their run-time failures.

#include "basic_host.h"

using basic_test::BasicHost;
using basic_test::Case;
using basic_test::run_cases;

TEST(Conditionals, SingleLineIfGuardsOnlyItsThenPart) {
    run_cases({
        {"if 1 then @print 1: @print 2", "1 2", 0, -1, 0},
        {"if 0 then @print 1: @print 2", "2", 0, -1, 0},
        {"IF 1 THEN @print 1", "1", 0, -1, 0},
        {"if 2 > 1 then x = 5\n@print x", "5", 0, -1, 0},
        // A comment as then-part does nothing either way.
        {"if 1 then # @print 1\n@print 2", "2", 0, -1, 0},
        {"if 0 then rem @print 1\n@print 2", "2", 0, -1, 0},
        // "then" inside parentheses is not the if's: the search goes on.
        {"if (x then) then @print 1", "", -200, 1, -21},
        {"if (x then) @print 1", "", -102, 1, 0},
        {"if 1 @print 1", "", -102, 1, 0},
        {"if missing then @print 1", "", -200, 1, -21},
    });
}

TEST(Conditionals, BlockIfWithElse) {
    const char* program =
        "for i = 0 to 3\n"
        " if i < 2 then\n"
        "  if i = 0 then\n"
        "   @print \"a\"\n"
        "  else\n"
        "   @print \"b\"\n"
        "  endif\n"
        " else\n"
        "  @print \"c\"\n"
        " endif\n"
        "next";
    run_cases({
        {program, "a b c c", 0, -1, 0},
        // A block on one line: the colon ends the if statement.
        {"if 1 then: @print 1: endif: @print 2", "1 2", 0, -1, 0},
        {"if 0 then: @print 1: endif: @print 2", "2", 0, -1, 0},
        {"if 0 then\n@print 1\nelse\n@print 2\nendif\n@print 3", "2 3", 0, -1, 0},
        // An else reached by falling through jumps past its endif.
        {"goto inside\nif 1 then\n$inside\n@print 1\nelse\n@print 2\nendif\n@print 3", "1 3", 0, -1, 0},
    });
}

TEST(Conditionals, ChainedIfsShareTheFalseTarget) {
    run_cases({
        {"if 1 then if 1 then @print 1\n@print 2", "1 2", 0, -1, 0},
        {"if 1 then if 0 then @print 1\n@print 2", "2", 0, -1, 0},
        {"if 0 then if 1 then @print 1\n@print 2", "2", 0, -1, 0},
        {"if 0 then if 1 then if 1 then @print 1\n@print 2", "2", 0, -1, 0},
        // An inner block makes the pair one block whose condition is a and b.
        {"a = 1: b = 1\nif a then if b then\n@print 1\nelse\n@print 2\nendif", "1", 0, -1, 0},
        {"a = 0: b = 1\nif a then if b then\n@print 1\nelse\n@print 2\nendif", "2", 0, -1, 0},
        {"a = 1: b = 0\nif a then if b then\n@print 1\nelse\n@print 2\nendif", "2", 0, -1, 0},
        {"a = 0: b = 1\nif a then if b then\n@print 1\nendif\n@print 3", "3", 0, -1, 0},
    });
}

TEST(Conditionals, SingleLineJump) {
    run_cases({
        {"if 0 then $a\n@print 1\n$a\n@print 2", "1 2", 0, -1, 0},
        {"if 1 then $a\n@print 1\n$a\n@print 2", "2", 0, -1, 0},
        {"if 1 then $ A\n@print 1\n$a\n@print 2", "2", 0, -1, 0},
        // Undefined labels are found before anything runs.
        {"@print 1\nif 0 then $nowhere", "", -120, 2, 0},
        {"if 1 then $a-b", "", -104, 1, 0},
    });
}

TEST(Conditionals, ThenPartForStartsInsideTheLoop) {
    run_cases({
        {"if 0 then for i = 1 to 2\n@print 9\nnext", "9", -123, 3, 0},
        {"if 1 then for i = 1 to 2\n@print i\nnext", "1 2", 0, -1, 0},
    });
}

TEST(Conditionals, BlockStructureErrors) {
    run_cases({
        {"x = 1\nelse", "", -105, 2, 0},
        {"if 1 then\nelse\nelse\nendif", "", -105, 3, 0},
        {"if 1 then\nelse x = 1\nendif", "", -106, 2, 0},
        {"endif", "", -107, 1, 0},
        {"if 1 then\nendif x", "", -108, 2, 0},
        {"if 1 then\n@print 1\nendif: @print 2", "1 2", 0, -1, 0},
        {"if 1 then else", "", -109, 1, 0},
        {"if 1 then ENDIF", "", -109, 1, 0},
        {"x = 1\nif 1 then\n@print 1", "", -118, 2, 0},
        {"if 1 then\nif 1 then\nendif", "", -118, 1, 0},
        // An open if that has had its else reports no line.
        {"if 1 then\nelse\n@print 1", "", -118, -1, 0},
    });
}

TEST(Conditionals, IfStackSizeLimitsBlockNesting) {
    auto size_one = [](BasicHost& host) { host.program().if_stack_size = 1; };
    run_cases({
                  {"if 1 then\nif 1 then @print 1\nif 1 then if 1 then @print 2\nendif", "1 2", 0, -1, 0},
                  {"if 1 then\nif 1 then\nendif\nendif", "", -103, 2, 0},
              },
              size_one);

    // Nesting up to the stack size is accepted, one more level is not.
    for (int depth : {200, 201}) {
        std::string program;
        for (int i = 0; i < depth; ++i) program += "if 1 then\n";
        program += "@print 1\n";
        for (int i = 0; i < depth; ++i) program += "endif\n";
        BasicHost host;
        host.program().if_stack_size = 200;
        basic_test::Outcome outcome = host.run(program);
        if (depth == 200) {
            EXPECT_EQ(outcome, (basic_test::Outcome{0, -1, 0, "1"}));
        } else {
            EXPECT_EQ(outcome, (basic_test::Outcome{-103, 201, 0, ""}));
        }
    }
}

// qlrun end to end: the built program runs real program files in a scratch
// directory, and what it prints on standard output is compared byte for byte.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "qlrun_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qlrun_test::exited_with;
using qlrun_test::Outcome;
using qlrun_test::read_file;
using qlrun_test::write_file;

struct ProgramCase {
    std::string program;
    std::string output;
};

class Qlrun : public ::testing::Test {
protected:
    void write_program(const std::string& text, const std::string& name = "test.txt") {
        write_file(directory_.path() / name, text);
    }

    pid_t start(const std::vector<std::string>& arguments = {}) {
        return qlrun_test::start_qlrun(directory_.path(), arguments);
    }

    Outcome finish(pid_t child) { return qlrun_test::finish_qlrun(directory_.path(), child); }

    Outcome run(const std::vector<std::string>& arguments = {},
                const std::optional<std::string>& input = std::nullopt) {
        return qlrun_test::run_qlrun(directory_.path(), arguments, input);
    }

    // Runs text as test.txt; every such run must end with status 0.
    std::string run_program(const std::string& text) {
        write_program(text);
        Outcome outcome = run();
        EXPECT_TRUE(exited_with(outcome.status, 0)) << text;
        EXPECT_EQ(outcome.errors, "") << text;
        return outcome.output;
    }

    void expect_outputs(const std::vector<ProgramCase>& cases) {
        for (const ProgramCase& program_case : cases)
            EXPECT_EQ(run_program(program_case.program), program_case.output) << program_case.program;
    }

    qlrun_test::ScratchDirectory directory_;
};

TEST_F(Qlrun, PrintsEveryKindOfItem) {
    const std::string name33 = "abcdefghijabcdefghijabcdefghijabc";
    std::vector<ProgramCase> cases = {
        {"@print \"A=\";1+2;chr 66", "A=3B\n"},
        {"@print", "\n"},
        // A trailing ";" keeps the line open for the next print.
        {"@print 1;2;\n@print 3", "123\n"},
        {"@print \"x\" ; 1", "x1\n"},
        {"@print 1/3; \" \"; 1e20; \" \"; -2^2", "0.3333333333333333 1E+20 4\n"},
        {"@print \"a;b:c\"; 'x'", "a;b:c120\n"},
        {"@print \"don't\"", "don't\n"},
        {"@print \"open", "open\n"},
        {"@print \"\x83\x7D\x83\x5C\"", "\x83\x7D\x83\x5C\n"},
        {"@print CHR 256+65; cHr -191; chr 10; chr 0", std::string("AA\n\0\n", 5)},
        {"chr65 = 7: @print chr65", "7\n"},
        {"@print insspc 3; \"x\"; INSSPC 0; \"y\"", "   xy\n"},
        {"@print insspc 0", "\n"},
        {"@print insspc 200; \".\"", std::string(200, ' ') + ".\n"},
        {"dim s(4) = (72, 105, 0, 33)\n@print str s; \"!\"; STR  S ", "Hi!Hi\n"},
        {"dim t(2) = (79, 75)\n@print str t", "OK\n"},
        {"dim z(3)\n@print \"[\"; str z; \"]\"", "[]\n"},
        {"dim " + name33 + "(2) = (65)\n@print str " + name33, "A\n"},
        {"@print 1\r\n@print 2\r\n", "1\n2\n"},
    };
    expect_outputs(cases);
}

TEST_F(Qlrun, ReportsAFailedRunByLineAndCode) {
    std::string seventeen_blocks;
    for (int level = 0; level < 17; ++level) seventeen_blocks += "if 1 then\n";
    std::vector<ProgramCase> cases = {
        // Output written before a failing item stays written.
        {"@print \"x\" 1\n@print 2", "xline : 1     error.   -1\n"},
        {"@print \"a\"; insspc -1", "aline : 1     error.   -9\n"},
        {"@print 1/0", "line : 1     error.   -2\n"},
        {"x = 5\n@print str x", "line : 2     error.   -29\n"},
        {"dim m(2, 2)\n@print str m", "line : 2     error.   -29\n"},
        {"@print str nothing", "line : 1     error.   -29\n"},
        {"dim abcdefghijabcdefghijabcdefghijabc(2)\n"
         "@print str abcdefghijabcdefghijabcdefghijabcd",
         "line : 2     error.   -29\n"},
        {"x = 1\ny = 1/0", "line : 2     error.   -207\n"},
        // Without "@" the word print starts an assignment.
        {"print 1", "line : 1     error.   -207\n"},
        {"\ngoto nowhere", "line : 2     error.   -120\n"},
        {"$a\n$a", "line : 2     error.   -128\n"},
        {seventeen_blocks, "line : 17     error.   -103\n"},
        // A failure without a line of its own reports line -1 as unsigned.
        {"gosub sub\nend\n$sub\n@print \"in\"", "in\nline : 18446744073709551615     error.   -122\n"},
    };
    expect_outputs(cases);
}

TEST_F(Qlrun, JoinsBraceBlocksBeforeTheRun) {
    std::vector<ProgramCase> cases = {
        {"@print {\"a\";\n  1 + 2;\r\n  \"b\"}\n@print \"c\"", "a3b\nc\n"},
        {"@print {\"line\nbreak\"}", "line\nbreak\n"},
        {"@print '}'; \"{\"", "125{\n"},
        {"@print 1; {2;\n3", "123\n"},
        // The joined block is one line, so the lines after it move up.
        {"@print {1;\n2}\nx = 1/0", "12\nline : 2     error.   -207\n"},
    };
    expect_outputs(cases);
}

TEST_F(Qlrun, RefusesWhatItCannotRun) {
    const std::string cannot_open = "test.txtがオープンできません\n";
    const std::string bad_braces = "中括弧の使用法に誤りがあります\n";

    Outcome missing = run();
    EXPECT_EQ(missing.output, cannot_open);
    EXPECT_TRUE(exited_with(missing.status, 0));

    EXPECT_EQ(run_program(""), cannot_open);
    // The program is not run at all when its braces are wrong.
    EXPECT_EQ(run_program("@print 1\nx = 2 }"), bad_braces);
    EXPECT_EQ(run_program("@print 1\n{ x = 2 { y = 3 } }"), bad_braces);

    fs::remove(directory_.path() / "test.txt");
    fs::create_directory(directory_.path() / "test.txt");
    Outcome directory = run();
    EXPECT_EQ(directory.output, cannot_open);
    EXPECT_TRUE(exited_with(directory.status, 0));
}

TEST_F(Qlrun, RunsTheFileNamedOnItsCommandLine) {
    write_program("@print \"from test.txt\"");
    write_program("@print \"from other.bas\"", "other.bas");

    Outcome named = run({"other.bas"});
    EXPECT_EQ(named.output, "from other.bas\n");
    EXPECT_TRUE(exited_with(named.status, 0));

    Outcome missing = run({"nothing.bas"});
    EXPECT_EQ(missing.output, "nothing.basがオープンできません\n");
    EXPECT_TRUE(exited_with(missing.status, 0));

    // A wrong command line is the one case of a status other than 0 without -s.
    for (std::vector<std::string> wrong : {std::vector<std::string>{"other.bas", "test.txt"},
                                           {"-x", "other.bas"}, {"--verbose"}, {"-mq"}}) {
        Outcome refused = run(wrong);
        EXPECT_EQ(refused.output, "") << wrong[0];
        EXPECT_NE(refused.errors.find("usage: qlrun [-m] [-s] [FILE | -]"), std::string::npos);
        EXPECT_TRUE(exited_with(refused.status, 2)) << wrong[0];
    }

    for (std::string help_option : {"--help", "-h"}) {
        Outcome help = run({help_option});
        EXPECT_NE(help.output.find("usage: qlrun [-m] [-s] [FILE | -]"), std::string::npos);
        EXPECT_NE(help.output.find("--messages"), std::string::npos);
        EXPECT_NE(help.output.find("--status"), std::string::npos);
        EXPECT_TRUE(exited_with(help.status, 0));
    }

    // The version is the one project() names; the license follows it.
    Outcome version = run({"--version"});
    EXPECT_EQ(version.output, "qlrun (Quill) " QUILL_PROJECT_VERSION "\n"
                              "Copyright (c) 2026 The Quill developers\n"
                              "License: MIT <https://opensource.org/license/mit>\n");
    EXPECT_TRUE(exited_with(version.status, 0));
}

TEST_F(Qlrun, CtrlCStopsARunawayProgramAndKeepsWhatItPrinted) {
    write_program("@print \"started\"\n@print \"counting\";\nn = 0\n$again\nn = n + 1\ngoto again\n");
    pid_t child = start();

    const std::string printed = "started\ncounting";
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (read_file(directory_.path() / "stdout") != printed && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the endless loop ended by itself";

    kill(child, SIGINT);
    Outcome outcome = finish(child);
    EXPECT_TRUE(WIFSIGNALED(outcome.status) && WTERMSIG(outcome.status) == SIGINT);
    EXPECT_EQ(outcome.output, printed);
}

// Every example program prints what its expected file says. The programs of
// the other hosts live in folders of their own, but for Parapix's, which it
// reads as basic_mt.bas from the folder it is started in.
TEST_F(Qlrun, RunsTheExamples) {
    int examples = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(QUILL_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".bas" || entry.path().filename() == "basic_mt.bas") continue;
        ++examples;
        fs::path expected = fs::path(QUILL_EXPECTED_DIR) / entry.path().stem();
        expected += ".out";
        ASSERT_TRUE(fs::exists(expected)) << "no expected output for " << entry.path();
        // -s makes a failing example visible in the status as well.
        Outcome outcome = run({"-s", entry.path().string()});
        EXPECT_EQ(outcome.output, read_file(expected)) << entry.path();
        EXPECT_EQ(outcome.errors, "") << entry.path();
        EXPECT_TRUE(exited_with(outcome.status, 0)) << entry.path();
    }
    EXPECT_GT(examples, 0);
}

// -m explains a failure after the line that qlrun prints anyway.
TEST_F(Qlrun, MessagesExplainAFailure) {
    std::vector<ProgramCase> cases = {
        // A code of its own: its message and the line.
        {"@print 1\n@print 2/0",
         "1\nline : 2     error.   -2\n"
         "  error -2: 除数ゼロの除算・剰余計算が行われました\n"
         "  line 2: @print 2/0\n"},
        // A statement's wrapper code brings the expression's own code.
        {"x = y + 1",
         "line : 1     error.   -207\n"
         "  error -207: 代入式で Quill のエラーが発生しました\n"
         "  inner error -21: 文字列は英字を含む数値として認識されましたが、変換に失敗しました\n"
         "  line 1: x = y + 1\n"},
        {"for i = 0 to 1 step 0 # note\nnext",
         "line : 1     error.   -204\n"
         "  error -204: for の増分で Quill のエラーが発生しました\n"
         "  inner error -18: B 、O 、D 、H (b 、o 、d 、h) 以外の基数指定文字が使用されています\n"
         "  line 1: for i = 0 to 1 step 0 # note\n"},
        // A failure of the run as a whole has no line to show.
        {"gosub sub\nend\n$sub\n@print \"in\"",
         "in\nline : 18446744073709551615     error.   -122\n"
         "  error -122: gosub が使用された回数分、return で戻っていません\n"
         "  no line: the failure belongs to the run as a whole, not to one statement\n"},
        // The line's text comes from cp932 (the katakana ma and so) for the terminal.
        {"\x83\x7D\x83\x5C = 1/0\r\n",
         "line : 1     error.   -207\n"
         "  error -207: 代入式で Quill のエラーが発生しました\n"
         "  inner error -29: 変数名が正しくありません\n"
         "  line 1: マソ = 1/0\n"},
        // A joined brace block shows as written; the file's count is given
        // where it differs from the line that qlrun reports.
        {"@print {1;\n  2}\nx = 1/0",
         "12\nline : 2     error.   -207\n"
         "  error -207: 代入式で Quill のエラーが発生しました\n"
         "  inner error -2: 除数ゼロの除算・剰余計算が行われました\n"
         "  line 2 (line 3 of the file): x = 1/0\n"},
        {"@print {1;\n  1/0}",
         "1line : 1     error.   -2\n"
         "  error -2: 除数ゼロの除算・剰余計算が行われました\n"
         "  line 1: @print {1;\n"
         "            1/0}\n"},
        // Control bytes are shown, not sent to the terminal.
        {"x = 1/0: # \x1b[2J\r\n",
         "line : 1     error.   -207\n"
         "  error -207: 代入式で Quill のエラーが発生しました\n"
         "  inner error -2: 除数ゼロの除算・剰余計算が行われました\n"
         "  line 1: x = 1/0: # ^[[2J\n"},
    };
    for (const ProgramCase& program_case : cases) {
        write_program(program_case.program);
        for (std::string option : {"-m", "--messages"}) {
            Outcome outcome = run({option});
            EXPECT_EQ(outcome.output, program_case.output) << program_case.program;
            EXPECT_TRUE(exited_with(outcome.status, 0)) << program_case.program;
        }
    }
    // Without -m the same program prints only the line and code.
    EXPECT_EQ(run_program("x = y + 1"), "line : 1     error.   -207\n");
}

// The interpreter counts a line feed inside quotes only in a host statement;
// -m finds the failing statement by the same count, whatever stands before it.
TEST_F(Qlrun, MessagesFindTheLineTheInterpreterCounted) {
    const std::vector<std::string> preludes = {
        "",
        "\n\r\n\n",
        "@print \"two\nlines\"\n",
        "@\n print 1\n",
        "if 0 then x = \"two\nlines\"\n",
        "if 0 then @print \"two\nlines\"\n",
        "for i = 1 to 2 step 1: next: if 0 then x = 1 \"a\nb\"\n",
        "on 0 goto done\n$done\n",
        "data 1, ':'\n",
        "@print \"it's\"\n",
        "# a comment with an apostrophe ' and a \"quote\n",
        "rem ':' \"\n",
        "x = ':'\n",
        "@print '\"'\n",
        "@print {\"a\";\n\"b\"}\n",
        "goto over\nend 0 \"\n\n\"\n$over\n",
    };
    for (const std::string& prelude : preludes) {
        write_program(prelude + "z = 1/0\n@print \"after\"\n");
        Outcome outcome = run({"-m"});
        size_t last_line = outcome.output.rfind("\n  line ");
        ASSERT_NE(last_line, std::string::npos) << prelude << outcome.output;
        std::string shown = outcome.output.substr(last_line + 1);
        EXPECT_EQ(shown.substr(shown.find(": ")), ": z = 1/0\n") << prelude << outcome.output;
    }
}

TEST_F(Qlrun, StatusTellsAScriptWhetherAnythingFailed) {
    struct StatusCase {
        std::string program;  // empty: no file at all
        int status;
    };
    std::vector<StatusCase> cases = {
        {"@print 1", 0},
        {"end\nx = 1/0", 0},
        {"x = 1/0", 1},
        {"@print \"x\" 1", 1},
        {"gosub s\nend\n$s", 1},
        {"x = 1 }", 1},
        {"", 1},
    };
    for (const StatusCase& status_case : cases) {
        fs::remove(directory_.path() / "test.txt");
        if (!status_case.program.empty()) write_program(status_case.program);
        for (std::string option : {"-s", "--status"}) {
            Outcome with_status = run({option});
            EXPECT_TRUE(exited_with(with_status.status, status_case.status)) << status_case.program;
            // The option changes the status only, never what is printed.
            Outcome without = run();
            EXPECT_EQ(with_status.output, without.output) << status_case.program;
            EXPECT_TRUE(exited_with(without.status, 0)) << status_case.program;
        }
    }
}

TEST_F(Qlrun, ReadsTheProgramFromStandardInput) {
    write_program("@print \"from test.txt\"");
    Outcome piped = run({"-"}, "@print \"from the pipe\"\n@print 1 + 1");
    EXPECT_EQ(piped.output, "from the pipe\n2\n");
    EXPECT_TRUE(exited_with(piped.status, 0));

    // Options go together with it, before or after.
    Outcome failing = run({"-", "-ms"}, "x = 1\ny = x / 0");
    EXPECT_EQ(failing.output,
              "line : 2     error.   -207\n"
              "  error -207: 代入式で Quill のエラーが発生しました\n"
              "  inner error -2: 除数ゼロの除算・剰余計算が行われました\n"
              "  line 2: y = x / 0\n");
    EXPECT_TRUE(exited_with(failing.status, 1));

    // A program larger than one read arrives whole.
    std::string long_program;
    for (int k = 0; k < 20000; ++k) long_program += "n = n + 1\n";
    long_program += "@print n";
    Outcome long_run = run({"-"}, "n = 0\n" + long_program);
    EXPECT_EQ(long_run.output, "20000\n");

    const std::string cannot_open = "標準入力がオープンできません\n";
    Outcome empty = run({"-s", "-"}, "");
    EXPECT_EQ(empty.output, cannot_open);
    EXPECT_TRUE(exited_with(empty.status, 1));
    EXPECT_EQ(run({"-"}, std::nullopt).output, cannot_open);

    // After "--" a name that looks like an option is a file.
    write_program("@print \"a file named -m\"", "-m");
    EXPECT_EQ(run({"--", "-m"}).output, "a file named -m\n");
}

}  // namespace

// qlrun end to end: the built program runs real program files in a scratch
// directory, and what it prints on standard output is compared byte for byte.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Outcome {
    std::string output;  // standard output
    std::string errors;  // standard error
    int status = -1;     // as waitpid reports it
};

std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool exited_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

struct ProgramCase {
    std::string program;
    std::string output;
};

class Qlrun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qlrun-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }

    void TearDown() override { fs::remove_all(directory_); }

    void write_program(const std::string& text, const std::string& name = "test.txt") {
        write_file(directory_ / name, text);
    }

    // Starts qlrun in the scratch directory, its output going to files there.
    pid_t start(const std::vector<std::string>& arguments = {}) {
        pid_t child = fork();
        if (child == 0) {
            std::vector<char*> argv{const_cast<char*>(QLRUN_PATH)};
            for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            int output = open((directory_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int errors = open((directory_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // A terminal delivers Ctrl+C to a program whose SIGINT is not ignored.
            std::signal(SIGINT, SIG_DFL);
            if (output < 0 || errors < 0 || chdir(directory_.c_str()) != 0 ||
                dup2(output, STDOUT_FILENO) < 0 || dup2(errors, STDERR_FILENO) < 0)
                _exit(126);
            execv(QLRUN_PATH, argv.data());
            _exit(127);
        }
        return child;
    }

    Outcome finish(pid_t child) {
        Outcome outcome;
        auto deadline = std::chrono::steady_clock::now() + 60s;
        while (waitpid(child, &outcome.status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &outcome.status, 0);
                ADD_FAILURE() << "qlrun did not end";
                break;
            }
            std::this_thread::sleep_for(5ms);
        }
        outcome.output = read_file(directory_ / "stdout");
        outcome.errors = read_file(directory_ / "stderr");
        return outcome;
    }

    Outcome run(const std::vector<std::string>& arguments = {}) { return finish(start(arguments)); }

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

    fs::path directory_;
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

    fs::remove(directory_ / "test.txt");
    fs::create_directory(directory_ / "test.txt");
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

    Outcome too_many = run({"other.bas", "test.txt"});
    EXPECT_EQ(too_many.output, "");
    EXPECT_NE(too_many.errors.find("usage: qlrun [FILE]"), std::string::npos);
    EXPECT_TRUE(exited_with(too_many.status, 2));

    Outcome help = run({"--help"});
    EXPECT_NE(help.output.find("usage: qlrun [FILE]"), std::string::npos);
    EXPECT_TRUE(exited_with(help.status, 0));
}

TEST_F(Qlrun, CtrlCStopsARunawayProgramAndKeepsWhatItPrinted) {
    write_program("@print \"started\"\n@print \"counting\";\nn = 0\n$again\nn = n + 1\ngoto again\n");
    pid_t child = start();

    const std::string printed = "started\ncounting";
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (read_file(directory_ / "stdout") != printed && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the endless loop ended by itself";

    kill(child, SIGINT);
    Outcome outcome = finish(child);
    EXPECT_TRUE(WIFSIGNALED(outcome.status) && WTERMSIG(outcome.status) == SIGINT);
    EXPECT_EQ(outcome.output, printed);
}

// Every example program prints what its expected file says.
TEST_F(Qlrun, RunsTheExamples) {
    int examples = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(QUILL_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".bas") continue;
        ++examples;
        fs::path expected = fs::path(QUILL_EXPECTED_DIR) / entry.path().stem();
        expected += ".out";
        ASSERT_TRUE(fs::exists(expected)) << "no expected output for " << entry.path();
        Outcome outcome = run({entry.path().string()});
        EXPECT_EQ(outcome.output, read_file(expected)) << entry.path();
        EXPECT_EQ(outcome.errors, "") << entry.path();
        EXPECT_TRUE(exited_with(outcome.status, 0)) << entry.path();
    }
    EXPECT_GT(examples, 0);
}

}  // namespace

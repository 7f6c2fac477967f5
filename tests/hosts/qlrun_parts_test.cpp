// The parts of qlrun that need no process: its command line, reading a
// program from a stream, and finding a line as the interpreter counts it.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "command_line.h"
#include "standard_input.h"
#include "statement_lines.h"

namespace {

using qlrun::CommandLine;

// Puts "qlrun" in front as the program name, so each case lists only the arguments after it; the
// vector is a copy, so the case's own list is unchanged.
CommandLine parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "qlrun");
    return qlrun::parse_command_line(static_cast<int>(arguments.size()), arguments.data());
}

TEST(QlrunCommandLine, ReadsOptionsAndOneFile) {
    struct Case {
        std::vector<const char*> arguments;
        CommandLine::Action action;
        std::string file;
        bool messages;
        bool status;
    };
    using A = CommandLine::Action;
    // Without a file argument the file stays "test.txt"; "--" ends the options, so a later "-m" or
    // "--" is the file; short options combine as in "-sm"; help wins even after a file; a second
    // file, an unknown option or a misspelt long one is a usage error.
    std::vector<Case> cases = {
        {{}, A::run, "test.txt", false, false},
        {{"prog.bas"}, A::run, "prog.bas", false, false},
        {{"-"}, A::run, "-", false, false},
        {{"-m", "prog.bas"}, A::run, "prog.bas", true, false},
        {{"prog.bas", "--status"}, A::run, "prog.bas", false, true},
        {{"-sm", "-"}, A::run, "-", true, true},
        {{"--messages", "--status"}, A::run, "test.txt", true, true},
        {{"--", "-m"}, A::run, "-m", false, false},
        {{"-m", "--", "--"}, A::run, "--", true, false},
        {{"-h"}, A::help, "test.txt", false, false},
        {{"prog.bas", "--help"}, A::help, "prog.bas", false, false},
        {{"--version"}, A::version, "test.txt", false, false},
        {{"a.bas", "b.bas"}, A::usage_error, "test.txt", false, false},
        {{"-", "-"}, A::usage_error, "test.txt", false, false},
        {{"-q"}, A::usage_error, "test.txt", false, false},
        {{"--message"}, A::usage_error, "test.txt", false, false},
    };
    for (const Case& c : cases) {
        CommandLine line = parse(c.arguments);
        std::string shown;
        for (const char* argument : c.arguments) shown += std::string(argument) + " ";
        EXPECT_EQ(line.action, c.action) << shown;
        // A usage error is checked only for its action and a non-empty problem; its file and flags
        // are not compared.
        if (c.action == A::usage_error) {
            EXPECT_FALSE(line.problem.empty()) << shown;
            continue;
        }
        EXPECT_EQ(line.file, c.file) << shown;
        EXPECT_EQ(line.messages, c.messages) << shown;
        EXPECT_EQ(line.status, c.status) << shown;
    }
}

// A stream that delivers bytes through a pipe, as a shell would.
std::FILE* piped(const std::string& bytes) {
    int ends[2];
    if (pipe(ends) != 0) return nullptr;
    // Small enough for the pipe's buffer, so the write does not wait.
    if (write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return nullptr;
    // Closing the write end here lets the reader reach end of file once the bytes are read; fdopen
    // then hands the read end to the returned stream, which fclose closes.
    close(ends[1]);
    return fdopen(ends[0], "rb");
}

TEST(QlrunStandardInput, ReadsAStreamWhole) {
    // The second text holds a NUL and a CR LF, so all five bytes must come back by length, not up
    // to the first NUL.
    for (std::string bytes : {std::string("@print 1"), std::string("a\0b\r\n", 5), std::string(5000, 'x')}) {
        std::FILE* stream = piped(bytes);
        ASSERT_NE(stream, nullptr);
        auto source = qlrun::read_source_stream(stream);
        std::fclose(stream);
        ASSERT_TRUE(source);
        EXPECT_EQ(std::string(source->text.get(), source->length), bytes);
        EXPECT_EQ(source->text[source->length], '\0');
    }
}

TEST(QlrunStandardInput, RefusesAnEmptyOrFailingStream) {
    std::FILE* empty = piped("");
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(qlrun::read_source_stream(empty));
    std::fclose(empty);

    // Reading a directory fails after the open has succeeded.
    std::FILE* directory = std::fopen("/", "rb");
    ASSERT_NE(directory, nullptr);
    EXPECT_FALSE(qlrun::read_source_stream(directory));
    std::fclose(directory);
}

// Gives the bytes from the span's begin up to its end, or "(none)" when find_statement_line finds
// no such line.
std::string line_of(const std::string& text, intptr_t line) {
    auto span = qlrun::find_statement_line(text.c_str(), line);
    return span ? text.substr(span->begin, span->end - span->begin) : "(none)";
}

TEST(QlrunStatementLines, GivesTheLineAsTheInterpreterCountsIt) {
    const std::string text =
        "a = 1\r\n"
        "x = \"one\ntwo\"\n"
        "@print \"three\nfour\"\n"
        "b = 2";
    EXPECT_EQ(line_of(text, 1), "a = 1\r");
    EXPECT_EQ(line_of(text, 2), "x = \"one\ntwo\"");
    EXPECT_EQ(line_of(text, 3), "@print \"three");
    EXPECT_EQ(line_of(text, 4), "four\"");
    EXPECT_EQ(line_of(text, 5), "b = 2");
    EXPECT_EQ(line_of(text, 6), "(none)");
    EXPECT_EQ(line_of(text, 0), "(none)");
    EXPECT_EQ(line_of(text, -1), "(none)");
    EXPECT_EQ(line_of("x = 1\n", 2), "");
}

}  // namespace

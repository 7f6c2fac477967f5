// The language guide's examples run as written. The test reads the guide when
// it runs, so a changed example is checked without touching this file.
//
// The guide's convention, in its Markdown:
//   ```basic           a whole program; it must run without failing
//   ```basic fails     a program that fails on purpose
//   ```basic -m        words starting with "-" are qlrun options
//   ```output          right after a program (blank lines between at most):
//                      what qlrun prints for it, every line ending in a line feed
// Other fences (```sh for commands) are not run.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "qlrun_process.h"

namespace {

using qlrun_test::exited_with;

struct Example {
    int line = 0;  // of the opening fence in the guide
    std::string program;
    std::vector<std::string> options;
    bool fails = false;
    bool has_output = false;
    std::string output;
};

struct Fence {
    int line = 0;
    std::vector<std::string> info;  // the words after the backticks
    std::string body;               // every line with its line feed
};

std::vector<std::string> words_of(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// The fenced blocks of the guide, and for each whether only blank lines
// stand between it and the block before it.
struct GuideBlocks {
    std::vector<Fence> fences;
    std::vector<bool> follows_directly;
    std::vector<std::string> problems;
};

GuideBlocks read_fences(const std::string& guide) {
    GuideBlocks blocks;
    std::istringstream stream(guide);
    std::string text;
    int number = 0;
    bool inside = false;
    bool only_blank_since_last = false;
    Fence fence;
    while (std::getline(stream, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        bool is_fence = text.rfind("```", 0) == 0;
        if (inside) {
            if (is_fence) {
                blocks.fences.push_back(fence);
                inside = false;
                only_blank_since_last = true;
            } else {
                fence.body += text + "\n";
            }
        } else if (is_fence) {
            fence = Fence{number, words_of(text.substr(3)), ""};
            if (fence.info.empty())
                blocks.problems.push_back("line " + std::to_string(number) + ": a fence without a kind");
            blocks.follows_directly.push_back(only_blank_since_last);
            inside = true;
        } else if (text.find_first_not_of(" \t") != std::string::npos) {
            only_blank_since_last = false;
        }
    }
    if (inside) blocks.problems.push_back("line " + std::to_string(fence.line) + ": a fence never closed");
    return blocks;
}

std::vector<Example> read_examples(const std::string& guide, std::vector<std::string>& problems) {
    GuideBlocks blocks = read_fences(guide);
    problems = blocks.problems;
    std::vector<Example> examples;
    for (size_t k = 0; k < blocks.fences.size(); ++k) {
        const Fence& fence = blocks.fences[k];
        if (fence.info.empty()) continue;
        const std::string& kind = fence.info[0];
        if (kind == "basic") {
            Example example;
            example.line = fence.line;
            example.program = fence.body;
            for (size_t w = 1; w < fence.info.size(); ++w) {
                const std::string& word = fence.info[w];
                if (word == "fails") example.fails = true;
                else if (word.rfind("-", 0) == 0) example.options.push_back(word);
                else problems.push_back("line " + std::to_string(fence.line) + ": unknown word " + word);
            }
            examples.push_back(example);
        } else if (kind == "output") {
            bool belongs = k > 0 && blocks.follows_directly[k] && !blocks.fences[k - 1].info.empty() &&
                           blocks.fences[k - 1].info[0] == "basic";
            if (!belongs) {
                problems.push_back("line " + std::to_string(fence.line) +
                                   ": an output block that follows no program");
                continue;
            }
            examples.back().has_output = true;
            examples.back().output = fence.body;
        }
    }
    return examples;
}

TEST(LanguageGuide, EveryExampleRunsAsShown) {
    const std::string guide = qlrun_test::read_file(QUILL_GUIDE_PATH);
    ASSERT_FALSE(guide.empty()) << "cannot read " << QUILL_GUIDE_PATH;
    std::vector<std::string> problems;
    std::vector<Example> examples = read_examples(guide, problems);
    for (const std::string& problem : problems) ADD_FAILURE() << "docs/language.md " << problem;
    // The guide teaches by example; finding none means the convention broke.
    EXPECT_GE(examples.size(), 10u);

    qlrun_test::ScratchDirectory directory;
    for (const Example& example : examples) {
        SCOPED_TRACE("the example at docs/language.md:" + std::to_string(example.line));
        qlrun_test::write_file(directory.path() / "example.bas", example.program);
        std::vector<std::string> arguments = example.options;
        arguments.push_back("-s");
        arguments.push_back("example.bas");
        qlrun_test::Outcome outcome = qlrun_test::run_qlrun(directory.path(), arguments);
        EXPECT_TRUE(exited_with(outcome.status, example.fails ? 1 : 0))
            << (example.fails ? "meant to fail but ran through" : "failed") << ":\n"
            << example.program << "printed:\n" << outcome.output;
        if (example.has_output) {
            EXPECT_EQ(outcome.output, example.output) << example.program;
        }
        EXPECT_EQ(outcome.errors, "");
    }
}

}  // namespace

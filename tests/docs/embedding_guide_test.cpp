// embedding_guide_test.cpp - the embedding guide and the Windows guide show no
// code that the tests do not build: every block of docs/embedding.md and
// docs/windows.md but the shell commands names the file it quotes ("```c
// examples/embedding/first.c"), and its text stands in that file as written.
// The example programs themselves are built and run by the install test;
// each is quoted whole, so the guides follow them. The guides' tables of
// where the cursor stops and of the values that differ between platforms
// are what the library does and what the platform test checks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform_values.h"
#include "test_context.h"

namespace {

// QUILL_TEST_DATA_DIR is tests/docs/data, which need not exist.
const std::filesystem::path root = (std::filesystem::path(QUILL_TEST_DATA_DIR) / ".." / ".." / "..").lexically_normal();

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct Block {
    int line;            // of the opening fence
    std::string language;
    std::string source;  // the quoted file, relative to the root; empty when none is named
    std::string text;
};

std::vector<Block> guide_blocks(const char* name) {
    std::istringstream guide(read_file(root / "docs" / name));
    std::vector<Block> blocks;
    std::string line;
    int number = 0;
    Block* open = nullptr;
    while (std::getline(guide, line)) {
        ++number;
        if (line.rfind("```", 0) != 0) {
            if (open != nullptr) open->text += line + "\n";
            continue;
        }
        if (open != nullptr) {
            open = nullptr;
            continue;
        }
        std::istringstream words(line.substr(3));
        Block block{number, "", "", ""};
        words >> block.language >> block.source;
        blocks.push_back(block);
        open = &blocks.back();
    }
    EXPECT_EQ(open, nullptr) << "a block is not closed";
    return blocks;
}

const char* const guides[] = {"embedding.md", "windows.md"};

TEST(EmbeddingGuide, EveryBlockButCommandsQuotesTheFileItNames) {
    for (const char* guide : guides) {
        const std::vector<Block> blocks = guide_blocks(guide);
        ASSERT_FALSE(blocks.empty()) << guide;
        for (const Block& block : blocks) {
            if (block.language == "sh") continue;
            ASSERT_FALSE(block.source.empty()) << guide << ": the block at line " << block.line << " names no file";
            const std::string file = read_file(root / block.source);
            ASSERT_FALSE(file.empty()) << block.source << " is missing (" << guide << ", line " << block.line << ")";
            EXPECT_NE(file.find(block.text), std::string::npos) << guide << ": the block at line " << block.line
                                                                << " is not in " << block.source << ":\n"
                                                                << block.text;
        }
    }
}

TEST(EmbeddingGuide, QuotesEveryExampleProgramWhole) {
    std::vector<Block> blocks;
    for (const char* guide : guides) {
        std::vector<Block> more = guide_blocks(guide);
        blocks.insert(blocks.end(), more.begin(), more.end());
    }
    for (const auto& entry : std::filesystem::directory_iterator(root / "examples" / "embedding")) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".c" && extension != ".cpp") continue;
        const std::string name = "examples/embedding/" + entry.path().filename().string();
        const std::string file = read_file(entry.path());
        bool quoted_whole = false;
        for (const Block& block : blocks) quoted_whole |= block.source == name && block.text == file;
        EXPECT_TRUE(quoted_whole) << name << " is not quoted whole in docs/embedding.md or docs/windows.md";
    }
}

// The rows of the markdown table that follows the line starting with
// heading in docs/<guide>, cut into their cells (without the outer bars).
std::vector<std::vector<std::string>> table_after(const char* guide, const std::string& heading) {
    std::istringstream text(read_file(root / "docs" / guide));
    std::string line;
    while (std::getline(text, line) && line.rfind(heading, 0) != 0) {
    }
    EXPECT_TRUE(text) << heading << " is not in " << guide;
    std::vector<std::vector<std::string>> rows;
    bool in_table = false;
    while (std::getline(text, line)) {
        if (line.rfind("|", 0) != 0) {
            if (in_table) break;
            continue;
        }
        in_table = true;
        std::vector<std::string> cells;
        std::istringstream row(line.substr(1));
        std::string cell;
        while (std::getline(row, cell, '|')) {
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            cells.push_back(cell);
        }
        if (cells.empty() || cells[0].rfind("---", 0) == 0) continue;
        rows.push_back(cells);
    }
    EXPECT_TRUE(rows.size() > 1) << "no table after " << heading << " in " << guide;
    if (!rows.empty()) rows.erase(rows.begin());  // the heading row
    return rows;
}

// A cell written as `code`: the code without its backquotes.
std::string code_of(const std::string& cell) {
    EXPECT_TRUE(cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') << cell;
    return cell.size() >= 2 ? cell.substr(1, cell.size() - 2) : cell;
}

TEST(EmbeddingGuide, TheCursorStopsWhereTheTableSays) {
    const std::string caret = "\u2038";  // ‸
    const auto rows = table_after("embedding.md", "### Where the cursor stops after a failure");
    ASSERT_GE(rows.size(), 10u);
    quill_test::TestContext context;
    ASSERT_TRUE(context.ready());
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 2u);
        std::string text = code_of(row[0]);
        const size_t at = text.find(caret);
        ASSERT_NE(at, std::string::npos) << row[0];
        text.erase(at, caret.size());
        const quill_test::Evaluation result = context.eval(text);
        EXPECT_EQ(result.code, std::atoi(row[1].c_str())) << text;
        EXPECT_EQ(context->cursor - context->expr_text, static_cast<std::ptrdiff_t>(at)) << text;
    }
}

TEST(WindowsGuide, ShowsTheTableOfValuesThatThePlatformTestChecks) {
    const auto rows = table_after("windows.md", "## Values that differ between platforms");
    ASSERT_EQ(rows.size(), std::size(quill_test::platform_values));
    for (size_t i = 0; i < rows.size(); ++i) {
        const quill_test::PlatformValue& value = quill_test::platform_values[i];
        ASSERT_EQ(rows[i].size(), 3u);
        EXPECT_EQ(code_of(rows[i][0]), value.expression);
        EXPECT_EQ(std::strtod(rows[i][1].c_str(), nullptr), value.linux_value) << value.expression;
        EXPECT_EQ(std::strtod(rows[i][2].c_str(), nullptr), value.windows_value) << value.expression;
    }
}

}  // namespace

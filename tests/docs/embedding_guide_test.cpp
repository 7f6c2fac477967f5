// embedding_guide_test.cpp - the embedding guide shows no code that the tests
// do not build: every block of docs/embedding.md but the shell commands names
// the file it quotes ("```c examples/embedding/first.c"), and its text stands
// in that file as written. The example programs themselves are built and run
// by the install test; each is quoted whole, so the guide follows them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

std::vector<Block> guide_blocks() {
    std::istringstream guide(read_file(root / "docs" / "embedding.md"));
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

TEST(EmbeddingGuide, EveryBlockButCommandsQuotesTheFileItNames) {
    const std::vector<Block> blocks = guide_blocks();
    ASSERT_FALSE(blocks.empty());
    for (const Block& block : blocks) {
        if (block.language == "sh") continue;
        ASSERT_FALSE(block.source.empty()) << "the block at line " << block.line << " names no file";
        const std::string file = read_file(root / block.source);
        ASSERT_FALSE(file.empty()) << block.source << " is missing (block at line " << block.line << ")";
        EXPECT_NE(file.find(block.text), std::string::npos)
            << "the block at line " << block.line << " is not in " << block.source << ":\n" << block.text;
    }
}

TEST(EmbeddingGuide, QuotesEveryExampleProgramWhole) {
    const std::vector<Block> blocks = guide_blocks();
    for (const auto& entry : std::filesystem::directory_iterator(root / "examples" / "embedding")) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".c" && extension != ".cpp") continue;
        const std::string name = "examples/embedding/" + entry.path().filename().string();
        const std::string file = read_file(entry.path());
        bool quoted_whole = false;
        for (const Block& block : blocks) quoted_whole |= block.source == name && block.text == file;
        EXPECT_TRUE(quoted_whole) << name << " is not quoted whole in docs/embedding.md";
    }
}

}  // namespace

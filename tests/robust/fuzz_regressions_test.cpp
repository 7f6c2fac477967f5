// Replays every saved fuzz input (fuzz/regressions/<target>/*) through the
// same target functions that libFuzzer drives. A target aborts on any broken
// promise, so each input runs in a child process of its own: a crash, leak or
// failed check ends that child, and the test names the input that did it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

using Target = int (*)(const uint8_t*, size_t);

std::vector<fs::path> inputs_of(const char* target) {
    std::vector<fs::path> inputs;
    const fs::path directory = fs::path(QUILL_FUZZ_REGRESSIONS_DIR) / target;
    if (fs::is_directory(directory))
        for (const auto& item : fs::directory_iterator(directory))
            if (item.is_regular_file()) inputs.push_back(item.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// Runs one input in a child process; true when it finished cleanly.
bool survives(Target target, const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const pid_t child = fork();
    if (child == 0) {
        target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct TargetCase {
    const char* name;
    Target function;
};

void PrintTo(const TargetCase& target, std::ostream* out) { *out << target.name; }

class FuzzRegressions : public ::testing::TestWithParam<TargetCase> {};

TEST_P(FuzzRegressions, EverySavedInputRunsCleanly) {
    const TargetCase& target = GetParam();
    for (const fs::path& input : inputs_of(target.name))
        EXPECT_TRUE(survives(target.function, input)) << "input " << input.string();
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressions,
                         ::testing::Values(TargetCase{"expression", quill_fuzz::expression},
                                           TargetCase{"assignment", quill_fuzz::assignment},
                                           TargetCase{"scanning", quill_fuzz::scanning},
                                           TargetCase{"basic", quill_fuzz::basic},
                                           TargetCase{"compiled", quill_fuzz::compiled},
                                           TargetCase{"cache", quill_fuzz::cache}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

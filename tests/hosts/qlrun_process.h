// qlrun_process.h - starts the built qlrun in a scratch directory as a person
// would, optionally feeding its standard input through a pipe, and collects
// what it printed and how it ended.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qlrun_test {

struct Outcome {
    std::string output;  // standard output
    std::string errors;  // standard error
    int status = -1;     // as waitpid reports it
};

bool exited_with(int status, int code);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// A fresh directory under the system's temporary one, removed at the end.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Starts qlrun with the arguments in directory; its output goes to files
// there. With input, standard input is a pipe that delivers those bytes and
// then ends; without, it is empty.
pid_t start_qlrun(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                  const std::optional<std::string>& input = std::nullopt);

// Waits (at most a minute, then kills it) and collects the outcome.
Outcome finish_qlrun(const std::filesystem::path& directory, pid_t child);

inline Outcome run_qlrun(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                         const std::optional<std::string>& input = std::nullopt) {
    return finish_qlrun(directory, start_qlrun(directory, arguments, input));
}

}  // namespace qlrun_test

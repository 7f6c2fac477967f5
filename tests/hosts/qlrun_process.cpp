// qlrun_process.cpp - fork, exec and wait for the built qlrun.

#include "qlrun_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qlrun_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// True only for a normal exit with that code; a process ended by a signal gives false.
bool exited_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

// A file that cannot be opened gives an empty string, since nothing is inserted from its buffer.
std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

ScratchDirectory::ScratchDirectory() {
    // mkdtemp replaces the XXXXXX in pattern's own bytes, so pattern names the created directory
    // afterwards.
    std::string pattern = (fs::temp_directory_path() / "qlrun-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch directory");
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(path_, ignored);
}

pid_t start_qlrun(const fs::path& directory, const std::vector<std::string>& arguments,
                  const std::optional<std::string>& input) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(QLRUN_PATH)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        int output = open((directory / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int errors = open((directory / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A terminal delivers Ctrl+C to a program whose SIGINT is not ignored.
        std::signal(SIGINT, SIG_DFL);
        // The child closes its copy of the write end, or its standard input would never reach end
        // of file.
        close(pipe_ends[1]);
        // Exit codes 126 for a failed setup and 127 for a failed exec keep these apart from the
        // statuses qlrun ends with; the output files are opened before chdir, which then lets
        // qlrun find relative names such as test.txt in directory.
        if (output < 0 || errors < 0 || chdir(directory.c_str()) != 0 ||
            dup2(pipe_ends[0], STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0 ||
            dup2(errors, STDERR_FILENO) < 0)
            _exit(126);
        execv(QLRUN_PATH, argv.data());
        _exit(127);
    }
    close(pipe_ends[0]);
    if (input) {
        // qlrun reads all of it, so a write larger than the pipe still ends.
        std::signal(SIGPIPE, SIG_IGN);
        const char* bytes = input->data();
        size_t left = input->size();
        while (left > 0) {
            ssize_t written = write(pipe_ends[1], bytes, left);
            if (written <= 0) break;
            bytes += written;
            left -= static_cast<size_t>(written);
        }
    }
    // Closing the write end ends the input; without input, standard input is empty from the start.
    close(pipe_ends[1]);
    return child;
}

Outcome finish_qlrun(const fs::path& directory, pid_t child) {
    Outcome outcome;
    auto deadline = std::chrono::steady_clock::now() + 60s;
    // Polls every 5 ms; after 60 s the child is killed and reaped, and its files are still read.
    while (waitpid(child, &outcome.status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &outcome.status, 0);
            ADD_FAILURE() << "qlrun did not end";
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    outcome.output = read_file(directory / "stdout");
    outcome.errors = read_file(directory / "stderr");
    return outcome;
}

}  // namespace qlrun_test

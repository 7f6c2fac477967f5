// seed_extractor.cpp - turns the tests' fixtures into a seed corpus.
//
// Usage: fuzz_seeds <output directory> <file>...
// From C and C++ sources it takes every string literal (escapes decoded,
// adjacent literals joined), skipping comments, character literals and
// preprocessor lines; any other file is a fixture and becomes one seed whole.
// Each seed is written under the hexadecimal FNV-1a hash of its bytes, so
// running it again adds nothing twice.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// The extension must match exactly and in lower case; any other file, a ".hpp" header included,
// becomes one whole seed.
bool is_source(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".cpp" || extension == ".h" || extension == ".c" || extension == ".cc";
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes one escape sequence starting behind the backslash at text[i].
size_t decode_escape(const std::string& text, size_t i, std::string& out) {
    // Returns the index of the first byte after the escape, where the caller resumes.
    const char c = text[i];
    switch (c) {
        case 'n': out += '\n'; return i + 1;
        case 't': out += '\t'; return i + 1;
        case 'r': out += '\r'; return i + 1;
        case 'v': out += '\v'; return i + 1;
        case 'f': out += '\f'; return i + 1;
        case 'a': out += '\a'; return i + 1;
        case 'b': out += '\b'; return i + 1;
        // Every following hex digit is taken with no limit, and only the low byte is kept:
        // "\x4142" builds 0x4142 and appends 0x42.
        case 'x': {
            int value = 0;
            size_t j = i + 1;
            while (j < text.size() && hex_value(text[j]) >= 0) value = value * 16 + hex_value(text[j++]);
            out += static_cast<char>(value);
            return j;
        }
        default:
            // At most three octal digits are taken: "\101" appends 65 and "\0" appends a zero
            // byte.
            if (c >= '0' && c <= '7') {
                int value = 0;
                size_t j = i;
                while (j < text.size() && j < i + 3 && text[j] >= '0' && text[j] <= '7') value = value * 8 + (text[j++] - '0');
                out += static_cast<char>(value);
                return j;
            }
            // Any other escaped byte stands for itself, so an unknown escape such as \q yields q.
            out += c;  // \\ \" \' \?
            return i + 1;
    }
}

// Every string literal of a C or C++ source; adjacent literals are joined.
std::set<std::string> literals_of(const std::string& text) {
    std::set<std::string> found;
    std::string current;
    bool in_literal_run = false;
    size_t i = 0;
    bool line_start = true;
    // An empty run is never recorded, so "" on its own yields no seed.
    auto finish_run = [&] {
        if (in_literal_run && !current.empty()) found.insert(current);
        current.clear();
        in_literal_run = false;
    };
    while (i < text.size()) {
        const char c = text[i];
        // The newline is left unread, so the next pass sees it and sets line_start again.
        if (line_start && c == '#') {  // preprocessor line: include names are no seeds
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if (c == '\n') line_start = true;
        else if (c != ' ' && c != '\t') line_start = false;
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        // A block comment without its end ends the scan.
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
            continue;
        }
        // An escaped byte is skipped in pairs so that '\'' ends correctly; the character literal
        // also ends a run of joined literals.
        if (c == '\'') {  // a character literal
            ++i;
            while (i < text.size() && text[i] != '\'') i += text[i] == '\\' ? 2 : 1;
            ++i;
            finish_run();
            continue;
        }
        // The delimiter between R" and '(' forms the closing )delim" sequence, and the contents
        // are taken verbatim with no escape decoding. When either part is missing, the scan stops,
        // and the last finish_run still keeps the open run.
        if (c == 'R' && i + 1 < text.size() && text[i + 1] == '"') {  // raw literal R"delim(...)delim"
            size_t open = text.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            size_t end = text.find(close, open + 1);
            if (end == std::string::npos) break;
            current += text.substr(open + 1, end - open - 1);
            in_literal_run = true;
            i = end + close.size();
            continue;
        }
        if (c == '"') {
            ++i;
            while (i < text.size() && text[i] != '"') {
                if (text[i] == '\\' && i + 1 < text.size())
                    i = decode_escape(text, i + 1, current);
                else
                    current += text[i++];
            }
            // Steps over the closing quote, or past the end when the literal is unterminated,
            // which ends the loop.
            ++i;
            in_literal_run = true;
            continue;
        }
        // Whitespace keeps literals joined, and any other byte ends the run: "a" "b" gives "ab",
        // but "a", "b" gives two seeds.
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') finish_run();
        ++i;
    }
    finish_run();
    return found;
}

std::string hash_name(const std::string& bytes) {
    // These are the 64-bit FNV-1a offset basis and prime; the name is always 16 zero-padded hex
    // digits.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <output directory> <file>...\n");
        return 2;
    }
    const fs::path output = argv[1];
    // Failing to read an input file returns 1 at once, and the seeds already written stay.
    fs::create_directories(output);
    size_t written = 0;
    for (int k = 2; k < argc; ++k) {
        const fs::path path = argv[k];
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "fuzz_seeds: cannot read %s\n", argv[k]);
            return 1;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::set<std::string> seeds;
        // An empty file that is not a source gives no seed.
        if (is_source(path))
            seeds = literals_of(text);
        else if (!text.empty())
            seeds.insert(text);
        for (const std::string& seed : seeds) {
            const fs::path file = output / hash_name(seed);
            // An existing file of the same hash is left alone, and written counts only the new
            // ones.
            if (fs::exists(file)) continue;
            std::ofstream(file, std::ios::binary).write(seed.data(), static_cast<std::streamsize>(seed.size()));
            ++written;
        }
    }
    std::printf("fuzz_seeds: %zu new seeds in %s\n", written, output.c_str());
    return 0;
}

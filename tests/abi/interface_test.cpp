// The binary interface as a whole: record layouts, the export table against
// the header's declarations, and the dynamic symbols of the shared library.
#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

#include "expected_layout.h"
#include "export_table.h"
#include "quill.h"

namespace {

// ---- Argument bytes of each export, from its declared type --------------

// Bytes one argument occupies on the 32-bit stack. The 64-bit build models the
// 32-bit widths, so a table that disagrees with the header fails there too.
template <typename T>
constexpr size_t stack_slot_bytes() {
#if UINTPTR_MAX > 0xFFFFFFFFu
    // Pointers, intptr_t and uintptr_t are 8 bytes here but occupy 4 on a 32-bit stack, so they
    // count as 4. A double stays 8 in both builds.
    if constexpr (std::is_pointer_v<T> || std::is_same_v<T, intptr_t> || std::is_same_v<T, uintptr_t>)
        return 4;
#endif
    // Rounds up to a multiple of 4: a char takes 4 bytes and a double takes 8.
    return (sizeof(T) + 3) / 4 * 4;
}

// Only matches a function declared with QUILL_CALL: in the 32-bit build a
// function without stdcall does not convert, and the check does not compile.
template <typename R, typename... Args>
constexpr size_t argument_bytes(R(QUILL_CALL*)(Args...)) {
    // A fold over the parameter pack adds each slot, so a hypothetical (Quill_context*, double)
    // gives 4 + 8 = 12.
    return (size_t{0} + ... + stack_slot_bytes<Args>());
}

constexpr size_t table_bytes(std::string_view name) {
    for (const quill::ExportEntry& entry : quill::export_table)
        if (entry.name == name) return entry.argument_bytes;
    // An unknown name yields size_t(-1), which matches no real byte count, so the static_assert
    // fails for an export the table does not list.
    return static_cast<size_t>(-1);
}

#define QUILL_EXPORTS(X)                                                                        \
    X(Quill) X(Quill_init) X(Quill_term) X(Quill_getversion) X(Quill_getversion_fullstr)       \
    X(Quill_srand) X(Quill_fpreset) X(Quill_n) X(Quill_getargs) X(Quill_get_parenargs)         \
    X(Quill_get_paramname) X(Quill_search_word) X(Quill_search_char) X(Quill_stringcopy)       \
    X(Quill_getword) X(Quill_issep) X(Quill_check_paramname) X(Quill_search_param)             \
    X(Quill_enumerate_param) X(Quill_new_param) X(Quill_delete_param)                          \
    X(Quill_delete_param_all) X(Quill_delete_tempparam) X(Quill_set_tempflag)                  \
    X(Quill_copy_paraminfo) X(Quill_setfunc) X(Quill_setconst) X(Quill_delete_userfunc)        \
    X(Quill_substitution) X(Quill_substitution_n) X(Quill_BASIC) X(Quill_get_message)         \
    X(Quill_get_inner_message)

// decltype names each function without using it, so exports that are not
// written yet still let this test link.
#define CHECK_EXPORT_BYTES(function)                                                     \
    static_assert(table_bytes(#function) == argument_bytes(decltype (&function){}), \
                  #function ": the export table disagrees with the declaration");
// This expands to one static_assert per export, so a disagreement fails the build instead of a
// test run.
QUILL_EXPORTS(CHECK_EXPORT_BYTES)

#define EXPORT_NAME(function) #function,
const std::vector<std::string> declared_exports = {QUILL_EXPORTS(EXPORT_NAME)};

#if defined(__i386__)
// Every function the library calls back must be stdcall too.
template <typename R, typename... Args>
constexpr bool is_stdcall(R(QUILL_CALL*)(Args...)) { return true; }
// The overload without QUILL_CALL catches a callback type declared with the default convention. On
// i386 the two pointer types differ, so overload resolution tells them apart.
template <typename R, typename... Args>
constexpr bool is_stdcall(R (*)(Args...)) { return false; }

// A value-initialised null pointer of each callback type is enough, because only its type selects
// the overload.
static_assert(is_stdcall(Quill_host_function{}));
static_assert(is_stdcall(Quill_enumerate_callback{}));
static_assert(is_stdcall(Quill_run_callback{}));
static_assert(is_stdcall(Quill_statement_handler{}));
static_assert(is_stdcall(Quill_assign_hook{}));
#endif

std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string, which the callers turn into a failed
    // assertion.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string join(const std::vector<std::string>& names) {
    std::string text;
    // A separator goes only between names, so {a, b} gives "a, b".
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::vector<std::string> table_names() {
    std::vector<std::string> names;
    for (const quill::ExportEntry& entry : quill::export_table) names.emplace_back(entry.name);
    return names;
}

// Names in a that are not in b.
std::vector<std::string> missing_from(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> missing;
    for (const std::string& name : a)
        if (std::find(b.begin(), b.end(), name) == b.end()) missing.push_back(name);
    return missing;
}

// Sorting a copy puts equal names side by side, so a name listed three times is reported twice.
std::vector<std::string> duplicates(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::vector<std::string> repeated;
    for (size_t i = 1; i < names.size(); ++i)
        if (names[i] == names[i - 1]) repeated.push_back(names[i]);
    return repeated;
}

TEST(ExportTable, ListsEveryExportOfTheHeaderOnce) {
    std::string header = read_file(QUILL_PUBLIC_HEADER);
    ASSERT_FALSE(header.empty()) << QUILL_PUBLIC_HEADER;
    // Every export is declared "QUILL_API <type> QUILL_CALL <name>(".
    std::regex declaration(R"(QUILL_API[^;]*?QUILL_CALL\s+(\w+)\s*\()");
    std::vector<std::string> in_header;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), declaration); it != std::sregex_iterator(); ++it)
        in_header.push_back((*it)[1]);
    ASSERT_FALSE(in_header.empty());

    EXPECT_EQ(duplicates(table_names()), std::vector<std::string>{});
    EXPECT_EQ(missing_from(in_header, table_names()), std::vector<std::string>{}) << "declared but not in the table";
    EXPECT_EQ(missing_from(table_names(), in_header), std::vector<std::string>{}) << "in the table but not declared";
    // The typed list above is what checks the bytes; it must cover the header too.
    EXPECT_EQ(missing_from(in_header, declared_exports), std::vector<std::string>{}) << "add them to QUILL_EXPORTS";
}

// ---- Dynamic symbols of the shared library ----------------------------------

struct DynamicSymbol {
    std::string name;
    bool is_function;
};

template <typename Ehdr, typename Shdr, typename Sym>
std::vector<DynamicSymbol> defined_dynamic_symbols(const std::string& image) {
    std::vector<DynamicSymbol> symbols;
    // Short or malformed images return the symbols read so far instead of reading past the buffer.
    if (image.size() < sizeof(Ehdr)) return symbols;
    Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    auto section = [&](size_t index) {
        Shdr s;
        // memcpy copies the header, because the string's bytes carry no alignment for the ELF
        // structs.
        std::memcpy(&s, image.data() + header.e_shoff + index * header.e_shentsize, sizeof s);
        return s;
    };
    // An e_shoff of 0 means the file has no section headers. A section header table that would end
    // past the image is rejected.
    if (header.e_shoff == 0 || header.e_shoff + size_t{header.e_shnum} * header.e_shentsize > image.size())
        return symbols;
    for (size_t i = 0; i < header.e_shnum; ++i) {
        Shdr table = section(i);
        if (table.sh_type != SHT_DYNSYM) continue;
        // For a dynamic symbol table, sh_link gives the index of the string table that holds its
        // names.
        Shdr strings = section(table.sh_link);
        if (table.sh_offset + table.sh_size > image.size() || strings.sh_offset + strings.sh_size > image.size())
            return symbols;
        for (size_t offset = 0; offset + sizeof(Sym) <= table.sh_size; offset += sizeof(Sym)) {
            Sym symbol;
            std::memcpy(&symbol, image.data() + table.sh_offset + offset, sizeof symbol);
            // st_info packs the binding into its high four bits and the type into its low four.
            unsigned binding = symbol.st_info >> 4;
            unsigned type = symbol.st_info & 0xF;
            // Undefined symbols (imports) and local symbols are skipped, so only symbols the
            // library defines and exports remain.
            if (symbol.st_shndx == SHN_UNDEF || binding == STB_LOCAL) continue;
            // A name offset outside the string table is skipped, and strnlen bounds the read to
            // the bytes left in that table.
            if (symbol.st_name >= strings.sh_size) continue;
            const char* name = image.data() + strings.sh_offset + symbol.st_name;
            symbols.push_back({std::string(name, strnlen(name, strings.sh_size - symbol.st_name)),
                               type == STT_FUNC});
        }
    }
    return symbols;
}

std::vector<DynamicSymbol> exported_symbols() {
    std::string image = read_file(QUILL_SHARED_LIBRARY);
    // Anything that does not begin with the ELF magic yields no symbols, which fails the tests
    // below.
    if (image.size() < EI_NIDENT || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0) return {};
    // EI_CLASS selects the 64-bit structures; any other class is read with the 32-bit ones.
    if (image[EI_CLASS] == ELFCLASS64) return defined_dynamic_symbols<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(image);
    return defined_dynamic_symbols<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(image);
}

TEST(SharedLibrary, ExportsOnlyFunctionsOfTheTable) {
    std::vector<DynamicSymbol> symbols = exported_symbols();
    ASSERT_FALSE(symbols.empty()) << "no dynamic symbols read from " << QUILL_SHARED_LIBRARY;
    std::vector<std::string> names;
    for (const DynamicSymbol& symbol : symbols) {
        names.push_back(symbol.name);
        // Every exported symbol must be a function, so an exported data object fails here.
        EXPECT_TRUE(symbol.is_function) << symbol.name << " is exported but is not a function";
    }
    // This checks only that each exported name is in the table; the next test checks the other
    // direction.
    EXPECT_EQ(missing_from(names, table_names()), std::vector<std::string>{}) << "exported but not in the export table";
    EXPECT_EQ(duplicates(names), std::vector<std::string>{});
}

TEST(SharedLibrary, ExportsEveryFunctionOfTheTable) {
    std::vector<std::string> names;
    for (const DynamicSymbol& symbol : exported_symbols()) names.push_back(symbol.name);
    std::vector<std::string> missing = missing_from(table_names(), names);
    EXPECT_TRUE(missing.empty()) << "not exported by " << QUILL_SHARED_LIBRARY << ": " << join(missing);
}

}  // namespace

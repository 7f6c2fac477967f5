// assignment_target.cpp - fuzzes what writes the name table: assignment
// (Quill_substitution and Quill_substitution_n), array declarations, and the
// variable calls that create, delete and mark names.
//
// The text is a list of commands, one per line:
//   dim <declarations>              the array declaration routine
//   new <name> <kind> <dim1> <dim2> Quill_new_param
//   del <name>                      Quill_delete_param
//   tmp <name> <flag>               Quill_set_tempflag
//   anything else                   one assignment
// Options: byte 0 bit 0 is temp_flag, bit 1 chooses Quill_substitution_n,
// bit 2 passes null outputs; byte 1 the context flags; byte 2 makes one
// allocation of the whole list fail. After every command the table must be
// sound and changed only as that command may change it.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assignment.h"
#include "fuzz_support.h"
#include "memory.h"
#include "table_check.h"

namespace quill_fuzz {
namespace {

constexpr const char* target = "assignment";

using quill_test::EntryRecord;
using quill_test::TableRecord;

// Compares only the first strlen(word) characters, so a line shorter than the word, or one that
// merely starts differently, never matches.
bool starts_with(const std::string& line, const char* word) {
    return line.compare(0, std::strlen(word), word) == 0;
}

// Every entry of before still there and unchanged, except the names listed.
void require_kept(const TableRecord& before, const TableRecord& after, const std::vector<std::string>& except,
                  const std::string& what) {
    // Entries that appear only in after are not checked here; callers check new names separately,
    // through added.
    for (const EntryRecord& entry : before.entries) {
        bool excepted = false;
        for (const std::string& name : except) excepted = excepted || name == entry.name;
        if (excepted) continue;
        const EntryRecord* now = after.find(entry.name);
        require(now != nullptr && *now == entry, target, what + " changed or removed " + entry.name);
    }
}

// The pointers point into after.entries, so they stay valid only while that record lives and is
// not changed.
std::vector<const EntryRecord*> added(const TableRecord& before, const TableRecord& after) {
    std::vector<const EntryRecord*> names;
    for (const EntryRecord& entry : after.entries)
        if (before.find(entry.name) == nullptr) names.push_back(&entry);
    return names;
}

void check_assignment(Context& context, TableRecord& table, const std::string& line, bool counted,
                      bool with_outputs, intptr_t temp_flag) {
    // The running record is moved into before and rebuilt from the context afterwards, so the next
    // command compares against exactly what this one left.
    const TableRecord before = std::move(table);
    Quill_varinfo info;
    // The 0xA5 fill and the -12345 indices act as sentinels: on a failed assignment any write to
    // an output shows up as a difference.
    std::memset(&info, 0xA5, sizeof info);
    const Quill_varinfo untouched = info;
    intptr_t index1 = -12345, index2 = -12345;
    intptr_t code;
    if (counted) {
        // An exact-size block without NUL catches reading past length.
        std::unique_ptr<char[]> bytes(new char[line.size()]);
        // Without a NUL after the copied bytes, reading past the given length goes beyond the
        // allocation.
        std::memcpy(bytes.get(), line.data(), line.size());
        code = Quill_substitution_n(context.get(), bytes.get(), static_cast<intptr_t>(line.size()), temp_flag,
                                    with_outputs ? &info : nullptr, with_outputs ? &index1 : nullptr,
                                    with_outputs ? &index2 : nullptr);
    } else {
        code = Quill_substitution(context.get(), line.c_str(), temp_flag, with_outputs ? &info : nullptr,
                                  with_outputs ? &index1 : nullptr, with_outputs ? &index2 : nullptr);
    }
    // Success is 0 and errors are negative, so any positive code counts as a fault.
    require(code <= 0, target, "assignment returned a positive code");
    context.check_table("after an assignment");
    table = TableRecord(*context.get());
    const TableRecord& after = table;

    // An assignment creates at most one scalar, and it starts at 0.0.
    const auto created = added(before, after);
    require(created.size() <= 1, target, "an assignment created more than one name");
    for (const EntryRecord* entry : created) {
        require((entry->attr & ~ATTR_TEMP) == ATTR_SCALAR, target, "an assignment created a non-scalar");
        require(((entry->attr & ATTR_TEMP) != 0) == (temp_flag != 0), target, "temporary mark not as asked");
    }
    // A failed assignment may still leave behind the one scalar it created, but that scalar must
    // hold all-zero bits, which is 0.0.
    if (code != 0) {
        require(std::memcmp(&info, &untouched, sizeof info) == 0 && index1 == -12345 && index2 == -12345, target,
                "a failed assignment wrote its outputs");
        require_kept(before, after, {}, "a failed assignment");
        for (const EntryRecord* entry : created)
            require(entry->words[0] == 0, target, "a failed assignment left a new variable not at 0.0");
        return;
    }
    // With null outputs there is no name to look up, so only the general checks above apply.
    if (!with_outputs) return;

    // The outputs describe the variable written, and it holds the value.
    Quill_varinfo found;
    require(Quill_search_param(context.get(), info.name, &found) == 1, target, "assigned variable not found");
    require(found.var_kind == info.var_kind && found.values == info.values, target, "outputs describe another variable");
    // Every entry except the assigned variable's must survive unchanged, whether or not that
    // variable existed before.
    require_kept(before, after, {info.name}, "an assignment");
    double stored;
    if (info.var_kind == 0) {
        require(info.dim1 == 0 && info.dim2 == 0 && index1 == 0 && index2 == 0, target, "scalar outputs wrong");
        stored = *info.values;
    } else {
        require(index1 >= 0 && index1 < info.dim1, target, "first index out of range");
        require(info.var_kind == 2 ? index2 >= 0 && index2 < info.dim2 : index2 == 0, target,
                "second index out of range");
        // The element is found as index1 + dim1 * index2; for example, with dim1 = 3, index1 = 2
        // and index2 = 1, the value is at position 5.
        stored = info.values[index1 + info.dim1 * index2];
    }
    // The comparison is bitwise, so a NaN or -0.0 result must match exactly, which == on doubles
    // would not require.
    require(std::memcmp(&stored, &context->result, sizeof stored) == 0, target, "the value stored is not result");
}

void check_declaration(Context& context, TableRecord& table, const std::string& text, intptr_t temp_flag) {
    const TableRecord before = std::move(table);
    // A declaration may add any number of names, but it must leave every existing entry exactly as
    // it was.
    const intptr_t code = quill::declare_arrays(context.get(), text.c_str(), temp_flag);
    require(code <= 0, target, "a declaration returned a positive code");
    context.check_table("after a declaration");
    table = TableRecord(*context.get());
    const TableRecord& after = table;
    require_kept(before, after, {}, "a declaration");
    for (const EntryRecord* entry : added(before, after)) {
        require((entry->attr & ~ATTR_TEMP) == ATTR_ARRAY1 || (entry->attr & ~ATTR_TEMP) == ATTR_ARRAY2, target,
                "a declaration created a non-array");
        require(((entry->attr & ATTR_TEMP) != 0) == (temp_flag != 0), target, "temporary mark not as asked");
    }
}

// Reads the words of a command; missing numbers read as 0.
struct Words {
    std::string name;
    long long numbers[3] = {0, 0, 0};

    // The name runs from the first non-blank character to the next blank; three numbers follow it.
    explicit Words(const std::string& rest) {
        const char* p = rest.c_str();
        while (*p == ' ') ++p;
        const char* end = std::strchr(p, ' ');
        name.assign(p, end == nullptr ? std::strlen(p) : static_cast<size_t>(end - p));
        p += name.size();
        for (long long& number : numbers) {
            char* next;
            // Base 0 reads "0x10" as 16 and "010" as 8; at a non-number, next stays at p, so that
            // number and every one after it read 0.
            number = std::strtoll(p, &next, 0);
            p = next;
        }
    }
};

void check_new(Context& context, TableRecord& table, const std::string& rest) {
    const TableRecord before = std::move(table);
    const Words words(rest);
    Quill_varinfo info{};
    std::strncpy(info.name, words.name.c_str(), sizeof info.name - 1);
    info.var_kind = static_cast<intptr_t>(words.numbers[0]);
    info.dim1 = static_cast<intptr_t>(words.numbers[1]);
    info.dim2 = static_cast<intptr_t>(words.numbers[2]);
    // The temporary mark depends on the name's length: "ab" gives 0 and "abc" gives 1.
    info.is_temp = words.name.size() % 2;
    const intptr_t result = Quill_new_param(context.get(), &info);
    // These are the only results accepted; any result other than 1 must leave the table identical
    // to before.
    require(result == 1 || result == 0 || result == -1, target, "Quill_new_param returned " + std::to_string(result));
    context.check_table("after Quill_new_param");
    table = TableRecord(*context.get());
    const TableRecord& after = table;
    if (result != 1) {
        require(after == before, target, "a refused Quill_new_param changed the table");
        return;
    }
    Quill_varinfo found;
    require(Quill_search_param(context.get(), info.name, &found) == 1, target, "new variable not found");
    // The new variable must have the requested kind and a positive element count, dim1 * dim2.
    require(found.var_kind == info.var_kind && found.dim1 * found.dim2 > 0, target, "new variable of another shape");
    require_kept(before, after, {}, "Quill_new_param");
}

void check_delete(Context& context, TableRecord& table, const std::string& rest) {
    const TableRecord before = std::move(table);
    const Words words(rest);
    const intptr_t result = Quill_delete_param(context.get(), words.name.c_str());
    require(result == 1 || result == 0 || result == -1, target, "Quill_delete_param returned " + std::to_string(result));
    context.check_table("after Quill_delete_param");
    table = TableRecord(*context.get());
    const TableRecord& after = table;
    if (result != 1) {
        require(after == before, target, "a refused Quill_delete_param changed the table");
        return;
    }
    // Only the count is checked, so a success must remove exactly one name; which name was removed
    // is not checked.
    require(after.entries.size() + 1 == before.entries.size(), target, "Quill_delete_param removed more than one name");
}

void check_tempflag(Context& context, TableRecord& table, const std::string& rest) {
    const TableRecord before = std::move(table);
    const Words words(rest);
    // Only a result of -1 must leave the table as it was; a result of 0 or 1 may change the marks.
    const intptr_t result = Quill_set_tempflag(context.get(), words.name.c_str(), static_cast<intptr_t>(words.numbers[0]));
    require(result == 1 || result == 0 || result == -1, target, "Quill_set_tempflag returned " + std::to_string(result));
    context.check_table("after Quill_set_tempflag");
    table = TableRecord(*context.get());
    if (result == -1) require(table == before, target, "a refused Quill_set_tempflag changed the table");
}

}  // namespace

int assignment(const uint8_t* data, size_t size) {
    Input input(data, size);
    Run run(target);
    Context context(target);
    const intptr_t temp_flag = input.option(0) & 1;
    const bool counted = (input.option(0) & 2) != 0;
    // Outputs are passed unless bit 2 is set, so the default run exercises the output checks.
    const bool with_outputs = (input.option(0) & 4) == 0;
    apply_context_options(context.get(), input.option(1));
    // A nonzero option(2) selects the one allocation that fails; 0 leaves every allocation
    // working.
    if (input.option(2) != 0) quill::testing::fail_allocation_at(input.option(2));

    const std::string text(input.text(), input.length());
    TableRecord table(*context.get());  // each command leaves here the table it ends with
    size_t start = 0;
    // Using <= rather than < yields one final line after a trailing newline, or a single line for
    // an empty text: "a=1\n" gives "a=1" and then "", and the empty line goes to check_assignment.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (starts_with(line, "dim "))
            check_declaration(context, table, line.substr(4), temp_flag);
        else if (starts_with(line, "new "))
            check_new(context, table, line.substr(4));
        else if (starts_with(line, "del "))
            check_delete(context, table, line.substr(4));
        else if (starts_with(line, "tmp "))
            check_tempflag(context, table, line.substr(4));
        else
            check_assignment(context, table, line, counted, with_outputs, temp_flag);
    }
    // Allocation failure is switched off before the cleanup calls, so they are expected to
    // succeed.
    quill::testing::fail_allocation_at(0);

    // Deleting the temporaries, then all variables, keeps every function and constant.
    require(Quill_delete_tempparam(context.get()) == 1, target, "Quill_delete_tempparam failed");
    // After Quill_delete_tempparam no remaining entry may carry ATTR_TEMP.
    for (const EntryRecord& entry : TableRecord(*context.get()).entries)
        require((entry.attr & ATTR_TEMP) == 0, target, "a temporary survived Quill_delete_tempparam");
    require(Quill_delete_param_all(context.get()) == 1, target, "Quill_delete_param_all failed");
    // After Quill_delete_param_all only entries marked as a function or a constant may remain.
    for (const EntryRecord& entry : TableRecord(*context.get()).entries)
        require((entry.attr & (ATTR_FUNCTION | ATTR_CONSTANT)) != 0, target, "a variable survived Quill_delete_param_all");
    return 0;
}

}  // namespace quill_fuzz

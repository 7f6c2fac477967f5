// context.cpp - the life of a context: Quill_init loads the built-in names,
// Quill_term releases everything the context owns; also the version, seed and
// floating-point calls.

#include <cfenv>
#include <cstring>
#ifdef _WIN32
#include <float.h>  // _fpreset
#endif

#include "builtin_table.h"
#include "memory.h"
#include "name_table.h"
#include "quill.h"
#include "quill_version.h"
#include "random.h"

namespace {

// Sorts the bucket's entries into ascending compare_keys order. The strict "> 0" test moves an
// entry only past greater names, so entries with equal names keep the order load_letter gave them.
void sort_bucket(Quill_bucket& bucket) {
    // Insertion sort: a bucket of built-ins holds a handful of entries.
    for (intptr_t i = 1; i < bucket.count; ++i) {
        // The entry is copied out first because shifting the larger entries right overwrites slot
        // i.
        Quill_entry moving = bucket.entries[i];
        intptr_t j = i;
        while (j > 0 && quill::compare_keys(bucket.entries[j - 1].name, moving.name) > 0) {
            bucket.entries[j] = bucket.entries[j - 1];
            --j;
        }
        bucket.entries[j] = moving;
    }
}

void copy_name(Quill_entry& entry, const char* name) {
    // Zeroing the whole field first leaves every byte after the copied name zero, not just the
    // bytes strncpy pads.
    std::memset(entry.name, 0, sizeof entry.name);
    std::strncpy(entry.name, name, QUILL_NAME_MAX);
}

// Builds one array per letter with the functions first and the constants after them, then sorts
// it. For example, 3 functions and 2 constants give 5 entries, at 0..2 and 3..4 before sorting. A
// record with no names leaves the bucket null with count 0 and still succeeds. False comes only
// from a failed allocation, before the bucket is touched.
bool load_letter(Quill_bucket& bucket, const quill::LetterLoadRecord& record) {
    intptr_t total = record.function_count + record.constant_count;
    if (total == 0) return true;
    auto* entries = quill::allocate_array<Quill_entry>(static_cast<size_t>(total));
    if (entries == nullptr) return false;
    std::memset(entries, 0, static_cast<size_t>(total) * sizeof(Quill_entry));
    Quill_entry* entry = entries;
    for (intptr_t i = 0; i < record.function_count; ++i, ++entry) {
        copy_name(*entry, record.functions[i].name);
        entry->attr = ATTR_FUNCTION;
        entry->payload.function.arg_count = record.functions[i].arg_count;
        entry->payload.function.func.builtin = record.functions[i].body;
        // is_user 0 makes the evaluator run func.builtin through call_builtin rather than calling
        // a host function.
        entry->payload.function.is_user = 0;
    }
    for (intptr_t i = 0; i < record.constant_count; ++i, ++entry) {
        copy_name(*entry, record.constants[i].name);
        entry->attr = ATTR_CONSTANT;
        entry->payload.value = record.constants[i].value;
    }
    bucket.entries = entries;
    bucket.count = total;
    sort_bucket(bucket);
    return true;
}

}  // namespace

intptr_t QUILL_CALL Quill_init(Quill_context* context) {
    // The evaluator refuses with nesting_too_deep once paren_depth passes this limit; its own cap
    // of 256 applies as well.
    context->paren_limit = 64;
    context->reserved_names = nullptr;
    context->reserved_count = 0;
    context->reject_hex_names = 0;
    context->char_memory = nullptr;
    context->char_memory_count = 0;
    quill::note_table_change();
    // Every bucket is emptied before any is loaded, so the Quill_term on failure frees only the
    // buckets already filled and sees null with count 0 in the rest.
    for (Quill_bucket& bucket : context->buckets) {
        bucket.entries = nullptr;
        bucket.count = 0;
    }
    for (int letter = 0; letter < QUILL_BUCKET_COUNT; ++letter) {
        if (!load_letter(context->buckets[letter], quill::builtin_load_table[letter])) {
            // The failing bucket was never assigned, so this releases only what earlier letters
            // loaded; the caller gets 0 and a context with no entries.
            Quill_term(context);
            return 0;
        }
    }
    return 1;
}

void QUILL_CALL Quill_term(Quill_context* context) {
    quill::note_table_change();
    for (int letter = QUILL_BUCKET_COUNT - 1; letter >= 0; --letter) {
        Quill_bucket& bucket = context->buckets[letter];
        // Each entry's own storage is freed before the array that holds it.
        for (intptr_t i = 0; i < bucket.count; ++i) quill::free_entry_storage(bucket.entries[i]);
        quill::release(bucket.entries);
        // Null and a count of 0 leave the bucket as Quill_init starts it.
        bucket.entries = nullptr;
        bucket.count = 0;
    }
}

namespace {

#if INTPTR_MAX > INT32_MAX
constexpr intptr_t is_64bit_build = 1;
constexpr const char* short_version = QUILL_VERSION_TEXT " x64";
constexpr const char* full_version = "Quill Ver " QUILL_VERSION_TEXT " x64 (C) 2026 The Quill developers";
#else
constexpr intptr_t is_64bit_build = 0;
constexpr const char* short_version = QUILL_VERSION_TEXT;
constexpr const char* full_version = "Quill Ver " QUILL_VERSION_TEXT " (C) 2026 The Quill developers";
#endif

// The longest text (the x64 full string, NUL included) must fit, so the copy in fill_version never
// cuts a version text on either build.
static_assert(sizeof "Quill Ver " QUILL_VERSION_TEXT " x64 (C) 2026 The Quill developers" <=
              sizeof(Quill_version::text));

void fill_version(Quill_version* version, const char* text) {
    version->major = QUILL_VERSION_MAJOR;
    version->minor = QUILL_VERSION_MINOR;
    version->revision = QUILL_VERSION_PATCH;
    version->is_64bit = is_64bit_build;
    std::memset(version->text, 0, sizeof version->text);
    // At most size-1 bytes are copied and the memset left the last byte zero, so text is always
    // NUL-terminated.
    std::strncpy(version->text, text, sizeof version->text - 1);
}

}  // namespace

void QUILL_CALL Quill_getversion(Quill_version* version) { fill_version(version, short_version); }

void QUILL_CALL Quill_getversion_fullstr(Quill_version* version) { fill_version(version, full_version); }

void QUILL_CALL Quill_srand(uint32_t seed) { quill::seed_random(seed); }

#ifdef _WIN32
// msvcrt's _fpreset resets the SSE unit, where doubles are computed; the
// _fpreset that MinGW links into every module resets the x87 unit. The two
// together are the Windows runtime's reset of the floating-point package.
extern "C" void(__cdecl* __MINGW_IMP_SYMBOL(_fpreset))(void);
void QUILL_CALL Quill_fpreset(void) {
    __MINGW_IMP_SYMBOL(_fpreset)();
    _fpreset();
}
#else
// Restores the default floating-point environment: rounding mode, exception flags and traps.
void QUILL_CALL Quill_fpreset(void) { std::fesetenv(FE_DFL_ENV); }
#endif

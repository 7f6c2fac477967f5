// cache.cpp - the compiled texts of each thread (see cache.h for why they
// belong to the thread).

#include "compiled/cache.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "compiled/expression.h"
#include "memory.h"
#include "name_table.h"

namespace quill {
namespace {

// Scanned texts seen once, remembered by their fingerprint only.
constexpr unsigned seen_count = 32;
// Compiled texts per thread: sets of four, the least recently used of a set
// making way, and a budget of bytes over all of them.
constexpr unsigned way_count = 4;
constexpr unsigned set_count = 8;
constexpr size_t byte_budget = 48 * 1024;
// The kept texts found by the address they were last passed at (hosts that
// evaluate one text again mostly pass the same buffer): pairs of places, so
// that a few texts evaluated in turn rarely push each other out.
constexpr unsigned pointer_count = 64;
// The notes of texts read once, by address.
constexpr unsigned note_count = 16;
// Longer texts are read: they are rare, and the reader is quick enough
// beside the work they describe.
constexpr intptr_t max_key_length = 256;
// A compiled text that had to leave this many evaluations in a row to the
// reader (a host function, rnd, a name that is not there...) is read without
// trying until a table changes shape, which may have mended its names.
constexpr uint8_t give_up_limit = 8;

enum class Reading : uint8_t { expression, values, paren_values };

// How a text is read (which call, how many values) in one number.
constexpr uint32_t reading_tag(Reading reading, intptr_t count) {
    return static_cast<uint32_t>(reading) << 8 | static_cast<uint32_t>(count);
}

struct Entry {
    uint64_t print;     // the text's fingerprint; 0: an empty entry
    const char* where;  // the address the text was last passed at; null: none
    char* key;          // the text's bytes and a NUL, in a block of its own
    intptr_t length;
    CompiledExpression* compiled;  // null: the text is read every time
    size_t bytes;
    uint32_t tag;
    uint32_t last_use;
    uint8_t give_ups;
    // A compiled form that gave up give_up_limit times rests here, out of
    // the way of the warm path, until a table changes shape after rested_at.
    CompiledExpression* resting;
    uintptr_t rested_at;
    bool clears_errno;  // reading the text converts a literal with strtod, which clears errno
};

struct Cache {
    uint32_t clock;
    size_t bytes;
    Entry* by_address[pointer_count];
    Entry entries[set_count * way_count];
};

}  // namespace

// An expression text read once: the address it was passed at and its
// fingerprint.
struct ExpressionNote {
    const char* where;
    uint64_t print;
};

namespace {

// Trivially built and destroyed, so reaching it costs no guard: a text seen
// once touches only this.
struct ThreadState {
    Cache* cache = nullptr;
    // Texts longer are read; 0 while a test has the cache switched off.
    intptr_t longest = max_key_length;
    long answers = 0;  // for tests only
    uint64_t seen[seen_count] = {};
    ExpressionNote notes[note_count] = {};
};

constinit thread_local ThreadState state;

// The calling thread's state, its address fetched from thread storage once.
// The compiler takes that address for a constant it may compute again at each
// use (a call of the thread-storage resolver each time), also inside the
// functions it is passed to; the empty asm hides where the pointer came from.
[[gnu::always_inline]] inline ThreadState& thread_state() {
    ThreadState* s = &state;
    asm("" : "+r"(s));
    return *s;
}

void release_cache(ThreadState& s);

// Frees the thread's compiled texts when the thread ends (a C host's threads
// run this too, through the C++ runtime). Made only with the cache.
struct Releaser {
    ~Releaser() {
        release_cache(state);
        state.longest = 0;  // a later thread destructor that evaluates only reads
    }
};

// The first of the pair of places of an address among the kept texts.
unsigned address_pair(const char* text) {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(text) >> 3) % pointer_count & ~1u;
}

unsigned note_place(const char* text) {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(text) >> 3) % note_count;
}

// The kept text last passed at this address, or null.
inline Entry* kept_at(const Cache& cache, const char* text) {
    Entry* const* pair = &cache.by_address[address_pair(text)];
    if (pair[0]->where == text) return pair[0];
    if (pair[1]->where == text) return pair[1];
    return nullptr;
}

// The length, three words (first, middle, last; they cover every byte of a
// text of up to 24) and how the text is read. Not a hash of the whole text:
// this runs for every text seen once, and a false match only means that a
// text is compiled a sighting early or shares a set with another.
inline uint64_t fingerprint(const char* text, intptr_t length, uint32_t tag) {
    constexpr uint64_t multiplier = 0x9E3779B97F4A7C15u;
    uint64_t first = 0;
    uint64_t middle = 0;
    uint64_t last = 0;
    if (length >= 8) {
        std::memcpy(&first, text, 8);
        std::memcpy(&middle, text + (length - 8) / 2, 8);
        std::memcpy(&last, text + length - 8, 8);
    } else if (length >= 4) {
        uint32_t a;
        uint32_t b;
        std::memcpy(&a, text, 4);
        std::memcpy(&b, text + length - 4, 4);
        first = a;
        last = b;
    } else {
        first = static_cast<unsigned char>(text[0]) | static_cast<unsigned char>(text[length / 2]) << 8 |
                static_cast<unsigned char>(text[length - 1]) << 16;
    }
    uint64_t h = (first ^ (static_cast<uint64_t>(length) << 32 | tag)) * multiplier;
    h = (h ^ middle) * multiplier;
    h = (h ^ last) * multiplier;
    return h | 1;  // never 0, which marks an empty place
}

// Places in the tables come from the fingerprint's high bits, the well mixed ones.
unsigned seen_place(uint64_t print) { return static_cast<unsigned>(print >> 59) % seen_count; }
unsigned set_place(uint64_t print) { return static_cast<unsigned>(print >> 40) % set_count; }

// The bytes an entry holds: its text with a NUL, and its compiled form.
size_t entry_bytes(const Entry& entry) {
    return static_cast<size_t>(entry.length) + 1 + (entry.compiled != nullptr ? compiled_size(*entry.compiled) : 0);
}

// A cleared entry has no address, so by_address may keep pointing at it.
void clear_entry(Cache& cache, Entry& entry) {
    release_compiled(entry.compiled);
    release_compiled(entry.resting);
    release(entry.key);
    cache.bytes -= entry.bytes;
    entry = Entry{};
}

void release_cache(ThreadState& s) {
    std::memset(s.seen, 0, sizeof s.seen);
    std::memset(s.notes, 0, sizeof s.notes);
    if (s.cache == nullptr) return;
    for (Entry& entry : s.cache->entries)
        if (entry.print != 0) clear_entry(*s.cache, entry);
    release(s.cache);
    s.cache = nullptr;
}

Cache* make_cache(ThreadState& s) {
    auto* cache = static_cast<Cache*>(allocate(sizeof(Cache)));
    if (cache == nullptr) return nullptr;
    *cache = Cache{};
    // Every place starts at an empty entry, so the warm path needs no null test.
    for (Entry*& entry : cache->by_address) entry = &cache->entries[0];
    static thread_local Releaser releaser;
    (void)releaser;
    s.cache = cache;
    return cache;
}

// Makes room for bytes more: the least recently used entries go first.
void fit_budget(Cache& cache, size_t bytes) {
    while (cache.bytes + bytes > byte_budget) {
        Entry* oldest = nullptr;
        for (Entry& entry : cache.entries)
            if (entry.print != 0 &&
                (oldest == nullptr || cache.clock - entry.last_use > cache.clock - oldest->last_use))
                oldest = &entry;
        if (oldest == nullptr) return;
        clear_entry(cache, *oldest);
    }
}

CompileResult compile(const Entry& entry, CompiledExpression** out) {
    const auto count = static_cast<intptr_t>(entry.tag & 0xFF);
    switch (static_cast<Reading>(entry.tag >> 8)) {
    case Reading::expression: return compile_expression(entry.key, out);
    case Reading::values: return compile_values(entry.key, count, false, out);
    case Reading::paren_values: return compile_values(entry.key, count, true, out);
    }
    return CompileResult::not_covered;
}

// A text seen for the second time: compiled into the least recently used
// place of its set. Null when memory runs out (the text is then read).
Entry* add_entry(Cache& cache, Entry* set, uint64_t print, const char* text, intptr_t length, uint32_t tag) {
    Entry fresh{};
    fresh.print = print;
    fresh.where = text;
    fresh.length = length;
    fresh.tag = tag;
    fresh.key = static_cast<char*>(allocate(static_cast<size_t>(length) + 1));
    if (fresh.key == nullptr) return nullptr;
    std::memcpy(fresh.key, text, static_cast<size_t>(length));
    fresh.key[length] = 0;

    // A counted text with a NUL inside is kept but read: the key could not
    // tell it from the shorter text before the NUL.
    CompileResult result = CompileResult::not_covered;
    if (std::strlen(fresh.key) == static_cast<size_t>(length)) {
        // The compiler converts literals with the reader's own code: whether
        // that touches errno tells whether reading the text clears it.
        const int saved_errno = errno;
        errno = INT_MIN;
        result = compile(fresh, &fresh.compiled);
        fresh.clears_errno = errno != INT_MIN;
        errno = saved_errno;
    }
    if (result == CompileResult::out_of_memory) {
        release(fresh.key);
        return nullptr;
    }
    fresh.bytes = entry_bytes(fresh);

    Entry* place = nullptr;
    for (unsigned way = 0; way < way_count; ++way) {
        Entry& candidate = set[way];
        if (candidate.print == 0) {
            place = &candidate;
            break;
        }
        if (place == nullptr || cache.clock - candidate.last_use > cache.clock - place->last_use) place = &candidate;
    }
    if (place->print != 0) clear_entry(cache, *place);
    fit_budget(cache, fresh.bytes);
    fresh.last_use = cache.clock;
    *place = fresh;
    cache.bytes += fresh.bytes;
    return place;
}

// A form compiled under another rounding mode than the host's now: its
// constants are computed again under the new one.
void compile_again(Cache& cache, Entry& entry) {
    release_compiled(entry.compiled);
    entry.compiled = nullptr;
    cache.bytes -= entry.bytes;
    if (compile(entry, &entry.compiled) != CompileResult::compiled) entry.compiled = nullptr;
    entry.bytes = entry_bytes(entry);
    cache.bytes += entry.bytes;
}

// A compiled form that left an evaluation to the reader; after a run of
// them it rests until a table changes shape.
[[gnu::noinline]] void give_up(ThreadState& s, Entry& entry) {
    if (!serves_current_rounding(*entry.compiled)) {
        compile_again(*s.cache, entry);
        return;
    }
    if (++entry.give_ups == give_up_limit) {
        entry.resting = entry.compiled;
        entry.compiled = nullptr;
        entry.rested_at = table_changes.load(std::memory_order_relaxed);
    }
}

// A resting form is tried again once a table has changed shape since.
[[gnu::noinline]] bool wakes_up(Entry& entry) {
    if (entry.resting == nullptr || table_changes.load(std::memory_order_relaxed) == entry.rested_at) return false;
    entry.compiled = entry.resting;
    entry.resting = nullptr;
    entry.give_ups = 0;
    return true;
}

// Runs an entry's compiled form; the reader takes over when it gives up.
template <typename Evaluate>
[[gnu::always_inline]] inline bool run_entry(ThreadState& s, Entry& entry, Evaluate evaluate) {
    if (entry.compiled == nullptr && !wakes_up(entry)) return false;
    // A give-up may have called built-ins already; the reader calls them again.
    int& error_number = errno;
    const int saved_errno = error_number;
    if (evaluate(*entry.compiled)) {
        if (entry.clears_errno) error_number = 0;
        entry.give_ups = 0;
        ++s.answers;
        return true;
    }
    error_number = saved_errno;
    give_up(s, entry);
    return false;
}

// A text noted before: found in its set, or compiled into it now. Null
// when memory runs out.
[[gnu::noinline]] Entry* look_up(ThreadState& s, const char* text, intptr_t length, uint32_t tag, uint64_t print) {
    Cache* cache = s.cache;
    if (cache == nullptr && (cache = make_cache(s)) == nullptr) return nullptr;
    ++cache->clock;
    Entry* set = &cache->entries[set_place(print) * way_count];
    Entry* found = nullptr;
    for (unsigned way = 0; way < way_count; ++way) {
        Entry& entry = set[way];
        if (entry.print == print && entry.length == length && entry.tag == tag &&
            std::memcmp(entry.key, text, static_cast<size_t>(length)) == 0) {
            found = &entry;
            found->last_use = cache->clock;
            found->where = text;
            break;
        }
    }
    if (found == nullptr && (found = add_entry(*cache, set, print, text, length, tag)) == nullptr) return nullptr;
    // The newest first in its pair.
    Entry** pair = &cache->by_address[address_pair(text)];
    if (pair[0] != found) {
        pair[1] = pair[0];
        pair[0] = found;
    }
    return found;
}

// Whether the kept text is the one at text: the address alone proves nothing.
inline bool same_text(const Entry& entry, const char* text, intptr_t length) {
    if (length < 0) return std::strcmp(entry.key, text) == 0;
    return entry.length == length && std::memcmp(entry.key, text, static_cast<size_t>(length)) == 0;
}

// The scanners' way, whose reading does not end at the end of the text: the
// kept entry of the text, or null when the caller must read it. length:
// negative for a text that ends at its NUL. A text seen once is measured
// and its fingerprint marked as seen.
inline Entry* find_entry(ThreadState& s, const char* text, intptr_t length, uint32_t tag) {
    if (Cache* cache = s.cache; cache != nullptr) {
        Entry* entry = kept_at(*cache, text);
        if (entry != nullptr && entry->tag == tag && s.longest != 0 && same_text(*entry, text, length)) {
            entry->last_use = ++cache->clock;
            return entry;
        }
    }
    if (length < 0) length = static_cast<intptr_t>(std::strlen(text));
    if (static_cast<uintptr_t>(length - 1) >= static_cast<uintptr_t>(s.longest)) return nullptr;
    // Compiling pays only for a text that comes back: the first time it is
    // only marked. A text kept compiled keeps its mark, so the mark also says
    // whether looking into the sets can find anything.
    const uint64_t print = fingerprint(text, length, tag);
    uint64_t& seen = s.seen[seen_place(print)];
    if (seen != print) {
        seen = print;
        return nullptr;
    }
    return look_up(s, text, length, tag, print);
}

constexpr uint32_t expression_tag = reading_tag(Reading::expression, 0);

// Runs the kept or noted text's compiled form.
[[gnu::always_inline]] inline bool answer(ThreadState& s, Entry& entry, Quill_context* context, const char* text) {
    double value;
    return run_entry(s, entry,
                     [&](CompiledExpression& compiled) { return evaluate_compiled(context, compiled, text, &value); });
}

// A text read at this very address before: the same bytes are compiled now.
[[gnu::noinline]] CacheAnswer answer_noted(ThreadState& s, Quill_context* context, const char* text,
                                           intptr_t length) {
    ExpressionNote& note = s.notes[note_place(text)];
    if (s.longest == 0) return {false, &note};
    if (length < 0) length = static_cast<intptr_t>(std::strlen(text));
    if (static_cast<uintptr_t>(length - 1) >= static_cast<uintptr_t>(max_key_length)) return {false, &note};
    const uint64_t print = fingerprint(text, length, expression_tag);
    if (print != note.print) return {false, &note};  // other bytes there now
    Entry* entry = look_up(s, text, length, expression_tag, print);
    return {entry != nullptr && answer(s, *entry, context, text), &note};
}

// A text with no kept form at its address: compiled when it was read at this
// very address before (also other bytes in a buffer that held a kept text,
// a formula edited in place), else noted once it has been read.
[[gnu::noinline]] CacheAnswer answer_unkept(ThreadState& s, Quill_context* context, const char* text,
                                            intptr_t length) {
    ExpressionNote& note = s.notes[note_place(text)];
    if (note.where == text) return answer_noted(s, context, text, length);
    return {false, &note};
}

// The kept text last passed at this address, if the bytes are the same: the
// path of every text evaluated again, so one function with the thread's
// state passed in.
[[gnu::noinline]] CacheAnswer answer_kept(ThreadState& s, Entry& entry, Quill_context* context, const char* text,
                                          intptr_t length) {
    if (s.longest != 0 && entry.tag == expression_tag && same_text(entry, text, length)) {
        entry.last_use = ++s.cache->clock;
        if (answer(s, entry, context, text)) return {true, nullptr};
        return {false, &s.notes[note_place(text)]};
    }
    return answer_unkept(s, context, text, length);
}

}  // namespace

// Kept short: for a text seen once, this and note_expression are all that
// the cache costs. Only a kept text at the address it was passed at last
// time, or a text read at this very address before, is looked at further;
// every other text is noted after a successful reading, when its length is
// known without strlen (texts that fail are never worth compiling: the
// compiled form would give up on them).
CacheAnswer evaluate_cached(Quill_context* context, const char* text, intptr_t length) {
    ThreadState& s = thread_state();
    if (const Cache* cache = s.cache; cache != nullptr)
        if (Entry* entry = kept_at(*cache, text); entry != nullptr) return answer_kept(s, *entry, context, text, length);
    // answer_unkept, written out: the compiler returns the answer in fewer
    // instructions on this path of every text read once.
    ExpressionNote& note = s.notes[note_place(text)];
    if (note.where == text) return answer_noted(s, context, text, length);
    return {false, &note};
}

void note_expression(ExpressionNote* note, const char* text, intptr_t length) {
    if (static_cast<uintptr_t>(length - 1) >= static_cast<uintptr_t>(max_key_length)) return;
    // By address only: the same bytes at another address are noted there in
    // turn, and the kept form is found by its fingerprint when they come back.
    *note = ExpressionNote{text, fingerprint(text, length, expression_tag)};
}

bool read_values_cached(Quill_context* context, const char* text, intptr_t count, bool in_parens,
                        double* values) {
    if (count < 1 || count > UINT8_MAX) return false;
    ThreadState& s = thread_state();
    Entry* entry = find_entry(s, text, -1, reading_tag(in_parens ? Reading::paren_values : Reading::values, count));
    return entry != nullptr && run_entry(s, *entry, [&](CompiledExpression& compiled) {
               return evaluate_compiled_values(context, compiled, text, values);
           });
}

}  // namespace quill

namespace quill::testing {

long cache_answers() { return state.answers; }

void use_cache(bool on) { state.longest = on ? max_key_length : 0; }

void release_thread_cache() { release_cache(state); }

}  // namespace quill::testing

// expression_cache.cpp - the compiled texts of each context, kept in a slot
// of a static table (see expression_cache.h for why and how threads share
// it).

#include "expression_cache.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "compiled_expression.h"
#include "memory.h"

namespace quill {
namespace {

// Contexts that can keep compiled texts at the same time; a context that
// finds no free slot near its address simply reads its texts.
constexpr unsigned slot_count = 64;
constexpr unsigned slot_probes = 8;
// Texts seen once, remembered by their hash only.
constexpr unsigned seen_count = 64;
// Compiled texts per context: sets of four, the least recently used of a
// set making way, and a budget of bytes over all of them.
constexpr unsigned way_count = 4;
constexpr unsigned set_count = 8;
constexpr size_t byte_budget = 48 * 1024;
// Longer texts are read: they are rare, and the reader is quick enough
// beside the work they describe.
constexpr intptr_t max_key_length = 256;
// A compiled text that had to leave this many evaluations in a row to the
// reader (a host function, rnd, a name that is not there...) is read from
// then on without trying.
constexpr uint8_t give_up_limit = 8;

enum class Reading : uint8_t { expression, values, paren_values };

struct Entry {
    uint64_t hash;  // 0: an empty entry
    char* key;      // the text's bytes and a NUL, in a block of its own
    intptr_t length;
    CompiledExpression* compiled;  // null: the text is read every time
    size_t bytes;
    uint32_t last_use;
    Reading reading;
    uint8_t count;
    uint8_t give_ups;
    bool clears_errno;  // reading the text converts a literal with strtod, which clears errno
};

struct Slot {
    std::atomic<const Quill_context*> owner;
    uint32_t clock;
    size_t bytes;
    long answers;  // for tests only
    // The entry that answered last: a loop evaluating one text finds it
    // without hashing.
    Entry* recent;
    uint64_t seen[seen_count];
    Entry entries[set_count * way_count];
};

Slot slots[slot_count];

unsigned home_slot(const Quill_context* context) {
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(context));
    return static_cast<unsigned>((address * 0x9E3779B97F4A7C15u) >> 58) % slot_count;
}

Slot* find_slot(const Quill_context* context) {
    const unsigned home = home_slot(context);
    for (unsigned k = 0; k < slot_probes; ++k) {
        Slot& slot = slots[(home + k) % slot_count];
        if (slot.owner.load(std::memory_order_acquire) == context) return &slot;
    }
    return nullptr;
}

Slot* claim_slot(const Quill_context* context) {
    const unsigned home = home_slot(context);
    for (unsigned k = 0; k < slot_probes; ++k) {
        Slot& slot = slots[(home + k) % slot_count];
        const Quill_context* expected = nullptr;
        if (slot.owner.compare_exchange_strong(expected, context, std::memory_order_acq_rel)) return &slot;
    }
    return nullptr;
}

// Eight bytes at a time, never past the last byte. One multiply per word
// and the bits spread at the end: this runs on every evaluation, so the
// chain of dependent steps per word is kept short.
uint64_t hash_text(const char* text, intptr_t length, Reading reading, intptr_t count) {
    constexpr uint64_t multiplier = 0x9E3779B97F4A7C15u;
    uint64_t h = (static_cast<uint64_t>(length) << 16 | static_cast<uint64_t>(reading) << 8 |
                  static_cast<uint64_t>(count)) * multiplier;
    const char* p = text;
    intptr_t left = length;
    for (; left >= 8; left -= 8, p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * multiplier;
    }
    if (left > 0) {
        // The last eight bytes of a longer text, read again in part; a short
        // text byte by byte.
        uint64_t word = 0;
        if (length >= 8) {
            std::memcpy(&word, text + length - 8, 8);
        } else {
            for (intptr_t k = 0; k < left; ++k) word = word << 8 | static_cast<unsigned char>(p[k]);
        }
        h = (h ^ word) * multiplier;
    }
    h ^= h >> 32;
    h *= multiplier;
    h ^= h >> 29;
    return h | 1;  // never 0, which marks an empty place
}

// A cleared entry has length 0, which no text has, so slot.recent may keep
// pointing at it.
void clear_entry(Slot& slot, Entry& entry) {
    release_compiled(entry.compiled);
    release(entry.key);
    slot.bytes -= entry.bytes;
    entry = Entry{};
}

// Makes room for bytes more: the least recently used entries go first.
void fit_budget(Slot& slot, size_t bytes) {
    while (slot.bytes + bytes > byte_budget) {
        Entry* oldest = nullptr;
        for (Entry& entry : slot.entries)
            if (entry.hash != 0 && (oldest == nullptr || slot.clock - entry.last_use > slot.clock - oldest->last_use))
                oldest = &entry;
        if (oldest == nullptr) return;
        clear_entry(slot, *oldest);
    }
}

CompileResult compile(const Entry& entry, CompiledExpression** out) {
    switch (entry.reading) {
    case Reading::expression: return compile_expression(entry.key, out);
    case Reading::values: return compile_values(entry.key, entry.count, false, out);
    case Reading::paren_values: return compile_values(entry.key, entry.count, true, out);
    }
    return CompileResult::not_covered;
}

// A text seen for the second time: compiled into the least recently used
// place of its set. Null when memory runs out (the text is then read).
Entry* add_entry(Slot& slot, Entry* set, uint64_t hash, const char* text, intptr_t length, Reading reading,
                 intptr_t count) {
    Entry fresh{};
    fresh.hash = hash;
    fresh.length = length;
    fresh.reading = reading;
    fresh.count = static_cast<uint8_t>(count);
    fresh.key = static_cast<char*>(allocate(static_cast<size_t>(length) + 1));
    if (fresh.key == nullptr) return nullptr;
    std::memcpy(fresh.key, text, static_cast<size_t>(length));
    fresh.key[length] = 0;

    // The compiler converts literals with the reader's own code: whether
    // that touches errno tells whether reading the text clears it.
    const int saved_errno = errno;
    errno = INT_MIN;
    const CompileResult result = compile(fresh, &fresh.compiled);
    fresh.clears_errno = errno != INT_MIN;
    errno = saved_errno;
    if (result == CompileResult::out_of_memory) {
        release(fresh.key);
        return nullptr;
    }
    fresh.bytes = static_cast<size_t>(length) + 1 + (fresh.compiled != nullptr ? compiled_size(*fresh.compiled) : 0);

    Entry* place = nullptr;
    for (unsigned way = 0; way < way_count; ++way) {
        Entry& candidate = set[way];
        if (candidate.hash == 0) {
            place = &candidate;
            break;
        }
        if (place == nullptr || slot.clock - candidate.last_use > slot.clock - place->last_use) place = &candidate;
    }
    if (place->hash != 0) clear_entry(slot, *place);
    fit_budget(slot, fresh.bytes);
    fresh.last_use = slot.clock;
    *place = fresh;
    slot.bytes += fresh.bytes;
    return place;
}

// Runs an entry's compiled form; the reader takes over when it gives up.
template <typename Evaluate>
bool run_entry(Slot& slot, Entry& entry, Evaluate evaluate) {
    if (entry.compiled == nullptr) return false;
    // A give-up may have called built-ins already; the reader calls them again.
    const int saved_errno = errno;
    if (evaluate(*entry.compiled)) {
        if (entry.clears_errno) errno = 0;
        entry.give_ups = 0;
        ++slot.answers;
        return true;
    }
    errno = saved_errno;
    if (++entry.give_ups == give_up_limit) {
        release_compiled(entry.compiled);
        entry.compiled = nullptr;
        const size_t kept = static_cast<size_t>(entry.length) + 1;
        slot.bytes -= entry.bytes - kept;
        entry.bytes = kept;
    }
    return false;
}

template <typename Evaluate>
bool cached(Quill_context* context, Reading reading, intptr_t count, const char* text, intptr_t length,
            Evaluate evaluate) {
    if (length <= 0 || length > max_key_length) return false;
    Slot* slot = find_slot(context);
    if (slot == nullptr && (slot = claim_slot(context)) == nullptr) return false;
    ++slot->clock;
    if (Entry* recent = slot->recent; recent != nullptr && recent->length == length &&
                                      recent->reading == reading && recent->count == count &&
                                      std::memcmp(recent->key, text, static_cast<size_t>(length)) == 0) {
        recent->last_use = slot->clock;
        return run_entry(*slot, *recent, evaluate);
    }
    const uint64_t hash = hash_text(text, length, reading, count);
    Entry* set = &slot->entries[(hash >> 32) % set_count * way_count];
    for (unsigned way = 0; way < way_count; ++way) {
        Entry& entry = set[way];
        if (entry.hash == hash && entry.length == length && entry.reading == reading && entry.count == count &&
            std::memcmp(entry.key, text, static_cast<size_t>(length)) == 0) {
            entry.last_use = slot->clock;
            slot->recent = &entry;
            return run_entry(*slot, entry, evaluate);
        }
    }
    // Compiling pays only for a text that comes back: the first time it is
    // only noted.
    uint64_t& seen = slot->seen[hash % seen_count];
    if (seen != hash) {
        seen = hash;
        return false;
    }
    seen = 0;
    Entry* entry = add_entry(*slot, set, hash, text, length, reading, count);
    if (entry == nullptr) return false;
    slot->recent = entry;
    return run_entry(*slot, *entry, evaluate);
}

}  // namespace

bool evaluate_cached(Quill_context* context, const char* text, intptr_t length, double* value) {
    return cached(context, Reading::expression, 0, text, length, [&](CompiledExpression& compiled) {
        return evaluate_compiled(context, compiled, text, value);
    });
}

bool read_values_cached(Quill_context* context, const char* text, intptr_t count, bool in_parens,
                        double* values) {
    if (count < 1 || count > UINT8_MAX) return false;
    const auto length = static_cast<intptr_t>(std::strlen(text));
    return cached(context, in_parens ? Reading::paren_values : Reading::values, count, text, length,
                  [&](CompiledExpression& compiled) {
                      return evaluate_compiled_values(context, compiled, text, values);
                  });
}

void forget_context(const Quill_context* context) {
    Slot* slot = find_slot(context);
    if (slot == nullptr) return;
    for (Entry& entry : slot->entries)
        if (entry.hash != 0) clear_entry(*slot, entry);
    std::memset(slot->seen, 0, sizeof slot->seen);
    slot->clock = 0;
    slot->bytes = 0;
    slot->recent = nullptr;
    slot->answers = 0;
    slot->owner.store(nullptr, std::memory_order_release);
}

}  // namespace quill

namespace quill::testing {

long cache_answers(const Quill_context* context) {
    const Slot* slot = find_slot(context);
    return slot != nullptr ? slot->answers : 0;
}

}  // namespace quill::testing

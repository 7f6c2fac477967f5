// run_memory.cpp - the memory of one run: the texts, kind blocks and
// compiled forms of the prepared program, handed out of a few large blocks
// and released together when the run ends. A program of many short
// statements then costs a few allocations instead of several per statement,
// and every block still comes through the allocation seam.

#include <cstring>

#include "basic/basic.h"
#include "memory.h"

namespace quill::basic {

struct Quill_memory_block {
    Quill_memory_block* previous;
    size_t size;  // bytes after the header
};

namespace {

constexpr size_t alignment = alignof(std::max_align_t);
constexpr size_t header_size = (sizeof(Quill_memory_block) + alignment - 1) & ~(alignment - 1);
// The first block holds a small program whole; a long program starts with
// a block of about four times its source, which its texts, records and
// compiled forms mostly fill. Each next block is four times the one before,
// up to the largest step. Few blocks, the last of them most of the memory:
// a host that runs long programs again and again then finds the memory in
// its heap, where glibc keeps what stays under twice the largest block it
// has mapped, instead of handing it back and faulting it in anew each run.
constexpr size_t smallest_block = 4096 - header_size;
constexpr size_t largest_block = (size_t{1} << 24) - header_size;

bool add_block(Quill_run_memory& memory, size_t needed) {
    size_t size = memory.last == nullptr ? memory.first_block : memory.last->size * 4 + 3 * header_size;
    if (size < smallest_block) size = smallest_block;
    if (size > largest_block) size = largest_block;
    if (size < needed) size = needed;
    if (size > static_cast<size_t>(-1) - header_size) return false;
    auto* block = static_cast<Quill_memory_block*>(allocate(header_size + size));
    if (block == nullptr) return false;
    block->previous = memory.last;
    block->size = size;
    memory.last = block;
    memory.free = reinterpret_cast<char*>(block) + header_size;
    memory.end = memory.free + size;
    return true;
}

void* take(Quill_run_memory& memory, size_t size, size_t align) {
    // free and end are both inside one block or both null.
    uintptr_t at = (reinterpret_cast<uintptr_t>(memory.free) + align - 1) & ~(align - 1);
    if (memory.free == nullptr || size > static_cast<size_t>(memory.end - memory.free) ||
        at - reinterpret_cast<uintptr_t>(memory.free) > static_cast<size_t>(memory.end - memory.free) - size) {
        if (!add_block(memory, size)) return nullptr;
        at = reinterpret_cast<uintptr_t>(memory.free);  // a new block starts aligned
    }
    memory.free = reinterpret_cast<char*>(at) + size;
    return reinterpret_cast<void*>(at);
}

}  // namespace

void plan_memory(Quill_run& run, size_t source_length) {
    size_t first = smallest_block + header_size;
    while (first / 4 < source_length && first < largest_block + header_size) first *= 2;
    run.memory.first_block = first - header_size;
}

void* take_memory(Quill_run& run, size_t size) { return take(run.memory, size, alignment); }

char* take_text(Quill_run& run, const char* from, size_t length) {
    if (length == static_cast<size_t>(-1)) return nullptr;
    auto* copy = static_cast<char*>(take(run.memory, length + 1, 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, from, length);
    copy[length] = 0;
    return copy;
}

void release_memory(Quill_run& run) {
    for (Quill_memory_block* block = run.memory.last; block != nullptr;) {
        Quill_memory_block* previous = block->previous;
        release(block);
        block = previous;
    }
    run.memory.last = nullptr;
    run.memory.free = nullptr;
    run.memory.end = nullptr;
}

}  // namespace quill::basic

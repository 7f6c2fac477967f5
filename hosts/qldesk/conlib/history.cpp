// history.cpp - the ring of rows that scrolled off the console's screen.

#include "history.h"

#include <algorithm>

namespace conlib {

History::History(int capacity)
    : cells_(static_cast<size_t>(std::max(capacity, 1)) * screen_width),
      capacity_(std::max(capacity, 1)) {}

void History::keep(const Cell* row) {
    newest_ = (newest_ + 1) % capacity_;
    auto slot = cells_.begin() + static_cast<ptrdiff_t>(newest_) * screen_width;
    std::copy(row, row + screen_width, slot);
    if (size_ < capacity_) ++size_;
}

const Cell* History::row(int age) const {
    int slot = (newest_ - age + capacity_) % capacity_;
    return cells_.data() + static_cast<ptrdiff_t>(slot) * screen_width;
}

}  // namespace conlib

// history.h - the rows that scrolled off the top of the console's screen,
// kept so that people can scroll back to them: a ring of whole rows (cells
// with their colours and double-byte halves) allocated once, in which the
// newest row takes the place of the oldest when it is full.
//
// Plain data with no lock: the console guards it together with the screen.
#pragma once

#include <vector>

#include "screen.h"
#include "shared_export.h"

namespace conlib {

// How many rows the console keeps above its screen.
inline constexpr int history_rows = 2000;

class QUILL_HOST_EXPORT History {
public:
    explicit History(int capacity);

    // Copies one row of screen_width cells in; the oldest row goes when the
    // ring is full.
    void keep(const Cell* row);

    int size() const { return size_; }
    int capacity() const { return capacity_; }

    // A kept row by age: 0 is the row that scrolled off last, size() - 1 the
    // oldest still kept.
    const Cell* row(int age) const;

private:
    std::vector<Cell> cells_;  // capacity_ rows of screen_width cells
    int capacity_;
    int newest_ = -1;  // the slot of age 0
    int size_ = 0;
};

}  // namespace conlib

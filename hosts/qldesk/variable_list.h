// variable_list.h - the rows behind dialog 103: one copy of each variable's
// information record, the texts of its four columns, and sorting by a column
// with one descending flag per column.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "quill.h"

namespace qldesk {

enum VariableColumn { column_name = 0, column_kind = 1, column_x = 2, column_y = 3 };

struct RowTexts {
    std::string name, kind, x, y;  // UTF-8
};

class VariableRows {
public:
    // Clears the rows and the flags and enumerates the context's variables;
    // gives the enumeration's result (0: the list closes at once).
    intptr_t fill(Quill_context* context);

    // The enumeration callback: copies one record; 0 when memory runs out.
    static intptr_t QUILL_CALL add_var_row(Quill_varinfo* info, void* rows);

    size_t size() const { return rows_.size(); }
    const Quill_varinfo& row(size_t index) const { return rows_[index]; }
    RowTexts texts(size_t index) const;

    // The comparison of two rows by a column, negated while its flag is set.
    int compare(int column, size_t first, size_t second) const;
    // Sorts the row indices in order by the column, then flips its flag.
    void sort(int column, std::vector<size_t>& order);
    bool descending(int column) const { return sort_descending_[column]; }

private:
    std::vector<Quill_varinfo> rows_;
    std::array<bool, 4> sort_descending_{};
};

}  // namespace qldesk

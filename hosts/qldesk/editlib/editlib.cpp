// editlib.cpp - text_edit walks the items with the print statement's own
// walker and hands each written stretch on as a piece; the assembled text
// grows in one heap block.

#include "editlib.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "print_items.h"

namespace {

// Holds back the last stretch, so that the line end that closes the items
// can be told from a line feed that an item wrote.
class PieceSink final : public quill::host::ByteSink {
public:
    PieceSink(edit_piece_callback piece, edit_buffer* buffer) : piece_(piece), buffer_(buffer) {}

    void write(const char* bytes, size_t count) override {
        if (code_ != 0) return;
        flush(edit_piece_text);
        // A copy: the walker's bytes may live only for this call.
        pending_.assign(bytes, count);
        has_pending_ = true;
    }

    // The last stretch: kind when it is given, otherwise text.
    void flush(int kind) {
        if (!has_pending_ || code_ != 0) return;
        has_pending_ = false;
        code_ = piece_(pending_.data(), pending_.size(), kind, buffer_);
    }

    bool last_is_line_feed() const {
        return has_pending_ && pending_ == "\n";
    }
    intptr_t code() const { return code_; }

private:
    edit_piece_callback piece_;
    edit_buffer* buffer_;
    std::string pending_;
    bool has_pending_ = false;
    intptr_t code_ = 0;
};

// The items end with a line end unless the text ends with ";".
bool ends_with_semicolon(const char* text) {
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t' ||
                          text[length - 1] == '\r' || text[length - 1] == '\n'))
        --length;
    return length > 0 && text[length - 1] == ';';
}

}  // namespace

extern "C" {

intptr_t text_edit(Quill_context* context, char* text, edit_piece_callback piece,
                   edit_buffer* buffer) {
    bool keeps_line_open = ends_with_semicolon(text);
    PieceSink sink(piece, buffer);
    intptr_t code = quill::host::print_items(context, text, sink);
    if (code != 0) return code;
    if (sink.code() != 0) return sink.code();
    sink.flush(!keeps_line_open && sink.last_is_line_feed() ? edit_piece_line_end
                                                             : edit_piece_text);
    return sink.code();
}

int editlib_chain(edit_buffer* buffer, const char* piece, size_t length) {
    if (length > editlib_longest_text - buffer->length) return 0;
    size_t needed = buffer->length + length + 1;
    if (needed > buffer->capacity) {
        size_t capacity = buffer->capacity < 64 ? 64 : buffer->capacity;
        while (capacity < needed) capacity *= 2;
        auto* grown = static_cast<char*>(std::realloc(buffer->text, capacity));
        if (grown == nullptr) return 0;
        buffer->text = grown;
        buffer->capacity = capacity;
    }
    std::memcpy(buffer->text + buffer->length, piece, length);
    buffer->length += length;
    buffer->text[buffer->length] = '\0';
    return 1;
}

void editlib_free(edit_buffer* buffer) {
    std::free(buffer->text);
    *buffer = edit_buffer{};
}

}

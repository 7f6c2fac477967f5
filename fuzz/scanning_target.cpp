// scanning_target.cpp - fuzzes the eight text scanning helpers on arbitrary
// text.
//
// Options: byte 0 the count of values (0..32), byte 1 the destination size
// (0..255), byte 2 picks the delimiter set and the word to search, byte 3 the
// context flags. Every value array and destination is a heap block of exactly
// the size the call is given, so one byte too many is caught. Each helper
// must return a position inside the text, the copying helpers must leave a
// terminated destination, and the evaluating ones must not change the table.

#include <cstring>
#include <memory>
#include <string>

#include "char_classes.h"
#include "fuzz_support.h"
#include "table_check.h"

namespace quill_fuzz {
namespace {

constexpr const char* target = "scanning";

// Byte 2 picks both a set and a word: the set is selector % 10 and the word is selector / 10 % 8,
// so selector 23 picks set 3 (",;)") and word 2 ("step").
constexpr const char* delimiter_sets[] = {",", ";", ":", ",;)", "(", "\"", "'", " ", "=<>", "\x81\xff"};
constexpr const char* words[] = {"then", "to", "step", "else", "as", "for", "t", "\x82\xa0"};

// Holds pointers from the first byte through end, the terminator itself, because a helper that
// runs out of text stops on it.
struct Text {
    char* start;
    char* end;

    bool holds(const char* p) const { return p >= start && p <= end; }
};

// Each helper starts again from text.start, so one failing or stopping early does not affect the
// next.
void check_evaluating_helpers(Context& context, const Text& text, intptr_t count) {
    const quill_test::TableRecord before(*context.get());
    // Exactly count doubles, so a helper writing one value too many runs off the heap block; a
    // count of 0 still gets one element.
    std::unique_ptr<double[]> values(new double[count > 0 ? count : 1]);

    char* p = text.start;
    intptr_t code = Quill_getargs(context.get(), &p, values.get(), count);
    require(code <= 0, target, "Quill_getargs returned a positive code");
    require(text.holds(p), target, "Quill_getargs moved the text pointer outside the text");

    p = text.start;
    // Unlike Quill_getargs, this helper is never handed a count of 0.
    code = Quill_get_parenargs(context.get(), &p, values.get(), count > 0 ? count : 1);
    require(code <= 0, target, "Quill_get_parenargs returned a positive code");
    require(text.holds(p), target, "Quill_get_parenargs moved the text pointer outside the text");

    p = text.start;
    Quill_varinfo info;
    intptr_t index1 = -1, index2 = -1;
    code = Quill_get_paramname(context.get(), &p, &info, &index1, &index2);
    require(code <= 0, target, "Quill_get_paramname returned a positive code");
    require(text.holds(p), target, "Quill_get_paramname moved the text pointer outside the text");
    // Indices are checked only when the call succeeded and named a variable: kind 1 must report a
    // second index of exactly 1, and any other kind must stay below dim2.
    if (code == 0 && info.var_kind != 0) {
        require(index1 >= 0 && index1 < info.dim1, target, "Quill_get_paramname gave a first index out of range");
        require(info.var_kind == 1 ? index2 == 1 : index2 >= 0 && index2 < info.dim2, target,
                "Quill_get_paramname gave a wrong second index");
    }
    // The table is compared as a whole with its record from before the calls, so any added,
    // removed or altered entry fails.
    require(quill_test::TableRecord(*context.get()) == before, target, "a scanning helper changed the name table");
}

void check_text_helpers(const Text& text, size_t length, intptr_t size, uint8_t selector) {
    const char* delimiters = delimiter_sets[selector % std::size(delimiter_sets)];
    const char* found = Quill_search_char(text.start, delimiters);
    require(text.holds(found), target, "Quill_search_char returned a position outside the text");
    require(*found == 0 || std::strchr(delimiters, *found) != nullptr, target,
            "Quill_search_char stopped on a byte that is no delimiter");

    const char* word = words[selector / std::size(delimiter_sets) % std::size(words)];
    // The search starts somewhere in 0..length, the terminator included; with length 5 and
    // selector 23, from is 23 % 6 = 5, the terminator.
    const size_t from = length == 0 ? 0 : selector % (length + 1);
    found = Quill_search_word(text.start, text.start + from, word, static_cast<intptr_t>(std::strlen(word)));
    require(text.holds(found) && found >= text.start + from, target, "Quill_search_word returned a position outside the text");
    // The case-folded bytes are compared only when a match was reported; a stop on the terminator
    // means no match.
    if (*found != 0)
        for (size_t k = 0; k < std::strlen(word); ++k)
            require(quill::fold_case(found[k]) == quill::fold_case(word[k]), target, "Quill_search_word found another word");

    std::unique_ptr<char[]> destination(new char[size > 0 ? size : 1]);
    // Filling with 'Z' ensures that a missing terminator leaves no zero byte, so strnlen reaches
    // size.
    std::memset(destination.get(), 'Z', static_cast<size_t>(size > 0 ? size : 1));
    const char* stop = Quill_stringcopy(destination.get(), text.start, size);
    require(text.holds(stop), target, "Quill_stringcopy returned a position outside the text");
    // Termination is required only for sizes of 2 and more; sizes 0 and 1 are only checked for
    // staying inside the block.
    if (size >= 2) require(strnlen(destination.get(), size) < static_cast<size_t>(size), target, "Quill_stringcopy left the copy unterminated");

    char* word_start = nullptr;
    // The destination is refilled so that Quill_getword cannot pass on the terminator left by
    // Quill_stringcopy.
    std::memset(destination.get(), 'Z', static_cast<size_t>(size > 0 ? size : 1));
    stop = Quill_getword(text.start, destination.get(), size, &word_start);
    require(text.holds(stop), target, "Quill_getword returned a position outside the text");
    if (size >= 2) {
        require(strnlen(destination.get(), size) < static_cast<size_t>(size), target, "Quill_getword left the copy unterminated");
        require(text.holds(word_start) && word_start <= stop, target, "Quill_getword gave a word start outside the text");
    }

    // The loop includes k == length, so the terminating byte is compared with the class table too.
    for (size_t k = 0; k <= length; ++k) {
        const intptr_t separator = Quill_issep(static_cast<unsigned char>(text.start[k]));
        require(separator == (quill::has_class(text.start[k], quill::CC_SEPARATOR) ? 1 : 0), target,
                "Quill_issep disagrees with the class table");
    }
}

}  // namespace

int scanning(const uint8_t* data, size_t size) {
    Input input(data, size);
    Run run(target);
    Context context(target);
    apply_context_options(context.get(), input.option(3));
    const Text text{input.text(), input.text() + input.length()};
    // The count is reduced to 0..QUILL_MAX_ARGUMENTS, while byte 1 passes its 0..255 straight
    // through as the destination size.
    check_evaluating_helpers(context, text, input.option(0) % (QUILL_MAX_ARGUMENTS + 1));
    check_text_helpers(text, input.length(), input.option(1), input.option(2));
    return 0;
}

}  // namespace quill_fuzz

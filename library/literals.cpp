// literals.cpp - numbers and character constants as the evaluator reads them:
// decimal numbers through the C library's conversion, unsigned integers with
// a radix suffix, and one byte or escape between single quotes. The suffix
// and escape tables live here.

#include "literals.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <locale.h>

#include "char_classes.h"
#include "operators.h"
#include "result_codes.h"

namespace quill {
namespace {

struct RadixSuffix {
    char letter;        // lower case
    int radix;
    intptr_t bad_digit;
};

constexpr RadixSuffix radix_suffixes[] = {
    {'b', 2, code::bad_binary},
    {'o', 8, code::bad_octal},
    {'d', 10, code::bad_decimal},
    {'h', 16, code::bad_hexadecimal},
};

struct Escape {
    char after_backslash;
    unsigned char value;
};

constexpr Escape escapes[] = {
    {'"', 34}, {'\'', 39}, {'0', 0},  {'?', 63}, {'\\', 92}, {'a', 7},
    {'b', 8},  {'f', 12},  {'n', 10}, {'r', 13}, {'t', 9},   {'v', 11},
};

constexpr uint64_t radix_value_limit = 4294967295u;

const RadixSuffix* find_suffix(char letter) {
    for (const RadixSuffix& suffix : radix_suffixes)
        if (suffix.letter == letter) return &suffix;
    return nullptr;
}

// Value of a digit in any radix up to 16; 16 or more for anything else.
unsigned digit_value(char c) {
    unsigned char u = fold_case(c);
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return 99;
}

// Hosts built on toolkits switch the process to the user's locale, which may
// write the decimal point as a comma; expressions always use the period.
bool strtod_c_locale(const char* text, char** end, double* value) {
#ifdef _WIN32
    // MinGW's strtod reads hexadecimal forms (0x10) as glibc's does, but only
    // with the period as decimal point; msvcrt's _strtod_l takes a locale but
    // knows no hexadecimal forms. The first serves whenever it can.
    if (std::localeconv()->decimal_point[0] == '.' && std::localeconv()->decimal_point[1] == 0) {
        *value = __mingw_strtod(text, end);
        return true;
    }
    static const _locale_t locale = _create_locale(LC_NUMERIC, "C");
    if (locale == nullptr) return false;
    *value = _strtod_l(text, end, locale);
#else
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return false;
    *value = strtod_l(text, end, locale);
#endif
    return true;
}

// Most literals in programs are short plain decimals (1, 0.5, 100). With at
// most 15 digits the digits form an exact integer below 2^53 and 10^k is an
// exact double, so one correctly rounded division gives the very value that
// strtod gives, at a fraction of its cost. Anything else goes to strtod.
bool read_plain_decimal(const char* text, intptr_t length, double* value) {
    constexpr double powers_of_ten[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr int max_digits = 15;
    uint64_t digits = 0;
    int digit_count = 0;
    int fraction_digits = 0;
    bool seen_point = false;
    for (intptr_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '.') {
            if (seen_point) return false;
            seen_point = true;
        } else if (c >= '0' && c <= '9') {
            if (++digit_count > max_digits) return false;
            digits = digits * 10 + static_cast<unsigned>(c - '0');
            if (seen_point) ++fraction_digits;
        } else {
            return false;
        }
    }
    if (digit_count == 0) return false;
    *value = static_cast<double>(digits) / powers_of_ten[fraction_digits];
    return true;
}

}  // namespace

intptr_t parse_radix_digits(const char* first, const char* end, int radix, Level& level) {
    intptr_t bad_digit = code::bad_hexadecimal;
    for (const RadixSuffix& suffix : radix_suffixes)
        if (suffix.radix == radix) bad_digit = suffix.bad_digit;

    uint64_t value = 0;
    for (const char* p = first; p != end; ++p) {
        unsigned digit = digit_value(*p);
        if (digit >= static_cast<unsigned>(radix)) return bad_digit;
        // Once saturated the value stays, but every byte is still checked.
        if (value < radix_value_limit) {
            value = value * static_cast<unsigned>(radix) + digit;
            if (value > radix_value_limit) value = radix_value_limit;
        }
    }
    return push_operand(level, static_cast<double>(value));
}

intptr_t read_number(const char*& cursor, Level& level) {
    const char* start = cursor;
    const char first = *start;
    const char* p = skip_white(start + 1);

    // A lone digit needs no conversion.
    if (has_class(*p, CC_SEPARATOR)) {
        if (first == '.') return code::lone_period;
        cursor = p;
        return push_operand(level, first - '0');
    }

    char text[literal_capacity + 1];
    intptr_t length = 0;
    text[length++] = first;
    while (!has_class(*p, CC_SEPARATOR)) {
        if (length == literal_capacity) return code::number_too_long;
        text[length++] = *p;
        p = skip_white(p + 1);
    }

    const char last = text[length - 1];
    if (has_class(last, CC_LETTER)) {
        const char suffix_letter = static_cast<char>(fold_case(last));
        if (const RadixSuffix* suffix = find_suffix(suffix_letter)) {
            cursor = p;
            return parse_radix_digits(text, text + length - 1, suffix->radix, level);
        }
        if (suffix_letter != 'e') return code::bad_radix;
        // An exponent with a sign: collecting stopped at the sign (1e+5).
        if (*p == 0) return code::bad_radix;
        if (length == literal_capacity) return code::number_too_long;
        text[length++] = *p;
        p = skip_white(p + 1);
        while (has_class(*p, CC_DIGIT) && length < literal_capacity) {
            text[length++] = *p;
            p = skip_white(p + 1);
        }
        if (length == literal_capacity && !has_class(*p, CC_SEPARATOR)) return code::number_too_long;
    }

    double plain = 0.0;
    if (read_plain_decimal(text, length, &plain)) {
        cursor = p;
        return push_operand(level, plain);
    }

    text[length] = 0;
    char* converted_end = nullptr;
    errno = 0;
    double value = 0;
    // Making the C locale can only fail for want of memory.
    if (!strtod_c_locale(text, &converted_end, &value)) return code::out_of_memory;
    if (converted_end != text + length) return code::bad_real;
    if (errno == ERANGE) return code::overflow;
    cursor = p;
    return push_operand(level, value);
}

intptr_t read_char_constant(const char*& cursor, Level& level) {
    const char* quote = cursor;
    const char c = quote[1];
    unsigned char value = 0;
    const char* after = nullptr;

    if (c == 0) return code::bad_char_constant;
    if (c == '\'') {
        after = quote + 2;  // '' is the empty constant, 0
    } else if (c == '\\') {
        const Escape* found = nullptr;
        for (const Escape& escape : escapes)
            if (escape.after_backslash == quote[2]) found = &escape;
        if (found == nullptr) return code::bad_char_constant;  // also the NUL after a backslash
        if (quote[3] != '\'') return code::char_constant_not_closed;
        value = found->value;
        after = quote + 4;
    } else {
        if (quote[2] != '\'') return code::char_constant_not_closed;
        value = static_cast<unsigned char>(c);
        after = quote + 3;
    }
    cursor = after;
    return push_operand(level, value);
}

}  // namespace quill

// builtin_table.cpp - the load table of the 50 built-in functions and the 53
// built-in constants, grouped by initial letter.
//
// Everything here is a constant expression, so the table is ready before any
// code runs and no context ever writes to it.

#include "builtin_table.h"

#include <iterator>

#include "builtin_constants.h"
#include "builtin_functions.h"

namespace quill {
namespace {

// Per-letter arrays of function records (name, argument count, body) and constant records (name,
// value) are gathered into builtin_load_table, one LetterLoadRecord per initial letter. The helper
// templates take each array by reference and deduce its length, so a record's count always matches
// its array. A letter lacking one kind gets a null pointer with a count of zero, and a letter
// lacking both gets no_names. Every name must begin with the letter of its array, because the
// table places records by position, not by reading the names.
constexpr BuiltinFunction functions_a[] = {
    {"abs", 1, builtin_abs},     {"acos", 1, builtin_acos},   {"acosh", 1, builtin_acosh},
    {"asin", 1, builtin_asin},   {"asinh", 1, builtin_asinh}, {"atan", 1, builtin_atan},
    {"atan2", 2, builtin_atan2}, {"atanh", 1, builtin_atanh},
};
constexpr BuiltinFunction functions_b[] = {
    {"bessel1", 2, builtin_bessel1},
    {"bessel2", 2, builtin_bessel2},
};
constexpr BuiltinFunction functions_c[] = {
    {"ceil", 1, builtin_ceil},
    {"cmb", 2, builtin_cmb},
    {"cos", 1, builtin_cos},
    {"cosh", 1, builtin_cosh},
};
// dfl and dfu take three arguments, the only built-ins with more than two; arg_count is how many
// doubles the body reads from its array, so it must match what the body indexes.
constexpr BuiltinFunction functions_d[] = {
    {"dcl", 2, builtin_dcl}, {"dcu", 2, builtin_dcu}, {"deg", 1, builtin_deg},
    {"dfl", 3, builtin_dfl}, {"dfu", 3, builtin_dfu}, {"dnl", 1, builtin_dnl},
    {"dnu", 1, builtin_dnu}, {"dtl", 2, builtin_dtl}, {"dtu", 2, builtin_dtu},
};
constexpr BuiltinFunction functions_e[] = {
    {"exp", 1, builtin_exp},
};
constexpr BuiltinFunction functions_f[] = {
    {"fact", 1, builtin_fact},
    {"floor", 1, builtin_floor},
    {"frac", 1, builtin_frac},
};
constexpr BuiltinFunction functions_g[] = {
    {"gamma", 1, builtin_gamma},
    {"gcm", 2, builtin_gcm},
    {"grad", 1, builtin_grad},
};
constexpr BuiltinFunction functions_h[] = {
    {"hypot", 2, builtin_hypot},
};
constexpr BuiltinFunction functions_i[] = {
    {"int", 1, builtin_int},
};
constexpr BuiltinFunction functions_l[] = {
    {"lcm", 2, builtin_lcm},
    {"ln", 1, builtin_ln},
    {"log", 1, builtin_log},
    {"logxy", 2, builtin_logxy},
};
// max and min take exactly two arguments here, not a variable list.
constexpr BuiltinFunction functions_m[] = {
    {"max", 2, builtin_max},
    {"min", 2, builtin_min},
};
constexpr BuiltinFunction functions_n[] = {
    {"not", 1, builtin_not},
};
constexpr BuiltinFunction functions_p[] = {
    {"perm", 2, builtin_perm},
};
// rnd is the one body that compiled binding refuses to apply, because it moves the random sequence
// on. Any other body added to these arrays is taken by serves() as free of side effects, since it
// scans this table to recognise built-ins.
constexpr BuiltinFunction functions_r[] = {
    {"radd", 1, builtin_radd},
    {"radg", 1, builtin_radg},
    {"rnd", 1, builtin_rnd},
    {"root", 2, builtin_root},
};
constexpr BuiltinFunction functions_s[] = {
    {"sgn", 1, builtin_sgn},
    {"sin", 1, builtin_sin},
    {"sinh", 1, builtin_sinh},
    {"sqrt", 1, builtin_sqrt},
};
constexpr BuiltinFunction functions_t[] = {
    {"tan", 1, builtin_tan},
    {"tanh", 1, builtin_tanh},
};

// Values come from builtin_constants.h; only the names and the pairing with a value live here.
constexpr BuiltinConstant constants_a[] = {
    {"acre", constant::acre},
    {"angstrom", constant::angstrom},
    {"are", constant::are},
    {"atto", constant::atto},
};
constexpr BuiltinConstant constants_c[] = {
    {"carat", constant::carat},
    {"centi", constant::centi},
    {"cubicfoot", constant::cubicfoot},
    {"cubicinch", constant::cubicinch},
};
constexpr BuiltinConstant constants_d[] = {
    {"deci", constant::deci},
    {"deka", constant::deka},
};
constexpr BuiltinConstant constants_e[] = {
    {"exa", constant::exa},
    {"exbi", constant::exbi},
};
constexpr BuiltinConstant constants_f[] = {
    {"femto", constant::femto},
    {"foot", constant::foot},
};
constexpr BuiltinConstant constants_g[] = {
    {"gibi", constant::gibi},
    {"giga", constant::giga},
};
constexpr BuiltinConstant constants_h[] = {
    {"hecto", constant::hecto},
};
constexpr BuiltinConstant constants_i[] = {
    {"inch", constant::inch},
    {"intmax", constant::intmax},
};
constexpr BuiltinConstant constants_k[] = {
    {"kibi", constant::kibi},
    {"kilo", constant::kilo},
};
constexpr BuiltinConstant constants_l[] = {
    {"litre", constant::litre},
};
constexpr BuiltinConstant constants_m[] = {
    {"maxval", constant::maxval}, {"mebi", constant::mebi},   {"mega", constant::mega},
    {"micro", constant::micro},   {"mile", constant::mile},   {"milli", constant::milli},
    {"minval", constant::minval},
};
constexpr BuiltinConstant constants_n[] = {
    {"nano", constant::nano},
};
constexpr BuiltinConstant constants_o[] = {
    {"ounce", constant::ounce},
};
constexpr BuiltinConstant constants_p[] = {
    {"parsec", constant::parsec}, {"pebi", constant::pebi}, {"peta", constant::peta},
    {"pi", constant::pi},         {"pico", constant::pico}, {"pound", constant::pound},
};
constexpr BuiltinConstant constants_s[] = {
    {"seamile", constant::seamile},
    {"squaremile", constant::squaremile},
};
constexpr BuiltinConstant constants_t[] = {
    {"tebi", constant::tebi},
    {"tera", constant::tera},
    {"ton", constant::ton},
};
constexpr BuiltinConstant constants_u[] = {
    {"ukgallon", constant::ukgallon},
    {"ukton", constant::ukton},
    {"usgallon", constant::usgallon},
    {"uston", constant::uston},
};
constexpr BuiltinConstant constants_y[] = {
    {"yard", constant::yard},
    {"yobi", constant::yobi},
    {"yocto", constant::yocto},
    {"yotta", constant::yotta},
};
constexpr BuiltinConstant constants_z[] = {
    {"zebi", constant::zebi},
    {"zepto", constant::zepto},
    {"zetta", constant::zetta},
};

// For example, letter(functions_a, constants_a) deduces 8 and 4 and yields {functions_a,
// constants_a, 8, 4}. Passing a pointer instead of an array fails to compile, which keeps counts
// from being typed by hand.
template <size_t function_count, size_t constant_count>
constexpr LetterLoadRecord letter(const BuiltinFunction (&functions)[function_count],
                                  const BuiltinConstant (&constants)[constant_count]) {
    return {functions, constants, function_count, constant_count};
}

// C++ allows no zero-length array, so a letter with no constants cannot pass an empty one to
// letter(). It uses this form, and readers must test the count before the null pointer.
template <size_t function_count>
constexpr LetterLoadRecord functions_only(const BuiltinFunction (&functions)[function_count]) {
    return {functions, nullptr, function_count, 0};
}

// Same reason as functions_only, mirrored for letters with constants but no functions (k, o, u, y,
// z).
template <size_t constant_count>
constexpr LetterLoadRecord constants_only(const BuiltinConstant (&constants)[constant_count]) {
    return {nullptr, constants, 0, constant_count};
}

// Used for j, q, v, w and x, which have no built-in names of either kind.
constexpr LetterLoadRecord no_names = {nullptr, nullptr, 0, 0};

}  // namespace

// Records are placed by position: the record for a letter sits at index letter minus 'a', so
// dropping or reordering a line shifts every later letter into the wrong bucket. constinit makes
// the build fail unless the whole table is constant-initialized, which keeps it ready before any
// code runs.
constinit const LetterLoadRecord builtin_load_table[QUILL_BUCKET_COUNT] = {
    letter(functions_a, constants_a),  // a
    functions_only(functions_b),       // b
    letter(functions_c, constants_c),  // c
    letter(functions_d, constants_d),  // d
    letter(functions_e, constants_e),  // e
    letter(functions_f, constants_f),  // f
    letter(functions_g, constants_g),  // g
    letter(functions_h, constants_h),  // h
    letter(functions_i, constants_i),  // i
    no_names,                          // j
    constants_only(constants_k),       // k
    letter(functions_l, constants_l),  // l
    letter(functions_m, constants_m),  // m
    letter(functions_n, constants_n),  // n
    constants_only(constants_o),       // o
    letter(functions_p, constants_p),  // p
    no_names,                          // q
    functions_only(functions_r),       // r
    letter(functions_s, constants_s),  // s
    letter(functions_t, constants_t),  // t
    constants_only(constants_u),       // u
    no_names,                          // v
    no_names,                          // w
    no_names,                          // x
    constants_only(constants_y),       // y
    constants_only(constants_z),       // z
};

}  // namespace quill

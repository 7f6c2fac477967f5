/* result_codes.h - the result codes of the library, by name, and their messages. */
#pragma once

#include <cstdint>
#include <string_view>

namespace quill::code {

inline constexpr intptr_t syntax_error = -1;
inline constexpr intptr_t division_by_zero = -2;
inline constexpr intptr_t bad_power = -3;
inline constexpr intptr_t unbalanced_parentheses = -4;
inline constexpr intptr_t nesting_too_deep = -5;
inline constexpr intptr_t variable_failure = -6;
inline constexpr intptr_t too_many_terms = -7;
inline constexpr intptr_t missing_comma = -8;
inline constexpr intptr_t function_domain = -9;
inline constexpr intptr_t overflow = -10;
inline constexpr intptr_t number_too_long = -11;
inline constexpr intptr_t operand_operator_mismatch = -12;
inline constexpr intptr_t bad_binary = -13;
inline constexpr intptr_t bad_octal = -14;
inline constexpr intptr_t bad_decimal = -15;
inline constexpr intptr_t bad_hexadecimal = -16;
inline constexpr intptr_t lone_period = -17;
inline constexpr intptr_t bad_radix = -18;
inline constexpr intptr_t bad_real = -19;
inline constexpr intptr_t index_out_of_range = -20;
inline constexpr intptr_t unknown_name = -21;
inline constexpr intptr_t open_paren_expected = -22;
inline constexpr intptr_t close_paren_expected = -23;
inline constexpr intptr_t bad_char_constant = -24;
inline constexpr intptr_t char_constant_not_closed = -25;
inline constexpr intptr_t no_char_memory = -26;
inline constexpr intptr_t char_memory_out_of_range = -27;
inline constexpr intptr_t bad_variable_kind = -28;
inline constexpr intptr_t bad_variable_name = -29;
inline constexpr intptr_t name_exists = -30;
inline constexpr intptr_t equal_sign_expected = -31;
inline constexpr intptr_t bad_assignment = -32;
inline constexpr intptr_t out_of_memory = -100;
inline constexpr intptr_t gosub_too_deep = -101;
inline constexpr intptr_t if_without_then = -102;
inline constexpr intptr_t if_too_deep = -103;
inline constexpr intptr_t bad_label = -104;
inline constexpr intptr_t else_without_if = -105;
inline constexpr intptr_t text_after_else = -106;
inline constexpr intptr_t endif_without_if = -107;
inline constexpr intptr_t text_after_endif = -108;
inline constexpr intptr_t else_after_then = -109;
inline constexpr intptr_t continue_without_for = -110;
inline constexpr intptr_t break_without_for = -111;
inline constexpr intptr_t next_without_for = -112;
inline constexpr intptr_t for_without_to = -113;
inline constexpr intptr_t for_too_deep = -114;
inline constexpr intptr_t text_after_next = -115;
inline constexpr intptr_t on_without_goto = -116;
inline constexpr intptr_t unknown_statement = -117;
inline constexpr intptr_t if_without_endif = -118;
inline constexpr intptr_t for_without_next = -119;
inline constexpr intptr_t undefined_label = -120;
inline constexpr intptr_t return_without_gosub = -121;
inline constexpr intptr_t gosub_not_returned = -122;
inline constexpr intptr_t for_never_run = -123;
inline constexpr intptr_t if_stack_size = -124;
inline constexpr intptr_t for_stack_size = -125;
inline constexpr intptr_t gosub_stack_size = -126;
inline constexpr intptr_t bad_statement_table = -127;
inline constexpr intptr_t duplicate_label = -128;
inline constexpr intptr_t source_length = -129;
inline constexpr intptr_t undefined_variable = -130;
inline constexpr intptr_t out_of_data = -131;
inline constexpr intptr_t no_data_after_label = -132;
inline constexpr intptr_t if_expression = -200;
inline constexpr intptr_t break_expression = -201;
inline constexpr intptr_t for_initial = -202;
inline constexpr intptr_t for_limit = -203;
inline constexpr intptr_t for_step = -204;
inline constexpr intptr_t continue_expression = -205;
inline constexpr intptr_t on_index = -206;
inline constexpr intptr_t assignment_failed = -207;
inline constexpr intptr_t dim_failed = -208;
inline constexpr intptr_t return_expression = -209;
inline constexpr intptr_t end_expression = -210;
inline constexpr intptr_t read_failed = -211;
inline constexpr intptr_t skip_failed = -212;
inline constexpr intptr_t interrupted = -900;

}  // namespace quill::code

namespace quill {

// Message of any code of the table (UTF-8), empty for every other value.
std::string_view message_of(intptr_t code);

// The same lookup restricted to the expression codes -1..-32.
std::string_view message_of_inner(intptr_t code);

}  // namespace quill

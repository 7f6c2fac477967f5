/* result_codes.h - the result codes of the library, by name, and their messages.
   The numbers are the public header's; these are the names the library's
   own code uses. */
#pragma once

#include <cstdint>
#include <string_view>

#include "quill.h"

namespace quill::code {

// Each name is the public header's macro under a shorter name, so a code returned by library code
// compares equal to the QUILL_ macro a host tests.
inline constexpr intptr_t syntax_error = QUILL_SYNTAX_ERROR;
// apply_operator returns this for / and % when the divisor is 0.0 before dividing, so no infinity
// or NaN from a zero divisor reaches a level. Since -0.0 == 0.0, a negative zero divisor gives
// this code too.
inline constexpr intptr_t division_by_zero = QUILL_DIVISION_BY_ZERO;
inline constexpr intptr_t bad_power = QUILL_BAD_POWER;
// read_value_list returns this when the text ends with a ( still open. read_parenthesized_list
// returns it when the closing ) was found but the depth counter is not back to zero.
inline constexpr intptr_t unbalanced_parentheses = QUILL_UNBALANCED_PARENTHESES;
inline constexpr intptr_t nesting_too_deep = QUILL_NESTING_TOO_DEEP;
// Quill_get_paramname returns this when the name is not found, or when the number of indexes
// written does not match var_kind: none for 0, one for 1, two for 2.
inline constexpr intptr_t variable_failure = QUILL_VARIABLE_FAILURE;
// join_operand returns this when a level already holds level_capacity (64) operands, before any
// pending not or sign is consumed.
inline constexpr intptr_t too_many_terms = QUILL_TOO_MANY_TERMS;
// read_values returns this when a value after the first is not preceded by a comma.
// Quill_get_paramname returns it when the first index is followed by neither ) nor a comma.
inline constexpr intptr_t missing_comma = QUILL_MISSING_COMMA;
inline constexpr intptr_t function_domain = QUILL_FUNCTION_DOMAIN;
inline constexpr intptr_t overflow = QUILL_OVERFLOW;
inline constexpr intptr_t number_too_long = QUILL_NUMBER_TOO_LONG;
// Returned in three places. join_operand returns it when operators and operands fall out of
// alternation. reduce_level returns it when a logical not is still pending at the end of a level
// with two or more operators. apply_operator returns it for OP_NONE and OP_NOT, which no pass
// applies.
inline constexpr intptr_t operand_operator_mismatch = QUILL_OPERAND_OPERATOR_MISMATCH;
inline constexpr intptr_t bad_binary = QUILL_BAD_BINARY;
inline constexpr intptr_t bad_octal = QUILL_BAD_OCTAL;
inline constexpr intptr_t bad_decimal = QUILL_BAD_DECIMAL;
inline constexpr intptr_t bad_hexadecimal = QUILL_BAD_HEXADECIMAL;
inline constexpr intptr_t lone_period = QUILL_LONE_PERIOD;
inline constexpr intptr_t bad_radix = QUILL_BAD_RADIX;
inline constexpr intptr_t bad_real = QUILL_BAD_REAL;
// read_index returns this as soon as an index fails index_in against its dimension, before any
// text after the index is read.
inline constexpr intptr_t index_out_of_range = QUILL_INDEX_OUT_OF_RANGE;
inline constexpr intptr_t unknown_name = QUILL_UNKNOWN_NAME;
inline constexpr intptr_t open_paren_expected = QUILL_OPEN_PAREN_EXPECTED;
// read_parenthesized_list returns this when the values end on anything but ). Quill_get_paramname
// returns it when the second index is not followed by ).
inline constexpr intptr_t close_paren_expected = QUILL_CLOSE_PAREN_EXPECTED;
inline constexpr intptr_t bad_char_constant = QUILL_BAD_CHAR_CONSTANT;
inline constexpr intptr_t char_constant_not_closed = QUILL_CHAR_CONSTANT_NOT_CLOSED;
inline constexpr intptr_t no_char_memory = QUILL_NO_CHAR_MEMORY;
inline constexpr intptr_t char_memory_out_of_range = QUILL_CHAR_MEMORY_OUT_OF_RANGE;
inline constexpr intptr_t bad_variable_kind = QUILL_BAD_VARIABLE_KIND;
inline constexpr intptr_t bad_variable_name = QUILL_BAD_VARIABLE_NAME;
inline constexpr intptr_t name_exists = QUILL_NAME_EXISTS;
inline constexpr intptr_t equal_sign_expected = QUILL_EQUAL_SIGN_EXPECTED;
inline constexpr intptr_t bad_assignment = QUILL_BAD_ASSIGNMENT;
inline constexpr intptr_t out_of_memory = QUILL_OUT_OF_MEMORY;
inline constexpr intptr_t gosub_too_deep = QUILL_GOSUB_TOO_DEEP;
inline constexpr intptr_t if_without_then = QUILL_IF_WITHOUT_THEN;
inline constexpr intptr_t if_too_deep = QUILL_IF_TOO_DEEP;
inline constexpr intptr_t bad_label = QUILL_BAD_LABEL;
inline constexpr intptr_t else_without_if = QUILL_ELSE_WITHOUT_IF;
inline constexpr intptr_t text_after_else = QUILL_TEXT_AFTER_ELSE;
inline constexpr intptr_t endif_without_if = QUILL_ENDIF_WITHOUT_IF;
inline constexpr intptr_t text_after_endif = QUILL_TEXT_AFTER_ENDIF;
inline constexpr intptr_t else_after_then = QUILL_ELSE_AFTER_THEN;
inline constexpr intptr_t continue_without_for = QUILL_CONTINUE_WITHOUT_FOR;
inline constexpr intptr_t break_without_for = QUILL_BREAK_WITHOUT_FOR;
inline constexpr intptr_t next_without_for = QUILL_NEXT_WITHOUT_FOR;
inline constexpr intptr_t for_without_to = QUILL_FOR_WITHOUT_TO;
inline constexpr intptr_t for_too_deep = QUILL_FOR_TOO_DEEP;
inline constexpr intptr_t text_after_next = QUILL_TEXT_AFTER_NEXT;
inline constexpr intptr_t on_without_goto = QUILL_ON_WITHOUT_GOTO;
inline constexpr intptr_t unknown_statement = QUILL_UNKNOWN_STATEMENT;
inline constexpr intptr_t if_without_endif = QUILL_IF_WITHOUT_ENDIF;
inline constexpr intptr_t for_without_next = QUILL_FOR_WITHOUT_NEXT;
inline constexpr intptr_t undefined_label = QUILL_UNDEFINED_LABEL;
inline constexpr intptr_t return_without_gosub = QUILL_RETURN_WITHOUT_GOSUB;
inline constexpr intptr_t gosub_not_returned = QUILL_GOSUB_NOT_RETURNED;
inline constexpr intptr_t for_never_run = QUILL_FOR_NEVER_RUN;
inline constexpr intptr_t if_stack_size = QUILL_IF_STACK_SIZE;
inline constexpr intptr_t for_stack_size = QUILL_FOR_STACK_SIZE;
inline constexpr intptr_t gosub_stack_size = QUILL_GOSUB_STACK_SIZE;
inline constexpr intptr_t bad_statement_table = QUILL_BAD_STATEMENT_TABLE;
inline constexpr intptr_t duplicate_label = QUILL_DUPLICATE_LABEL;
inline constexpr intptr_t source_length = QUILL_SOURCE_LENGTH;
inline constexpr intptr_t undefined_variable = QUILL_UNDEFINED_VARIABLE;
inline constexpr intptr_t out_of_data = QUILL_OUT_OF_DATA;
inline constexpr intptr_t no_data_after_label = QUILL_NO_DATA_AFTER_LABEL;
inline constexpr intptr_t if_expression = QUILL_IF_EXPRESSION;
inline constexpr intptr_t break_expression = QUILL_BREAK_EXPRESSION;
inline constexpr intptr_t for_initial = QUILL_FOR_INITIAL;
inline constexpr intptr_t for_limit = QUILL_FOR_LIMIT;
inline constexpr intptr_t for_step = QUILL_FOR_STEP;
inline constexpr intptr_t continue_expression = QUILL_CONTINUE_EXPRESSION;
inline constexpr intptr_t on_index = QUILL_ON_INDEX;
inline constexpr intptr_t assignment_failed = QUILL_ASSIGNMENT_FAILED;
inline constexpr intptr_t dim_failed = QUILL_DIM_FAILED;
inline constexpr intptr_t return_expression = QUILL_RETURN_EXPRESSION;
inline constexpr intptr_t end_expression = QUILL_END_EXPRESSION;
inline constexpr intptr_t read_failed = QUILL_READ_FAILED;
inline constexpr intptr_t skip_failed = QUILL_SKIP_FAILED;
inline constexpr intptr_t interrupted = QUILL_INTERRUPTED;

}  // namespace quill::code

namespace quill {

// Message of any code of the table (UTF-8), empty for every other value.
std::string_view message_of(intptr_t code);

// The same lookup restricted to the expression codes -1..-32.
std::string_view message_of_inner(intptr_t code);

}  // namespace quill

/*
 * expected_layout.h - the byte layout of every record that crosses the
 * library boundary, written out as numbers for the 64-bit and the 32-bit
 * build. Hosts compiled apart from the library rely on these offsets, so a
 * field that moves must break the build. Included from C and from C++.
 */
#ifndef QUILL_EXPECTED_LAYOUT_H
#define QUILL_EXPECTED_LAYOUT_H

#include <stddef.h>
#include <stdint.h>

#ifndef __cplusplus
#include <assert.h> /* static_assert in C11 */
#endif

#include "quill.h"

#if UINTPTR_MAX > 0xFFFFFFFFu
/* QUILL_WIDTH picks the 64-bit or the 32-bit number by the width of uintptr_t, so each expectation
   below gives both builds on one line. */
#define QUILL_WIDTH(bytes64, bytes32) (bytes64)
#else
#define QUILL_WIDTH(bytes64, bytes32) (bytes32)
#endif

/* Each of these macros is a static_assert, so a mismatch stops compilation with a message naming
   the type and the member. */
#define EXPECT_SIZE(type, bytes64, bytes32) \
    static_assert(sizeof(type) == QUILL_WIDTH(bytes64, bytes32), "size of " #type " changed")
#define EXPECT_OFFSET(type, member, bytes64, bytes32)                          \
    static_assert(offsetof(type, member) == QUILL_WIDTH(bytes64, bytes32), \
                  #type "." #member " moved")
#define EXPECT_MEMBER_SIZE(type, member, bytes64, bytes32)                         \
    static_assert(sizeof(((type*)0)->member) == QUILL_WIDTH(bytes64, bytes32), \
                  "size of " #type "." #member " changed")

EXPECT_SIZE(Quill_context, 496, 252);
EXPECT_OFFSET(Quill_context, cursor, 0, 0);
EXPECT_OFFSET(Quill_context, expr_text, 8, 4);
EXPECT_OFFSET(Quill_context, paren_depth, 16, 8);
EXPECT_OFFSET(Quill_context, paren_limit, 24, 12);
EXPECT_OFFSET(Quill_context, result, 32, 16);
EXPECT_MEMBER_SIZE(Quill_context, result, 8, 8);
EXPECT_OFFSET(Quill_context, reserved_names, 40, 24);
EXPECT_OFFSET(Quill_context, reserved_count, 48, 28);
EXPECT_OFFSET(Quill_context, reject_hex_names, 56, 32);
EXPECT_OFFSET(Quill_context, char_memory, 64, 36);
EXPECT_OFFSET(Quill_context, char_memory_count, 72, 40);
EXPECT_OFFSET(Quill_context, buckets, 80, 44);
/* buckets holds 26 bucket records (26 * 16 = 416 bytes, or 26 * 8 = 208). It ends the context,
   since 80 + 416 = 496 and 44 + 208 = 252. */
EXPECT_MEMBER_SIZE(Quill_context, buckets, 416, 208);

EXPECT_SIZE(Quill_bucket, 16, 8);
EXPECT_OFFSET(Quill_bucket, entries, 0, 0);
EXPECT_OFFSET(Quill_bucket, count, 8, 4);

EXPECT_SIZE(Quill_entry, 80, 56);
EXPECT_OFFSET(Quill_entry, name, 0, 0);
EXPECT_MEMBER_SIZE(Quill_entry, name, 34, 34);
/* The 34-byte name is padded to the next pointer-sized boundary: 34 rounds up to 40 in the 64-bit
   build and to 36 in the 32-bit build. */
EXPECT_OFFSET(Quill_entry, attr, 40, 36);
EXPECT_OFFSET(Quill_entry, payload, 48, 40);
EXPECT_MEMBER_SIZE(Quill_entry, payload, 32, 16);
/* words, value, array and function all start at payload's own offset, so they overlay one another.
   payload's 32 or 16 bytes are exactly the four pointer-sized fields of function. */
EXPECT_OFFSET(Quill_entry, payload.words, 48, 40);
EXPECT_OFFSET(Quill_entry, payload.value, 48, 40);
EXPECT_OFFSET(Quill_entry, payload.array.dim1, 48, 40);
EXPECT_OFFSET(Quill_entry, payload.array.dim2, 56, 44);
EXPECT_OFFSET(Quill_entry, payload.array.data, 64, 48);
EXPECT_OFFSET(Quill_entry, payload.function.arg_count, 48, 40);
EXPECT_OFFSET(Quill_entry, payload.function.func, 56, 44);
EXPECT_OFFSET(Quill_entry, payload.function.is_user, 64, 48);
EXPECT_OFFSET(Quill_entry, payload.function.user_data, 72, 52);

EXPECT_SIZE(Quill_version, 160, 144);
EXPECT_OFFSET(Quill_version, major, 0, 0);
EXPECT_OFFSET(Quill_version, minor, 8, 4);
EXPECT_OFFSET(Quill_version, revision, 16, 8);
EXPECT_OFFSET(Quill_version, is_64bit, 24, 12);
/* text follows four pointer-sized integers (4 * 8 = 32, or 4 * 4 = 16). That gives sizes of 32 +
   128 = 160 and 16 + 128 = 144. */
EXPECT_OFFSET(Quill_version, text, 32, 16);
EXPECT_MEMBER_SIZE(Quill_version, text, 128, 128);

/* Quill_varinfo matches Quill_entry in both its size and its 34-byte name in both builds. */
EXPECT_SIZE(Quill_varinfo, 80, 56);
EXPECT_OFFSET(Quill_varinfo, name, 0, 0);
EXPECT_MEMBER_SIZE(Quill_varinfo, name, 34, 34);
EXPECT_OFFSET(Quill_varinfo, var_kind, 40, 36);
EXPECT_OFFSET(Quill_varinfo, values, 48, 40);
EXPECT_OFFSET(Quill_varinfo, dim1, 56, 44);
EXPECT_OFFSET(Quill_varinfo, dim2, 64, 48);
EXPECT_OFFSET(Quill_varinfo, is_temp, 72, 52);

EXPECT_SIZE(Quill_user_statement, 32, 16);
EXPECT_OFFSET(Quill_user_statement, name, 0, 0);
EXPECT_OFFSET(Quill_user_statement, name_length, 8, 4);
EXPECT_OFFSET(Quill_user_statement, handler, 16, 8);
EXPECT_OFFSET(Quill_user_statement, handler_data, 24, 12);

EXPECT_SIZE(Quill_program, 288, 144);
EXPECT_OFFSET(Quill_program, source, 0, 0);
EXPECT_OFFSET(Quill_program, source_length, 8, 4);
EXPECT_OFFSET(Quill_program, random_seed, 16, 8);
/* random_seed is 4 bytes, yet it takes a full 8-byte slot in the 64-bit build, because
   if_stack_size follows at 24. */
EXPECT_MEMBER_SIZE(Quill_program, random_seed, 4, 4);
EXPECT_OFFSET(Quill_program, if_stack_size, 24, 12);
EXPECT_OFFSET(Quill_program, for_stack_size, 32, 16);
EXPECT_OFFSET(Quill_program, gosub_stack_size, 40, 20);
EXPECT_OFFSET(Quill_program, temporary_variables, 48, 24);
EXPECT_OFFSET(Quill_program, end_in_subroutine_ok, 56, 28);
EXPECT_OFFSET(Quill_program, comment_colon_ends, 64, 32);
EXPECT_OFFSET(Quill_program, comment_quotes_protect, 72, 36);
EXPECT_OFFSET(Quill_program, check_duplicate_labels, 80, 40);
EXPECT_OFFSET(Quill_program, bare_user_statements, 88, 44);
EXPECT_OFFSET(Quill_program, check_statement_names, 96, 48);
EXPECT_OFFSET(Quill_program, strip_expression_spaces, 104, 52);
EXPECT_OFFSET(Quill_program, apply_random_seed, 112, 56);
EXPECT_OFFSET(Quill_program, reserved, 120, 60);
/* reserved fills 11 pointer-sized words (88 or 44 bytes), which puts the callbacks at 120 + 88 =
   208 and 60 + 44 = 104. */
EXPECT_MEMBER_SIZE(Quill_program, reserved, 88, 44);
EXPECT_OFFSET(Quill_program, on_start, 208, 104);
EXPECT_OFFSET(Quill_program, on_poll, 216, 108);
EXPECT_OFFSET(Quill_program, on_end, 224, 112);
EXPECT_OFFSET(Quill_program, host_data, 232, 116);
EXPECT_OFFSET(Quill_program, statements, 240, 120);
EXPECT_OFFSET(Quill_program, statement_count, 248, 124);
EXPECT_OFFSET(Quill_program, on_assign, 256, 128);
EXPECT_OFFSET(Quill_program, assign_data, 264, 132);
EXPECT_OFFSET(Quill_program, error_line, 272, 136);
EXPECT_OFFSET(Quill_program, error_inner, 280, 140);

/* The attribute bits are part of the interface as well. */
static_assert(ATTR_SCALAR == 1 && ATTR_ARRAY1 == 2 && ATTR_ARRAY2 == 4 && ATTR_FUNCTION == 8 &&
                  ATTR_CONSTANT == 16 && ATTR_TEMP == 32,
              "attribute bits changed");

#endif /* QUILL_EXPECTED_LAYOUT_H */

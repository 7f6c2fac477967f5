/* SPDX-License-Identifier: MIT */
/*
 * quill.h - the whole public interface of the Quill library.
 *
 * Quill evaluates expressions written as text to one double and runs BASIC
 * programs held in memory. Everything a host needs is declared here: the
 * records that cross the boundary (with their exact field order and widths),
 * the attribute constants, the callback types and every exported function.
 * The header is plain C and can be included from C and C++.
 *
 * Widths: fields described as pointer-width are intptr_t / uintptr_t, so they
 * are 64 bits in quill64 and 32 bits in quill32. In the 32-bit build every
 * export, callback, handler and host function uses the stdcall convention
 * through QUILL_CALL.
 */
#ifndef QUILL_H
#define QUILL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Calling convention of every export and every function the library calls back. */
#if defined(__i386__) && !defined(_WIN64)
#  define QUILL_CALL __attribute__((stdcall))
#else
#  define QUILL_CALL
#endif

/* Only the functions declared with QUILL_API leave the shared library. */
/* On Windows the DLL's module-definition file names the exports instead. */
#if defined(QUILL_BUILDING_LIBRARY) && !defined(_WIN32)
#  define QUILL_API __attribute__((visibility("default")))
#else
#  define QUILL_API
#endif

/* ---- Names and attributes ------------------------------------------------ */

#define QUILL_NAME_MAX 33          /* characters of a name, without the NUL */
#define QUILL_BUCKET_COUNT 26      /* one bucket per initial letter a..z */
#define QUILL_MAX_ARGUMENTS 32     /* most arguments a function can take */

#define ATTR_SCALAR   1u
#define ATTR_ARRAY1   2u
#define ATTR_ARRAY2   4u
#define ATTR_FUNCTION 8u
#define ATTR_CONSTANT 16u
#define ATTR_TEMP     32u

/* ---- Result codes --------------------------------------------------------
   Every export that evaluates, assigns, scans or runs returns 0 on success or
   a result code: one of these negative ones (Quill_get_message gives the
   text), or a code that a host function, statement or callback gave, passed
   on unchanged whatever its value (so test for != QUILL_OK). -1..-32 are the
   expression codes; -100 and below come from BASIC, which reports an
   expression's own code beside its wrapper code (-200 and below) in
   error_inner. An unknown name is QUILL_UNKNOWN_NAME, but one that ends in h
   is read as a hexadecimal number: QUILL_BAD_HEXADECIMAL when its other
   letters are not all hexadecimal digits. */
enum Quill_result_code {
    QUILL_OK                        = 0,
    QUILL_SYNTAX_ERROR              = -1,
    QUILL_DIVISION_BY_ZERO          = -2,
    QUILL_BAD_POWER                 = -3,
    QUILL_UNBALANCED_PARENTHESES    = -4,
    QUILL_NESTING_TOO_DEEP          = -5,
    QUILL_VARIABLE_FAILURE          = -6,
    QUILL_TOO_MANY_TERMS            = -7,
    QUILL_MISSING_COMMA             = -8,
    QUILL_FUNCTION_DOMAIN           = -9,
    QUILL_OVERFLOW                  = -10,
    QUILL_NUMBER_TOO_LONG           = -11,
    QUILL_OPERAND_OPERATOR_MISMATCH = -12,
    QUILL_BAD_BINARY                = -13,
    QUILL_BAD_OCTAL                 = -14,
    QUILL_BAD_DECIMAL               = -15,
    QUILL_BAD_HEXADECIMAL           = -16,
    QUILL_LONE_PERIOD               = -17,
    QUILL_BAD_RADIX                 = -18,
    QUILL_BAD_REAL                  = -19,
    QUILL_INDEX_OUT_OF_RANGE        = -20,
    QUILL_UNKNOWN_NAME              = -21,
    QUILL_OPEN_PAREN_EXPECTED       = -22,
    QUILL_CLOSE_PAREN_EXPECTED      = -23,
    QUILL_BAD_CHAR_CONSTANT         = -24,
    QUILL_CHAR_CONSTANT_NOT_CLOSED  = -25,
    QUILL_NO_CHAR_MEMORY            = -26,
    QUILL_CHAR_MEMORY_OUT_OF_RANGE  = -27,
    QUILL_BAD_VARIABLE_KIND         = -28,
    QUILL_BAD_VARIABLE_NAME         = -29,
    QUILL_NAME_EXISTS               = -30,
    QUILL_EQUAL_SIGN_EXPECTED       = -31,
    QUILL_BAD_ASSIGNMENT            = -32,
    QUILL_OUT_OF_MEMORY             = -100,
    QUILL_GOSUB_TOO_DEEP            = -101,
    QUILL_IF_WITHOUT_THEN           = -102,
    QUILL_IF_TOO_DEEP               = -103,
    QUILL_BAD_LABEL                 = -104,
    QUILL_ELSE_WITHOUT_IF           = -105,
    QUILL_TEXT_AFTER_ELSE           = -106,
    QUILL_ENDIF_WITHOUT_IF          = -107,
    QUILL_TEXT_AFTER_ENDIF          = -108,
    QUILL_ELSE_AFTER_THEN           = -109,
    QUILL_CONTINUE_WITHOUT_FOR      = -110,
    QUILL_BREAK_WITHOUT_FOR         = -111,
    QUILL_NEXT_WITHOUT_FOR          = -112,
    QUILL_FOR_WITHOUT_TO            = -113,
    QUILL_FOR_TOO_DEEP              = -114,
    QUILL_TEXT_AFTER_NEXT           = -115,
    QUILL_ON_WITHOUT_GOTO           = -116,
    QUILL_UNKNOWN_STATEMENT         = -117,
    QUILL_IF_WITHOUT_ENDIF          = -118,
    QUILL_FOR_WITHOUT_NEXT          = -119,
    QUILL_UNDEFINED_LABEL           = -120,
    QUILL_RETURN_WITHOUT_GOSUB      = -121,
    QUILL_GOSUB_NOT_RETURNED        = -122,
    QUILL_FOR_NEVER_RUN             = -123,
    QUILL_IF_STACK_SIZE             = -124,
    QUILL_FOR_STACK_SIZE            = -125,
    QUILL_GOSUB_STACK_SIZE          = -126,
    QUILL_BAD_STATEMENT_TABLE       = -127,
    QUILL_DUPLICATE_LABEL           = -128,
    QUILL_SOURCE_LENGTH             = -129,
    QUILL_UNDEFINED_VARIABLE        = -130,
    QUILL_OUT_OF_DATA               = -131,
    QUILL_NO_DATA_AFTER_LABEL       = -132,
    QUILL_IF_EXPRESSION             = -200,
    QUILL_BREAK_EXPRESSION          = -201,
    QUILL_FOR_INITIAL               = -202,
    QUILL_FOR_LIMIT                 = -203,
    QUILL_FOR_STEP                  = -204,
    QUILL_CONTINUE_EXPRESSION       = -205,
    QUILL_ON_INDEX                  = -206,
    QUILL_ASSIGNMENT_FAILED         = -207,
    QUILL_DIM_FAILED                = -208,
    QUILL_RETURN_EXPRESSION         = -209,
    QUILL_END_EXPRESSION            = -210,
    QUILL_READ_FAILED               = -211,
    QUILL_SKIP_FAILED               = -212,
    QUILL_INTERRUPTED               = -900,
};

/* Body of a built-in function: reads its arguments, reports failures in errno. */
typedef double (*Quill_builtin_function)(const double *args);

/* A function registered by the host (Quill_setfunc). *error_word is 0 on
   entry. To fail it stores a negative result code there (the library's or
   its own): the returned value is then ignored, and the evaluation stops
   with that code, which Quill returns unchanged (in a program: error_inner
   under the statement's code). Any nonzero value stops it so, a positive one
   too, which callers that test for < 0 would take for success: store
   negative codes. A returned value that is not finite fails with
   QUILL_OVERFLOW when the part of the text that holds the call is worked
   out. The library does not read errno after the call.
   It must not add or remove names in the context that is evaluating it:
   every insertion and removal moves the bucket arrays under the running
   evaluation. (The library looks again for an array it reads or writes after
   a host call and fails with QUILL_VARIABLE_FAILURE or QUILL_UNKNOWN_NAME
   when it is gone, but a host should not count on more.) */
typedef double (QUILL_CALL *Quill_host_function)(double *arg_values, intptr_t arg_count,
                                                 intptr_t *error_word, intptr_t user_data);

/* One name of the name table. */
typedef struct Quill_entry {
    char name[QUILL_NAME_MAX + 1];
    uintptr_t attr;
    union {
        double value;                    /* scalar variable, constant */
        struct {
            intptr_t dim1;
            intptr_t dim2;               /* 1 for a one-dimensional array */
            double *data;                /* element (i, j) at i + dim1 * j */
        } array;
        struct {
            intptr_t arg_count;          /* 0..32 */
            union {
                Quill_builtin_function builtin;
                Quill_host_function host;
            } func;
            intptr_t is_user;            /* 0 built-in, 1 registered by the host */
            intptr_t user_data;
        } function;
        uintptr_t words[4];
    } payload;
} Quill_entry;

typedef struct Quill_bucket {
    Quill_entry *entries;                /* exactly count entries, sorted by key */
    intptr_t count;
} Quill_bucket;

/* The library context. The host owns its storage; Quill_init fills it. The
   record stays where it is until Quill_term: moving or swapping records with
   memcpy is not supported (use Quill_copy_paraminfo to share names). */
typedef struct Quill_context {
    const char *cursor;                  /* where reading stopped */
    const char *expr_text;               /* the expression that Quill evaluates */
    intptr_t paren_depth;
    intptr_t paren_limit;                /* 64 after Quill_init */
    double result;                       /* value of the last expression, 0.0 after an error */
    const char **reserved_names;         /* names the host keeps for itself */
    intptr_t reserved_count;
    intptr_t reject_hex_names;           /* refuse names that read as hexadecimal literals */
    double *char_memory;                 /* cells read with one half-width katakana */
    intptr_t char_memory_count;
    Quill_bucket buckets[QUILL_BUCKET_COUNT];
} Quill_context;

typedef struct Quill_version {
    intptr_t major;
    intptr_t minor;
    intptr_t revision;
    intptr_t is_64bit;
    char text[128];
} Quill_version;

/* A variable as the host sees it. */
typedef struct Quill_varinfo {
    char name[QUILL_NAME_MAX + 1];
    intptr_t var_kind;                   /* 0 scalar, 1 one-dimensional, 2 two-dimensional */
    double *values;
    intptr_t dim1;
    intptr_t dim2;
    intptr_t is_temp;
} Quill_varinfo;

/* Called once per variable by Quill_enumerate_param; 1 goes on, anything else stops. */
typedef intptr_t (QUILL_CALL *Quill_enumerate_callback)(Quill_varinfo *info, void *callback_data);

/* ---- BASIC ----------------------------------------------------------------- */

typedef intptr_t (QUILL_CALL *Quill_run_callback)(Quill_context *context, void *host_data);

typedef intptr_t (QUILL_CALL *Quill_statement_handler)(Quill_context *context, char *args,
                                                       uintptr_t args_length, void *handler_data);

typedef intptr_t (QUILL_CALL *Quill_assign_hook)(Quill_context *context, char *assign_text,
                                                 uintptr_t assign_length,
                                                 intptr_t temporary_variables,
                                                 intptr_t *out_code, void *assign_data);

/* One statement that the host implements. A program calls it as "@name"
   (blanks may follow the "@"; without the "@" when bare_user_statements is
   on), and the name must be followed by a blank, a tab or the end of the
   statement: "@name(1)" is no call of name. */
typedef struct Quill_user_statement {
    const char *name;
    intptr_t name_length;                /* the bytes of name that are compared */
    Quill_statement_handler handler;
    void *handler_data;
} Quill_user_statement;

/* A BASIC program and how it is to run. */
typedef struct Quill_program {
    const char *source;
    uintptr_t source_length;             /* the byte after the text must be NUL */
    uint32_t random_seed;
    intptr_t if_stack_size;
    intptr_t for_stack_size;
    intptr_t gosub_stack_size;
    intptr_t temporary_variables;
    intptr_t end_in_subroutine_ok;
    intptr_t comment_colon_ends;
    intptr_t comment_quotes_protect;
    intptr_t check_duplicate_labels;
    intptr_t bare_user_statements;
    intptr_t check_statement_names;
    intptr_t strip_expression_spaces;
    intptr_t apply_random_seed;
    intptr_t reserved[11];
    Quill_run_callback on_start;
    Quill_run_callback on_poll;
    Quill_run_callback on_end;
    void *host_data;
    Quill_user_statement *statements;
    intptr_t statement_count;
    Quill_assign_hook on_assign;
    void *assign_data;
    intptr_t error_line;                 /* output: line of the failure, or -1 */
    intptr_t error_inner;                /* output: evaluator's code under a wrapper code */
} Quill_program;

/* ---- Lifecycle and version ------------------------------------------------ */

/* Fills a context with the built-in names. 1, or 0 when memory runs out. */
QUILL_API intptr_t QUILL_CALL Quill_init(Quill_context *context);
/* Frees every name of the context; it may be filled again with Quill_init. */
QUILL_API void QUILL_CALL Quill_term(Quill_context *context);
/* The library's version numbers; text holds the short form ("3.9.5 x64").
   Any thread may call it, and Quill_getversion_fullstr, at any time. */
QUILL_API void QUILL_CALL Quill_getversion(Quill_version *version);
/* The same with the long form of the version in text. */
QUILL_API void QUILL_CALL Quill_getversion_fullstr(Quill_version *version);
/* Starts rnd's sequence again: the calling thread's, which every context
   used on that thread draws from. Each new thread starts from the same
   fixed seed. */
QUILL_API void QUILL_CALL Quill_srand(uint32_t seed);
/* Puts the calling thread's floating-point environment (rounding,
   exception masks, flags) back to its defaults. */
QUILL_API void QUILL_CALL Quill_fpreset(void);

/* ---- Evaluation ----------------------------------------------------------- */

/* Evaluates context->expr_text (not null) into context->result. 0 or a
   result code, with context->cursor where reading stopped. */
QUILL_API intptr_t QUILL_CALL Quill(Quill_context *context);
/* The same for length bytes of text, which need no NUL (text may be null
   when length is 0). expr_text is left as it was. */
QUILL_API intptr_t QUILL_CALL Quill_n(Quill_context *context, const char *text, intptr_t length);

/* ---- Text scanning for host statements ------------------------------------ */

/* Evaluates count comma-separated values at *text (an empty one is 0) and
   moves *text past them. 0 or a result code. */
QUILL_API intptr_t QUILL_CALL Quill_getargs(Quill_context *context, char **text,
                                            double *values, intptr_t count);
/* The same for "(v, ...)" and moves *text past the ")". */
QUILL_API intptr_t QUILL_CALL Quill_get_parenargs(Quill_context *context, char **text,
                                                  double *values, intptr_t count);
/* Reads a variable reference at *text ("name", "name(i)", "name(i, j)")
   into info and the indexes, and moves *text past it. 0 or a result code. */
QUILL_API intptr_t QUILL_CALL Quill_get_paramname(Quill_context *context, char **text,
                                                  Quill_varinfo *info, intptr_t *index1,
                                                  intptr_t *index2);
/* The first stand-alone word (case ignored) at the outer level from
   search_from, outside quoted items; the terminating NUL when there is none. */
QUILL_API char *QUILL_CALL Quill_search_word(const char *text_start, const char *search_from,
                                             const char *word, intptr_t word_length);
/* The first byte of delimiters at the outer level, outside quoted items;
   the terminating NUL when there is none. */
QUILL_API char *QUILL_CALL Quill_search_char(const char *text, const char *delimiters);
/* Copies the double-quoted text at text into destination (size bytes with
   the NUL); returns where reading stopped. */
QUILL_API char *QUILL_CALL Quill_stringcopy(char *destination, const char *text, intptr_t size);
/* Copies the next word without its white space; returns where reading
   stopped. word_start may be null. */
QUILL_API char *QUILL_CALL Quill_getword(const char *text, char *destination, intptr_t size,
                                         char **word_start);
/* 1 when byte ends a name or a number, else 0. */
QUILL_API intptr_t QUILL_CALL Quill_issep(int byte);

/* ---- Variables ------------------------------------------------------------ */

/* 0 when name may be given to a new variable, -1 when it is refused. */
QUILL_API intptr_t QUILL_CALL Quill_check_paramname(Quill_context *context, const char *name);
/* 1 with info filled when name is a variable, else 0. */
QUILL_API intptr_t QUILL_CALL Quill_search_param(Quill_context *context, const char *name,
                                                 Quill_varinfo *info);
/* Calls callback for each variable in name order; 1 when all were seen,
   else what the callback returned to stop. */
QUILL_API intptr_t QUILL_CALL Quill_enumerate_param(Quill_context *context,
                                                    Quill_enumerate_callback callback,
                                                    void *callback_data);
/* Creates the variable info describes: 1, 0 when memory runs out, -1 when
   it is refused. */
QUILL_API intptr_t QUILL_CALL Quill_new_param(Quill_context *context, const Quill_varinfo *info);
/* Deletes one variable: 1, 0 when memory runs out, -1 when there is none. */
QUILL_API intptr_t QUILL_CALL Quill_delete_param(Quill_context *context, const char *name);
/* Deletes every variable (Quill_delete_tempparam: every temporary one), all
   or nothing: 1, or 0 when memory runs out. */
QUILL_API intptr_t QUILL_CALL Quill_delete_param_all(Quill_context *context);
QUILL_API intptr_t QUILL_CALL Quill_delete_tempparam(Quill_context *context);
/* Sets or clears a variable's temporary mark: its old mark (0 or 1), -1
   when there is no such variable. */
QUILL_API intptr_t QUILL_CALL Quill_set_tempflag(Quill_context *context, const char *name,
                                                 intptr_t flag);
/* Makes destination share source's name table; the caller decides which
   context frees it. */
QUILL_API void QUILL_CALL Quill_copy_paraminfo(Quill_context *destination,
                                               const Quill_context *source);

/* ---- Host functions and constants ----------------------------------------- */

/* Registers a host function or a constant: 1, 0 when memory runs out, -1
   when the name or argument count is refused, or func is null. */
QUILL_API intptr_t QUILL_CALL Quill_setfunc(Quill_context *context, const char *name,
                                            intptr_t arg_count, Quill_host_function func,
                                            intptr_t user_data);
QUILL_API intptr_t QUILL_CALL Quill_setconst(Quill_context *context, const char *name,
                                             double value);
/* Deletes a host function: 1, 0 when memory runs out, -1 when there is none. */
QUILL_API intptr_t QUILL_CALL Quill_delete_userfunc(Quill_context *context, const char *name);

/* ---- Assignment ----------------------------------------------------------- */

/* Performs "target = expression". 0 or a result code; info_out and the
   index outputs may be null and are written only on success. */
QUILL_API intptr_t QUILL_CALL Quill_substitution(Quill_context *context, const char *text,
                                                 intptr_t temp_flag, Quill_varinfo *info_out,
                                                 intptr_t *index1_out, intptr_t *index2_out);
/* The same for length bytes of text, which need no NUL. */
QUILL_API intptr_t QUILL_CALL Quill_substitution_n(Quill_context *context, const char *text,
                                                   intptr_t length, intptr_t temp_flag,
                                                   Quill_varinfo *info_out,
                                                   intptr_t *index1_out, intptr_t *index2_out);

/* ---- BASIC ---------------------------------------------------------------- */

/* Prepares and runs program in context. 0 or a result code (a handler's or
   callback's own as it returned it), with error_line and error_inner set in
   program. */
QUILL_API intptr_t QUILL_CALL Quill_BASIC(Quill_context *context, Quill_program *program);

/* ---- Result code messages ------------------------------------------------- */

/* Copy the message of a result code (UTF-8) into buffer, truncated to fit and
   always NUL-terminated when buffer_size > 0. Returns the full length of the
   message in bytes, 0 for a code without a message. A null buffer only
   measures. Both lookups may be called from any thread at any time. */
QUILL_API intptr_t QUILL_CALL Quill_get_message(intptr_t code, char *buffer, intptr_t buffer_size);

/* The same for the expression codes -1..-32 only: the inner code that comes
   with a BASIC wrapper code. Every other code gives 0 and an empty text, so
   a code in error_inner that came from a host function or hook is not worded
   as if the evaluator had found it. */
QUILL_API intptr_t QUILL_CALL Quill_get_inner_message(intptr_t code, char *buffer,
                                                      intptr_t buffer_size);

#ifdef __cplusplus
}
#endif

#endif /* QUILL_H */

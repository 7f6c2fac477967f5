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

/* Body of a built-in function: reads its arguments, reports failures in errno. */
typedef double (*Quill_builtin_function)(const double *args);

/* A function registered by the host (Quill_setfunc). To fail it stores a
   negative result code in *error_word; the returned value is then ignored. */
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

/* The library context. The host owns its storage; Quill_init fills it. */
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

/* One statement that the host implements. */
typedef struct Quill_user_statement {
    const char *name;
    intptr_t name_length;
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

QUILL_API intptr_t QUILL_CALL Quill_init(Quill_context *context);
QUILL_API void QUILL_CALL Quill_term(Quill_context *context);
QUILL_API void QUILL_CALL Quill_getversion(Quill_version *version);
QUILL_API void QUILL_CALL Quill_getversion_fullstr(Quill_version *version);
QUILL_API void QUILL_CALL Quill_srand(uint32_t seed);
QUILL_API void QUILL_CALL Quill_fpreset(void);

/* ---- Evaluation ----------------------------------------------------------- */

QUILL_API intptr_t QUILL_CALL Quill(Quill_context *context);
QUILL_API intptr_t QUILL_CALL Quill_n(Quill_context *context, const char *text, intptr_t length);

/* ---- Text scanning for host statements ------------------------------------ */

QUILL_API intptr_t QUILL_CALL Quill_getargs(Quill_context *context, char **text,
                                            double *values, intptr_t count);
QUILL_API intptr_t QUILL_CALL Quill_get_parenargs(Quill_context *context, char **text,
                                                  double *values, intptr_t count);
QUILL_API intptr_t QUILL_CALL Quill_get_paramname(Quill_context *context, char **text,
                                                  Quill_varinfo *info, intptr_t *index1,
                                                  intptr_t *index2);
QUILL_API char *QUILL_CALL Quill_search_word(const char *text_start, const char *search_from,
                                             const char *word, intptr_t word_length);
QUILL_API char *QUILL_CALL Quill_search_char(const char *text, const char *delimiters);
QUILL_API char *QUILL_CALL Quill_stringcopy(char *destination, const char *text, intptr_t size);
QUILL_API char *QUILL_CALL Quill_getword(const char *text, char *destination, intptr_t size,
                                         char **word_start);
QUILL_API intptr_t QUILL_CALL Quill_issep(int byte);

/* ---- Variables ------------------------------------------------------------ */

QUILL_API intptr_t QUILL_CALL Quill_check_paramname(Quill_context *context, const char *name);
QUILL_API intptr_t QUILL_CALL Quill_search_param(Quill_context *context, const char *name,
                                                 Quill_varinfo *info);
QUILL_API intptr_t QUILL_CALL Quill_enumerate_param(Quill_context *context,
                                                    Quill_enumerate_callback callback,
                                                    void *callback_data);
QUILL_API intptr_t QUILL_CALL Quill_new_param(Quill_context *context, const Quill_varinfo *info);
QUILL_API intptr_t QUILL_CALL Quill_delete_param(Quill_context *context, const char *name);
QUILL_API intptr_t QUILL_CALL Quill_delete_param_all(Quill_context *context);
QUILL_API intptr_t QUILL_CALL Quill_delete_tempparam(Quill_context *context);
QUILL_API intptr_t QUILL_CALL Quill_set_tempflag(Quill_context *context, const char *name,
                                                 intptr_t flag);
QUILL_API void QUILL_CALL Quill_copy_paraminfo(Quill_context *destination,
                                               const Quill_context *source);

/* ---- Host functions and constants ----------------------------------------- */

QUILL_API intptr_t QUILL_CALL Quill_setfunc(Quill_context *context, const char *name,
                                            intptr_t arg_count, Quill_host_function func,
                                            intptr_t user_data);
QUILL_API intptr_t QUILL_CALL Quill_setconst(Quill_context *context, const char *name,
                                             double value);
QUILL_API intptr_t QUILL_CALL Quill_delete_userfunc(Quill_context *context, const char *name);

/* ---- Assignment ----------------------------------------------------------- */

QUILL_API intptr_t QUILL_CALL Quill_substitution(Quill_context *context, const char *text,
                                                 intptr_t temp_flag, Quill_varinfo *info_out,
                                                 intptr_t *index1_out, intptr_t *index2_out);
QUILL_API intptr_t QUILL_CALL Quill_substitution_n(Quill_context *context, const char *text,
                                                   intptr_t length, intptr_t temp_flag,
                                                   Quill_varinfo *info_out,
                                                   intptr_t *index1_out, intptr_t *index2_out);

/* ---- BASIC ---------------------------------------------------------------- */

QUILL_API intptr_t QUILL_CALL Quill_BASIC(Quill_context *context, Quill_program *program);

/* ---- Result code messages ------------------------------------------------- */

/* Copy the message of a result code (UTF-8) into buffer, truncated to fit and
   always NUL-terminated when buffer_size > 0. Returns the full length of the
   message in bytes, 0 for a code without a message. A null buffer only
   measures. */
QUILL_API intptr_t QUILL_CALL Quill_get_message(intptr_t code, char *buffer, intptr_t buffer_size);

/* The same for the expression codes -1..-32 only: the inner code that comes
   with a BASIC wrapper code. Every other code gives 0 and an empty text. */
QUILL_API intptr_t QUILL_CALL Quill_get_inner_message(intptr_t code, char *buffer,
                                                      intptr_t buffer_size);

#ifdef __cplusplus
}
#endif

#endif /* QUILL_H */

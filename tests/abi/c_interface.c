/*
 * c_interface.c - a C host of the shared library. It proves that quill.h is
 * plain C, that the records have the same layout in C as in C++, and that
 * the exports can be called from C through the shared library.
 */
#include <stdio.h>
#include <string.h>

#include "expected_layout.h"
#include "quill.h"

/* Runs one C host through the library: it builds a program record and callback pointers from C
   functions declared with the header's calling convention, initialises a context, checks the
   version numbers and both version strings against the expected build values, fetches one message
   and terminates the context. Each failed CHECK is counted here rather than stopping the run, so
   one run reports every mismatch. The exit status is 1 when any check failed. */
static int failures = 0;

/* The do/while(0) makes the macro act as one statement, even after an if without braces. It prints
   the file, the line and the condition's own text. */
#define CHECK(condition)                                                 \
    do {                                                                 \
        if (!(condition)) {                                              \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                  \
        }                                                                \
    } while (0)

/* Callbacks written in C with the header's types and calling convention. */
static intptr_t QUILL_CALL on_poll(Quill_context *context, void *host_data) {
    (void)context;
    (void)host_data;
    return 0;
}

static intptr_t QUILL_CALL print_statement(Quill_context *context, char *args, uintptr_t args_length,
                                           void *handler_data) {
    (void)context;
    (void)args;
    (void)args_length;
    (void)handler_data;
    return 0;
}

static double QUILL_CALL twice(double *arg_values, intptr_t arg_count, intptr_t *error_word,
                               intptr_t user_data) {
    (void)arg_count;
    (void)error_word;
    (void)user_data;
    return 2.0 * arg_values[0];
}

static intptr_t QUILL_CALL count_variable(Quill_varinfo *info, void *callback_data) {
    (void)info;
    ++*(int *)callback_data;
    return 1;
}

int main(void) {
    /* Static storage makes the context zero-initialised before Quill_init sees it. */
    static Quill_context context;
    Quill_version version;
    Quill_user_statement statements[1] = {{"print", 5, print_statement, NULL}};
    Quill_program program;
    Quill_host_function host_function = twice;
    Quill_enumerate_callback enumerate = count_variable;
    char message[64];
    /* The full string must begin with the plain version followed by a space. In the 64-bit build "
       x64" sits between the version and that space. */
    const char *full_prefix =
        sizeof(void *) == 8 ? "Quill Ver " QUILL_EXPECTED_VERSION " x64 " : "Quill Ver " QUILL_EXPECTED_VERSION " ";

    /* Zeroing first leaves every field the test does not set at 0 or null. */
    memset(&program, 0, sizeof program);
    program.on_poll = on_poll;
    program.statements = statements;
    program.statement_count = 1;
    /* This only proves that the C functions convert to the header's pointer types; the program
       record is never run here. */
    CHECK(program.on_poll != NULL && host_function != NULL && enumerate != NULL);

    CHECK(Quill_init(&context) == 1);
    /* A successful Quill_init returns 1 and sets the parenthesis limit to 64. */
    CHECK(context.paren_limit == 64);

    Quill_getversion(&version);
    CHECK(version.major == QUILL_EXPECTED_MAJOR && version.minor == QUILL_EXPECTED_MINOR &&
          version.revision == QUILL_EXPECTED_PATCH);
    CHECK(version.is_64bit == (sizeof(void *) == 8 ? 1 : 0));
    CHECK(strcmp(version.text, sizeof(void *) == 8 ? QUILL_EXPECTED_VERSION " x64" : QUILL_EXPECTED_VERSION) == 0);
    Quill_getversion_fullstr(&version);
    CHECK(strncmp(version.text, full_prefix, strlen(full_prefix)) == 0);
    /* "x64" must appear in the full string exactly when pointers are 8 bytes. */
    CHECK((strstr(version.text, "x64") != NULL) == (sizeof(void *) == 8));

    /* The return value is the message length in bytes, so it is compared with strlen of the
       literal as the compiler encodes it, not with its character count. */
    CHECK(Quill_get_message(-1, message, (intptr_t)sizeof message) == (intptr_t)strlen("構文エラー"));
    CHECK(strcmp(message, "構文エラー") == 0);

    Quill_term(&context);
    /* After Quill_term the first bucket is left with no entries and a count of 0. */
    CHECK(context.buckets[0].entries == NULL && context.buckets[0].count == 0);

    if (failures == 0) printf("C host: %s\n", version.text);
    return failures == 0 ? 0 : 1;
}

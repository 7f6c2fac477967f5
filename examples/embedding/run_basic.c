/* run_basic.c - runs a BASIC program file with one statement of the host's
   own, @show, and stops the program cleanly when Ctrl+C is pressed:

       run_basic count.bas
*/
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <quill.h>

static Quill_context context;

/* Set by the signal handler, read before every statement. */
static volatile sig_atomic_t stop_requested = 0;

static void on_ctrl_c(int signal_number) {
    (void)signal_number;
    stop_requested = 1;
}

/* The interruption point: a nonzero answer ends the run with that code. */
static intptr_t QUILL_CALL poll(Quill_context *ctx, void *host_data) {
    (void)ctx;
    (void)host_data;
    return stop_requested ? QUILL_INTERRUPTED : QUILL_OK;
}

static char *skip_blanks(char *p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

/* Adds text to the line being built; 0 when the line would be too long. */
static int append(char *line, size_t *used, size_t size, const char *text) {
    size_t length = strlen(text);
    if (*used + length >= size) return 0;
    memcpy(line + *used, text, length + 1);
    *used += length;
    return 1;
}

/* @show item, item, ...: prints its items on one line, separated by blanks.
   A double-quoted item is printed as it stands; any other is an expression.
   args is the host's own copy of the text behind the statement's name. The
   line is printed only when every item has been read, so a failing item
   leaves no half line behind. */
static intptr_t QUILL_CALL show_statement(Quill_context *ctx, char *args, uintptr_t args_length,
                                          void *handler_data) {
    FILE *out = (FILE *)handler_data;
    char line[1024] = "", item[256];
    size_t used = 0;
    char *p = skip_blanks(args);
    (void)args_length;
    while (*p != '\0') {
        if (*p == '"') {
            p = Quill_stringcopy(item, p, sizeof item);
            if (*p != '"') return QUILL_SYNTAX_ERROR; /* not closed, or too long */
            ++p;
        } else {
            double value;
            intptr_t code = Quill_getargs(ctx, &p, &value, 1);
            if (code != QUILL_OK) return code;
            sprintf(item, "%.15g", value);
        }
        if (!append(line, &used, sizeof line, item)) return QUILL_SYNTAX_ERROR;
        p = skip_blanks(p);
        if (*p == '\0') break;
        if (*p != ',') return QUILL_MISSING_COMMA;
        p = skip_blanks(p + 1);
        if (!append(line, &used, sizeof line, " ")) return QUILL_SYNTAX_ERROR;
    }
    fprintf(out, "%s\n", line);
    fflush(out); /* seen at once, even if the program is stopped next */
    return QUILL_OK;
}

/* The whole file, with the NUL that Quill_BASIC wants behind the text. */
static char *load_file(const char *path, size_t *length) {
    FILE *file = fopen(path, "rb");
    char *text = NULL;
    long size;
    if (file == NULL) return NULL;
    if (fseek(file, 0, SEEK_END) == 0 && (size = ftell(file)) >= 0 &&
        fseek(file, 0, SEEK_SET) == 0 && (text = malloc((size_t)size + 1)) != NULL) {
        *length = fread(text, 1, (size_t)size, file);
        text[*length] = '\0';
    }
    fclose(file);
    return text;
}

static void report(const Quill_program *program, intptr_t code) {
    char message[256];
    if (code == QUILL_INTERRUPTED) {
        printf("stopped at line %d\n", (int)program->error_line);
        return;
    }
    Quill_get_message(code, message, sizeof message);
    printf("error %d at line %d: %s\n", (int)code, (int)program->error_line, message);
    /* A statement's expression failed: error_inner says how. */
    if (program->error_inner != 0) {
        Quill_get_message(program->error_inner, message, sizeof message);
        printf("  error %d: %s\n", (int)program->error_inner, message);
    }
}

int main(int argc, char **argv) {
    Quill_user_statement show = {"show", 4, show_statement, NULL};
    Quill_program program;
    size_t length = 0;
    char *text;
    intptr_t code;

    if (argc != 2) {
        fputs("usage: run_basic FILE\n", stderr);
        return 2;
    }
    text = load_file(argv[1], &length);
    if (text == NULL) {
        fprintf(stderr, "run_basic: cannot read %s\n", argv[1]);
        return 1;
    }
    if (Quill_init(&context) != 1) {
        free(text);
        return 1;
    }

    show.handler_data = stdout;
    memset(&program, 0, sizeof program); /* every flag off, every callback null */
    program.source = text;
    program.source_length = length;
    program.if_stack_size = 16;
    program.for_stack_size = 16;
    program.gosub_stack_size = 16;
    program.check_statement_names = 1;
    program.on_poll = poll;
    program.statements = &show;
    program.statement_count = 1;

    signal(SIGINT, on_ctrl_c);
    code = Quill_BASIC(&context, &program);
    if (code != QUILL_OK) report(&program, code);

    Quill_term(&context);
    free(text);
    return code == QUILL_OK || code == QUILL_INTERRUPTED ? 0 : 1;
}

/* calculator.c - a calculator that reads one line at a time from standard
   input. A line "name = expression" (or "a(i) = expression" for an array the
   calculator already has) assigns; any other line is evaluated. Every value
   shown is kept in the variable ans for the next line. At the end of the input
   the calculator lists its variables. Results are printed on their own
   lines, so that a caret can point into the line typed above it. */
#include <stdio.h>
#include <string.h>

#include <quill.h>

static Quill_context context;

/* An "=" at the outer level, outside quotes, that is not part of "<=", ">="
   or "!=" makes the line an assignment; "(x = 1)" stays a comparison. */
static int is_assignment(const char *line) {
    const char *equal = Quill_search_char(line, "=");
    return *equal == '=' && equal > line && strchr("<>!", equal[-1]) == NULL;
}

/* The table may have moved since the last line (every new name can move
   it), so ans is looked up again each time rather than kept as a pointer. */
static void set_ans(double value) {
    Quill_varinfo ans;
    if (Quill_search_param(&context, "ans", &ans) == 1) *ans.values = value;
}

/* The caret stands under the typed line, where reading stopped. */
static void show_failure(const char *line, intptr_t code, int with_caret) {
    char message[256];
    Quill_get_message(code, message, sizeof message);
    if (with_caret) printf("%*s^ ", (int)(context.cursor - line), "");
    printf("error %d: %s\n", (int)code, message);
}

static void run_line(const char *line) {
    intptr_t code;
    int assignment = is_assignment(line);
    if (assignment) {
        Quill_varinfo target;
        code = Quill_substitution(&context, line, 0, &target, NULL, NULL);
        if (code == QUILL_OK) printf("%s = %.15g\n", target.name, context.result);
    } else {
        context.expr_text = line;
        code = Quill(&context);
        if (code == QUILL_OK) printf("= %.15g\n", context.result);
    }
    if (code == QUILL_OK)
        set_ans(context.result);
    else
        show_failure(line, code, !assignment);
}

static intptr_t QUILL_CALL list_variable(Quill_varinfo *info, void *unused) {
    (void)unused;
    if (info->var_kind == 0) printf("%s = %.15g\n", info->name, *info->values);
    return 1; /* go on with the next one */
}

int main(void) {
    char line[1024];
    Quill_varinfo ans = {"ans", 0, NULL, 0, 0, 0};

    if (Quill_init(&context) != 1 || Quill_new_param(&context, &ans) != 1) {
        fputs("cannot set up the calculator\n", stderr);
        return 1;
    }
    while (fgets(line, sizeof line, stdin) != NULL) {
        line[strcspn(line, "\r\n")] = '\0';
        if (line[0] != '\0') run_line(line);
    }
    puts("variables:");
    Quill_enumerate_param(&context, list_variable, NULL);
    Quill_term(&context);
    return 0;
}

/* first.c - the whole life of a context: set it up, evaluate two texts,
   explain the one that fails, release it. */
#include <stdio.h>

#include <quill.h>

/* Static storage starts zeroed, so no field holds garbage. */
static Quill_context context;

static void evaluate(const char *text) {
    intptr_t code;
    char message[256];

    context.expr_text = text;
    code = Quill(&context);
    if (code == QUILL_OK) {
        printf("%s = %.15g\n", text, context.result);
        return;
    }
    /* cursor is where reading stopped: see the guide for where that is. */
    Quill_get_message(code, message, sizeof message);
    printf("%s\n%*s^ error %d: %s\n", text, (int)(context.cursor - text), "", (int)code, message);
}

int main(void) {
    if (Quill_init(&context) != 1) {
        fputs("out of memory\n", stderr);
        return 1;
    }
    evaluate("2^10 + sqrt(16) * pi");
    evaluate("1 + radius * 2");
    Quill_term(&context);
    return 0;
}

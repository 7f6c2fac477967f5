/* names.c - names that a host gives to expressions: a constant, a function
   with data of its own that can fail, and arrays that the host fills, that
   expressions read and that an assignment changes. */
#include <stdio.h>
#include <string.h>

#include <quill.h>

static Quill_context context;

/* tax(category, amount): the amount times the rate of a category. The rates
   come through user_data, so one function body can serve several tables. */
static double QUILL_CALL tax(double *args, intptr_t count, intptr_t *error_word,
                             intptr_t user_data) {
    const double *rates = (const double *)user_data;
    int category = (int)args[0];
    (void)count; /* always 2: the count given to Quill_setfunc */
    if (args[0] < 0 || args[0] > 2 || args[0] != category) {
        *error_word = QUILL_FUNCTION_DOMAIN; /* the value returned is ignored */
        return 0;
    }
    return args[1] * rates[category];
}

static void evaluate(const char *text) {
    char message[256];
    intptr_t code;
    context.expr_text = text;
    code = Quill(&context);
    if (code == QUILL_OK) {
        printf("%s = %.15g\n", text, context.result);
    } else {
        Quill_get_message(code, message, sizeof message);
        printf("%s: error %d, %s\n", text, (int)code, message);
    }
}

/* Makes an array of dim1 x dim2 elements (dim2 0 for one dimension) and
   returns its storage, which stays put until the array is deleted. */
static double *new_array(const char *name, intptr_t dim1, intptr_t dim2) {
    Quill_varinfo info;
    memset(&info, 0, sizeof info);
    strcpy(info.name, name);
    info.var_kind = dim2 == 0 ? 1 : 2;
    info.dim1 = dim1;
    info.dim2 = dim2;
    if (Quill_new_param(&context, &info) != 1) return NULL;
    Quill_search_param(&context, name, &info);
    return info.values;
}

int main(void) {
    static const double rates[3] = {0.0, 0.08, 0.1};
    double *sales, *grid;
    Quill_varinfo target;
    intptr_t i, j;

    if (Quill_init(&context) != 1) return 1;
    if (Quill_setconst(&context, "discount", 0.25) != 1 ||
        Quill_setfunc(&context, "tax", 2, tax, (intptr_t)rates) != 1)
        return 1;
    sales = new_array("sales", 4, 0);
    grid = new_array("grid", 2, 3); /* element (i, j) is grid[i + 2 * j] */
    if (sales == NULL || grid == NULL) return 1;
    sales[0] = 120;
    sales[1] = 80;
    grid[1 + 2 * 2] = 7;

    evaluate("sales(0) + sales(1)");
    evaluate("tax(2, sales(0)) * (1 - discount)");
    evaluate("grid(1, 2)");
    evaluate("tax(3, 100)");
    evaluate("sales(4)");

    /* An assignment says what it changed: the array and the element. */
    if (Quill_substitution(&context, "sales(3) = sales(0) * 2", 0, &target, &i, &j) == QUILL_OK)
        printf("%s(%d) is now %.15g\n", target.name, (int)i, target.values[i]);

    /* Registered names belong to the host: no variable may take them. */
    printf("discount = 1 gives %d\n",
           (int)Quill_substitution(&context, "discount = 1", 0, NULL, NULL, NULL));
    printf("a constant named pi: %d\n", (int)Quill_setconst(&context, "pi", 3));
    Quill_term(&context);
    return 0;
}

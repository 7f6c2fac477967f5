/* load_library.c - a Windows host that finds the DLL by name when it runs,
   with LoadLibrary and GetProcAddress, as a program written for the Windows
   interface does. It needs quill.h for the records and the calling
   convention, and no import library. The DLL lies beside the program (or in
   a directory of PATH). */
#include <windows.h>
#include <stdio.h>

#include <quill.h>

/* quill64.dll exports the plain names; quill32.dll the stdcall names: an
   underscore, the name, "@" and the bytes of the arguments. */
#ifdef _WIN64
#define QUILL_DLL "quill64.dll"
#define EXPORT_NAME(name, bytes) #name
#else
#define QUILL_DLL "quill32.dll"
#define EXPORT_NAME(name, bytes) "_" #name "@" #bytes
#endif

typedef intptr_t (QUILL_CALL *init_function)(Quill_context *context);
typedef intptr_t (QUILL_CALL *evaluate_function)(Quill_context *context);
typedef void (QUILL_CALL *term_function)(Quill_context *context);
typedef intptr_t (QUILL_CALL *message_function)(intptr_t code, char *buffer, intptr_t buffer_size);

/* GetProcAddress gives every export the one type FARPROC. The cast through
   void (*)(void), which stands for any function, says that the program knows
   the export's real type; a direct cast warns under -Wextra. */
typedef void (*any_function)(void);
#define FIND(module, type, name, bytes) ((type)(any_function)GetProcAddress(module, EXPORT_NAME(name, bytes)))

int main(void) {
    static Quill_context context;
    static const char *const texts[] = {"2^10 + sqrt(16)", "1 / 0"};
    char message[256];
    size_t i;
    HMODULE quill = LoadLibraryA(QUILL_DLL);
    init_function init;
    evaluate_function evaluate;
    term_function term;
    message_function get_message;

    if (quill == NULL) {
        fprintf(stderr, "cannot load %s (error %lu)\n", QUILL_DLL, (unsigned long)GetLastError());
        return 1;
    }
    init = FIND(quill, init_function, Quill_init, 4);
    evaluate = FIND(quill, evaluate_function, Quill, 4);
    term = FIND(quill, term_function, Quill_term, 4);
    get_message = FIND(quill, message_function, Quill_get_message, 12);
    if (init == NULL || evaluate == NULL || term == NULL || get_message == NULL || init(&context) != 1) {
        fputs("the DLL lacks a function or cannot set up a context\n", stderr);
        FreeLibrary(quill);
        return 1;
    }
    for (i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        intptr_t code;
        context.expr_text = texts[i];
        code = evaluate(&context);
        if (code == QUILL_OK) {
            printf("%s = %.15g\n", texts[i], context.result);
        } else {
            get_message(code, message, sizeof message);
            printf("%s: error %d, %s\n", texts[i], (int)code, message);
        }
    }
    term(&context);
    FreeLibrary(quill);
    return 0;
}

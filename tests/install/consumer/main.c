/* Creates a context, prints the library's version and releases the context. */
#include <stdio.h>

#include <quill.h>

int main(void) {
    static Quill_context context;
    Quill_version version;

    if (Quill_init(&context) != 1) {
        fputs("Quill_init failed\n", stderr);
        return 1;
    }
    Quill_getversion(&version);
    printf("Quill %ld.%ld.%ld (%s)\n", (long)version.major, (long)version.minor, (long)version.revision,
           version.text);
    Quill_term(&context);
    return 0;
}

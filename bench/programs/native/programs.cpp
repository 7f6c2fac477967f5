// programs.cpp - the benchmark programs written in plain C++: the floor that
// the interpreters are measured against.
//
// Each function does the same work as the BASIC and Lua versions beside it
// and prints the same one-line result. Sizes are read through volatile
// variables so that the compiler cannot fold a whole program to a constant.

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Runs the one benchmark program named by the single command-line argument and prints its result
// as a long. Each program reads its size from a volatile global into a local once, then folds its
// work into a sum kept below 99991. main finds the name in the programs table; a wrong argument
// count or an unknown name prints the usage line and exits with 2. gosub_program shares the global
// s_of_gosub with inner and outer.
volatile long count_limit = 2000000;
volatile long matrix_size = 300;
volatile long sieve_size = 1000000;
volatile long sieve_root = 1000;
volatile long gosub_calls = 600000;
volatile long data_rounds = 40000;
volatile long branch_rows = 600;
volatile long search_limit = 40000;
volatile long sort_size = 1000;

long count_program() {
    const long limit = count_limit;
    long s = 0;
    for (long i = 1; i <= limit; ++i) s = (s + (i * 7) % 13 + i * 3) % 99991;
    return s;
}

long matrix_program() {
    const long n = matrix_size;
    // The matrix is stored column by column: element (i, j) sits at i + n * j, so with n = 300
    // element (2, 1) is index 302.
    std::vector<long> m(static_cast<size_t>(n * n));
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) m[static_cast<size_t>(i + n * j)] = (i * j + i + j) % 17;
    long s = 0;
    for (long k = 1; k <= 10; ++k)
        for (long i = 0; i < n; ++i)
            for (long j = 0; j < n; ++j) s = (s + m[static_cast<size_t>(i + n * j)] * k) % 99991;
    return s;
}

long sieve_program() {
    const long n = sieve_size;
    const long root = sieve_root;
    std::vector<char> flags(static_cast<size_t>(n), 0);
    long c = 0;
    for (long i = 2; i < n; ++i) {
        if (flags[static_cast<size_t>(i)] != 0) continue;
        ++c;
        // Only values up to root cross out multiples, from i * i on; this counts primes correctly
        // only while root * root is at least n, as 1000 * 1000 = 1000000 is.
        if (i <= root)
            for (long j = i * i; j < n; j += i) flags[static_cast<size_t>(j)] = 1;
    }
    return c;
}

long s_of_gosub = 0;

// noinline keeps the two calls real calls, as in the interpreted versions.
__attribute__((noinline)) void inner(long i) { s_of_gosub = (s_of_gosub + i % 7) % 99991; }

__attribute__((noinline)) void outer(long i) {
    inner(i);
    s_of_gosub = (s_of_gosub + 1) % 99991;
}

long gosub_program() {
    const long calls = gosub_calls;
    // The sum is global, so it must start from zero here rather than from an earlier run's total.
    s_of_gosub = 0;
    for (long i = 1; i <= calls; ++i) outer(i);
    return s_of_gosub;
}

long data_program() {
    static const long items[] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};
    const long rounds = data_rounds;
    long s = 0;
    for (long r = 1; r <= rounds; ++r) {
        // Each read through a volatile pointer must really happen, so the 20 loads are repeated
        // every round instead of being summed once.
        const volatile long* pointer = items;
        for (long k = 1; k <= 20; ++k) s = (s + *pointer++ * k) % 99991;
    }
    return s;
}

long branch_program() {
    const long rows = branch_rows;
    long s = 0;
    for (long i = 1; i <= rows; ++i) {
        for (long j = 1; j <= 1000; ++j) {
            if ((i + j) % 3 == 0) {
                s = s + j;
            } else {
                if (j % 2 == 0)
                    s = s + 1;
                else
                    s = s + 2;
            }
        }
        // Reducing once per row is enough: a row adds at most 500500 to a value below 99991, far
        // inside a long.
        s = s % 99991;
    }
    return s;
}

long search_program() {
    const long limit = search_limit;
    long s = 0;
    for (long i = 3; i <= limit; ++i) {
        long d = i;
        for (long j = 2; j <= i; ++j) {
            // d ends as the smallest divisor of i, or i itself when none is found up to its square
            // root: 15 gives 3, 13 gives 13.
            if (j * j > i) break;
            if (i % j == 0) {
                d = j;
                break;
            }
        }
        s = (s + d) % 99991;
    }
    return s;
}

long sort_program() {
    const long n = sort_size;
    std::vector<long> a(static_cast<size_t>(n));
    long x = 1;
    for (long i = 0; i < n; ++i) {
        // A linear congruential step gives values from 0 to 65520; the first is (7919 + 13) %
        // 65521 = 7932.
        x = (x * 7919 + 13) % 65521;
        a[static_cast<size_t>(i)] = x;
    }
    // Bubble sort: each pass carries the largest remaining value to the end, so pass i skips the
    // last i slots.
    for (long i = 0; i <= n - 2; ++i) {
        for (long j = 0; j <= n - 2 - i; ++j) {
            const auto k = static_cast<size_t>(j);
            if (a[k] > a[k + 1]) {
                const long t = a[k];
                a[k] = a[k + 1];
                a[k + 1] = t;
            }
        }
    }
    long s = 0;
    // Weighting by position makes the sum depend on the sorted order, not only on which values are
    // present.
    for (long i = 0; i < n; ++i) s = (s + a[static_cast<size_t>(i)] * (i + 1)) % 99991;
    return s;
}

// Does no work, so a run of it costs only starting the process and printing 0.
long startup_program() { return 0; }

struct Program {
    const char* name;
    long (*run)();
};

constexpr Program programs[] = {
    {"count", count_program}, {"matrix", matrix_program}, {"sieve", sieve_program},
    {"gosub", gosub_program}, {"data", data_program},   {"branch", branch_program},
    {"search", search_program}, {"sort", sort_program}, {"startup", startup_program},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        for (const Program& program : programs) {
            // The name must match exactly, letter case included.
            if (std::strcmp(argv[1], program.name) == 0) {
                std::printf("%ld\n", program.run());
                return 0;
            }
        }
    }
    std::fprintf(stderr, "usage: native_programs count|matrix|sieve|gosub|data|branch|search|sort|startup\n");
    return 2;
}

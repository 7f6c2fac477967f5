// platform_values.h - expressions whose values differ between the Linux and
// the Windows builds, because each calls its own platform's C library, and a
// few that agree. tests/library/platform_values_test.cpp checks the value of
// the platform it runs on (the Windows column under Wine); docs/windows.md
// shows the same table, which tests/docs/windows_guide_test.cpp compares
// with this one. The values are those of the 64-bit builds.
#pragma once

namespace quill_test {

struct PlatformValue {
    const char* expression;
    double linux_value;    // glibc
    double windows_value;  // MinGW-w64's library, and msvcrt.dll as Wine has it
};

inline constexpr PlatformValue platform_values[] = {
    // Trigonometry of large arguments (MinGW: the x87 fsin and fcos).
    {"sin(1e22)", -0.85220084976718879, 0.46261304076460175},
    {"cos(1e22)", 0.52321478539513899, -0.88656030506363692},
    {"sin(1e15)", 0.85827279317023586, 0.85827213247637335},
    {"sin(1e5)", 0.035748797972016508, 0.035748797972016383},
    // Powers with large exponents (MinGW's pow), and what is built on them.
    {"1.0001^100000", 22015.456048527954, 22015.456048481854},
    {"0.999^100000", 3.5385276883431275e-44, 3.5385276883462818e-44},
    {"10^-5", 1.0000000000000001e-05, 1.0000000000000006e-05},
    {"root(100, 0.01)", 9.9999999999999997e+199, 1.0000000000000005e+200},
    {"dfl(10, 20, 1.5)", 0.78905353748138729, 0.7890535374813874},
    // The last digit of functions that come from msvcrt.dll.
    {"tan(1e22)", -1.6287782256068988, -1.628778225606899},
    {"tanh(0.7)", 0.60436777711716361, 0.60436777711716339},
    {"sinh(170)", 3.3808969052425046e+73, 3.3808969052425052e+73},
    // The same everywhere.
    {"sin(1)", 0.8414709848078965, 0.8414709848078965},
    {"exp(1)", 2.7182818284590451, 2.7182818284590451},
    {"2^0.5", 1.4142135623730951, 1.4142135623730951},
    {"0.1 + 0.2", 0.30000000000000004, 0.30000000000000004},
    {"bessel1(1, 2)", 0.57672480775687329, 0.57672480775687329},
};

}  // namespace quill_test

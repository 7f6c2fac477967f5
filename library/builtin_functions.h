// builtin_functions.h - the bodies of the 50 built-in functions.
//
// Each body reads its arguments from the array it is given and returns one
// double. It reports a domain error by setting errno to EDOM and a range error
// with ERANGE; the evaluator turns those into result codes.
#pragma once

#include <cerrno>

#include "quill.h"
#include "result_codes.h"

namespace quill {

// Elementary functions of the C library.
double builtin_abs(const double* args);
double builtin_acos(const double* args);
double builtin_asin(const double* args);
double builtin_atan(const double* args);
double builtin_atan2(const double* args);
double builtin_cos(const double* args);
double builtin_cosh(const double* args);
double builtin_exp(const double* args);
double builtin_hypot(const double* args);
double builtin_ln(const double* args);
double builtin_log(const double* args);
double builtin_sin(const double* args);
double builtin_sinh(const double* args);
double builtin_sqrt(const double* args);
double builtin_tan(const double* args);
double builtin_tanh(const double* args);

// Rounding, parts and sign.
double builtin_ceil(const double* args);
double builtin_floor(const double* args);
double builtin_frac(const double* args);
double builtin_int(const double* args);
double builtin_max(const double* args);
double builtin_min(const double* args);
double builtin_sgn(const double* args);

// Angle conversions.
double builtin_deg(const double* args);
double builtin_grad(const double* args);
double builtin_radd(const double* args);
double builtin_radg(const double* args);

// Factorials, permutations, combinations, divisors and multiples.
double builtin_cmb(const double* args);
double builtin_fact(const double* args);
double builtin_gcm(const double* args);
double builtin_lcm(const double* args);
double builtin_perm(const double* args);

// Roots, logarithms to a base, gamma and the inverse hyperbolic functions.
double builtin_acosh(const double* args);
double builtin_asinh(const double* args);
double builtin_atanh(const double* args);
double builtin_gamma(const double* args);
double builtin_logxy(const double* args);
double builtin_root(const double* args);

// Bits, random numbers and Bessel functions.
double builtin_bessel1(const double* args);
double builtin_bessel2(const double* args);
double builtin_not(const double* args);
double builtin_rnd(const double* args);

// Tails of the normal, Student's t, chi-square and F distributions.
double builtin_dcl(const double* args);
double builtin_dcu(const double* args);
double builtin_dfl(const double* args);
double builtin_dfu(const double* args);
double builtin_dnl(const double* args);
double builtin_dnu(const double* args);
double builtin_dtl(const double* args);
double builtin_dtu(const double* args);

// Routines of one and of two arguments.
using Routine = double (*)(double);
using RoutineOfTwo = double (*)(double, double);

// The routine that is all there is to a built-in: for finite arguments the
// body fails exactly where the routine's result is not finite, and otherwise
// returns that result. Compiled texts call the routine itself and spare the
// body's errno protocol. Null for the other built-ins.
Routine routine_of(Quill_builtin_function body);
RoutineOfTwo routine_of_two(Quill_builtin_function body);

// A built-in called as an expression calls it: errno cleared, the body
// called, a domain error -9 and a range error -10. The reader and the
// compiled forms both call through here.
inline intptr_t call_builtin(Quill_builtin_function body, double* arguments, double& value) {
    errno = 0;
    value = body(arguments);
    if (errno == EDOM) return code::function_domain;
    if (errno == ERANGE) return code::overflow;
    return 0;
}

}  // namespace quill

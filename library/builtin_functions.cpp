// builtin_functions.cpp - the bodies of the built-in functions.
//
// Every body computes its formula in double precision in exactly the order and
// grouping written here: the grouping fixes the rounding, so the bodies' own
// arithmetic gives the same bits on every build. Bodies keep no state and
// allocate nothing.

#include "builtin_functions.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "builtin_constants.h"
#include "random.h"
#include "truncation.h"

#ifdef _WIN32
extern "C" double __cdecl _jn(int order, double x);
extern "C" double __cdecl _yn(int order, double x);
#endif

namespace quill {
namespace {

using constant::pi;
constexpr double two_pi = 6.283185307179586;

// A body that finds its arguments outside its domain says so and returns 0.
double domain_error() {
    errno = EDOM;
    return 0.0;
}

// Normalises what a C library routine reported. Not every failure reaches
// errno (pow(2, inf) is inf without ERANGE), and underflow does although it
// is no failure here: a result too small for a double is used as it comes.
double library_result(double value) {
    if (std::isnan(value)) {
        if (errno == 0) errno = EDOM;
    } else if (std::isinf(value)) {
        if (errno == 0) errno = ERANGE;
    } else if (errno == ERANGE) {
        errno = 0;
    }
    return value;
}

bool outside_factorial_range(int64_t n) { return n < 0 || n > 170; }

// 1 x 2 x ... x n in increasing order; 1 for n < 1. At most 170 steps: the
// callers refuse larger n first.
double factorial(int64_t n) {
    double product = 1.0;
    for (int64_t factor = 2; factor <= n; ++factor) product = product * static_cast<double>(factor);
    return product;
}

// Euclid's algorithm on the integer parts; gcd(p, 0) is p. Operands below
// 2^32 take fewer than 50 steps (the worst case is two Fibonacci numbers).
uint64_t greatest_common_divisor(uint64_t p, uint64_t q) {
    while (q != 0) {
        uint64_t remainder = p % q;
        p = q;
        q = remainder;
    }
    return p;
}

// Both arguments of gcm and lcm must lie in 0 < v <= 2^32 - 1. The test is
// made on the doubles, so a value between 0 and 1 passes and counts as 0.
bool divisor_arguments_valid(const double* args) {
    return args[0] > 0.0 && args[0] <= 4294967295.0 && args[1] > 0.0 && args[1] <= 4294967295.0;
}

// Stirling's series with the Bernoulli coefficients, after shifting the
// argument to at least 8 (at most 8 steps: the caller refuses x <= 0).
double log_gamma(double x) {
    double v = 1.0;
    while (x < 8.0) {
        v = v * x;
        x = x + 1.0;
    }
    double w = 1.0 / (x * x);
    double s = 0.006410256410256411 - w * 0.02955065359477124;
    s = s * w - 0.0019175269175269174;
    s = s * w + 0.0008417508417508418;
    s = s * w - 0.0005952380952380952;
    s = s * w + 0.0007936507936507937;
    s = s * w - 0.002777777777777778;
    s = s * w + 0.08333333333333333;
    s = s / x + 0.9189385332046728;
    return s - std::log(v) - x + (x - 0.5) * std::log(x);
}

// P(X <= x) of the standard normal distribution by its Taylor series, at most
// 99 steps.
double normal_lower_tail(double x) {
    double exponential = library_result(std::exp((x * x) * -0.5));
    // Beyond |x| of about 38.6 the density is 0 in double precision and the
    // series could not start: the tail is its limit there.
    if (exponential == 0.0) return x > 0.0 ? 1.0 : 0.0;
    double t = exponential * x / std::sqrt(two_pi);
    double s = t;
    double square = x * x;
    for (int k = 3; k <= 199; k += 2) {
        t = t * (square / k);
        if (s + t == s) return (s + t) + 0.5;
        s = s + t;
    }
    return x > 0.0 ? 1.0 : 0.0;
}

// P(T <= t) of Student's t distribution with n >= 1 degrees of freedom.
double t_lower_tail(int64_t n, double t) {
    double degrees = static_cast<double>(n);
    double c = degrees / (t * t + degrees);
    double u = std::sqrt(1.0 - c);
    if (t < 0.0) u = -u;
    double s = 0.0;
    for (int64_t i = 2 + n % 2; i <= n; i += 2) {
        s = s + u;
        u = u * ((static_cast<double>(i - 1) * c) / static_cast<double>(i));
    }
    if (n % 2 == 1) return (std::atan(t / std::sqrt(degrees)) + std::sqrt(c) * s) / pi + 0.5;
    return (s + 1.0) * 0.5;
}

// P(X >= x) of the chi-square distribution with n >= 1 degrees of freedom, x >= 0.
double chi_square_upper_tail(int64_t n, double x) {
    if (n % 2 == 0) {
        double t = library_result(std::exp(x * -0.5));
        double s = t;
        for (int64_t k = 2; k < n; k += 2) {
            t = t * (x / static_cast<double>(k));
            s = s + t;
        }
        return s;
    }
    double r = std::sqrt(x);
    if (n == 1) return 2.0 * (1.0 - normal_lower_tail(r));
    double t = library_result(std::exp(x * -0.5)) * r / std::sqrt(two_pi);
    double s = t;
    for (int64_t k = 3; k < n; k += 2) {
        t = t * (x / static_cast<double>(k));
        s = s + t;
    }
    return 2.0 * ((1.0 - normal_lower_tail(r)) + s);
}

// P(F >= f) of the F distribution with n1 and n2 >= 1 degrees of freedom.
double f_upper_tail(int64_t n1, int64_t n2, double f) {
    if (f <= 0.0) return 1.0;
    if (n1 % 2 == 1 && n2 % 2 == 0) return 1.0 - f_upper_tail(n2, n1, 1.0 / f);
    double d1 = static_cast<double>(n1);
    double d2 = static_cast<double>(n2);
    double x = 1.0 / ((d1 * f) / d2 + 1.0);
    double y = 1.0 - x;
    if (n1 % 2 == 0) {
        double t = library_result(std::pow(x, d2 * 0.5));
        double s = t;
        for (int64_t i = 2; i < n1; i += 2) {
            double step = static_cast<double>(i);
            t = t * (((d2 + step - 2.0) * y) / step);
            s = s + t;
        }
        return s;
    }
    double a = std::atan(std::sqrt(d2 / (d1 * f)));
    double t = std::sqrt(y * x);
    for (int64_t i = 3; i <= n1; i += 2) {
        double step = static_cast<double>(i);
        a = a + t;
        t = t * (((step - 1.0) * y) / step);
    }
    t = t * d1;
    for (int64_t i = 3; i <= n2; i += 2) {
        double step = static_cast<double>(i);
        a = a - t;
        t = t * (((d1 + step - 2.0) * x) / step);
    }
    return (a * 2.0) / pi;
}

// The routines that the simplest bodies are made of (see routine_of). A
// compiled text calls the very function that the body calls: a C library's
// sqrt, say, may round otherwise than the instruction that std::sqrt becomes.
constexpr Routine routine_abs = [](double x) { return std::fabs(x); };
constexpr Routine routine_acos = [](double x) { return std::acos(x); };
constexpr Routine routine_asin = [](double x) { return std::asin(x); };
constexpr Routine routine_atan = [](double x) { return std::atan(x); };
constexpr Routine routine_ceil = [](double x) { return std::ceil(x); };
constexpr Routine routine_cos = [](double x) { return std::cos(x); };
constexpr Routine routine_cosh = [](double x) { return std::cosh(x); };
constexpr Routine routine_exp = [](double x) { return std::exp(x); };
constexpr Routine routine_floor = [](double x) { return std::floor(x); };
constexpr Routine routine_ln = [](double x) { return std::log(x); };
constexpr Routine routine_log = [](double x) { return std::log10(x); };
constexpr Routine routine_sin = [](double x) { return std::sin(x); };
constexpr Routine routine_sinh = [](double x) { return std::sinh(x); };
constexpr Routine routine_sqrt = [](double x) { return std::sqrt(x); };
constexpr Routine routine_tan = [](double x) { return std::tan(x); };
constexpr Routine routine_tanh = [](double x) { return std::tanh(x); };
constexpr RoutineOfTwo routine_atan2 = [](double y, double x) { return std::atan2(y, x); };
constexpr RoutineOfTwo routine_hypot = [](double x, double y) { return std::hypot(x, y); };
constexpr RoutineOfTwo routine_max = [](double a, double b) { return a > b ? a : b; };
constexpr RoutineOfTwo routine_min = [](double a, double b) { return a < b ? a : b; };

}  // namespace

// ---- Elementary functions ---------------------------------------------------

double builtin_abs(const double* args) { return routine_abs(args[0]); }
double builtin_acos(const double* args) { return library_result(routine_acos(args[0])); }
double builtin_asin(const double* args) { return library_result(routine_asin(args[0])); }
double builtin_atan(const double* args) { return library_result(routine_atan(args[0])); }
double builtin_atan2(const double* args) { return library_result(routine_atan2(args[0], args[1])); }
double builtin_cos(const double* args) { return library_result(routine_cos(args[0])); }
double builtin_cosh(const double* args) { return library_result(routine_cosh(args[0])); }
double builtin_exp(const double* args) { return library_result(routine_exp(args[0])); }
double builtin_hypot(const double* args) { return library_result(routine_hypot(args[0], args[1])); }
double builtin_sin(const double* args) { return library_result(routine_sin(args[0])); }
double builtin_sinh(const double* args) { return library_result(routine_sinh(args[0])); }
double builtin_tan(const double* args) { return library_result(routine_tan(args[0])); }
double builtin_tanh(const double* args) { return library_result(routine_tanh(args[0])); }

double builtin_ln(const double* args) {
    if (args[0] <= 0.0) return domain_error();
    return routine_ln(args[0]);
}

double builtin_log(const double* args) {
    if (args[0] <= 0.0) return domain_error();
    return routine_log(args[0]);
}

double builtin_sqrt(const double* args) {
    if (args[0] < 0.0) return domain_error();
    return routine_sqrt(args[0]);
}

// ---- Rounding, parts and sign -----------------------------------------------

double builtin_ceil(const double* args) { return routine_ceil(args[0]); }
double builtin_floor(const double* args) { return routine_floor(args[0]); }

double builtin_int(const double* args) {
    double whole;
    std::modf(args[0], &whole);
    return whole;
}

double builtin_frac(const double* args) {
    double whole;
    return std::modf(args[0], &whole);
}

double builtin_max(const double* args) { return routine_max(args[0], args[1]); }
double builtin_min(const double* args) { return routine_min(args[0], args[1]); }

double builtin_sgn(const double* args) {
    if (args[0] > 0.0) return 1.0;
    if (args[0] < 0.0) return -1.0;
    return 0.0;
}

// ---- Angle conversions: multiply first, divide second -------------------------

double builtin_deg(const double* args) { return (args[0] * 180.0) / pi; }
double builtin_grad(const double* args) { return (args[0] * 200.0) / pi; }
double builtin_radd(const double* args) { return (args[0] * pi) / 180.0; }
double builtin_radg(const double* args) { return (args[0] * pi) / 200.0; }

// ---- Factorials, permutations, combinations, divisors and multiples -----------

double builtin_fact(const double* args) {
    int64_t n = truncate_to_int64(args[0]);
    if (outside_factorial_range(n)) return domain_error();
    return factorial(n);
}

double builtin_perm(const double* args) {
    int64_t n = truncate_to_int64(args[0]);
    int64_t r = truncate_to_int64(args[1]);
    if (outside_factorial_range(n)) return domain_error();
    // n - r outside 0..170, tested without forming n - r (r may be huge).
    if (r > n || r < n - 170) return domain_error();
    return factorial(n) / factorial(n - r);
}

double builtin_cmb(const double* args) {
    int64_t n = truncate_to_int64(args[0]);
    int64_t r = truncate_to_int64(args[1]);
    if (outside_factorial_range(n) || outside_factorial_range(r) || outside_factorial_range(n - r))
        return domain_error();
    return factorial(n) / (factorial(n - r) * factorial(r));
}

double builtin_gcm(const double* args) {
    if (!divisor_arguments_valid(args)) return domain_error();
    auto p = static_cast<uint64_t>(args[0]);
    auto q = static_cast<uint64_t>(args[1]);
    return static_cast<double>(greatest_common_divisor(p, q));
}

double builtin_lcm(const double* args) {
    if (!divisor_arguments_valid(args)) return domain_error();
    auto p = static_cast<uint64_t>(args[0]);
    auto q = static_cast<uint64_t>(args[1]);
    // Formed in doubles; with an argument below 1 this may be 0/0, which the
    // evaluator refuses as not finite.
    double g = static_cast<double>(greatest_common_divisor(p, q));
    return (static_cast<double>(q) * static_cast<double>(p)) / g;
}

// ---- Roots, logarithms to a base, gamma, inverse hyperbolic functions --------

double builtin_root(const double* args) {
    double a = args[0];
    double b = args[1];
    if (b == 0.0) return domain_error();
    if (a == 0.0 && b < 0.0) return domain_error();
    if (a < 0.0) {
        // An odd or fractional root of a negative number keeps its sign.
        if (std::fmod(b, 2.0) == 0.0) return domain_error();
        return -library_result(std::pow(std::fabs(a), 1.0 / b));
    }
    return library_result(std::pow(a, 1.0 / b));
}

double builtin_logxy(const double* args) {
    double a = args[0];
    double b = args[1];
    if (a <= 0.0 || b <= 0.0 || a == 1.0) return domain_error();
    double base_log = std::log(a);
    if (base_log == 0.0) return domain_error();
    return std::log(b) / base_log;
}

double builtin_gamma(const double* args) {
    if (args[0] <= 0.0) return domain_error();
    return library_result(std::exp(log_gamma(args[0])));
}

double builtin_asinh(const double* args) {
    double a = args[0];
    if (a > 0.0) return std::log(library_result(std::sqrt(a * a + 1.0)) + a);
    if (a < 0.0) return -std::log(library_result(std::sqrt(a * a + 1.0)) - a);
    return (1.0 - a * a / 6.0) * a;
}

double builtin_acosh(const double* args) {
    double a = args[0];
    if (a <= 0.0) return domain_error();
    // Below 1 the square root's operand is negative: a domain error.
    double root = library_result(std::sqrt(a * a - 1.0));
    if (std::isnan(root)) return domain_error();
    return library_result(std::log(root + a));
}

double builtin_atanh(const double* args) {
    double a = args[0];
    if (a <= -1.0 || a >= 1.0) return domain_error();
    if (a == 0.0) return (a * a / 3.0 + 1.0) * a;
    return 0.5 * std::log((a + 1.0) / (1.0 - a));
}

// ---- Caps on work that grows with an argument --------------------------------
//
// Nothing can interrupt a function call, not a host's stop button nor its time
// budget, so no body may run long whatever its arguments. The loops of the
// other bodies are bounded where they stand (the factorial, Euclid's
// algorithm, the gamma function's shift, the normal series), and the C
// library's routines take a bounded time for every argument, except the
// Bessel functions. Two counts are capped, each refused beyond its cap as a
// domain error (-9).

// The tail series run about n/2 steps: beyond ten million degrees of freedom
// a call would hang a run for seconds to days. Up to the cap the results are
// those of the series (a few milliseconds at the cap).
constexpr int64_t max_degrees_of_freedom = 10'000'000;

bool bad_degrees(int64_t n) { return n < 1 || n > max_degrees_of_freedom; }

// jn and yn walk a recurrence over the order, about 7 ns a step: an order
// near 2^31 would hold a run for about fifteen seconds. Up to the cap the
// results are the C library's, bit for bit (about 70 ms at the cap).
constexpr int64_t max_bessel_order = 10'000'000;

bool bad_bessel_order(int32_t order) {
    // Widened first: the magnitude of INT32_MIN does not fit in 32 bits.
    int64_t magnitude = order < 0 ? -static_cast<int64_t>(order) : order;
    return magnitude > max_bessel_order;
}

// ---- Bits, random numbers, Bessel functions ---------------------------------

double builtin_not(const double* args) {
    auto low_bits = static_cast<uint32_t>(truncate_to_int64(args[0]));
    return static_cast<double>(static_cast<uint32_t>(~low_bits));
}

// The generator's next value, 0..32767, scaled by the argument and nothing else.
double builtin_rnd(const double* args) { return static_cast<double>(next_random()) * args[0]; }

#ifdef _WIN32
// The Windows runtime spells the Bessel functions of integer order _jn and
// _yn (its header declares them only outside strict standard mode).
double jn(int order, double x) { return ::_jn(order, x); }
double yn(int order, double x) { return ::_yn(order, x); }
#endif

double builtin_bessel1(const double* args) {
    int32_t order = truncate_to_int32(args[0]);
    if (bad_bessel_order(order)) return domain_error();
    return library_result(jn(order, args[1]));
}

double builtin_bessel2(const double* args) {
    if (args[1] <= 0.0) return domain_error();
    int32_t order = truncate_to_int32(args[0]);
    if (bad_bessel_order(order)) return domain_error();
    return library_result(yn(order, args[1]));
}

// ---- Distributions ------------------------------------------------------------

double builtin_dnl(const double* args) { return normal_lower_tail(args[0]); }
double builtin_dnu(const double* args) { return 1.0 - normal_lower_tail(args[0]); }

double builtin_dtl(const double* args) {
    int64_t n = truncate_to_int64(args[0]);
    if (bad_degrees(n)) return domain_error();
    return t_lower_tail(n, args[1]);
}

double builtin_dtu(const double* args) {
    int64_t n = truncate_to_int64(args[0]);
    if (bad_degrees(n)) return domain_error();
    return 1.0 - t_lower_tail(n, args[1]);
}

double builtin_dcu(const double* args) {
    int64_t n = truncate_to_int64(args[0]);
    if (bad_degrees(n) || args[1] < 0.0) return domain_error();
    return chi_square_upper_tail(n, args[1]);
}

double builtin_dcl(const double* args) {
    int64_t n = truncate_to_int64(args[0]);
    if (bad_degrees(n) || args[1] < 0.0) return domain_error();
    return 1.0 - chi_square_upper_tail(n, args[1]);
}

double builtin_dfu(const double* args) {
    int64_t n1 = truncate_to_int64(args[0]);
    int64_t n2 = truncate_to_int64(args[1]);
    if (bad_degrees(n1) || bad_degrees(n2) || args[2] < 0.0) return domain_error();
    return f_upper_tail(n1, n2, args[2]);
}

double builtin_dfl(const double* args) {
    int64_t n1 = truncate_to_int64(args[0]);
    int64_t n2 = truncate_to_int64(args[1]);
    if (bad_degrees(n2) || bad_degrees(n1) || args[2] < 0.0) return domain_error();
    if (args[2] == 0.0) return 0.0;
    return f_upper_tail(n2, n1, 1.0 / args[2]);
}

// ---- The routines behind the simplest bodies -----------------------------------

namespace {

template <typename R>
struct BodyRoutine {
    Quill_builtin_function body;
    R routine;
};

template <typename R, size_t N>
R routine_in(const BodyRoutine<R> (&pairs)[N], Quill_builtin_function body) {
    for (const BodyRoutine<R>& pair : pairs)
        if (pair.body == body) return pair.routine;
    return nullptr;
}

}  // namespace

// Each of these bodies is its routine alone, with library_result, or with a
// domain test that the routine's own result shows (log and sqrt give -inf or
// NaN there).
Routine routine_of(Quill_builtin_function body) {
    static constexpr BodyRoutine<Routine> pairs[] = {
        {builtin_abs, routine_abs},     {builtin_acos, routine_acos}, {builtin_asin, routine_asin},
        {builtin_atan, routine_atan},   {builtin_ceil, routine_ceil}, {builtin_cos, routine_cos},
        {builtin_cosh, routine_cosh},   {builtin_exp, routine_exp},   {builtin_floor, routine_floor},
        {builtin_ln, routine_ln},       {builtin_log, routine_log},   {builtin_sin, routine_sin},
        {builtin_sinh, routine_sinh},   {builtin_sqrt, routine_sqrt}, {builtin_tan, routine_tan},
        {builtin_tanh, routine_tanh},
    };
    return routine_in(pairs, body);
}

RoutineOfTwo routine_of_two(Quill_builtin_function body) {
    static constexpr BodyRoutine<RoutineOfTwo> pairs[] = {
        {builtin_atan2, routine_atan2}, {builtin_hypot, routine_hypot},
        {builtin_max, routine_max},     {builtin_min, routine_min},
    };
    return routine_in(pairs, body);
}

}  // namespace quill

// rounding.h - the floating-point rounding mode, for forms that were
// computed once and must not outlive the mode they were computed under.
//
// A literal such as 0.1, or 1/3 performed while compiling, has the bits of
// the rounding mode in force at that moment. Compiled forms note whether
// anything they computed was rounded at all (most literals are whole numbers
// or halves, exact in every mode) and, if so, under which mode; they are used
// only under that mode, so a host that changes the mode gets what reading the
// text under its new mode gives.
#pragma once

#include <cfenv>

#if defined(__SSE2_MATH__)
#include <xmmintrin.h>
#endif

namespace quill {

// The mode that double arithmetic follows now. Where doubles are computed
// with SSE, the bits of its control register, read in one instruction
// (fesetround sets them too); elsewhere the C library's answer.
inline unsigned current_rounding() {
#if defined(__SSE2_MATH__)
    return _mm_getcsr() & 0x6000u;
#else
    return static_cast<unsigned>(std::fegetround());
#endif
}

// Tells whether anything computed while it lives was rounded, and leaves
// the caller's inexact flag as it found it. Only clears, tests and raises
// the flag: MinGW's fesetexceptflag also unmasks the exception, after which
// every rounded operation would trap.
class InexactWatch {
public:
    InexactWatch() : was_set_(std::fetestexcept(FE_INEXACT) != 0) { std::feclearexcept(FE_INEXACT); }
    InexactWatch(const InexactWatch&) = delete;
    InexactWatch& operator=(const InexactWatch&) = delete;
    ~InexactWatch() {
        if (was_set_) std::feraiseexcept(FE_INEXACT);  // masked, as a host leaves it: the flag only
        else std::feclearexcept(FE_INEXACT);
    }

    bool rounded() const { return std::fetestexcept(FE_INEXACT) != 0; }

private:
    bool was_set_;
};

}  // namespace quill

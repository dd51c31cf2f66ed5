/*
 * Keeps a fraction reduced by passing every result through Assign, which also approximates a value
 * whose terms leave 32 bits. Multiplication and division hand it 64-bit products; a denominator of
 * 0 marks an invalid value and runs through both.
 */
#include "obgui/Fraction.h"

#include <cmath>
#include <cstdlib>
#include <numeric>

Fraction::Fraction(int32_t nNumerator, int32_t nDenominator) : nNumerator_(0), nDenominator_(1) {
    Assign(nNumerator, nDenominator);
}

Fraction::Fraction(double fValue) : nNumerator_(0), nDenominator_(0) {
    if (!std::isfinite(fValue) || std::fabs(fValue) > 2147483647.0) return;
    // Continued fraction expansion, stopping before the denominator passes the limit.
    constexpr int64_t nMaxDen = 100000;
    // p1/q1 is the latest convergent, p0/q0 the one before. For 2.5 the first term 2 gives 2/1,
    // the rest 0.5 turns into x = 2, and that term gives (2*2+1)/(2*1+0) = 5/2.
    int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double x = fValue;
    for (int i = 0; i < 64; ++i) {
        // floor keeps the rest from 0 to below 1 for negative values too, so only the first term
        // can be negative: -0.75 gives -1, then 4, hence -3/4.
        const double a = std::floor(x);
        if (std::fabs(a) > 2147483647.0) break;
        const int64_t ai = static_cast<int64_t>(a);
        const int64_t p2 = ai * p1 + p0;
        const int64_t q2 = ai * q1 + q0;
        if (q2 > nMaxDen || std::llabs(p2) > 2147483647LL) break;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        const double frac = x - a;
        if (frac < 1e-12) break;
        x = 1.0 / frac;
    }
    if (q1 == 0) {
        Assign(static_cast<int64_t>(std::lround(fValue)), 1);
        return;
    }
    Assign(p1, q1);
}

double Fraction::GetValue() const { return nDenominator_ ? double(nNumerator_) / double(nDenominator_) : 0.0; }

void Fraction::Assign(int64_t n, int64_t d) {
    if (d == 0) {
        nNumerator_ = 0;
        nDenominator_ = 0;
        return;
    }
    if (d < 0) {
        n = -n;
        d = -d;
    }
    // gcd(0, d) is d, so zero becomes 0/1.
    const int64_t g = std::gcd(n, d);
    if (g > 1) {
        n /= g;
        d /= g;
    }
    // -2^31 counts as out of range too, so a stored numerator can change sign or become a
    // denominator and still fit.
    if (n > INT32_MAX || n < -INT32_MAX || d > INT32_MAX) {
        // The closest convergent of the continued fraction whose terms fit;
        // a value beyond the range is clamped to it.
        const bool bNegative = n < 0;
        int64_t a = bNegative ? -n : n, b = d;
        int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
        while (b != 0) {
            const int64_t k = a / b;
            const __int128 p2 = __int128(k) * p1 + p0;
            const __int128 q2 = __int128(k) * q1 + q0;
            if (p2 > INT32_MAX || q2 > INT32_MAX) break;
            p0 = p1;
            q0 = q1;
            p1 = static_cast<int64_t>(p2);
            q1 = static_cast<int64_t>(q2);
            const int64_t r = a % b;
            a = b;
            b = r;
        }
        // Not even the whole part fitted: 3000000000/1 is clamped to 2147483647/1.
        if (q1 == 0) {
            p1 = INT32_MAX;
            q1 = 1;
        }
        n = bNegative ? -p1 : p1;
        d = q1;
    }
    nNumerator_ = static_cast<int32_t>(n);
    nDenominator_ = static_cast<int32_t>(d);
}

Fraction& Fraction::operator*=(const Fraction& r) {
    if (!IsValid() || !r.IsValid()) {
        Assign(0, 0);
        return *this;
    }
    // Cross-reduce first so that the products stay small.
    const int64_t g1 = std::gcd(int64_t(nNumerator_), int64_t(r.nDenominator_));
    // For 3/4 * 2/9, g1 = 3 and g2 = 2 leave 1/2 * 1/3 = 1/6.
    const int64_t g2 = std::gcd(int64_t(r.nNumerator_), int64_t(nDenominator_));
    const int64_t n1 = g1 ? nNumerator_ / g1 : nNumerator_;
    const int64_t d2 = g1 ? r.nDenominator_ / g1 : r.nDenominator_;
    const int64_t n2 = g2 ? r.nNumerator_ / g2 : r.nNumerator_;
    const int64_t d1 = g2 ? nDenominator_ / g2 : nDenominator_;
    Assign(n1 * n2, d1 * d2);
    return *this;
}

Fraction& Fraction::operator/=(const Fraction& r) {
    if (!r.IsValid() || r.nNumerator_ == 0) {
        Assign(0, 0);
        return *this;
    }
    return *this *= Fraction(r.nDenominator_, r.nNumerator_);
}

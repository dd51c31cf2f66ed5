// A rational number of two 32-bit integers: the scale factors of map modes.
//
// The fraction is kept reduced with the sign in the numerator. A denominator
// of 0 makes it invalid (IsValid false); arithmetic with an invalid fraction
// gives an invalid one. A result whose reduced terms leave the 32-bit range is
// approximated: both terms are halved until they fit.
#pragma once

#include <cstdint>

class Fraction {
public:
    Fraction() : nNumerator_(0), nDenominator_(1) {}
    Fraction(int32_t nNumerator, int32_t nDenominator);
    // The closest fraction with a denominator of at most 100000; NaN and
    // values beyond the 32-bit range give an invalid fraction.
    explicit Fraction(double fValue);

    int32_t GetNumerator() const { return nNumerator_; }
    int32_t GetDenominator() const { return nDenominator_; }
    bool IsValid() const { return nDenominator_ != 0; }
    // 0.0 for an invalid fraction.
    double GetValue() const;
    explicit operator double() const { return GetValue(); }

    Fraction& operator*=(const Fraction& r);
    // Dividing by 0 gives an invalid fraction.
    Fraction& operator/=(const Fraction& r);
    friend Fraction operator*(Fraction a, const Fraction& b) { return a *= b; }
    friend Fraction operator/(Fraction a, const Fraction& b) { return a /= b; }

    // Invalid fractions are equal to each other only.
    friend bool operator==(const Fraction& a, const Fraction& b) {
        return a.nNumerator_ == b.nNumerator_ && a.nDenominator_ == b.nDenominator_;
    }
    friend bool operator!=(const Fraction& a, const Fraction& b) { return !(a == b); }

private:
    // Reduces n/d and fits it into 32 bits; d 0 makes the fraction invalid.
    void Assign(int64_t n, int64_t d);

    int32_t nNumerator_;
    int32_t nDenominator_;
};

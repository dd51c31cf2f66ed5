// Rounding: RUNDEN, AUFRUNDEN, ABRUNDEN and KÜRZEN to a number of decimal
// places, OBERGRENZE and UNTERGRENZE to a multiple of a step, GERADE and
// UNGERADE to an even or odd whole number; and the divisors GGT and KGV
// folded over their arguments.
//
// Rounding works on the magnitude and gives the sign back at the end. Before
// it cuts, it nudges the scaled magnitude w (the number times 10^digits, or
// divided by the step) by one unit in w's 14th significant digit, so that a
// value the binary double holds slightly below what was typed rounds as
// typed: RUNDEN(2,675;2) is 2,68. The nudge is taken from w itself, not from
// the unscaled number: from the number it would be 10^digits times too
// large when digits are negative (RUNDEN(1249,999999995;-2) would be 1300).
// A w of 10^13 or more keeps no fraction within 14 digits and is not nudged
// (the nudge would add whole units), and a w of 2^52 or more is whole
// already: the number stays as it is.
#include <cmath>
#include <cstdint>

#include "core/TxDocumentIterator.h"
#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncFamilies.h"
#include "formula/TxMatrix.h"

namespace {

void CeilingStep(TxFormulaInterpreter& in);
void FloorStep(TxFormulaInterpreter& in);
void Round(TxFormulaInterpreter& in);
void RoundUp(TxFormulaInterpreter& in);
void RoundDown(TxFormulaInterpreter& in);
void Even(TxFormulaInterpreter& in);
void Odd(TxFormulaInterpreter& in);
void Gcd(TxFormulaInterpreter& in);
void Lcm(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_CEILING, &CeilingStep},
    {TXOP_FLOOR, &FloorStep},
    {TXOP_ROUND, &Round},
    {TXOP_ROUNDUP, &RoundUp},
    {TXOP_ROUNDDOWN, &RoundDown},
    {TXOP_TRUNC, &RoundDown},
    {TXOP_EVEN, &Even},
    {TXOP_ODD, &Odd},
    {TXOP_GCD, &Gcd},
    {TXOP_LCM, &Lcm},
};

// The nudge is one unit in the 14th significant digit: 10^(e - 13) for a w
// of decimal exponent e.
constexpr double kNudgeDigits = 13;
constexpr double kZeroNudge = 1e-13;
// From here on w has no fraction within 14 digits.
constexpr double kNoNudgeFrom = 1e13;
// From here on every double is a whole number.
constexpr double kWholeFrom = 4503599627370496.0;  // 2^52
// Beyond these powers of ten a double has no digit left to round.
constexpr double kMaxDigits = 308;

enum class TxRounding { kHalfAway, kAway, kTowardZero };

// One unit in the 14th significant digit of w >= 0; 0 where w needs none.
double Nudge(double w) {
    if (w == 0) return kZeroNudge;
    if (w >= kNoNudgeFrom) return 0.0;
    double e = std::floor(std::log10(w)) - kNudgeDigits;
    // A nudge below the normal doubles would only underflow; such a w has
    // no digit the nudge could move.
    if (e < -kMaxDigits) return 0.0;
    return std::pow(10.0, e);
}

// w rounded to a whole number after the nudge.
double RoundScaled(double w, TxRounding how) {
    if (w >= kWholeFrom) return w;
    double eps = Nudge(w);
    switch (how) {
    case TxRounding::kHalfAway:
        return std::floor(w + 0.5 + eps);
    case TxRounding::kAway:
        return std::ceil(w - eps);
    case TxRounding::kTowardZero:
        return std::floor(w + eps);
    }
    return w;
}

// The sign of the number back on the rounded magnitude; never -0.
double WithSign(double r, bool negative) { return negative && r != 0 ? -r : r + 0.0; }

// x [; digits]: the digits are themselves rounded (1,6 means 2) and may be
// negative (-2 rounds to hundreds). The power of ten is a whole number on
// the side it divides or multiplies by, so that 1234,5 to -2 digits is
// exactly 1200.
void RoundDecimal(TxFormulaInterpreter& in, TxRounding how) {
    uint8_t count = in.PopCount();
    if (count != 1 && count != 2) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double digits = count == 2 ? std::floor(in.PopNumber() + 0.5) : 0.0;
    double x = in.PopNumber();
    if (in.HasError()) return;
    bool negative = x < 0;
    double v = std::fabs(x);
    double r;
    if (digits > kMaxDigits) {
        r = v;
    } else if (digits < -kMaxDigits) {
        if (how == TxRounding::kAway && v != 0) {
            in.SetError(TXERR_MATH_OVERFLOW);
            return;
        }
        r = 0.0;
    } else if (digits >= 0) {
        // Tested before multiplying: v * f may overflow.
        double f = std::pow(10.0, digits);
        r = v >= kWholeFrom / f ? v : RoundScaled(v * f, how) / f;
    } else {
        double g = std::pow(10.0, -digits);
        r = RoundScaled(v / g, how) * g;
    }
    in.PushDouble(WithSign(r, negative));
}

void Round(TxFormulaInterpreter& in) { RoundDecimal(in, TxRounding::kHalfAway); }
void RoundUp(TxFormulaInterpreter& in) { RoundDecimal(in, TxRounding::kAway); }
void RoundDown(TxFormulaInterpreter& in) { RoundDecimal(in, TxRounding::kTowardZero); }

// x; step: the number and the step have one sign (else 502); the result is
// the multiple of the step beyond x (away from zero) or before it (toward
// zero). A step of 0 divides by zero: 503.
void RoundToStep(TxFormulaInterpreter& in, TxRounding how) {
    if (in.PopCount() != 2) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double step = in.PopNumber();
    double x = in.PopNumber();
    if (in.HasError()) return;
    // Signs compared, not multiplied: 1E300 * 1E300 must not overflow.
    if ((x < 0 && step > 0) || (x > 0 && step < 0)) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    if (step == 0) {
        in.SetError(TXERR_FLOATINGPOINT);
        return;
    }
    bool negative = x < 0 || (x == 0 && step < 0);
    double v = std::fabs(x);
    double s = std::fabs(step);
    double r = s * RoundScaled(v / s, how);
    in.PushDouble(WithSign(r, negative));
}

void CeilingStep(TxFormulaInterpreter& in) { RoundToStep(in, TxRounding::kAway); }
void FloorStep(TxFormulaInterpreter& in) { RoundToStep(in, TxRounding::kTowardZero); }

// The even whole number at or beyond x, away from zero: 3 gives 4, -1
// gives -2, 2 stays 2.
void Even(TxFormulaInterpreter& in) {
    double x = in.PopNumber();
    if (in.HasError()) return;
    double r = 2.0 * RoundScaled(0.5 * std::fabs(x), TxRounding::kAway);
    in.PushDouble(WithSign(r, x < 0));
}

// The odd whole number at or beyond x, away from zero: 0 and 1 give 1, 2
// gives 3, -2 gives -3.
void Odd(TxFormulaInterpreter& in) {
    double x = in.PopNumber();
    if (in.HasError()) return;
    double r = 2.0 * RoundScaled(0.5 * (std::fabs(x) + 1.0), TxRounding::kAway) - 1.0;
    in.PushDouble(WithSign(r, x < 0));
}

// The greatest common divisor of two magnitudes by Euclid's remainders,
// taken on doubles, so that 1,5 and 0,5 give 0,5.
double CommonDivisor(double a, double b) {
    for (;;) {
        double m = std::fmod(b, a);
        if (!(m > 0)) return a;
        b = a;
        a = m;
    }
}

// The fold of GGT and KGV. Each value counts with its magnitude; every
// negative one flips the sign of the result, so GGT(-12;18) is -6 and
// GGT(-12;-18) is 6. A zero is error 502; a multiple beyond the doubles is
// the overflow 503 (and stops the fold, whose remainders would never end on
// an infinity).
class TxDivisorFold {
public:
    explicit TxDivisorFold(bool multiple) : multiple_(multiple) {}

    void Add(TxFormulaInterpreter& in, double y) {
        if (in.HasError()) return;
        if (y < 0) {
            negative_ = !negative_;
            y = -y;
        }
        if (y == 0) {
            in.SetError(TXERR_BADVALUE);
            return;
        }
        if (!started_) {
            value_ = y;
            started_ = true;
            return;
        }
        double g = CommonDivisor(value_, y);
        if (!multiple_) {
            value_ = g;
            return;
        }
        double c = (value_ / g) * y;
        if (!std::isfinite(c)) {
            in.SetError(TXERR_FLOATINGPOINT);
            return;
        }
        value_ = c;
    }

    double Result() const { return negative_ ? -value_ : value_; }

private:
    bool multiple_;
    bool started_ = false;
    bool negative_ = false;
    double value_ = 0.0;
};

// The arguments, the last one first: a number, a text or a single reference
// is taken as a number (an empty cell is 504, a text that is no number 502);
// a range gives its numbers, stopping at a cell with an error code (whose
// code is set), and a range without numbers is 502; a matrix gives its
// elements, and one that holds a text is 502. Any other kind is 504.
void FoldDivisors(TxFormulaInterpreter& in, bool multiple) {
    uint8_t count = in.PopCount();
    TxDivisorFold fold(multiple);
    for (uint16_t i = 0; i < count && !in.HasError(); ++i) {
        switch (in.GetTopType()) {
        case TXSTACK_NUMBER:
        case TXSTACK_STRING:
        case TXSTACK_SINGLEREF: {
            double y = in.PopNumber();
            fold.Add(in, y);
            break;
        }
        case TXSTACK_DOUBLEREF: {
            uint16_t c1, r1, t1, c2, r2, t2;
            in.PopDoubleRef(c1, r1, t1, c2, r2, t2);
            TxValueIterator it(in.GetDocument(), c1, r1, t1, c2, r2, t2, in.GetSubTotal());
            double v;
            uint16_t error;
            bool more = it.GetFirst(v, error);
            if (!more) {
                in.SetError(TXERR_BADVALUE);
                break;
            }
            // A cell with an error code ends the fold with that code (its
            // value, 0, would be the zero of 502).
            for (; more && !in.HasError(); more = it.GetNext(v, error)) {
                if (error != 0) {
                    in.SetError(error);
                    break;
                }
                fold.Add(in, v);
            }
            break;
        }
        case TXSTACK_MATRIX: {
            const TxMatrix* m = in.PopMatrix();
            if (!m) break;
            uint32_t n = m->GetCount();
            bool text = false;
            for (uint32_t k = 0; k < n && !text; ++k) text = m->IsStringAt(k);
            if (n == 0 || text) {
                in.SetError(TXERR_BADVALUE);
                break;
            }
            for (uint32_t k = 0; k < n && !in.HasError(); ++k) fold.Add(in, m->GetValueAt(k));
            break;
        }
        default:
            in.SetError(TXERR_BADARG);
            return;
        }
    }
    if (in.HasError()) return;
    if (count == 0) {
        in.PushError(TXERR_BADARG);
        return;
    }
    in.PushDouble(fold.Result());
}

void Gcd(TxFormulaInterpreter& in) { FoldDivisors(in, false); }
void Lcm(TxFormulaInterpreter& in) { FoldDivisors(in, true); }

}  // namespace

void TxRegisterFunctionsRounding(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }

// Elementary mathematics: angle conversion, the circular and hyperbolic
// functions with their inverses, EXP, LN, LOG10, LOG, WURZEL, VORZEICHEN,
// ABS and GANZZAHL.
//
// Each handler pops its arguments as numbers and pushes one number; none
// sets a format type. Arguments outside a function's domain are tested
// before the computation and give 502 where the function's definition has a
// hole (LN(0), WURZEL(-1), the inverse hyperbolic functions, LOG). What the
// math library would report is tested here as well, so that no infinity and
// no NaN reaches a cell whatever the library does: a domain error (ARCSIN(2),
// ARCTAN2(0;0)) is error 1, a pole of the tangent is error 2, an overflow
// (EXP(1000)) error 3. The cotangents at a zero of the tangent divide by
// zero: 503, the floating-point fault it always was.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncFamilies.h"

namespace {

void Degrees(TxFormulaInterpreter& in);
void Radians(TxFormulaInterpreter& in);
void Sin(TxFormulaInterpreter& in);
void Cos(TxFormulaInterpreter& in);
void Tan(TxFormulaInterpreter& in);
void Cot(TxFormulaInterpreter& in);
void ArcSin(TxFormulaInterpreter& in);
void ArcCos(TxFormulaInterpreter& in);
void ArcTan(TxFormulaInterpreter& in);
void ArcCot(TxFormulaInterpreter& in);
void SinHyp(TxFormulaInterpreter& in);
void CosHyp(TxFormulaInterpreter& in);
void TanHyp(TxFormulaInterpreter& in);
void CotHyp(TxFormulaInterpreter& in);
void ArcSinHyp(TxFormulaInterpreter& in);
void ArcCosHyp(TxFormulaInterpreter& in);
void ArcTanHyp(TxFormulaInterpreter& in);
void ArcCotHyp(TxFormulaInterpreter& in);
void Exp(TxFormulaInterpreter& in);
void Ln(TxFormulaInterpreter& in);
void Sqrt(TxFormulaInterpreter& in);
void Sign(TxFormulaInterpreter& in);
void Abs(TxFormulaInterpreter& in);
void Int(TxFormulaInterpreter& in);
void Log10(TxFormulaInterpreter& in);
void ArcTan2(TxFormulaInterpreter& in);
void Log(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_DEGREES, &Degrees}, {TXOP_RADIANS, &Radians}, {TXOP_SIN, &Sin},         {TXOP_COS, &Cos},
    {TXOP_TAN, &Tan},         {TXOP_COT, &Cot},         {TXOP_ASIN, &ArcSin},     {TXOP_ACOS, &ArcCos},
    {TXOP_ATAN, &ArcTan},     {TXOP_ACOT, &ArcCot},     {TXOP_SINH, &SinHyp},     {TXOP_COSH, &CosHyp},
    {TXOP_TANH, &TanHyp},     {TXOP_COTH, &CotHyp},     {TXOP_ASINH, &ArcSinHyp}, {TXOP_ACOSH, &ArcCosHyp},
    {TXOP_ATANH, &ArcTanHyp}, {TXOP_ACOTH, &ArcCotHyp}, {TXOP_EXP, &Exp},         {TXOP_LN, &Ln},
    {TXOP_SQRT, &Sqrt},       {TXOP_SIGN, &Sign},       {TXOP_ABS, &Abs},         {TXOP_INT, &Int},
    {TXOP_LOG10, &Log10},     {TXOP_ATAN2, &ArcTan2},   {TXOP_LOG, &Log},
};

// 1/pi and pi/180 as the program has always written them: degrees are
// x * (1/pi) * 180, radians x * (pi/180).
constexpr double kInvPi = 0.3183098861837907;
constexpr double kPiBy180 = 0.017453292519943295;
constexpr double kHalfPi = 1.5707963267948966;
// pi/2 to the precision of long double, to find the double nearest to a
// multiple of it.
constexpr long double kHalfPiLong = 1.57079632679489661923132169163975144L;
// Beyond this many quarter turns a double no longer tells one multiple of
// pi/2 from the next well enough to speak of a pole.
constexpr long double kMaxPoleMultiple = 1099511627776.0L;  // 2^40

// Pops the one argument; false when that set an error.
bool PopArgument(TxFormulaInterpreter& in, double& x) {
    x = in.PopNumber();
    return !in.HasError();
}

// Pushes a result of the math library; an overflow (an infinity) is error 3
// and a value that is no number error 1, whatever errno says.
void PushResult(TxFormulaInterpreter& in, double r) {
    if (std::isnan(r)) {
        in.SetError(TXERR_MATH_DOMAIN);
        return;
    }
    if (std::isinf(r)) {
        in.SetError(TXERR_MATH_OVERFLOW);
        return;
    }
    in.PushDouble(r);
}

// Whether x is the double nearest to k * pi/2 for a k that is odd (odd
// true) or even (odd false), k not 0: the tangent or the cotangent has its
// pole there, and the library answers a meaningless 1.6E16 or so.
bool AtMultipleOfHalfPi(double x, bool odd) {
    long double k = std::nearbyint(static_cast<long double>(x) / kHalfPiLong);
    if (k == 0 || std::fabs(k) > kMaxPoleMultiple) return false;
    bool kOdd = std::fmod(k, 2.0L) != 0;
    if (kOdd != odd) return false;
    long double distance = std::fabs(static_cast<long double>(x) - k * kHalfPiLong);
    double ulp = std::nextafter(std::fabs(x), DBL_MAX) - std::fabs(x);
    return distance <= 0.5L * ulp;
}

void Degrees(TxFormulaInterpreter& in) {
    double x;
    if (PopArgument(in, x)) PushResult(in, double(static_cast<long double>(x) * kInvPi * 180.0L));
}

void Radians(TxFormulaInterpreter& in) {
    double x;
    if (PopArgument(in, x)) PushResult(in, double(static_cast<long double>(x) * kPiBy180));
}

void Sin(TxFormulaInterpreter& in) {
    double x;
    if (PopArgument(in, x)) PushResult(in, std::sin(x));
}

void Cos(TxFormulaInterpreter& in) {
    double x;
    if (PopArgument(in, x)) PushResult(in, std::cos(x));
}

void Tan(TxFormulaInterpreter& in) {
    double x;
    if (!PopArgument(in, x)) return;
    if (AtMultipleOfHalfPi(x, true)) {
        in.SetError(TXERR_MATH_SINGULARITY);
        return;
    }
    PushResult(in, std::tan(x));
}

// 1 / tangent: at 0 and at the multiples of pi the tangent is 0 (or the
// library's tiny rest of it), and the division is the fault 503.
void Cot(TxFormulaInterpreter& in) {
    double x;
    if (!PopArgument(in, x)) return;
    if (x == 0 || AtMultipleOfHalfPi(x, false)) {
        in.SetError(TXERR_FLOATINGPOINT);
        return;
    }
    PushResult(in, 1.0 / std::tan(x));
}

void ArcSin(TxFormulaInterpreter& in) {
    double x;
    if (!PopArgument(in, x)) return;
    if (!(std::fabs(x) <= 1.0)) {
        in.SetError(TXERR_MATH_DOMAIN);
        return;
    }
    PushResult(in, std::asin(x));
}

void ArcCos(TxFormulaInterpreter& in) {
    double x;
    if (!PopArgument(in, x)) return;
    if (!(std::fabs(x) <= 1.0)) {
        in.SetError(TXERR_MATH_DOMAIN);
        return;
    }
    PushResult(in, std::acos(x));
}

void ArcTan(TxFormulaInterpreter& in) {
    double x;
    if (PopArgument(in, x)) PushResult(in, std::atan(x));
}

void ArcCot(TxFormulaInterpreter& in) {
    double x;
    if (PopArgument(in, x)) PushResult(in, kHalfPi - std::atan(x));
}

void SinHyp(TxFormulaInterpreter& in) {
    double x;
    if (PopArgument(in, x)) PushResult(in, std::sinh(x));
}

void CosHyp(TxFormulaInterpreter& in) {
    double x;
    if (PopArgument(in, x)) PushResult(in, std::cosh(x));
}

void TanHyp(TxFormulaInterpreter& in) {
    double x;
    if (PopArgument(in, x)) PushResult(in, std::tanh(x));
}

// 1 / tanh: at 0 the division is the fault 503.
void CotHyp(TxFormulaInterpreter& in) {
    double x;
    if (!PopArgument(in, x)) return;
    if (x == 0) {
        in.SetError(TXERR_FLOATINGPOINT);
        return;
    }
    PushResult(in, 1.0 / std::tanh(x));
}

// The inverse hyperbolic functions are ln(sqrt(x*x + 1) + x),
// ln(sqrt(x*x - 1) + x), 0.5 * ln((1 + x) / (1 - x)) and
// 0.5 * ln((x + 1) / (x - 1)); the library's own functions compute the same
// without the cancellation of those forms (ln(sqrt(x*x + 1) + x) is
// ln(0) = -inf for x = -1E10) and without the overflow of x*x.
void ArcSinHyp(TxFormulaInterpreter& in) {
    double x;
    if (PopArgument(in, x)) PushResult(in, std::asinh(x));
}

void ArcCosHyp(TxFormulaInterpreter& in) {
    double x;
    if (!PopArgument(in, x)) return;
    if (!(x >= 1.0)) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    PushResult(in, std::acosh(x));
}

void ArcTanHyp(TxFormulaInterpreter& in) {
    double x;
    if (!PopArgument(in, x)) return;
    if (!(std::fabs(x) < 1.0)) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    PushResult(in, std::atanh(x));
}

void ArcCotHyp(TxFormulaInterpreter& in) {
    double x;
    if (!PopArgument(in, x)) return;
    if (!(std::fabs(x) > 1.0)) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    PushResult(in, std::atanh(1.0 / x));
}

// A result below the smallest double is 0, not the library's underflow
// (EXP(-1000) is 0); above the largest it is the overflow, error 3.
void Exp(TxFormulaInterpreter& in) {
    double x;
    if (!PopArgument(in, x)) return;
    int saved = errno;
    double r = std::exp(x);
    // The library reports a result of 0 or below the normal range as an
    // underflow (ERANGE).
    if (std::isfinite(r)) errno = saved;
    PushResult(in, r);
}

void Ln(TxFormulaInterpreter& in) {
    double x;
    if (!PopArgument(in, x)) return;
    if (!(x > 0)) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    PushResult(in, std::log(x));
}

void Sqrt(TxFormulaInterpreter& in) {
    double x;
    if (!PopArgument(in, x)) return;
    if (!(x >= 0)) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    // The square root of -0 is 0, not -0.
    PushResult(in, x == 0 ? 0.0 : std::sqrt(x));
}

// -0 has the sign 0.
void Sign(TxFormulaInterpreter& in) {
    double x;
    if (PopArgument(in, x)) in.PushDouble(x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0));
}

void Abs(TxFormulaInterpreter& in) {
    double x;
    if (PopArgument(in, x)) in.PushDouble(std::fabs(x));
}

// The largest whole number not above x: -2.5 gives -3.
void Int(TxFormulaInterpreter& in) {
    double x;
    if (PopArgument(in, x)) in.PushDouble(std::floor(x) + 0.0);
}

void Log10(TxFormulaInterpreter& in) {
    double x;
    if (!PopArgument(in, x)) return;
    if (!(x > 0)) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    PushResult(in, std::log10(x));
}

// ARCTAN2(x; y): the angle of the point (x, y), the library's atan2(y, x).
// The point (0, 0) has no angle: the domain error 1.
void ArcTan2(TxFormulaInterpreter& in) {
    if (in.PopCount() != 2) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double y = in.PopNumber();
    double x = in.PopNumber();
    if (in.HasError()) return;
    if (x == 0 && y == 0) {
        in.SetError(TXERR_MATH_DOMAIN);
        return;
    }
    PushResult(in, std::atan2(y, x));
}

// LOG(x; base) = ln(x) / ln(base) for x > 0, base > 0 and base not 1.
void Log(TxFormulaInterpreter& in) {
    if (in.PopCount() != 2) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double base = in.PopNumber();
    double x = in.PopNumber();
    if (in.HasError()) return;
    if (!(x > 0 && base > 0 && base != 1)) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    PushResult(in, std::log(x) / std::log(base));
}

}  // namespace

void TxRegisterFunctionsMath(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }

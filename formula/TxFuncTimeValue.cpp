// Time value of money: BW, ZW, RMZ, ZZR, ZINS, ZINSZ, KAPZ, KUMZINSZ,
// KUMKAPITAL, EFFEKTIV, NOMINAL, and the compound growth functions RATE and
// CTERM.
//
// Cash flows carry their direction: amounts received are positive, amounts
// paid negative, so the present value of positive payments is negative. The
// payment type t > 0 means payments at the start of each period, t <= 0 at
// the end; only ZINS takes every t other than 0 as 1. Currency results are
// marked with format type 8, rates with 128.
//
// The powers q^n of q = 1 + r are formed as exp(n ln(1 + r)) and q^n - 1 as
// expm1(n ln(1 + r)), which keep their precision for small rates where
// 1 + r itself would round. A zero divisor or an invalid logarithm that the
// arguments make (r = -1, a payment of 0 in ZZR) is left to the
// interpreter's checks: error 503, or the math library's kind.
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncFamilies.h"
#include "formula/TxFuncNumberArgs.h"

namespace {

void PresentValueFunc(TxFormulaInterpreter& in);
void FutureValueFunc(TxFormulaInterpreter& in);
void PaymentFunc(TxFormulaInterpreter& in);
void Periods(TxFormulaInterpreter& in);
void Rate(TxFormulaInterpreter& in);
void InterestPart(TxFormulaInterpreter& in);
void PrincipalPart(TxFormulaInterpreter& in);
void CumInterest(TxFormulaInterpreter& in);
void CumPrincipal(TxFormulaInterpreter& in);
void Effective(TxFormulaInterpreter& in);
void Nominal(TxFormulaInterpreter& in);
void GrowthRate(TxFormulaInterpreter& in);
void GrowthPeriods(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_PV, &PresentValueFunc}, {TXOP_FV, &FutureValueFunc},  {TXOP_PMT, &PaymentFunc},
    {TXOP_NPER, &Periods},        {TXOP_RATEANNUITY, &Rate},    {TXOP_IPMT, &InterestPart},
    {TXOP_PPMT, &PrincipalPart},  {TXOP_CUMIPMT, &CumInterest}, {TXOP_CUMPRINC, &CumPrincipal},
    {TXOP_EFFECT, &Effective},    {TXOP_NOMINAL, &Nominal},     {TXOP_RATE, &GrowthRate},
    {TXOP_CTERM, &GrowthPeriods},
};

// ZINS: at most 20 Newton steps, done when a step is at most 1E-7.
constexpr int kRateIterations = 20;
constexpr double kRateTolerance = 1e-7;

// (1 + r)^n. Below r = -1 the logarithm has no value: the plain power then,
// which is defined for a whole n and the math library's error otherwise.
double QPow(double r, double n) { return 1 + r > 0 ? std::exp(n * std::log1p(r)) : std::pow(1 + r, n); }
// (1 + r)^n - 1.
double QPowM1(double r, double n) { return 1 + r > 0 ? std::expm1(n * std::log1p(r)) : std::pow(1 + r, n) - 1; }

double PresentValue(double r, double n, double pmt, double fv, double t) {
    if (r == 0) return -(pmt * n + fv);
    double qn = QPow(r, -n);
    double annuity = -QPowM1(r, -n) / r;  // (1 - q^-n) / r
    if (t > 0) annuity *= 1 + r;
    return -(pmt * annuity + fv * qn);
}

double FutureValue(double r, double n, double pmt, double pv, double t) {
    if (r == 0) return -(pv + n * pmt);
    double f = t > 0 ? 1 + r : 1.0;
    return -(pmt * QPowM1(r, n) / r * f + pv * QPow(r, n));
}

double Payment(double r, double n, double pv, double fv, double t) {
    if (r == 0) return -(pv + fv) / n;
    // pv / (1 - 1/q^n) + fv / (q^n - 1)
    double p = r * (pv / -QPowM1(r, -n) + fv / QPowM1(r, n));
    if (t > 0) p /= 1 + r;
    return -p;
}

// The optional arguments keep the defaults they have in arg (0) when the
// call leaves them out.

// BW(r; n; pmt [; fv [; t]]).
void PresentValueFunc(TxFormulaInterpreter& in) {
    double a[5] = {0, 0, 0, 0, 0};
    if (!TxPopNumberList(in, 3, 5, a)) return;
    in.PushDouble(PresentValue(a[0], a[1], a[2], a[3], a[4]));
    in.SetFormatType(TXFMT_CURRENCY);
}

// ZW(r; n; pmt [; pv [; t]]).
void FutureValueFunc(TxFormulaInterpreter& in) {
    double a[5] = {0, 0, 0, 0, 0};
    if (!TxPopNumberList(in, 3, 5, a)) return;
    in.PushDouble(FutureValue(a[0], a[1], a[2], a[3], a[4]));
    in.SetFormatType(TXFMT_CURRENCY);
}

// RMZ(r; n; pv [; fv [; t]]).
void PaymentFunc(TxFormulaInterpreter& in) {
    double a[5] = {0, 0, 0, 0, 0};
    if (!TxPopNumberList(in, 3, 5, a)) return;
    in.PushDouble(Payment(a[0], a[1], a[2], a[3], a[4]));
    in.SetFormatType(TXFMT_CURRENCY);
}

// ZZR(r; pmt; pv [; fv [; t]]): the number of periods; no format type.
void Periods(TxFormulaInterpreter& in) {
    double a[5] = {0, 0, 0, 0, 0};
    uint8_t count = TxPopNumberList(in, 3, 5, a);
    if (!count) return;
    double r = a[0], pmt = a[1], pv = a[2], fv = a[3], t = a[4];
    double n;
    if (r == 0)
        n = -(pv + fv) / pmt;
    else if (count == 3)
        n = -std::log(r * pv / pmt + 1) / std::log1p(r);
    else if (count == 4 || t <= 0)
        n = std::log((pmt - fv * r) / (pmt + pv * r)) / std::log1p(r);
    else {
        double b = (1 + r) * pmt;
        n = std::log((b - r * fv) / (r * pv + b)) / std::log1p(r);
    }
    in.PushDouble(n);
}

// Where Newton's steps fail, the rate is searched in an interval: the
// balance pv q + pmt (1 + r t) (q - 1) / r + fv (q = (1 + r)^n) is taken at
// rates from -99.9 % to 10000 %; between the two neighbouring rates nearest
// the guess where it changes its sign the rate is halved out. False when
// the balance changes its sign nowhere. The floating-point state is left as
// it was (the powers of large rates overflow on the way).
bool BracketedRate(double n, double pmt, double pv, double fv, double t, double guess, double& rate) {
    static constexpr double kRates[] = {-0.999, -0.99, -0.9, -0.5, -0.2, -0.1, -0.05, -0.02, -0.01, -1e-3, -1e-4,
                                        -1e-6, 0,      1e-6,  1e-4, 1e-3, 0.01, 0.02,  0.05,  0.1,   0.2,   0.5,
                                        1,     2,      5,     10,   100};
    auto balance = [&](double r) { return fv - FutureValue(r, n, pmt, pv, t); };
    std::fenv_t env;
    std::feholdexcept(&env);
    const int saved = errno;
    bool found = false;
    double lo = 0, hi = 0, distance = HUGE_VAL;
    double previous = balance(kRates[0]);
    for (size_t i = 1; i < std::size(kRates); ++i) {
        double current = balance(kRates[i]);
        if (std::isfinite(previous) && std::isfinite(current) && (previous <= 0) != (current <= 0)) {
            double d = std::fmin(std::fabs(kRates[i - 1] - guess), std::fabs(kRates[i] - guess));
            if (d < distance) {
                distance = d;
                lo = kRates[i - 1];
                hi = kRates[i];
                found = true;
            }
        }
        previous = current;
    }
    if (found) {
        bool loNegative = balance(lo) <= 0;
        // Halved until the two ends are neighbouring doubles.
        for (int i = 0; i < 200; ++i) {
            double mid = lo + (hi - lo) / 2;
            if (mid <= lo || mid >= hi) break;
            if ((balance(mid) <= 0) == loNegative)
                lo = mid;
            else
                hi = mid;
        }
        rate = lo + (hi - lo) / 2;
    }
    errno = saved;
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetenv(&env);
    return found;
}

// ZINS(n; pmt; pv [; fv [; t [; guess]]]): the rate per period, by Newton's
// method from the guess (0.1 without one, or for a guess of 0). A step that
// leaves the rates above -100 % or whose divisor vanishes ends the
// iteration, as do 20 steps without settling; then the rate is searched in
// an interval (BracketedRate), and only where that finds none the
// iteration does not converge (523).
void Rate(TxFormulaInterpreter& in) {
    double a[6] = {0, 0, 0, 0, 0, 0};
    uint8_t count = TxPopNumberList(in, 3, 6, a);
    if (!count) return;
    double n = a[0], pmt = a[1], pv = a[2], fv = a[3];
    double t = a[4] != 0 ? 1.0 : 0.0;
    double guess = a[5];
    if (guess < 0) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double f = guess != 0 ? guess : 0.1;
    double change = HUGE_VAL;
    // Powers on the way may underflow harmlessly; an overflow shows as a
    // number that is not finite and ends the iteration.
    int savedErrno = errno;
    for (int i = 0; i < kRateIterations; ++i) {
        double next;
        if (f != 0) {
            if (!(1 + f > 0)) break;
            double q = QPow(f, n);
            double p1 = QPow(f, n - 1);
            double num = pmt * (1 + f * t) * (q - 1) + f * (pv * q + fv);
            double den = n * f * p1 * (pmt * (1 + f * t) + pv * f) - pmt * (q - 1);
            if (!std::isfinite(num) || !std::isfinite(den) || den == 0) break;
            next = f * (1 - num / den);
        } else {
            double den = pmt * n * (n - 1 + 2 * t) * 0.5 + n * pv;
            if (den == 0) break;
            next = f - (n * pmt + fv + pv) / den;
        }
        if (!std::isfinite(next)) break;
        change = std::fabs(next - f);
        f = next;
        if (change <= kRateTolerance) break;
    }
    errno = savedErrno;
    if (guess == 0 && std::fabs(f) < kRateTolerance) f = 0;
    if (!(change < kRateTolerance) && BracketedRate(n, pmt, pv, fv, t, guess != 0 ? guess : 0.1, f))
        change = 0;
    if (!(change < kRateTolerance)) {
        in.PushError(TXERR_NOCONVERGENCE);
        return;
    }
    in.PushDouble(f);
    in.SetFormatType(TXFMT_PERCENT);
}

// The interest part of payment per (ZINSZ), and with principal the
// principal part (KAPZ): r; per; n; pv [; fv [; t]]. per is not rounded.
void PaymentPart(TxFormulaInterpreter& in, bool principal) {
    double a[6] = {0, 0, 0, 0, 0, 0};
    if (!TxPopNumberList(in, 4, 6, a)) return;
    double r = a[0], per = a[1], n = a[2], pv = a[3], fv = a[4], t = a[5];
    if (per < 1 || per > n) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double pmt = Payment(r, n, pv, fv, t);
    double interest;
    if (per == 1)
        interest = t > 0 ? 0.0 : -pv * r;
    else if (t <= 0)
        interest = FutureValue(r, per - 1, pmt, pv, 0) * r;
    else
        interest = (FutureValue(r, per - 2, pmt, pv, 1) - pmt) * r;
    in.PushDouble(principal ? pmt - interest : interest);
    in.SetFormatType(TXFMT_CURRENCY);
}

void InterestPart(TxFormulaInterpreter& in) { PaymentPart(in, false); }
void PrincipalPart(TxFormulaInterpreter& in) { PaymentPart(in, true); }

// The interest (KUMZINSZ) or principal (KUMKAPITAL) paid from period first
// to period last: r; n; pv; first; last; t, with n, first and last rounded
// down. The sum of the interest parts of those payments is a geometric
// series and is formed in closed form, so a span of 100,000 periods costs
// what one period does; the principal is the payments less the interest.
void Cumulative(TxFormulaInterpreter& in, bool principal) {
    double a[6];
    if (!TxPopNumberList(in, 6, 6, a)) return;
    double r = a[0], n = std::floor(a[1]), pv = a[2];
    double first = std::floor(a[3]), last = std::floor(a[4]), t = a[5];
    if (first < 1 || first > last || r <= 0 || last > n || n <= 0 || pv <= 0) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double pmt = Payment(r, n, pv, 0, t);
    // The interest of period k is r FV(r, k - 1, pmt, pv, 0) from the first
    // period on, or, paid in advance, none in period 1 and then
    // r (FV(r, k - 2, pmt, pv, 1) - pmt). Summed over the span, both come to
    // pv q^j (q^span - 1) / (q^n - 1) + span pmt, with j the power of the
    // span's first term: the payment and the interest on pv, which cancel
    // each other nearly over a long life, never meet in a difference.
    double from = first, power = first - 1;
    if (t > 0) {
        from = first < 2 ? 2 : first;
        power = from - 2;
    }
    double span = last - from + 1;
    double interest = 0;
    if (span > 0) interest = pv * QPow(r, power) * QPowM1(r, span) / QPowM1(r, n) + span * pmt;
    double payments = (last - first + 1) * pmt;
    in.PushDouble(principal ? payments - interest : interest);
    in.SetFormatType(TXFMT_CURRENCY);
}

void CumInterest(TxFormulaInterpreter& in) { Cumulative(in, false); }
void CumPrincipal(TxFormulaInterpreter& in) { Cumulative(in, true); }

// The nominal rate j and the effective rate e for m periods per year
// (rounded down): e = (1 + j/m)^m - 1, and back.
bool PopRateAndPeriods(TxFormulaInterpreter& in, double& rate, double& m) {
    double a[2];
    if (!TxPopNumberList(in, 2, 2, a)) return false;
    rate = a[0];
    m = a[1];
    if (m < 1 || rate <= 0) {
        in.PushError(TXERR_BADARG);
        return false;
    }
    m = std::floor(m);
    return true;
}

void Effective(TxFormulaInterpreter& in) {
    double j, m;
    if (!PopRateAndPeriods(in, j, m)) return;
    in.PushDouble(std::expm1(m * std::log1p(j / m)));
    in.SetFormatType(TXFMT_PERCENT);
}

void Nominal(TxFormulaInterpreter& in) {
    double e, m;
    if (!PopRateAndPeriods(in, e, m)) return;
    in.PushDouble(std::expm1(std::log1p(e) / m) * m);
    in.SetFormatType(TXFMT_PERCENT);
}

// RATE(n; start; end): the rate per period that grows start to end in n
// periods. Unchecked: a negative quotient is the math library's error.
void GrowthRate(TxFormulaInterpreter& in) {
    double a[3];
    if (!TxPopNumberList(in, 3, 3, a)) return;
    in.PushDouble(std::pow(a[2] / a[1], 1 / a[0]) - 1);
    in.SetFormatType(TXFMT_PERCENT);
}

// CTERM(r; start; end): the periods that grow start to end at rate r.
void GrowthPeriods(TxFormulaInterpreter& in) {
    double a[3];
    if (!TxPopNumberList(in, 3, 3, a)) return;
    in.PushDouble(std::log(a[2] / a[1]) / std::log1p(a[0]));
}

}  // namespace

void TxRegisterFunctionsTimeValue(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }

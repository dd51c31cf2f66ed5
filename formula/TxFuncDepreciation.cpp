// Depreciation of an asset: LIA (straight line), DIA (sum of the years'
// digits), GDA (declining balance with a factor), GDA2 (fixed declining
// balance with a rate rounded to three places) and VDB (variable declining
// balance over a span of periods, switching to straight line).
//
// Symbols: c cost, s salvage value, L life in periods, p period. Every
// result is an amount of money: format type 8. A zero life or cost where it
// divides is left to the interpreter's checks (503).
#include <cmath>
#include <cstdint>

#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncFamilies.h"
#include "formula/TxFuncNumberArgs.h"

namespace {

void StraightLine(TxFormulaInterpreter& in);
void YearsDigits(TxFormulaInterpreter& in);
void DecliningBalanceFunc(TxFormulaInterpreter& in);
void FixedDecliningBalance(TxFormulaInterpreter& in);
void VariableDecliningBalance(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_SLN, &StraightLine},
    {TXOP_SYD, &YearsDigits},
    {TXOP_DDB, &DecliningBalanceFunc},
    {TXOP_DB, &FixedDecliningBalance},
    {TXOP_VDB, &VariableDecliningBalance},
};

// GDA2 takes lives of at most 1200 periods (100 years of months).
constexpr double kFixedMaxLife = 1200;

void PushAmount(TxFormulaInterpreter& in, double value) {
    in.PushDouble(value);
    in.SetFormatType(TXFMT_CURRENCY);
}

// The declining-balance depreciation of period p at the rate f/L: the value
// at the start of the period less the value at its end, the latter never
// below s; never negative. A rate of 1 or more writes everything above s off
// in period 1.
double DecliningBalance(double c, double s, double L, double p, double f) {
    double k = f / L;
    double start;
    if (k >= 1) {
        start = p == 1 ? c : 0.0;
        k = 1;
    } else {
        start = c * std::pow(1 - k, p - 1);
    }
    double end = c * std::pow(1 - k, p);
    double d = start - std::fmax(end, s);
    return d < 0 ? 0.0 : d;
}

// LIA(c; s; L).
void StraightLine(TxFormulaInterpreter& in) {
    double a[3];
    if (TxPopNumberList(in, 3, 3, a)) PushAmount(in, (a[0] - a[1]) / a[2]);
}

// DIA(c; s; L; p).
void YearsDigits(TxFormulaInterpreter& in) {
    double a[4];
    if (!TxPopNumberList(in, 4, 4, a)) return;
    double c = a[0], s = a[1], L = a[2], p = a[3];
    PushAmount(in, (c - s) * (L - p + 1) / (L * (L + 1) * 0.5));
}

// GDA(c; s; L; p [; f = 2]); p is not rounded.
void DecliningBalanceFunc(TxFormulaInterpreter& in) {
    double a[5] = {0, 0, 0, 0, 2};
    if (!TxPopNumberList(in, 4, 5, a)) return;
    double c = a[0], s = a[1], L = a[2], p = a[3], f = a[4];
    if (c < 0 || s < 0 || f <= 0 || c < s || p < 1 || p > L) {
        in.PushError(TXERR_BADARG);
        return;
    }
    PushAmount(in, DecliningBalance(c, s, L, p, f));
}

// GDA2(c; s; L; p [; m = 12]): the rate 1 - (s/c)^(1/L) rounded to three
// places; the first year has m months, and when it is short the life gets a
// period L + 1 for the rest. A period that rounds to less than 1 is 504:
// there is no period before the first.
void FixedDecliningBalance(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    if (in.HasError()) return;
    if (count != 4 && count != 5) {
        // No result pushed: the error ends the run.
        in.SetError(TXERR_BADARG);
        return;
    }
    double a[5] = {0, 0, 0, 0, 12};
    if (!TxPopNumbers(in, count, a)) return;
    double c = a[0], s = a[1], L = a[2], p = a[3], m = a[4];
    if (m < 1 || m > 12 || L > kFixedMaxLife || s < 0 || p > L + 1 || s > c || c < 0 || std::floor(p + 0.5) < 1) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double k = std::floor((1 - std::pow(s / c, 1 / L)) * 1000 + 0.5) * 0.001;
    double first = c * k * m / 12;
    if (std::floor(p + 0.5) == 1) {
        PushAmount(in, first);
        return;
    }
    double total = first;
    double w = first;
    double periods = std::floor(std::fmin(L, p) + 0.5);
    for (double i = 1; i < periods; i += 1) {
        w = k * (c - total);
        total += w;
    }
    if (L < p) w = (c - total) * k * (12 - m) / 12;
    PushAmount(in, w);
}

constexpr double kMaxSummedPeriods = 1 << 20;
constexpr double kMaxExactPeriod = 9007199254740992.0;  // 2^53

// VDB(c; s; L; first; last [; f = 2 [; no switch = 0]]): the depreciation
// from the end of period first to the end of period last, both rounded
// down. Unless the flag forbids it, a period switches to straight line over
// the remaining life as soon as that gives more than the declining balance,
// and every later period keeps that amount.
void VariableDecliningBalance(TxFormulaInterpreter& in) {
    double a[7] = {0, 0, 0, 0, 0, 2, 0};
    if (!TxPopNumberList(in, 5, 7, a)) return;
    double c = a[0], s = a[1], L = a[2], first = a[3], last = a[4], f = a[5];
    bool noSwitch = a[6] != 0;
    if (first < 0 || first > last || last > L || c < 0 || s > c || f <= 0) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double from = std::floor(first), to = std::floor(last);
    // The periods are summed one by one: a span longer than any life of an
    // asset, or periods beyond 2^53 (where the periods of a double no longer
    // follow each other), are refused.
    if ((noSwitch ? to - from : to) > kMaxSummedPeriods || to > kMaxExactPeriod) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double sum = 0;
    if (noSwitch) {
        for (double i = from + 1; i <= to; i += 1) sum += DecliningBalance(c, s, L, i, f);
    } else {
        double rest = c - s;
        double h = 1;
        for (; h <= to; h += 1) {
            double line = rest / (L - h + 1);
            double d = DecliningBalance(c, s, L, h, f);
            if (d < line) {
                // The switch: this period and every later one take the
                // straight-line amount.
                double counted = to - std::fmax(h - 1, from);
                if (counted > 0) sum += counted * line;
                break;
            }
            rest -= d;
            if (h > from) sum += d;
        }
    }
    PushAmount(in, sum);
}

}  // namespace

void TxRegisterFunctionsDepreciation(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }

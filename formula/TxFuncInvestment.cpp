// Discounted payment series: NBW (net present value at a given rate) and
// INTZINS (internal rate of return, by Newton's method).
//
// NBW discounts its payments in source order, period 1 first, while the
// stack holds them last one on top: the handler takes the argument entries
// off first, into a work area of 1024 stack bytes (a number takes 9, a cell
// reference 7, a range 13; more is error 504), and then walks them from the
// rate on. A single cell reference must hold a number (504 otherwise, as
// any number argument); a range contributes its numeric cells, one period
// each, and passes empty and text cells over.
//
// INTZINS walks its range once per Newton step: at most 20 steps, done when
// a step is at most 1E-7. A single value leaves a derivative of 0: the
// division is the floating-point fault 503. A series that does not settle,
// or that runs off to a rate that is not finite, is error 523.
#include <cmath>
#include <cstdint>

#include "core/TxDocumentIterator.h"
#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncFamilies.h"

namespace {

void NetPresentValue(TxFormulaInterpreter& in);
void InternalRate(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_NPV, &NetPresentValue},
    {TXOP_IRR, &InternalRate},
};

constexpr uint16_t kWorkBytes = 1024;
// Bytes of the stack entries NBW takes (TxFormulaInterpreter.h).
constexpr uint16_t kNumberBytes = 9;
constexpr uint16_t kSingleRefBytes = 7;
constexpr uint16_t kDoubleRefBytes = 13;

constexpr int kIrrIterations = 20;
constexpr double kIrrTolerance = 1e-7;

// One argument of NBW taken off the stack.
struct Entry {
    uint8_t kind = TXSTACK_NUMBER;
    double value = 0;
    uint16_t c1 = 0, r1 = 0, t1 = 0, c2 = 0, r2 = 0, t2 = 0;
};

// Takes the top entry off into e; false (error 504 set) for a kind NBW does
// not take or for an entry that no longer fits the work area.
bool TakeEntry(TxFormulaInterpreter& in, Entry& e, uint16_t& used) {
    e.kind = in.GetTopType();
    uint16_t size = e.kind == TXSTACK_NUMBER      ? kNumberBytes
                    : e.kind == TXSTACK_SINGLEREF ? kSingleRefBytes
                    : e.kind == TXSTACK_DOUBLEREF ? kDoubleRefBytes
                                                  : 0;
    if (size == 0 || used + size > kWorkBytes) {
        in.SetError(TXERR_BADARG);
        return false;
    }
    used = uint16_t(used + size);
    switch (e.kind) {
    case TXSTACK_NUMBER:
        e.value = in.PopDouble();
        break;
    case TXSTACK_SINGLEREF:
        in.PopSingleRef(e.c1, e.r1, e.t1);
        break;
    default:
        in.PopDoubleRef(e.c1, e.r1, e.t1, e.c2, e.r2, e.t2);
        break;
    }
    return !in.HasError();
}

// A number entry's value, or the number of the cell it refers to (0 for an
// empty cell, 504 for a cell with a text).
double EntryNumber(TxFormulaInterpreter& in, const Entry& e) {
    if (e.kind == TXSTACK_NUMBER) return e.value;
    if (e.kind == TXSTACK_SINGLEREF && (in.HasCellNumber(e.c1, e.r1, e.t1) || in.IsCellEmpty(e.c1, e.r1, e.t1)))
        return in.GetCellValue(e.c1, e.r1, e.t1);
    in.SetError(TXERR_BADARG);
    return 0;
}

// NBW(rate; payments ...): the sum of payment_k (1 + rate)^-k, k = 1, 2, ...
void NetPresentValue(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    if (in.HasError()) return;
    if (count < 2) {
        in.PushError(TXERR_BADARG);
        return;
    }
    Entry entries[TX_MAXARGCOUNT];
    uint16_t used = 0;
    for (int i = count - 1; i >= 0; --i)
        if (!TakeEntry(in, entries[i], used)) return;
    double rate = EntryNumber(in, entries[0]);
    if (in.HasError()) return;
    double q = 1 + rate;
    double discount = 1;  // (1 + rate)^-k
    double sum = 0;
    for (int i = 1; i < count && !in.HasError(); ++i) {
        const Entry& e = entries[i];
        if (e.kind != TXSTACK_DOUBLEREF) {
            // An empty cell is passed over as in a range: it uses no period.
            if (e.kind == TXSTACK_SINGLEREF && in.IsCellEmpty(e.c1, e.r1, e.t1)) continue;
            double v = EntryNumber(in, e);
            discount /= q;
            sum += v * discount;
            continue;
        }
        TxValueIterator it(in.GetDocument(), e.c1, e.r1, e.t1, e.c2, e.r2, e.t2, in.GetSubTotal());
        double v;
        uint16_t error;
        for (bool more = it.GetFirst(v, error); more; more = it.GetNext(v, error)) {
            if (error != 0) {
                in.SetError(error);
                break;
            }
            discount /= q;
            sum += v * discount;
        }
    }
    if (in.HasError()) return;
    in.PushDouble(sum);
    in.SetFormatType(TXFMT_CURRENCY);
}

// INTZINS(payments [; guess]): the rate x at which the sum of payment_k
// (1 + x)^-k, k = 0, 1, ..., is 0. The guess defaults to 0.1, and so does a
// guess of exactly -1.
void InternalRate(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    if (in.HasError()) return;
    if (count != 1 && count != 2) {
        in.SetError(TXERR_BADARG);
        return;
    }
    double guess = 0.1;
    if (count == 2) {
        guess = in.PopNumber();
        if (in.HasError()) return;
        if (guess == -1) guess = 0.1;
    }
    if (in.GetTopType() != TXSTACK_DOUBLEREF) {
        in.SetError(TXERR_BADARG);
        return;
    }
    uint16_t c1, r1, t1, c2, r2, t2;
    in.PopDoubleRef(c1, r1, t1, c2, r2, t2);
    double x = guess;
    double step = HUGE_VAL;
    for (int pass = 0; pass < kIrrIterations; ++pass) {
        double d = 1 / (1 + x);  // (1 + x)^-1
        double dk = 1;           // (1 + x)^-k
        double f = 0, fd = 0;
        double k = 0;
        TxValueIterator it(in.GetDocument(), c1, r1, t1, c2, r2, t2, in.GetSubTotal());
        double v;
        uint16_t error;
        for (bool more = it.GetFirst(v, error); more; more = it.GetNext(v, error)) {
            if (error != 0) {
                in.SetError(error);
                return;
            }
            if (k == 0) {
                f = v;
            } else {
                dk *= d;
                f += v * dk;
                fd -= k * v * dk * d;
            }
            k += 1;
        }
        if (fd == 0) {
            // With a single payment, or none after the first, the step
            // divides by zero; a derivative that underflowed far out is a
            // run-away iteration instead.
            if (k <= 1 || pass == 0) {
                in.SetError(TXERR_FLOATINGPOINT);
                return;
            }
            break;
        }
        double next = x - f / fd;
        if (!std::isfinite(next) || next == -1) break;
        step = std::fabs(next - x);
        x = next;
        if (step <= kIrrTolerance) break;
    }
    if (guess == 0 && std::fabs(x) < kIrrTolerance) x = 0;
    if (!(step < kIrrTolerance)) {
        in.PushError(TXERR_NOCONVERGENCE);
        return;
    }
    in.PushDouble(x);
    in.SetFormatType(TXFMT_PERCENT);
}

}  // namespace

void TxRegisterFunctionsInvestment(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }

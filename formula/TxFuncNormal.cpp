// The normal distribution family, the Fisher transform, the factorial and
// the four counting functions: PHI, GAUSS, STANDNORMVERT, NORMVERT,
// LOGNORMVERT, STANDNORMINV, NORMINV, KONFIDENZ, STANDARDISIERUNG, FISHER,
// FISHERINV, FAKULTÄT, KOMBINATIONEN, KOMBINATIONEN2, VARIATIONEN and
// VARIATIONEN2.
//
// The numbers come from TxStatMath, which the other statistical families
// share. Arguments outside a function's domain are 502, a quantile at
// exactly 0 or 1 and a factorial above 170 are 519. The counting functions
// answer 502 for a call with other than two arguments. A result beyond the
// double range (KOMBINATIONEN(2000;1000)) is the overflow of the interpreter,
// 503.
#include <cmath>
#include <cstdint>

#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncFamilies.h"
#include "formula/TxFuncNumberArgs.h"
#include "formula/TxStatMath.h"

namespace {

void Phi(TxFormulaInterpreter& in);
void Gauss(TxFormulaInterpreter& in);
void NormSDist(TxFormulaInterpreter& in);
void NormDist(TxFormulaInterpreter& in);
void LogNormDist(TxFormulaInterpreter& in);
void NormSInv(TxFormulaInterpreter& in);
void NormInv(TxFormulaInterpreter& in);
void Confidence(TxFormulaInterpreter& in);
void Standardize(TxFormulaInterpreter& in);
void Fisher(TxFormulaInterpreter& in);
void FisherInv(TxFormulaInterpreter& in);
void Fact(TxFormulaInterpreter& in);
void Combin(TxFormulaInterpreter& in);
void CombinA(TxFormulaInterpreter& in);
void Permut(TxFormulaInterpreter& in);
void PermutA(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_PHI, &Phi},
    {TXOP_GAUSS, &Gauss},
    {TXOP_NORMSDIST, &NormSDist},
    {TXOP_NORMDIST, &NormDist},
    {TXOP_LOGNORMDIST, &LogNormDist},
    {TXOP_NORMSINV, &NormSInv},
    {TXOP_NORMINV, &NormInv},
    {TXOP_CONFIDENCE, &Confidence},
    {TXOP_STANDARDIZE, &Standardize},
    {TXOP_FISHER, &Fisher},
    {TXOP_FISHERINV, &FisherInv},
    {TXOP_FACT, &Fact},
    {TXOP_COMBIN, &Combin},
    {TXOP_COMBINA, &CombinA},
    {TXOP_PERMUT, &Permut},
    {TXOP_PERMUTA, &PermutA},
};

using namespace TxStatMath;

void Phi(TxFormulaInterpreter& in) {
    double x = in.PopNumber();
    if (!in.HasError()) in.PushDouble(NormalDensity(x));
}

void Gauss(TxFormulaInterpreter& in) {
    double x = in.PopNumber();
    if (!in.HasError()) in.PushDouble(NormalIntegral(x));
}

void NormSDist(TxFormulaInterpreter& in) {
    double x = in.PopNumber();
    if (!in.HasError()) in.PushDouble(NormalDistribution(x));
}

// NORMVERT(x; mean; deviation; cumulative): the distribution function for a
// cumulative flag other than 0, else the density.
void NormDist(TxFormulaInterpreter& in) {
    double a[4];
    if (!TxPopNumberList(in, 4, 4, a)) return;
    double sigma = a[2];
    if (sigma <= 0) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    double z = (a[0] - a[1]) / sigma;
    in.PushDouble(a[3] != 0 ? NormalDistribution(z) : NormalDensity(z) / sigma);
}

// LOGNORMVERT(x; mean; deviation) of ln x.
void LogNormDist(TxFormulaInterpreter& in) {
    double a[3];
    if (!TxPopNumberList(in, 3, 3, a)) return;
    if (a[2] <= 0 || a[0] <= 0) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    in.PushDouble(NormalDistribution((std::log(a[0]) - a[1]) / a[2]));
}

// The quantile's domain: 502 outside 0..1, 519 at the ends themselves.
bool QuantileDomain(TxFormulaInterpreter& in, double p) {
    if (p < 0 || p > 1) {
        in.PushError(TXERR_BADVALUE);
        return false;
    }
    if (p == 0 || p == 1) {
        in.PushError(TXERR_NORESULT);
        return false;
    }
    return true;
}

void NormSInv(TxFormulaInterpreter& in) {
    double p = in.PopNumber();
    if (!in.HasError() && QuantileDomain(in, p)) in.PushDouble(NormalQuantile(p));
}

// NORMINV(p; mean; deviation).
void NormInv(TxFormulaInterpreter& in) {
    double a[3];
    if (!TxPopNumberList(in, 3, 3, a)) return;
    if (a[2] <= 0) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    if (QuantileDomain(in, a[0])) in.PushDouble(NormalQuantile(a[0]) * a[2] + a[1]);
}

// KONFIDENZ(alpha; deviation; size): half the width of the confidence
// interval of a mean; the size is rounded down.
void Confidence(TxFormulaInterpreter& in) {
    double a[3];
    if (!TxPopNumberList(in, 3, 3, a)) return;
    double alpha = a[0], sigma = a[1], n = std::floor(a[2]);
    if (sigma <= 0 || alpha <= 0 || alpha >= 1 || n < 1) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    in.PushDouble(NormalQuantile(1 - alpha / 2) * sigma / std::sqrt(n));
}

// STANDARDISIERUNG(x; mean; deviation).
void Standardize(TxFormulaInterpreter& in) {
    double a[3];
    if (!TxPopNumberList(in, 3, 3, a)) return;
    if (a[2] <= 0) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    in.PushDouble((a[0] - a[1]) / a[2]);
}

// 0.5 ln((1 + x) / (1 - x)), which is atanh.
void Fisher(TxFormulaInterpreter& in) {
    double x = in.PopNumber();
    if (in.HasError()) return;
    if (std::fabs(x) >= 1) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    in.PushDouble(std::atanh(x));
}

// (e^2y - 1) / (e^2y + 1), which is tanh: also for a large y, where the
// quotient of the two powers would overflow (FISHERINV(400) is 1).
void FisherInv(TxFormulaInterpreter& in) {
    double y = in.PopNumber();
    if (!in.HasError()) in.PushDouble(std::tanh(y));
}

void Fact(TxFormulaInterpreter& in) {
    double x = in.PopNumber();
    if (in.HasError()) return;
    if (x < 0) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    double f;
    if (!Factorial(x, f)) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    in.PushDouble(f);
}

// The two arguments n, k of a counting function; a call with another count
// is 502.
bool PopCounting(TxFormulaInterpreter& in, double& n, double& k) {
    double a[2];
    if (!TxPopNumberList(in, 2, 2, a, TXERR_BADVALUE)) return false;
    n = a[0];
    k = a[1];
    return true;
}

// KOMBINATIONEN(n; k): n over k, k rounded down, n not.
void Combin(TxFormulaInterpreter& in) {
    double n, k;
    if (!PopCounting(in, n, k)) return;
    if (k < 0 || n < 0 || k > n) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    in.PushDouble(Combinations(n, k));
}

// KOMBINATIONEN2(n; k): combinations with repetition, n + k - 1 over k. A k
// above n is a valid choice here (3 items taken 5 times: 21).
void CombinA(TxFormulaInterpreter& in) {
    double n, k;
    if (!PopCounting(in, n, k)) return;
    if (k < 0 || n < 0) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    k = std::floor(k);
    in.PushDouble(Combinations(n + k - 1, k));
}

// VARIATIONEN(n; k): n (n-1) ... (n-k+1), both rounded down; for k = 0 the
// empty product 1.
void Permut(TxFormulaInterpreter& in) {
    double n, k;
    if (!PopCounting(in, n, k)) return;
    n = std::floor(n);
    k = std::floor(k);
    if (n < 0 || k < 0 || k > n) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    double r = 1.0;
    // Past the double range the product stays infinite: no more factors.
    for (double i = 0; i < k && !std::isinf(r); i += 1) r *= n - i;
    in.PushDouble(r);
}

// VARIATIONEN2(n; k): n^k, both rounded down; k may exceed n.
void PermutA(TxFormulaInterpreter& in) {
    double n, k;
    if (!PopCounting(in, n, k)) return;
    n = std::floor(n);
    k = std::floor(k);
    if (n < 0 || k < 0) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    in.PushDouble(std::pow(n, k));
}

}  // namespace

void TxRegisterFunctionsNormal(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }

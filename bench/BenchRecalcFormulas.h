// The formulas of the recalculation benchmark document: ten columns of
// 8192 formulas (neighbour references, arithmetic, WENN, SUMME over 100-cell
// ranges, a chain down column A), as typed. Shared by the recalculation and
// the typing benchmarks.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

namespace bench_recalc {

constexpr int kFormulaRows = 8192;
constexpr int kFormulaSumLen = 100;

// The text of the formula in column col (0..9) and 1-based row r.
inline std::string FormulaText(int col, int r) {
    const int s = std::min(r, kFormulaRows - kFormulaSumLen + 1);
    const int t = s + kFormulaSumLen - 1;
    char buf[96];
    switch (col) {
    case 0:
        if (r == 1)
            std::snprintf(buf, sizeof buf, "=1");
        else
            std::snprintf(buf, sizeof buf, "=A%d+1", r - 1);
        break;
    case 1:
        std::snprintf(buf, sizeof buf, "=A%d*2", r);
        break;
    case 2:
        std::snprintf(buf, sizeof buf, "=B%d-A%d+D%d", r, r, r);
        break;
    case 3:
        std::snprintf(buf, sizeof buf, "=WENN(A%d>4096;1;-1)", r);
        break;
    case 4:
        std::snprintf(buf, sizeof buf, "=SUMME(C%d:C%d)", s, t);
        break;
    case 5:
        std::snprintf(buf, sizeof buf, "=(A%d+B%d)/2", r, r);
        break;
    case 6:
        std::snprintf(buf, sizeof buf, "=WENN(E%d>F%d;E%d-F%d;F%d-E%d)", r, r, r, r, r, r);
        break;
    case 7:
        std::snprintf(buf, sizeof buf, "=SUMME(F%d:F%d)/100", s, t);
        break;
    case 8:
        std::snprintf(buf, sizeof buf, "=G%d*0,5+H%d-C%d", r, r, r);
        break;
    default:
        std::snprintf(buf, sizeof buf, "=WENN(D%d>0;I%d+1;I%d-1)", r, r, r);
        break;
    }
    return buf;
}

}  // namespace bench_recalc

// The goal-seek function (ZIELWERTSUCHE) and the opcode of a function the
// program does not know.
//
// ZIELWERTSUCHE (variable cell; formula cell; target) searches by the secant
// method for the number of the variable cell that brings the formula cell's
// result within 0.001 of the target, in at most 100 steps. It writes trial
// numbers into the variable cell while it searches and always puts the old
// number back, so the document afterwards holds what it held before (all
// formulas are marked dirty, and the next recalculation restores the cells
// that depend on the variable cell).
//
// Both cells must be of their kinds: the variable cell a number cell, the
// formula cell a formula cell. Anything else gives 504 without a trial. A
// step whose next point is not finite, or a trial whose formula reports an
// error, ends the search without success. The secant steps are tested for
// finite values here; the flags they may raise are put back as they were,
// so they never count as a fault of the formula.
#include <cfenv>
#include <cmath>

#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxFormulaCell.h"
#include "formula/TxFuncFamilies.h"

namespace {

constexpr int kMaxSteps = 100;
constexpr double kTolerance = 0.001;
constexpr double kMinSlope = 1e-10;

// The formula's result minus the target after a recalculation with the
// variable cell holding x; false when the formula reports an error or the
// deviation is not finite.
bool Trial(TxCellDocument& doc, TxValueCell& variable, TxFormulaCell& formula, double x, double target,
           double& deviation) {
    variable.SetValue(x);
    doc.SetAllDirty();
    formula.Interpret();
    const uint16_t error = formula.GetErrCode();
    deviation = formula.GetValue() - target;
    return (error == 0 || error == TXERR_RANGERESULT) && std::isfinite(deviation);
}

void GoalSeek(TxFormulaInterpreter& in) {
    if (in.PopCount() != 3) {
        in.PushError(TXERR_NOTAVAILABLE);
        return;
    }
    const double target = in.PopNumber();
    uint16_t fCol = 0, fRow = 0, fTab = 0, vCol = 0, vRow = 0, vTab = 0;
    in.PopSingleRef(fCol, fRow, fTab);
    in.PopSingleRef(vCol, vRow, vTab);
    if (TxFormulaInterpreter::HasError()) {
        in.PushError(TXERR_NOTAVAILABLE);
        return;
    }
    TxCellDocument* doc = in.GetDocument();
    TxCell* vCell = doc ? doc->GetCell(vCol, vRow, vTab) : nullptr;
    TxCell* fCell = doc ? doc->GetCell(fCol, fRow, fTab) : nullptr;
    if (!vCell || vCell->GetCellType() != CELLTYPE_VALUE || !fCell || fCell->GetCellType() != CELLTYPE_FORMULA) {
        in.PushError(TXERR_BADARG);
        return;
    }
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    auto& variable = static_cast<TxValueCell&>(*vCell);
    auto& formula = static_cast<TxFormulaCell&>(*fCell);
    // The formula that holds this function would run itself again.
    if (formula.GetRunning()) {
        in.PushError(TXERR_CIRCULAR);
        return;
    }

    const double x0 = variable.GetValue();
    double f = 0.0;
    bool succeeded = false;
    double best = x0;
    if (Trial(*doc, variable, formula, x0, target, f)) {
        double bestDeviation = std::fabs(f);
        double xp = x0, fp = f;
        double x = x0 + kMinSlope;
        for (int step = 0; step < kMaxSteps && std::isfinite(x); ++step) {
            double g = 0.0;
            if (!Trial(*doc, variable, formula, x, target, g)) break;
            const double e = std::fabs(g);
            if (e < kTolerance) {
                best = x;
                succeeded = true;
                break;
            }
            if (e + kTolerance < bestDeviation) {
                best = x;
                bestDeviation = e;
            }
            const double d = xp - x;
            double s = kMinSlope;
            if (d != 0.0) {
                s = (fp - g) / d;
                if (!std::isfinite(s)) break;
                if (std::fabs(s) < kMinSlope) s = s >= 0.0 ? kMinSlope : -kMinSlope;
            }
            xp = x;
            fp = g;
            x = x - g / s;
        }
    }
    // The old number back, whatever ended the search.
    variable.SetValue(x0);
    doc->SetAllDirty();
    formula.Interpret();

    const double rounded = std::floor(1000.0 * best + 0.5) * 0.001;
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    if (!succeeded || !std::isfinite(rounded)) {
        in.PushError(TXERR_NOTAVAILABLE);
        return;
    }
    in.PushDouble(rounded);
}

// Stands for a function an imported file named and the program lacks.
void Unknown(TxFormulaInterpreter&) { TxFormulaInterpreter::SetError(TXERR_UNKNOWNNAME); }

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_GOALSEEK, &GoalSeek},
    {TXOP_UNKNOWN, &Unknown},
};

}  // namespace

void TxRegisterFunctionsGoalSeek(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }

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
// Other goal-seek cells take no part in the trials: one that holds its
// result when a search starts keeps it (their results do not depend on the
// trials, which put everything back), so that two goal-seek cells neither
// search again inside each other's trials nor leave each other dirty after
// a recalculation, searching again on every read.
//
// Both cells must be of their kinds: the variable cell a number cell, the
// formula cell a formula cell. Anything else gives 504 without a trial. A
// step whose next point is not finite, or a trial whose formula reports an
// error, ends the search without success. The secant steps are tested for
// finite values here; the flags they may raise are put back as they were,
// so they never count as a fault of the formula.
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxColumn.h"
#include "core/TxFormulaCell.h"
#include "core/TxTable.h"
#include "formula/TxFuncFamilies.h"

namespace {

// The formula cells that ran a goal seek, by document and position; an
// entry counts only while the same cell stands there (a cell edited or
// moved since drops out).
struct TxGoalSeekCell {
    const TxCellDocument* doc;
    const TxCell* cell;
    uint16_t col, row, tab;
};
std::vector<TxGoalSeekCell>& GoalSeekCells() {
    static std::vector<TxGoalSeekCell> cells;
    return cells;
}

void RememberGoalSeekCell(TxCellDocument& doc, uint16_t col, uint16_t row, uint16_t tab) {
    const TxCell* cell = doc.GetCell(col, row, tab);
    if (!cell || cell->GetCellType() != CELLTYPE_FORMULA) return;  // a formula run outside a cell
    std::vector<TxGoalSeekCell>& cells = GoalSeekCells();
    for (const TxGoalSeekCell& c : cells)
        if (c.doc == &doc && c.cell == cell && c.col == col && c.row == row && c.tab == tab) return;
    cells.push_back({&doc, cell, col, row, tab});
}

// The other goal-seek formula cells of doc that hold their result now.
std::vector<TxFormulaCell*> CurrentGoalSeekCells(TxCellDocument& doc, const TxFormulaCell& self) {
    std::vector<TxFormulaCell*> out;
    std::vector<TxGoalSeekCell>& cells = GoalSeekCells();
    for (size_t i = 0; i < cells.size();) {
        const TxGoalSeekCell& c = cells[i];
        if (c.doc != &doc) {
            ++i;
            continue;
        }
        TxCell* cell = doc.GetCell(c.col, c.row, c.tab);
        if (cell != c.cell) {
            cells.erase(cells.begin() + std::ptrdiff_t(i));
            continue;
        }
        auto* f = static_cast<TxFormulaCell*>(cell);
        if (f != &self && !f->GetDirty() && !f->GetRunning()) out.push_back(f);
        ++i;
    }
    return out;
}

// Every formula dirty but the goal-seek cells that keep their results.
void SetDirtyExcept(TxCellDocument& doc, const std::vector<TxFormulaCell*>& keep) {
    doc.SetAllDirty();
    for (TxFormulaCell* f : keep) f->ClearDirty();
}

constexpr int kMaxSteps = 100;
constexpr double kTolerance = 0.001;
constexpr double kMinSlope = 1e-10;

// The variable cell takes x in place; its column forgets what it kept of
// the order of its numbers.
void SetVariable(TxValueCell& variable, const TxColumn* column, double x) {
    variable.SetValue(x);
    if (column) column->ValueChanged();
}

// The formula's result minus the target after a recalculation with the
// variable cell holding x; false when the formula reports an error or the
// deviation is not finite.
bool Trial(TxCellDocument& doc, const std::vector<TxFormulaCell*>& keep, TxValueCell& variable, const TxColumn* column,
           TxFormulaCell& formula, double x, double target, double& deviation) {
    SetVariable(variable, column, x);
    SetDirtyExcept(doc, keep);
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
    const TxTable* vTable = doc->GetTable(vTab);
    const TxColumn* vColumn = vTable ? vTable->GetColumn(vCol) : nullptr;
    auto& formula = static_cast<TxFormulaCell&>(*fCell);
    // The formula that holds this function would run itself again.
    if (formula.GetRunning()) {
        in.PushError(TXERR_CIRCULAR);
        return;
    }

    RememberGoalSeekCell(*doc, in.GetCol(), in.GetRow(), in.GetTab());
    const std::vector<TxFormulaCell*> keep = CurrentGoalSeekCells(*doc, formula);
    const double x0 = variable.GetValue();
    double f = 0.0;
    bool succeeded = false;
    double best = x0;
    if (Trial(*doc, keep, variable, vColumn, formula, x0, target, f)) {
        double bestDeviation = std::fabs(f);
        double xp = x0, fp = f;
        double x = x0 + kMinSlope;
        for (int step = 0; step < kMaxSteps && std::isfinite(x); ++step) {
            double g = 0.0;
            if (!Trial(*doc, keep, variable, vColumn, formula, x, target, g)) break;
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
    SetVariable(variable, vColumn, x0);
    SetDirtyExcept(*doc, keep);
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

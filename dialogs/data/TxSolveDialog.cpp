/*
 * Asks for a formula cell, a target value and a variable cell, and turns them into solver
 * parameters. The formula field starts with the cursor cell, and cells picked in the table are
 * written into one of the two reference fields. OK runs Check, which fills aParams_ only when
 * every field passes; the OK handler then receives them, followed by the close handler.
 */
#include "dialogs/data/TxSolveDialog.h"

#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "numfmt/NumberFormatter.h"

namespace {

// The dialog's strings.
constexpr uint16_t STR_BAD_VARIABLE = 1;
constexpr uint16_t STR_BAD_FORMULA = 2;
constexpr uint16_t STR_NO_FORMULA = 3;
constexpr uint16_t STR_BAD_TARGET = 4;

// Rebuilds the address from column, row and table with all three flags false, so flags on a cursor
// or parsed reference are not carried over.
TxRefAddress Absolute(const TxAddress& r) { return TxRefAddress(r.GetCol(), r.GetRow(), r.GetTab(), false, false, false); }

}  // namespace

TxSolveDialog::TxSolveDialog(Window* pParent, TxDocument& rDoc, const TxRefAddress& rCursor)
    : TxModalDialog(pParent, RID_TX_SOLVE_DIALOG), rDoc_(rDoc), nTab_(rCursor.GetTab()), aFrame_(this, 10),
      aFormulaText_(this, 11), aTargetText_(this, 12), aVariableText_(this, 13), aFormula_(this, 1), aTarget_(this, 2),
      aVariable_(this, 3), pRefEdit_(&aFormula_) {
    String aText;
    MakeRefText(aText, &rDoc_, nTab_, Absolute(rCursor));
    aFormula_.SetText(aText);
    aOk_.SetClickHdl([this](PushButton&) {
        if (!Check()) return;
        // Without an OK handler the dialog ends itself with RET_OK; with one, closing is left to
        // the close handler.
        if (!fnOk_) {
            EndDialog(RET_OK);
            return;
        }
        fnOk_(aParams_);
        if (fnClose_) fnClose_();
    });
    aCancel_.SetClickHdl([this](PushButton&) {
        if (fnClose_)
            fnClose_();
        else
            EndDialog(RET_CANCEL);
    });
    Arrange(LayoutBox().Add(aFrame_, LayoutBox()
                                         .Add(aFormulaText_)
                                         .Add(aFormula_)
                                         .Add(aTargetText_)
                                         .Add(aTarget_)
                                         .Add(aVariableText_)
                                         .Add(aVariable_)));
    aFormula_.GrabFocus();
}

// pRefEdit_ outlasts the focus change: after the variable field, a pick made while the target
// field has the focus still lands in the variable field.
void TxSolveDialog::SetReferenceCell(const TxRefAddress& rCell) {
    // The target value takes no reference: the last reference edit does.
    if (GetFocusControl() == &aFormula_ || GetFocusControl() == &aVariable_)
        pRefEdit_ = static_cast<Edit*>(GetFocusControl());
    String aText;
    MakeRefText(aText, &rDoc_, nTab_, Absolute(rCell));
    pRefEdit_->SetText(aText);
}

// Focusing a reference field here also makes it the one the next picked cell fills.
void TxSolveDialog::Fail(uint16_t nString, Edit& rField) {
    ShowError(GetDialogString(nString));
    rField.GrabFocus();
}

bool TxSolveDialog::Check() {
    TxRefAddress aFormula, aVariable;
    if (!ParseCellRefText(&rDoc_, aFormula_.GetText(), nTab_, aFormula)) {
        Fail(STR_BAD_FORMULA, aFormula_);
        return false;
    }
    if (!ParseCellRefText(&rDoc_, aVariable_.GetText(), nTab_, aVariable)) {
        Fail(STR_BAD_VARIABLE, aVariable_);
        return false;
    }
    uint32_t nKey = 0;
    double fValue = 0.0;
    NumberFormatter* pFormatter = rDoc_.GetFormatTable();
    // The parse only tests that the target is a number; key and value are dropped, and the
    // parameters take the text as typed.
    if (!pFormatter || !pFormatter->ParseNumber(aTarget_.GetText(), nKey, fValue)) {
        Fail(STR_BAD_TARGET, aTarget_);
        return false;
    }
    if (rDoc_.GetCellType(aFormula.GetCol(), aFormula.GetRow(), aFormula.GetTab()) != CELLTYPE_FORMULA) {
        Fail(STR_NO_FORMULA, aFormula_);
        return false;
    }
    aParams_ = TxSolveParams(Absolute(aFormula), Absolute(aVariable), aTarget_.GetText());
    return true;
}

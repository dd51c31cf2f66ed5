/*
 * Edits the settings of a series fill and hands them back through the getters after OK. The
 * constructor checks the radio buttons and fills the two edits from the values given, and a click
 * on a series type goes to ApplyTypeRule, which enables just the controls that type uses. Ok reads
 * everything back into the members and closes the dialog, or reports the first number it cannot
 * read and stays open.
 */
#include "dialogs/TxFillSeriesDialog.h"

#include <cmath>
#include <limits>

#include "core/TxDocument.h"
#include "numfmt/NumberFormatter.h"

namespace {

constexpr uint16_t STR_INVALID_NUMBER = 50;

// The direction of each radio button 1..4 and the button of each direction.
constexpr std::array<uint16_t, 4> aDirectionOfButton = {3, 1, 2, 0};
// The inverse of the table above, and the two must be changed together: direction 0 is button 4,
// and aDirectionOfButton[4 - 1] is 0 again.
constexpr std::array<uint16_t, 4> aButtonOfDirection = {4, 2, 3, 1};

// What an edit shows of a number: its whole part (a value beyond the 32-bit
// range in full); nothing for no end.
String NumberText(double f, const TxDocument* pDocument) {
    // Both signs of the no-end value give an empty edit; Ok turns the empty edit back into the
    // value with the sign of the increment.
    if (std::fabs(f) == TX_FILL_NO_END || std::isnan(f)) return String();
    // The cast cuts off the fraction, so the bounds lie one beyond the 32-bit range: -2147483648.5
    // becomes -2147483648 and still fits.
    if (f > -2147483649.0 && f < 2147483648.0) return String(int32_t(f));
    String a;
    // Without a document or its formatter the text stays empty.
    if (NumberFormatter* p = pDocument ? pDocument->GetFormatTable() : nullptr) p->GetInputString(f, 0, a);
    return a;
}

}  // namespace

TxFillSeriesDialog::TxFillSeriesDialog(Window* pParent, const TxDocument* pDocument, uint16_t nDirection,
                                       uint16_t nSeriesType, uint16_t nDateUnit, double fIncrement, double fEndValue)
    : TxModalDialog(pParent, RID_TX_FILL_SERIES_DIALOG), pDocument_(pDocument), nDirection_(nDirection),
      nSeriesType_(nSeriesType), nDateUnit_(nDateUnit), fIncrement_(fIncrement), fEndValue_(fEndValue),
      aDirectionFrame_(this, 9), aDirections_{RadioButton(this, 1, WB_GROUP), RadioButton(this, 2),
                                              RadioButton(this, 3), RadioButton(this, 4)},
      aTypeFrame_(this, 19), aTypes_{RadioButton(this, 10, WB_GROUP), RadioButton(this, 11), RadioButton(this, 12),
                                     RadioButton(this, 13)},
      aUnitFrame_(this, 29), aUnits_{RadioButton(this, 20, WB_GROUP), RadioButton(this, 21), RadioButton(this, 22),
                                     RadioButton(this, 23)},
      aIncrementLabel_(this, 30), aIncrement_(this, 39), aEndLabel_(this, 40), aEnd_(this, 49) {
    // A value outside the range checks no button, and Ok then leaves the member at the value that
    // was passed in.
    if (nDirection < 4) aDirections_[aButtonOfDirection[nDirection] - 1].Check();
    if (nSeriesType >= 1 && nSeriesType <= 4) aTypes_[nSeriesType - 1].Check();
    ApplyTypeRule(nSeriesType);
    if (nDateUnit < 4) aUnits_[nDateUnit].Check();
    aIncrement_.SetText(NumberText(fIncrement, pDocument));
    aEnd_.SetText(NumberText(fEndValue, pDocument));
    for (uint16_t i = 0; i < aTypes_.size(); ++i)
        aTypes_[i].SetClickHdl([this, i](RadioButton&) { ApplyTypeRule(uint16_t(i + 1)); });
    aOk_.SetClickHdl([this](PushButton&) { Ok(); });

    // Shown in the order of the directions: down, right, up, left.
    LayoutBox aDirections;
    // Buttons 4, 2, 3, 1 by id, so the layout differs from the order of the array.
    for (uint16_t nDir = 0; nDir < 4; ++nDir) aDirections.Add(aDirections_[aButtonOfDirection[nDir] - 1]);
    LayoutBox aTypes, aUnits;
    for (RadioButton& r : aTypes_) aTypes.Add(r);
    for (RadioButton& r : aUnits_) aUnits.Add(r);
    LayoutBox aGroups(LayoutBox::ROW);
    aGroups.Add(aDirectionFrame_, std::move(aDirections))
        .Add(aTypeFrame_, std::move(aTypes))
        .Add(aUnitFrame_, std::move(aUnits));
    LayoutBox aNumbers(LayoutBox::FORM);
    aNumbers.Add(aIncrementLabel_).Add(aIncrement_).Add(aEndLabel_).Add(aEnd_);
    Arrange(LayoutBox().Add(std::move(aGroups)).Add(std::move(aNumbers)));
}

// Runs once for the starting type and again at each click on a type. Only type 3 enables the date
// units, and only type 4 disables the numbers. Texts and checks stay as they are, so switching
// back finds them unchanged.
void TxFillSeriesDialog::ApplyTypeRule(uint16_t nType) {
    const bool bDates = nType == 3;
    aUnitFrame_.Enable(bDates);
    for (RadioButton& r : aUnits_) r.Enable(bDates);
    const bool bNumbers = nType != 4;
    aIncrementLabel_.Enable(bNumbers);
    aIncrement_.Enable(bNumbers);
    aEndLabel_.Enable(bNumbers);
    aEnd_.Enable(bNumbers);
}

// Leaves rValue untouched unless it returns true. A missing formatter, a text it refuses and a
// result that is not finite all count as failure.
bool TxFillSeriesDialog::ParseNumber(const String& rText, double& rValue) const {
    NumberFormatter* p = pDocument_ ? pDocument_->GetFormatTable() : nullptr;
    uint32_t nKey = 0;
    double f = 0;
    if (!p || !p->ParseNumber(rText, nKey, f) || !std::isfinite(f)) return false;
    rValue = f;
    return true;
}

void TxFillSeriesDialog::Ok() {
    // Button i stands for type i + 1 and unit i, while a direction needs the table. A group
    // without a checked button keeps its old value.
    for (uint16_t i = 0; i < 4; ++i) {
        if (aDirections_[i].IsChecked()) nDirection_ = aDirectionOfButton[i];
        if (aTypes_[i].IsChecked()) nSeriesType_ = uint16_t(i + 1);
        if (aUnits_[i].IsChecked()) nDateUnit_ = i;
    }
    // The automatic series uses neither number, and its edits are disabled:
    // a text left in them must not hold the dialog open.
    if (nSeriesType_ == 4) {
        EndDialog(RET_OK);
        return;
    }
    // Parsed into a local first, so that a text that fails does not disturb fIncrement_.
    double fIncrement = 0;
    if (!ParseNumber(aIncrement_.GetText(), fIncrement)) {
        ShowError(GetDialogString(STR_INVALID_NUMBER));
        aIncrement_.GrabFocus();
        return;
    }
    fIncrement_ = fIncrement;
    if (aEnd_.GetText().IsEmpty()) {
        // An increment of 0 counts as upward and gets the positive value.
        fEndValue_ = fIncrement_ >= 0 ? TX_FILL_NO_END : -TX_FILL_NO_END;
    } else {
        double fEnd = 0;
        if (!ParseNumber(aEnd_.GetText(), fEnd)) {
            ShowError(GetDialogString(STR_INVALID_NUMBER));
            aEnd_.GrabFocus();
            return;
        }
        fEndValue_ = fEnd;
    }
    EndDialog(RET_OK);
}

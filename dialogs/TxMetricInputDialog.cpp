/*
 * Asks for one length, taking and returning it in twips while the field works in its own unit. The
 * constructor sets unit and digits first, as the scaled limits and the converted value depend on
 * them.
 */
#include "dialogs/TxMetricInputDialog.h"

#include <algorithm>

TxMetricInputDialog::TxMetricInputDialog(Window* pParent, const String& rTitle, const String& rLabel, int32_t nValue,
                                         uint16_t nDecimalDigits, uint16_t nUnit, int32_t nMaximum, int32_t nMinimum,
                                         int32_t nFirst, int32_t nLast, int32_t nSpinStep)
    : TxModalDialog(pParent, RID_TX_METRIC_INPUT_DIALOG), aField_(this, 1), aLabel_(this, 110) {
    SetText(rTitle);
    aLabel_.SetText(rLabel);
    aField_.SetUnit(nUnit <= FUNIT_TWIP ? FieldUnit(nUnit) : FUNIT_NONE);
    aField_.SetDecimalDigits(nDecimalDigits);
    // The field takes its limits with the decimals counted in: with two digits the scale is 100
    // and a maximum of 5 becomes 500. The 64-bit scale keeps the products out of int32_t
    // arithmetic.
    int64_t nScale = 1;
    for (uint16_t i = 0; i < aField_.GetDecimalDigits(); ++i) nScale *= 10;
    aField_.SetMax(nMaximum * nScale);
    aField_.SetMin(nMinimum * nScale);
    aField_.SetFirst(nFirst * nScale);
    aField_.SetLast(nLast * nScale);
    aField_.SetSpinSize(nSpinStep * nScale);
    aField_.SetValue(nValue, FUNIT_TWIP);
    aField_.GrabFocus();
    Arrange(LayoutBox(LayoutBox::ROW).Add(aLabel_).Add(aField_));
}

int32_t TxMetricInputDialog::GetInputValue() const {
    const int64_t n = aField_.GetValue(FUNIT_TWIP);
    return int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

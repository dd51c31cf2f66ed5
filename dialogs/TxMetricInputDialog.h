// One length in a metric field: a row height or a column width, or the
// extra space of the optimal ones ("RowHeight", "OptimalRowHeight",
// "ColumnWidth", "OptimalColumnWidth"). The dialog widens with its label.
// Values in and out are twips; the field shows them in its unit.
#pragma once

#include <cstdint>

#include "dialogs/TxModalDialog.h"

constexpr uint16_t RID_TX_METRIC_INPUT_DIALOG = 25617;

class TxMetricInputDialog : public TxModalDialog {
public:
    // nUnit: a FieldUnit (1 millimetres). The maximum, minimum, first and
    // last values and the spin step are whole units, scaled here by the
    // decimal digits.
    TxMetricInputDialog(Window* pParent, const String& rTitle, const String& rLabel, int32_t nValue,
                        uint16_t nDecimalDigits, uint16_t nUnit, int32_t nMaximum, int32_t nMinimum, int32_t nFirst,
                        int32_t nLast, int32_t nSpinStep);

    // After OK: the value in twips.
    int32_t GetInputValue() const;

private:
    MetricField aField_;
    FixedText aLabel_;
};

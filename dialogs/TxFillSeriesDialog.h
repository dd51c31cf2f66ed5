// How "FillSeries" fills the marked area: direction, series type, date unit,
// increment and end value. The two numbers are read with the document's
// number formatter (German input: "2,5", "31.12.2026"); a text it does not
// take keeps the dialog open with an error and the focus in that edit. An
// empty end value means no end: TX_FILL_NO_END, negative for a negative
// increment.
//
// Direction 0 down, 1 right, 2 up, 3 left; series type 1 arithmetic, 2
// geometric, 3 dates (with the date unit: 0 days, 1 weekdays, 2 months,
// 3 years), 4 automatic (without increment and end value).
#pragma once

#include <array>
#include <cstdint>

#include "dialogs/TxModalDialog.h"

class TxDocument;

constexpr uint16_t RID_TX_FILL_SERIES_DIALOG = 25619;
constexpr double TX_FILL_NO_END = 1.7e307;

class TxFillSeriesDialog : public TxModalDialog {
public:
    TxFillSeriesDialog(Window* pParent, const TxDocument* pDocument, uint16_t nDirection, uint16_t nSeriesType,
                       uint16_t nDateUnit, double fIncrement, double fEndValue);

    // After OK.
    uint16_t GetDirection() const { return nDirection_; }
    uint16_t GetSeriesType() const { return nSeriesType_; }
    uint16_t GetDateUnit() const { return nDateUnit_; }
    double GetIncrement() const { return fIncrement_; }
    double GetEndValue() const { return fEndValue_; }

private:
    void ApplyTypeRule(uint16_t nType);
    bool ParseNumber(const String& rText, double& rValue) const;
    void Ok();

    const TxDocument* pDocument_;
    uint16_t nDirection_, nSeriesType_, nDateUnit_;
    double fIncrement_, fEndValue_;
    GroupBox aDirectionFrame_;
    std::array<RadioButton, 4> aDirections_;  // ids 1..4
    GroupBox aTypeFrame_;
    std::array<RadioButton, 4> aTypes_;  // ids 10..13: types 1..4
    GroupBox aUnitFrame_;
    std::array<RadioButton, 4> aUnits_;  // ids 20..23: units 0..3
    FixedText aIncrementLabel_;
    Edit aIncrement_;
    FixedText aEndLabel_;
    Edit aEnd_;
};

// The zoom of a view: the mark to fit the window (kind 100), a fixed 200,
// 150, 100, 75 or 50 percent, or a percentage of the user's own (20..400),
// all kind 1 with the percentage.
#pragma once

#include <cstdint>

#include "dialogs/TxModalDialog.h"

constexpr uint16_t RID_TX_ZOOM_DIALOG = 25669;
constexpr uint16_t TX_ZOOM_KIND_PERCENT = 1;
constexpr uint16_t TX_ZOOM_KIND_FIT_MARK = 100;

class TxZoomDialog : public TxModalDialog {
public:
    TxZoomDialog(Window* pParent, uint16_t nZoom, uint16_t nMin, uint16_t nMax);
    // After OK.
    uint16_t GetKind() const { return nKind_; }
    uint16_t GetZoom() const { return nZoom_; }

private:
    void Ok();
    uint16_t nKind_ = TX_ZOOM_KIND_PERCENT;
    uint16_t nZoom_;
    GroupBox aFrame_;
    RadioButton aChoices_[7];  // ids 1..7: fit, 200, 150, 100, 75, 50, own
    NumericField aOwn_;        // id 8
};

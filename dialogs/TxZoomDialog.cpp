/*
 * Maps a zoom percentage to one of seven radio buttons and back. The constructor checks the
 * matching button, and Ok turns the checked one into the kind and percentage that the getters
 * return.
 */
#include "dialogs/TxZoomDialog.h"

namespace {
// Indexed like aChoices_; slot 0 belongs to fitting the mark and holds no percentage.
constexpr uint16_t aFixed[] = {0, 200, 150, 100, 75, 50};
}  // namespace

TxZoomDialog::TxZoomDialog(Window* pParent, uint16_t nZoom, uint16_t nMin, uint16_t nMax)
    : TxModalDialog(pParent, RID_TX_ZOOM_DIALOG), nZoom_(nZoom), aFrame_(this, 9),
      aChoices_{RadioButton(this, 1, WB_GROUP), RadioButton(this, 2), RadioButton(this, 3), RadioButton(this, 4),
                RadioButton(this, 5), RadioButton(this, 6), RadioButton(this, 7)},
      aOwn_(this, 8) {
    aOwn_.SetMin(nMin);
    aOwn_.SetMax(nMax);
    aOwn_.SetUnitText(String("%"));
    aOwn_.SetSpinSize(10);
    aOwn_.SetValue(nZoom);
    // Index 6, the user's own percentage, stands unless a fixed value matches: 100 checks button
    // 3, 120 stays at 6.
    int nChecked = 6;
    for (int i = 1; i < 6; ++i)
        if (aFixed[i] == nZoom) nChecked = i;
    aChoices_[nChecked].Check();
    aOwn_.Enable(nChecked == 6);
    for (int i = 0; i < 7; ++i) aChoices_[i].SetClickHdl([this, i](RadioButton&) { aOwn_.Enable(i == 6); });
    aOwn_.SetModifyHdl([this](NumericField&) { aChoices_[6].Check(); });
    aOk_.SetClickHdl([this](PushButton&) { Ok(); });
    LayoutBox aChoices;
    for (RadioButton& r : aChoices_) aChoices.Add(r);
    aChoices.Add(aOwn_);
    Arrange(LayoutBox().Add(aFrame_, std::move(aChoices)));
}

// When the mark is to fit, nZoom_ keeps the value given to the constructor.
void TxZoomDialog::Ok() {
    nKind_ = TX_ZOOM_KIND_PERCENT;
    if (aChoices_[0].IsChecked())
        nKind_ = TX_ZOOM_KIND_FIT_MARK;
    else if (aChoices_[6].IsChecked())
        nZoom_ = uint16_t(aOwn_.GetValue());
    else
        for (int i = 1; i < 6; ++i)
            if (aChoices_[i].IsChecked()) nZoom_ = aFixed[i];
    EndDialog(RET_OK);
}

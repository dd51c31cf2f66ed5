/*
 * Fills the chart dialog with its starting values, the first type and a legend. OK only ends the
 * dialog; the caller then reads the controls through the getters.
 */
#include "dialogs/TxChartDialog.h"

#include "rtools/ResourceManager.h"

namespace {

// GetType returns the list position, 0 to 5 here, so the text entries must stay in the order of
// the chart library's type numbers.
constexpr uint16_t kTypes = 6;

}  // namespace

TxChartDialog::TxChartDialog(Window* pParent)
    : TxModalDialog(pParent, RID_TX_CHART_DIALOG), aTypeText_(this, 1), aTitleText_(this, 2), aXText_(this, 3),
      aYText_(this, 4), aType_(this, 5, WB_DROPDOWN), aTitle_(this, 6), aXTitle_(this, 7), aYTitle_(this, 8),
      aLegend_(this, 9) {
    const ResourceManager aRes(String("tabrix3"));
    // The type names: entries 10, 11, ... of the dialog's list.
    for (uint16_t n = 0; n < kTypes; ++n) aType_.InsertEntry(aRes.GetListString(RID_TX_CHART_DIALOG, uint16_t(10 + n)));
    aType_.SelectEntryPos(0);
    for (Edit* p : {&aTitle_, &aXTitle_, &aYTitle_}) p->SetMaxTextLen(255);
    aLegend_.Check(true);
    aOk_.SetClickHdl([this](PushButton&) { EndDialog(RET_OK); });
    LayoutBox aForm(LayoutBox::FORM);
    aForm.Add(aTypeText_).Add(aType_).Add(aTitleText_).Add(aTitle_).Add(aXText_).Add(aXTitle_).Add(aYText_).Add(
        aYTitle_);
    LayoutBox aAll(LayoutBox::COLUMN);
    aAll.Add(std::move(aForm)).Add(aLegend_);
    Arrange(std::move(aAll));
}

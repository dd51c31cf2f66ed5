#include "dialogs/TxDrawAttrDialog.h"

#include <algorithm>

#include "rtools/ResourceManager.h"

namespace {

constexpr uint16_t kColors = 16;

void FillColors(ListBox& rList, uint16_t nColor) {
    const ResourceManager aRes(String("tabrix3"));
    for (uint16_t n = 0; n < kColors; ++n) rList.InsertEntry(aRes.GetListString(RID_TX_DRAW_COLOR_NAMES, n));
    rList.SelectEntryPos(std::min<uint16_t>(nColor, kColors - 1));
}

// Entries 10, 11, ... of the dialog's list resource.
void FillChoices(ListBox& rList, uint16_t nResId, uint16_t nCount, uint16_t nSelect) {
    const ResourceManager aRes(String("tabrix3"));
    for (uint16_t n = 0; n < nCount; ++n) rList.InsertEntry(aRes.GetListString(nResId, uint16_t(10 + n)));
    rList.SelectEntryPos(std::min<uint16_t>(nSelect, uint16_t(nCount - 1)));
}

}  // namespace

TxDrawLineDialog::TxDrawLineDialog(Window* pParent, uint16_t nStyle, uint16_t nColor, int32_t nWidth)
    : TxModalDialog(pParent, RID_TX_DRAW_LINE_DIALOG), aStyleText_(this, 1), aColorText_(this, 2),
      aWidthText_(this, 3), aStyle_(this, 4, WB_DROPDOWN), aColor_(this, 5, WB_DROPDOWN), aWidth_(this, 6) {
    FillChoices(aStyle_, RID_TX_DRAW_LINE_DIALOG, 3, nStyle);
    FillColors(aColor_, nColor);
    aWidth_.SetMin(0);
    aWidth_.SetMax(5000);
    aWidth_.SetSpinSize(10);
    aWidth_.SetUnitText(String("1/100 mm"));
    aWidth_.SetValue(std::clamp<int32_t>(nWidth, 0, 5000));
    aOk_.SetClickHdl([this](PushButton&) { EndDialog(RET_OK); });
    LayoutBox aForm(LayoutBox::FORM);
    aForm.Add(aStyleText_).Add(aStyle_).Add(aColorText_).Add(aColor_).Add(aWidthText_).Add(aWidth_);
    Arrange(std::move(aForm));
}

TxDrawAreaDialog::TxDrawAreaDialog(Window* pParent, uint16_t nFillStyle, uint16_t nColor)
    : TxModalDialog(pParent, RID_TX_DRAW_AREA_DIALOG), aFillText_(this, 1), aColorText_(this, 2),
      aFill_(this, 4, WB_DROPDOWN), aColor_(this, 5, WB_DROPDOWN) {
    FillChoices(aFill_, RID_TX_DRAW_AREA_DIALOG, 2, nFillStyle ? 1 : 0);
    FillColors(aColor_, nColor);
    aColor_.Enable(aFill_.GetSelectEntryPos() == 1);
    aFill_.SetSelectHdl([this](ListBox& r) { aColor_.Enable(r.GetSelectEntryPos() == 1); });
    aOk_.SetClickHdl([this](PushButton&) { EndDialog(RET_OK); });
    LayoutBox aForm(LayoutBox::FORM);
    aForm.Add(aFillText_).Add(aFill_).Add(aColorText_).Add(aColor_);
    Arrange(std::move(aForm));
}

TxDrawTransformDialog::TxDrawTransformDialog(Window* pParent, const Rectangle& rRect)
    : TxModalDialog(pParent, RID_TX_DRAW_TRANSFORM_DIALOG), aXText_(this, 1), aYText_(this, 2), aWText_(this, 3),
      aHText_(this, 4), aAngleText_(this, 5), aX_(this, 11), aY_(this, 12), aW_(this, 13), aH_(this, 14),
      aAngle_(this, 15) {
    // 10000000 drawing units: the end of a table.
    const int32_t aValues[] = {rRect.Left(), rRect.Top(), rRect.Right() - rRect.Left(), rRect.Bottom() - rRect.Top()};
    NumericField* aFields[] = {&aX_, &aY_, &aW_, &aH_};
    for (int i = 0; i < 4; ++i) {
        aFields[i]->SetMin(i < 2 ? 0 : 1);
        aFields[i]->SetMax(10000000);
        aFields[i]->SetSpinSize(100);
        aFields[i]->SetUnitText(String("1/100 mm"));
        aFields[i]->SetValue(std::clamp<int32_t>(aValues[i], i < 2 ? 0 : 1, 10000000));
    }
    aAngle_.SetMin(-359);
    aAngle_.SetMax(359);
    aAngle_.SetSpinSize(15);
    aAngle_.SetUnitText(String("\xB0"));
    aAngle_.SetValue(0);
    aOk_.SetClickHdl([this](PushButton&) { EndDialog(RET_OK); });
    LayoutBox aForm(LayoutBox::FORM);
    aForm.Add(aXText_).Add(aX_).Add(aYText_).Add(aY_).Add(aWText_).Add(aW_).Add(aHText_).Add(aH_).Add(aAngleText_).Add(
        aAngle_);
    Arrange(std::move(aForm));
}

Rectangle TxDrawTransformDialog::GetRect() const {
    const int32_t x = int32_t(aX_.GetValue()), y = int32_t(aY_.GetValue());
    return Rectangle(x, y, x + int32_t(aW_.GetValue()), y + int32_t(aH_.GetValue()));
}

NumericField& TxDrawTransformDialog::GetField(uint16_t nId) {
    NumericField* aFields[] = {&aX_, &aY_, &aW_, &aH_, &aAngle_};
    return *aFields[std::min<uint16_t>(nId >= 11 ? uint16_t(nId - 11) : 0, 4)];
}

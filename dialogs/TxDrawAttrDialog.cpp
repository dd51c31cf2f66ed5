/*
 * Edits the line, the area fill and the position of drawing objects in three modal dialogs. Each
 * loads its controls in the constructor, and OK only ends the dialog, so the caller fetches the
 * result afterwards with GetAttr or GetRect. The line and area dialogs keep attributes they were
 * given and fall back on them where a list has no matching entry. The area dialog also sends each
 * change to a preview window, using the same GetAttr as the caller.
 */
#include "dialogs/TxDrawAttrDialog.h"

#include <algorithm>

#include "core/TxDrawFill.h"
#include "drawmodel/DrawAttrLists.h"
#include "rtools/ResourceManager.h"

namespace {

constexpr uint16_t kColors = 16;

// The list position is the colour number. A number past the end selects the last entry, so 20
// shows as 15.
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

TxDrawLineDialog::TxDrawLineDialog(Window* pParent, const DrawAttr& rAttr)
    : TxModalDialog(pParent, RID_TX_DRAW_LINE_DIALOG), aStyleText_(this, 1), aColorText_(this, 2),
      aWidthText_(this, 3), aDashText_(this, 7), aStyle_(this, 4, WB_DROPDOWN), aColor_(this, 5, WB_DROPDOWN),
      aWidth_(this, 6), aDash_(this, 8, WB_DROPDOWN), aDashWas_(rAttr.dash) {
    FillChoices(aStyle_, RID_TX_DRAW_LINE_DIALOG, 3, rAttr.lineStyle);
    FillColors(aColor_, rAttr.lineColor);
    aWidth_.SetMin(0);
    aWidth_.SetMax(5000);
    aWidth_.SetSpinSize(10);
    aWidth_.SetUnitText(String("1/100 mm"));
    // A width outside the field's range is shown at its nearest limit: 7000 becomes 5000.
    aWidth_.SetValue(std::clamp<int32_t>(rAttr.lineWidth, 0, 5000));
    for (const auto& e : DrawDashList()) aDash_.InsertEntry(String(e.pName));
    const uint16_t nDash = DrawFindDash(rAttr.dash);
    // A dash that is not in the list selects nothing; GetAttr then returns the one kept in
    // aDashWas_.
    if (nDash != 0xFFFF) aDash_.SelectEntryPos(nDash);
    EnableDash();
    aStyle_.SetSelectHdl([this](ListBox&) { EnableDash(); });
    aOk_.SetClickHdl([this](PushButton&) { EndDialog(RET_OK); });
    LayoutBox aForm(LayoutBox::FORM);
    aForm.Add(aStyleText_).Add(aStyle_).Add(aDashText_).Add(aDash_).Add(aColorText_).Add(aColor_).Add(aWidthText_).Add(
        aWidth_);
    Arrange(std::move(aForm));
}

// Position 2 is the dashed style. Disabling the list leaves its selection alone, and GetAttr reads
// the dash whatever the style is.
void TxDrawLineDialog::EnableDash() { aDash_.Enable(aStyle_.GetSelectEntryPos() == 2); }

// Sets the four line members only; the rest of rAttr stays as the caller passed it.
void TxDrawLineDialog::GetAttr(DrawAttr& rAttr) const {
    rAttr.lineStyle = GetStyle();
    rAttr.lineColor = GetColor();
    rAttr.lineWidth = GetWidth();
    const uint16_t nDash = aDash_.GetSelectEntryPos();
    rAttr.dash = nDash < DrawDashList().size() ? DrawDashList()[nDash].aValue : aDashWas_;
}

TxDrawAreaPreview::TxDrawAreaPreview(Window* pParent) : Window(pParent) { SetMinSizePixel(Size(160, 70)); }

void TxDrawAreaPreview::SetAttr(const DrawAttr& rAttr) {
    aAttr_ = rAttr;
    Invalidate();
}

void TxDrawAreaPreview::Paint(const Rectangle&) {
    const Size s = GetSizePixel();
    SetPen(Pen(Color(COL_WHITE)));
    SetFillInBrush(Brush(Color(COL_WHITE)));
    DrawRect(Rectangle(Point(0, 0), s));
    // Leaves a margin around the sample: at the minimum size of 160 by 70 it runs from 8 to 151
    // across and from 8 to 61 down. A window too small for the margins gets just the white ground.
    const Rectangle r(8, 8, s.width - 9, s.height - 9);
    if (r.IsEmpty()) return;
    const std::vector<Point> aPoly{r.TopLeft(), Point(r.Right(), r.Top()), r.BottomRight(), Point(r.Left(), r.Bottom())};
    const DrawAttr& a = aAttr_;
    switch (a.fillStyle) {
    case DRAWFILL_SOLID:
        SetFillInBrush(Brush(Color(ColorName(a.fillColor))));
        DrawRect(r);
        break;
    case DRAWFILL_GRADIENT:
        DrawGradient(aPoly, r, TxGradientOf(a.gradient));
        break;
    // An inch is 2540 units, so a hatch distance of 1270 becomes 48 pixels.
    case DRAWFILL_HATCH:
        // At the screen's 96 dots per inch (1/100 mm a unit).
        DrawHatch(aPoly, TxHatchOf(a.hatch, a.hatch.distance * 96 / 2540));
        break;
    case DRAWFILL_BITMAP:
        DrawPattern(aPoly, a.bitmap.bits, Color(ColorName(a.bitmap.foreColor)), Color(ColorName(a.bitmap.backColor)));
        break;
    default:
        break;
    }
    // The frame comes last and with a null brush, so it neither hides the fill nor is painted over
    // by it. Without a fill it is all that shows.
    SetPen(Pen(Color(COL_BLACK)));
    SetFillInBrush(Brush(BRUSH_NULL));
    DrawRect(r);
}

TxDrawAreaDialog::TxDrawAreaDialog(Window* pParent, const DrawAttr& rAttr)
    : TxModalDialog(pParent, RID_TX_DRAW_AREA_DIALOG), aFillText_(this, 1), aColorText_(this, 2),
      aEntryText_(this, 3), aFill_(this, 4, WB_DROPDOWN), aColor_(this, 5, WB_DROPDOWN),
      aEntry_(this, 6, WB_DROPDOWN), aPreview_(this), aAttr_(rAttr) {
    // The list position is compared with the DRAWFILL constants later, so the texts must be in the
    // order of those values.
    FillChoices(aFill_, RID_TX_DRAW_AREA_DIALOG, 5, std::min<uint16_t>(rAttr.fillStyle, DRAWFILL_BITMAP));
    FillColors(aColor_, rAttr.fillColor);
    FillEntries();
    // The entries are rebuilt before the preview is refreshed; otherwise GetAttr would apply a
    // position from the previous fill's list to the new one.
    aFill_.SetSelectHdl([this](ListBox&) {
        FillEntries();
        Changed();
    });
    aColor_.SetSelectHdl([this](ListBox&) { Changed(); });
    aEntry_.SetSelectHdl([this](ListBox&) { Changed(); });
    Changed();
    aOk_.SetClickHdl([this](PushButton&) { EndDialog(RET_OK); });
    LayoutBox aForm(LayoutBox::FORM);
    aForm.Add(aFillText_).Add(aFill_).Add(aColorText_).Add(aColor_).Add(aEntryText_).Add(aEntry_);
    Arrange(std::move(LayoutBox().Add(std::move(aForm)).Add(aPreview_)));
}

// The entries of the chosen fill's list, the attributes' own selected.
void TxDrawAreaDialog::FillEntries() {
    aEntry_.Clear();
    uint16_t nSelect = 0xFFFF;
    // Matches by value against aAttr_, which the user's picks do not change. Switching to another
    // fill and back therefore selects the original entry again, not the one picked in between.
    // Without a match nSelect stays 0xFFFF and nothing is selected.
    auto fill = [this, &nSelect](const auto& rList, const auto& rValue) {
        for (const auto& e : rList) aEntry_.InsertEntry(String(e.pName));
        for (size_t i = 0; i < rList.size(); ++i)
            if (rList[i].aValue == rValue) nSelect = uint16_t(i);
    };
    switch (aFill_.GetSelectEntryPos()) {
    case DRAWFILL_GRADIENT:
        fill(DrawGradientList(), aAttr_.gradient);
        break;
    case DRAWFILL_HATCH:
        fill(DrawHatchList(), aAttr_.hatch);
        break;
    case DRAWFILL_BITMAP:
        fill(DrawBitmapList(), aAttr_.bitmap);
        break;
    default:
        break;
    }
    if (nSelect != 0xFFFF) aEntry_.SelectEntryPos(nSelect);
    // No fill and solid fill have no entries, which leaves this list disabled.
    aEntry_.Enable(aEntry_.GetEntryCount() > 0);
    aColor_.Enable(aFill_.GetSelectEntryPos() == DRAWFILL_SOLID);
}

void TxDrawAreaDialog::Changed() {
    // Works on a copy, because aAttr_ must keep the original values that FillEntries and GetAttr
    // fall back on.
    DrawAttr a = aAttr_;
    GetAttr(a);
    aPreview_.SetAttr(a);
}

void TxDrawAreaDialog::GetAttr(DrawAttr& rAttr) const {
    rAttr.fillStyle = GetFillStyle();
    rAttr.fillColor = GetColor();
    const uint16_t n = aEntry_.GetSelectEntryPos();
    // All three are reset to the originals first. The switch then replaces at most the one
    // belonging to the chosen fill, and only if an entry is selected, so a gradient outside the
    // list survives OK.
    rAttr.gradient = aAttr_.gradient;
    rAttr.hatch = aAttr_.hatch;
    rAttr.bitmap = aAttr_.bitmap;
    switch (rAttr.fillStyle) {
    case DRAWFILL_GRADIENT:
        if (n < DrawGradientList().size()) rAttr.gradient = DrawGradientList()[n].aValue;
        break;
    case DRAWFILL_HATCH:
        if (n < DrawHatchList().size()) rAttr.hatch = DrawHatchList()[n].aValue;
        break;
    case DRAWFILL_BITMAP:
        if (n < DrawBitmapList().size()) rAttr.bitmap = DrawBitmapList()[n].aValue;
        break;
    default:
        break;
    }
}

TxDrawTransformDialog::TxDrawTransformDialog(Window* pParent, const Rectangle& rRect)
    : TxModalDialog(pParent, RID_TX_DRAW_TRANSFORM_DIALOG), aXText_(this, 1), aYText_(this, 2), aWText_(this, 3),
      aHText_(this, 4), aAngleText_(this, 5), aX_(this, 11), aY_(this, 12), aW_(this, 13), aH_(this, 14),
      aAngle_(this, 15) {
    // 10000000 drawing units: the end of a table.
    const int32_t aValues[] = {rRect.Left(), rRect.Top(), rRect.Right() - rRect.Left(), rRect.Bottom() - rRect.Top()};
    NumericField* aFields[] = {&aX_, &aY_, &aW_, &aH_};
    for (int i = 0; i < 4; ++i) {
        // Left and top may be 0, but width and height are at least 1, so GetRect never returns a
        // right or bottom edge that meets or precedes the opposite one.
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
    // Undoes the constructor's subtraction: left 1000 and right 3500 are shown as width 2500 and
    // come back as 3500. At the fields' limits the sum is 20000000, well within int32_t.
    return Rectangle(x, y, x + int32_t(aW_.GetValue()), y + int32_t(aH_.GetValue()));
}

NumericField& TxDrawTransformDialog::GetField(uint16_t nId) {
    NumericField* aFields[] = {&aX_, &aY_, &aW_, &aH_, &aAngle_};
    // Ids 11 to 15 map to indexes 0 to 4. Other ids are pulled into the range instead of reading
    // past the array: 3 gives the first field, 20 the angle.
    return *aFields[std::min<uint16_t>(nId >= 11 ? uint16_t(nId - 11) : 0, 4)];
}

/*
 * Shows the program's autoformats by name beside a painted sample and edits that list in place.
 * Selected is the hub: it turns the list box position into nIndex_, sets the check boxes from that
 * format and hands it to the preview, so Add and Remove end by calling it. List box and format
 * list run in parallel, position for position, and a step that changes one must change the other
 * the same way. The preview borrows the current format and derives its layout and cell texts from
 * the format's flags.
 */
#include "dialogs/TxAutoFormatDialog.h"

#include <algorithm>
#include <string>

#include "data/TxAutoFormat.h"
#include "dialogs/TxStringInputDialog.h"
#include "obgui/Brush.h"
#include "obgui/Font.h"
#include "obgui/Pen.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "obitems/JustifyItem.h"

namespace {

// The dialog's strings.
constexpr uint16_t STR_NAME_TITLE = 100;
constexpr uint16_t STR_NAME_LABEL = 101;
constexpr uint16_t STR_REMOVE_QUERY = 103;  // "...#..." around the name
constexpr uint16_t STR_CLOSE = 200;
// The sample's labels: three columns, three rows, the sums.
constexpr uint16_t STR_SAMPLE_FIRST = 121;

// The field of each sample cell, row by row.
constexpr uint16_t aFieldOfCell[25] = {0, 1, 2,  1, 3, 4, 5, 6, 5, 7, 8,  9,  10,
                                       9, 11, 4, 5, 6, 5, 7, 12, 13, 14, 13, 15};

// Row 0 and column 0 hold labels; cell 7, in row 1 and column 2, is a number.
bool IsNumberCell(uint16_t i) { return i / 5 > 0 && i % 5 > 0; }

}  // namespace

// ---------------------------------------------------------------------------
// The sample table

TxAutoFormatPreview::TxAutoFormatPreview(TxModalDialog* pParent) : Window(pParent) {
    SetMinSizePixel(Size(260, 150));
    for (uint16_t i = 0; i < 7; ++i) aTexts_[i] = pParent->GetDialogString(uint16_t(STR_SAMPLE_FIRST + i));
    Layout();
}

// Sizes below 260 x 150 are laid out as if they had that size. There w is 254 and h 120, so the
// edge columns get 250 / 4 - 12 = 50 pixels and a row gets 116 / 5 = 23.
void TxAutoFormatPreview::Layout() {
    const Size s = GetSizePixel();
    const int32_t w = std::max<int32_t>(s.width, 260) - 6, h = std::max<int32_t>(s.height, 150) - 30;
    const int32_t nEdge = (w - 4) / 4 - 12;
    // With the width and height flag the middle columns shrink to a quarter of the remaining
    // space: 150 / 4 = 37 pixels instead of 150 / 3 = 50, which leaves the table narrower than the
    // window.
    const int32_t nMiddle = bSizes_ ? (w - 2 * nEdge - 4) / 4 : (w - 2 * nEdge - 4) / 3;
    const int32_t nRow = (h - 4) / 5;
    int32_t y = 2;
    for (uint16_t r = 0; r < 5; ++r) {
        int32_t x = 2;
        for (uint16_t c = 0; c < 5; ++c) {
            const int32_t nWidth = c == 0 || c == 4 ? nEdge : nMiddle;
            aCells_[r * 5 + c] = Rectangle(Point(x, y), Size(nWidth, nRow));
            x += nWidth - 1;  // neighbours share their border pixel
        }
        y += nRow - 1;
    }
}

// An inner cell shows its own index as its number, and the fixed sums are worked out from that:
// cells 6, 7 and 8 add up to the 21 in cell 9, cells 6, 11 and 16 to the 33 in cell 21. Changing
// the numbering means changing the sums. Cell 0 stays empty.
String TxAutoFormatPreview::GetCellText(uint16_t i) const {
    static const char* const aSums[25] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, "21",    nullptr, nullptr, nullptr, nullptr,
                                          "36",    nullptr, nullptr, nullptr, nullptr, "51",  nullptr,
                                          "33",    "36",    "39",    "108"};
    String aText;
    if (i >= 1 && i <= 3)
        aText = aTexts_[i - 1];
    else if (i == 4 || i == 20)
        aText = aTexts_[6];
    else if (i == 5 || i == 10 || i == 15)
        aText = aTexts_[3 + i / 5 - 1];
    else if (i < 25 && aSums[i])
        aText = String(aSums[i]);
    else if (IsNumberCell(i))
        aText = String(std::to_string(i).c_str());
    if (IsNumberCell(i) && pData_ && pData_->GetFlag(TXAF_FLAG_NUMFORMAT)) aText += ",00";
    return aText;
}

Rectangle TxAutoFormatPreview::GetCellRect(uint16_t i) const { return i < 25 ? aCells_[i] : Rectangle(); }

// The pointer is kept and the format not copied, so it must live until the next call; null leaves
// a white area.
void TxAutoFormatPreview::ShowFormat(const TxAutoFormatData* pData) {
    pData_ = pData;
    bSizes_ = pData && pData->GetFlag(TXAF_FLAG_OPTION);
    Layout();
    Invalidate();
}

void TxAutoFormatPreview::Paint(const Rectangle&) {
    // The window may have been resized since the last layout.
    Layout();
    SetPen(Pen(Color(COL_WHITE)));
    SetFillInBrush(Brush(Color(COL_WHITE)));
    DrawRect(Rectangle(Point(0, 0), GetSizePixel()));
    if (!pData_) return;
    const TxAutoFormatData& r = *pData_;
    for (uint16_t i = 0; i < 25; ++i) {
        // Columns 1 and 3 share fields, and so do rows 1 and 3: cells 6, 8, 16 and 18 all take
        // field 5.
        const uint16_t n = aFieldOfCell[i];
        const Rectangle& rCell = aCells_[i];
        if (r.GetFlag(TXAF_FLAG_BACKGROUND)) {
            // The slot decides the item's class, and the cast relies on it: the slot must hold a
            // non-null item of the class named here.
            const auto* pBrush = static_cast<const BrushItem*>(r.GetItem(n, TXAF_BACKGROUND));
            SetPen(Pen(PEN_NULL));
            SetFillInBrush(Brush(pBrush->GetColor()));
            DrawRect(rCell);
        }
        const String aText = GetCellText(i);
        if (!aText.IsEmpty()) {
            Font aFont = GetFont();
            aFont.SetTransparent(true);
            // The text follows the row height between 8 and 13; a row of 23 would allow 19 and
            // gets 13.
            aFont.SetHeight(std::max<int32_t>(8, std::min<int32_t>(13, rCell.GetHeight() - 4)));
            if (r.GetFlag(TXAF_FLAG_FONT)) {
                const auto* pWeight = static_cast<const WeightItem*>(r.GetItem(n, TXAF_WEIGHT));
                const auto* pPosture = static_cast<const PostureItem*>(r.GetItem(n, TXAF_POSTURE));
                const auto* pColor = static_cast<const ColorItem*>(r.GetItem(n, TXAF_COLOR));
                aFont.SetWeight(pWeight->IsBold() ? WEIGHT_BOLD : WEIGHT_NORMAL);
                aFont.SetItalic(pPosture->IsItalic() ? ITALIC_NORMAL : ITALIC_NONE);
                aFont.SetColor(pColor->GetValue());
            } else {
                aFont.SetWeight(WEIGHT_NORMAL);
                aFont.SetItalic(ITALIC_NONE);
                aFont.SetColor(Color(COL_BLACK));
            }
            // The font must be set before the text is measured, as GetTextWidth and GetTextHeight
            // use the current one.
            SetFont(aFont);
            uint16_t nJustify = HOR_JUSTIFY_STANDARD;
            if (r.GetFlag(TXAF_FLAG_JUSTIFY))
                nJustify = static_cast<const HorJustifyItem*>(r.GetItem(n, TXAF_HORJUSTIFY))->GetValue();
            // Standard, which also applies with the justification group off, puts numbers to the
            // right and labels to the left.
            if (nJustify == HOR_JUSTIFY_STANDARD) nJustify = IsNumberCell(i) ? HOR_JUSTIFY_RIGHT : HOR_JUSTIFY_LEFT;
            const int32_t nWidth = GetTextWidth(aText);
            int32_t x = rCell.Left() + 2;
            if (nJustify == HOR_JUSTIFY_RIGHT)
                x = rCell.Right() - 2 - nWidth;
            else if (nJustify == HOR_JUSTIFY_CENTER)
                x = rCell.Left() + (rCell.GetWidth() - nWidth) / 2;
            DrawText(Point(x, rCell.Top() + (rCell.GetHeight() - GetTextHeight()) / 2), aText);
        }
        if (r.GetFlag(TXAF_FLAG_FRAME)) {
            const auto* pBox = static_cast<const BoxItem*>(r.GetItem(n, TXAF_BOX));
            // Borders come last so that the cell's own fill does not cover them. A null line means
            // no border on that side.
            auto Line = [this](const BorderLine* p, Point a, Point b) {
                if (!p) return;
                SetPen(Pen(p->GetColor()));
                DrawLine(a, b);
            };
            const Point tl(rCell.Left(), rCell.Top()), tr(rCell.Right(), rCell.Top());
            const Point bl(rCell.Left(), rCell.Bottom()), br(rCell.Right(), rCell.Bottom());
            Line(pBox->GetTop(), tl, tr);
            Line(pBox->GetBottom(), bl, br);
            Line(pBox->GetLeft(), tl, bl);
            Line(pBox->GetRight(), tr, br);
        }
    }
}

// ---------------------------------------------------------------------------
// The dialog

TxAutoFormatDialog::TxAutoFormatDialog(Window* pParent, TxAutoFormat& rList, const TxAutoFormatData* pMarked)
    : TxModalDialog(pParent, RID_TX_AUTOFORMAT_DIALOG), rList_(rList), pMarked_(pMarked), aNames_(this, 1),
      pPreview_(std::make_unique<TxAutoFormatPreview>(this)), aFormatFrame_(this, 10), aIncludeFrame_(this, 29),
      aAdd_(this, 105), aRemove_(this, 106), aNumFormat_(this, 20), aFrame_(this, 21), aFont_(this, 23),
      aBackground_(this, 24), aJustify_(this, 25), aSizes_(this, 26) {
    aNames_.SetSelectHdl([this](ListBox&) { Selected(); });
    const std::pair<CheckBox*, uint16_t> aBoxes[] = {
        {&aNumFormat_, TXAF_FLAG_NUMFORMAT}, {&aFrame_, TXAF_FLAG_FRAME},           {&aFont_, TXAF_FLAG_FONT},
        {&aBackground_, TXAF_FLAG_BACKGROUND}, {&aJustify_, TXAF_FLAG_JUSTIFY}, {&aSizes_, TXAF_FLAG_OPTION}};
    for (const auto& [pBox, nFlag] : aBoxes)
        pBox->SetClickHdl([this, nFlag = nFlag](CheckBox& r) { Include(nFlag, r.IsChecked()); });
    aAdd_.SetClickHdl([this](PushButton&) { Add(); });
    aRemove_.SetClickHdl([this](PushButton&) { Remove(); });
    Arrange(LayoutBox()
                .Add(LayoutBox(LayoutBox::ROW)
                         .Add(aFormatFrame_, LayoutBox().Add(aNames_).Add(LayoutBox(LayoutBox::ROW)
                                                                               .Add(aAdd_)
                                                                               .Add(aRemove_)))
                         .Add(*pPreview_))
                .Add(aIncludeFrame_, LayoutBox(LayoutBox::ROW)
                                         .Add(LayoutBox().Add(aNumFormat_).Add(aFont_).Add(aJustify_))
                                         .Add(LayoutBox().Add(aFrame_).Add(aBackground_).Add(aSizes_))));
    for (uint16_t i = 0; i < rList_.GetCount(); ++i) aNames_.InsertEntry(rList_.GetData(i)->GetName());
    // Without a marked area there is nothing to add; bAdded_ counts as used up, and Selected keeps
    // Remove off as well.
    if (!pMarked_) {
        aAdd_.Enable(false);
        bAdded_ = true;
    }
    aNames_.SelectEntryPos(0);
    Selected();
}

TxAutoFormatDialog::~TxAutoFormatDialog() = default;

void TxAutoFormatDialog::Selected() {
    const uint16_t nPos = aNames_.GetSelectEntryPos();
    nIndex_ = nPos < rList_.GetCount() ? nPos : 0;
    const TxAutoFormatData* p = rList_.GetData(nIndex_);
    if (!p) return;
    aNumFormat_.Check(p->GetFlag(TXAF_FLAG_NUMFORMAT));
    aFrame_.Check(p->GetFlag(TXAF_FLAG_FRAME));
    aFont_.Check(p->GetFlag(TXAF_FLAG_FONT));
    aBackground_.Check(p->GetFlag(TXAF_FLAG_BACKGROUND));
    aJustify_.Check(p->GetFlag(TXAF_FLAG_JUSTIFY));
    aSizes_.Check(p->GetFlag(TXAF_FLAG_OPTION));
    // "Standard" cannot be removed.
    aRemove_.Enable(nIndex_ != 0 && pMarked_);
    pPreview_->ShowFormat(p);
}

void TxAutoFormatDialog::Changed() {
    if (bChanged_) return;
    bChanged_ = true;
    aCancel_.SetText(GetDialogString(STR_CLOSE));
}

void TxAutoFormatDialog::Include(uint16_t nFlag, bool bOn) {
    if (TxAutoFormatData* p = rList_.GetData(nIndex_)) {
        p->SetFlag(nFlag, bOn);
        Changed();
        // The same format is shown again because the preview caches the width and height flag for
        // its layout.
        pPreview_->ShowFormat(p);
    }
}

void TxAutoFormatDialog::Add() {
    // One format can be added per run of the dialog; removing it does not open Add again.
    if (bAdded_ || !pMarked_) return;
    TxStringInputDialog aAsk(this, GetDialogString(STR_NAME_TITLE), GetDialogString(STR_NAME_LABEL), String());
    if (aAsk.Execute() != RET_OK) return;
    const String aName = aAsk.GetInputString();
    if (aName.IsEmpty()) return;
    // A copy, since the marked formats belong to the caller. The list owns it once Insert
    // succeeds; a refused one is deleted here.
    auto* pNew = new TxAutoFormatData(*pMarked_);
    pNew->SetName(aName);
    // A name there already (in any case) is refused by the list.
    if (!rList_.Insert(pNew)) {
        delete pNew;
        return;
    }
    // The list picks the place, and the name goes into the list box at the same one.
    const uint16_t nPos = rList_.IndexOf(pNew);
    aNames_.InsertEntry(aName, nPos);
    aNames_.SelectEntryPos(nPos);
    bAdded_ = true;
    aAdd_.Enable(false);
    Changed();
    Selected();
}

void TxAutoFormatDialog::Remove() {
    if (nIndex_ == 0 || nIndex_ >= rList_.GetCount()) return;
    const String aQuery = GetDialogString(STR_REMOVE_QUERY);
    const uint16_t nHash = aQuery.Search('#');
    // The name replaces the '#'; a text without one gets the name at its end.
    String aText = nHash == STRING_NOTFOUND ? aQuery : aQuery.Copy(0, nHash);
    aText += rList_.GetData(nIndex_)->GetName();
    if (nHash != STRING_NOTFOUND) aText += aQuery.Copy(uint16_t(nHash + 1));
    if (MessBox(this, BOX_QUERY, WB_YES_NO | WB_DEF_NO, aText).Execute() != RET_YES) return;
    // Both lists drop the same position. nIndex_ is at least 1 here, so the step back stays valid:
    // removing entry 3 selects entry 2. Selected must follow, because until then the preview
    // points to the freed format.
    aNames_.RemoveEntry(nIndex_);
    rList_.AtFree(nIndex_);
    --nIndex_;
    aNames_.SelectEntryPos(nIndex_);
    Changed();
    Selected();
}

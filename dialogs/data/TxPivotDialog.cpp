/*
 * Shows the fields of a pivot table as buttons in four windows and turns their arrangement into
 * parameters on OK. A field window draws its slots and finds the slot under a point, but passes
 * its mouse events to the dialog: ButtonDown notes the dragged button, ButtonUp finds the target
 * area and DropField moves the field. The entries of an area and the button texts of its window
 * are parallel lists, so both must change together and at the same index. The second dialog class
 * edits the function mask of a single field.
 */
#include "dialogs/data/TxPivotDialog.h"

#include <algorithm>
#include <initializer_list>

#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "dialogs/data/TxNamedAreas.h"
#include "obgui/Brush.h"
#include "obgui/Color.h"
#include "obgui/Pen.h"
#include "rtools/ResourceManager.h"

namespace {

// Strings of the pivot dialog: 1..11 the function names by mask bit, 12 the
// captions of the row, column and data areas (13, 14), 15 the refused row
// field.
constexpr uint16_t STR_FUNC_FIRST = 1;
constexpr uint16_t STR_CAPTION_ROW = 12;
constexpr uint16_t STR_CAPTION_COL = 13;
constexpr uint16_t STR_CAPTION_DATA = 14;
constexpr uint16_t STR_ROWS_FULL = 15;
// Program strings: several functions, output list entries, a bad reference.
constexpr uint16_t TXSTR_SEVERAL_FUNCS = 65;
constexpr uint16_t TXSTR_NO_NAME = 25108;
constexpr uint16_t TXSTR_NEW_TABLE = 25137;
constexpr uint16_t TXSTR_BAD_REFERENCE = 105;

constexpr int32_t GAP = 4;  // between the selection buttons
constexpr uint16_t ROW_FIELDS_MAX = TX_PIVOT_MAXFIELD - 1;  // the pseudo-field takes the last place

int32_t W() { return TxPivotDialog::ButtonWidth(); }
int32_t H() { return TxPivotDialog::ButtonHeight(); }

}  // namespace

// ---------------------------------------------------------------------------
// The field windows

TxPivotFieldWindow::TxPivotFieldWindow(Window* pParent, TxPivotDialog& rDialog, TxPivotArea eKind,
                                       const String& rCaption)
    : Window(pParent), rDialog_(rDialog), eKind_(eKind), aCaption_(rCaption) {}

// HitTest is the inverse and must change with it. Column slots run four to a line, so slot 5 lies
// at (W(), H()); selection slots run down columns of eight with gaps, so slot 9 lies at (W() +
// GAP, H() + GAP).
Rectangle TxPivotFieldWindow::GetSlotRect(uint16_t i) const {
    switch (eKind_) {
    case PIVOT_AREA_ROW:
        return Rectangle(Point(0, i * H()), Size(W(), H()));
    case PIVOT_AREA_COL:
        return Rectangle(Point((i % 4) * W(), (i / 4) * H()), Size(W(), H()));
    case PIVOT_AREA_DATA:
        return Rectangle(Point(0, i * H()), Size(GetSizePixel().width, H()));
    case PIVOT_AREA_SELECT:
    default:
        return Rectangle(Point((i / 8) * (W() + GAP), (i % 8) * (H() + GAP)), Size(W(), H()));
    }
}

Point TxPivotFieldWindow::GetSlotCenter(uint16_t i) const {
    const Rectangle r = GetSlotRect(i);
    return Point((r.Left() + r.Right()) / 2, (r.Top() + r.Bottom()) / 2);
}

// Gives the slot under a point of this window, or -1. The slot may be empty, so callers compare it
// with the button count. Negative points are refused first because division rounds towards zero
// and would put y = -3 into slot 0.
int32_t TxPivotFieldWindow::HitTest(const Point& p) const {
    if (p.x < 0 || p.y < 0) return -1;
    int32_t n = -1;
    switch (eKind_) {
    case PIVOT_AREA_ROW:
    case PIVOT_AREA_DATA:
        n = p.y / H();
        break;
    case PIVOT_AREA_COL:
        // Held to 3 so that a point right of the fourth button stays in its own line: in the
        // second line it gives 1 * 4 + 3 = 7, not slot 8 of the third.
        n = (p.y / H()) * 4 + std::min<int32_t>(p.x / W(), 3);
        break;
    case PIVOT_AREA_SELECT:
        // The last GAP pixels of each step lie between the buttons and belong to no slot.
        if (p.x % (W() + GAP) >= W() || p.y % (H() + GAP) >= H()) return -1;
        n = p.y / (H() + GAP) + (p.x / (W() + GAP)) * 8;
        break;
    }
    return n < GetCapacity() ? n : -1;
}

// An empty text marks a free slot. The count matches the filled slots only while callers fill them
// from 0 without holes, as the dialog does.
bool TxPivotFieldWindow::AddButton(const String& rText, uint16_t nSlot) {
    if (nSlot >= GetCapacity() || !aTexts_[nSlot].IsEmpty()) return false;
    aTexts_[nSlot] = rText;
    ++nCount_;
    Invalidate();
    return true;
}

// Returns the slot really used, which the dialog needs as the index of its own entry. A point on
// no slot or behind the last button appends. With three buttons a drop on slot 1 moves the texts
// of 1 and 2 to 2 and 3, starting from the end so that none is overwritten.
int32_t TxPivotFieldWindow::InsertButton(const String& rText, const Point& rPos) {
    if (eKind_ == PIVOT_AREA_SELECT || nCount_ >= GetCapacity()) return -1;
    int32_t n = HitTest(rPos);
    if (n < 0 || n > nCount_) n = nCount_;
    for (int32_t i = nCount_; i > n; --i) aTexts_[i] = aTexts_[i - 1];
    aTexts_[n] = rText;
    ++nCount_;
    Invalidate();
    return n;
}

void TxPivotFieldWindow::RemoveButton(uint16_t i) {
    if (i >= nCount_) return;
    // Closes the hole, since the buttons have to fill the slots from 0 to the count. The freed
    // last slot is emptied below, or Paint would still draw it.
    for (uint16_t k = i; k + 1 < nCount_; ++k) aTexts_[k] = aTexts_[k + 1];
    aTexts_[--nCount_] = String();
    Invalidate();
}

// Leaves the count alone, so it is meant for a slot that already holds a button.
void TxPivotFieldWindow::SetButtonText(uint16_t i, const String& rText) {
    if (i >= GetCapacity()) return;
    aTexts_[i] = rText;
    Invalidate();
}

void TxPivotFieldWindow::Clear() {
    for (String& r : aTexts_) r = String();
    nCount_ = 0;
    Invalidate();
}

// Draws back to front: the white ground, the caption, then the buttons, which cover the caption
// where they lie over it.
void TxPivotFieldWindow::Paint(const Rectangle&) {
    const Size s = GetSizePixel();
    const Color aFace(COL_BUTTONFACE);
    if (eKind_ == PIVOT_AREA_SELECT) {
        SetPen(Pen(PEN_NULL));
        SetFillInBrush(Brush(Color(COL_WHITE)));
        DrawRect(Rectangle(Point(0, 0), s));
    } else {
        // The area: a white box with its caption in the middle.
        SetPen(Pen(Color(COL_BLACK)));
        SetFillInBrush(Brush(Color(COL_WHITE)));
        DrawRect(Rectangle(Point(0, 0), Size(s.width, s.height)));
        Font aFont = GetFont();
        aFont.SetTransparent(true);
        aFont.SetColor(Color(COL_GRAY));
        SetFont(aFont);
        DrawText(Point((s.width - GetTextWidth(aCaption_)) / 2, (s.height - GetTextHeight()) / 2), aCaption_);
    }
    Font aFont = GetFont();
    aFont.SetTransparent(true);
    aFont.SetColor(Color(COL_BLACK));
    SetFont(aFont);
    for (uint16_t i = 0; i < GetCapacity(); ++i) {
        if (aTexts_[i].IsEmpty()) continue;
        const Rectangle r = GetSlotRect(i);
        SetPen(Pen(Color(COL_BLACK)));
        SetFillInBrush(Brush(aFace));
        DrawRect(r);
        SetPen(Pen(Color(COL_BUTTONHIGHLIGHT)));
        DrawLine(Point(r.Left() + 1, r.Top() + 1), Point(r.Right() - 1, r.Top() + 1));
        DrawLine(Point(r.Left() + 1, r.Top() + 1), Point(r.Left() + 1, r.Bottom() - 1));
        SetPen(Pen(Color(COL_BUTTONSHADOW)));
        DrawLine(Point(r.Left() + 1, r.Bottom() - 1), Point(r.Right() - 1, r.Bottom() - 1));
        DrawLine(Point(r.Right() - 1, r.Top() + 1), Point(r.Right() - 1, r.Bottom() - 1));
        const int32_t nWidth = GetTextWidth(aTexts_[i]), nHeight = GetTextHeight();
        int32_t x = r.Left() + (r.GetWidth() - nWidth) / 2, y = r.Top() + (r.GetHeight() - nHeight) / 2;
        // A text that does not fit with 2 pixels free on either side starts at the left edge plus
        // 2, so its beginning stays visible. On a button 60 wide a text of 40 starts 10 pixels in,
        // one of 58 starts 2 pixels in.
        if (nWidth > r.GetWidth() - 4) x = r.Left() + 2;
        if (nHeight > r.GetHeight() - 4) y = r.Top() + 2;
        DrawText(Point(x, y), aTexts_[i]);
    }
}

void TxPivotFieldWindow::MouseButtonDown(const MouseEvent& rEvt) { rDialog_.ButtonDown(*this, rEvt); }
void TxPivotFieldWindow::MouseMove(const MouseEvent& rEvt) { rDialog_.DragMove(*this, rEvt); }
void TxPivotFieldWindow::MouseButtonUp(const MouseEvent& rEvt) { rDialog_.ButtonUp(*this, rEvt); }

// ---------------------------------------------------------------------------
// The dialog

TxPivotDialog::TxPivotDialog(Window* pParent, TxDocument& rDoc, uint16_t nTab, const TxPivotParams& rParams)
    : TxModalDialog(pParent, RID_TX_PIVOT_DIALOG), rDoc_(rDoc), nTab_(nTab), aParams_(rParams),
      aLayoutFrame_(this, 10), pLayout_(std::make_unique<Window>(this)), aHint_(this, 1), aMore_(this, 60), aResultFrame_(this, 11),
      aOutputText_(this, 2), aOutputList_(this, 1, WB_DROPDOWN), aOutput_(this, 1), aIgnoreEmpty_(this, 3),
      aDetectCat_(this, 4) {
    // A working copy: EditFunctions stores chosen masks in it and OkClicked returns it with the
    // result.
    aLabels_ = rParams.GetLabels();
    if (aLabels_.size() > TX_PIVOT_MAXLABEL) aLabels_.resize(TX_PIVOT_MAXLABEL);
    // In the order of the TxPivotArea values, because the loop casts its index to one; the
    // selection area has no caption.
    const uint16_t aCaptions[] = {STR_CAPTION_ROW, STR_CAPTION_COL, STR_CAPTION_DATA, 0};
    for (uint16_t k = 0; k < 4; ++k)
        aAreas_[k] = std::make_unique<TxPivotFieldWindow>(pLayout_.get(), *this, TxPivotArea(k),
                                                          aCaptions[k] ? GetDialogString(aCaptions[k]) : String());
    pScroll_ = std::make_unique<ScrollBar>(pLayout_.get(), WB_HSCROLL);
    Layout();

    // The selection area, then the fields placed already.
    FillSelection(0);
    const struct {
        TxPivotArea e;
        const TxPivotField* p;
        uint16_t n;
    } aPlaced[] = {{PIVOT_AREA_ROW, rParams.aRowArr, rParams.nRowCount},
                   {PIVOT_AREA_COL, rParams.aColArr, rParams.nColCount},
                   {PIVOT_AREA_DATA, rParams.aDataArr, rParams.nDataCount}};
    for (const auto& r : aPlaced)
        for (uint16_t i = 0; i < r.n && i < TX_PIVOT_MAXFIELD; ++i) {
            // The data pseudo-field is skipped because OkClicked appends it anew. A field whose
            // column has no label is dropped too.
            if (r.p[i].nCol == TX_PIVOT_DATAFIELD || !LabelOf(r.p[i].nCol)) continue;
            if (r.e == PIVOT_AREA_ROW && aEntries_[r.e].size() >= ROW_FIELDS_MAX) break;
            Entry aEntry{r.p[i].nCol, r.p[i].nFuncMask};
            // Besides giving the text, the call writes the settled mask back into the entry: in
            // the data area 0 or the automatic value becomes sum or count.
            const String aText = ButtonText(r.e, aEntry, true, aEntry.nMask);
            if (aAreas_[r.e]->AddButton(aText, uint16_t(aEntries_[r.e].size()))) aEntries_[r.e].push_back(aEntry);
        }

    // More than 16 labels: the scroll bar pages the selection by 8.
    const uint16_t nLabels = uint16_t(aLabels_.size());
    if (nLabels > 16) {
        pScroll_->SetVisibleSize(16);
        pScroll_->SetLineSize(8);
        pScroll_->SetPageSize(8);
        // The upper end is rounded up to whole columns of eight: 20 labels give (19 / 8) * 8 + 8 =
        // 24, and 25 labels give 32.
        pScroll_->SetRange(0, ((nLabels - 1) / 8) * 8 + 8);
        pScroll_->SetThumbPos(0);
        pScroll_->Show();
    } else {
        pScroll_->Hide();
    }
    pScroll_->SetScrollHdl([this](ScrollBar&) { Scrolled(); });

    // The output: the named areas, the position, the options.
    aNamed_ = TxCollectNamedAreas(rDoc_);
    // These two entries come before the named areas, so area i stands at position i + 2.
    // OutputSelected, OutputModified and OkClicked count on this.
    aOutputList_.InsertEntry(TxProgramString(TXSTR_NO_NAME));
    aOutputList_.InsertEntry(TxProgramString(TXSTR_NEW_TABLE));
    for (const auto& r : aNamed_) aOutputList_.InsertEntry(r.first);
    aOutputList_.SetSelectHdl([this](ListBox&) { OutputSelected(); });
    aOutput_.SetModifyHdl([this](Edit&) { OutputModified(); });
    if (rParams.nTab == TX_PIVOT_NEWTABLE) {
        aOutputList_.SelectEntryPos(1);
    } else {
        String aText;
        MakeRefText(aText, &rDoc_, TX_ANYTAB, TxRefAddress(rParams.nCol, rParams.nRow, rParams.nTab, false, false, false));
        aOutput_.SetText(aText);
        OutputModified();
    }
    aIgnoreEmpty_.Check(rParams.bIgnoreEmptyRows);
    aDetectCat_.Check(rParams.bDetectCat);

    aOk_.SetClickHdl([this](PushButton&) { OkClicked(); });
    // With a close handler set, closing is left to it; otherwise the modal run is ended here.
    aCancel_.SetClickHdl([this](PushButton&) {
        if (fnClose_)
            fnClose_();
        else
            EndDialog(RET_CANCEL);
    });
    aMore_.SetClickHdl([this](PushButton&) { Expand(!bExpanded_); });
    Arrange(LayoutBox()
                .Add(aLayoutFrame_, LayoutBox().Add(*pLayout_).Add(aHint_))
                .Add(LayoutBox(LayoutBox::ROW).Add(aMore_).AddStretch())
                .Add(aResultFrame_, LayoutBox()
                                        .Add(LayoutBox(LayoutBox::ROW).Add(aOutputText_).Add(aOutputList_).Add(aOutput_))
                                        .Add(LayoutBox(LayoutBox::ROW).Add(aIgnoreEmpty_).Add(aDetectCat_))));
    Expand(false);
}

TxPivotDialog::~TxPivotDialog() = default;

void TxPivotDialog::Expand(bool bExpand) {
    bExpanded_ = bExpand;
    for (Window* p : std::initializer_list<Window*>{&aResultFrame_, &aOutputText_, &aOutputList_, &aOutput_,
                                                    &aIgnoreEmpty_, &aDetectCat_})
        p->Show(bExpand);
}

void TxPivotDialog::Layout() {
    // The row area at P, the column area above the data area to its right,
    // the selection area with its scroll bar at the right.
    const Point P(8, 8 + 2 * H());
    aAreas_[PIVOT_AREA_ROW]->SetPosSizePixel(P, Size(W(), 8 * H()));
    aAreas_[PIVOT_AREA_COL]->SetPosSizePixel(Point(P.x + W(), P.y - 2 * H()), Size(4 * W(), 2 * H()));
    aAreas_[PIVOT_AREA_DATA]->SetPosSizePixel(Point(P.x + W(), P.y), Size(4 * W(), 8 * H()));
    const Point S(P.x + 5 * W() + 24, P.y - 2 * H());
    const Size aSelect(2 * W() + GAP, 8 * H() + 7 * GAP);
    aAreas_[PIVOT_AREA_SELECT]->SetPosSizePixel(S, aSelect);
    pScroll_->SetPosSizePixel(Point(S.x, S.y + aSelect.height + 4), Size(aSelect.width, 16));
    // The height is the lower of the two bottom edges plus a margin of 8. With H() at 20 the data
    // area ends at 208 and the scroll bar at 216, which gives 224.
    pLayout_->SetMinSizePixel(Size(S.x + aSelect.width + 8, std::max(P.y + 8 * H(), S.y + aSelect.height + 20) + 8));
}

// Null for a column without a label, so callers test the result before using it.
const TxPivotFieldLabel* TxPivotDialog::LabelOf(uint16_t nCol) const {
    for (const TxPivotFieldLabel& r : aLabels_)
        if (r.nCol == nCol) return &r;
    return nullptr;
}

TxPivotFieldLabel* TxPivotDialog::LabelOf(uint16_t nCol) {
    return const_cast<TxPivotFieldLabel*>(static_cast<const TxPivotDialog*>(this)->LabelOf(nCol));
}

// Makes the function part of a data button's text. A mask of 0 or the automatic value is first
// settled to sum or, without the flag, to count, and the settled mask goes back through pSettled.
// One bit gives its own name (mask 4 is bit 2, string 3), several bits a common text, and a mask
// with no known bit an empty one.
String TxPivotDialog::FunctionText(uint16_t nMask, bool bFlag, uint16_t* pSettled) const {
    if (nMask == 0 || nMask == TX_PIVOT_FUNC_AUTO) nMask = bFlag ? TX_PIVOT_FUNC_SUM : TX_PIVOT_FUNC_COUNT;
    if (pSettled) *pSettled = nMask;
    if (CountPivotFuncs(nMask) > 1) return GetStringResource(TXSTR_SEVERAL_FUNCS) + String(" - ");
    for (uint16_t i = 0; i < 11; ++i)
        if (nMask == (1u << i)) return GetDialogString(uint16_t(STR_FUNC_FIRST + i)) + String(" - ");
    return String();
}

String TxPivotDialog::ButtonText(TxPivotArea e, const Entry& r, bool bOwnFlag, uint16_t& nMask) const {
    const TxPivotFieldLabel* pLabel = LabelOf(r.nCol);
    const String aName = pLabel ? pLabel->aName : String();
    // Callers may pass the entry's own mask as nMask. That works because this assignment then
    // changes nothing and FunctionText takes the mask by value before writing the settled one.
    nMask = r.nMask;
    if (e != PIVOT_AREA_DATA) return aName;
    // Dropped from the selection the label's own flag decides the default;
    // moved from another area (or chosen anew) the default is the sum.
    return FunctionText(r.nMask, bOwnFlag ? (pLabel && pLabel->nFlag) : true, &nMask) + aName;
}

std::vector<TxPivotField> TxPivotDialog::GetEntries(TxPivotArea e) const {
    std::vector<TxPivotField> a;
    // For the selection these are only the fields of the page now shown.
    const std::vector<Entry>& r = e == PIVOT_AREA_SELECT ? aSelect_ : aEntries_[e];
    for (const Entry& x : r) a.push_back(TxPivotField{x.nCol, x.nMask, 0});
    return a;
}

// Slot i, aSelect_[i] and label nOffset + i belong together. At offset 8 with 20 labels, slot 0
// shows label 8 and the loop ends after 12 buttons. The label's nValue goes along as the mask that
// a field dragged from here starts with.
void TxPivotDialog::FillSelection(uint16_t nOffset) {
    nOffset_ = nOffset;
    aAreas_[PIVOT_AREA_SELECT]->Clear();
    aSelect_.clear();
    for (uint16_t i = 0; i < 16 && nOffset + i < aLabels_.size(); ++i) {
        const TxPivotFieldLabel& r = aLabels_[nOffset + i];
        aAreas_[PIVOT_AREA_SELECT]->AddButton(r.aName, i);
        aSelect_.push_back(Entry{r.nCol, r.nValue});
    }
}

// A negative position is raised to 0 before the cast, which would turn -1 into 65535.
void TxPivotDialog::Scrolled() { FillSelection(uint16_t(std::max<int32_t>(0, pScroll_->GetThumbPos()))); }

int32_t TxPivotDialog::FindField(TxPivotArea e, uint16_t nCol) const {
    for (size_t i = 0; i < aEntries_[e].size(); ++i)
        if (aEntries_[e][i].nCol == nCol) return int32_t(i);
    return -1;
}

// The one place where a field leaves an area; entry and button go together.
void TxPivotDialog::RemoveEntry(TxPivotArea e, uint16_t i) {
    if (i >= aEntries_[e].size()) return;
    aEntries_[e].erase(aEntries_[e].begin() + i);
    aAreas_[e]->RemoveButton(i);
}

// Refuses a full area or a column the area already holds without a message; only the row limit is
// reported. rPos is relative to the target window.
bool TxPivotDialog::InsertEntry(TxPivotArea e, Entry aEntry, const Point& rPos, bool bOwnFlag) {
    if (aEntries_[e].size() >= TX_PIVOT_MAXFIELD || FindField(e, aEntry.nCol) >= 0) return false;
    if (e == PIVOT_AREA_ROW && aEntries_[e].size() >= ROW_FIELDS_MAX) {
        // The eighth place of the row list belongs to the data field.
        ShowError(GetDialogString(STR_ROWS_FULL));
        return false;
    }
    // Comes before the entry is stored, because the call settles the mask in aEntry.
    const String aText = ButtonText(e, aEntry, bOwnFlag, aEntry.nMask);
    const int32_t n = aAreas_[e]->InsertButton(aText, rPos);
    if (n < 0) return false;
    // The window has chosen the slot from the point, and the entry must go to the same index to
    // stay parallel.
    aEntries_[e].insert(aEntries_[e].begin() + n, aEntry);
    return true;
}

void TxPivotDialog::ButtonDown(TxPivotFieldWindow& rFrom, const MouseEvent& rEvt) {
    if (!rEvt.IsLeft()) return;
    const int32_t n = rFrom.HitTest(rEvt.aPos);
    // HitTest also reports empty slots; only a slot with a button can be dragged or edited.
    if (n < 0 || n >= rFrom.GetButtonCount()) return;
    // The second click opens the functions instead of starting a drag. The first one has already
    // passed through ButtonUp, and a drop on the field's own slot changes nothing.
    if (rEvt.nClicks == 2) {
        if (rFrom.GetKind() != PIVOT_AREA_SELECT) EditFunctions(rFrom.GetKind(), uint16_t(n));
        return;
    }
    bDragging_ = true;
    eDragFrom_ = rFrom.GetKind();
    nDragIndex_ = uint16_t(n);
    // With the mouse captured, the release comes to this window even over another area, so
    // ButtonUp gets its source window with the event.
    rFrom.CaptureMouse();
    rFrom.SetPointer(POINTER_MOVEDATA);
}

void TxPivotDialog::DragMove(TxPivotFieldWindow&, const MouseEvent&) {}

void TxPivotDialog::ButtonUp(TxPivotFieldWindow& rFrom, const MouseEvent& rEvt) {
    // A release without a drag, such as the one after a double click, ends here.
    if (!bDragging_) return;
    bDragging_ = false;
    rFrom.ReleaseMouse();
    rFrom.SetPointer(POINTER_ARROW);
    // The point in the layout's pixels; the first area holding it is the
    // target (column, row, data, selection).
    const Point p(rFrom.GetPosPixel().x + rEvt.aPos.x, rFrom.GetPosPixel().y + rEvt.aPos.y);
    // Stays -1 when no area holds the point, which DropField treats like a drop on the selection.
    int32_t eTo = -1;
    Point aIn;
    for (TxPivotArea e : {PIVOT_AREA_COL, PIVOT_AREA_ROW, PIVOT_AREA_DATA, PIVOT_AREA_SELECT}) {
        const Point q = aAreas_[e]->GetPosPixel();
        const Size s = aAreas_[e]->GetSizePixel();
        // Left and top edges belong to an area, right and bottom ones do not, so areas that touch
        // share no pixel.
        if (p.x >= q.x && p.y >= q.y && p.x < q.x + s.width && p.y < q.y + s.height) {
            eTo = e;
            aIn = Point(p.x - q.x, p.y - q.y);
            break;
        }
    }
    DropField(eDragFrom_, nDragIndex_, eTo, aIn);
}

// Carries out a finished drag. Dropped outside or on the selection, a placed field is removed;
// from the selection it is copied into the target; within its own area it changes its place;
// between areas it is moved. rIn is relative to the target area.
void TxPivotDialog::DropField(TxPivotArea eFrom, uint16_t nIndex, int32_t eTo, const Point& rIn) {
    if (eTo < 0 || eTo == PIVOT_AREA_SELECT) {
        // Out of the layout: a placed field leaves its area.
        if (eFrom != PIVOT_AREA_SELECT) RemoveEntry(eFrom, nIndex);
        return;
    }
    const TxPivotArea eT = TxPivotArea(eTo);
    if (eFrom == PIVOT_AREA_SELECT) {
        if (nIndex >= aSelect_.size()) return;
        const Entry aEntry = aSelect_[nIndex];
        // InsertEntry tests the same things, but here they have to come before the field is taken
        // from the opposite area, or a refused drop would cost it its old place.
        if (aEntries_[eT].size() >= TX_PIVOT_MAXFIELD || FindField(eT, aEntry.nCol) >= 0) return;
        if (eT == PIVOT_AREA_ROW && aEntries_[eT].size() >= ROW_FIELDS_MAX) {
            ShowError(GetDialogString(STR_ROWS_FULL));
            return;
        }
        // A field is a row or a column field, not both.
        if (eT != PIVOT_AREA_DATA) {
            // The data area is left out of this rule, so a column can be a row or column field and
            // a data field at once.
            const TxPivotArea eOther = eT == PIVOT_AREA_ROW ? PIVOT_AREA_COL : PIVOT_AREA_ROW;
            if (const int32_t k = FindField(eOther, aEntry.nCol); k >= 0) RemoveEntry(eOther, uint16_t(k));
        }
        InsertEntry(eT, aEntry, rIn, true);
        return;
    }
    if (nIndex >= aEntries_[eFrom].size()) return;
    const Entry aEntry = aEntries_[eFrom][nIndex];
    if (eFrom == eT) {
        int32_t n = aAreas_[eT]->HitTest(rIn);
        const int32_t nLast = int32_t(aEntries_[eT].size()) - 1;
        // A drop behind the last button, or on no slot, means the last place.
        if (n < 0 || n > nLast) n = nLast;
        if (n == nIndex) return;
        std::vector<String> aTexts;
        for (uint16_t i = 0; i < aAreas_[eT]->GetButtonCount(); ++i) aTexts.push_back(aAreas_[eT]->GetButtonText(i));
        const String aText = aTexts[nIndex];
        // The target index counts after the removal: moving the first of A B C D to place 2 gives
        // B C A D. Texts and entries get the same two steps, and the texts are moved rather than
        // built again, so the function names on data buttons stay.
        aTexts.erase(aTexts.begin() + nIndex);
        aTexts.insert(aTexts.begin() + n, aText);
        aEntries_[eT].erase(aEntries_[eT].begin() + nIndex);
        aEntries_[eT].insert(aEntries_[eT].begin() + n, aEntry);
        aAreas_[eT]->Clear();
        for (size_t i = 0; i < aTexts.size(); ++i) aAreas_[eT]->AddButton(aTexts[i], uint16_t(i));
        return;
    }
    // Into another area: it leaves its own (also when the target refuses it).
    RemoveEntry(eFrom, nIndex);
    // Only a field that the rows do not hold yet gets the message; a duplicate is turned away
    // silently by InsertEntry.
    if (eT == PIVOT_AREA_ROW && aEntries_[eT].size() >= ROW_FIELDS_MAX && FindField(eT, aEntry.nCol) < 0) {
        ShowError(GetDialogString(STR_ROWS_FULL));
        return;
    }
    InsertEntry(eT, aEntry, rIn, false);
}

// Lets the user choose the functions of a placed field. Cancel leaves entry, label and button as
// they were.
void TxPivotDialog::EditFunctions(TxPivotArea e, uint16_t i) {
    if (i >= aEntries_[e].size()) return;
    Entry& r = aEntries_[e][i];
    TxPivotFieldLabel* pLabel = LabelOf(r.nCol);
    TxPivotFuncDialog aDialog(this, e != PIVOT_AREA_DATA, pLabel ? pLabel->aName : String(), r.nMask);
    if (aDialog.Execute() != RET_OK) return;
    r.nMask = aDialog.GetMask();
    // The label remembers the choice, so it reaches the result and the selection when that is next
    // filled.
    if (pLabel) pLabel->nValue = r.nMask;
    if (e == PIVOT_AREA_DATA) {
        // Only data buttons show their function. If nothing was ticked, the mask 0 is settled to
        // the sum here, and the entry takes over the settled value.
        uint16_t nMask = 0;
        aAreas_[e]->SetButtonText(i, ButtonText(e, r, false, nMask));
        r.nMask = nMask;
    }
}

void TxPivotDialog::SetReferenceCell(uint16_t nCol, uint16_t nRow, uint16_t nTab) {
    String aText;
    MakeRefText(aText, &rDoc_, TX_ANYTAB, TxRefAddress(nCol, nRow, nTab, false, false, false));
    aOutput_.SetText(aText);
    OutputModified();
}

void TxPivotDialog::OutputSelected() {
    const uint16_t n = aOutputList_.GetSelectEntryPos();
    // No selection and the two fixed entries name no cell, so the text is emptied. From position 2
    // on, the first reference of the named area becomes the output position.
    if (n == LISTBOX_ENTRY_NOTFOUND || n < 2) {
        aOutput_.SetText(String());
        return;
    }
    if (size_t(n - 2) < aNamed_.size()) aOutput_.SetText(GetFirstRefText(aNamed_[n - 2].second));
}

// Keeps the list in step with the text. A valid reference that equals the expression of a named
// area selects it; any other text selects position 0, which also takes back a choice of the new
// table.
void TxPivotDialog::OutputModified() {
    uint16_t nPos = 0;
    if (ParseRefText(aOutput_.GetText(), &rDoc_, nTab_))
        for (size_t i = 0; i < aNamed_.size(); ++i)
            if (aNamed_[i].second == aOutput_.GetText()) {
                nPos = uint16_t(i + 2);
                break;
            }
    aOutputList_.SelectEntryPos(nPos);
}

void TxPivotDialog::OkClicked() {
    TxRefAddress aRef;
    const bool bNewTable = aOutputList_.GetSelectEntryPos() == 1;
    // A new table needs no position, so the text is parsed only for the other choices.
    if (!bNewTable && !ParseRefText(aOutput_.GetText(), &rDoc_, nTab_, nullptr, &aRef)) {
        // The output controls may be hidden; they are shown first so that the user sees the field
        // the message is about.
        if (!bExpanded_) Expand(true);
        ShowError(GetStringResource(TXSTR_BAD_REFERENCE));
        aOutput_.GrabFocus();
        return;
    }
    TxPivotField aCols[TX_PIVOT_MAXFIELD], aRows[TX_PIVOT_MAXFIELD], aData[TX_PIVOT_MAXFIELD];
    uint16_t nCols = 0, nRows = 0, nData = 0;
    for (const Entry& r : aEntries_[PIVOT_AREA_COL]) aCols[nCols++] = TxPivotField{r.nCol, r.nMask, 0};
    for (const Entry& r : aEntries_[PIVOT_AREA_DATA]) aData[nData++] = TxPivotField{r.nCol, r.nMask, 0};
    // Stops one short of the array's size to leave room for the pseudo-field appended next.
    for (const Entry& r : aEntries_[PIVOT_AREA_ROW])
        if (nRows < ROW_FIELDS_MAX) aRows[nRows++] = TxPivotField{r.nCol, r.nMask, 0};
    aRows[nRows++] = TxPivotField{TX_PIVOT_DATAFIELD, 0, 0};
    // Starts from the parameters given at the beginning, so whatever is not set below is passed on
    // unchanged.
    aResult_ = aParams_;
    aResult_.SetLabels(aLabels_);
    aResult_.SetFields(aCols, aRows, aData, nCols, nRows, nData);
    if (bNewTable) {
        aResult_.nCol = aResult_.nRow = 0;
        aResult_.nTab = TX_PIVOT_NEWTABLE;
    } else {
        aResult_.nCol = aRef.GetCol();
        aResult_.nRow = aRef.GetRow();
        aResult_.nTab = aRef.GetTab();
    }
    aResult_.bIgnoreEmptyRows = aIgnoreEmpty_.IsChecked();
    aResult_.bDetectCat = aDetectCat_.IsChecked();
    if (!fnOk_) {
        EndDialog(RET_OK);
        return;
    }
    // The result goes out before the close handler runs.
    fnOk_(aResult_);
    if (fnClose_) fnClose_();
}

// ---------------------------------------------------------------------------
// The functions of a field

namespace {
constexpr uint16_t STR_FUNC_ROWCOL = 1;
// The manager is created at the first call and shared by the later ones.
const ResourceManager& FunctionNames() {
    static const ResourceManager aManager(String("tabrix3"));
    return aManager;
}
constexpr uint16_t STR_FUNC_DATA = 2;
}  // namespace

// Comes in two shapes: a row or column field chooses between none, automatic and its own
// functions, while a data field gets the function list alone.
TxPivotFuncDialog::TxPivotFuncDialog(Window* pParent, bool bRowOrCol, const String& rName, uint16_t nMask)
    : TxModalDialog(pParent, RID_TX_PIVOT_FUNC_DIALOG), bRowOrCol_(bRowOrCol), nMask_(nMask), aFrame_(this, 10),
      aNone_(this, 1, WB_GROUP), aAuto_(this, 2), aUser_(this, 3), aList_(this, 1, WB_CHECKLIST), aNameText_(this, 5),
      aName_(this, 6) {
    // The function names are the pivot dialog's (strings 1..11 of 25634).
    for (uint16_t i = 0; i < 11; ++i) {
        aList_.InsertEntry(
            FunctionNames().GetListString(RID_TX_PIVOT_DIALOG, uint16_t(TX_DIALOG_STRING_BASE + STR_FUNC_FIRST + i)));
        // 0 and the automatic value are choices of their own, not sets of functions, so neither
        // ticks an entry.
        if (nMask != 0 && nMask != TX_PIVOT_FUNC_AUTO && (nMask & (1u << i))) aList_.SetCheck(i, true);
    }
    aName_.SetText(rName);
    if (bRowOrCol) {
        aFrame_.SetText(GetDialogString(STR_FUNC_ROWCOL));
        RadioButton& r = nMask == 0 ? aNone_ : nMask == TX_PIVOT_FUNC_AUTO ? aAuto_ : aUser_;
        r.Check();
        // The list can be used only with the third choice; the click handlers below keep to the
        // same rule.
        aList_.Enable(&r == &aUser_);
        aNone_.SetClickHdl([this](RadioButton&) { aList_.Enable(false); });
        aAuto_.SetClickHdl([this](RadioButton&) { aList_.Enable(false); });
        aUser_.SetClickHdl([this](RadioButton&) { aList_.Enable(true); });
    } else {
        aFrame_.SetText(GetDialogString(STR_FUNC_DATA));
        aUser_.Check();
        aNone_.Hide();
        aAuto_.Hide();
        aUser_.Hide();
    }
    aOk_.SetClickHdl([this](PushButton&) {
        // Each ticked entry sets the bit of its position: entries 0 and 3 give 1 + 8 = 9. The
        // radio buttons count only for a row or column field, and there the third choice with
        // nothing ticked gives 0, the same as the first.
        uint16_t n = 0;
        if (bRowOrCol_ && aNone_.IsChecked())
            n = 0;
        else if (bRowOrCol_ && aAuto_.IsChecked())
            n = TX_PIVOT_FUNC_AUTO;
        else
            for (uint16_t i = 0; i < 11; ++i)
                if (aList_.IsChecked(i)) n = uint16_t(n | (1u << i));
        nMask_ = n;
        EndDialog(RET_OK);
    });
    LayoutBox aInner;
    // For a data field the radio buttons are hidden, so they take no part in the layout either.
    if (bRowOrCol) aInner.Add(aNone_).Add(aAuto_).Add(aUser_);
    aInner.Add(aList_);
    Arrange(LayoutBox().Add(LayoutBox(LayoutBox::ROW).Add(aNameText_).Add(aName_)).Add(aFrame_, aInner));
}

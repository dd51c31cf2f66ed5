/*
 * Keeps a list of pages for the visible tables of a document and turns mouse input on them into
 * table switches, selections, renames and drags. The document owns the tables and their selection
 * flags; the page list is a copy that Update refreshes from it and PageSelected writes back. A
 * click changes the page flags and the current id first and then calls PageSelected, which passes
 * both on to the document and the view. Drawing and hit testing lay the pages out separately, both
 * starting at the first shown position and both with the same width formula.
 */
#include "view/TxTableTabBar.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/TxDocument.h"
#include "obgui/Application.h"
#include "obgui/Brush.h"
#include "obgui/Clipboard.h"
#include "obgui/Color.h"
#include "obgui/Pen.h"
#include "view/TxClipboardData.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

constexpr int32_t TAB_PAD = 8;  // room beside a tab's text on each side

// A small filled triangle pointing left (bLeft) or right, with a bar before
// it for the buttons to the first and the last page.
void PaintArrow(OutputDevice& rDev, const Rectangle& r, bool bLeft, bool bBar, bool bEnabled) {
    rDev.SetPen(Pen(Color(bEnabled ? COL_BLACK : COL_GRAY)));
    const int32_t cy = (r.Top() + r.Bottom()) / 2;
    const int32_t cx = (r.Left() + r.Right()) / 2 + (bLeft ? -2 : 2);
    // Four vertical lines build the triangle from its tip at cx: line i is 2 * i + 1 pixels high
    // in extent, so the base, three pixels from the tip, runs from cy - 3 to cy + 3.
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t x = bLeft ? cx + i : cx - i;
        rDev.DrawLine(Point(x, cy - i), Point(x, cy + i));
    }
    if (bBar) {
        // The bar stands one pixel beyond the tip, as high as the base of the triangle.
        const int32_t x = bLeft ? cx - 1 : cx + 1;
        rDev.DrawLine(Point(x, cy - 3), Point(x, cy + 3));
    }
}

}  // namespace

TxTableTabBar::TxTableTabBar(Window* pParent, TxViewState& rViewState) : Window(pParent), rViewState_(rViewState) {
    Fill();
    // Ids are table numbers plus one, which leaves 0 free to mean no page.
    nCurId_ = static_cast<uint16_t>(rViewState_.GetTableNo() + 1);
    SetSizePixel(Size(WIDTH, 16));
    EnableDrop(true);
    // Switching tables leaves the keys with the grid.
    SetClickFocus(false);
}

TxTableTabBar::~TxTableTabBar() = default;

// Rebuilds the list from nothing, so the selection flags are lost and the caller must set them
// again. A hidden table gets no page but keeps its number: with table 1 hidden, tables 0 and 2
// give the ids 1 and 3, and an id is therefore not a position in aPages_.
void TxTableTabBar::Fill() {
    aPages_.clear();
    TxDocument* pDoc = rViewState_.GetDocument();
    if (!pDoc) return;
    for (uint16_t i = 0; i < pDoc->GetTableCount(); ++i) {
        String aName;
        if (pDoc->IsTableVisible(i) && pDoc->GetTableName(i, aName))
            aPages_.push_back({static_cast<uint16_t>(i + 1), aName, pDoc->IsScenario(i), false});
    }
}

TxTableTabBar::Page* TxTableTabBar::FindPage(uint16_t nId) {
    for (Page& r : aPages_)
        if (r.nId == nId) return &r;
    return nullptr;
}

TxViewInput* TxTableTabBar::GetInput() const { return pView_ ? pView_->GetInput() : nullptr; }

// The flag from SetActive counts just while no table view is set; with one, the view state
// decides.
bool TxTableTabBar::IsViewActive() const { return pView_ ? rViewState_.IsActive() : bActive_; }

// An unknown id gives an empty text, which Update relies on to match a hidden table with its
// absent page.
String TxTableTabBar::GetPageText(uint16_t nId) const {
    for (const Page& r : aPages_)
        if (r.nId == nId) return r.aText;
    return String();
}

bool TxTableTabBar::IsPageSelected(uint16_t nId) const {
    for (const Page& r : aPages_)
        if (r.nId == nId) return r.bSelected;
    return false;
}

void TxTableTabBar::Update() {
    TxDocument* pDoc = rViewState_.GetDocument();
    if (!pDoc) return;
    const uint16_t nTabs = pDoc->GetTableCount();
    // The larger of the two counts is walked so that added tables are noticed as well as pages
    // left over from a longer list.
    const uint16_t n = std::max<uint16_t>(nTabs, GetPageCount());
    for (uint16_t i = 0; i < n; ++i) {
        String aName;
        if (i < nTabs && pDoc->IsTableVisible(i)) pDoc->GetTableName(i, aName);
        // One differing name is enough to rebuild the whole list. A hidden or missing table leaves
        // aName empty, and that equals the text of a page that does not exist.
        if (!(GetPageText(static_cast<uint16_t>(i + 1)) == aName)) {
            Fill();
            break;
        }
    }
    // The current id is taken over after a possible Fill, because ShowCurrentPage looks it up in
    // the new list.
    nCurId_ = static_cast<uint16_t>(rViewState_.GetTableNo() + 1);
    ShowCurrentPage();
    // The document's selection is read back just for an active view; otherwise the page flags stay
    // as they are. After a Fill they are all false, so a selected table shows up here as a
    // difference and the flags are copied again.
    if (IsViewActive()) {
        for (uint16_t i = 0; i < n; ++i)
            if ((i < nTabs && pDoc->IsTableSelected(i)) != IsPageSelected(static_cast<uint16_t>(i + 1))) {
                for (uint16_t j = 0; j < nTabs; ++j)
                    if (Page* p = FindPage(static_cast<uint16_t>(j + 1))) p->bSelected = pDoc->IsTableSelected(j);
                break;
            }
    }
    Invalidate();
}

// Without activation the page flags alone are cleared and the document keeps its selection. With
// it, the document is reduced to the current table too.
void TxTableTabBar::SelectTables(bool bActivate) {
    for (Page& r : aPages_) r.bSelected = false;
    TxDocument* pDoc = rViewState_.GetDocument();
    if (bActivate && pDoc) {
        for (uint16_t t = 0; t < pDoc->GetTableCount(); ++t) pDoc->SetTableSelected(t, false);
        if (Page* p = FindPage(nCurId_)) p->bSelected = true;
        if (nCurId_ > 0) pDoc->SetTableSelected(static_cast<uint16_t>(nCurId_ - 1), true);
    }
    Invalidate();
}

// Writes the page flags to the document before the table is switched, so that whoever handles the
// switch finds the new selection in place. Callers must have set nCurId_ and the flags already. A
// table without a page counts as not selected and loses its flag here.
void TxTableTabBar::PageSelected() {
    TxDocument* pDoc = rViewState_.GetDocument();
    if (!pDoc || nCurId_ == 0) return;
    uint16_t nSelected = 0;
    for (uint16_t t = 0; t < pDoc->GetTableCount(); ++t) {
        const bool b = IsPageSelected(static_cast<uint16_t>(t + 1));
        pDoc->SetTableSelected(t, b);
        nSelected = static_cast<uint16_t>(nSelected + (b ? 1 : 0));
    }
    const uint16_t nTab = static_cast<uint16_t>(nCurId_ - 1);
    // With several tables selected the marks of the new current table are copied to the others; a
    // single selection has nothing to share.
    if (nSelected > 1) pDoc->CopyMarksToSelectedTables(nTab);
    // A switch handler takes precedence over the table view, and the view over the bare view
    // state, so exactly one of them switches.
    if (fnSwitch_)
        fnSwitch_(nTab);
    else if (pView_)
        pView_->SetTable(nTab, false);
    else
        rViewState_.SetTable(nTab);
    ShowCurrentPage();
    if (TxViewInput* pInput = GetInput()) {
        pInput->InvalidateSlot(SID_FILL_TABLE_STATE);
        // The reference being picked is handed on again, so that whoever
        // takes it shows the table now chosen.
        if (pInput->IsRefInputMode() && rViewState_.IsRefMode() && rViewState_.GetRefKind() == 1) {
            uint16_t c1, r1, t1, c2, r2, t2;
            rViewState_.GetRefStart(c1, r1, t1);
            rViewState_.GetRefCurrent(c2, r2, t2);
            pInput->SetReference(c1, r1, t1, c2, r2, t2);
        }
    }
    Invalidate();
}

void TxTableTabBar::OpenMenu(const Point& rPos) {
    if (fnMenu_)
        fnMenu_(rPos);
    else if (TxViewInput* pInput = GetInput())
        pInput->ExecuteTabMenu(rPos);
}

// PaintTabs computes the same width on its own device. If one formula changes, the other must
// follow, or clicks miss the tabs as drawn.
int32_t TxTableTabBar::PageWidth(const Page& rPage) const { return GetTextWidth(rPage.aText) + 2 * TAB_PAD; }

// Adds up widths from the first shown page. With nFirst_ at 0 and pages 40 and 50 wide, the second
// starts at 48 + 40 = 88. A page cut off by the right edge still gets its full width.
Rectangle TxTableTabBar::GetPageRect(uint16_t nId) const {
    int32_t x = BUTTONS;
    const Size aSize = GetOutputSizePixel();
    for (size_t i = nFirst_; i < aPages_.size() && x < aSize.width; ++i) {
        const int32_t w = PageWidth(aPages_[i]);
        if (aPages_[i].nId == nId) return Rectangle(Point(x, 0), Size(w, aSize.height));
        x += w;
    }
    return Rectangle();
}

Rectangle TxTableTabBar::GetButtonRect(uint16_t nButton, int32_t nHeight) {
    return Rectangle(Point(nButton * BUTTON_WIDTH, 0), Size(BUTTON_WIDTH, nHeight));
}

// Walks back from nPos, adding widths while they fit. At the default width of 270 the room is 222:
// with pages 100 wide and nPos 4, pages 4 and 3 take 200, page 2 would make 300, and the result is
// 3. nPos must be a valid position, so callers check for an empty list first.
uint16_t TxTableTabBar::FirstToShow(uint16_t nPos) const {
    const int32_t nRoom = GetOutputSizePixel().width - BUTTONS;
    int32_t w = 0;
    uint16_t nFirst = nPos;
    // The index is signed so that the loop can end by passing below 0.
    for (int32_t i = nPos; i >= 0; --i) {
        w += PageWidth(aPages_[size_t(i)]);
        // A page wider than the bar still starts at its left end.
        if (w > nRoom && i < nPos) break;
        nFirst = uint16_t(i);
    }
    return nFirst;
}

void TxTableTabBar::ShowCurrentPage() {
    uint16_t nPos = 0;
    while (nPos < aPages_.size() && aPages_[nPos].nId != nCurId_) ++nPos;
    // The current table has no page, perhaps because it is hidden. The scroll position is then
    // just kept inside the list, or at 0 for an empty one.
    if (nPos >= aPages_.size()) {
        nFirst_ = std::min<uint16_t>(nFirst_, aPages_.empty() ? 0 : uint16_t(aPages_.size() - 1));
        return;
    }
    // A page left of the view becomes the first one. Otherwise nFirst_ rises no further than
    // needed, and a page that already fits leaves the bar where it is.
    if (nPos < nFirst_)
        nFirst_ = nPos;
    else
        nFirst_ = std::max(nFirst_, FirstToShow(nPos));
}

void TxTableTabBar::Scroll(uint16_t nButton) {
    if (aPages_.empty()) return;
    // Scrolling on ends where the last page fits, so no room is left unused behind it.
    const uint16_t nLast = FirstToShow(uint16_t(aPages_.size() - 1));
    uint16_t nNew = nFirst_;
    switch (nButton) {
    case 0:
        nNew = 0;
        break;
    case 1:
        if (nNew > 0) --nNew;
        break;
    case 2:
        if (nNew < nLast) ++nNew;
        break;
    default:
        nNew = nLast;
        break;
    }
    if (nNew == nFirst_) return;
    nFirst_ = nNew;
    Invalidate();
}

uint16_t TxTableTabBar::GetPageAt(const Point& rPos) const {
    for (const Page& r : aPages_) {
        const Rectangle aRect = GetPageRect(r.nId);
        if (rPos.x >= aRect.Left() && rPos.x <= aRect.Right() && rPos.y >= aRect.Top() && rPos.y <= aRect.Bottom())
            return r.nId;
    }
    return 0;
}

void TxTableTabBar::MouseButtonDown(const MouseEvent& rEvt) {
    TxViewInput* pInput = GetInput();
    // A click that comes while a dialog runs would switch the table behind it.
    if (pInput && pInput->IsBusy()) {
        Sound::Beep();
        return;
    }
    // The buttons are equally wide and start at 0, so the division gives the number for Scroll: x
    // = 30 is button 2.
    if (rEvt.aPos.x < BUTTONS) {
        if (rEvt.IsLeft()) Scroll(uint16_t(rEvt.aPos.x / BUTTON_WIDTH));
        return;
    }
    const uint16_t nId = GetPageAt(rEvt.aPos);
    const bool bContext = rEvt.nButtons & MOUSE_RIGHT;
    if (bContext) {
        // While a reference is picked the tabs only switch tables.
        if (pInput && (pInput->IsRefInputMode() || pInput->IsRefDialogBusy())) return;
        // The tab under the mouse becomes the only selected one before the menu.
        if (nId) {
            for (Page& r : aPages_) r.bSelected = r.nId == nId;
            nCurId_ = nId;
            PageSelected();
        }
        OpenMenu(rEvt.aPos);
        return;
    }
    if (!nId) return;
    if (rEvt.nClicks >= 2 && rEvt.IsLeft()) {
        // The first click of the two chose the tab already.
        if (pInput && !pInput->IsRefInputMode() && nId == nCurId_) pInput->RenameTable(static_cast<uint16_t>(nId - 1));
        return;
    }
    if (rEvt.IsMod1()) {
        // Ctrl toggles a page; the current one stays selected.
        Page* p = FindPage(nId);
        if (nId == nCurId_) return;
        // The id came from GetPageAt, so FindPage has found its page. Example: with 2 current,
        // Ctrl on 4 selects both and makes 4 current; Ctrl on 2 then deselects 2 and leaves 4
        // current.
        p->bSelected = !p->bSelected;
        if (Page* pCur = FindPage(nCurId_)) pCur->bSelected = true;
        if (p->bSelected) nCurId_ = nId;
    } else if (rEvt.IsShift()) {
        // The range runs from the current page to the clicked one in either direction and replaces
        // the former selection. The clicked page becomes current, so the next range starts there.
        const uint16_t a = std::min(nId, nCurId_), b = std::max(nId, nCurId_);
        for (Page& r : aPages_) r.bSelected = r.nId >= a && r.nId <= b;
        nCurId_ = nId;
    } else {
        for (Page& r : aPages_) r.bSelected = r.nId == nId;
        nCurId_ = nId;
        // A plain left press alone is remembered as the possible start of a drag; MouseMove
        // decides whether it becomes one.
        if (rEvt.IsLeft()) {
            nPressId_ = nId;
            aPressPos_ = rEvt.aPos;
        }
    }
    PageSelected();
}

void TxTableTabBar::MouseMove(const MouseEvent& rEvt) {
    constexpr int32_t DRAG_DISTANCE = 4;
    // A move without the left button ends the press, even if its release was never delivered here.
    if (!nPressId_ || !rEvt.IsLeft()) {
        nPressId_ = 0;
        return;
    }
    if (std::abs(rEvt.aPos.x - aPressPos_.x) <= DRAG_DISTANCE && std::abs(rEvt.aPos.y - aPressPos_.y) <= DRAG_DISTANCE)
        return;
    const uint16_t nTab = uint16_t(nPressId_ - 1);
    // Cleared before the drag runs, so that later moves do not start a second one from the same
    // press.
    nPressId_ = 0;
    TxDocument* pDoc = rViewState_.GetDocument();
    if (!pDoc) return;
    auto xData = std::make_shared<TxClipboardData>(pDoc, false);
    xData->SetTableDrag(nTab);
    ObDragSource::ExecuteDrag(this, xData, OB_DRAG_MOVE | OB_DRAG_COPY);
}

void TxTableTabBar::MouseButtonUp(const MouseEvent&) { nPressId_ = 0; }

// The left half of a tab means before its table, the right half before the table of the next page
// shown. The result is a table number, so hidden tables count. Pages scrolled out have no extent
// and are passed over.
uint16_t TxTableTabBar::GetDropPosition(const Point& rPos) const {
    const TxDocument* pDoc = rViewState_.GetDocument();
    const uint16_t nCount = pDoc ? pDoc->GetTableCount() : 0;
    for (const Page& r : aPages_) {
        const Rectangle a = GetPageRect(r.nId);
        if (a.Right() > a.Left() && rPos.x <= (a.Left() + a.Right()) / 2) return uint16_t(r.nId - 1);
    }
    return nCount;
}

bool TxTableTabBar::QueryDrop(const DropEvent& rEvt) {
    if (rEvt.bLeaving) return true;
    // Data of another kind makes the cast give null and is refused, as is clipboard data that
    // carries no table drag.
    const auto* pOwn = dynamic_cast<const TxClipboardData*>(rEvt.pData);
    return pOwn && pOwn->IsTableDrag();
}

bool TxTableTabBar::Drop(const DropEvent& rEvt) {
    const auto* pOwn = dynamic_cast<const TxClipboardData*>(rEvt.pData);
    if (!pOwn || !pOwn->IsTableDrag()) return false;
    TxViewFunc* pFunc = GetInput() ? GetInput()->GetViewFunc() : nullptr;
    if (pOwn->GetDocument() != rViewState_.GetDocument() || !pFunc) {
        // Tables do not move between documents by their tabs.
        Sound::Beep();
        return false;
    }
    return pFunc->DropTable(pOwn->GetDragTable(), GetDropPosition(rEvt.aPos), !rEvt.bMove);
}

void TxTableTabBar::PaintTabs(OutputDevice& rDev, const Size& rSize) {
    rDev.SetPen(Pen(Color(COL_GRAY)));
    rDev.SetFillInBrush(Brush(Color(COL_LIGHTGRAY)));
    rDev.DrawRect(Rectangle(Point(0, 0), rSize));
    Font aFont;
    aFont.SetTransparent(true);
    rDev.SetFont(aFont);
    const uint16_t nLast = aPages_.empty() ? 0 : FirstToShow(uint16_t(aPages_.size() - 1));
    for (uint16_t n = 0; n < 4; ++n) {
        const Rectangle aButton = GetButtonRect(n, rSize.height);
        rDev.SetPen(Pen(Color(COL_GRAY)));
        rDev.SetFillInBrush(Brush(Color(COL_LIGHTGRAY)));
        rDev.DrawRect(aButton);
        // The two left buttons look enabled while pages are hidden on the left, the other two
        // until the last page fits, matching the limits in Scroll.
        const bool bEnabled = n < 2 ? nFirst_ > 0 : nFirst_ < nLast;
        PaintArrow(rDev, aButton, n < 2, n == 0 || n == 3, bEnabled);
    }
    int32_t x = BUTTONS;
    for (size_t i = nFirst_; i < aPages_.size(); ++i) {
        const Page& r = aPages_[i];
        const int32_t w = rDev.GetTextWidth(r.aText) + 2 * TAB_PAD;
        const bool bCur = r.nId == nCurId_;
        rDev.SetPen(Pen(Color(COL_BLACK)));
        rDev.SetFillInBrush(Brush(Color(bCur || r.bSelected ? COL_WHITE : COL_LIGHTGRAY)));
        rDev.DrawRect(Rectangle(Point(x, 0), Size(w, rSize.height)));
        if (r.bScenario) rDev.DrawLine(Point(x + 2, rSize.height - 3), Point(x + w - 3, rSize.height - 3));
        rDev.DrawText(Point(x + TAB_PAD, (rSize.height - rDev.GetTextHeight()) / 2), r.aText);
        x += w;
        // The page that crosses the right edge is still drawn in part before the loop ends.
        if (x >= rSize.width) break;
    }
}

void TxTableTabBar::Paint(const Rectangle&) { PaintTabs(*this, GetOutputSizePixel()); }

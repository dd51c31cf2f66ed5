/*
 * Shows the graphic query design and lets the user edit it with mouse and keyboard: table windows
 * with join lines above, the column grid below, a splitter between them. Both views draw straight
 * from the shared KovGraphicDesign and repaint when its callbacks fire. User edits additionally go
 * through Modified, which sets the flag that Commit consults. A field dragged out of the area
 * travels as a record through fnDropOutside, is shifted into grid coordinates by the design window
 * and lands in DropRecord. Read fills the model from the document, and Commit ends a pending cell
 * edit before composing the query back into it.
 */
#include "dbfront/KovGraphicDesignWindow.h"

#include <algorithm>

#include "dbfront/KovAddTableDialog.h"
#include "dbfront/KovGraphicSql.h"
#include "dbfront/KovQueryDocSh.h"
#include "dbfront/KovResources.h"
#include "obgui/Brush.h"
#include "obgui/Color.h"
#include "obgui/Font.h"
#include "obgui/MessageBox.h"
#include "obgui/Pen.h"

namespace {

constexpr int32_t NEW_WIDTH = 150, NEW_HEIGHT = 200, NEW_GAP = 17;
constexpr int32_t JOIN_STUB = 14;
constexpr int32_t SCROLL_SIZE = 17;

// The right and bottom edges count as inside, so a point on the last pixel is a hit.
bool Inside(const Rectangle& r, const Point& p) {
    return p.x >= r.Left() && p.x <= r.Right() && p.y >= r.Top() && p.y <= r.Bottom();
}

Font WithWeight(const Font& r, FontWeight e) {
    Font a = r;
    a.SetWeight(e);
    a.SetTransparent(true);
    return a;
}

}  // namespace

// The table area ---------------------------------------------------------------

KovTableAreaView::KovTableAreaView(Window* pParent, KovGraphicDesign& rDesign) : Window(pParent), rDesign_(rDesign) {
    ChangeBackgroundBrush(Brush(Color(COL_BUTTONFACE)));
    // The area has one callback slot, which this view occupies while it lives. The stacking order
    // holds window ids and not pointers, so it can be tidied after a window is gone.
    rDesign_.aArea.fnChanged = [this] {
        // Windows made by the reader or the dialog come on top.
        const auto& rWins = rDesign_.aArea.GetWindows();
        // Ids of removed windows leave first; ids not yet known are then appended, and the end of
        // the list is the top.
        std::erase_if(aZOrder_, [&](uint32_t n) { return !rDesign_.aArea.FindWindowById(n); });
        for (const auto& p : rWins)
            if (std::find(aZOrder_.begin(), aZOrder_.end(), p->GetId()) == aZOrder_.end())
                aZOrder_.push_back(p->GetId());
        Invalidate();
    };
}

// The design outlives the view. Without this reset its next change would call into a destroyed
// object.
KovTableAreaView::~KovTableAreaView() { rDesign_.aArea.fnChanged = nullptr; }

int32_t KovTableAreaView::GetTitleHeight() const { return GetTextHeight() + TITLE_HEIGHT_EXTRA; }
int32_t KovTableAreaView::GetRowHeight() const { return GetTextHeight() + 2; }

Rectangle KovTableAreaView::GetWindowRect(const KovTableWindow& r) const {
    return Rectangle(r.GetPos(), r.GetSize());
}

// Close box, title and list share the title height s and a margin of 2. With s = 20 and a window
// of 150 by 200, the box is 20 by 20 at (2, 2), the title 126 wide at x 22, and the list 146 by
// 176 at y 22.
Rectangle KovTableAreaView::GetCloseRect(const KovTableWindow& r) const {
    const int32_t s = GetTitleHeight();
    return Rectangle(Point(r.GetPos().x + 2, r.GetPos().y + 2), Size(s, s));
}

Rectangle KovTableAreaView::GetTitleRect(const KovTableWindow& r) const {
    const int32_t s = GetTitleHeight();
    return Rectangle(Point(r.GetPos().x + s + 2, r.GetPos().y + 2), Size(r.GetSize().width - s - 4, s));
}

Rectangle KovTableAreaView::GetListRect(const KovTableWindow& r) const {
    const int32_t s = GetTitleHeight();
    return Rectangle(Point(r.GetPos().x + 2, r.GetPos().y + s + 2),
                     Size(r.GetSize().width - 4, r.GetSize().height - s - 4));
}

int32_t KovTableAreaView::GetTopRow(const KovTableWindow& r) const {
    // Only windows scrolled away from the top have an entry, so a missing one means row 0.
    for (const auto& [nId, nTop] : aTopRows_)
        if (nId == r.GetId()) return nTop;
    return 0;
}

void KovTableAreaView::ScrollFieldList(const KovTableWindow& r, int32_t nLines) {
    // At least one row counts as visible, so that the last field of a very low window can still be
    // scrolled to.
    const int32_t nVisible = std::max<int32_t>(1, GetListRect(r).GetHeight() / GetRowHeight());
    const int32_t nMax = std::max<int32_t>(0, int32_t(r.GetFields().size()) - nVisible);
    // With 20 fields and 8 visible rows the highest top row is 12: scrolling by 3 from row 10
    // stops at 12.
    const int32_t nTop = std::clamp(GetTopRow(r) + nLines, 0, nMax);
    std::erase_if(aTopRows_, [&](const auto& e) { return e.first == r.GetId(); });
    if (nTop) aTopRows_.emplace_back(r.GetId(), nTop);
    Invalidate();  // the rows and the join lines that end at them
}

int32_t KovTableAreaView::GetFieldRowY(const KovTableWindow& r, int32_t nPos) const {
    if (nPos < 0 || size_t(nPos) >= r.GetFields().size()) return 0;
    const Rectangle aList = GetListRect(r);
    const int32_t nRow = nPos - GetTopRow(r);
    // A row scrolled away above the list: the line ends at its top edge.
    if (nRow < 0) return aList.Top();
    // The line ends at the middle of the row. With the list top at 40, rows 16 high and top row 2,
    // field 5 is visible row 3 and gives 40 + 48 + 8 = 96. A row below the list is held at its
    // bottom edge.
    const int32_t y = aList.Top() + nRow * GetRowHeight() + GetRowHeight() / 2;
    return std::min(y, aList.Bottom());
}

int32_t KovTableAreaView::FieldAt(const KovTableWindow& r, const Point& rPos) const {
    const Rectangle aList = GetListRect(r);
    if (!Inside(aList, rPos)) return -1;
    // The inverse of the drawing: the visible row under the pointer plus the top row. The blank
    // space below the last field yields -1.
    const int32_t n = (rPos.y - aList.Top()) / GetRowHeight() + GetTopRow(r);
    return n < int32_t(r.GetFields().size()) ? n : -1;
}

void KovTableAreaView::Command(const CommandEvent& rEvt) {
    if (rEvt.eCommand != COMMAND_WHEEL) return;
    // The sign is turned, because positive wheel lines mean towards the start of the list.
    if (KovTableWindow* p = WindowAt(rEvt.aPos)) ScrollFieldList(*p, -rEvt.nWheelLines);
}

std::array<Point, 4> KovTableAreaView::GetJoinPolyline(const KovJoin& rJoin) const {
    std::array<Point, 4> a{};
    // A join lacking a window yields four points at the origin.
    if (!rJoin.pWindow0 || !rJoin.pWindow1) return a;
    const Rectangle r0 = GetWindowRect(*rJoin.pWindow0);
    const Rectangle r1 = GetWindowRect(*rJoin.pWindow1);
    const int32_t y1 = GetFieldRowY(*rJoin.pWindow1, rJoin.nPosition1);
    const int32_t y0 = GetFieldRowY(*rJoin.pWindow0, rJoin.nPosition0);
    // Window 1 lies left of window 0 when its centre does.
    if (r1.Left() + r1.Right() < r0.Left() + r0.Right()) {
        // The first point belongs to window 1 and the last to window 0 in both branches;
        // JoinInfoAt and Draw use these two as the ends. A short level stub leaves each window
        // before the slanting part: with window 1 ending at x 166 and window 0 starting at x 300,
        // the x values are 166, 180, 286 and 300.
        a[0] = Point(r1.Right(), y1);
        a[1] = Point(a[0].x + JOIN_STUB, y1);
        a[3] = Point(r0.Left(), y0);
        a[2] = Point(a[3].x - JOIN_STUB, y0);
    } else {
        a[0] = Point(r1.Left(), y1);
        a[1] = Point(a[0].x - JOIN_STUB, y1);
        a[3] = Point(r0.Right(), y0);
        a[2] = Point(a[3].x + JOIN_STUB, y0);
    }
    return a;
}

KovTableWindow* KovTableAreaView::WindowAt(const Point& rPos) const {
    // Drawing runs from the front of the order to its end, so the search runs backwards and finds
    // the window that is visibly on top.
    for (auto it = aZOrder_.rbegin(); it != aZOrder_.rend(); ++it)
        if (KovTableWindow* p = rDesign_.aArea.FindWindowById(*it))
            if (Inside(GetWindowRect(*p), rPos)) return p;
    return nullptr;
}

String KovTableAreaView::JoinInfoAt(const Point& rPos) const {
    for (const KovJoin& r : rDesign_.aArea.GetJoins()) {
        const auto a = GetJoinPolyline(r);
        // The hit area reaches 5 pixels each way, a little more than the drawn squares with 3.
        // Where ends of several joins coincide, the first join in the list answers.
        for (const Point& p : {a[0], a[3]})
            if (std::abs(rPos.x - p.x) <= 5 && std::abs(rPos.y - p.y) <= 5)
                return "Verbindung:\nvon: Tabelle " + r.pWindow0->GetAlias() + " Feld " + r.aField0 +
                       "\nnach: Tabelle " + r.pWindow1->GetAlias() + " Feld " + r.aField1;
    }
    return String();
}

KovTableWindow* KovTableAreaView::AddTableWindow(const String& rOwner, const String& rTable) {
    int32_t x = NEW_GAP;
    // The new window goes to the right of the rightmost edge. One window at 17 with width 150 has
    // its last pixel at 166, so the next starts at 183.
    for (const auto& p : rDesign_.aArea.GetWindows())
        if (p->GetSize().width > 0) x = std::max(x, p->GetPos().x + p->GetSize().width - 1 + NEW_GAP);
    KovTableWindow* p = rDesign_.aArea.AddTableWindow(rOwner, rTable, String());
    p->SetPosSize(Point(x, NEW_GAP), Size(NEW_WIDTH, NEW_HEIGHT));
    // SetPosSize does not notify anyone. Activating again after it fires the area's callback, so
    // the repaint sees the final place.
    rDesign_.aArea.ActivateWindow(p);
    BringToTop(p);
    Modified();
    return p;
}

// Gives a place to windows that the reader created without one. They are handled in turn and each
// counts for those after it, so two unplaced windows land at 17 and 183.
void KovTableAreaView::PlaceUnplaced() {
    for (const auto& p : rDesign_.aArea.GetWindows()) {
        if (p->GetSize().width > 0 && p->GetSize().height > 0) continue;
        int32_t x = NEW_GAP;
        for (const auto& q : rDesign_.aArea.GetWindows())
            if (q.get() != p.get() && q->GetSize().width > 0) x = std::max(x, q->GetPos().x + q->GetSize().width - 1 + NEW_GAP);
        p->SetPosSize(Point(x, NEW_GAP), Size(NEW_WIDTH, NEW_HEIGHT));
    }
    Invalidate();
}

bool KovTableAreaView::RemoveTableWindow(KovTableWindow* pWindow) {
    if (!pWindow) return false;
    const String aText = KovResListString(RID_KOV_DESIGN_TEXTS, 1) + " " + pWindow->GetAlias();
    if (MessBox(this, BOX_QUERY, WB_YES_NO | WB_DEF_YES, aText).Execute() == RET_NO) return false;
    // The window is destroyed here, so a caller must not use its pointer after a true result.
    rDesign_.RemoveTable(pWindow);
    // The removed window may have been the active one; the first remaining window takes over, if
    // there is one.
    if (!rDesign_.aArea.GetWindows().empty()) rDesign_.aArea.ActivateWindow(rDesign_.aArea.GetWindows().front().get());
    Modified();
    return true;
}

// Scrolling shifts the stored position of every window, as there is no separate offset. A positive
// delta moves them left or up. Modified is not called, so scrolling alone does not count as an
// edit.
void KovTableAreaView::ScrollWindows(int32_t nDelta, bool bHorizontal) {
    for (const auto& p : rDesign_.aArea.GetWindows()) {
        Point a = p->GetPos();
        (bHorizontal ? a.x : a.y) -= nDelta;
        p->SetPosSize(a, p->GetSize());
    }
    Invalidate();
}

void KovTableAreaView::BringToTop(KovTableWindow* p) {
    // The id is taken out before it is appended, so that it stands in the order once.
    std::erase(aZOrder_, p->GetId());
    aZOrder_.push_back(p->GetId());
}

void KovTableAreaView::Draw(OutputDevice& rDev) {
    const Font aFont = WithWeight(GetFont(), WEIGHT_NORMAL);
    // The join lines, below the windows.
    rDev.SetPen(Pen(Color(COL_BLACK)));
    for (const KovJoin& r : rDesign_.aArea.GetJoins()) {
        const auto a = GetJoinPolyline(r);
        rDev.DrawPolyLine({a[0], a[1], a[2], a[3]});
        rDev.SetFillInBrush(Brush(Color(COL_BLACK)));
        for (const Point& p : {a[0], a[3]}) rDev.DrawRect(Rectangle(p.x - 3, p.y - 3, p.x + 3, p.y + 3));
    }
    for (uint32_t nId : aZOrder_) {
        const KovTableWindow* p = rDesign_.aArea.FindWindowById(nId);
        if (!p) continue;
        const Rectangle aRect = GetWindowRect(*p);
        rDev.SetPen(Pen(Color(COL_BUTTONSHADOW)));
        rDev.SetFillInBrush(Brush(Color(COL_BUTTONFACE)));
        rDev.DrawRect(aRect);
        // Close button.
        const Rectangle aClose = GetCloseRect(*p);
        rDev.SetPen(Pen(Color(COL_BLACK)));
        rDev.SetFillInBrush(Brush(Color(COL_BUTTONFACE)));
        rDev.DrawRect(aClose);
        rDev.DrawLine(Point(aClose.Left() + 3, aClose.Top() + 3), Point(aClose.Right() - 3, aClose.Bottom() - 3));
        rDev.DrawLine(Point(aClose.Right() - 3, aClose.Top() + 3), Point(aClose.Left() + 3, aClose.Bottom() - 3));
        // Title, centred; bold while active.
        const Rectangle aTitle = GetTitleRect(*p);
        rDev.SetFillInBrush(Brush(Color(p->IsActive() ? COL_ACTIVECAPTION : COL_INACTIVECAPTION)));
        rDev.SetPen(Pen(PEN_NULL));
        rDev.DrawRect(aTitle);
        rDev.SetFont(WithWeight(aFont, p->IsActive() ? WEIGHT_BOLD : WEIGHT_NORMAL));
        String aText = p->GetOwner().IsEmpty() ? p->GetAlias() : p->GetOwner() + "." + p->GetAlias();
        Font aTitleFont = rDev.GetFont();
        aTitleFont.SetColor(Color(COL_WHITE));
        rDev.SetFont(aTitleFont);
        const int32_t nTextWidth = rDev.GetTextWidth(aText);
        rDev.SetClipRect(aTitle);
        // A text wider than the title starts at the left edge and is cut by the clip; a narrower
        // one is centred.
        rDev.DrawText(Point(aTitle.Left() + std::max(0, (aTitle.GetWidth() - nTextWidth) / 2), aTitle.Top() + 2), aText);
        rDev.ResetClipRect();
        // Field list: key fields in bold.
        const Rectangle aList = GetListRect(*p);
        rDev.SetPen(Pen(Color(COL_BUTTONSHADOW)));
        rDev.SetFillInBrush(Brush(Color(COL_WHITE)));
        rDev.DrawRect(aList);
        rDev.SetClipRect(aList);
        int32_t y = aList.Top() + 1;
        // Rows above the top row are skipped, and the loop ends at the first row that would start
        // below the list, so a long table costs no more than its visible part.
        for (size_t i = size_t(GetTopRow(*p)); i < p->GetFields().size(); ++i) {
            const KovFieldEntry& e = p->GetFields()[i];
            rDev.SetFont(WithWeight(aFont, e.aData.nKeyFlag == 1 ? WEIGHT_BOLD : WEIGHT_NORMAL));
            rDev.DrawText(Point(aList.Left() + 3, y), e.aName);
            y += GetRowHeight();
            if (y > aList.Bottom()) break;
        }
        rDev.ResetClipRect();
    }
    rDev.SetFont(aFont);
}

void KovTableAreaView::Paint(const Rectangle&) { Draw(*this); }

// Decides what the press begins: closing, resizing, moving or dragging a field. The choice is kept
// in eTrack_, which MouseMove and MouseButtonUp follow until the button is released.
void KovTableAreaView::MouseButtonDown(const MouseEvent& rEvt) {
    const Point& p = rEvt.aPos;
    KovTableWindow* pWin = WindowAt(p);
    if (!pWin) {
        if (rEvt.nClicks == 2) {
            const String aInfo = JoinInfoAt(p);
            if (!aInfo.IsEmpty()) InfoBox(this, aInfo).Execute();
        }
        return;
    }
    rDesign_.aArea.ActivateWindow(pWin);
    BringToTop(pWin);
    if (Inside(GetCloseRect(*pWin), p)) {
        // The window may no longer exist after this call, so the method returns without touching
        // it.
        RemoveTableWindow(pWin);
        return;
    }
    const Rectangle r = GetWindowRect(*pWin);
    // One bit per edge: top 1, bottom 2, left 4, right 8. A press in the upper left corner gives
    // 5, and both edges then follow the mouse.
    nEdges_ = 0;
    if (p.y < r.Top() + FRAME) nEdges_ |= 1;
    if (p.y > r.Bottom() - FRAME) nEdges_ |= 2;
    if (p.x < r.Left() + FRAME) nEdges_ |= 4;
    if (p.x > r.Right() - FRAME) nEdges_ |= 8;
    aLastPos_ = p;
    pTracked_ = pWin;
    // Tracking works on this copy of the rectangle. The window itself keeps its place until the
    // button is released.
    aTrackRect_ = r;
    // The frame is tested before the title, so a press near the top edge resizes even where the
    // two overlap.
    if (nEdges_) {
        eTrack_ = Track::SIZE;
    } else if (Inside(GetTitleRect(*pWin), p)) {
        eTrack_ = Track::MOVE;
    } else {
        const int32_t nField = FieldAt(*pWin, p);
        if (nField < 0) {
            eTrack_ = Track::NONE;
            return;
        }
        KovTabDragInfo a;
        pWin->GetFieldInfo(nField, a);
        if (rEvt.nClicks == 2) {
            // A double click puts the field, visible, into the first empty grid column and starts
            // no drag.
            rDesign_.aGrid.AddColumn(1, -1, a);
            Modified();
            eTrack_ = Track::NONE;
            return;
        }
        aDragged_ = a;
        eTrack_ = Track::FIELD;
        // With the mouse captured, a release over the grid still arrives here, which the drop
        // outside the area depends on.
        CaptureMouse();
        return;
    }
    CaptureMouse();
    InvertTracking(aTrackRect_);
}

void KovTableAreaView::MouseMove(const MouseEvent& rEvt) {
    const Point& p = rEvt.aPos;
    if (eTrack_ == Track::NONE) {
        // The size pointers over a window's frame.
        KovTableWindow* pWin = WindowAt(p);
        PointerStyle e = POINTER_ARROW;
        if (pWin) {
            const Rectangle r = GetWindowRect(*pWin);
            const bool bV = p.y < r.Top() + FRAME || p.y > r.Bottom() - FRAME;
            const bool bH = p.x < r.Left() + FRAME || p.x > r.Right() - FRAME;
            if (bV && !bH) e = POINTER_VSIZEBAR;
            else if (bH && !bV) e = POINTER_HSIZEBAR;
            else if (bH && bV) e = POINTER_CROSS;
        }
        SetPointer(e);
        return;
    }
    if (eTrack_ == Track::FIELD) {
        SetPointer(POINTER_COPYDATA);
        return;
    }
    // Movement is counted from the previous event: from x 100 to x 107 the outline moves by 7, and
    // 107 becomes the new reference.
    const int32_t dx = p.x - aLastPos_.x, dy = p.y - aLastPos_.y;
    aLastPos_ = p;
    // Inverting the same outline a second time removes it, so the old one has to be inverted
    // before the rectangle changes and the new one after.
    InvertTracking(aTrackRect_);
    int32_t l = aTrackRect_.Left(), t = aTrackRect_.Top(), r = aTrackRect_.Right(), b = aTrackRect_.Bottom();
    if (eTrack_ == Track::MOVE) {
        l += dx, r += dx, t += dy, b += dy;
    } else {
        // Only the grabbed edges move; the others stay put, which changes the size instead of the
        // place.
        if (nEdges_ & 1) t += dy;
        if (nEdges_ & 2) b += dy;
        if (nEdges_ & 4) l += dx;
        if (nEdges_ & 8) r += dx;
    }
    aTrackRect_ = Rectangle(l, t, r, b);
    InvertTracking(aTrackRect_);
}

void KovTableAreaView::MouseButtonUp(const MouseEvent& rEvt) {
    const Track eTrack = eTrack_;
    // The mode is cleared before any of the returns below, so no path leaves a drag running. The
    // modes other than NONE captured the mouse, which is why the release follows the test.
    eTrack_ = Track::NONE;
    if (eTrack == Track::NONE) return;
    ReleaseMouse();
    SetPointer(POINTER_ARROW);
    if (eTrack == Track::FIELD) {
        std::array<uint8_t, KovTabDragInfo::RECORD_SIZE> aRecord{};
        // A field with a text too long for the record ends its drag here without effect.
        if (!aDragged_.pWindow || !aDragged_.ToRecord(aRecord, aDragged_.pWindow->GetId())) return;
        const Point& p = rEvt.aPos;
        const Size aSize = GetOutputSizePixel();
        // The position is relative to this view, so negative values or values from the size
        // upwards lie outside it. The design window decides whether the grid is there.
        if (p.x < 0 || p.y < 0 || p.x >= aSize.width || p.y >= aSize.height) {
            if (fnDropOutside) fnDropOutside(aRecord, p);
            return;
        }
        KovTableWindow* pTarget = WindowAt(p);
        const int32_t nField = pTarget ? FieldAt(*pTarget, p) : -1;
        KovTabDragInfo aSource, aTarget;
        // Never onto "*"; the record must still name a field of the area.
        if (nField <= 0 || !rDesign_.aArea.FromRecord(aRecord.data(), aRecord.size(), aSource) ||
            aSource.nPosition == 0 || !pTarget->GetFieldInfo(nField, aTarget))
            return;
        // A join that already exists, or one within a single window, is turned down and leaves the
        // design unmodified.
        if (rDesign_.aArea.AddJoin(aSource, aTarget)) Modified();
        return;
    }
    // Takes away the last outline before the window is drawn at its new place.
    InvertTracking(aTrackRect_);
    if (pTracked_ && rDesign_.aArea.FindWindowById(pTracked_->GetId())) {
        pTracked_->SetPosSize(aTrackRect_.TopLeft(), Size(aTrackRect_.GetWidth(), aTrackRect_.GetHeight()));
        Modified();
    }
    pTracked_ = nullptr;
    Invalidate();
}

// The design grid ----------------------------------------------------------------

KovDesignGridView::KovDesignGridView(Window* pParent, KovGraphicDesign& rDesign) : Window(pParent), rDesign_(rDesign) {
    ChangeBackgroundBrush(Brush(Color(COL_WHITE)));
    // The position of the changed column is ignored; the whole grid is repainted.
    rDesign_.aGrid.fnChanged = [this](int32_t) { Invalidate(); };
}

KovDesignGridView::~KovDesignGridView() { rDesign_.aGrid.fnChanged = nullptr; }

int32_t KovDesignGridView::GetRowHeight() const {
    const int32_t h = GetTextHeight();
    // A quarter of the text height is added as spacing: 16 gives rows of 20.
    return h + h / 4;
}

int32_t KovDesignGridView::GetColumnWidth() const { return 10 * GetTextWidth(String("0")); }

// Column 0 is the strip with the row titles; grid columns count from 1 here but from 0 in the
// model. With nFirst_ 3, column 5 starts two column widths right of the strip.
Rectangle KovDesignGridView::GetCellRect(uint16_t nRow, uint32_t nColumn) const {
    const int32_t h = GetRowHeight();
    const int32_t y = h + nRow * h;  // below the header row
    if (nColumn == 0) return Rectangle(Point(0, y), Size(HANDLE_WIDTH, h));
    const int32_t x = HANDLE_WIDTH + int32_t(nColumn - nFirst_) * GetColumnWidth();
    return Rectangle(Point(x, y), Size(GetColumnWidth(), h));
}

bool KovDesignGridView::CellAt(const Point& rPos, uint16_t& rRow, uint32_t& rColumn) const {
    const int32_t h = GetRowHeight();
    // Must come before the division: it rounds towards zero, so a point in the header just above
    // the first row would otherwise count as row 0.
    if (rPos.y < h || rPos.x < 0) return false;
    const int32_t nRow = (rPos.y - h) / h;
    if (nRow >= ROWS) return false;
    rRow = uint16_t(nRow);
    // The column may lie beyond the last one of the grid, so callers compare it with the column
    // count.
    rColumn = rPos.x < HANDLE_WIDTH ? 0 : nFirst_ + uint32_t((rPos.x - HANDLE_WIDTH) / GetColumnWidth());
    return true;
}

void KovDesignGridView::SetFirstColumn(uint32_t n) {
    EndEdit();
    // Keeps the first column between 1 and the column count, and at 1 for an empty grid. The edit
    // was ended before, so its text is stored before the view moves.
    nFirst_ = std::max<uint32_t>(1, std::min<uint32_t>(n, uint32_t(std::max<size_t>(1, rDesign_.aGrid.GetColumnCount()))));
    Invalidate();
}

void KovDesignGridView::StartEdit(uint16_t nRow, uint32_t nColumn) {
    // Stores the cell edited so far, so moving from cell to cell loses no typing.
    EndEdit();
    // For column 0 the subtraction wraps to a huge number, for which GetColumn returns null. Rows
    // 4 to 6 are the criteria 0 to 2, hence the offset of 4 below.
    KovDesignColumn* p = rDesign_.aGrid.GetColumn(nColumn - 1);
    if (!p || nRow < 4 || nRow > 6) return;
    nEditColumn_ = nColumn;
    nEditRow_ = nRow;
    // Typing changes this copy; the column gets it in EndEdit.
    aEditText_ = p->aCriteria[nRow - 4];
    // Keep the edited column in sight.
    const int32_t nVisible = std::max<int32_t>(1, (GetOutputSizePixel().width - HANDLE_WIDTH) / GetColumnWidth());
    // Scrolls just far enough: with 4 visible columns starting at 1, editing column 6 makes 3 the
    // first one, so that 3 to 6 are shown.
    if (nColumn < nFirst_) nFirst_ = nColumn;
    else if (int32_t(nColumn - nFirst_) >= nVisible) nFirst_ = nColumn - uint32_t(nVisible) + 1;
    GrabFocus();
    Invalidate();
}

void KovDesignGridView::EndEdit() {
    // Column 0 means that no cell is being edited, so callers may end an edit without asking
    // first.
    if (!nEditColumn_) return;
    if (KovDesignColumn* p = rDesign_.aGrid.GetColumn(nEditColumn_ - 1)) {
        // An unchanged text does not mark the design as modified. A changed one also drops the
        // cell's error, which belonged to the old text.
        if (!p->aCriteria[nEditRow_ - 4].Equals(aEditText_)) {
            p->aCriteria[nEditRow_ - 4] = aEditText_;
            p->aCriterionError[nEditRow_ - 4] = String();
            Modified();
        }
    }
    nEditColumn_ = 0;
    aEditText_ = String();
    Invalidate();
}

// Empties the column in its place after a question. The columns after it keep their positions, and
// the grid does not get shorter.
void KovDesignGridView::DeleteColumn(uint32_t nColumn) {
    if (nColumn == 0 || nColumn > rDesign_.aGrid.GetColumnCount()) return;
    const String aText = KovResListString(RID_KOV_DESIGN_TEXTS, 2);
    if (MessBox(this, BOX_QUERY, WB_YES_NO | WB_DEF_YES, aText).Execute() != RET_YES) return;
    // An edit in this column is dropped, since ending it later would write the typed text into the
    // emptied column.
    if (nEditColumn_ == nColumn) {
        nEditColumn_ = 0;
        aEditText_ = String();
    }
    *rDesign_.aGrid.GetColumn(nColumn - 1) = KovDesignColumn();
    Modified();
    Invalidate();
}

bool KovDesignGridView::DropRecord(const std::array<uint8_t, KovTabDragInfo::RECORD_SIZE>& rRecord, const Point& rPos) {
    uint16_t nRow = 0;
    uint32_t nColumn = 0;
    KovTabDragInfo a;
    // Everything is checked before the edit is ended, so a refused drop changes nothing.
    if (!CellAt(rPos, nRow, nColumn) || nColumn == 0 || nColumn > rDesign_.aGrid.GetColumnCount() ||
        !rDesign_.aArea.FromRecord(rRecord.data(), rRecord.size(), a))
        return false;
    // Stores the typed text before the column under it may get another field.
    EndEdit();
    rDesign_.aGrid.AddColumn(1, int32_t(nColumn - 1), a);
    Modified();
    return true;
}

void KovDesignGridView::Draw(OutputDevice& rDev) {
    const Font aFont = WithWeight(GetFont(), WEIGHT_NORMAL);
    rDev.SetFont(aFont);
    const int32_t h = GetRowHeight();
    const int32_t w = GetColumnWidth();
    const Size aOut = GetOutputSizePixel();
    const String aTitles = KovResString(STR_KOV_GRID_ROWS);
    // Header row and handle column.
    rDev.SetPen(Pen(Color(COL_BUTTONSHADOW)));
    rDev.SetFillInBrush(Brush(Color(COL_BUTTONFACE)));
    rDev.DrawRect(Rectangle(Point(0, 0), Size(aOut.width, h)));
    rDev.DrawRect(Rectangle(Point(0, h), Size(HANDLE_WIDTH, ROWS * h)));
    for (uint16_t r = 0; r < ROWS; ++r) {
        const Rectangle c = GetCellRect(r, 0);
        rDev.SetClipRect(c);
        // The row titles are a single resource string with one token per row.
        rDev.DrawText(Point(c.Left() + 2, c.Top()), aTitles.GetToken(r));
        rDev.ResetClipRect();
    }
    const size_t nCount = rDesign_.aGrid.GetColumnCount();
    for (uint32_t nCol = nFirst_; nCol <= nCount; ++nCol) {
        const Rectangle aHead(Point(HANDLE_WIDTH + int32_t(nCol - nFirst_) * w, 0), Size(w, h));
        // Columns wholly beyond the right edge are not drawn.
        if (aHead.Left() >= aOut.width) break;
        rDev.SetPen(Pen(Color(COL_BUTTONSHADOW)));
        rDev.SetFillInBrush(Brush(Color(COL_BUTTONFACE)));
        rDev.DrawRect(aHead);
        rDev.DrawText(Point(aHead.Left() + w / 2 - rDev.GetTextWidth(String("-")) / 2, 0), String("-"));
        const KovDesignColumn* p = rDesign_.aGrid.GetColumn(nCol - 1);
        for (uint16_t r = 0; r < ROWS; ++r) {
            const Rectangle c = GetCellRect(r, nCol);
            rDev.SetPen(Pen(Color(COL_LIGHTGRAY)));
            rDev.SetFillInBrush(Brush(Color(nEditColumn_ == nCol && nEditRow_ == r ? COL_WHITE : COL_WHITE)));
            rDev.DrawRect(c);
            String aText;
            switch (r) {
                case 0: aText = p->aOwner.IsEmpty() ? p->aAlias : p->aOwner + "." + p->aAlias; break;
                case 1: aText = p->aField; break;
                case 2: aText = p->nSort == 1 ? String("ASC") : p->nSort == 2 ? String("DESC") : String(); break;
                case 3: {
                    // A column without a field has no check box, matching the mouse handling,
                    // which ignores clicks there.
                    if (p->aField.IsEmpty()) break;
                    const int32_t s = h - 4;
                    const Rectangle aBox(Point(c.Left() + (w - s) / 2, c.Top() + 2), Size(s, s));
                    rDev.SetPen(Pen(Color(COL_BLACK)));
                    rDev.SetFillInBrush(Brush(Color(COL_WHITE)));
                    rDev.DrawRect(aBox);
                    if (p->nVisible) {
                        rDev.DrawLine(aBox.TopLeft(), aBox.BottomRight());
                        rDev.DrawLine(Point(aBox.Right(), aBox.Top()), Point(aBox.Left(), aBox.Bottom()));
                    }
                    break;
                }
                // The cell being edited shows the typed text, which the column does not have yet.
                default: aText = nEditColumn_ == nCol && nEditRow_ == r ? aEditText_ : p->aCriteria[r - 4]; break;
            }
            if (r >= 4 && !p->aCriterionError[r - 4].IsEmpty()) {
                // A criterion that does not parse: red, the message beside it.
                rDev.SetPen(Pen(Color(COL_RED)));
                rDev.SetFillInBrush(Brush(BRUSH_NULL));
                rDev.DrawRect(Rectangle(c.Left() + 1, c.Top() + 1, c.Right() - 1, c.Bottom() - 1));
            }
            // An empty cell is done here unless it is being edited, because then the caret must
            // still be drawn.
            if (aText.IsEmpty() && !(nEditColumn_ == nCol && nEditRow_ == r)) continue;
            rDev.SetClipRect(c);
            rDev.DrawText(Point(c.Left() + 2, c.Top() + 1), aText);
            if (nEditColumn_ == nCol && nEditRow_ == r) {
                // The caret after the text.
                const int32_t x = c.Left() + 2 + rDev.GetTextWidth(aText);
                rDev.SetPen(Pen(Color(COL_BLACK)));
                rDev.DrawLine(Point(x, c.Top() + 2), Point(x, c.Bottom() - 2));
            }
            rDev.ResetClipRect();
        }
    }
    // The first criterion that does not parse, with the parser's message.
    for (size_t n = 0; n < nCount; ++n) {
        const KovDesignColumn* p = rDesign_.aGrid.GetColumn(n);
        for (uint16_t r = 0; r < 3; ++r) {
            if (p->aCriterionError[r].IsEmpty()) continue;
            Font aRed = aFont;
            aRed.SetColor(Color(COL_RED));
            rDev.SetFont(aRed);
            // The message stands below the header and the ROWS grid rows. Columns are searched
            // from the left and their cells from the top, and drawing ends after the first error,
            // so one message is shown at a time.
            rDev.DrawText(Point(2, (ROWS + 1) * h + 4),
                          p->aAlias + "." + p->aField + ": " + p->aCriterionError[r]);
            rDev.SetFont(aFont);
            return;
        }
    }
}

void KovDesignGridView::Paint(const Rectangle&) { Draw(*this); }

void KovDesignGridView::Command(const CommandEvent& rEvt) {
    if (rEvt.eCommand != COMMAND_WHEEL || rEvt.nWheelLines == 0) return;
    // Moves one column per event, however many lines it reports. The test here keeps the unsigned
    // number from falling below 1; SetFirstColumn limits the other end.
    SetFirstColumn(rEvt.nWheelLines > 0 ? (nFirst_ > 1 ? nFirst_ - 1 : 1) : nFirst_ + 1);
}

void KovDesignGridView::MouseButtonDown(const MouseEvent& rEvt) {
    uint16_t r = 0;
    uint32_t c = 0;
    if (!CellAt(rEvt.aPos, r, c) || c == 0 || c > rDesign_.aGrid.GetColumnCount()) {
        // A click beside the cells stores the current edit.
        EndEdit();
        return;
    }
    KovDesignColumn* p = rDesign_.aGrid.GetColumn(c - 1);
    if (r == 2) {
        if (!p->aField.IsEmpty()) {
            // Each click steps from none to ascending to descending and back: 0, 1, 2, 0.
            p->nSort = uint16_t((p->nSort + 1) % 3);
            Modified();
            Invalidate();
        }
        return;
    }
    if (rEvt.nButtons & MOUSE_RIGHT) {
        DeleteColumn(c);
        return;
    }
    if (r == 3) {
        // The visibility cell cannot be typed into, so a running edit is stored before the box is
        // toggled.
        EndEdit();
        if (!p->aField.IsEmpty()) {
            p->nVisible = p->nVisible ? 0 : 1;
            Modified();
            Invalidate();
        }
        return;
    }
    if (r < 4) {
        EndEdit();
        return;
    }
    if (rEvt.nButtons & MOUSE_LEFT) StartEdit(r, c);
}

void KovDesignGridView::KeyInput(const KeyEvent& rEvt) {
    // Keys have a meaning only while a criterion is edited; selecting a cell takes the mouse.
    if (!nEditColumn_) return;
    const uint16_t nKey = rEvt.GetKeyCode();
    const bool bShift = rEvt.GetModifier() & KEY_SHIFT;
    const uint32_t nCount = uint32_t(rDesign_.aGrid.GetColumnCount());
    switch (nKey) {
        // The arrows wrap within the three criterion rows, from 6 to 4 and from 4 to 6. StartEdit
        // stores the cell that is left.
        case KEY_DOWN: StartEdit(uint16_t(nEditRow_ == 6 ? 4 : nEditRow_ + 1), nEditColumn_); return;
        case KEY_UP: StartEdit(uint16_t(nEditRow_ == 4 ? 6 : nEditRow_ - 1), nEditColumn_); return;
        case KEY_RETURN: EndEdit(); return;
        case KEY_PAGEUP:
        case KEY_PAGEDOWN: EndEdit(); return;
        case KEY_TAB: {
            uint32_t n = nEditColumn_;
            // Wraps at both ends: with 5 columns, Tab goes from 5 to 1 and Shift+Tab from 1 to 5.
            // The row stays the same.
            n = bShift ? (n == 1 ? nCount : n - 1) : (n == nCount ? 1 : n + 1);
            StartEdit(nEditRow_, n);
            return;
        }
        // EndEdit would store the text, so the edit state is cleared directly and the column keeps
        // its former criterion.
        case KEY_ESCAPE: {
            // Drops the typing.
            nEditColumn_ = 0;
            aEditText_ = String();
            Invalidate();
            return;
        }
        case KEY_BACKSPACE:
            // The caret stays behind the last character, so that is the one removed.
            if (!aEditText_.IsEmpty()) aEditText_.Erase(uint16_t(aEditText_.Len() - 1));
            Invalidate();
            return;
        default: break;
    }
    // The cast lets characters above 0x7F pass where char is signed and they would be negative.
    // Control characters and combinations with KEY_MOD1 or KEY_MOD2 are not typed.
    if (rEvt.cCharCode && uint8_t(rEvt.cCharCode) >= 0x20 && !(rEvt.GetModifier() & (KEY_MOD1 | KEY_MOD2))) {
        aEditText_ += rEvt.cCharCode;
        Invalidate();
    }
}

// The design window ----------------------------------------------------------------

KovGraphicDesignWindow::KovGraphicDesignWindow(Window* pParent, KovQueryDocSh& rDoc) : Window(pParent), rDoc_(rDoc) {
    ChangeBackgroundBrush(Brush(Color(COL_BUTTONFACE)));
    // The connection must be set before Read, because the area looks up a table's columns at the
    // moment its window is added.
    aDesign_.aArea.SetConnection(rDoc.GetConnection());
    pArea_ = std::make_unique<KovTableAreaView>(this, aDesign_);
    pGrid_ = std::make_unique<KovDesignGridView>(this, aDesign_);
    pHScroll_ = std::make_unique<ScrollBar>(this, WB_HSCROLL | WB_DRAG);
    pVScroll_ = std::make_unique<ScrollBar>(this, WB_VSCROLL | WB_DRAG);
    for (ScrollBar* p : {pHScroll_.get(), pVScroll_.get()}) {
        p->SetLineSize(SCROLL_SIZE);
        p->SetRange(0, p == pHScroll_.get() ? 2000 : 1000);
        p->SetThumbPos(85);
        // The bar reports how far it moved, and the windows are shifted by that amount. Both bars
        // share this handler, and the pointer comparison tells it the direction.
        p->SetScrollHdl([this, p](ScrollBar& r) { pArea_->ScrollWindows(r.GetDelta(), p == pHScroll_.get()); });
    }
    // Both views set the same flag. Filling the model from the document does not go through here.
    pArea_->fnModified = pGrid_->fnModified = [this] { bModified_ = true; };
    pArea_->fnDropOutside = [this](const std::array<uint8_t, KovTabDragInfo::RECORD_SIZE>& rRecord, const Point& rAt) {
        // Goes from area to grid coordinates by way of their common parent. With the area at y 0
        // and the grid at y 203, a release at y 250 becomes y 47 in the grid.
        const Point aGridPos(rAt.x + pArea_->GetPosPixel().x - pGrid_->GetPosPixel().x,
                             rAt.y + pArea_->GetPosPixel().y - pGrid_->GetPosPixel().y);
        pGrid_->DropRecord(rRecord, aGridPos);
    };
    pArea_->Show();
    pGrid_->Show();
    pHScroll_->Show();
    pVScroll_->Show();
    Read();
}

KovGraphicDesignWindow::~KovGraphicDesignWindow() {
    // The views' destructors reset callbacks inside aDesign_, so both views are destroyed while it
    // still exists.
    pGrid_.reset();
    pArea_.reset();
}

void KovGraphicDesignWindow::ResetGraphicDesign(bool bAddColumns) {
    aDesign_.Clear();
    if (bAddColumns) aDesign_.aGrid.AppendColumns(5);
    Invalidate();
}

void KovGraphicDesignWindow::Read() {
    // No empty columns are wanted yet: the reader fills the grid first, and spare columns are
    // appended below if none is left.
    ResetGraphicDesign(false);
    // The result is kept for Commit, where it decides whether an untouched design may replace the
    // document's query.
    bReadComplete_ = ReadGraphicSql(aDesign_, rDoc_, this);
    // The reader may leave windows without a size, and those would not be visible.
    pArea_->PlaceUnplaced();
    if (!aDesign_.aGrid.FirstEmptyColumn()) aDesign_.aGrid.AppendColumns(5);
    CheckGraphicCriteria(aDesign_.aGrid, rDoc_.GetConnection());
    bModified_ = false;
}

bool KovGraphicDesignWindow::Commit() {
    // Must come first: storing a pending cell can set bModified_, which the next line tests.
    pGrid_->EndEdit();
    // A query that was not read completely and that nobody changed is left as it is in the
    // document, since composing it would lose what the design does not hold.
    if (!bReadComplete_ && !bModified_) return false;
    CheckGraphicCriteria(aDesign_.aGrid, rDoc_.GetConnection());
    ComposeGraphicSql(aDesign_, rDoc_);
    // The document now holds what the design composed, so later commits need not be held back.
    bReadComplete_ = true;
    bModified_ = false;
    return true;
}

void KovGraphicDesignWindow::AddTables() {
    // The dialog calls back with a table, and the area view places a window for it while the
    // dialog is still running.
    KovAddTableDialog aDialog(this, rDoc_, [this](const String& rOwner, const String& rTable) {
        pArea_->AddTableWindow(rOwner, rTable);
    });
    aDialog.Execute();
}

void KovGraphicDesignWindow::SetSplitPos(int32_t n) {
    nSplit_ = n;
    Resize();
}

void KovGraphicDesignWindow::Resize() {
    const Size a = GetOutputSizePixel();
    const int32_t H = a.height;
    // A negative split position stands for the middle. With a height of 400, y is 200: the area is
    // 183 high, the scroll bar takes 183 to 199, the splitter 200 to 202, and the grid gets 197
    // from 203 on. The limits at 0 keep sizes from going negative in a very small window.
    const int32_t y = nSplit_ < 0 ? H / 2 : std::min(nSplit_, std::max(0, H - 3));
    const Size aArea(std::max(0, a.width - SCROLL_SIZE), std::max(0, y - SCROLL_SIZE));
    pArea_->SetPosSizePixel(Point(0, 0), aArea);
    pGrid_->SetPosSizePixel(Point(0, y + 3), Size(a.width, std::max(0, H - y - 3)));
    pHScroll_->SetPosSizePixel(Point(0, aArea.height), Size(aArea.width, SCROLL_SIZE));
    pVScroll_->SetPosSizePixel(Point(aArea.width, 0), Size(SCROLL_SIZE, aArea.height));
}

void KovGraphicDesignWindow::MouseButtonDown(const MouseEvent& rEvt) {
    // The splitter: the band between the scroll bar and the grid.
    const int32_t y = pGrid_->GetPosPixel().y - 3;
    // The band is three pixels high and is hit one pixel further on either side: with the grid at
    // 203, from 199 to 203.
    if (rEvt.aPos.y >= y - 1 && rEvt.aPos.y <= y + 3) {
        bSplitting_ = true;
        CaptureMouse();
    }
}

void KovGraphicDesignWindow::MouseMove(const MouseEvent& rEvt) {
    const int32_t y = pGrid_->GetPosPixel().y - 3;
    // While splitting, the pointer keeps its shape even where the mouse has left the band.
    SetPointer(bSplitting_ || (rEvt.aPos.y >= y - 1 && rEvt.aPos.y <= y + 3) ? POINTER_VSIZEBAR : POINTER_ARROW);
}

void KovGraphicDesignWindow::MouseButtonUp(const MouseEvent& rEvt) {
    if (!bSplitting_) return;
    bSplitting_ = false;
    ReleaseMouse();
    // The panes move on release, not during the drag. With a height of 400 the position is held
    // between 37 and 380. The inner maximum keeps the upper limit from falling below the lower one
    // in a low window, which std::clamp does not allow.
    SetSplitPos(std::clamp(rEvt.aPos.y, SCROLL_SIZE + 20, std::max(SCROLL_SIZE + 20, GetOutputSizePixel().height - 20)));
}

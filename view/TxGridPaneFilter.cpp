// The filter buttons of a grid pane: drawn at the bottom right of the label
// cells that carry the filter-button flag, and the list a click on one drops.
#include <algorithm>

#include "core/TxAttrItems.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocument.h"
#include "core/TxParams.h"
#include "obgui/Color.h"
#include "obgui/OutputDevice.h"
#include "view/TxFilterListBox.h"
#include "view/TxGridPane.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

constexpr int32_t BUTTON_SIZE = 14;  // pixels, at most
constexpr int32_t LIST_HEIGHT = 100;
constexpr int32_t LIST_EXTRA = 28;  // the frame, the margins and a scroll bar

bool HasButton(const TxDocument& rDoc, uint16_t nCol, uint16_t nRow, uint16_t nTab) {
    const auto* p = static_cast<const TxMergeFlagItem*>(rDoc.GetAttr(nCol, nRow, nTab, ATTR_MERGE_FLAG));
    return p && (p->GetFlags() & MF_AUTO) && !p->IsOverlapped();
}

// The range at the cell filters in place, by AND alone, with a condition
// on the column: its button shows that the column is filtered.
bool IsColumnFiltered(const TxDocument& rDoc, uint16_t nCol, uint16_t nRow, uint16_t nTab) {
    const TxDatabaseRange* pRange = rDoc.GetDBAtCursor(nCol, nRow, nTab);
    if (!pRange) return false;
    TxQueryParams q;
    pRange->GetQueryParam(q);
    if (!q.bInplace) return false;
    bool bOnColumn = false;
    for (uint16_t i = 0; i < q.GetEntryCount(); ++i) {
        if (i > 0 && q.aEntry[i].nConnect != TX_QUERY_AND) return false;
        if (q.aEntry[i].nField == nCol) bOnColumn = true;
    }
    return bOnColumn;
}

}  // namespace

Rectangle TxGridPane::GetFilterButtonRect(uint16_t nCol, uint16_t nRow) const {
    const TxDocument* pDoc = rViewState_.GetDocument();
    if (!pDoc || !HasButton(*pDoc, nCol, nRow, rViewState_.GetTableNo())) return Rectangle();
    int32_t w = 0, h = 0;
    rViewState_.GetMergeSizePixel(nCol, nRow, w, h);
    const int32_t nSide = std::min({BUTTON_SIZE, w, h});
    if (nSide <= 0) return Rectangle();
    const Point p = rViewState_.CellToPixel(nCol, nRow, nPane_);
    const int32_t nRight = p.x + w - 1, nBottom = p.y + h - 1;
    return Rectangle(nRight - nSide + 1, nBottom - nSide + 1, nRight, nBottom);
}

void TxGridPane::DrawFilterButtons(OutputDevice& rDev, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
    const TxDocument* pDoc = rViewState_.GetDocument();
    if (!pDoc) return;
    const uint16_t nTab = rViewState_.GetTableNo();
    for (uint32_t r = r1; r <= r2; ++r)
        for (uint32_t c = c1; c <= c2; ++c) {
            const Rectangle a = GetFilterButtonRect(uint16_t(c), uint16_t(r));
            if (a.IsEmpty()) continue;
            // A raised face with the arrow of a list; blue when the column
            // is filtered.
            rDev.SetPen(Pen(PEN_NULL));
            rDev.SetFillInBrush(Brush(Color(COL_BUTTONFACE)));
            rDev.DrawRect(a);
            rDev.SetPen(Pen(Color(COL_WHITE)));
            rDev.DrawLine(Point(a.Left(), a.Top()), Point(a.Right() - 1, a.Top()));
            rDev.DrawLine(Point(a.Left(), a.Top()), Point(a.Left(), a.Bottom() - 1));
            rDev.SetPen(Pen(Color(COL_GRAY)));
            rDev.DrawLine(Point(a.Left(), a.Bottom()), Point(a.Right(), a.Bottom()));
            rDev.DrawLine(Point(a.Right(), a.Top()), Point(a.Right(), a.Bottom()));
            const Color aArrow(IsColumnFiltered(*pDoc, uint16_t(c), uint16_t(r), nTab) ? COL_BLUE : COL_BLACK);
            rDev.SetPen(Pen(aArrow));
            const int32_t nMid = (a.Left() + a.Right()) / 2, nSide = a.Right() - a.Left() + 1;
            const int32_t nTop = a.Top() + nSide / 3;
            for (int32_t i = 0; i <= nSide / 4; ++i)
                rDev.DrawLine(Point(nMid - nSide / 4 + i, nTop + i), Point(nMid + nSide / 4 - i, nTop + i));
        }
}

void TxGridPane::OpenFilterList(uint16_t nCol, uint16_t nRow) {
    CloseFilterList();
    TxViewFunc* pFunc = rTabView_.GetInput() ? rTabView_.GetInput()->GetViewFunc() : nullptr;
    const TxDocument* pDoc = rViewState_.GetDocument();
    if (!pFunc || !pDoc) return;
    int32_t w = 0, h = 0;
    rViewState_.GetMergeSizePixel(nCol, nRow, w, h);
    const Point p = rViewState_.CellToPixel(nCol, nRow, nPane_);
    pFilterList_ = std::make_unique<TxFilterListBox>(*this, nCol, nRow);
    String aTitle;
    pDoc->GetString(nCol, nRow, rViewState_.GetTableNo(), aTitle);
    pFilterList_->SetText(aTitle);
    for (const String& r : pFunc->GetFilterListEntries(nCol, nRow)) pFilterList_->InsertEntry(r);
    // As wide as the cell, or as its longest entry needs (with room for
    // the scroll bar); a wider list keeps its right edge at the cell's.
    int32_t nNeeded = 0;
    for (uint16_t i = 0; i < pFilterList_->GetEntryCount(); ++i)
        nNeeded = std::max(nNeeded, GetTextWidth(pFilterList_->GetEntry(i)) + LIST_EXTRA);
    const int32_t nWidth = std::max(w + 1, nNeeded);
    pFilterList_->SetMinSizePixel(Size(nWidth, LIST_HEIGHT));
    pFilterList_->SetPosSizePixel(Point(p.x + w - nWidth, p.y + h - 1), Size(nWidth, LIST_HEIGHT));
    pFilterList_->SetSelectHdl([this](ListBox&) { FilterSelected(); });
    pFilterList_->Show();
    pFilterList_->GrabFocus();
}

void TxGridPane::CloseFilterList() {
    pFilterList_.reset();
    pClosedList_.reset();
}

void TxGridPane::FilterSelected() {
    if (!pFilterList_) return;
    const uint16_t nPos = pFilterList_->GetSelectEntryPos();
    const String aText = pFilterList_->GetSelectEntry();
    const uint16_t nCol = pFilterList_->GetCol(), nRow = pFilterList_->GetRow();
    TxViewFunc* pFunc = rTabView_.GetInput() ? rTabView_.GetInput()->GetViewFunc() : nullptr;
    // The list goes out of sight first (the filter repaints the pane under
    // it); it is deleted with the next list, as its handler still runs.
    pFilterList_->Hide();
    pClosedList_ = std::move(pFilterList_);
    if (pFunc && nPos != LISTBOX_ENTRY_NOTFOUND) pFunc->FilterByEntry(nCol, nRow, nPos, aText);
}

// The grid panes' client of the mouse selector: it moves the cursor to the
// cell under the mouse, marks cell ranges, picks references while a formula
// is typed or a reference dialog is open, tracks the fill handle and the
// corners of the embedding area, and starts dragging marked cells.
//
// The table view owns one; the grid pane that takes a mouse press hands it
// the press (SetDragEvent) and works its selector on it.
#pragma once

#include <cstdint>

#include "core/TxAddress.h"
#include "obgui/MouseSelector.h"
#include "obgui/Window.h"

class TxTabView;
class TxViewState;

class TxGridSelectClient : public MouseSelectorClient {
public:
    explicit TxGridSelectClient(TxViewState& rViewState);
    TxGridSelectClient(const TxGridSelectClient&) = delete;
    TxGridSelectClient& operator=(const TxGridSelectClient&) = delete;

    // The press that may start a drag of the marked cells (not owned; null
    // when none).
    void SetDragEvent(const MouseEvent* pEvt) { pDragEvent_ = pEvt; }
    void SetAnchor(uint16_t nCol, uint16_t nRow);
    // The cursor step of the mouse and of TxTabView::SetCursor.
    bool SetCursorAtCell(int32_t nCol, int32_t nRow, bool bScroll);

    bool IsAnchorSet() const { return bAnchorSet_; }
    bool IsMarkingBegun() const { return bMarkingBegun_; }
    const TxAddress& GetAnchor() const { return aAnchor_; }

    // ---- the mouse selector's callbacks
    bool BeginDrag() override;
    void AnchorMade() override {}
    void MakeAnchor() override;
    void DropAnchor() override;
    bool SetCursorAtPoint(const Point& rPos, bool bDontSelect) override;
    bool IsSelectedAt(const Point& rPos) override;
    void DeselectAtPoint(const Point&) override {}
    void DeselectAll() override;
    void Refused() override;

private:
    TxTabView* GetTabView() const;
    // The cell under a point of the active pane.
    void CellAtPoint(const Point& rPos, uint16_t& nCol, uint16_t& nRow) const;

    TxViewState& rViewState_;
    const MouseEvent* pDragEvent_ = nullptr;
    bool bAnchorSet_ = false;
    bool bMarkingBegun_ = false;
    TxAddress aAnchor_;
};

// The selection client of the column and row headers: a press marks the
// whole column (row) under the mouse, dragging extends the mark over the
// columns (rows) passed, and the cursor follows into the first visible row
// (column) of the active pane's part.
#pragma once

#include <cstdint>

#include "obgui/MouseSelector.h"

class TxDocument;
class TxTabView;
class TxViewState;

class TxHeaderSelectClient : public MouseSelectorClient {
public:
    // bColumns: the client of a column header, else of a row header.
    TxHeaderSelectClient(TxViewState& rViewState, bool bColumns);

    bool BeginDrag() override { return false; }
    void AnchorMade() override {}
    void MakeAnchor() override;
    void DropAnchor() override;
    bool SetCursorAtPoint(const Point& rPos, bool bDontSelect) override;
    bool IsSelectedAt(const Point& rPos) override;
    void DeselectAtPoint(const Point&) override {}
    void DeselectAll() override;
    void Refused() override {}

    // Whether the whole column (row) is marked, in the simple area or in the
    // multi-mark: the document's own test sees only the simple area while
    // one is pending, as after a Ctrl press that added a column.
    static bool IsWholeMarked(const TxDocument& rDoc, bool bColumns, uint16_t nEntry, uint16_t nTab);

    bool IsMarkingBegun() const { return bMarkingBegun_; }
    uint16_t GetAnchorEntry() const { return nAnchor_; }

private:
    // The column (row) under a point of the header, in the active pane.
    uint16_t EntryAt(const Point& rPos) const;
    void InitMarkingAtAnchor(TxTabView& rView);

    TxViewState& rViewState_;
    bool bColumns_;
    bool bMarkingBegun_ = false;
    uint16_t nPrevAnchor_ = 0;
    uint16_t nAnchor_ = 0;
};

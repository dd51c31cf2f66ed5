// The list a filter button of a database range's label cell drops below its
// cell: "(alle)" and the distinct entries of the column. Choosing an entry
// filters the range in place on it (TxViewFunc::FilterByEntry); the grid pane
// owns the one open list and closes it after a choice, when it loses the
// focus, on the next press in the pane and when the pane scrolls.
#pragma once

#include <cstdint>

#include "obgui/Controls.h"

class TxGridPane;

class TxFilterListBox : public ListBox {
public:
    TxFilterListBox(TxGridPane& rPane, uint16_t nCol, uint16_t nRow);
    uint16_t GetCol() const { return nCol_; }
    uint16_t GetRow() const { return nRow_; }
    void LoseFocus() override;

private:
    uint16_t nCol_;
    uint16_t nRow_;
};

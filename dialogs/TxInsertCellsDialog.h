// How cells are inserted or deleted: shifting the cells (down or right for
// inserting, up or left for deleting), or whole rows or columns. The mode
// numbers are those of the view's InsertCells and DeleteCells: 0 and 1 the
// two shifts, 2 whole rows, 3 whole columns; 4 when no choice is checked.
#pragma once

#include <array>
#include <cstdint>

#include "dialogs/TxModalDialog.h"

constexpr uint16_t RID_TX_DELETE_CELLS_DIALOG = 25611;
constexpr uint16_t RID_TX_INSERT_CELLS_DIALOG = 25612;
constexpr uint16_t TX_CELLS_MODE_NONE = 4;

// The four radio buttons of the two dialogs, in mode order.
class TxCellsModeDialog : public TxModalDialog {
public:
    uint16_t GetMode() const;

protected:
    TxCellsModeDialog(Window* pParent, uint16_t nResId, const std::array<uint16_t, 4>& rIds);

private:
    GroupBox aFrame_;
    std::array<RadioButton, 4> aModes_;
};

class TxDeleteCellsDialog : public TxCellsModeDialog {
public:
    explicit TxDeleteCellsDialog(Window* pParent);
    uint16_t GetDeleteMode() const { return GetMode(); }
};

class TxInsertCellsDialog : public TxCellsModeDialog {
public:
    explicit TxInsertCellsDialog(Window* pParent);
    uint16_t GetInsertMode() const { return GetMode(); }
};

/*
 * A bordered child of the pane, tied to one cell.
 */
#include "view/TxFilterListBox.h"

#include "view/TxGridPane.h"

TxFilterListBox::TxFilterListBox(TxGridPane& rPane, uint16_t nCol, uint16_t nRow)
    : ListBox(&rPane, 0, Window::WB_BORDER), nCol_(nCol), nRow_(nRow) {}

void TxFilterListBox::LoseFocus() {
    ListBox::LoseFocus();
    // Only hidden, not deleted: the pane owns the list.
    Hide();
}

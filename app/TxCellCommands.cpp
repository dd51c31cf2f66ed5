#include "app/TxCellCommands.h"

#include "app/TxTabViewShell.h"
#include "plxapp/PlxShell.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

bool TxExecuteCellCommand(PlxRequest& rRequest, TxViewFunc& rView) {
    TxViewState& rState = rView.GetViewState();
    switch (rRequest.GetSlot()) {
    case TX_SID_ENTERSTRING:
        if (const auto* pText = rRequest.GetArgOf<PlxStringItem>(TX_SID_ENTERSTRING))
            rView.EnterData(rState.GetCurX(), rState.GetCurY(), rState.GetTableNo(), pText->GetValue());
        return true;
    case TX_SID_DELETE:
        // Without its flags the command asks the user through the contents
        // dialog, which this window does not offer yet.
        if (const auto* pFlags = rRequest.GetArgOf<PlxUInt16Item>(TX_SID_DELETE)) {
            rView.DeleteContents(pFlags->GetValue(), true);
            rRequest.Done(*rRequest.GetArgs());
        }
        return true;
    case TX_SID_INSERTROW:
        rView.InsertCells(INSDEL_ROWS, true);
        rRequest.Done();
        return true;
    case TX_SID_INSERTCOLUMN:
        rView.InsertCells(INSDEL_COLS, true);
        rRequest.Done();
        return true;
    case TX_SID_DELETECELL:
        // Whole columns come first, so that a mark of the whole table
        // deletes columns. Other marks need the mode from the user.
        if (rState.IsWholeColumnArea())
            rView.DeleteCells(INSDEL_COLS, true);
        else if (rState.IsWholeRowArea())
            rView.DeleteCells(INSDEL_ROWS, true);
        else
            return true;
        rRequest.Done();
        return true;
    case TX_SID_INSERTCELL:
        return true;  // needs the insert dialog
    default:
        return false;
    }
}

void TxTabViewShell::ExecuteCell(PlxRequest& rRequest) { TxExecuteCellCommand(rRequest, *pFunc_); }

void TxTabViewShell::GetStateCell(PlxItemSet& rSet) {
    // The commands handled above are available; the rest of the group is not yet.
    PlxWhichIterator aIter(rSet);
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich()) {
        switch (n) {
        case TX_SID_ENTERSTRING:
        case TX_SID_DELETE:
        case TX_SID_INSERTROW:
        case TX_SID_INSERTCOLUMN:
        case TX_SID_DELETECELL:
            break;
        default:
            rSet.DisableItem(n);
        }
    }
}

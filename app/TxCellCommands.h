// The cell commands of a document window: entering and deleting contents,
// inserting and deleting cells, rows and columns. The table view shell's exec
// function hands the requests of these slots here, with the view functions
// of its view; the slots' arguments are tested before they are read, and a
// request without the argument a command needs does nothing.
#pragma once

#include <cstdint>

class PlxRequest;
class TxViewFunc;

// Slots of the cell commands.
enum TxCellSlot : uint16_t {
    TX_SID_DELETE = 5713,  // argument 5713: the content flags (16-bit)
    TX_SID_DELETECELL = 20222,
    TX_SID_INSERTCELL = 20266,
    TX_SID_INSERTROW = 20267,
    TX_SID_INSERTCOLUMN = 20268,
    TX_SID_ENTERSTRING = 20476,  // argument 20476: the text
};

// True when the slot is one of the cell commands handled here (whether or not
// the request could run).
bool TxExecuteCellCommand(PlxRequest& rRequest, TxViewFunc& rView);

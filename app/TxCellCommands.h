// The cell commands of a document window: entering and deleting contents,
// inserting and deleting cells, rows and columns, fills, notes, selecting,
// merging, column widths and row heights, hiding and showing them, and
// manual page breaks. The table view shell's exec and state functions hand
// the requests of these slots here with the view functions of its view.
//
// A command given with arguments takes them from the request, testing each
// one before it reads it: a request without the argument a command needs
// does nothing. Without arguments the command asks the user through its
// dialog where it has one; a cancelled dialog changes nothing and leaves the
// request not done.
#pragma once

#include <cstdint>

class PlxItemSet;
class PlxRequest;
class TxViewFunc;
class Window;

// Slots of the cell commands.
enum TxCellSlot : uint16_t {
    TX_SID_CUT = 5710,
    TX_SID_COPY = 5711,
    TX_SID_PASTE = 5712,
    TX_SID_DELETE = 5713,  // argument 5713: the content flags (16-bit)
    TX_SID_SELECTALL = 5723,
    TX_SID_ZOOMSTATUS = 10000,        // the status field of the view's zoom
    TX_SID_INPUTLINE_STATUS = 20100,  // the item the two below carry
    TX_SID_INPUTLINE_ENTER = 20101,   // argument 20100: TxInputStatusItem
    TX_SID_INPUTLINE_MATRIX = 20111,  // argument 20100: TxInputStatusItem
    TX_SID_MOVECURSOR_ENTER = 20202,  // argument 20202: move up (bool)
    TX_SID_PASTECONTENTS = 20220,
    TX_SID_DELETECELL = 20222,
    TX_SID_FILL_DOWN = 20224,
    TX_SID_FILL_RIGHT = 20225,
    TX_SID_FILL_UP = 20226,
    TX_SID_FILL_LEFT = 20227,
    TX_SID_FILL_TABLE = 20228,
    TX_SID_FILL_SERIES = 20229,
    TX_SID_INSERT_ROWBREAK = 20261,
    TX_SID_INSERT_COLBREAK = 20262,
    TX_SID_DELETE_ROWBREAK = 20263,
    TX_SID_DELETE_COLBREAK = 20264,
    TX_SID_INSERTCELLCONTENTS = 20265,
    TX_SID_INSERTCELL = 20266,
    TX_SID_INSERTROW = 20267,
    TX_SID_INSERTCOLUMN = 20268,
    TX_SID_CHARMAP = 20275,
    TX_SID_INSERTNOTE = 20276,
    TX_SID_ROWHEIGHT = 20281,
    TX_SID_OPTIMAL_ROWHEIGHT = 20282,
    TX_SID_HIDEROW = 20283,
    TX_SID_SHOWROW = 20284,
    TX_SID_COLUMNWIDTH = 20285,
    TX_SID_OPTIMAL_COLUMNWIDTH = 20286,
    TX_SID_HIDECOLUMN = 20287,
    TX_SID_SHOWCOLUMN = 20288,
    TX_SID_MERGE_ON = 20293,
    TX_SID_MERGE_OFF = 20294,
    TX_SID_SELECTALL_TABLES = 20349,
    TX_SID_ENTERSTRING = 20476,  // argument 20476: the text
};

// True when the slot is one of the cell commands handled here (whether or not
// the request could run). Dialogs open on pDialogParent.
bool TxExecuteCellCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pDialogParent = nullptr);
// The state of the cell group: the commands above that can run now are
// enabled, those that cannot are disabled, and so is every slot of the group
// that has no command yet.
void TxGetCellCommandState(PlxItemSet& rSet, TxViewFunc& rView);

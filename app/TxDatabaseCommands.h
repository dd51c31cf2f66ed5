// The database commands of a document window: sorting, filtering (the
// standard and special filter, the filter buttons, removing the filter) on
// the database range at the cursor. The table view shell's database exec and
// state functions hand the requests of these slots here with the view
// functions of its view.
//
// Given from a menu (without arguments) a command takes the parameters that
// the range keeps and asks the user through its dialog; given with arguments
// (a macro, a dialog that sends its result) it takes the parameter record of
// its argument item and runs at once. Every argument is tested before it is
// read: a request without the item a command needs does nothing and stays
// not done.
#pragma once

#include <cstdint>

class PlxItemSet;
class PlxRequest;
class TxViewFunc;
class Window;

enum TxDatabaseSlot : uint16_t {
    TX_SID_DEFINE_DBNAME = 20320,
    TX_SID_SELECT_DB = 20321,
    TX_SID_SORT = 20322,
    TX_SID_OPEN_FILTER = 20323,
    TX_SID_OPEN_SPECIAL_FILTER = 20324,
    TX_SID_AUTOFILTER = 20325,
    TX_SID_UNFILTER = 20326,
    TX_SID_DB_QUERY = 20327,
    TX_SID_SUBTOTALS = 20328,
    TX_SID_SORT_DESCENDING = 20343,
    TX_SID_SORT_ASCENDING = 20344,
    TX_SID_FILTER = 20108,
    // Data > Gliederung (cell commands of the shell).
    TX_SID_OUTLINE_HIDE = 20329,
    TX_SID_OUTLINE_SHOW = 20330,
    TX_SID_OUTLINE_MAKE = 20331,
    TX_SID_OUTLINE_REMOVE = 20332,
    TX_SID_OUTLINE_AUTO = 20333,
    TX_SID_OUTLINE_DELETEALL = 20334,
    TX_SID_DEFINE_NAME = 20271,  // Einfügen > Namen > Festlegen...
};

// True when the slot is one of the commands built here (the request may
// still be not done: cancelled, refused, or missing its argument).
bool TxExecuteDatabaseCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent);
// The outline commands, handed on by the cell commands: Gruppierung...,
// Gruppierung aufheben... (columns for whole columns marked, rows for whole
// rows, else the group dialog asks), AutoGliederung, Entfernen, Details
// ausblenden and einblenden over the mark; and Einfügen > Namen >
// Festlegen..., the name dialog that stays open beside the table.
bool TxExecuteOutlineCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent);
bool TxIsOutlineCommand(uint16_t nSlot);
// The commands not built here are disabled.
void TxGetDatabaseCommandState(PlxItemSet& rSet, TxViewFunc& rView);

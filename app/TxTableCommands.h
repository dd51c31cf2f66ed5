// The commands of a document window on whole tables, on protection, on the
// view's own switches and on the document: Tabelle einfügen / anhängen /
// umbenennen / löschen / verschieben und kopieren / aus- und einblenden,
// Extras > Schutz > Tabelle und Dokument, the header and syntax switches,
// automatic and explicit recalculation and repainting, Extras > Optionen...
// (the view options of the window and the user lists), Extras > Szenarien...
// and the choice of a scenario. The cell commands
// (TxCellCommands) hand their slots here.
//
// Passwords are typed into masked fields; the document keeps only their
// salted hash.
#pragma once

#include <cstdint>

class PlxItemSet;
class PlxRequest;
class TxViewFunc;
class Window;

enum TxTableSlot : uint16_t {
    TX_SID_REPAINT = 20012,
    TX_SID_DELETE_TABLE = 20223,
    TX_SID_TOGGLE_INPUTLINE = 20241,
    TX_SID_TOGGLE_HEADERS = 20242,
    TX_SID_TOGGLE_SYNTAX = 20245,
    TX_SID_INSERT_TABLE = 20269,
    TX_SID_HIDE_TABLE = 20289,
    TX_SID_SHOW_TABLE = 20290,
    TX_SID_AUTO_CALC = 20303,
    TX_SID_RECALC = 20304,
    TX_SID_PROTECT_TABLE = 20306,
    TX_SID_PROTECT_DOC = 20307,
    TX_SID_RENAME_TABLE = 20347,
    TX_SID_MOVE_TABLE = 20348,
    TX_SID_APPEND_TABLE = 20350,
    TX_SID_OPTIONS = 20309,
    TX_SID_SCENARIO_MANAGER = 20312,
    TX_SID_SELECT_SCENARIO = 20378,  // argument 20378: the scenario's name
    TX_SID_STATUS_FIELD = 20114,  // its state only: the status bar's first field
};

// True when the slot is one of the commands built here (whether or not it
// ran: a dialog may have been cancelled).
bool TxExecuteTableCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent);
// For a slot of these commands: puts its value or disables it and answers
// true; false for every other slot.
bool TxGetTableCommandState(uint16_t nSlot, PlxItemSet& rSet, TxViewFunc& rView);

// The analysis commands of a document window: Bearbeiten > Suchen &
// Ersetzen... (a dialog that stays open beside the table and searches and
// replaces through the view's search function, with undo), Extras >
// Zielwertsuche... (the goal-seek dialog beside the table, its result
// entered on request) and Format > AutoFormat... (an autoformat applied to
// the marked area), Daten > Konsolidieren... (the consolidation dialog
// beside the table; the last run's parameters are proposed next time and
// follow the cells of their document) and the trace arrows of Extras >
// Detektiv. The cell commands hand these slots here.
#pragma once

#include <cstdint>

class PlxRequest;
class TxConsolidateDialog;
class TxSearchDialog;
class TxSolveDialog;
class TxViewFunc;
class Window;

enum TxAnalysisSlot : uint16_t {
    TX_SID_OPEN_SEARCH = 20230,
    TX_SID_DO_SEARCH = 10502,
    TX_SID_SEARCH_OFF = 10501,
    TX_SID_OPEN_SOLVE = 20153,
    TX_SID_SOLVE = 20106,
    TX_SID_AUTOFORMAT = 10242,
    TX_SID_OPEN_CONSOLIDATE = 20150,
    TX_SID_CONSOLIDATE = 20340,
    // Extras > Detektiv.
    TX_SID_TRACE_PRED = 20456,
    TX_SID_REMOVE_PRED = 20457,
    TX_SID_TRACE_SUCC = 20458,
    TX_SID_REMOVE_SUCC = 20459,
    TX_SID_TRACE_ERROR = 20460,
    TX_SID_REMOVE_TRACES = 20461,
};

bool TxIsAnalysisCommand(uint16_t nSlot);
// True when the slot is one of these commands.
bool TxExecuteAnalysisCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent);
// The open search dialog, or null.
TxSearchDialog* TxGetSearchDialog();
TxSolveDialog* TxGetSolveDialog();
TxConsolidateDialog* TxGetConsolidateDialog();

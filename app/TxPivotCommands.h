// The pivot commands of a document window: Daten > Datenpilot > Aufrufen...
// (the layout dialog beside the table, over the pivot at the cursor or the
// database range there), "PivotTable" (the dialog's result, also from a
// macro), Aktualisieren and Löschen of the pivot shell, and the filter
// dialog of a pivot's filter button. Before a pivot writes over cells that
// are not empty the user is asked (default no).
#pragma once

#include <cstdint>

class PlxRequest;
class TxDocument;
class TxPivotDialog;
class TxQueryParams;
class TxViewFunc;
class Window;

enum TxPivotSlot : uint16_t {
    TX_SID_OPEN_PIVOT = 20151,
    TX_SID_PIVOT_TABLE = 20337,
    TX_SID_RECALC_PIVOT = 20314,
    TX_SID_DELETE_PIVOT = 20315,
};

bool TxIsPivotCommand(uint16_t nSlot);
// True when the slot is one of these (the request may still be not done).
bool TxExecutePivotCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent);
// The open layout dialog, or null.
TxPivotDialog* TxGetPivotDialog();
// The pivot filter dialog over the source's table; true with rFilter
// changed on OK.
bool TxRunPivotFilterDialog(Window* pParent, const TxDocument& rDoc, uint16_t nTab, TxQueryParams& rFilter);
// The question before a pivot output covers cells that are not empty.
void TxInstallPivotOverwriteQuery();

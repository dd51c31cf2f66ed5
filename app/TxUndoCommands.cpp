// Undo, Redo and Repeat of the frame act on the document of the active
// document window, whichever shells the dispatcher holds at the moment.
#include "app/TxApplication.h"
#include "app/TxDocShell.h"
#include "app/TxTabViewShell.h"

PlxUndoManager* TxApplication::GetCurrentUndoManager() {
    if (TxTabViewShell* pView = TxTabViewShell::GetActiveViewShell()) return pView->GetDocShell().GetUndoManager();
    return PlxApplication::GetCurrentUndoManager();
}

// Undo, Redo and Repeat of the frame act on the document of the active
// document window, whichever shells the dispatcher holds at the moment.
#include "app/TxApplication.h"
#include "app/TxDocShell.h"
#include "app/TxTabViewShell.h"
#include "view/TxObjectActivation.h"

PlxUndoManager* TxApplication::GetCurrentUndoManager() {
    if (TxTabViewShell* pView = TxTabViewShell::GetActiveViewShell()) return pView->GetDocShell().GetUndoManager();
    return PlxApplication::GetCurrentUndoManager();
}

// A chart edited in place ends before Undo or Redo, so that its changes are
// the step undone instead of being left behind the step before.
void TxApplication::EndOpenEditing() {
    if (TxTabViewShell* pView = TxTabViewShell::GetActiveViewShell()) TxDeactivateObject(pView->GetView());
}

/*
 * Runs the clipboard slots against a view and tells whether they could run. The execute function
 * does cut, copy and paste directly and passes both paste special slots to one helper, which
 * decides by what the clipboard holds between a plain text paste and the options dialog. The state
 * function looks at the clipboard afresh for the paste slots and keeps nothing, so its answer
 * holds just for the moment it is asked.
 */
#include "app/TxClipboardCommands.h"

#include "app/TxCellCommands.h"
#include "core/TxGlobal.h"
#include "dialogs/TxPasteOptionsDialog.h"
#include "obgui/Application.h"
#include "obgui/Clipboard.h"
#include "plxapp/PlxShell.h"
#include "view/TxClipboard.h"
#include "view/TxViewFunc.h"

namespace {

constexpr int16_t DIALOG_OK = 1;

// Paste special over the program's own clip document; a clipboard from
// another program is pasted as it comes (its text).
void PasteSpecial(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent) {
    if (!IsClipDocumentOnClipboard() && rRequest.GetSlot() == TX_SID_INSERTCELLCONTENTS) {
        // Contents are chosen of the program's own cells only.
        Sound::Beep();
        return;
    }
    // Only TX_SID_PASTECONTENTS gets this far with a foreign clipboard, as the other slot has
    // returned above. Text goes in without a dialog; with no data object or no text the request
    // stays not done.
    if (!IsClipDocumentOnClipboard()) {
        ObDataObjectRef xData = ObClipboard::GetDataObject();
        if (xData && xData->HasFormat(OB_FORMAT_STRING)) {
            rView.PasteFormat(OB_FORMAT_STRING);
            rRequest.Done();
        } else {
            Sound::Beep();
        }
        return;
    }
    TxPasteOptionsDialog aDialog(pParent);
    if (aDialog.Execute() != DIALOG_OK) return;
    TxPasteSpecial aChoice;
    aChoice.nFlags = aDialog.GetContentFlags();
    aChoice.nOperation = aDialog.GetOperation();
    aChoice.bSkipEmpty = aDialog.IsSkipEmpty();
    aChoice.bTranspose = aDialog.IsTranspose();
    aChoice.bLink = aDialog.IsLink();
    rView.PasteSpecial(aChoice, nullptr);
    rRequest.Done();
}

}  // namespace

bool TxExecuteClipboardCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent) {
    switch (rRequest.GetSlot()) {
    case TX_SID_CUT:
        rView.CutToClipboard(nullptr, true);
        rRequest.Done();
        return true;
    case TX_SID_COPY:
        rView.CopyToClipboard(nullptr, false);
        rRequest.Done();
        return true;
    case TX_SID_PASTE:
        rView.PasteFromClipboard();
        rRequest.Done();
        return true;
    case TX_SID_PASTECONTENTS:
    case TX_SID_INSERTCELLCONTENTS:
        // True even after a beep or a cancelled dialog: the slot was handled here, and the request
        // itself tells whether anything ran.
        PasteSpecial(rRequest, rView, pParent);
        return true;
    default:
        return false;
    }
}

bool TxIsClipboardCommandEnabled(uint16_t nSlot, TxViewFunc&, bool& bIsClipSlot) {
    bIsClipSlot = true;
    switch (nSlot) {
    case TX_SID_CUT:
    case TX_SID_COPY:
        return true;
    case TX_SID_INSERTCELLCONTENTS:
        return IsClipDocumentOnClipboard();
    case TX_SID_PASTE:
    case TX_SID_PASTECONTENTS:
        // The program's own cells serve both slots. Otherwise the formats decide: with just a
        // bitmap, Paste is enabled and TX_SID_PASTECONTENTS is not.
        if (IsClipDocumentOnClipboard()) return true;
        if (ObDataObjectRef x = ObClipboard::GetDataObject()) {
            if (x->HasFormat(OB_FORMAT_STRING) || x->HasFormat(OB_FORMAT_PRIVATE)) return true;
            // Drawing objects and pictures go to the drawing layer.
            return nSlot == TX_SID_PASTE && (x->HasFormat(OB_FORMAT_DRAWING) || x->HasFormat(OB_FORMAT_BITMAP) ||
                                             x->HasFormat(OB_FORMAT_GDIMETAFILE));
        }
        return false;
    default:
        bIsClipSlot = false;
        return false;
    }
}

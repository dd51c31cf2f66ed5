/*
 * Gives the dialogs a shared base that reads title, control texts and strings from the program's
 * resources by the dialog's id. A derived constructor creates its controls first and then calls
 * Arrange, because only controls that exist by then are labelled.
 */
#include "dialogs/TxModalDialog.h"

#include "rtools/ResourceManager.h"

namespace {

const ResourceManager& Resources() {
    // Made on first use, after the program's resource table registered.
    static const ResourceManager aManager(String("tabrix3"));
    return aManager;
}

}  // namespace

TxModalDialog::TxModalDialog(Window* pParent, uint16_t nResId)
    : ModalDialog(pParent, nResId), aOk_(this), aCancel_(this), aHelp_(this) {
    SetText(Resources().GetString(nResId));
}

String TxModalDialog::GetControlText(uint16_t nControlId) const {
    return Resources().GetListString(GetResId(), nControlId);
}

String TxModalDialog::GetDialogString(uint16_t nNumber) const {
    // String 6 is looked up as entry 1006.
    return Resources().GetListString(GetResId(), uint16_t(TX_DIALOG_STRING_BASE + nNumber));
}

void TxModalDialog::Arrange(const LayoutBox& rContents) {
    for (Control* p : GetControls()) {
        // Edits and list boxes are passed over, so an edit that shares its label's id keeps its
        // contents; of the push buttons only the plain kind is labelled.
        const bool bLabelled = dynamic_cast<FixedText*>(p) || dynamic_cast<GroupBox*>(p) ||
                               dynamic_cast<RadioButton*>(p) || dynamic_cast<CheckBox*>(p) ||
                               (dynamic_cast<PushButton*>(p) && static_cast<PushButton*>(p)->GetKind() == BUTTON_PUSH);
        if (!bLabelled) continue;
        const String aText = GetControlText(p->GetId());
        if (!aText.IsEmpty()) p->SetText(aText);
    }
    SetLayout(rContents);
}

void TxModalDialog::ShowError(const String& rText) {
    MessBox(this, BOX_ERROR, WB_OK, rText, String("Tabrix 3.0")).Execute();
}

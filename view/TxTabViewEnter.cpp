// Entering typed texts and rich texts into cells: the table view's part of
// the input line's Enter. A view whose window has editing operations
// (TxViewFunc) enters through them, with undo; a bare view enters itself.
// The document decides what a text becomes (number, formula or text,
// TxDocument::SetString); the paint goes to this view's panes, the shell
// above posts the rest.
#include <vector>

#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "obgui/MessageBox.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/input/TxInputController.h"

namespace {

// The tables an entry goes to: the selected ones, the given table always
// among them, in ascending order.
std::vector<uint16_t> EntryTables(const TxDocument& rDoc, uint16_t nTab) {
    std::vector<uint16_t> aTabs;
    const uint16_t nCount = rDoc.GetTableCount();
    for (uint16_t t = 0; t < nCount; ++t)
        if (t == nTab || rDoc.IsTableSelected(t)) aTabs.push_back(t);
    if (aTabs.empty()) aTabs.push_back(nTab);
    return aTabs;
}

bool Editable(const TxDocument& rDoc, const std::vector<uint16_t>& rTabs, uint16_t nCol, uint16_t nRow) {
    for (uint16_t t : rTabs)
        if (!rDoc.IsBlockEditable(t, nCol, nRow, nCol, nRow)) return false;
    return true;
}

void Refuse(Window* pParent) {
    MessBox aBox(pParent, BOX_INFO, WB_OK, GetStringResource(STR_PROTECTED));
    aBox.Execute();
}

}  // namespace

bool TxTabView::EnterData(uint16_t nCol, uint16_t nRow, uint16_t nTab, const String& rText) {
    // A window with editing operations enters with undo.
    if (TxViewFunc* pFunc = pInput_ ? pInput_->GetViewFunc() : nullptr)
        return pFunc->EnterData(nCol, nRow, nTab, rText);
    TxDocument* pDoc = GetDocument();
    if (!pDoc) return false;
    const std::vector<uint16_t> aTabs = EntryTables(*pDoc, nTab);
    if (!Editable(*pDoc, aTabs, nCol, nRow)) {
        Refuse(pParent_);
        return false;
    }
    pDoc->SetDirty();
    HideCursors();
    for (uint16_t t : aTabs) {
        pDoc->SetString(nCol, nRow, t, rText);
        InvalidateCell(nCol, nRow, t);
    }
    ShowCursors();
    return true;
}

bool TxTabView::EnterEditCell(uint16_t nCol, uint16_t nRow, uint16_t nTab, const EditTextObject& rText) {
    if (TxViewFunc* pFunc = pInput_ ? pInput_->GetViewFunc() : nullptr)
        return pFunc->EnterEditCell(nCol, nRow, nTab, rText);
    TxDocument* pDoc = GetDocument();
    if (!pDoc) return false;
    if (!pDoc->IsBlockEditable(nTab, nCol, nRow, nCol, nRow)) {
        Refuse(pParent_);
        return false;
    }
    pDoc->PutCell(nCol, nRow, nTab, new TxEditCell(&rText));
    pDoc->SetDirty();
    InvalidateCell(nCol, nRow, nTab);
    return true;
}

/*
 * Shows a tool box of choices for one slot in a pop-up window and checks the choice that matches
 * the slot's value. The constructor loads and aligns the box before measuring it, since a row and
 * a column differ in size, and fits the window to it. A click goes through Select to the
 * dispatcher as the slot with the item's id; the slot's state comes back through StateChanged.
 */
#include "app/TxToolBoxPopup.h"

#include "obgui/Application.h"
#include "plxapp/PlxApplication.h"
#include "plxcore/PlxIntItem.h"
#include "rtools/ResourceManager.h"

TxToolBoxPopup::TxToolBoxPopup(uint16_t nSlot, const PlxToolBoxItem& rItem, uint16_t nPopupResId,
                               uint16_t nToolBoxResId, Window* pParent)
    : PlxPopupWindow(nSlot, pParent), aToolBox_(this) {
    const ResourceManager aRes(Application::GetAppName());
    SetText(aRes.GetString(nPopupResId));
    aToolBox_.Load(aRes, nToolBoxResId);
    // Opened from a row of buttons, the choices stand in a column without a
    // title; from a column, in a row.
    if (rItem.nAlign == 1 || rItem.nAlign == 3) {
        aToolBox_.SetAlign(0);
        SetText(String());
    } else {
        aToolBox_.SetAlign(1);
    }
    const Size aSize = aToolBox_.CalcWindowSizePixel();
    aToolBox_.SetPosSizePixel(Point(0, 0), aSize);
    aToolBox_.Show();
    SetSizePixel(aSize);
    aToolBox_.SetSelectHdl([this](ToolBox&) { Select(); });
    UpdateState();
}

TxToolBoxPopup::~TxToolBoxPopup() = default;

void TxToolBoxPopup::Select() {
    const uint16_t nId = aToolBox_.GetCurItemId();
    PlxApplication* pApp = PlxApplication::Get();
    if (!nId || !pApp) return;
    // The choice made, the pop-up goes (from the message loop).
    EndPopupMode();
    pApp->GetDispatcher().Execute(nId, PLX_CALL_SYNCHRON);
    pApp->GetBindings().InvalidateAll();
}

void TxToolBoxPopup::StateChanged(uint16_t, const PlxStateAnswer& rState) {
    uint16_t nValue = 0;
    if (rState.pItem && rState.pItem->IsA(PlxUInt16Item::StaticType()))
        nValue = static_cast<const PlxUInt16Item&>(*rState.pItem).GetValue();
    // Item ids double as values. Without a 16-bit item nValue stays 0, which no checked id can
    // equal, so every choice is unchecked.
    for (uint16_t i = 0; i < aToolBox_.GetItemCount(); ++i) {
        const uint16_t nId = aToolBox_.GetItemId(i);
        if (nId) aToolBox_.CheckItem(nId, nId == nValue);
    }
}

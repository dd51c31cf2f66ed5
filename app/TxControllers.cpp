/*
 * Registers three tool-box controllers with the application and builds their pop-ups. A
 * registration passes the slot, the item type and a create function; the drawing and alignment
 * controls later choose their pop-up by their own slot id. The pop-ups get the application's frame
 * as parent and are already in pop-up mode when handed out, with ownership passing to the caller.
 */
#include "app/TxControllers.h"

#include "app/TxScenarioWindow.h"
#include "app/TxToolBoxPopup.h"
#include "plxapp/PlxApplication.h"
#include "plxapp/PlxSlotItems.h"
#include "plxcore/PlxStringItem.h"

namespace {

enum : uint16_t {
    SID_INSERT_DRAW = 10244,
    SID_CHOOSE_CONTROLS = 10144,
    SID_DRAW_ALIGN = 10130,
};

// Null when there is no application; the pop-ups then get a null parent.
Window* PopupParent() {
    PlxApplication* pApp = PlxApplication::Get();
    return pApp ? pApp->GetFrame() : nullptr;
}

template <class T>
std::unique_ptr<T> Opened(std::unique_ptr<T> p, const PlxToolBoxItem& rItem) {
    // Above a button at the bottom of the window.
    p->StartPopupMode(rItem.aScreenPos, rItem.nAlign == 3);
    return p;
}

std::unique_ptr<PlxPopupWindow> ToolBoxPopup(uint16_t nSlot, const PlxToolBoxItem& rItem, uint16_t nPopup,
                                             uint16_t nToolBox) {
    return Opened(std::make_unique<TxToolBoxPopup>(nSlot, rItem, nPopup, nToolBox, PopupParent()), rItem);
}

// One instance per control class gives a plain function whose address fits the create field of the
// record.
template <class C>
std::unique_ptr<PlxToolBoxControl> Create(uint16_t nSlot) {
    return std::make_unique<C>(nSlot);
}

}  // namespace

PLX_IMPL_TYPEINFO(TxDrawAlignItem, PlxBoolItem)

PlxPoolItem* TxDrawAlignItem::Clone(PlxItemPool*) const { return new TxDrawAlignItem(*this); }

// The leading :: reaches the template above; inside the class, plain Create would find this very
// member, which is no template.
std::unique_ptr<PlxToolBoxControl> TxDrawToolBoxControl::Create(uint16_t nSlot) { return ::Create<TxDrawToolBoxControl>(nSlot); }

std::unique_ptr<PlxPopupWindow> TxDrawToolBoxControl::CreatePopupWindow(const PlxToolBoxItem& rItem) {
    // One class serves two slots, so the slot id picks the resources; any other slot gets no
    // pop-up.
    switch (GetSlotId()) {
    case SID_INSERT_DRAW:
        return ToolBoxPopup(GetSlotId(), rItem, 25013, 10102);
    case SID_CHOOSE_CONTROLS:
        return ToolBoxPopup(GetSlotId(), rItem, 25014, 10146);
    default:
        return nullptr;
    }
}

std::unique_ptr<PlxPopupWindow> TxAlignToolBoxControl::CreatePopupWindow(const PlxToolBoxItem& rItem) {
    // A control made for another slot of the same item type gets no pop-up.
    if (GetSlotId() != SID_DRAW_ALIGN) return nullptr;
    return ToolBoxPopup(GetSlotId(), rItem, 25019, 10131);
}

std::unique_ptr<PlxPopupWindow> TxScenarioControl::CreatePopupWindow(const PlxToolBoxItem& rItem) {
    return Opened(std::make_unique<TxScenarioWindow>(GetSlotId(), PopupParent()), rItem);
}

PlxType TxAlignPopupController::StaticType() { return TxDrawAlignItem::StaticType(); }
void TxAlignPopupController::RegisterControl(PlxApplication& rApp, uint16_t nSlot) {
    rApp.RegisterController({PlxControllerRecord::TOOLBOX, nSlot, String("tabrix3"), TxDrawAlignItem::StaticType(),
                             Create<TxAlignToolBoxControl>});
}

PlxType TxInsertDrawController::StaticType() { return PlxEnumSlotItem::StaticType(); }
void TxInsertDrawController::RegisterControl(PlxApplication& rApp, uint16_t nSlot) {
    rApp.RegisterController({PlxControllerRecord::TOOLBOX, nSlot, String("tabrix3"), PlxEnumSlotItem::StaticType(),
                             Create<TxDrawToolBoxControl>});
}

PlxType TxScenarioController::StaticType() { return PlxStringItem::StaticType(); }
void TxScenarioController::RegisterControl(PlxApplication& rApp, uint16_t nSlot) {
    rApp.RegisterController({PlxControllerRecord::TOOLBOX, nSlot, String("tabrix3"), PlxStringItem::StaticType(),
                             Create<TxScenarioControl>});
}

// The program's own tool-box controllers: the pop-up of the drawing
// alignment (slot 10130, registered without a slot id: it serves every slot
// whose item type is TxDrawAlignItem), the drawing tools (10244
// "InsertDraw", and the form controls of 10144 "ChooseControls" when made
// for that slot) and the scenario window (20378 "SelectScenario"). Each
// registration hands the application a record with the controller's create
// function; a click on the button asks the controller for its pop-up.
//
//   controller              pop-up (title resource, tool-box resource)
//   TxDrawToolBoxControl    10244: TxToolBoxPopup 25013 with 10102;
//                           10144: TxToolBoxPopup 25014 with 10146
//   TxAlignToolBoxControl   10130: TxToolBoxPopup 25019 with 10131
//   TxScenarioControl       TxScenarioWindow (25636)
#pragma once

#include <cstdint>
#include <memory>

#include "plxapp/PlxToolBoxControl.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxType.h"

class PlxApplication;

// The item type of the alignment slot (which-id 20038).
class TxDrawAlignItem : public PlxBoolItem {
    PLX_TYPEINFO()
public:
    explicit TxDrawAlignItem(bool bValue = false) : PlxBoolItem(20038, bValue) {}
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

class TxDrawToolBoxControl : public PlxToolBoxControl {
public:
    using PlxToolBoxControl::PlxToolBoxControl;
    static std::unique_ptr<PlxToolBoxControl> Create(uint16_t nSlot);
    std::unique_ptr<PlxPopupWindow> CreatePopupWindow(const PlxToolBoxItem& rItem) override;
};

class TxAlignToolBoxControl : public PlxToolBoxControl {
public:
    using PlxToolBoxControl::PlxToolBoxControl;
    std::unique_ptr<PlxPopupWindow> CreatePopupWindow(const PlxToolBoxItem& rItem) override;
};

class TxScenarioControl : public PlxToolBoxControl {
public:
    using PlxToolBoxControl::PlxToolBoxControl;
    std::unique_ptr<PlxPopupWindow> CreatePopupWindow(const PlxToolBoxItem& rItem) override;
};

#define TX_DECLARE_CONTROLLER(Class)                                       \
    class Class {                                                          \
    public:                                                                \
        static PlxType StaticType();                                       \
        static void RegisterControl(PlxApplication& rApp, uint16_t nSlot); \
    };

TX_DECLARE_CONTROLLER(TxAlignPopupController)
TX_DECLARE_CONTROLLER(TxInsertDrawController)
TX_DECLARE_CONTROLLER(TxScenarioController)

#undef TX_DECLARE_CONTROLLER

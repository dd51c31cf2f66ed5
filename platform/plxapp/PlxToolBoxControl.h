// Tool-box controllers and their pop-up windows.
//
// A controller stands behind a tool-box button whose slot has one
// registered (PlxApplication::RegisterController: by slot id, or with slot
// id 0 for every slot of the record's item type). Clicking the button asks
// the controller for a pop-up window (CreatePopupWindow), which opens at the
// button's corner. The pop-up listens to its slot's state through the
// application's bindings while it lives; the application owns the one open
// pop-up and deletes it from the message loop after it closed.
#pragma once

#include <cstdint>
#include <memory>

#include "obgui/PopupWindow.h"
#include "plxapp/PlxDispatcher.h"

// The button a pop-up is opened from.
struct PlxToolBoxItem {
    Point aScreenPos;     // the button's corner the pop-up opens at, screen pixels
    uint16_t nAlign = 1;  // the arrangement of its tool box (obgui/ToolBox.h)
};

class PlxPopupWindow : public PopupWindow, public PlxStateClient {
public:
    // Binds the slot (its state reaches StateChanged).
    PlxPopupWindow(uint16_t nSlot, Window* pParent);
    ~PlxPopupWindow() override;
    uint16_t GetSlotId() const { return nSlot_; }
    void StateChanged(uint16_t nSlot, const PlxStateAnswer& rState) override;
    // Has the slot's state asked now (StateChanged runs before this returns).
    void UpdateState();

private:
    uint16_t nSlot_;
};

class PlxToolBoxControl {
public:
    explicit PlxToolBoxControl(uint16_t nSlot) : nSlot_(nSlot) {}
    virtual ~PlxToolBoxControl();
    uint16_t GetSlotId() const { return nSlot_; }
    // The pop-up opened at the item and shown; null when the slot has none.
    virtual std::unique_ptr<PlxPopupWindow> CreatePopupWindow(const PlxToolBoxItem& rItem);

private:
    uint16_t nSlot_;
};

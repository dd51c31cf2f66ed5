// The floating tool box of a drawing button (its controller is in
// TxControllers): it shows the choices of one slot (the
// drawing tools, the form controls, the alignments) as a tool box read from
// a resource, runs the chosen item's slot and keeps the choice in force
// checked (the state of its slot: a 16-bit value, the slot id of that
// choice). The pop-up resource's string is its title.
#pragma once

#include <cstdint>

#include "obgui/ToolBox.h"
#include "plxapp/PlxToolBoxControl.h"

class TxToolBoxPopup : public PlxPopupWindow {
public:
    TxToolBoxPopup(uint16_t nSlot, const PlxToolBoxItem& rItem, uint16_t nPopupResId, uint16_t nToolBoxResId,
                   Window* pParent);
    ~TxToolBoxPopup() override;

    void StateChanged(uint16_t nSlot, const PlxStateAnswer& rState) override;
    ToolBox& GetToolBox() { return aToolBox_; }

private:
    void Select();
    ToolBox aToolBox_;
};

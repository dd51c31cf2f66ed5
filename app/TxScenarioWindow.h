// The scenario window: the pop-up of the "SelectScenario" (20378) tool-box
// button. It lists the scenarios of the current table (the state of slot
// 20378: a list of texts, name and comment of each scenario in turn) and
// shows the comment of the selected one below the list; a double click
// applies the scenario through the dispatcher. Shown over a scenario table
// itself, the list stays empty and the field shows that table's comment.
//
// Keys in the list: Return shows the comment of the selected entry, Escape
// goes back to the scenario selected when the window opened (and closes
// the window when the selection never moved).
#pragma once

#include <cstdint>
#include <vector>

#include "obgui/Controls.h"
#include "plxapp/PlxToolBoxControl.h"

constexpr uint16_t RID_TX_SCENARIO_WINDOW = 25636;

class TxScenarioWindow;

class TxScenarioListBox : public ListBox {
public:
    TxScenarioListBox(TxScenarioWindow& rWindow, Window* pParent);
    // Texts of the state: the names are shown, the comments kept beside.
    void FillList(const std::vector<String>& rList);
    // The comment of the selected entry into the window's text field.
    void ShowSelected();
    // The selected entry applied (20378 with its name).
    void Apply();
    // The text selected when the window opened or the list was filled.
    void RememberSelection() { aRemembered_ = GetSelectEntry(); }
    const String& GetRemembered() const { return aRemembered_; }

private:
    TxScenarioWindow& rWindow_;
    std::vector<String> aCopy_;  // the state's texts
    String aRemembered_;
};

class TxScenarioWindow : public PlxPopupWindow {
public:
    TxScenarioWindow(uint16_t nSlot, Window* pParent);
    ~TxScenarioWindow() override;

    void StateChanged(uint16_t nSlot, const PlxStateAnswer& rState) override;
    void Resize() override;
    void KeyInput(const KeyEvent& rEvt) override;

    TxScenarioListBox& GetListBox() { return aList_; }
    MultiLineEdit& GetTextField() { return aComment_; }

private:
    TxScenarioListBox aList_;
    FixedText aLabel_;
    MultiLineEdit aComment_;
};

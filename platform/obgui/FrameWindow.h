// The program's main window: a title, a menu bar, tool boxes, the status bar
// and a client window, with the menus, tool boxes and accelerators read from
// resources by id (obgui/Resource.h).
//
// Every menu entry and tool-box button names a slot; choosing it calls the
// client's ExecuteSlot. Before a menu opens the client's UpdateSlots runs,
// which sets the state of the entries (SetSlotEnabled, SetSlotChecked), so
// that a menu always shows the current state. Closing the window asks the
// client's QueryClose; the window closes only when it answers true.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "obgui/Window.h"
#include "rtools/String.h"

class ResourceManager;
class StatusBar;

class FrameClient {
public:
    virtual ~FrameClient() = default;
    virtual void ExecuteSlot(uint16_t nSlot) = 0;
    virtual void UpdateSlots() = 0;
    virtual bool QueryClose() = 0;
    // A tool-box button of the slot opens a pop-up beside itself instead of
    // running the slot; OpenSlotPopup gets the button's bottom left corner
    // (its top left corner at the bottom; screen pixels) and the arrangement
    // of its tool box (1: a row at the top, 3: a row at the bottom).
    virtual bool HasSlotPopup(uint16_t /*nSlot*/) const { return false; }
    virtual void OpenSlotPopup(uint16_t /*nSlot*/, const Point& /*rScreenPos*/, uint16_t /*nAlign*/) {}
};

class FrameWindow : public Window {
public:
    explicit FrameWindow(FrameClient* pClient);
    ~FrameWindow() override;

    // False when a resource is missing or malformed (then nothing is added).
    bool SetMenuBar(const ResourceManager& rManager, uint16_t nResId);
    // Position 0: the first row under the menu bar, 1: the row below it,
    // 2: a row at the bottom.
    // nBeside: a tool box in whose row the new one goes (0: by the position).
    bool AddToolBox(const ResourceManager& rManager, uint16_t nResId, uint16_t nPosition, uint16_t nBeside = 0);
    bool SetAccelerators(const ResourceManager& rManager, uint16_t nResId);
    // Takes the client window (not owned) into the middle of the frame.
    void SetClientWindow(Window* pWindow);

    // The state of every entry and button of the slot.
    void SetSlotEnabled(uint16_t nSlot, bool bEnabled);
    void SetSlotChecked(uint16_t nSlot, bool bChecked);
    // The text of the slot's menu entries (its key stays shown after it);
    // an empty text gives them back the text of the resource.
    void SetSlotText(uint16_t nSlot, const String& rText);
    bool IsSlotEnabled(uint16_t nSlot) const;
    bool IsSlotChecked(uint16_t nSlot) const;
    // Every slot that a menu entry, a button or an accelerator names, in
    // ascending order.
    std::vector<uint16_t> GetBoundSlots() const;
    // The titles of the menu bar, as written in the resource.
    std::vector<String> GetMenuBarTitles() const;
    // The texts of the entries of a menu of the bar (separators as "-").
    std::vector<String> GetMenuEntryTexts(uint16_t nMenuPos) const;
    uint16_t GetToolBoxCount() const;
    bool HasToolBox(uint16_t nResId) const;
    // A tool box hidden stays in its place for when it shows again.
    void ShowToolBox(uint16_t nResId, bool bShow);
    bool IsToolBoxShown(uint16_t nResId) const;
    // As if the user chose the slot: runs it when it is enabled, else answers false.
    bool ChooseSlot(uint16_t nSlot);
    // As if the user clicked the slot's tool-box button: runs the slot or
    // opens its pop-up; false when no enabled button shows the slot.
    bool ClickToolBoxButton(uint16_t nSlot);

    void Maximize();
    // Closes the window after QueryClose agreed (false when it refused).
    bool Close();

    struct Controls;

private:
    FrameClient* pClient_;
    std::unique_ptr<Controls> pControls_;
};

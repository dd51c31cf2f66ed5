// A context menu: built from a menu list resource (obgui/Resource.h) like
// the frame's menus, shown at a point of a window, modal until the user
// chooses an entry or cancels.
//
// Before it shows, every command entry asks the state callback for its
// enabled state, its check state and its text (an empty text keeps the
// resource's), the same states the frame's menus show. Execute answers the
// chosen slot, 0 when the menu was cancelled; a disabled entry is never
// answered. The menu runs through the installed DialogHandler (RunPopup), so
// that a test answers it from its script instead of waiting for a user.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "obgui/Resource.h"
#include "rtools/Rectangle.h"
#include "rtools/String.h"

class ResourceManager;
class Window;

struct PopupSlotState {
    bool bEnabled = false;
    bool bCheckable = false;  // the slot has a toggle state
    bool bChecked = false;
    String aText;  // empty: the resource's text
};

using PopupStateFunc = std::function<PopupSlotState(uint16_t nSlot)>;

struct PopupItem {
    MenuEntryKind eKind = MENU_COMMAND;
    uint16_t nId = 0;  // a command's slot, a sub-menu's resource id
    String aText;      // as shown, "~" before the mnemonic
    bool bEnabled = true;
    bool bCheckable = false;
    bool bChecked = false;
    std::vector<PopupItem> aSub;  // a sub-menu's entries
};

// What a DialogHandler shows: the menu's resource id and its entries with
// their states.
struct PopupRequest {
    uint16_t nResId = 0;
    std::vector<PopupItem> aItems;

    // The command entry of the slot, searched through the sub-menus; null
    // when the menu has none.
    const PopupItem* FindSlot(uint16_t nSlot) const;
    // The slot can be chosen: an enabled entry in a menu whose path is enabled.
    bool IsChoosable(uint16_t nSlot) const;
    // The entries' texts of the top level as written, separators as "-".
    std::vector<String> GetTexts() const;
};

class PopupMenu {
public:
    // False when the resource is missing or malformed (the menu stays empty).
    bool Load(const ResourceManager& rManager, uint16_t nResId);
    uint16_t GetResId() const { return aRequest_.nResId; }
    const PopupRequest& GetRequest() const { return aRequest_; }

    // Sets the state of every command entry; a sub-menu without an enabled
    // entry is disabled.
    void UpdateStates(const PopupStateFunc& fnState);

    // Shows the menu at the point (pixels of the window; null: the
    // application window) and answers the chosen slot, 0 for none.
    uint16_t Execute(Window* pWindow, const Point& rPos);

private:
    PopupRequest aRequest_;
};

// The toolkit's own menu for the request (what the program's DialogHandler
// runs): the chosen slot, 0 when cancelled.
uint16_t RunToolkitPopup(const PopupRequest& rRequest, Window* pWindow, const Point& rPos);

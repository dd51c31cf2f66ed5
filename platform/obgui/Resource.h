// Resources by id beyond plain strings: menus, tool boxes and accelerator
// tables, each a string list of the program's resource texts.
//
// A menu or tool box list holds one entry per line, in the order shown:
//   S <slot id> <text>      a command; "~" marks the mnemonic letter; a tab
//                           followed by text gives the shortcut shown
//   M <menu id> <text>      a sub-menu, itself a menu list
//   -                       a separator
// An accelerator list holds entries "<slot id> <key>", the key written as
// "Strg+S", "Umschalt+F3", "Alt+F4", "Entf", "F1" (modifiers Strg, Umschalt,
// Alt joined by "+"; keys: a letter, a digit, F1..F12, Entf, Einfg, Pos1,
// Ende, BildAuf, BildAb).
#pragma once

#include <cstdint>
#include <vector>

#include "rtools/String.h"

class ResourceManager;

// A resource id; the manager is the GUI library's default one unless given.
class ResId {
public:
    explicit ResId(uint16_t nId, ResourceManager* pManager = nullptr) : nId_(nId), pManager_(pManager) {}
    uint16_t GetId() const { return nId_; }
    ResourceManager* GetManager() const;

private:
    uint16_t nId_;
    ResourceManager* pManager_;
};

// A string resource; empty when the resource does not exist.
class ResString : public String {
public:
    explicit ResString(const ResId& rId);
};

enum MenuEntryKind : uint8_t { MENU_COMMAND, MENU_SUBMENU, MENU_SEPARATOR };

struct MenuEntry {
    MenuEntryKind eKind = MENU_COMMAND;
    uint16_t nId = 0;  // slot id or sub-menu id
    String aText;      // with "~" and the tab part as written
};

struct AcceleratorEntry {
    uint16_t nSlot = 0;
    uint16_t nKeyCode = 0;  // KeyCode | modifiers (obgui/Window.h)
    String aKeyText;        // as written, for the menus
};

// False (and the list empty) when the resource does not exist or an entry is
// malformed; the entry's index is then in *pBadIndex.
bool ReadMenuResource(const ResourceManager& rManager, uint16_t nResId, std::vector<MenuEntry>& rOut,
                      uint16_t* pBadIndex = nullptr);
bool ReadAcceleratorResource(const ResourceManager& rManager, uint16_t nResId, std::vector<AcceleratorEntry>& rOut,
                             uint16_t* pBadIndex = nullptr);
// A key text as above; 0 for a text that names no key.
uint16_t ParseKeyText(const String& rText);

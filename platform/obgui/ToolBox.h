// A tool box: a row or a column of buttons, each an item id with a text,
// read from a tool-box resource (obgui/Resource.h: its commands and
// separators) or inserted one by one. Items may be checked. Choosing an item
// (Click for a script) runs the select handler, during which GetCurItemId
// names it; an item is chosen also when it is already checked.
//
// Arrangement (the side a docked tool box sits on): 0 left and 2 right give
// a column, 1 top and 3 bottom a row.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "obgui/Window.h"
#include "rtools/String.h"

class ResourceManager;

class ToolBox : public Window {
public:
    explicit ToolBox(Window* pParent);
    ~ToolBox() override;

    // False (and nothing added) when the resource is missing or malformed.
    bool Load(const ResourceManager& rManager, uint16_t nResId);
    void InsertItem(uint16_t nId, const String& rText);
    void InsertSeparator();
    void Clear();

    // Separators count as items of id 0.
    uint16_t GetItemCount() const { return uint16_t(aItems_.size()); }
    uint16_t GetItemId(uint16_t nPos) const { return nPos < aItems_.size() ? aItems_[nPos].nId : 0; }
    String GetItemText(uint16_t nId) const;
    void CheckItem(uint16_t nId, bool bCheck = true);
    bool IsItemChecked(uint16_t nId) const;

    void SetAlign(uint16_t nAlign);
    uint16_t GetAlign() const { return nAlign_; }
    // The size the items need in the current arrangement.
    Size CalcWindowSizePixel() const;

    void SetSelectHdl(std::function<void(ToolBox&)> fn) { fnSelect_ = std::move(fn); }
    uint16_t GetCurItemId() const { return nCurItem_; }
    // The user chooses the item; nothing for a disabled box or an unknown id.
    void Click(uint16_t nId);

private:
    struct Item {
        uint16_t nId;
        String aText;
        bool bChecked;
    };
    void ShowItems();
    std::vector<Item> aItems_;
    uint16_t nAlign_ = 1;
    uint16_t nCurItem_ = 0;
    std::function<void(ToolBox&)> fnSelect_;
};

// The status bar of a frame: fields by id, each with a width (pixels), a
// style and an offset (the gap before it); and a progress display that takes
// the bar's place while a long operation runs.
//
// Field styles: SIB_LEFT 0x01, SIB_CENTER 0x02, SIB_RIGHT 0x04 (text
// alignment), SIB_IN 0x08 (sunken frame), SIB_OUT 0x10, SIB_FLAT 0x20,
// SIB_AUTOSIZE 0x40 (the field also takes the width the others leave).
//
// The progress display repaints the bar at once, without running the message
// loop, so that no input reaches the program while the operation runs.
#pragma once

#include <cstdint>
#include <vector>

#include "obgui/Window.h"
#include "rtools/String.h"

constexpr uint16_t SIB_LEFT = 0x0001;
constexpr uint16_t SIB_CENTER = 0x0002;
constexpr uint16_t SIB_RIGHT = 0x0004;
constexpr uint16_t SIB_IN = 0x0008;
constexpr uint16_t SIB_OUT = 0x0010;
constexpr uint16_t SIB_FLAT = 0x0020;
constexpr uint16_t SIB_AUTOSIZE = 0x0040;
constexpr uint16_t STATUSBAR_APPEND = 0xFFFF;

class StatusBar : public Window {
public:
    // A parent that is a frame window takes the bar as its status bar.
    StatusBar(Window* pParent, uint32_t nStyle);
    ~StatusBar() override;

    void InsertItem(uint16_t nId, uint16_t nWidth, uint16_t nStyle, uint16_t nOffset, uint16_t nPos = STATUSBAR_APPEND);
    void RemoveItem(uint16_t nId);
    uint16_t GetItemCount() const { return uint16_t(aItems_.size()); }
    uint16_t GetItemId(uint16_t nPos) const;
    // STATUSBAR_APPEND when there is no field of that id.
    uint16_t GetItemPos(uint16_t nId) const;
    uint16_t GetItemWidth(uint16_t nId) const;
    uint16_t GetItemStyle(uint16_t nId) const;
    uint16_t GetItemOffset(uint16_t nId) const;
    void SetItemText(uint16_t nId, const String& rText);
    String GetItemText(uint16_t nId) const;

    // The width in pixels of a text in the bar's font.
    int32_t GetTextWidth(const String& rText) const;

    void StartProgressMode(const String& rText);
    // nPercent 0..100.
    void SetProgressValue(uint16_t nPercent);
    void EndProgressMode();
    bool IsProgressMode() const { return bProgress_; }
    const String& GetProgressText() const { return aProgressText_; }
    uint16_t GetProgressValue() const { return nProgress_; }

    void Paint(const Rectangle& rRect) override;

private:
    struct Item {
        uint16_t nId, nWidth, nStyle, nOffset;
        String aText;
    };
    std::vector<Item> aItems_;
    bool bProgress_ = false;
    String aProgressText_;
    uint16_t nProgress_ = 0;
};

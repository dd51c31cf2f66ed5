// The table tabs at the bottom left of a table view: one page per visible
// named table (page id = table + 1), switching tables by a click, several
// tables selected with Ctrl and Shift, and the tab menu on a context click.
// The control part (page list, selection, drawing) is kept here too, as a
// plain window; dragging a tab out waits for the clipboard's data object.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "obgui/Window.h"
#include "rtools/String.h"

class TxViewState;

class TxTableTabBar : public Window {
public:
    TxTableTabBar(Window* pParent, TxViewState& rViewState);
    ~TxTableTabBar() override;

    // Re-reads names and the selection of the tables.
    void Update();
    // On activation only the current table stays selected.
    void SelectTables(bool bActivate);
    // The user changed the current page or the selection.
    void PageSelected();

    // Who switches the table (the table view); without one the view state
    // switches.
    void SetSwitchHandler(std::function<void(uint16_t nTab)> fn) { fnSwitch_ = std::move(fn); }
    // The tab menu (popup 20345) after a context click.
    void SetMenuHandler(std::function<void(const Point&)> fn) { fnMenu_ = std::move(fn); }
    void SetActive(bool b) { bActive_ = b; }

    uint16_t GetPageCount() const { return static_cast<uint16_t>(aPages_.size()); }
    uint16_t GetPageId(uint16_t nPos) const { return nPos < aPages_.size() ? aPages_[nPos].nId : 0; }
    String GetPageText(uint16_t nId) const;
    uint16_t GetCurPageId() const { return nCurId_; }
    bool IsPageSelected(uint16_t nId) const;
    // The page under a point, 0 for none.
    uint16_t GetPageAt(const Point& rPos) const;
    Rectangle GetPageRect(uint16_t nId) const;

    void PaintTabs(OutputDevice& rDev, const Size& rSize);
    void MouseButtonDown(const MouseEvent& rEvt) override;
    void Paint(const Rectangle& rRect) override;
    void Resize() override { Invalidate(); }

    static constexpr int32_t WIDTH = 270;

private:
    struct Page {
        uint16_t nId;
        String aText;
        bool bScenario;
        bool bSelected;
    };
    void Fill();
    int32_t PageWidth(const Page& rPage) const;
    Page* FindPage(uint16_t nId);

    TxViewState& rViewState_;
    std::vector<Page> aPages_;
    uint16_t nCurId_ = 0;
    bool bActive_ = true;
    std::function<void(uint16_t)> fnSwitch_;
    std::function<void(const Point&)> fnMenu_;
};

// The table tabs at the bottom left of a table view: one page per visible
// named table (page id = table + 1), switching tables by a click, several
// tables selected with Ctrl (one more) and Shift (a range), renaming a table
// by a double click on its tab, and the tab menu on a context click. Four
// scroll buttons at the left (first, previous, next, last) bring the pages
// into view that do not fit; the current page is always scrolled in. The
// control part (page list, selection, drawing) is kept here too, as a plain
// window. What needs the shell (the menu, the rename dialog, command states,
// references) goes through the table view's input hooks (TxViewInput).
// Dragging a tab moves the table to where it is dropped on the bar (with
// Ctrl held, the drop copies it); a tab dragged from another document is
// refused with the error signal.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "obgui/Window.h"
#include "rtools/String.h"

class TxTabView;
class TxViewInput;
class TxViewState;

constexpr uint16_t SID_FILL_TABLE_STATE = 20228;  // "FillTable" follows the selected tables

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

    // The table view the bar belongs to: it switches the table, and its
    // shell runs the menu and the rename dialog. Without one the view state
    // switches.
    void SetTabView(TxTabView* pView) { pView_ = pView; }
    // Instead of the table view: who switches the table and who runs the tab
    // menu (pop-up 20345) after a context click.
    void SetSwitchHandler(std::function<void(uint16_t nTab)> fn) { fnSwitch_ = std::move(fn); }
    void SetMenuHandler(std::function<void(const Point&)> fn) { fnMenu_ = std::move(fn); }
    void SetActive(bool b) { bActive_ = b; }

    uint16_t GetPageCount() const { return static_cast<uint16_t>(aPages_.size()); }
    uint16_t GetPageId(uint16_t nPos) const { return nPos < aPages_.size() ? aPages_[nPos].nId : 0; }
    String GetPageText(uint16_t nId) const;
    uint16_t GetCurPageId() const { return nCurId_; }
    bool IsPageSelected(uint16_t nId) const;
    // The page under a point, 0 for none.
    uint16_t GetPageAt(const Point& rPos) const;
    // Empty for a page scrolled out of the bar.
    Rectangle GetPageRect(uint16_t nId) const;
    // The scroll buttons: 0 to the first page, 1 one back, 2 one on, 3 as
    // far as the last page fits.
    void Scroll(uint16_t nButton);
    uint16_t GetFirstVisiblePos() const { return nFirst_; }
    static Rectangle GetButtonRect(uint16_t nButton, int32_t nHeight);

    void PaintTabs(OutputDevice& rDev, const Size& rSize);
    void MouseButtonDown(const MouseEvent& rEvt) override;
    void MouseMove(const MouseEvent& rEvt) override;
    void MouseButtonUp(const MouseEvent& rEvt) override;
    bool QueryDrop(const DropEvent& rEvt) override;
    bool Drop(const DropEvent& rEvt) override;
    // The table a drop at the point goes before (the table count: after the
    // last).
    uint16_t GetDropPosition(const Point& rPos) const;
    void Paint(const Rectangle& rRect) override;
    void Resize() override {
        ShowCurrentPage();
        Invalidate();
    }

    static constexpr int32_t WIDTH = 270;
    static constexpr int32_t BUTTON_WIDTH = 12;
    static constexpr int32_t BUTTONS = 4 * BUTTON_WIDTH;

private:
    struct Page {
        uint16_t nId;
        String aText;
        bool bScenario;
        bool bSelected;
    };
    void Fill();
    int32_t PageWidth(const Page& rPage) const;
    // The smallest first position from which the page at nPos ends inside
    // the bar.
    uint16_t FirstToShow(uint16_t nPos) const;
    void ShowCurrentPage();
    Page* FindPage(uint16_t nId);
    TxViewInput* GetInput() const;
    bool IsViewActive() const;
    void OpenMenu(const Point& rPos);

    TxViewState& rViewState_;
    TxTabView* pView_ = nullptr;
    std::vector<Page> aPages_;
    uint16_t nCurId_ = 0;
    uint16_t nFirst_ = 0;  // the position of the first page shown
    bool bActive_ = true;
    std::function<void(uint16_t)> fnSwitch_;
    std::function<void(const Point&)> fnMenu_;
    // A left press on a page that may become a drag of its table.
    uint16_t nPressId_ = 0;
    Point aPressPos_;
};

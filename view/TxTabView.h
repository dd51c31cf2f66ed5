// The window part of a document view: up to four grid panes with their
// column and row headers, scroll bars, split handles, the places of the tab
// bar and of the outline windows, all laid out by fixed rules over the
// parent window; and the services that act on the panes as a group (repaint
// across panes, the active pane, activation).
//
// The headers, the tab bar and the outline windows are kept as plain windows
// holding their places until their own classes take them over; their current
// sizes are what the layout reads.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "obgui/ScrollBar.h"
#include "obgui/Window.h"
#include "view/TxViewState.h"

class TxDocument;
class EditTextObject;
class TxGridPane;
class TxViewFunc;
class EditView;

// What the view hands on that belongs to its shell and its input controller.
// Every operation answers whether it took the event; the view does the rest.
class TxViewInput {
public:
    virtual ~TxViewInput() = default;
    virtual bool KeyInput(const KeyEvent&) { return false; }
    // Fills the drag area in a direction (0 down, 1 right) by count cells.
    virtual void FillAuto(uint16_t /*direction*/, uint16_t /*c1*/, uint16_t /*r1*/, uint16_t /*c2*/, uint16_t /*r2*/,
                          uint16_t /*count*/) {}
    // A double click asks to edit the cell in place.
    virtual void StartEdit(uint16_t /*col*/, uint16_t /*row*/) {}
    // The editing operations of the view's window (widths, heights, contents
    // with undo); null where the view has none, as in a preview.
    virtual TxViewFunc* GetViewFunc() { return nullptr; }
};

// The boxes in the corners between the headers (kind 0) and the outline
// windows (kind 1).
class TxCornerWindow : public Window {
public:
    TxCornerWindow(Window* pParent, TxTabView& rView, uint16_t nKind);
    void MouseButtonDown(const MouseEvent& rEvt) override;
    void Paint(const Rectangle& rRect) override;
    void Resize() override { Invalidate(); }

private:
    TxTabView& rView_;
    uint16_t nKind_;
};

class TxScrollBoxWindow : public Window {
public:
    explicit TxScrollBoxWindow(Window* pParent);
    void Paint(const Rectangle&) override {}
};

class TxTabView {
public:
    TxTabView(Window* pParent, TxDocument* pDoc, const TxViewState* pStored = nullptr);
    ~TxTabView();
    TxTabView(const TxTabView&) = delete;
    TxTabView& operator=(const TxTabView&) = delete;

    TxViewState& GetViewState() { return aViewState_; }
    TxDocument* GetDocument() const { return aViewState_.GetDocument(); }
    void SetInput(TxViewInput* p) { pInput_ = p; }
    TxViewInput* GetInput() const { return pInput_; }

    // Layout in the parent's pixels; nothing for a size below 37 in either
    // direction.
    void LayoutWindows(const Point& rPos, const Size& rSize, bool bOnlyPane2 = false);
    void RepeatLayout() { LayoutWindows(aLayoutPos_, aLayoutSize_); }
    void UpdateShowHide();
    // Puts the column and row headers and the table tab bar into the places
    // kept for them (the program's views; a view without them keeps empty
    // places).
    void PlaceHeaders();
    // Top, right, bottom, left.
    void GetBorderSpace(int32_t aBorder[4]) const;
    void UpdateScrollBars();

    // The split handles' end of a drag (also for tests and the freeze command).
    void HSplitEnd(int32_t nPos);
    void VSplitEnd(int32_t nPos);

    // ---- panes as a group
    void HideCursors();
    void ShowCursors();
    void HideActiveCursor();
    void ShowActiveCursor();
    void RepaintAllPanes();
    void DrawDragRect(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2);
    void InvalidateCell(uint16_t nCol, uint16_t nRow, uint16_t nTab);
    void InvalidateArea(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint16_t nMode);
    void InvalidateGridPanes();
    void InvalidateColumnHeaders();
    void InvalidateRowHeaders();
    void InvalidateColumnHeaderRange(uint16_t c1, uint16_t c2);
    void InvalidateColumnHeader(uint16_t c) { InvalidateColumnHeaderRange(c, c); }
    void InvalidateRowHeaderRange(uint16_t r1, uint16_t r2);
    void InvalidateRowHeader(uint16_t r) { InvalidateRowHeaderRange(r, r); }
    void UpdateTableTabs() {}
    void PaintExtras() {}
    void SetActive(bool bActive, bool bChanged);
    void SetActivePane(uint16_t nPane);
    int32_t GetPaneWidth(bool bRight) const;
    int32_t GetPaneHeight(bool bLower) const;
    TxGridPane* GetActivePane() const;
    TxGridPane* GetPane(uint16_t n) const { return n < 4 ? apPanes_[n].get() : nullptr; }
    uint16_t GetPaneIndex(const Window* pWin) const;
    void SetActivePointer(PointerStyle e);
    void CaptureActiveMouse();
    void ReleaseActiveMouse();
    Point PixelToLogicActive(const Point& rPos) const;
    Point GetCursorDrawPos() const;
    void SelectAllTables();
    bool GetOptimalZoom(bool bNone, uint16_t& nZoom, uint16_t& nCol, uint16_t& nRow) const;

    // ---- cursor and scrolling (the plain forms the grid needs)
    void SetCursor(uint16_t nCol, uint16_t nRow);
    void MarkAllCells(bool bKeep);
    // Moves the first visible column (row) of a part and scrolls its panes.
    void ScrollX(int32_t nDelta, uint16_t nPart);
    void ScrollY(int32_t nDelta, uint16_t nPart);

    // ---- entering cell contents (TxTabViewEnter.cpp); false when the cell
    // may not be changed (message 156 shown).
    bool EnterData(uint16_t nCol, uint16_t nRow, uint16_t nTab, const String& rText);
    bool EnterEditCell(uint16_t nCol, uint16_t nRow, uint16_t nTab, const EditTextObject& rText);
    // The in-cell view of a running input (not owned; null when none): the
    // pane that is its window paints it over the cell.
    void SetEditView(EditView* p) { pEditView_ = p; }
    EditView* GetEditView() const { return pEditView_; }

    // The windows, for tests and for the classes that take their places.
    ScrollBar& GetHScrollBar(uint16_t i) { return *apHScroll_[i & 1]; }
    ScrollBar& GetVScrollBar(uint16_t i) { return *apVScroll_[i & 1]; }
    Splitter& GetHSplitter() { return *pHSplitter_; }
    Splitter& GetVSplitter() { return *pVSplitter_; }
    Window& GetColumnHeader(uint16_t i) { return *apColHeader_[i & 1]; }
    Window& GetRowHeader(uint16_t i) { return *apRowHeader_[i & 1]; }
    Window& GetColumnOutline(uint16_t i) { return *apColOutline_[i & 1]; }
    Window& GetRowOutline(uint16_t i) { return *apRowOutline_[i & 1]; }
    Window& GetTabBar() { return *pTabBar_; }
    Window& GetHeaderCorner() { return *pHeaderCorner_; }
    Window& GetOutlineCorner() { return *pOutlineCorner_; }
    Window& GetScrollBox() { return *pScrollBox_; }

private:
    void ScrollHdl(ScrollBar& rBar, bool bHorizontal, uint16_t nPart);
    bool IsPaneVisible(uint16_t n) const;

    Window* pParent_;
    TxViewState aViewState_;
    TxViewInput* pInput_ = nullptr;
    EditView* pEditView_ = nullptr;
    Point aLayoutPos_;
    Size aLayoutSize_;
    std::unique_ptr<Splitter> pHSplitter_;
    std::unique_ptr<Splitter> pVSplitter_;
    std::array<std::unique_ptr<ScrollBar>, 2> apVScroll_;
    std::array<std::unique_ptr<ScrollBar>, 2> apHScroll_;
    std::unique_ptr<TxCornerWindow> pHeaderCorner_;
    std::unique_ptr<TxCornerWindow> pOutlineCorner_;
    std::unique_ptr<TxScrollBoxWindow> pScrollBox_;
    std::array<std::unique_ptr<TxGridPane>, 4> apPanes_;
    std::array<std::unique_ptr<Window>, 2> apColHeader_;
    std::array<std::unique_ptr<Window>, 2> apRowHeader_;
    std::array<std::unique_ptr<Window>, 2> apColOutline_;
    std::array<std::unique_ptr<Window>, 2> apRowOutline_;
    std::unique_ptr<Window> pTabBar_;
};

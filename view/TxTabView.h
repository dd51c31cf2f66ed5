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
class DrawObject;
class EditTextObject;
class TxDrawTool;
class TxDrawView;
struct TxTabViewDraw;
struct TxTabViewDrawDeleter {
    void operator()(TxTabViewDraw* p) const;
};
class TxGridPane;
class TxQueryParams;
class TxGridSelectClient;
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

    // ---- what the cursor, the marking and the reference input need of the
    // shell (TxTabViewCursor.cpp calls them)
    // After every cursor store, once the slots below are invalidated: the
    // shell brings what follows the cursor (input line, status) up to date.
    virtual void CursorMoved() {}
    // An id hint on the view's document shell (20105: input ended or the
    // cursor moved).
    virtual void BroadcastDocHint(uint16_t /*nHint*/) {}
    // A command state is stale (InvalidateSlot) or to be read again at once
    // (UpdateSlot).
    virtual void InvalidateSlot(uint16_t /*nSlot*/) {}
    virtual void UpdateSlot(uint16_t /*nSlot*/) {}
    // The pivot sub-shell on (the cursor lies in a pivot table's output) or
    // off; called on every cursor store.
    virtual void SetPivotShell(bool /*bOn*/) {}
    // The filter button of a pivot table: its filter dialog over the
    // source's table; true with rFilter changed when the user chose OK.
    virtual bool EditPivotFilter(const TxDocument& /*rDoc*/, uint16_t /*nTab*/, TxQueryParams& /*rFilter*/) {
        return false;
    }
    // Ends the in-place activation of an embedded object of this view.
    virtual void EndInPlace() {}
    // Clicks and marking pick references: a formula is being typed or a
    // modeless reference dialog takes references.
    virtual bool IsRefInputMode() { return false; }
    // Hands a picked area to whoever takes references (the typed formula or
    // the open reference dialog).
    virtual void SetReference(uint16_t /*c1*/, uint16_t /*r1*/, uint16_t /*t1*/, uint16_t /*c2*/, uint16_t /*r2*/,
                              uint16_t /*t2*/) {}
    // The document shell keeps the view state (the embedding area changed).
    virtual void StoreViewState() {}
    // An open modeless reference dialog is busy and takes no references:
    // the grid panes and headers ignore the mouse meanwhile.
    virtual bool IsRefDialogBusy() { return false; }

    // The shell's context menu (nResId 0: the one of its current sub-shell
    // or its own) at a point of the window; the chosen command runs before
    // this returns.
    virtual void ExecutePopup(uint16_t /*nResId*/, Window* /*pWindow*/, const Point& /*rPos*/) {}
    // The style-fill mode: a click has the shell apply the style the mode
    // remembers to the mark or the cursor cell; false while the mode is off.
    virtual bool ApplyFillStyle() { return false; }

    // ---- what the table tab bar needs of the shell
    // The tab menu (pop-up 20345) at a point of the tab bar, run with the
    // tab pop-up sub-shell current.
    virtual void ExecuteTabMenu(const Point& /*rPos*/) {}
    // Renames the table through the string input dialog.
    virtual void RenameTable(uint16_t /*nTab*/) {}
    // A modal dialog or a long operation runs: clicks must not act now.
    virtual bool IsBusy() { return false; }

    // ---- what the drawing objects need of the shell (view/draw)
    // The marked objects changed: the draw sub-shell follows them.
    virtual void DrawMarksChanged() {}
    // A drawing tool chooses the next tool through the shell's dispatcher.
    virtual void ExecuteDrawSlot(uint16_t /*nSlot*/) {}
    // A form control was clicked outside draw mode (its macro, if any, runs
    // only with the user's consent).
    virtual void FormControlClicked(const DrawObject& /*rControl*/) {}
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
    // The outline windows take the depth of the table's outline and repaint.
    void UpdateOutlineWindows();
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
    // The tab bar re-reads the table names and the selection.
    void UpdateTableTabs();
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

    // ---- cursor (TxTabViewCursor.cpp)
    // Scroll modes: 0 and 1 scroll only as far as needed to show the cursor;
    // 2 scrolls the view by as much as the cursor moved when that keeps it in
    // the pane, else centres it; 3 leaves the view alone when the cursor is
    // visible, else centres it. Positions outside the table are clamped.
    bool SetCursor(int32_t nCol, int32_t nRow, uint16_t nMode = 0, bool bShift = false, bool bControl = false,
                   bool bKeepMoveBase = false);
    // Moves over hidden columns and rows and out of merged cells; shift
    // extends the mark.
    bool MoveCursorRel(int32_t nDX, int32_t nDY, uint16_t nMode = 0, bool bShift = false);
    bool MoveCursorPage(int32_t nPagesX, int32_t nPagesY, uint16_t nMode = 0, bool bShift = false);
    // To the edge of the data block in the direction (-1, 0, 1 each).
    bool MoveCursorBlock(int16_t nDirX, int16_t nDirY, uint16_t nMode = 0, bool bShift = false);
    // To column 0 / row 0 (direction -1) or the last used column / row (+1).
    bool MoveCursorEnd(int16_t nDirX, int16_t nDirY, uint16_t nMode = 0, bool bShift = false);
    bool MoveCursorEnter(bool bUp);
    bool MoveCursorEnterX(bool bLeft);
    bool RefreshCursor();
    // Stores the cursor and notifies (CursorChanged); nothing for the same
    // position unless forced.
    void SetCursorPos(uint16_t nCol, uint16_t nRow, bool bForce);
    // Scrolls the active pane's parts so that the cell shows (modes above).
    void AlignToCursor(int32_t nCol, int32_t nRow, uint16_t nMode);
    void CursorChanged();
    void InvalidateAttributeSlots();
    // Hands the cell to the reference input, else moves the cursor there
    // without scrolling (marks kept with bKeepMark).
    void PickCell(uint16_t nCol, uint16_t nRow, bool bKeepMark);

    // ---- marking (TxTabViewCursor.cpp)
    bool IsMarking() const { return bMarking_; }
    uint16_t GetMarkEndCol() const { return nMarkEndCol_; }
    uint16_t GetMarkEndRow() const { return nMarkEndRow_; }
    uint16_t GetMarkEndTable() const { return nMarkEndTab_; }
    uint16_t GetMarkAnchorCol() const { return nMarkAnchorCol_; }
    uint16_t GetMarkAnchorRow() const { return nMarkAnchorRow_; }
    void BeginMarking();
    void InitMarking(uint16_t nCol, uint16_t nRow, uint16_t nTab);
    void MarkCursor(uint16_t nCol, uint16_t nRow, uint16_t nTab);
    // bKeep: the marked area joins the multi-mark; else the marks go.
    void EndMarking(bool bKeep);
    void RepaintMarks(bool bRemove);
    void MarkAllCells(bool bKeep);
    void MarkDataArea(bool bKeepEdges);
    void SelectColumns();
    void SelectRows();
    // Repaints the cells of the area whose mark state changed (the panes
    // paint marks from the document's marks).
    void InvertMarkArea(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2);
    void InvalidateMarkArea(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2);
    void InvalidateMergeState();

    // ---- tables (TxTabViewCursor.cpp)
    // A hidden table gives way to the next visible one above it, else below.
    bool SetTable(uint16_t nTab, bool bForce = false);
    void SelectNextTable(int16_t nDir);

    // ---- scrolling (TxTabViewCursor.cpp)
    // Moves the first visible column (row) of a part and scrolls its panes;
    // nothing when the target lies outside the table.
    void ScrollX(int32_t nDelta, uint16_t nPart);
    void ScrollY(int32_t nDelta, uint16_t nPart);
    // In the active pane's parts.
    void ScrollCells(int32_t nDX, int32_t nDY);

    // ---- reference input feedback (TxTabViewCursor.cpp). Kinds: 1 a
    // reference picked for a formula or a dialog, 2 the fill handle, 3 and 4
    // the corners of the embedding area.
    void InitRefMode(uint16_t nCol, uint16_t nRow, uint16_t nTab, uint16_t nKind, bool bPaint);
    void UpdateRefMode(uint16_t nCol, uint16_t nRow, uint16_t nTab);
    void StopRefMode(bool bHandOn);
    void ResetRefMode();
    // Clicks and moves pick references (the shell's answer).
    bool IsRefInput() const;
    // The sum button's proposal: the numbers above the cursor (else left of
    // it) become the reference of the formula being typed.
    void AutoSumRange();

    // The grid panes' selection client.
    TxGridSelectClient& GetSelectClient() { return *pSelectClient_; }

    // ---- drawing objects (view/draw/TxTabViewDraw.cpp): the draw view of
    // the window (null for a document without drawing layer), the current
    // tool (the selection tool unless another was chosen) and draw mode, in
    // which the mouse works on objects instead of cells.
    TxDrawView* GetDrawView();
    TxDrawTool* GetDrawTool();
    // Deactivates the old tool (kept alive to the end of the running event)
    // and activates the new one; null gives the selection tool.
    void SetDrawTool(std::unique_ptr<TxDrawTool> pTool);
    bool IsDrawMode() const;
    void SetDrawMode(bool bOn);
    // The end of a pane's event: a tool replaced meanwhile goes.
    void DrawEventDone();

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
    void EndScrollHdl(ScrollBar& rBar, bool bHorizontal, uint16_t nPart);
    bool IsPaneVisible(uint16_t n) const;
    // The reference area as painted: a single cell widened over its merge.
    void GetRefArea(uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) const;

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
    // Before the panes, which select through it.
    std::unique_ptr<TxGridSelectClient> pSelectClient_;
    std::array<std::unique_ptr<TxGridPane>, 4> apPanes_;
    std::array<std::unique_ptr<Window>, 2> apColHeader_;
    std::array<std::unique_ptr<Window>, 2> apRowHeader_;
    std::array<std::unique_ptr<Window>, 2> apColOutline_;
    std::array<std::unique_ptr<Window>, 2> apRowOutline_;
    std::unique_ptr<Window> pTabBar_;
    // The draw view and the tools (made on first use).
    std::unique_ptr<TxTabViewDraw, TxTabViewDrawDeleter> pDraw_;
    // Marking: anchor and end of the gesture in progress.
    bool bMarking_ = false;
    uint16_t nMarkAnchorCol_ = 0;
    uint16_t nMarkEndCol_ = 0;
    uint16_t nMarkAnchorRow_ = 0;
    uint16_t nMarkEndRow_ = 0;
    uint16_t nMarkAnchorTab_ = 0;
    uint16_t nMarkEndTab_ = 0;
    // A scroll bar's thumb is being dragged.
    bool bScrollTracking_ = false;
};

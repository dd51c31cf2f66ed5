// The table view shell: one window onto a document shell's document. It owns
// the document window (placed as the frame's client window), the table view
// in it with its headers and tab bar, the input controller whose input line
// stands above the grid, and the sub-shells it stacks over itself while a
// drawing object, a text object, a pivot table, an in-cell edit or the tab
// menu is active (at most one at a time).
//
// Keys of the grid come here first (KeyInput): the cursor keys, Return, Tab
// and the keys below act on the view; every other key goes to the input
// controller. While the controller edits inside the text (modes 2 and 3)
// every key is the controller's. The plain cursor keys go through the
// dispatcher as the slots 5731-5734 with a step of 1, so that a recording
// repeats them. "Shift marks" means the move extends the mark.
//
//   F2                  edit the cell's text in place (any modifier)
//   Down Up Left Right  slot 5731-5734; Shift: one cell, Shift marks;
//                       Ctrl: to the edge of the data block, Shift marks
//   Home                to column A of the row; Ctrl: to A1; Shift marks
//   End                 to the last used column; Ctrl: to the last used
//                       cell of the table; Shift marks
//   Page Up / Down      a page up / down; Alt: a page left / right;
//                       Ctrl: the table before / after
//   Return              enter and move down (Shift: up); Ctrl: a new
//                       paragraph in the text; Ctrl+Shift: a matrix formula
//   Tab                 enter and move right (Shift: left); not with Ctrl/Alt
//   Delete              slot 5713 with 31: the contents go without a dialog;
//                       Shift: the mark goes; Ctrl: scroll to the cursor
//   Backspace           slot 5713 without arguments: the dialog asks
//   Space               Shift: whole rows; Ctrl: whole columns; both: all
//   * (keypad)          Ctrl: the data area around the cursor
//
// A running input is entered into the cell where it began before the cursor
// leaves it, and an input that cannot be entered keeps the cursor; while a
// formula picks references the moves move the reference instead, and only
// Return and Tab enter. While typing, Delete, Backspace and Space belong to
// the text, and a typed key always starts the input on the cell the cursor
// shows.
//
// Nothing acts while the application is busy (a modal dialog or box runs, a
// long operation holds the document): a key that arrives then is refused with
// the error signal, so that it cannot reach another cell than the user sees.
//
// The shell listens to its document shell and to the application: paint
// hints repaint what they name on the view's table, hint 20103 repaints all,
// 20104 ends the reference marking, 20105 ends the in-cell edit, and the input
// status (an input begins) starts the in-cell edit with the edit shell.
#pragma once

#include <memory>

#include "app/TxShells.h"
#include "plxcore/PlxBroadcaster.h"
#include "view/TxTabView.h"
#include "view/input/TxInputController.h"

class BorderLine;
class Fraction;
class PlxItemSet;
class PlxRequest;
class TxDocShell;
class TxDocumentWindow;
class TxDrawShell;
class TxDrawTextObjectBar;
class TxEditShell;
class TxPivotShell;
class TxTabPopShell;
class TxViewFunc;
struct TxPrinterInfo;

// Slots the shell runs itself.
constexpr uint16_t SID_CURSOR_DOWN = 5731;
constexpr uint16_t SID_CURSOR_UP = 5732;
constexpr uint16_t SID_CURSOR_LEFT = 5733;
constexpr uint16_t SID_CURSOR_RIGHT = 5734;
constexpr uint16_t SID_CURSOR_PAGEDOWN = 5735;
constexpr uint16_t SID_CURSOR_PAGEUP = 5736;
constexpr uint16_t SID_DELETE_CONTENTS = 5713;  // "Delete"
constexpr uint16_t SID_RENAME_TABLE = 20347;
// "Delete" with these flags: every kind of content, no dialog.
constexpr uint16_t TX_DELETE_KEY_FLAGS = 31;

// Program strings of the shell.
constexpr uint16_t STR_NOT_AVAILABLE = 73;
constexpr uint16_t STR_TABLE_NAME_REFUSED = 123;
// String resources of the rename dialog.
constexpr uint16_t RID_STR_RENAME_TABLE_TITLE = 25128;
constexpr uint16_t RID_STR_TABLE_NAME_LABEL = 25125;
// Context menus: the cells' (the shell's own), the table tabs'.
constexpr uint16_t TX_RID_CELL_MENU = 25003;
constexpr uint16_t TX_RID_TABLE_TAB_MENU = 20345;

class TxTabViewShell : public PlxShell, public PlxListener, public TxInputHost, public TxViewInput {
    TX_DECLARE_SHELL_MEMBERS(TxTabViewShell)
public:
    // The window is made on pParent (the frame, or null in tests). With
    // pOther the view starts as a copy of that shell's view (table, cursor,
    // zoom), else as a new view.
    TxTabViewShell(TxDocShell& rDocShell, Window* pParent, const TxTabViewShell* pOther = nullptr);
    ~TxTabViewShell() override;

    // A further window onto the same document, starting from this one's view.
    std::unique_ptr<TxTabViewShell> Clone(Window* pParent) const;
    Size GetPreferredSize() const { return Size(350, 200); }

    TxDocShell& GetDocShell() const { return rDocShell_; }
    TxTabView& GetView() { return *pView_; }
    Window& GetWindow();
    // The controller the application set for this shell; the window's own
    // while it is active.
    TxInputController* GetInputController() const { return pController_; }
    void SetInputController(TxInputController* p) { pController_ = p; }
    // The framework's current view shell when it is a table view shell
    // (not a preview), else null.
    static TxTabViewShell* GetActiveViewShell();
    // Makes this the framework's view shell (with its sub-shell) and its
    // controller the application's, or gives both up.
    void SetActive(bool bActive);
    Window* GetDialogParent() override;

    // ---- sub-shells: each switch compares with the current sub-shell and
    // tells the framework only of a change.
    PlxShell* GetSubShell() const { return pSubShell_; }
    void SetSubShell(PlxShell* pShell);
    void SetDrawShell(bool bOn);
    void SetDrawTextShell(bool bOn);
    // On: the draw shell, unless it or the text object bar is current.
    void SetDrawShellKeepText(bool bOn);
    void SetPivotShell(bool bOn) override;
    bool EditPivotFilter(const TxDocument& rDoc, uint16_t nTab, TxQueryParams& rFilter) override;
    void SetTabPopShell();
    // Only when the edit shell is the current sub-shell.
    void RemoveEditShell();
    TxDrawShell* GetDrawShell() const { return pDrawShell_.get(); }
    TxDrawTextObjectBar* GetDrawTextShell() const { return pDrawTextShell_.get(); }
    TxPivotShell* GetPivotShell() const { return pPivotShell_.get(); }
    TxEditShell* GetEditShell() const { return pEditShell_.get(); }
    TxTabPopShell* GetTabPopShell() const { return pTabPopShell_.get(); }
    // The drawing function last chosen ("ChooseControls", "InsertDraw"); 0 none.
    uint16_t GetDrawFunction() const { return nDrawFunc_; }
    void SetDrawFunction(uint16_t nSlot) { nDrawFunc_ = nSlot; }
    // The current line of the border commands; Set stores a copy (null: none).
    const BorderLine* GetDefaultBorderLine() const { return pBorderLine_.get(); }
    void SetDefaultBorderLine(const BorderLine* pLine);
    // Format > Zellen...: the cell attribute dialog over the mark, first on
    // page nPage (-1: the dialog's choice); OK applies what changed, with
    // undo (app/TxFormatDialogs.cpp).
    void ExecuteCellAttrDialog(PlxRequest& rRequest, int16_t nPage);

    // ---- the framework's view-shell operations
    // The view lays itself out in the rectangle with its headers and scroll
    // bars inside it (outer) or around it (inner, the embedding container's
    // form). Neither marks the document modified.
    void OuterResizePixel(const Point& rPos, const Size& rSize);
    void InnerResizePixel(const Point& rPos, const Size& rSize);
    void SetPosSizePixel(const Point& rPos, const Size& rSize) { OuterResizePixel(rPos, rSize); }
    // Lays the input line and the view out over the document window's size.
    void Resize();
    // Whether the windows show their input line (Ansicht > Eingabezeile);
    // each window follows at its next Resize.
    static bool IsInputLineShown();
    static void SetInputLineShown(bool bShow);
    // x as a percentage (x * 100, truncated), the size kept.
    void SetZoomFactor(const Fraction& rX, const Fraction& rY);
    // Printing needs the page printer, which this program does not have yet:
    // Print prints nothing and answers 0.
    uint16_t Print();
    const TxPrinterInfo& GetPrinter() const;
    uint16_t SetPrinter(const TxPrinterInfo& rPrinter, uint16_t nFlags);
    String GetTestText() const { return String(" ** Test ** "); }
    void DrawTest();
    void TestFunction(uint16_t /*nNumber*/) {}

    // ---- exec functions of the interface
    // 5731-5734 by the step under the slot's id (only with arguments),
    // 5735/5736 a page down / up; every other id nothing. Always done.
    void ExecuteCursor(PlxRequest& rRequest);
    // The commands this program does not offer: a box with string 73.
    void ExecuteNotAvailable(PlxRequest& rRequest);
    // The cell commands and their state (app/TxCellCommands.cpp).
    void ExecuteCell(PlxRequest& rRequest);
    void GetStateCell(PlxItemSet& rSet);

    // Renames the table through the string input dialog (title 25128, label
    // 25125); a refused name asks (string 123) whether to try again. False
    // when cancelled or refused.
    bool RenameTableDialog(uint16_t nTab);

    // ---- TxViewInput (the view's keys, double clicks and cursor)
    bool KeyInput(const KeyEvent& rEvt) override;
    void StartEdit(uint16_t nCol, uint16_t nRow) override;
    TxViewFunc* GetViewFunc() override { return pFunc_.get(); }
    // The fill handle dragged (app/TxCellCommands.cpp).
    void FillAuto(uint16_t nDirection, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint16_t nCount) override;
    void CursorMoved() override { CursorChanged(); }
    void BroadcastDocHint(uint16_t nHint) override;
    void InvalidateSlot(uint16_t nSlot) override;
    void UpdateSlot(uint16_t nSlot) override;
    bool IsRefInputMode() override;
    bool IsRefDialogBusy() override;
    void SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2) override;
    // Through the framework, while this is its view shell.
    void ExecutePopup(uint16_t nResId, Window* pWindow, const Point& rPos) override;
    void ExecuteTabMenu(const Point& rPos) override;
    void RenameTable(uint16_t nTab) override { RenameTableDialog(nTab); }
    bool ApplyFillStyle() override;  // app/TxStyleCommands.cpp
    bool IsBusy() override;

    // ---- drawing objects (app/TxDrawCommands.cpp): choosing a tool
    // ("InsertDraw", "ChooseControls", "InsertTextFrame", "DrawChangeWin"),
    // its state, the draw sub-shells following the marked objects, and form
    // controls clicked.
    void ExecuteDraw(PlxRequest& rRequest);
    void GetDrawState(PlxItemSet& rSet);
    void DrawMarksChanged() override;
    void ExecuteDrawSlot(uint16_t nSlot) override;
    void FormControlClicked(const DrawObject& rControl) override;

    // ---- TxInputHost
    TxDocument* GetDocument() override;
    TxTabView* GetTabView() override { return pView_.get(); }
    void ExecuteEnter(bool bMatrix, const TxInputState& rState) override;
    void MoveCursorEnter(bool bShift) override;
    bool ShellKeyInput(const KeyEvent& rEvt) override;
    void RemoveEditSubShell() override { RemoveEditShell(); }
    void Broadcast(uint16_t nHint) override;
    void NotifyInputStatus(const TxAddress& rPos, const String& rText) override;
    void CellInputChanged() override;
    void SetTable(uint16_t nTab) override;
    void ExecuteSlot(uint16_t nSlot) override { ExecuteSlot(nSlot, false); }
    bool IsFunctionAutoPilotOpen() override;

    // ---- PlxListener
    void Notify(PlxBroadcaster& rBroadcaster, const PlxHint& rHint) override;

    // The input controller learns the cursor cell anew (after a move, or
    // after an input was entered from outside, as by Speichern).
    void CursorChanged();

private:
    // Runs the slot through the dispatcher when this is the framework's view
    // shell, else on this shell directly; with a 16-bit argument under the
    // slot's id when bWithValue.
    void ExecuteSlot(uint16_t nSlot, bool bWithValue, uint16_t nValue = 0);
    // The controller's Enter, the application busy meanwhile.
    bool EnterInput(bool bMatrix);
    // Enters a running input before the cursor leaves its cell; false when
    // the input stays (the cursor must stay too).
    bool CommitBeforeMove();
    // The key table above; false for a key it leaves to the controller.
    bool HandleViewKey(const KeyEvent& rEvt);
    // The typed text over the cursor cell while an input runs.
    void ShowCellInput();
    void HideCellInput();
    void ShowMessage(uint16_t nString, Window* pParent);
    bool IsTheViewShell() const;

    TxDocShell& rDocShell_;
    std::unique_ptr<TxDocumentWindow> pWindow_;
    std::unique_ptr<TxTabView> pView_;
    uint16_t nDrawFunc_ = 0;
    std::unique_ptr<TxDrawShell> pDrawShell_;
    std::unique_ptr<TxDrawTextObjectBar> pDrawTextShell_;
    std::unique_ptr<TxEditShell> pEditShell_;
    std::unique_ptr<TxPivotShell> pPivotShell_;
    std::unique_ptr<TxTabPopShell> pTabPopShell_;
    std::unique_ptr<TxInputController> pInput_;  // the window's own
    TxInputController* pController_ = nullptr;
    std::unique_ptr<BorderLine> pBorderLine_;
    std::unique_ptr<TxViewFunc> pFunc_;
    PlxShell* pSubShell_ = nullptr;
    bool bDrawMarked_ = false;  // drawing objects were marked at the last change
};

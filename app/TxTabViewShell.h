// The table view shell: one window onto a document shell's document. It owns
// the document window (placed as the frame's client window), the table view
// in it with its headers and tab bar, and the input controller whose input
// line stands above the grid. Keys of the grid come here first: cursor keys
// move the cell cursor, Return enters the input and moves on, everything
// else starts or continues an input. The shell listens to its document
// shell and repaints what the paint hints name.
#pragma once

#include <memory>

#include "app/TxShells.h"
#include "plxcore/PlxBroadcaster.h"
#include "view/TxTabView.h"
#include "view/input/TxInputController.h"

class PlxItemSet;
class PlxRequest;
class TxDocShell;
class TxDocumentWindow;
class TxViewFunc;

class TxTabViewShell : public PlxShell, public PlxListener, public TxInputHost, public TxViewInput {
    TX_DECLARE_SHELL_MEMBERS(TxTabViewShell)
public:
    // The window is made on pParent (the frame, or null in tests).
    TxTabViewShell(TxDocShell& rDocShell, Window* pParent);
    ~TxTabViewShell() override;

    TxDocShell& GetDocShell() const { return rDocShell_; }
    TxTabView& GetView() { return *pView_; }
    Window& GetWindow();
    TxInputController* GetInputController() const { return pInput_.get(); }
    // The framework's current view shell as a table view shell, or null.
    static TxTabViewShell* GetActiveViewShell();
    void SetActive(bool bActive);
    Window* GetDialogParent() override;

    // Lays the input line and the view out over the document window's size.
    void Resize();

    // Cursor moves of the keys (and slots 5731-5734): by a step, clamped to
    // the table, the view following the cursor.
    void MoveCursorRel(int32_t nDX, int32_t nDY);
    void MoveCursorTo(uint16_t nCol, uint16_t nRow);

    // ---- TxViewInput (the grid's keys and double clicks)
    bool KeyInput(const KeyEvent& rEvt) override;
    void StartEdit(uint16_t nCol, uint16_t nRow) override;
    TxViewFunc* GetViewFunc() override { return pFunc_.get(); }

    // ---- TxInputHost
    TxDocument* GetDocument() override;
    TxTabView* GetTabView() override { return pView_.get(); }
    void ExecuteEnter(bool bMatrix, const TxInputState& rState) override;
    void MoveCursorEnter(bool bShift) override;
    bool ShellKeyInput(const KeyEvent& rEvt) override;
    void Broadcast(uint16_t nHint) override;
    void NotifyInputStatus(const TxAddress& rPos, const String& rText) override;

    // ---- the cell commands and their state (app/TxCellCommands.cpp)
    void ExecuteCell(PlxRequest& rRequest);
    void GetStateCell(PlxItemSet& rSet);

    // ---- PlxListener
    void Notify(PlxBroadcaster& rBroadcaster, const PlxHint& rHint) override;

    // The input controller learns the cursor cell anew (after a move, or
    // after an input was entered from outside, as by Speichern).
    void CursorChanged();

private:
    void FollowCursor();
    // The typed text over the cursor cell while an input runs.
    void ShowCellInput();
    void HideCellInput();

    TxDocShell& rDocShell_;
    std::unique_ptr<TxDocumentWindow> pWindow_;
    std::unique_ptr<TxTabView> pView_;
    std::unique_ptr<TxInputController> pInput_;
    std::unique_ptr<TxViewFunc> pFunc_;
};

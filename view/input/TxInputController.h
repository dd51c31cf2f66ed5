// The text the user types for the current cell, from the first key to Enter
// or Cancel: one rich-text engine whose views are the in-cell view of the
// active grid pane and, while the user types there, the input line's view;
// the four modes of entering; the finished input handed on as "InputLineEnter"
// or "InputLineMatrix"; picked references; and the input line kept in step
// with the cell cursor.
//
// The controller knows the view shell only through TxInputHost, which the
// application layer implements over the framework (commands, hints, the
// current shell); the tests implement it directly.
//
// Modes: 0 no input (the shell handles keys, a typed character starts one),
// 1 typing in the cell (cursor keys commit and move), 2 editing in the cell,
// 3 editing in the input line.
#pragma once

#include <cstdint>
#include <memory>

#include "core/TxAddress.h"
#include "obgui/Window.h"
#include "rtools/String.h"
#include "textengine/EditTextObject.h"
#include "textengine/EditView.h"

class EditEngine;
class PlxItemSet;
class TxCellPattern;
class TxDocument;
class TxInputLine;
class TxTabView;

// Slots and hints of the input.
constexpr uint16_t SID_INPUT_STATUS = 20100;         // "InputLineStatus"
constexpr uint16_t SID_INPUT_ENTER = 20101;          // "InputLineEnter"
constexpr uint16_t SID_INPUT_MATRIX = 20111;         // "InputLineMatrix"
constexpr uint16_t SID_OPEN_FUNCTION_PILOT = 20152;  // "OpenFunctionAutoPilot"
constexpr uint16_t SID_MOVE_CURSOR_ENTER = 20202;    // "MoveCursorEnter"
constexpr uint16_t SID_NAVIGATOR = 20232;            // "TxNavigator"
constexpr uint16_t TXHINT_REFMODE = 20104;           // reference mode switched
constexpr uint16_t TXHINT_INPUT_ENDED = 20105;       // input ended, input line refreshed

// Program strings the input shows.
constexpr uint16_t STR_PROTECTED = 156;
constexpr uint16_t STR_AUTOSUM = 71;
constexpr uint16_t STR_INPUT_TOO_LONG = 178;

// What slot 20100 carries: the cursor, the marked block, the cell's text and,
// for a rich-text cell, its text object. The same record goes with
// "InputLineEnter" and "InputLineMatrix".
struct TxInputState {
    TxAddress aCursor;
    TxAddress aStart;
    TxAddress aEnd;
    String aText;
    std::unique_ptr<EditTextObject> pObject;

    TxInputState() = default;
    TxInputState(const TxAddress& rCursor, const TxAddress& rStart, const TxAddress& rEnd, const String& rText,
                 const EditTextObject* pObj = nullptr);
    TxInputState(const TxInputState& r);
    TxInputState& operator=(const TxInputState& r);
};

// The view shell as the controller sees it.
class TxInputHost {
public:
    virtual ~TxInputHost() = default;
    virtual TxDocument* GetDocument() = 0;
    // The tab view whose active pane holds the in-cell view; may be null.
    virtual TxTabView* GetTabView() = 0;
    // "InputLineEnter" (bMatrix false) or "InputLineMatrix" with the state.
    virtual void ExecuteEnter(bool bMatrix, const TxInputState& rState) = 0;
    // "MoveCursorEnter" with 1 when Shift was down, else 0.
    virtual void MoveCursorEnter(bool bShift) = 0;
    // The shell's own key handling (Tab moves the cursor).
    virtual bool ShellKeyInput(const KeyEvent& rEvt) = 0;
    virtual void RemoveEditSubShell() {}
    // A hint on the application's broadcaster.
    virtual void Broadcast(uint16_t /*nHint*/) {}
    // The input status broadcast on the view's document shell when an input
    // begins.
    virtual void NotifyInputStatus(const TxAddress& /*rPos*/, const String& /*rText*/) {}
    // A command without arguments in call mode 1 (the input line's buttons).
    virtual void ExecuteSlot(uint16_t /*nSlot*/) {}
    virtual bool IsFunctionAutoPilotOpen() { return false; }
    // The parent of message boxes.
    virtual Window* GetDialogParent() { return nullptr; }
    // Reference input: whether the frame where it began is still there, and
    // making it active again.
    virtual bool ActivateReferenceFrame() { return true; }
    // The tab view switches to the table of the edit position.
    virtual void SetTable(uint16_t /*nTab*/) {}
    // The text changed other than by a key in the cell (the input line, a
    // picked reference): the cell's edit area shows it now.
    virtual void CellInputChanged() {}
};

class TxInputController {
public:
    // The input line is made on the parent window (null: none, for tests
    // of the cell side alone).
    explicit TxInputController(Window* pParent);
    ~TxInputController();
    TxInputController(const TxInputController&) = delete;
    TxInputController& operator=(const TxInputController&) = delete;

    // The current main view shell (null when none).
    void SetHost(TxInputHost* pHost) { pHost_ = pHost; }
    TxInputHost* GetHost() const { return pHost_; }
    // Set while the application is busy: the destructor does not commit.
    void SetBusy(bool bBusy) { bBusy_ = bBusy; }

    void SetMode(uint16_t nMode);
    uint16_t GetMode() const { return nMode_; }
    bool IsEditMode() const { return nMode_ == 2 || nMode_ == 3; }
    bool IsInputStarted() const { return bInputStarted_; }
    bool IsReferenceMode() const { return bRefMode_; }
    const TxAddress& GetEditPos() const { return aEditPos_; }

    // Commits the input. Answers false when the input stays (a formula that
    // does not compile, a text too long for a cell): the text is kept, the
    // message shown, the cell unchanged.
    bool Enter(bool bMatrix);
    void Cancel();
    void SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2, TxDocument* pDoc,
                      bool bAppend);
    bool KeyInput(const KeyEvent& rEvt);
    void SyncSelection(EditView* pFrom = nullptr);
    void CollapseSelection();
    void InputLineChanged(EditView* pView);
    void GetInputSelection(uint16_t& nStart, uint16_t& nEnd);
    void SetInputSelection(uint16_t nStart, uint16_t nEnd);
    void InsertText(const String& rText);
    String GetInputText();
    // Slot 20100's state; null when there is no cursor state.
    void StateChanged(const TxInputState* pState);

    EditEngine& GetEditEngine() { return *pEngine_; }
    TxInputLine* GetInputLine() const { return pInputLine_.get(); }
    // The in-cell view, made on the active pane when an input needs it.
    EditView* GetCellView() const { return pCellView_.get(); }
    EditView* GetActiveView() const { return pActiveView_; }

private:
    template <class F>
    void ForEachView(F f);
    void FindActiveView();
    bool StartInput();
    void UpdateReferenceMode();
    void TextChanged();
    void InvalidateAttributeSlots() {}
    void SelectAll(EditView& rView);
    void BroadcastInputStatus();
    // The engine's text as one String; false (and a message) when it does
    // not fit a cell.
    bool CheckInput(String& rText, bool bRich, bool bMatrix);
    bool ExamineAttributes(bool& bUniformChanged);
    void ApplyUniformAttributes();
    void EnsureCellView();

    std::unique_ptr<TxInputLine> pInputLine_;
    std::unique_ptr<EditEngine> pEngine_;
    std::unique_ptr<EditView> pCellView_;
    Window* pCellWindow_ = nullptr;
    EditView* pActiveView_ = nullptr;
    TxAddress aEditPos_{256, 0, 0};
    uint16_t nMode_ = 0;
    bool bInputStarted_ = false;
    bool bRefInserted_ = false;
    bool bRefMode_ = false;
    bool bRefused_ = false;
    bool bBusy_ = false;
    TxInputHost* pHost_ = nullptr;
    const TxCellPattern* pPatternCache_ = nullptr;
    std::unique_ptr<PlxItemSet> pDefaults_;
    std::unique_ptr<TxInputState> pLastState_;
};

/*
 * Runs one document window: it lays the input line out above the table view, turns keys and
 * framework slots into cursor moves or cell commands, and repaints when the document sends hints.
 * Outside edit mode a key goes to the view first and to the input controller only if the view
 * leaves it; finished input comes back through ExecuteEnter as a command. The cursor lives in the
 * view state, and CursorChanged copies its position and the cell's text to the controller. One
 * sub-shell at a time is current, held as a plain pointer beside the owners of the shells. Work
 * goes through the framework's dispatcher while this is its view shell, and directly otherwise.
 */
#include "app/TxTabViewShell.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "app/TxApplication.h"
#include "app/TxCellCommands.h"
#include "app/TxControlBrowser.h"
#include "app/TxDocShell.h"
#include "app/TxMessageItems.h"
#include "app/TxPivotCommands.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "dialogs/TxStringInputDialog.h"
#include "obgui/Application.h"
#include "obgui/Fraction.h"
#include "obgui/MessageBox.h"
#include "obitems/BoxItem.h"
#include "plxapp/PlxProgress.h"
#include "plxcore/PlxHint.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ResourceManager.h"
#include "textengine/EditEngine.h"
#include "textengine/EditView.h"
#include "view/TxGridPane.h"
#include "view/TxTableTabBar.h"
#include "view/TxViewFunc.h"
#include "view/input/TxInputLine.h"

// The window a document is shown in: the input line on top, the table view
// below; its size changes lay both out again.
class TxDocumentWindow : public Window {
public:
    TxDocumentWindow(Window* pParent, TxTabViewShell& rShell) : Window(pParent), rShell_(rShell) {}
    void Resize() override { rShell_.Resize(); }

private:
    // The shell owns this window, so the reference stays valid as long as the window exists.
    TxTabViewShell& rShell_;
};

namespace {

// The pool of argument sets when the shell has none (no application).
PlxItemPool& ArgumentPool() {
    // Built at the first call and shared by later ones.
    static PlxItemPool aPool(String("TxTabViewShell"), 1, 1);
    return aPool;
}

// Gives null when the allocation fails. Callers pass the result on unchecked, because a null
// sub-shell simply means that none is set.
template <typename T, typename... A>
std::unique_ptr<T> MakeShell(PlxItemPool* pPool, A&&... args) {
    std::unique_ptr<T> p(new (std::nothrow) T(std::forward<A>(args)...));
    if (p) p->SetPool(pPool);
    return p;
}

// The Part's keys that the GUI layer names otherwise.
constexpr uint16_t TXKEY_EDIT = KEY_F1 + 1;        // F2
constexpr uint16_t TXKEY_DELETE_NOW = KEY_DELETE;  // deletes the contents at once
// Sends the delete slot without an argument, while TXKEY_DELETE_NOW sends its flags along.
constexpr uint16_t TXKEY_DELETE_ASK = KEY_BACKSPACE;
// Acts only together with KEY_MOD1; the bare key is left to the controller.
constexpr uint16_t TXKEY_DATA_AREA = KEY_MULTIPLY;

}  // namespace

// The order matters. The pool is set before MakeShell hands it to the sub-shells, the window
// exists before the view and the controller that live in it, and the view before pFunc_, which
// works on its state. Listening starts once all of these are there, since Notify uses them.
TxTabViewShell::TxTabViewShell(TxDocShell& rDocShell, Window* pParent, const TxTabViewShell* pOther)
    : rDocShell_(rDocShell) {
    PlxApplication* pApp = PlxApplication::Get();
    if (pApp) SetPool(pApp->GetPool());
    pWindow_ = std::make_unique<TxDocumentWindow>(pParent, *this);
    // A cloned window is handed the view state of the window it came from; a fresh one gets null.
    pView_ = std::make_unique<TxTabView>(pWindow_.get(), rDocShell.GetDocument(),
                                         pOther ? &pOther->pView_->GetViewState() : nullptr);
    pView_->PlaceHeaders();
    pView_->SetInput(this);
    pFunc_ = std::make_unique<TxViewFunc>(pView_->GetViewState(), rDocShell_);
    pInput_ = std::make_unique<TxInputController>(pWindow_.get());
    pInput_->SetHost(this);
    // A plain pointer to the controller pInput_ owns, so it has to be cleared before pInput_ goes.
    pController_ = pInput_.get();
    pDrawTextShell_ = MakeShell<TxDrawTextObjectBar>(GetPool());
    pDrawShell_ = MakeShell<TxDrawShell>(GetPool());
    pPivotShell_ = MakeShell<TxPivotShell>(GetPool());
    pBorderLine_.reset(new (std::nothrow) BorderLine(Color(COL_BLACK), 20, 0, 0));
    StartListening(rDocShell_);
    if (pApp) StartListening(*pApp);
    pWindow_->Show();
    // View and input both exist by now, so Resize gets past its early return and does the first
    // layout.
    Resize();
    CursorChanged();
}

TxTabViewShell::~TxTabViewShell() {
    // Comes first, so that no hint reaches Notify while the members it uses are being taken down.
    EndListeningAll();
    // Needs the controller and the view still alive. It does nothing if another shell is the
    // framework's view shell, and the next step covers that case.
    SetActive(false);
    // Not the framework's view shell any more, its controller may still be
    // the application's default.
    if (TxApplication* pApp = TxApplication::Get(); pApp && pApp->GetDefaultInputController() == pInput_.get())
        pApp->ResetDefaultInputController(pInput_.get());
    // Cleared before the shells are destroyed, because it may point to one of them.
    pSubShell_ = nullptr;
    pDrawShell_.reset();
    pDrawTextShell_.reset();
    pTabPopShell_.reset();
    pEditShell_.reset();
    pPivotShell_.reset();
    pBorderLine_.reset();
    // The controller must not commit into a view that is going.
    pInput_->SetBusy(true);
    pInput_->SetHost(nullptr);
    pController_ = nullptr;
    pInput_.reset();
    pView_->SetInput(nullptr);
    // Works on the state inside pView_, so it goes before the view.
    pFunc_.reset();
    pView_.reset();
}

// The copy shares this document shell, so both windows show the same document.
std::unique_ptr<TxTabViewShell> TxTabViewShell::Clone(Window* pParent) const {
    return std::make_unique<TxTabViewShell>(rDocShell_, pParent, this);
}

Window& TxTabViewShell::GetWindow() { return *pWindow_; }

// Compares the exact type: a view shell of another type, or no application, gives null.
TxTabViewShell* TxTabViewShell::GetActiveViewShell() {
    PlxApplication* pApp = PlxApplication::Get();
    PlxShell* pShell = pApp ? pApp->GetViewShell() : nullptr;
    return pShell && pShell->Type() == StaticType() ? static_cast<TxTabViewShell*>(pShell) : nullptr;
}

// True implies that the application exists. Callers rely on this and use PlxApplication::Get()
// without a test of their own after it.
bool TxTabViewShell::IsTheViewShell() const {
    PlxApplication* pApp = PlxApplication::Get();
    return pApp && pApp->GetViewShell() == this;
}

// Activating makes this the framework's view shell and its controller the default. Deactivating
// acts only while this is still the view shell, so a late call cannot switch off a window that has
// taken over in the meantime.
void TxTabViewShell::SetActive(bool bActive) {
    PlxApplication* pFramework = PlxApplication::Get();
    TxApplication* pApp = TxApplication::Get();
    if (bActive) {
        pController_ = pInput_.get();
        if (pFramework && !IsTheViewShell()) {
            pFramework->SetViewShell(this, &rDocShell_);
            // SetSubShell only stores its choice while another window is current, so the framework
            // learns of it here.
            if (pSubShell_) pFramework->SetSubShell(pSubShell_);
        }
        if (pApp) pApp->SetDefaultInputController(pInput_.get());
        pView_->SetActive(true, true);
        // The commands of the window act on the table it shows.
        if (auto* pTabs = dynamic_cast<TxTableTabBar*>(&pView_->GetTabBar())) pTabs->SelectTables(true);
        if (TxGridPane* pPane = pView_->GetActivePane()) pPane->GrabFocus();
        // The form-control property browser shows this window's controls.
        if (pApp && pApp->GetBrowser()) pApp->GetBrowser()->Update();
    } else if (IsTheViewShell()) {
        if (pApp) pApp->ResetDefaultInputController(pInput_.get());
        pFramework->SetViewShell(nullptr);
        // And none while no table window is active.
        if (pApp && pApp->GetBrowser()) pApp->GetBrowser()->Update();
    }
}

// Dialogs belong to the application's frame; without a frame the document window stands in.
Window* TxTabViewShell::GetDialogParent() {
    PlxApplication* pApp = PlxApplication::Get();
    return pApp && pApp->GetFrame() ? static_cast<Window*>(pApp->GetFrame()) : pWindow_.get();
}

// With an application its busy state alone decides. Without one, a running progress display or an
// open modal dialog counts as busy.
bool TxTabViewShell::IsBusy() {
    if (PlxApplication* pApp = PlxApplication::Get()) return pApp->IsBusy();
    return PlxProgress::IsRunning() || Application::GetModalCount() > 0;
}

// ---- sub-shells

void TxTabViewShell::SetSubShell(PlxShell* pShell) {
    if (pShell == pSubShell_) return;
    pSubShell_ = pShell;
    // A window in the background only remembers the choice; SetActive passes it on later.
    if (IsTheViewShell()) PlxApplication::Get()->SetSubShell(pShell);
}

// Off drops whichever sub-shell is current, not just the drawing's, unlike SetPivotShell.
void TxTabViewShell::SetDrawShell(bool bOn) { SetSubShell(bOn ? pDrawShell_.get() : nullptr); }

void TxTabViewShell::SetDrawTextShell(bool bOn) { SetSubShell(bOn ? pDrawTextShell_.get() : nullptr); }

// On leaves a current drawing-text shell in place, where SetDrawShell(true) would replace it. Off
// works like SetDrawShell(false).
void TxTabViewShell::SetDrawShellKeepText(bool bOn) {
    if (!bOn) {
        SetDrawShell(false);
        return;
    }
    if (pSubShell_ && (pSubShell_ == pDrawShell_.get() || pSubShell_ == pDrawTextShell_.get())) return;
    SetSubShell(pDrawShell_.get());
}

bool TxTabViewShell::EditPivotFilter(const TxDocument& rDoc, uint16_t nTab, TxQueryParams& rFilter) {
    return TxRunPivotFilterDialog(GetDialogParent(), rDoc, nTab, rFilter);
}

void TxTabViewShell::SetPivotShell(bool bOn) {
    // Off only ends the pivot's own shell: a cursor move keeps a drawing's.
    if (bOn)
        SetSubShell(pPivotShell_.get());
    else if (pSubShell_ && pSubShell_ == pPivotShell_.get())
        SetSubShell(nullptr);
}

void TxTabViewShell::SetTabPopShell() {
    // Made at first use and then kept; if the allocation failed, the next call tries again.
    if (!pTabPopShell_) pTabPopShell_ = MakeShell<TxTabPopShell>(GetPool());
    SetSubShell(pTabPopShell_.get());
}

// Ends the edit shell only as the current sub-shell. The object stays, and Notify gives it the
// next edit view.
void TxTabViewShell::RemoveEditShell() {
    if (pEditShell_ && pSubShell_ == pEditShell_.get()) SetSubShell(nullptr);
}

// ---- the framework's view-shell operations

namespace {
bool bInputLineShown = true;  // Ansicht > Eingabezeile, for every window
}  // namespace

bool TxTabViewShell::IsInputLineShown() { return bInputLineShown; }
// Only stores the flag; a window shows or hides its line at its next Resize.
void TxTabViewShell::SetInputLineShown(bool bShow) { bInputLineShown = bShow; }

void TxTabViewShell::Resize() {
    // Covers a resize that arrives before the constructor has made both members or after the
    // destructor has dropped one.
    if (!pView_ || !pInput_) return;
    const Size aSize = pWindow_->GetOutputSizePixel();
    // Stays 0 when the input line is hidden or absent, which gives the table view the full height.
    int32_t nTop = 0;
    if (TxInputLine* pLine = pInput_->GetInputLine()) {
        if (bInputLineShown) {
            nTop = TxInputLine::HEIGHT;
            pLine->SetPosSizePixel(Point(0, 0), Size(aSize.width, nTop));
            pLine->Show();
        } else {
            pLine->Hide();
        }
    }
    // A window lower than the input line would leave a negative height, so it is held at 0.
    OuterResizePixel(Point(0, nTop), Size(aSize.width, std::max<int32_t>(0, aSize.height - nTop)));
}

void TxTabViewShell::OuterResizePixel(const Point& rPos, const Size& rSize) {
    // The border (headers, scroll bars) lies inside the rectangle.
    pView_->LayoutWindows(rPos, rSize);
}

// Here the rectangle is the grid alone, so it grows by the border before the layout. With a border
// of top 20, right 16, bottom 16 and left 40, a grid of 300 x 200 at (100, 100) becomes 356 x 236
// at (60, 80).
void TxTabViewShell::InnerResizePixel(const Point& rPos, const Size& rSize) {
    int32_t aBorder[4] = {0, 0, 0, 0};  // top, right, bottom, left
    pView_->GetBorderSpace(aBorder);
    pView_->LayoutWindows(Point(rPos.x - aBorder[3], rPos.y - aBorder[0]),
                          Size(rSize.width + aBorder[1] + aBorder[3], rSize.height + aBorder[0] + aBorder[2]));
    // The size of a window is no change of the document.
}

void TxTabViewShell::SetZoomFactor(const Fraction& rX, const Fraction&) {
    // Whole percent, cut off rather than rounded: 1/3 becomes 33. Only the horizontal factor is
    // used.
    const double f = std::trunc(double(rX) * 100.0);
    // The clamp has to come before the cast, because converting a double outside the range of
    // uint16_t is undefined.
    pView_->GetViewState().SetZoomKeepSize(uint16_t(std::clamp(f, 0.0, 65535.0)));
    pView_->InvalidateGridPanes();
    pView_->InvalidateColumnHeaders();
    pView_->InvalidateRowHeaders();
}

uint16_t TxTabViewShell::Print() { return 0; }

const TxPrinterInfo& TxTabViewShell::GetPrinter() const { return rDocShell_.GetPrinter(); }

uint16_t TxTabViewShell::SetPrinter(const TxPrinterInfo& rPrinter, uint16_t) {
    rDocShell_.SetPrinter(rPrinter);
    return 0;
}

void TxTabViewShell::DrawTest() { MessBox(GetDialogParent(), BOX_INFO, WB_OK, String("Draw aufgerufen")).Execute(); }

void TxTabViewShell::ShowMessage(uint16_t nString, Window* pParent) {
    MessBox(pParent, BOX_INFO, WB_OK, GetStringResource(nString)).Execute();
}

// ---- exec functions

void TxTabViewShell::ExecuteCursor(PlxRequest& rRequest) {
    // Runs the cursor slots, whether they come from the dispatcher or straight from ExecuteSlot. A
    // request that meets a busy application returns without Done.
    const uint16_t nSlot = rRequest.GetSlot();
    // A move queued while a dialog runs would land beside the cell the
    // user sees once it closes.
    if (IsBusy()) return;
    const PlxItemSet* pArgs = rRequest.GetArgs();
    switch (nSlot) {
    case SID_CURSOR_DOWN:
    case SID_CURSOR_UP:
    case SID_CURSOR_LEFT:
    case SID_CURSOR_RIGHT: {
        const PlxUInt16Item* pStep = pArgs ? rRequest.GetArgOf<PlxUInt16Item>(nSlot) : nullptr;
        // An arrow slot without its step moves nothing, yet the request still ends in Done.
        if (!pStep) break;
        const int32_t n = pStep->GetValue();
        // The slot gives the direction and the step its length: SID_CURSOR_UP with 3 yields nDX 0
        // and nDY -3.
        const int32_t nDX = nSlot == SID_CURSOR_LEFT ? -n : nSlot == SID_CURSOR_RIGHT ? n : 0;
        const int32_t nDY = nSlot == SID_CURSOR_UP ? -n : nSlot == SID_CURSOR_DOWN ? n : 0;
        pView_->MoveCursorRel(nDX, nDY, 1, false);
        break;
    }
    case SID_CURSOR_PAGEDOWN:
        pView_->MoveCursorPage(0, 1, 2, false);
        break;
    case SID_CURSOR_PAGEUP:
        pView_->MoveCursorPage(0, -1, 2, false);
        break;
    default:
        break;
    }
    if (pArgs)
        rRequest.Done(*pArgs);
    else
        rRequest.Done();
}

void TxTabViewShell::ExecuteNotAvailable(PlxRequest&) { ShowMessage(STR_NOT_AVAILABLE, nullptr); }

// Sends a slot to this window as a synchronous call. Without a value the argument pointer is null,
// not an empty set, so the receiver can tell the two calls apart; the two delete keys differ in
// this way.
void TxTabViewShell::ExecuteSlot(uint16_t nSlot, bool bWithValue, uint16_t nValue) {
    PlxItemPool& rPool = GetPool() ? *GetPool() : ArgumentPool();
    // The set covers just this slot's id, under which ExecuteCursor looks for the step.
    PlxItemSet aArgs(rPool, nSlot, nSlot);
    if (bWithValue) aArgs.Put(PlxUInt16Item(nSlot, nValue));
    const PlxItemSet* pArgs = bWithValue ? &aArgs : nullptr;
    if (IsTheViewShell()) {
        PlxApplication::Get()->GetDispatcher().Execute(nSlot, PLX_CALL_SYNCHRON, pArgs);
        return;
    }
    // A window that is not the framework's (tests, a window being made)
    // runs its own slots.
    PlxRequest aRequest(nSlot, PLX_CALL_SYNCHRON, pArgs);
    // Relies on the cursor slots forming one unbroken range of ids from SID_CURSOR_DOWN to
    // SID_CURSOR_PAGEUP; what lies outside goes to ExecuteCell.
    if (nSlot >= SID_CURSOR_DOWN && nSlot <= SID_CURSOR_PAGEUP)
        ExecuteCursor(aRequest);
    else
        ExecuteCell(aRequest);
}

// ---- renaming a table

bool TxTabViewShell::RenameTableDialog(uint16_t nTab) {
    // The result is true only once the document has taken a name. An unknown table, a cancelled
    // dialog and a declined retry all give false.
    TxDocument* pDoc = GetDocument();
    String aName;
    if (!pDoc || !pDoc->GetTableName(nTab, aName)) return false;
    const String aProposed = aName;
    const ResourceManager aRes(String("tabrix3"));
    TxStringInputDialog aDlg(GetDialogParent(), aRes.GetString(RID_STR_RENAME_TABLE_TITLE),
                             aRes.GetString(RID_STR_TABLE_NAME_LABEL), aName);
    // Goes round until a name is accepted or the user gives up in either box.
    for (;;) {
        if (aDlg.Execute() != RET_OK) return false;
        aName = aDlg.GetInputString();
        // Checks and renames in one call, so success needs no further step in the loop.
        if (pDoc->RenameTable(nTab, aName, true)) break;
        // The dialog keeps the name as typed for another try.
        QueryBox aQuery(GetDialogParent(), WB_RETRY_CANCEL | WB_DEF_RETRY, GetStringResource(STR_TABLE_NAME_REFUSED));
        if (aQuery.Execute() != RET_RETRY) return false;
    }
    // Confirming the present name, even in other letter case, raises the counter by one.
    if (aName.EqualsIgnoreCase(aProposed)) pDoc->SetTableNameCounter(uint16_t(pDoc->GetTableNameCounter() + 1));
    // References to the table in formulas now spell the new name.
    rDocShell_.SetDocumentModified(true);
    BroadcastDocChanged(rDocShell_);
    // The range spans tables 0 to 255 with all columns and rows, because a formula on another
    // table may refer to this one.
    rDocShell_.PostPaint(0, 0, 0, TXVIEW_MAXCOL, TXVIEW_MAXROW, 255, PAINT_GRID | PAINT_EXTRAS, 0);
    return true;
}

// ---- keys

bool TxTabViewShell::EnterInput(bool bMatrix) {
    // Entering can recalculate the whole document; what arrives meanwhile
    // waits until the cell and the view agree again.
    PlxApplication* pApp = PlxApplication::Get();
    // The caller must have checked pController_, which is used below without a test.
    if (pApp) pApp->SetBusy(true);
    const bool bEntered = pController_->Enter(bMatrix);
    if (pApp) pApp->SetBusy(false);
    return bEntered;
}

// True means the cursor may move: no input was open, a reference is being picked, or the input was
// entered. On false the callers stay on the cell but still treat the key as used.
bool TxTabViewShell::CommitBeforeMove() {
    // While a formula picks references the keys move the reference.
    if (!pController_ || !pController_->IsInputStarted() || IsRefInputMode()) return true;
    return EnterInput(false);
}

// True means the key is used up, even if nothing moved; false leaves it to the controller.
// KeyInput calls this only without a controller or outside edit mode, yet an input may already be
// open there, hence bTyping.
bool TxTabViewShell::HandleViewKey(const KeyEvent& rEvt) {
    const uint16_t nKey = rEvt.GetKeyCode();
    const uint16_t nMod = rEvt.GetModifier();
    const bool bShift = nMod & KEY_SHIFT, bFirst = nMod & KEY_MOD1, bSecond = nMod & KEY_MOD2;
    const bool bTyping = pController_ && pController_->IsInputStarted();
    TxViewState& rState = pView_->GetViewState();
    switch (nKey) {
    case TXKEY_EDIT:
        if (pController_) pController_->SetMode(2);
        return true;
    case KEY_DOWN:
    case KEY_UP:
    case KEY_LEFT:
    case KEY_RIGHT: {
        // One of the two is 0 and the other -1 or 1: KEY_LEFT gives (-1, 0), KEY_DOWN gives (0,
        // 1).
        const int16_t nDX = nKey == KEY_LEFT ? -1 : nKey == KEY_RIGHT ? 1 : 0;
        const int16_t nDY = nKey == KEY_UP ? -1 : nKey == KEY_DOWN ? 1 : 0;
        if (!CommitBeforeMove()) return true;
        // Mod1 is tested before Shift, which then only goes along as the last argument. The plain
        // key finds its slot by its distance from KEY_DOWN, so the four arrow key codes and the
        // four slot ids must keep the same order.
        if (bFirst)
            pView_->MoveCursorBlock(nDX, nDY, 3, bShift);
        else if (bShift)
            pView_->MoveCursorRel(nDX, nDY, 1, true);
        else
            ExecuteSlot(uint16_t(SID_CURSOR_DOWN + (nKey - KEY_DOWN)), true, 1);
        return true;
    }
    case KEY_HOME:
        if (!CommitBeforeMove()) return true;
        // Without Mod1 the row direction is 0, so the move stays in the row; with it the move runs
        // along both axes.
        pView_->MoveCursorEnd(-1, bFirst ? -1 : 0, 1, bShift);
        return true;
    case KEY_END:
        if (!CommitBeforeMove()) return true;
        pView_->MoveCursorEnd(1, bFirst ? 1 : 0, 3, bShift);
        return true;
    case KEY_PAGEUP:
    case KEY_PAGEDOWN: {
        const int16_t nDir = nKey == KEY_PAGEUP ? -1 : 1;
        if (!CommitBeforeMove()) return true;
        // Mod1 switches tables and Mod2 pages sideways; otherwise paging is vertical. Shift has no
        // effect here.
        if (bFirst)
            pView_->SelectNextTable(nDir);
        else if (bSecond)
            pView_->MoveCursorPage(nDir, 0, 2, false);
        else
            pView_->MoveCursorPage(0, nDir, 2, false);
        return true;
    }
    case KEY_RETURN: {
        // Mod1 alone is the controller's key; Mod1 with Shift enters a matrix.
        if (bFirst && !bShift) return false;
        const bool bMatrix = bFirst && bShift;
        const bool bEntered = !pController_ || EnterInput(bMatrix);
        // After a matrix or a refused input the cursor stays where it is.
        if (bEntered && !bMatrix) pView_->MoveCursorEnter(bShift);
        // Loads the cursor cell into the controller again; an input that is still open pulls the
        // cursor back to its own cell.
        CursorChanged();
        return true;
    }
    case KEY_TAB:
        if (bFirst || bSecond) return false;
        if (bTyping && !EnterInput(false)) return true;
        pView_->MoveCursorEnterX(bShift);
        return true;
    case TXKEY_DELETE_NOW:
        // The Shift and Mod1 forms only affect the display, so they come before the test for
        // typing and work during an input too.
        if (bShift) {
            pView_->RefreshCursor();
            return true;
        }
        if (bFirst) {
            pView_->AlignToCursor(rState.GetCurX(), rState.GetCurY(), 3);
            return true;
        }
        // Inside a text the key deletes characters.
        if (bTyping || (pEditShell_ && pSubShell_ == pEditShell_.get())) return false;
        ExecuteSlot(SID_DELETE_CONTENTS, true, TX_DELETE_KEY_FLAGS);
        return true;
    case KEY_SPACE:
        // A blank typed with Shift held stays a blank of the text.
        if (bTyping) return false;
        // The pair has to be tested before the single keys, or Shift alone would catch it. A blank
        // without either key goes on to the controller and can start an input.
        if (bFirst && bShift)
            pView_->MarkAllCells(false);
        else if (bShift)
            pView_->SelectRows();
        else if (bFirst)
            pView_->SelectColumns();
        else
            return false;
        return true;
    case TXKEY_DELETE_ASK:
        // Only the bare key outside a text deletes cell contents; the other forms fall through to
        // the controller.
        if (bShift || bFirst || bTyping || (pEditShell_ && pSubShell_ == pEditShell_.get())) return false;
        ExecuteSlot(SID_DELETE_CONTENTS, false);
        return true;
    case TXKEY_DATA_AREA:
        if (!bFirst) return false;
        pView_->MarkDataArea(true);
        return true;
    default:
        return false;
    }
}

// A key that arrives while busy is answered with a beep and dropped, not queued.
bool TxTabViewShell::KeyInput(const KeyEvent& rEvt) {
    if (IsBusy()) {
        Sound::Beep();
        return true;
    }
    if (!pController_) return HandleViewKey(rEvt);
    // In edit mode the view gets no key, so arrows and the like reach the text.
    if (!pController_->IsEditMode() && HandleViewKey(rEvt)) return true;
    // An input starts on the cell the cursor shows, whatever the controller
    // heard last.
    if (!pController_->IsInputStarted() && pController_ == pInput_.get()) {
        const TxViewState& rState = pView_->GetViewState();
        const TxAddress aCursor(rState.GetCurX(), rState.GetCurY(), rState.GetTableNo());
        if (!(pController_->GetEditPos() == aCursor)) CursorChanged();
    }
    const bool bUsed = pController_->KeyInput(rEvt);
    // Follows each key that leaves an input open, including the one that started it, so the text
    // in the cell and its area keep up with the typing.
    if (pController_->IsInputStarted()) ShowCellInput();
    return bUsed;
}

// Moves the cursor only if it is elsewhere, then switches the controller to the same mode as F2.
void TxTabViewShell::StartEdit(uint16_t nCol, uint16_t nRow) {
    TxViewState& rState = pView_->GetViewState();
    if (rState.GetCurX() != nCol || rState.GetCurY() != nRow) pView_->SetCursor(nCol, nRow);
    if (pController_) pController_->SetMode(2);
}

// ---- what the view asks of its shell

void TxTabViewShell::BroadcastDocHint(uint16_t nHint) { rDocShell_.Broadcast(PlxIdHint(nHint)); }

void TxTabViewShell::InvalidateSlot(uint16_t nSlot) {
    if (PlxApplication* pApp = PlxApplication::Get()) pApp->GetBindings().Invalidate(nSlot);
}

void TxTabViewShell::UpdateSlot(uint16_t nSlot) {
    if (PlxApplication* pApp = PlxApplication::Get()) pApp->GetBindings().Update(nSlot);
}

// Either source is enough: the application's mode holds for all windows, the controller's only for
// this one.
bool TxTabViewShell::IsRefInputMode() {
    if (TxApplication* pApp = TxApplication::Get(); pApp && pApp->IsRefInputMode()) return true;
    return pController_ && pController_->IsReferenceMode();
}

bool TxTabViewShell::IsRefDialogBusy() {
    const TxApplication* pApp = TxApplication::Get();
    return pApp && pApp->IsRefDialogBusy();
}

// The application takes precedence, as in IsRefInputMode. With neither in reference mode the call
// does nothing.
void TxTabViewShell::SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2) {
    if (TxApplication* pApp = TxApplication::Get(); pApp && pApp->IsRefInputMode()) {
        pApp->SetReference(c1, r1, t1, c2, r2, t2, GetDocument(), false);
        return;
    }
    if (pController_ && pController_->IsReferenceMode())
        pController_->SetReference(c1, r1, t1, c2, r2, t2, GetDocument(), false);
}

void TxTabViewShell::ExecutePopup(uint16_t nResId, Window* pWindow, const Point& rPos) {
    if (IsTheViewShell()) PlxApplication::Get()->ExecutePopup(nResId, pWindow, rPos);
}

void TxTabViewShell::ExecuteTabMenu(const Point& rPos) {
    // Kept so that the pop-up shell is current only around the menu and the earlier sub-shell can
    // return afterwards.
    PlxShell* pBefore = pSubShell_;
    SetTabPopShell();
    ExecutePopup(TX_RID_TABLE_TAB_MENU, &pView_->GetTabBar(), rPos);
    // A command that switched the sub-shell itself (a table switch ends a
    // drawing's or a pivot's shell) keeps its choice.
    if (pSubShell_ == pTabPopShell_.get()) SetSubShell(pBefore);
}

// ---- TxInputHost

TxDocument* TxTabViewShell::GetDocument() { return rDocShell_.GetDocument(); }

bool TxTabViewShell::IsFunctionAutoPilotOpen() {
    const TxApplication* pApp = TxApplication::Get();
    return pApp && pApp->GetRefDialog(TXDLG_AUTOPILOT);
}

// Passes the cursor cell's position and text to the controller. Without a document the text stays
// empty.
void TxTabViewShell::CursorChanged() {
    if (!pInput_) return;
    TxViewState& rState = pView_->GetViewState();
    const TxAddress aPos(rState.GetCurX(), rState.GetCurY(), rState.GetTableNo());
    String aText;
    if (TxDocument* pDoc = GetDocument()) {
        // A formula is edited as its text, never as its result.
        if (pDoc->GetCellType(aPos.GetCol(), aPos.GetRow(), aPos.GetTab()) == CELLTYPE_FORMULA)
            pDoc->GetFormula(aPos.GetCol(), aPos.GetRow(), aPos.GetTab(), aText);
        else
            pDoc->GetInputString(aPos.GetCol(), aPos.GetRow(), aPos.GetTab(), aText);
    }
    // A single cell serves as cursor, start and end alike.
    const TxInputState aState(aPos, aPos, aPos, aText);
    pInput_->StateChanged(&aState);
    // The cursor left a cell whose input could not be entered (a click, a
    // command): it goes back, so that the input and the cell the user sees
    // stay one.
    const TxAddress aEdit = pInput_->GetEditPos();
    // While a reference is picked the cursor is meant to wander, so it is left alone, as it is on
    // another table. Otherwise, with an input still open at column 1, row 1 and the cursor clicked
    // to column 3, row 4, the cursor returns to (1, 1). Should SetCursor lead back here, both
    // positions agree and it stops.
    if (pInput_->IsInputStarted() && !pInput_->IsReferenceMode() && !(aEdit == aPos) &&
        aEdit.GetTab() == aPos.GetTab() && aEdit.GetCol() <= TXVIEW_MAXCOL)
        pView_->SetCursor(aEdit.GetCol(), aEdit.GetRow());
}

void TxTabViewShell::ExecuteEnter(bool bMatrix, const TxInputState& rState) {
    // The input goes the way of every command ("InputLineEnter" or
    // "InputLineMatrix" with the input status), so that it records its undo.
    const uint16_t nSlot = bMatrix ? TX_SID_INPUTLINE_MATRIX : TX_SID_INPUTLINE_ENTER;
    PlxItemPool* pPool = GetPool();
    // Declared before aArgs so that it is destroyed after it; the set refers to the pool until its
    // own end.
    std::unique_ptr<PlxItemPool> pOwnPool;
    if (!pPool) pPool = (pOwnPool = std::make_unique<PlxItemPool>(String("TxInput"), 1, 1)).get();
    PlxItemSet aArgs(*pPool, TX_SID_INPUTLINE_STATUS, TX_SID_INPUTLINE_STATUS);
    aArgs.Put(TxInputStatusItem(TX_SID_INPUTLINE_STATUS, rState.aCursor, rState.aStart, rState.aEnd, rState.aText,
                                rState.pObject.get()));
    PlxApplication* pApp = PlxApplication::Get();
    // The dispatcher is used only when it has this shell active; otherwise the same request runs
    // directly through ExecuteCell.
    if (pApp && pApp->GetDispatcher().IsActive(*this)) {
        pApp->GetDispatcher().Execute(nSlot, PLX_CALL_SYNCHRON, &aArgs);
    } else {
        PlxRequest aRequest(nSlot, PLX_CALL_SYNCHRON, &aArgs);
        ExecuteCell(aRequest);
    }
    // A value can change every formula that reads it, anywhere in the document.
    rDocShell_.PostPaintGridAll();
}

void TxTabViewShell::MoveCursorEnter(bool bShift) { pView_->MoveCursorEnter(bShift); }

// Only Tab is handled for the controller; false tells it that the key is still unused.
bool TxTabViewShell::ShellKeyInput(const KeyEvent& rEvt) {
    if (rEvt.GetKeyCode() != KEY_TAB) return false;
    pView_->MoveCursorEnterX(rEvt.GetModifier() & KEY_SHIFT);
    return true;
}

void TxTabViewShell::Broadcast(uint16_t nHint) {
    PlxApplication* pApp = PlxApplication::Get();
    // A shell that listens to the application hears the broadcast through it, so calling Notify as
    // well would deliver the hint twice.
    if (pApp && IsListening(*pApp)) {
        pApp->Broadcast(PlxIdHint(nHint));
        return;
    }
    // Without the application the shell is the only one to hear it.
    Notify(rDocShell_, PlxIdHint(nHint));
}

void TxTabViewShell::NotifyInputStatus(const TxAddress& rPos, const String&) {
    ::NotifyInputStatus(&pInput_->GetEditEngine(), rPos, rDocShell_);
}

void TxTabViewShell::SetTable(uint16_t nTab) { pView_->SetTable(nTab, false); }

// Without an open input there is no text to lay over the cell.
void TxTabViewShell::CellInputChanged() {
    if (pController_ && pController_->IsInputStarted()) ShowCellInput();
}

// Places the controller's edit view over the cursor cell and sizes it to the text. It does nothing
// if that edit view belongs to a pane other than the active one.
void TxTabViewShell::ShowCellInput() {
    EditView* pEdit = pInput_->GetCellView();
    TxGridPane* pPane = pView_->GetActivePane();
    if (!pEdit || !pPane || pEdit->GetWindow() != pPane) return;
    // Inside the cursor's frame, which stays visible around the text; a text
    // longer (with more lines) than the cell widens (heightens) the area up
    // to the pane's edge, and past that the view scrolls to the caret.
    Rectangle r = pPane->GetCursorRect();
    r = Rectangle(r.Left() + 2, r.Top() + 2, r.Right() - 2, r.Bottom() - 2);
    const Size aText = pEdit->GetEditEngine()->GetTextSizeOn(*pPane, false);
    const Size aPane = pPane->GetOutputSizePixel();
    // For a cell area from 102 to 178 in a pane 400 wide, a text 150 wide moves the right edge to
    // 254, while one of 500 stops at 398. The outer max keeps the area from becoming narrower than
    // the cell when the cell itself passes the pane's edge.
    if (aText.width + 2 > r.GetWidth()) r.SetRight(std::max(r.Right(), std::min(r.Left() + aText.width + 2, aPane.width - 2)));
    if (aText.height > r.GetHeight()) r.SetBottom(std::max(r.Bottom(), std::min(r.Top() + aText.height, aPane.height - 2)));
    // Has to be read before SetOutputArea replaces it. An edit view not shown until now has no old
    // area to clear, so r stands in and the areas compare equal.
    const Rectangle aOld = pView_->GetEditView() == pEdit ? pEdit->GetOutputArea() : r;
    pEdit->SetOutputArea(r);
    pEdit->ShowCursor(true);
    pView_->SetEditView(pEdit);
    // A shrunk area gives the cells it left back to the grid.
    if (!(aOld == r)) pPane->InvalidateRect(Rectangle(aOld).Union(r));
    pPane->InvalidateRect(r);
}

// The text may have covered neighbouring cells, so the grid panes are repainted whole and not just
// the cursor cell.
void TxTabViewShell::HideCellInput() {
    if (!pView_->GetEditView()) return;
    pView_->SetEditView(nullptr);
    pView_->InvalidateGridPanes();
}

// ---- hints

void TxTabViewShell::Notify(PlxBroadcaster&, const PlxHint& rHint) {
    // Handles three kinds of hint, each ending in its own block; other kinds are ignored.
    if (rHint.IsA(PlxIdHint::StaticType())) {
        const uint32_t nId = static_cast<const PlxIdHint&>(rHint).GetId();
        // The ids handled here fit in 16 bits; larger ones are skipped.
        if (nId >> 16) return;
        switch (nId) {
        case 20103:
            pView_->RepaintAllPanes();
            break;
        case TXHINT_REFMODE:
            // The hint comes on a change either way, so the view resets only when neither the
            // application nor the controller is picking references.
            if (!IsRefInputMode()) pView_->ResetRefMode();
            break;
        case TXHINT_INPUT_ENDED:
            // Undoes what the input-status branch below set up: the edit shell as sub-shell and
            // the text over the cell.
            RemoveEditShell();
            HideCellInput();
            break;
        default:
            break;
        }
        return;
    }
    if (rHint.IsA(TxPaintHint::StaticType())) {
        const TxPaintHint& r = static_cast<const TxPaintHint&>(rHint);
        const uint16_t nTab = pView_->GetViewState().GetTableNo();
        // The table range includes both ends, so a hint for tables 0 to 255 concerns a window
        // whichever of them it shows.
        if (nTab < r.GetStart().GetTab() || nTab > r.GetEnd().GetTab()) return;
        const uint16_t c1 = r.GetStart().GetCol(), r1 = r.GetStart().GetRow();
        const uint16_t c2 = r.GetEnd().GetCol(), r2 = r.GetEnd().GetRow();
        const uint16_t nParts = r.GetParts();
        // The parts are independent bits: 0x05 repaints the grid area and the row headers. The
        // layout runs first, so the invalidations after it meet the new positions.
        if (nParts & 0x80) pView_->RepeatLayout();
        if (nParts & 0x01) pView_->InvalidateArea(c1, r1, c2, r2, 0);
        if (nParts & 0x20) pView_->InvalidateArea(c1, r1, c2, r2, 2);
        if (nParts & 0x04) pView_->InvalidateRowHeaderRange(r1, r2);
        if (nParts & 0x02) pView_->InvalidateColumnHeaderRange(c1, c2);
        if (nParts & 0x08) pView_->UpdateTableTabs();
        if (nParts & 0x10) pView_->InvertMarkArea(c1, r1, c2, r2);
        // A command or an undo changed the cursor cell under the input line:
        // it shows the new contents, unless the user is typing there.
        const TxViewState& rState = pView_->GetViewState();
        // Both ends of the range count as inside. A hint without the grid bit leaves the input
        // line as it is.
        if ((nParts & 0x01) && !pInput_->IsInputStarted() && rState.GetCurX() >= c1 && rState.GetCurX() <= c2 &&
            rState.GetCurY() >= r1 && rState.GetCurY() <= r2)
            CursorChanged();
        return;
    }
    if (rHint.IsA(TxInputStatusHint::StaticType())) {
        const TxInputStatusHint& r = static_cast<const TxInputStatusHint&>(rHint);
        const TxAddress& a = r.GetCell();
        if (a.GetTab() != pView_->GetViewState().GetTableNo()) return;
        // Only this window's controller has an edit view in these panes.
        if (r.GetEditEngine() != &pInput_->GetEditEngine()) return;
        TxDocument* pDoc = GetDocument();
        // The block is the one cell, given as both corners. Without a document the input is
        // refused like one on a protected cell.
        if (pDoc && pDoc->IsBlockEditable(a.GetTab(), a.GetCol(), a.GetRow(), a.GetCol(), a.GetRow())) {
            ShowCellInput();
            // SetSubShell ignores a shell that is already current. Taking the edit shell off first
            // makes setting it below a real change, so the framework is told again, now with the
            // new edit view.
            RemoveEditShell();
            EditView* pEdit = pInput_->GetCellView();
            // The shell is made once and given the current edit view for each later input.
            if (!pEditShell_)
                pEditShell_ = MakeShell<TxEditShell>(GetPool(), pEdit);
            else
                pEditShell_->SetEditView(pEdit);
            SetSubShell(pEditShell_.get());
        } else if (pView_->GetViewState().IsActive()) {
            // Only an active view reports the refusal; an inactive one stays silent.
            ShowMessage(STR_PROTECTED, GetDialogParent());
        }
    }
}

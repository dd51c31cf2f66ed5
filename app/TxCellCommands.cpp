/*
 * Carries out the cell commands of a table view and reports which of them are enabled. A request
 * enters at ExecuteCell, which handles preview, autopilot, page style and print areas itself, then
 * tries the format commands and last TxExecuteCellCommand, which passes slots it does not know to
 * the clipboard, outline, table and analysis groups. Commands that need a choice ask through small
 * dialog helpers, and a cancelled dialog leaves the document unchanged and the request not marked
 * as done. States take a parallel path through GetStateCell, where a general pass is followed by
 * one for the format slots.
 */
#include "app/TxCellCommands.h"
#include "app/TxAutopilotRefDialog.h"
#include "app/TxPreviewDialog.h"
#include "app/TxPrintCommands.h"
#include "dialogs/TxPageStyleDialog.h"

#include <algorithm>

#include "app/TxAnalysisCommands.h"
#include "app/TxFormatCommands.h"
#include "app/TxClipboardCommands.h"
#include "app/TxDatabaseCommands.h"
#include "app/TxMessageItems.h"
#include "app/TxTabViewShell.h"
#include "app/TxTableCommands.h"
#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxOutputFontDevice.h"
#include "dialogs/TxCharacterMapDialog.h"
#include "dialogs/TxContentsDialog.h"
#include "dialogs/TxFillSeriesDialog.h"
#include "dialogs/TxInsertCellsDialog.h"
#include "dialogs/TxMetricInputDialog.h"
#include "dialogs/TxNoteEditDialog.h"
#include "plxapp/PlxShell.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "rtools/ResourceManager.h"
#include "view/TxGridPane.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"
#include "view/input/TxInputController.h"

namespace {

// Every other result of Execute counts as cancelled in the helpers below.
constexpr int16_t DIALOG_OK = 1;

// ---- the dialogs the commands ask the user with; false: cancelled

bool AskDeleteContents(Window* pParent, uint16_t& rFlags) {
    TxDeleteContentsDialog aDialog(pParent, 0);
    if (aDialog.Execute() != DIALOG_OK) return false;
    // The caller's flags are written only after OK, so a cancelled dialog leaves them as they
    // were.
    rFlags = aDialog.GetContentFlags();
    return true;
}

bool AskCellsMode(Window* pParent, bool bInsert, uint16_t& rMode) {
    uint16_t nMode = TX_CELLS_MODE_NONE;
    if (bInsert) {
        TxInsertCellsDialog aDialog(pParent);
        if (aDialog.Execute() != DIALOG_OK) return false;
        nMode = aDialog.GetInsertMode();
    } else {
        TxDeleteCellsDialog aDialog(pParent);
        if (aDialog.Execute() != DIALOG_OK) return false;
        nMode = aDialog.GetDeleteMode();
    }
    // OK without a choice does nothing.
    if (nMode > INSDEL_COLS) return false;
    rMode = nMode;
    return true;
}

// The defaults are what the dialog shows first: one step of 1.0 at a time, downwards, without an
// end value. The same object then brings the user's choice back.
struct FillSeriesChoice {
    uint16_t nDirection = FILL_DOWN;
    uint16_t nType = 1;
    uint16_t nDateUnit = 0;
    double fStep = 1.0;
    double fMax = TX_FILL_NO_END;
};

bool AskFillSeries(Window* pParent, const TxDocument& rDoc, FillSeriesChoice& r) {
    TxFillSeriesDialog aDialog(pParent, &rDoc, r.nDirection, r.nType, r.nDateUnit, r.fStep, r.fMax);
    if (aDialog.Execute() != DIALOG_OK) return false;
    r.nDirection = aDialog.GetDirection();
    r.nType = aDialog.GetSeriesType();
    r.nDateUnit = aDialog.GetDateUnit();
    r.fStep = aDialog.GetIncrement();
    r.fMax = aDialog.GetEndValue();
    return true;
}

// The size of rows or columns: the title and label resource strings, the
// value the dialog starts with (twips); the field's settings are the same
// for all four commands.
bool AskSize(Window* pParent, uint16_t nSlot, uint16_t& rSize) {
    // These starting values serve the plain row height, which has no case of its own and ends in
    // the default branch.
    uint16_t nTitle = 25101, nLabel = 25100;
    int32_t nStart = 256;  // a new row's height
    switch (nSlot) {
    case TX_SID_OPTIMAL_ROWHEIGHT:
        nTitle = 25103, nLabel = 25102, nStart = 0;
        break;
    case TX_SID_COLUMNWIDTH:
        nTitle = 25105, nLabel = 25104, nStart = 1138;
        break;
    case TX_SID_OPTIMAL_COLUMNWIDTH:
        nTitle = 25107, nLabel = 25106, nStart = 0;
        break;
    default:
        break;
    }
    const ResourceManager aRes(String("tabrix3"));
    TxMetricInputDialog aDialog(pParent, aRes.GetString(nTitle), aRes.GetString(nLabel), nStart, 2, 1, 1000, 0, 1, 100,
                                1);
    if (aDialog.Execute() != DIALOG_OK) return false;
    // Clamping comes before the narrowing to 16 bits: 70000 becomes 65535, where a bare cast would
    // wrap it to 4464, and a negative value becomes 0.
    rSize = uint16_t(std::clamp<int32_t>(aDialog.GetInputValue(), 0, 0xFFFF));
    return true;
}

bool AskNote(Window* pParent, TxNote& rNote) {
    TxNoteEditDialog aDialog(pParent, rNote.GetAuthor(), rNote.GetDate(), rNote.GetText());
    if (aDialog.Execute() != DIALOG_OK) return false;
    // The note is changed only after OK, and then text, date and author are all taken from the
    // dialog together.
    rNote.SetText(aDialog.GetNoteText());
    rNote.SetDate(aDialog.GetDate());
    rNote.SetAuthor(aDialog.GetAuthor());
    return true;
}

// ----

void FocusGrid(TxViewState& rState) {
    // Without a tab view or an active pane the focus stays where it is.
    if (TxTabView* pView = rState.GetTabView())
        if (TxGridPane* pPane = pView->GetActivePane()) pPane->GrabFocus();
}

// An entry of the input line: a rich text as an edit cell, a plain text as
// typed (or as an array formula over the mark).
void EnterInput(PlxRequest& rRequest, TxViewFunc& rView, bool bMatrix) {
    const auto* pItem = rRequest.GetArgOf<TxInputStatusItem>(TX_SID_INPUTLINE_STATUS);
    // A request without the status item enters nothing and is not marked as done.
    if (!pItem) return;
    const TxAddress& p = pItem->GetPos();
    bool bDone = false;
    // Rich text is tested first, so an entry with edit data becomes an edit cell even when the
    // matrix command sent it. The matrix branch passes no position, while the other two write to
    // the cell named in the item.
    if (const EditTextObject* pRich = pItem->GetEditData())
        bDone = rView.EnterEditCell(p.GetCol(), p.GetRow(), p.GetTab(), *pRich);
    else if (bMatrix)
        bDone = rView.EnterMatrixFormula(pItem->GetString());
    else
        bDone = rView.EnterData(p.GetCol(), p.GetRow(), p.GetTab(), pItem->GetString());
    // The grid gets the focus back even when the entry was refused; only the done mark depends on
    // success.
    FocusGrid(rView.GetViewState());
    if (bDone) rRequest.Done();
}

void InsertNote(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent) {
    TxViewState& rState = rView.GetViewState();
    const uint16_t c = rState.GetCurX(), r = rState.GetCurY(), t = rState.GetTableNo();
    TxNote aNote;
    // A new note shows today's date and the user from the start.
    if (!rView.GetDocument().GetNote(c, r, t, aNote)) aNote.SetTextStamped(String(""));
    // Cancelling drops the local note, with its new stamp, before anything reaches the document.
    if (!AskNote(pParent, aNote)) return;
    rView.SetNote(c, r, t, aNote);
    rRequest.Done();
}

// A special character in the font of the mark (or the cursor cell).
void InsertCharacter(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent) {
    const TxCellPattern* pPattern = rView.GetSelectionPattern();
    // Without a pattern for the selection the dialog starts from a default font.
    Font aFont = pPattern ? TxGetPatternFont(*pPattern, nullptr, 100) : Font();
    char c = 0;
    if (!RunCharacterMapDialog(c, aFont, pParent)) return;
    rView.InsertSymbol(aFont, c);
    rRequest.Done();
}

// The commands of the group that are built here.
bool IsBuilt(uint16_t nSlot) {
    // This list decides only whether a slot is offered, not how it runs. A command added to
    // TxExecuteCellCommand must be added here too, or TxGetCellCommandState disables it unless one
    // of its own cases enables it.
    switch (nSlot) {
    case TX_SID_DELETE:
    case TX_SID_SELECTALL:
    case TX_SID_INPUTLINE_ENTER:
    case TX_SID_INPUTLINE_MATRIX:
    case TX_SID_MOVECURSOR_ENTER:
    case TX_SID_DELETECELL:
    case TX_SID_FILL_DOWN:
    case TX_SID_FILL_RIGHT:
    case TX_SID_FILL_UP:
    case TX_SID_FILL_LEFT:
    case TX_SID_FILL_SERIES:
    case TX_SID_INSERT_ROWBREAK:
    case TX_SID_INSERT_COLBREAK:
    case TX_SID_DELETE_ROWBREAK:
    case TX_SID_DELETE_COLBREAK:
    case TX_SID_INSERTCELL:
    case TX_SID_INSERTROW:
    case TX_SID_INSERTCOLUMN:
    case TX_SID_INSERTNOTE:
    case TX_SID_CHARMAP:
    case TX_SID_HIDEROW:
    case TX_SID_SHOWROW:
    case TX_SID_HIDECOLUMN:
    case TX_SID_SHOWCOLUMN:
    case TX_SID_MERGE_ON:
    case TX_SID_MERGE_OFF:
    case TX_SID_SELECTALL_TABLES:
    case TX_SID_ENTERSTRING:
    case TX_SID_ROWHEIGHT:
    case TX_SID_OPTIMAL_ROWHEIGHT:
    case TX_SID_COLUMNWIDTH:
    case TX_SID_OPTIMAL_COLUMNWIDTH:
    // This one is run by ExecuteCell and not by TxExecuteCellCommand, and its entry here is
    // overruled by its own case in the state loop.
    case SID_OPEN_FUNCTION_PILOT:
        return true;
    default:
        // The outline and analysis groups answer for their own slots, so their commands need no
        // entries above.
        return TxIsOutlineCommand(nSlot) || TxIsAnalysisCommand(nSlot);
    }
}

}  // namespace

bool TxExecuteCellCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent) {
    TxViewState& rState = rView.GetViewState();
    TxTabView* pTabView = rState.GetTabView();
    const uint16_t nSlot = rRequest.GetSlot();
    // The result says whether the slot belongs to this function, not whether something happened: a
    // cancelled dialog or a missing argument still answers true. Whether the command ran shows in
    // the request's done mark.
    switch (nSlot) {
    case TX_SID_ENTERSTRING:
        if (const auto* pText = rRequest.GetArgOf<PlxStringItem>(TX_SID_ENTERSTRING)) {
            // The arguments are passed to Done only when the text was accepted, but the focus
            // returns to the grid either way.
            if (rView.EnterData(rState.GetCurX(), rState.GetCurY(), rState.GetTableNo(), pText->GetValue()))
                rRequest.Done(*rRequest.GetArgs());
            FocusGrid(rState);
        }
        return true;
    case TX_SID_INPUTLINE_ENTER:
    case TX_SID_INPUTLINE_MATRIX:
        EnterInput(rRequest, rView, nSlot == TX_SID_INPUTLINE_MATRIX);
        return true;
    case TX_SID_MOVECURSOR_ENTER:
        // Both the direction item and a tab view are needed; if either is missing, the cursor
        // stays and the request is not marked as done.
        if (const auto* pUp = rRequest.GetArgOf<PlxBoolItem>(TX_SID_MOVECURSOR_ENTER); pUp && pTabView) {
            pTabView->MoveCursorEnter(pUp->GetValue());
            rRequest.Done();
        }
        return true;
    case TX_SID_DELETE:
        // Only a request with no arguments at all opens the dialog. One whose arguments lack the
        // flags item ends without asking.
        if (rRequest.GetArgs()) {
            // Flags given: the command runs as they say, or not at all.
            if (const auto* pFlags = rRequest.GetArgOf<PlxUInt16Item>(TX_SID_DELETE)) {
                rView.DeleteContents(pFlags->GetValue(), true);
                rRequest.Done(*rRequest.GetArgs());
            }
        } else if (uint16_t nFlags = 0; AskDeleteContents(pParent, nFlags)) {
            rView.DeleteContents(nFlags, true);
            rRequest.Done();
        }
        return true;
    case TX_SID_INSERTCELL:
        if (uint16_t nMode = 0; AskCellsMode(pParent, true, nMode)) {
            rView.InsertCells(nMode, true);
            rRequest.Done();
        }
        return true;
    case TX_SID_INSERTROW:
        rView.InsertCells(INSDEL_ROWS, true);
        rRequest.Done();
        return true;
    case TX_SID_INSERTCOLUMN:
        rView.InsertCells(INSDEL_COLS, true);
        rRequest.Done();
        return true;
    case TX_SID_DELETECELL: {
        // Whole columns come first, so that a mark of the whole table
        // deletes columns. Other marks need the mode from the user.
        uint16_t nMode = 0;
        if (rState.IsWholeColumnArea())
            nMode = INSDEL_COLS;
        else if (rState.IsWholeRowArea())
            nMode = INSDEL_ROWS;
        else if (!AskCellsMode(pParent, false, nMode))
            return true;
        rView.DeleteCells(nMode, true);
        rRequest.Done();
        return true;
    }
    case TX_SID_FILL_DOWN:
    case TX_SID_FILL_RIGHT:
    case TX_SID_FILL_UP:
    case TX_SID_FILL_LEFT:
        // The distance from TX_SID_FILL_DOWN is the fill direction, 0 for down itself. The four
        // slot ids must therefore keep the order of the direction values; renumbering them would
        // fill the wrong way.
        rView.FillSimple(uint16_t(nSlot - TX_SID_FILL_DOWN), true);
        rRequest.Done();
        return true;
    case TX_SID_FILL_SERIES:
        if (FillSeriesChoice a; AskFillSeries(pParent, rView.GetDocument(), a)) {
            rView.FillSeries(a.nDirection, a.nType, a.nDateUnit, a.fStep, a.fMax, true);
            rRequest.Done();
        }
        return true;
    case TX_SID_INSERTNOTE:
        InsertNote(rRequest, rView, pParent);
        return true;
    case TX_SID_CHARMAP:
        InsertCharacter(rRequest, rView, pParent);
        return true;
    case TX_SID_SELECTALL:
        if (pTabView) pTabView->MarkAllCells(false);
        rRequest.Done();
        return true;
    case TX_SID_SELECTALL_TABLES:
        if (pTabView) pTabView->SelectAllTables();
        rRequest.Done();
        return true;
    case TX_SID_MERGE_ON:
        rView.MergeCells(true);
        rRequest.Done();
        return true;
    case TX_SID_MERGE_OFF:
        rView.RemoveMerge(true);
        rRequest.Done();
        return true;
    case TX_SID_INSERT_ROWBREAK:
    case TX_SID_INSERT_COLBREAK:
        // Row and column breaks share one call: the flag is true for the column slot and false for
        // the row slot.
        rView.InsertPageBreak(nSlot == TX_SID_INSERT_COLBREAK, true);
        rRequest.Done();
        return true;
    case TX_SID_DELETE_ROWBREAK:
    case TX_SID_DELETE_COLBREAK:
        rView.RemovePageBreak(nSlot == TX_SID_DELETE_COLBREAK, true);
        rRequest.Done();
        return true;
    case TX_SID_ROWHEIGHT:
    case TX_SID_OPTIMAL_ROWHEIGHT:
    case TX_SID_COLUMNWIDTH:
    case TX_SID_OPTIMAL_COLUMNWIDTH:
        if (uint16_t nSize = 0; AskSize(pParent, nSlot, nSize)) {
            const bool bColumns = nSlot == TX_SID_COLUMNWIDTH || nSlot == TX_SID_OPTIMAL_COLUMNWIDTH;
            const bool bOptimal = nSlot == TX_SID_OPTIMAL_ROWHEIGHT || nSlot == TX_SID_OPTIMAL_COLUMNWIDTH;
            // Four slots fold into two independent choices, rows or columns and direct or optimal.
            // The optimal column width, for example, gives true with SIZE_OPTIMAL.
            rView.SetMarkedWidthOrHeight(bColumns, bOptimal ? SIZE_OPTIMAL : SIZE_DIRECT, nSize, true, true);
            rRequest.Done();
        }
        return true;
    case TX_SID_HIDEROW:
    case TX_SID_SHOWROW:
    case TX_SID_HIDECOLUMN:
    case TX_SID_SHOWCOLUMN: {
        const bool bColumns = nSlot == TX_SID_HIDECOLUMN || nSlot == TX_SID_SHOWCOLUMN;
        const bool bShow = nSlot == TX_SID_SHOWROW || nSlot == TX_SID_SHOWCOLUMN;
        // Hiding has no mode of its own here: it is a direct size of 0. Showing uses SIZE_SHOW,
        // and its 0 is no size to be set.
        rView.SetMarkedWidthOrHeight(bColumns, bShow ? SIZE_SHOW : SIZE_DIRECT, 0, true, true);
        rRequest.Done();
        return true;
    }
    default:
        // The groups are asked from left to right and the first that answers true ends the search.
        // A slot that none of them takes gives false.
        return TxExecuteClipboardCommand(rRequest, rView, pParent) || TxExecuteOutlineCommand(rRequest, rView, pParent) ||
               TxExecuteTableCommand(rRequest, rView, pParent) || TxExecuteAnalysisCommand(rRequest, rView, pParent);
    }
}

namespace {

// The input status of the cursor cell: the cursor, the mark (or the cursor
// cell) in ascending order, and what the input line shows of the cell. A
// protected table hides what its protection items say.
TxInputStatusItem InputStatus(TxViewFunc& rView) {
    TxViewState& rState = rView.GetViewState();
    TxDocument& rDoc = rView.GetDocument();
    const uint16_t nCol = rState.GetCurX(), nRow = rState.GetCurY(), nTab = rState.GetTableNo();
    uint16_t c1 = nCol, r1 = nRow, t1 = nTab, c2 = nCol, r2 = nRow, t2 = nTab;
    // Without a mark, both corners stay on the cursor cell, so the status names a range of one
    // cell.
    if (rDoc.IsMarked()) rDoc.GetMarkArea(c1, r1, t1, c2, r2, t2);
    // A mark drawn backwards, from column 5 to column 2, is turned into 2 to 5. Columns and rows
    // are sorted separately, since either can run backwards alone.
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    bool bHideFormula = false, bHideCell = false;
    // Protection attributes count only on a protected table; elsewhere both flags stay false,
    // whatever the cell's attribute says.
    if (rDoc.IsTabProtected(nTab))
        if (const auto* p = static_cast<const TxProtectionItem*>(rDoc.GetAttr(nCol, nRow, nTab, ATTR_PROTECTION))) {
            bHideFormula = p->GetHideFormula();
            bHideCell = p->GetHideCell();
        }
    String aText;
    const EditTextObject* pRich = nullptr;
    // A hidden cell skips the whole switch, so the item carries an empty text and no rich text,
    // the same as for a cell with nothing to show.
    if (!bHideCell) {
        switch (rDoc.GetCellType(nCol, nRow, nTab)) {
        case CELLTYPE_FORMULA:
            // A hidden formula leaves the text empty instead of falling back to the cell's
            // displayed result.
            if (!bHideFormula) rDoc.GetFormula(nCol, nRow, nTab, aText);
            break;
        case CELLTYPE_EDIT:
            // The cell type says it is an edit cell.
            if (const TxCell* p = rDoc.GetCell(nCol, nRow, nTab)) pRich = static_cast<const TxEditCell*>(p)->GetData();
            break;
        default:
            rDoc.GetInputString(nCol, nRow, nTab, aText);
            break;
        }
    }
    // Both corners get the cursor's table. The tables that the mark reported are not used, so a
    // mark over several tables is described on the current one.
    return TxInputStatusItem(TX_SID_INPUTLINE_STATUS, TxAddress(nCol, nRow, nTab), TxAddress(c1, r1, nTab),
                             TxAddress(c2, r2, nTab), aText, pRich);
}

}  // namespace

void TxGetCellCommandState(PlxItemSet& rSet, TxViewFunc& rView) {
    TxViewState& rState = rView.GetViewState();
    const TxDocument& rDoc = rView.GetDocument();
    const uint16_t nCol = rState.GetCurX(), nRow = rState.GetCurY(), nTab = rState.GetTableNo();
    PlxWhichIterator aIter(rSet);
    // A which-id of 0 ends the iteration.
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich()) {
        // These slots must be skipped and not judged here: IsBuilt does not list them, so the end
        // of the loop could disable what the later format pass is to fill.
        if (TxIsFormatCellSlot(n)) continue;  // TxGetFormatCellState
        // A true answer means that the table group has already dealt with the slot, so nothing
        // below may change its state.
        if (TxGetTableCommandState(n, rSet, rView)) continue;
        // A slot with an item of the application pool is asked under its
        // which-id ("Solve", "Consolidate").
        const PlxItemPool* pPool = rSet.GetPool();
        // The pool is asked only when the id itself is not listed. If it maps the id to a
        // different slot, that slot's entry in the list counts instead.
        bool bEnabled = IsBuilt(n) || (pPool && pPool->GetSlotId(n) != n && IsBuilt(pPool->GetSlotId(n)));
        // The call sets bClip when the slot is a clipboard command. Both variables are initialised
        // before the condition is tested, so bClip already holds the answer there; for other slots
        // bOn is ignored.
        if (bool bClip = false, bOn = TxIsClipboardCommandEnabled(n, rView, bClip); bClip) bEnabled = bOn;
        switch (n) {
        // The two value slots leave with continue: IsBuilt does not know them, so a break would
        // lead to DisableItem right after their item was put.
        case TX_SID_INPUTLINE_STATUS:
            rSet.Put(InputStatus(rView));
            continue;
        case TX_SID_ZOOMSTATUS:
            rSet.Put(PlxUInt16Item(TX_SID_ZOOMSTATUS, rState.GetZoom()));
            continue;
        case TX_SID_INSERT_ROWBREAK:
            // Row 0 has nothing above it to break from. In other rows the manual flag decides: a
            // row that has it offers only deletion, a row without it only insertion. Columns
            // follow the same rule.
            bEnabled = nRow != 0 && !(rDoc.GetRowFlags(nRow, nTab) & TX_FLAG_MANUALBREAK);
            break;
        case TX_SID_INSERT_COLBREAK:
            bEnabled = nCol != 0 && !(rDoc.GetColFlags(nCol, nTab) & TX_FLAG_MANUALBREAK);
            break;
        case TX_SID_DELETE_ROWBREAK:
            bEnabled = nRow != 0 && (rDoc.GetRowFlags(nRow, nTab) & TX_FLAG_MANUALBREAK);
            break;
        case TX_SID_DELETE_COLBREAK:
            bEnabled = nCol != 0 && (rDoc.GetColFlags(nCol, nTab) & TX_FLAG_MANUALBREAK);
            break;
        case SID_OPEN_FUNCTION_PILOT:
            // This matches TxOpenFunctionAutopilot, which refuses a second autopilot while one is
            // registered.
            bEnabled = !TxGetFunctionAutopilot();
            break;
        case TX_SID_EDIT_HEADER_FOOTER:  // the page style dialog on its header page
        case TX_SID_PRINT_PREVIEW:
            // Both are run by ExecuteCell and are missing from IsBuilt, so they have to be enabled
            // here.
            bEnabled = true;
            break;
        case TX_SID_DEFINE_PRINTAREA:
        case TX_SID_ADD_PRINTAREA:
        case TX_SID_DELETE_PRINTAREA: {
            uint16_t c1, r1, t1, c2, r2, t2;
            TxArea aArea;
            const bool bSimple = rState.GetSimpleArea(c1, r1, t1, c2, r2, t2);
            const bool bHasArea = TxGetPrintArea(rDoc, aArea);
            // Defining needs a simple area, adding needs that and an existing print area to add
            // to, and deleting depends on the existing one alone.
            bEnabled = n == TX_SID_DEFINE_PRINTAREA ? bSimple
                       : n == TX_SID_ADD_PRINTAREA  ? bSimple && bHasArea
                                                    : bHasArea;
            break;
        }
        case TX_SID_MERGE_ON:
            bEnabled = rView.HasMarkedArea();
            break;
        case TX_SID_MERGE_OFF:
            bEnabled = rView.IsCursorMerged();
            break;
        default:
            break;
        }
        // The loop only ever disables. An enabled slot is left without an item, which keeps it
        // available.
        if (!bEnabled) rSet.DisableItem(n);
    }
}

void TxTabViewShell::ExecuteCell(PlxRequest& rRequest) {
    if (rRequest.GetSlot() == TX_SID_PRINT_PREVIEW) {
        TxShowPreview(rDocShell_, GetDialogParent());
        rRequest.Done();
        return;
    }
    if (rRequest.GetSlot() == SID_OPEN_FUNCTION_PILOT) {
        // The request is marked as done only if a new autopilot was really opened, not when one
        // was open before.
        if (TxOpenFunctionAutopilot(*pFunc_, GetDialogParent())) rRequest.Done();
        return;
    }
    if (rRequest.GetSlot() == TX_SID_FORMAT_PAGE || rRequest.GetSlot() == TX_SID_EDIT_HEADER_FOOTER) {
        // Both commands open the same page style dialog and differ only in the page it starts on,
        // 0 for the plain format command.
        const uint16_t nPage = rRequest.GetSlot() == TX_SID_EDIT_HEADER_FOOTER ? TX_PAGEDLG_HEADER : 0;
        if (TxFormatPage(rDocShell_, pFunc_->GetTable(), GetDialogParent(), nPage)) rRequest.Done();
        return;
    }
    // The range test needs the print area slots to be numbered without a gap for other commands,
    // with define first and delete last.
    if (rRequest.GetSlot() >= TX_SID_DEFINE_PRINTAREA && rRequest.GetSlot() <= TX_SID_DELETE_PRINTAREA) {
        uint16_t c1, r1, t1, c2, r2, t2;
        if (!pFunc_->GetViewState().GetSimpleArea(c1, r1, t1, c2, r2, t2)) return;
        // The offset from the define slot becomes the enum value, define giving 0, so
        // TxPrintAreaChange must list its values in the order of the slot ids.
        const auto eChange = TxPrintAreaChange(rRequest.GetSlot() - TX_SID_DEFINE_PRINTAREA);
        if (TxSetPrintArea(rDocShell_, eChange, TxArea(t1, c1, r1, c2, r2))) rRequest.Done();
        return;
    }
    // Format commands get the first chance, and the cell commands see only what those decline.
    if (!TxExecuteFormatCellCommand(rRequest, *this)) TxExecuteCellCommand(rRequest, *pFunc_, GetDialogParent());
}

void TxTabViewShell::GetStateCell(PlxItemSet& rSet) {
    // The general pass skips the format slots and the second call fills them in, so leaving out
    // either call would leave part of the set without a state.
    TxGetCellCommandState(rSet, *pFunc_);
    TxGetFormatCellState(rSet, *this);
}

void TxTabViewShell::FillAuto(uint16_t nDirection, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2,
                              uint16_t nCount) {
    pFunc_->FillAuto(nDirection, c1, r1, c2, r2, nCount, true);
}

// The view functions of search and replace and of goal seek: a search runs
// over the selected tables (or every table) from the cursor, a replace
// records the cells it changes, and goal seek asks before its result goes
// into the variable cell.
#include <cstdio>
#include <memory>
#include <vector>

#include "auxkit/TextSearcher.h"
#include "core/TxCell.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxDocumentIterator.h"
#include "core/TxGlobal.h"
#include "core/TxParams.h"
#include "obgui/Application.h"
#include "obgui/DialogSeam.h"
#include "obitems/SearchItem.h"
#include "view/TxTabView.h"
#include "view/TxUndoSearch.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

// The destructor switches the wait state off, so it ends on every way out of the scope; callers
// close that scope before they open a box.
class WaitCursor {
public:
    WaitCursor() { Application::Wait(true); }
    ~WaitCursor() { Application::Wait(false); }
};

// Every table selected for the time of a search, the former selection back
// afterwards.
class AllTablesSelected {
public:
    // With bAll false nothing is stored, and the destructor then has nothing to restore.
    AllTablesSelected(TxDocument& rDoc, bool bAll) : rDoc_(rDoc) {
        if (!bAll) return;
        for (uint16_t t = 0; t < rDoc.GetTableCount(); ++t) {
            // The index in aWas_ is the table's position, so tables must not be inserted, deleted
            // or moved while the object lives.
            aWas_.push_back(rDoc.IsTableSelected(t));
            rDoc.SetTableSelected(t, true);
        }
    }
    ~AllTablesSelected() {
        for (uint16_t t = 0; t < aWas_.size(); ++t) rDoc_.SetTableSelected(t, aWas_[t]);
    }

private:
    TxDocument& rDoc_;
    std::vector<bool> aWas_;
};

// Makes a document for cells at the same table positions as in rDoc. The test for zero keeps the
// last index from wrapping to 65535.
std::unique_ptr<TxDocument> MakeCellsDocument(const TxDocument& rDoc) {
    const uint16_t nCount = rDoc.GetTableCount();
    return TxMakeUndoDocument(rDoc, 0, nCount ? uint16_t(nCount - 1) : 0, false, false);
}

// The cells of rDoc now at the positions that rCells holds.
std::unique_ptr<TxDocument> CellsNow(TxDocument& rDoc, const TxDocument& rCells) {
    auto pNow = MakeCellsDocument(rDoc);
    TxCellIterator aIter(&rCells, 0, 0, 0, TX_MAXCOL, TX_MAXROW, TX_MAXTAB);
    // The iterator runs over rCells but the cells are read from rDoc. A position that is empty in
    // rDoc stays empty in the result.
    for (TxCell* p = aIter.GetFirst(); p; p = aIter.GetNext())
        if (const TxCell* pNew = rDoc.GetCell(aIter.GetCol(), aIter.GetRow(), aIter.GetTab()))
            pNow->PutCell(aIter.GetCol(), aIter.GetRow(), aIter.GetTab(), CloneCell(pNow.get(), *pNew));
    return pNow;
}

}  // namespace

// The document does the search; this function checks the request, keeps the former cells for undo
// and shows the result. False means refused or nothing found, and the user has been told either
// way.
bool TxViewFunc::SearchAndReplace(const SearchItem& rItem, bool bAllTables, bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    const uint16_t nCommand = rItem.GetCommand();
    const bool bReplace = nCommand == SEARCH_CMD_REPLACE || nCommand == SEARCH_CMD_REPLACE_ALL;
    if (bReplace && rDoc.IsTabProtected(GetTable())) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    // The pattern is compiled once just to test it, so a malformed expression is reported as such
    // and not as text that was not found.
    if (rItem.IsRegExp() &&
        !TextSearcher(TextSearchParams(rItem.GetSearchString(), true, rItem.IsCaseSensitive())).IsValid()) {
        ShowMessage(TXMSG_FILTER_PATTERN);
        return false;
    }
    // From here on the flag also tells whether pBefore exists; a plain find never records.
    bRecordUndo = bRecordUndo && bReplace;
    // These go in as the cursor position and come back as the cell that was found or replaced.
    uint16_t nCol = rState_.GetCurX(), nRow = rState_.GetCurY(), nTab = GetTable();
    String aFound;
    bool bFound = false;
    std::unique_ptr<TxDocument> pBefore;
    RestartMarking();
    {
        WaitCursor aWait;
        // Ends with the block, so the former selection is back before the message box, the undo
        // step and the repaint.
        AllTablesSelected aAll(rDoc, bAllTables);
        if (bRecordUndo) pBefore = MakeCellsDocument(rDoc);
        std::unique_ptr<TxDocument> pCandidates;
        if (bRecordUndo && nCommand == SEARCH_CMD_REPLACE) {
            // A replace changes the cursor cell when it matches, else the
            // cell a find from there meets: both are kept until it is known.
            pCandidates = MakeCellsDocument(rDoc);
            // The trial runs as a plain find on copies of the item and the position: it changes no
            // cell, and the real call below still starts at the cursor.
            SearchItem aFind(rItem);
            aFind.SetCommand(SEARCH_CMD_FIND);
            uint16_t c = nCol, r = nRow, t = nTab;
            String aText;
            if (const TxCell* p = rDoc.GetCell(c, r, t)) pCandidates->PutCell(c, r, t, CloneCell(pCandidates.get(), *p));
            if (rDoc.SearchAndReplace(aFind, c, r, t, aText))
                if (const TxCell* p = rDoc.GetCell(c, r, t))
                    pCandidates->PutCell(c, r, t, CloneCell(pCandidates.get(), *p));
        }
        // Only a replace of all passes pBefore along to be filled with the former cells; for a
        // single replace it is filled below.
        bFound = rDoc.SearchAndReplace(rItem, nCol, nRow, nTab, aFound,
                                       nCommand == SEARCH_CMD_REPLACE_ALL ? pBefore.get() : nullptr);
        // The position now names the replaced cell. Only that candidate is copied, since the other
        // did not change and has no place in the undo step.
        if (bFound && pCandidates) {
            if (const TxCell* p = pCandidates->GetCell(nCol, nRow, nTab))
                pBefore->PutCell(nCol, nRow, nTab, CloneCell(pBefore.get(), *p));
            else
                pBefore->SetString(nCol, nRow, nTab, aFound);  // the former text the search reports
        }
    }
    if (!bFound) {
        BoxRequest aBox;
        aBox.eKind = BOX_INFO;
        aBox.aText = GetStringResource(TXMSG_NOTHING_FOUND);
        GetDialogHandler().RunBox(aBox, nullptr);
        return false;
    }
    if (bRecordUndo) {
        // Has to come before pBefore is moved, because its cells say which positions to read.
        auto pAfter = CellsNow(rDoc, *pBefore);
        RecordUndo(rShell_, new TxUndoReplace(&rShell_, std::move(pBefore), std::move(pAfter), STR_UNDO_REPLACE));
    }
    const bool bAll = nCommand == SEARCH_CMD_FIND_ALL || nCommand == SEARCH_CMD_REPLACE_ALL;
    // After a command on all matches there is no single cell to go to, so the cursor stays.
    if (!bAll) {
        ShowTableOf(nTab, nTab);
        ShowCell(nCol, nRow);
    }
    if (bReplace) {
        rDoc.SetDirty();
        rShell_.PostPaint(0, 0, 0, TX_MAXCOL, TX_MAXROW, TX_MAXTAB, PAINT_GRID, 0);
        BroadcastDocChanged(rShell_);
        rShell_.SetDocumentModified(true);
    } else if (bAll) {
        // The found cells are marked.
        rShell_.PostPaint(0, 0, 0, TX_MAXCOL, TX_MAXROW, TX_MAXTAB, PAINT_GRID, 0);
    }
    return true;
}

// Searches for the value, shows it and writes it only after a yes. The document is not given the
// value before that.
bool TxViewFunc::Solve(const TxSolveParams& rParams) {
    TxDocument& rDoc = GetDocument();
    const TxAddress& f = rParams.aRefFormulaCell;
    const TxAddress& v = rParams.aRefVariableCell;
    // Only the variable cell is going to be written, so the formula cell may be protected. The
    // test comes before the calculation, which would be wasted otherwise.
    if (!rDoc.IsBlockEditable(v.GetTab(), v.GetCol(), v.GetRow(), v.GetCol(), v.GetRow())) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    double fValue = 0.0;
    bool bOk;
    {
        WaitCursor aWait;
        bOk = rDoc.Solver(f.GetCol(), f.GetRow(), f.GetTab(), v.GetCol(), v.GetRow(), v.GetTab(),
                          rParams.aTargetValue.value_or(String()), fValue);
    }
    // Sixteen significant digits with sign, point and exponent take at most 23 characters, as in
    // -1.234567890123456e-308, so the buffer has room to spare.
    char aValue[40];
    std::snprintf(aValue, sizeof aValue, "%.16g", fValue);
    // Both outcomes ask the same question, so a value can also be accepted when no solution was
    // found.
    String aText = GetStringResource(bOk ? TXMSG_SOLVE_FOUND : TXMSG_SOLVE_NOT_FOUND);
    aText.SearchAndReplaceAll(String("%1"), String(aValue));
    BoxRequest aBox;
    aBox.eKind = BOX_QUERY;
    aBox.aTitle = GetStringResource(TXMSG_SOLVE_TITLE);
    aBox.aText = aText;
    aBox.nButtons = WB_YES_NO | WB_DEF_YES;
    if (GetDialogHandler().RunBox(aBox, nullptr) != RET_YES) return false;
    return EnterValue(v.GetCol(), v.GetRow(), v.GetTab(), fValue, true);
}

// Undo is built from two documents with at most one cell each, taken before and after the change.
// An empty cell leaves its document empty, which is how undo can tell that nothing was there.
bool TxViewFunc::EnterValue(uint16_t nCol, uint16_t nRow, uint16_t nTab, double fValue, bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    if (!rDoc.IsBlockEditable(nTab, nCol, nRow, nCol, nRow)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    std::unique_ptr<TxDocument> pBefore;
    if (bRecordUndo) {
        pBefore = MakeCellsDocument(rDoc);
        if (const TxCell* p = rDoc.GetCell(nCol, nRow, nTab)) pBefore->PutCell(nCol, nRow, nTab, CloneCell(pBefore.get(), *p));
    }
    rDoc.SetValue(nCol, nRow, nTab, fValue);
    if (bRecordUndo) {
        // Taken after SetValue, so it holds the cell as the document now has it.
        auto pAfter = MakeCellsDocument(rDoc);
        if (const TxCell* p = rDoc.GetCell(nCol, nRow, nTab)) pAfter->PutCell(nCol, nRow, nTab, CloneCell(pAfter.get(), *p));
        RecordUndo(rShell_, new TxUndoReplace(&rShell_, std::move(pBefore), std::move(pAfter), TXMSG_SOLVE_TITLE));
    }
    rDoc.SetDirty();
    rShell_.PostPaint(nCol, nRow, nTab, nCol, nRow, nTab, PAINT_GRID, 0);
    BroadcastDocChanged(rShell_);
    rShell_.SetDocumentModified(true);
    return true;
}

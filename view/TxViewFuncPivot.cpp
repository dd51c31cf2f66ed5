// Pivot tables and consolidation in the window: a pivot made from the
// layout dialog's parameters (into a new table when asked), rebuilt or
// deleted at the cursor, its filter and field layout changed from its
// buttons in the grid; a consolidation written at its destination. None of
// these records an undo step; each marks the document modified.
#include <algorithm>
#include <memory>

#include "core/TxColumn.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "data/TxConsolidateData.h"
#include "data/TxPivot.h"
#include "view/TxTabView.h"
#include "view/TxTableTabBar.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

// Program strings: the name of a new pivot table's table, and the pivot
// messages.
constexpr uint16_t TXSTR_PIVOT_TABLE_NAME = 81;

// Null comes back when the document has no collection or one of another class, so MakePivot,
// GetPivotAtCursor and ReplacePivotOutput test the result before use.
TxPivotList* PivotList(TxDocument& rDoc) { return dynamic_cast<TxPivotList*>(rDoc.GetPivotCollection()); }

// A layout is empty without row and column fields, without data fields, or with one field and at
// most one data field. One row field with one data field is thus empty (n is 1, nDataCount is 1),
// while one row field with two data fields is not.
bool IsEmptyLayout(const TxPivotParams& r) {
    const uint16_t n = uint16_t(r.nColCount + r.nRowCount);
    return n == 0 || r.nDataCount == 0 || (n == 1 && r.nDataCount <= 1);
}

// GetDestArea fills column, row, column, row and table, whereas IsBlockEditable wants the table
// first; mixing the two orders would compile without complaint, all being uint16_t.
bool OutputEditable(const TxDocument& rDoc, const TxPivot& r) {
    uint16_t c1, r1, c2, r2, t;
    r.GetDestArea(c1, r1, c2, r2, t);
    return rDoc.IsBlockEditable(t, c1, r1, c2, r2);
}

// Clears the cells only: the pivot stays in the list until Free. The area is read from the pivot,
// so this has to run before the pivot is freed.
void DeleteOutputCells(TxDocument& rDoc, const TxPivot& r) {
    uint16_t c1, r1, c2, r2, t;
    r.GetDestArea(c1, r1, c2, r2, t);
    rDoc.DeleteAreaTab(c1, r1, c2, r2, t, IDF_ALL);
}

}  // namespace

// Expects a pivot whose CollectData has succeeded, and turns the outcome of the write into a
// message and a bool. A result with no case of its own is reported as too large.
bool TxViewFunc::WritePivot(TxPivot& rPivot) {
    switch (rPivot.WriteOutput()) {
    case TX_PIVOT_WRITE_OK:
        return true;
    case TX_PIVOT_WRITE_OVERLAP:
        ShowMessage(TXMSG_PIVOT_OVER_SOURCE);
        return false;
    case TX_PIVOT_WRITE_REFUSED:  // the user said no
        return false;
    default:
        ShowMessage(TXMSG_PIVOT_TOO_LARGE);
        return false;
    }
}

// Builds, rebuilds or deletes, depending on what stands at the destination and whether the layout
// is empty. True means that the request was carried out, which includes the deletion of a pivot by
// an empty layout.
bool TxViewFunc::MakePivot(const TxPivotParams& rParams, const TxArea* pSource) {
    TxDocument& rDoc = GetDocument();
    TxPivotList* pList = PivotList(rDoc);
    if (!pList) return false;
    // A copy, since a new table changes the destination held in it.
    TxPivotParams aParams = rParams;
    const bool bEmpty = IsEmptyLayout(aParams);
    TxArea aSource;
    if (pSource) {
        aSource = *pSource;
    } else {
        // Without a source from the caller, a database range supplies it; when there is none, the
        // call ends before anything has changed.
        TxDatabaseRange* pRange = GetDatabaseRange(true);
        if (!pRange) return false;
        pRange->GetArea(aSource.nTab, aSource.nCol1, aSource.nRow1, aSource.nCol2, aSource.nRow2);
    }
    bool bNewTable = false;
    if (aParams.nTab == TX_PIVOT_NEWTABLE) {
        // Tested before the insertion, so that an empty layout leaves no new table behind.
        if (bEmpty) {
            ShowMessage(TXMSG_PIVOT_EMPTY);
            return false;
        }
        // Behind the source table: the name and a number from 1 up.
        String aSourceName;
        rDoc.GetTableName(aSource.nTab, aSourceName);
        // The source keeps its index because the new table goes in behind it: a source at 2 gives
        // a new table at 3, and the tables from 3 on move up by one.
        const uint16_t nNew = uint16_t(aSource.nTab + 1);
        bool bInserted = false;
        // A refused insertion is tried again with the next number, so a source named Data gives
        // endings _Data_1, then _Data_2. The bound ends the loop when no name is accepted.
        for (uint16_t n = 1; n <= TX_MAXTAB + 1 && !bInserted; ++n) {
            String aName = GetStringResource(TXSTR_PIVOT_TABLE_NAME);
            aName += String("_");
            aName += aSourceName;
            aName += String("_");
            aName += String().AppendNumber(uint32_t(n));
            bInserted = rDoc.InsertTable(nNew, aName);
        }
        if (!bInserted) return false;
        // The view state gets its entry for the table before the table is shown, and the recorded
        // undo steps go because table positions have shifted.
        rState_.InsertTable(nNew);
        ForgetUndo(rShell_);
        if (TxTabView* pView = rState_.GetTabView()) {
            pView->SetTable(nNew, true);
            pView->UpdateTableTabs();
        } else {
            rState_.SetTable(nNew);
        }
        aParams.nCol = aParams.nRow = 0;
        aParams.nTab = nNew;
        bNewTable = true;
    }
    if (aParams.nTab >= rDoc.GetTableCount()) return false;
    // A pivot already at the destination is the one to be replaced or deleted; from here on pOld
    // being null means a new pivot.
    auto* pOld = static_cast<TxPivot*>(pList->GetPivotAtCursor(aParams.nCol, aParams.nRow, aParams.nTab));
    if (pOld && !OutputEditable(rDoc, *pOld)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    // An existing pivot with nothing left in its layout is deleted instead of rebuilt.
    if (pOld && bEmpty) {
        DeleteOutputCells(rDoc, *pOld);
        pList->Free(pOld);
        rShell_.PostPaint(0, 0, 0, TX_MAXCOL, TX_MAXROW, TX_MAXTAB, PAINT_GRID, 0);
        rShell_.SetDocumentModified(true);
        return true;
    }
    if (!pOld && bEmpty) {
        ShowMessage(TXMSG_PIVOT_EMPTY);
        return false;
    }
    // The size of the new output is not known before CollectData, so the table as a whole is
    // tested here and not a block of cells.
    if (rDoc.IsTabProtected(aParams.nTab)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    // The unique_ptr owns the pivot until the list takes it over, so an early return destroys it.
    auto pNew = std::make_unique<TxPivot>(&rDoc);
    // A pivot rebuilt over the same source keeps its filter.
    if (pOld) {
        uint16_t c1, r1, c2, r2, t;
        pOld->GetSourceArea(c1, r1, c2, r2, t);
        // The areas have to be equal in every coordinate: a source that grew from rows 0 to 19 to
        // rows 0 to 29 starts without the former filter.
        if (TxArea(t, c1, r1, c2, r2) == aSource) pNew->SetQueryParam(pOld->GetQueryParam());
    }
    pNew->SetHasHeader(true);
    pNew->SetIgnoreEmptyRows(aParams.bIgnoreEmptyRows);
    pNew->SetRepeatItems(aParams.bDetectCat);
    pNew->SetSourceArea(aSource.nCol1, aSource.nRow1, std::min<uint16_t>(aSource.nCol2, TX_MAXCOL),
                        std::min<uint16_t>(aSource.nRow2, TX_MAXROW), aSource.nTab);
    pNew->SetDestination(aParams.nCol, aParams.nRow, aParams.nTab);
    pNew->SetRowFields(aParams.aRowArr, aParams.nRowCount);
    pNew->SetColFields(aParams.aColArr, aParams.nColCount);
    pNew->SetDataFields(aParams.aDataArr, aParams.nDataCount);
    // Runs while the old output is still in place, so a source that cannot be collected leaves the
    // old pivot as it was.
    if (!pNew->CollectData()) {
        ShowMessage(TXMSG_PIVOT_TOO_LARGE);
        return false;
    }
    // The old cells go before the new output is written, since a smaller result would leave part
    // of them standing. pOld must not be used after Free.
    if (pOld) {
        DeleteOutputCells(rDoc, *pOld);
        pList->Free(pOld);
    }
    const bool bWritten = WritePivot(*pNew);
    pNew->ReleaseData();
    // Only a written pivot enters the list, which then owns it; otherwise pNew destroys it on
    // return.
    if (bWritten) pList->Insert(pNew.release());
    if (bNewTable) rShell_.PostPaint(0, 0, 0, TX_MAXCOL, TX_MAXROW, TX_MAXTAB, PAINT_EXTRAS, 0);
    rShell_.PostPaint(0, 0, 0, TX_MAXCOL, TX_MAXROW, TX_MAXTAB, PAINT_GRID, 0);
    BroadcastDocChanged(rShell_);
    rShell_.SetDocumentModified(true);
    if (TxTabView* pView = rState_.GetTabView()) pView->CursorChanged();
    return bWritten;
}

// The pointer is borrowed from the list and dangles once the pivot is freed, which a rebuild by
// MakePivot does too. Null means no list or no pivot at the cursor.
TxPivot* TxViewFunc::GetPivotAtCursor() const {
    TxPivotList* pList = PivotList(GetDocument());
    return pList ? static_cast<TxPivot*>(pList->GetPivotAtCursor(rState_.GetCurX(), rState_.GetCurY(), GetTable()))
                 : nullptr;
}

bool TxViewFunc::DeletePivot() {
    TxPivot* p = GetPivotAtCursor();
    if (!p) {
        ShowMessage(TXMSG_NO_PIVOT);
        return false;
    }
    return DeletePivotOutput(*p);
}

// Free ends the life of rPivot, so a caller must not touch it after true. After false it is
// unchanged, and the message has been shown.
bool TxViewFunc::DeletePivotOutput(TxPivot& rPivot) {
    TxDocument& rDoc = GetDocument();
    if (!OutputEditable(rDoc, rPivot)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    uint16_t c1, r1, c2, r2, t;
    rPivot.GetDestArea(c1, r1, c2, r2, t);
    rDoc.DeleteAreaTab(c1, r1, c2, r2, t, IDF_ALL);
    PivotList(rDoc)->Free(&rPivot);
    // The repaint reaches one cell beyond the output on each side, held to the table's edges:
    // columns 2 to 5 repaint 1 to 6, and a first column of 0 stays 0.
    rShell_.PostPaint(c1 ? c1 - 1 : 0, r1 ? r1 - 1 : 0, t, std::min<uint16_t>(c2 + 1, TX_MAXCOL),
                      std::min<uint16_t>(r2 + 1, TX_MAXROW), t, PAINT_GRID, 0);
    BroadcastDocChanged(rShell_);
    rShell_.SetDocumentModified(true);
    if (TxTabView* pView = rState_.GetTabView()) pView->CursorChanged();
    return true;
}

// Hands the pivot's own layout and source back to MakePivot, which finds the pivot at its
// destination, treats it as the old one and keeps its filter because the source is the same.
bool TxViewFunc::RecalcPivot() {
    TxPivot* p = GetPivotAtCursor();
    if (!p) {
        ShowMessage(TXMSG_NO_PIVOT);
        return false;
    }
    TxPivotParams aParams;
    p->GetParams(aParams);
    uint16_t c1, r1, c2, r2, t;
    p->GetSourceArea(c1, r1, c2, r2, t);
    if (!GetDocument().IsBlockEditable(t, c1, r1, c2, r2)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    const TxArea aSource(t, c1, r1, c2, r2);
    return MakePivot(aParams, &aSource);
}

// Takes over pNew. On true rOld has been freed and pNew is in the list; on false rOld is still in
// the list and stays valid for the caller.
bool TxViewFunc::ReplacePivotOutput(TxPivot& rOld, std::unique_ptr<TxPivot> pNew) {
    TxDocument& rDoc = GetDocument();
    TxPivotList* pList = PivotList(rDoc);
    if (!pList || !OutputEditable(rDoc, rOld)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    // Data is collected and the new area checked before a cell is cleared, so these refusals leave
    // the old output untouched.
    if (!pNew->CollectData()) {
        ShowMessage(TXMSG_PIVOT_TOO_LARGE);
        return false;
    }
    uint16_t c1, r1, c2, r2, t;
    pNew->GetDestArea(c1, r1, c2, r2, t);
    // Another layout or filter can give a larger output, so being allowed to change the old area
    // is not enough.
    if (!rDoc.IsBlockEditable(t, c1, r1, c2, r2)) {
        pNew->ReleaseData();
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    // Kept in variables because the repaint needs the old area after rOld has been freed.
    uint16_t o1, p1, o2, p2, ot;
    rOld.GetDestArea(o1, p1, o2, p2, ot);
    rDoc.DeleteAreaTab(o1, p1, o2, p2, ot, IDF_ALL);
    const bool bWritten = WritePivot(*pNew);
    pNew->ReleaseData();
    if (!bWritten) {
        // The old layout comes back where it was.
        if (rOld.CollectData()) {
            rOld.WriteOutput();
            rOld.ReleaseData();
        }
        rShell_.PostPaint(o1, p1, ot, o2, p2, ot, PAINT_GRID, 0);
        return false;
    }
    pList->Free(&rOld);
    // Read before release(), which leaves pNew null.
    pNew->GetDestArea(c1, r1, c2, r2, t);
    pList->Insert(pNew.release());
    // On one table a single rectangle covers both outputs: old columns 0 to 3 and rows 0 to 10
    // with new columns 0 to 2 and rows 0 to 14 repaint 0 to 3 and 0 to 14. Outputs on different
    // tables are painted separately.
    if (t == ot)
        rShell_.PostPaint(std::min(c1, o1), std::min(r1, p1), t, std::max(c2, o2), std::max(r2, p2), t, PAINT_GRID, 0);
    else {
        rShell_.PostPaint(o1, p1, ot, o2, p2, ot, PAINT_GRID, 0);
        rShell_.PostPaint(c1, r1, t, c2, r2, t, PAINT_GRID, 0);
    }
    BroadcastDocChanged(rShell_);
    rShell_.SetDocumentModified(true);
    if (TxTabView* pView = rState_.GetTabView()) pView->CursorChanged();
    return true;
}

// The filter is set on a clone, so rPivot keeps its own until the replacement succeeds. After true
// rPivot no longer exists.
bool TxViewFunc::SetPivotFilter(TxPivot& rPivot, const TxQueryParams& rFilter) {
    std::unique_ptr<TxPivot> pNew(rPivot.Clone());
    if (!pNew) return false;
    pNew->SetQueryParam(rFilter);
    TxPivotField aRows[TX_PIVOT_MAXFIELD], aCols[TX_PIVOT_MAXFIELD], aData[TX_PIVOT_MAXFIELD];
    uint16_t nRows = 0, nCols = 0, nData = 0;
    rPivot.GetRowFields(aRows, nRows);
    rPivot.GetColFields(aCols, nCols);
    rPivot.GetDataFields(aData, nData);
    pNew->SetRowFields(aRows, nRows);
    pNew->SetColFields(aCols, nCols);
    pNew->SetDataFields(aData, nData);
    return ReplacePivotOutput(rPivot, std::move(pNew));
}

// Takes the field out of one list and, unless it is removed, puts it into the same or the other
// one. nPos counts in the target list as it was before the move. True can mean that rPivot has
// been freed.
bool TxViewFunc::MovePivotField(TxPivot& rPivot, uint16_t nField, bool bFromCols, bool bRemove, bool bToCols,
                                uint16_t nPos) {
    if (bRemove && nField == TX_PIVOT_DATAFIELD) {
        ShowMessage(TXMSG_PIVOT_DATA_STAYS);
        return false;
    }
    // The spare slot lets a field be inserted into a list that is already full; the calls that
    // hand the lists over limit the count to TX_PIVOT_MAXFIELD again.
    TxPivotField aCols[TX_PIVOT_MAXFIELD + 1], aRows[TX_PIVOT_MAXFIELD + 1], aData[TX_PIVOT_MAXFIELD];
    uint16_t nCols = 0, nRows = 0, nData = 0;
    rPivot.GetColFields(aCols, nCols);
    rPivot.GetRowFields(aRows, nRows);
    rPivot.GetDataFields(aData, nData);
    TxPivotField* pFrom = bFromCols ? aCols : aRows;
    uint16_t& nFrom = bFromCols ? nCols : nRows;
    uint16_t i = 0;
    while (i < nFrom && pFrom[i].nCol != nField) ++i;
    if (i == nFrom) return false;
    // A copy, since closing the gap overwrites this slot.
    const TxPivotField aMoved = pFrom[i];
    std::copy(pFrom + i + 1, pFrom + nFrom, pFrom + i);
    --nFrom;
    if (!bRemove) {
        // Within one list the removal shifts the later places down. In A B C D, moving A before D
        // has i 0 and nPos 3; nPos becomes 2 and the result is B C A D.
        if (bFromCols == bToCols && nPos > i) --nPos;
        TxPivotField* pTo = bToCols ? aCols : aRows;
        uint16_t& nTo = bToCols ? nCols : nRows;
        // A position past the end appends the field.
        nPos = std::min(nPos, nTo);
        // Source and target overlap and the fields move up, so they are copied from the last one
        // down.
        std::copy_backward(pTo + nPos, pTo + nTo, pTo + nTo + 1);
        pTo[nPos] = aMoved;
        ++nTo;
    }
    const uint16_t nLeft = uint16_t(nCols + nRows);
    // Too little is left to show, by the same measure as in IsEmptyLayout: one remaining field
    // needs at least two data fields, or the pivot is deleted.
    if (nLeft == 0 || (nLeft == 1 && nData <= 1)) return DeletePivotOutput(rPivot);
    std::unique_ptr<TxPivot> pNew(rPivot.Clone());
    if (!pNew) return false;
    pNew->SetRowFields(aRows, std::min<uint16_t>(nRows, TX_PIVOT_MAXFIELD));
    pNew->SetColFields(aCols, std::min<uint16_t>(nCols, TX_PIVOT_MAXFIELD));
    pNew->SetDataFields(aData, nData);
    return ReplacePivotOutput(rPivot, std::move(pNew));
}

void TxViewFunc::Consolidate(const TxConsolidateParams& rParams) {
    TxDocument& rDoc = GetDocument();
    if (rParams.nTab >= rDoc.GetTableCount()) return;
    // The result goes wherever its size takes it: a protected table takes
    // none.
    if (rDoc.IsTabProtected(rParams.nTab)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return;
    }
    // The destination's table is shown and is the only one selected.
    if (TxTabView* pView = rState_.GetTabView())
        pView->SetTable(rParams.nTab, true);
    else
        rState_.SetTable(rParams.nTab);
    // Clears the selection of the other tables in the same pass, whatever was selected before.
    for (uint16_t t = 0; t < rDoc.GetTableCount(); ++t) rDoc.SetTableSelected(t, t == rParams.nTab);
    Invalidate(SID_FILL_TABLE_STATE);
    const TxConsolidateError e = TxConsolidate(rDoc, rParams);
    // Links insert rows: the undo steps recorded before would put their
    // cells back at rows that have moved.
    if (rParams.bReferenceData) ForgetUndo(rShell_);
    // Only these three results have a message; the dirty mark, the repaint and the broadcast below
    // follow whatever the result was.
    if (e == TX_CONSOLIDATE_TOO_LARGE || e == TX_CONSOLIDATE_TABLE_FULL || e == TX_CONSOLIDATE_NO_MEMORY)
        ShowMessage(TXMSG_CONSOLIDATE_TOO_LARGE);
    rDoc.SetDirty();
    // Links insert rows: the whole table from the destination row down.
    if (rParams.bReferenceData)
        rShell_.PostPaint(0, rParams.nRow, rParams.nTab, TX_MAXCOL, TX_MAXROW, rParams.nTab,
                          PAINT_GRID | PAINT_LEFT | PAINT_TOP, 0);
    else
        rShell_.PostPaint(rParams.nCol, rParams.nRow, rParams.nTab, TX_MAXCOL, TX_MAXROW, rParams.nTab, PAINT_GRID, 0);
    if (TxTabView* pView = rState_.GetTabView()) pView->UpdateOutlineWindows();
    BroadcastDocChanged(rShell_);
    rShell_.SetDocumentModified(true);
}

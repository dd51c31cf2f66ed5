// The view functions of database ranges: which range the user means, sorting
// and filtering it with undo, and its filter buttons.
#include <algorithm>
#include <memory>

#include "core/TxAttrItems.h"
#include "core/TxAttrRuns.h"
#include "core/TxCell.h"
#include "core/TxCollection.h"
#include "core/TxColumn.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxNamedRange.h"
#include "core/TxOutline.h"
#include "core/TxParams.h"
#include "core/TxTable.h"
#include "core/TxTableQuery.h"
#include "numfmt/NumberFormatter.h"
#include "obgui/DialogSeam.h"
#include "obgui/MessageBox.h"
#include "rtools/LocaleSettings.h"
#include "view/TxTabView.h"
#include "view/TxUndo.h"
#include "view/TxUndoDB.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

// Both limits are the last valid index, counted from 0, so loops and block copies run up to and
// including them.
constexpr uint16_t MAXCOL = 255;
constexpr uint16_t MAXROW = 8191;

// Messages of the filter's output faults (entries of the string list).
uint16_t QueryFaultMessage(TxQueryError e) {
    // 0 stands for a fault without a message of its own; Query tests for it and then fails
    // silently.
    switch (e) {
    case TX_QUERY_OVERLAP:
        return 143;
    case TX_QUERY_OUTPUT_FULL:
        return 144;
    case TX_QUERY_NO_DESTINATION:
        return 145;
    default:
        return 0;
    }
}

// Merged cells move with the rows (columns) a sort reorders only when all of
// them have one size; a sort over merges of different sizes would tear them.
bool MergesSortable(const TxDocument& rDoc, uint16_t nTab, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
    // The area is asked once for merges of any kind, so the common case without them skips the
    // walk over each cell.
    if (!rDoc.HasAttrib(c1, r1, nTab, c2, r2, nTab, HASATTR_MERGED)) return true;
    uint16_t nCols = 0, nRows = 0;
    for (uint32_t c = c1; c <= c2; ++c)
        for (uint32_t r = r1; r <= r2; ++r) {
            const auto* p = static_cast<const TxMergeItem*>(rDoc.GetAttr(uint16_t(c), uint16_t(r), nTab, ATTR_MERGE));
            // A cell without the item, or with a merge of at most one column and one row, counts
            // as not merged.
            if (!p || (p->GetColMerge() <= 1 && p->GetRowMerge() <= 1)) continue;
            // nCols stays 0 until the first merged cell is met; its size then becomes the measure
            // for the rest. Two merges of 2 x 1 pass, while a 2 x 1 followed by a 3 x 1 returns
            // false.
            if (nCols == 0) {
                nCols = p->GetColMerge(), nRows = p->GetRowMerge();
                continue;
            }
            if (p->GetColMerge() != nCols || p->GetRowMerge() != nRows) return false;
        }
    return true;
}

// Corners of a mark can come in either order; the code after this relies on the smaller one first.
void Order(uint16_t& a, uint16_t& b) {
    if (a > b) std::swap(a, b);
}

// The result is never null: a document without a list yields an empty one, so the undo actions
// have a state to go back to. The caller owns the copy and must take it before the document's
// ranges are changed.
std::unique_ptr<TxDatabaseRangeList> CopyList(const TxDocument& rDoc) {
    const TxDatabaseRangeList* p = rDoc.GetDBCollection();
    return std::unique_ptr<TxDatabaseRangeList>(p ? p->Clone() : new TxDatabaseRangeList(&rDoc));
}

}  // namespace

// Finds the range at the cursor, and takes it when no block is marked or when the mark covers
// exactly its area. Otherwise the one unnamed range is laid over the mark, or over the data around
// the cursor. The list owns the returned range; null comes back when a new range could not be
// inserted. With bMark the area found is marked as well.
TxDatabaseRange* TxViewFunc::GetDatabaseRange(bool bMark) {
    TxDocument& rDoc = GetDocument();
    const uint16_t nTab = GetTable(), nCol = rState_.GetCurX(), nRow = rState_.GetCurY();
    TxDatabaseRange* pAt = rDoc.GetDBAtCursor(nCol, nRow, nTab);
    uint16_t c1 = nCol, r1 = nRow, t1 = nTab, c2 = nCol, r2 = nRow, t2 = nTab;
    bool bMarked = false;
    if (rDoc.IsMarked()) {
        rDoc.GetMarkArea(c1, r1, t1, c2, r2, t2);
        Order(c1, c2);
        Order(r1, r2);
        // A mark of a single cell counts as no mark, so the range is then searched around the
        // cursor.
        bMarked = c1 != c2 || r1 != r2;
    }
    TxDatabaseRange* pRange = nullptr;
    if (pAt && (!bMarked || pAt->IsArea(nTab, c1, r1, c2, r2))) {
        pRange = pAt;
    } else {
        if (bMarked) {
            // The user's own mark already shows the area, so it need not be set again.
            bMark = false;
        } else {
            // GetMarkArea may have left the corners on a single marked cell away from the cursor,
            // so they are put back before the data area grows from them.
            c1 = c2 = nCol, r1 = r2 = nRow;
            rDoc.GetDataArea(nTab, c1, r1, c2, r2, false);
        }
        const bool bHeader = rDoc.HasColHeader(c1, r1, c2, r2, nTab);
        if (!rDoc.GetDBCollection()) rDoc.SetDBCollection(new TxDatabaseRangeList(&rDoc));
        TxDatabaseRangeList& rList = *rDoc.GetDBCollection();
        const String& rName = GetStringResource(TXMSG_DBRANGE_UNNAMED);
        uint16_t nIndex = 0;
        // The unnamed range is reused rather than added a second time. Its sort, filter and
        // subtotal settings belong to the cells it covered before, so they are emptied along with
        // the move.
        if (rList.SearchName(rName, nIndex)) {
            pRange = rList.GetRange(nIndex);
            uint16_t ot, oc1, or1, oc2, or2;
            pRange->GetArea(ot, oc1, or1, oc2, or2);
            // The buttons sit on the old header row and must go while the old area is still known;
            // after SetArea nothing would lead back to them.
            RemoveAutoFilterButtons(ot, oc1, or1, oc2, or1);
            pRange->SetSortParam(TxSortParams());
            pRange->SetQueryParam(TxQueryParams());
            pRange->SetSubTotalParam(TxSubTotalParams());
            pRange->SetArea(nTab, c1, r1, c2, r2);
            pRange->SetByRows(true);
            pRange->SetHeader(bHeader);
        } else {
            pRange = new TxDatabaseRange(rName, nTab, c1, r1, c2, r2, true, bHeader);
            // After a failed insert pRange points to freed memory, so the method leaves at once.
            if (!rList.Insert(pRange)) return nullptr;  // the list freed it
        }
    }
    if (bMark) {
        uint16_t t, x1, y1, x2, y2;
        pRange->GetArea(t, x1, y1, x2, y2);
        HideCursors();
        SetMarkArea(x1, y1, t, x2, y2, t);
        ShowCursors();
    }
    return pRange;
}

// Sorts a range in place or, when bInplace is off, into a copy elsewhere. The checks come first
// and return false with nothing changed; then come undo data, copying, sorting, and the settings
// kept on the range. The area in rParams must lead to a database range of the current table.
// DoSubTotals also calls this, without undo or painting.
bool TxViewFunc::Sort(const TxSortParams& rParams, bool bRecordUndo, bool bPaint) {
    TxDocument& rDoc = GetDocument();
    const uint16_t nTab = GetTable();
    TxDatabaseRange* pRange = rDoc.GetDBAtArea(rParams.nCol1, rParams.nRow1, rParams.nCol2, rParams.nRow2, nTab);
    if (!pRange) return false;
    const bool bCopy = !rParams.bInplace;
    // aWork describes the block that is really sorted: the range itself, or the output after
    // MoveToDestination. rParams keeps describing the source.
    TxSortParams aWork = rParams;
    uint16_t nWorkTab = nTab;
    if (bCopy) {
        aWork.MoveToDestination();
        nWorkTab = rParams.nDestTab;
        // The destination table is tested before its cells are asked whether they can be edited.
        if (!rDoc.HasTable(nWorkTab)) {
            ShowMessage(QueryFaultMessage(TX_QUERY_NO_DESTINATION));
            return false;
        }
    }
    // The cells that change must be editable: the range's, or the output's
    // when the result goes elsewhere.
    if (!rDoc.IsBlockEditable(nWorkTab, aWork.nCol1, aWork.nRow1, aWork.nCol2, aWork.nRow2)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    if (!MergesSortable(rDoc, nTab, rParams.nCol1, rParams.nRow1, rParams.nCol2, rParams.nRow2)) {
        ShowMessage(TXMSG_SORT_MERGED);
        return false;
    }
    // The rows a filter hid move with their rows, hidden.
    TxQueryParams aQuery;
    pRange->GetQueryParam(aQuery);
    // The filter matters when both it and the sort work in place. A copying sort leaves the source
    // rows where they are, so there are no hidden rows to carry along.
    const bool bFiltered = !bCopy && aQuery.bInplace && aQuery.GetEntryCount() > 0;

    const uint16_t c1 = aWork.nCol1, r1 = aWork.nRow1, c2 = aWork.nCol2, r2 = aWork.nRow2;
    if (bRecordUndo) {
        // The block about to be overwritten is saved before any cell changes. For a filtered range
        // the second copy spans all columns with no content flags, to take the row information, as
        // hidden rows will move too.
        auto pUndoDoc = TxMakeUndoDocument(rDoc, nWorkTab, nWorkTab, bFiltered, bFiltered);
        rDoc.CopyMarksTo(*pUndoDoc);
        rDoc.CopyToDocument(c1, r1, nWorkTab, c2, r2, nWorkTab, IDF_ALL, false, *pUndoDoc);
        if (bFiltered) rDoc.CopyToDocument(0, r1, nWorkTab, MAXCOL, r2, nWorkTab, 0, false, *pUndoDoc);
        // The range list is copied here, before the new sort settings are stored below, so undo
        // brings back the former ones.
        RecordUndo(rShell_, new TxUndoSort(&rShell_, nTab, rParams, bFiltered, std::move(pUndoDoc), CopyList(rDoc)));
    }
    if (bCopy) {
        // The range's cells go to the output first; only the copy is sorted.
        for (uint32_t c = rParams.nCol1; c <= rParams.nCol2 && c - rParams.nCol1 + c1 <= MAXCOL; ++c)
            for (uint32_t r = rParams.nRow1; r <= rParams.nRow2 && r - rParams.nRow1 + r1 <= MAXROW; ++r) {
                // Each cell keeps its offset from the corner: with nCol1 at 2 and c1 at 6, source
                // column 3 lands in column 7. The loop conditions stop at the last column and row,
                // so the narrowing to 16 bits loses nothing.
                const uint16_t x = uint16_t(c - rParams.nCol1 + c1), y = uint16_t(r - rParams.nRow1 + r1);
                TxCell* pCell = rDoc.GetCell(uint16_t(c), uint16_t(r), nTab);
                // The output gets cells of its own; the source keeps the originals.
                rDoc.PutCell(x, y, nWorkTab, pCell ? CloneCell(&rDoc, *pCell) : nullptr);
                if (rParams.bIncludePattern)
                    if (const TxCellPattern* p = rDoc.GetPattern(uint16_t(c), uint16_t(r), nTab))
                        rDoc.SetPattern(x, y, nWorkTab, p, true);
            }
    }
    rDoc.Sort(nWorkTab, aWork, bFiltered);

    TxSortParams aStored;
    pRange->GetSortParam(aStored);
    // When the range already remembers a copying sort, just its destination is brought up to date
    // and the remembered keys stay. In the other cases the new settings replace the old ones
    // completely.
    if (bCopy && !aStored.bInplace) {
        aStored.nDestTab = rParams.nDestTab, aStored.nDestCol = rParams.nDestCol, aStored.nDestRow = rParams.nDestRow;
        pRange->SetSortParam(aStored);
    } else {
        pRange->SetSortParam(rParams);
    }
    pRange->SetHeader(rParams.bHasHeader);

    if (bCopy) {
        // The output becomes a range of its own that knows its sort.
        ShowTableOf(nWorkTab, nWorkTab);
        // GetDatabaseRange works from the current table, the mark and the cursor. All of them must
        // point at the output before it is called, or it would find the source or the area of an
        // old mark.
        RestartMarking();
        rDoc.ResetMark();
        ShowCell(c1, r1);
        if (TxDatabaseRange* pOut = GetDatabaseRange(false)) {
            pOut->SetSortParam(aWork);
            pOut->SetHeader(rParams.bHasHeader);
            pOut->SetByRows(rParams.bByRow);
        }
    }
    rDoc.SetDirty();
    rShell_.SetDocumentModified(true);
    // DoSubTotals passes false here because it paints the whole table and broadcasts once at its
    // own end.
    if (bPaint) {
        // Hidden rows that moved change the row headers as well, hence the left part for a
        // filtered range.
        rShell_.PostPaint(c1, r1, nWorkTab, c2, r2, nWorkTab, bFiltered ? PAINT_GRID | PAINT_LEFT : PAINT_GRID, 0);
        BroadcastDocChanged(rShell_);
    }
    return true;
}

// Filters a range in place by hiding rows, or copies the matching rows to a destination. Undo data
// is gathered before the filter runs but recorded after it succeeds, so a fault leaves no undo
// step. A copied result becomes a range with its own filter settings. FilterByEntry ends here as
// well.
bool TxViewFunc::Query(const TxQueryParams& rParams, bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    const uint16_t nTab = GetTable();
    TxDatabaseRange* pRange = rDoc.GetDBAtArea(rParams.nCol1, rParams.nRow1, rParams.nCol2, rParams.nRow2, nTab);
    const TxTable* pTable = rDoc.GetTable(nTab);
    if (!pRange || !pTable) return false;
    const bool bCopy = !rParams.bInplace;
    TxQueryParams aWork = rParams;
    uint16_t nWorkTab = nTab;
    // Only the output of a copying filter is tested for being editable; filtering in place hides
    // rows and leaves cell contents alone.
    if (bCopy) {
        aWork.MoveToDestination();
        nWorkTab = rParams.nDestTab;
        if (!rDoc.IsBlockEditable(nWorkTab, aWork.nCol1, aWork.nRow1, aWork.nCol2, aWork.nRow2)) {
            ShowMessage(TXMSG_NOT_EDITABLE);
            return false;
        }
    }
    // A criterion that is no valid pattern would match nothing: the user is
    // told before anything changes.
    if (rParams.bRegExp && TxQueryMatcher(*pTable, rParams).HasPatternFault()) {
        ShowMessage(TXMSG_FILTER_PATTERN);
        return false;
    }
    TxSubTotalParams aSub;
    pRange->GetSubTotalParam(aSub);
    // Subtotal rows are kept when the filter has a first condition and the range has an active
    // subtotal group that was not merely a request to remove subtotals.
    const bool bKeepSubTotals = rParams.aEntry[0].bDoQuery && aSub.bGroupActive[0] && !aSub.bRemoveOnly;

    std::unique_ptr<TxDocument> pUndoDoc;
    if (bRecordUndo) {
        // The two ways need different undo data: copying overwrites contents in the output block,
        // while filtering in place changes row information, which is copied over the full width
        // with no content flags.
        if (bCopy) {
            pUndoDoc = TxMakeUndoDocument(rDoc, nWorkTab, nWorkTab, true, true);
            rDoc.CopyToDocument(aWork.nCol1, aWork.nRow1, nWorkTab, aWork.nCol2, aWork.nRow2, nWorkTab, IDF_CONTENTS,
                                false, *pUndoDoc);
        } else {
            pUndoDoc = TxMakeUndoDocument(rDoc, nTab, nTab, false, true);
            rDoc.CopyToDocument(0, rParams.nRow1, nTab, MAXCOL, rParams.nRow2, nTab, 0, false, *pUndoDoc);
        }
    }
    auto pListBefore = bRecordUndo ? CopyList(rDoc) : nullptr;
    // The document works on a copy, since the undo action and the range's stored settings both
    // take the caller's parameters.
    TxQueryParams aRun = rParams;
    TxQueryError eFault = TX_QUERY_OK;
    const uint16_t n = rDoc.Query(nTab, aRun, bKeepSubTotals, &eFault);
    if (eFault != TX_QUERY_OK) {
        if (uint16_t nMsg = QueryFaultMessage(eFault)) ShowMessage(nMsg);
        return false;
    }
    if (bRecordUndo)
        RecordUndo(rShell_, new TxUndoQuery(&rShell_, nTab, rParams, std::move(pUndoDoc), std::move(pListBefore)));

    TxQueryParams aStored;
    pRange->GetQueryParam(aStored);
    if (bCopy && !aStored.bInplace) {
        aStored.nDestTab = rParams.nDestTab, aStored.nDestCol = rParams.nDestCol, aStored.nDestRow = rParams.nDestRow;
        pRange->SetQueryParam(aStored);
    } else {
        pRange->SetQueryParam(rParams);
    }
    pRange->SetHeader(rParams.bHasHeader);

    uint16_t nPaintEnd = aWork.nRow2;
    if (bCopy) {
        // n is the count the filter returned. With a header in row 4 and n = 3 the output ends in
        // row 7; without a header the first match takes row 4 and it ends in row 6. With n = 0 it
        // is row 4 in both cases, never above the start.
        uint16_t nLast = aWork.nRow1 + n;
        if (!rParams.bHasHeader && n > 0) --nLast;
        ShowTableOf(nWorkTab, nWorkTab);
        RestartMarking();
        rDoc.ResetMark();
        ShowCell(aWork.nCol1, aWork.nRow1);
        // An earlier, longer output at the same place would leave old rows below the new ones. If
        // it began at the same cell, had the same last column and ended in row 20 while nLast is
        // 7, rows 8 to 20 are emptied, and nPaintEnd grows so that they are repainted.
        if (TxDatabaseRange* pOld = rDoc.GetDBAtCursor(aWork.nCol1, aWork.nRow1, nWorkTab)) {
            uint16_t t, x1, y1, x2, y2;
            pOld->GetArea(t, x1, y1, x2, y2);
            if (x1 == aWork.nCol1 && y1 == aWork.nRow1 && x2 == aWork.nCol2 && y2 > nLast) {
                rDoc.DeleteAreaTab(x1, nLast + 1, x2, y2, nWorkTab, IDF_CONTENTS);
                nPaintEnd = std::max(nPaintEnd, y2);
            }
        }
        // The mark tells GetDatabaseRange the exact output area. An output of one cell counts as
        // no mark there and the area may grow over neighbouring data, which is why SetArea sets it
        // again.
        rDoc.SetMarkArea(aWork.nCol1, aWork.nRow1, nWorkTab, aWork.nCol2, nLast, nWorkTab);
        if (TxDatabaseRange* pOut = GetDatabaseRange(false)) {
            pOut->SetArea(nWorkTab, aWork.nCol1, aWork.nRow1, aWork.nCol2, nLast);
            // The settings now belong to the output range itself, so its filter is stored as one
            // that works in place.
            aWork.bInplace = true;
            pOut->SetQueryParam(aWork);
            pOut->SetHeader(rParams.bHasHeader);
            pOut->SetByRows(true);
        }
    }
    rDoc.SetDirty();
    // Copying touches the output block alone. Hiding rows in place moves all that lies below them,
    // so the painting then runs to the last row and includes the row headers.
    if (bCopy)
        rShell_.PostPaint(aWork.nCol1, aWork.nRow1, nWorkTab, aWork.nCol2, nPaintEnd, nWorkTab, PAINT_GRID, 0);
    else
        rShell_.PostPaint(0, rParams.nRow1, nTab, MAXCOL, MAXROW, nTab, PAINT_GRID | PAINT_LEFT, 0);
    BroadcastDocChanged(rShell_);
    rShell_.SetDocumentModified(true);
    return true;
}

// Switches the filter buttons of the range at the cursor on or off. A button is the MF_AUTO flag
// on a cell of the header row, so a range without a header gets none unless the user agrees that
// its first row is one. No undo action is recorded.
void TxViewFunc::ToggleAutoFilter() {
    TxDocument& rDoc = GetDocument();
    TxDatabaseRange* pRange = GetDatabaseRange(false);
    if (!pRange) return;
    pRange->SetByRows(true);
    if (!pRange->HasHeader()) {
        QueryBox aBox(nullptr, WB_YES_NO | WB_DEF_YES, GetStringResource(TXMSG_NO_HEADER_QUERY));
        if (aBox.Execute() == RET_YES) pRange->SetHeader(true);
    }
    if (!pRange->HasHeader()) return;
    uint16_t t, c1, r1, c2, r2;
    pRange->GetArea(t, c1, r1, c2, r2);
    // The buttons are removed only when all columns have one. If columns 2 and 4 have a button and
    // 3 does not, the result is false and the whole row gets them.
    bool bAll = true;
    for (uint32_t c = c1; c <= c2 && bAll; ++c) {
        const auto* p = static_cast<const TxMergeFlagItem*>(rDoc.GetAttr(uint16_t(c), r1, t, ATTR_MERGE_FLAG));
        bAll = p && (p->GetFlags() & MF_AUTO);
    }
    if (bAll)
        rDoc.RemoveMergeFlags(c1, r1, c2, r1, t, MF_AUTO);
    else
        rDoc.ApplyMergeFlags(c1, r1, c2, r1, t, MF_AUTO);
    rShell_.PostPaint(c1, r1, t, c2, r1, t, PAINT_GRID, 0);
    rShell_.SetDocumentModified(true);
}

// Only the first row of the area is used, as the buttons sit on the header; the last row is
// accepted but ignored. A table that does not exist is passed over without a message.
void TxViewFunc::RemoveAutoFilterButtons(uint16_t nTab, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t /*r2*/) {
    TxDocument& rDoc = GetDocument();
    if (!rDoc.HasTable(nTab)) return;
    rDoc.RemoveMergeFlags(c1, r1, c2, r1, nTab, MF_AUTO);
    rShell_.PostPaint(c1, r1, nTab, c2, r1, nTab, PAINT_GRID, 0);
    rShell_.SetDocumentModified(true);
}

// Builds the drop-down list of a filter button. The entry for all rows comes first, which is why
// position 0 in FilterByEntry takes the condition away. When the document yields no entries, that
// one is the whole list.
std::vector<String> TxViewFunc::GetFilterListEntries(uint16_t nCol, uint16_t nRow) const {
    TxStrCollection aEntries(TX_FILTER_MAXENTRIES, 64, false);
    if (!GetDocument().GetFilterEntries(nCol, nRow, GetTable(), aEntries)) return {String(TX_FILTER_ALL_TEXT)};
    // Numbers by value first, then the texts in German order; texts that
    // differ only in case are one entry, as the filter does not tell them
    // apart.
    NumberFormatter* pFormatter = GetDocument().GetFormatter();
    const LocaleSettings& rLocale = GetGlobalLocaleSettings();
    std::vector<std::pair<double, String>> aNumbers;
    std::vector<String> aTexts;
    for (uint16_t i = 0; i < aEntries.GetCount(); ++i) {
        const String& r = static_cast<const TxStringData*>(aEntries.At(i))->GetString();
        uint32_t nKey = 0;
        double f = 0.0;
        // Entries arrive as text; one that the formatter can read as a number is sorted by its
        // value, so 9 comes before 10. Without a formatter all of them are treated as texts.
        if (pFormatter && pFormatter->ParseNumber(r, nKey, f))
            aNumbers.emplace_back(f, r);
        else
            aTexts.push_back(r);
    }
    std::stable_sort(aNumbers.begin(), aNumbers.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Only a clear "first" counts as smaller, so texts that compare equal keep their order from
    // the collection, as the sorting algorithm requires.
    std::stable_sort(aTexts.begin(), aTexts.end(), [&](const String& a, const String& b) {
        return rLocale.Compare(a, b, LOCALE_CAPITALS) == LOCALE_COMPARE_FIRST;
    });
    std::vector<String> aList{String(TX_FILTER_ALL_TEXT)};
    for (const auto& r : aNumbers) aList.push_back(r.second);
    // Equal texts are neighbours after sorting, so comparing with the last entry is enough: "Abc",
    // "abc", "Xyz" gives "Abc", "Xyz". The size test lets the first text in without comparing it
    // to a number or to the entry for all rows. Numbers are not merged, even when two spellings
    // have the same value.
    for (const String& r : aTexts)
        if (aList.size() == 1 + aNumbers.size() || rLocale.Compare(aList.back(), r, LOCALE_CAPITALS) != LOCALE_COMPARE_EQUAL)
            aList.push_back(r);
    return aList;
}

// Turns a choice from a filter button into a condition and hands it to Query with undo. Position 0
// removes the column's condition; any other sets it to equality with rText. Conditions on other
// columns stay unless the stored filter has a form the buttons cannot express.
bool TxViewFunc::FilterByEntry(uint16_t nCol, uint16_t nRow, uint16_t nPos, const String& rText) {
    TxDocument& rDoc = GetDocument();
    TxDatabaseRange* pRange = rDoc.GetDBAtCursor(nCol, nRow, GetTable());
    if (!pRange) return false;
    TxQueryParams aParams;
    pRange->GetQueryParam(aParams);
    // The buttons filter in place on conditions joined by AND, one per
    // column; anything else the range kept is replaced.
    const uint16_t nCount = aParams.GetEntryCount();
    bool bReset = !aParams.bInplace;
    // The slot starts behind the last condition, so a column without one is appended. With
    // conditions on columns 3 and 5, a choice in column 5 reuses slot 1 and a choice in column 7
    // takes slot 2.
    uint16_t nSlot = nCount, nOnColumn = 0;
    for (uint16_t i = 0; i < nCount && !bReset; ++i) {
        const TxQueryEntry& e = aParams.aEntry[i];
        if (i > 0 && e.nConnect != TX_QUERY_AND) bReset = true;
        if (e.nField == nCol) {
            if (++nOnColumn > 1) bReset = true;
            nSlot = i;
        }
    }
    // Two conditions on this column, a connection other than AND, or a filter with a separate
    // output end up here. All entries are emptied, so a choice of position 0 then runs Query
    // without conditions.
    if (bReset) {
        for (TxQueryEntry& e : aParams.aEntry) e = TxQueryEntry();
        aParams.bInplace = true;
        nSlot = 0, nOnColumn = 0;
    }
    if (nPos != 0) {
        // Only appending can run out of slots; replacing a condition still works when the table is
        // full. The stored filter has not been touched yet.
        if (nSlot >= TX_MAXQUERY) {
            BoxRequest aBox;
            aBox.eKind = BOX_INFO;
            aBox.aText = String(TX_QUERY_TOO_MANY_TEXT);
            GetDialogHandler().RunBox(aBox, nullptr);
            return false;
        }
        TxQueryEntry& e = aParams.aEntry[nSlot];
        e.bDoQuery = true;
        e.bQueryByString = true;
        e.nField = nCol;
        e.nOp = TX_QUERY_EQUAL;
        e.aStr = rText;
        e.fVal = 0.0;
        // The first condition has nothing before it to be joined to.
        if (nSlot > 0) e.nConnect = TX_QUERY_AND;
    } else if (nOnColumn == 1) {
        aParams.DeleteEntry(nSlot);
    }
    // The stored filter may hold an older area, and Query looks the range up by the area it is
    // given, so the range's present one is filled in.
    uint16_t t;
    pRange->GetArea(t, aParams.nCol1, aParams.nRow1, aParams.nCol2, aParams.nRow2);
    aParams.bHasHeader = pRange->HasHeader();
    return Query(aParams, true);
}

// Removes, renews or inserts subtotal rows. The order matters: save for undo, drop the outline,
// remove old subtotals, sort, insert new ones, then fit the range to its new length. The undo
// action is recorded late because it needs the final last row.
bool TxViewFunc::DoSubTotals(const TxSubTotalParams& rParams, bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    const uint16_t nTab = GetTable();
    TxDatabaseRange* pRange = rDoc.GetDBAtArea(rParams.nCol1, rParams.nRow1, rParams.nCol2, rParams.nRow2, nTab);
    if (!pRange) return false;
    // Rows come and go below the labels: everything from there down must be
    // editable.
    if (!rDoc.IsBlockEditable(nTab, 0, uint16_t(rParams.nRow1 + 1), MAXCOL, MAXROW)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    if (rParams.bReplace && rDoc.HasSubTotals(nTab, rParams)) {
        QueryBox aBox(nullptr, WB_YES_NO | WB_DEF_YES, GetStringResource(TXMSG_SUBTOTALS_DELETE_QUERY));
        if (aBox.Execute() != RET_YES) return false;
    }
    // The document may move the last row in aWork as rows come and go, while rParams keeps the
    // original area for undo.
    TxSubTotalParams aWork = rParams;
    const uint16_t r1 = uint16_t(rParams.nRow1 + 1), r2 = rParams.nRow2;
    std::unique_ptr<TxDocument> pUndoDoc;
    std::unique_ptr<TxOutlineTable> pOutline;
    std::unique_ptr<TxNamedRangeList> pNames;
    std::unique_ptr<TxDatabaseRangeList> pRanges;
    const TxOutlineTable* pOld = rDoc.GetOutlineTable(nTab);
    if (bRecordUndo) {
        pUndoDoc = TxMakeUndoDocument(rDoc, nTab, nTab, true, true);
        // The old outline is copied together with the information of the columns its groups span;
        // a first column beyond the last means there is nothing to copy.
        if (pOld) {
            pOutline = std::make_unique<TxOutlineTable>(*pOld);
            uint16_t c1 = 0, c2 = 0;
            pOld->GetColArray().GetRange(c1, c2);
            if (c1 <= c2) rDoc.CopyToDocument(c1, 0, nTab, c2, MAXROW, nTab, 0, false, *pUndoDoc);
        }
        // With labels alone there are no data rows: for nRow1 = nRow2 = 5, r1 is 6 and r2 is 5,
        // and the copy is skipped.
        if (r1 <= r2) rDoc.CopyToDocument(0, r1, nTab, MAXCOL, r2, nTab, IDF_ALL, false, *pUndoDoc);
        if (rDoc.GetRangeName()) pNames.reset(rDoc.GetRangeName()->Clone());
        pRanges = CopyList(rDoc);
    }
    rDoc.SetOutlineTable(nTab, nullptr);
    // Old subtotal rows must be gone before sorting, or they would be sorted in among the data.
    if (aWork.bReplace) rDoc.RemoveSubTotals(nTab, aWork);
    bool bDone = true;
    if (!aWork.bRemoveOnly) {
        if (aWork.bDoSort) {
            // Sort looks the range up by its area, and removing subtotals may have changed the
            // last row, so the range is fitted first. It runs without undo or painting, as both
            // are covered here.
            pRange->SetArea(nTab, aWork.nCol1, aWork.nRow1, aWork.nCol2, aWork.nRow2);
            TxSortParams aSort;
            aSort.FromSubTotalParams(aWork);
            Sort(aSort, false, false);
        }
        bDone = rDoc.DoSubTotals(nTab, aWork);
    }
    rDoc.SetDirty();
    if (bRecordUndo)
        RecordUndo(rShell_, new TxUndoSubTotals(&rShell_, nTab, rParams, aWork.nRow2, std::move(pUndoDoc),
                                                std::move(pOutline), std::move(pNames), std::move(pRanges)));
    // A failure does not undo what was already changed: the action is recorded either way, so the
    // user can take the partial result back.
    if (!bDone) ShowMessage(TXMSG_SUBTOTALS_FAILED);
    // The top left cell stays put while rows change below it, so it is used to find the range and
    // store its new end.
    if (TxDatabaseRange* p = rDoc.GetDBAtCursor(aWork.nCol1, aWork.nRow1, nTab)) {
        p->SetSubTotalParam(aWork);
        p->SetArea(nTab, aWork.nCol1, aWork.nRow1, aWork.nCol2, aWork.nRow2);
    }
    SetMarkArea(aWork.nCol1, aWork.nRow1, nTab, aWork.nCol2, aWork.nRow2, nTab);
    rShell_.PostPaint(0, 0, nTab, MAXCOL, MAXROW, nTab, PAINT_GRID | PAINT_TOP | PAINT_LEFT, 0);
    if (TxTabView* pView = rState_.GetTabView()) pView->UpdateOutlineWindows();
    BroadcastDocChanged(rShell_);
    rShell_.SetDocumentModified(true);
    return bDone;
}

// Replaces the whole range list in one undoable step. The buttons of removed ranges go first, and
// the old list is copied before it is replaced. The new list is cloned twice, once for the
// document and once for the undo action, so neither depends on the caller's list.
void TxViewFunc::SetDatabaseRanges(const TxDatabaseRangeList& rList, const std::vector<TxArea>& rRemoved) {
    TxDocument& rDoc = GetDocument();
    for (const TxArea& a : rRemoved) RemoveAutoFilterButtons(a.nTab, a.nCol1, a.nRow1, a.nCol2, a.nRow2);
    auto pBefore = CopyList(rDoc);
    rDoc.SetDBCollection(rList.Clone());
    rShell_.SetDocumentModified(true);
    RecordUndo(rShell_, new TxUndoDBRanges(&rShell_, std::move(pBefore),
                                           std::unique_ptr<TxDatabaseRangeList>(rList.Clone())));
}

// The autoformat of the marked area: the program-wide autoformat applied to
// the area in every selected table, with the optimal widths and heights
// when the autoformat asks for them.
#include <memory>

#include "core/TxColumn.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "data/TxAutoFormat.h"
#include "data/TxTableAutoFormat.h"
#include "obgui/Application.h"
#include "view/TxUndoSearch.h"
#include "view/TxViewFunc.h"

// Learns an autoformat from the marked area, or applies a stored one to it. Applying goes in a
// fixed order: everything that can refuse is checked first, then the old state is saved for undo,
// then the tables are formatted, and the optimal sizes come last because they depend on the new
// attributes. CreateAutoFormatData returns null when it cannot learn a format; otherwise the
// caller owns the new object.
TxAutoFormatData* TxViewFunc::CreateAutoFormatData() const {
    TxDocument& rDoc = GetDocument();
    if (!rDoc.IsMarked()) return nullptr;
    uint16_t c1, r1, t1, c2, r2, t2;
    rDoc.GetMarkArea(c1, r1, t1, c2, r2, t2);
    // The corners are inclusive, so a difference of 3 means four columns or rows: A to D passes, A
    // to C does not.
    if (c2 - c1 < 3 || r2 - r1 < 3) return nullptr;
    auto* pData = new TxAutoFormatData;
    TxTableAutoFormat(rDoc, GetTable()).GetAutoFormatData(c1, r1, c2, r2, *pData);
    return pData;
}

bool TxViewFunc::AutoFormat(uint16_t nIndex, bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    if (!IsMarkEditable()) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    rDoc.MarkToSimple();
    TxAutoFormat* pList = GetAutoFormat();
    // A mark that could not be made one rectangle is still no simple mark here, hence the message
    // about several areas.
    if (!rDoc.IsMarked()) {
        ShowMessage(TXMSG_SEVERAL_AREAS);
        return false;
    }
    // Has to stand before GetData(nIndex) below, which is called without a further check.
    if (!pList || nIndex >= pList->GetCount()) return false;
    uint16_t c1, r1, t1, c2, r2, t2;
    rDoc.GetMarkArea(c1, r1, t1, c2, r2, t2);
    const bool bSizes = pList->GetData(nIndex)->GetFlag(TXAF_FLAG_OPTION);
    if (bRecordUndo) {
        auto pUndoDoc = TxMakeUndoDocument(rDoc, t1, t2, bSizes, bSizes);
        rDoc.CopyToDocument(c1, r1, t1, c2, r2, t2, IDF_ATTRIB, false, *pUndoDoc);
        if (bSizes) {
            // Optimal sizes change whole columns and rows, so these are saved beyond the marked
            // cells, with flags 0 as no further contents are wanted.
            rDoc.CopyToDocument(c1, 0, t1, c2, TX_MAXROW, t2, 0, false, *pUndoDoc);
            rDoc.CopyToDocument(0, r1, t1, TX_MAXCOL, r2, t2, 0, false, *pUndoDoc);
        }
        RecordUndo(rShell_, new TxUndoAutoFormat(&rShell_, TxAddress(c1, r1, t1), TxAddress(c2, r2, t2),
                                                 std::move(pUndoDoc), nIndex, bSizes));
    }
    Application::Wait(true);
    for (uint32_t t = t1; t <= t2; ++t)
        if (rDoc.IsTableSelected(uint16_t(t))) TxTableAutoFormat(rDoc, uint16_t(t)).AutoFormat(c1, r1, c2, r2, nIndex);
    Application::Wait(false);
    if (bSizes) {
        SetMarkedWidthOrHeight(true, SIZE_OPTIMAL, 0, false, false);
        SetMarkedWidthOrHeight(false, SIZE_OPTIMAL, 0, false, false);
        rShell_.PostPaint(0, 0, t1, TX_MAXCOL, TX_MAXROW, t1, PAINT_GRID | PAINT_TOP | PAINT_LEFT, 0);
    } else {
        rShell_.PostPaint(c1, r1, t1, c2, r2, t2, PAINT_GRID, 1);
    }
    rShell_.SetDocumentModified(true);
    return true;
}

/*
 * Builds the field's text in two stages. An error code at the cursor ends the work at once with
 * its message, or with an empty text if the code has none; otherwise the numbers in the marked
 * area are added up, formatted and set behind "Summe=".
 */
#include "app/TxStatusField.h"

#include <utility>

#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxDocumentIterator.h"
#include "core/TxErrorCode.h"
#include "core/TxFormulaCell.h"
#include "core/TxGlobal.h"
#include "numfmt/NumberFormatter.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

String TxGetStatusFieldText(TxViewFunc& rView) {
    const TxViewState& rState = rView.GetViewState();
    TxDocument& rDoc = rView.GetDocument();
    const uint16_t nCol = rState.GetCurX(), nRow = rState.GetCurY(), nTab = rState.GetTableNo();
    uint16_t nError = 0;
    rDoc.GetErrCode(nCol, nRow, nTab, nError);
    if (nError) {
        const TxErrorInfo* p = TxFindError(nError);
        return p && p->messageId ? GetStringResource(p->messageId) : String();
    }
    uint16_t c1 = nCol, r1 = nRow, t1 = nTab, c2 = nCol, r2 = nRow, t2 = nTab;
    const bool bMulti = rDoc.IsMultiMarked();
    if (bMulti)
        rDoc.GetMultiMarkArea(c1, r1, t1, c2, r2, t2);
    else if (rDoc.IsMarked())
        rDoc.GetMarkArea(c1, r1, t1, c2, r2, t2);
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    // Only the cells there are are visited, however large the mark.
    double fSum = 0.0;
    TxCellIterator aIter(&rDoc, c1, r1, nTab, c2, r2, nTab);
    for (TxCell* p = aIter.GetFirst(); p; p = aIter.GetNext()) {
        // The area of a multiple mark can hold unmarked cells: with A1 and C3 marked, the area
        // A1:C3 also contains B2, which must not count.
        if (bMulti && !rDoc.IsCellMarked(aIter.GetCol(), aIter.GetRow(), nTab)) continue;
        if (p->GetCellType() == CELLTYPE_VALUE) {
            fSum += static_cast<TxValueCell*>(p)->GetValue();
        } else if (p->GetCellType() == CELLTYPE_FORMULA) {
            auto* f = static_cast<TxFormulaCell*>(p);
            // A formula with an error or without a numeric result adds nothing; away from the
            // cursor its error is not reported either.
            if (f->GetErrCode() == 0 && f->IsValue()) fSum += f->GetValue();
        }
    }
    String aNumber;
    if (NumberFormatter* pFormatter = rDoc.GetFormatter())
        pFormatter->GetOutputString(fSum, rDoc.GetNumberFormat(nCol, nRow, nTab), aNumber);
    else
        aNumber.AppendNumber(uint32_t(fSum));
    String aText("Summe=");
    aText += aNumber;
    return aText;
}

/*
 * Swaps the cells and the database range list of an imported area between their state before and
 * after the import. Undo and Redo both go through Put with their own pair of document and list, so
 * neither contacts the database again. Both documents must exist, while a missing list leaves the
 * current one in place.
 */
#include "view/TxUndoImport.h"

#include "core/TxColumn.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxParams.h"
#include "view/TxViewFunc.h"

TxUndoImport::TxUndoImport(TxDocShellInterface* pShell, uint16_t nTab, uint16_t nCol1, uint16_t nRow1, uint16_t nCol2,
                           uint16_t nRow2, std::unique_ptr<TxDocument> pUndoDoc, std::unique_ptr<TxDocument> pRedoDoc,
                           std::unique_ptr<TxDatabaseRangeList> pBefore, std::unique_ptr<TxDatabaseRangeList> pAfter)
    : TxUndoAction(pShell),
      nTab_(nTab),
      nCol1_(nCol1),
      nRow1_(nRow1),
      nCol2_(nCol2),
      nRow2_(nRow2),
      pUndoDoc_(std::move(pUndoDoc)),
      pRedoDoc_(std::move(pRedoDoc)),
      pBefore_(std::move(pBefore)),
      pAfter_(std::move(pAfter)) {}

TxUndoImport::~TxUndoImport() = default;

// Contents are deleted before the copy, so cells that the other state lacks disappear; formats
// stay as they are.
void TxUndoImport::Put(const TxDocument& rCells, const TxDatabaseRangeList* pList) {
    TxDocument& rDoc = *pShell_->GetDocument();
    rDoc.DeleteAreaTab(nCol1_, nRow1_, nCol2_, nRow2_, nTab_, IDF_CONTENTS);
    rCells.CopyToDocument(nCol1_, nRow1_, nTab_, nCol2_, nRow2_, nTab_, IDF_CONTENTS, false, rDoc);
    // The import is kept with the range (its query shell and connection):
    // only the areas and the stored query go back.
    if (pList) {
        // Each range keeps the query shell and connection it has now: the
        // saved list may name ones that are closed meanwhile.
        TxDatabaseRangeList* pNew = pList->Clone();
        // The current list is read while it still belongs to the document, before SetDBCollection
        // replaces it.
        const TxDatabaseRangeList* pNow = rDoc.GetDBCollection();
        for (uint16_t i = 0; TxDatabaseRange* pRange = pNew->GetRange(i); ++i) {
            TxImportParams aParams;
            pRange->GetImportParam(aParams);
            // Cleared first, so a range whose name is not in the current list ends without a query
            // shell or connection instead of with saved ones.
            aParams.nQueryShellId = 0;
            aParams.pConnection = nullptr;
            uint16_t nIndex = 0;
            if (pNow && pNow->SearchName(pRange->GetName(), nIndex)) {
                TxImportParams aNow;
                pNow->GetRange(nIndex)->GetImportParam(aNow);
                aParams.nQueryShellId = aNow.nQueryShellId;
                aParams.pConnection = aNow.pConnection;
            }
            pRange->SetImportParam(aParams);
        }
        rDoc.SetDBCollection(pNew);
    }
    rDoc.SetDirty();
    pShell_->PostPaint(0, 0, nTab_, 255, 8191, nTab_, PAINT_GRID, 0);
    pShell_->SetDocumentModified(true);
    TxViewFunc::BroadcastDocChanged(*pShell_);
}

void TxUndoImport::Undo() { Put(*pUndoDoc_, pBefore_.get()); }

void TxUndoImport::Redo() { Put(*pRedoDoc_, pAfter_.get()); }

String TxUndoImport::GetComment() const { return GetStringResource(STR_UNDO_IMPORT); }

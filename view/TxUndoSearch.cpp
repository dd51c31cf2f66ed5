#include "view/TxUndoSearch.h"

#include <utility>
#include <vector>

#include "core/TxCell.h"
#include "core/TxColumn.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxDocumentIterator.h"
#include "core/TxGlobal.h"
#include "view/TxViewFunc.h"

TxUndoReplace::TxUndoReplace(TxDocShellInterface* pShell, std::unique_ptr<TxDocument> pBefore,
                             std::unique_ptr<TxDocument> pAfter, uint16_t nComment)
    : TxUndoAction(pShell), pBefore_(std::move(pBefore)), pAfter_(std::move(pAfter)), nComment_(nComment) {}

TxUndoReplace::~TxUndoReplace() = default;

// Every position that either document holds gets rFrom's cell (or none).
void TxUndoReplace::Put(const TxDocument& rFrom, const TxDocument& rOther) {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    std::vector<TxAddress> aCells;
    for (const TxDocument* pDoc : {&rFrom, &rOther}) {
        TxCellIterator aIter(pDoc, 0, 0, 0, TX_MAXCOL, TX_MAXROW, TX_MAXTAB);
        for (TxCell* p = aIter.GetFirst(); p; p = aIter.GetNext())
            aCells.emplace_back(aIter.GetCol(), aIter.GetRow(), aIter.GetTab());
    }
    for (const TxAddress& a : aCells) {
        const uint16_t c = a.GetCol(), r = a.GetRow(), t = a.GetTab();
        rDoc.DeleteAreaTab(c, r, c, r, t, IDF_CONTENTS);
        if (const TxCell* p = rFrom.GetCell(c, r, t)) rDoc.PutCell(c, r, t, CloneCell(&rDoc, *p));
        pShell_->PostPaint(c, r, t, c, r, t, PAINT_GRID, 0);
    }
    if (!aCells.empty()) {
        aView->ShowTableOf(aCells.front().GetTab(), aCells.front().GetTab());
        aView->ShowCell(aCells.front().GetCol(), aCells.front().GetRow());
    }
    rDoc.SetDirty();
    TxViewFunc::BroadcastDocChanged(*pShell_);
    pShell_->SetDocumentModified(true);
}

void TxUndoReplace::Undo() { Put(*pBefore_, *pAfter_); }
void TxUndoReplace::Redo() { Put(*pAfter_, *pBefore_); }
String TxUndoReplace::GetComment() const { return GetStringResource(nComment_); }

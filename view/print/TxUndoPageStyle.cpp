/*
 * Swaps the whole attribute set of a page style, found by name in the document's pool, and lets
 * the page breaks follow. TxChangePageStyle makes the first change and records the full sets from
 * before and after it; Undo and Redo each hand one of them to Apply. Both routes end in
 * UpdateBreaks.
 */
#include "view/print/TxUndoPageStyle.h"

#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxStyleSheet.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ResourceManager.h"
#include "view/TxViewFunc.h"
#include "view/print/TxPagePrinter.h"

namespace {

PlxStyleSheet* FindPageStyle(TxDocument& rDoc, const String& rName) {
    TxStyleSheetPool* pPool = rDoc.GetStyleSheetPool();
    return pPool ? pPool->Find(rName, TX_STYLE_PAGE) : nullptr;
}

// The breaks follow the page style; every grid shows them anew.
void UpdateBreaks(TxDocShellInterface& rShell) {
    TxPagePrinter aPages(*rShell.GetDocument(), nullptr, rShell.GetTitle());
    // The grids are repainted only when UpdatePageBreaks returns true.
    if (aPages.UpdatePageBreaks()) rShell.PostPaint(0, 0, 0, 255, 8191, 255, PAINT_GRID, 0);
}

}  // namespace

TxUndoPageStyle::TxUndoPageStyle(TxDocShellInterface* pShell, const String& rStyle, const PlxItemSet& rBefore,
                                 const PlxItemSet& rAfter, uint16_t nComment)
    : TxUndoAction(pShell), aStyle_(rStyle), pBefore_(std::make_unique<PlxItemSet>(rBefore)),
      pAfter_(std::make_unique<PlxItemSet>(rAfter)), nComment_(nComment) {}

// Defined here because unique_ptr needs the complete PlxItemSet to delete it, and the header only
// declares that class.
TxUndoPageStyle::~TxUndoPageStyle() = default;

void TxUndoPageStyle::Apply(const PlxItemSet& rSet) {
    TxDocument* pDoc = pShell_->GetDocument();
    PlxStyleSheet* pStyle = pDoc ? FindPageStyle(*pDoc, aStyle_) : nullptr;
    if (!pStyle) return;  // the style went (deleted in the catalogue)
    // Put alone would leave behind attributes that only the other state has, so the set is emptied
    // first.
    pStyle->GetItemSet().ClearItem();
    pStyle->GetItemSet().Put(rSet);
    UpdateBreaks(*pShell_);
}

void TxUndoPageStyle::Undo() { Apply(*pBefore_); }
void TxUndoPageStyle::Redo() { Apply(*pAfter_); }

String TxUndoPageStyle::GetComment() const { return ResourceManager(String("tabrix3")).GetString(nComment_); }

bool TxChangePageStyle(TxDocShellInterface& rShell, const PlxItemSet& rChange, uint16_t nComment) {
    TxDocument* pDoc = rShell.GetDocument();
    PlxStyleSheet* pStyle = pDoc ? FindPageStyle(*pDoc, pDoc->GetPageStyle()) : nullptr;
    if (!pStyle) return false;
    PlxItemSet& rSet = pStyle->GetItemSet();
    // rSet refers to the style's live set, so the copy has to come before Put; later there would
    // be nothing to compare with or restore.
    const PlxItemSet aBefore(rSet);
    rSet.Put(rChange);
    if (rSet == aBefore) return true;
    TxViewFunc::RecordUndo(rShell, new TxUndoPageStyle(&rShell, pStyle->GetName(), aBefore, rSet, nComment));
    rShell.SetDocumentModified(true);
    UpdateBreaks(rShell);
    return true;
}

/*
 * Ties one spreadsheet document to the application: slots, file filters, repainting, modified
 * state, undo and the style exchange of the organizer. Changes to the document end in PostPaint,
 * which turns a block of cells into a hint broadcast to the views, and in SetDocumentModified. The
 * latter shares nSavedPos_ and bSavedPosKept_ with the undo manager's handler, so that undoing
 * back to the saved position clears the modified mark. Creation mode 3 leaves out the DDE
 * registration and the repaint after style changes.
 */
#include "app/TxDocShell.h"

#include "app/TxAppOptions.h"
#include "app/TxObjectCommands.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "app/TxDatabaseImport.h"
#include "app/TxDdeServer.h"
#include "app/TxMacroCommands.h"
#include "app/TxShells.h"
#include "app/TxSlotMaps.h"
#include "core/TxGlobal.h"
#include "obgui/MessageBox.h"
#include "obstore/ObStorage.h"
#include "plxapp/PlxApplication.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "plxcore/PlxStyleSheet.h"

const char* const TX_FILTER_CSV = "ObBase - ASCII";
const char* const TX_FILTER_DBF = "ObBase - DBF";

PLX_IMPL_TYPEINFO(TxDocShell, PlxObjectShell)
PLX_IMPL_TYPEINFO(TxPaintHint, PlxHint)
PLX_IMPL_TYPEINFO(TxInputStatusHint, PlxHint)

namespace {

constexpr uint16_t MAX_COL = 255;
constexpr uint16_t MAX_ROW = 8191;

bool SamePrinter(const TxPrinterInfo& a, const TxPrinterInfo& b) {
    return a.bLandscape == b.bLandscape && a.nPaperBin == b.nPaperBin && a.nPaperWidth == b.nPaperWidth &&
           a.nPaperHeight == b.nPaperHeight;
}

}  // namespace

// ---- interface 257 "TxDocShell": one function group for its six slots

uint16_t TxDocShell::GetInterfaceId() { return TXIF_DOCSHELL; }

const PlxInterface* TxDocShell::GetStaticInterface() {
    PlxApplication* p = PlxApplication::Get();
    return p ? p->GetInterfaceById(TXIF_DOCSHELL) : nullptr;
}

const PlxInterface* TxDocShell::GetInterface() const { return GetStaticInterface(); }

void TxDocShell::RegisterInterface(PlxApplication& rApp) {
    const TxSlotFuncs aFuncs[] = {{TxDocShellExec, TxDocShellState}};
    TxRegisterInterface(rApp, TXIF_DOCSHELL, aFuncs, std::size(aFuncs), InitInterface);
}

void TxDocShell::InitInterface(PlxInterface&) {}

TxDocShell::TxDocShell(uint16_t nCreationMode) : nCreationMode_(nCreationMode), aDocument_(TXDOC_NORMAL, 0, this) {
    SetPool(aDocument_.GetPool());
    SetName(String("TxDocShell"));
    if (nCreationMode_ != 3) TxRegisterDdeDocument(*this);
}

TxDocShell::~TxDocShell() {
    // Comes first, so that no DDE request finds a document half torn down. A shell of creation
    // mode 3 was never in the list, and erasing it changes nothing.
    TxUnregisterDdeDocument(*this);
    // The query documents of its database imports close first, then their
    // connections; nothing is sent back into a document that goes.
    TxCloseAllDatabaseImports(*this);
    // The views hear the shell die while the document is still whole.
    BroadcastDying();
    HandsOff();
}

// ---- factory and filters

std::unique_ptr<PlxObjectShell> TxDocShell::CreateForFactory(uint16_t nCreationMode) {
    return std::make_unique<TxDocShell>(nCreationMode);
}

std::unique_ptr<PlxObjectFactory> TxDocShell::CreateFactory() {
    auto pFactory = std::make_unique<PlxObjectFactory>(String("tabrix3"), [] { return CreateForFactory(0); });
    RegisterFilters(*pFactory);
    return pFactory;
}

const PlxObjectFactory* TxDocShell::GetFactory() {
    if (PlxApplication* pApp = PlxApplication::Get()) return pApp->GetFactory(String("tabrix3"));
    return nullptr;
}

void TxDocShell::RegisterFilters(PlxObjectFactory& rFactory) {
    // Only the native format is the kind's own; the foreign ones are
    // converted, and only Lotus and CSV can be written.
    constexpr uint32_t ALIEN_IN = PLX_FILTER_IMPORT | PLX_FILTER_ALIEN;
    constexpr uint32_t ALIEN_INOUT = ALIEN_IN | PLX_FILTER_EXPORT;
    struct Row {
        uint16_t nStringId;  // 0: aName
        const char* pName;
        const char* pPattern;
        uint32_t nFlags;
    };
    // The first two rows share *.txd; only the native one carries the own and default flags. A row
    // with an id takes its name from the resource, a row with 0 from pName, as CSV and DBF do.
    const Row aRows[] = {
        {STR_FILTER_NATIVE, nullptr, "*.txd",
         PLX_FILTER_IMPORT | PLX_FILTER_EXPORT | PLX_FILTER_OWN | PLX_FILTER_DEFAULT},
        {STR_FILTER_OLDTABLE, nullptr, "*.txd", ALIEN_IN},
        {STR_FILTER_LOTUS, nullptr, "*.wk?", ALIEN_INOUT},
        {STR_FILTER_EXCEL, nullptr, "*.xl?", ALIEN_IN},
        {0, TX_FILTER_CSV, "*.csv", ALIEN_INOUT},
        {0, TX_FILTER_DBF, "*.dbf", ALIEN_IN},
    };
    for (const Row& r : aRows) {
        PlxFilter aFilter;
        aFilter.aFilterName = r.nStringId ? GetStringResource(r.nStringId) : String(r.pName);
        aFilter.aUIName = aFilter.aFilterName;
        aFilter.aWildcard = String(r.pPattern);
        aFilter.nFlags = r.nFlags;
        rFactory.RegisterFilter(aFilter);
    }
}

// ---- paint and modification

void TxDocShell::PostPaint(uint16_t nCol1, uint16_t nRow1, uint16_t nTab1, uint16_t nCol2, uint16_t nRow2,
                           uint16_t nTab2, uint16_t nParts, uint16_t nFlags) {
    // Clamped before widening, so neither step leaves the sheet or wraps below 0: columns 1 to 2
    // widen to 0 to 3, while 0 to 255 stay as they are.
    nCol1 = std::min(nCol1, MAX_COL);
    nCol2 = std::min(nCol2, MAX_COL);
    nRow1 = std::min(nRow1, MAX_ROW);
    nRow2 = std::min(nRow2, MAX_ROW);
    if (nFlags & PAINT_FLAG_WIDEN) {
        if (nCol1 > 0) --nCol1;
        if (nRow1 > 0) --nRow1;
        if (nCol2 < MAX_COL) ++nCol2;
        if (nRow2 < MAX_ROW) ++nRow2;
    }
    if (nFlags & PAINT_FLAG_MERGE) aDocument_.ExtendMerge(nCol1, nRow1, nCol2, nRow2, nTab1, false);
    Broadcast(TxPaintHint(nParts, TxAddress(nCol1, nRow1, nTab1), TxAddress(nCol2, nRow2, nTab2)));
    // Charts drawn from the cells painted anew are drawn again too.
    if ((nParts & PAINT_GRID) && TxChartsShowCells(aDocument_, nCol1, nRow1, nTab1, nCol2, nRow2, nTab2))
        PostPaintGridAll();
}

// Tables 0 to 255 stand for the whole document here and in the three methods below.
void TxDocShell::PostPaintGridAll() { PostPaint(0, 0, 0, MAX_COL, MAX_ROW, 255, PAINT_GRID, 0); }
void TxDocShell::PostPaintTopAll() { PostPaint(0, 0, 0, MAX_COL, MAX_ROW, 255, PAINT_TOP, 0); }
void TxDocShell::PostPaintLeftAll() { PostPaint(0, 0, 0, MAX_COL, MAX_ROW, 255, PAINT_LEFT, 0); }
void TxDocShell::PostPaintExtras() { PostPaint(0, 0, 0, MAX_COL, MAX_ROW, 255, PAINT_EXTRAS, 0); }
void TxDocShell::PostPaintCell(uint16_t nCol, uint16_t nRow, uint16_t nTab) {
    PostPaint(nCol, nRow, nTab, nCol, nRow, nTab, PAINT_GRID, PAINT_FLAG_MERGE);
}

void TxDocShell::SetDocumentModified(bool bModified) {
    // The manager is read directly, not through GetUndoManager, which would make one; a new
    // manager takes its saved position from IsModified itself. While IsInAction holds, the saved
    // position is left alone.
    if (PlxUndoManager* pUndo = pUndoManager_.get(); pUndo && !pUndo->IsInAction()) {
        // Saved at position 3, a recorded change moves to 4, and undo back to 3 finds the file's
        // state again. A change made at 3 without an action drops this, and the document stays
        // modified through undo and redo until SetDocumentModified(false) comes.
        if (!bModified) {
            nSavedPos_ = pUndo->GetPosition();
            bSavedPosKept_ = true;
        } else if (pUndo->GetPosition() == nSavedPos_) {
            // Changed without an action: no undo leads back to the file.
            bSavedPosKept_ = false;
        }
    }
    // Read before the change: the bindings are invalidated only when the state really flips, not
    // on each edit.
    bool bWas = IsModified();
    SetModified(bModified);
    if (bWas == bModified) return;
    if (PlxApplication* pApp = PlxApplication::Get()) {
        pApp->GetBindings().Invalidate(PLX_SID_SAVEDOC);
        pApp->GetBindings().Invalidate(TX_SID_STAT_MODIFIED);
    }
}

void BroadcastDocChanged(TxDocShell& rShell) { rShell.Broadcast(PlxIdHint(TX_HINT_DOCCHANGED)); }

void NotifyInputStatus(EditEngine* pEngine, const TxAddress& rCell, TxDocShell& rShell) {
    rShell.Broadcast(TxInputStatusHint(pEngine, rCell));
}

void TxDocShellState(PlxItemSet& rSet, PlxShell& rShell) {
    auto& rDoc = static_cast<TxDocShell&>(rShell);
    PlxWhichIterator aIter(rSet);
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich()) {
        if (n == TX_SID_STAT_MODIFIED)
            rSet.Put(PlxStringItem(n, rDoc.IsModified() ? String("*") : String(" ")));
        else if (n != TX_SID_KOV_QRY_UPDATE && !TxIsMacroCommandEnabled(n))  // the back channel of the database front end
            rSet.DisableItem(n);
    }
}

void TxDocShellExec(PlxRequest& rRequest, PlxShell& rShell) {
    // Every slot but the back channel goes to the macro commands, so a new slot of this interface
    // needs its own branch here and an exception in TxDocShellState, which disables the rest.
    if (rRequest.GetSlot() == TX_SID_KOV_QRY_UPDATE) TxExecuteQueryUpdate(rRequest, static_cast<TxDocShell&>(rShell));
    else TxExecuteMacroCommand(rRequest, static_cast<TxDocShell&>(rShell));
}

// ---- undo, printer, messages

namespace {

// After an undo or redo the document is unmodified exactly at the position
// it was saved (or loaded) in.
class TxDocUndoManager final : public PlxUndoManager {
public:
    // The 20 holds only until GetUndoManager sets the number from the options.
    explicit TxDocUndoManager(std::function<void()> fnMoved) : PlxUndoManager(20), fnMoved_(std::move(fnMoved)) {}

protected:
    void PositionChanged() override { fnMoved_(); }

private:
    std::function<void()> fnMoved_;
};

}  // namespace

PlxUndoManager* TxDocShell::GetUndoManager() {
    if (!pUndoManager_) {
        // The state before the first action is the one saved, if unmodified.
        pUndoManager_ = std::make_unique<TxDocUndoManager>([this] {
            // The handler may capture this because the shell owns the manager. It reads the
            // manager's new position, and once bSavedPosKept_ is false each step reports the
            // document as modified.
            SetDocumentModified(!bSavedPosKept_ || pUndoManager_->GetPosition() != nSavedPos_);
        });
        nSavedPos_ = pUndoManager_->GetPosition();
        // A document already modified has no position that matches the file, so undoing everything
        // leaves it modified.
        bSavedPosKept_ = !IsModified();
        // Extras > Optionen... > Allgemein.
        pUndoManager_->SetMaxUndoActionCount(TxGetGeneralOptions().nUndoSteps);
    }
    return pUndoManager_.get();
}

bool TxDocShell::SetPrinter(const TxPrinterInfo& rPrinter) {
    if (SamePrinter(rPrinter, aPrinter_)) return false;
    aPrinter_ = rPrinter;
    return true;
}

void TxDocShell::ShowError(const String& rText) const {
    PlxApplication* pApp = PlxApplication::Get();
    ErrorBox(pApp ? pApp->GetFrame() : nullptr, WB_OK, rText).Execute();
}

void TxDocShell::ShowInfo(const String& rText) const {
    PlxApplication* pApp = PlxApplication::Get();
    InfoBox(pApp ? pApp->GetFrame() : nullptr, rText).Execute();
}

// ---- the style organizer

namespace {

// 0xFFFF means not found; OrganizerCopy uses the same value for no deleted style and for the
// request to append.
uint16_t PositionOf(const PlxStyleSheetPool& rPool, const PlxStyleSheet* pSheet) {
    for (uint16_t i = 0; i < rPool.Count(); ++i)
        if (rPool.GetSheet(i) == pSheet) return i;
    return 0xFFFF;
}

// Styles of the family whose parent is named rParent get rNewParent.
void Reparent(PlxStyleSheetPool& rPool, uint16_t nFamily, const String& rParent, const String& rNewParent) {
    for (uint16_t i = 0; i < rPool.Count(); ++i) {
        PlxStyleSheet* p = rPool.GetSheet(i);
        // The style named rParent itself is left out, or it could become its own parent.
        if (p && p->GetFamily() == nFamily && p->GetParent() == rParent && !(p->GetName() == rParent))
            p->SetParent(rNewParent);
    }
}

}  // namespace

bool TxDocShell::OrganizerCopy(TxDocShell& rSource, uint16_t nSourceRegion, uint16_t nSourcePos, uint16_t& rTargetPos,
                               uint16_t& rDeletedPos) {
    // Takes only region 0 and only a copy to the end, asked for as 0xFFFF. After a copy rTargetPos
    // is the style's place in the pool, and rDeletedPos the old place of a style replaced, or
    // 0xFFFF.
    rDeletedPos = 0xFFFF;
    if (nSourceRegion != 0 || rTargetPos != 0xFFFF) return false;
    PlxStyleSheetPool* pSourcePool = rSource.GetDocument()->GetStyleSheetPool();
    PlxStyleSheetPool* pPool = aDocument_.GetStyleSheetPool();
    PlxStyleSheet* pSource = pSourcePool ? pSourcePool->GetSheet(nSourcePos) : nullptr;
    if (!pPool || !pSource) return false;
    rTargetPos = pPool->Count();
    const String aName = pSource->GetName();
    const uint16_t nFamily = pSource->GetFamily();
    PlxStyleSheet* pExisting = pPool->Find(aName, nFamily);
    // Source and target are the same pool here; going on could erase the very style that is to be
    // copied.
    if (pExisting == pSource) return true;
    PlxStyleSheet* pTarget = nullptr;
    if (pExisting && (pExisting->GetMask() & 1)) {
        pTarget = pExisting;
        rTargetPos = PositionOf(*pPool, pExisting);
    } else {
        if (pExisting) {
            rDeletedPos = PositionOf(*pPool, pExisting);
            // Erasing moves later styles down by one: with 5 styles and the old one at 2, the end
            // goes from 5 to 4.
            if (rDeletedPos < rTargetPos) --rTargetPos;
            pPool->Erase(pExisting);
        }
        // The pool keeps its styles in the order they were made: the new
        // style comes at the end, which is the target position asked for.
        pTarget = &pPool->Make(aName, nFamily, pSource->GetMask());
        pTarget->GetItemSet().Put(pSource->GetItemSet());
        rTargetPos = PositionOf(*pPool, pTarget);
        // The name stays the same; SetParent runs again on each child now that the new sheet bears
        // it.
        Reparent(*pPool, nFamily, aName, aName);
        // Without a like-named parent in this pool the style keeps what Make gave it; the parent
        // is not copied along.
        if (!pSource->GetParent().IsEmpty() && pPool->Find(pSource->GetParent(), nFamily))
            pTarget->SetParent(pSource->GetParent());
    }
    SetDocumentModified(true);
    if (nCreationMode_ != 3) PostPaintGridAll();
    return true;
}

bool TxDocShell::OrganizerRemove(uint16_t nRegion, uint16_t nPos) {
    PlxStyleSheetPool* pPool = aDocument_.GetStyleSheetPool();
    if (nRegion != 0 || !pPool) return false;
    PlxStyleSheet* pSheet = pPool->GetSheet(nPos);
    // A style with mask bit 1 set is not removed; OrganizerCopy does not erase one either.
    if (!pSheet || (pSheet->GetMask() & 1)) return false;
    const String aName = pSheet->GetName();
    const uint16_t nFamily = pSheet->GetFamily();
    pPool->Erase(pSheet);
    // Children of the removed style are left without a parent; they do not move up to its own
    // parent.
    Reparent(*pPool, nFamily, aName, String());
    SetDocumentModified(true);
    if (nCreationMode_ != 3) PostPaintGridAll();
    return true;
}

/*
 * Keeps a request's own copies of its arguments and result, and gives shells defaults that ignore
 * activation and offer no undo manager.
 */
#include "plxapp/PlxShell.h"

#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxPoolItem.h"

PlxRequest::PlxRequest(uint16_t nSlot, uint16_t nCallMode, const PlxItemSet* pArgs)
    : nSlot_(nSlot), nCallMode_(nCallMode) {
    if (pArgs) pArgs_.reset(pArgs->Clone(true));
}

// Defined here because deleting the sets needs the full PlxItemSet, which the header only
// declares.
PlxRequest::~PlxRequest() = default;

const PlxPoolItem* PlxRequest::GetArg(uint16_t nWhich) const {
    if (!pArgs_) return nullptr;
    return pArgs_->GetItem(nWhich);
}

void PlxRequest::Done() { bDone_ = true; }

void PlxRequest::Done(const PlxItemSet& rArgs) {
    bDone_ = true;
    pDoneArgs_.reset(rArgs.Clone(true));
}

// A second call replaces the earlier result.
void PlxRequest::SetReturnValue(const PlxPoolItem& rItem) { pResult_.reset(rItem.Clone()); }

PLX_IMPL_TYPEINFO_ROOT(PlxShell)

PlxShell::PlxShell() = default;
PlxShell::~PlxShell() = default;
PlxUndoManager* PlxShell::GetUndoManager() { return nullptr; }
void PlxShell::Activate(bool) {}
void PlxShell::Deactivate(bool) {}

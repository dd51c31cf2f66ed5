/*
 * Builds an item pool from default items held as members, a slot table ordered by which-id and a
 * document pool chained behind it. The constructor hands the base the table first, then the
 * defaults, then the second pool. The destructor takes this apart in its own body, because the
 * base class is destroyed only after the members it was given pointers to are gone.
 */
#include "app/TxMessagePool.h"

#include "core/TxDocumentPool.h"

namespace {

// The slot of each which-id 1100..1110.
const PlxItemInfo aItemInfos[] = {
    {0}, {0}, {10047}, {20322}, {20327}, {20328}, {20340}, {20337}, {20106}, {20037}, {5320},
};
// The index is the which-id less 1100: 1103 reads entry 3, slot 20322. The check sees only the
// count, so a new which-id must also get its entry at the right place.
static_assert(std::size(aItemInfos) == MSGPOOL_END - MSGPOOL_START + 1);

}  // namespace

TxMessagePool::TxMessagePool()
    : PlxItemPool(String("TxMessagePool"), MSGPOOL_START, MSGPOOL_END, aItemInfos), aStringItem_(MSGPOOL_STRING),
      aCursorPosItem_(MSGPOOL_CURSORPOS, 0, 0, 0), aSearchItem_(MSGPOOL_SEARCH),
      aSortItem_(MSGPOOL_SORT, nullptr, nullptr), aQueryItem_(MSGPOOL_QUERY, nullptr, nullptr),
      aSubTotalItem_(MSGPOOL_SUBTOTAL, nullptr, nullptr), aConsolidateItem_(MSGPOOL_CONSOLIDATE, nullptr),
      aPivotItem_(MSGPOOL_PIVOT, nullptr), aSolveItem_(MSGPOOL_SOLVE, nullptr), aUserListItem_(MSGPOOL_USERLIST),
      aPrintWarnItem_(MSGPOOL_PRINTWARN, false) {
    // Same order as the which-ids, as in the slot table; two entries swapped would still compile.
    PlxPoolItem* aDefaults[] = {&aStringItem_, &aCursorPosItem_, &aSearchItem_,      &aSortItem_,
                                &aQueryItem_,  &aSubTotalItem_,  &aConsolidateItem_, &aPivotItem_,
                                &aSolveItem_,  &aUserListItem_,  &aPrintWarnItem_};
    static_assert(std::size(aDefaults) == MSGPOOL_END - MSGPOOL_START + 1);
    SetDefaults(aDefaults);
    pDocPool_ = std::make_unique<TxDocumentPool>();
    SetSecondaryPool(pDocPool_.get());
}

TxMessagePool::~TxMessagePool() {
    // The pooled items go first, then the defaults are let go, then the
    // secondary pool; the default items themselves die with the members.
    Delete();
    for (PlxPoolItem* p : {static_cast<PlxPoolItem*>(&aStringItem_), static_cast<PlxPoolItem*>(&aCursorPosItem_),
                           static_cast<PlxPoolItem*>(&aSearchItem_), static_cast<PlxPoolItem*>(&aSortItem_),
                           static_cast<PlxPoolItem*>(&aQueryItem_), static_cast<PlxPoolItem*>(&aSubTotalItem_),
                           static_cast<PlxPoolItem*>(&aConsolidateItem_), static_cast<PlxPoolItem*>(&aPivotItem_),
                           static_cast<PlxPoolItem*>(&aSolveItem_), static_cast<PlxPoolItem*>(&aUserListItem_),
                           static_cast<PlxPoolItem*>(&aPrintWarnItem_)})
        p->SetRefCount(0);
    ReleaseDefaults();
    // Detached before the reset, so that the base is not left with a pointer to a deleted pool.
    SetSecondaryPool(nullptr);
    pDocPool_.reset();
}

/*
 * Finds which shell serves a slot, runs the slot or asks its state, and passes states on to bound
 * clients. Execute and QueryState both go through GetShellAndSlot and FunctionSlot, and clone what
 * they answer because the request or item set is local. PlxBindings collects dirty slots, and its
 * Update asks the dispatcher about them. Shells and clients are held as raw pointers, so they must
 * be taken out before they are destroyed.
 */
#include "plxapp/PlxDispatcher.h"

#include <algorithm>

#include "obgui/Application.h"
#include "plxapp/PlxProgress.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxPoolItem.h"

// The type is tested before the cast, which is valid only for a bool item; no item, or one of
// another type, counts as unchecked.
bool PlxStateAnswer::IsChecked() const {
    return pItem && pItem->IsA(PlxBoolItem::StaticType()) && static_cast<const PlxBoolItem&>(*pItem).GetValue();
}

PlxDispatcher::PlxDispatcher() = default;
PlxDispatcher::~PlxDispatcher() = default;

void PlxDispatcher::Push(PlxShell& rShell) {
    if (!IsActive(rShell)) aShells_.push_back(&rShell);
}

void PlxDispatcher::Pop(PlxShell& rShell) {
    auto it = std::find(aShells_.begin(), aShells_.end(), &rShell);
    // Erases from the shell to the end: with A, B, C stacked, popping B leaves A.
    if (it != aShells_.end()) aShells_.erase(it, aShells_.end());
}

void PlxDispatcher::Remove(PlxShell& rShell) { std::erase(aShells_, &rShell); }

void PlxDispatcher::PushAbove(PlxShell& rShell, const PlxShell& rBelow) {
    if (IsActive(rShell)) return;
    auto it = std::find(aShells_.begin(), aShells_.end(), &rBelow);
    aShells_.insert(it == aShells_.end() ? it : it + 1, &rShell);
}

PlxShell* PlxDispatcher::GetShell(uint16_t nIdx) const {
    // The vector is bottom first, so the index is mirrored: with three shells, 0 reads element 2,
    // and 3 gives null.
    return nIdx < aShells_.size() ? aShells_[aShells_.size() - 1 - nIdx] : nullptr;
}

bool PlxDispatcher::IsActive(const PlxShell& rShell) const {
    return std::find(aShells_.begin(), aShells_.end(), &rShell) != aShells_.end();
}

bool PlxDispatcher::GetShellAndSlot(uint16_t nSlot, PlxShell*& rpShell, const PlxSlot*& rpSlot) const {
    for (auto it = aShells_.rbegin(); it != aShells_.rend(); ++it) {
        const PlxInterface* pInterface = (*it)->GetInterface();
        if (!pInterface) continue;
        if (const PlxSlot* pSlot = pInterface->GetSlot(nSlot)) {
            rpShell = *it;
            rpSlot = pSlot;
            return true;
        }
    }
    return false;
}

namespace {

// The record that carries the functions: an enumeration member is served by
// its enumerated slot.
const PlxSlot* FunctionSlot(const PlxShell& rShell, const PlxSlot* pSlot) {
    if (!pSlot->IsEnumMember()) return pSlot;
    const PlxInterface* p = rShell.GetInterface();
    // The master is looked up from the same shell's interface. When it is not found there,
    // QueryState still answers enabled but Execute runs nothing.
    return p ? p->GetSlot(pSlot->nMasterSlotId) : nullptr;
}

}  // namespace

PlxStateAnswer PlxDispatcher::QueryState(uint16_t nSlot) const {
    PlxStateAnswer a;
    PlxShell* pShell = nullptr;
    const PlxSlot* pSlot = nullptr;
    if (!GetShellAndSlot(nSlot, pShell, pSlot)) return a;
    a.eState = PLX_STATE_ENABLED;
    const PlxSlot* pFunc = FunctionSlot(*pShell, pSlot);
    PlxItemPool* pPool = pShell->GetPool();
    if (!pFunc || !pFunc->fnState || !pPool) return a;
    const uint16_t nWhich = pPool->GetWhich(nSlot);
    // Pairs of first and last id in ascending order, ended by 0: slot 5000 with which-id 100 gives
    // 100, 100, 5000, 5000, 0.
    const uint16_t aRanges[] = {std::min(nSlot, nWhich), std::min(nSlot, nWhich), std::max(nSlot, nWhich),
                                std::max(nSlot, nWhich), 0};
    PlxItemSet aSet(*pPool, aRanges);
    pShell->CallState(pFunc->fnState, aSet);
    const PlxPoolItem* pItem = nullptr;
    PlxItemState eState = aSet.GetItemState(nSlot, false, &pItem);
    // The state function may have answered under either id; the which-id is read only when the
    // slot id holds neither an item nor a disable.
    if (eState != PLX_ITEM_SET && eState != PLX_ITEM_DISABLED && nWhich != nSlot)
        eState = aSet.GetItemState(nWhich, false, &pItem);
    if (eState == PLX_ITEM_DISABLED)
        a.eState = PLX_STATE_DISABLED;
    else if (eState == PLX_ITEM_SET && pItem)
        a.pItem.reset(pItem->Clone());
    return a;
}

PlxExecuteAnswer PlxDispatcher::Execute(uint16_t nSlot, uint16_t nCallMode, const PlxItemSet* pArgs) {
    PlxExecuteAnswer a;
    // Stands before the queueing, so an asynchronous request made during a progress is refused,
    // not queued.
    if (PlxProgress::IsRunning()) return a;
    if (nCallMode & PLX_CALL_ASYNCHRON) {
        // The asynchronous bit is cleared so that FlushQueue runs the request instead of queueing
        // it again; the arguments are cloned because the caller's set may be gone by then.
        aQueue_.push_back({nSlot, uint16_t(nCallMode & ~uint16_t(PLX_CALL_ASYNCHRON)),
                           std::unique_ptr<PlxItemSet>(pArgs ? pArgs->Clone(true) : nullptr)});
        // One posted event serves the whole queue. Before the application is initialized nothing
        // is posted, and the request waits for a FlushQueue.
        if (!bFlushPosted_ && Application::IsInitialized()) {
            bFlushPosted_ = true;
            Application::PostUserEvent([this, pAlive = std::weak_ptr<bool>(pAlive_)] {
                // The shared pointer ends with the dispatcher, so an event that arrives later
                // stops here before it touches this.
                if (pAlive.expired()) return;
                bFlushPosted_ = false;
                FlushQueue();
            });
        }
        return a;
    }
    PlxShell* pShell = nullptr;
    const PlxSlot* pSlot = nullptr;
    if (!GetShellAndSlot(nSlot, pShell, pSlot)) return a;
    const PlxSlot* pFunc = FunctionSlot(*pShell, pSlot);
    if (!pFunc || !pFunc->fnExec) return a;
    if (QueryState(nSlot).eState == PLX_STATE_DISABLED) return a;
    PlxRequest aRequest(nSlot, nCallMode, pArgs);
    pShell->CallExec(pFunc->fnExec, aRequest);
    a.bExecuted = true;
    a.bDone = aRequest.IsDone();
    if (aRequest.GetResult()) a.pResult.reset(aRequest.GetResult()->Clone());
    return a;
}

void PlxDispatcher::FlushQueue() {
    while (!aQueue_.empty()) {
        // Taken off the queue before it runs, because the command may queue further requests.
        Queued q = std::move(aQueue_.front());
        aQueue_.pop_front();
        // A mode of PLX_CALL_ASYNCHRON alone became 0 when its bit was cleared, and runs as
        // synchronous.
        Execute(q.nSlot, q.nCallMode ? q.nCallMode : uint16_t(PLX_CALL_SYNCHRON), q.pArgs.get());
    }
}

PlxBindings::PlxBindings(PlxDispatcher& rDispatcher) : rDispatcher_(rDispatcher) {}
PlxBindings::~PlxBindings() = default;

void PlxBindings::Bind(uint16_t nSlot, PlxStateClient& rClient) {
    aClients_.emplace(nSlot, &rClient);
    aDirty_.insert(nSlot);
}

void PlxBindings::Unbind(PlxStateClient& rClient) {
    std::erase_if(aClients_, [&](const auto& r) { return r.second == &rClient; });
}

bool PlxBindings::IsBound(uint16_t nSlot) const { return aClients_.count(nSlot) != 0; }

std::vector<uint16_t> PlxBindings::GetBoundSlots() const {
    std::vector<uint16_t> a;
    // The multimap is sorted by slot id, so comparing with the last id added is enough to drop
    // duplicates.
    for (const auto& [n, p] : aClients_)
        if (a.empty() || a.back() != n) a.push_back(n);
    return a;
}

void PlxBindings::Invalidate(uint16_t nSlot) {
    if (!IsBound(nSlot)) return;
    aDirty_.insert(nSlot);
    if (!bUpdatePosted_ && Application::IsInitialized()) {
        bUpdatePosted_ = true;
        Application::PostUserEvent([this, pAlive = std::weak_ptr<bool>(pAlive_)] {
            if (pAlive.expired()) return;
            bUpdatePosted_ = false;
            Update();
        });
    }
}

void PlxBindings::InvalidateAll() {
    for (const auto& [n, p] : aClients_) Invalidate(n);
}

void PlxBindings::Update(uint16_t nSlot) {
    aDirty_.erase(nSlot);
    auto [it, end] = aClients_.equal_range(nSlot);
    if (it == end) return;
    const PlxStateAnswer a = rDispatcher_.QueryState(nSlot);
    for (; it != end; ++it) it->second->StateChanged(nSlot, a);
}

void PlxBindings::Update() {
    // Works on a set of its own, so a slot invalidated while clients are being told stays dirty
    // for the next update.
    const std::set<uint16_t> aDirty = std::move(aDirty_);
    aDirty_.clear();
    for (uint16_t n : aDirty) Update(n);
}

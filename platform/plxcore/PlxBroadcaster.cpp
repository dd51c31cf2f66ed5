/*
 * Keeps both ends of each registration in step: a listener's list and the broadcaster's list each
 * hold one entry for it. Starting and ending go through the listener, which updates its own list
 * and then the broadcaster's, while either destructor clears the entries on the other side. Hints
 * run synchronously from Broadcast into Notify, and removals made meanwhile leave null slots that
 * the outermost Broadcast sweeps out.
 */
#include "plxcore/PlxBroadcaster.h"

#include <algorithm>

#include "plxcore/PlxHint.h"

PlxBroadcaster::PlxBroadcaster() : pAlive_(std::make_shared<bool>(true)) {}

// The copy needs its own flag; with a shared one, the death of either would stop the other's
// broadcasts.
PlxBroadcaster::PlxBroadcaster(const PlxBroadcaster&) : pAlive_(std::make_shared<bool>(true)) {}

void PlxBroadcaster::BroadcastDying() {
    if (bDyingSent_) return;
    bDyingSent_ = true;
    Broadcast(PlxIdHint(PLX_HINT_DYING));
}

PlxBroadcaster::~PlxBroadcaster() {
    BroadcastDying();
    *pAlive_ = false;
    // A listener registered twice appears twice here, and each pass erases one of its back
    // pointers.
    for (PlxListener* pListener : aListeners_) {
        if (!pListener) continue;
        auto& rList = pListener->aBroadcasters_;
        auto it = std::find(rList.begin(), rList.end(), this);
        if (it != rList.end()) rList.erase(it);
    }
}

void PlxBroadcaster::Broadcast(const PlxHint& rHint) {
    // This local copy keeps the flag readable after a listener has destroyed the broadcaster.
    std::shared_ptr<bool> pAlive = pAlive_;
    ++nBroadcasting_;
    const size_t nCount = aListeners_.size();  // later listeners wait for the next hint
    // Indexes stay valid when AddListener reallocates the vector during Notify; iterators would
    // not.
    for (size_t i = 0; i < nCount && *pAlive; ++i) {
        if (PlxListener* pListener = aListeners_[i]) pListener->Notify(*this, rHint);
    }
    if (!*pAlive) return;
    if (--nBroadcasting_ == 0)
        aListeners_.erase(std::remove(aListeners_.begin(), aListeners_.end(), nullptr), aListeners_.end());
}

bool PlxBroadcaster::HasListeners() const { return GetListenerCount() != 0; }

uint16_t PlxBroadcaster::GetListenerCount() const {
    return static_cast<uint16_t>(aListeners_.size() - std::count(aListeners_.begin(), aListeners_.end(), nullptr));
}

void PlxBroadcaster::AddListener(PlxListener* pListener) { aListeners_.push_back(pListener); }

void PlxBroadcaster::RemoveListener(PlxListener* pListener) {
    // Takes the first slot: a listener in slots 0 and 2 that ends one registration while called
    // from slot 0 is still called from slot 2.
    auto it = std::find(aListeners_.begin(), aListeners_.end(), pListener);
    if (it == aListeners_.end()) return;
    if (nBroadcasting_ != 0)
        *it = nullptr;  // the running broadcast keeps its positions
    else
        aListeners_.erase(it);
}

PlxListener::PlxListener() = default;

PlxListener::PlxListener(const PlxListener& rListener) {
    // Duplicate registrations are copied too, as bPreventDups stays false.
    for (PlxBroadcaster* pBroadcaster : rListener.aBroadcasters_) StartListening(*pBroadcaster);
}

PlxListener::~PlxListener() { EndListeningAll(); }

bool PlxListener::StartListening(PlxBroadcaster& rBroadcaster, bool bPreventDups) {
    if (bPreventDups && IsListening(rBroadcaster)) return false;
    aBroadcasters_.push_back(&rBroadcaster);
    rBroadcaster.AddListener(this);
    return true;
}

bool PlxListener::EndListening(PlxBroadcaster& rBroadcaster, bool bAllDups) {
    bool bFound = false;
    for (;;) {
        auto it = std::find(aBroadcasters_.begin(), aBroadcasters_.end(), &rBroadcaster);
        if (it == aBroadcasters_.end()) break;
        aBroadcasters_.erase(it);
        rBroadcaster.RemoveListener(this);
        bFound = true;
        if (!bAllDups) break;
    }
    return bFound;
}

void PlxListener::EndListeningAll() {
    while (!aBroadcasters_.empty()) {
        PlxBroadcaster* pBroadcaster = aBroadcasters_.back();
        aBroadcasters_.pop_back();
        pBroadcaster->RemoveListener(this);
    }
}

bool PlxListener::IsListening(const PlxBroadcaster& rBroadcaster) const {
    return std::find(aBroadcasters_.begin(), aBroadcasters_.end(), &rBroadcaster) != aBroadcasters_.end();
}

void PlxListener::Notify(PlxBroadcaster&, const PlxHint&) {}

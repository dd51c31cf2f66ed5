// The dispatcher: runs slots on the active shells and answers their state;
// and the bindings, which keep menu entries and tool-bar buttons up to date.
//
// The active shells form a stack: the application at the bottom, then the
// document shell, the view shell and its current sub-shell on top. A slot is
// searched from the top down, each shell's interface before its parents; the
// first record found serves it. A slot no active shell serves is disabled.
//
// State: the dispatcher asks the record's state function with an item set
// over the slot id (and the which-id the pool maps it to). The function may
// put a state item (a bool item checks a toggle), disable the slot, or leave
// it: a slot it leaves alone is enabled.
//
// Execute runs a slot only when it is enabled; while a long operation shows
// its progress (PlxProgress) nothing runs, so the document is never entered
// from inside that operation.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "plxapp/PlxShell.h"

class PlxItemSet;
class PlxPoolItem;

enum PlxSlotState : uint16_t {
    PLX_STATE_UNKNOWN = 0,  // no active shell serves the slot
    PLX_STATE_DISABLED = 1,
    PLX_STATE_ENABLED = 2,
};

struct PlxStateAnswer {
    PlxSlotState eState = PLX_STATE_UNKNOWN;
    std::unique_ptr<PlxPoolItem> pItem;  // the state item, when one was put
    bool IsEnabled() const { return eState == PLX_STATE_ENABLED; }
    // A bool state item with value true.
    bool IsChecked() const;
};

struct PlxExecuteAnswer {
    bool bExecuted = false;  // false: not served, disabled, refused or queued
    bool bDone = false;      // the exec function reported the request done
    std::unique_ptr<PlxPoolItem> pResult;
};

class PlxDispatcher {
public:
    PlxDispatcher();
    ~PlxDispatcher();
    PlxDispatcher(const PlxDispatcher&) = delete;
    PlxDispatcher& operator=(const PlxDispatcher&) = delete;

    void Push(PlxShell& rShell);
    // Pops the shell and every shell above it; nothing when it is not active.
    void Pop(PlxShell& rShell);
    // Takes out this shell alone; the shells above it stay.
    void Remove(PlxShell& rShell);
    // Stacks the shell right over rBelow (on top when rBelow is not active).
    void PushAbove(PlxShell& rShell, const PlxShell& rBelow);
    PlxShell* GetShell(uint16_t nIdx) const;  // 0 = top
    uint16_t GetShellCount() const { return uint16_t(aShells_.size()); }
    bool IsActive(const PlxShell& rShell) const;

    // The shell and record that serve the slot, or false.
    bool GetShellAndSlot(uint16_t nSlot, PlxShell*& rpShell, const PlxSlot*& rpSlot) const;

    PlxExecuteAnswer Execute(uint16_t nSlot, uint16_t nCallMode = PLX_CALL_SYNCHRON, const PlxItemSet* pArgs = nullptr);
    // Runs the requests queued with PLX_CALL_ASYNCHRON (the message loop does it).
    void FlushQueue();
    size_t GetQueueCount() const { return aQueue_.size(); }

    PlxStateAnswer QueryState(uint16_t nSlot) const;

    // A queued request runs on whichever shell serves the slot when it runs.

private:
    struct Queued {
        uint16_t nSlot;
        uint16_t nCallMode;
        std::unique_ptr<PlxItemSet> pArgs;
    };
    std::vector<PlxShell*> aShells_;  // bottom first
    std::deque<Queued> aQueue_;
    bool bFlushPosted_ = false;
    std::shared_ptr<bool> pAlive_ = std::make_shared<bool>(true);  // for posted events
};

// Something that shows the state of slots (the frame's menus and buttons).
class PlxStateClient {
public:
    virtual ~PlxStateClient() = default;
    virtual void StateChanged(uint16_t nSlot, const PlxStateAnswer& rState) = 0;
};

class PlxBindings {
public:
    explicit PlxBindings(PlxDispatcher& rDispatcher);
    ~PlxBindings();

    void Bind(uint16_t nSlot, PlxStateClient& rClient);
    void Unbind(PlxStateClient& rClient);
    bool IsBound(uint16_t nSlot) const;
    std::vector<uint16_t> GetBoundSlots() const;

    // The slot's state is asked again later (from the message loop, or the
    // next Update).
    void Invalidate(uint16_t nSlot);
    void InvalidateAll();
    bool IsDirty(uint16_t nSlot) const { return aDirty_.count(nSlot) != 0; }
    // Asks the slot's state now and tells its clients.
    void Update(uint16_t nSlot);
    // Asks every slot invalidated so far.
    void Update();

private:
    PlxDispatcher& rDispatcher_;
    std::multimap<uint16_t, PlxStateClient*> aClients_;
    std::set<uint16_t> aDirty_;
    bool bUpdatePosted_ = false;
    std::shared_ptr<bool> pAlive_ = std::make_shared<bool>(true);  // for posted events
};

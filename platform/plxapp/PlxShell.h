// Shells and requests.
//
// A shell is an object that serves the slots of its interface: the
// dispatcher finds a slot in the interface of an active shell and calls the
// shell's CallExec or CallState with the record's function. A request
// carries the slot id, the call mode and the argument items (none for a
// command from a menu or a tool bar: GetArgs answers null then, and every
// exec function must expect that) and, once done, the result.
#pragma once

#include <cstdint>
#include <memory>

#include "plxapp/PlxSlot.h"
#include "plxcore/PlxPoolItem.h"
#include "plxcore/PlxType.h"
#include "rtools/String.h"

class PlxItemPool;
class PlxItemSet;
class PlxUndoManager;

// Call modes of PlxDispatcher::Execute.
enum PlxCallMode : uint16_t {
    PLX_CALL_SYNCHRON = 1,   // runs now
    PLX_CALL_ASYNCHRON = 2,  // runs from the message loop, after what is queued
    PLX_CALL_RECORD = 0x10,  // besides: a recording may keep it (macro recorder)
};

class PlxRequest {
public:
    // The arguments are copied (null: none).
    PlxRequest(uint16_t nSlot, uint16_t nCallMode, const PlxItemSet* pArgs);
    PlxRequest(const PlxRequest&) = delete;
    PlxRequest& operator=(const PlxRequest&) = delete;
    ~PlxRequest();

    uint16_t GetSlot() const { return nSlot_; }
    uint16_t GetCallMode() const { return nCallMode_; }
    // Null when the request came without arguments.
    const PlxItemSet* GetArgs() const { return pArgs_.get(); }
    // The argument item of the which-id (a slot id), or null when the request
    // has no arguments or not that one.
    const PlxPoolItem* GetArg(uint16_t nWhich) const;
    // The argument of the type (IsA), else null.
    template <typename T>
    const T* GetArgOf(uint16_t nWhich) const {
        const PlxPoolItem* p = GetArg(nWhich);
        return p && p->IsA(T::StaticType()) ? static_cast<const T*>(p) : nullptr;
    }

    // Reports the request done; with a set, the arguments a recording can
    // repeat it with.
    void Done();
    void Done(const PlxItemSet& rArgs);
    bool IsDone() const { return bDone_; }
    const PlxItemSet* GetDoneArgs() const { return pDoneArgs_.get(); }
    // The result item (copied).
    void SetReturnValue(const PlxPoolItem& rItem);
    const PlxPoolItem* GetResult() const { return pResult_.get(); }

private:
    uint16_t nSlot_;
    uint16_t nCallMode_;
    std::unique_ptr<PlxItemSet> pArgs_;
    std::unique_ptr<PlxItemSet> pDoneArgs_;
    std::unique_ptr<PlxPoolItem> pResult_;
    bool bDone_ = false;
};

class PlxShell {
    PLX_TYPEINFO_ROOT()
public:
    PlxShell();
    virtual ~PlxShell();
    PlxShell(const PlxShell&) = delete;
    PlxShell& operator=(const PlxShell&) = delete;

    virtual const PlxInterface* GetInterface() const = 0;
    virtual void CallExec(PlxExecFunc fn, PlxRequest& rRequest) { fn(rRequest, *this); }
    virtual void CallState(PlxStateFunc fn, PlxItemSet& rSet) { fn(rSet, *this); }
    // The shell's undo manager; the base has none.
    virtual PlxUndoManager* GetUndoManager();
    virtual void Activate(bool bMDI);
    virtual void Deactivate(bool bMDI);

    // The item pool state and argument sets of this shell are built on.
    PlxItemPool* GetPool() const { return pPool_; }
    void SetPool(PlxItemPool* pPool) { pPool_ = pPool; }
    const String& GetName() const { return aName_; }
    void SetName(const String& r) { aName_ = r; }

private:
    PlxItemPool* pPool_ = nullptr;
    String aName_;
};

// A small pool for the tests: which-ids 1..8.
//   1 PlxUInt16Item   2 PlxStringItem   3 PlxBoolItem
//   4 PlxSetItem over 5..6 (refers to higher which-ids)
//   5 PlxUInt16Item   6 PlxStringItem
//   7 PlxSetItem over 1..3   8 PlxInt32Item
// A secondary pool serves 20..21 (PlxUInt16Item, PlxStringItem).
#pragma once

#include <memory>

#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxSetItem.h"
#include "plxcore/PlxStringItem.h"
#include "rtools/ObStream.h"

// A number item whose value cannot be written: Store sets the stream's error.
class UnwritableItem : public PlxUInt16Item {
public:
    using PlxUInt16Item::PlxUInt16Item;
    ObStream& Store(ObStream& rStream) const override {
        rStream.SetError(ERRCODE_IO_CANTWRITE);
        return rStream;
    }
    // A pool keeps its own copy of an item put into it. Without this override the copy would be a
    // plain PlxUInt16Item, whose value can be written, and Store would succeed.
    PlxPoolItem* Clone(PlxItemPool* = nullptr) const override { return new UnwritableItem(*this); }
};

// Entry i belongs to which-id i + 1, so the last one is for which-id 8.
inline const PlxItemInfo aTestSlots[8] = {{10001}, {10002}, {0}, {0}, {0}, {0}, {0}, {10008}};

class TestSecondaryPool : public PlxItemPool {
public:
    // The array is filled in the body because the members don't exist yet while the base
    // constructor runs. Index 0 stands for which-id 20.
    TestSecondaryPool() : PlxItemPool("Second", 20, 21) {
        aDefaults_[0] = &aUInt_;
        aDefaults_[1] = &aString_;
        SetDefaults(aDefaults_);
    }
    ~TestSecondaryPool() override { ReleaseDefaults(); }

private:
    PlxUInt16Item aUInt_{20, 0};
    PlxStringItem aString_{21, String()};
    PlxPoolItem* aDefaults_[2] = {};
};

class TestPool : public PlxItemPool {
public:
    // The defaults for 4 and 7 hold sets on this very pool, so they can be built only after the
    // base class. Default i serves which-id i + 1.
    explicit TestPool(bool bSecondary = false) : PlxItemPool("TestPool", 1, 8, aTestSlots) {
        pDefaults_[0] = std::make_unique<PlxUInt16Item>(1, 0);
        pDefaults_[1] = std::make_unique<PlxStringItem>(2, String());
        pDefaults_[2] = std::make_unique<PlxBoolItem>(3, false);
        pDefaults_[3] = std::make_unique<PlxSetItem>(4, new PlxItemSet(*this, 5, 6));
        pDefaults_[4] = std::make_unique<PlxUInt16Item>(5, 0);
        pDefaults_[5] = std::make_unique<PlxStringItem>(6, String());
        pDefaults_[6] = std::make_unique<PlxSetItem>(7, new PlxItemSet(*this, 1, 3));
        pDefaults_[7] = std::make_unique<PlxInt32Item>(8, 0);
        for (int i = 0; i < 8; ++i) aDefaults_[i] = pDefaults_[i].get();
        SetDefaults(aDefaults_);
        if (bSecondary) {
            pSecondary_ = std::make_unique<TestSecondaryPool>();
            SetSecondaryPool(pSecondary_.get());
        }
    }
    // The order matters. The pool lets go of the defaults first, then they are deleted while the
    // pool their sets refer to still works. The secondary pool is unhooked last, before
    // pSecondary_ deletes it and before the base destructor runs.
    ~TestPool() override {
        ReleaseDefaults();
        for (auto& p : pDefaults_) p.reset();
        SetSecondaryPool(nullptr);
    }

private:
    std::unique_ptr<PlxPoolItem> pDefaults_[8];
    // The plain pointer array that SetDefaults takes; pDefaults_ owns the items.
    PlxPoolItem* aDefaults_[8] = {};
    std::unique_ptr<TestSecondaryPool> pSecondary_;
};

// Feeds arbitrary bytes to the item pool's load. Whatever the input, loading
// must fail or succeed cleanly and leave a pool that stores, loads again and
// takes items.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxSetItem.h"
#include "plxcore/PlxStringItem.h"
#include "rtools/ObStream.h"

namespace {

// Which-ids 1..6: values, a set item over 1..3 and one over 5..6 (so set
// items refer both ways), with a secondary pool for 10..11.
class FuzzSecondary : public PlxItemPool {
public:
    FuzzSecondary() : PlxItemPool("FuzzSecond", 10, 11) {
        aDefaults_[0] = &aInt_;
        aDefaults_[1] = &aString_;
        SetDefaults(aDefaults_);
    }
    ~FuzzSecondary() override { ReleaseDefaults(); }

private:
    PlxInt32Item aInt_{10, 0};
    PlxStringItem aString_{11, String()};
    PlxPoolItem* aDefaults_[2];
};

class FuzzPool : public PlxItemPool {
public:
    FuzzPool() : PlxItemPool("Fuzz", 1, 6) {
        pDefaults_[0] = std::make_unique<PlxUInt16Item>(1, 0);
        pDefaults_[1] = std::make_unique<PlxStringItem>(2, String());
        pDefaults_[2] = std::make_unique<PlxBoolItem>(3, false);
        pDefaults_[3] = std::make_unique<PlxSetItem>(4, new PlxItemSet(*this, 5, 6));
        pDefaults_[4] = std::make_unique<PlxSetItem>(5, new PlxItemSet(*this, 1, 3));
        const uint16_t aRanges[] = {1, 3, 10, 11, 0};
        pDefaults_[5] = std::make_unique<PlxSetItem>(6, new PlxItemSet(*this, aRanges));
        for (int i = 0; i < 6; ++i) aDefaults_[i] = pDefaults_[i].get();
        SetDefaults(aDefaults_);
        SetSecondaryPool(&aSecondary_);
    }
    ~FuzzPool() override {
        Delete();
        ReleaseDefaults();
        SetSecondaryPool(nullptr);
    }

private:
    FuzzSecondary aSecondary_;
    std::unique_ptr<PlxPoolItem> pDefaults_[6];
    PlxPoolItem* aDefaults_[6];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 0xFFFFFF) return 0;
    FuzzPool aPool;
    MemoryStream aIn(pData, uint32_t(nSize));
    const bool bLoaded = aPool.Load(aIn);
    if (bLoaded) {
        MemoryStream aOut;
        aPool.Store(aOut);
        aOut.Seek(0);
        FuzzPool aAgain;
        if (!aAgain.Load(aOut)) __builtin_trap();  // what we wrote must read back
    }
    const PlxPoolItem& rItem = aPool.Put(PlxStringItem(2, String("x")));
    aPool.Remove(rItem);
    return 0;
}

// Pooling cell-pattern-like set items: 100,000 puts of which 1,000 are
// distinct, then 100,000 removes.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxSetItem.h"
#include "plxcore/PlxStringItem.h"

namespace {

// Measures an item pool whose puts are mostly repeats. Each iteration puts PUTS set items, keeps
// the addresses of the items the pool returns, and then passes those same items to Remove. One
// benchmark cycles through patterns built beforehand and the other builds a pattern for every put,
// so the second time also includes construction.
constexpr int PUTS = 100000;
constexpr int DISTINCT = 1000;

// Which-ids 1..4: three attributes and the pattern (a set item over 1..3).
class BenchPool : public PlxItemPool {
public:
    BenchPool() : PlxItemPool("Bench", 1, 4) {
        // The index is the Which-id minus 1, so the four entries cover the range 1..4 given to the
        // base class.
        aDefaults_[0] = new PlxUInt16Item(1, 0);
        aDefaults_[1] = new PlxStringItem(2, String());
        aDefaults_[2] = new PlxBoolItem(3, false);
        aDefaults_[3] = new PlxSetItem(4, new PlxItemSet(*this, 1, 3));
        SetDefaults(aDefaults_);
    }
    ~BenchPool() override {
        // The defaults are released from the pool before the loop deletes them, while the array is
        // still a live member.
        ReleaseDefaults();
        for (PlxPoolItem* p : aDefaults_) delete p;
    }

private:
    PlxPoolItem* aDefaults_[4];
};

std::unique_ptr<PlxSetItem> MakePattern(BenchPool& rPool, int n) {
    auto pSet = std::make_unique<PlxItemSet>(rPool, 1, 3);
    pSet->Put(PlxUInt16Item(1, uint16_t(n)));  // tells the patterns apart
    // For example, n = 707 gives 707, "Arial" (707 = 7 * 101) and false (707 / 100 = 7, odd).
    pSet->Put(PlxStringItem(2, String(n % 7 == 0 ? "Arial" : "Times")));
    pSet->Put(PlxBoolItem(3, (n / 100) % 2 == 0));
    return std::make_unique<PlxSetItem>(4, pSet.release());
}

void BM_PutRemovePatterns(benchmark::State& state) {
    BenchPool aPool;
    // Declared after the pool and so destroyed before it, since the patterns' sets were built on
    // that pool.
    std::vector<std::unique_ptr<PlxSetItem>> aPatterns;
    for (int n = 0; n < DISTINCT; ++n) aPatterns.push_back(MakePattern(aPool, n));
    std::vector<const PlxPoolItem*> aPooled(PUTS);
    for (auto _ : state) {
        for (int i = 0; i < PUTS; ++i) aPooled[i] = &aPool.Put(*aPatterns[i % DISTINCT]);
        for (int i = 0; i < PUTS; ++i) aPool.Remove(*aPooled[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PUTS);
    state.counters["distinct"] = double(aPool.GetItemCount(4));
}
BENCHMARK(BM_PutRemovePatterns)->Unit(benchmark::kMillisecond);

// The same with the pattern built anew for every put, as an import does.
void BM_BuildPutRemovePatterns(benchmark::State& state) {
    BenchPool aPool;
    std::vector<const PlxPoolItem*> aPooled(PUTS);
    for (auto _ : state) {
        // The temporary pattern is gone after this statement, so the address kept is that of the
        // item Put returned.
        for (int i = 0; i < PUTS; ++i) aPooled[i] = &aPool.Put(*MakePattern(aPool, i % DISTINCT));
        for (int i = 0; i < PUTS; ++i) aPool.Remove(*aPooled[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PUTS);
}
BENCHMARK(BM_BuildPutRemovePatterns)->Unit(benchmark::kMillisecond);

}  // namespace

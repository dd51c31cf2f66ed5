// Pooling cell patterns: 100,000 puts of which 1,000 patterns are distinct,
// then as many removes.
#include <vector>

#include <benchmark/benchmark.h>

#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxDocumentPool.h"
#include "obitems/FontItem.h"
#include "plxcore/PlxItemSet.h"

namespace {

constexpr int kPuts = 100000;
constexpr int kDistinct = 1000;

void BM_PutRemovePatterns(benchmark::State& state) {
    TxDocumentPool pool;
    std::vector<TxCellPattern*> patterns;
    for (int i = 0; i < kDistinct; ++i) {
        auto* p = new TxCellPattern(&pool);
        // Format i % 100 and weight i / 100 together determine i, so no two patterns are equal:
        // 457 gets format 57 and weight 4.
        p->GetItemSet().Put(TxNumberFormatItem(static_cast<uint32_t>(i % 100)));
        p->GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, static_cast<uint16_t>(i / 100)));
        p->GetItemSet().Put(FontHeightItem(ATTR_FONT_HEIGHT, 200, 100));
        patterns.push_back(p);
    }
    std::vector<const PlxPoolItem*> pooled(kPuts);
    for (auto _ : state) {
        // 7919 shares no factor with 1000, so every 1000 puts in a row meet each pattern once in
        // scattered order (0, 919, 838), and each is put 100 times.
        for (int i = 0; i < kPuts; ++i) pooled[i] = &pool.Put(*patterns[(i * 7919) % kDistinct]);
        // One remove for each put, so an iteration leaves no puts outstanding for the next.
        for (int i = 0; i < kPuts; ++i) pool.Remove(*pooled[i]);
    }
    state.SetItemsProcessed(state.iterations() * kPuts);
    for (TxCellPattern* p : patterns) delete p;
}
BENCHMARK(BM_PutRemovePatterns)->Unit(benchmark::kMillisecond);

}  // namespace

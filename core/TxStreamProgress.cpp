/*
 * Keeps the state of one load or save in file-level variables, which the free functions update;
 * the outermost TxLoadedRunCheck lends its map to the static Count.
 */
#include "core/TxStreamProgress.h"

#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxPoolItem.h"

namespace {

TxStreamProgress* g_progress = nullptr;
uint32_t g_cellCount = 0;
std::unordered_map<const PlxPoolItem*, uint32_t>* g_runs = nullptr;

}  // namespace

void TxSetStreamProgress(TxStreamProgress* progress) {
    g_progress = progress;
    g_cellCount = 0;
}

TxStreamProgress* TxGetStreamProgress() { return g_progress; }

uint32_t TxGetStreamCellCount() { return g_cellCount; }

void TxAddStreamCells(uint32_t cells) {
    g_cellCount += cells;
    if (g_progress) g_progress->SetState(g_cellCount);
}

void TxShowStreamPosition(uint32_t position) {
    if (g_progress) g_progress->SetState(position);
}

TxLoadedRunCheck::TxLoadedRunCheck() {
    if (g_runs) return;
    g_runs = &runs_;
    owner_ = true;
}

TxLoadedRunCheck::~TxLoadedRunCheck() {
    // A nested check must not clear the outer one's map.
    if (owner_) g_runs = nullptr;
}

bool TxLoadedRunCheck::Count(PlxItemPool& pool, const PlxPoolItem& pattern) {
    if (!g_runs) return true;
    // A pattern not yet in the map starts at 0. With 2 references, runs 1 and 2 pass; run 3 adds a
    // reference and answers false.
    const uint32_t runs = ++(*g_runs)[&pattern];
    if (runs <= pattern.GetRefCount()) return true;
    pool.AddRef(pattern);
    return false;
}

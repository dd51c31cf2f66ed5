/*
 * Keeps the cell patterns of one column as a sorted array of runs. A run stores only its last row
 * and begins right after the run before it, so the array covers rows 0 to TX_MAXROW without gaps.
 * Runs hold pool references, and patterns are compared by pointer. Area changes go run by run:
 * they build a changed copy, put it into the pool and hand the reference to AssignRunPart or
 * SetPatternArea, which split and join runs. Because those may replace the array, such walks find
 * their next run by row and keep no index across a change.
 */
#include "core/TxAttrRuns.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "core/TxAddress.h"
#include "core/TxAttrItems.h"
#include "core/TxStyleSheet.h"
#include "obitems/BoxItem.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemPoolCache.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ObStream.h"

namespace {

std::unique_ptr<TxAttrRun[]> NewRuns(size_t count) {
    // Gives null instead of throwing when memory is short. SetPatternArea and SetSingle test for
    // this before they touch the present runs, so a failed change leaves the column as it was.
    return std::unique_ptr<TxAttrRun[]>(new (std::nothrow) TxAttrRun[count]);
}

uint16_t MergeFlagsOf(const TxCellPattern& pattern) {
    return static_cast<const TxMergeFlagItem&>(pattern.GetItem(ATTR_MERGE_FLAG)).GetFlags();
}

bool IsOverlapped(const TxCellPattern& pattern) { return (MergeFlagsOf(pattern) & (MF_HOR | MF_VER)) != 0; }

}  // namespace

// --- lifetime --------------------------------------------------------------

TxAttrRuns::TxAttrRuns(uint16_t col, uint16_t tab, TxAttrDocument* doc) { Init(col, tab, doc); }

TxAttrRuns::~TxAttrRuns() {
    // Freeing the array alone would leave the pool's reference counts too high, so the references
    // are given back one by one.
    if (pool_ && runs_)
        for (uint16_t i = 0; i < count_; ++i) Release(runs_[i].pattern);
}

void TxAttrRuns::Init(uint16_t col, uint16_t tab, TxAttrDocument* doc) {
    // The present runs hold references of the present pool, so they have to be released before
    // pool_ is replaced.
    if (pool_) Reset(nullptr, false);
    col_ = col;
    tab_ = tab;
    doc_ = doc;
    pool_ = doc ? doc->GetAttrPool() : nullptr;
    // With a pool the column starts as one default run over all rows; without a document it has
    // neither pool nor runs.
    if (pool_) Reset(GetDefaultPattern(), true);
}

const TxCellPattern* TxAttrRuns::GetDefaultPattern() const {
    if (!pool_) return nullptr;
    return static_cast<const TxCellPattern*>(pool_->GetDefaultItemPtr(ATTR_PATTERN));
}

void TxAttrRuns::Release(const TxCellPattern* pattern) const {
    if (pattern && pool_) pool_->Remove(*pattern);
}

const TxCellPattern* TxAttrRuns::PutPattern(const TxCellPattern& pattern) const {
    // The answer carries a reference that the caller must place in a run or release. Runs may hold
    // only such pooled pointers, since neighbours are joined when their pointers are equal. Needs
    // a pool.
    return Indexed(static_cast<const TxCellPattern*>(&pool_->Put(pattern)));
}

TxStyleSheet* TxAttrRuns::StyleLike(const TxCellPattern& pattern) const {
    // A copied cell keeps its style: this document's style of that name.
    TxStyleSheet* sheet = pattern.GetStyleSheet();
    return sheet && doc_ ? doc_->GetCellStyleLike(*sheet) : nullptr;
}

const TxCellPattern* TxAttrRuns::Indexed(const TxCellPattern* pattern) const {
    // Past the pool's index space the pool hands out a pattern without an
    // index, which the column's stored form cannot name: such new hard
    // formatting is refused, the cells keep the standard pattern.
    if (!pattern || !pool_ || pool_->GetIndex(*pattern) != PLX_INDEX_NONE) return pattern;
    // The reference just received is given back, and the default pattern, for which no reference
    // is taken, stands in.
    Release(pattern);
    return GetDefaultPattern();
}

void TxAttrRuns::Reset(const TxCellPattern* pattern, bool keep) {
    // The old runs are released before pattern is put into the pool, so pattern must be kept alive
    // by something other than this column's runs.
    if (runs_)
        for (uint16_t i = 0; i < count_; ++i) Release(runs_[i].pattern);
    runs_.reset();
    count_ = 0;
    if (!keep || !pool_ || !pattern) return;
    runs_ = NewRuns(1);
    // When memory is short the column is left without runs, and searches then find nothing.
    if (!runs_) return;
    runs_[0] = {TX_MAXROW, PutPattern(*pattern)};
    count_ = 1;
}

void TxAttrRuns::SetSingle(const TxCellPattern* pattern) {
    // Takes over the caller's reference in every case: it goes into the one new run, or back to
    // the pool when there is no memory. The new array is made first so that the old runs survive a
    // failure.
    auto runs = NewRuns(1);
    if (!runs) {
        Release(pattern);
        return;
    }
    for (uint16_t i = 0; i < count_; ++i) Release(runs_[i].pattern);
    runs[0] = {TX_MAXROW, pattern};
    runs_ = std::move(runs);
    count_ = 1;
}

void TxAttrRuns::Swap(TxAttrRuns& other) {
    // Only the runs change places; column, table, document and pool stay. Both columns therefore
    // have to use the same pool, or references would later be given back to the wrong one.
    std::swap(count_, other.count_);
    std::swap(runs_, other.runs_);
}

// --- search ----------------------------------------------------------------

bool TxAttrRuns::Search(uint16_t row, uint16_t& index) const {
    index = 0;
    if (!runs_ || count_ == 0 || row > TX_MAXROW) return false;
    // A single run covers the whole column, so it holds any valid row.
    if (count_ == 1) return true;
    const TxAttrRun* begin = runs_.get();
    // The run that holds a row is the first whose last row is not before it: with runs ending at
    // 4, 9 and 8191, row 5 gives index 1.
    const TxAttrRun* it =
        std::lower_bound(begin, begin + count_, row, [](const TxAttrRun& r, uint16_t v) { return r.lastRow < v; });
    if (it == begin + count_) return false;
    index = static_cast<uint16_t>(it - begin);
    return true;
}

bool TxAttrRuns::GetPattern(uint16_t row, const TxCellPattern*& pattern) const {
    uint16_t i;
    pattern = Search(row, i) ? runs_[i].pattern : nullptr;
    return pattern != nullptr;
}

const TxCellPattern* TxAttrRuns::GetPattern(uint16_t row) const {
    const TxCellPattern* p;
    GetPattern(row, p);
    return p;
}

const PlxPoolItem& TxAttrRuns::GetItem(uint16_t row, uint16_t which) const {
    if (const TxCellPattern* p = GetPattern(row)) return p->GetItem(which);
    // A row without a pattern answers the pool's default item, so the column needs a pool even
    // when it has no runs.
    return pool_->GetDefaultItem(which);
}

// --- assigning -------------------------------------------------------------

bool TxAttrRuns::SetPatternArea(uint16_t f, uint16_t l, const TxCellPattern* p, bool put) {
    // With put false the caller hands over one reference to p, and the ways out below must consume
    // it; with put true, p stays the caller's and the pool makes its own reference. The new array
    // is built beside the old one and swapped in at the end.
    if (!p || !pool_) return false;
    if (f > TX_MAXROW || l > TX_MAXROW || !runs_ || count_ == 0) {
        // The reference handed over must not be lost.
        if (!put) Release(p);
        return false;
    }
    if (f > l) std::swap(f, l);
    // A change adds at most two runs, when it falls inside one run and leaves a part before and a
    // part after. Allocating before the pool is touched means that a failure has only p to give
    // back.
    auto out = NewRuns(size_t(count_) + 2);
    if (!out) {
        if (!put) Release(p);
        return false;
    }
    // The new reference is taken before old runs are released, because p may be a pattern that
    // only those runs keep alive.
    p = put ? PutPattern(*p) : Indexed(p);
    if (f == 0 && l == TX_MAXROW) {
        for (uint16_t i = 0; i < count_; ++i) Release(runs_[i].pattern);
        out[0] = {TX_MAXROW, p};
        runs_ = std::move(out);
        count_ = 1;
        return true;
    }

    uint16_t o = 0;
    uint16_t j = 0;
    while (j < count_ && runs_[j].lastRow < f) out[o++] = runs_[j++];
    if (f > 0) {
        // Run j holds f.
        bool split = false;
        // Run j is split only if it has rows before f and another pattern. If it already has p,
        // the new run simply takes in its earlier rows, as its start follows from the run before.
        if (runs_[j].pattern != p && (j == 0 || runs_[j - 1].lastRow < f - 1)) {
            // The part of run j before f keeps its pattern and its reference.
            out[o++] = {static_cast<uint16_t>(f - 1), runs_[j].pattern};
            ++j;
            split = true;
        }
        // Stepping back both counters drops the earlier run from the new array and puts it among
        // the runs released below; the new run brings its own reference.
        if (!split && j > 0 && runs_[j - 1].pattern == p) {
            // The run before continues the new pattern: the new run replaces it.
            --o;
            --j;
        }
    }
    TxAttrRun& added = out[o++];
    // Setting C on rows 3..5 with runs A to 9 and B to 8191 gives A to 2, C to 5, A to 9 and B to
    // 8191.
    added = {l, p};
    // Runs j..k-1 are replaced (or merged into the new run); k is the first run
    // kept after it.
    uint16_t k = count_;
    if (l < TX_MAXROW) {
        k = 0;
        while (k < count_ && runs_[k].lastRow <= l) ++k;
        // A following run with the same pattern is swallowed: the new run takes over its end, and
        // k moves past it so that its reference is released.
        if (k < count_ && runs_[k].pattern == p) added.lastRow = runs_[k++].lastRow;
        // Only a split inside one run leaves j beyond k. That run's single reference would then
        // stand for two runs, so a second one is added.
        if (j > k) pool_->AddRef(*runs_[k].pattern);  // one old run now both before and after
    }
    for (uint16_t i = j; i < k; ++i) Release(runs_[i].pattern);
    for (uint16_t i = k; i < count_; ++i) out[o++] = runs_[i];
    runs_ = std::move(out);
    count_ = o;
    return true;
}

bool TxAttrRuns::Merge(uint16_t& index) {
    // Joins the run at index with equal neighbours on either side and keeps index on the joined
    // run. Needed after a pattern was replaced in place, since other code relies on neighbouring
    // runs having different patterns.
    if (!Ready() || index >= count_) return false;
    bool merged = false;
    if (index > 0 && runs_[index - 1].pattern == runs_[index].pattern) {
        // The earlier run must get the later end before the later run goes, or its rows would fall
        // to the run that follows.
        runs_[index - 1].lastRow = runs_[index].lastRow;
        RemoveRuns(index, index);
        --index;
        merged = true;
    }
    if (index + 1 < count_ && runs_[index + 1].pattern == runs_[index].pattern) {
        runs_[index].lastRow = runs_[index + 1].lastRow;
        RemoveRuns(static_cast<uint16_t>(index + 1), static_cast<uint16_t>(index + 1));
        merged = true;
    }
    return merged;
}

void TxAttrRuns::RemoveRuns(uint16_t first, uint16_t last) {
    // The rows of removed runs fall to the run after them, since starts are not stored. Whoever
    // removes the final run must first set the end of the one before to TX_MAXROW, or the column
    // no longer covers all rows.
    if (!runs_ || first > last || last >= count_) return;
    for (uint16_t i = first; i <= last; ++i) Release(runs_[i].pattern);
    std::copy(runs_.get() + last + 1, runs_.get() + count_, runs_.get() + first);
    count_ = static_cast<uint16_t>(count_ - (last - first + 1));
}

void TxAttrRuns::AssignRunPart(uint16_t i, uint16_t first, uint16_t last, const TxCellPattern* p) {
    // Gives rows first..last, which must lie within run i, the pattern p and consumes one
    // reference to it. Afterwards i and other run indexes may be out of date.
    p = Indexed(p);
    const TxCellPattern* old = runs_[i].pattern;
    if (p == old) {
        // The run already holds its own reference to this pattern, so the one handed over is
        // surplus.
        Release(p);
        return;
    }
    // Only a part of the run changes, so it has to be split; a whole run just gets its pattern
    // exchanged without a new array.
    if (GetRunStart(i) < first || runs_[i].lastRow > last) {
        SetPatternArea(first, last, p, false);
        return;
    }
    Release(old);
    runs_[i].pattern = p;
    Merge(i);
}

void TxAttrRuns::ApplyCacheArea(uint16_t first, uint16_t last, PlxItemPoolCache& cache) {
    if (!Ready() || first > TX_MAXROW || last > TX_MAXROW) return;
    if (first > last) std::swap(first, last);
    uint32_t row = first;
    uint16_t i;
    while (row <= last && Search(static_cast<uint16_t>(row), i)) {
        const uint16_t partEnd = std::min(runs_[i].lastRow, last);
        // The cache's answer is passed on as a reference that AssignRunPart consumes. It is worked
        // out for a whole run part at once, since all its rows share one pattern.
        const auto* p = static_cast<const TxCellPattern*>(&cache.ApplyTo(*runs_[i].pattern));
        AssignRunPart(i, static_cast<uint16_t>(row), partEnd, p);
        // Going on by row works even when the assignment has split or joined runs; an index kept
        // from before could skip one.
        row = uint32_t(partEnd) + 1;
    }
}

void TxAttrRuns::ApplyStyleArea(uint16_t first, uint16_t last, TxStyleSheet* sheet) {
    if (!Ready() || first > TX_MAXROW || last > TX_MAXROW) return;
    if (first > last) std::swap(first, last);
    uint32_t row = first;
    uint16_t i;
    while (row <= last && Search(static_cast<uint16_t>(row), i)) {
        const uint16_t partEnd = std::min(runs_[i].lastRow, last);
        // Pooled patterns are shared by other runs and columns, so the style is changed on a local
        // copy that then goes through the pool.
        TxCellPattern copy(*runs_[i].pattern);
        copy.SetStyleSheet(sheet);
        AssignRunPart(i, static_cast<uint16_t>(row), partEnd, PutPattern(copy));
        row = uint32_t(partEnd) + 1;
    }
}

void TxAttrRuns::ApplyLineStyleArea(uint16_t first, uint16_t last, const BorderLine* line, bool replace) {
    if (!Ready() || first > TX_MAXROW || last > TX_MAXROW) return;
    if (first > last) std::swap(first, last);
    uint32_t row = first;
    uint16_t i;
    while (row <= last && Search(static_cast<uint16_t>(row), i)) {
        const uint16_t partEnd = std::min(runs_[i].lastRow, last);
        const TxCellPattern& old = *runs_[i].pattern;
        const PlxPoolItem* item = nullptr;
        // A part for which no set border item is reported is passed over: it has no line to
        // restyle, and a box written here would only create a needless pattern.
        if (old.GetItemSet().GetItemState(ATTR_BORDER, true, &item) == PLX_ITEM_SET && item) {
            BoxItem box(static_cast<const BoxItem&>(*item));
            for (BoxLine side : {BOX_LINE_TOP, BOX_LINE_BOTTOM, BOX_LINE_LEFT, BOX_LINE_RIGHT}) {
                const BorderLine* cur = box.GetLine(side);
                // A null line removes all four sides. Otherwise only sides that already have a
                // line change, so restyling never adds a border.
                if (!line) {
                    box.SetLine(nullptr, side);
                } else if (cur) {
                    if (replace) {
                        box.SetLine(line, side);
                    } else {
                        // Without replace the side keeps its colour and takes just the widths and
                        // the distance of the given line.
                        BorderLine changed(cur->GetColor(), line->GetOutWidth(), line->GetInWidth(),
                                           line->GetDistance());
                        box.SetLine(&changed, side);
                    }
                }
            }
            TxCellPattern copy(old);
            copy.GetItemSet().Put(box);
            // The copy is complete before this call, which may release the pattern that old and
            // item refer to.
            AssignRunPart(i, static_cast<uint16_t>(row), partEnd, PutPattern(copy));
        }
        row = uint32_t(partEnd) + 1;
    }
}

void TxAttrRuns::MergePatternArea(uint16_t first, uint16_t last, std::unique_ptr<PlxItemSet>& set) const {
    if (!Ready() || first > TX_MAXROW || last > TX_MAXROW) return;
    TxAttrRunIterator it(*this, std::min(first, last), std::max(first, last));
    uint16_t f, l;
    while (const TxCellPattern* p = it.Next(f, l)) {
        // The first pattern's set is cloned as the start, unless the caller already brings one
        // from other columns; later patterns are merged into it. A caller can thus collect one set
        // over a whole block.
        if (!set)
            set.reset(p->GetItemSet().Clone());
        else
            set->MergeValues(p->GetItemSet(), false);
    }
}

void TxAttrRuns::SetPatternAreaKeepFlags(uint16_t first, uint16_t last, const TxCellPattern* pattern, bool isDefault) {
    if (!pattern) return;
    // Unless isDefault is set, the caller hands over one reference to pattern, so leaving early
    // has to release it.
    if (!Ready() || first > TX_MAXROW || last > TX_MAXROW) {
        if (!isDefault) Release(pattern);
        return;
    }
    if (first > last) std::swap(first, last);
    bool handedOver = !isDefault;  // the caller's reference is still unused
    uint32_t row = first;
    uint16_t i;
    while (row <= last && Search(static_cast<uint16_t>(row), i)) {
        const uint16_t partEnd = std::min(runs_[i].lastRow, last);
        const TxCellPattern& cur = *runs_[i].pattern;
        // A part that already has the pattern needs no work, and the reference handed over stays
        // free for a later part.
        if (&cur != pattern) {
            // Covered cells get a temporary pattern with their own merge flags put on top, because
            // losing the flags would uncover cells of a merge that still exists. The pool then
            // makes its own reference to it.
            if (IsOverlapped(cur)) {
                const PlxPoolItem& flags = cur.GetItem(ATTR_MERGE_FLAG);
                std::unique_ptr<TxCellPattern> temp;
                if (isDefault)
                    temp = std::make_unique<TxCellPattern>(pool_);
                else
                    temp = std::make_unique<TxCellPattern>(*pattern);
                temp->GetItemSet().Put(flags);
                SetPatternArea(static_cast<uint16_t>(row), partEnd, temp.get(), true);
            } else {
                // The first part uses up the caller's reference and each later part needs one
                // more: three parts take the one handed over and two added. The default pattern is
                // passed on without counting.
                if (handedOver)
                    handedOver = false;
                else if (!isDefault)
                    pool_->AddRef(*pattern);
                SetPatternArea(static_cast<uint16_t>(row), partEnd, pattern, false);
            }
        }
        row = uint32_t(partEnd) + 1;
    }
    // Reached with the reference unused when the parts were all covered cells or had the pattern
    // already.
    if (handedOver) Release(pattern);
}

void TxAttrRuns::ClearArea(uint16_t first, uint16_t last) {
    SetPatternAreaKeepFlags(first, last, GetDefaultPattern(), true);
}

void TxAttrRuns::DeleteAreaAttr(uint16_t first, uint16_t last) {
    if (!Ready() || first > TX_MAXROW || last > TX_MAXROW) return;
    // Merges starting in the area are undone first, so that flags still found afterwards belong to
    // merges that start elsewhere. Those have to be kept, which ClearArea does; without them the
    // area becomes one plain default run.
    RemoveMerge(first, last);
    if (HasAttrib(first, last, HASATTR_OVERLAPPED))
        ClearArea(first, last);
    else
        SetPatternArea(first, last, GetDefaultPattern(), false);
}

// --- merges ----------------------------------------------------------------

bool TxAttrRuns::ChangeMergeFlags(uint16_t first, uint16_t last, uint16_t bits, bool set) {
    if (!Ready() || first > TX_MAXROW || last > TX_MAXROW) return false;
    if (first > last) std::swap(first, last);
    bool changed = false;
    uint32_t row = first;
    uint16_t i;
    while (row <= last && Search(static_cast<uint16_t>(row), i)) {
        const uint16_t partEnd = std::min(runs_[i].lastRow, last);
        const TxCellPattern& cur = *runs_[i].pattern;
        const uint16_t old = MergeFlagsOf(cur);
        // Only the given bits change: flags 0x05 with bits 0x03 become 0x07 when setting and 0x04
        // when removing, so a filter button survives a change of the overlap bits.
        const uint16_t now = set ? static_cast<uint16_t>(old | bits) : static_cast<uint16_t>(old & ~bits);
        // Parts whose flags stay the same create no pattern and do not count as a change in the
        // answer.
        if (now != old) {
            TxCellPattern copy(cur);
            copy.GetItemSet().Put(TxMergeFlagItem(now));
            SetPatternArea(static_cast<uint16_t>(row), partEnd, &copy, true);
            changed = true;
        }
        row = uint32_t(partEnd) + 1;
    }
    return changed;
}

bool TxAttrRuns::ApplyMergeFlags(uint16_t first, uint16_t last, uint16_t bits) {
    return ChangeMergeFlags(first, last, bits, true);
}

bool TxAttrRuns::RemoveMergeFlags(uint16_t first, uint16_t last, uint16_t bits) {
    return ChangeMergeFlags(first, last, bits, false);
}

bool TxAttrRuns::ExtendMerge(uint16_t first, uint16_t last, uint16_t& lastCol, uint16_t& lastRow, bool refresh) {
    if (!Ready() || first > TX_MAXROW || last > TX_MAXROW) return false;
    if (first > last) std::swap(first, last);
    bool found = false;
    uint32_t row = first;
    uint16_t i;
    while (row <= last && Search(static_cast<uint16_t>(row), i)) {
        const uint16_t partEnd = std::min(runs_[i].lastRow, last);
        const auto& merge = static_cast<const TxMergeItem&>(runs_[i].pattern->GetItem(ATTR_MERGE));
        // Both limits only ever grow, so a caller can pass the same pair through several columns.
        // A merge of 3 columns and 2 rows at column 2, row 10 raises them to at least column 4 and
        // row 11.
        if (merge.IsMerged()) {
            found = true;
            const uint16_t origin = static_cast<uint16_t>(row);
            // A merge reaching past the table ends at its edge.
            const uint16_t endCol = static_cast<uint16_t>(
                std::min<uint32_t>(uint32_t(col_) + std::max<uint16_t>(merge.GetColMerge(), 1) - 1, TX_MAXCOL));
            const uint16_t endRow = static_cast<uint16_t>(
                std::min<uint32_t>(uint32_t(origin) + std::max<uint16_t>(merge.GetRowMerge(), 1) - 1, TX_MAXROW));
            lastCol = std::max(lastCol, endCol);
            lastRow = std::max(lastRow, endRow);
            if (refresh && doc_) {
                // The origin itself gets no flag. Cells to its right are marked as covered
                // horizontally, those below it vertically, and the rest of the block both ways.
                if (endCol > col_) doc_->ApplyMergeFlags(col_ + 1, origin, endCol, origin, tab_, MF_HOR);
                if (endRow > origin) doc_->ApplyMergeFlags(col_, origin + 1, col_, endRow, tab_, MF_VER);
                if (endCol > col_ && endRow > origin)
                    doc_->ApplyMergeFlags(col_ + 1, origin + 1, endCol, endRow, tab_, MF_HOR | MF_VER);
                // The flags may have split the runs below the origin.
                row = uint32_t(origin) + 1;
                continue;
            }
        }
        row = uint32_t(partEnd) + 1;
    }
    return found;
}

void TxAttrRuns::RemoveMerge(uint16_t first, uint16_t last) {
    if (!Ready() || first > TX_MAXROW || last > TX_MAXROW) return;
    if (first > last) std::swap(first, last);
    uint32_t row = first;
    uint16_t i;
    while (row <= last && Search(static_cast<uint16_t>(row), i)) {
        const uint16_t partEnd = std::min(runs_[i].lastRow, last);
        const auto& merge = static_cast<const TxMergeItem&>(runs_[i].pattern->GetItem(ATTR_MERGE));
        if (merge.IsMerged() && doc_) {
            const uint16_t origin = static_cast<uint16_t>(row);
            // The corners are worked out before the document is called, because merge refers into
            // the run's pattern and that pattern may be released by the change.
            const uint16_t endCol = static_cast<uint16_t>(
                std::min<uint32_t>(uint32_t(col_) + std::max<uint16_t>(merge.GetColMerge(), 1) - 1, TX_MAXCOL));
            const uint16_t endRow = static_cast<uint16_t>(
                std::min<uint32_t>(uint32_t(origin) + std::max<uint16_t>(merge.GetRowMerge(), 1) - 1, TX_MAXROW));
            // The order is origin first, then the flags of the whole block. The calls go through
            // the document because the block can reach into other columns.
            doc_->ApplyAttr(col_, origin, tab_, pool_->GetDefaultItem(ATTR_MERGE));
            TxCellPattern flagsOnly(pool_);
            // Only the merge flag item is set in this pattern, so that it is the only attribute
            // the pattern brings to the block.
            flagsOnly.GetItemSet().Put(pool_->GetDefaultItem(ATTR_MERGE_FLAG));
            doc_->ApplyPatternArea(col_, origin, endCol, endRow, tab_, flagsOnly);
            // The origin's run has changed; go on behind the origin so that a
            // document that cannot undo the merge does not stop the walk.
            row = uint32_t(origin) + 1;
            continue;
        }
        row = uint32_t(partEnd) + 1;
    }
}

// --- tests -----------------------------------------------------------------

bool TxAttrRuns::HasAttrib(uint16_t first, uint16_t last, uint16_t flags) const {
    if (!Ready() || first > TX_MAXROW || last > TX_MAXROW) return false;
    // The bits in flags are alternatives: the walk stops at the first run that meets one of them,
    // and with no bit set the answer is false.
    TxAttrRunIterator it(*this, std::min(first, last), std::max(first, last));
    uint16_t f, l;
    while (const TxCellPattern* p = it.Next(f, l)) {
        if (flags & HASATTR_LINES) {
            if (static_cast<const BoxItem&>(p->GetItem(ATTR_BORDER)).HasLine()) return true;
        }
        if (flags & HASATTR_MERGED) {
            if (static_cast<const TxMergeItem&>(p->GetItem(ATTR_MERGE)).IsMerged()) return true;
        }
        if (flags & HASATTR_OVERLAPPED) {
            if (IsOverlapped(*p)) return true;
        }
        if (flags & HASATTR_PROTECTED) {
            const auto& prot = static_cast<const TxProtectionItem&>(p->GetItem(ATTR_PROTECTION));
            // A hidden cell counts as protected here even when its protect flag is off.
            if (prot.GetProtect() || prot.GetHideCell()) return true;
        }
    }
    return false;
}

// Comparing pointers is enough, as the default is one object of the pool.
bool TxAttrRuns::IsDefault() const { return Ready() && count_ == 1 && runs_[0].pattern == GetDefaultPattern(); }

uint16_t TxAttrRuns::GetFirstNonDefaultRow() const {
    if (!Ready()) return 0;
    // The answer 0 is ambiguous: it stands for a first row with its own formatting and also for a
    // column that is default throughout. IsDefault tells them apart.
    if (count_ > 1 && runs_[0].pattern == GetDefaultPattern()) return static_cast<uint16_t>(runs_[0].lastRow + 1);
    return 0;
}

uint16_t TxAttrRuns::GetLastNonDefaultRow(bool testLastRun) const {
    if (!Ready()) return 0;
    // Without testLastRun the final run is ignored whatever its pattern, so formatting down to the
    // table's end does not count: runs ending at 4, 9 and 8191 give 9.
    if (testLastRun && runs_[count_ - 1].pattern != GetDefaultPattern()) return TX_MAXROW;
    return count_ > 1 ? runs_[count_ - 2].lastRow : 0;
}

bool TxAttrRuns::IsEqual(const TxAttrRuns& other) const {
    // Patterns are compared by pointer, so the answer is meaningful only for columns that share a
    // pool.
    if (count_ != other.count_) return false;
    for (uint16_t i = 0; i < count_; ++i)
        if (runs_[i].lastRow != other.runs_[i].lastRow || runs_[i].pattern != other.runs_[i].pattern) return false;
    return true;
}

bool TxAttrRuns::IsStyleUsed(const TxStyleSheet* sheet) const {
    if (!Ready()) return false;
    for (uint16_t i = 0; i < count_; ++i)
        if (runs_[i].pattern->GetStyleSheet() == sheet) return true;
    return false;
}

void TxAttrRuns::FindStyleUsage(const TxStyleSheet* sheet, uint8_t* rows, bool reset) {
    if (!Ready()) return;
    // The standard style is looked up only for a reset. Without it, or when it is the searched
    // style itself, the runs stay as they are.
    TxStyleSheet* standard = reset && doc_ ? doc_->GetStandardCellStyle() : nullptr;
    uint32_t row = 0;
    uint16_t i;
    while (row <= TX_MAXROW && Search(static_cast<uint16_t>(row), i)) {
        const uint16_t runEnd = runs_[i].lastRow;
        if (runs_[i].pattern->GetStyleSheet() == sheet) {
            // rows may be null; otherwise it needs TX_MAXROW + 1 entries. Used rows are set to 1
            // and others left alone, so marks of several columns can be collected in one array.
            if (rows) std::fill(rows + row, rows + runEnd + 1, uint8_t(1));
            if (reset && standard && standard != sheet) {
                TxCellPattern copy(*runs_[i].pattern);
                copy.SetStyleSheet(standard);
                AssignRunPart(i, static_cast<uint16_t>(row), runEnd, PutPattern(copy));
            }
        }
        row = uint32_t(runEnd) + 1;
    }
}

// --- rows and copying ------------------------------------------------------

void TxAttrRuns::InsertRows(uint16_t row, uint16_t count) {
    if (!Ready() || row > TX_MAXROW || count == 0) return;
    // The count is cut to the rows from row to the table's end.
    count = static_cast<uint16_t>(std::min<uint32_t>(count, uint32_t(TX_MAXROW) + 1 - row));
    for (uint16_t i = 0; i + 1 < count_; ++i) {
        // A run ending directly above row is stretched as well, so new rows take the formatting of
        // the row above: with a run ending at 4, inserting 3 rows at row 5 makes it end at 7. At
        // row 0 the first run grows.
        if (uint32_t(runs_[i].lastRow) + 1 < row) continue;
        const uint32_t moved = uint32_t(runs_[i].lastRow) + count;
        // Later runs would now start past the last row, so they are dropped and this one closes
        // the column.
        if (moved >= TX_MAXROW) {
            // Pushed to the end: this run becomes the last one.
            runs_[i].lastRow = TX_MAXROW;
            RemoveRuns(static_cast<uint16_t>(i + 1), static_cast<uint16_t>(count_ - 1));
            break;
        }
        runs_[i].lastRow = static_cast<uint16_t>(moved);
    }
}

void TxAttrRuns::DeleteRows(uint16_t row, uint16_t count) {
    if (!Ready() || row > TX_MAXROW || count == 0) return;
    count = static_cast<uint16_t>(std::min<uint32_t>(count, uint32_t(TX_MAXROW) + 1 - row));
    // With runs ending at 4, 9 and 8191, deleting rows 3..6 cuts the first to end at 2, moves the
    // second end up to 5 and leaves the last at 8191.
    const uint32_t end = uint32_t(row) + count - 1;
    // Runs (except the last) that end inside the deleted rows.
    int first = -1, lastIn = -1;
    // The last run is left out because its end has to stay at TX_MAXROW.
    for (uint16_t i = 0; i + 1 < count_; ++i) {
        if (runs_[i].lastRow >= row && runs_[i].lastRow <= end) {
            if (first < 0) first = i;
            lastIn = i;
        }
    }
    if (first >= 0) {
        uint16_t f = static_cast<uint16_t>(first);
        // A run that begins above the deletion keeps its upper part; runs lying wholly inside are
        // removed below.
        if (GetRunStart(f) < row) {
            runs_[f].lastRow = static_cast<uint16_t>(row - 1);
            ++f;
        }
        if (f <= lastIn) RemoveRuns(f, static_cast<uint16_t>(lastIn));
        // Removing runs can bring two equal patterns together. The earlier run goes, and the later
        // one, whose start follows from its new neighbour, takes over the rows.
        if (f > 0 && f < count_ && runs_[f - 1].pattern == runs_[f].pattern)
            RemoveRuns(static_cast<uint16_t>(f - 1), static_cast<uint16_t>(f - 1));
    }
    // Runs ending inside the deletion have been dealt with, so an end at or after row lies beyond
    // the deleted rows and can be moved up by count without falling below row.
    for (uint16_t i = 0; i + 1 < count_; ++i)
        if (runs_[i].lastRow >= row) runs_[i].lastRow = static_cast<uint16_t>(runs_[i].lastRow - count);
    const TxCellPattern* def = GetDefaultPattern();
    // The last run still reaches the table's end and would also fill the rows freed at the bottom.
    // These become default: after deleting 10 rows, rows 8182..8191.
    if (runs_[count_ - 1].pattern != def)
        SetPatternArea(static_cast<uint16_t>(TX_MAXROW + 1 - count), TX_MAXROW, PutPattern(*def), false);
}

void TxAttrRuns::MoveFrom(uint16_t first, uint16_t last, TxAttrRuns& source) {
    if (!Ready() || !source.Ready() || first > TX_MAXROW || last > TX_MAXROW) return;
    if (first > last) std::swap(first, last);
    uint32_t row = first;
    uint16_t i;
    while (row <= last && source.Search(static_cast<uint16_t>(row), i)) {
        const uint16_t partEnd = std::min(source.runs_[i].lastRow, last);
        // The pool takes a reference for this column, so clearing the source afterwards cannot
        // free the pattern.
        SetPatternArea(static_cast<uint16_t>(row), partEnd, source.runs_[i].pattern, true);
        row = uint32_t(partEnd) + 1;
    }
    // The source is cleared only after the whole range is copied, since this replaces its runs.
    // Its merges starting there are undone as well.
    source.DeleteAreaAttr(first, last);
}

namespace {

// The target rows first..last clipped so that they and their source rows
// (target - delta) lie inside 0..8191; false when nothing is left.
bool ClipCopyRange(uint16_t& first, uint16_t& last, int16_t delta) {
    if (first > last) std::swap(first, last);
    // A delta of 3 on target rows 0..10 leaves 3..10, fed from source rows 0..7; a delta of -2
    // ends the target at 8189 at the latest.
    int32_t f = std::max<int32_t>({first, 0, delta});
    int32_t l = std::min<int32_t>({last, TX_MAXROW, TX_MAXROW + delta});
    if (f > l) return false;
    first = static_cast<uint16_t>(f);
    last = static_cast<uint16_t>(l);
    return true;
}

}  // namespace

void TxAttrRuns::CopyTo(uint16_t first, uint16_t last, int16_t delta, TxAttrRuns& target, bool stripFlags) const {
    // Copying onto the same column is refused: the iterator walks these runs and would lose its
    // place when they are replaced.
    if (!Ready() || !target.Ready() || &target == this) return;
    if (!ClipCopyRange(first, last, delta)) return;
    const bool samePool = target.pool_ == pool_;
    // Only a copy into another pool needs the conversion table, as number format keys belong to
    // their document.
    const TxFormatConvTable* conv = !samePool && target.doc_ ? target.doc_->GetFormatConvTable() : nullptr;
    const TxCellPattern* def = GetDefaultPattern();
    // Collected first: the target may share nothing with us, but the walk
    // must not depend on the target's changes either way.
    TxAttrRunIterator it(*this, static_cast<uint16_t>(first - delta), static_cast<uint16_t>(last - delta));
    uint16_t f, l;
    while (const TxCellPattern* p = it.Next(f, l)) {
        std::unique_ptr<TxCellPattern> stripped;
        const TxCellPattern* src = p;
        // The flags are cleared on a private copy, because the pooled pattern is shared. Patterns
        // that do not set the flag go on unchanged, without a copy.
        if (stripFlags && p != def && p->GetItemSet().GetItemState(ATTR_MERGE_FLAG, false) == PLX_ITEM_SET) {
            stripped = std::make_unique<TxCellPattern>(*p);
            stripped->GetItemSet().ClearItem(ATTR_MERGE_FLAG);
            src = stripped.get();
        }
        const TxCellPattern* brought;
        // In each case brought can be handed over with put false: it is either a pooled reference
        // or the target's default. A pattern from another pool must be copied there, as runs may
        // not hold foreign pointers.
        if (samePool)
            brought = target.PutPattern(*src);
        else if (p == def)
            brought = target.GetDefaultPattern();  // the defaults correspond
        else
            brought = target.Indexed(&src->CopyToPool(*target.pool_, conv, target.StyleLike(*src)));
        target.SetPatternArea(static_cast<uint16_t>(f + delta), static_cast<uint16_t>(l + delta), brought, false);
    }
}

void TxAttrRuns::CopyFrom(uint16_t first, uint16_t last, int16_t delta, const TxAttrRuns& source) {
    if (!Ready() || !source.Ready() || &source == this) return;
    if (!ClipCopyRange(first, last, delta)) return;
    // Without covered cells in the target rows the plain copy does. Otherwise the loop below
    // brings the patterns over in the same way but assigns them so that the target's own merge
    // flags survive.
    if (!HasAttrib(first, last, HASATTR_OVERLAPPED)) {
        source.CopyTo(first, last, delta, *this, false);
        return;
    }
    const bool samePool = source.pool_ == pool_;
    const TxFormatConvTable* conv = !samePool && doc_ ? doc_->GetFormatConvTable() : nullptr;
    const TxCellPattern* srcDef = source.GetDefaultPattern();
    TxAttrRunIterator it(source, static_cast<uint16_t>(first - delta), static_cast<uint16_t>(last - delta));
    uint16_t f, l;
    while (const TxCellPattern* p = it.Next(f, l)) {
        const TxCellPattern* brought;
        if (samePool)
            brought = PutPattern(*p);
        else if (p == srcDef)
            brought = GetDefaultPattern();
        else
            brought = Indexed(&p->CopyToPool(*pool_, conv, StyleLike(*p)));
        // The last argument tells whether brought is the default, which has no reference to hand
        // over.
        SetPatternAreaKeepFlags(static_cast<uint16_t>(f + delta), static_cast<uint16_t>(l + delta), brought,
                                brought == GetDefaultPattern());
    }
}

// --- borders ---------------------------------------------------------------

const BorderLine& TxAttrRuns::GetMixedLine() {
    // This line of zero widths marks a side whose cells disagree. As a static object it outlives
    // any box it is set in.
    static const BorderLine mixed(Color(0), 0, 0, 0);
    return mixed;
}

namespace {

// Merges one line into a target line under its first-seen byte.
template <class SetFn>
void MergeLine(const BorderLine* current, const BorderLine* line, uint8_t& seen, SetFn set) {
    // The byte is needed because a null line alone cannot tell "not looked at yet" from "the first
    // cell has no line".
    if (!seen) {
        set(line);
        seen = 1;
        return;
    }
    // Once a side is mixed it stays so: a later line either equals the mark or differs and sets it
    // again.
    if ((!current && !line) || (current && line && *current == *line)) return;
    set(&TxAttrRuns::GetMixedLine());
}

void MergeFrame(const TxCellPattern& p, BoxItem& frame, BoxInfoItem& info, uint8_t seen[6], bool left, bool right,
                bool top, bool bottom) {
    // A side on the block's edge goes to the frame, an inner one to the info item. Inner tops and
    // bottoms share the horizontal slot, inner lefts and rights the vertical one. The seen bytes
    // stand for left, right, top, bottom, horizontal and vertical, in this order.
    const auto& box = static_cast<const BoxItem&>(p.GetItem(ATTR_BORDER));
    auto toFrame = [&frame](BoxLine side) { return [&frame, side](const BorderLine* l) { frame.SetLine(l, side); }; };
    auto toInfo = [&info](BoxInfoLine which) {
        return [&info, which](const BorderLine* l) { info.SetLine(l, which); };
    };
    if (top)
        MergeLine(frame.GetTop(), box.GetTop(), seen[2], toFrame(BOX_LINE_TOP));
    else
        MergeLine(info.GetHori(), box.GetTop(), seen[4], toInfo(BOXINFO_LINE_HORI));
    if (bottom)
        MergeLine(frame.GetBottom(), box.GetBottom(), seen[3], toFrame(BOX_LINE_BOTTOM));
    else
        MergeLine(info.GetHori(), box.GetBottom(), seen[4], toInfo(BOXINFO_LINE_HORI));
    if (left)
        MergeLine(frame.GetLeft(), box.GetLeft(), seen[0], toFrame(BOX_LINE_LEFT));
    else
        MergeLine(info.GetVert(), box.GetLeft(), seen[5], toInfo(BOXINFO_LINE_VERT));
    if (right)
        MergeLine(frame.GetRight(), box.GetRight(), seen[1], toFrame(BOX_LINE_RIGHT));
    else
        MergeLine(info.GetVert(), box.GetRight(), seen[5], toInfo(BOXINFO_LINE_VERT));
}

}  // namespace

void TxAttrRuns::GetBlockFrame(BoxItem& frame, BoxInfoItem& info, uint8_t seen[6], uint16_t first, uint16_t last,
                               bool leftEdge, bool rightEdge) const {
    // The seen bytes are not reset here, so frame, info and seen can be passed from column to
    // column. The caller clears them once before the first.
    if (!Ready() || first > TX_MAXROW || last > TX_MAXROW) return;
    if (first > last) std::swap(first, last);
    if (first == last) {
        MergeFrame(*GetPattern(first), frame, info, seen, leftEdge, rightEdge, true, true);
        return;
    }
    MergeFrame(*GetPattern(first), frame, info, seen, leftEdge, rightEdge, true, false);
    // Rows between the first and the last have no outer top or bottom. Looking at a run once is
    // enough, because merging the same lines again changes nothing.
    if (last - first > 1) {
        TxAttrRunIterator it(*this, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(last - 1));
        uint16_t f, l;
        while (const TxCellPattern* p = it.Next(f, l))
            MergeFrame(*p, frame, info, seen, leftEdge, rightEdge, false, false);
    }
    MergeFrame(*GetPattern(last), frame, info, seen, leftEdge, rightEdge, false, true);
}

bool TxAttrRuns::ApplyFrameRange(const BoxItem& frame, const BoxInfoItem& info, uint16_t first, uint16_t last,
                                 bool leftEdge, bool rightEdge, bool topEdge, bool bottomEdge) {
    // The old box is read from the first row only, so first..last must lie within one run.
    // ApplyBlockFrame sees to that.
    const auto& old = static_cast<const BoxItem&>(GetPattern(first)->GetItem(ATTR_BORDER));
    BoxItem box(old);
    // A side that info does not mark as valid keeps the cells' own line. Whether a side lies on
    // the edge decides both which mark is asked and where the new line comes from.
    if (info.IsValid(leftEdge ? BOXINFO_VALID_LEFT : BOXINFO_VALID_VERT))
        box.SetLine(leftEdge ? frame.GetLeft() : info.GetVert(), BOX_LINE_LEFT);
    if (info.IsValid(rightEdge ? BOXINFO_VALID_RIGHT : BOXINFO_VALID_VERT))
        box.SetLine(rightEdge ? frame.GetRight() : info.GetVert(), BOX_LINE_RIGHT);
    if (info.IsValid(topEdge ? BOXINFO_VALID_TOP : BOXINFO_VALID_HORI))
        box.SetLine(topEdge ? frame.GetTop() : info.GetHori(), BOX_LINE_TOP);
    if (info.IsValid(bottomEdge ? BOXINFO_VALID_BOTTOM : BOXINFO_VALID_HORI))
        box.SetLine(bottomEdge ? frame.GetBottom() : info.GetHori(), BOX_LINE_BOTTOM);
    // An unchanged box leaves the pool and the runs alone and is reported as no change.
    if (box == static_cast<const PlxPoolItem&>(old)) return false;
    PlxItemPoolCache cache(pool_, &box);
    ApplyCacheArea(first, last, cache);
    return true;
}

bool TxAttrRuns::ApplyBlockFrame(const BoxItem& frame, const BoxInfoItem& info, uint16_t first, uint16_t last,
                                 bool leftEdge, bool rightEdge) {
    if (!Ready() || first > TX_MAXROW || last > TX_MAXROW) return false;
    if (first > last) std::swap(first, last);
    // A single row is top and bottom edge at once, so both outer lines go to it.
    if (first == last) return ApplyFrameRange(frame, info, first, first, leftEdge, rightEdge, true, true);
    bool changed = ApplyFrameRange(frame, info, first, first, leftEdge, rightEdge, true, false);
    uint32_t row = uint32_t(first) + 1;
    uint16_t i;
    // Walks only the rows strictly between: for rows 2..5 it covers 3..4, for rows 2..3 nothing.
    // The run is looked up anew since the calls can change the array.
    while (row + 1 <= last && Search(static_cast<uint16_t>(row), i)) {
        const uint16_t partEnd = std::min<uint16_t>(runs_[i].lastRow, static_cast<uint16_t>(last - 1));
        if (ApplyFrameRange(frame, info, static_cast<uint16_t>(row), partEnd, leftEdge, rightEdge, false, false))
            changed = true;
        row = uint32_t(partEnd) + 1;
    }
    if (ApplyFrameRange(frame, info, last, last, leftEdge, rightEdge, false, true)) changed = true;
    return changed;
}

// --- stream ----------------------------------------------------------------

bool TxAttrRuns::Store(ObStream& stream) const {
    // Writes the number of runs, then the last row and pool index of each. The patterns themselves
    // are not written here, so the indexes mean something only together with the pool's own data.
    stream << count_;
    for (uint16_t i = 0; i < count_; ++i) {
        const uint16_t index = pool_ ? pool_->GetIndex(*runs_[i].pattern) : PLX_INDEX_NONE;
        stream << runs_[i].lastRow << index;
    }
    return stream.GetError() == ERRCODE_NONE;
}

bool TxAttrRuns::Load(ObStream& stream) {
    if (!pool_) {
        stream.SetError(ERRCODE_IO_GENERAL);
        return false;
    }
    // The old runs go before anything is read, so a failed load does not bring them back.
    Reset(nullptr, false);
    uint16_t count = 0;
    stream >> count;
    // A column has at least one run and at most one for each row; the limit also bounds the
    // allocation that follows.
    bool ok = stream.GetError() == ERRCODE_NONE && count >= 1 && count <= uint32_t(TX_MAXROW) + 1;
    std::unique_ptr<TxAttrRun[]> runs;
    if (ok) {
        runs = NewRuns(count);
        if (!runs) {
            stream.SetError(ERRCODE_IO_OUTOFMEMORY);
            ok = false;
        }
    }
    for (uint16_t i = 0; ok && i < count; ++i) {
        uint16_t lastRow = 0, index = 0;
        stream >> lastRow >> index;
        if (stream.GetError() != ERRCODE_NONE) {
            ok = false;
            break;
        }
        // The index is resolved against the pool, whose patterns must therefore be loaded before
        // the columns.
        const PlxPoolItem* item = pool_->LoadSurrogate(ATTR_PATTERN, index, false);
        const bool ordered = i == 0 || lastRow > runs[i - 1].lastRow;
        // The ends must rise, and only the final one may and must be TX_MAXROW: 4, 9, 8191 is
        // accepted, while 9, 4, 8191 or a list ending at 8000 is rejected. Searches depend on
        // this.
        const bool ends = i + 1 < count ? lastRow < TX_MAXROW : lastRow == TX_MAXROW;
        if (!item || !ordered || !ends) {
            ok = false;
            break;
        }
        runs[i] = {lastRow, static_cast<const TxCellPattern*>(item)};
    }
    if (ok) {
        runs_ = std::move(runs);
        count_ = count;
        return true;
    }
    stream.SetError(ERRCODE_IO_WRONGFORMAT);
    // The column stays usable: one default run, which needs no reference.
    Reset(GetDefaultPattern(), true);
    return false;
}

// --- iterator --------------------------------------------------------------

TxAttrRunIterator::TxAttrRunIterator(const TxAttrRuns& runs, uint16_t first, uint16_t last)
    : runs_(runs), first_(first), last_(last) {
    // An empty range or a column without runs makes an iterator that is finished from the start.
    // It keeps only a reference and an index, so the column must not change during the walk.
    if (first > last || !runs.Search(first, index_)) done_ = true;
}

const TxCellPattern* TxAttrRunIterator::Next(uint16_t& first, uint16_t& last) {
    if (done_ || index_ >= runs_.GetRunCount()) return nullptr;
    const uint16_t start = runs_.GetRunStart(index_);
    if (start > last_) {
        done_ = true;
        return nullptr;
    }
    const TxAttrRun& run = runs_.GetRuns()[index_++];
    // The rows are cut to the asked range: with a run of rows 5..9 and the range 7..20, the first
    // answer is 7..9.
    first = std::max(start, first_);
    last = std::min(run.lastRow, last_);
    // Ends the walk here, so the next call returns null and leaves the caller's first and last
    // untouched.
    if (run.lastRow >= last_) done_ = true;
    return run.pattern;
}

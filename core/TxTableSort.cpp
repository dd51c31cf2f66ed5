// The table sort: the rows (or columns) of an area reordered in place by up
// to three keys, with their attributes and filter flags when asked.
//
// The sort is the program's own quick sort over the cells, so that equal keys
// end in the order users of this program have always seen. Reading a key
// cell (a column search, perhaps a formula value, a display text and a
// German collation) for every comparison would dominate its time; the sorter
// therefore reads each key cell once, ranks the key's texts once by the
// collation, and keeps these per-element keys beside the table, exchanging
// them together with the cells.
//
// Exchanging two rows costs a search in every column. Unless the block holds
// formula cells, the sort therefore runs on the element numbers only and
// the table then takes the final order in one pass, with at most one
// exchange per element. Formula cells adjust their references at every
// exchange, and the places they pass through matter, so a block with
// formulas is exchanged step by step as the sort goes.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

#include "core/TxAttrRuns.h"
#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxCellPattern.h"
#include "core/TxColumn.h"
#include "core/TxFormulaCell.h"
#include "core/TxGlobal.h"
#include "core/TxParams.h"
#include "core/TxRandom.h"
#include "core/TxTable.h"
#include "core/TxUserList.h"
#include "plxcore/PlxItemPool.h"
#include "rtools/LocaleSettings.h"

namespace {

// Row flag bits that travel with a sorted row when the caller asks for it.
constexpr uint8_t kMovedRowFlags = CR_HIDDEN | CR_FILTERED;

// What one key cell of one element sorts by.
struct KeyEntry {
    enum Kind : uint8_t {
        EMPTY = 0,   // no cell, or a note only: after everything
        NUMBER = 1,  // value, formula or any other non-text cell
        TEXT = 2,    // string or edit cell: compares as text with anything
    };
    uint8_t kind = EMPTY;
    double value = 0.0;
    // Place of the element's text in the key's collation order; equal texts
    // (by the collation) share a rank. Set for every non-empty entry when the
    // key holds a text at all.
    int32_t rank = 0;
};

struct SortKey {
    uint16_t field = 0;
    bool ascending = true;
    bool useList = false;
    // The key cells lie inside the exchanged block, so they move with it.
    bool moves = false;
    bool hasText = false;
    std::vector<KeyEntry> entries;  // by element index - first
};

// Text order of one key: -1 a first, 0 equal, 1 b first.
class TextOrder {
public:
    TextOrder(bool caseSensitive, const TxUserList* list)
        : caseSensitive_(caseSensitive), list_(list), locale_(GetGlobalLocaleSettings()) {}

    // The form the texts are compared in.
    void Prepare(String& text) const {
        if (!list_ && !caseSensitive_) locale_.NormalizeString(text, LOCALE_CAPITALS);
    }

    int Compare(const String& a, const String& b) const {
        if (list_) {
            const TxUserListCompare r = caseSensitive_ ? list_->Compare(a, b) : list_->CompareCaseInsensitive(a, b);
            return r == TXUL_EQUAL ? 0 : r == TXUL_FIRST ? -1 : 1;
        }
        LocaleCompare r = locale_.Compare(a, b, LOCALE_CAPITALS);
        // German collation regardless of case first; with regard to case,
        // texts that differ only in case are then told apart by it.
        if (r == LOCALE_COMPARE_EQUAL && caseSensitive_) r = locale_.Compare(a, b, LOCALE_NATIONAL);
        return r == LOCALE_COMPARE_EQUAL ? 0 : r == LOCALE_COMPARE_FIRST ? -1 : 1;
    }

private:
    bool caseSensitive_;
    const TxUserList* list_;
    const LocaleSettings& locale_;
};

class TxTableSorter {
public:
    TxTableSorter(TxTable& table, const TxSortParams& params, bool moveRowFlags)
        : table_(table), p_(params), moveRowFlags_(moveRowFlags) {}

    void Run();

private:
    void ReadKeys();
    void ReadKey(SortKey& key);
    void RankTexts(SortKey& key, const std::vector<String>& texts);

    int Compare(int32_t a, int32_t b) const;
    static int CompareCells(const KeyEntry& a, const KeyEntry& b, bool ascending);
    void Swap(int32_t a, int32_t b);
    void SwapRows(uint16_t a, uint16_t b);
    void SwapCols(uint16_t a, uint16_t b);
    void SwapRowFlags(uint16_t a, uint16_t b);
    void SwapPatterns(TxColumn& colA, uint16_t rowA, TxColumn& colB, uint16_t rowB);
    bool HasFormulas() const;
    // The rows first_..last_ of the column share one pattern.
    bool HasOnePattern(const TxColumn& column) const;
    // The table takes the order the sort left in order_.
    void ApplyOrder();
    bool IsSorted(int32_t first, int32_t last) const;
    void Shuffle(int32_t first, int32_t last);
    void QuickSort(int32_t lo, int32_t hi);

    TxTable& table_;
    TxSortParams p_;
    bool moveRowFlags_;
    int32_t first_ = 0;
    int32_t last_ = -1;
    SortKey keys_[TX_MAXSORT];
    uint16_t keyCount_ = 0;  // keys_[0..keyCount_) in comparison order
    // The table's rows (columns) are exchanged at the end, not while sorting.
    bool deferred_ = false;
    // With deferred_: order_[i] is the element (index - first) that belongs
    // at first + i.
    std::vector<uint16_t> order_;
};

void TxTableSorter::Run() {
    if (p_.nCol1 > p_.nCol2) std::swap(p_.nCol1, p_.nCol2);
    if (p_.nRow1 > p_.nRow2) std::swap(p_.nRow1, p_.nRow2);
    if (!ValidColRow(p_.nCol1, p_.nRow1) || !ValidColRow(p_.nCol2, p_.nRow2)) return;
    if (!p_.bDoSort[0]) return;  // no key: every element compares equal

    if (p_.bByRow) {
        uint16_t used = 0;
        for (uint16_t c = p_.nCol1; c <= p_.nCol2; ++c) {
            const TxColumn* column = table_.GetColumn(c);
            if (!column->IsEmpty()) used = std::max(used, column->GetLastRow());
        }
        last_ = std::min(p_.nRow2, used);
        first_ = p_.nRow1 + (p_.bHasHeader ? 1 : 0);
    } else {
        uint16_t last = p_.nCol2;
        while (last > p_.nCol1 && table_.GetColumn(last)->IsBlockEmpty(p_.nRow1, p_.nRow2)) --last;
        last_ = last;
        first_ = p_.nCol1 + (p_.bHasHeader ? 1 : 0);
    }
    if (first_ >= last_) return;

    ReadKeys();
    if (IsSorted(first_, last_)) return;
    deferred_ = !HasFormulas();
    if (deferred_) {
        order_.resize(size_t(last_ - first_ + 1));
        std::iota(order_.begin(), order_.end(), uint16_t(0));
    }
    if (p_.bByRow) Shuffle(first_, last_);
    QuickSort(first_, last_);
    if (deferred_) ApplyOrder();
}

bool TxTableSorter::HasOnePattern(const TxColumn& column) const {
    const TxAttrRuns* runs = column.GetAttrRuns();
    uint16_t i = 0;
    return runs == nullptr || (runs->Search(uint16_t(first_), i) && runs->GetRuns()[i].lastRow >= last_);
}

bool TxTableSorter::HasFormulas() const {
    if (p_.bByRow) {
        for (uint16_t c = p_.nCol1; c <= p_.nCol2; ++c) {
            TxColumnIterator it(*table_.GetColumn(c), uint16_t(first_), uint16_t(last_));
            uint16_t row;
            TxCell* cell;
            while (it.Next(row, cell))
                if (cell->GetCellType() == CELLTYPE_FORMULA) return true;
        }
    } else {
        for (int32_t c = first_; c <= last_; ++c) {
            TxColumnIterator it(*table_.GetColumn(uint16_t(c)), p_.nRow1, p_.nRow2);
            uint16_t row;
            TxCell* cell;
            while (it.Next(row, cell))
                if (cell->GetCellType() == CELLTYPE_FORMULA) return true;
        }
    }
    return false;
}

void TxTableSorter::ApplyOrder() {
    // Cycle by cycle: each exchange brings one element to its place. By
    // rows, one column after the other, so that each pass stays within one
    // column's entries.
    const size_t n = order_.size();
    std::vector<uint8_t> done(n);
    const auto forEachExchange = [&](auto&& exchange) {
        std::fill(done.begin(), done.end(), uint8_t(0));
        for (size_t start = 0; start < n; ++start) {
            if (done[start] || order_[start] == start) continue;
            size_t cur = start;
            for (;;) {
                done[cur] = 1;
                const size_t next = order_[cur];
                if (next == start) break;
                exchange(uint16_t(first_ + int32_t(cur)), uint16_t(first_ + int32_t(next)));
                cur = next;
            }
        }
    };
    if (!p_.bByRow) {
        forEachExchange([&](uint16_t a, uint16_t b) { SwapCols(a, b); });
        return;
    }
    for (uint16_t c = p_.nCol1; c <= p_.nCol2; ++c) {
        TxColumn& column = *table_.GetColumn(c);
        column.PermuteRows(uint16_t(first_), order_);
        // Patterns move only where the block holds more than one.
        if (p_.bIncludePattern && !HasOnePattern(column))
            forEachExchange([&](uint16_t a, uint16_t b) { SwapPatterns(column, a, column, b); });
    }
    if (moveRowFlags_) forEachExchange([&](uint16_t a, uint16_t b) { SwapRowFlags(a, b); });
}

void TxTableSorter::ReadKeys() {
    // Key 1 is on (tested by Run); keys 2 and 3 add to it when they are on.
    for (uint16_t k = 0; k < TX_MAXSORT; ++k) {
        if (!p_.bDoSort[k]) continue;
        SortKey& key = keys_[keyCount_++];
        key.field = p_.nField[k];
        key.ascending = p_.bAscending[k];
        // Only key 1 follows a user list.
        key.useList = k == 0 && p_.bUserDef;
        key.moves = p_.bByRow ? (key.field >= p_.nCol1 && key.field <= p_.nCol2)
                              : (key.field >= p_.nRow1 && key.field <= p_.nRow2);
        ReadKey(key);
    }
}

void TxTableSorter::ReadKey(SortKey& key) {
    const size_t n = size_t(last_ - first_ + 1);
    key.entries.assign(n, KeyEntry());
    std::vector<String> texts(n);
    for (size_t i = 0; i < n; ++i) {
        const uint16_t col = p_.bByRow ? key.field : uint16_t(first_ + i);
        const uint16_t row = p_.bByRow ? uint16_t(first_ + i) : key.field;
        TxCell* cell = table_.GetCell(col, row);
        if (!cell) continue;
        KeyEntry& e = key.entries[i];
        switch (cell->GetCellType()) {
        case CELLTYPE_NOTE:
            break;
        case CELLTYPE_STRING:
            e.kind = KeyEntry::TEXT;
            texts[i] = static_cast<TxStringCell*>(cell)->GetString();
            break;
        case CELLTYPE_EDIT:
            e.kind = KeyEntry::TEXT;
            table_.GetString(col, row, texts[i]);
            break;
        case CELLTYPE_VALUE:
            e.kind = KeyEntry::NUMBER;
            e.value = static_cast<TxValueCell*>(cell)->GetValue();
            break;
        case CELLTYPE_FORMULA: {
            // A text result sorts as its text; a number or an error as
            // the number.
            auto* f = static_cast<TxFormulaCell*>(cell);
            if (!f->IsValue() && f->GetErrCode() == 0) {
                e.kind = KeyEntry::TEXT;
                f->GetString(texts[i]);
            } else {
                e.kind = KeyEntry::NUMBER;
                f->GetValue(e.value);
            }
            break;
        }
        default:
            e.kind = KeyEntry::NUMBER;
            break;
        }
        if (e.kind == KeyEntry::TEXT) key.hasText = true;
    }
    if (key.hasText) RankTexts(key, texts);
}

void TxTableSorter::RankTexts(SortKey& key, const std::vector<String>& texts) {
    const TxUserList* list = nullptr;
    if (key.useList) {
        const TxUserListSet* lists = GetUserListSet();
        // No list at the index: the texts compare as without one.
        if (lists && p_.nUserIndex < lists->GetCount()) list = lists->GetList(p_.nUserIndex);
    }
    const TextOrder order(p_.bCaseSens, list);

    // The distinct texts (byte for byte), each compared in its prepared form.
    std::vector<uint32_t> idx;
    idx.reserve(texts.size());
    for (uint32_t i = 0; i < texts.size(); ++i)
        if (key.entries[i].kind == KeyEntry::TEXT) idx.push_back(i);
    const auto bytesLess = [&](uint32_t a, uint32_t b) {
        const String& x = texts[a];
        const String& y = texts[b];
        const int r = std::memcmp(x.GetStr(), y.GetStr(), std::min(x.Len(), y.Len()));
        return r != 0 ? r < 0 : x.Len() < y.Len();
    };
    std::sort(idx.begin(), idx.end(), bytesLess);
    std::vector<String> unique;
    std::vector<uint32_t> uniqueOf(texts.size(), 0);
    for (size_t i = 0; i < idx.size(); ++i) {
        if (i == 0 || bytesLess(idx[i - 1], idx[i])) {
            unique.push_back(texts[idx[i]]);
            order.Prepare(unique.back());
        }
        uniqueOf[idx[i]] = uint32_t(unique.size() - 1);
    }

    // The collation order of the distinct texts; a merge sort stays within
    // bounds whatever the comparison answers.
    std::vector<uint32_t> byOrder(unique.size());
    std::iota(byOrder.begin(), byOrder.end(), 0u);
    std::stable_sort(byOrder.begin(), byOrder.end(),
                     [&](uint32_t a, uint32_t b) { return order.Compare(unique[a], unique[b]) < 0; });
    std::vector<int32_t> rankOf(unique.size(), 0);
    int32_t rank = 0;
    for (size_t i = 0; i < byOrder.size(); ++i) {
        if (i > 0 && order.Compare(unique[byOrder[i - 1]], unique[byOrder[i]]) != 0) ++rank;
        rankOf[byOrder[i]] = rank;
    }
    for (uint32_t i : idx) key.entries[i].rank = rankOf[uniqueOf[i]];
}

int TxTableSorter::CompareCells(const KeyEntry& a, const KeyEntry& b, bool ascending) {
    // Empty cells end the block in both directions.
    if (a.kind == KeyEntry::EMPTY) return b.kind == KeyEntry::EMPTY ? 0 : 1;
    if (b.kind == KeyEntry::EMPTY) return -1;
    // One total order, whatever the input order: numbers by value before
    // texts in their collation order.
    int r;
    if (a.kind == KeyEntry::TEXT && b.kind == KeyEntry::TEXT)
        r = a.rank < b.rank ? -1 : a.rank > b.rank ? 1 : 0;
    else if (a.kind == KeyEntry::TEXT || b.kind == KeyEntry::TEXT)
        r = a.kind == KeyEntry::TEXT ? 1 : -1;
    else
        r = a.value < b.value ? -1 : a.value > b.value ? 1 : 0;
    return ascending ? r : -r;
}

int TxTableSorter::Compare(int32_t a, int32_t b) const {
    const size_t ia = size_t(a - first_);
    const size_t ib = size_t(b - first_);
    for (uint16_t k = 0; k < keyCount_; ++k) {
        const SortKey& key = keys_[k];
        const int r = CompareCells(key.entries[ia], key.entries[ib], key.ascending);
        if (r != 0) return r;
    }
    return 0;
}

void TxTableSorter::Swap(int32_t a, int32_t b) {
    if (deferred_)
        std::swap(order_[size_t(a - first_)], order_[size_t(b - first_)]);
    else if (p_.bByRow)
        SwapRows(uint16_t(a), uint16_t(b));
    else
        SwapCols(uint16_t(a), uint16_t(b));
    for (uint16_t k = 0; k < keyCount_; ++k)
        if (keys_[k].moves) std::swap(keys_[k].entries[size_t(a - first_)], keys_[k].entries[size_t(b - first_)]);
}

void TxTableSorter::SwapPatterns(TxColumn& colA, uint16_t rowA, TxColumn& colB, uint16_t rowB) {
    const TxCellPattern* pa = colA.GetPattern(rowA);
    const TxCellPattern* pb = colB.GetPattern(rowB);
    if (!pa || !pb || pa == pb) return;
    TxCellDocument* doc = table_.GetDocument();
    PlxItemPool* pool = doc ? doc->GetAttrPool() : nullptr;
    if (!pool) return;
    // A reference of its own keeps pattern a alive while row a lets it go.
    const TxCellPattern* held = static_cast<const TxCellPattern*>(&pool->Put(*pa));
    colA.SetPattern(rowA, pb, true);
    colB.SetPattern(rowB, held, false);
}

void TxTableSorter::SwapRows(uint16_t a, uint16_t b) {
    for (uint16_t c = p_.nCol1; c <= p_.nCol2; ++c) {
        TxColumn& column = *table_.GetColumn(c);
        column.SwapCellRows(a, b);
        if (p_.bIncludePattern) SwapPatterns(column, a, column, b);
    }
    if (moveRowFlags_) SwapRowFlags(a, b);
}

void TxTableSorter::SwapRowFlags(uint16_t a, uint16_t b) {
    const uint8_t fa = table_.GetRowFlags(a);
    const uint8_t fb = table_.GetRowFlags(b);
    table_.SetRowFlags(a, uint8_t((fa & ~kMovedRowFlags) | (fb & kMovedRowFlags)));
    table_.SetRowFlags(b, uint8_t((fb & ~kMovedRowFlags) | (fa & kMovedRowFlags)));
}

void TxTableSorter::SwapCols(uint16_t a, uint16_t b) {
    TxColumn& colA = *table_.GetColumn(a);
    TxColumn& colB = *table_.GetColumn(b);
    for (uint32_t row = p_.nRow1; row <= p_.nRow2; ++row) {
        colA.SwapCellWith(uint16_t(row), colB);
        if (p_.bIncludePattern) SwapPatterns(colA, uint16_t(row), colB, uint16_t(row));
    }
}

bool TxTableSorter::IsSorted(int32_t first, int32_t last) const {
    for (int32_t i = first; i < last; ++i)
        if (Compare(i, i + 1) > 0) return false;
    return true;
}

void TxTableSorter::Shuffle(int32_t first, int32_t last) {
    // Every fourth row changes place with a random one, so that sorted or
    // nearly sorted input does not meet the quick sort's worst case.
    const int32_t span = last - first;
    for (int32_t c = first; c + 4 <= last; c += 4) {
        const int32_t other = first + int32_t(TxRandom()) % span;
        if (other != c) Swap(c, other);
    }
}

void TxTableSorter::QuickSort(int32_t lo, int32_t hi) {
    // The larger part is sorted by the loop instead of a second call, so the
    // depth of the calls stays below log2 of the element count.
    while (lo < hi) {
        if (hi - lo == 1) {
            if (Compare(lo, hi) > 0) Swap(lo, hi);
            return;
        }
        // The pivot is whatever stands at lo, read anew at each comparison.
        int32_t i = lo;
        int32_t j = hi;
        do {
            while (i <= hi && Compare(i, lo) < 0) ++i;
            while (j >= lo && Compare(lo, j) < 0) --j;
            if (j > i) Swap(i, j);
            if (j >= i) {
                ++i;
                --j;
            }
        } while (j > i);
        if (j - lo < hi - i) {
            if (j > lo) QuickSort(lo, j);
            lo = i;
        } else {
            if (i < hi) QuickSort(i, hi);
            hi = j;
        }
    }
}

}  // namespace

void TxTable::Sort(const TxSortParams& params, bool moveRowFlags) {
    TxTableSorter sorter(*this, params, moveRowFlags);
    sorter.Run();
}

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
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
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

    // Per text a key whose bytes compare as Compare compares the texts;
    // false where the order has none (a user list, bytes compared).
    bool MakeKeys(const std::vector<String>& texts, std::vector<std::string>& keys) const {
        if (list_) return false;
        keys.assign(texts.size(), std::string());
        for (size_t i = 0; i < texts.size(); ++i) {
            // The key of the collation regardless of case ends in a zero
            // byte, so with regard to case the second key decides only
            // where the first ones are equal.
            if (!locale_.AppendSortKey(texts[i], LOCALE_CAPITALS, keys[i])) return false;
            if (caseSensitive_ && !locale_.AppendSortKey(texts[i], LOCALE_NATIONAL, keys[i])) return false;
        }
        return true;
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
    // The keys' order folded into one number per element (combined_), where
    // the keys allow it.
    void CombineKeys();

    int Compare(int32_t a, int32_t b) const {
        if (!useCombined_) return CompareKeys(a, b);
        const uint64_t x = combined_[size_t(a - first_)];
        const uint64_t y = combined_[size_t(b - first_)];
        return x < y ? -1 : x > y ? 1 : 0;
    }
    int CompareKeys(int32_t a, int32_t b) const;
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
    // With useCombined_: per element, the ranks of its key cells in the keys'
    // order, 14 bits each, key 1 highest; compares as the keys do.
    bool useCombined_ = false;
    std::vector<uint64_t> combined_;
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
    CombineKeys();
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
            if (!table_.GetColumn(c)->MayHoldFormulas()) continue;
            TxColumnIterator it(*table_.GetColumn(c), uint16_t(first_), uint16_t(last_));
            uint16_t row;
            TxCell* cell;
            while (it.Next(row, cell))
                if (cell->GetCellType() == CELLTYPE_FORMULA) return true;
        }
    } else {
        for (int32_t c = first_; c <= last_; ++c) {
            if (!table_.GetColumn(uint16_t(c))->MayHoldFormulas()) continue;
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
    std::vector<TxCellHandle> byRow;
    for (uint16_t c = p_.nCol1; c <= p_.nCol2; ++c) {
        TxColumn& column = *table_.GetColumn(c);
        column.PermuteRows(uint16_t(first_), order_, byRow);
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
    // The cells first, then their contents with the cells a little ahead
    // already on their way from memory.
    std::vector<TxCell*> cells(n);
    for (size_t i = 0; i < n; ++i) {
        const uint16_t col = p_.bByRow ? key.field : uint16_t(first_ + i);
        const uint16_t row = p_.bByRow ? uint16_t(first_ + i) : key.field;
        cells[i] = table_.GetCell(col, row);
    }
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < n; ++i) {
        const uint16_t col = p_.bByRow ? key.field : uint16_t(first_ + i);
        const uint16_t row = p_.bByRow ? uint16_t(first_ + i) : key.field;
        if (i + kAhead < n && cells[i + kAhead]) __builtin_prefetch(cells[i + kAhead]);
        TxCell* cell = cells[i];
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
    // The bytes of each text, read once.
    struct Bytes {
        const char* s = nullptr;
        uint16_t n = 0;
    };
    std::vector<Bytes> bytes(texts.size());
    for (uint32_t i : idx) bytes[i] = {texts[i].GetStr(), texts[i].Len()};
    const auto bytesLess = [&](uint32_t a, uint32_t b) {
        const Bytes& x = bytes[a];
        const Bytes& y = bytes[b];
        const int r = std::memcmp(x.s, y.s, std::min(x.n, y.n));
        return r != 0 ? r < 0 : x.n < y.n;
    };
    // The distinct texts through a hash of their bytes (first[d] is a text
    // of distinct text d), then these few in byte order.
    std::vector<uint32_t> first;
    std::vector<uint32_t> distinctOf(texts.size(), 0);
    {
        size_t size = 16;
        while (size < idx.size() * 2) size *= 2;
        std::vector<uint32_t> slots(size, UINT32_MAX);
        for (uint32_t i : idx) {
            uint32_t h = 2166136261u;  // FNV-1a
            for (uint16_t k = 0; k < bytes[i].n; ++k) h = (h ^ uint8_t(bytes[i].s[k])) * 16777619u;
            size_t slot = h & (size - 1);
            for (;; slot = (slot + 1) & (size - 1)) {
                const uint32_t d = slots[slot];
                if (d == UINT32_MAX) {
                    slots[slot] = uint32_t(first.size());
                    distinctOf[i] = uint32_t(first.size());
                    first.push_back(i);
                    break;
                }
                const Bytes& b = bytes[first[d]];
                if (b.n == bytes[i].n && std::memcmp(b.s, bytes[i].s, b.n) == 0) {
                    distinctOf[i] = d;
                    break;
                }
            }
        }
    }
    std::vector<uint32_t> byBytes(first.size());
    std::iota(byBytes.begin(), byBytes.end(), 0u);
    std::sort(byBytes.begin(), byBytes.end(), [&](uint32_t a, uint32_t b) { return bytesLess(first[a], first[b]); });
    std::vector<uint32_t> placeOf(first.size());
    std::vector<String> unique;
    unique.reserve(first.size());
    for (uint32_t p = 0; p < byBytes.size(); ++p) {
        placeOf[byBytes[p]] = p;
        unique.push_back(texts[first[byBytes[p]]]);
        order.Prepare(unique.back());
    }
    std::vector<uint32_t> uniqueOf(texts.size(), 0);
    for (uint32_t i : idx) uniqueOf[i] = placeOf[distinctOf[i]];

    // The collation order of the distinct texts; a merge sort stays within
    // bounds whatever the comparison answers.
    std::vector<uint32_t> byOrder(unique.size());
    std::iota(byOrder.begin(), byOrder.end(), 0u);
    std::vector<int32_t> rankOf(unique.size(), 0);
    int32_t rank = 0;
    std::vector<std::string> keys;
    if (order.MakeKeys(unique, keys)) {
        // The same order through the collation keys, each made once.
        std::stable_sort(byOrder.begin(), byOrder.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
        for (size_t i = 0; i < byOrder.size(); ++i) {
            if (i > 0 && keys[byOrder[i - 1]] != keys[byOrder[i]]) ++rank;
            rankOf[byOrder[i]] = rank;
        }
    } else {
        std::stable_sort(byOrder.begin(), byOrder.end(),
                         [&](uint32_t a, uint32_t b) { return order.Compare(unique[a], unique[b]) < 0; });
        for (size_t i = 0; i < byOrder.size(); ++i) {
            if (i > 0 && order.Compare(unique[byOrder[i - 1]], unique[byOrder[i]]) != 0) ++rank;
            rankOf[byOrder[i]] = rank;
        }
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

void TxTableSorter::CombineKeys() {
    // The keys must move together (or all stay), and the ranks must fit.
    const size_t n = size_t(last_ - first_ + 1);
    if (n + 2 >= (size_t(1) << 14)) return;
    for (uint16_t k = 1; k < keyCount_; ++k)
        if (keys_[k].moves != keys_[0].moves) return;
    std::vector<uint64_t> combined(n, 0);
    std::vector<double> values;
    size_t size = 16;
    while (size < n * 2) size *= 2;
    std::vector<uint32_t> slots(size);
    std::vector<uint32_t> ord(n);
    for (uint16_t k = 0; k < keyCount_; ++k) {
        const SortKey& key = keys_[k];
        // The distinct numbers (through a hash; 0 and -0 are one), then
        // their places in ascending order.
        values.clear();
        std::fill(slots.begin(), slots.end(), UINT32_MAX);
        int32_t maxRank = -1;
        for (uint32_t i = 0; i < n; ++i) {
            const KeyEntry& e = key.entries[i];
            if (e.kind == KeyEntry::TEXT) maxRank = std::max(maxRank, e.rank);
            if (e.kind != KeyEntry::NUMBER) continue;
            // A NaN has no place in an order: compare as before.
            if (e.value != e.value) return;
            const double v = e.value == 0.0 ? 0.0 : e.value;
            uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            size_t slot = size_t((bits * 0x9E3779B97F4A7C15ull) >> 40) & (slots.size() - 1);
            for (;; slot = (slot + 1) & (slots.size() - 1)) {
                if (slots[slot] == UINT32_MAX) {
                    slots[slot] = uint32_t(values.size());
                    values.push_back(v);
                    break;
                }
                if (values[slots[slot]] == v) break;
            }
            ord[i] = slots[slot];
        }
        std::vector<uint32_t> byValue(values.size());
        std::iota(byValue.begin(), byValue.end(), 0u);
        std::sort(byValue.begin(), byValue.end(), [&](uint32_t a, uint32_t b) { return values[a] < values[b]; });
        std::vector<uint32_t> placeOf(values.size());
        for (uint32_t p = 0; p < byValue.size(); ++p) placeOf[byValue[p]] = p;
        for (uint32_t i = 0; i < n; ++i)
            if (key.entries[i].kind == KeyEntry::NUMBER) ord[i] = placeOf[ord[i]];
        const uint32_t numberCount = uint32_t(values.size());
        const uint32_t textCount = uint32_t(maxRank + 1);
        // Ascending: numbers, then texts; descending the other way round;
        // empty cells last either way.
        for (uint32_t i = 0; i < n; ++i) {
            const KeyEntry& e = key.entries[i];
            uint32_t r;
            if (e.kind == KeyEntry::EMPTY)
                r = numberCount + textCount;
            else if (e.kind == KeyEntry::NUMBER)
                r = key.ascending ? ord[i] : textCount + (numberCount - 1 - ord[i]);
            else
                r = key.ascending ? numberCount + uint32_t(e.rank) : textCount - 1 - uint32_t(e.rank);
            combined[i] |= uint64_t(r) << (14 * (2 - k));
        }
    }
    combined_ = std::move(combined);
    useCombined_ = true;
}

int TxTableSorter::CompareKeys(int32_t a, int32_t b) const {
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
    if (useCombined_) {
        if (keys_[0].moves) std::swap(combined_[size_t(a - first_)], combined_[size_t(b - first_)]);
        return;
    }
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

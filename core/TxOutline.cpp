/*
 * Keeps nested groups in up to seven sorted levels and edits them so that the nesting holds.
 * Grouping pushes enclosed groups one level deeper and ungrouping pulls them up, both by cloning
 * an entry into the neighbouring level and freeing the old one. Inserting or deleting positions
 * moves, resizes or drops groups without changing their level. Lookups rely on each level being
 * sorted and free of overlaps, so loading checks both as it goes.
 */
#include "core/TxOutline.h"

#include <algorithm>
#include <memory>

namespace {

bool Overlaps(const TxOutlineEntry& e, uint32_t start, uint32_t end) {
    return e.GetStart() <= end && e.GetEnd() >= start;
}

// Equal bounds count as inside. Inner groups that share a border with their outer group rely on
// this when it is removed, shown or hidden.
bool Inside(const TxOutlineEntry& e, uint32_t start, uint32_t end) {
    return e.GetStart() >= start && e.GetEnd() <= end;
}

}  // namespace

// ---------------------------------------------------------------------------
// TxOutlineEntry

TxOutlineEntry::TxOutlineEntry(uint16_t start, uint16_t size, bool hidden)
    : start_(start), size_(size ? size : 1), hidden_(hidden), visible_(true) {}

// A stored size of 0 is kept as read, where the other constructor makes it 1, so that
// TxOutlineArray::Load can still reject it.
TxOutlineEntry::TxOutlineEntry(ObStream& stream) : start_(0), size_(0), hidden_(false), visible_(true) {
    uint8_t hidden = 0, visible = 0;
    stream >> start_ >> size_ >> hidden >> visible;
    hidden_ = hidden != 0;
    visible_ = visible != 0;
}

TxOutlineEntry* TxOutlineEntry::Clone() const { return new (std::nothrow) TxOutlineEntry(*this); }

ObStream& TxOutlineEntry::Store(ObStream& stream) const {
    return stream << start_ << size_ << static_cast<uint8_t>(hidden_) << static_cast<uint8_t>(visible_);
}

void TxOutlineEntry::Move(int32_t delta) {
    // The sum is clamped as an int before it is narrowed: start 3 moved by -5 becomes 0, not
    // 65534.
    start_ = static_cast<uint16_t>(std::clamp<int32_t>(start_ + delta, 0, 0xFFFF));
}

void TxOutlineEntry::SetSize(uint16_t size) {
    if (size != 0) size_ = size;
}

void TxOutlineEntry::SetPosition(uint16_t start, uint16_t size) {
    start_ = start;
    SetSize(size);
}

// ---------------------------------------------------------------------------
// TxOutlineLevel

TxOutlineLevel* TxOutlineLevel::Clone() const { return new (std::nothrow) TxOutlineLevel(*this); }

// The size plays no part, so 5..10 and 5..20 compare equal. The casts are unchecked: a level must
// hold nothing but TxOutlineEntry objects.
int TxOutlineLevel::Compare(const TxDataObject* element, const TxDataObject* key) const {
    const uint16_t a = static_cast<const TxOutlineEntry*>(element)->GetStart();
    const uint16_t b = static_cast<const TxOutlineEntry*>(key)->GetStart();
    return a < b ? -1 : (a == b ? 0 : 1);
}

// ---------------------------------------------------------------------------
// TxOutlineArray

TxOutlineArray::TxOutlineArray(const TxOutlineArray& other) { *this = other; }

TxOutlineArray& TxOutlineArray::operator=(const TxOutlineArray& other) {
    // Clear would free the entries that are about to be cloned.
    if (this == &other) return *this;
    Clear();
    for (uint16_t level = 0; level < other.depth_; ++level) {
        for (uint16_t i = 0; i < other.levels_[level].GetCount(); ++i) {
            TxOutlineEntry* copy = other.GetEntry(level, i)->Clone();
            if (copy && !levels_[level].Insert(copy)) delete copy;
        }
    }
    depth_ = other.depth_;
    return *this;
}

void TxOutlineArray::Clear() {
    for (auto& level : levels_) level.FreeAll();
    depth_ = 0;
}

TxOutlineEntry* TxOutlineArray::GetEntry(uint16_t level, uint16_t index) const {
    return level < TX_OUTLINE_MAXDEPTH ? levels_[level].GetEntry(index) : nullptr;
}

uint16_t TxOutlineArray::GetCount(uint16_t level) const {
    return level < TX_OUTLINE_MAXDEPTH ? levels_[level].GetCount() : 0;
}

void TxOutlineArray::RemoveEntry(uint16_t level, uint16_t index) {
    if (level < TX_OUTLINE_MAXDEPTH) levels_[level].AtFree(index);
}

// Binary search for the one group that can contain pos. With groups 2..4 and 8..9, position 5 ends
// the search at lo = 1, and group 0 is rejected because it ends at 4. depth_ is not consulted, so
// Load can call this while depth_ is still 0.
uint16_t TxOutlineArray::FindInLevel(uint16_t level, uint16_t pos) const {
    const TxOutlineLevel& entries = levels_[level];
    // Last group starting at or before pos; it holds pos when it ends at or after it.
    uint16_t lo = 0, hi = entries.GetCount();
    while (lo < hi) {
        const uint16_t mid = static_cast<uint16_t>(lo + (hi - lo) / 2);
        if (entries.GetEntry(mid)->GetStart() <= pos)
            lo = static_cast<uint16_t>(mid + 1);
        else
            hi = mid;
    }
    if (lo == 0) return TXCOLL_NOTFOUND;
    const uint16_t index = static_cast<uint16_t>(lo - 1);
    return entries.GetEntry(index)->GetEnd() >= pos ? index : TXCOLL_NOTFOUND;
}

// Walks inwards and keeps the last hit. The group found is GetEntry(level - 1, index), and level
// itself is the array index of the level just inside it, which Insert uses as its target.
bool TxOutlineArray::FindEntry(uint16_t pos, uint16_t& level, uint16_t& index, uint16_t levelLimit) const {
    level = 0;
    index = 0;
    const uint16_t limit = std::min(depth_, levelLimit);
    for (uint16_t l = 0; l < limit; ++l) {
        const uint16_t i = FindInLevel(l, pos);
        if (i == TXCOLL_NOTFOUND) break;  // nothing deeper lies outside this level's groups
        level = static_cast<uint16_t>(l + 1);
        index = i;
    }
    return level != 0;
}

// Inserting the clone before freeing the old entry leaves the group in place on failure. After
// success the following groups slide down one index, so a calling loop must look at the same index
// again. index must be below the level's count.
bool TxOutlineArray::MoveDown(uint16_t level, uint16_t index) {
    if (level + 1 >= TX_OUTLINE_MAXDEPTH) return false;
    TxOutlineEntry* copy = GetEntry(level, index)->Clone();
    if (!copy) return false;
    if (!levels_[level + 1].Insert(copy)) {
        delete copy;
        return false;
    }
    levels_[level].AtFree(index);
    return true;
}

bool TxOutlineArray::MoveUp(uint16_t level, uint16_t index) {
    if (level == 0) return false;
    TxOutlineEntry* copy = GetEntry(level, index)->Clone();
    if (!copy) return false;
    if (!levels_[level - 1].Insert(copy)) {
        delete copy;
        return false;
    }
    levels_[level].AtFree(index);
    return true;
}

bool TxOutlineArray::DropEmptyLevels() {
    const uint16_t old = depth_;
    while (depth_ > 0 && levels_[depth_ - 1].GetCount() == 0) --depth_;
    return depth_ != old;
}

// Finds the target level, clears it of enclosed groups, then adds the new one. With 5..10 on level
// 0, 8..20 is refused because it crosses, 7..9 goes to level 1, and 5..20 takes level 0 and pushes
// 5..10 to level 1. A second 5..10 goes inside the first.
bool TxOutlineArray::Insert(uint16_t start, uint16_t end, bool& depthChanged) {
    depthChanged = false;
    // A group of all 65536 positions has no 16-bit size.
    if (start > end || (start == 0 && end == 0xFFFF)) return false;

    // Placement: directly inside the deepest group holding both ends. An end
    // that coincides with its group's border may also go around that group,
    // so such a group is looked for again one level further out.
    uint16_t ls, is, le, ie;
    FindEntry(start, ls, is, TX_OUTLINE_MAXDEPTH);
    FindEntry(end, le, ie, TX_OUTLINE_MAXDEPTH);
    uint16_t n = std::max(ls, le);
    uint16_t target = 0;
    bool placed = false;
    for (;;) {
        if (ls == le && (ls == 0 || is == ie) && ls < TX_OUTLINE_MAXDEPTH) {
            target = ls;
            placed = true;
            break;
        }
        if (n == 0) break;
        --n;
        // For 5..20 around 5..10, ls is 1, le is 0 and n drops to 0. Start 5 is the group's
        // border, so the search limited to 0 levels sets ls to 0 and both ends agree. Start 8
        // would leave ls at 1, and the loop ends unplaced.
        if (ls > 0 && start == GetEntry(ls - 1, is)->GetStart()) FindEntry(start, ls, is, n);
        if (le > 0 && end == GetEntry(le - 1, ie)->GetEnd()) FindEntry(end, le, ie, n);
    }
    if (!placed) return false;

    // Groups inside the new one go one level deeper; none may leave the
    // seventh level. Checked before anything moves, so a refusal changes nothing.
    if (depth_ == TX_OUTLINE_MAXDEPTH) {
        const TxOutlineLevel& deepest = levels_[TX_OUTLINE_MAXDEPTH - 1];
        for (uint16_t i = 0; i < deepest.GetCount(); ++i) {
            const uint16_t s = deepest.GetEntry(i)->GetStart();
            // Testing the start is enough, because placement has already ruled out groups that
            // cross the new borders.
            if (s >= start && s <= end) return false;
        }
    }
    // Deepest level first, so each level gives up its enclosed groups before others arrive. The
    // opposite order would move a group several times and could bring 5..20 and 5..10 together on
    // one level.
    for (int level = static_cast<int>(depth_) - 1; level >= static_cast<int>(target); --level) {
        const auto l = static_cast<uint16_t>(level);
        uint16_t i = 0;
        while (i < levels_[l].GetCount()) {
            const uint16_t s = levels_[l].GetEntry(i)->GetStart();
            if (s >= start && s <= end) {
                if (!MoveDown(l, i)) return false;
                if (l + 1 >= depth_) {
                    depth_ = static_cast<uint16_t>(l + 2);
                    depthChanged = true;
                }
            } else {
                ++i;
            }
        }
    }

    if (target >= depth_) {
        depth_ = static_cast<uint16_t>(target + 1);
        depthChanged = true;
    }
    auto* entry = new (std::nothrow) TxOutlineEntry(start, static_cast<uint16_t>(end - start + 1), false);
    if (!entry) return false;
    if (!levels_[target].Insert(entry)) {
        delete entry;
        return false;
    }
    return true;
}

bool TxOutlineArray::FindTouchingLevel(uint16_t start, uint16_t end, uint16_t& level) const {
    bool found = false;
    level = 0;
    for (uint16_t l = 0; l < depth_; ++l) {
        if (FindInLevel(l, start) != TXCOLL_NOTFOUND || FindInLevel(l, end) != TXCOLL_NOTFOUND) {
            level = l;
            found = true;
        }
    }
    return found;
}

bool TxOutlineArray::Remove(uint16_t start, uint16_t end, bool& depthChanged) {
    depthChanged = false;
    uint16_t level = 0;
    // Without a hit level is 0, so the range 0..20 around a group 5..10 still ungroups the
    // outermost level. level can equal depth_ only when there are no groups.
    FindTouchingLevel(start, end, level);
    if (level >= depth_) return false;

    bool removed = false;
    uint16_t i = 0;
    while (i < levels_[level].GetCount()) {
        const TxOutlineEntry* e = levels_[level].GetEntry(i);
        if (!Overlaps(*e, start, end)) {
            ++i;
            continue;
        }
        // Both borders are copied because the entry is gone after AtFree.
        const uint16_t es = e->GetStart();
        const uint16_t ee = e->GetEnd();
        levels_[level].AtFree(i);
        removed = true;
        // Shallow to deep, the reverse of Insert: level + 1 must give up its groups before those
        // of level + 2 move there, as an outer and an inner group may share a start.
        for (uint16_t deeper = static_cast<uint16_t>(level + 1); deeper < depth_; ++deeper) {
            uint16_t j = 0;
            while (j < levels_[deeper].GetCount()) {
                if (Inside(*levels_[deeper].GetEntry(j), es, ee) && MoveUp(deeper, j)) continue;
                ++j;
            }
        }
        // Go on after the removed group: the groups just moved up lie inside it.
        i = 0;
        while (i < levels_[level].GetCount() && levels_[level].GetEntry(i)->GetStart() <= ee) ++i;
    }
    if (removed) depthChanged = DropEmptyLevels();
    return removed;
}

void TxOutlineArray::SetVisibleBelow(uint16_t level, uint16_t index, bool visible, bool recurse) {
    const TxOutlineEntry* e = GetEntry(level, index);
    if (!e) return;
    const uint16_t s = e->GetStart();
    const uint16_t t = e->GetEnd();
    if (!recurse) {
        for (uint16_t l = static_cast<uint16_t>(level + 1); l < depth_; ++l)
            for (uint16_t i = 0; i < levels_[l].GetCount(); ++i)
                if (Inside(*levels_[l].GetEntry(i), s, t)) levels_[l].GetEntry(i)->SetVisible(visible);
        return;
    }
    const auto next = static_cast<uint16_t>(level + 1);
    if (next >= depth_) return;
    for (uint16_t i = 0; i < levels_[next].GetCount(); ++i) {
        TxOutlineEntry* sub = levels_[next].GetEntry(i);
        if (!Inside(*sub, s, t)) continue;
        sub->SetVisible(visible);
        // A collapsed subgroup becomes visible itself, but the groups inside it keep their flags
        // until it is expanded too.
        if (!sub->IsHidden()) SetVisibleBelow(next, i, visible, true);
    }
}

void TxOutlineArray::GetRange(uint16_t& start, uint16_t& end) const {
    const TxOutlineLevel& top = levels_[0];
    if (top.GetCount() == 0) {
        start = end = 0;
        return;
    }
    // Level 0 is sorted and without overlaps, so its first and last groups bound the deeper levels
    // as well.
    start = top.GetEntry(0)->GetStart();
    end = top.GetEntry(top.GetCount() - 1)->GetEnd();
}

void TxOutlineArray::ExtendRange(uint16_t level, uint16_t& start, uint16_t& end) const {
    if (level >= TX_OUTLINE_MAXDEPTH) return;
    const uint16_t s = start, t = end;
    for (uint16_t i = 0; i < levels_[level].GetCount(); ++i) {
        const TxOutlineEntry* e = levels_[level].GetEntry(i);
        if (!Overlaps(*e, s, t)) continue;
        start = std::min(start, e->GetStart());
        end = std::max(end, e->GetEnd());
    }
}

// Only the last group of level 0 matters, as no other ends further out. The insert position is not
// asked for, so the answer assumes that this group moves or grows: ending at 250 with maximum 255,
// it allows 5 positions but not 6.
bool TxOutlineArray::TestInsertSpace(uint16_t count, uint16_t maximum) const {
    const TxOutlineLevel& top = levels_[0];
    if (top.GetCount() == 0) return true;
    return static_cast<uint32_t>(top.GetEntry(top.GetCount() - 1)->GetEnd()) + count <= maximum;
}

// Outer and inner groups follow the same rule, which keeps them nested. Inserting 3 positions at 5
// turns 5..8 into 8..11 and 2..4 into 2..7; with maximum 10 the first is cut to 8..10. Sums are
// 32-bit so that values past 65535 compare correctly.
void TxOutlineArray::InsertSpace(uint16_t pos, uint16_t count, uint16_t maximum) {
    bool dropped = false;
    for (uint16_t l = 0; l < TX_OUTLINE_MAXDEPTH; ++l) {
        uint16_t i = 0;
        while (i < levels_[l].GetCount()) {
            TxOutlineEntry* e = levels_[l].GetEntry(i);
            const uint32_t s = e->GetStart();
            const uint32_t t = e->GetEnd();
            if (s >= pos) {
                if (s + count > maximum) {
                    levels_[l].AtFree(i);
                    dropped = true;
                    continue;
                }
                const uint32_t newEnd = std::min<uint32_t>(t + count, maximum);
                e->SetPosition(static_cast<uint16_t>(s + count), static_cast<uint16_t>(newEnd - (s + count) + 1));
            } else if (t + 1 >= pos) {
                const uint32_t newEnd = std::min<uint32_t>(t + count, maximum);
                e->SetSize(static_cast<uint16_t>(newEnd - s + 1));
            }
            ++i;
        }
    }
    if (dropped) DropEmptyLevels();
}

// Deleting 4..6 turns 8..9 into 5..6, 5..9 into 4..6, 2..5 into 2..3 and 2..9 into 2..6, and frees
// 5..6.
bool TxOutlineArray::DeleteSpace(uint16_t pos, uint16_t count) {
    if (count == 0) return false;
    const uint32_t first = pos;
    const uint32_t last = first + count - 1;  // D, the last deleted position
    bool changed = false;
    bool dropped = false;
    for (uint16_t l = 0; l < TX_OUTLINE_MAXDEPTH; ++l) {
        uint16_t i = 0;
        while (i < levels_[l].GetCount()) {
            TxOutlineEntry* e = levels_[l].GetEntry(i);
            const uint32_t s = e->GetStart();
            const uint32_t t = e->GetEnd();
            if (t < first) {
                // before the deleted positions
            } else if (s > last) {
                // Here s is beyond last, so the new start is at least pos and the clamp in Move
                // has no effect.
                e->Move(-static_cast<int32_t>(count));
            } else if (s >= first && t <= last) {
                levels_[l].AtFree(i);
                changed = dropped = true;
                continue;
            } else if (s >= first) {
                e->SetPosition(pos, static_cast<uint16_t>(t - last));
                changed = true;
            } else if (t <= last) {
                e->SetSize(static_cast<uint16_t>(first - s));
                changed = true;
            } else {
                e->SetSize(static_cast<uint16_t>(e->GetSize() - count));
            }
            ++i;
        }
    }
    if (dropped) DropEmptyLevels();
    return changed;
}

bool TxOutlineArray::SyncHidden(uint16_t first, uint16_t last, bool shown, std::span<const uint8_t> flags) {
    bool changed = false;
    for (uint16_t l = 0; l < depth_; ++l) {
        for (uint16_t i = 0; i < levels_[l].GetCount(); ++i) {
            TxOutlineEntry* e = levels_[l].GetEntry(i);
            // IsHidden() equal to shown means a collapsed group after showing or an expanded one
            // after hiding; other groups need no change.
            if (!Overlaps(*e, first, last) || e->IsHidden() != shown) continue;
            bool mixed = false;
            // A 16-bit counter would wrap and never pass an end of 65535.
            for (uint32_t p = e->GetStart(); p <= e->GetEnd(); ++p) {
                const bool hidden = p < flags.size() && (flags[p] & TX_OUTLINE_HIDDENFLAG) != 0;
                // One position in the opposite state decides: after showing, a group 3..5 with
                // position 4 still hidden stays collapsed.
                if (hidden == shown) {
                    mixed = true;
                    break;
                }
            }
            if (mixed) continue;
            e->SetHidden(!shown);
            // Expanding recurses and stops at collapsed groups, while collapsing clears the
            // visible flag on every deeper level at once.
            SetVisibleBelow(l, i, shown, shown);
            changed = true;
        }
    }
    return changed;
}

bool TxOutlineArray::Load(ObStream& stream, uint16_t maximum) {
    Clear();
    auto fail = [&] {
        Clear();
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return false;
    };
    uint16_t depth = 0;
    stream >> depth;
    if (stream.GetError() != ERRCODE_NONE || depth > TX_OUTLINE_MAXDEPTH) return fail();
    for (uint16_t l = 0; l < depth; ++l) {
        uint16_t count = 0;
        stream >> count;
        if (stream.GetError() != ERRCODE_NONE) return fail();
        // Signed, so that a first group at 0 passes. After 0..3, a group starting at 3 is refused
        // and one starting at 4 is accepted.
        int32_t prevEnd = -1;
        for (uint16_t i = 0; i < count; ++i) {
            auto entry = std::make_unique<TxOutlineEntry>(stream);
            if (stream.GetError() != ERRCODE_NONE) return fail();
            const uint32_t s = entry->GetStart();
            // GetEnd would wrap: start 65535 with size 2 gives 65536 here but 0 there.
            const uint32_t t = s + entry->GetSize() - 1;
            if (entry->GetSize() == 0 || t > maximum || static_cast<int32_t>(s) <= prevEnd) return fail();
            if (l > 0) {
                // The level above is complete by now. The group around s must also reach t, and an
                // empty level above refuses every group.
                const uint16_t outer = FindInLevel(static_cast<uint16_t>(l - 1), static_cast<uint16_t>(s));
                if (outer == TXCOLL_NOTFOUND || levels_[l - 1].GetEntry(outer)->GetEnd() < t) return fail();
            }
            if (!levels_[l].Insert(entry.get())) return fail();
            // The level owns the entry from here on; until then unique_ptr frees it on failure.
            entry.release();
            prevEnd = static_cast<int32_t>(t);
        }
    }
    depth_ = depth;
    DropEmptyLevels();
    return true;
}

bool TxOutlineArray::Store(ObStream& stream) const {
    stream << depth_;
    for (uint16_t l = 0; l < depth_; ++l) {
        stream << levels_[l].GetCount();
        for (uint16_t i = 0; i < levels_[l].GetCount(); ++i) levels_[l].GetEntry(i)->Store(stream);
    }
    return stream.GetError() == ERRCODE_NONE;
}

// ---------------------------------------------------------------------------
// TxOutlineTable

bool TxOutlineTable::Load(ObStream& stream) {
    // Rows follow the columns in the stream, so they are read only after good columns. If the rows
    // fail, columns already loaded are dropped too.
    if (cols_.Load(stream, TX_OUTLINE_MAXCOL) && rows_.Load(stream, TX_OUTLINE_MAXROW)) return true;
    cols_ = TxOutlineArray();
    rows_ = TxOutlineArray();
    return false;
}

bool TxOutlineTable::Store(ObStream& stream) const { return cols_.Store(stream) && rows_.Store(stream); }

// ---------------------------------------------------------------------------
// TxOutlineIterator

TxOutlineIterator::TxOutlineIterator(TxOutlineArray* array)
    : array_(array), levelCount_(array ? array->GetDepth() : 0) {}

// The walk starts one level below the group, so the group itself is not returned. When it does not
// exist, levelCount_ stays 0 and GetNext returns null at once.
TxOutlineIterator::TxOutlineIterator(TxOutlineArray* array, uint16_t level, uint16_t index) : array_(array) {
    const TxOutlineEntry* e = array ? array->GetEntry(level, index) : nullptr;
    if (!e) return;  // nothing to walk
    minStart_ = e->GetStart();
    maxEnd_ = e->GetEnd();
    level_ = static_cast<uint16_t>(level + 1);
    levelCount_ = array->GetDepth();
}

// Resumes at level_ and index_ and passes over groups outside the range. The depth was taken at
// construction, so levels added later are not visited.
TxOutlineEntry* TxOutlineIterator::GetNext() {
    while (level_ < levelCount_) {
        if (index_ < array_->GetCount(level_)) {
            TxOutlineEntry* e = array_->GetEntry(level_, index_);
            const uint16_t index = index_++;
            if (e->GetStart() >= minStart_ && e->GetEnd() <= maxEnd_) {
                lastLevel_ = level_;
                lastIndex_ = index;
                hasCurrent_ = true;
                return e;
            }
        } else {
            ++level_;
            index_ = 0;
        }
    }
    hasCurrent_ = false;
    return nullptr;
}

void TxOutlineIterator::RemoveCurrent() {
    if (!hasCurrent_) return;
    array_->RemoveEntry(lastLevel_, lastIndex_);
    // The next group has slid into the freed index, so going back avoids skipping it. Clearing
    // hasCurrent_ then makes a repeated call do nothing.
    index_ = lastIndex_;
    hasCurrent_ = false;
}

// Outlines: nested groups of columns or of rows of one table, up to 7 levels,
// each of which can be collapsed (its columns or rows hidden) and expanded.
//
// Level 0 is the outermost. The groups of one level do not overlap, every
// group of level n + 1 lies inside a group of level n, and the levels at and
// below the depth are empty. The model does not hide or show anything itself:
// the table hides and shows the columns and rows and reports back through
// SyncHidden.
//
// Stored form (little-endian), per array: depth (16 bits), then for each level
// 0..depth - 1 the entry count (16 bits) and the entries, each start (16),
// size (16), hidden (8), visible (8). A table's outline is the column array,
// then the row array.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/TxCollection.h"
#include "rtools/ObStream.h"

constexpr uint16_t TX_OUTLINE_MAXDEPTH = 7;
// Last position of the column and of the row outline.
constexpr uint16_t TX_OUTLINE_MAXCOL = 255;
constexpr uint16_t TX_OUTLINE_MAXROW = 8191;
// Column or row flag bit of a hidden column or row.
constexpr uint8_t TX_OUTLINE_HIDDENFLAG = 0x01;

// One group.
class TxOutlineEntry : public TxDataObject {
public:
    // A new group is expanded or collapsed as asked and its button is shown.
    TxOutlineEntry(uint16_t start, uint16_t size, bool hidden = false);
    TxOutlineEntry(const TxOutlineEntry& other) = default;
    // Reads start, size, hidden, visible; check the stream's error afterwards.
    explicit TxOutlineEntry(ObStream& stream);

    TxOutlineEntry* Clone() const override;
    ObStream& Store(ObStream& stream) const;

    uint16_t GetStart() const { return start_; }
    // start + size - 1
    uint16_t GetEnd() const { return static_cast<uint16_t>(start_ + size_ - 1); }
    uint16_t GetSize() const { return size_; }
    bool IsHidden() const { return hidden_; }
    void SetHidden(bool hidden) { hidden_ = hidden; }
    // False while an enclosing group is collapsed.
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    // Moves the start by delta, not below 0 and not past 65535.
    void Move(int32_t delta);
    // A size of 0 is ignored.
    void SetSize(uint16_t size);
    void SetPosition(uint16_t start, uint16_t size);

private:
    uint16_t start_;
    uint16_t size_;
    bool hidden_;
    bool visible_;
};

// The groups of one level, in ascending order of their starts; two groups of a
// level never share a start.
class TxOutlineLevel : public TxSortedCollection {
public:
    TxOutlineLevel() : TxSortedCollection(4, 4, false) {}
    TxOutlineLevel(const TxOutlineLevel& other) = default;

    TxOutlineLevel* Clone() const override;
    int Compare(const TxDataObject* element, const TxDataObject* key) const override;

    TxOutlineEntry* GetEntry(uint16_t index) const { return static_cast<TxOutlineEntry*>(At(index)); }
};

// The outline of one direction (columns or rows).
class TxOutlineArray {
public:
    TxOutlineArray() = default;
    TxOutlineArray(const TxOutlineArray& other);
    TxOutlineArray& operator=(const TxOutlineArray& other);

    // Number of levels in use, 0..7.
    uint16_t GetDepth() const { return depth_; }
    uint16_t GetLevelCount() const { return depth_; }

    // The deepest group among the first min(depth, levelLimit) levels that
    // contains pos. level counts from 1 (0 and false: no group contains it).
    bool FindEntry(uint16_t pos, uint16_t& level, uint16_t& index, uint16_t levelLimit = TX_OUTLINE_MAXDEPTH) const;

    // Groups start..end: the new group goes directly inside the deepest group
    // that holds it, groups lying inside it move one level deeper. False, and
    // nothing changed, when it would cross a group or need an eighth level.
    bool Insert(uint16_t start, uint16_t end, bool& depthChanged);
    // Ungroups the groups at the deepest level touched by start..end; the
    // groups inside them move one level up. True when a group was removed.
    bool Remove(uint16_t start, uint16_t end, bool& depthChanged);
    // The deepest level (0-based) holding a group that contains start or end.
    bool FindTouchingLevel(uint16_t start, uint16_t end, uint16_t& level) const;

    // Null / 0 for a level or index out of range.
    TxOutlineEntry* GetEntry(uint16_t level, uint16_t index) const;
    uint16_t GetCount(uint16_t level) const;
    // Deletes one group without moving any other; the depth stays.
    void RemoveEntry(uint16_t level, uint16_t index);

    // Sets the visible flag of the groups inside group (level, index): without
    // recurse on every deeper level; with recurse on the next level and, below
    // each of those that is not collapsed, again one level further.
    void SetVisibleBelow(uint16_t level, uint16_t index, bool visible, bool recurse);

    // First start and last end of level 0; both 0 when there is no group.
    void GetRange(uint16_t& start, uint16_t& end) const;
    // Widens start..end to cover every group of the level that overlaps it.
    void ExtendRange(uint16_t level, uint16_t& start, uint16_t& end) const;

    // True when count positions can be inserted without pushing a group past
    // maximum.
    bool TestInsertSpace(uint16_t count, uint16_t maximum) const;
    // count positions inserted at pos: later groups move, groups holding pos or
    // ending right before it grow. Nothing is pushed past maximum: a group is
    // cut there, and one that would start after it is dropped.
    void InsertSpace(uint16_t pos, uint16_t count, uint16_t maximum = 0xFFFF);
    // Positions pos..pos + count - 1 deleted. True when a group starting or
    // ending among them was changed or removed.
    bool DeleteSpace(uint16_t pos, uint16_t count);
    // After positions first..last were shown (shown true) or hidden directly:
    // a group whose positions are now all shown (hidden) is expanded
    // (collapsed) and the groups below it are shown (hidden). flags holds the
    // column or row flags (bit 0x01 hidden) from position 0 on; positions past
    // its end count as shown. True when a group changed.
    bool SyncHidden(uint16_t first, uint16_t last, bool shown, std::span<const uint8_t> flags);

    // maximum is the last valid position. A damaged array (depth above 7, a
    // group of size 0 or ending past maximum, groups of a level out of order or
    // overlapping, a group outside every group of the level above, a read
    // past the end) sets the stream's error and leaves the array empty.
    bool Load(ObStream& stream, uint16_t maximum = 0xFFFF);
    bool Store(ObStream& stream) const;

private:
    // Drops empty levels at the bottom; true when the depth decreased.
    bool DropEmptyLevels();
    void Clear();
    // Moves entry (level, index) to level + 1.
    bool MoveDown(uint16_t level, uint16_t index);
    bool MoveUp(uint16_t level, uint16_t index);
    // Index of the group of the level containing pos, or TXCOLL_NOTFOUND.
    uint16_t FindInLevel(uint16_t level, uint16_t pos) const;

    uint16_t depth_ = 0;
    std::array<TxOutlineLevel, TX_OUTLINE_MAXDEPTH> levels_;
};

// A table's outline: columns and rows.
class TxOutlineTable {
public:
    TxOutlineTable() = default;
    TxOutlineTable(const TxOutlineTable& other) = default;
    TxOutlineTable& operator=(const TxOutlineTable& other) = default;

    TxOutlineArray& GetColArray() { return cols_; }
    const TxOutlineArray& GetColArray() const { return cols_; }
    TxOutlineArray& GetColumnArray() { return cols_; }
    const TxOutlineArray& GetColumnArray() const { return cols_; }
    TxOutlineArray& GetRowArray() { return rows_; }
    const TxOutlineArray& GetRowArray() const { return rows_; }

    bool TestInsertCol(uint16_t count) const { return cols_.TestInsertSpace(count, TX_OUTLINE_MAXCOL); }
    bool TestInsertRow(uint16_t count) const { return rows_.TestInsertSpace(count, TX_OUTLINE_MAXROW); }
    void InsertCol(uint16_t pos, uint16_t count) { cols_.InsertSpace(pos, count, TX_OUTLINE_MAXCOL); }
    void InsertRow(uint16_t pos, uint16_t count) { rows_.InsertSpace(pos, count, TX_OUTLINE_MAXROW); }
    // True when the outline changed.
    bool DeleteCol(uint16_t pos, uint16_t count) { return cols_.DeleteSpace(pos, count); }
    bool DeleteRow(uint16_t pos, uint16_t count) { return rows_.DeleteSpace(pos, count); }

    // Column array, then row array. A damaged stream leaves both empty.
    bool Load(ObStream& stream);
    bool Store(ObStream& stream) const;

private:
    TxOutlineArray cols_;
    TxOutlineArray rows_;
};

// Walks the groups of an array level by level and, within a level, in order,
// yielding those that lie inside a range.
class TxOutlineIterator {
public:
    // Every group of the array.
    explicit TxOutlineIterator(TxOutlineArray* array);
    // The groups inside group (level, index), from the level below it on.
    TxOutlineIterator(TxOutlineArray* array, uint16_t level, uint16_t index);

    // Null at the end.
    TxOutlineEntry* GetNext();
    // Level and index of the group GetNext returned last.
    uint16_t GetLevel() const { return lastLevel_; }
    uint16_t GetIndex() const { return lastIndex_; }
    // Deletes the group GetNext returned last; the walk goes on after it.
    void RemoveCurrent();

private:
    TxOutlineArray* array_;
    uint16_t minStart_ = 0;
    uint16_t maxEnd_ = 0xFFFF;
    uint16_t level_ = 0;
    uint16_t index_ = 0;  // next index to look at
    uint16_t levelCount_ = 0;
    uint16_t lastLevel_ = 0;
    uint16_t lastIndex_ = 0;
    bool hasCurrent_ = false;
};

// The attribute runs of one column: a sorted list of {last row, pattern},
// where each run covers the rows after the previous run's last row up to and
// including its own. A fresh column is one run 0..8191 holding the pool's
// default pattern.
//
// Patterns (TxCellPattern, which-id 123) are pooled in the document's item
// pool, which counts references: every run holds one reference to its
// pattern, taken with the pool's Put and given back with Remove when the run
// is dropped or replaced. The pool's default pattern is never counted (the
// pool's rule), so runs that hold it need no reference. Runs read from a
// stream take no reference of their own: the pool record stored with the
// document keeps each pattern's count as it was when stored, which already
// counts these runs.
//
// Invariants: last rows strictly ascending, the last run ends at 8191, no
// gaps; after every change made through these operations no two neighbouring
// runs hold the same pattern.
//
// What crosses columns (merges reaching into other columns, the standard cell
// style, number-format conversion while copying between documents) is asked of
// the document through TxAttrDocument.
//
// Stored form (Store / Load), little-endian: u16 run count, then per run the
// last row (u16) and the pool index of its pattern (u16; PLX_INDEX_DEFAULT for
// the default pattern).
#pragma once

#include <cstdint>
#include <memory>

#include "core/TxCellPattern.h"

class BorderLine;
class BoxInfoItem;
class BoxItem;
class ObStream;
class PlxItemPool;
class PlxItemPoolCache;
class PlxItemSet;
class PlxPoolItem;
class TxStyleSheet;

// What the attribute runs need of their document. The document implements
// it; the defaults do nothing, for documents (and tests) without those parts.
class TxAttrDocument {
public:
    virtual ~TxAttrDocument() = default;
    // The document's item pool (a TxDocumentPool); it must outlive every
    // column's runs.
    virtual PlxItemPool* GetAttrPool() const = 0;
    // Number-format keys to translate while patterns come in from another
    // document (null: none).
    virtual const TxFormatConvTable* GetFormatConvTable() const { return nullptr; }
    // The standard cell style (string resource 132 of family 2), or null.
    virtual TxStyleSheet* GetStandardCellStyle() const { return nullptr; }
    // For a pattern coming in from another document: this document's cell
    // style of the source style's name, made as a copy of the source style
    // when there is none; null without styles.
    virtual TxStyleSheet* GetCellStyleLike(const TxStyleSheet& source) {
        (void)source;
        return nullptr;
    }
    // Sets merge-flag bits on the cells of an area (each column's
    // TxAttrRuns::ApplyMergeFlags); answers whether anything changed.
    virtual bool ApplyMergeFlags(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab,
                                 uint16_t flags) {
        (void)col1, (void)row1, (void)col2, (void)row2, (void)tab, (void)flags;
        return false;
    }
    // Applies one item to one cell.
    virtual void ApplyAttr(uint16_t col, uint16_t row, uint16_t tab, const PlxPoolItem& item) {
        (void)col, (void)row, (void)tab, (void)item;
    }
    // Applies the items of a pattern's set to the cells of an area.
    virtual void ApplyPatternArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab,
                                  const TxCellPattern& pattern) {
        (void)col1, (void)row1, (void)col2, (void)row2, (void)tab, (void)pattern;
    }
};

struct TxAttrRun {
    uint16_t lastRow;
    const TxCellPattern* pattern;
};

// Flags of TxAttrRuns::HasAttrib.
enum TxAttribTest : uint16_t {
    HASATTR_LINES = 0x01,       // a border box with any line
    HASATTR_MERGED = 0x02,      // the origin of a merge over more than one cell
    HASATTR_OVERLAPPED = 0x04,  // covered by a merge
    HASATTR_PROTECTED = 0x08,   // protected or hidden cell
};

class TxAttrRuns {
public:
    // Runs without a pool: count 0 and no array until Init.
    TxAttrRuns() = default;
    // One run {8191, default pattern} of the document's pool.
    TxAttrRuns(uint16_t col, uint16_t tab, TxAttrDocument* doc);
    TxAttrRuns(const TxAttrRuns&) = delete;
    TxAttrRuns& operator=(const TxAttrRuns&) = delete;
    // Gives every run's reference back.
    ~TxAttrRuns();

    // (Re)binds the runs to a column of a document: the old runs are released
    // and the runs become one default run of the document's pool.
    void Init(uint16_t col, uint16_t tab, TxAttrDocument* doc);
    // The column's position changes (columns moved or tables renumbered).
    void SetPosition(uint16_t col, uint16_t tab) { col_ = col, tab_ = tab; }
    uint16_t GetCol() const { return col_; }
    uint16_t GetTab() const { return tab_; }
    TxAttrDocument* GetDocument() const { return doc_; }
    PlxItemPool* GetPool() const { return pool_; }
    const TxCellPattern* GetDefaultPattern() const;

    // Releases every run; with keep, one run {8191, put (pattern)}; without,
    // count 0 and no array.
    void Reset(const TxCellPattern* pattern, bool keep);
    // Exchanges the runs (and their references) with another column's runs of
    // the same pool; positions stay.
    void Swap(TxAttrRuns& other);

    // Index of the run that holds the row; false (index 0) when there is none.
    bool Search(uint16_t row, uint16_t& index) const;
    // The row's pattern; null (false) when not found.
    bool GetPattern(uint16_t row, const TxCellPattern*& pattern) const;
    const TxCellPattern* GetPattern(uint16_t row) const;
    // The item of a row's pattern (searching the style and the pool
    // defaults); the pool default when the row is not found.
    const PlxPoolItem& GetItem(uint16_t row, uint16_t which) const;

    uint16_t GetRunCount() const { return count_; }
    const TxAttrRun* GetRuns() const { return runs_.get(); }
    // First row of run i.
    uint16_t GetRunStart(uint16_t i) const { return i ? static_cast<uint16_t>(runs_[i - 1].lastRow + 1) : 0; }

    // Assigning patterns. With put the pattern is put into the pool first;
    // without, the caller hands over one reference it already holds (also
    // when nothing can be done: the reference is then given back). Rows above
    // 8191 change nothing; a reversed range is put in order.
    bool SetPatternArea(uint16_t first, uint16_t last, const TxCellPattern* pattern, bool put);
    bool SetPattern(uint16_t row, const TxCellPattern* pattern, bool put) {
        return SetPatternArea(row, row, pattern, put);
    }
    // Joins the run with equal neighbours; index follows the run. True when
    // anything merged.
    bool Merge(uint16_t& index);
    // Releases the runs first..last and closes the gap.
    void RemoveRuns(uint16_t first, uint16_t last);

    // The cache applied to every run over the rows.
    void ApplyCacheArea(uint16_t first, uint16_t last, PlxItemPoolCache& cache);
    // Every run over the rows linked to the style.
    void ApplyStyleArea(uint16_t first, uint16_t last, TxStyleSheet* sheet);
    // Border lines of the runs over the rows that have a border box set: with
    // a line and replace every existing line becomes the given line; with a
    // line and not replace every existing line keeps its colour and takes the
    // given widths; without a line all lines go.
    void ApplyLineStyleArea(uint16_t first, uint16_t last, const BorderLine* line, bool replace);
    // Merges the sets of the patterns over the rows into set (a copy of the
    // first one's set when set is null).
    void MergePatternArea(uint16_t first, uint16_t last, std::unique_ptr<PlxItemSet>& set) const;
    // Assigns the pattern over the rows except where a cell is covered by a
    // merge: such a cell gets the pattern with its own merge flags (with
    // isDefault: only its merge flags). Without isDefault the caller hands
    // over one reference to pattern; with it, pattern is the pool's default.
    void SetPatternAreaKeepFlags(uint16_t first, uint16_t last, const TxCellPattern* pattern, bool isDefault);
    // The default pattern over the rows, keeping merge flags of covered cells.
    void ClearArea(uint16_t first, uint16_t last);
    // Removes merges over the rows, then their attributes.
    void DeleteAreaAttr(uint16_t first, uint16_t last);

    // Merge-flag bits set or cleared over the rows; true when anything
    // changed.
    bool ApplyMergeFlags(uint16_t first, uint16_t last, uint16_t bits);
    bool RemoveMergeFlags(uint16_t first, uint16_t last, uint16_t bits);
    // Raises lastCol/lastRow to the end of every merge whose origin lies in the
    // rows; with refresh the covered cells get their merge flags through the
    // document. True when any merge was found.
    bool ExtendMerge(uint16_t first, uint16_t last, uint16_t& lastCol, uint16_t& lastRow, bool refresh);
    // Every merge whose origin lies in the rows is undone through the
    // document.
    void RemoveMerge(uint16_t first, uint16_t last);

    // True when a run over the rows has any of the TxAttribTest flags.
    bool HasAttrib(uint16_t first, uint16_t last, uint16_t flags) const;
    // One run holding the default pattern.
    bool IsDefault() const;
    uint16_t GetFirstNonDefaultRow() const;
    uint16_t GetLastNonDefaultRow(bool testLastRun) const;
    // Same runs with the same pattern pointers.
    bool IsEqual(const TxAttrRuns& other) const;
    bool IsStyleUsed(const TxStyleSheet* sheet) const;
    // Sets rows[r] = 1 for every row whose pattern links the style; with
    // reset those patterns are linked to the standard cell style instead.
    // rows has 8192 bytes.
    void FindStyleUsage(const TxStyleSheet* sheet, uint8_t* rows, bool reset);

    // Rows inserted at row: the run above the insertion grows over the new
    // rows; runs pushed past 8191 go. The count is clamped to the rows that
    // fit below the row.
    void InsertRows(uint16_t row, uint16_t count);
    // Rows deleted at row; the rows freed at the end get the default pattern.
    // The count is clamped to the rows that exist below the row.
    void DeleteRows(uint16_t row, uint16_t count);
    // The source's rows are assigned here, then cleared in the source (same
    // pool).
    void MoveFrom(uint16_t first, uint16_t last, TxAttrRuns& source);
    // Copies the runs of rows first - delta .. last - delta of this column to
    // the target rows first..last (clipped to 0..8191), into the target's
    // pool, which may be another document's. With stripFlags the merge flags
    // are not copied.
    void CopyTo(uint16_t first, uint16_t last, int16_t delta, TxAttrRuns& target, bool stripFlags) const;
    // The source's runs copied here as CopyTo does; cells covered by a merge
    // here keep their merge flags.
    void CopyFrom(uint16_t first, uint16_t last, int16_t delta, const TxAttrRuns& source);

    // Borders of a block. seen: six first-seen bytes for left, right, top,
    // bottom, horizontal, vertical; a line met after a different one becomes
    // the mixed-state line (TxAttrRuns::GetMixedLine).
    void GetBlockFrame(BoxItem& frame, BoxInfoItem& info, uint8_t seen[6], uint16_t first, uint16_t last, bool leftEdge,
                       bool rightEdge) const;
    // Sets the valid sides of the block's borders; true when anything changed.
    bool ApplyBlockFrame(const BoxItem& frame, const BoxInfoItem& info, uint16_t first, uint16_t last, bool leftEdge,
                         bool rightEdge);
    // The line that stands for "several lines" (colour 0, widths 0).
    static const BorderLine& GetMixedLine();

    // See the stored form above. Load replaces the runs; a damaged record
    // (bad count, rows out of order or past 8191, an index that names no
    // pattern) answers false with the stream's error set and leaves one
    // default run. No references are taken.
    bool Store(ObStream& stream) const;
    bool Load(ObStream& stream);

private:
    bool Ready() const { return pool_ && runs_ && count_; }
    void Release(const TxCellPattern* pattern) const;
    // One run {8191, pattern} taking over the reference held for pattern.
    void SetSingle(const TxCellPattern* pattern);
    const TxCellPattern* PutPattern(const TxCellPattern& pattern) const;
    // The pattern, or (its reference given back) the default pattern when
    // the pool could give it no index.
    const TxCellPattern* Indexed(const TxCellPattern* pattern) const;
    TxStyleSheet* StyleLike(const TxCellPattern& pattern) const;
    // Assigns a pattern the caller holds one reference for (from the cache or
    // a put) to the run i's part first..last, as the cache operations do.
    void AssignRunPart(uint16_t i, uint16_t first, uint16_t last, const TxCellPattern* p);
    bool ChangeMergeFlags(uint16_t first, uint16_t last, uint16_t bits, bool set);
    bool ApplyFrameRange(const BoxItem& frame, const BoxInfoItem& info, uint16_t first, uint16_t last, bool leftEdge,
                         bool rightEdge, bool topEdge, bool bottomEdge);

    uint16_t col_ = 0;
    uint16_t tab_ = 0;
    TxAttrDocument* doc_ = nullptr;
    PlxItemPool* pool_ = nullptr;
    uint16_t count_ = 0;
    std::unique_ptr<TxAttrRun[]> runs_;
};

// Walks the runs that meet first..last, each clipped to the range. The runs
// must not change while it walks them.
class TxAttrRunIterator {
public:
    TxAttrRunIterator(const TxAttrRuns& runs, uint16_t first, uint16_t last);
    // The next part's rows and pattern; null once the range is passed.
    const TxCellPattern* Next(uint16_t& first, uint16_t& last);

private:
    const TxAttrRuns& runs_;
    uint16_t index_ = 0;
    uint16_t first_;
    uint16_t last_;
    bool done_ = false;
};

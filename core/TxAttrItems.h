// The program's own cell attribute items: merged cells (115), merge flags
// (116), number format (117), protection (119) and the cell text margins
// (114); and the priority rule of meeting border lines.
#pragma once

#include <cstdint>

#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxPoolItem.h"

class BorderLine;

// Which-ids of the cell attributes in the document pool.
enum TxAttrWhich : uint16_t {
    ATTR_FONT = 100,
    ATTR_FONT_HEIGHT = 101,
    ATTR_FONT_WEIGHT = 102,
    ATTR_FONT_POSTURE = 103,
    ATTR_FONT_UNDERLINE = 104,
    ATTR_FONT_CROSSEDOUT = 105,
    ATTR_FONT_CONTOUR = 106,
    ATTR_FONT_SHADOWED = 107,
    ATTR_FONT_COLOR = 108,
    ATTR_FONT_LANGUAGE = 109,
    ATTR_HOR_JUSTIFY = 110,
    ATTR_VER_JUSTIFY = 111,
    ATTR_ORIENTATION = 112,  // 0 normal; any other value keeps text in its cell
    ATTR_LINEBREAK = 113,
    ATTR_MARGIN = 114,
    ATTR_MERGE = 115,
    ATTR_MERGE_FLAG = 116,
    ATTR_VALUE_FORMAT = 117,
    ATTR_BACKGROUND = 118,
    ATTR_PROTECTION = 119,
    ATTR_BORDER = 120,
    ATTR_BORDER_INNER = 121,
    ATTR_SHADOW = 122,
    ATTR_PATTERN = 123,
    ATTR_PATTERN_START = 100,
    ATTR_PATTERN_END = 122,
    ATTR_LRSPACE = 124,
    ATTR_ULSPACE = 125,
    ATTR_PAGE = 126,
    ATTR_PAGE_DEVICE = 127,
    ATTR_PAGE_PAPERBIN = 128,
    ATTR_PAGE_SIZE = 129,
    ATTR_PAGE_MAXSIZE = 130,
    ATTR_PAGE_HORCENTER = 131,
    ATTR_PAGE_VERCENTER = 132,
    ATTR_PAGE_ON = 133,
    ATTR_PAGE_DYNAMIC = 134,
    ATTR_PAGE_SHARED = 135,  // left and right pages share header and footer
    ATTR_PAGE_HEADERSET = 142,
    ATTR_PAGE_FOOTERSET = 143,
    ATTR_START = 100,
    ATTR_END = 143,
};

// Bits of the merge-flag item.
enum TxMergeFlag : uint16_t {
    MF_HOR = 0x01,       // covered by a horizontal merge
    MF_VER = 0x02,       // covered by a vertical merge
    MF_AUTO = 0x04,      // filter button; adds a fifth of the zoom to the measured size
    MF_BUTTON = 0x08,    // pivot field button
    MF_SCENARIO = 0x10,  // copied with the ranges the document copies between tables
};

// The origin of a merged block: how many columns and rows it covers (0 = not
// merged).
class TxMergeItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    TxMergeItem() : PlxPoolItem(ATTR_MERGE) {}
    TxMergeItem(uint16_t cols, uint16_t rows) : PlxPoolItem(ATTR_MERGE), cols_(cols), rows_(rows) {}
    TxMergeItem(const TxMergeItem& other) = default;
    ~TxMergeItem() override;

    uint16_t GetColMerge() const { return cols_; }
    uint16_t GetRowMerge() const { return rows_; }
    bool SetColMerge(uint16_t cols) {
        cols_ = cols;
        return true;
    }
    bool SetRowMerge(uint16_t rows) {
        rows_ = rows;
        return true;
    }
    bool IsMerged() const { return cols_ > 1 || rows_ > 1; }

    bool operator==(const PlxPoolItem& other) const override;
    // "MERGE:  Col = <cols> Row = <rows>"
    String GetValueText() const override;
    // Columns, rows as two 16-bit values.
    PlxPoolItem* Create(ObStream& stream, uint16_t version) const override;
    ObStream& Store(ObStream& stream) const override;
    PlxPoolItem* Clone(PlxItemPool* pool = nullptr) const override;
    size_t HashCode() const override;

private:
    uint16_t cols_ = 0;
    uint16_t rows_ = 0;
};

class TxMergeFlagItem : public PlxUInt16Item {
    PLX_TYPEINFO()
public:
    explicit TxMergeFlagItem(uint16_t flags = 0) : PlxUInt16Item(ATTR_MERGE_FLAG, flags) {}
    uint16_t GetFlags() const { return GetValue(); }
    bool IsHorOverlapped() const { return GetValue() & MF_HOR; }
    bool IsVerOverlapped() const { return GetValue() & MF_VER; }
    bool IsOverlapped() const { return GetValue() & (MF_HOR | MF_VER); }
    // Null, with the stream's error set, for a truncated value.
    PlxPoolItem* Create(ObStream& stream, uint16_t version) const override;
    PlxPoolItem* Clone(PlxItemPool* pool = nullptr) const override;
};

// The key of a number format of the document's number formatter.
class TxNumberFormatItem : public PlxUInt32Item {
    PLX_TYPEINFO()
public:
    explicit TxNumberFormatItem(uint32_t key = 0) : PlxUInt32Item(ATTR_VALUE_FORMAT, key) {}
    // Null, with the stream's error set, for a truncated value.
    PlxPoolItem* Create(ObStream& stream, uint16_t version) const override;
    PlxPoolItem* Clone(PlxItemPool* pool = nullptr) const override;
};

class TxProtectionItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    TxProtectionItem() : PlxPoolItem(ATTR_PROTECTION) {}
    TxProtectionItem(bool protect, bool hideFormula, bool hideCell, bool hidePrint)
        : PlxPoolItem(ATTR_PROTECTION), protect_(protect), hideFormula_(hideFormula), hideCell_(hideCell),
          hidePrint_(hidePrint) {}
    TxProtectionItem(const TxProtectionItem& other) = default;
    ~TxProtectionItem() override;

    bool GetProtect() const { return protect_; }
    bool GetHideFormula() const { return hideFormula_; }
    bool GetHideCell() const { return hideCell_; }
    bool GetHidePrint() const { return hidePrint_; }
    bool SetProtection(bool v) {
        protect_ = v;
        return true;
    }
    bool SetHideFormula(bool v) {
        hideFormula_ = v;
        return true;
    }
    bool SetHideCell(bool v) {
        hideCell_ = v;
        return true;
    }
    bool SetHidePrint(bool v) {
        hidePrint_ = v;
        return true;
    }

    bool operator==(const PlxPoolItem& other) const override;
    // "Protection: Yes,Hide formula: No,Hide cell: No,Hide print: No"
    String GetValueText() const override;
    // The four flags as bytes 0/1: protect, hide formula, hide cell, hide print.
    PlxPoolItem* Create(ObStream& stream, uint16_t version) const override;
    ObStream& Store(ObStream& stream) const override;
    PlxPoolItem* Clone(PlxItemPool* pool = nullptr) const override;
    size_t HashCode() const override;

private:
    bool protect_ = true;
    bool hideFormula_ = false;
    bool hideCell_ = false;
    bool hidePrint_ = false;
};

// Distance of a cell's text from the cell's edges, in twips. The default of
// 20 on every side makes a default row (font height 200 + top and bottom
// margin + 16) exactly the default row height of 256.
class TxMarginItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    static constexpr uint16_t DEFAULT_MARGIN = 20;

    explicit TxMarginItem(uint16_t which = ATTR_MARGIN) : PlxPoolItem(which) {}
    TxMarginItem(uint16_t which, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom)
        : PlxPoolItem(which), left_(left), top_(top), right_(right), bottom_(bottom) {}
    TxMarginItem(const TxMarginItem& other) = default;
    ~TxMarginItem() override;

    uint16_t GetLeftMargin() const { return left_; }
    uint16_t GetTopMargin() const { return top_; }
    uint16_t GetRightMargin() const { return right_; }
    uint16_t GetBottomMargin() const { return bottom_; }
    bool SetLeftMargin(uint16_t v) {
        left_ = v;
        return true;
    }
    bool SetTopMargin(uint16_t v) {
        top_ = v;
        return true;
    }
    bool SetRightMargin(uint16_t v) {
        right_ = v;
        return true;
    }
    bool SetBottomMargin(uint16_t v) {
        bottom_ = v;
        return true;
    }

    bool operator==(const PlxPoolItem& other) const override;
    // "Margin: <left>,<top>,<right>,<bottom>"
    String GetValueText() const override;
    // Left, top, right, bottom as four 16-bit values.
    PlxPoolItem* Create(ObStream& stream, uint16_t version) const override;
    ObStream& Store(ObStream& stream) const override;
    PlxPoolItem* Clone(PlxItemPool* pool = nullptr) const override;
    size_t HashCode() const override;

private:
    uint16_t left_ = DEFAULT_MARGIN;
    uint16_t top_ = DEFAULT_MARGIN;
    uint16_t right_ = DEFAULT_MARGIN;
    uint16_t bottom_ = DEFAULT_MARGIN;
};

// Whether line a is drawn where it meets line b: a missing line loses, the
// greater total width (outer + inner + distance) wins, and on equal totals a
// wins unless a is double and b single.
bool HasBorderLinePriority(const BorderLine* a, const BorderLine* b);

// Margins of a page (or paragraph): left/right and upper/lower, in twips.
// Stream forms (version 1):
//   LRSpaceItem: u16 left, u16 right, u16 text left, i16 first-line offset
//   ULSpaceItem: u16 upper, u16 lower
// Value texts: the values in decimal, separated by ",".
#pragma once

#include <cstdint>

#include "plxcore/PlxPoolItem.h"

// Two value holders for margins: one with three unsigned distances and a signed first-line offset,
// the other with two unsigned distances. Each setter changes a single field, with no range check
// and no adjustment of the others, so a caller who moves the left margin sets the text left value
// separately. Since the hash is computed from the current fields, changing an item that already
// sits in a hash-based container would leave it filed under its old hash; change a clone instead.
class LRSpaceItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit LRSpaceItem(uint16_t nWhich = 0, uint16_t nLeft = 0, uint16_t nRight = 0, uint16_t nTextLeft = 0,
                         int16_t nFirstLineOffset = 0)
        : PlxPoolItem(nWhich), nLeft_(nLeft), nRight_(nRight), nTextLeft_(nTextLeft), nFirstLine_(nFirstLineOffset) {}

    uint16_t GetLeft() const { return nLeft_; }
    uint16_t GetRight() const { return nRight_; }
    uint16_t GetTextLeft() const { return nTextLeft_; }
    int16_t GetFirstLineOffset() const { return nFirstLine_; }
    void SetLeft(uint16_t n) { nLeft_ = n; }
    void SetRight(uint16_t n) { nRight_ = n; }
    void SetTextLeft(uint16_t n) { nTextLeft_ = n; }
    void SetFirstLineOffset(int16_t n) { nFirstLine_ = n; }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    // Unsigned 16-bit twips reach 65535, about 45.5 inches at 1440 twips to the inch. A negative
    // number passed in would wrap, -1 becoming 65535.
    uint16_t nLeft_;
    uint16_t nRight_;
    uint16_t nTextLeft_;
    // Signed, unlike the distances above, so that a first line can start to the left of the
    // others.
    int16_t nFirstLine_;
};

class ULSpaceItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    // Explicit, so that a bare number is not silently turned into a margin item.
    explicit ULSpaceItem(uint16_t nWhich = 0, uint16_t nUpper = 0, uint16_t nLower = 0)
        : PlxPoolItem(nWhich), nUpper_(nUpper), nLower_(nLower) {}

    uint16_t GetUpper() const { return nUpper_; }
    uint16_t GetLower() const { return nLower_; }
    void SetUpper(uint16_t n) { nUpper_ = n; }
    void SetLower(uint16_t n) { nLower_ = n; }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    uint16_t nUpper_;
    uint16_t nLower_;
};

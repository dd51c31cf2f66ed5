// Page attributes: the page item (orientation, page usage, numbering), the
// paper bin and the size item (paper size, header and footer height).
//
// Stream forms (version 1):
//   PageItem:     u8 landscape, u16 usage, u16 numbering type
//   PaperBinItem: u8 bin
//   SizeItem:     i32 width, i32 height (twips)
// Value texts: "PageItem"; the bin in decimal; width "," height.
#pragma once

#include <cstdint>

#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxPoolItem.h"

// Page usage: which pages a page style serves.
enum PageUsage : uint16_t { PAGE_USAGE_LEFT = 1, PAGE_USAGE_RIGHT = 2, PAGE_USAGE_ALL = 3, PAGE_USAGE_MIRROR = 7 };
// Page numbering types.
enum PageNumbering : uint16_t {
    PAGE_NUM_CHARS_UPPER = 0,
    PAGE_NUM_CHARS_LOWER = 1,
    PAGE_NUM_ROMAN_UPPER = 2,
    PAGE_NUM_ROMAN_LOWER = 3,
    PAGE_NUM_ARABIC = 4,
    PAGE_NUM_NONE = 5,
};

class PageItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit PageItem(uint16_t nWhich = 0, bool bLandscape = false, uint16_t nUsage = PAGE_USAGE_ALL,
                      uint16_t nNumbering = PAGE_NUM_ARABIC)
        : PlxPoolItem(nWhich), bLandscape_(bLandscape), nUsage_(nUsage), nNumbering_(nNumbering) {}

    bool IsLandscape() const { return bLandscape_; }
    void SetLandscape(bool b) { bLandscape_ = b; }
    uint16_t GetPageUsage() const { return nUsage_; }
    void SetPageUsage(uint16_t n) { nUsage_ = n; }
    uint16_t GetNumType() const { return nNumbering_; }
    void SetNumType(uint16_t n) { nNumbering_ = n; }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    bool bLandscape_;
    uint16_t nUsage_;
    uint16_t nNumbering_;
};

class PaperBinItem : public PlxByteItem {
    PLX_TYPEINFO()
public:
    explicit PaperBinItem(uint16_t nWhich = 0, uint8_t nBin = 0) : PlxByteItem(nWhich, nBin) {}
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

class SizeItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit SizeItem(uint16_t nWhich = 0, int32_t nWidth = 0, int32_t nHeight = 0)
        : PlxPoolItem(nWhich), nWidth_(nWidth), nHeight_(nHeight) {}

    int32_t GetWidth() const { return nWidth_; }
    int32_t GetHeight() const { return nHeight_; }
    void SetWidth(int32_t n) { nWidth_ = n; }
    void SetHeight(int32_t n) { nHeight_ = n; }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    int32_t nWidth_;
    int32_t nHeight_;
};

// The workbook tables of the Excel import: fonts, colours, number formats and
// cell formats (XF records). Cells name an XF by index; every XF in use is
// converted once, at the end of a sheet, into a pooled TxCellPattern.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "obgui/Color.h"
#include "rtools/String.h"

class TxDocument;
class TxCellPattern;
class NumberFormatter;
struct TxExcelContext;

struct TxExcelFont {
    String name;
    uint16_t height = 240;  // twips
    uint16_t color = 0x7FFF;
    bool bold = false, italic = false, underline = false, strikeout = false, outline = false, shadow = false;
};

// 256 fonts; Excel never writes index 4, so the fifth record goes to index 5.
class TxExcelFontList {
public:
    static constexpr uint16_t kMax = 256;
    void Add(uint16_t height, uint8_t options, uint16_t color, const String& name);
    // The default font (height 240) for an index not below the count.
    const TxExcelFont& Get(uint16_t index) const;
    uint16_t GetCount() const { return static_cast<uint16_t>(fonts_.size()); }

private:
    std::vector<TxExcelFont> fonts_;
    TxExcelFont default_;
};

struct TxExcelRgb {
    uint8_t r = 0, g = 0, b = 0;
};

// Colours of PALETTE records; positions 0..55 not defined there are Excel's
// built-in colours.
class TxExcelPalette {
public:
    static constexpr uint16_t kMax = 1024;
    void Add(uint8_t r, uint8_t g, uint8_t b);
    // Indexes above 7 are reduced by 8. False (and black) for the default.
    bool Get(uint16_t index, TxExcelRgb& out) const;

private:
    std::vector<TxExcelRgb> colors_;
};

// Number format keys by Excel format index.
class TxExcelFormatList {
public:
    static constexpr uint16_t kMax = 2048;
    explicit TxExcelFormatList(TxExcelContext& context) : context_(context) {}
    // The next slot (BIFF2, BIFF3).
    void Add(const String& code);
    // The slot the record names (BIFF4, BIFF5).
    void AddAt(uint16_t index, const String& code);
    uint32_t Get(uint16_t index);

private:
    void Init();
    uint32_t KeyOf(const String& code) const;

    TxExcelContext& context_;
    std::vector<uint32_t> keys_;
    uint32_t defaultKey_ = 0;
    uint16_t next_ = 0;
    bool init_ = false;
    bool biff5_ = false;
};

struct TxExcelXf {
    bool cellXf = true;  // false: a style XF
    uint16_t font = 0;
    uint32_t formatKey = 0;
    bool locked = true;
    bool hidden = false;
    bool hasFormat = false, hasFont = false, hasProtection = false;
    uint16_t horJustify = 7;   // 7: not set
    uint16_t verJustify = 4;   // 4: not set
    uint16_t orientation = 4;  // 4: not set
    uint16_t parent = 0;
    bool hasPattern = false;
    uint8_t patternCode = 0;
    uint16_t foreColor = 0, backColor = 0;
    bool hasBorder = false;
    uint8_t lineStyle[4] = {};   // top, left, bottom, right
    uint16_t lineColor[4] = {};  // top, left, bottom, right
};

class TxExcelXfTable {
public:
    static constexpr uint16_t kMax = 4096;
    TxExcelXfTable(TxDocument& doc, TxExcelFontList& fonts, TxExcelPalette& palette);
    ~TxExcelXfTable();
    TxExcelXfTable(const TxExcelXfTable&) = delete;
    TxExcelXfTable& operator=(const TxExcelXfTable&) = delete;

    void Add(const TxExcelXf& xf);
    uint16_t GetCount() const { return static_cast<uint16_t>(xfs_.size()); }
    const TxExcelXf* GetXf(uint16_t index) const { return index < xfs_.size() ? &xfs_[index] : nullptr; }
    // The pooled pattern of the XF, converted on first use; the default
    // (empty) pattern for an index of 4096 or more.
    const TxCellPattern* GetPattern(uint16_t index);

private:
    std::unique_ptr<TxCellPattern> Convert(const TxExcelXf& xf) const;
    // The palette's colour; fallback set when the index had none.
    Color PaletteColor(uint16_t index, bool& fallback) const;

    TxDocument& doc_;
    TxExcelFontList& fonts_;
    TxExcelPalette& palette_;
    std::vector<TxExcelXf> xfs_;
    std::vector<std::unique_ptr<TxCellPattern>> cache_;
    std::unique_ptr<TxCellPattern> defaultPattern_;
    TxExcelXf defaultXf_;
};

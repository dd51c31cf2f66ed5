/*
 * Collects the fonts, colours, number formats and cell format records of a workbook in tables
 * addressed by index, and turns a cell format into document attributes on demand. GetPattern
 * converts an XF on first use and caches the result, reading the font list, the palette and the
 * parent XF at that moment. Those records have to be in place by then, since later ones do not
 * reach a cached pattern. Number formats take another route: a format code becomes a formatter key
 * as soon as it is added, and an XF carries the finished key.
 */
#include "filters/excel/TxExcelXfTable.h"

#include <algorithm>

#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxDocument.h"
#include "filters/excel/TxExcelContext.h"
#include "numfmt/NumberFormatter.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "obitems/JustifyItem.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/LocaleSettings.h"

// ---- fonts

void TxExcelFontList::Add(uint16_t height, uint8_t options, uint16_t color, const String& name) {
    // Records past the limit are dropped, and Get answers with the default font for their indexes.
    // The filler at index 4 counts too, so 255 records fit.
    if (fonts_.size() >= kMax) return;
    if (fonts_.size() == 4) fonts_.emplace_back();  // index 4 stays the default
    TxExcelFont f;
    f.name = name;
    f.height = height;
    f.color = color;
    f.bold = options & 0x01;
    f.italic = options & 0x02;
    f.underline = options & 0x04;
    f.strikeout = options & 0x08;
    f.outline = options & 0x10;
    f.shadow = options & 0x20;
    fonts_.push_back(f);
}

const TxExcelFont& TxExcelFontList::Get(uint16_t index) const {
    return index < fonts_.size() ? fonts_[index] : default_;
}

// ---- palette

namespace {
// Excel's colours of palette positions 0..55.
constexpr uint32_t kBuiltinColors[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x8080FF, 0x802060, 0xFFFFC0, 0xA0E0E0,
    0x600080, 0xFF8080, 0x0080C0, 0xC0C0FF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CFFF, 0x69FFFF, 0xE0FFE0, 0xFFFF80, 0xA6CAF0, 0xDD9CB3, 0xB38FEE, 0xE3E3E3,
    0x2A6FF9, 0x3FB8CD, 0x488436, 0x958C41, 0x8E5E42, 0xA0627A, 0x624FAC, 0x969696, 0x1D2FBE, 0x286676,
    0x004500, 0x453E01, 0x6A2813, 0x85396A, 0x4A3285, 0x424242,
};
}  // namespace

void TxExcelPalette::Add(uint8_t r, uint8_t g, uint8_t b) {
    if (colors_.size() < kMax) colors_.push_back({r, g, b});
}

// Indexes 0..7 and 8..15 reach the same eight entries: 3 stays 3, and 11 becomes 3. Colours from
// the file go first, so a palette of 10 entries leaves positions 10..55 to the built-in table. The
// default font's 0x7FFF is still above kMax after the reduction and returns false.
bool TxExcelPalette::Get(uint16_t index, TxExcelRgb& out) const {
    out = {};
    if (index > 7) index -= 8;
    if (index >= kMax) return false;
    if (index < colors_.size()) {
        out = colors_[index];
        return true;
    }
    if (index < 56) {
        const uint32_t c = kBuiltinColors[index];
        out = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
        return true;
    }
    return false;
}

// ---- number formats

namespace {
// Excel's built-in formats 0..49 of BIFF5 workbooks (empty: none).
const char* const kBuiltinFormats[50] = {
    "",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "",
    "",
    "",
    "",
    "0%",
    "0.00%",
    "0.00E+00",
    "# ?/?",
    "# ?\?/?\?",
    "DD.MM.YYYY",
    "DD. MMM YY",
    "DD. MMM",
    "MMM YY",
    "h:mm AM/PM",
    "h:mm:ss AM/PM",
    "hh:mm",
    "hh:mm:ss",
    "DD.MM.YYYY hh:mm",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "#,##0 _$;-#,##0 _$",
    "#,##0 _$;[Red]-#,##0 _$",
    "#,##0.00 _$;-#,##0.00 _$",
    "#,##0.00 _$;[Red]-#,##0.00 _$",
    "",
    "",
    "",
    "",
    "mm:ss",
    "[h]:mm:ss",
    "mm:ss,0",
    "##0.0E+0",
    "@",
};
}  // namespace

// An empty code returns defaultKey_, so Init has to set that member before it calls this. Only the
// first seven characters are compared with General, so a longer code that begins this way gets the
// standard number format too.
uint32_t TxExcelFormatList::KeyOf(const String& code) const {
    NumberFormatter* formatter = context_.doc ? context_.doc->GetFormatTable() : nullptr;
    if (!formatter) return 0;
    if (code.IsEmpty()) return defaultKey_;
    if (code.Copy(0, 7).Equals(String("General"))) return formatter->GetStandardFormatKey(NUMBERFORMAT_NUMBER);
    // Excel writes its codes in English notation ("." decimal point, ","
    // thousands, English keywords), whatever the language of the file.
    uint16_t checkPos = 0, type = 0;
    uint32_t key = 0;
    if (formatter->PutEntry(code, checkPos, type, key, LANGUAGE_ENGLISH_US, 1)) return key;
    return defaultKey_;
}

// Runs once, on the first Add, AddAt or Get. The workbook kind is read here and not again, so the
// context must hold its final kind and document by then.
void TxExcelFormatList::Init() {
    init_ = true;
    NumberFormatter* formatter = context_.doc ? context_.doc->GetFormatTable() : nullptr;
    defaultKey_ = formatter ? formatter->GetStandardFormatKey(NUMBERFORMAT_NUMBER) : 0;
    // A slot that no record fills keeps this key, so looking it up gives the default format. The
    // loop below starts at 1 and leaves slot 0 that way as well.
    keys_.assign(kMax, defaultKey_);
    biff5_ = context_.workbookKind == TX_XLKIND_BIFF5;
    if (biff5_) {
        for (uint16_t i = 1; i < 50; ++i) keys_[i] = KeyOf(String(kBuiltinFormats[i]));
        next_ = 5;
    } else {
        next_ = 0;
    }
}

void TxExcelFormatList::Add(const String& code) {
    if (!init_) Init();
    if (next_ >= kMax) return;
    keys_[next_] = KeyOf(code);
    if (!biff5_) {
        ++next_;
        return;
    }
    // The order in which Excel 5 writes its own formats before the user's.
    switch (next_) {
    // Each case tests the slot just filled and picks its successor. Starting from 5, the slots are
    // 5, 6, 7, 8, 42, 41, 44, 43, 164, 165 and then on by one.
    case 8:
        next_ = 42;
        break;
    case 42:
        next_ = 41;
        break;
    case 41:
        next_ = 44;
        break;
    case 44:
        next_ = 43;
        break;
    case 43:
        next_ = 164;
        break;
    default:
        ++next_;
        break;
    }
}

void TxExcelFormatList::AddAt(uint16_t index, const String& code) {
    if (!init_) Init();
    if (index >= kMax) return;
    keys_[index] = KeyOf(code);
    // Outside BIFF5, next_ is also the bound that Get checks, so it has to pass the named slot:
    // index 20 in an empty list moves it to 21. A lower index afterwards does not move it back.
    if (!biff5_) next_ = std::max<uint16_t>(next_, uint16_t(index + 1));
}

uint32_t TxExcelFormatList::Get(uint16_t index) {
    if (!init_) Init();
    if (biff5_) return index < kMax ? keys_[index] : defaultKey_;
    return index < next_ ? keys_[index] : defaultKey_;
}

// ---- XF records

TxExcelXfTable::TxExcelXfTable(TxDocument& doc, TxExcelFontList& fonts, TxExcelPalette& palette)
    : doc_(doc), fonts_(fonts), palette_(palette) {
    // With no group flag set, this XF adds nothing when it stands in for a missing parent. It
    // still counts as a cell XF, so converting it directly does put the three alignment items.
    defaultXf_.hasFont = defaultXf_.hasFormat = defaultXf_.hasProtection = false;
}

// Defined here because destroying the unique_ptr members needs the complete TxCellPattern, which
// the header only declares.
TxExcelXfTable::~TxExcelXfTable() = default;

void TxExcelXfTable::Add(const TxExcelXf& xf) {
    if (xfs_.size() < kMax) xfs_.push_back(xf);
}

// Returns null only when the document has no pool. The cache holds pointers, so growing it does
// not move the patterns, and a returned pointer stays good for the lifetime of this table.
const TxCellPattern* TxExcelXfTable::GetPattern(uint16_t index) {
    if (!doc_.GetPool()) return nullptr;
    if (index >= kMax) {
        if (!defaultPattern_) defaultPattern_ = std::make_unique<TxCellPattern>(doc_.GetPool());
        return defaultPattern_.get();
    }
    if (cache_.size() <= index) cache_.resize(size_t(index) + 1);
    // An index below kMax without a record is converted from defaultXf_ and cached under its own
    // index.
    if (!cache_[index]) cache_[index] = Convert(index < xfs_.size() ? xfs_[index] : defaultXf_);
    return cache_[index].get();
}

namespace {

// Brush styles of Excel's pattern codes 0..18.
constexpr uint16_t kBrushStyles[19] = {0, 1, 9, 10, 8, 2, 3, 7, 6, 9, 10, 2, 3, 7, 6, 4, 9, 8, 8};
// Line widths (outer, inner, distance) of Excel's line styles 1..7.
constexpr uint16_t kLineWidths[8][3] = {{0, 0, 0}, {20, 0, 0}, {50, 0, 0},   {20, 0, 0},
                                        {1, 0, 0}, {80, 0, 0}, {20, 20, 20}, {1, 0, 0}};
// Eight entries, because Convert masks the index with 7. The other two tables have five and are
// range-checked instead; the last entry of each of the three serves the value for not set.
constexpr uint16_t kHorJustify[8] = {0, 1, 2, 3, 5, 4, 0, 0};
constexpr uint16_t kVerJustify[5] = {1, 2, 3, 0, 1};
constexpr uint16_t kOrientation[5] = {0, 3, 2, 1, 0};

}  // namespace

// Overwrites fallback on every call, so a caller that cares must test it before asking for the
// next colour.
Color TxExcelXfTable::PaletteColor(uint16_t index, bool& fallback) const {
    TxExcelRgb rgb;
    fallback = !palette_.Get(index, rgb);
    return fallback ? Color(COL_BLACK) : Color(rgb.r, rgb.g, rgb.b);
}

// A style XF yields an empty pattern; its attributes take effect only through the cell XFs that
// name it as parent. Each group (number format, font, protection, border, background) comes whole
// from the XF or whole from the parent, never mixed. If neither has the group, no item is put.
std::unique_ptr<TxCellPattern> TxExcelXfTable::Convert(const TxExcelXf& xf) const {
    auto pattern = std::make_unique<TxCellPattern>(doc_.GetPool());
    if (!xf.cellXf) return pattern;
    PlxItemSet& set = pattern->GetItemSet();
    // Inheritance goes one level deep: the parent's own parent is not consulted, so an XF naming
    // itself cannot loop.
    const TxExcelXf& parent = xf.parent < xfs_.size() ? xfs_[xf.parent] : defaultXf_;
    bool fallback;

    const TxExcelXf& fmt = xf.hasFormat ? xf : parent;
    if (fmt.hasFormat) set.Put(TxNumberFormatItem(fmt.formatKey));

    const TxExcelXf& fnt = xf.hasFont ? xf : parent;
    if (fnt.hasFont) {
        const TxExcelFont& font = fonts_.Get(fnt.font);
        set.Put(FontItem(ATTR_FONT, 0, font.name, String(), 0, 0));
        set.Put(FontHeightItem(ATTR_FONT_HEIGHT, font.height, 100));
        set.Put(ColorItem(ATTR_FONT_COLOR, PaletteColor(font.color, fallback)));
        // Only effects that are switched on leave an item in the set.
        if (font.bold) set.Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
        if (font.italic) set.Put(PostureItem(ATTR_FONT_POSTURE, ITALIC_NORMAL));
        if (font.underline) set.Put(UnderlineItem(ATTR_FONT_UNDERLINE, UNDERLINE_SINGLE));
        if (font.strikeout) set.Put(CrossedOutItem(ATTR_FONT_CROSSEDOUT, STRIKEOUT_SINGLE));
        if (font.outline) set.Put(FontEffectItemA(ATTR_FONT_CONTOUR, true));
        if (font.shadow) set.Put(FontEffectItemB(ATTR_FONT_SHADOWED, true));
    }

    const TxExcelXf& prot = xf.hasProtection ? xf : parent;
    if (prot.hasProtection) set.Put(TxProtectionItem(prot.locked, prot.hidden, false, false));

    const TxExcelXf& box = xf.hasBorder ? xf : parent;
    if (box.hasBorder) {
        BoxItem item(ATTR_BORDER);
        // The order has to match lineStyle and lineColor, which are read with the same index.
        const BoxLine sides[4] = {BOX_LINE_TOP, BOX_LINE_LEFT, BOX_LINE_BOTTOM, BOX_LINE_RIGHT};
        for (int i = 0; i < 4; ++i) {
            const uint8_t style = box.lineStyle[i];
            if (style == 0) continue;
            BorderLine line(PaletteColor(box.lineColor[i], fallback), 0, 0, 0);
            // The check keeps the style inside the eight rows of kLineWidths. Style 6, for
            // example, becomes outer 20, inner 20 and distance 20.
            if (style <= 7) {
                line.SetOutWidth(kLineWidths[style][0]);
                line.SetInWidth(kLineWidths[style][1]);
                line.SetDistance(kLineWidths[style][2]);
            }
            item.SetLine(&line, sides[i]);
        }
        // Put even when all four styles are 0, so an XF with its own empty border does not take
        // the parent's lines.
        set.Put(item);
    }

    const TxExcelXf& back = xf.hasPattern ? xf : parent;
    if (back.hasPattern && back.patternCode != 0) {
        Color backColor = PaletteColor(back.backColor, fallback);
        // An unknown background colour becomes white instead of the black PaletteColor returns; an
        // unknown foreground stays black. The test has to come before the next call, which reuses
        // fallback.
        if (fallback) backColor = Color(COL_WHITE);
        const Color foreColor = PaletteColor(back.foreColor, fallback);
        BrushItem brush(ATTR_BACKGROUND, backColor, foreColor, 0, false);
        if (back.patternCode < 19)
            brush.SetStyle(kBrushStyles[back.patternCode]);
        else
            brush.SetStyle(BrushItem(ATTR_BACKGROUND, backColor).GetStyle());
        set.Put(brush);
    }

    // Alignment and orientation have no group flag and are always taken from the XF itself, not
    // from the parent.
    set.Put(HorJustifyItem(ATTR_HOR_JUSTIFY, kHorJustify[xf.horJustify & 7]));
    set.Put(VerJustifyItem(ATTR_VER_JUSTIFY, xf.verJustify < 5 ? kVerJustify[xf.verJustify] : 0));
    set.Put(PlxEnumItem(ATTR_ORIENTATION, xf.orientation < 5 ? kOrientation[xf.orientation] : 0));
    return pattern;
}

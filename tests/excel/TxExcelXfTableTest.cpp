// Fonts, colours, number formats and cell formats (XF) of the Excel import,
// read from hand-built BIFF5 records and checked in the cells' attributes.
// Expected values are worked out by hand from the XF layouts, the built-in
// colour table and the format slot order of Excel 5.
#include "ExcelTestUtil.h"
#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "filters/excel/TxExcelContext.h"
#include "filters/excel/TxExcelXfTable.h"
#include "numfmt/NumberFormatter.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "obitems/JustifyItem.h"
#include "plxcore/PlxIntItem.h"

namespace {

// An XF 0x00E0: font, format, protection P, alignment A, colours C,
// pattern and bottom D, top/left/right E, colours G.
BiffBytes Xf5(uint16_t font, uint16_t format, uint16_t p, uint16_t a, uint16_t c = 0, uint16_t d = 0, uint16_t e = 0,
              uint16_t g = 0) {
    return BiffBytes().U16(font).U16(format).U16(p).U16(a).U16(c).U16(d).U16(e).U16(g);
}

BiffBytes Font5(uint16_t height, uint8_t options, uint16_t color, const std::string& name) {
    return BiffBytes().U16(height).U8(options).U8(0).U16(color).U32(0).U32(0).Text8(name);
}

template <typename T>
const T& Attr(const TxDocument& doc, uint16_t col, uint16_t row, uint16_t which) {
    return static_cast<const T&>(*doc.GetAttr(col, row, 0, which));
}

TEST(TxExcelXfTableTest, CellFormatsBecomeAttributes) {
    BiffFile f;
    f.Bof5(0x0005);
    f.Rec(0x0031, Font5(200, 0, 0x7FFF, "Arial"));
    f.Rec(0x0031, Font5(240, 0x03, 10, "Times"));  // bold italic, colour 10
    f.Rec(0x0031, Font5(200, 0, 0x7FFF, "Arial"));
    f.Rec(0x0031, Font5(200, 0, 0x7FFF, "Arial"));
    f.Rec(0x0031, Font5(320, 0x04, 0x7FFF, "Courier"));  // the fifth: index 5
    // FORMAT records out of the order of their numbers: the number decides.
    f.Rec(0x041E, BiffBytes().U16(165).Text8("0.000"));
    f.Rec(0x041E, BiffBytes().U16(164).Text8("General"));
    f.Rec(0x00E0, Xf5(0, 0, 0xFFF5, 0));  // XF 0: the normal style
    // XF 5: a double bottom line (style 6) in colour 8, a thin top line.

    f.Rec(0x00E0, Xf5(1, 165, 0x0001, 0x0004 | (1 << 4) | (2 << 8)));  // 1: fill, centre, orientation 2
    f.Rec(0x00E0, Xf5(5, 164, 0x0002, 0x0002, 0));                     // 2: unlocked, hidden formula
    // 3: background pattern 1, fore colour 10 (red), back colour 9 (white)
    f.Rec(0x00E0, Xf5(0, 0, 0x0001, 0, 10 | (9 << 7), 1));
    // 4: background colour index 64 (needs the 7th bit), pattern 1
    f.Rec(0x00E0, Xf5(0, 0, 0x0001, 0, 10 | (64 << 7), 1));
    f.Rec(0x00E0, Xf5(0, 0, 0x0001, 0, 0, (6 << 6) | (8 << 9), 1 | (8 << 9)));
    f.Rec(0x0085, BiffBytes().U32(0).U8(0).U8(0).Text8("A"));
    f.Eof();
    f.Bof5(0x0010);
    for (uint16_t xf = 1; xf <= 5; ++xf) f.Rec(0x0203, Cell(0, xf, xf).F64(1.5));
    f.Eof();
    ImportDocument doc;
    ASSERT_EQ(Import(f.bytes, doc), 0);

    EXPECT_EQ(Attr<FontItem>(doc, 1, 0, ATTR_FONT).GetFamilyName(), String("Times"));
    EXPECT_EQ(Attr<FontHeightItem>(doc, 1, 0, ATTR_FONT_HEIGHT).GetHeight(), 240);
    EXPECT_EQ(Attr<WeightItem>(doc, 1, 0, ATTR_FONT_WEIGHT).GetValue(), WEIGHT_BOLD);
    EXPECT_EQ(Attr<PostureItem>(doc, 1, 0, ATTR_FONT_POSTURE).GetValue(), ITALIC_NORMAL);
    EXPECT_EQ(Attr<ColorItem>(doc, 1, 0, ATTR_FONT_COLOR).GetValue(), Color(0xFF, 0, 0))
        << "colour 10 without PALETTE: built-in red";
    EXPECT_EQ(Attr<HorJustifyItem>(doc, 1, 0, ATTR_HOR_JUSTIFY).GetValue(), HOR_JUSTIFY_REPEAT) << "fill is 5";
    EXPECT_EQ(Attr<VerJustifyItem>(doc, 1, 0, ATTR_VER_JUSTIFY).GetValue(), VER_JUSTIFY_CENTER);
    EXPECT_EQ(Attr<PlxEnumItem>(doc, 1, 0, ATTR_ORIENTATION).GetValue(), 2);

    String text;
    doc.GetString(1, 0, 0, text);
    EXPECT_EQ(Utf8(text), "1,500") << "format 165 is 0.000 (decimal comma here)";
    doc.GetString(2, 0, 0, text);
    EXPECT_EQ(Utf8(text), "1,5") << "format 164 is General";

    EXPECT_EQ(Attr<FontHeightItem>(doc, 2, 0, ATTR_FONT_HEIGHT).GetHeight(), 320) << "font record 5 at index 5";
    EXPECT_EQ(Attr<UnderlineItem>(doc, 2, 0, ATTR_FONT_UNDERLINE).GetValue(), UNDERLINE_SINGLE);
    const auto& protection = Attr<TxProtectionItem>(doc, 2, 0, ATTR_PROTECTION);
    EXPECT_FALSE(protection.GetProtect());
    EXPECT_TRUE(protection.GetHideFormula());

    const BrushItem& brush = Attr<BrushItem>(doc, 3, 0, ATTR_BACKGROUND);
    EXPECT_EQ(brush.GetColor(), Color(0xFF, 0xFF, 0xFF)) << "back colour 9";
    EXPECT_EQ(brush.GetFillColor(), Color(0xFF, 0, 0)) << "fore colour 10";
    EXPECT_EQ(brush.GetStyle(), 1);
    EXPECT_FALSE(brush.IsTransparent());
    // Index 64 is above 55 with no PALETTE: the default, replaced by white.
    EXPECT_EQ(Attr<BrushItem>(doc, 4, 0, ATTR_BACKGROUND).GetColor(), Color(COL_WHITE));

    const BoxItem& box = Attr<BoxItem>(doc, 5, 0, ATTR_BORDER);
    ASSERT_NE(box.GetBottom(), nullptr);
    EXPECT_EQ(box.GetBottom()->GetOutWidth(), 20);
    EXPECT_EQ(box.GetBottom()->GetInWidth(), 20);
    EXPECT_EQ(box.GetBottom()->GetDistance(), 20);
    EXPECT_EQ(box.GetBottom()->GetColor(), Color(0, 0, 0)) << "colour 8: the first palette position, black";
    ASSERT_NE(box.GetTop(), nullptr);
    EXPECT_EQ(box.GetTop()->GetOutWidth(), 20);
    EXPECT_EQ(box.GetLeft(), nullptr);
    EXPECT_EQ(Attr<BoxItem>(doc, 1, 0, ATTR_BORDER).GetBottom(), nullptr);
}

TEST(TxExcelXfTableTest, TablesByHand) {
    TxExcelFontList fonts;
    for (int i = 0; i < 5; ++i) fonts.Add(uint16_t(100 + i), 0, 0, String("F"));
    EXPECT_EQ(fonts.GetCount(), 6);
    EXPECT_EQ(fonts.Get(4).height, 240) << "index 4 is the default";
    EXPECT_EQ(fonts.Get(5).height, 104);
    EXPECT_EQ(fonts.Get(99).height, 240);

    TxExcelPalette palette;
    TxExcelRgb rgb;
    EXPECT_TRUE(palette.Get(10, rgb));
    EXPECT_EQ(rgb.r, 0xFF);
    EXPECT_EQ(rgb.g, 0);
    palette.Add(1, 2, 3);
    EXPECT_TRUE(palette.Get(8, rgb)) << "index 8 is the first palette entry";
    EXPECT_EQ(rgb.b, 3);
    EXPECT_FALSE(palette.Get(1032, rgb));

    // Excel 5 writes its own formats 5..8, 42, 41, 44, 43 first; then the
    // user's from 164.
    TxDocument doc;
    TxExcelContext ctx;
    ctx.doc = &doc;
    ctx.workbookKind = TX_XLKIND_BIFF5;
    TxExcelFormatList formats(ctx);
    const uint16_t slots[] = {5, 6, 7, 8, 42, 41, 44, 43, 164, 165};
    for (uint16_t i = 0; i < 10; ++i) formats.Add(String("0.") + String().Fill(uint16_t(i + 1), '0'));
    for (uint16_t i = 0; i < 10; ++i) {
        const NumberFormatEntry* e = doc.GetFormatTable()->GetEntry(formats.Get(slots[i]));
        ASSERT_NE(e, nullptr) << slots[i];
        EXPECT_EQ(e->GetFormatCode().Len(), 2 + i + 1) << slots[i];
    }
    formats.Add(String("General"));
    EXPECT_EQ(formats.Get(166), doc.GetFormatTable()->GetStandardFormatKey(NUMBERFORMAT_NUMBER));
}

}  // namespace

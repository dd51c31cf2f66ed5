#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAttrItems.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxTable.h"
#include "data/TxAutoFormat.h"
#include "data/TxTableAutoFormat.h"
#include "numfmt/NumFormat.h"
#include "numfmt/NumberFormatter.h"
#include "obitems/BoxItem.h"
#include "obitems/FontItem.h"
#include "obitems/JustifyItem.h"
#include "plxcore/PlxIntItem.h"

namespace {

// Field n carries the font height 300 + 10 n (the pool's default is 200), so that a cell tells which
// field it got; the heights of fields listed in same take the first one's.
TxAutoFormatData MarkedEntry(const std::vector<std::pair<uint16_t, uint16_t>>& same = {}) {
    TxAutoFormatData data;
    data.SetName(String("Probe"));
    for (uint16_t n = 0; n < TXAF_FIELDCOUNT; ++n)
        data.PutHeight(n, FontHeightItem(ATTR_FONT_HEIGHT, uint16_t(300 + 10 * n)));
    for (auto [a, b] : same) data.PutHeight(b, FontHeightItem(ATTR_FONT_HEIGHT, uint16_t(300 + 10 * a)));
    return data;
}

// The field numbers of the cells, row by row ("." outside the area: the
// pool's default height).
std::vector<std::string> FieldGrid(const TxDocument& doc, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) {
    std::vector<std::string> rows;
    for (uint16_t r = row1; r <= row2; ++r) {
        std::string line;
        for (uint16_t c = col1; c <= col2; ++c) {
            const auto* h = static_cast<const FontHeightItem*>(doc.GetAttr(c, r, 0, ATTR_FONT_HEIGHT));
            if (!line.empty()) line += " ";
            const int field = (int(h->GetHeight()) - 300) / 10;
            line += field >= 0 && field < 16 && (h->GetHeight() - 300) % 10 == 0 ? std::to_string(field) : ".";
        }
        rows.push_back(line);
    }
    return rows;
}

struct Fixture {
    Fixture() {
        doc.MakeTable(0);
        doc.GetTable(0)->SetSelected(true);
    }
    TxDocument doc;
};

TEST(TxTableAutoFormatTest, FieldsReachTheRightCells) {
    // Expected grids by hand from the order of the application: the corners,
    // the edge columns (a block when their two fields agree), the edge rows,
    // then the inner block (one field, columns, or cell by cell). One cell
    // round the area shows what stays untouched.
    struct Case {
        const char* name;
        uint16_t cols, rows;
        std::vector<std::pair<uint16_t, uint16_t>> same;
        std::vector<std::string> grid;
    };
    const Case cases[] = {
        {"5 x 5, all fields different",
         5,
         5,
         {},
         {". . . . . . .", ". 0 1 2 1 3 .", ". 4 5 6 5 7 .", ". 8 9 10 9 11 .", ". 4 5 6 5 7 .", ". 12 13 14 13 15 .",
          ". . . . . . ."}},
        {"4 x 6, 5 = 9 and 6 = 10: whole inner columns",
         4,
         6,
         {{5, 9}, {6, 10}},
         {". . . . . .", ". 0 1 2 3 .", ". 4 5 6 7 .", ". 8 5 6 11 .", ". 4 5 6 7 .", ". 8 5 6 11 .", ". 12 13 14 15 .",
          ". . . . . ."}},
        {"4 x 4, inner fields all equal",
         4,
         4,
         {{5, 6}, {5, 9}, {5, 10}},
         {". . . . . .", ". 0 1 2 3 .", ". 4 5 5 7 .", ". 8 5 5 11 .", ". 12 13 14 15 .", ". . . . . ."}},
        {"2 x 2: corners only", 2, 2, {}, {". . . .", ". 0 3 .", ". 12 15 .", ". . . ."}},
        // One row: the last row's fields 12, 13 and 15 come after 0, 1 and 3.
        {"3 x 1", 3, 1, {}, {". . . . .", ". 12 13 15 .", ". . . . ."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const TxAutoFormatData data = MarkedEntry(c.same);
        TxTableAutoFormat(f.doc, 0).AutoFormat(3, 4, uint16_t(3 + c.cols - 1), uint16_t(4 + c.rows - 1), data);
        EXPECT_EQ(FieldGrid(f.doc, 2, 3, uint16_t(3 + c.cols), uint16_t(4 + c.rows)), c.grid);
    }
}

TEST(TxTableAutoFormatTest, FlagsChooseTheGroups) {
    Fixture f;
    NumberFormatter& formatter = *f.doc.GetFormatTable();
    const uint32_t dateKey = formatter.GetStandardFormatKey(NUMBERFORMAT_DATE);
    for (uint16_t c = 0; c < 4; ++c)
        for (uint16_t r = 0; r < 4; ++r) f.doc.ApplyAttr(c, r, 0, TxNumberFormatItem(dateKey));
    TxAutoFormatData data = MarkedEntry();
    data.SetFlag(TXAF_FLAG_NUMFORMAT, false);
    data.SetFlag(TXAF_FLAG_JUSTIFY, false);
    data.PutHorJustify(0, HorJustifyItem(ATTR_HOR_JUSTIFY, HOR_JUSTIFY_RIGHT));
    TxTableAutoFormat(f.doc, 0).AutoFormat(0, 0, 3, 3, data);
    EXPECT_EQ(f.doc.GetNumberFormat(0, 0, 0), dateKey);
    EXPECT_EQ(static_cast<const PlxUInt16Item*>(f.doc.GetAttr(0, 0, 0, ATTR_HOR_JUSTIFY))->GetValue(),
              HOR_JUSTIFY_STANDARD);
    EXPECT_EQ(FieldGrid(f.doc, 0, 0, 0, 0)[0], "0");

    // With the number-format flag on, the field's format (a currency code of
    // the document's formatter) is applied.
    TxAutoFormatData money = MarkedEntry();
    const uint32_t currencyKey = formatter.GetStandardFormatKey(NUMBERFORMAT_CURRENCY);
    money.PutNumFormat(5, TxNumFormatCode(currencyKey, formatter));
    TxTableAutoFormat(f.doc, 0).AutoFormat(0, 0, 3, 3, money);
    EXPECT_EQ(f.doc.GetNumberFormat(1, 1, 0), currencyKey);
    EXPECT_NE(f.doc.GetNumberFormat(0, 0, 0), dateKey);
}

TEST(TxTableAutoFormatTest, ListEntryByIndexOnSelectedTables) {
    Fixture f;
    f.doc.MakeTable(1);  // not selected
    auto list = std::make_unique<TxAutoFormat>(4, 4, false, String("/nonexistent/x.afv"));
    auto* probe = new TxAutoFormatData(MarkedEntry());
    ASSERT_TRUE(list->Insert(probe));
    txglobal_detail::SetAutoFormat(list.get(), nullptr);
    TxDocAutoFormat(f.doc, 0, 0, 4, 4, 1);
    TxDocAutoFormat(f.doc, 0, 0, 300, 4, 1);  // a corner outside: nothing
    TxDocAutoFormat(f.doc, 6, 6, 9, 9, 7);    // no such entry: nothing
    txglobal_detail::SetAutoFormat(nullptr, nullptr);
    EXPECT_EQ(FieldGrid(f.doc, 0, 0, 5, 0)[0], "0 1 2 1 3 .");
    EXPECT_EQ(FieldGrid(f.doc, 6, 6, 6, 6)[0], ".");
    const auto* other = static_cast<const FontHeightItem*>(f.doc.GetAttr(0, 0, 1, ATTR_FONT_HEIGHT));
    EXPECT_EQ(other->GetHeight(), 200);     // the pool's default
    TxDocAutoFormat(f.doc, 0, 0, 4, 4, 1);  // without a list: nothing, no crash
}

TEST(TxTableAutoFormatTest, CaptureTakesTheSampleCells) {
    // Applied, then captured back: each field from its sample cell.
    struct Case {
        const char* name;
        uint16_t cols, rows;
    };
    const Case cases[] = {{"4 x 4", 4, 4}, {"5 x 6", 5, 6}, {"7 x 4", 7, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const TxAutoFormatData applied = MarkedEntry();
        TxTableAutoFormat table(f.doc, 0);
        table.AutoFormat(2, 2, uint16_t(2 + c.cols - 1), uint16_t(2 + c.rows - 1), applied);
        TxAutoFormatData captured;
        table.GetAutoFormatData(2, 2, uint16_t(2 + c.cols - 1), uint16_t(2 + c.rows - 1), captured);
        for (uint16_t n = 0; n < TXAF_FIELDCOUNT; ++n) {
            FontHeightItem h(ATTR_FONT_HEIGHT);
            captured.GetHeight(n, h);
            EXPECT_EQ(h.GetHeight(), 300 + 10 * n) << "field " << n;
        }
    }

    // Fewer than 4 columns (or rows): the entry stays as it was.
    Fixture f;
    TxAutoFormatData untouched = MarkedEntry();
    f.doc.ApplyAttr(0, 0, 0, FontHeightItem(ATTR_FONT_HEIGHT, 480));
    TxTableAutoFormat(f.doc, 0).GetAutoFormatData(0, 0, 2, 5, untouched);
    TxTableAutoFormat(f.doc, 0).GetAutoFormatData(0, 0, 5, 2, untouched);
    FontHeightItem h(ATTR_FONT_HEIGHT);
    untouched.GetHeight(0, h);
    EXPECT_EQ(h.GetHeight(), 300);
}

BoxItem Lines(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
    BoxItem box(ATTR_BORDER);
    const uint16_t widths[] = {left, top, right, bottom};
    const BoxLine sides[] = {BOX_LINE_LEFT, BOX_LINE_TOP, BOX_LINE_RIGHT, BOX_LINE_BOTTOM};
    for (int i = 0; i < 4; ++i) {
        if (!widths[i]) continue;
        BorderLine line(Color(0), widths[i]);
        box.SetLine(&line, sides[i]);
    }
    return box;
}

uint16_t Width(const BoxItem& box, BoxLine side) {
    const BorderLine* line = box.GetLine(side);
    return line ? line->GetOutWidth() : 0;
}

TEST(TxTableAutoFormatTest, CapturedFramesTakeTheStrongerAdjoiningLine) {
    Fixture f;
    // Field 0's cell B2 with its own lines, and neighbours with adjoining
    // lines (widths chosen so that each side has one winner).
    f.doc.ApplyAttr(1, 1, 0, Lines(20, 50, 0, 10));
    f.doc.ApplyAttr(0, 1, 0, Lines(0, 0, 50, 0));  // A2: right 50 beats B2's left 20
    f.doc.ApplyAttr(1, 0, 0, Lines(0, 0, 0, 10));  // B1: bottom 10 loses to B2's top 50
    f.doc.ApplyAttr(2, 1, 0, Lines(30, 0, 0, 0));  // C2: left 30 where B2 has no right line
    TxTableAutoFormat table(f.doc, 0);
    TxAutoFormatData data;
    table.GetAutoFormatFrame(1, 1, TXFRAME_ALL, 0, data);
    BoxItem box(ATTR_BORDER);
    data.GetBox(0, box);
    EXPECT_EQ(Width(box, BOX_LINE_LEFT), 50);
    EXPECT_EQ(Width(box, BOX_LINE_TOP), 50);
    EXPECT_EQ(Width(box, BOX_LINE_RIGHT), 30);
    EXPECT_EQ(Width(box, BOX_LINE_BOTTOM), 10);  // no line below: its own

    // Only the sides asked for.
    table.GetAutoFormatFrame(1, 1, TXFRAME_RIGHT | TXFRAME_BOTTOM, 5, data);
    data.GetBox(5, box);
    EXPECT_EQ(Width(box, BOX_LINE_LEFT), 0);
    EXPECT_EQ(Width(box, BOX_LINE_TOP), 0);
    EXPECT_EQ(Width(box, BOX_LINE_RIGHT), 30);

    // A 4 x 4 capture: fields 6, 9 and 10 take field 5's frame, 8 field 4's.
    f.doc.ApplyAttr(2, 2, 0, Lines(0, 0, 40, 40));  // C3 = (c1 + 1, r1 + 1) of B2:E5
    TxAutoFormatData area;
    table.GetAutoFormatData(1, 1, 4, 4, area);
    BoxItem five(ATTR_BORDER), ten(ATTR_BORDER);
    area.GetBox(5, five);
    area.GetBox(10, ten);
    EXPECT_EQ(Width(five, BOX_LINE_RIGHT), 40);
    EXPECT_TRUE(five == ten);
}

}  // namespace

/*
 * Checks how cell addresses and areas are bounded, compared, stored in a stream, written as text
 * and read back. The formatters ask a FakeDocument for the name of a table slot, and the parsers
 * ask it for the slot of a name. MakeDoc fixes the order of those slots, so the table numbers and
 * names in the case tables depend on it. Many parser tests fill the results with 9s or "keep"
 * first, which shows whether a failed call left them alone. AreaTextRoundTrip joins both
 * directions by parsing what the formatter wrote.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAddress.h"
#include "rtools/ResourceManager.h"

namespace {

// Tables of a document by slot; an empty name is an empty slot.
class FakeDocument : public TxDocumentNames {
public:
    explicit FakeDocument(std::vector<String> names) : names_(std::move(names)) {}

    // The cast keeps 16 bits, so the list must stay below 65536 names.
    uint16_t GetTableCount() const override { return static_cast<uint16_t>(names_.size()); }
    bool GetTableName(uint16_t tab, String& name) const override {
        // Cleared before the check, so a caller never keeps an old name after a failure. A slot
        // past the end and an empty slot both answer false.
        name = String();
        if (tab >= names_.size() || names_[tab].IsEmpty()) return false;
        name = names_[tab];
        return true;
    }
    // Compares without regard to case, and the first match wins. Empty slots are skipped, so an
    // empty name does not find slot 3.
    bool GetTableIndex(const String& name, uint16_t& tab) const override {
        for (uint16_t i = 0; i < names_.size(); ++i) {
            if (!names_[i].IsEmpty() && names_[i].EqualsIgnoreCase(name)) {
                tab = i;
                return true;
            }
        }
        // 0 is also the number of a real table, so a caller must go by the return value and not by
        // tab.
        tab = 0;
        return false;
    }

private:
    std::vector<String> names_;
};

// Slot 3 is empty; slot 5 holds a name with "." that no text can reach.
FakeDocument MakeDoc() { return FakeDocument({"Tabelle1", "Tabelle2", "Tabelle3", "", "Daten", "Q1.2024"}); }

// Takes the length along, so a zero byte inside the text would not cut the comparison short.
std::string Str(const String& s) { return std::string(s.GetStr(), s.Len()); }

}  // namespace

// Columns run from 0 to 255 and rows from 0 to 8191; one value out of range makes the pair
// invalid.
TEST(TxAddressTest, BoundsTest) {
    struct Row {
        uint16_t col, row;
        bool valid;
    } rows[] = {
        {0, 0, true}, {255, 8191, true}, {256, 0, false}, {0, 8192, false}, {255, 8192, false}, {0xFFFF, 0xFFFF, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.col << "," << r.row);
        EXPECT_EQ(ValidColRow(r.col, r.row), r.valid);
        // Both answers of the word form are nonzero, so it cannot be used as a plain condition.
        EXPECT_EQ(ValidColRowWord(r.col, r.row), r.valid ? 4097 : 4096);
        EXPECT_EQ(TxAddress(r.col, r.row, 0).IsValid(), r.valid);
    }
}

TEST(TxAddressTest, RecordEquality) {
    EXPECT_EQ(TxAddress(), TxAddress(0, 0, 0));
    EXPECT_FALSE(TxAddress(1, 2, 3) == TxAddress(1, 2, 4));
    // The numbers are column, row and table; the three flags follow in the same order, and true
    // means relative.
    TxRefAddress a(1, 2, 3, true, false, true);
    TxRefAddress b(1, 2, 3, true, false, true);
    EXPECT_EQ(a, b);
    // The cell is still the same one; a differing flag is enough to make two references unequal.
    b.SetRowRel(true);
    EXPECT_FALSE(a == b);
    EXPECT_EQ(TxRefAddress(), TxRefAddress(0, 0, 0, false, false, false));
    // TxArea puts the table first, then the start column and row, then the end column and row.
    // This differs from TxAddress and TxRefAddress, where the table comes last.
    EXPECT_FALSE(TxArea(0, 1, 2, 3, 4) == TxArea(0, 1, 2, 3, 5));
}

// Five 16-bit numbers are written low byte first in the order table, start column, start row, end
// column, end row. Table 0x0102 becomes 02 01, and row 0x1FFF becomes FF 1F.
TEST(TxAddressTest, AreaStreamIsTenBytesInFieldOrder) {
    MemoryStream out;
    TxArea(0x0102, 3, 0x0405, 6, 0x1FFF).Store(out);
    ASSERT_EQ(out.GetEndOfData(), 10u);
    const uint8_t expected[10] = {0x02, 0x01, 3, 0, 0x05, 0x04, 6, 0, 0xFF, 0x1F};
    EXPECT_EQ(0, memcmp(out.GetData(), expected, 10));

    MemoryStream in(expected, 10);
    TxArea back;
    back.Load(in);
    EXPECT_EQ(in.GetError(), ERRCODE_NONE);
    EXPECT_EQ(back, TxArea(0x0102, 3, 0x0405, 6, 0x1FFF));

    // Six bytes are enough for the table and the start corner. The end corner cannot be read, so
    // the stream must report an error and the end must be 0.
    MemoryStream shortStream(expected, 6);
    TxArea cut;
    cut.Load(shortStream);
    EXPECT_NE(shortStream.GetError(), ERRCODE_NONE);
    EXPECT_EQ(cut.nCol2, 0);
    EXPECT_EQ(cut.nRow2, 0);
}

TEST(TxAddressTest, MakeCellRefText) {
    struct Row {
        bool absolute;
        uint16_t col, row;
        const char* text;
    } rows[] = {
        {false, 0, 0, "A1"},       {true, 0, 0, "$A$1"},  {false, 25, 9, "Z10"},        {false, 26, 0, "AA1"},
        {true, 51, 99, "$AZ$100"}, {false, 52, 0, "BA1"}, {false, 255, 8191, "IV8192"},
    };
    for (const auto& r : rows) {
        // The old content shows that the text is replaced and not appended to.
        String text("old");
        MakeCellRefText(text, r.absolute, r.col, r.row);
        EXPECT_EQ(Str(text), r.text) << r.col << "," << r.row;
    }
}

TEST(TxAddressTest, MakeRefText) {
    const FakeDocument doc = MakeDoc();
    // The text for a bad table lies in the resources, so the expected value is fetched from there
    // instead of being spelled out.
    const String badRef = ResourceManager(String("tabrix3")).GetListString(25015, 103);
    // The table is left out when it is relative and equal to curTab; TX_ANYTAB matches none, which
    // forces the name. An empty slot below the count gives an empty name, so ".B2" remains. Table
    // 6 equals the count of six slots, and the error text then replaces the whole reference.
    struct Row {
        const char* name;
        uint16_t curTab;
        TxRefAddress ref;
        std::string text;
    } rows[] = {
        {"same table omits it", 0, TxRefAddress(0, 0, 0, true, true, true), "A1"},
        {"any table writes it", TX_ANYTAB, TxRefAddress(0, 0, 0, true, true, true), "Tabelle1.A1"},
        {"other table", 0, TxRefAddress(1, 4, 2, true, true, true), "Tabelle3.B5"},
        {"all absolute", TX_ANYTAB, TxRefAddress(0, 0, 0, false, false, false), "$Tabelle1.$A$1"},
        {"mixed", 1, TxRefAddress(27, 99, 1, false, true, true), "$AB100"},
        {"empty slot below count", 0, TxRefAddress(1, 1, 3, true, true, true), ".B2"},
        {"table past count", 0, TxRefAddress(0, 0, 6, true, true, true), Str(badRef)},
    };
    for (const auto& r : rows) {
        String text("old");
        MakeRefText(text, &doc, r.curTab, r.ref);
        EXPECT_EQ(Str(text), r.text) << r.name;
    }
    String text("old");
    // Without a document the text is cleared, unlike FormatAreaText, which leaves it as it was.
    MakeRefText(text, nullptr, 0, TxRefAddress());
    EXPECT_TRUE(text.IsEmpty());
}

TEST(TxAddressTest, FormatAreaAndRangeText) {
    const FakeDocument doc = MakeDoc();
    // An area of one cell is written as a single reference without ":". The relative flag drops
    // the "$" from table, column and row together.
    struct Row {
        TxArea area;
        bool relative;
        const char* text;
    } rows[] = {
        {TxArea(0, 0, 0, 1, 4), false, "$Tabelle1.$A$1:$B$5"},
        {TxArea(0, 0, 0, 1, 4), true, "Tabelle1.A1:B5"},
        {TxArea(1, 2, 2, 2, 2), true, "Tabelle2.C3"},
        {TxArea(2, 255, 8191, 255, 8191), false, "$Tabelle3.$IV$8192"},
    };
    for (const auto& r : rows) {
        String text;
        FormatAreaText(r.area, text, &doc, r.relative);
        EXPECT_EQ(Str(text), r.text);
    }
    String untouched("keep");
    FormatAreaText(TxArea(0, 0, 0, 1, 1), untouched, nullptr, false);
    EXPECT_EQ(Str(untouched), "keep");

    String text;
    FormatRangeText(TxAddress(0, 0, 0), TxAddress(1, 4, 0), text, &doc);
    EXPECT_EQ(Str(text), "$Tabelle1.$A$1:$B$5");
    // The second table is named because it differs from the first; in the call before, both
    // corners lie in table 0 and one name is enough.
    FormatRangeText(TxAddress(0, 0, 0), TxAddress(1, 4, 2), text, &doc);
    EXPECT_EQ(Str(text), "$Tabelle1.$A$1:$Tabelle3.$B$5");
    FormatRangeText(TxAddress(0, 0, 0), TxAddress(1, 4, 2), untouched, nullptr);
    EXPECT_EQ(Str(untouched), "keep");
}

TEST(TxAddressTest, ParseCellRefText) {
    const FakeDocument doc = MakeDoc();
    // Without a table name the default table is taken and its flag is relative, even for "$A$1"; a
    // "$" before the name makes the table absolute. Leading zeros in a row are allowed, but spaces
    // and trailing letters are not. The literal "\xE4" "1" is split so that the 1 does not become
    // part of the escape.
    struct Row {
        const char* text;
        bool valid;
        TxRefAddress ref;  // with default table 1
    } rows[] = {
        {"a1", true, TxRefAddress(0, 0, 1, true, true, true)},
        {"A1", true, TxRefAddress(0, 0, 1, true, true, true)},
        {"$A$1", true, TxRefAddress(0, 0, 1, false, false, true)},
        {"A$1", true, TxRefAddress(0, 0, 1, true, false, true)},
        {"$A1", true, TxRefAddress(0, 0, 1, false, true, true)},
        {"$Tabelle1.$B$2", true, TxRefAddress(1, 1, 0, false, false, false)},
        {"tabelle1.b2", true, TxRefAddress(1, 1, 0, true, true, true)},
        {"Tabelle3.Z10", true, TxRefAddress(25, 9, 2, true, true, true)},
        {"DATEN.aa1", true, TxRefAddress(26, 0, 4, true, true, true)},
        {"IV8192", true, TxRefAddress(255, 8191, 1, true, true, true)},
        {"iv8192", true, TxRefAddress(255, 8191, 1, true, true, true)},
        {"A0001", true, TxRefAddress(0, 0, 1, true, true, true)},
        {"IW1", false, {}},
        {"ZZ1", false, {}},
        {"AAA1", false, {}},
        {"A0", false, {}},
        {"A8193", false, {}},
        {"A99999999999999999999", false, {}},
        {"A4294967297", false, {}},  // 2^32 + 1 must not wrap to row 0
        {"1", false, {}},
        {"A", false, {}},
        {"", false, {}},
        {"$", false, {}},
        {"$$A1", false, {}},
        {"A1 ", false, {}},
        {" A1", false, {}},
        {"A 1", false, {}},
        {"A1B", false, {}},
        {"Nix.A1", false, {}},
        {".A1", false, {}},
        {"Q1.2024.A1", false, {}},  // the name ends at the first "."
        {"\xE4"
         "1",
         false,
         {}},
    };
    for (const auto& r : rows) {
        // None of the valid cases gives this value, so a result that was not written shows up.
        TxRefAddress ref(9, 9, 9, false, false, false);
        const TxRefAddress before = ref;
        EXPECT_EQ(ParseCellRefText(&doc, String(r.text), 1, ref), r.valid) << r.text;
        EXPECT_EQ(ref, r.valid ? r.ref : before) << r.text;
    }
    TxRefAddress ref;
    // Without a document the default table is taken over unchecked, here 7. A text that names a
    // table must fail, since there is nothing to look the name up in.
    EXPECT_TRUE(ParseCellRefText(nullptr, String("B2"), 7, ref));
    EXPECT_EQ(ref, TxRefAddress(1, 1, 7, true, true, true));
    EXPECT_FALSE(ParseCellRefText(nullptr, String("Tabelle1.B2"), 0, ref));
}

TEST(TxAddressTest, ParseAreaText) {
    const FakeDocument doc = MakeDoc();
    // An end without a table name takes the table of the start, not the default one:
    // "Tabelle2.A1:B5" ends in table 1 although the default is 0.
    struct Row {
        const char* text;
        bool valid;
        TxRefAddress start, end;  // with default table 0
    } rows[] = {
        {"A1:B5", true, TxRefAddress(0, 0, 0, true, true, true), TxRefAddress(1, 4, 0, true, true, true)},
        {"Tabelle2.A1:B5", true, TxRefAddress(0, 0, 1, true, true, true), TxRefAddress(1, 4, 1, true, true, true)},
        {"A1:Tabelle3.$B$5", true, TxRefAddress(0, 0, 0, true, true, true), TxRefAddress(1, 4, 2, false, false, true)},
        {"A1", false, {}, {}},
        {"A1:", false, {}, {}},
        {":B5", false, {}, {}},
        {"A1:B5:C6", false, {}, {}},
        {"A1:IW5", false, {}, {}},
    };
    for (const auto& r : rows) {
        TxRefAddress start(9, 9, 9, false, false, false), end = start;
        const TxRefAddress before = start;
        EXPECT_EQ(ParseAreaText(&doc, String(r.text), 0, start, end), r.valid) << r.text;
        // Neither corner may change on failure, even for "A1:IW5", where the first half is a good
        // reference.
        EXPECT_EQ(start, r.valid ? r.start : before) << r.text;
        EXPECT_EQ(end, r.valid ? r.end : before) << r.text;
    }
}

TEST(TxAddressTest, ParseRefTextMakesAbsoluteText) {
    const FakeDocument doc = MakeDoc();
    String text;
    TxRefAddress ref;
    // The input is relative, but both results come back absolute, with the default table 1 written
    // out as "$Tabelle2".
    ASSERT_TRUE(ParseRefText(String("b2"), &doc, 1, &text, &ref));
    EXPECT_EQ(Str(text), "$Tabelle2.$B$2");
    EXPECT_EQ(ref, TxRefAddress(1, 1, 1, false, false, false));
    // Text and reference may be left out, which makes the call a plain test of the input.
    EXPECT_TRUE(ParseRefText(String("Tabelle3.C3"), &doc, 0));

    String keep("keep");
    EXPECT_FALSE(ParseRefText(String("A0"), &doc, 0, &keep, &ref));
    EXPECT_EQ(Str(keep), "keep");
}

TEST(TxAddressTest, ParseRefRangeText) {
    const FakeDocument doc = MakeDoc();
    // The end table is written when it is not the default table. "Tabelle1.A1:B5" with default 1
    // therefore repeats "$Tabelle1", while "a1:b5" with default 0 names it once.
    struct Row {
        const char* text;
        uint16_t defTab;
        bool valid;
        const char* normal;
    } rows[] = {
        {"a1:b5", 0, true, "$Tabelle1.$A$1:$B$5"},
        {"A1:B5", 1, true, "$Tabelle2.$A$1:$B$5"},
        {"Tabelle1.A1:Tabelle2.B5", 0, true, "$Tabelle1.$A$1:$Tabelle2.$B$5"},
        {"Tabelle1.A1:B5", 1, true, "$Tabelle1.$A$1:$Tabelle1.$B$5"},
        {"B5", 0, false, ""},
        {"A1:B0", 0, false, ""},
    };
    for (const auto& r : rows) {
        String text;
        EXPECT_EQ(ParseRefRangeText(String(r.text), &doc, r.defTab, &text), r.valid) << r.text;
        EXPECT_EQ(Str(text), r.normal) << r.text;
    }
    TxRefAddress start(9, 9, 9, true, true, true), end;
    // One out reference without the other is ignored, although the text is good and the call
    // succeeds.
    ASSERT_TRUE(ParseRefRangeText(String("A1:B5"), &doc, 0, nullptr, &start, nullptr));
    EXPECT_EQ(start, TxRefAddress(9, 9, 9, true, true, true)) << "corners only with both out references";
    ASSERT_TRUE(ParseRefRangeText(String("A1:B5"), &doc, 0, nullptr, &start, &end));
    EXPECT_EQ(start, TxRefAddress(0, 0, 0, false, false, false));
    EXPECT_EQ(end, TxRefAddress(1, 4, 0, false, false, false));
}

TEST(TxAddressTest, ParseRangeText) {
    const FakeDocument doc = MakeDoc();
    // A single cell needs its table name here: "B3" is refused, while "Tabelle1.B3" gives an area
    // whose two corners are equal. A range with ":" may do without the name and takes table 2.
    struct Row {
        const char* text;
        bool valid;
        TxArea area;  // with default table 2
    } rows[] = {
        {"B3", false, {}},
        {"Tabelle1.B3", true, TxArea(0, 1, 2, 1, 2)},
        {"A1:C4", true, TxArea(2, 0, 0, 2, 3)},
        {"Tabelle2.A1:B5", true, TxArea(1, 0, 0, 1, 4)},
        {"C4:A1", true, TxArea(2, 2, 3, 0, 0)},  // corners stay as given
        {"Nix.B3", false, {}},
    };
    for (const auto& r : rows) {
        TxArea area(9, 9, 9, 9, 9);
        EXPECT_EQ(ParseRangeText(String(r.text), area, &doc, 2), r.valid) << r.text;
        EXPECT_EQ(area, r.valid ? r.area : TxArea(9, 9, 9, 9, 9)) << r.text;
    }
}

TEST(TxAddressTest, ParseTabRangeText) {
    const FakeDocument doc = MakeDoc();
    // Both corners must name a table. The result has one area per slot between them, the empty one
    // included: from Tabelle1 in slot 0 to Daten in slot 4 makes five.
    struct Row {
        const char* text;
        bool valid;
        uint16_t firstTab, tabCount;
    } rows[] = {
        {"Tabelle1.A1:Tabelle3.B5", true, 0, 3},
        {"Tabelle3.A1:Tabelle1.B5", true, 0, 3},  // tables taken in order, no wrapped count
        {"Tabelle2.A1:Tabelle2.B5", true, 1, 1},
        {"Tabelle1.A1:Daten.B5", true, 0, 5},
        {"A1:Tabelle3.B5", false, 0, 0},
        {"Tabelle1.A1:B5", false, 0, 0},
        {"Tabelle1.A1", false, 0, 0},
        {"Tabelle1.A1:Tabelle3.B8193", false, 0, 0},
    };
    for (const auto& r : rows) {
        std::vector<TxArea> areas;
        EXPECT_EQ(ParseTabRangeText(String(r.text), &doc, &areas), r.valid) << r.text;
        // Guards the index below. For the refused texts tabCount is 0, so this also checks that no
        // area was added.
        ASSERT_EQ(areas.size(), r.tabCount) << r.text;
        for (uint16_t i = 0; i < r.tabCount; ++i)
            EXPECT_EQ(areas[i], TxArea(r.firstTab + i, 0, 0, 1, 4)) << r.text << " #" << i;
    }
    // The list of areas may be left out, but the document may not.
    EXPECT_TRUE(ParseTabRangeText(String("Tabelle1.A1:Tabelle3.B5"), &doc));
    EXPECT_FALSE(ParseTabRangeText(String("Tabelle1.A1:Tabelle3.B5"), nullptr));
}

TEST(TxAddressTest, AreaTextRoundTrip) {
    const FakeDocument doc = MakeDoc();
    const TxArea areas[] = {TxArea(0, 0, 0, 255, 8191), TxArea(4, 26, 99, 51, 100), TxArea(2, 7, 7, 7, 7)};
    for (bool relative : {false, true}) {
        for (const auto& a : areas) {
            String text;
            FormatAreaText(a, text, &doc, relative);
            TxArea back;
            // The default table 1 is not the table of any area in the list, so the right table can
            // come from the text alone. The one-cell area can be read back because its text
            // carries the table name.
            EXPECT_TRUE(ParseRangeText(text, back, &doc, 1)) << Str(text);
            EXPECT_EQ(back, a) << Str(text);
        }
    }
}

// Cuts at the first ":". Without one the whole text comes back, and a leading ":" leaves an empty
// text.
TEST(TxAddressTest, GetFirstRefText) {
    EXPECT_EQ(Str(GetFirstRefText(String("$Tabelle1.$A$1:$B$5"))), "$Tabelle1.$A$1");
    EXPECT_EQ(Str(GetFirstRefText(String("A1"))), "A1");
    EXPECT_EQ(Str(GetFirstRefText(String(":B5"))), "");
}

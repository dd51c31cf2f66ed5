// Pivot tables: the output laid out cell by cell, the data fields and their
// titles, refusals, the stream record and the list, reference updates.
//
// Expected outputs are computed by hand from the source tables below (sums
// and counts of the groups); each grid is the output area from its top-left
// cell, "" an empty cell, a number a value cell, anything else a text.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "data/TxPivot.h"
#include "obgui/Font.h"
#include "obitems/BoxItem.h"
#include "obitems/FontItem.h"
#include "plxcore/PlxIntItem.h"
#include "rtools/ObStream.h"

namespace {

using Grid = std::vector<std::vector<std::string>>;

bool IsNumber(const std::string& s, double& value) {
    if (s.empty()) return false;
    char* end = nullptr;
    value = std::strtod(s.c_str(), &end);
    return end && *end == 0;
}

void Put(TxDocument& doc, uint16_t col, uint16_t row, uint16_t tab, const Grid& grid) {
    for (size_t r = 0; r < grid.size(); ++r)
        for (size_t c = 0; c < grid[r].size(); ++c) {
            double value = 0;
            if (grid[r][c].empty()) continue;
            if (IsNumber(grid[r][c], value))
                doc.SetValue(uint16_t(col + c), uint16_t(row + r), tab, value);
            else
                doc.SetString(uint16_t(col + c), uint16_t(row + r), tab, String(grid[r][c].c_str()));
        }
}

// Every cell of the grid's extent, and one column to the right and one row
// below of it, against the document.
void ExpectGrid(const TxDocument& doc, uint16_t col, uint16_t row, uint16_t tab, const Grid& grid, const char* name) {
    size_t width = 0;
    for (const auto& line : grid) width = std::max(width, line.size());
    for (size_t r = 0; r <= grid.size(); ++r)
        for (size_t c = 0; c <= width; ++c) {
            const std::string want = r < grid.size() && c < grid[r].size() ? grid[r][c] : "";
            const uint16_t dc = uint16_t(col + c), dr = uint16_t(row + r);
            const uint16_t type = doc.GetCellType(dc, dr, tab);
            double value = 0;
            if (want.empty()) {
                EXPECT_EQ(type, CELLTYPE_NONE) << name << " cell " << c << "," << r;
            } else if (IsNumber(want, value)) {
                EXPECT_EQ(type, CELLTYPE_VALUE) << name << " cell " << c << "," << r << " want " << want;
                EXPECT_DOUBLE_EQ(doc.GetValue(dc, dr, tab), value) << name << " cell " << c << "," << r;
            } else {
                String text;
                doc.GetString(dc, dr, tab, text);
                EXPECT_STREQ(text.GetStr(), want.c_str()) << name << " cell " << c << "," << r;
            }
        }
}

const Grid kSales = {
    {"Region", "Produkt", "Jahr", "Umsatz"}, {"Nord", "Apfel", "2024", "10"}, {"Nord", "Birne", "2024", "20"},
    {"Süd", "Apfel", "2024", "5"},           {"Süd", "Apfel", "2025", "7"},   {"Nord", "Apfel", "2025", "3"},
    {"Süd", "Birne", "2025", "x"},
};

TxPivotField F(uint16_t col, uint16_t mask = 0) { return TxPivotField{col, mask, 0}; }
const TxPivotField kData = F(TX_PIVOT_DATAFIELD);

class TxPivotTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc.MakeTable(0);
        Put(doc, 0, 0, 0, Latin(kSales));
    }
    // The grid's texts in code page 1252 (the source above is UTF-8).
    static Grid Latin(Grid grid) {
        for (auto& line : grid)
            for (auto& s : line)
                for (auto [utf8, latin] : {std::pair{"\xC3\xBC", "\xFC"}, std::pair{"\xC3\xA4", "\xE4"}})
                    for (size_t p; (p = s.find(utf8)) != std::string::npos;) s.replace(p, 2, latin);
        return grid;
    }
    TxPivot& Make(std::vector<TxPivotField> rows, std::vector<TxPivotField> cols, std::vector<TxPivotField> data,
                  uint16_t destCol = 0, uint16_t destRow = 10) {
        pivot = std::make_unique<TxPivot>(&doc);
        pivot->SetQueryParam(TxQueryParams());
        pivot->SetHasHeader(true);
        pivot->SetSourceArea(0, 0, 3, 6, 0);
        pivot->SetDestination(destCol, destRow, 0);
        pivot->SetRowFields(rows.data(), uint16_t(rows.size()));
        pivot->SetColFields(cols.data(), uint16_t(cols.size()));
        pivot->SetDataFields(data.data(), uint16_t(data.size()));
        return *pivot;
    }
    void Run(TxPivot& p) {
        ASSERT_TRUE(p.CollectData());
        ASSERT_EQ(p.WriteOutput(), TX_PIVOT_WRITE_OK);
        p.ReleaseData();
    }
    // Before the document: it makes its pivot list when it is constructed.
    struct Installed {
        Installed() { TxInstallPivotList(); }
    } installed_;
    TxDocument doc;
    std::unique_ptr<TxPivot> pivot;
};

TEST_F(TxPivotTest, OutputsLaidOutCellByCell) {
    struct Case {
        const char* name;
        std::vector<TxPivotField> rows, cols, data;
        Grid expected;  // from the output's top-left cell (A11)
    };
    const Case cases[] = {
        {"RegionByYearSum",
         {F(0)},
         {F(2)},
         {F(3, TX_PIVOT_FUNC_SUM)},
         {{"Filter"},
          {},
          {"", "Jahr", "", "Gesamtergebnis"},
          {"Region", "2024", "2025"},
          {"Nord", "30", "3", "33"},
          {"Süd", "5", "7", "12"},
          {"Gesamtergebnis", "35", "10", "45"}}},
        // Two functions of one column: the pseudo-field across, one column per
        // function under each year, and a grand total per function. The text
        // "x" is an entry for ANZAHL, not a number for SUMME.
        {"SumAndCountAcross",
         {F(0)},
         {F(2), kData},
         {F(3, TX_PIVOT_FUNC_SUM | TX_PIVOT_FUNC_COUNT)},
         {{"Filter"},
          {},
          {"", "Jahr", "Daten", "", "", "Gesamtergebnis"},
          {"", "2024", "", "2025"},
          {"Region", "Umsatz SUMME", "Umsatz ANZAHL", "Umsatz SUMME", "Umsatz ANZAHL"},
          {"Nord", "30", "2", "3", "1", "33", "3"},
          {"Süd", "5", "1", "7", "2", "12", "3"},
          {"Gesamtergebnis", "35", "3", "10", "3", "45", "6"}}},
        // Subtotal rows per region; the (Süd, Birne) group holds only a text:
        // its sum has no data and stays empty.
        {"RowSubtotals",
         {F(0, TX_PIVOT_FUNC_SUM), F(1)},
         {},
         {F(3, TX_PIVOT_FUNC_SUM)},
         {{"Filter"},
          {},
          {"Region", "Produkt"},
          {"Nord", "Apfel", "13"},
          {"", "Birne", "20"},
          {"Nord SUMME", "", "33"},
          {"Süd", "Apfel", "12"},
          {"", "Birne", ""},
          {"Süd SUMME", "", "12"},
          {"Gesamtergebnis", "", "45"}}},
        // The default subtotal uses the data field's own function (MAX here),
        // a second subtotal bit its own.
        {"DefaultAndCountSubtotals",
         {F(0, TX_PIVOT_FUNC_AUTO | TX_PIVOT_FUNC_COUNT), F(1)},
         {},
         {F(3, TX_PIVOT_FUNC_MAX)},
         {{"Filter"},
          {},
          {"Region", "Produkt"},
          {"Nord", "Apfel", "10"},
          {"", "Birne", "20"},
          {"Nord ANZAHL", "", "3"},
          {"Nord Ergebnis", "", "20"},
          {"Süd", "Apfel", "7"},
          {"", "Birne", ""},
          {"Süd ANZAHL", "", "3"},
          {"Süd Ergebnis", "", "7"},
          {"Gesamtergebnis", "", "20"}}},
        // Subtotal columns: per year, with the product's items inside.
        {"ColumnSubtotals",
         {F(0)},
         {F(2, TX_PIVOT_FUNC_SUM), F(1)},
         {F(3, TX_PIVOT_FUNC_SUM)},
         {{"Filter"},
          {},
          {"", "Jahr", "Produkt", "", "", "", "", "Gesamtergebnis"},
          {"", "2024", "", "2024 SUMME", "2025", "", "2025 SUMME"},
          {"Region", "Apfel", "Birne", "", "Apfel", "Birne"},
          {"Nord", "10", "20", "30", "3", "", "3", "33"},
          {"Süd", "5", "", "5", "7", "", "7", "12"},
          {"Gesamtergebnis", "15", "20", "35", "10", "", "10", "45"}}},
        // No column field: a single result column, no grand-total column.
        {"RowsOnlyAverage",
         {F(1)},
         {},
         {F(3, TX_PIVOT_FUNC_AVERAGE)},
         {{"Filter"}, {}, {"Produkt"}, {"Apfel", "6.25"}, {"Birne", "20"}, {"Gesamtergebnis", "9"}}},
        // Two data fields down: the pseudo-field as the last row field, a
        // grand-total row per data field.
        {"SumAndMinDown",
         {F(0), kData},
         {F(2)},
         {F(3, TX_PIVOT_FUNC_SUM | TX_PIVOT_FUNC_MIN)},
         {{"Filter"},
          {},
          {"", "", "Jahr", "", "Gesamtergebnis"},
          {"Region", "Daten", "2024", "2025"},
          {"Nord", "Umsatz SUMME", "30", "3", "33"},
          {"", "Umsatz MIN", "10", "3", "3"},
          {"Süd", "Umsatz SUMME", "5", "7", "12"},
          {"", "Umsatz MIN", "5", "7", "5"},
          {"Gesamtergebnis", "", "35", "10", "45"},
          {"", "", "5", "3", "3"}}},
        // Mask 2 counts entries (ANZAHL, the text "x" included), mask 64
        // numbers (ANZAHL2); each data field has its grand-total row.
        {"CountsOfEntriesAndNumbers",
         {F(1), kData},
         {},
         {F(3, TX_PIVOT_FUNC_COUNT | TX_PIVOT_FUNC_COUNTNUM)},
         {{"Filter"},
          {},
          {"Produkt", "Daten"},
          {"Apfel", "Umsatz ANZAHL", "4"},
          {"", "Umsatz ANZAHL2", "4"},
          {"Birne", "Umsatz ANZAHL", "2"},
          {"", "Umsatz ANZAHL2", "1"},
          {"Gesamtergebnis", "", "6"},
          {"", "", "5"}}},
    };
    for (const Case& c : cases) {
        doc.DeleteAreaTab(0, 10, 40, 40, 0, 0x3F);
        TxPivot& p = Make(c.rows, c.cols, c.data);
        Run(p);
        ExpectGrid(doc, 0, 10, 0, Latin(c.expected), c.name);
        uint16_t c1, r1, c2, r2, t;
        p.CollectData();
        p.GetDestArea(c1, r1, c2, r2, t);
        size_t width = 0;
        for (const auto& line : c.expected) width = std::max(width, line.size());
        EXPECT_EQ(c2, width - 1) << c.name;
        EXPECT_EQ(r2, 10 + c.expected.size() - 1) << c.name;
    }
}

TEST_F(TxPivotTest, ButtonsFramesAndBold) {
    Run(Make({F(0)}, {F(2)}, {F(3, TX_PIVOT_FUNC_SUM)}));
    auto flags = [&](uint16_t c, uint16_t r) {
        return static_cast<const PlxUInt16Item*>(doc.GetAttr(c, r, 0, ATTR_MERGE_FLAG))->GetValue();
    };
    EXPECT_EQ(flags(0, 10) & MF_BUTTON, MF_BUTTON);  // "Filter"
    EXPECT_EQ(flags(1, 12) & MF_BUTTON, MF_BUTTON);  // column field name
    EXPECT_EQ(flags(0, 13) & MF_BUTTON, MF_BUTTON);  // row field name
    EXPECT_EQ(flags(1, 14) & MF_BUTTON, 0);
    auto weight = [&](uint16_t c, uint16_t r) {
        return static_cast<const WeightItem*>(doc.GetAttr(c, r, 0, ATTR_FONT_WEIGHT))->GetWeight();
    };
    EXPECT_EQ(weight(0, 16), WEIGHT_BOLD);  // the grand-total row
    EXPECT_EQ(weight(3, 14), WEIGHT_BOLD);  // the grand-total column
    EXPECT_NE(weight(1, 14), WEIGHT_BOLD);
    auto box = [&](uint16_t c, uint16_t r) { return static_cast<const BoxItem*>(doc.GetAttr(c, r, 0, ATTR_BORDER)); };
    ASSERT_NE(box(0, 16)->GetTop(), nullptr);
    EXPECT_EQ(box(0, 16)->GetTop()->GetOutWidth(), 20);
    ASSERT_NE(box(0, 16)->GetLeft(), nullptr);
    EXPECT_EQ(box(0, 16)->GetLeft()->GetOutWidth(), 40);  // the whole table's frame
}

TEST_F(TxPivotTest, DataFieldsSplitByFunctionAndMerged) {
    // Eight bits over two columns: seven data fields are kept.
    TxPivot& p = Make({F(0)}, {F(2), kData}, {F(3, 1 | 2 | 4 | 8 | 16), F(2, 32 | 64 | 128)});
    EXPECT_EQ(p.GetDataCount(), 7);
    TxPivotField merged[8];
    uint16_t n = 0;
    p.GetDataFields(merged, n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(merged[0], (TxPivotField{3, 1 | 2 | 4 | 8 | 16, 5}));
    EXPECT_EQ(merged[1], (TxPivotField{2, 32 | 64, 2}));
    EXPECT_STREQ(p.GetDataTitle(0).GetStr(), "Umsatz");
    EXPECT_STREQ(p.GetDataTitle(6).GetStr(), "Jahr");
}

TEST_F(TxPivotTest, PseudoFieldPlacement) {
    TxPivotField rows[8], cols[8];
    uint16_t nr = 0, nc = 0;
    // One data field with the pseudo-field as the only column field: it
    // moves to the end of the row fields.
    TxPivot& a = Make({F(0)}, {kData}, {F(3, TX_PIVOT_FUNC_SUM)});
    a.GetRowFields(rows, nr);
    a.GetColFields(cols, nc);
    EXPECT_EQ(nr, 2);
    EXPECT_EQ(rows[1].nCol, TX_PIVOT_DATAFIELD);
    EXPECT_EQ(nc, 0);
    EXPECT_TRUE(a.IsDataInRows());
    // Not last among its fields with one data field: it becomes the last.
    TxPivot& b = Make({F(0)}, {kData, F(2)}, {F(3, TX_PIVOT_FUNC_SUM)});
    b.GetColFields(cols, nc);
    ASSERT_EQ(nc, 2);
    EXPECT_EQ(cols[0].nCol, 2);
    EXPECT_EQ(cols[1].nCol, TX_PIVOT_DATAFIELD);
    EXPECT_FALSE(b.IsDataInRows());
}

TEST_F(TxPivotTest, EmptyItemsRepeatedLabelsAndUserLists) {
    doc.DeleteAreaTab(0, 0, 10, 10, 0, 0x3F);
    Put(doc, 0, 0, 0,
        Latin({{"Monat", "Wert"}, {"Februar", "1"}, {"", "2"}, {"Januar", "4"}, {"März", "8"}, {"", "16"}}));
    // Without repeat: the blanks form their own item, titled "(leer)". The
    // first text names a month: the items follow the month list, and a text
    // not in the list (the empty one) comes after the listed ones.
    auto make = [&](bool repeat) -> TxPivot& {
        pivot = std::make_unique<TxPivot>(&doc);
        pivot->SetHasHeader(true);
        pivot->SetRepeatItems(repeat);
        pivot->SetSourceArea(0, 0, 1, 5, 0);
        pivot->SetDestination(4, 0, 0);
        TxPivotField rows[] = {F(0)}, data[] = {F(1, TX_PIVOT_FUNC_SUM)};
        pivot->SetRowFields(rows, 1);
        pivot->SetColFields(nullptr, 0);
        pivot->SetDataFields(data, 1);
        return *pivot;
    };
    Run(make(false));
    ExpectGrid(doc, 4, 0, 0,
               Latin({{"Filter"},
                      {},
                      {"Monat"},
                      {"Januar", "4"},
                      {"Februar", "1"},
                      {"M\xE4rz", "8"},
                      {"(leer)", "18"},
                      {"Gesamtergebnis", "31"}}),
               "NoRepeat");
    doc.DeleteAreaTab(4, 0, 10, 10, 0, 0x3F);
    Run(make(true));
    ExpectGrid(
        doc, 4, 0, 0,
        {{"Filter"}, {}, {"Monat"}, {"Januar", "4"}, {"Februar", "3"}, {"M\xE4rz", "24"}, {"Gesamtergebnis", "31"}},
        "Repeat");
}

TEST_F(TxPivotTest, FilterAndIgnoredEmptyRows) {
    TxPivot& p = Make({F(0)}, {}, {F(3, TX_PIVOT_FUNC_COUNT)});
    TxQueryParams query;
    query.aEntry[0].bDoQuery = true;
    query.aEntry[0].nField = 2;
    query.aEntry[0].aStr = String("2024");
    p.SetQueryParam(query);
    EXPECT_FALSE(p.GetQueryParam().aEntry[0].bQueryByString);
    EXPECT_EQ(p.GetQueryParam().aEntry[0].fVal, 2024);
    Run(p);
    ExpectGrid(doc, 0, 10, 0, Latin({{"Filter"}, {}, {"Region"}, {"Nord", "2"}, {"Süd", "1"}, {"Gesamtergebnis", "3"}}),
               "Filtered");
}

TEST_F(TxPivotTest, OutputTooLargeIsRefusedBeforeWriting) {
    doc.DeleteAreaTab(0, 0, 10, 400, 0, 0x3F);
    Put(doc, 0, 0, 0, {{"K", "W"}});
    for (uint16_t r = 1; r <= 300; ++r) {
        String text("K");
        text.AppendNumber(uint32_t(r));
        doc.SetString(0, r, 0, text);
        doc.SetValue(1, r, 0, r);
    }
    pivot = std::make_unique<TxPivot>(&doc);
    pivot->SetHasHeader(true);
    pivot->SetSourceArea(0, 0, 1, 300, 0);
    pivot->SetDestination(3, 0, 0);
    TxPivotField cols[] = {F(0)}, data[] = {F(1, TX_PIVOT_FUNC_SUM)};
    pivot->SetRowFields(nullptr, 0);
    pivot->SetColFields(cols, 1);
    pivot->SetDataFields(data, 1);
    EXPECT_FALSE(pivot->CollectData());  // 300 item columns
    EXPECT_EQ(pivot->WriteOutput(), TX_PIVOT_WRITE_NOT_COLLECTED);
    EXPECT_EQ(doc.GetCellType(3, 0, 0), CELLTYPE_NONE);
    // Down the rows they fit.
    pivot->SetRowFields(cols, 1);
    pivot->SetColFields(nullptr, 0);
    pivot->SetDataFields(data, 1);
    EXPECT_TRUE(pivot->CollectData());
    // At row 7900 they do not (past row 8190).
    pivot->SetDestination(3, 7900, 0);
    EXPECT_FALSE(pivot->CollectData());
}

class Answer : public TxPivotOverwriteQuery {
public:
    explicit Answer(bool yes) : yes_(yes) {}
    bool MayOverwrite(const TxDocument&, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) override {
        ++asked;
        return yes_;
    }
    int asked = 0;

private:
    bool yes_;
};

TEST_F(TxPivotTest, OverwriteOverlapAndShrink) {
    doc.SetString(2, 14, 0, String("fremd"));
    TxPivot& p = Make({F(0)}, {F(2)}, {F(3, TX_PIVOT_FUNC_SUM)});
    ASSERT_TRUE(p.CollectData());
    // No query installed: the answer is no, nothing is written.
    EXPECT_EQ(p.WriteOutput(), TX_PIVOT_WRITE_REFUSED);
    EXPECT_EQ(doc.GetCellType(0, 10, 0), CELLTYPE_NONE);
    Answer no(false), yes(true);
    TxSetPivotOverwriteQuery(&no);
    EXPECT_EQ(p.WriteOutput(), TX_PIVOT_WRITE_REFUSED);
    EXPECT_EQ(no.asked, 1);
    TxSetPivotOverwriteQuery(&yes);
    EXPECT_EQ(p.WriteOutput(), TX_PIVOT_WRITE_OK);
    EXPECT_EQ(doc.GetValue(2, 14, 0), 3);
    // Its own output again: not asked.
    ASSERT_TRUE(p.CollectData());
    EXPECT_EQ(p.WriteOutput(), TX_PIVOT_WRITE_OK);
    EXPECT_EQ(yes.asked, 1);
    TxSetPivotOverwriteQuery(nullptr);

    // A smaller output (only 2024) leaves nothing of the larger one.
    TxQueryParams query;
    query.aEntry[0].bDoQuery = true;
    query.aEntry[0].nField = 2;
    query.aEntry[0].aStr = String("2024");
    p.SetQueryParam(query);
    ASSERT_TRUE(p.CollectData());
    EXPECT_EQ(p.WriteOutput(), TX_PIVOT_WRITE_OK);
    ExpectGrid(doc, 0, 10, 0,
               Latin({{"Filter"},
                      {},
                      {"", "Jahr", "Gesamtergebnis"},
                      {"Region", "2024"},
                      {"Nord", "30", "30"},
                      {"Süd", "5", "5"},
                      {"Gesamtergebnis", "35", "35"}}),
               "Shrunk");

    // Over its own source: refused.
    TxPivot& q = Make({F(0)}, {F(2)}, {F(3, TX_PIVOT_FUNC_SUM)}, 2, 3);
    ASSERT_TRUE(q.CollectData());
    EXPECT_EQ(q.WriteOutput(), TX_PIVOT_WRITE_OVERLAP);
    EXPECT_STREQ(
        [&] {
            String s;
            doc.GetString(2, 3, 0, s);
            return s;
        }()
            .GetStr(),
        "2024");
}

TEST_F(TxPivotTest, PositionsInTheOutput) {
    TxPivot& p = Make({F(0)}, {F(2)}, {F(3, TX_PIVOT_FUNC_SUM)});
    EXPECT_FALSE(p.IsInOutput(0, 10, 0));  // not collected
    Run(p);
    EXPECT_TRUE(p.CollectData());
    EXPECT_TRUE(p.IsInOutput(3, 16, 0));
    EXPECT_FALSE(p.IsInOutput(4, 16, 0));
    EXPECT_FALSE(p.IsInOutput(3, 16, 1));
    EXPECT_TRUE(p.IsAtDestination(0, 10, 0));
    uint16_t field = 0;
    EXPECT_TRUE(p.GetRowFieldAt(0, 13, 0, field));
    EXPECT_EQ(field, 0);
    EXPECT_TRUE(p.GetColFieldAt(1, 12, 0, field));
    EXPECT_EQ(field, 2);
    EXPECT_FALSE(p.GetColFieldAt(2, 12, 0, field));
    p.SetHasHeader(true);  // a setter clears the output
    EXPECT_FALSE(p.IsInOutput(3, 16, 0));
}

// ---------------------------------------------------------------------------
// Stream and list

using Bytes = std::vector<uint8_t>;

Bytes Stored(const TxPivot& p) {
    MemoryStream stream;
    EXPECT_TRUE(p.Store(stream));
    return Bytes(stream.GetData(), stream.GetData() + stream.GetEndOfData());
}

void Le16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

TEST_F(TxPivotTest, RecordBytes) {
    TxPivot& p = Make({F(0, TX_PIVOT_FUNC_SUM)}, {F(2), kData}, {F(3, TX_PIVOT_FUNC_SUM | TX_PIVOT_FUNC_COUNT)});
    ASSERT_TRUE(p.CollectData());
    Bytes want = {3};                                          // header, the filter follows
    for (uint16_t v : {0, 0, 3, 6, 0}) Le16(want, v);          // source
    for (uint16_t v : {0, 10, 6, 17, 0}) Le16(want, v);        // output and its end
    for (uint16_t v : {1, 0, 1, 1}) Le16(want, v);             // row fields
    for (uint16_t v : {2, 2, 0, 0, 256, 0, 0}) Le16(want, v);  // column fields
    for (uint16_t v : {2, 3, 1, 0, 3, 2, 0}) Le16(want, v);    // data fields, one per function
    // Options and filter: ignore empty, repeat, case, regular expressions,
    // duplicates; no entry.
    for (uint8_t v : {0, 0, 0, 0, 1}) want.push_back(v);
    Le16(want, 0);
    EXPECT_EQ(Stored(p), want);
}

TEST_F(TxPivotTest, ListRoundTripThroughTheDocument) {
    auto* list = static_cast<TxPivotList*>(doc.GetPivotCollection());
    ASSERT_NE(TxAsPivotCollection(list), nullptr);
    TxPivot& made = Make({F(0, TX_PIVOT_FUNC_SUM | TX_PIVOT_FUNC_AUTO)}, {F(2), kData},
                         {F(3, TX_PIVOT_FUNC_SUM | TX_PIVOT_FUNC_COUNT)});
    made.SetIgnoreEmptyRows(true);
    TxQueryParams query;
    query.aEntry[0].bDoQuery = true;
    query.aEntry[0].aStr = String("Nord");
    made.SetQueryParam(query);
    ASSERT_TRUE(made.CollectData());
    ASSERT_EQ(made.WriteOutput(), TX_PIVOT_WRITE_OK);
    made.ReleaseData();
    const Bytes record = Stored(made);
    list->Insert(pivot.release());

    MemoryStream pool, content;
    ASSERT_TRUE(doc.SavePool(pool));
    ASSERT_TRUE(doc.Save(content));
    TxDocument loaded;
    MemoryStream poolIn(pool.GetData(), pool.GetEndOfData()), contentIn(content.GetData(), content.GetEndOfData());
    ASSERT_TRUE(loaded.LoadPool(poolIn));
    ASSERT_TRUE(loaded.Load(contentIn));
    auto* back = static_cast<TxPivotList*>(loaded.GetPivotCollection());
    ASSERT_EQ(back->GetCount(), 1);
    TxPivot* p = back->GetPivot(0);
    // The same record: filter and options are stored, so the output
    // collected again after the load has the extent it had.
    EXPECT_EQ(Stored(*p), record);
    EXPECT_TRUE(p->GetQueryParam().aEntry[0].bDoQuery);
    EXPECT_STREQ(p->GetQueryParam().aEntry[0].aStr.GetStr(), "Nord");
    EXPECT_TRUE(p->GetIgnoreEmptyRows());
    EXPECT_TRUE(p->GetHasHeader());
    EXPECT_STREQ(p->GetDataTitle(0).GetStr(), "Umsatz");
    EXPECT_EQ(loaded.GetPivotAtCursor(1, 9, 0), nullptr);
}

TEST_F(TxPivotTest, ListCopiesKeepTheFields) {
    TxPivotList list(&doc);
    Make({F(0, TX_PIVOT_FUNC_SUM)}, {F(2), kData}, {F(3, TX_PIVOT_FUNC_SUM | TX_PIVOT_FUNC_MAX)});
    ASSERT_TRUE(pivot->CollectData());
    const Bytes record = Stored(*pivot);
    list.Insert(pivot.release());
    std::unique_ptr<TxPivotList> copy(list.Clone());
    ASSERT_EQ(copy->GetCount(), 1);
    EXPECT_EQ(Stored(*copy->GetPivot(0)), record);
    EXPECT_STREQ(copy->GetPivot(0)->GetDataTitle(1).GetStr(), "Umsatz");
}

TEST_F(TxPivotTest, DamagedRecordsFailTheLoad) {
    TxPivot& good = Make({F(0)}, {F(2)}, {F(3, TX_PIVOT_FUNC_SUM)});
    const Bytes record = Stored(good);
    struct Case {
        const char* name;
        size_t offset;  // byte to change, or the length to cut to
        int value;      // -1: cut
    };
    // Offsets: 0 header, 1 source (10 bytes), 11 output (10), 21 row count.
    const Case cases[] = {
        {"Truncated", 30, -1},
        {"HeaderByte", 0, 7},
        {"SourceColumnPastTable", 5, 0x01},  // last column 256 + 3
        {"SourceRowsReversed", 3, 0x40},     // first row 64 past last row 6
        {"OutputTablePastLast", 20, 0x01},
        {"RowFieldCountNine", 21, 9},
        {"FieldOutsideSource", 23, 9},  // row field column 9
        // The filter behind the fields: an option byte 2, nine entries.
        {"OptionByte", record.size() - 3, 2},
        {"NineFilterEntries", record.size() - 2, 9},
    };
    for (const Case& c : cases) {
        Bytes bytes;
        Le16(bytes, 1);
        Bytes rec = record;
        if (c.value < 0)
            rec.resize(c.offset);
        else
            rec[c.offset] = uint8_t(c.value);
        bytes.insert(bytes.end(), rec.begin(), rec.end());
        TxPivotList list(&doc);
        list.Insert(new TxPivot(&doc));
        MemoryStream stream(bytes.data(), uint32_t(bytes.size()));
        EXPECT_FALSE(list.Load(doc, stream)) << c.name;
        EXPECT_NE(stream.GetError(), ERRCODE_NONE) << c.name;
        EXPECT_EQ(list.GetCount(), 0) << c.name;
    }
    // The same record unchanged loads.
    Bytes bytes;
    Le16(bytes, 1);
    bytes.insert(bytes.end(), record.begin(), record.end());
    TxPivotList list(&doc);
    MemoryStream stream(bytes.data(), uint32_t(bytes.size()));
    EXPECT_TRUE(list.Load(doc, stream));
    EXPECT_EQ(list.GetCount(), 1);
}

// A loaded record stores as it was read, so a layout survives every save and
// open. Each record is built by hand (the setters would place the fields);
// the expected bytes are the record itself.
TEST_F(TxPivotTest, RecordsStoreAsLoaded) {
    struct Case {
        const char* name;
        std::vector<uint16_t> rows, cols, data;  // count first, three values per field
    };
    const Case cases[] = {
        // Found by fuzz_pivot_list: the lone pseudo-field went over to the
        // column fields on every load, and back on the next.
        {"DataFieldAloneInRows", {1, 256, 0, 0}, {0}, {1, 1, 1, 0}},
        {"DataFieldAloneInColumns", {0}, {1, 256, 0, 0}, {1, 1, 1, 0}},
        {"DataFieldAfterRowField", {2, 0, 0, 0, 256, 0, 0}, {0}, {1, 1, 1, 0}},
        {"TwoDataFunctionsAcross", {1, 0, 0, 0}, {1, 256, 0, 0}, {2, 1, 1, 0, 1, 2, 0}},
    };
    for (const Case& c : cases) {
        // Written as files before the filter was stored: read, then stored
        // with the empty filter appended.
        Bytes record = {1};
        for (uint16_t v : {0, 0, 2, 4, 0}) Le16(record, v);  // source A1:C5
        for (uint16_t v : {5, 0, 5, 0, 0}) Le16(record, v);  // output F1
        for (const auto* list : {&c.rows, &c.cols, &c.data})
            for (uint16_t v : *list) Le16(record, v);
        {
            Bytes old;
            Le16(old, 1);
            old.insert(old.end(), record.begin(), record.end());
            record[0] = 3;
            for (uint8_t v : {0, 0, 0, 0, 1}) record.push_back(v);
            Le16(record, 0);
            TxPivotList list(&doc);
            MemoryStream stream(old.data(), uint32_t(old.size()));
            ASSERT_TRUE(list.Load(doc, stream)) << c.name;
            EXPECT_EQ(Stored(*list.GetPivot(0)), record) << c.name << " from the older record";
        }
        Bytes bytes;
        Le16(bytes, 1);
        bytes.insert(bytes.end(), record.begin(), record.end());
        for (int round = 0; round < 2; ++round) {
            TxPivotList list(&doc);
            MemoryStream stream(bytes.data(), uint32_t(bytes.size()));
            ASSERT_TRUE(list.Load(doc, stream)) << c.name;
            ASSERT_EQ(list.GetCount(), 1) << c.name;
            EXPECT_EQ(Stored(*list.GetPivot(0)), record) << c.name << " round " << round;
            EXPECT_EQ(list.GetPivot(0)->IsDataInRows(), c.rows.size() > 1 && c.rows[c.rows.size() - 3] == 256)
                << c.name;
            MemoryStream out;
            ASSERT_TRUE(list.Store(out));
            bytes.assign(out.GetData(), out.GetData() + out.GetEndOfData());
        }
    }
}

// A damaged pivot record inside a document's content stream fails the whole
// load, which leaves no tables and no pivots behind.
TEST_F(TxPivotTest, DamagedRecordFailsTheDocumentLoad) {
    auto* list = static_cast<TxPivotList*>(doc.GetPivotCollection());
    Make({F(0)}, {F(2)}, {F(3, TX_PIVOT_FUNC_SUM)});
    const Bytes record = Stored(*pivot);
    list->Insert(pivot.release());
    MemoryStream pool, content;
    ASSERT_TRUE(doc.SavePool(pool));
    ASSERT_TRUE(doc.Save(content));
    Bytes bytes(content.GetData(), content.GetData() + content.GetEndOfData());
    const auto at = std::search(bytes.begin(), bytes.end(), record.begin(), record.end());
    ASSERT_NE(at, bytes.end());
    at[21] = 9;  // row field count
    TxDocument loaded;
    MemoryStream poolIn(pool.GetData(), pool.GetEndOfData());
    ASSERT_TRUE(loaded.LoadPool(poolIn));
    MemoryStream contentIn(bytes.data(), uint32_t(bytes.size()));
    EXPECT_FALSE(loaded.Load(contentIn));
    EXPECT_NE(contentIn.GetError(), ERRCODE_NONE);
    EXPECT_EQ(loaded.GetTableCount(), 0);
    EXPECT_EQ(loaded.GetPivotCollection()->GetCount(), 0);
}

TEST_F(TxPivotTest, OldListWithCountZeroLoads) {
    Bytes bytes;
    Le16(bytes, 0);
    TxPivotList list(&doc);
    list.Insert(new TxPivot(&doc));
    MemoryStream stream(bytes.data(), uint32_t(bytes.size()));
    EXPECT_TRUE(list.Load(doc, stream));
    EXPECT_EQ(list.GetCount(), 0);
}

// ---------------------------------------------------------------------------
// Reference updates through the document

TEST_F(TxPivotTest, AreasFollowInsertedAndDeletedCells) {
    auto* list = static_cast<TxPivotList*>(doc.GetPivotCollection());
    Make({F(0)}, {F(2)}, {F(3, TX_PIVOT_FUNC_SUM)}, 6, 0);
    list->Insert(pivot.release());
    TxPivot* p = list->GetPivot(0);
    uint16_t c1, r1, c2, r2, t;

    // Two rows above everything: source and output move down.
    ASSERT_TRUE(doc.InsertRow(0, 0, TX_MAXCOL, 0, 0, 2));
    p->GetSourceArea(c1, r1, c2, r2, t);
    EXPECT_EQ(r1, 2);
    EXPECT_EQ(r2, 8);
    p->GetDestArea(c1, r1, c2, r2, t);
    EXPECT_EQ(r1, 2);

    // A column inserted before Jahr: the fields from there on move right.
    ASSERT_TRUE(doc.InsertCol(0, 0, TX_MAXROW, 0, 2, 1));
    p->GetSourceArea(c1, r1, c2, r2, t);
    EXPECT_EQ(c2, 4);
    TxPivotField fields[8];
    uint16_t n = 0;
    p->GetColFields(fields, n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(fields[0].nCol, 3);
    p->GetDataFields(fields, n);
    EXPECT_EQ(fields[0].nCol, 4);
    p->GetDestArea(c1, r1, c2, r2, t);
    EXPECT_EQ(c1, 7);

    // The Jahr column deleted: the field goes, the rest stays.
    doc.DeleteCol(0, 0, TX_MAXROW, 0, 3, 1);
    p->GetColFields(fields, n);
    EXPECT_EQ(n, 0);
    p->GetSourceArea(c1, r1, c2, r2, t);
    EXPECT_EQ(c2, 3);

    // Every row of the source deleted: the pivot goes.
    doc.DeleteRow(0, 0, TX_MAXCOL, 0, 2, 7);
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(TxPivotTest, PivotsFollowTables) {
    auto* list = static_cast<TxPivotList*>(doc.GetPivotCollection());
    doc.InsertTable(TXTAB_APPEND, String("Zwei"));
    Make({F(0)}, {F(2)}, {F(3, TX_PIVOT_FUNC_SUM)}, 0, 0);
    pivot->SetDestination(0, 0, 1);
    list->Insert(pivot.release());
    TxPivot* p = list->GetPivot(0);
    ASSERT_TRUE(doc.InsertTable(0, String("Vorn")));
    EXPECT_EQ(p->GetSourceTab(), 1);
    EXPECT_EQ(p->GetDestTab(), 2);
    ASSERT_TRUE(doc.MoveTable(2, 0));
    EXPECT_EQ(p->GetSourceTab(), 2);
    EXPECT_EQ(p->GetDestTab(), 0);
    ASSERT_TRUE(doc.DeleteTable(1));
    EXPECT_EQ(p->GetSourceTab(), 1);
    ASSERT_TRUE(doc.DeleteTable(1));  // the source's table
    EXPECT_EQ(list->GetCount(), 0);
}

}  // namespace

namespace {

// The document model's own list, used without the data tools: no records,
// count 0 written and only count 0 read.
TEST(TxPivotCollection, BaseListHasNoRecords) {
    TxDocument doc;
    TxPivotCollection list;
    MemoryStream out;
    ASSERT_TRUE(list.Store(out));
    ASSERT_EQ(out.GetEndOfData(), 2u);
    EXPECT_EQ(out.GetData()[0] | out.GetData()[1], 0);
    const uint8_t one[] = {1, 0};
    MemoryStream in(one, 2);
    EXPECT_FALSE(list.Load(doc, in));
    EXPECT_EQ(in.GetError(), ERRCODE_IO_WRONGFORMAT);
    const uint8_t zero[] = {0, 0};
    MemoryStream in0(zero, 2);
    EXPECT_TRUE(list.Load(doc, in0));
}

}  // namespace

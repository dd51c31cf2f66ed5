/*
 * Checks chart ranges, which are cell areas whose values and names feed a chart, and the list that
 * a document keeps of them. A range reads its cells when it is built and again when it is updated
 * or its area moves, so a later change to a cell stays unseen until then. The list passes on
 * changes to cells and tables, and ranges whose cells are gone stay in it as invalid until it is
 * stored. Streams carry the table, corners and name of a range but no values, which are read from
 * the document after loading. Embedded objects refer to ranges by name.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAreaUpdate.h"
#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "data/TxChartRange.h"
#include "rtools/ObStream.h"

namespace {

// The hooks are program-wide: every document of these tests gets a chart list.
const bool installed = (TxInstallChartList(), true);

// Writes table, first cell and last cell, all counted from 0: C3:E10 in the first table reads
// "0:2,2-4,9".
std::string Area(const TxChartRange& r) {
    uint16_t c1, r1, c2, r2;
    r.GetArea(c1, r1, c2, r2);
    return std::to_string(r.GetTab()) + ":" + std::to_string(c1) + "," + std::to_string(r1) + "-" + std::to_string(c2) +
           "," + std::to_string(r2);
}

// Needs a document whose chart collection really is a TxChartList, since the result of the cast is
// dereferenced unchecked.
TxChartList& Charts(TxDocument& doc) { return *dynamic_cast<TxChartList*>(doc.GetChartCollection()); }

TEST(TxChartRangeTest, AreaGivesSeriesCategoriesAndValues) {
    ASSERT_TRUE(installed);
    TxDocument doc;
    doc.MakeTable(0);
    doc.SetValue(2, 2, 0, 1.5);              // C3
    doc.SetString(3, 2, 0, String("Text"));  // D3: a text reads as 0
    doc.SetValue(4, 9, 0, -7.0);             // E10
    // Corners given in reverse are put in order.
    TxChartRange range(&doc, 0, 4, 9, 2, 2, String("Objekt 1"));
    // Columns 2 to 4 make 3 series and rows 2 to 9 make 8 categories. Indexes are relative to the
    // area, so E10 is value (2, 7). Past the end, names give a null pointer and values give 0.
    ASSERT_EQ(range.GetColumnCount(), 3);
    ASSERT_EQ(range.GetRowCount(), 8);
    EXPECT_STREQ(range.GetColumnName(0)->GetStr(), "Spalte 3");
    EXPECT_STREQ(range.GetColumnName(2)->GetStr(), "Spalte 5");
    EXPECT_STREQ(range.GetRowName(0)->GetStr(), "Zeile 3");
    EXPECT_STREQ(range.GetRowName(7)->GetStr(), "Zeile 10");
    EXPECT_EQ(range.GetColumnName(3), nullptr);
    EXPECT_EQ(range.GetRowName(8), nullptr);
    EXPECT_EQ(range.GetValue(0, 0), 1.5);
    EXPECT_EQ(range.GetValue(1, 0), 0.0);
    EXPECT_EQ(range.GetValue(2, 7), -7.0);
    EXPECT_EQ(range.GetValue(3, 0), 0.0);
    EXPECT_STREQ(range.GetTitle().GetStr(), "Titel");
    EXPECT_STREQ(range.GetSubTitle().GetStr(), "Untertitel");
    EXPECT_STREQ(range.GetXAxisTitle().GetStr(), "X-Achse");
    EXPECT_STREQ(range.GetYAxisTitle().GetStr(), "Y-Achse");
    EXPECT_STREQ(range.GetZAxisTitle().GetStr(), "Z-Achse");
    EXPECT_TRUE(range.IsAtCursor(3, 5, 0));
    EXPECT_FALSE(range.IsAtCursor(3, 5, 1));
    EXPECT_FALSE(range.IsAtCursor(5, 5, 0));

    // The copy reads the cells anew.
    doc.SetValue(2, 2, 0, 9.0);
    TxChartRange copy(range);
    EXPECT_EQ(copy.GetValue(0, 0), 9.0);
    EXPECT_EQ(range.GetValue(0, 0), 1.5);
    range.UpdateChartData();
    EXPECT_EQ(range.GetValue(0, 0), 9.0);
}

TEST(TxChartRangeTest, ListStoresRecordsAndReadsDataAnew) {
    TxDocument doc;
    doc.MakeTable(0);
    doc.MakeTable(1);
    doc.SetValue(0, 0, 1, 4.0);
    TxChartList list;
    ASSERT_TRUE(list.InsertRange(new TxChartRange(&doc, 1, 0, 0, 1, 2, String("Objekt 1"))));
    ASSERT_TRUE(list.InsertRange(new TxChartRange(&doc, 0, 2, 3, 2, 3, String("B"))));
    EXPECT_EQ(list.GetChartAtCursor(1, 1, 1), list.GetRange(0));
    EXPECT_EQ(list.GetChartAtCursor(1, 1, 0), nullptr);

    MemoryStream out;
    ASSERT_TRUE(list.Store(out));
    // Hand-written: count 2; table, corners, name of each.
    const std::vector<uint8_t> expected = {2,   0,   1,   0,   0, 0, 0, 0, 1, 0, 2, 0, 8, 0, 'O', 'b', 'j', 'e',
                                           'k', 't', ' ', '1', 0, 0, 2, 0, 3, 0, 2, 0, 3, 0, 1,   0,   'B'};
    // A record takes 10 bytes for table and corners, 2 for the name length and then the name, so
    // the total is 2 + (12 + 8) + (12 + 1) = 35 bytes.
    ASSERT_EQ(out.GetEndOfData(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetEndOfData()), expected);

    // Changing the cell after storing proves that Load takes values from the document: 4.0 would
    // mean that they came from the stream.
    doc.SetValue(0, 0, 1, 5.0);
    TxChartList back;
    // This entry has to disappear, because Load replaces the list instead of adding to it.
    ASSERT_TRUE(back.InsertRange(new TxChartRange(&doc, 0, 0, 0, 0, 0, String("alt"))));
    MemoryStream in(expected.data(), uint32_t(expected.size()));
    ASSERT_TRUE(back.Load(doc, in));
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(Area(*back.GetRange(0)), "1:0,0-1,2");
    EXPECT_STREQ(back.GetRange(0)->GetName().GetStr(), "Objekt 1");
    EXPECT_EQ(back.GetRange(0)->GetValue(0, 0), 5.0);
    EXPECT_EQ(Area(*back.GetRange(1)), "0:2,3-2,3");

    // An empty list is the count 0.
    TxChartList empty;
    MemoryStream zero;
    ASSERT_TRUE(empty.Store(zero));
    EXPECT_EQ(zero.GetEndOfData(), 2u);
}

// Numbers are 16 bits wide, low byte first. A last row of 0, 0x20 is 8192, one past the limit, and
// a table of 0, 1 is 256. In the reversed cases the first column is 5 with a last one of 4, and
// the first row 9 with a last one of 8.
TEST(TxChartRangeTest, DamagedListsFailAndLeaveTheListEmpty) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty stream", {}},
        {"count past the stream", {0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"first column after last", {1, 0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0, 0, 0}},
        {"first row after last", {1, 0, 0, 0, 0, 0, 9, 0, 0, 0, 8, 0, 0, 0}},
        {"row past 8191", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0}},
        {"table past 255", {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"name cut off", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 'a', 'b'}},
        {"second record missing", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    TxDocument doc;
    doc.MakeTable(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TxChartList list;
        // With an entry already present, a count of 0 afterwards shows that a failed Load also
        // drops the old content.
        ASSERT_TRUE(list.InsertRange(new TxChartRange(&doc, 0, 0, 0, 0, 0, String("alt"))));
        MemoryStream in(c.bytes.data(), uint32_t(c.bytes.size()));
        EXPECT_FALSE(list.Load(doc, in));
        EXPECT_NE(in.GetError(), ERRCODE_NONE);
        EXPECT_EQ(list.GetCount(), 0);
    }
}

TEST(TxChartRangeTest, AreasFollowInsertedAndDeletedCells) {
    // Each case: a change as TxDocument::UpdateReference gets it, and the
    // area of C3:E10 (columns 2..4, rows 2..9) after it, by hand from the
    // area rule ("gone": all its cells deleted).
    struct Case {
        const char* name;
        uint16_t mode, c1, r1, c2, r2;
        int16_t dx, dy;
        const char* expected;
    };
    // For TX_UPDATE_INSDEL the area names the cells that shift, by their place before the change.
    // "rows 1..5 deleted" shifts everything from row 5 up by 5: rows 2 to 4 of the chart vanish
    // and rows 5 to 9 become 0 to 4. For TX_UPDATE_MOVE it names the destination: 12,2-14,9 with
    // dx 10 came from 2,2-4,9, which is exactly the chart. A block covering just part of the chart
    // does not take it along.
    const Case cases[] = {
        {"2 rows inserted at row 1", TX_UPDATE_INSDEL, 0, 0, 255, 8191, 0, 2, "0:2,4-4,11"},
        {"2 rows inserted below", TX_UPDATE_INSDEL, 0, 20, 255, 8191, 0, 2, "0:2,2-4,9"},
        {"1 column inserted at D", TX_UPDATE_INSDEL, 3, 0, 255, 8191, 1, 0, "0:2,2-5,9"},
        {"columns A:B deleted", TX_UPDATE_INSDEL, 2, 0, 255, 8191, -2, 0, "0:0,2-2,9"},
        {"column D deleted", TX_UPDATE_INSDEL, 4, 0, 255, 8191, -1, 0, "0:2,2-3,9"},
        {"rows 1..5 deleted", TX_UPDATE_INSDEL, 0, 5, 255, 8191, 0, -5, "0:2,0-4,4"},
        {"rows 3..10 deleted", TX_UPDATE_INSDEL, 0, 10, 255, 8191, 0, -8, "gone"},
        {"copy never moves", TX_UPDATE_COPY, 0, 0, 255, 8191, 3, 3, "0:2,2-4,9"},
        {"moved with its block", TX_UPDATE_MOVE, 12, 2, 14, 9, 10, 0, "0:12,2-14,9"},
        {"block moved inside it", TX_UPDATE_MOVE, 13, 3, 13, 3, 10, 1, "0:2,2-4,9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TxDocument doc;
        doc.MakeTable(0);
        TxChartRange range(&doc, 0, 2, 2, 4, 9, String("x"));
        range.UpdateReference(c.mode, c.c1, c.r1, 0, c.c2, c.r2, 0, c.dx, c.dy, 0);
        EXPECT_EQ(range.IsValid() ? Area(range) : std::string("gone"), c.expected);
        if (!range.IsValid()) {
            EXPECT_EQ(range.GetColumnCount(), 0);
            EXPECT_FALSE(range.IsAtCursor(2, 2, 0));
        }
    }
}

TEST(TxChartRangeTest, DocumentUpdatesItsChartsAndDropsGoneOnesWhenStoring) {
    TxDocument doc;
    doc.MakeTable(0);
    TxChartList& charts = Charts(doc);
    ASSERT_TRUE(charts.InsertRange(new TxChartRange(&doc, 0, 2, 2, 4, 9, String("a"))));
    ASSERT_TRUE(charts.InsertRange(new TxChartRange(&doc, 0, 0, 20, 0, 21, String("b"))));
    ASSERT_TRUE(doc.InsertRow(0, 0, TX_MAXCOL, 0, 0, 1));
    EXPECT_EQ(Area(*charts.GetRange(0)), "0:2,3-4,10");
    doc.SetValue(2, 3, 0, 8.0);
    // The row inserted above has pushed "b" from rows 20 and 21 to 21 and 22, so two rows from 21
    // remove it completely. Range "a" ends at row 10 and is not affected.
    doc.DeleteRow(0, 0, TX_MAXCOL, 0, 21, 2);  // all of "b"
    EXPECT_TRUE(charts.GetRange(0)->IsValid());
    EXPECT_FALSE(charts.GetRange(1)->IsValid());
    EXPECT_EQ(charts.GetRange(0)->GetValue(0, 0), 0.0);  // read when the area moved
    charts.UpdateAll();
    EXPECT_EQ(charts.GetRange(0)->GetValue(0, 0), 8.0);
    MemoryStream out;
    ASSERT_TRUE(charts.Store(out));
    EXPECT_EQ(out.GetEndOfData(), 2u + 10 + 3);  // only "a"
}

TEST(TxChartRangeTest, RangesGoWithTheirTables) {
    TxDocument doc;
    for (uint16_t t = 0; t < 3; ++t) doc.MakeTable(t);
    TxChartList& charts = Charts(doc);
    for (uint16_t t = 0; t < 3; ++t) charts.InsertRange(new TxChartRange(&doc, t, 0, 0, 1, 1, String("c")));
    // Gives one character per range in list order: its current table, or "-" if the range is no
    // longer valid.
    auto tables = [&] {
        std::string s;
        for (uint16_t i = 0; i < charts.GetCount(); ++i)
            s += charts.GetRange(i)->IsValid() ? std::to_string(charts.GetRange(i)->GetTab()) : std::string("-");
        return s;
    };
    // Ranges start on tables 0, 1, 2. The move sends table 0 to the end, giving "201"; inserting
    // at 1 raises the tables from 1 on, giving "302"; deleting table 2 drops the last range and
    // lowers table 3 to 2, giving "20-".
    ASSERT_TRUE(doc.MoveTable(0, TXTAB_APPEND));  // tables 1, 2, 0
    EXPECT_EQ(tables(), "201");
    ASSERT_TRUE(doc.InsertTable(1, String("Neu")));
    EXPECT_EQ(tables(), "302");
    ASSERT_TRUE(doc.DeleteTable(2));
    EXPECT_EQ(tables(), "20-");
    doc.SetValue(0, 0, 2, 6.0);
    charts.UpdateAll();
    EXPECT_EQ(charts.GetRange(0)->GetValue(0, 0), 6.0);
}

// A document with one table, a chart range per name and an embedded object
// per object name on the table's page.
std::unique_ptr<TxDocument> MakeChartDocument(const std::vector<const char*>& ranges,
                                              const std::vector<const char*>& objects) {
    auto doc = std::make_unique<TxDocument>();
    doc->MakeTable(0);
    // Cell (1, 1) is the top left corner of each range made below, so a range that has read its
    // cells gives 3.0 as value (0, 0).
    doc->SetValue(1, 1, 0, 3.0);
    for (const char* name : ranges) Charts(*doc).InsertRange(new TxChartRange(doc.get(), 0, 1, 1, 2, 2, String(name)));
    for (const char* name : objects) {
        auto ole = std::make_unique<DrawObject>(DRAWOBJ_OLE, Rectangle(0, 0, 100, 100));
        ole->SetPersistName(String(name));
        doc->GetDrawLayer()->GetPage(0)->InsertObject(std::move(ole));
    }
    return doc;
}

// Two objects name "Objekt 1", yet the range must come back once. "verwaist" is named by none and
// is dropped, which moves "Objekt 2" up to index 1.
TEST(TxChartRangeTest, DocumentStreamKeepsTheChartsItsObjectsName) {
    auto doc = MakeChartDocument({"Objekt 1", "verwaist", "Objekt 2"}, {"Objekt 1", "Objekt 2", "Objekt 1"});
    EXPECT_TRUE(doc->IsChartObject(doc->GetDrawLayer()->GetPage(0)->GetObject(0)));
    MemoryStream pool, content;
    ASSERT_TRUE(doc->SavePool(pool));
    ASSERT_TRUE(doc->Save(content));

    TxDocument back;
    // Both streams stand at their end after writing, so they are rewound before reading. The pool
    // is loaded before the content, in the order in which they were saved.
    pool.Seek(0);
    content.Seek(0);
    ASSERT_TRUE(back.LoadPool(pool));
    ASSERT_TRUE(back.Load(content));
    const TxChartList& charts = Charts(back);
    ASSERT_EQ(charts.GetCount(), 2);  // the range no object names is gone
    EXPECT_STREQ(charts.GetRange(0)->GetName().GetStr(), "Objekt 1");
    EXPECT_STREQ(charts.GetRange(1)->GetName().GetStr(), "Objekt 2");
    EXPECT_EQ(Area(*charts.GetRange(1)), "0:1,1-2,2");
    // Read from the loaded cells, not at the time the list was read.
    EXPECT_EQ(charts.GetRange(0)->GetValue(0, 0), 3.0);
}

TEST(TxChartRangeTest, DocumentsWithoutChartsStillLoad) {
    // Written with a plain collection in the chart list's place (count 0),
    // as files before the chart list was stored.
    auto doc = MakeChartDocument({}, {});
    doc->SetChartCollection(new TxCollection(4, 4));
    MemoryStream pool, content;
    ASSERT_TRUE(doc->SavePool(pool));
    ASSERT_TRUE(doc->Save(content));
    TxDocument back;
    pool.Seek(0);
    content.Seek(0);
    ASSERT_TRUE(back.LoadPool(pool));
    ASSERT_TRUE(back.Load(content));
    // The loaded document still has a chart collection, just an empty one, and its cells are read
    // as usual.
    EXPECT_EQ(back.GetChartCollection()->GetCount(), 0);
    EXPECT_EQ(back.GetValue(1, 1, 0), 3.0);
}

}  // namespace

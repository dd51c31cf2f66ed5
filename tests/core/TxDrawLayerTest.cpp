/*
 * Checks that a document's drawing pages stay in step with its tables and that drawing objects
 * move with the cells under them. Most tests change the document, then read pages and rectangles
 * back through its drawing layer. Cell sizes are in twips and objects in drawing units, so
 * expected offsets go through Units or the constants for one standard column or row. The last
 * tests cover storing and loading, the object factory and the chart lookup; those on the factory
 * and the chart list replace process-wide settings and have to reset them at their end.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxCollection.h"
#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "core/TxTable.h"
#include "rtools/ObStream.h"

namespace {

// 1138 twips, the standard column width, in drawing units (truncated).
constexpr int32_t kColUnits = 1999;  // 1138 * 1.7572990175729903 = 1999.8
// The fraction is lost once per row, so multiples fall short of the real edge: 10 rows give 4490,
// while 2560 twips convert to 4498. Tests therefore place objects some units past a multiple.
constexpr int32_t kRowUnits = 449;   // 256 * 1.7572990175729903 = 449.9

// TwipsToDrawUnits converts in place; taking the value by copy allows use inside expressions. 300
// twips give 527.
int32_t Units(int32_t twips) {
    TwipsToDrawUnits(twips);
    return twips;
}

// The page owns the object. The returned pointer is only for looking at it and is valid as long as
// the page keeps the object; the table must already have a page.
DrawObject* AddRect(TxDocument& doc, uint16_t tab, const Rectangle& r) {
    return doc.GetDrawLayer()->GetPage(tab)->InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, r));
}

// The first object's left edge on each page of the layer ("-" for no page).
std::string PageMarks(const TxDocument& doc) {
    std::string s;
    const TxDrawLayer* layer = doc.GetDrawLayer();
    // Runs over the table slots, not the pages, so a slot without a page shows as "-". An empty
    // page shows as "0", which is why the objects used as marks have a left edge other than 0.
    for (uint16_t t = 0; t < doc.GetTableCount(); ++t) {
        const TxDrawPage* page = layer->GetPage(t);
        if (!s.empty()) s += ",";
        if (!page)
            s += "-";
        else if (page->GetObjectCount() == 0)
            s += "0";
        else
            s += std::to_string(page->GetObject(0)->GetRect().Left());
    }
    return s;
}

// Notes for each TxDrawLayerHint the table it names and whether the layer has a page there at the
// very moment of the call.
class Listener : public PlxListener {
public:
    void Notify(PlxBroadcaster&, const PlxHint& hint) override {
        // The broadcaster may send other hints too; the type has to be checked before the cast
        // below.
        if (!hint.IsA(TxDrawLayerHint::StaticType())) return;
        const uint16_t tab = static_cast<const TxDrawLayerHint&>(hint).GetTable();
        seen.push_back(tab);
        pagePresent.push_back(layer->GetPage(tab) != nullptr);
    }
    // Has to be set before listening starts, because Notify uses it without a check.
    TxDrawLayer* layer = nullptr;
    std::vector<uint16_t> seen;
    std::vector<bool> pagePresent;
};

TEST(TxDrawLayer, ThreeLayersInOrder) {
    TxDocument doc;
    const TxDrawLayer* layer = doc.GetDrawLayer();
    ASSERT_EQ(layer->GetLayerCount(), 3);
    const char* names[] = {"vorne", "hinten", "intern"};
    for (uint16_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(layer->GetLayerName(i).GetStr(), names[i]);
        EXPECT_EQ(layer->GetLayerId(i), i);
    }
    // 9 lies outside the ids 0 to 2, so the match below proves that the lookup wrote the id.
    uint8_t id = 9;
    EXPECT_TRUE(layer->GetLayerIdByName(String("intern"), id));
    EXPECT_EQ(id, TXLAYER_INTERN);
    EXPECT_FALSE(layer->GetLayerIdByName(String("oben"), id));
}

TEST(TxDrawLayer, PagesFollowTheTables) {
    TxDocument doc;
    for (const char* n : {"A", "B", "C"}) ASSERT_TRUE(doc.InsertTable(TXTAB_APPEND, String(n)));
    TxDrawLayer* layer = doc.GetDrawLayer();
    EXPECT_EQ(layer->GetPageCount(), 3);
    EXPECT_STREQ(layer->GetPage(1)->GetName().GetStr(), "B");
    // The left edges 100, 200 and 300 serve as marks that tell which page has moved where.
    for (uint16_t t = 0; t < 3; ++t) AddRect(doc, t, Rectangle(100 * (t + 1), 0, 100 * (t + 1) + 50, 50));
    EXPECT_EQ(PageMarks(doc), "100,200,300");

    // The steps build on each other in one document. Moving table 1 to the end turns 0,100,200,300
    // into 0,200,300,100, and moving 3 to 1 brings it back. The copy of table 2 starts with an
    // empty page: its mark is 0, not 300.
    struct Step {
        const char* what;
        std::function<bool()> op;
        const char* marks;
    } steps[] = {
        {"insert at 0", [&] { return doc.InsertTable(0, String("X")); }, "0,100,200,300"},
        {"move 1 to end", [&] { return doc.MoveTable(1, TXTAB_APPEND); }, "0,200,300,100"},
        {"move 3 to 1", [&] { return doc.MoveTable(3, 1); }, "0,100,200,300"},
        {"delete 2", [&] { return doc.DeleteTable(2); }, "0,100,300"},
        {"copy 2 to 0", [&] { return doc.CopyTable(2, 0); }, "0,0,100,300"},
        {"delete 0", [&] { return doc.DeleteTable(0); }, "0,100,300"},
    };
    for (const Step& s : steps) {
        // A failed step ends the test, since the marks of all later steps depend on it.
        ASSERT_TRUE(s.op()) << s.what;
        EXPECT_EQ(PageMarks(doc), s.marks) << s.what;
        EXPECT_EQ(layer->GetPageCount(), doc.GetTableCount()) << s.what;
        // The marks don't show a page that moved without its name, so each name is compared with
        // its table's as well.
        for (uint16_t t = 0; t < doc.GetTableCount(); ++t) {
            String name;
            doc.GetTableName(t, name);
            EXPECT_STREQ(layer->GetPage(t)->GetName().GetStr(), name.GetStr()) << s.what << " " << t;
        }
    }
}

TEST(TxDrawLayer, PagesKeepGapsOfTheSlots) {
    TxDocument doc;
    doc.MakeTable(0);
    // Skips slots 1 and 2, which count as tables in GetTableCount but have no page.
    doc.MakeTable(3);
    TxDrawLayer* layer = doc.GetDrawLayer();
    EXPECT_NE(layer->GetPage(0), nullptr);
    EXPECT_EQ(layer->GetPage(1), nullptr);
    EXPECT_NE(layer->GetPage(3), nullptr);
    AddRect(doc, 3, Rectangle(7, 7, 8, 8));
    doc.MakeTable(1);  // fills the gap; table 3 keeps its page
    EXPECT_EQ(PageMarks(doc), "0,0,-,7");
    // Deleting closes the slot, so the gap moves from 2 to 1 and the page marked 7 from 3 to 2.
    EXPECT_TRUE(doc.DeleteTable(1));
    EXPECT_EQ(PageMarks(doc), "0,-,7");
}

TEST(TxDrawLayer, HintComesBeforeThePageGoes) {
    TxDocument doc;
    doc.MakeTable(0);
    doc.MakeTable(1);
    // Declared after the document and so destroyed before it, while the layer it listens to still
    // exists.
    Listener listener;
    listener.layer = doc.GetDrawLayer();
    listener.StartListening(*doc.GetDrawLayer());
    // Expects exactly one hint, for table 0, although the table behind it changes its number too.
    ASSERT_TRUE(doc.DeleteTable(0));
    EXPECT_EQ(listener.seen, std::vector<uint16_t>({0}));
    EXPECT_EQ(listener.pagePresent, std::vector<bool>({true}));
}

// Table 0 starts with standard widths and heights, which kColUnits and kRowUnits rely on.
class ObjectMoveTest : public ::testing::Test {
protected:
    void SetUp() override { doc.MakeTable(0); }
    TxDocument doc;
};

TEST_F(ObjectMoveTest, ObjectsFollowColumnWidths) {
    // 5997, two units short of the converted edge at 5999; the offsets of 50 and more keep the
    // objects clear of that difference.
    const int32_t edge = 3 * kColUnits;  // right edge of column 2, before the change
    DrawObject* right = AddRect(doc, 0, Rectangle(edge + 100, 10, edge + 400, 20));
    DrawObject* across = AddRect(doc, 0, Rectangle(edge - 100, 10, edge + 100, 20));
    DrawObject* left = AddRect(doc, 0, Rectangle(10, 10, 20, 20));
    DrawObject* line = doc.GetDrawLayer()->GetPage(0)->InsertObject(
        std::make_unique<DrawObject>(DRAWOBJ_LINE, std::vector<Point>{Point(10, 5), Point(edge + 50, 5)}));
    // Only what lies right of the old edge moves: the object behind it as a whole, of the one
    // across it just the right side, and of the line just the second point.
    doc.SetColWidth(2, 0, TX_STD_COLWIDTH + 300);
    const int32_t d = Units(300);
    ASSERT_EQ(d, 527);
    EXPECT_EQ(right->GetRect(), Rectangle(edge + 100 + d, 10, edge + 400 + d, 20));
    EXPECT_EQ(across->GetRect(), Rectangle(edge - 100, 10, edge + 100 + d, 20));
    // The width counts both edges, so a rectangle from -100 to +100 around the edge is 201 wide.
    EXPECT_EQ(across->GetRect().GetWidth(), 201 + d);
    EXPECT_EQ(left->GetRect(), Rectangle(10, 10, 20, 20));
    EXPECT_EQ(line->GetPoint(0), Point(10, 5));
    EXPECT_EQ(line->GetPoint(1), Point(edge + 50 + d, 5));
}

// Both directions convert the same 1138 twips to 1999 units, so the object returns to its exact
// place with no rounding left over.
TEST_F(ObjectMoveTest, HidingAndShowingAColumnMovesAndRestores) {
    const Rectangle start(5 * kColUnits, 100, 5 * kColUnits + 500, 200);
    DrawObject* obj = AddRect(doc, 0, start);
    doc.ShowColumn(1, 0, false);
    EXPECT_EQ(obj->GetRect().Left(), start.Left() - Units(TX_STD_COLWIDTH));
    doc.ShowColumn(1, 0, true);
    EXPECT_EQ(obj->GetRect(), start);
}

TEST_F(ObjectMoveTest, ObjectsFollowRowHeights) {
    DrawObject* below = AddRect(doc, 0, Rectangle(0, 10 * kRowUnits, 50, 10 * kRowUnits + 60));
    DrawObject* above = AddRect(doc, 0, Rectangle(0, 10, 50, 60));
    // 456 is 200 twips more than the standard height of 256, so objects below row 3 go down by 351
    // units.
    doc.SetRowHeight(3, 0, 456);
    EXPECT_EQ(below->GetRect().Top(), 10 * kRowUnits + Units(200));
    EXPECT_EQ(above->GetRect().Top(), 10);
}

TEST_F(ObjectMoveTest, UndoRecordingPutsObjectsBack) {
    TxDrawLayer* layer = doc.GetDrawLayer();
    const Rectangle start(4 * kColUnits, 0, 4 * kColUnits + 10, 10);
    DrawObject* obj = AddRect(doc, 0, start);
    // AddUndo takes ownership of the action whether or not it is recording.
    layer->AddUndo(new DrawUndoMove(obj, Size(1, 1)));  // not recording: deleted at once
    layer->BeginUndoRecording();
    doc.SetColWidth(0, 0, 2000);
    doc.SetColWidth(1, 0, 2000);
    // Ends the recording and hands the group over to the caller, who has to delete it.
    std::unique_ptr<DrawUndoGroup> group(layer->TakeUndoRecording());
    EXPECT_FALSE(layer->IsRecordingUndo());
    ASSERT_NE(group, nullptr);
    // One action for each width change, as the single object moved both times; Undo has to take
    // back both.
    EXPECT_EQ(group->GetActionCount(), 2);
    EXPECT_NE(obj->GetRect(), start);
    group->Undo();
    EXPECT_EQ(obj->GetRect(), start);
    // Nothing recorded: no group.
    layer->BeginUndoRecording();
    EXPECT_EQ(layer->TakeUndoRecording(), nullptr);
}

TEST_F(ObjectMoveTest, MoveAreaShiftsTheObjectsInside) {
    DrawObject* inside =
        AddRect(doc, 0, Rectangle(2 * kColUnits + 10, 5 * kRowUnits + 10, 2 * kColUnits + 20, 5 * kRowUnits + 20));
    DrawObject* outside = AddRect(doc, 0, Rectangle(10, 10, 20, 20));
    // The area is given in cells, here from C6 to the end of the table, and the offset in columns
    // and rows: three rows are 768 twips or 1349 units.
    doc.GetDrawLayer()->MoveArea(0, 2, 5, 255, 8191, 0, 3);
    EXPECT_EQ(inside->GetRect().Top(), 5 * kRowUnits + 10 + Units(3 * 256));
    EXPECT_EQ(outside->GetRect(), Rectangle(10, 10, 20, 20));
    // The object now starts in row 8, so the area has to start there to catch it. The offset takes
    // it one column left and the three rows back up.
    doc.GetDrawLayer()->MoveArea(0, 2, 8, 255, 8191, -1, -3);
    EXPECT_EQ(inside->GetRect().Left(), 2 * kColUnits + 10 - Units(TX_STD_COLWIDTH));
    EXPECT_EQ(inside->GetRect().Top(), 5 * kRowUnits + 10);
}

// A rectangle over C3:D4 (from the middle of C3 to the middle of D4) and
// the rows and columns inserted or deleted around it.
TEST_F(ObjectMoveTest, ObjectsFollowInsertedAndDeletedRowsAndColumns) {
    const Rectangle start(2 * kColUnits + 100, 2 * kRowUnits + 100, 3 * kColUnits + 100, 3 * kRowUnits + 100);
    // The last two arguments of each call are the first row or column, counted from 0, and how
    // many. One row inserted at 3 lies below the rectangle's top in row 2 but above its bottom in
    // row 3, so only the bottom moves.
    struct Case {
        const char* what;
        std::function<void(TxDocument&)> op;
        int32_t dLeft, dTop, dRight, dBottom;  // in drawing units of whole columns and rows
    } cases[] = {
        {"two rows inserted above", [](TxDocument& d) { d.InsertRow(0, 0, 255, 0, 1, 2); }, 0, 2 * kRowUnits, 0,
         2 * kRowUnits},
        {"two rows deleted above", [](TxDocument& d) { d.DeleteRow(0, 0, 255, 0, 0, 2); }, 0, -2 * kRowUnits, 0,
         -2 * kRowUnits},
        {"a column inserted left", [](TxDocument& d) { d.InsertCol(0, 0, 8191, 0, 0, 1); }, kColUnits, 0, kColUnits,
         0},
        {"a column deleted left", [](TxDocument& d) { d.DeleteCol(0, 0, 8191, 0, 1, 1); }, -kColUnits, 0, -kColUnits,
         0},
        {"a row inserted inside stretches", [](TxDocument& d) { d.InsertRow(0, 0, 255, 0, 3, 1); }, 0, 0, 0,
         kRowUnits},
        {"a column inserted inside stretches", [](TxDocument& d) { d.InsertCol(0, 0, 8191, 0, 3, 1); }, 0, 0,
         kColUnits, 0},
        {"rows inserted below leave it", [](TxDocument& d) { d.InsertRow(0, 0, 255, 0, 6, 3); }, 0, 0, 0, 0},
        {"columns deleted right leave it", [](TxDocument& d) { d.DeleteCol(0, 0, 8191, 0, 6, 3); }, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A document of its own for each case, so that the shifts don't add up.
        TxDocument d;
        d.MakeTable(0);
        DrawObject* obj = AddRect(d, 0, start);
        c.op(d);
        const Rectangle r = obj->GetRect();
        // The conversion of each sum truncates: a unit either way.
        EXPECT_NEAR(r.Left(), start.Left() + c.dLeft, 1) << c.what;
        // Two rows are 512 twips or 899 units, one more than 2 * kRowUnits = 898.
        EXPECT_NEAR(r.Top(), start.Top() + c.dTop, 1) << c.what;
        EXPECT_NEAR(r.Right(), start.Right() + c.dRight, 1) << c.what;
        EXPECT_NEAR(r.Bottom(), start.Bottom() + c.dBottom, 1) << c.what;
    }
}

// Offsets larger than the room there is: objects stop at the table's edge
// and keep at least a unit of their size, instead of leaving the table,
// collapsing or turning inside out.
TEST_F(ObjectMoveTest, OffsetsStopAtTheTableEdge) {
    TxDrawLayer* layer = doc.GetDrawLayer();
    DrawObject* moved = AddRect(doc, 0, Rectangle(300, 300, 500, 400));
    DrawObject* stretched = AddRect(doc, 0, Rectangle(10, 10, 600, 50));
    DrawObject* line = layer->GetPage(0)->InsertObject(
        std::make_unique<DrawObject>(DRAWOBJ_LINE, std::vector<Point>{Point(50, 50), Point(700, 700)}));
    // Only points from x = 200 on are moved. The first rectangle lies inside as a whole and can go
    // 300 units before it reaches the edge, so it keeps its size and ends at 0 to 200.
    layer->MoveObjects(0, Rectangle(200, 0, TXDRAW_TABLE_END, TXDRAW_TABLE_END), Point(-5000, 0));
    EXPECT_EQ(moved->GetRect(), Rectangle(0, 300, 200, 400));
    // The left side at 10 lies outside the area and stays, so the right side stops there: 10 to 10
    // is a width of one unit.
    EXPECT_EQ(stretched->GetRect(), Rectangle(10, 10, 10, 50));
    // Points of a line are held at the edge one by one, so 700 - 5000 becomes 0 while the first
    // point at 50 stays.
    EXPECT_EQ(line->GetPoint(1), Point(0, 700));
    EXPECT_EQ(line->GetPoint(0), Point(50, 50));
    // Hiding a column wider than an object that starts inside it.
    TxDocument d;
    d.MakeTable(0);
    DrawObject* inside = AddRect(d, 0, Rectangle(kColUnits + 10, 0, 2 * kColUnits + 100, 10));
    d.ShowColumn(1, 0, false);
    EXPECT_GE(inside->GetRect().Right(), inside->GetRect().Left());
}

TEST_F(ObjectMoveTest, HasObjectsInRows) {
    // Converted as one sum, which gives 8997. 20 * kRowUnits would be 8980 and put the object into
    // row 19.
    const int32_t top = Units(20 * TX_STD_ROWHEIGHT);
    AddRect(doc, 0, Rectangle(0, top + 5, 10, top + 10));
    struct Case {
        uint16_t tab, first, last;
        bool has;
    } cases[] = {{0, 20, 20, true},   {0, 0, 19, false},   {0, 21, 8191, false}, {0, 0, 8191, true},
                 {0, 15, 8191, true}, {1, 0, 8191, false}, {300, 0, 8191, false}};
    // Tables 1 and 300 have no page; the answer for them is false.
    for (const Case& c : cases)
        EXPECT_EQ(doc.GetDrawLayer()->HasObjectsInRows(c.tab, c.first, c.last), c.has)
            << c.tab << " " << c.first << ".." << c.last;
}

TEST_F(ObjectMoveTest, ObjectExtent) {
    TxDrawLayer* layer = doc.GetDrawLayer();
    // Starts at 9 so that the zeros below show that both values are written even when there is no
    // object.
    uint16_t col = 9, row = 9;
    EXPECT_FALSE(layer->GetObjectExtent(0, col, row));
    EXPECT_EQ(col + row, 0);
    col = row = 9;
    EXPECT_FALSE(layer->GetObjectExtent(5, col, row));
    EXPECT_EQ(col + row, 0);

    // An edge exactly on a boundary counts for the next column, so 1138 twips give column 1. The
    // last case lies beyond the table (256 columns are 291328 twips) and is held at column 255 and
    // row 8191.
    struct Case {
        const char* what;
        int32_t rightTwips, bottomTwips;
        uint16_t col, row;
    } cases[] = {
        {"inside A1", 100, 100, 0, 0},
        {"right edge on a column boundary", TX_STD_COLWIDTH, 10, 1, 0},
        {"column 3", 3 * TX_STD_COLWIDTH + 500, 10 * 256 + 5, 3, 10},
        {"far right and down", 1000000, 3000000, 255, 8191},
    };
    for (const Case& c : cases) {
        TxDocument d;
        d.MakeTable(0);
        // Right and bottom in drawing units that convert back to the twips.
        const int32_t right = int32_t(c.rightTwips / TXDRAW_UNITS_TO_TWIPS) + 1;
        const int32_t bottom = int32_t(c.bottomTwips / TXDRAW_UNITS_TO_TWIPS) + 1;
        ASSERT_EQ(DrawUnitsToTwips(right) >= c.rightTwips, true) << c.what;
        AddRect(d, 0, Rectangle(0, 0, right, bottom));
        EXPECT_TRUE(d.GetDrawLayer()->GetObjectExtent(0, col, row)) << c.what;
        EXPECT_EQ(col, c.col) << c.what;
        EXPECT_EQ(row, c.row) << c.what;
    }
}

TEST_F(ObjectMoveTest, PrintAreaReachesTheObjects) {
    doc.SetValue(1, 1, 0, 1.0);
    uint16_t col, row;
    EXPECT_TRUE(doc.GetPrintArea(0, col, row));
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 1);
    // The object reaches column 5 but only row 0, so the column comes from the object and the row
    // still from the cell in B2.
    AddRect(doc, 0, Rectangle(0, 0, 5 * kColUnits + 10, 10));
    EXPECT_TRUE(doc.GetPrintArea(0, col, row));
    EXPECT_EQ(col, 5);
    EXPECT_EQ(row, 1);
    // With neither cells nor objects there is nothing to print.
    TxDocument empty;
    empty.MakeTable(0);
    EXPECT_FALSE(empty.GetPrintArea(0, col, row));
}

TEST(TxDrawLayer, StoreAndLoadRoundTrip) {
    TxDocument doc;
    doc.MakeTable(0);
    // Leaves slot 1 without a page; the gap has to come back as a gap, with the second page still
    // at 2.
    doc.MakeTable(2);
    TxDrawLayer* layer = doc.GetDrawLayer();
    AddRect(doc, 0, Rectangle(1, 2, 3, 4))->SetLayer(TXLAYER_BACK);
    auto ole = std::make_unique<DrawObject>(DRAWOBJ_OLE, Rectangle(-5, -6, 70, 80));
    ole->SetPersistName(String("Objekt 1"));
    layer->GetPage(2)->InsertObject(std::move(ole));
    layer->GetPage(2)->InsertObject(std::make_unique<DrawObject>(
        DRAWOBJ_POLYLINE, std::vector<Point>{Point(1, 1), Point(5, 9), Point(-3, 2)}, TXLAYER_INTERN));
    MemoryStream stream;
    ASSERT_TRUE(layer->Store(stream));
    const uint32_t size = stream.Tell();

    TxDocument copy;
    copy.MakeTable(0);
    copy.MakeTable(2);
    // Sets the held flag to 1, so that the 0 after loading shows that Load clears it.
    copy.GetDrawLayer()->SetHeldObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle()));
    copy.GetDrawLayer()->ResetHeld();
    EXPECT_EQ(copy.GetDrawLayer()->GetHeldFlag(), 1);
    stream.Seek(0);
    ASSERT_TRUE(copy.GetDrawLayer()->Load(stream));
    // Load has to read exactly what Store wrote, or data following in the same stream would be
    // read from the wrong place.
    EXPECT_EQ(stream.Tell(), size);
    const TxDrawLayer* back = copy.GetDrawLayer();
    EXPECT_EQ(back->GetHeldFlag(), 0);
    EXPECT_EQ(back->GetLayerCount(), 3);
    ASSERT_EQ(back->GetPageCount(), 3);
    EXPECT_EQ(back->GetPage(1), nullptr);
    EXPECT_STREQ(back->GetPage(2)->GetName().GetStr(), "Tabelle3");
    ASSERT_EQ(back->GetPage(0)->GetObjectCount(), 1);
    EXPECT_EQ(back->GetPage(0)->GetObject(0)->GetRect(), Rectangle(1, 2, 3, 4));
    EXPECT_EQ(back->GetPage(0)->GetObject(0)->GetLayer(), TXLAYER_BACK);
    ASSERT_EQ(back->GetPage(2)->GetObjectCount(), 2);
    const DrawObject* o = back->GetPage(2)->GetObject(0);
    EXPECT_EQ(o->GetKind(), DRAWOBJ_OLE);
    EXPECT_STREQ(o->GetPersistName().GetStr(), "Objekt 1");
    EXPECT_EQ(o->GetRect(), Rectangle(-5, -6, 70, 80));
    const DrawObject* p = back->GetPage(2)->GetObject(1);
    ASSERT_EQ(p->GetPointCount(), 3);
    EXPECT_EQ(p->GetPoint(2), Point(-3, 2));
    EXPECT_EQ(p->GetLayer(), TXLAYER_INTERN);

    // Every shortened record fails and leaves the layer as it was.
    for (uint32_t cut = 0; cut < size; cut += 7) {
        // Lengths from 0 in steps of 7, always below the full size, so that the data break off at
        // different places in the record.
        MemoryStream part(stream.GetData(), cut);
        TxDocument d;
        d.MakeTable(0);
        AddRect(d, 0, Rectangle(9, 9, 9, 9));
        EXPECT_FALSE(d.GetDrawLayer()->Load(part)) << cut;
        ASSERT_EQ(d.GetDrawLayer()->GetPage(0)->GetObjectCount(), 1) << cut;
    }
}

// Another library's factory installed before the program's: the controls
// are the program's, every other record goes on to it.
std::vector<uint32_t> forwarded;
// Logs every record that reaches it but creates an object only for 0x1234; for all others the
// result stays empty and DrawCreateObject gives null.
void OtherFactory(DrawCreateRecord& r) {
    forwarded.push_back(r.nInventor * 100 + r.nIdentifier);
    if (r.nInventor == 0x1234) r.pResult = std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle());
}

TEST(TxDrawLayer, FormControlFactory) {
    // Has to be installed before the form control factory, which then passes on to it. The former
    // factory is kept for the end of the test.
    DrawObjectFactory before = DrawSetObjectFactory(OtherFactory);
    TxInstallFormControlFactory();
    // The second call must not put the factory into its own chain; a record passed on is still
    // expected to reach OtherFactory exactly once.
    TxInstallFormControlFactory();  // twice keeps one
    // Being passed on doesn't mean being made: control ids 3 and 9 reach OtherFactory, which makes
    // nothing of them. The ellipse is made without asking it, while the group is not and goes on
    // to it.
    struct Case {
        uint32_t inventor;
        uint16_t id;
        bool made, control, passedOn;
    } cases[] = {
        {DRAW_INVENTOR_CONTROL, DRAWCTL_COMBOBOX, true, true, false},
        {DRAW_INVENTOR_CONTROL, DRAWCTL_BUTTON, true, true, false},
        {DRAW_INVENTOR_CONTROL, 3, false, false, true},
        {DRAW_INVENTOR_CONTROL, 9, false, false, true},
        {0x1234, 1, true, false, true},
        {DRAW_INVENTOR, DRAWOBJ_ELLIPSE, true, false, false},
        {DRAW_INVENTOR, DRAWOBJ_GROUP, false, false, true},
    };
    for (const Case& c : cases) {
        // The log is global, so it is emptied for the size check to count this case alone.
        forwarded.clear();
        std::unique_ptr<DrawObject> p = DrawCreateObject(c.inventor, c.id);
        EXPECT_EQ(p != nullptr, c.made) << c.inventor << " " << c.id;
        if (p) {
            EXPECT_EQ(p->IsFormControl(), c.control) << c.id;
        }
        if (p && c.control) {
            EXPECT_EQ(p->GetKind(), c.id);
        }
        EXPECT_EQ(forwarded.size(), c.passedOn ? 1u : 0u) << c.inventor << " " << c.id;
    }
    DrawSetObjectFactory(before);
}

TEST(TxDrawLayer, ChartObjectsAreNamedByTheChartList) {
    TxDataListHooks hooks;
    // Stands for a chart list that knows just one name.
    hooks.chartListHasName = [](const TxCollection&, const String& name) { return name.Equals(String("Diagramm1")); };
    SetDataListHooks(hooks);
    TxDocument doc;
    DrawObject chart(DRAWOBJ_OLE, Rectangle(0, 0, 1, 1));
    chart.SetPersistName(String("Diagramm1"));
    DrawObject other(DRAWOBJ_OLE, Rectangle(0, 0, 1, 1));
    other.SetPersistName(String("Diagramm2"));
    DrawObject rect(DRAWOBJ_RECT, Rectangle(0, 0, 1, 1));
    rect.SetPersistName(String("Diagramm1"));
    // Both conditions have to hold: an OLE object and a name in the chart list. The rectangle
    // bears the right name but is of the wrong kind, and null is no chart.
    EXPECT_TRUE(doc.IsChartObject(&chart));
    EXPECT_FALSE(doc.IsChartObject(&other));
    EXPECT_FALSE(doc.IsChartObject(&rect));
    EXPECT_FALSE(doc.IsChartObject(nullptr));
    // The hooks outlive the document, so the default ones go back in for the tests that follow.
    SetDataListHooks(TxDataListHooks());
}

}  // namespace

/*
 * Exercises TxDocument through its public methods with real pools, tables and cells; the one
 * double is the document shell. The slot tests build small documents, change them and read back
 * names, slot numbers and cell contents, so that a table and what belongs to it must move
 * together. Later groups cover the answers for missing tables, marks and searches over several
 * tables, and the borrowing of pools by clip and undo documents. Columns, rows and tables count
 * from 0. The clip document, the list hooks and the scenario area are global and outlive a
 * document, so tests that use them set them up, reset them or compare with what was there before.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxCollection.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxDocumentPool.h"
#include "core/TxDrawLayer.h"
#include "core/TxGlobal.h"
#include "core/TxNamedRange.h"
#include "core/TxParams.h"
#include "core/TxStreamProgress.h"
#include "core/TxTable.h"
#include "core/TxTableFill.h"
#include "numfmt/NumberFormatter.h"
#include "obitems/SearchItem.h"
#include "plxcore/PlxItemPool.h"

namespace {

// A document shell that records what the document asks of it.
class ShellDouble : public TxDocShellInterface {
public:
    TxDocument* GetDocument() const override { return doc; }
    String GetTitle() const override { return title; }
    void PostPaint(uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) override {
        ++paints;
    }
    void SetDocumentModified(bool m) override { modified = m; }

    // Stays null in these tests, so GetDocument() answers null. The shell does not own a document.
    TxDocument* doc = nullptr;
    // The document passes this title on as the name of its drawing layer, which the lifecycle test
    // compares.
    String title = "Mappe1.txd";
    int paints = 0;
    bool modified = false;
};

// The names of slots 0..count-1, "-" for an empty slot, joined by ",".
std::string Names(const TxDocument& doc) {
    std::string s;
    // The count is the last table's slot + 1, so gaps below the last table show up as "-" and
    // empty slots behind it are not listed.
    for (uint16_t t = 0; t < doc.GetTableCount(); ++t) {
        String name;
        // The comma depends on what is already in s. Undo tables have empty names: with slot 0
        // empty and slots 1 and 2 made, s grows from "-" to "-," to "-,,".
        if (!s.empty()) s += ",";
        s += doc.GetTableName(t, name) ? name.GetStr() : "-";
    }
    return s;
}

// True when every table's number is its slot.
bool NumbersMatchSlots(const TxDocument& doc) {
    // Walks the whole slot array instead of stopping at GetTableCount(), so a table left behind
    // the kept count is checked too.
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t)
        if (const TxTable* table = doc.GetTable(t))
            if (table->GetTableNumber() != t) return false;
    return true;
}

// Tables named by the letters, each with its name in A1.
void MakeTables(TxDocument& doc, const std::string& names) {
    for (char c : names) {
        // A failing ASSERT in a helper leaves only the helper; the calling test goes on with the
        // tables made so far.
        ASSERT_TRUE(doc.InsertTable(TXTAB_APPEND, String(c)));
        uint16_t tab;
        // InsertTable reports success but not the slot, so the slot is looked up by name.
        doc.GetTableIndex(String(c), tab);
        // The name in A1 lets a test tell whether the contents followed a table when slots shift.
        doc.SetString(0, 0, tab, String(c));
    }
}

// Returns a std::string so that EXPECT_EQ compares characters and not pointers. A missing cell or
// table gives "".
std::string CellText(const TxDocument& doc, uint16_t col, uint16_t row, uint16_t tab) {
    String s;
    doc.GetString(col, row, tab, s);
    return s.GetStr();
}

TEST(TxDocumentLifecycle, ModesMakeWhatTheyOwn) {
    ShellDouble shell;
    TxDocument normal(TXDOC_NORMAL, 7, &shell);
    EXPECT_EQ(normal.GetTableCount(), 0);
    EXPECT_NE(normal.GetPool(), nullptr);
    EXPECT_NE(normal.GetStyleSheetPool(), nullptr);
    EXPECT_NE(normal.GetFormatTable(), nullptr);
    EXPECT_TRUE(normal.OwnsPools());
    // The formatter key is the second constructor argument, handed through unchanged.
    EXPECT_EQ(normal.GetFormatterKey(), 7u);
    ASSERT_NE(normal.GetDrawLayer(), nullptr);
    EXPECT_STREQ(normal.GetDrawLayer()->GetName().GetStr(), "Mappe1.txd");
    EXPECT_STREQ(normal.GetPageStyle().GetStr(), "Standard");
    EXPECT_TRUE(normal.IsComputing());
    EXPECT_NE(normal.GetRangeName(), nullptr);
    EXPECT_NE(normal.GetDBCollection(), nullptr);
    EXPECT_NE(normal.GetPivotCollection(), nullptr);
    EXPECT_NE(normal.GetChartCollection(), nullptr);

    // Clip and undo documents start without pools, format table or drawing layer. They borrow
    // pools later, through ResetClip or InitUndo, and until then GetPool() is null. The range name
    // list exists in these modes as well.
    for (uint16_t mode : {TXDOC_CLIP, TXDOC_UNDO}) {
        TxDocument doc(mode);
        EXPECT_EQ(doc.GetPool(), nullptr) << mode;
        EXPECT_EQ(doc.GetStyleSheetPool(), nullptr) << mode;
        EXPECT_EQ(doc.GetFormatTable(), nullptr) << mode;
        EXPECT_EQ(doc.GetDrawLayer(), nullptr) << mode;
        EXPECT_FALSE(doc.OwnsPools()) << mode;
        EXPECT_FALSE(doc.IsComputing()) << mode;
        EXPECT_EQ(doc.IsClipboard(), mode == TXDOC_CLIP) << mode;
        EXPECT_EQ(doc.IsUndo(), mode == TXDOC_UNDO) << mode;
        EXPECT_NE(doc.GetRangeName(), nullptr) << mode;
    }
}

TEST(TxDocumentLifecycle, DrawingLayerWithoutShellHasNoName) {
    TxDocument doc;
    ASSERT_NE(doc.GetDrawLayer(), nullptr);
    EXPECT_TRUE(doc.GetDrawLayer()->GetName().IsEmpty());
}

TEST(TxDocumentLifecycle, DyingDocumentDoesNotMakeAClipDocument) {
    // Clears away a clip document that an earlier test may have left, since the checks below need
    // to start from none.
    ExitGlobals();
    ASSERT_EQ(GetExistingClipDocument(), nullptr);
    { TxDocument doc; }
    // The document's destructor has to ask for an existing clip document to decide about its
    // pools. If it asked with GetClipDocument() instead, the mere end of a document could bring
    // one into being.
    EXPECT_EQ(GetExistingClipDocument(), nullptr);
}

// ---------------------------------------------------------------------------
// Table slots

TEST(TxDocumentTables, MakeTableNamesAndBounds) {
    // Slot 255 is the last one; 256 and 0xFFFF lie outside and must be refused without touching
    // the slots. The default name counts from 1, so slot 4 becomes "Tabelle5".
    struct Case {
        uint16_t tab;
        bool made;
        const char* name;
    } cases[] = {
        {0, true, "Tabelle1"}, {4, true, "Tabelle5"}, {255, true, "Tabelle256"}, {256, false, ""}, {0xFFFF, false, ""}};
    for (const Case& c : cases) {
        TxDocument doc;
        doc.MakeTable(c.tab);
        EXPECT_EQ(doc.HasTable(c.tab), c.made) << c.tab;
        String name;
        EXPECT_EQ(doc.GetTableName(c.tab, name), c.made) << c.tab;
        EXPECT_STREQ(name.GetStr(), c.name) << c.tab;
        // Empty slots below the new table count as well: a single table in slot 4 gives a count of
        // 5.
        EXPECT_EQ(doc.GetTableCount(), c.made ? c.tab + 1 : 0) << c.tab;
    }
}

TEST(TxDocumentTables, CountFollowsEveryChangeOfTheSlots) {
    // The count is kept, not counted on each call: after each step it must
    // still be the last table's slot + 1.
    TxDocument doc;
    // Recounts from the slots, independently of the kept count. The loop variable is an int
    // because with an unsigned type t >= 0 would stay true and the loop would not end.
    const auto counted = [&doc] {
        for (int t = TX_MAXTAB; t >= 0; --t)
            if (doc.HasTable(uint16_t(t))) return uint16_t(t + 1);
        return uint16_t(0);
    };
    struct Step {
        const char* what;
        std::function<void()> run;
        uint16_t count;
    };
    // The steps share one document, so their order matters. After "insert at 0" the tables sit in
    // slots 0, 4 and 5; moving the first to the end closes its slot and leaves them in 3, 4 and 5,
    // so the count stays 6. The copy goes to slot 6, which is the one deleted next.
    const Step steps[] = {
        {"make 3", [&] { doc.MakeTable(3); }, 4},
        {"insert after the last", [&] { doc.InsertTable(TXTAB_APPEND, String("Neu")); }, 5},
        {"insert at 0", [&] { doc.InsertTable(0, String("Vorn")); }, 6},
        {"move the first to the end", [&] { doc.MoveTable(0, TXTAB_APPEND); }, 6},
        {"copy the last", [&] { doc.CopyTable(5, TXTAB_APPEND); }, 7},
        {"delete the last", [&] { doc.DeleteTable(6); }, 6},
        {"delete a middle one", [&] { doc.DeleteTable(4); }, 5},
        {"delete all", [&] { doc.DeleteAllTables(); }, 0},
        {"make 255", [&] { doc.MakeTable(255); }, 256},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(doc.GetTableCount(), step.count) << step.what;
        // The first check compares with the number written in the step, this one with the slots
        // themselves, so a stale count shows up even if the expected number was worked out from
        // it.
        EXPECT_EQ(doc.GetTableCount(), counted()) << step.what;
    }
}

TEST(TxDocumentTables, MakeTableKeepsAnExistingTable) {
    TxDocument doc;
    doc.MakeTable(2);
    ASSERT_TRUE(doc.RenameTable(2, String("Umsatz")));
    // The slot is taken, so this must do nothing. A table made anew would be called "Tabelle3" and
    // lose the name given above.
    doc.MakeTable(2);
    String name;
    doc.GetTableName(2, name);
    EXPECT_STREQ(name.GetStr(), "Umsatz");
    EXPECT_EQ(Names(doc), "-,-,Umsatz");
}

TEST(TxDocumentTables, ValidTableNames) {
    // Letters, digits and underscores are accepted, also as the first character; blanks,
    // punctuation and the empty name are not. 0xDC is a capital U umlaut in the single-byte
    // character set. Its literal is split because the following "b" is a hex digit and would be
    // read as part of the escape.
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"Umsatz", true},
        {"_1", true},
        {"_", true},
        {"1999", true},
        {"\xDC"
         "bersicht",
         true},
        {"", false},
        {"a b", false},
        {" a", false},
        {"a-b", false},
        {"a.b", false},
        {"Kosten$", false},
    };
    TxDocument doc;
    for (const Case& c : cases) EXPECT_EQ(doc.IsValidTableName(String(c.name)), c.valid) << c.name;
}

TEST(TxDocumentTables, NamesCompareIgnoringCase) {
    TxDocument doc;
    // An empty string makes no tables, so the table appended next lands in slot 0.
    MakeTables(doc, "");
    ASSERT_TRUE(doc.InsertTable(TXTAB_APPEND, String("Umsatz")));
    EXPECT_FALSE(doc.IsNewTableName(String("UMSATZ")));
    EXPECT_TRUE(doc.IsNewTableName(String("Umsatz2")));
    uint16_t tab = 99;
    EXPECT_TRUE(doc.GetTableIndex(String("uMSATZ"), tab));
    EXPECT_EQ(tab, 0);
    EXPECT_FALSE(doc.GetTableIndex(String("Kosten"), tab));
    EXPECT_EQ(tab, 0);
    // A table may take its own name in another spelling. The duplicate check has to leave out the
    // table being renamed, or a change of case would be refused.
    EXPECT_TRUE(doc.RenameTable(0, String("UMSATZ")));
    String name;
    doc.GetTableName(0, name);
    EXPECT_STREQ(name.GetStr(), "UMSATZ");
}

TEST(TxDocumentTables, MakeUniqueTableName) {
    TxDocument doc;
    ASSERT_TRUE(doc.InsertTable(TXTAB_APPEND, String("Tabelle1")));
    ASSERT_TRUE(doc.InsertTable(TXTAB_APPEND, String("Tabelle1_2")));
    // The suffix starts at _2 and counts up until the name is free. "Tabelle1" and "Tabelle1_2"
    // are taken, which gives "Tabelle1_3"; "tabelle1" clashes despite its case but keeps its
    // spelling. An existing suffix is not counted up: "Tabelle1_2" becomes "Tabelle1_2_2".
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Tabelle1", "Tabelle1_3"}, {"tabelle1", "tabelle1_3"}, {"Neu", "Neu"}, {"Tabelle1_2", "Tabelle1_2_2"}};
    for (const Case& c : cases) {
        String name(c.in);
        doc.MakeUniqueTableName(name);
        EXPECT_STREQ(name.GetStr(), c.out) << c.in;
    }
}

TEST(TxDocumentTables, InsertTable) {
    // With three tables position 3 is the slot behind the last and means the same as TXTAB_APPEND;
    // 4 would leave a gap and is refused. 0x100 would turn into 0 if it were cut to a byte, and
    // "X" would land in front. "b" clashes with "B". A refused call must leave the order as it
    // was.
    struct Case {
        uint16_t position;
        const char* name;
        bool ok;
        const char* after;
    } cases[] = {
        {0, "X", true, "X,A,B,C"}, {1, "X", true, "A,X,B,C"},
        {3, "X", true, "A,B,C,X"}, {TXTAB_APPEND, "X", true, "A,B,C,X"},
        {4, "X", false, "A,B,C"},  {0x100, "X", false, "A,B,C"},
        {0, "b", false, "A,B,C"},  {0, "X Y", false, "A,B,C"},
        {1, "", false, "A,B,C"},
    };
    for (const Case& c : cases) {
        TxDocument doc;
        MakeTables(doc, "ABC");
        EXPECT_EQ(doc.InsertTable(c.position, String(c.name)), c.ok) << c.position << " " << c.name;
        EXPECT_EQ(Names(doc), c.after) << c.position << " " << c.name;
        EXPECT_TRUE(NumbersMatchSlots(doc)) << c.position;
        // The contents went with their tables.
        for (char t : std::string("ABC")) {
            uint16_t tab;
            ASSERT_TRUE(doc.GetTableIndex(String(t), tab));
            EXPECT_EQ(CellText(doc, 0, 0, tab), std::string(1, t)) << c.position;
        }
    }
}

TEST(TxDocumentTables, InsertTableIntoAFullDocumentIsRefused) {
    TxDocument doc;
    // Makes the tables by slot, since MakeTable takes the slot directly. TX_MAXTAB itself is a
    // valid slot, hence the <=.
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t) doc.MakeTable(t);
    ASSERT_EQ(doc.GetTableCount(), 256);
    EXPECT_FALSE(doc.InsertTable(TXTAB_APPEND, String("Neu")));
    // Inserting at 0 would shift the tables up and push the last one out of the array, so the full
    // document has to be noticed before anything moves. The name of slot 0 below shows that
    // nothing did.
    EXPECT_FALSE(doc.InsertTable(0, String("Neu")));
    EXPECT_EQ(doc.GetTableCount(), 256);
    String name;
    doc.GetTableName(0, name);
    EXPECT_STREQ(name.GetStr(), "Tabelle1");
}

TEST(TxDocumentTables, InsertTableAfterAGap) {
    TxDocument doc;
    doc.MakeTable(0);
    doc.MakeTable(2);
    // The gap at slot 1 is not filled but moved: the slots from 1 on shift up by one, the gap to 2
    // and the table from 2 to 3. "Tabelle3" keeps its name although it now sits in slot 3.
    EXPECT_TRUE(doc.InsertTable(1, String("X")));
    EXPECT_EQ(Names(doc), "Tabelle1,X,-,Tabelle3");
    EXPECT_TRUE(NumbersMatchSlots(doc));
}

TEST(TxDocumentTables, DeleteTable) {
    struct Case {
        uint16_t tab;
        bool ok;
        const char* after;
    } cases[] = {{0, true, "B,C"}, {1, true, "A,C"}, {2, true, "A,B"}, {3, false, "A,B,C"}, {300, false, "A,B,C"}};
    for (const Case& c : cases) {
        TxDocument doc;
        MakeTables(doc, "ABC");
        EXPECT_EQ(doc.DeleteTable(c.tab), c.ok) << c.tab;
        EXPECT_EQ(Names(doc), c.after) << c.tab;
        EXPECT_TRUE(NumbersMatchSlots(doc)) << c.tab;
        // Takes the first character of the expected names, the table now in slot 0. Deleting slot
        // 0 gives "B"; the other cases, refused ones included, leave "A" there.
        EXPECT_EQ(CellText(doc, 0, 0, 0), std::string(c.after, 1)) << c.tab;
    }
}

TEST(TxDocumentTables, TheLastTableStays) {
    TxDocument doc;
    MakeTables(doc, "A");
    EXPECT_FALSE(doc.DeleteTable(0));
    EXPECT_EQ(Names(doc), "A");
    // Behind a gap the only table is still the last one.
    TxDocument gap;
    gap.MakeTable(1);
    // The count is 2 here, slot 1 + 1, although there is a single table. The rule must therefore
    // go by the tables that exist and not by the count. DeleteAllTables() is not bound by it.
    EXPECT_FALSE(gap.DeleteTable(1));
    EXPECT_TRUE(gap.HasTable(1));
}

TEST(TxDocumentTables, RenameTable) {
    // "b" is the table's own name in another case and is accepted, while "c" clashes with table C.
    // Slot 3 is empty and 256 lies outside the slots.
    struct Case {
        uint16_t tab;
        const char* name;
        bool ok;
        const char* after;
    } cases[] = {
        {1, "Umsatz", true, "A,Umsatz,C"}, {1, "b", true, "A,b,C"},  {1, "c", false, "A,B,C"},
        {1, "a b", false, "A,B,C"},        {3, "D", false, "A,B,C"}, {256, "D", false, "A,B,C"},
    };
    for (const Case& c : cases) {
        TxDocument doc;
        MakeTables(doc, "ABC");
        EXPECT_EQ(doc.RenameTable(c.tab, String(c.name)), c.ok) << c.tab << " " << c.name;
        EXPECT_EQ(Names(doc), c.after) << c.tab << " " << c.name;
        if (c.ok) {
            // The drawing layer keeps a page per table under the same index, and its name has to
            // follow the rename.
            EXPECT_STREQ(doc.GetDrawLayer()->GetPage(c.tab)->GetName().GetStr(), c.name);
        }
    }
}

TEST(TxDocumentTables, MoveTable) {
    // The target is the slot the table has afterwards, counted once it has been taken out: 0 to 2
    // gives B,C,A, the same as TXTAB_APPEND. With three tables 3 is therefore out of range. A move
    // to its own slot reports false because nothing changes.
    struct Case {
        uint16_t from, to;
        bool ok;
        const char* after;
    } cases[] = {
        {0, TXTAB_APPEND, true, "B,C,A"},
        {0, 2, true, "B,C,A"},
        {2, 0, true, "C,A,B"},
        {1, 0, true, "B,A,C"},
        {0, 1, true, "B,A,C"},
        {1, 1, false, "A,B,C"},
        {0, 3, false, "A,B,C"},
        {0, 255, false, "A,B,C"},
        {3, 0, false, "A,B,C"},
        {300, 0, false, "A,B,C"},
    };
    for (const Case& c : cases) {
        TxDocument doc;
        MakeTables(doc, "ABC");
        EXPECT_EQ(doc.MoveTable(c.from, c.to), c.ok) << c.from << "->" << c.to;
        EXPECT_EQ(Names(doc), c.after) << c.from << "->" << c.to;
        EXPECT_TRUE(NumbersMatchSlots(doc)) << c.from << "->" << c.to;
        // Each name is one letter followed by a comma, so the letter of slot t sits at index 2 *
        // t: for "B,C,A" and t = 2 that is index 4, "A".
        for (uint16_t t = 0; t < 3; ++t) EXPECT_EQ(CellText(doc, 0, 0, t), std::string(1, c.after[2 * t])) << t;
    }
}

TEST(TxDocumentTables, MoveNeedsTwoTables) {
    TxDocument doc;
    MakeTables(doc, "A");
    // The end is the slot the only table already has, so there is nothing to move.
    EXPECT_FALSE(doc.MoveTable(0, TXTAB_APPEND));
    EXPECT_EQ(Names(doc), "A");
}

TEST(TxDocumentTables, CopyTable) {
    // The target is the slot the copy gets. Copying 1 to 0 puts "B_2" in front and shifts the
    // source to slot 2. Unlike in MoveTable, the slot behind the last table is a valid target,
    // since the document grows by one; copying a table onto its own slot is refused.
    struct Case {
        uint16_t from, to;
        bool ok;
        const char* after;
        uint16_t copyAt;
    } cases[] = {
        {0, TXTAB_APPEND, true, "A,B,A_2", 2},
        {1, 0, true, "B_2,A,B", 0},
        {0, 2, true, "A,B,A_2", 2},
        {1, 1, false, "A,B", 0},
        {0, 3, false, "A,B", 0},
        {5, 0, false, "A,B", 0},
    };
    for (const Case& c : cases) {
        TxDocument doc;
        MakeTables(doc, "AB");
        // Set before the copy, so that the copy has to bring along cells and column widths. For
        // the missing source 5 both calls do nothing.
        doc.SetValue(3, 4, c.from, 42.0);
        doc.SetColWidth(2, c.from, 2000);
        EXPECT_EQ(doc.CopyTable(c.from, c.to), c.ok) << c.from << "->" << c.to;
        EXPECT_EQ(Names(doc), c.after) << c.from << "->" << c.to;
        EXPECT_TRUE(NumbersMatchSlots(doc));
        if (!c.ok) continue;
        // The copy has a new name but the old A1. Names before the copy are one letter long, so
        // its own name starts at 2 * copyAt: in "A,B,A_2" with copyAt 2 that is the "A" at index
        // 4.
        EXPECT_EQ(CellText(doc, 0, 0, c.copyAt), std::string(c.after + 2 * c.copyAt, 1));
        EXPECT_EQ(doc.GetValue(3, 4, c.copyAt), 42.0);
        EXPECT_EQ(doc.GetColWidth(2, c.copyAt), 2000);
    }
}

TEST(TxDocumentTables, TransferTableTranslatesNumberFormats) {
    TxDocument source, dest;
    MakeTables(source, "AB");
    MakeTables(dest, "A");
    // A format only the source knows, and one both have under other keys.
    uint16_t pos, type;
    uint32_t onlySource, destKey, sourceKey;
    ASSERT_TRUE(dest.GetFormatTable()->PutEntry(String("0,000"), pos, type, destKey, 0, 0));
    // Entered into the source before the shared format, so that the shared one gets another key
    // there than in the destination. The ASSERT_NE below makes sure of it; with equal keys the
    // test would pass without any translation.
    ASSERT_TRUE(source.GetFormatTable()->PutEntry(String("#.##0,0"), pos, type, onlySource, 0, 0));
    ASSERT_TRUE(source.GetFormatTable()->PutEntry(String("0,000"), pos, type, sourceKey, 0, 0));
    ASSERT_NE(sourceKey, destKey);
    // Rows 1 and 2 are used because A1 holds the table's name.
    source.SetValue(0, 1, 0, 1.5);
    source.ApplyAttr(0, 1, 0, TxNumberFormatItem(sourceKey));
    source.SetValue(0, 2, 0, 2.5);
    source.ApplyAttr(0, 2, 0, TxNumberFormatItem(onlySource));

    // The destination already has an "A", so the transferred table is renamed to "A_2".
    ASSERT_TRUE(dest.TransferTable(source, 0, TXTAB_APPEND));
    EXPECT_EQ(Names(dest), "A,A_2");
    EXPECT_EQ(dest.GetValue(0, 1, 1), 1.5);
    // A code that the destination knows must be found under the destination's key; the source's
    // key means something else or nothing there.
    EXPECT_EQ(dest.GetNumberFormat(0, 1, 1), destKey);
    // The key for the added format is up to the destination's table, so the check goes from the
    // cell's key back to the format code.
    const NumberFormatEntry* entry = dest.GetFormatTable()->GetEntry(dest.GetNumberFormat(0, 2, 1));
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->GetFormatCode().GetStr(), "#.##0,0");
    // The conversion table applies to one transfer. If it stayed set, later work in this document
    // could be translated with the keys of a source that may be gone.
    EXPECT_EQ(dest.GetFormatConvTable(), nullptr);
    // The source is unchanged.
    EXPECT_EQ(Names(source), "A,B");
    EXPECT_EQ(source.GetNumberFormat(0, 1, 0), sourceKey);
}

// ---------------------------------------------------------------------------
// Forwarders and their missing answers

TEST(TxDocumentAccess, MissingAnswers) {
    TxDocument doc;
    doc.MakeTable(0);
    // Leaves slot 1 as a gap between two tables and slot 3 as the first slot behind the last, two
    // kinds of missing table.
    doc.MakeTable(2);
    // For a missing table GetTabPassword answers with the document's password, which is checked
    // further down.
    doc.SetDocProtection(true, String("geheim"));
    // GetAttr must hand out the pool's default item for a missing address, so callers can cast and
    // read it without a null check. The pointers themselves are compared.
    const PlxPoolItem* defFormat = doc.GetPool()->GetDefaultItemPtr(ATTR_VALUE_FORMAT);
    const PlxPoolItem* defMerge = doc.GetPool()->GetDefaultItemPtr(ATTR_MERGE_FLAG);

    // The addresses lie just past a limit or in an empty slot. A number cut to a byte would hit
    // something real: 256 becomes 0, the first table or column.
    struct Address {
        const char* what;
        uint16_t col, row, tab;
    } addresses[] = {{"table above 255", 0, 0, 300},   {"table 256", 0, 0, 256},  {"empty slot", 0, 0, 1},
                     {"slot after the last", 0, 0, 3}, {"column 256", 256, 0, 0}, {"row 8192", 0, 8192, 0}};
    for (const Address& a : addresses) {
        SCOPED_TRACE(a.what);
        // The outputs are filled with something else before each call, so a method that returns
        // early without clearing them is noticed.
        String s("x");
        doc.GetString(a.col, a.row, a.tab, s);
        EXPECT_TRUE(s.IsEmpty());
        s = "x";
        doc.GetInputString(a.col, a.row, a.tab, s);
        EXPECT_TRUE(s.IsEmpty());
        s = "x";
        doc.GetFormula(a.col, a.row, a.tab, s);
        EXPECT_TRUE(s.IsEmpty());
        double v = 9.0;
        doc.GetValue(a.col, a.row, a.tab, v);
        EXPECT_EQ(v, 0.0);
        uint16_t kind = 9, code = 9;
        doc.GetCellType(a.col, a.row, a.tab, kind);
        EXPECT_EQ(kind, 0);
        doc.GetErrCode(a.col, a.row, a.tab, code);
        EXPECT_EQ(code, 0);
        TxValueCell dummy(1.0);
        // Points at a real cell beforehand, so GetCell has to write null and may not leave the
        // pointer alone.
        TxCell* cell = &dummy;
        doc.GetCell(a.col, a.row, a.tab, cell);
        EXPECT_EQ(cell, nullptr);
        TxNote note(String("t"), String("d"), String("a"));
        EXPECT_FALSE(doc.GetNote(a.col, a.row, a.tab, note));
        // GetNote clears the text, date and author even though it returns false; a caller that
        // ignores the result must not see the previous note.
        EXPECT_TRUE(note.GetText().IsEmpty() && note.GetDate().IsEmpty() && note.GetAuthor().IsEmpty());
        EXPECT_FALSE(doc.HasStringData(a.col, a.row, a.tab));
        EXPECT_FALSE(doc.HasValueData(a.col, a.row, a.tab));
        EXPECT_EQ(doc.GetAttr(a.col, a.row, a.tab, ATTR_VALUE_FORMAT), defFormat);
        EXPECT_EQ(doc.GetAttr(a.col, a.row, a.tab, ATTR_MERGE_FLAG), defMerge);
        EXPECT_EQ(doc.GetNumberFormat(a.col, a.row, a.tab), 0u);
        EXPECT_FALSE(doc.IsOverlapped(a.col, a.row, a.tab));
        EXPECT_FALSE(doc.IsHorOverlapped(a.col, a.row, a.tab));
        EXPECT_FALSE(doc.IsVerOverlapped(a.col, a.row, a.tab));
        // Setters change nothing.
        doc.SetValue(a.col, a.row, a.tab, 5.0);
        doc.SetString(a.col, a.row, a.tab, String("x"));
        EXPECT_EQ(doc.GetValue(a.col, a.row, a.tab), 0.0);
        // Counts over the whole document, so a value that ended up in another table or column
        // through a wrapped index would show up here.
        EXPECT_EQ(doc.GetCellCount(), 0u);
    }

    struct Table {
        const char* what;
        uint16_t tab;
    } tables[] = {{"table above 255", 300}, {"empty slot", 1}, {"slot after the last", 3}};
    for (const Table& t : tables) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(doc.GetPattern(0, 0, t.tab), nullptr);
        EXPECT_EQ(doc.GetStyle(0, 0, t.tab), nullptr);
        EXPECT_EQ(doc.GetColWidth(0, t.tab), 0);
        EXPECT_EQ(doc.GetRowHeight(0, t.tab), 0);
        EXPECT_EQ(doc.GetColFlags(0, t.tab), 0);
        EXPECT_EQ(doc.GetRowFlags(0, t.tab), 0);
        EXPECT_FALSE(doc.IsFiltered(0, t.tab));
        // The table comes first here, last in ApplyMergeFlags and in the middle in
        // GetEmptyLinesInBlock. They are integers in each case, so the compiler does not catch a
        // mix-up.
        EXPECT_FALSE(doc.IsBlockEditable(t.tab, 0, 0, 1, 1));
        EXPECT_FALSE(doc.IsTableSelected(t.tab));
        EXPECT_FALSE(doc.IsTableVisible(t.tab));
        EXPECT_FALSE(doc.IsTabProtected(t.tab));
        EXPECT_FALSE(doc.IsScenario(t.tab));
        EXPECT_EQ(doc.GetOutlineTable(t.tab, true), nullptr);
        EXPECT_FALSE(doc.SetOutlineTable(t.tab, nullptr));
        EXPECT_FALSE(doc.UpdateOutlineCol(0, 1, t.tab, true));
        EXPECT_FALSE(doc.ApplyMergeFlags(0, 0, 1, 1, t.tab, MF_AUTO));
        EXPECT_FALSE(doc.TestCopyScenario(t.tab, 0));
        // TestCopyScenario takes two tables, and either one missing is enough for false. Table 0
        // exists in both calls.
        EXPECT_FALSE(doc.TestCopyScenario(0, t.tab));
        EXPECT_EQ(doc.GetEmptyLinesInBlock(0, 0, t.tab, 5, 5, DIR_BOTTOM), 0);
        String name("x"), password;
        EXPECT_FALSE(doc.GetTableName(t.tab, name));
        EXPECT_TRUE(name.IsEmpty());
        doc.GetTabPassword(t.tab, password);
        EXPECT_STREQ(password.GetStr(), "geheim");
        uint16_t col = 9, row = 9;
        EXPECT_FALSE(doc.GetTableArea(t.tab, col, row));
        // Both are unsigned and the sum is formed as int, so it is 0 only if both are 0.
        EXPECT_EQ(col + row, 0);
        col = row = 9;
        EXPECT_FALSE(doc.GetPrintArea(t.tab, col, row));
        EXPECT_EQ(col + row, 0);
        uint16_t c1 = 1, r1 = 2, c2 = 3, r2 = 4;
        // These methods adjust a range in place. Without a table there is nothing to adjust it by,
        // so the corners must come out as they went in. The three calls work on the same
        // variables, and 1, 2, 3, 4 packed into digits gives 1234.
        doc.GetDataArea(t.tab, c1, r1, c2, r2, false);
        doc.ShrinkToDataArea(t.tab, c1, r1, c2, r2);
        doc.ExtendOverlapped(c1, r1, c2, r2, t.tab);
        EXPECT_EQ(c1 * 1000 + r1 * 100 + c2 * 10 + r2, 1234);
        uint16_t mc2 = 3, mr2 = 4;
        EXPECT_FALSE(doc.ExtendMerge(1, 2, mc2, mr2, t.tab, false));
    }
}

TEST(TxDocumentAccess, PutCellMakesAMissingTableOnDemand) {
    struct Case {
        uint16_t mode;
        bool makeTable;
        bool made;
        bool withData;
    } cases[] = {
        {TXDOC_NORMAL, true, true, true}, {TXDOC_NORMAL, false, false, false}, {TXDOC_UNDO, true, true, false}};
    for (const Case& c : cases) {
        // Declared before doc because locals die in reverse order: the undo document uses the
        // source's item pool and has to go first.
        TxDocument source;
        TxDocument doc(c.mode);
        // An undo document has no item pool until InitUndo. This makes table 0 alone, so slot 7 is
        // still missing when PutCell is called.
        if (c.mode == TXDOC_UNDO) doc.InitUndo(source.GetPool(), 0, 0);
        // The document takes over the cell, also when it makes no table for it; the caller does
        // not delete it.
        doc.PutCell(2, 3, 7, new TxValueCell(4.5), c.makeTable);
        EXPECT_EQ(doc.HasTable(7), c.made) << c.mode << c.makeTable;
        EXPECT_EQ(doc.GetValue(2, 3, 7), c.made ? 4.5 : 0.0) << c.mode << c.makeTable;
        if (!c.made) continue;
        String name;
        doc.GetTableName(7, name);
        // A table made on demand is called "temp", not "Tabelle8" as MakeTable would name slot 7.
        EXPECT_STREQ(name.GetStr(), "temp");
        // In a normal document the new table gets column and row data; in an undo document it
        // holds cells alone.
        EXPECT_EQ(doc.GetTable(7)->HasColData(), c.withData);
        EXPECT_EQ(doc.GetTable(7)->HasRowData(), c.withData);
    }
    // Above 255 nothing is made, and the cell does not leak.
    TxDocument doc;
    doc.PutCell(0, 0, 256, new TxValueCell(1.0), true);
    EXPECT_EQ(doc.GetTableCount(), 0);
}

TEST(TxDocumentAccess, CellsAndSizesReachTheTable) {
    TxDocument doc;
    doc.MakeTable(0);
    doc.SetValue(1, 2, 0, 3.25);
    doc.SetString(1, 3, 0, String("Text"));
    EXPECT_EQ(doc.GetValue(1, 2, 0), 3.25);
    EXPECT_EQ(CellText(doc, 1, 3, 0), "Text");
    EXPECT_EQ(doc.GetCellType(1, 2, 0), CELLTYPE_VALUE);
    EXPECT_TRUE(doc.HasStringData(1, 3, 0));
    EXPECT_EQ(doc.GetCellCount(), 2u);
    doc.SetColWidth(4, 0, 2000);
    doc.SetRowHeight(5, 0, 400);
    EXPECT_EQ(doc.GetColWidth(4, 0), 2000);
    EXPECT_EQ(doc.GetRowHeight(5, 0), 400);
    doc.ShowColumn(4, 0, false);
    // A hidden column answers width 0, so the stored 2000 cannot be read through this method while
    // it is hidden.
    EXPECT_EQ(doc.GetColWidth(4, 0), 0);
    uint16_t col, row;
    // The area ends at the last used cell: the cells at (1, 2) and (1, 3) give column 1 and row 3.
    // The width of column 4 and the height of row 5 do not widen it.
    EXPECT_TRUE(doc.GetTableArea(0, col, row));
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 3);
    // A null cell removes the one that is there.
    doc.PutCell(1, 2, 0, nullptr);
    EXPECT_EQ(doc.GetCellType(1, 2, 0), CELLTYPE_NONE);
}

TEST(TxDocumentAccess, ExtendOverlappedReachesTheMergeOrigins) {
    TxDocument doc;
    doc.MakeTable(0);
    // A merge from (1, 5) over columns 1..3 and rows 5..7: the covered cells
    // carry the flags.
    doc.ApplyMergeFlags(2, 5, 3, 5, 0, MF_HOR);
    doc.ApplyMergeFlags(1, 6, 1, 7, 0, MF_VER);
    doc.ApplyMergeFlags(2, 6, 3, 7, 0, MF_HOR | MF_VER);
    struct Case {
        uint16_t col1, row1, col2, row2;
        uint16_t outCol, outRow;
    } cases[] = {
        {3, 5, 3, 5, 1, 5},  // covered horizontally
        {1, 7, 1, 7, 1, 5},  // covered vertically
        {0, 0, 4, 4, 0, 0},  // nothing covered
        {5, 6, 6, 6, 5, 6},  // right of the merge
    };
    for (const Case& c : cases) {
        uint16_t col1 = c.col1, row1 = c.row1;
        // Moves the top left corner alone: left while the cells carry MF_HOR, up while they carry
        // MF_VER. From (3, 5) it passes columns 3 and 2 and stops at 1; from (1, 7) it passes rows
        // 7 and 6 and stops at 5. Both end at the origin (1, 5), which carries no flag itself.
        doc.ExtendOverlapped(col1, row1, c.col2, c.row2, 0);
        EXPECT_EQ(col1, c.outCol) << c.col1 << "," << c.row1;
        EXPECT_EQ(row1, c.outRow) << c.col1 << "," << c.row1;
    }
    EXPECT_TRUE(doc.IsOverlapped(2, 6, 0));
    EXPECT_TRUE(doc.IsHorOverlapped(2, 5, 0));
    EXPECT_FALSE(doc.IsVerOverlapped(2, 5, 0));
    EXPECT_FALSE(doc.IsOverlapped(1, 5, 0));
    EXPECT_TRUE(doc.HasOverlapped(0, 0, 0, 255, 8191, 0));
    // Column 0 down to row 4 lies outside the merge, so no cell in it is covered.
    EXPECT_FALSE(doc.HasOverlapped(0, 0, 0, 0, 4, 0));
}

TEST(TxDocumentAccess, PageBreaksNeedAPageSize) {
    TxDocument doc;
    doc.MakeTable(0);
    doc.UpdatePageBreaks(0);
    for (uint16_t r = 0; r < 200; ++r) ASSERT_EQ(doc.GetRowFlags(r, 0) & CR_PAGEBREAK, 0) << r;
    // One side of 0 is not a usable page size, so the document still counts as having none.
    doc.SetPageSize(Size(0, 5000));
    EXPECT_FALSE(doc.IsPageSizeSet());
    doc.SetPageSize(Size(9000, 5000));
    EXPECT_TRUE(doc.IsPageSizeSet());
    doc.UpdateAllPageBreaks();
    bool any = false;
    // One break somewhere below row 0 is enough; where it falls depends on the row heights and is
    // not fixed here.
    for (uint16_t r = 1; r < 200; ++r) any |= (doc.GetRowFlags(r, 0) & CR_PAGEBREAK) != 0;
    EXPECT_TRUE(any);
}

TEST(TxDocumentAccess, ScenarioAreaGrowsToTheUnion) {
    uint16_t c1, r1, c2, r2;
    bool set;
    // The corners are given the wrong way round on purpose: columns 5 and 2, rows 10 and 3. They
    // must be put in order first, so that afterwards the area starts at row 3 or above and reaches
    // column 5 or beyond.
    AddScenarioArea(5, 10, 2, 3);
    GetScenarioArea(c1, r1, c2, r2, set);
    EXPECT_TRUE(set);
    // The area is global and keeps what was added earlier, so the expectations are built from
    // these values and not from fixed numbers.
    const uint16_t before[4] = {c1, r1, c2, r2};
    AddScenarioArea(1, 20, 1, 20);
    GetScenarioArea(c1, r1, c2, r2, set);
    // The second area is the single cell in column 1, row 20. It can pull the left edge to 1 and
    // the bottom to 20, while the top (at most 3) and the right edge (at least 5) already enclose
    // it.
    EXPECT_EQ(c1, std::min<uint16_t>(before[0], 1));
    EXPECT_EQ(r1, before[1]);
    EXPECT_EQ(c2, before[2]);
    EXPECT_EQ(r2, std::max<uint16_t>(before[3], 20));
    EXPECT_LE(r1, 3);
    EXPECT_GE(c2, 5);
}

// ---------------------------------------------------------------------------
// Selections over several tables

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (uint16_t t = 0; t < 4; ++t) doc.MakeTable(t);
        // The selection leaves out table 1 between two selected ones, so work done on the range
        // 0..2 instead of on the selection shows up there.
        doc.SetTableSelected(0, true);
        doc.SetTableSelected(2, true);
    }
    uint16_t MergeFlags(uint16_t col, uint16_t row, uint16_t tab) const {
        // The cast rests on the attribute asked for: GetAttr answers ATTR_MERGE_FLAG with the
        // default item if none is set, so the pointer is valid for a cell without flags too.
        return static_cast<const TxMergeFlagItem*>(doc.GetAttr(col, row, tab, ATTR_MERGE_FLAG))->GetFlags();
    }
    TxDocument doc;
};

TEST_F(SelectionTest, OperationsActOnTheSelectedTables) {
    EXPECT_EQ(doc.GetSelectedTableCount(), 2);
    EXPECT_TRUE(doc.ApplyMergeFlagsSelected(1, 1, 2, 2, MF_AUTO));
    TxCellPattern pattern(doc.GetPool());
    pattern.GetItemSet().Put(TxNumberFormatItem(14));
    doc.ApplyPatternAreaSelected(0, 0, 0, 0, pattern);
    for (uint16_t t = 0; t < 4; ++t) {
        const bool selected = t == 0 || t == 2;
        EXPECT_EQ(MergeFlags(1, 1, t), selected ? MF_AUTO : 0) << t;
        EXPECT_EQ(doc.GetNumberFormat(0, 0, t), selected ? 14u : 0u) << t;
    }
    // The result tells whether anything changed, not whether the call was possible. The flags are
    // already set, so the second call reports false.
    EXPECT_FALSE(doc.ApplyMergeFlagsSelected(1, 1, 2, 2, MF_AUTO));
    EXPECT_TRUE(doc.RemoveMergeFlagsSelected(1, 1, 2, 2, MF_AUTO));
    EXPECT_EQ(MergeFlags(1, 1, 2), 0);
}

TEST_F(SelectionTest, MultiMarkBoundsSpanTheSelectedTables) {
    // The corners are swapped here, (3, 4) before (1, 2), and GetMarkArea has to return them in
    // order.
    doc.SetMarkArea(3, 4, 0, 1, 2, 0);
    uint16_t c1, r1, t1, c2, r2, t2;
    doc.GetMarkArea(c1, r1, t1, c2, r2, t2);
    EXPECT_EQ(std::vector<uint16_t>({c1, r1, t1, c2, r2, t2}), std::vector<uint16_t>({1, 2, 0, 3, 4, 0}));
    // Turns the simple mark into a multi mark on the selected tables. The mark named table 0
    // alone, but tables 0 and 2 are selected, so the bounds then reach from 0 to 2.
    doc.MarkToMulti();
    EXPECT_FALSE(doc.IsMarked());
    EXPECT_TRUE(doc.IsMultiMarked());
    doc.GetMultiMarkArea(c1, r1, t1, c2, r2, t2);
    EXPECT_EQ(std::vector<uint16_t>({c1, r1, t1, c2, r2, t2}), std::vector<uint16_t>({1, 2, 0, 3, 4, 2}));
    EXPECT_TRUE(doc.IsCellMarked(2, 3, 0));
    EXPECT_TRUE(doc.IsCellMarked(2, 3, 2));
    // The bounds are an enclosing box: table 1 lies between them but is not selected, so its cells
    // are not marked.
    EXPECT_FALSE(doc.IsCellMarked(2, 3, 1));
    EXPECT_FALSE(doc.IsCellMarked(5, 3, 0));
    EXPECT_FALSE(doc.IsCellMarked(2, 3, 300));
    // A second area widens the columns and rows, not the tables.
    doc.MarkMultiArea(10, 20, 11, 21, true);
    doc.GetMultiMarkArea(c1, r1, t1, c2, r2, t2);
    EXPECT_EQ(std::vector<uint16_t>({c1, r1, t1, c2, r2, t2}), std::vector<uint16_t>({1, 2, 0, 11, 21, 2}));
    // Two rectangles do not fold back into a simple mark.
    doc.MarkToSimple();
    EXPECT_FALSE(doc.IsMarked());
    doc.ResetMark();
    EXPECT_FALSE(doc.IsMultiMarked());
    EXPECT_FALSE(doc.IsCellMarked(2, 3, 0));
}

TEST_F(SelectionTest, OneRectangleFoldsBackIntoTheSimpleMark) {
    // Folding back needs the same rectangle on each table of the range, so table 1 has to be
    // selected as well; the next test leaves it out.
    doc.SetTableSelected(1, true);
    doc.SetMarkArea(1, 2, 0, 3, 4, 2);
    doc.MarkToMulti();
    doc.MarkToSimple();
    EXPECT_TRUE(doc.IsMarked());
    EXPECT_FALSE(doc.IsMultiMarked());
    EXPECT_TRUE(doc.IsCellMarked(3, 4, 1));
    // With the fourth argument set the simple mark does not count. The multi mark is gone after
    // the fold, so the same cell is no longer reported.
    EXPECT_FALSE(doc.IsCellMarked(3, 4, 1, true));
    uint16_t c1, r1, t1, c2, r2, t2;
    doc.GetMarkArea(c1, r1, t1, c2, r2, t2);
    EXPECT_EQ(std::vector<uint16_t>({c1, r1, t1, c2, r2, t2}), std::vector<uint16_t>({1, 2, 0, 3, 4, 2}));
}

TEST_F(SelectionTest, AnUnmarkedTableInTheRangeKeepsTheMultiMark) {
    // Tables 0 and 2 are selected: table 1 lies in the bounds unmarked.
    doc.SetMarkArea(1, 2, 0, 3, 4, 2);
    doc.MarkToMulti();
    doc.MarkToSimple();
    EXPECT_FALSE(doc.IsMarked());
    EXPECT_TRUE(doc.IsMultiMarked());
}

TEST_F(SelectionTest, MarkFixedStopsTheConversions) {
    doc.SetMarkArea(1, 1, 0, 2, 2, 0);
    doc.SetMarkFixed(true);
    doc.MarkToMulti();
    EXPECT_TRUE(doc.IsMarked());
    EXPECT_FALSE(doc.IsMultiMarked());
}

TEST_F(SelectionTest, EditingRights) {
    doc.SetTabProtection(2, true, String());
    TxCellPattern pattern(doc.GetPool());
    // One protected table in the selection is enough to refuse the whole block, although table 0
    // alone would accept it.
    EXPECT_FALSE(doc.IsSelectedBlockEditable(0, 0, 1, 1));
    EXPECT_TRUE(doc.IsBlockEditable(0, 0, 0, 1, 1));
    doc.SetTableSelected(0, false);
    doc.SetTableSelected(2, false);
    // With no table selected there is none that could refuse, so the answer is true. Callers
    // cannot conclude from it that there is something to edit.
    EXPECT_TRUE(doc.IsSelectedBlockEditable(0, 0, 1, 1));
    EXPECT_TRUE(doc.IsSelectionEditable());
}

TEST(TxDocumentSelection, UndoDocumentActsOnEveryTable) {
    TxDocument source;
    TxDocument undo(TXDOC_UNDO);
    undo.InitUndo(source.GetPool(), 0, 2);
    ASSERT_EQ(undo.GetTableCount(), 3);
    EXPECT_EQ(undo.GetSelectedTableCount(), 0);
    // An undo document has no selected tables, so the methods for the selection act on its
    // existing tables instead. In a normal document the same call would do nothing without a
    // selection.
    EXPECT_TRUE(undo.ApplyMergeFlagsSelected(0, 0, 0, 0, MF_AUTO));
    for (uint16_t t = 0; t < 3; ++t)
        EXPECT_EQ(static_cast<const TxMergeFlagItem*>(undo.GetAttr(0, 0, t, ATTR_MERGE_FLAG))->GetFlags(), MF_AUTO)
            << t;
}

TEST(TxDocumentSearch, FindAllMarksUpToTheLastTable) {
    TxDocument doc;
    for (uint16_t t = 0; t < 3; ++t) doc.MakeTable(t);
    doc.SetTableSelected(0, true);
    doc.SetTableSelected(1, true);
    doc.SetString(2, 3, 0, String("Wert"));
    doc.SetString(4, 5, 1, String("Wert"));
    doc.SetString(6, 7, 2, String("Wert"));
    SearchItem item;
    item.SetCommand(SEARCH_CMD_FIND_ALL);
    item.SetSearchString(String("Wert"));
    uint16_t col = 0, row = 0, tab = 0;
    String found;
    EXPECT_TRUE(doc.SearchAndReplace(item, col, row, tab, found));
    EXPECT_TRUE(doc.IsMultiMarked());
    uint16_t c1, r1, t1, c2, r2, t2;
    doc.GetMultiMarkArea(c1, r1, t1, c2, r2, t2);
    // The bounds after a find-all are the whole sheet up to the last table of the document, not
    // the box around the hits and not the selection: table 2 is included although it was not
    // searched. The hits themselves have to be asked for with IsCellMarked.
    EXPECT_EQ(std::vector<uint16_t>({c1, r1, t1, c2, r2, t2}), std::vector<uint16_t>({0, 0, 0, 255, 8191, 2}));
    EXPECT_TRUE(doc.IsCellMarked(2, 3, 0));
    EXPECT_TRUE(doc.IsCellMarked(4, 5, 1));
    EXPECT_FALSE(doc.IsCellMarked(6, 7, 2));  // not selected
    // The assignment in the argument starts the search in a table that does not exist; the call
    // must return false without looking further.
    EXPECT_FALSE(doc.SearchAndReplace(item, col, row, tab = 300, found));
}

TEST(TxDocumentSearch, FindNextWalksTheSelectedTables) {
    TxDocument doc;
    for (uint16_t t = 0; t < 4; ++t) {
        doc.MakeTable(t);
        doc.SetTableSelected(t, t != 1);
    }
    doc.SetString(3, 4, 1, String("Ziel"));  // table 1 is not searched
    doc.SetString(5, 6, 2, String("Ziel"));
    SearchItem item;
    // The command stays at its default, which looks for the next hit and moves the position there.
    item.SetSearchString(String("Ziel"));
    struct Case {
        const char* what;
        bool backward;
        uint16_t startTab;
        bool found;
        // The search goes on from table to table in its direction and does not start again at the
        // other end: forwards from table 3 the hit in table 2 is not found. Backwards from 1 there
        // is nothing either, since table 1 is not selected and table 0 is empty. Without a hit the
        // position stays at the start.
        uint16_t col, row, tab;
    } cases[] = {
        {"forwards from table 0", false, 0, true, 5, 6, 2},
        {"backwards from table 3", true, 3, true, 5, 6, 2},
        {"forwards from table 3", false, 3, false, 0, 0, 3},
        {"backwards from table 1", true, 1, false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        item.SetBackward(c.backward);
        uint16_t col = 0, row = 0, tab = c.startTab;
        String found;
        EXPECT_EQ(doc.SearchAndReplace(item, col, row, tab, found), c.found) << c.what;
        EXPECT_EQ(std::vector<uint16_t>({col, row, tab}), std::vector<uint16_t>({c.col, c.row, c.tab})) << c.what;
    }
}

TEST(TxDocumentAccess, FilterEntriesOfTheDatabaseRange) {
    TxDocument doc;
    doc.MakeTable(0);
    // 0xFC is a u umlaut. The literal is split behind it because "d" is a hex digit and would be
    // read as part of the escape.
    const char* texts[] = {"Kopf", "Nord",
                           "S\xFC"
                           "d",
                           "Nord", "Ost"};
    for (uint16_t r = 0; r < 5; ++r) doc.SetString(1, r, 0, String(texts[r]));
    doc.SetString(1, 9, 0,
                  String("au\xDF"
                         "en"));
    TxStrCollection entries(4, 4, false);
    // The rows come from the database range around the given cell, so without a range there are no
    // entries to collect.
    EXPECT_FALSE(doc.GetFilterEntries(1, 2, 0, entries));
    // Covers table 0, columns 0..3 and rows 0..4. The collection takes over the range.
    doc.GetDBCollection()->Insert(new TxDatabaseRange(String("Daten"), 0, 0, 0, 3, 4, true, true));
    EXPECT_TRUE(doc.GetFilterEntries(1, 2, 0, entries));
    // Rows 1..4 hold four texts, but "Nord" occurs twice and is entered once.
    EXPECT_EQ(entries.GetCount(), 3);  // Nord, Ost, Sued: the header row and row 9 are left out
    TxStrCollection none(4, 4, false);
    EXPECT_FALSE(doc.GetFilterEntries(1, 2, 300, none));
    // Row 9 has a text but lies below the range, which ends at row 4.
    EXPECT_FALSE(doc.GetFilterEntries(1, 9, 0, none));
}

TEST(TxDocumentAccess, SortAndQueryLeaveMissingTablesAlone) {
    TxDocument doc;
    TxSortParams sort;
    // The document has no tables at all, so Sort has to return before it reaches for one; getting
    // past this line is the check.
    doc.Sort(3, sort, false);
    TxQueryParams query;
    EXPECT_EQ(doc.Query(3, query, false), 0);
    EXPECT_FALSE(doc.CreateQueryParam(0, 0, 1, 1, 3, query));
    EXPECT_FALSE(doc.HasColHeader(0, 0, 1, 1, 3));
    EXPECT_FALSE(doc.HasRowHeader(0, 0, 1, 1, 300));
}

// ---------------------------------------------------------------------------
// Clip and undo documents: borrowed pools

class ClipTest : public ::testing::Test {
protected:
    void SetUp() override { InitGlobals(); }
    // The clip document goes with the globals, so each of these tests starts with a fresh one.
    // This runs after the test's local documents have died, which matters for the pools they hand
    // over.
    void TearDown() override { ExitGlobals(); }
};

TEST_F(ClipTest, ClipBorrowsThePoolsOfTheSource) {
    TxDocument source;
    MakeTables(source, "ABC");
    source.SetTableSelected(0, true);
    source.SetTableSelected(2, true);
    TxDocument* clip = GetClipDocument();
    ASSERT_NE(clip, nullptr);
    clip->ResetClip(source);
    EXPECT_EQ(clip->GetPool(), source.GetPool());
    EXPECT_EQ(clip->GetStyleSheetPool(), source.GetStyleSheetPool());
    EXPECT_EQ(clip->GetFormatTable(), source.GetFormatTable());
    EXPECT_FALSE(clip->OwnsPools());
    // The clip document gets the selected tables in their old slots, with slot 1 as a gap. They
    // carry the default names of their slots and not "A" and "C".
    EXPECT_EQ(Names(*clip), "Tabelle1,-,Tabelle3");
    // A clip document is never made from itself.
    clip->ResetClip(*clip);
    EXPECT_EQ(clip->GetPool(), source.GetPool());

    // Takes the single table given, whatever is selected; table 1 is not selected here.
    clip->ResetClipTab(source, 1);
    EXPECT_EQ(Names(*clip), "-,baeh");
    EXPECT_EQ(clip->GetPool(), source.GetPool());

    // A normal document is no clip document.
    TxDocument other;
    // On a normal document the call is ignored. If it went through, the document would exchange
    // its own pools for borrowed ones.
    other.ResetClip(source);
    EXPECT_NE(other.GetPool(), source.GetPool());
    EXPECT_TRUE(other.OwnsPools());
}

TEST_F(ClipTest, PoolsPassToTheClipDocumentWhenTheSourceDiesFirst) {
    TxDocument* clip = GetClipDocument();
    PlxItemPool* pool;
    {
        TxDocument source;
        MakeTables(source, "A");
        source.SetTableSelected(0, true);
        source.GetStyleSheetPool()->CreateStandardStyles();
        clip->ResetClip(source);
        // Kept to compare the address after the source is gone. The pool must still be the same
        // object, since the clip document's cells refer to items in it.
        pool = source.GetPool();
        clip->SetValue(0, 0, 0, 7.0);
        clip->ApplyAttr(0, 0, 0, TxNumberFormatItem(4));
    }
    // At its end the source finds that the clip document borrows its pools and hands them over
    // instead of deleting them. Deleting them would leave the clip document's attributes and
    // styles pointing at freed memory.
    EXPECT_TRUE(clip->OwnsPools());
    EXPECT_EQ(clip->GetPool(), pool);
    // The pools and their styles are still usable through the clip document.
    EXPECT_EQ(clip->GetValue(0, 0, 0), 7.0);
    EXPECT_EQ(clip->GetNumberFormat(0, 0, 0), 4u);
    TxStyleSheet* standard = clip->GetStandardCellStyle();
    ASSERT_NE(standard, nullptr);
    EXPECT_FALSE(standard->IsUsed());
    clip->ApplyStyle(1, 1, 0, standard);
    EXPECT_TRUE(standard->IsUsed());

    // The next copy frees the pools the clip document owned.
    TxDocument next;
    MakeTables(next, "B");
    next.SetTableSelected(0, true);
    clip->ResetClip(next);
    // If the flag stayed set, the clip document would later delete the pools of next as well. As
    // it is, next dies before TearDown and passes its pools on in turn, and ExitGlobals frees
    // them.
    EXPECT_FALSE(clip->OwnsPools());
    EXPECT_EQ(clip->GetPool(), next.GetPool());
}

TEST_F(ClipTest, SourceThatNoLongerLendsKeepsItsPools) {
    TxDocument* clip = GetClipDocument();
    // Held by pointer so that it can be destroyed in the middle of the test, while second lives
    // on.
    auto first = std::make_unique<TxDocument>();
    TxDocument second;
    first->MakeTable(0);
    second.MakeTable(0);
    clip->ResetClip(*first);
    // From here on the clip document borrows from second. A destructor that asked merely whether a
    // clip document exists would push first's pools onto it; it has to compare the pools.
    clip->ResetClip(second);
    first.reset();  // deletes its own pools: the clip document borrows others
    EXPECT_FALSE(clip->OwnsPools());
    EXPECT_EQ(clip->GetPool(), second.GetPool());
}

TEST_F(ClipTest, ClipOwningPoolsFreesThemAtExit) {
    TxDocument* clip = GetClipDocument();
    {
        TxDocument source;
        source.MakeTable(0);
        source.SetTableSelected(0, true);
        clip->ResetClip(source);
    }
    ASSERT_TRUE(clip->OwnsPools());
    // TearDown's ExitGlobals deletes the clip document and with it the pools;
    // the sanitizer build reports a leak otherwise.
}

TEST_F(ClipTest, ClipSizeAndCutMode) {
    TxDocument* clip = GetClipDocument();
    clip->SetClipArea(TxAddress(2, 3, 0), TxAddress(5, 9, 0));
    uint16_t w = 0, h = 0, c = 0, r = 0;
    clip->GetClipSize(w, h);
    clip->GetClipStart(c, r);
    // The size is the difference of the corners, not the number of columns and rows: 5 - 2 = 3 and
    // 9 - 3 = 6, for an area of 4 by 7 cells.
    EXPECT_EQ(std::vector<uint16_t>({w, h, c, r}), std::vector<uint16_t>({3, 6, 2, 3}));
    clip->SetCutMode(true);
    EXPECT_TRUE(clip->IsCutMode());
    // Other documents leave the outputs alone and are never in cut mode.
    TxDocument doc;
    doc.SetCutMode(true);
    EXPECT_FALSE(doc.IsCutMode());
    w = h = c = r = 77;
    doc.GetClipSize(w, h);
    doc.GetClipStart(c, r);
    EXPECT_EQ(std::vector<uint16_t>({w, h, c, r}), std::vector<uint16_t>({77, 77, 77, 77}));
    clip->SetCutMode(false);
}

TEST(TxDocumentUndo, UndoBorrowsTheItemPoolOnly) {
    TxDocument source;
    source.MakeTable(0);
    {
        TxDocument undo(TXDOC_UNDO);
        // Makes tables 1 and 2. The last two arguments choose column and row data, here rows
        // without columns.
        undo.InitUndo(source.GetPool(), 1, 2, false, true);
        EXPECT_EQ(undo.GetPool(), source.GetPool());
        EXPECT_EQ(undo.GetStyleSheetPool(), nullptr);
        EXPECT_EQ(undo.GetFormatTable(), nullptr);
        EXPECT_FALSE(undo.OwnsPools());
        // Undo tables have empty names: "-" stands for the empty slot 0, and nothing follows the
        // commas for slots 1 and 2.
        EXPECT_EQ(Names(undo), "-,,");
        EXPECT_FALSE(undo.GetTable(1)->HasColData());
        EXPECT_TRUE(undo.GetTable(1)->HasRowData());
        // Adds the tables missing in 0..3, which are 0 and 3, and leaves 1 and 2 with the data
        // they were made with.
        undo.AddUndoTab(0, 3);
        EXPECT_EQ(undo.GetTableCount(), 4);
        EXPECT_TRUE(undo.GetTable(0)->HasColData());
        EXPECT_FALSE(undo.GetTable(1)->HasColData());  // existing tables stay as they were
        undo.SetValue(0, 0, 2, 1.0);
        // Puts an item of the borrowed pool into use, so the next InitUndo has to release it
        // properly when it drops the tables.
        undo.ApplyAttr(0, 0, 2, TxNumberFormatItem(4));
        // A second InitUndo starts over.
        undo.InitUndo(source.GetPool(), 5, 5);
        EXPECT_EQ(Names(undo), "-,-,-,-,-,");
    }
    // The source's pool outlived the undo document.
    source.ApplyAttr(0, 0, 0, TxNumberFormatItem(4));
    EXPECT_EQ(source.GetNumberFormat(0, 0, 0), 4u);
    // Only undo documents take InitUndo and AddUndoTab.
    TxDocument normal;
    PlxItemPool* own = normal.GetPool();
    // A normal document has to ignore both calls. Otherwise it would exchange its own pool for a
    // borrowed one and gain a table.
    normal.InitUndo(source.GetPool(), 0, 0);
    normal.AddUndoTab(0, 0);
    EXPECT_EQ(normal.GetPool(), own);
    EXPECT_EQ(normal.GetTableCount(), 0);
}

TEST(TxDocumentUndo, MissingTableMadeInAnUndoDocumentHasNoGeometry) {
    TxDocument source;
    TxDocument undo(TXDOC_UNDO);
    undo.InitUndo(source.GetPool(), 0, 0);
    // Slot 3 lies outside the range given to InitUndo, so PutCell makes the table itself.
    undo.PutCell(0, 0, 3, new TxValueCell(2.0), true);
    ASSERT_TRUE(undo.HasTable(3));
    EXPECT_FALSE(undo.GetTable(3)->HasColData());
}

TEST(TxDocumentLists, SetReplacesTheList) {
    TxDocument doc;
    // The document takes over the new list in place of the one it made for itself. The list starts
    // without a context; SetRangeName fills it in.
    auto* names = new TxNamedRangeList(4, 4, nullptr);
    doc.SetRangeName(names);
    EXPECT_EQ(doc.GetRangeName(), names);
    // The name list refers to the formula context, while the database list below refers to the
    // document itself. The context in turn points to both the list and the document, so a replaced
    // list has to be entered there too, or formulas would go on using the old one.
    EXPECT_EQ(names->GetDocument(), doc.GetFormulaContext());
    EXPECT_EQ(doc.GetFormulaContext()->namedRanges, names);
    EXPECT_EQ(doc.GetFormulaContext()->doc, &doc);
    auto* db = new TxDatabaseRangeList();
    db->Insert(new TxDatabaseRange(String("Daten"), 1, 2, 3, 4, 5));
    doc.SetDBCollection(db);
    EXPECT_EQ(doc.GetDBCollection(), db);
    EXPECT_EQ(db->GetDocument(), &doc);
    // The range is on table 1, columns 2..4 and rows 3..5. Cell (3, 4) lies inside it, and the
    // same cell on table 0 does not.
    EXPECT_EQ(doc.GetDBAtCursor(3, 4, 1), db->GetRange(0));
    EXPECT_EQ(doc.GetDBAtCursor(3, 4, 0), nullptr);
    EXPECT_EQ(doc.GetDBAtArea(2, 3, 4, 5, 1), db->GetRange(0));
    // Without a hook for the pivot search the answer is null.
    EXPECT_EQ(doc.GetPivotAtCursor(0, 0, 0), nullptr);
}

TEST(TxDocumentLists, HooksMakeAndSearchTheLists) {
    // Static, so the lambda below can count without a capture.
    static int made = 0;
    TxDataListHooks hooks;
    hooks.makePivotCollection = [] {
        ++made;
        return new TxCollection(4, 4);
    };
    hooks.getPivotAtCursor = [](const TxCollection& list, uint16_t col, uint16_t, uint16_t) {
        return col == 3 ? list.At(0) : nullptr;
    };
    // The hooks are global, and the document's constructor already calls makePivotCollection, so
    // they must be set before the document is made.
    SetDataListHooks(hooks);
    {
        TxDocument doc;
        EXPECT_EQ(made, 1);
        doc.GetPivotCollection()->Insert(new TxStringData(String("Pivot")));
        EXPECT_EQ(doc.GetPivotAtCursor(3, 0, 0), doc.GetPivotCollection()->At(0));
        EXPECT_EQ(doc.GetPivotAtCursor(2, 0, 0), nullptr);
    }
    // Goes back to empty hooks once the document is gone, so that documents in later tests do not
    // call these lambdas.
    SetDataListHooks(TxDataListHooks());
}

}  // namespace

// The fill reports to the progress display with its text (109) and the
// tables it has filled.
TEST(TxDocumentFill, ReportsProgress) {
    struct Recorder : TxStreamProgress {
        void Start(const String& text, uint32_t range) override {
            // The calls go into one string, so the comparison also covers their order and number.
            log += std::string("start ") + text.GetStr() + " " + std::to_string(range) + ";";
        }
        void SetState(uint32_t state) override { log += std::to_string(state) + ";"; }
        void Stop() override { log += "stop"; }
        std::string log;
    } progress;
    TxDocument doc;
    doc.MakeTable(0);
    doc.MakeTable(1);
    doc.SetTableSelected(0, true);
    doc.SetTableSelected(1, true);
    doc.SetValue(0, 0, 0, 1.0);
    // Fills column 0 from row 0 down over 3 rows with step 1.0, on both selected tables. The limit
    // 1e9 is far out of reach.
    doc.Fill(0, 0, 0, 0, TX_FILL_DOWN, 3, TX_FILL_LINEAR, 0, 1.0, 1e9, &progress);
    // The range is the number of selected tables, 2, and the state is the number filled so far, so
    // it runs 1, 2 and not 0, 1.
    EXPECT_EQ(progress.log, "start Zellen werden ausgef\xFCllt 2;1;2;stop");
    // The start value 1.0 plus three steps of 1.0 gives 4.0 in row 3.
    EXPECT_EQ(doc.GetValue(0, 3, 0), 4.0);
}

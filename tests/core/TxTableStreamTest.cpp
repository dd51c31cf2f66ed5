// The stored form of a table.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TxTestDocument.h"
#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxFormulaCell.h"
#include "core/TxOutline.h"
#include "core/TxStreamProgress.h"
#include "core/TxTable.h"
#include "rtools/ObStream.h"
#include "rtools/PasswordHash.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Data(MemoryStream& stream) {
    // A stream that was never written to may have no buffer; the null pointer then gives an empty
    // vector, as OutlineBytes needs for a missing outline.
    const uint8_t* p = stream.GetData();
    return p ? Bytes(p, p + stream.GetEndOfData()) : Bytes();
}

Bytes Store(const TxTable& table) {
    MemoryStream out;
    // EXPECT is used because a fatal ASSERT can only stand in a function returning void.
    EXPECT_TRUE(table.Store(out));
    return Data(out);
}

Bytes OutlineBytes(const TxOutlineTable* outline) {
    MemoryStream out;
    if (outline) outline->Store(out);
    return Data(out);
}

// Keeps the states in the order they are reported. Their meaning depends on the direction: storing
// reports a count of cells, loading a position in the stream.
class Recorder : public TxStreamProgress {
public:
    void SetState(uint32_t state) override { states.push_back(state); }
    std::vector<uint32_t> states;
};

// The size of a fresh table's record: six bytes of flags and empty Strings,
// the geometry, and 256 empty columns of 2 + 6 bytes.
constexpr size_t kFreshSize = 1 + 2 + 1 + 2 + 1 + 256 * 3 + 8192 * 3 + 256 * 8;

// Loaded attribute runs take no reference of their own: the pool record
// read before them carries their counts. So tables are loaded into a document
// whose pool was read from the pool of the stored table's document.
class TxTableStreamTest : public ::testing::Test {
protected:
    // table is the one stored and loaded the one read back. The documents are declared ahead of
    // the tables, so they exist before the tables take their addresses and are destroyed after
    // them.
    TxTableStreamTest() : table(&doc, 0, String("Tabelle1")), loaded(&fresh, 0, String("Tabelle1")) {}
    // The progress receiver is global, while a Recorder lives in a test's body. Clearing the
    // pointer here keeps later tests from calling an object that is gone.
    ~TxTableStreamTest() override { TxSetStreamProgress(nullptr); }

    // To be called once the table is filled: applying attributes adds patterns and references to
    // the pool, and the record must carry those counts.
    Bytes PoolBytes() {
        MemoryStream out;
        EXPECT_TRUE(doc.pool.Store(out));
        return Data(out);
    }
    static void LoadPool(TxTestDocument& into, const Bytes& bytes) {
        MemoryStream in(bytes.data(), uint32_t(bytes.size()));
        ASSERT_TRUE(into.pool.Load(in));
    }

    // A table with something in every field.
    void Fill(TxTable& t) {
        t.SetScenario(true);
        // The comment is ten characters long, and the offsets in the password and damage tests
        // count on that.
        t.SetScenarioComment(String("Variante \xC4"));
        t.SetProtection(true, String("geheim"));
        t.SetColWidth(0, 2000);
        t.SetColWidth(3, 0);
        t.ShowColumn(5, false);
        t.SetColFlags(7, CR_MANUALBREAK);
        t.SetColFlags(8, CR_PAGEBREAK);
        t.SetRowHeight(1, 500);
        t.SetManualHeight(1, 1, true);
        t.ShowRow(2, false);
        t.SetRowFiltered(3, false);
        t.SetRowFlags(40, CR_MANUALBREAK);
        t.SetRowHeight(8191, 1000);
        TxOutlineTable* outline = t.MakeOutlineTable();
        bool changed = false;
        outline->GetColArray().Insert(2, 6, changed);
        outline->GetRowArray().Insert(10, 20, changed);
        // Rows 12 to 14 lie inside 10 to 20, which gives the row outline a second level; the round
        // trip checks for depth 2.
        outline->GetRowArray().Insert(12, 14, changed);
        t.SetValue(0, 0, 1.5);
        t.SetString(1, 5, String("Text"));
        t.SetNote(1, 5, TxNote(String("n"), String("d"), String("a")));
        // The formula =A1+ is incomplete and is built with TxUncompiled, so its text must come
        // back as written. It stands in the last column and row, which puts a cell into the last
        // column record.
        t.PutCell(255, 8191,
                  ObNew<TxFormulaCell>(t.GetDocument(), uint16_t(255), uint16_t(8191), uint16_t(0), String("=A1+"),
                                       uint8_t(MM_NONE), TxUncompiled{}));
        // A pattern without a cell: it changes column 2's record but not the count of cells.
        t.ApplyAttr(2, 2, TxNumberFormatItem(10));
    }

    TxTestDocument doc;
    TxTestDocument fresh;
    TxTable table;
    TxTable loaded;
};

TEST_F(TxTableStreamTest, FreshTableBytes) {
    const Bytes bytes = Store(table);
    ASSERT_EQ(bytes.size(), kFreshSize);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 7), (Bytes{0, 0, 0, 0, 0, 0, 0}));
    // p carries on through the three loops, so a section of the wrong length shifts all that
    // follows. Column geometry starts at 7, row geometry at 775 and the column records at 25351;
    // the end is 27399, which is kFreshSize.
    size_t p = 7;
    for (int c = 0; c < 256; ++c, p += 3)
        ASSERT_EQ(Bytes(bytes.begin() + p, bytes.begin() + p + 3), (Bytes{0x72, 0x04, 0x00})) << "column " << c;
    for (int r = 0; r < 8192; ++r, p += 3)
        ASSERT_EQ(Bytes(bytes.begin() + p, bytes.begin() + p + 3), (Bytes{0x00, 0x01, 0x00})) << "row " << r;
    for (int c = 0; c < 256; ++c, p += 8)
        ASSERT_EQ(Bytes(bytes.begin() + p, bytes.begin() + p + 8), (Bytes{0, 0, 1, 0, 0xFF, 0x1F, 0xFE, 0xFF}))
            << "column record " << c;
}

TEST_F(TxTableStreamTest, EmptyOutlineIsStillStored) {
    table.MakeOutlineTable();
    const Bytes bytes = Store(table);
    ASSERT_EQ(bytes.size(), kFreshSize + 4);
    // The seventh byte, the outline flag, is now 1, and four bytes follow for an outline without
    // entries. The flag tells that the outline object exists, not that it has content, so loading
    // has to make one again.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 11), (Bytes{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
    MemoryStream in(bytes.data(), uint32_t(bytes.size()));
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_NE(loaded.GetOutlineTable(), nullptr);
}

// A file of an older version holds the password in the clear: the table
// loads protected, keeps its hash and stores that.
TEST_F(TxTableStreamTest, ClearPasswordOfAnOlderFileBecomesItsHash) {
    Fill(table);
    Bytes bytes = Store(table);
    // scenario flag, comment, protection flag, then the password's length
    const size_t nAt = 1 + 2 + 10 + 1;
    // Read from the record, low byte first, so the test does not depend on how long a hash is.
    const size_t nLen = bytes[nAt] | (bytes[nAt + 1] << 8);
    const Bytes aClear{6, 0, 'g', 'e', 'h', 'e', 'i', 'm'};
    bytes.erase(bytes.begin() + long(nAt), bytes.begin() + long(nAt + 2 + nLen));
    bytes.insert(bytes.begin() + long(nAt), aClear.begin(), aClear.end());
    LoadPool(fresh, PoolBytes());
    MemoryStream in(bytes.data(), uint32_t(bytes.size()));
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_TRUE(loaded.IsProtected());
    EXPECT_TRUE(IsPasswordHash(loaded.GetPassword()));
    EXPECT_TRUE(VerifyPassword(loaded.GetPassword(), String("geheim")));
    const Bytes again = Store(loaded);
    // The search leaves out the two length bytes, so the plain word would be found anywhere in the
    // record, whatever stands before it.
    EXPECT_EQ(std::search(again.begin(), again.end(), aClear.begin() + 2, aClear.end()), again.end());
}

TEST_F(TxTableStreamTest, RoundTripKeepsEveryField) {
    Fill(table);
    const Bytes bytes = Store(table);
    LoadPool(fresh, PoolBytes());
    // A table loaded over an old outline and old cells replaces them.
    loaded.MakeOutlineTable();
    loaded.SetValue(9, 9, 9.0);
    MemoryStream in(bytes.data(), uint32_t(bytes.size()));
    ASSERT_TRUE(loaded.Load(in));
    // Load must stop exactly at the end of the record, or whatever is read next from the same
    // stream would be out of step.
    EXPECT_EQ(in.Tell(), bytes.size());
    // Equal bytes also mean that a stored hash is taken over as it is; hashing it again would
    // change the password field.
    EXPECT_EQ(Store(loaded), bytes);

    EXPECT_TRUE(loaded.IsScenario());
    // The password is kept and stored only as its salted hash.
    EXPECT_TRUE(IsPasswordHash(loaded.GetPassword()));
    EXPECT_TRUE(VerifyPassword(loaded.GetPassword(), String("geheim")));
    EXPECT_TRUE(loaded.IsProtected());
    String comment;
    loaded.GetScenarioComment(comment);
    EXPECT_EQ(comment, String("Variante \xC4"));
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c) {
        // Equal bytes would not reveal a setting that Store leaves out, so the geometry is also
        // compared with the table it came from.
        ASSERT_EQ(loaded.GetStoredColWidth(c), table.GetStoredColWidth(c)) << "column " << c;
        ASSERT_EQ(loaded.GetColFlags(c), table.GetColFlags(c)) << "column " << c;
    }
    for (uint16_t r = 0; r <= TX_MAXROW; ++r) {
        ASSERT_EQ(loaded.GetStoredRowHeight(r), table.GetStoredRowHeight(r)) << "row " << r;
        ASSERT_EQ(loaded.GetRowFlags(r), table.GetRowFlags(r)) << "row " << r;
    }
    EXPECT_TRUE(loaded.IsRowHidden(2));
    EXPECT_TRUE(loaded.IsFiltered(3));
    EXPECT_EQ(loaded.GetColFlags(7), CR_MANUALBREAK);
    ASSERT_NE(loaded.GetOutlineTable(), nullptr);
    EXPECT_EQ(OutlineBytes(loaded.GetOutlineTable()), OutlineBytes(table.GetOutlineTable()));
    EXPECT_EQ(loaded.GetOutlineTable()->GetRowArray().GetDepth(), 2);
    EXPECT_EQ(loaded.GetValue(0, 0), 1.5);
    EXPECT_EQ(loaded.GetCellType(9, 9), CELLTYPE_NONE);
    TxNote note;
    EXPECT_TRUE(loaded.GetNote(1, 5, note));
    EXPECT_EQ(note.GetText(), String("n"));
    String formula;
    loaded.GetFormula(255, 8191, formula);
    EXPECT_EQ(formula, String("=A1+"));
    EXPECT_EQ(loaded.GetColumn(2)->GetNumberFormatKey(2), 10u);
}

TEST_F(TxTableStreamTest, NoOutlineStoredRemovesTheOldOne) {
    loaded.MakeOutlineTable();
    const Bytes bytes = Store(table);
    MemoryStream in(bytes.data(), uint32_t(bytes.size()));
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(loaded.GetOutlineTable(), nullptr);
}

TEST_F(TxTableStreamTest, ProgressFollowsPositionAndCells) {
    Fill(table);
    LoadPool(fresh, PoolBytes());
    Recorder rec;
    TxSetStreamProgress(&rec);
    const Bytes bytes = Store(table);
    // One state per column, the running count of cells.
    ASSERT_EQ(rec.states.size(), 256u);
    // Columns 0 and 1 have one cell each, the text and its note counting as one. Columns 2 to 254
    // add none, since the pattern in column 2 is not a cell, and the formula in column 255 makes
    // three.
    EXPECT_EQ(rec.states[0], 1u);
    EXPECT_EQ(rec.states[1], 2u);
    EXPECT_EQ(rec.states[254], 2u);
    EXPECT_EQ(rec.states[255], 3u);
    EXPECT_EQ(TxGetStreamCellCount(), 3u);

    rec.states.clear();
    TxSetStreamProgress(&rec);
    MemoryStream in(bytes.data(), uint32_t(bytes.size()));
    ASSERT_TRUE(loaded.Load(in));
    // After the outline, the column geometry, the row geometry, each column.
    ASSERT_EQ(rec.states.size(), 3u + 256u);
    // The part up to here varies with the password hash and the outline, so later positions are
    // measured from it: 768 bytes on after the column geometry, and 24576 more after the row
    // geometry.
    const uint32_t afterOutline = rec.states[0];
    EXPECT_EQ(rec.states[1], afterOutline + 256 * 3);
    EXPECT_EQ(rec.states[2], afterOutline + 256 * 3 + 8192 * 3);
    EXPECT_EQ(rec.states.back(), bytes.size());
}

// Damaged records fail with the stream's error and leave a fresh table.
TEST_F(TxTableStreamTest, DamagedRecordsFailCleanly) {
    Fill(table);
    const Bytes good = Store(table);
    const Bytes pool = PoolBytes();
    // The password is stored as its hash, whose length this reads.
    const size_t passwordLen = good.at(14) | (good.at(15) << 8);
    // The offsets follow the record section by section. The last 1 is the outline flag, which
    // therefore stands at outlineAt - 1.
    const size_t outlineAt = 1 + 2 + 10 + 1 + 2 + passwordLen + 1;
    const size_t colGeo = outlineAt + OutlineBytes(table.GetOutlineTable()).size();
    const size_t rowGeo = colGeo + 256 * 3;
    const size_t columns = rowGeo + 8192 * 3;
    struct Row {
        const char* name;
        size_t at;  // byte changed, or length kept when cut
        int value;  // -1: cut the record at `at`
    };
    // Changing byte 2, the high byte of the comment's length, turns 10 into 0xFF0A, or 65290, more
    // than the stream holds. In the same way 0x40 at columns + 1 turns the first column's count of
    // 1 into 0x4001, or 16385, more than the table's 8192 rows.
    const Row rows[] = {
        {"empty", 0, -1},
        {"scenario flag 2", 0, 2},
        {"inside the comment", 5, -1},
        {"comment longer than the stream", 2, 0xFF},
        {"protected flag 7", 13, 7},
        {"inside the password", 18, -1},
        {"has-outline flag 2", outlineAt - 1, 2},
        {"outline depth 8", outlineAt, 8},
        {"inside the outline", outlineAt + 5, -1},
        {"inside the column geometry", colGeo + 100, -1},
        {"unknown column flag bit", colGeo + 2, 0x40},
        {"unknown row flag bit", rowGeo + 2, 0x80},
        {"row height 0", rowGeo, 0},
        {"inside the row geometry", rowGeo + 3000, -1},
        {"before the columns", columns, -1},
        {"inside the first column", columns + 5, -1},
        {"first column count too large", columns + 1, 0x40},
        {"inside the last column", good.size() - 3, -1},
    };
    for (const Row& r : rows) {
        Bytes bytes = good;
        if (r.value < 0)
            bytes.resize(r.at);
        else
            bytes.at(r.at) = uint8_t(r.value);
        // Row 0 has the default height, whose low byte is already 0. Changing that byte alone
        // would leave the record intact, so the high byte is cleared too.
        if (r.at == rowGeo && r.value == 0) bytes.at(r.at + 1) = 0;
        TxTestDocument d;
        LoadPool(d, pool);
        TxTable t(&d, 0, String("Tabelle1"));
        // The target is filled first, so the comparison with a fresh table shows that a failed
        // load drops the old content as well as the part already read.
        Fill(t);
        MemoryStream in(bytes.data(), uint32_t(bytes.size()));
        EXPECT_FALSE(t.Load(in)) << r.name;
        EXPECT_NE(in.GetError(), ERRCODE_NONE) << r.name;
        EXPECT_EQ(Store(t), Store(TxTable(&d, 0, String("Tabelle1")))) << r.name;
        // Still usable.
        t.SetValue(3, 3, 3.0);
        EXPECT_EQ(t.GetValue(3, 3), 3.0) << r.name;
    }
}

TEST_F(TxTableStreamTest, DamageInsideTheRecordIsAWrongFormat) {
    Bytes bytes = Store(table);
    // The record keeps its full length and only the scenario flag is out of range, so the exact
    // error can be asked for; the damage table, which also cuts records short, accepts any error.
    bytes[0] = 9;
    MemoryStream in(bytes.data(), uint32_t(bytes.size()));
    EXPECT_FALSE(loaded.Load(in));
    EXPECT_EQ(in.GetError(), ERRCODE_IO_WRONGFORMAT);
}

TEST_F(TxTableStreamTest, TableWithoutArraysStoresDefaultsAndLoadsThem) {
    TxTable bare(&fresh, 0, String("Clip"), false, false);
    // Has to come before the table is filled, while both are fresh. Their names differ, so equal
    // bytes also show that the name is not in the record.
    EXPECT_EQ(Store(bare), Store(table));
    Fill(table);
    const Bytes bytes = Store(table);
    LoadPool(fresh, PoolBytes());
    MemoryStream in(bytes.data(), uint32_t(bytes.size()));
    ASSERT_TRUE(bare.Load(in));
    EXPECT_EQ(bare.GetStoredColWidth(0), 2000);
    EXPECT_EQ(Store(bare), bytes);
}

}  // namespace

namespace {

// A record that names a pattern in more runs than the pool counts
// references: giving the runs back would free the pattern twice.
TEST_F(TxTableStreamTest, MoreRunsThanReferencesFailsCleanly) {
    for (uint16_t c : {0, 1}) table.ApplyAttr(c, 5, TxNumberFormatItem(10));
    const Bytes bytes = Store(table);
    LoadPool(fresh, PoolBytes());
    const PlxPoolItem* pattern = nullptr;
    // Pool slots can be empty, so the loop goes on to the first pattern it finds.
    for (uint16_t i = 0; !pattern && i < fresh.pool.GetItemCount(ATTR_PATTERN); ++i)
        pattern = fresh.pool.GetItem(ATTR_PATTERN, i);
    ASSERT_NE(pattern, nullptr);
    ASSERT_EQ(pattern->GetRefCount(), 2);
    fresh.pool.Remove(*pattern);  // one reference for two runs
    MemoryStream in(bytes.data(), uint32_t(bytes.size()));
    // Two runs now stand against one reference, so the load must fail although the bytes of the
    // table record are unchanged.
    EXPECT_FALSE(loaded.Load(in));
    EXPECT_EQ(in.GetError(), ERRCODE_IO_WRONGFORMAT);
    // Column 0 must not keep the pattern either, even though one reference would have been enough
    // for its run alone.
    EXPECT_EQ(loaded.GetColumn(0)->GetNumberFormatKey(5), 0u);
    // Given back exactly once: freed, and no run holds it.
    for (uint16_t i = 0; i < fresh.pool.GetItemCount(ATTR_PATTERN); ++i)
        EXPECT_EQ(fresh.pool.GetItem(ATTR_PATTERN, i), nullptr) << i;
}

}  // namespace

// The document's content and pool streams.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxFormulaCell.h"
#include "core/TxStreamProgress.h"
#include "core/TxTable.h"
#include "rtools/ObStream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies what was written, up to the end of data. A stream without a buffer gives an empty vector,
// so no null pointer is used in arithmetic.
Bytes Data(MemoryStream& stream) {
    const uint8_t* p = stream.GetData();
    return p ? Bytes(p, p + stream.GetEndOfData()) : Bytes();
}

struct Saved {
    Bytes pool;
    Bytes content;
};

// Writes the pool before the content, the same order in which LoadDoc reads them. A failed save is
// reported, but the bytes are still returned.
Saved SaveDoc(TxDocument& doc) {
    MemoryStream pool, content;
    EXPECT_TRUE(doc.SavePool(pool));
    EXPECT_TRUE(doc.Save(content));
    return {Data(pool), Data(content)};
}

// Loads the pool first and the content only if that worked. If the pool fails, *error keeps the
// value the caller gave it, because it reports the content stream alone.
bool LoadDoc(TxDocument& doc, const Saved& saved, uint32_t* error = nullptr) {
    MemoryStream pool(saved.pool.data(), uint32_t(saved.pool.size()));
    if (!doc.LoadPool(pool)) return false;
    MemoryStream content(saved.content.data(), uint32_t(saved.content.size()));
    const bool ok = doc.Load(content);
    if (error) *error = content.GetError();
    return ok;
}

// Stores the range and states it is given, so a test can look at them after the save or load has
// ended.
class Recorder : public TxStreamProgress {
public:
    void Start(const String&, uint32_t range) override { ranges.push_back(range); }
    void SetState(uint32_t state) override { states.push_back(state); }
    void Stop() override { ++stops; }
    std::vector<uint32_t> ranges, states;
    int stops = 0;
};

class TxDocumentStreamTest : public ::testing::Test {
protected:
    // Fills two tables with one example of many stored things: values, texts, notes, an edit cell,
    // a formula, formats, row and column settings, and protection. Tests that compare results rely
    // on these exact positions.
    void Fill() {
        doc.MakeTable(0);
        doc.InsertTable(TXTAB_APPEND, String("Zweite"));
        // Slot 5 only besides 0 and 1 is not reachable by inserting; the
        // slots hold tables 0 and 1.
        doc.SetValue(0, 0, 0, 1.25);
        doc.SetString(1, 0, 0, String("Text \xE4"));
        doc.SetNote(1, 0, 0, TxNote(String("Notiz"), String("1.1.2026"), String("B")));
        // This position has no cell yet, so the note gets a cell of its own, which is read back as
        // CELLTYPE_NOTE.
        doc.SetNote(4, 4, 0, TxNote(String("nur"), String(""), String("")));
        doc.PutCell(2, 0, 0, ObNew<TxEditCell>(String("a\nb")));
        doc.SetNote(2, 0, 0, TxNote(String("am Edit"), String(""), String("")));
        doc.PutCell(3, 3, 1,
                    ObNew<TxFormulaCell>(&doc, uint16_t(3), uint16_t(3), uint16_t(1), String("=1\x01"),
                                         uint8_t(MM_NONE), TxUncompiled{}));
        // The format goes on an empty position, so it can survive only if attributes are saved
        // apart from cells.
        doc.GetTable(1)->ApplyAttr(5, 5, TxNumberFormatItem(10));
        doc.ShowRow(7, 0, false);
        doc.SetRowFlags(20, 0, CR_MANUALBREAK);
        doc.SetColWidth(3, 1, 3000);
        // The result is not used. The call with true gives table 0 an outline table, which must
        // exist again after loading.
        doc.GetOutlineTable(0, true);
        doc.SetTabProtection(1, true, String("pw"));
        doc.SetDocProtection(true, String());
        doc.SetTableNameCounter(7);
    }

    TxDocument doc;
};

TEST_F(TxDocumentStreamTest, StartsWithIdAndRoundTrips) {
    Fill();
    // A formula that does not compile keeps its text through the file.
    doc.CompileAll();
    // Makes sure the formula really has no code. Otherwise its text could be rebuilt from code and
    // the check after loading would prove less.
    ASSERT_EQ(static_cast<TxFormulaCell*>(doc.GetCell(3, 3, 1))->GetCodeLen(), 0);
    const Saved saved = SaveDoc(doc);
    ASSERT_GE(saved.content.size(), 4u);
    // The content starts with the id 42 as four bytes, lowest byte first.
    EXPECT_EQ(Bytes(saved.content.begin(), saved.content.begin() + 4), (Bytes{42, 0, 0, 0}));

    TxDocument back;
    ASSERT_TRUE(LoadDoc(back, saved));
    // Goes through all slots, so a table that turns up in a wrong slot is noticed as well.
    for (uint16_t tab = 0; tab <= TX_MAXTAB; ++tab) ASSERT_EQ(back.HasTable(tab), doc.HasTable(tab)) << tab;
    String name;
    back.GetTableName(1, name);
    EXPECT_EQ(name, String("Zweite"));
    EXPECT_EQ(back.GetValue(0, 0, 0), 1.25);
    String text;
    back.GetString(1, 0, 0, text);
    EXPECT_EQ(text, String("Text \xE4"));
    TxNote note;
    EXPECT_TRUE(back.GetNote(1, 0, 0, note));
    EXPECT_EQ(note.GetText(), String("Notiz"));
    EXPECT_EQ(back.GetCellType(4, 4, 0), CELLTYPE_NOTE);
    EXPECT_EQ(back.GetCellType(2, 0, 0), CELLTYPE_EDIT);
    EXPECT_TRUE(back.GetNote(2, 0, 0, note));
    EXPECT_EQ(note.GetText(), String("am Edit"));
    String formula;
    back.GetFormula(3, 3, 1, formula);
    EXPECT_EQ(formula, String("=1\x01"));
    EXPECT_EQ(back.GetNumberFormat(5, 5, 1), 10u);
    EXPECT_TRUE(back.GetRowFlags(7, 0) & CR_HIDDEN);
    EXPECT_EQ(back.GetRowFlags(20, 0), CR_MANUALBREAK);
    EXPECT_EQ(back.GetColWidth(3, 1), 3000);
    EXPECT_NE(back.GetOutlineTable(0), nullptr);
    EXPECT_TRUE(back.IsTabProtected(1));
    EXPECT_TRUE(back.IsDocProtected());
    EXPECT_TRUE(back.GetDocPassword().IsEmpty());
    EXPECT_EQ(back.GetTableNameCounter(), 7);
    auto* f = static_cast<TxFormulaCell*>(back.GetCell(3, 3, 1));
    ASSERT_NE(f, nullptr);
    // A loaded formula must be marked dirty.
    EXPECT_TRUE(f->GetDirty());
    // Stored again, the same bytes.
    const Saved again = SaveDoc(back);
    size_t diff = 0;
    while (diff < again.content.size() && diff < saved.content.size() && again.content[diff] == saved.content[diff])
        ++diff;
    EXPECT_EQ(again.content, saved.content)
        << "first difference at " << diff << " of " << saved.content.size() << ": " << [&] {
               std::string d;
               for (size_t i = diff - 20; i < diff + 20 && i < saved.content.size(); ++i)
                   d += std::to_string(saved.content[i]) + "/" + std::to_string(again.content[i]) + " ";
               return d;
           }();
}

TEST_F(TxDocumentStreamTest, WrongIdLoadsNothing) {
    Fill();
    Saved saved = SaveDoc(doc);
    // Changes only the lowest byte of the id, from 42 to 43. The pool stream stays intact, so the
    // failure has to come from the content.
    saved.content[0] = 43;
    TxDocument back;
    back.MakeTable(0);
    uint32_t error = 0;
    EXPECT_FALSE(LoadDoc(back, saved, &error));
    EXPECT_EQ(error, ERRCODE_IO_WRONGFORMAT);
    // The table made before loading must be gone too: a failed load does not bring back the
    // earlier state.
    EXPECT_EQ(back.GetTableCount(), 0);
}

// Cut anywhere, the load fails and leaves a document without tables that
// takes new ones.
TEST_F(TxDocumentStreamTest, TruncatedContentFailsCleanly) {
    Fill();
    const Saved saved = SaveDoc(doc);
    const size_t n = saved.content.size();
    // Lengths 0 and 3 end before the four-byte id is complete, 4 ends right after it, and the
    // others fall inside the data, down to one missing byte.
    for (size_t cut : {size_t(0), size_t(3), size_t(4), size_t(10), n / 4, n / 2, n - 40, n - 1}) {
        Saved part = saved;
        part.content.resize(cut);
        TxDocument back;
        uint32_t error = 0;
        EXPECT_FALSE(LoadDoc(back, part, &error)) << "cut at " << cut;
        EXPECT_NE(error, ERRCODE_NONE) << "cut at " << cut;
        EXPECT_EQ(back.GetTableCount(), 0) << "cut at " << cut;
        // A new table and value show that the document can be used again after the failed load.
        back.MakeTable(0);
        back.SetValue(0, 0, 0, 2.0);
        EXPECT_EQ(back.GetValue(0, 0, 0), 2.0) << "cut at " << cut;
    }
}

TEST_F(TxDocumentStreamTest, ProgressRunsOverCellsAndPositions) {
    Fill();
    Recorder rec;
    MemoryStream pool, content;
    ASSERT_TRUE(doc.SavePool(pool));
    ASSERT_TRUE(doc.Save(content, &rec));
    ASSERT_EQ(rec.ranges.size(), 1u);
    // The range is one more than the number of cells, so the last state, equal to that number,
    // stays below it.
    EXPECT_EQ(rec.ranges[0], doc.GetCellCount() + 1);
    EXPECT_EQ(rec.states.back(), doc.GetCellCount());
    EXPECT_EQ(rec.stops, 1);
    // No progress object may stay registered after saving, since rec is a local of this test.
    EXPECT_EQ(TxGetStreamProgress(), nullptr);

    Recorder load;
    TxDocument back;
    // After writing, the streams have to be set back to the start before they can be read.
    pool.Seek(0);
    ASSERT_TRUE(back.LoadPool(pool));
    content.Seek(0);
    ASSERT_TRUE(back.Load(content, &load));
    ASSERT_EQ(load.ranges.size(), 1u);
    // When loading, the range counts bytes instead of cells: the length of the content without the
    // four bytes of the id.
    EXPECT_EQ(load.ranges[0], content.GetEndOfData() - 4);
    EXPECT_EQ(load.stops, 1);
}

}  // namespace

// What the document model can hold saves and loads back: random documents
// built through the public API come back equal from their two streams, and
// the cases that once made a file that did not load (two tables of one name,
// flag bits the stream does not keep, hidden tables, more distinct patterns
// than the pool's index space) each by itself.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxCellPattern.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocument.h"
#include "core/TxNamedRange.h"
#include "core/TxTable.h"
#include "rtools/ObStream.h"

namespace {

// Saves both streams and loads them into back; an empty answer, else the
// step that failed.
std::string SaveAndLoadStep(TxDocument& doc, TxDocument& back) {
    // The pool is written and read before the content in both directions, and the first step that
    // fails ends the run, so later steps never work on a half-saved or half-loaded document.
    MemoryStream pool, content;
    if (!doc.SavePool(pool)) return "save pool";
    if (!doc.Save(content)) return "save content";
    // Loading starts from fresh streams over exactly the bytes written, GetEndOfData of them, so
    // it does not depend on where saving left the position.
    MemoryStream poolIn(pool.GetData(), pool.GetEndOfData());
    MemoryStream contentIn(content.GetData(), content.GetEndOfData());
    if (!back.LoadPool(poolIn)) return "load pool";
    if (!back.Load(contentIn)) return "load content";
    // Success is the empty text, so an ASSERT_EQ against "" prints the failing step by itself.
    return std::string();
}

bool SaveAndLoad(TxDocument& doc, TxDocument& back) { return SaveAndLoadStep(doc, back).empty(); }

// What a user sees of a document, cell by cell in the used block, as text.
std::string Describe(const TxDocument& doc) {
    // The block is columns 0 to 7 and rows 0 to 23, the same range RandomEdit picks its cells
    // from; widen both together, or edits go uncompared.
    std::string out;
    for (uint16_t t = 0; t < doc.GetTableCount(); ++t) {
        const TxTable* table = doc.GetTable(t);
        if (!table) {
            // An index without a table gets a mark of its own, so a gap that closes or moves in
            // the loaded document shows as a difference.
            out += "[-]";
            continue;
        }
        out += "[" + std::string(table->GetName().GetStr()) + (doc.IsTableVisible(t) ? "" : " hidden") + "]";
        for (uint16_t r = 0; r < 24; ++r) {
            // Flags are written only when they are not 0: the value 5 on row 3 adds " r3f5".
            if (uint8_t f = doc.GetRowFlags(r, t)) out += " r" + std::to_string(r) + "f" + std::to_string(f);
            for (uint16_t c = 0; c < 8; ++c) {
                // Column flags belong to the whole table, so they are read once, during the pass
                // over row 0.
                if (r == 0)
                    if (uint8_t f = doc.GetColFlags(c, t)) out += " c" + std::to_string(c) + "f" + std::to_string(f);
                String text, formula;
                doc.GetString(c, r, t, text);
                doc.GetFormula(c, r, t, formula);
                TxNote note;
                const bool hasNote = doc.GetNote(c, r, t, note);
                const uint32_t format = doc.GetNumberFormat(c, r, t);
                // A cell that exists but shows nothing counts the same as no cell, and number
                // format 0 counts as no format.
                if (text.IsEmpty() && formula.IsEmpty() && !hasNote && format == 0) continue;
                // The text "Apfel" in column 1, row 2, with no formula and format 0, gives "
                // 1,2=Apfel||0"; a note follows after one more bar.
                out += " " + std::to_string(c) + "," + std::to_string(r) + "=" + text.GetStr() + "|" +
                       formula.GetStr() + "|" + std::to_string(format);
                if (hasNote) out += "|" + std::string(note.GetText().GetStr());
            }
        }
    }
    // Names and database ranges are written in list order, so a load that reorders a list fails
    // the comparison too.
    if (const TxNamedRangeList* names = doc.GetRangeName())
        for (uint16_t i = 0; i < names->GetCount(); ++i) {
            String s;
            names->GetRange(i)->GetSymbol(s);
            out += " name " + std::string(names->GetRange(i)->GetName().GetStr()) + "=" + s.GetStr();
        }
    if (const TxDatabaseRangeList* dbs = doc.GetDBCollection())
        for (uint16_t i = 0; i < dbs->GetCount(); ++i) {
            uint16_t tab, c1, r1, c2, r2;
            dbs->GetRange(i)->GetArea(tab, c1, r1, c2, r2);
            String name;
            dbs->GetRange(i)->GetName(name);
            out += " db " + std::string(name.GetStr()) + "=" + std::to_string(tab) + ":" + std::to_string(c1) + "," +
                   std::to_string(r1) + "-" + std::to_string(c2) + "," + std::to_string(r2);
        }
    return out;
}

// One random edit through the public API.
void RandomEdit(TxDocument& doc, std::mt19937& rng) {
    // Gives 0 to n-1. The draws come from the caller's generator, so the seed printed by a failing
    // test leads back to its edits.
    auto pick = [&](uint32_t n) { return uint16_t(rng() % n); };
    // Drawn for every edit, used or not. Tables 0 to 3 are picked whether they exist or not, so
    // edits on missing tables are part of the test.
    const uint16_t tab = pick(4), col = pick(8), row = pick(24);
    // (No formula names a table: one typed before its table exists keeps its
    // error until it is compiled again, which a load does.)
    static const char* const texts[] = {"Apfel", "12,5",    "=A1+1",      "=SUMME(A1:B4)",
                                        "'007",  "=$A$1*2", "31.01.2024", "=WENN(A2>1;\"ja\";\"nein\")",
                                        "=1<2",  "-3E5"};
    // The values 0 to 12 have their own case and 13 falls to the default. Results of the edits are
    // mostly ignored: a refused one just leaves a document that must still round trip.
    switch (pick(14)) {
    case 0:
        doc.MakeTable(tab);
        break;
    case 1:
        // Two names for up to four tables make clashes frequent.
        doc.RenameTable(tab, String(pick(2) ? "Tabelle2" : "Daten"));
        break;
    case 2:
        doc.InsertTable(pick(3), String(pick(2) ? "Neu" : "Tabelle3"));
        break;
    case 3:
        doc.DeleteTable(tab);
        break;
    case 4:
        // Eighths from -125 to 125, which a double holds exactly: a draw of 1001 gives 0.125. The
        // cast to a signed type comes before the subtraction because an unsigned 0 - 1000 would
        // wrap to a huge number.
        doc.SetValue(col, row, tab, double(int32_t(rng() % 2001) - 1000) / 8);
        break;
    case 5:
        // The 10 is the number of entries in texts; change both together, or an entry is never
        // picked or the index runs past the array.
        doc.SetString(col, row, tab, String(texts[pick(10)]));
        break;
    case 6:
        doc.SetNote(col, row, tab, TxNote(String("Notiz")));
        break;
    case 7: {
        if (!doc.GetTable(tab)) break;
        TxCellPattern pattern(doc.GetPool());
        pattern.GetItemSet().Put(TxNumberFormatItem(pick(40)));
        // Covers one to four rows. From row 23 it can reach row 26, below what Describe reads.
        doc.ApplyPatternArea(col, row, col, uint16_t(row + pick(4)), tab, pattern);
        break;
    }
    case 8:
        // All eight bits are random, including those the stream does not keep, so the setter has
        // to drop them for the two descriptions to agree.
        doc.SetRowFlags(row, tab, uint8_t(rng()));
        break;
    case 9:
        doc.SetColFlags(col, tab, uint8_t(rng()));
        break;
    case 10:
        doc.SetTableVisible(tab, pick(2) != 0);
        break;
    case 11:
        doc.PutCell(col, row, tab, ObNew<TxStringCell>(String("neu")), true);
        break;
    case 12:
        if (doc.GetTable(tab) && doc.GetRangeName()) {
            // A name the list has already stays with the caller.
            auto range = std::make_unique<TxNamedRange>(doc.GetFormulaContext(), String(pick(2) ? "Betrag" : "Summe"),
                                                        String("$Tabelle1.$A$1:$B$3"), 0, 0, 0, TXNAME_AREA);
            if (doc.GetRangeName()->Insert(range.get())) range.release();
        }
        break;
    default:
        if (doc.GetDBCollection()) {
            auto range = std::make_unique<TxDatabaseRange>(String(pick(2) ? "Liste" : "Daten"), tab, 0, row, col,
                                                           uint16_t(row + 3));
            // A successful Insert takes the range over, so the unique_ptr must let go of it; after
            // a refusal the unique_ptr deletes it.
            if (doc.GetDBCollection()->Insert(range.get())) range.release();
        }
        break;
    }
}

TEST(TxDocumentRoundTrip, RandomDocumentsSaveAndLoadBackEqual) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        TxDocument doc;
        doc.MakeTable(0);
        for (int i = 0; i < 60; ++i) RandomEdit(doc, rng);
        // Both documents are calculated before they are described, so neither side is compared
        // with formulas still waiting for a result.
        doc.CalcAll();
        TxDocument back;
        // A failed save or load ends the test at this seed, while a differing description lets the
        // remaining seeds run.
        ASSERT_EQ(SaveAndLoadStep(doc, back), "") << "seed " << seed;
        back.CalcAll();
        EXPECT_EQ(Describe(back), Describe(doc)) << "seed " << seed;
    }
}

TEST(TxDocumentRoundTrip, TableNamesStayUnique) {
    TxDocument doc;
    doc.MakeTable(0);
    ASSERT_TRUE(doc.RenameTable(0, String("Tabelle2")));
    doc.MakeTable(1);  // would be "Tabelle2" too
    EXPECT_NE(doc.GetTable(1)->GetName(), doc.GetTable(0)->GetName());
    // Tables 2 and 3 are not made beforehand: putting a cell into them creates them, and names
    // given on that path must differ as well.
    doc.PutCell(0, 0, 2, ObNew<TxStringCell>(String("a")), true);
    doc.PutCell(0, 0, 3, ObNew<TxStringCell>(String("b")), true);
    EXPECT_NE(doc.GetTable(2)->GetName(), doc.GetTable(3)->GetName());
    TxDocument back;
    ASSERT_TRUE(SaveAndLoad(doc, back));
    EXPECT_EQ(Describe(back), Describe(doc));
}

TEST(TxDocumentRoundTrip, FlagsAndHiddenTablesComeBack) {
    TxDocument doc;
    doc.MakeTable(0);
    doc.MakeTable(1);
    doc.SetRowFlags(3, 0, 0xFF);  // bits above 0x3F have no place in the file
    // 0x41 is 0x40 plus 0x01; the upper bit is dropped and CR_HIDDEN remains.
    doc.SetColFlags(2, 0, 0x41);
    // Checked before saving: the surplus bits go when the flags are set, so the document in memory
    // already equals what a load returns.
    EXPECT_EQ(doc.GetRowFlags(3, 0), CR_ALL_FLAGS);
    EXPECT_EQ(doc.GetColFlags(2, 0), CR_HIDDEN);
    doc.SetTableVisible(1, false);
    TxDocument back;
    ASSERT_TRUE(SaveAndLoad(doc, back));
    EXPECT_EQ(back.GetRowFlags(3, 0), CR_ALL_FLAGS);
    EXPECT_EQ(back.GetColFlags(2, 0), CR_HIDDEN);
    EXPECT_TRUE(back.IsTableVisible(0));
    EXPECT_FALSE(back.IsTableVisible(1));
}

TEST(TxDocumentRoundTrip, FilesWithoutTheHiddenFlagLoadVisible) {
    TxDocument doc;
    doc.MakeTable(0);
    doc.SetValue(0, 0, 0, 1.0);
    MemoryStream pool, content;
    ASSERT_TRUE(doc.SavePool(pool));
    ASSERT_TRUE(doc.Save(content));
    std::vector<uint8_t> bytes(content.GetData(), content.GetData() + content.GetEndOfData());
    TxDocument back;
    MemoryStream poolIn(pool.GetData(), pool.GetEndOfData());
    MemoryStream contentIn(bytes.data(), uint32_t(bytes.size()));
    // The && keeps the order: the content is read only once the pool has loaded.
    ASSERT_TRUE(back.LoadPool(poolIn) && back.Load(contentIn));
    EXPECT_TRUE(back.IsTableVisible(0));
}

TEST(TxDocumentRoundTrip, PatternsPastThePoolsIndexSpace) {
    // 65,534 distinct patterns fill the pool's index space; the ones after
    // them must not make a file that does not load.
    TxDocument doc;
    doc.MakeTable(0);
    const uint32_t distinct = 65534 + 3;
    for (uint32_t i = 0; i < distinct; ++i) {
        TxCellPattern pattern(doc.GetPool());
        // Starting at 1000 keeps each format distinct and away from 0. The largest is 66536, more
        // than 16 bits hold.
        pattern.GetItemSet().Put(TxNumberFormatItem(1000 + i));
        // Fills columns of 8192 rows: i = 65533 lands in column 7, row 8189, the last pattern that
        // fits, and i = 65536 in column 8, row 0.
        const uint16_t col = uint16_t(i / 8192), row = uint16_t(i % 8192);
        doc.ApplyPatternArea(col, row, col, row, 0, pattern);
    }
    EXPECT_EQ(doc.GetNumberFormat(0, 0, 0), 1000u);
    EXPECT_EQ(doc.GetNumberFormat(7, 8189, 0), 1000u + 65533);
    TxDocument back;
    ASSERT_EQ(SaveAndLoadStep(doc, back), "");
    EXPECT_EQ(back.GetNumberFormat(0, 0, 0), 1000u);
    EXPECT_EQ(back.GetNumberFormat(7, 8189, 0), 1000u + 65533);
    // Which format the three surplus cells get is left open; they only have to read the same
    // before and after the round trip.
    for (uint32_t i = 65534; i < distinct; ++i) {
        const uint16_t col = uint16_t(i / 8192), row = uint16_t(i % 8192);
        EXPECT_EQ(back.GetNumberFormat(col, row, 0), doc.GetNumberFormat(col, row, 0)) << i;
    }
}

}  // namespace

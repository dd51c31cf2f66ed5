// The stored form of a column and of each kind of cell.
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TxTestDocument.h"
#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxCellPattern.h"
#include "core/TxColumn.h"
#include "core/TxFormulaCell.h"
#include "rtools/ObStream.h"
#include "textengine/EditTextObject.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the stream's first GetEndOfData() bytes, so a later write to the stream can't change the
// result. A null data pointer yields an empty vector instead of a range built on null.
Bytes Data(MemoryStream& stream) {
    const uint32_t n = stream.GetEndOfData();
    const uint8_t* p = stream.GetData();
    return p ? Bytes(p, p + n) : Bytes();
}

// Joins the pieces in argument order. A nested brace list counts as one piece, so literal bytes
// and built pieces mix: Cat({Word(1), {0x02}}) gives 01 00 02.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& b : parts) out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Builds a stored string: a 16-bit length, low byte first, then the characters without a
// terminator. "x" becomes 01 00 78. The length has only two bytes, so the text must stay below
// 65536 characters.
Bytes Str(const char* text) {
    const size_t n = std::strlen(text);
    Bytes out(n + 2);
    out[0] = uint8_t(n);
    out[1] = uint8_t(n >> 8);
    for (size_t i = 0; i < n; ++i) out[i + 2] = uint8_t(text[i]);
    return out;
}

// Low byte first whatever the host's byte order: 8193 is 0x2001 and gives 01 20.
Bytes Word(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

// The attribute-run record of a column with default attributes.
const Bytes kDefaultRuns = {0x01, 0x00, 0xFF, 0x1F, 0xFE, 0xFF};

// Token code of "=1": the number constant 1.0, then the end token.
const Bytes kCodeOne = {0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x02, 0x00};

// Holds the same three texts as kNoteBytes, in the same order. The two must be changed together,
// or each expected record with a note stops matching.
TxNote Note() { return TxNote(String("Hinweis"), String("21.12.2026"), String("Anna")); }
const Bytes kNoteBytes = Cat({Str("Hinweis"), Str("21.12.2026"), Str("Anna")});

// Both columns sit at column 0, table 0 of one document, so a record stored from col can be loaded
// into its twin and compared entry by entry.
class TxColumnStreamTest : public ::testing::Test {
protected:
    TxColumnStreamTest() {
        col.Init(0, 0, &doc);
        loaded.Init(0, 0, &doc);
    }

    // Builds the formula straight from token code, without a formula text to compile. The row is
    // handed to the cell itself, so callers pass the row at which they then put it.
    TxFormulaCell* FormulaFromCode(uint16_t row, const Bytes& code, uint8_t mode = MM_NONE) {
        return ObNew<TxFormulaCell>(&doc, uint16_t(0), row, uint16_t(0), code.data(), uint16_t(code.size()), mode);
    }
    // A formula that did not compile: it keeps its text and has no code.
    TxFormulaCell* FormulaFromText(uint16_t row, const char* text) {
        return ObNew<TxFormulaCell>(&doc, uint16_t(0), row, uint16_t(0), String(text), uint8_t(MM_NONE),
                                    TxUncompiled{});
    }

    // Stores col and loads the bytes into loaded.
    Bytes RoundTrip() {
        // Besides the success of both calls, this checks that the reader stops exactly at the end
        // of the record. A reader that took too much or too little would misplace whatever follows
        // a column in a longer stream. The checks are EXPECT and not ASSERT because a fatal
        // assertion can't be used in a function that returns a value.
        MemoryStream out;
        EXPECT_TRUE(col.Store(out));
        Bytes bytes = Data(out);
        MemoryStream in(bytes.data(), uint32_t(bytes.size()));
        EXPECT_TRUE(loaded.Load(in));
        EXPECT_EQ(in.GetError(), ERRCODE_NONE);
        EXPECT_EQ(in.Tell(), bytes.size());
        return bytes;
    }

    // The document is declared first, so it is destroyed last. The columns refer to it and to
    // patterns in its pool, and must be gone before it.
    TxTestDocument doc;
    TxColumn col;
    TxColumn loaded;
};

TEST_F(TxColumnStreamTest, EmptyColumnIsCountZeroAndTheRuns) {
    MemoryStream out;
    ASSERT_TRUE(col.Store(out));
    // With no cells the record is just the two-byte count and the attribute runs, eight bytes in
    // all.
    EXPECT_EQ(Data(out), Cat({{0x00, 0x00}, kDefaultRuns}));
}

// One cell of each kind in a column of its own: the cell part of the record.
TEST_F(TxColumnStreamTest, GoldenBytesOfEachKind) {
    struct Row {
        const char* name;
        // A maker and not a finished cell: each cell is created only in its own turn and goes
        // straight into a TxCellPtr. The type is std::function because some of the lambdas
        // capture.
        std::function<TxCell*()> make;
        Bytes cellBytes;  // row, kind byte, body
    };
    // A note shows twice in the record: it sets bit 0x80 of the kind byte, so a value's 0x01
    // becomes 0x81, and its three strings follow the cell's body.
    auto withNote = [](TxCell* cell) {
        cell->SetNote(Note());
        return cell;
    };
    // The line break is not stored as a character: 'a' and 'b' stand in the body as separate
    // entries.
    auto edit = [] { return ObNew<TxEditCell>(String("a\nb")); };
    const Bytes editBody = {0x01, 0x00, 0x02, 0x00, 0x01, 0x00, 'a', 0x00, 0x00, 0x01, 0x00, 'b', 0x00, 0x00};
    // Each record is the row, the kind byte and the body. A formula's body is a mode byte, a
    // 16-bit code length and the code, so 0x0D 0x00 announces the 13 bytes of kCodeOne. Without
    // code the length is 0, and bit 0x80 of the mode byte says that the formula's text follows
    // instead.
    const Row rows[] = {
        {"value 1.0 at row 3",
         [] { return ObNew<TxValueCell>(1.0); },
         {0x03, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"value with note", [&] { return withNote(ObNew<TxValueCell>(1.0)); },
         Cat({{0x03, 0x00, 0x81, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, kNoteBytes})},
        {"string",
         [] { return ObNew<TxStringCell>(String("Abc\xE4")); },
         {0x03, 0x00, 0x02, 0x04, 0x00, 'A', 'b', 'c', 0xE4}},
        {"string with note", [&] { return withNote(ObNew<TxStringCell>(String("x"))); },
         Cat({{0x03, 0x00, 0x82}, Str("x"), kNoteBytes})},
        {"note only", [] { return ObNew<TxNoteCell>(Note()); }, Cat({{0x03, 0x00, 0x84}, kNoteBytes})},
        {"edit text", edit, Cat({{0x03, 0x00, 0x05}, editBody})},
        {"edit text keeps its note", [&] { return withNote(edit()); }, Cat({{0x03, 0x00, 0x85}, editBody, kNoteBytes})},
        {"formula as token code", [&] { return FormulaFromCode(3, kCodeOne); },
         Cat({{0x03, 0x00, 0x03, 0x00, 0x0D, 0x00}, kCodeOne})},
        {"matrix origin with note", [&] { return withNote(FormulaFromCode(3, kCodeOne, MM_ORIGIN)); },
         Cat({{0x03, 0x00, 0x83, 0x01, 0x0D, 0x00}, kCodeOne, kNoteBytes})},
        {"formula that did not compile keeps its text", [&] { return FormulaFromText(3, "=SUMME(A1;"); },
         Cat({{0x03, 0x00, 0x03, 0x80, 0x00, 0x00}, Str("=SUMME(A1;")})},
    };
    for (const Row& r : rows) {
        // Emptying the column keeps the stored count at 1 for each case, as the leading 01 00
        // below expects.
        col.FreeAll();
        ASSERT_TRUE(col.PutCell(3, TxCellPtr(r.make()))) << r.name;
        MemoryStream out;
        // StoreCells writes the count and the cells but not the attribute runs, so kDefaultRuns is
        // absent from the expected bytes.
        ASSERT_TRUE(col.StoreCells(out)) << r.name;
        EXPECT_EQ(Data(out), Cat({{0x01, 0x00}, r.cellBytes})) << r.name;
    }
}

TEST_F(TxColumnStreamTest, LongColumnOfValuesAndTextsKeepsItsRecordOrder) {
    // Value cells are written in blocks of records: texts between them and
    // columns longer than a block must come out in row order all the same.
    Bytes want = Word(1000);
    // Fills the column and builds the expected bytes side by side, so both follow from the same
    // row number.
    for (uint16_t row = 0; row < 1000; ++row) {
        const Bytes head = Word(row);
        want.insert(want.end(), head.begin(), head.end());
        // Rows 3, 10, 17 and so on hold texts, which leaves groups of six values between them.
        if (row % 7 == 3) {
            ASSERT_TRUE(col.PutCell(row, TxCellPtr(ObNew<TxStringCell>(String("x")))));
            want.push_back(0x02);
            const Bytes text = Str("x");
            want.insert(want.end(), text.begin(), text.end());
            continue;
        }
        // Multiples of one half are exact in binary, so the expected bits can be compared without
        // tolerance. Row 0 gives -3, row 6 gives 0 and row 7 gives 0.5.
        const double value = row * 0.5 - 3;
        ASSERT_TRUE(col.PutCell(row, TxCellPtr(ObNew<TxValueCell>(value))));
        want.push_back(0x01);
        uint64_t bits;
        // Takes the bit pattern of the double. Shifting it out from the low end then gives the
        // stored byte order on any host.
        std::memcpy(&bits, &value, sizeof bits);
        for (int b = 0; b < 8; ++b, bits >>= 8) want.push_back(uint8_t(bits));
    }
    MemoryStream out;
    ASSERT_TRUE(col.StoreCells(out));
    // Compared as one condition, so a mismatch is reported without listing some 10,000 bytes.
    EXPECT_TRUE(Data(out) == want);
    RoundTrip();
    ASSERT_EQ(loaded.GetCount(), 1000);
    EXPECT_EQ(loaded.GetCellType(999), CELLTYPE_VALUE);
    // Records across the reader's buffer come back whole: what was read
    // stores the same bytes again.
    MemoryStream again;
    ASSERT_TRUE(loaded.StoreCells(again));
    EXPECT_TRUE(Data(again) == want);
}

TEST_F(TxColumnStreamTest, EveryKindRoundTripsWithItsNote) {
    col.SetValue(0, 2.5);
    col.PutCell(1, TxCellPtr(ObNew<TxStringCell>(String("Text"))));
    col.PutCell(2, TxCellPtr(FormulaFromCode(2, kCodeOne, MM_FORMULA)));
    col.PutCell(3, TxCellPtr(ObNew<TxNoteCell>(Note())));
    col.PutCell(4, TxCellPtr(ObNew<TxEditCell>(String("eins\nzwei"))));
    col.PutCell(5, TxCellPtr(FormulaFromText(5, "=1+")));
    // Negative zero in the last row covers the highest row number and a value whose sign is easily
    // lost.
    col.PutCell(8191, TxCellPtr(ObNew<TxValueCell>(-0.0)));
    // Row 3 already has its note as a note cell, and row 8191 stays without one, so the comparison
    // below meets both cases.
    for (uint16_t row : {0, 1, 2, 4, 5}) col.GetCell(row)->SetNote(Note());
    RoundTrip();

    // Fatal on a mismatch, because the loop uses col's count to index the entries of loaded.
    ASSERT_EQ(loaded.GetCount(), col.GetCount());
    for (uint16_t i = 0; i < col.GetCount(); ++i) {
        const std::string name = "row " + std::to_string(col.GetEntryRow(i));
        EXPECT_EQ(loaded.GetEntryRow(i), col.GetEntryRow(i)) << name;
        const TxCell* a = col.GetEntryCell(i);
        const TxCell* b = loaded.GetEntryCell(i);
        ASSERT_EQ(b->GetCellType(), a->GetCellType()) << name;
        // Presence is settled before the contents: the notes are dereferenced below, and this
        // stops the test if just one side has one.
        ASSERT_EQ(b->GetNote() != nullptr, a->GetNote() != nullptr) << name;
        if (a->GetNote()) {
            EXPECT_EQ(*b->GetNote(), *a->GetNote()) << name;
        }
    }
    EXPECT_EQ(loaded.GetValue(0), 2.5);
    // -0.0 compares equal to 0.0, so an EXPECT_EQ would not notice a lost sign.
    EXPECT_TRUE(std::signbit(static_cast<TxValueCell*>(loaded.GetCell(8191))->GetValue()));
    EXPECT_EQ(static_cast<TxStringCell*>(loaded.GetCell(1))->GetString(), String("Text"));
    // Each column owns a text object of its own, so the objects are compared by content and not by
    // pointer.
    EXPECT_EQ(*static_cast<TxEditCell*>(loaded.GetCell(4))->GetData(),
              *static_cast<TxEditCell*>(col.GetCell(4))->GetData());

    // The formula comes back as token code only, at its place.
    auto* f = static_cast<TxFormulaCell*>(loaded.GetCell(2));
    EXPECT_EQ(Bytes(f->GetCode(), f->GetCode() + f->GetCodeLen()), kCodeOne);
    EXPECT_EQ(f->GetMatrixMode(), MM_FORMULA);
    // Neither the RPN nor a format key is part of the record, so a loaded formula starts with both
    // at zero.
    EXPECT_EQ(f->GetRPNLen(), 0);
    EXPECT_EQ(f->GetFormatKey(), 0u);
    EXPECT_EQ(f->GetRow(), 2);
    EXPECT_EQ(f->GetDocument(), &doc);
    // The one that did not compile comes back with its text.
    auto* t = static_cast<TxFormulaCell*>(loaded.GetCell(5));
    EXPECT_EQ(t->GetCodeLen(), 0);
    EXPECT_EQ(t->GetText(), String("=1+"));
    String text;
    // The text must also be reachable through the column, not just from the cell.
    loaded.GetFormula(5, text);
    EXPECT_EQ(text, String("=1+"));
}

// A record as files without stored formula texts have it: length 0 and no
// text bit.
TEST_F(TxColumnStreamTest, FormulaOfLengthZeroWithoutTextLoads) {
    // One cell at row 7 of kind 3, with mode byte 0 and length 0. With bit 0x80 clear no string
    // follows, so the attribute runs come directly after the length. The result is a real formula
    // cell with neither code nor text.
    const Bytes bytes = Cat({{0x01, 0x00, 0x07, 0x00, 0x03, 0x00, 0x00, 0x00}, kDefaultRuns});
    MemoryStream in(bytes.data(), uint32_t(bytes.size()));
    ASSERT_TRUE(loaded.Load(in));
    auto* f = static_cast<TxFormulaCell*>(loaded.GetCell(7));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetCodeLen(), 0);
    EXPECT_TRUE(f->GetText().IsEmpty());
}

TEST_F(TxColumnStreamTest, AttributesRoundTripThroughAFreshPool) {
    col.SetValue(10, 1.0);
    col.ApplyPatternItem(10, TxNumberFormatItem(10));
    {
        // The pattern's scope ends before anything is stored, so the record depends on what the
        // column and the pool hold themselves.
        TxCellPattern p(&doc.pool);
        p.GetItemSet().Put(TxProtectionItem(false, true, false, false));
        col.ApplyPatternArea(100, 8191, p);
    }
    MemoryStream stream;
    // The pool goes first, and loading keeps the same order: the column's runs name pool patterns,
    // which must be there before the runs are read.
    ASSERT_TRUE(doc.pool.Store(stream));
    ASSERT_TRUE(col.Store(stream));

    TxTestDocument fresh;
    TxColumn back;
    back.Init(0, 0, &fresh);
    stream.Seek(0);
    ASSERT_TRUE(fresh.pool.Load(stream));
    ASSERT_TRUE(back.Load(stream));
    EXPECT_EQ(stream.GetError(), ERRCODE_NONE);
    EXPECT_EQ(back.GetValue(10), 1.0);
    EXPECT_EQ(back.GetNumberFormatKey(10), 10u);
    // Row 11 shows that the format run still ends at row 10. Row 5000, read below, lies inside the
    // area from 100 to 8191.
    EXPECT_EQ(back.GetNumberFormatKey(11), 0u);
    EXPECT_EQ(back.GetAttrRuns()->GetRunCount(), col.GetAttrRuns()->GetRunCount());
    const auto& prot = static_cast<const TxProtectionItem&>(*back.GetPatternItem(5000, ATTR_PROTECTION));
    EXPECT_FALSE(prot.GetProtect());
    EXPECT_TRUE(prot.GetHideFormula());
}

// A pool record whose count for a pattern is below the runs that name it
// (a damaged count): the runs past the count are refused, and giving back
// what loaded never frees the pattern while a run still holds it.
TEST_F(TxColumnStreamTest, RunsPastThePatternsStoredCountFail) {
    {
        TxCellPattern p(&doc.pool);
        p.GetItemSet().Put(TxProtectionItem(false, true, false, false));
        col.ApplyPatternArea(100, 8191, p);
    }
    MemoryStream stream;
    ASSERT_TRUE(doc.pool.Store(stream));  // the pattern counted once
    ASSERT_TRUE(col.Store(stream));
    ASSERT_TRUE(col.Store(stream));  // a second column naming it
    ASSERT_TRUE(col.Store(stream));
    TxTestDocument fresh;
    stream.Seek(0);
    ASSERT_TRUE(fresh.pool.Load(stream));
    {
        // The columns live in an inner block, so they give back their patterns while the fresh
        // pool still exists. The first load uses up the single stored count, which leaves none for
        // the second.
        TxColumn first, second, third;
        first.Init(0, 0, &fresh);
        second.Init(1, 0, &fresh);
        third.Init(2, 0, &fresh);
        EXPECT_TRUE(first.Load(stream));
        EXPECT_FALSE(second.Load(stream));
        EXPECT_TRUE(second.IsAttrDefault());
        EXPECT_FALSE(third.Load(stream));
        const auto& prot = static_cast<const TxProtectionItem&>(*first.GetPatternItem(5000, ATTR_PROTECTION));
        EXPECT_TRUE(prot.GetHideFormula()) << "the run that was counted still has its pattern";
    }
}

// Damaged records: every one fails with the stream's error and leaves an
// empty column with default attributes.
TEST_F(TxColumnStreamTest, DamagedRecordsFailCleanly) {
    // Kind byte and body of the value 1.0 without a row, so that a case can put any row in front
    // of it.
    const Bytes value = {0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    struct Row {
        const char* name;
        Bytes bytes;
    };
    // Where kDefaultRuns follows the damage, the data does not simply end there, so the damage
    // itself must be noticed. The limits are met closely: 8193 is one more than the number of
    // rows, and row 5 given twice is refused just like a falling row.
    const Row rows[] = {
        {"nothing", {}},
        {"count too large", Cat({Word(8193)})},
        {"row past 8191", Cat({Word(1), Word(8192), value, kDefaultRuns})},
        {"rows not ascending", Cat({Word(2), Word(5), value, Word(5), value, kDefaultRuns})},
        {"rows descending", Cat({Word(2), Word(6), value, Word(5), value, kDefaultRuns})},
        {"kind 0", Cat({Word(1), Word(0), {0x00}, kDefaultRuns})},
        {"kind 6", Cat({Word(1), Word(0), {0x06, 0, 0}, kDefaultRuns})},
        {"kind 0x7F with note bit", Cat({Word(1), Word(0), {0xFF}, kDefaultRuns})},
        {"note cell without note bit", Cat({Word(1), Word(0), {0x04}, kNoteBytes, kDefaultRuns})},
        {"note with empty text", Cat({Word(1), Word(0), {0x84}, Str(""), Str("d"), Str("a"), kDefaultRuns})},
        {"matrix mode 4", Cat({Word(1), Word(0), {0x03, 0x04}, Word(13), kCodeOne, kDefaultRuns})},
        {"code too long", Cat({Word(1), Word(0), {0x03, 0x00}, Word(2048), Bytes(2048, 2), kDefaultRuns})},
        {"code of one byte", Cat({Word(1), Word(0), {0x03, 0x00}, Word(1), {0x02}, kDefaultRuns})},
        {"code without end token", Cat({Word(1), Word(0), {0x03, 0x00}, Word(4), {0, 0, 0, 5}, kDefaultRuns})},
        {"text bit with code", Cat({Word(1), Word(0), {0x03, 0x80}, Word(13), kCodeOne, kDefaultRuns})},
        {"string longer than the stream", Cat({Word(1), Word(0), {0x02}, Word(500), Bytes(10, 'x')})},
        {"edit text of unknown version", Cat({Word(1), Word(0), {0x05}, Word(77), Word(0), kDefaultRuns})},
        {"runs missing", Cat({Word(1), Word(0), value})},
        {"runs not ending at 8191", Cat({Word(0), Word(1), Word(100), Word(0xFFFE)})},
    };
    for (const Row& r : rows) {
        // A cell and a format are there beforehand, so the checks for emptiness also prove that a
        // failed load drops the old content.
        loaded.SetValue(4, 4.0);
        loaded.ApplyPatternItem(4, TxNumberFormatItem(10));
        MemoryStream in(r.bytes.data(), uint32_t(r.bytes.size()));
        EXPECT_FALSE(loaded.Load(in)) << r.name;
        EXPECT_NE(in.GetError(), ERRCODE_NONE) << r.name;
        EXPECT_EQ(loaded.GetCount(), 0) << r.name;
        EXPECT_TRUE(loaded.IsAttrDefault()) << r.name;
        // Still usable.
        loaded.SetValue(7, 7.0);
        EXPECT_EQ(loaded.GetValue(7), 7.0) << r.name;
    }
}

// A column cut at every byte fails, never reads past its end, and a damage
// past the record's kinds is told as a wrong format.
TEST_F(TxColumnStreamTest, TruncatedAtEveryByteFails) {
    col.SetValue(0, 1.0);
    col.PutCell(1, TxCellPtr(ObNew<TxStringCell>(String("abc"))));
    col.PutCell(2, TxCellPtr(FormulaFromCode(2, kCodeOne)));
    col.PutCell(3, TxCellPtr(FormulaFromText(3, "=A")));
    col.PutCell(4, TxCellPtr(ObNew<TxNoteCell>(Note())));
    col.PutCell(5, TxCellPtr(ObNew<TxEditCell>(String("x\ny"))));
    col.GetCell(5)->SetNote(Note());
    MemoryStream out;
    ASSERT_TRUE(col.Store(out));
    const Bytes bytes = Data(out);
    // Stops one byte short of the full record, which would load. The same column is reused after
    // each failure, so no cut may leave it unusable for the next.
    for (size_t n = 0; n < bytes.size(); ++n) {
        MemoryStream in(bytes.data(), uint32_t(n));
        EXPECT_FALSE(loaded.Load(in)) << "cut at " << n;
        EXPECT_NE(in.GetError(), ERRCODE_NONE) << "cut at " << n;
        // Cells read completely before the cut must not stay behind either.
        EXPECT_EQ(loaded.GetCount(), 0) << "cut at " << n;
    }
}

TEST_F(TxColumnStreamTest, WrongKindIsAWrongFormat) {
    const Bytes bytes = Cat({Word(1), Word(0), {0x09}, kDefaultRuns});
    MemoryStream in(bytes.data(), uint32_t(bytes.size()));
    EXPECT_FALSE(loaded.Load(in));
    // The damage table accepts any error. Here the exact code matters: an unknown kind must be
    // distinguishable from other stream errors.
    EXPECT_EQ(in.GetError(), ERRCODE_IO_WRONGFORMAT);
}

}  // namespace

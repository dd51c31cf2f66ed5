/*
 * Checks a column as a sparse list of cells in row order, with attribute runs and marks beside it:
 * how cells are placed, found, moved, copied and deleted, how typed text becomes a cell, and which
 * rows count as used. The fixture gives two columns of one document, which share its pattern pool
 * and number formatter. A test changes a column through its public calls, then reads back the
 * occupied rows with Rows and looks at single cells, formats or notes. Many tests run a table of
 * cases through one loop, with a fresh row, an emptied column or a new one for each case. Patterns
 * and columns must be released before the document.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TxTestDocument.h"
#include "core/TxAttrItems.h"
#include "core/TxAttrRuns.h"
#include "core/TxCellPattern.h"
#include "core/TxCollection.h"
#include "core/TxColumn.h"
#include "core/TxFormulaCell.h"
#include "plxcore/PlxItemSet.h"

namespace {

// The rows of a column's entries, in order.
std::vector<uint16_t> Rows(const TxColumn& c) {
    // Reads the entries by index and does not sort them, so a comparison with the result checks
    // their order and the absence of duplicates too.
    std::vector<uint16_t> rows;
    for (uint16_t i = 0; i < c.GetCount(); ++i) rows.push_back(c.GetEntryRow(i));
    return rows;
}

// The two columns have different numbers, so a test can tell whether a formula moved between them
// has taken on its new column.
class TxColumnTest : public ::testing::Test {
protected:
    TxColumnTest() {
        col.Init(1, 0, &doc);
        other.Init(2, 0, &doc);
    }
    // The row's number-format type.
    uint16_t FormatType(const TxColumn& c, uint16_t row) {
        // Goes from the row's format key to the key's type. Different keys can share a type, so
        // tests that need the exact format compare keys instead.
        return doc.formatter.GetFormatType(c.GetNumberFormatKey(row));
    }
    // A pooled pattern whose cells are not protected.
    const TxCellPattern* Unprotected() {
        // The local pattern is just a template. What counts is the reference that Put returns: it
        // is recorded so that the destructor can give it back.
        TxCellPattern p(&doc.pool);
        p.GetItemSet().Put(TxProtectionItem(false, false, false, false));
        pooled.push_back(static_cast<const TxCellPattern*>(&doc.pool.Put(p)));
        return pooled.back();
    }
    ~TxColumnTest() override {
        // One Remove for each Put. The body of the destructor runs before any member is destroyed,
        // so the pool still exists here.
        for (const TxCellPattern* p : pooled) doc.pool.Remove(*p);
    }
    void SetFormat(TxColumn& c, uint16_t row, uint32_t key) { c.ApplyPatternItem(row, TxNumberFormatItem(key)); }
    TxCell* Formula(uint16_t row, const char* text) {
        // The cell is made for col's column number and table 0. Tests that move it elsewhere check
        // that its own position follows.
        return ObNew<TxFormulaCell>(&doc, col.GetCol(), row, uint16_t(0), String(text), 0u, uint8_t(MM_NONE));
    }

    // Declared before the columns and so destroyed after them, as they refer to it.
    TxTestDocument doc;
    std::vector<const TxCellPattern*> pooled;
    TxColumn col;
    TxColumn other;
};

TEST_F(TxColumnTest, PutKeepsRowOrderAndGrowsByFours) {
    // Three entries fit in the first block of four. The fifth, set further down, exceeds it and
    // the limit goes to 8.
    col.SetValue(5, 5);
    col.SetValue(3, 3);
    col.SetValue(9, 9);
    EXPECT_EQ(Rows(col), (std::vector<uint16_t>{3, 5, 9}));
    EXPECT_EQ(col.GetLimit(), 4);
    col.SetValue(1, 1);
    col.SetValue(7, 7);
    EXPECT_EQ(Rows(col), (std::vector<uint16_t>{1, 3, 5, 7, 9}));
    EXPECT_EQ(col.GetLimit(), 8);
    for (uint16_t r : Rows(col)) EXPECT_EQ(col.GetValue(r), r);
}

TEST_F(TxColumnTest, SearchAnswersInsertPosition) {
    col.SetValue(3, 0);
    col.SetValue(5, 0);
    col.SetValue(9, 0);
    // If the row is missing, the index is where it would have to be inserted: row 4 belongs
    // between 3 and 5, at index 1, and rows behind the last entry give the count, 3.
    struct Row {
        uint16_t row;
        bool found;
        uint16_t index;
    } rows[] = {{0, false, 0}, {3, true, 0},   {4, false, 1},    {5, true, 1},
                {9, true, 2},  {10, false, 3}, {8191, false, 3}, {65535, false, 3}};
    for (const Row& r : rows) {
        // Starts at a value that is never expected, so an index left unwritten shows up.
        uint16_t index = 99;
        EXPECT_EQ(col.Search(r.row, index), r.found) << r.row;
        EXPECT_EQ(index, r.index) << r.row;
    }
    // A column without Init must answer as well, with index 0.
    TxColumn empty;
    uint16_t index = 99;
    EXPECT_FALSE(empty.Search(4, index));
    EXPECT_EQ(index, 0);
}

TEST_F(TxColumnTest, NullCellsAreNeverStored) {
    EXPECT_FALSE(col.PutCell(4, nullptr));
    EXPECT_FALSE(col.Append(4, nullptr));
    EXPECT_EQ(col.GetCount(), 0);
    col.SetValue(4, 1.5);
    // The refusal must come before the old cell is released, or the value at row 4 would be lost.
    EXPECT_FALSE(col.PutCell(4, nullptr));
    EXPECT_EQ(col.GetValue(4), 1.5);
}

TEST_F(TxColumnTest, AppendOutOfOrderStillKeepsTheOrder) {
    // Row 5 comes after row 10, so it can't go at the end, and the second cell for row 10 replaces
    // the first. The list stays sorted and without duplicates even if callers append in the wrong
    // order.
    col.Append(10, TxCellPtr(ObNew<TxValueCell>(10)));
    col.Append(5, TxCellPtr(ObNew<TxValueCell>(5)));
    col.Append(10, TxCellPtr(ObNew<TxValueCell>(11)));
    EXPECT_EQ(Rows(col), (std::vector<uint16_t>{5, 10}));
    EXPECT_EQ(col.GetValue(10), 11);
}

TEST_F(TxColumnTest, SetStringClassifiesTheText) {
    // Input follows German notation: the point groups thousands and the comma is the decimal sign,
    // so "1.234,5" is 1234.5. A percentage is stored as its fraction and a time as part of a day,
    // 12.5 / 24 for 12:30. A lone "=" is text, and empty text makes no cell.
    struct Row {
        const char* text;
        uint16_t kind;
        double value;        // value cells
        uint16_t typeAfter;  // the row's format type afterwards
    } rows[] = {
        {"1.234,5", CELLTYPE_VALUE, 1234.5, NUMBERFORMAT_NUMBER},
        {"-12", CELLTYPE_VALUE, -12, NUMBERFORMAT_NUMBER},
        {"1,5E3", CELLTYPE_VALUE, 1500, NUMBERFORMAT_SCIENTIFIC},
        {"12,5%", CELLTYPE_VALUE, 0.125, NUMBERFORMAT_PERCENT},
        {"21.12.2026", CELLTYPE_VALUE, 46377, NUMBERFORMAT_DATE},
        {"12:30", CELLTYPE_VALUE, 0.5208333333333334, NUMBERFORMAT_TIME},
        {"=1", CELLTYPE_FORMULA, 0, NUMBERFORMAT_NUMBER},
        {"=A1+B2", CELLTYPE_FORMULA, 0, NUMBERFORMAT_NUMBER},
        {"=", CELLTYPE_STRING, 0, NUMBERFORMAT_NUMBER},
        {"Umsatz", CELLTYPE_STRING, 0, NUMBERFORMAT_NUMBER},
        {"12 St\xFC"
         "ck",
         CELLTYPE_STRING, 0, NUMBERFORMAT_NUMBER},
        {"", CELLTYPE_NONE, 0, NUMBERFORMAT_NUMBER},
    };
    // Each text gets a row of its own, because a recognised format stays on the row and would
    // influence the next text.
    uint16_t row = 0;
    for (const Row& r : rows) {
        col.SetString(row, String(r.text));
        EXPECT_EQ(col.GetCellType(row), r.kind) << r.text;
        if (r.kind == CELLTYPE_VALUE) {
            // Times and percentages come out of a calculation, so they are compared with a
            // tolerance.
            EXPECT_NEAR(col.GetValue(row), r.value, 1e-9) << r.text;
        }
        if (r.kind == CELLTYPE_STRING) {
            TxCell* cell = col.GetCell(row);
            EXPECT_EQ(static_cast<TxStringCell*>(cell)->GetString(), r.text);
        }
        if (r.kind == CELLTYPE_FORMULA) {
            String formula;
            col.GetFormula(row, formula);
            EXPECT_EQ(formula, r.text);
        }
        // Checked for every kind: texts, formulas and plain numbers must leave the row's type at
        // number.
        EXPECT_EQ(FormatType(col, row), r.typeAfter) << r.text;
        ++row;
    }
}

TEST_F(TxColumnTest, TextFormatKeepsTexts) {
    // Each of these would become a value or a formula in a row with the standard format. In a text
    // row the classification is skipped and the format stays.
    struct Row {
        const char* text;
    } rows[] = {{"=1"}, {"=A1"}, {"12"}, {"21.12.2026"}, {"12,5%"}};
    uint16_t row = 0;
    for (const Row& r : rows) {
        SetFormat(col, row, NF_KEY_TEXT);
        ASSERT_EQ(FormatType(col, row), NUMBERFORMAT_TEXT);
        col.SetString(row, String(r.text));
        EXPECT_EQ(col.GetCellType(row), CELLTYPE_STRING) << r.text;
        EXPECT_EQ(FormatType(col, row), NUMBERFORMAT_TEXT) << r.text;
        ++row;
    }
}

TEST_F(TxColumnTest, RecognisedFormatOnlyReplacesAnUnsuitedOne) {
    // A date typed into a date row keeps the row's own date format.
    SetFormat(col, 0, NF_KEY_DATE_MONTHNAME);
    // The row's type is already date, which suits the recognised value, so its own key stays.
    // Checking the type alone would miss a switch to another date format.
    col.SetString(0, String("21.12.2026"));
    EXPECT_EQ(col.GetNumberFormatKey(0), NF_KEY_DATE_MONTHNAME);
    // Only the row typed into changes.
    col.SetString(2, String("21.12.2026"));
    EXPECT_EQ(FormatType(col, 2), NUMBERFORMAT_DATE);
    EXPECT_EQ(FormatType(col, 1), NUMBERFORMAT_NUMBER);
    EXPECT_EQ(FormatType(col, 3), NUMBERFORMAT_NUMBER);
}

TEST_F(TxColumnTest, SettingTextKeepsTheNote) {
    struct Row {
        const char* name;
        bool note;
        const char* text;
        uint16_t kindAfter;
    } rows[] = {
        {"text over note", true, "abc", CELLTYPE_STRING},    {"number over note", true, "42", CELLTYPE_VALUE},
        {"formula over note", true, "=1", CELLTYPE_FORMULA}, {"empty over note", true, "", CELLTYPE_NOTE},
        {"empty without note", false, "", CELLTYPE_NONE},    {"text without note", false, "abc", CELLTYPE_STRING},
    };
    uint16_t row = 10;
    for (const Row& r : rows) {
        // Gives the row a value first, so the text replaces existing content.
        col.SetValue(row, 7);
        if (r.note) col.SetNote(row, TxNote(String("Notiz"), String("d"), String("a")));
        // Empty text removes the content only. With a note, the entry survives as a note cell;
        // without one, it disappears.
        col.SetString(row, String(r.text));
        EXPECT_EQ(col.GetCellType(row), r.kindAfter) << r.name;
        TxNote note;
        EXPECT_EQ(col.GetNote(row, note), r.note) << r.name;
        if (r.note) {
            EXPECT_EQ(note.GetText(), "Notiz") << r.name;
        }
        ++row;
    }
}

TEST_F(TxColumnTest, RowsPastTheTableAreRefused) {
    // 8192 is the first row past the end. Such calls are ignored without an error, so a caller
    // that needs to know must check the row itself.
    col.SetString(8192, String("x"));
    col.SetValue(8192, 1);
    col.SetValue(65535, 1);
    EXPECT_TRUE(col.IsEmpty());
    col.SetValue(8191, 1);
    EXPECT_EQ(Rows(col), (std::vector<uint16_t>{8191}));
}

TEST_F(TxColumnTest, SetNoteMakesNoteCellsOnlyWithText) {
    // The note's text decides: without it no cell is made for the note.
    col.SetNote(3, TxNote());
    EXPECT_TRUE(col.IsEmpty());
    col.SetNote(3, TxNote(String("n"), String(), String()));
    EXPECT_EQ(col.GetCellType(3), CELLTYPE_NOTE);
}

TEST_F(TxColumnTest, DeleteAreaByContentFlags) {
    // Rows: 0 value, 1 value with note, 2 date, 3 string, 4 edit, 5 formula,
    // 6 note only, 7 string with note.
    auto fill = [&](TxColumn& c) {
        c.FreeAll();
        c.SetValue(0, 1);
        c.SetValue(1, 2);
        c.SetNote(1, TxNote(String("n1"), String(), String()));
        c.SetString(2, String("21.12.2026"));
        c.SetString(3, String("Text"));
        c.PutCell(4, TxCellPtr(ObNew<TxEditCell>(String("a\nb"))));
        c.PutCell(5, TxCellPtr(Formula(5, "=1")));
        c.SetNote(6, TxNote(String("n6"), String(), String()));
        c.SetString(7, String("T7"));
        c.SetNote(7, TxNote(String("n7"), String(), String()));
    };
    struct Row {
        // Example for IDF_VALUE: row 0 disappears, row 1 shrinks to a note cell (4), and row 2
        // stays, although it is a value cell (1) too, because its date format puts it under
        // IDF_DATETIME. IDF_STRING also takes the edit cell. IDF_NOTE removes row 6 entirely but
        // leaves the values and texts of rows 1 and 7.
        uint16_t flags;
        std::vector<uint16_t> kinds;  // kind of rows 0..7 afterwards (0 = none)
    } rows[] = {
        {IDF_VALUE, {0, 4, 1, 2, 5, 3, 4, 2}},    {IDF_VALUE | IDF_NOTE, {0, 0, 1, 2, 5, 3, 0, 2}},
        {IDF_DATETIME, {1, 1, 0, 2, 5, 3, 4, 2}}, {IDF_STRING, {1, 1, 1, 0, 0, 3, 4, 4}},
        {IDF_FORMULA, {1, 1, 1, 2, 5, 0, 4, 2}},  {IDF_NOTE, {1, 1, 1, 2, 5, 3, 0, 2}},
        {IDF_CONTENTS, {0, 0, 0, 0, 0, 0, 0, 0}}, {IDF_ALL, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        fill(col);
        col.DeleteArea(0, 7, r.flags);
        std::vector<uint16_t> kinds;
        for (uint16_t row = 0; row < 8; ++row) kinds.push_back(col.GetCellType(row));
        EXPECT_EQ(kinds, r.kinds) << "flags " << r.flags;
        // Freed entries at the end are cleared.
        for (uint16_t i = col.GetCount(); i < col.GetLimit(); ++i) {
            // Slots between count and limit stay allocated and readable. They must hold row 0 and
            // null, so that no pointer to a deleted cell remains.
            EXPECT_EQ(col.GetEntryRow(i), 0);
            EXPECT_EQ(col.GetEntryCell(i), nullptr);
        }
    }
}

TEST_F(TxColumnTest, DeleteAreaLeavesRowsOutsideAlone) {
    for (uint16_t r = 0; r < 10; ++r) col.SetValue(r, r);
    col.DeleteArea(7, 3, IDF_CONTENTS);  // put in order
    EXPECT_EQ(Rows(col), (std::vector<uint16_t>{0, 1, 2, 8, 9}));
    // Clearing the whole column gives up the entry storage too, hence a limit of 0.
    col.DeleteArea(0, TX_MAXROW, IDF_ALL);
    EXPECT_TRUE(col.IsEmpty());
    EXPECT_EQ(col.GetLimit(), 0);
}

TEST_F(TxColumnTest, MoveAndSwapCells) {
    col.SetValue(1, 1);
    col.SetValue(2, 2);
    col.PutCell(3, TxCellPtr(Formula(3, "=1")));
    // The entry has to change its place in the list as well as its row: from the front to the end.
    col.MoveCell(1, 10);
    EXPECT_EQ(Rows(col), (std::vector<uint16_t>{2, 3, 10}));
    EXPECT_EQ(col.GetValue(10), 1);
    col.MoveCell(4, 11);  // nothing there
    EXPECT_EQ(Rows(col), (std::vector<uint16_t>{2, 3, 10}));
    col.MoveCell(2, 10);  // replaces
    EXPECT_EQ(Rows(col), (std::vector<uint16_t>{3, 10}));
    EXPECT_EQ(col.GetValue(10), 2);

    // By now row 3 holds the formula and row 10 the value 2.
    col.SwapCellRows(3, 10);
    EXPECT_EQ(col.GetValue(3), 2);
    ASSERT_EQ(col.GetCellType(10), CELLTYPE_FORMULA);
    // A formula cell keeps its own row, so changing the entry's row alone would leave it with the
    // old position.
    EXPECT_EQ(static_cast<TxFormulaCell*>(col.GetCell(10))->GetRow(), 10);
    col.SwapCellRows(10, 20);  // one side empty: a move
    EXPECT_EQ(Rows(col), (std::vector<uint16_t>{3, 20}));
    EXPECT_EQ(static_cast<TxFormulaCell*>(col.GetCell(20))->GetRow(), 20);
    col.SwapCellRows(30, 40);  // both below the last row: nothing
    EXPECT_EQ(Rows(col), (std::vector<uint16_t>{3, 20}));

    other.SetValue(3, 33);
    // Both sides hold a cell at row 3, so the two change places: 33 comes here and 2 goes over.
    col.SwapCellWith(3, other);
    EXPECT_EQ(col.GetValue(3), 33);
    EXPECT_EQ(other.GetValue(3), 2);
    col.SwapCellWith(20, other);  // only here: moves over
    EXPECT_FALSE(col.HasCell(20));
    ASSERT_EQ(other.GetCellType(20), CELLTYPE_FORMULA);
    EXPECT_EQ(static_cast<TxFormulaCell*>(other.GetCell(20))->GetCol(), other.GetCol());

    // Contents change sides but each column keeps its number. col held just row 3 and gets rows 3
    // and 20. The formula at row 20 had taken on column 2 and must now go back to 1.
    col.Swap(other);
    EXPECT_EQ(col.GetCol(), 1);
    EXPECT_EQ(Rows(col), (std::vector<uint16_t>{3, 20}));
    EXPECT_EQ(col.GetValue(3), 2);
    EXPECT_EQ(static_cast<TxFormulaCell*>(col.GetCell(20))->GetCol(), 1);
    EXPECT_EQ(Rows(other), (std::vector<uint16_t>{3}));
}

TEST_F(TxColumnTest, MoveRowsFromTransfersCellsMarksAndAttributes) {
    for (uint16_t r = 0; r < 6; ++r) other.SetValue(r, r);
    other.SetMarkArea(2, 3, true);
    SetFormat(other, 2, NF_KEY_PERCENT_INT);
    col.SetValue(9, 9);
    // The source comes last: rows 2 to 4 leave other for col, where they are placed before the
    // existing row 9.
    col.MoveRowsFrom(2, 4, other);
    EXPECT_EQ(Rows(col), (std::vector<uint16_t>{2, 3, 4, 9}));
    EXPECT_EQ(Rows(other), (std::vector<uint16_t>{0, 1, 5}));
    // Three entries remain, so index 3 is the first freed slot. A pointer left there would refer
    // to a cell that col now owns.
    EXPECT_EQ(other.GetEntryCell(3), nullptr);
    EXPECT_TRUE(col.IsMarkedArea(2, 3));
    // Marks and formats are moved, not copied: the source loses its marks and its row 2 goes back
    // to the standard format.
    EXPECT_FALSE(other.HasMarks());
    EXPECT_EQ(col.GetNumberFormatKey(2), NF_KEY_PERCENT_INT);
    EXPECT_EQ(other.GetNumberFormatKey(2), NF_KEY_STANDARD);
}

// A note belongs to its cell, not to a row or column: every move of cells
// takes the notes along, and deleting a cell deletes its note.
TEST_F(TxColumnTest, NotesGoWithTheirCells) {
    struct Row {
        const char* name;
        void (*move)(TxColumn& col, TxColumn& other);
        // Where the cells of rows 0, 1 and 2 of col end up: column 0 col,
        // 1 other; and the row.
        int where[3][2];
    };
    static const Row rows[] = {
        {"MoveCell", [](TxColumn& c, TxColumn&) { c.MoveCell(1, 7); }, {{0, 0}, {0, 7}, {0, 2}}},
        {"SwapCellRows", [](TxColumn& c, TxColumn&) { c.SwapCellRows(0, 2); }, {{0, 2}, {0, 1}, {0, 0}}},
        {"PermuteRows",
         [](TxColumn& c, TxColumn&) {
             // Entry i names the old row that goes to row i. With {2, 0, 1} the cell of row 2 goes
             // to row 0, that of row 0 to row 1 and that of row 1 to row 2.
             std::vector<TxCellHandle> byRow;
             c.PermuteRows(0, {2, 0, 1}, byRow);
         },
         {{0, 1}, {0, 2}, {0, 0}}},
        {"InsertRows", [](TxColumn& c, TxColumn&) { c.InsertRows(1, 3); }, {{0, 0}, {0, 4}, {0, 5}}},
        {"DeleteRows", [](TxColumn& c, TxColumn&) { c.DeleteRows(0, 1); }, {{-1, 0}, {0, 0}, {0, 1}}},
        {"SwapCellWith", [](TxColumn& c, TxColumn& o) { c.SwapCellWith(1, o); }, {{0, 0}, {1, 1}, {0, 2}}},
        {"MoveRowsFrom", [](TxColumn& c, TxColumn& o) { o.MoveRowsFrom(1, 2, c); }, {{0, 0}, {1, 1}, {1, 2}}},
        {"Swap", [](TxColumn& c, TxColumn& o) { c.Swap(o); }, {{1, 0}, {1, 1}, {1, 2}}},
    };
    for (const Row& r : rows) {
        col.FreeAll();
        other.FreeAll();
        for (uint16_t row = 0; row < 3; ++row) {
            // Value and note text carry the same number, so a note that ended up at another cell
            // is noticed: cell k has the value k + 1 and the note k + 1.
            col.SetValue(row, row + 1);
            col.SetNote(row, TxNote(String(std::to_string(row + 1).c_str()), String(), String()));
        }
        r.move(col, other);
        for (int k = 0; k < 3; ++k) {
            if (r.where[k][0] < 0) continue;
            const TxColumn& c = r.where[k][0] == 0 ? col : other;
            const uint16_t row = uint16_t(r.where[k][1]);
            TxNote note;
            ASSERT_TRUE(c.GetNote(row, note)) << r.name << " cell " << k;
            EXPECT_EQ(note.GetText(), String(std::to_string(k + 1).c_str())) << r.name << " cell " << k;
            EXPECT_EQ(c.GetValue(row), k + 1) << r.name << " cell " << k;
        }
    }
    // Deleting a cell with its note and making a new one there leaves no
    // note behind.
    col.FreeAll();
    col.SetValue(4, 1);
    col.SetNote(4, TxNote(String("alt"), String(), String()));
    col.DeleteCell(4);
    col.SetValue(4, 2);
    TxNote note;
    EXPECT_FALSE(col.GetNote(4, note));
}

TEST_F(TxColumnTest, CopyToColumnsClonesCells) {
    col.SetValue(1, 1);
    col.SetString(2, String("zwei"));
    col.SetNote(2, TxNote(String("n"), String(), String()));
    col.PutCell(3, TxCellPtr(Formula(3, "=1")));
    col.SetValue(9, 9);

    // The target belongs to another document, so the copied formula must point to that one and not
    // to its source's.
    TxTestDocument otherDoc;
    TxColumn target;
    target.Init(5, 0, &otherDoc);
    col.CopyToColumnFlags(1, 3, IDF_CONTENTS, target);
    EXPECT_EQ(Rows(target), (std::vector<uint16_t>{1, 2, 3}));
    // The cells are cloned. A shared pointer would give one cell two owners.
    EXPECT_NE(target.GetCell(2), col.GetCell(2));
    TxNote note;
    EXPECT_TRUE(target.GetNote(2, note));
    EXPECT_EQ(static_cast<TxFormulaCell*>(target.GetCell(3))->GetDocument(), &otherDoc);

    // Pasting with a row delta, by kind.
    other.CopyFromColumn(11, 19, 10, IDF_VALUE | IDF_FORMULA, col);
    EXPECT_EQ(Rows(other), (std::vector<uint16_t>{11, 13, 19}));
    auto* f = static_cast<TxFormulaCell*>(other.GetCell(13));
    EXPECT_EQ(f->GetRow(), 13);
    EXPECT_EQ(f->GetCol(), other.GetCol());
    // Rows pushed past the end are skipped.
    TxColumn bottom;
    bottom.Init(6, 0, &doc);
    // Source rows 1 and 2 land on 8190 and 8191. Row 3 would land on 8192, past the end.
    bottom.CopyFromColumn(8190, 8191, 8189, IDF_CONTENTS, col);
    EXPECT_EQ(Rows(bottom), (std::vector<uint16_t>{8190, 8191}));
}

TEST_F(TxColumnTest, CopyWithNeighboursCopiesWholeColumnForFormulas) {
    col.SetValue(0, 1);
    col.PutCell(5, TxCellPtr(Formula(5, "=1")));
    col.SetValue(8191, 3);
    // When only formulas are asked for, the whole column comes along, values at both ends
    // included. With IDF_CONTENTS below, the copy keeps to row 5.
    col.CopyToColumnWithNeighbours(5, 5, IDF_FORMULA, other);
    EXPECT_EQ(Rows(other), (std::vector<uint16_t>{0, 5, 8191}));
    TxColumn third;
    third.Init(3, 0, &doc);
    col.CopyToColumnWithNeighbours(5, 5, IDF_CONTENTS, third);
    EXPECT_EQ(Rows(third), (std::vector<uint16_t>{5}));
}

TEST_F(TxColumnTest, InsertAndDeleteRowsAtTheEdges) {
    // Every case starts with cells at 0, 10 and 8190. Inserting 8181 rows at 10 moves row 10 to
    // 8191, the last valid row, and drops 8190. Deleting 5 rows at 8 removes row 10 and brings
    // 8190 to 8185. The count of 65535 checks that row plus count does not wrap in 16 bits: 10 +
    // 65535 would become 9.
    struct Row {
        const char* name;
        bool insert;
        uint16_t row;
        uint16_t count;
        std::vector<uint16_t> after;
    } rows[] = {
        {"insert at 0", true, 0, 1, {1, 11, 8191}},
        {"insert at 8191", true, 8191, 1, {0, 10, 8190}},
        {"insert at 8190", true, 8190, 1, {0, 10, 8191}},
        {"insert 2 at 8190", true, 8190, 2, {0, 10}},
        {"insert past the end", true, 8192, 1, {0, 10, 8190}},
        {"insert 8192 at 0", true, 0, 8192, {}},
        {"insert 65535 at 5", true, 5, 65535, {0}},
        {"insert 8181 at 10", true, 10, 8181, {0, 8191}},
        {"delete at 0", false, 0, 1, {9, 8189}},
        {"delete at 8191", false, 8191, 1, {0, 10, 8190}},
        {"delete at 8190", false, 8190, 1, {0, 10}},
        {"delete 8192 at 0", false, 0, 8192, {}},
        {"delete 65535 at 5", false, 5, 65535, {0}},
        {"delete 5 at 8", false, 8, 5, {0, 8185}},
    };
    for (const Row& r : rows) {
        TxColumn c;
        c.Init(0, 0, &doc);
        c.SetValue(0, 0);
        c.SetValue(10, 10);
        c.SetValue(8190, 8190);
        if (r.insert)
            c.InsertRows(r.row, r.count);
        else
            c.DeleteRows(r.row, r.count);
        EXPECT_EQ(Rows(c), r.after) << r.name;
        // The last attribute run must end at the table's last row after any shift, or some rows
        // would have no attributes.
        EXPECT_EQ(c.GetAttrRuns()->GetRuns()[c.GetAttrRuns()->GetRunCount() - 1].lastRow, TX_MAXROW) << r.name;
    }
}

TEST_F(TxColumnTest, InsertRowsShiftsAttributes) {
    SetFormat(col, 5, NF_KEY_PERCENT_INT);
    // The format moves from row 5 to row 8 without any cell being there. Row 5 then has the
    // standard format, and deleting the three rows brings the old state back.
    col.InsertRows(0, 3);
    EXPECT_EQ(col.GetNumberFormatKey(8), NF_KEY_PERCENT_INT);
    EXPECT_EQ(col.GetNumberFormatKey(5), NF_KEY_STANDARD);
    col.DeleteRows(0, 3);
    EXPECT_EQ(col.GetNumberFormatKey(5), NF_KEY_PERCENT_INT);
}

TEST_F(TxColumnTest, TestsForRoomAndEmptiness) {
    EXPECT_TRUE(col.TestInsertRows(8191));
    EXPECT_TRUE(col.TestInsertCol(0, 10));
    EXPECT_TRUE(col.IsBlank());
    col.SetValue(50, 1);
    EXPECT_TRUE(col.TestInsertCol(0, 10));
    EXPECT_FALSE(col.TestInsertCol(0, 50));
    // The last cell is at 50, and 50 + 8141 is 8191, which just fits. One more row would push it
    // out of the table.
    EXPECT_TRUE(col.TestInsertRows(8141));
    EXPECT_FALSE(col.TestInsertRows(8142));
    EXPECT_FALSE(col.TestInsertRows(65535));
    EXPECT_TRUE(col.IsBlockEmpty(51, 100));
    // The limits may come in either order: 100 to 50 covers the cell at row 50.
    EXPECT_FALSE(col.IsBlockEmpty(100, 50));
}

TEST_F(TxColumnTest, DataAreaEdges) {
    for (uint16_t r : {2, 3, 4, 8}) col.SetValue(r, r);
    // Inside a block the search runs to its end, from 2 to 4. From the end of a block or a gap it
    // goes to the next cell, from 4 to 8. With no further cell it goes to the table's edge, 8191
    // or 0. Direction 0 leaves the row alone.
    struct Row {
        uint16_t from;
        int16_t dir;
        uint16_t to;
    } rows[] = {{2, 1, 4},  {4, 1, 8},  {8, 1, 8191}, {0, 1, 2},  {5, 1, 8},
                {4, -1, 2}, {2, -1, 0}, {8, -1, 4},   {6, -1, 4}, {6, 0, 6}};
    for (const Row& r : rows) {
        uint16_t row = r.from;
        col.FindDataAreaEdge(row, r.dir);
        EXPECT_EQ(row, r.to) << r.from << " dir " << r.dir;
    }
    uint16_t row = 4;
    EXPECT_TRUE(col.GetPrevDataRow(row));
    EXPECT_EQ(row, 3);
    row = 2;
    EXPECT_FALSE(col.GetPrevDataRow(row));
    row = 4;
    EXPECT_TRUE(col.GetNextDataRow(row));
    EXPECT_EQ(row, 8);
    row = 8;
    EXPECT_FALSE(col.GetNextDataRow(row));
    EXPECT_EQ(col.GetFirstRow(), 2);
    EXPECT_EQ(col.GetLastRow(), 8);
}

TEST_F(TxColumnTest, EmptyLinesInBlock) {
    EXPECT_EQ(col.GetEmptyLinesInBlock(0, 10, DIR_TOP), 10);
    col.SetValue(0, 1);
    EXPECT_EQ(col.GetEmptyLinesInBlock(0, 10, DIR_TOP), 0);
    // From the bottom, the rows after the last cell count: 10 - 0 is 10.
    EXPECT_EQ(col.GetEmptyLinesInBlock(0, 10, DIR_BOTTOM), 10);
    col.FreeAll();
    col.SetValue(20, 1);
    // The count isn't limited to the block: the first cell is at row 20, so the answer is 20
    // although the block ends at 10.
    EXPECT_EQ(col.GetEmptyLinesInBlock(0, 10, DIR_TOP), 20);
    EXPECT_EQ(col.GetEmptyLinesInBlock(0, 10, DIR_BOTTOM), 10);
    EXPECT_EQ(col.GetEmptyLinesInBlock(0, 10, 1), 0);
}

TEST_F(TxColumnTest, UsedRowsCountAttributesToo) {
    SetFormat(col, 100, NF_KEY_PERCENT_INT);
    // No cell exists yet, so the format alone makes row 100 used. With the value at 300 added, the
    // larger of the two rows counts.
    EXPECT_EQ(col.GetFirstUsedRow(), 100);
    EXPECT_EQ(col.GetLastUsedRow(), 100);
    col.SetValue(300, 1);
    EXPECT_EQ(col.GetLastUsedRow(), 300);
    EXPECT_EQ(col.GetLastAttrRow(), 100);
    EXPECT_FALSE(col.IsAttrDefault());
    EXPECT_FALSE(col.IsAttrEqual(other));
    SetFormat(other, 100, NF_KEY_PERCENT_INT);
    EXPECT_TRUE(col.IsAttrEqual(other));
}

TEST_F(TxColumnTest, Iterators) {
    for (uint16_t r : {1, 4, 6, 9, 12}) col.SetValue(r, r);
    // Both limits are included: 4 is the first cell from row 3 on, and 9 still belongs.
    TxColumnIterator it(col, 3, 9);
    uint16_t row;
    TxCell* cell;
    std::vector<uint16_t> seen;
    while (it.Next(row, cell)) {
        EXPECT_EQ(static_cast<TxValueCell*>(cell)->GetValue(), row);
        seen.push_back(row);
    }
    EXPECT_EQ(seen, (std::vector<uint16_t>{4, 6, 9}));
    // At the end the iterator resets both outputs, so the last cell can't be mistaken for a
    // further result.
    EXPECT_EQ(row, 0);
    EXPECT_EQ(cell, nullptr);

    struct Row {
        const char* name;
        std::vector<std::pair<uint16_t, uint16_t>> marks;
        // Matters only while nothing is marked: then true means all cells and false none. As soon
        // as a mark exists, only marked rows are visited, even if they hold no cells.
        bool whole;
        std::vector<uint16_t> rows;
    } rows[] = {
        {"nothing marked", {}, false, {}},
        {"nothing marked, whole column", {}, true, {1, 4, 6, 9, 12}},
        {"two ranges", {{0, 4}, {9, 20}}, true, {1, 4, 9, 12}},
        {"range without cells", {{2, 3}}, true, {}},
    };
    for (const Row& r : rows) {
        col.ResetMarks();
        for (auto [a, b] : r.marks) col.SetMarkArea(a, b, true);
        TxMarkedCellIterator mit(col, r.whole);
        // The iterator returns an entry index and not a row, so it has to be translated with
        // GetEntryRow.
        uint16_t index;
        std::vector<uint16_t> got;
        while (mit.Next(index)) got.push_back(col.GetEntryRow(index));
        EXPECT_EQ(got, r.rows) << r.name;
    }
}

TEST_F(TxColumnTest, DeleteMarkedAndCollectStrings) {
    // The values run 0, 1, 2, 0, 1, 2, so six cells give just three different strings.
    for (uint16_t r = 0; r < 6; ++r) col.SetValue(r, r % 3);
    TxStrCollection strings(8, 8, false);
    col.CollectStrings(0, 5, strings);
    ASSERT_EQ(strings.GetCount(), 3);
    col.SetMarkArea(1, 2, true);
    col.SetMarkArea(4, 4, true);
    col.DeleteMarked(IDF_CONTENTS);
    EXPECT_EQ(Rows(col), (std::vector<uint16_t>{0, 3, 5}));
}

TEST_F(TxColumnTest, ReadingContentOfMissingAndOtherKinds) {
    col.SetString(0, String("Text"));
    col.PutCell(1, TxCellPtr(ObNew<TxEditCell>(String("a\nb"))));
    col.SetValue(2, 4.5);
    col.PutCell(3, TxCellPtr(Formula(3, "=1")));
    struct Row {
        uint16_t row;
        bool str, val;
        double value;
    } rows[] = {
        {0, true, false, 0}, {1, true, false, 0}, {2, false, true, 4.5}, {3, false, true, 1}, {4, false, false, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(col.HasStringData(r.row), r.str) << r.row;
        // A formula counts as value data. GetValue gives its result, 1, though the test never asks
        // for a calculation.
        EXPECT_EQ(col.HasValueData(r.row), r.val) << r.row;
        EXPECT_EQ(col.GetValue(r.row), r.value) << r.row;
        // Starts at 9 to prove that the code is written even for row 4, which has no cell.
        uint16_t code = 9;
        col.GetErrCode(r.row, code);
        EXPECT_EQ(code, 0);
    }
    uint16_t edit = 0;
    EXPECT_TRUE(col.FindEditCell(0, 10, edit));
    EXPECT_EQ(edit, 1);
    EXPECT_FALSE(col.FindEditCell(2, 10, edit));
    // Starts with content, since a missing cell must clear the caller's string and not leave it as
    // it was.
    String text("x");
    col.GetString(9, text);
    EXPECT_TRUE(text.IsEmpty());
    col.GetString(2, text);
    EXPECT_EQ(text, "4,5");
    col.GetInputString(1, text);
    EXPECT_EQ(text, "a\nb");
}

TEST_F(TxColumnTest, PutCellWithFormatAppliesAnIncompatibleFormat) {
    // The row has the standard format, whose type does not suit a date, so the given key is
    // applied.
    col.PutCellWithFormat(0, TxCellPtr(ObNew<TxValueCell>(46377)), NF_KEY_DATE_LONGYEAR);
    EXPECT_EQ(col.GetNumberFormatKey(0), NF_KEY_DATE_LONGYEAR);
    // A plain number keeps the date format that is there.
    col.PutCellWithFormat(0, TxCellPtr(ObNew<TxValueCell>(1)), NF_KEY_STANDARD);
    EXPECT_EQ(col.GetNumberFormatKey(0), NF_KEY_DATE_LONGYEAR);
}

TEST_F(TxColumnTest, RemoveHiddenContent) {
    col.SetValue(0, 1);
    col.PutCell(1, TxCellPtr(Formula(1, "=1")));
    col.PutCell(5, TxCellPtr(Formula(5, "=2")));
    // The third flag at row 0 removes the cell itself. The second at row 1 hides just the formula,
    // so a value cell takes its place. Row 5 keeps its default attributes and stays a formula.
    col.ApplyPatternItem(0, TxProtectionItem(true, false, true, false));
    col.ApplyPatternItem(1, TxProtectionItem(true, true, false, false));
    col.RemoveHiddenContent(0, 8191);
    EXPECT_FALSE(col.HasCell(0));
    EXPECT_EQ(col.GetCellType(1), CELLTYPE_VALUE);
    EXPECT_EQ(col.GetCellType(5), CELLTYPE_FORMULA);
}

TEST_F(TxColumnTest, CopyFlaggedRanges) {
    TxColumn source;
    source.Init(1, 3, &doc);
    source.SetValue(4, 44);
    source.SetValue(5, 55);
    source.SetValue(9, 99);
    // Only rows 4 and 5 carry the flag, so the value at row 9 must not be copied.
    source.ApplyMergeFlags(4, 5, MF_SCENARIO);
    col.SetValue(4, 1);
    col.SetValue(6, 6);
    // Cells are protected unless their pattern says otherwise.
    EXPECT_FALSE(col.TestCopyFlaggedRanges(source));
    // The target's protection decides, so lifting it for the whole column makes the copy
    // permissible.
    col.ApplyPatternArea(0, TX_MAXROW, *Unprotected());
    EXPECT_TRUE(col.TestCopyFlaggedRanges(source));
    col.CopyFlaggedRanges(source);
    // Within the flagged range the source wins, so row 4 becomes 44. Row 6 lies outside and stays.
    EXPECT_EQ(Rows(col), (std::vector<uint16_t>{4, 5, 6}));
    EXPECT_EQ(col.GetValue(4), 44);
    // The two adjacent rows are reported to the document as one change, not as one for each cell.
    ASSERT_EQ(doc.changes.size(), 1u);
    EXPECT_EQ(doc.changes[0].row1, 4);
    EXPECT_EQ(doc.changes[0].row2, 5);

    // A single protected row inside the range is enough for a refusal.
    col.ApplyPatternItem(5, TxProtectionItem(true, false, false, false));
    EXPECT_FALSE(col.TestCopyFlaggedRanges(source));
}

TEST_F(TxColumnTest, FillTest) {
    col.FillTest();
    EXPECT_EQ(col.GetCount(), 1000);
    EXPECT_EQ(col.GetValue(999), 1.0);
    // The limit equals the count, so no spare slots remain.
    EXPECT_EQ(col.GetLimit(), 1000);
}

TEST_F(TxColumnTest, TableNumberFollowsInsertAndDelete) {
    col.PutCell(0, TxCellPtr(Formula(0, "=1")));
    // A table inserted at position 0 pushes this one from 0 to 1. Formula cells keep a table
    // number of their own, which must follow each change made through the column.
    col.UpdateInsertTab(0);
    EXPECT_EQ(col.GetTab(), 1);
    EXPECT_EQ(static_cast<TxFormulaCell*>(col.GetCell(0))->GetTab(), 1);
    col.UpdateDeleteTab(0);
    EXPECT_EQ(col.GetTab(), 0);
    col.SetTab(7);
    EXPECT_EQ(static_cast<TxFormulaCell*>(col.GetCell(0))->GetTab(), 7);
}

}  // namespace

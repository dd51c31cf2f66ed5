/*
 * Exercises cells and the notes attached to them, copying cells into another document, the
 * allocator that supplies them, and the formula cell's compile, compute and move steps. Cells come
 * from ObNew, CreateStringOrEditCell, CloneCell or CloneAt and go back through DeleteCell, by way
 * of a smart pointer or by hand; some tests use plain stack objects instead. The allocator tests
 * take a snapshot of the statistics, create and delete cells, and compare with a second snapshot,
 * so a cell left alive in between would make them fail. The note author is state kept outside the
 * notes, and it has to be set before a stamped note is built.
 */
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "TxTestDocument.h"
#include "core/TxCell.h"
#include "core/TxFormulaCell.h"
#include "rtools/ObStream.h"
#include "textengine/EditTextObject.h"

namespace {

// Makes unique_ptr release a cell through DeleteCell, the counterpart of ObNew here, instead of
// its default delete expression. The unique_ptr skips the call when it holds null.
struct CellDeleter {
    void operator()(TxCell* cell) const { DeleteCell(cell); }
};
using CellPtr = std::unique_ptr<TxCell, CellDeleter>;

// Takes text, date and author in that order. The fixed date and author make two notes with the
// same text compare equal, which a note stamped with the current time could not promise.
TxNote MakeNote(const char* text) { return TxNote(String(text), String("21.12.2026, 08:05:03"), String("Anna")); }

TEST(TxCellTest, SetNoteWithEmptyTextRemovesTheNote) {
    TxValueCell cell(1.0);
    cell.SetNote(MakeNote("Hinweis"));
    ASSERT_NE(cell.GetNote(), nullptr);
    EXPECT_EQ(cell.GetNote()->GetText(), "Hinweis");

    // Date and author alone do not keep a note.
    cell.SetNote(TxNote(String(), String("01.01.2026, 00:00:00"), String("Bert")));
    EXPECT_EQ(cell.GetNote(), nullptr);

    // Starts out filled, so the three empty fields below prove that a failed GetNoteCopy clears
    // its argument instead of leaving the old content in place.
    TxNote out = MakeNote("alt");
    EXPECT_FALSE(cell.GetNoteCopy(out));
    EXPECT_TRUE(out.GetText().IsEmpty());
    EXPECT_TRUE(out.GetDate().IsEmpty());
    EXPECT_TRUE(out.GetAuthor().IsEmpty());
}

TEST(TxCellTest, SetNoteOverwritesAnExistingNote) {
    TxStringCell cell(String("x"));
    cell.SetNote(MakeNote("eins"));
    // The address is kept to show that the second SetNote writes into the note object already
    // there. Code that holds a pointer to the note therefore sees the new text and not a dead
    // object.
    TxNote* first = cell.GetNote();
    cell.SetNote(TxNote(String("zwei"), String("d"), String("a")));
    EXPECT_EQ(cell.GetNote(), first);
    TxNote out;
    EXPECT_TRUE(cell.GetNoteCopy(out));
    EXPECT_EQ(out, TxNote(String("zwei"), String("d"), String("a")));
}

TEST(TxCellTest, StampedNoteCarriesDateTimeAndAuthor) {
    // Must come before the note is built, because the one-argument constructor takes date, time
    // and author at that moment.
    TxSetNoteAuthor(String("M\xFCller"));
    TxNote note(String("Text"));
    // Clearing the name after construction shows that the note holds its own copy of the author.
    // It also leaves no name behind for the tests that follow.
    TxSetNoteAuthor(String());
    EXPECT_EQ(note.GetText(), "Text");
    EXPECT_EQ(note.GetAuthor(), String("M\xFCller"));
    // "TT.MM.JJJJ, HH:MM:SS"
    const String& d = note.GetDate();
    // Ten characters of date, two for the comma and space, eight of time: in "21.12.2026,
    // 08:05:03" the comma is at index 10 and the colons are at 14 and 17. The ASSERT stops a
    // shorter text before the indexing below.
    ASSERT_EQ(d.Len(), 20) << d.GetStr();
    EXPECT_EQ(d[2], '.');
    EXPECT_EQ(d[5], '.');
    EXPECT_EQ(d[10], ',');
    EXPECT_EQ(d[11], ' ');
    EXPECT_EQ(d[14], ':');
    EXPECT_EQ(d[17], ':');
}

TEST(TxCellTest, StampedNoteWithoutASetNameCarriesTheLoginName) {
    TxSetNoteAuthor(String());
    TxNote note(String("Text"));
    // getpwuid returns static storage that a later call may overwrite, so the lookup follows the
    // construction of the note and its result is used at once. The test needs a user database
    // entry for the effective user.
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(note.GetAuthor(), String::FromUtf8(entry->pw_name));
    EXPECT_FALSE(note.GetAuthor().IsEmpty());
}

TEST(TxCellTest, NoteStreamRoundTrip) {
    MemoryStream stream;
    TxNote note(String("Text \xE4"), String("21.12.2026, 08:05:03"), String("Anna"));
    ASSERT_TRUE(note.Store(stream));
    // Store leaves the position behind the written bytes and Load reads from the current position,
    // so the stream has to be rewound.
    stream.Seek(0);
    TxNote back;
    ASSERT_TRUE(back.Load(stream));
    EXPECT_EQ(back, note);
}

// A carriage return, a line feed or the pair of both counts as one break and leads to an edit
// cell, whose text joins the lines with "\n". So "a\r\nb" comes back as "a\nb", without an empty
// line in the middle. A tab is no break and stays inside a string cell.
TEST(TxCellTest, CreateStringOrEditCellSplitsOnLineBreaksOnly) {
    struct Row {
        const char* name;
        const char* text;
        uint16_t kind;
        const char* plain;  // the cell's text as one String
    } rows[] = {
        {"crlf", "a\r\nb", CELLTYPE_EDIT, "a\nb"},      {"lf", "a\nb", CELLTYPE_EDIT, "a\nb"},
        {"cr", "a\rb", CELLTYPE_EDIT, "a\nb"},          {"tab", "\t", CELLTYPE_STRING, "\t"},
        {"plain", "Umsatz", CELLTYPE_STRING, "Umsatz"}, {"empty", "", CELLTYPE_STRING, ""},
    };
    for (const Row& r : rows) {
        CellPtr cell(CreateStringOrEditCell(String(r.text)));
        ASSERT_NE(cell, nullptr) << r.name;
        EXPECT_EQ(cell->GetCellType(), r.kind) << r.name;
        String text;
        // GetString is called on the concrete classes, so the kind has to select the cast.
        if (r.kind == CELLTYPE_EDIT)
            static_cast<TxEditCell*>(cell.get())->GetString(text);
        else
            static_cast<TxStringCell*>(cell.get())->GetString(text);
        EXPECT_EQ(text, r.plain) << r.name;
    }
}

TEST(TxCellTest, EditCellWithoutObjectGivesEmptyText) {
    TxEditCell cell;
    String text("alt");
    cell.GetString(text);
    EXPECT_TRUE(text.IsEmpty());
    // A non-null dummy that is never dereferenced. If it is null afterwards, GetData has written
    // the out parameter even though the cell holds no object.
    EditTextObject* data = reinterpret_cast<EditTextObject*>(1);
    cell.GetData(data);
    EXPECT_EQ(data, nullptr);

    // The object lives on the stack and stays with the test; the cell keeps a clone, which it can
    // drop on its own when SetData receives null.
    EditTextObject object(String("x\ny"));
    cell.SetData(&object);
    ASSERT_NE(cell.GetData(), nullptr);
    EXPECT_NE(cell.GetData(), &object);  // a clone
    cell.GetString(text);
    EXPECT_EQ(text, "x\ny");
    cell.SetData(nullptr);
    EXPECT_EQ(cell.GetData(), nullptr);
}

TEST(TxCellTest, CloneCellCopiesEveryKindWithASeparateNote) {
    TxTestDocument doc;
    EditTextObject object(String("a\nb"));
    std::vector<CellPtr> cells;
    cells.emplace_back(ObNew<TxValueCell>(2.5));
    cells.emplace_back(ObNew<TxStringCell>(String("Text")));
    // Column 1, row 2, table 0. The copy is checked below for the same column and row, but for the
    // new document.
    cells.emplace_back(ObNew<TxFormulaCell>(&doc, 1, 2, 0, String("=A1"), 0u, uint8_t(MM_NONE)));
    cells.emplace_back(ObNew<TxNoteCell>(MakeNote("nur Notiz")));
    cells.emplace_back(ObNew<TxEditCell>(&object));
    for (CellPtr& c : cells) {
        ASSERT_NE(c, nullptr);
        // Replaces the note "nur Notiz" that the note cell was built with, so one comparison fits
        // all five cells.
        c->SetNote(MakeNote("Notiz"));
    }
    TxTestDocument target;
    for (CellPtr& c : cells) {
        const uint16_t kind = c->GetCellType();
        // The target document matters for the formula cell, whose copy has to belong to it and no
        // longer to the document of the original.
        CellPtr copy(CloneCell(&target, *c));
        ASSERT_NE(copy, nullptr) << kind;
        EXPECT_EQ(copy->GetCellType(), kind);
        ASSERT_NE(copy->GetNote(), nullptr) << kind;
        EXPECT_NE(copy->GetNote(), c->GetNote()) << kind;
        EXPECT_EQ(*copy->GetNote(), *c->GetNote()) << kind;
        // Compares the content that belongs to each kind. A note cell has nothing besides the note
        // already compared, so it ends in the default branch.
        switch (kind) {
        case CELLTYPE_VALUE:
            EXPECT_EQ(static_cast<TxValueCell*>(copy.get())->GetValue(), 2.5);
            break;
        case CELLTYPE_STRING:
            EXPECT_EQ(static_cast<TxStringCell*>(copy.get())->GetString(), "Text");
            break;
        case CELLTYPE_FORMULA: {
            auto* f = static_cast<TxFormulaCell*>(copy.get());
            EXPECT_EQ(f->GetDocument(), &target);
            EXPECT_EQ(f->GetCol(), 1);
            EXPECT_EQ(f->GetRow(), 2);
            String text;
            f->GetFormula(text);
            EXPECT_EQ(text, "=A1");
            break;
        }
        case CELLTYPE_EDIT: {
            auto* e = static_cast<TxEditCell*>(copy.get());
            ASSERT_NE(e->GetData(), nullptr);
            EXPECT_NE(e->GetData(), static_cast<TxEditCell*>(c.get())->GetData());
            EXPECT_EQ(*e->GetData(), object);
            break;
        }
        default:
            break;
        }
        // Deleting the original leaves the copy's note intact.
        c.reset();
        EXPECT_EQ(copy->GetNote()->GetText(), "Notiz") << kind;
    }
}

// There is no expectation to check: the test passes when the call returns.
TEST(TxCellTest, DeleteCellTakesNull) { DeleteCell(nullptr); }

TEST(TxCellTest, BlockAllocatorGivesBackEmptiedChunks) {
    const TxCellAllocStats before = TxGetCellAllocStats();
    std::vector<TxCell*> cells;
    // Enough cells to fill several chunks: at eight bytes for the double alone, 20000 of them need
    // 160000 bytes, more than two chunks of 64 KiB.
    for (int i = 0; i < 20000; ++i) cells.push_back(ObNew<TxValueCell>(i));
    EXPECT_EQ(TxGetCellAllocStats().liveCells, before.liveCells + cells.size());
    // Freeing every other cell first leaves live cells among freed slots. The second loop checks
    // that these still hold their values before it frees them too.
    for (size_t i = 0; i < cells.size(); i += 2) DeleteCell(cells[i]);
    for (size_t i = 1; i < cells.size(); i += 2) {
        EXPECT_EQ(static_cast<TxValueCell*>(cells[i])->GetValue(), double(i));
        DeleteCell(cells[i]);
    }
    const TxCellAllocStats after = TxGetCellAllocStats();
    EXPECT_EQ(after.liveCells, before.liveCells);
    // At most the one chunk kept for the next cell stays.
    EXPECT_LE(after.systemBytes, before.systemBytes + 64 * 1024);
}

// Cells of every kind, some with notes, live side by side in the arena;
// deleting them all (as closing a document does) gives back what they took,
// up to one chunk kept per size class for the next cell (three classes
// here: value and note cells, text and edit cells, formula cells).
TEST(TxCellTest, CellsOfEveryKindGiveBackTheirChunks) {
    TxTestDocument doc;
    // Taken after the document exists, so nothing the document allocates is counted as a leftover.
    // The comparison is relative because earlier tests in the same process may have left a chunk
    // in reserve.
    const TxCellAllocStats before = TxGetCellAllocStats();
    std::vector<TxCell*> cells;
    for (int i = 0; i < 4000; ++i) {
        cells.push_back(ObNew<TxValueCell>(i));
        cells.push_back(ObNew<TxStringCell>(String("Text")));
        cells.push_back(ObNew<TxNoteCell>(TxNote(String("Notiz"), String(), String())));
        cells.push_back(ObNew<TxEditCell>(String("a\nb")));
        cells.push_back(ObNew<TxFormulaCell>(&doc, 0, 0, 0, String("=1+2"), 0u, uint8_t(MM_NONE)));
    }
    for (size_t i = 0; i < cells.size(); i += 3) cells[i]->SetNote(TxNote(String("n"), String(), String()));
    // 4000 rounds of five make 20000 cells. The notes attached in the line above do not raise the
    // count.
    EXPECT_EQ(TxGetCellAllocStats().liveCells, before.liveCells + cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        ASSERT_NE(cells[i], nullptr);
        // Has to follow the order of the five pushes above, as i % 5 picks the kind: cell 7 gives
        // 2 and is a note cell.
        const uint16_t kinds[5] = {CELLTYPE_VALUE, CELLTYPE_STRING, CELLTYPE_NOTE, CELLTYPE_EDIT, CELLTYPE_FORMULA};
        EXPECT_EQ(cells[i]->GetCellType(), kinds[i % 5]) << i;
        // A note is there if the loop over every third cell set one or if the cell is a note cell.
        // Cell 3 has one by the first rule, cell 2 by the second, cell 1 has none.
        EXPECT_EQ(cells[i]->GetNote() != nullptr, i % 3 == 0 || i % 5 == 2) << i;
        DeleteCell(cells[i]);
    }
    const TxCellAllocStats after = TxGetCellAllocStats();
    EXPECT_EQ(after.liveCells, before.liveCells);
    EXPECT_LE(after.systemBytes, before.systemBytes + 3 * 64 * 1024);
}

// A formula compiles its text into token and RPN code and computes on the
// first read; a document that does not compute leaves the text as it is.
TEST(TxFormulaCellTest, CompilesItsTextAndComputesWhenRead) {
    TxTestDocument doc;
    TxFormulaCell cell(&doc, 2, 3, 0, String("=SUMME(A1:A3)"), 31u, uint8_t(MM_NONE));
    EXPECT_EQ(cell.GetCellType(), CELLTYPE_FORMULA);
    EXPECT_EQ(cell.GetFormatKey(), 31u);
    String text;
    cell.GetFormula(text);
    EXPECT_EQ(text, "=SUMME(A1:A3)");
    // Both code arrays exist right after construction, while the cell is still dirty: compiling
    // does not wait for the first read, computing does.
    EXPECT_NE(cell.GetCode(), nullptr);
    EXPECT_NE(cell.GetRPN(), nullptr);
    EXPECT_TRUE(cell.GetDirty());
    // This read triggers the computation and clears the dirty flag, so the two GetDirty checks
    // depend on standing before and after it.
    EXPECT_TRUE(cell.IsValue());
    EXPECT_FALSE(cell.GetDirty());
    EXPECT_EQ(cell.GetValue(), 0.0);  // the document has no cells
    EXPECT_EQ(cell.GetErrCode(), 0);

    TxTestDocument undo;
    // Has to be switched off before the cell is built, since the constructor is where the text
    // would be compiled.
    undo.computing = false;
    TxFormulaCell kept(&undo, 2, 3, 0, String("=SUMME(A1:A3)"), 31u, uint8_t(MM_NONE));
    kept.GetFormula(text);
    EXPECT_EQ(text, "=SUMME(A1:A3)");
    EXPECT_EQ(kept.GetCode(), nullptr);
    EXPECT_EQ(kept.GetRPN(), nullptr);
}

TEST(TxFormulaCellTest, CopiesKeepCodeAndPosition) {
    TxTestDocument doc, other;
    const uint8_t code[] = {1, 0, 2, 0, 3, 0};
    // Built from ready token code instead of text, with the length given in bytes (6 here). The
    // test compares these bytes and does not interpret them.
    TxFormulaCell cell(&doc, 4, 5, 0, code, uint16_t(sizeof code), uint8_t(MM_ORIGIN));
    ASSERT_EQ(cell.GetCodeLen(), sizeof code);
    std::unique_ptr<TxFormulaCell, CellDeleter> moved(TxFormulaCell::CloneAt(&other, 7, 8, 0, cell));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetDocument(), &other);
    EXPECT_EQ(moved->GetCol(), 7);
    EXPECT_EQ(moved->GetRow(), 8);
    EXPECT_EQ(moved->GetMatrixMode(), MM_ORIGIN);
    ASSERT_EQ(moved->GetCodeLen(), sizeof code);
    // A different address with equal bytes: each cell has its own buffer, so the copy and the
    // original can be deleted in either order.
    EXPECT_NE(moved->GetCode(), cell.GetCode());
    EXPECT_EQ(0, std::memcmp(moved->GetCode(), code, sizeof code));
}

// Inserting at or before the cell's table raises its number by one, and deleting a table before it
// lowers it by one. For table 2, an insert at 2 gives 3 and at 3 leaves 2; a delete at 1 gives 1,
// while a delete at 2 or behind leaves 2.
TEST(TxFormulaCellTest, TableInsertAndDeleteMoveTheCellsOwnTable) {
    struct Row {
        uint16_t tab;
        bool insert;
        uint16_t at;
        uint16_t expected;
    } rows[] = {
        {2, true, 2, 3}, {2, true, 3, 2}, {2, true, 0, 3}, {2, false, 1, 1}, {2, false, 2, 2}, {2, false, 3, 2},
    };
    TxTestDocument doc;
    for (const Row& r : rows) {
        // A new cell for each row keeps one update from carrying over into the next.
        TxFormulaCell cell(&doc, 0, 0, r.tab, String("=1"), 0u, uint8_t(MM_NONE));
        if (r.insert)
            cell.UpdateInsertTab(r.at);
        else
            cell.UpdateDeleteTab(r.at);
        EXPECT_EQ(cell.GetTab(), r.expected) << r.tab << (r.insert ? " insert " : " delete ") << r.at;
    }
}

}  // namespace

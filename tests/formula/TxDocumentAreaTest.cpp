// The document's area operations with real formulas: pasting from the clip
// document (tiling, content flags, cut, names between documents), undo
// documents, inserted and deleted rows and columns with the reference update
// of formulas, database ranges, named ranges and the embedding area, moved
// areas, marks over several tables and the embedding rectangle.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAreaUpdate.h"
#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxColumn.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxNamedRange.h"
#include "core/TxStyleSheet.h"
#include "core/TxTable.h"
#include "formula/TxFormulaInterpreter.h"
#include "numfmt/NumberFormatter.h"

namespace {

// Stand-ins for operators whose family is not in the table (yet); an
// operator the program has keeps its own handler.
void AddHandler(TxFormulaInterpreter& in) {
    double r = in.PopNumber();
    double l = in.PopNumber();
    in.PushDouble(l + r);
}
void MulHandler(TxFormulaInterpreter& in) {
    double r = in.PopNumber();
    double l = in.PopNumber();
    in.PushDouble(l * r);
}

// The input text; the formula text for a formula cell.
std::string Text(const TxDocument& doc, uint16_t col, uint16_t row, uint16_t tab) {
    String s;
    if (doc.GetCellType(col, row, tab) == CELLTYPE_FORMULA)
        doc.GetFormula(col, row, tab, s);
    else
        doc.GetInputString(col, row, tab, s);
    return s.GetStr();
}

std::string Formula(const TxDocument& doc, uint16_t col, uint16_t row, uint16_t tab) {
    String s;
    doc.GetFormula(col, row, tab, s);
    return s.GetStr();
}

// The input texts of the area, cells joined by ",", rows by "|"; "." for an
// empty cell.
std::string Grid(const TxDocument& doc, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab = 0) {
    std::string s;
    for (uint16_t r = row1; r <= row2; ++r) {
        if (r != row1) s += "|";
        for (uint16_t c = col1; c <= col2; ++c) {
            if (c != col1) s += ",";
            std::string t = Text(doc, c, r, tab);
            s += t.empty() ? "." : t;
        }
    }
    return s;
}

std::string DbArea(const TxDocument& doc, const char* name) {
    const TxDatabaseRangeList* list = doc.GetDBCollection();
    uint16_t index;
    if (!list || !list->SearchName(String(name), index)) return "missing";
    uint16_t tab, c1, r1, c2, r2;
    list->GetRange(index)->GetArea(tab, c1, r1, c2, r2);
    return std::to_string(tab) + ":" + std::to_string(c1) + "," + std::to_string(r1) + "-" + std::to_string(c2) + "," +
           std::to_string(r2);
}

std::string NameText(const TxDocument& doc, const char* name) {
    const TxNamedRangeList* list = doc.GetRangeName();
    uint16_t pos;
    if (!list || !list->SearchName(String(name), pos)) return "missing";
    String s;
    list->GetRange(pos)->GetSymbol(s);
    return s.GetStr();
}

class TxDocumentAreaTest : public ::testing::Test {
protected:
    TxDocumentAreaTest() {
        for (auto [op, handler] : {std::pair{TXOP_ADD, &AddHandler}, std::pair{TXOP_MUL, &MulHandler}}) {
            TxOpHandler old = TxReplaceOpHandler(op, handler);
            if (old)
                TxReplaceOpHandler(op, old);
            else
                replaced_.push_back(op);
        }
        doc.MakeTable(0);
        doc.SetTableSelected(0, true);
    }
    ~TxDocumentAreaTest() override {
        for (uint16_t op : replaced_) TxReplaceOpHandler(op, nullptr);
    }

    void Set(uint16_t col, uint16_t row, const char* text, uint16_t tab = 0) {
        doc.SetString(col, row, tab, String(text));
    }
    void Define(TxDocument& d, const char* name, const char* expr) {
        ASSERT_TRUE(d.GetRangeName()->Insert(
            new TxNamedRange(d.GetFormulaContext(), String(name), String(expr), 0, 0, 0, TXNAME_SINGLEREF)));
    }
    void PasteInto(TxDocument& target, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                   uint16_t flags = IDF_ALL, uint16_t tab = 0) {
        target.SetMarkArea(col1, row1, tab, col2, row2, tab);
        target.CopyFromClip(flags, nullptr, &clip);
    }

    TxDocument doc;
    // Declared after the documents it borrows pools from, so it goes first.
    TxDocument clip{TXDOC_CLIP};

private:
    std::vector<uint16_t> replaced_;
};

// The letters a.. for columns and 1.. for rows in A1:C3.
void FillSource(TxDocument& d) {
    for (uint16_t c = 0; c < 3; ++c)
        for (uint16_t r = 0; r < 3; ++r) {
            std::string s(1, char('a' + c));
            s += std::to_string(r + 1);
            d.SetString(c, r, 0, String(s.c_str()));
        }
}

TEST_F(TxDocumentAreaTest, PasteTilesTheMarkedArea) {
    struct Row {
        const char* name;
        uint16_t c1, r1, c2, r2;  // copied area of the source
        uint16_t t1, u1, t2, u2;  // marked target area
        const char* grid;         // target area plus one column and row
    } rows[] = {
        {"1x1 into 3x2", 0, 0, 0, 0, 3, 3, 5, 4, "a1,a1,a1,.|a1,a1,a1,.|.,.,.,."},
        {"2x2 into 4x4", 0, 0, 1, 1, 3, 3, 6, 6, "a1,b1,a1,b1,.|a2,b2,a2,b2,.|a1,b1,a1,b1,.|a2,b2,a2,b2,.|.,.,.,.,."},
        {"2x2 into 5x3: tiles cut at the mark", 0, 0, 1, 1, 3, 3, 7, 5,
         "a1,b1,a1,b1,a1,.|a2,b2,a2,b2,a2,.|a1,b1,a1,b1,a1,.|.,.,.,.,.,."},
        {"3x3 into 2x2: the block is cut", 0, 0, 2, 2, 3, 3, 4, 4, "a1,b1,.|a2,b2,.|.,.,."},
        {"clip not starting at A1", 1, 1, 1, 1, 3, 3, 4, 3, "b2,b2,.|.,.,."},
    };
    for (const Row& row : rows) {
        TxDocument source;
        source.MakeTable(0);
        source.SetTableSelected(0, true);
        FillSource(source);
        source.CopyToClip(row.c1, row.r1, row.c2, row.r2, false, &clip);
        TxDocument target;
        target.MakeTable(0);
        target.SetTableSelected(0, true);
        PasteInto(target, row.t1, row.u1, row.t2, row.u2);
        EXPECT_EQ(Grid(target, row.t1, row.u1, uint16_t(row.t2 + 1), uint16_t(row.u2 + 1)), row.grid) << row.name;
        // Nothing outside the mark is touched.
        EXPECT_EQ(Text(target, 0, 0, 0), "") << row.name;
        clip.DeleteAllTables();  // before the source's pools go
    }
}

TEST_F(TxDocumentAreaTest, ClipAreaAndCutMode) {
    FillSource(doc);
    TxDocument other;  // not a clip document: the copy does nothing there
    doc.CopyToClip(2, 2, 0, 1, true, &other);
    EXPECT_EQ(other.GetTableCount(), 0);
    EXPECT_FALSE(other.IsCutMode());

    doc.CopyToClip(2, 2, 0, 1, true, &clip);
    uint16_t w = 99, h = 99, c = 99, r = 99;
    clip.GetClipSize(w, h);
    clip.GetClipStart(c, r);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(clip.IsCutMode());
    EXPECT_EQ(Text(clip, 0, 1, 0), "a2");
    EXPECT_EQ(Text(clip, 0, 0, 0), "");  // outside the copied area
    // Outputs stay untouched outside a clip document.
    doc.GetClipSize(w, h);
    EXPECT_EQ(w, 2);

    // A clip document copies nothing further, and a paste into a clip does
    // nothing.
    clip.CopyToClip(0, 0, 0, 0, false, &clip);
    EXPECT_TRUE(clip.IsCutMode());
    clip.SetMarkArea(5, 5, 0, 5, 5, 0);
    clip.CopyFromClip(IDF_ALL, nullptr, &clip);
    EXPECT_EQ(Text(clip, 5, 5, 0), "");

    // A paste without clearing the cut keeps it; the default clears it.
    TxDocument target;
    target.MakeTable(0);
    target.SetTableSelected(0, true);
    target.SetMarkArea(0, 0, 0, 2, 1, 0);
    target.CopyFromClip(IDF_ALL, nullptr, &clip, false);
    EXPECT_TRUE(clip.IsCutMode());
    target.CopyFromClip(IDF_ALL, nullptr, &clip);
    EXPECT_FALSE(clip.IsCutMode());
    EXPECT_EQ(Grid(target, 0, 0, 2, 1), "a2,b2,c2|a3,b3,c3");
    clip.DeleteAllTables();
}

TEST_F(TxDocumentAreaTest, OneTableThroughTheProgramsClipDocument) {
    doc.MakeTable(1);
    Define(doc, "Satz", "$Tabelle2.$A$1");
    Define(doc, "Alt", "$Tabelle2.$A$2");
    Set(0, 0, "3", 1);
    Set(1, 0, "=Satz*2", 1);
    Set(2, 0, "fremd", 0);
    // An earlier copy left its names in the clip.
    doc.CopyToClip(0, 0, 0, 0, true, &clip);
    doc.CopyTabToClip(1, 0, 2, 0, 1);
    TxDocument* programClip = GetClipDocument();
    ASSERT_NE(programClip, nullptr);
    EXPECT_EQ(programClip->GetTableCount(), 2);
    EXPECT_FALSE(programClip->HasTable(0));
    String name;
    programClip->GetTableName(1, name);
    EXPECT_STREQ(name.GetStr(), "baeh");
    EXPECT_FALSE(programClip->IsCutMode());
    EXPECT_EQ(Text(*programClip, 1, 0, 1), "=Satz*2");
    // The code names the table by number: in the clip it shows the clip's name.
    EXPECT_EQ(NameText(*programClip, "Satz"), "$baeh.$A$1");
    EXPECT_EQ(NameText(*programClip, "Alt"), "missing");

    // A paste without a clip given takes the program's.
    TxDocument target;
    target.MakeTable(0);
    target.MakeTable(1);
    target.SetTableSelected(0, true);
    target.SetValue(0, 0, 1, 5.0);
    target.SetMarkArea(3, 3, 0, 4, 3, 0);
    target.CopyFromClip(IDF_ALL);
    EXPECT_EQ(Grid(target, 3, 3, 5, 3), "=Satz*2,.,.");
    EXPECT_EQ(target.GetValue(3, 3, 0), 10.0);
    EXPECT_EQ(NameText(target, "Satz"), "$Tabelle2.$A$1");
    programClip->DeleteAllTables();
    clip.DeleteAllTables();
}

TEST_F(TxDocumentAreaTest, EmptyClipPastesNothing) {
    Set(0, 0, "bleibt");
    doc.SetMarkArea(0, 0, 0, 1, 1, 0);
    doc.CopyFromClip(IDF_ALL, nullptr, &clip);
    EXPECT_EQ(Text(doc, 0, 0, 0), "bleibt");
}

TEST_F(TxDocumentAreaTest, ContentFlagsChooseWhatIsPasted) {
    Set(0, 0, "1");
    Set(0, 1, "Text");
    Set(0, 2, "=A1");
    doc.CopyToClip(0, 0, 0, 2, false, &clip);
    struct Row {
        const char* name;
        uint16_t flags;
        const char* column;  // D1:D3 after the paste over values 9
    } rows[] = {
        // the kinds pasted replace what was there; the target's cells of
        // those kinds go first
        {"everything", IDF_ALL, "1|Text|=D1"},
        {"values", IDF_VALUE, "1|.|."},
        {"texts", IDF_STRING, "9|Text|9"},
        {"formulas", IDF_FORMULA, "9|9|=D1"},
        {"values and texts", IDF_VALUE | IDF_STRING, "1|Text|."},
        {"attributes only", IDF_ATTRIB, "9|9|9"},
    };
    for (const Row& row : rows) {
        for (uint16_t r = 0; r < 3; ++r) doc.SetValue(3, r, 0, 9.0);
        PasteInto(doc, 3, 0, 3, 2, row.flags);
        EXPECT_EQ(Grid(doc, 3, 0, 3, 2), row.column) << row.name;
    }
    clip.DeleteAllTables();
}

TEST_F(TxDocumentAreaTest, PastedFormulasMoveTheirReferences) {
    Set(0, 0, "5");
    Set(1, 0, "=A1*2");
    Set(1, 1, "=$A$1+A1");
    doc.CopyToClip(1, 0, 1, 1, false, &clip);
    PasteInto(doc, 4, 4, 4, 5);
    EXPECT_EQ(Formula(doc, 4, 4, 0), "=D5*2");
    EXPECT_EQ(Formula(doc, 4, 5, 0), "=$A$1+D5");
    Set(3, 4, "4");
    EXPECT_EQ(doc.GetValue(4, 4, 0), 8.0);
    // The originals stay.
    EXPECT_EQ(Formula(doc, 1, 0, 0), "=A1*2");
    clip.DeleteAllTables();
}

TEST_F(TxDocumentAreaTest, CutAndPasteMovesReferencesToTheNewPlace) {
    Set(0, 0, "7");
    Set(5, 0, "=A1");
    ASSERT_TRUE(doc.GetDBCollection()->Insert(new TxDatabaseRange(String("Liste"), 0, 0, 0, 0, 0)));
    doc.CopyToClip(0, 0, 0, 0, true, &clip);
    doc.DeleteArea(0, 0, 0, 0, IDF_ALL);  // the view deletes the cut cells
    PasteInto(doc, 2, 4, 2, 4);
    EXPECT_EQ(Formula(doc, 5, 0, 0), "=C5");
    EXPECT_EQ(doc.GetValue(5, 0, 0), 7.0);
    EXPECT_EQ(DbArea(doc, "Liste"), "0:2,4-2,4");
    EXPECT_FALSE(clip.IsCutMode());
    // Pasted again, it is a copy: references stay.
    PasteInto(doc, 3, 6, 3, 6);
    EXPECT_EQ(Formula(doc, 5, 0, 0), "=C5");
    EXPECT_EQ(Text(doc, 3, 6, 0), "7");
    clip.DeleteAllTables();
}

TEST_F(TxDocumentAreaTest, TablesPasteFromTheClipTablesInTurn) {
    doc.MakeTable(1);
    doc.MakeTable(2);
    doc.SetTableSelected(2, true);
    Set(0, 0, "null");
    Set(0, 0, "zwei", 2);
    Set(0, 0, "eins", 1);  // not selected: not copied
    doc.CopyToClip(0, 0, 0, 0, false, &clip);
    EXPECT_TRUE(clip.HasTable(0));
    EXPECT_FALSE(clip.HasTable(1));
    EXPECT_TRUE(clip.HasTable(2));

    struct Row {
        const char* name;
        std::vector<uint16_t> selected;
        std::vector<std::string> pasted;  // B2 of tables 0..3
    } rows[] = {
        {"as many tables as the clip", {0, 1}, {"null", "zwei", "", ""}},
        {"more tables: the clip wraps", {0, 1, 2, 3}, {"null", "zwei", "null", "zwei"}},
        {"one table takes the first", {3}, {"", "", "", "null"}},
    };
    for (const Row& row : rows) {
        TxDocument target;
        for (uint16_t t = 0; t < 4; ++t) target.MakeTable(t);
        for (uint16_t t : row.selected) target.SetTableSelected(t, true);
        target.SetMarkArea(1, 1, 0, 1, 1, 0);
        target.CopyFromClip(IDF_ALL, nullptr, &clip);
        for (uint16_t t = 0; t < 4; ++t) EXPECT_EQ(Text(target, 1, 1, t), row.pasted[t]) << row.name << " table " << t;
    }

    // One clip table (the other documents' clip holds only table 0) serves
    // two selected tables.
    TxDocument single;
    single.MakeTable(0);
    single.SetTableSelected(0, true);
    single.SetString(0, 0, 0, String("x"));
    single.CopyToClip(0, 0, 0, 0, false, &clip);
    doc.SetMarkArea(4, 4, 0, 4, 4, 0);
    doc.CopyFromClip(IDF_ALL, nullptr, &clip);
    EXPECT_EQ(Text(doc, 4, 4, 0), "x");
    EXPECT_EQ(Text(doc, 4, 4, 2), "x");
    EXPECT_EQ(Text(doc, 4, 4, 1), "");
    clip.DeleteAllTables();
}

TEST_F(TxDocumentAreaTest, PastedTableReferencesFollowTheTableDistance) {
    doc.MakeTable(1);
    doc.MakeTable(2);
    Set(1, 0, "=Tabelle1.A1", 0);
    doc.CopyToClip(1, 0, 1, 0, false, &clip);
    doc.SetTableSelected(0, false);
    doc.SetTableSelected(2, true);
    PasteInto(doc, 1, 0, 1, 0, IDF_ALL, 2);
    // A relative table reference moves from table 0 to table 2.
    EXPECT_EQ(Formula(doc, 1, 0, 2), "=Tabelle3.A1");
    clip.DeleteAllTables();
}

TEST_F(TxDocumentAreaTest, NamesTravelWithTheClip) {
    Define(doc, "Alpha", "$A$1");  // index 1
    Define(doc, "Beta", "$A$2");   // index 2
    Define(doc, "Gamma", "$A$3");  // unused by the copy
    Set(2, 0, "=Alpha*10+Beta");
    doc.CopyToClip(2, 0, 2, 0, false, &clip);
    ASSERT_EQ(clip.GetRangeName()->GetCount(), 2);
    EXPECT_EQ(NameText(clip, "Gamma"), "missing");

    struct Row {
        const char* name;
        std::vector<const char*> names;  // defined in the target in this order
    } rows[] = {
        {"same indexes", {"Alpha", "Beta"}},
        {"indexes swapped", {"Beta", "Alpha"}},
        {"names missing, their indexes taken", {"Delta", "Epsilon", "Zeta"}},
        {"no names at all", {}},
    };
    for (const Row& row : rows) {
        TxDocument target;
        target.MakeTable(0);
        target.SetTableSelected(0, true);
        for (const char* n : row.names) Define(target, n, n[0] == 'A' ? "$A$1" : "$A$2");
        target.SetString(0, 0, 0, String("3"));
        target.SetString(0, 1, 0, String("4"));
        PasteInto(target, 1, 5, 1, 5);
        EXPECT_EQ(Formula(target, 1, 5, 0), "=Alpha*10+Beta") << row.name;
        EXPECT_EQ(target.GetValue(1, 5, 0), 34.0) << row.name;
        EXPECT_NE(NameText(target, "Alpha"), "missing") << row.name;
        EXPECT_NE(NameText(target, "Beta"), "missing") << row.name;
        // Every name has its own index number.
        const TxNamedRangeList& list = *target.GetRangeName();
        for (uint16_t i = 0; i < list.GetCount(); ++i)
            for (uint16_t j = uint16_t(i + 1); j < list.GetCount(); ++j)
                EXPECT_NE(list.GetRange(i)->GetIndex(), list.GetRange(j)->GetIndex()) << row.name;
    }
    clip.DeleteAllTables();
}

// A pasted formula that uses a name the target lacks moves its references
// like any other (by hand: =Betrag*2+A2 from B1 to E4 reads D5).
TEST_F(TxDocumentAreaTest, PastedFormulasWithNewNamesMoveTheirReferences) {
    Define(doc, "Betrag", "$A$1");
    Set(1, 0, "=Betrag*2+A2");
    doc.CopyToClip(1, 0, 1, 0, false, &clip);
    struct Row {
        const char* name;
        std::vector<const char*> names;  // defined in the target first
    } rows[] = {
        {"target without names", {}},
        {"the clip's index taken by another name", {"Anders"}},
    };
    for (const Row& row : rows) {
        TxDocument target;
        target.MakeTable(0);
        target.SetTableSelected(0, true);
        for (const char* n : row.names) Define(target, n, "$B$9");
        target.SetValue(0, 0, 0, 10.0);
        target.SetValue(3, 4, 0, 5.0);
        PasteInto(target, 4, 3, 4, 3);
        EXPECT_EQ(Formula(target, 4, 3, 0), "=Betrag*2+D5") << row.name;
        target.CalcAll();
        EXPECT_EQ(target.GetValue(4, 3, 0), 25.0) << row.name;
    }
    clip.DeleteAllTables();
}

// A cell copied into another document keeps its style: the target's style
// of that name, or a copy of the source's.
TEST_F(TxDocumentAreaTest, CopiedCellsKeepTheirStyle) {
    auto makeStyle = [](TxDocument& d, const char* name, uint32_t format) {
        PlxStyleSheet& sheet = d.GetStyleSheetPool()->Make(String(name), TX_STYLE_CELL);
        sheet.GetItemSet().Put(TxNumberFormatItem(format));
        return static_cast<TxStyleSheet*>(&sheet);
    };
    doc.SetValue(0, 0, 0, 0.5);
    doc.ApplyStyle(0, 0, 0, makeStyle(doc, "Anteil", NF_KEY_PERCENT_INT));
    doc.CopyToClip(0, 0, 0, 0, false, &clip);
    struct Row {
        const char* name;
        bool targetHasStyle;
        uint32_t format;  // the pasted cell's, from the style it links
    } rows[] = {
        {"a copy of the source's style", false, NF_KEY_PERCENT_INT},
        {"the target's style of that name", true, NF_KEY_PERCENT_DEC2},
    };
    for (const Row& row : rows) {
        TxDocument target;
        target.MakeTable(0);
        target.SetTableSelected(0, true);
        if (row.targetHasStyle) makeStyle(target, "Anteil", NF_KEY_PERCENT_DEC2);
        PasteInto(target, 2, 2, 2, 2);
        const TxStyleSheet* style = target.GetStyle(2, 2, 0);
        ASSERT_NE(style, nullptr) << row.name;
        EXPECT_EQ(std::string(style->GetName().GetStr()), "Anteil") << row.name;
        EXPECT_EQ(&style->GetPool(), target.GetStyleSheetPool()) << row.name;
        EXPECT_EQ(target.GetNumberFormat(2, 2, 0), row.format) << row.name;
        // A table transferred from the source keeps the style too.
        ASSERT_TRUE(target.TransferTable(doc, 0, 1)) << row.name;
        style = target.GetStyle(0, 0, 1);
        ASSERT_NE(style, nullptr) << row.name;
        EXPECT_EQ(std::string(style->GetName().GetStr()), "Anteil") << row.name;
    }
    clip.DeleteAllTables();
}

TEST_F(TxDocumentAreaTest, UndoDocumentRestoresAnArea) {
    doc.MakeTable(1);
    for (uint16_t t = 0; t < 2; ++t)
        for (uint16_t r = 0; r < 3; ++r) doc.SetValue(1, r, t, 10.0 * t + r);
    Set(5, 9, "=B2");
    auto undo = std::make_unique<TxDocument>(TXDOC_UNDO);
    undo->InitUndo(doc.GetPool(), 0, 1);
    EXPECT_EQ(undo->GetPool(), doc.GetPool());
    EXPECT_FALSE(undo->OwnsPools());
    doc.CopyToDocument(0, 0, 0, 2, 2, 1, IDF_ALL, false, *undo);
    EXPECT_EQ(undo->GetValue(1, 2, 1), 12.0);
    EXPECT_EQ(undo->GetCellType(5, 9, 0), 0);  // outside the area

    // The change, then its undo.
    doc.DeleteAreaTab(0, 0, 2, 2, 0, IDF_ALL);
    doc.SetValue(0, 0, 1, 99.0);
    doc.DeleteAreaTab(0, 0, 2, 2, 1, IDF_ALL);
    undo->CopyToDocument(0, 0, 0, 2, 2, 1, IDF_ALL, false, doc);
    EXPECT_EQ(Grid(doc, 0, 0, 2, 2, 0), ".,0,.|.,1,.|.,2,.");
    EXPECT_EQ(Grid(doc, 0, 0, 2, 2, 1), ".,10,.|.,11,.|.,12,.");
    EXPECT_EQ(doc.GetValue(5, 9, 0), 1.0);

    // Other operations of the kind do nothing in the wrong document.
    doc.InitUndo(nullptr, 0, 0);
    EXPECT_NE(doc.GetPool(), nullptr);
    doc.AddUndoTab(5, 5);
    EXPECT_FALSE(doc.HasTable(5));
    undo->AddUndoTab(3, 2);
    EXPECT_TRUE(undo->HasTable(2));
    EXPECT_TRUE(undo->HasTable(3));
    // Table indexes above 255 copy nothing.
    doc.SetValue(0, 0, 1, 99.0);
    doc.CopyToDocument(0, 0, 1, 2, 2, 300, IDF_ALL, false, *undo);
    EXPECT_EQ(undo->GetCellType(0, 0, 1), 0);
}

TEST_F(TxDocumentAreaTest, UndoToDocumentRestoresFormulasOutsideTheArea) {
    doc.MakeTable(1);
    doc.MakeTable(2);
    Set(0, 4, "5", 0);
    Set(3, 0, "=A5", 0);           // table before the area: formulas come back
    Set(3, 0, "=Tabelle1.A5", 2);  // in the area's table, outside the area
    Set(0, 0, "alt", 2);           // in the area
    TxDocument undo(TXDOC_UNDO);
    undo.InitUndo(doc.GetPool(), 0, 2);
    doc.CopyToDocument(0, 0, 0, TX_MAXCOL, TX_MAXROW, 2, IDF_ALL, false, undo);

    // The change: inserting rows moved the references.
    ASSERT_TRUE(doc.InsertRow(0, 0, TX_MAXCOL, 0, 1, 2));
    EXPECT_EQ(Formula(doc, 3, 0, 0), "=A7");
    EXPECT_EQ(Formula(doc, 3, 0, 2), "=Tabelle1.A7");
    Set(0, 0, "neu", 2);

    undo.UndoToDocument(0, 0, 2, 1, 1, 2, IDF_ALL, false, doc);
    EXPECT_EQ(Formula(doc, 3, 0, 0), "=A5");
    EXPECT_EQ(Formula(doc, 3, 0, 2), "=Tabelle1.A5");
    EXPECT_EQ(Text(doc, 0, 0, 2), "alt");
}

TEST_F(TxDocumentAreaTest, InsertedRowsMoveCellsAndEveryKindOfReference) {
    doc.MakeTable(1);
    Set(0, 4, "5");
    Set(2, 0, "=A5");
    Set(2, 1, "=A1");
    Set(3, 0, "=Tabelle2.A5");               // a table outside the insertion
    Define(doc, "Preis", "$Tabelle1.$A$5");  // absolute in all parts: it follows
    ASSERT_TRUE(doc.GetDBCollection()->Insert(new TxDatabaseRange(String("Liste"), 0, 0, 3, 1, 5)));
    doc.SetEmbeddedArea(TxAddress(0, 2, 0), TxAddress(3, 6, 0));

    // Two rows at row 2 of table 0.
    ASSERT_TRUE(doc.InsertRow(0, 0, TX_MAXCOL, 0, 1, 2));
    EXPECT_EQ(Text(doc, 0, 6, 0), "5");
    EXPECT_EQ(Text(doc, 0, 4, 0), "");
    EXPECT_EQ(Formula(doc, 2, 0, 0), "=A7");
    // C2 moved to C4; its reference above the insertion stays.
    EXPECT_EQ(Formula(doc, 2, 3, 0), "=A1");
    EXPECT_EQ(Formula(doc, 3, 0, 0), "=Tabelle2.A5");
    EXPECT_EQ(NameText(doc, "Preis"), "$Tabelle1.$A$7");
    EXPECT_EQ(DbArea(doc, "Liste"), "0:0,5-1,7");
    TxAddress start, end;
    doc.GetEmbedded(start, end);
    EXPECT_EQ(start.GetRow(), 4);
    EXPECT_EQ(end.GetRow(), 8);
    EXPECT_EQ(doc.GetValue(2, 0, 0), 5.0);

    // Deleting them again.
    bool outline = true;
    doc.DeleteRow(0, 0, TX_MAXCOL, 0, 1, 2, nullptr, &outline);
    EXPECT_FALSE(outline);
    EXPECT_EQ(Formula(doc, 2, 0, 0), "=A5");
    EXPECT_EQ(NameText(doc, "Preis"), "$Tabelle1.$A$5");
    EXPECT_EQ(DbArea(doc, "Liste"), "0:0,3-1,5");
    EXPECT_EQ(doc.GetValue(2, 0, 0), 5.0);
}

TEST_F(TxDocumentAreaTest, InsertingRowsOverSeveralTables) {
    doc.MakeTable(1);
    Set(0, 9, "10", 0);
    Set(4, 0, "=A10+A3", 0);
    Set(4, 0, "=Tabelle1.A10", 1);
    struct Row {
        const char* name;
        uint16_t tab1, tab2;
        uint16_t row, count;
        bool answer;
        const char* formula0;  // E1 of table 0
        const char* formula1;  // E1 of table 1
    } rows[] = {
        {"2 rows at row 5 over both tables", 0, 1, 4, 2, true, "=A12+A3", "=Tabelle1.A12"},
        {"only table 1: table 0 stays", 1, 1, 4, 2, true, "=A12+A3", "=Tabelle1.A12"},
        {"only table 0 again", 0, 0, 4, 2, true, "=A14+A3", "=Tabelle1.A14"},
        {"a table range past the last table still updates", 0, 300, 0, 1, true, "=A15+A4", "=Tabelle1.A15"},
        {"a row outside the table", 0, 1, 8192, 1, false, "=A15+A4", "=Tabelle1.A15"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(doc.InsertRow(0, row.tab1, TX_MAXCOL, row.tab2, row.row, row.count), row.answer) << row.name;
        // Formulas in inserted-over rows moved down with their cells.
        uint16_t r0 = 0;
        while (r0 < 20 && doc.GetCellType(4, r0, 0) != CELLTYPE_FORMULA) ++r0;
        uint16_t r1 = 0;
        while (r1 < 20 && doc.GetCellType(4, r1, 1) != CELLTYPE_FORMULA) ++r1;
        EXPECT_EQ(Formula(doc, 4, r0, 0), row.formula0) << row.name;
        EXPECT_EQ(Formula(doc, 4, r1, 1), row.formula1) << row.name;
    }

    // Data in row 8191 of one table refuses the insertion everywhere, the
    // references included.
    Set(7, TX_MAXROW, "voll", 1);
    EXPECT_FALSE(doc.InsertRow(0, 0, TX_MAXCOL, 1, 4, 2));
    EXPECT_EQ(Formula(doc, 4, 1, 0), "=A15+A4");
    EXPECT_EQ(Text(doc, 7, TX_MAXROW, 1), "voll");
}

TEST_F(TxDocumentAreaTest, DeletingTheLastRowsUpdatesLikeAnyOther) {
    // Deletions that reach the last row update as any other: references to
    // the deleted rows become bad, areas lose those rows.
    Set(0, 8190, "weg");
    Set(1, 0, "=A8191");
    Set(1, 1, "=ANZAHL2(A8000:A8192)");
    Define(doc, "Ende", "$Tabelle1.$A$8192");
    doc.DeleteRow(0, 0, TX_MAXCOL, 0, 8190, 2);
    EXPECT_EQ(Text(doc, 0, 8190, 0), "");
    EXPECT_EQ(Formula(doc, 1, 0, 0), "=#BEZUG!.A8191");
    EXPECT_EQ(Formula(doc, 1, 1, 0), "=ANZAHL2(A8000:A8190)");
    EXPECT_EQ(NameText(doc, "Ende"), "$#BEZUG!.$A$8192");
}

// The sound rule for stored references after deleted cells, with the cases
// users meet (expected values by hand).
TEST_F(TxDocumentAreaTest, DeletedCellsLeaveReferencesAndAreas) {
    for (uint16_t r = 0; r < 10; ++r) doc.SetValue(0, r, 0, r + 1.0);
    Set(0, 10, "=SUMME(A1:A10)");
    // Row 10 deleted: the sum covers the nine rows left, no circle.
    doc.DeleteRow(0, 0, TX_MAXCOL, 0, 9, 1);
    EXPECT_EQ(Formula(doc, 0, 9, 0), "=SUMME(A1:A9)");
    doc.CalcAll();
    uint16_t error = 0;
    doc.GetErrCode(0, 9, 0, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(doc.GetValue(0, 9, 0), 45.0);

    // Column C under =SUMME(A1:C1) and B under =B1*10.
    Set(0, 20, "1");
    Set(1, 20, "2");
    Set(2, 20, "3");
    Set(3, 20, "100");
    Set(5, 21, "=SUMME(A21:C21)");
    Set(5, 22, "=B21*10");
    doc.DeleteCol(0, 0, TX_MAXROW, 0, 2, 1);
    EXPECT_EQ(Formula(doc, 4, 21, 0), "=SUMME(A21:B21)");
    doc.DeleteCol(0, 0, TX_MAXROW, 0, 1, 1);
    EXPECT_EQ(Formula(doc, 3, 22, 0), "=#BEZUG!.B21*10");
    doc.CalcAll();
    doc.GetErrCode(3, 22, 0, error);
    EXPECT_EQ(error, 524);
    EXPECT_EQ(doc.GetValue(3, 21, 0), 1.0);
}

TEST_F(TxDocumentAreaTest, DatabaseRangesLoseDeletedRows) {
    struct Row {
        const char* name;
        uint16_t row, count;  // deleted rows
        const char* area;     // of the range over rows 10..20 (0-based 9..19)
    } rows[] = {
        {"rows 18..22", 17, 5, "0:0,9-3,16"},
        {"rows 8..12", 7, 5, "0:0,7-3,14"},
        {"rows 9..23", 8, 15, "missing"},
        {"rows 8000..8192", 7999, 193, "0:0,9-3,19"},
    };
    for (const Row& row : rows) {
        TxDatabaseRangeList* list = doc.GetDBCollection();
        list->FreeAll();
        ASSERT_TRUE(list->Insert(new TxDatabaseRange(String("Daten"), 0, 0, 9, 3, 19)));
        doc.DeleteRow(0, 0, TX_MAXCOL, 0, row.row, row.count);
        EXPECT_EQ(DbArea(doc, "Daten"), row.area) << row.name;
    }
    // Through the last row over the range's end.
    doc.GetDBCollection()->FreeAll();
    ASSERT_TRUE(doc.GetDBCollection()->Insert(new TxDatabaseRange(String("Ende"), 0, 0, 8100, 3, 8191)));
    doc.DeleteRow(0, 0, TX_MAXCOL, 0, 7999, 193);
    EXPECT_EQ(DbArea(doc, "Ende"), "missing");
    ASSERT_TRUE(doc.GetDBCollection()->Insert(new TxDatabaseRange(String("Ende"), 0, 0, 7990, 3, 8191)));
    doc.DeleteRow(0, 0, TX_MAXCOL, 0, 8000, 192);
    EXPECT_EQ(DbArea(doc, "Ende"), "0:0,7990-3,7999");
}

TEST_F(TxDocumentAreaTest, NamesAndDatabaseRangesFollowTables) {
    doc.MakeTable(1);
    doc.MakeTable(2);
    Define(doc, "Ziel", "$Tabelle3.$B$2");
    ASSERT_TRUE(doc.GetDBCollection()->Insert(new TxDatabaseRange(String("Liste"), 2, 0, 0, 1, 5)));
    ASSERT_TRUE(doc.InsertTable(0, String("Neu")));
    EXPECT_EQ(NameText(doc, "Ziel"), "$Tabelle3.$B$2");
    EXPECT_EQ(DbArea(doc, "Liste"), "3:0,0-1,5");
    ASSERT_TRUE(doc.DeleteTable(1));  // Tabelle1
    EXPECT_EQ(NameText(doc, "Ziel"), "$Tabelle3.$B$2");
    EXPECT_EQ(DbArea(doc, "Liste"), "2:0,0-1,5");
    // Tabelle3 moved to the front: its database range goes with it.
    ASSERT_TRUE(doc.MoveTable(2, 0));
    EXPECT_EQ(DbArea(doc, "Liste"), "0:0,0-1,5");
    ASSERT_TRUE(doc.DeleteTable(0));
    EXPECT_EQ(DbArea(doc, "Liste"), "missing");
    EXPECT_EQ(NameText(doc, "Ziel").find("Tabelle3"), std::string::npos);
}

TEST_F(TxDocumentAreaTest, ColumnsInsertedAndDeleted) {
    Set(4, 0, "5");
    Set(0, 1, "=E1");
    Define(doc, "Wert", "$Tabelle1.$E$1");
    ASSERT_TRUE(doc.InsertCol(0, 0, TX_MAXROW, 0, 2, 3));
    EXPECT_EQ(Text(doc, 7, 0, 0), "5");
    EXPECT_EQ(Formula(doc, 0, 1, 0), "=H1");
    EXPECT_EQ(NameText(doc, "Wert"), "$Tabelle1.$H$1");
    doc.DeleteCol(0, 0, TX_MAXROW, 0, 2, 3);
    EXPECT_EQ(Formula(doc, 0, 1, 0), "=E1");
    EXPECT_EQ(NameText(doc, "Wert"), "$Tabelle1.$E$1");
    // Data in the last column refuses an insertion.
    Set(TX_MAXCOL, 0, "voll");
    EXPECT_FALSE(doc.InsertCol(0, 0, TX_MAXROW, 0, 2, 1));
    EXPECT_EQ(Formula(doc, 0, 1, 0), "=E1");
}

TEST_F(TxDocumentAreaTest, MovedAreaTakesItsReferencesAlong) {
    Set(0, 0, "1");
    Set(6, 0, "=A1+B2");
    Set(6, 1, "=C3");  // outside the moved block
    Define(doc, "Ecke", "$Tabelle1.$A$1");
    Define(doc, "Relativ", "$A$1");  // its table is relative: it stays
    ASSERT_TRUE(doc.GetDBCollection()->Insert(new TxDatabaseRange(String("Block"), 0, 0, 0, 1, 1)));
    // A1:B2 went to D5:E6: the area is the destination, the deltas new - old.
    doc.UpdateReference(TX_UPDATE_MOVE, 3, 4, 0, 4, 5, 0, 3, 4, 0);
    EXPECT_EQ(Formula(doc, 6, 0, 0), "=D5+E6");
    EXPECT_EQ(Formula(doc, 6, 1, 0), "=C3");
    EXPECT_EQ(NameText(doc, "Ecke"), "$Tabelle1.$D$5");
    EXPECT_EQ(NameText(doc, "Relativ"), "$A$1");
    EXPECT_EQ(DbArea(doc, "Block"), "0:3,4-4,5");
}

TEST_F(TxDocumentAreaTest, MarksOverSeveralTables) {
    for (uint16_t t = 1; t < 4; ++t) doc.MakeTable(t);
    doc.SetTableSelected(2, true);  // tables 0 and 2 selected, 1 and 3 not
    doc.SetMarkArea(3, 4, 0, 1, 2, 2);
    uint16_t c1, r1, t1, c2, r2, t2;
    doc.GetMarkArea(c1, r1, t1, c2, r2, t2);
    EXPECT_EQ(std::vector<uint16_t>({c1, r1, t1, c2, r2, t2}), std::vector<uint16_t>({1, 2, 0, 3, 4, 2}));
    EXPECT_TRUE(doc.IsCellMarked(2, 3, 1));  // the simple mark covers its table range
    EXPECT_FALSE(doc.IsCellMarked(2, 3, 1, true));

    doc.MarkToMulti();
    EXPECT_FALSE(doc.IsMarked());
    ASSERT_TRUE(doc.IsMultiMarked());
    doc.GetMultiMarkArea(c1, r1, t1, c2, r2, t2);
    EXPECT_EQ(std::vector<uint16_t>({c1, r1, t1, c2, r2, t2}), std::vector<uint16_t>({1, 2, 0, 3, 4, 2}));
    struct Cell {
        uint16_t col, row, tab;
        bool marked;
    } cells[] = {{1, 2, 0, true},  {3, 4, 2, true},  {2, 3, 1, false},  {2, 3, 3, false},
                 {0, 2, 0, false}, {3, 5, 2, false}, {2, 3, 300, false}};
    for (const Cell& c : cells)
        EXPECT_EQ(doc.IsCellMarked(c.col, c.row, c.tab), c.marked) << c.col << "," << c.row << "," << c.tab;

    // Fixed marks do not convert.
    doc.SetMarkFixed(true);
    doc.MarkToSimple();
    EXPECT_TRUE(doc.IsMultiMarked());
    doc.SetMarkFixed(false);
    // Table 1 lies in the bounds unmarked: the marks stay in the tables.
    doc.MarkToSimple();
    EXPECT_FALSE(doc.IsMarked());
    EXPECT_TRUE(doc.IsMultiMarked());

    // With tables 0..2 marked, one rectangle folds back into the simple
    // mark; a second does not.
    doc.ResetMark();
    doc.SetTableSelected(1, true);
    doc.SetMarkArea(1, 2, 0, 3, 4, 2);
    doc.MarkToMulti();
    doc.MarkToSimple();
    EXPECT_TRUE(doc.IsMarked());
    EXPECT_FALSE(doc.IsMultiMarked());
    EXPECT_FALSE(doc.IsCellMarked(2, 3, 1, true));  // the runs were reset
    doc.MarkToMulti();
    doc.MarkMultiArea(10, 10, 11, 11, true);
    doc.GetMultiMarkArea(c1, r1, t1, c2, r2, t2);
    EXPECT_EQ(std::vector<uint16_t>({c1, r1, t1, c2, r2, t2}), std::vector<uint16_t>({1, 2, 0, 11, 11, 2}));
    doc.MarkToSimple();
    EXPECT_FALSE(doc.IsMarked());
    EXPECT_TRUE(doc.IsMultiMarked());

    // The marks go to another document.
    TxDocument other;
    for (uint16_t t = 0; t < 3; ++t) other.MakeTable(t);
    other.SetMarkArea(20, 20, 0, 21, 21, 0);
    doc.CopyMarksTo(other);
    EXPECT_TRUE(other.IsMultiMarked());
    EXPECT_FALSE(other.IsMarked());  // its own mark was reset
    EXPECT_TRUE(other.IsCellMarked(10, 11, 2));
    EXPECT_TRUE(other.IsCellMarked(2, 3, 1));
    EXPECT_FALSE(other.IsCellMarked(5, 5, 1));
    EXPECT_FALSE(other.IsCellMarked(20, 20, 0));
    other.GetMultiMarkArea(c1, r1, t1, c2, r2, t2);
    EXPECT_EQ(std::vector<uint16_t>({c1, r1, t1, c2, r2, t2}), std::vector<uint16_t>({1, 2, 0, 11, 11, 2}));
    EXPECT_TRUE(doc.IsCellMarked(10, 11, 2));  // the source keeps its marks

    // The marks of one table go to the other selected tables.
    doc.ResetMark();
    EXPECT_FALSE(doc.IsCellMarked(10, 11, 2));
    doc.SetTableSelected(1, false);
    doc.MarkMultiArea(0, 0, 0, 0, true);
    doc.GetTable(0)->SetMarkArea(5, 5, 5, 5, true);
    doc.CopyMarksToSelectedTables(0);
    EXPECT_TRUE(doc.IsCellMarked(5, 5, 2));
    EXPECT_FALSE(doc.IsCellMarked(5, 5, 1));
    EXPECT_FALSE(doc.IsCellMarked(5, 5, 3));
    doc.CopyMarksToSelectedTables(9);  // missing table: nothing
    EXPECT_TRUE(doc.IsCellMarked(5, 5, 2));
    doc.ResetMark();
}

TEST_F(TxDocumentAreaTest, WholeColumnsAndRowsMarked) {
    struct Row {
        const char* name;
        uint16_t c1, r1, c2, r2;
        bool multi;  // converted to a multi-mark first
        bool column2, row5;
    } rows[] = {
        {"simple mark of whole columns", 1, 0, 3, TX_MAXROW, false, true, false},
        {"rows 1..8191 are not the whole column", 1, 1, 3, TX_MAXROW, false, false, false},
        {"simple mark of whole rows", 0, 4, TX_MAXCOL, 6, false, false, true},
        {"multi-mark of whole columns", 1, 0, 3, TX_MAXROW, true, true, false},
        {"multi-mark of whole rows", 0, 4, TX_MAXCOL, 6, true, false, true},
        {"multi-mark of a block", 1, 1, 3, 6, true, false, false},
    };
    for (const Row& row : rows) {
        doc.ResetMark();
        doc.SetMarkArea(row.c1, row.r1, 0, row.c2, row.r2, 0);
        if (row.multi) doc.MarkToMulti();
        EXPECT_EQ(doc.IsColumnMarked(2, 0), row.column2) << row.name;
        EXPECT_EQ(doc.IsRowMarked(5, 0), row.row5) << row.name;
        EXPECT_FALSE(doc.IsColumnMarked(2, 1)) << row.name;  // no table 1
    }
    doc.ResetMark();

    // Columns and rows that hold any mark.
    doc.SetMarkArea(1, 3, 0, 2, 5, 0);
    doc.MarkMultiArea(5, 9, 5, 9, true);
    std::vector<TxMarkRange> ranges;
    EXPECT_EQ(doc.GetMarkedColumnRanges(ranges), 2);  // the simple mark is converted first
    EXPECT_EQ(ranges, std::vector<TxMarkRange>({{1, 2}, {5, 5}}));
    EXPECT_EQ(doc.GetMarkedRowRanges(ranges), 2);
    EXPECT_EQ(ranges, std::vector<TxMarkRange>({{3, 5}, {9, 9}}));
    doc.ResetMark();
    EXPECT_EQ(doc.GetMarkedColumnRanges(ranges), 0);

    doc.MarkMultiArea(1, 3, 1, 7, true);
    std::unique_ptr<TxMarkRunIterator> it(doc.CreateMarkIterator(1, 0));
    ASSERT_NE(it, nullptr);
    uint16_t first, last;
    ASSERT_TRUE(it->Next(first, last));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 7);
    EXPECT_EQ(doc.CreateMarkIterator(1, 5), nullptr);
    EXPECT_EQ(doc.CreateMarkIterator(1, 300), nullptr);
    EXPECT_EQ(doc.CreateMarkIterator(300, 0), nullptr);
    doc.ResetMark();
}

TEST_F(TxDocumentAreaTest, EmbeddingRectangle) {
    // Columns 1138 twips wide, rows 256 high, column B 2000 wide, C hidden.
    doc.SetColWidth(1, 0, 2000);
    doc.ShowColumn(2, 0, false);
    struct Row {
        const char* name;
        TxAddress start, end;
        Rectangle rect;
    } rows[] = {
        {"A1", TxAddress(0, 0, 0), TxAddress(0, 0, 0), Rectangle(0, 0, 1999, 449)},
        {"B2:D3 with C hidden", TxAddress(1, 1, 0), TxAddress(3, 2, 0),
         Rectangle(1999, 449, int32_t((1138 + 2000 + 1138) * 1.7572990175729903), int32_t(768 * 1.7572990175729903))},
        {"missing table", TxAddress(0, 0, 4), TxAddress(1, 1, 4), Rectangle(0, 0, -32767, -32767)},
    };
    for (const Row& row : rows) {
        doc.SetEmbeddedArea(row.start, row.end);
        Rectangle r = doc.GetEmbeddedRect();
        EXPECT_EQ(std::vector<int32_t>({r.Left(), r.Top(), r.Right(), r.Bottom()}),
                  std::vector<int32_t>({row.rect.Left(), row.rect.Top(), row.rect.Right(), row.rect.Bottom()}))
            << row.name;
    }

    struct Back {
        const char* name;
        Rectangle rect;
        uint16_t c1, r1, c2, r2;
    } backs[] = {
        {"left 0", Rectangle(0, 0, 100, 100), 0, 0, 0, 0},
        {"the rectangle of B2:D3", Rectangle(2000, 450, 7508, 1349), 1, 1, 3, 2},
        {"wider and higher than the table", Rectangle(0, 0, 2000000000, 2000000000), 0, 0, TX_MAXCOL, TX_MAXROW},
    };
    for (const Back& b : backs) {
        doc.ResetEmbedded();
        doc.SetEmbedded(b.rect);
        ASSERT_TRUE(doc.IsEmbedded()) << b.name;
        TxAddress start, end;
        doc.GetEmbedded(start, end);
        EXPECT_EQ(std::vector<uint16_t>({start.GetCol(), start.GetRow(), end.GetCol(), end.GetRow(), end.GetTab()}),
                  std::vector<uint16_t>({b.c1, b.r1, b.c2, b.r2, 0}))
            << b.name;
    }
    doc.ResetEmbedded();
    TxAddress start, end;
    doc.GetEmbedded(start, end);
    EXPECT_FALSE(doc.IsEmbedded());
    EXPECT_EQ(end.GetRow(), 0);
    // Without table 0 nothing is set.
    TxDocument empty;
    empty.SetEmbedded(Rectangle(0, 0, 100, 100));
    EXPECT_FALSE(empty.IsEmbedded());
}

}  // namespace

// Moving a table keeps every reference to it, from its own cells and from
// the other tables' cells.
TEST_F(TxDocumentAreaTest, MovedTableKeepsTheReferencesToIt) {
    doc.MakeTable(1);
    doc.MakeTable(2);
    Set(0, 0, "5", 1);
    Set(0, 0, "=$Tabelle2.A1*2", 0);
    Set(1, 0, "=A1+1", 1);
    Set(0, 1, "=$Tabelle3.A1", 0);
    Set(0, 0, "7", 2);
    ASSERT_TRUE(doc.MoveTable(1, 0));  // Tabelle2, Tabelle1, Tabelle3
    doc.CalcAll();
    EXPECT_DOUBLE_EQ(doc.GetValue(0, 0, 1), 10.0) << Formula(doc, 0, 0, 1);
    EXPECT_DOUBLE_EQ(doc.GetValue(1, 0, 0), 6.0) << Formula(doc, 1, 0, 0);
    EXPECT_DOUBLE_EQ(doc.GetValue(0, 1, 1), 7.0) << Formula(doc, 0, 1, 1);
    ASSERT_TRUE(doc.MoveTable(0, TXTAB_APPEND));  // Tabelle1, Tabelle3, Tabelle2
    doc.CalcAll();
    EXPECT_DOUBLE_EQ(doc.GetValue(0, 0, 0), 10.0) << Formula(doc, 0, 0, 0);
    EXPECT_DOUBLE_EQ(doc.GetValue(0, 1, 0), 7.0) << Formula(doc, 0, 1, 0);
}

// A name over an area follows deleted rows like a formula's area does.
TEST_F(TxDocumentAreaTest, AreaNameFollowsDeletedRows) {
    ASSERT_TRUE(doc.GetRangeName()->Insert(new TxNamedRange(doc.GetFormulaContext(), String("Ende"),
                                                            String("$Tabelle1.$A$5:$A$6"), 0, 0, 0, TXNAME_AREA)));
    Set(0, 4, "2");
    Set(0, 5, "3");
    Set(2, 0, "=SUMME(Ende)");
    doc.CalcAll();
    ASSERT_DOUBLE_EQ(doc.GetValue(2, 0, 0), 5.0);
    doc.DeleteRow(0, 0, TX_MAXCOL, 0, 1, 2);
    EXPECT_EQ(NameText(doc, "Ende"), "$Tabelle1.$A$3:$A$4");
    doc.CalcAll();
    EXPECT_DOUBLE_EQ(doc.GetValue(2, 0, 0), 5.0);
}

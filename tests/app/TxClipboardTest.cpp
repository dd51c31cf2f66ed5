// Cut, copy, paste, paste special and dragging on a real document shell with
// the system clipboard of the off-screen platform: every change is compared
// cell by cell, then undone (the document must be exactly as before) and
// redone. Expected cells come from the rules of each operation, by hand.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/TxDocShell.h"
#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxColumn.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxTable.h"
#include "obgui/Application.h"
#include "obgui/Clipboard.h"
#include "obgui/DialogSeam.h"
#include "obitems/FontItem.h"
#include "plxapp/PlxUndoManager.h"
#include "view/TxClipboard.h"
#include "view/TxClipboardData.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

// A cell as the user reads it: a formula's text, else the shown text; "b"
// after it when the cell is bold.
std::string Cell(const TxDocument& rDoc, uint16_t c, uint16_t r, uint16_t t = 0) {
    String a;
    if (rDoc.GetCellType(c, r, t) == CELLTYPE_FORMULA)
        rDoc.GetFormula(c, r, t, a);
    else
        rDoc.GetString(c, r, t, a);
    std::string s = a.ToUtf8();
    if (const auto* p = static_cast<const WeightItem*>(rDoc.GetAttr(c, r, t, ATTR_FONT_WEIGHT)); p && p->IsBold())
        s += " b";
    return s;
}

std::vector<std::string> Cells(const TxDocument& rDoc, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2,
                               uint16_t t = 0) {
    std::vector<std::string> a;
    for (uint16_t r = r1; r <= r2; ++r)
        for (uint16_t c = c1; c <= c2; ++c) a.push_back(Cell(rDoc, c, r, t));
    return a;
}

void CheckDone(const ScriptedDialogs& r) {
    EXPECT_EQ(r.GetPending(), 0u);
    for (const String& s : r.GetUnexpected()) ADD_FAILURE() << "unexpected " << s.ToUtf8();
}

// The first 12 columns and 20 rows of both tables.
std::vector<std::string> Snapshot(const TxDocument& rDoc) {
    std::vector<std::string> a = Cells(rDoc, 0, 0, 11, 19, 0);
    std::vector<std::string> b = Cells(rDoc, 0, 0, 11, 19, 1);
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A shell over two tables: the block A1:B2 (2, =A1*10 / empty, 7; A1 bold)
// and the target D1:E2 (10, 5 / 3, 14) on the first.
struct ClipFixture {
    ScriptedDialogs aBoxes;
    TxDocShell aShell;
    std::unique_ptr<TxViewState> pState;
    std::unique_ptr<TxViewFunc> pView;

    ClipFixture() {
        Application::Init();
        aShell.InitNew();
        TxDocument& rDoc = Doc();
        rDoc.MakeTable(1);
        rDoc.SetValue(0, 0, 0, 2);
        rDoc.SetString(1, 0, 0, String("=A1*10"));
        rDoc.SetValue(1, 1, 0, 7);
        rDoc.ApplyAttr(0, 0, 0, WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
        rDoc.SetValue(3, 0, 0, 10);
        rDoc.SetValue(4, 0, 0, 5);
        rDoc.SetValue(3, 1, 0, 3);
        rDoc.SetValue(4, 1, 0, 14);
        rDoc.SetTableSelected(0, true);
        pState = std::make_unique<TxViewState>(&rDoc);
        pView = std::make_unique<TxViewFunc>(*pState, aShell);
        pView->Activate();
        Undo().Clear();
    }
    ~ClipFixture() { ObClipboard::SetDataObject(nullptr); }
    TxDocument& Doc() { return *aShell.GetDocument(); }
    PlxUndoManager& Undo() { return *aShell.GetUndoManager(); }
    void Cursor(uint16_t c, uint16_t r) {
        Doc().ResetMark();
        pState->SetCurX(c);
        pState->SetCurY(r);
    }
    void Mark(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
        Cursor(c1, r1);
        Doc().SetMarkArea(c1, r1, 0, c2, r2, 0);
    }
    // Copies A1:B2 and puts the cursor on D1.
    void CopyBlock() {
        Mark(0, 0, 1, 1);
        pView->CopyToClipboard(nullptr, false);
        Cursor(3, 0);
    }
    // Undo gives back the state before, redo the state after.
    void CheckUndoRedo(const std::vector<std::string>& rBefore) {
        const std::vector<std::string> aAfter = Snapshot(Doc());
        ASSERT_GE(Undo().GetUndoActionCount(), 1u);
        Undo().Undo();
        EXPECT_EQ(Snapshot(Doc()), rBefore);
        Undo().Redo();
        EXPECT_EQ(Snapshot(Doc()), aAfter);
    }
};

TEST(TxClipboardTest, PasteSpecialCellByCell) {
    struct Row {
        const char* pName;
        TxPasteSpecial aChoice;
        std::vector<std::string> aExpected;  // D1, E1, D2, E2
    };
    const Row aRows[] = {
        {"everything", {63, PASTE_OP_NONE, false, false, false}, {"2 b", "=D1*10", "", "7"}},
        // The kinds not chosen go from the target as well.
        {"numbers only", {IDF_VALUE, PASTE_OP_NONE, false, false, false}, {"2", "", "", "7"}},
        {"formats only", {IDF_ATTRIB, PASTE_OP_NONE, false, false, false}, {"10 b", "5", "3", "14"}},
        // An empty clip cell leaves the former cell under an operation.
        {"add", {63, PASTE_OP_ADD, false, false, false}, {"12 b", "=5+(D1*10)", "3", "21"}},
        {"subtract", {63, PASTE_OP_SUBTRACT, false, false, false}, {"8 b", "=5-(D1*10)", "3", "7"}},
        {"multiply", {63, PASTE_OP_MULTIPLY, false, false, false}, {"20 b", "=5*(D1*10)", "3", "98"}},
        {"divide", {63, PASTE_OP_DIVIDE, false, false, false}, {"5 b", "=5/(D1*10)", "3", "2"}},
        {"skip empty", {63, PASTE_OP_NONE, true, false, false}, {"2 b", "=D1*10", "3", "7"}},
        // B1 lands in D2: its reference to the cell left of it follows.
        {"transpose", {63, PASTE_OP_NONE, false, true, false}, {"2 b", "", "=C2*10", "7"}},
        {"link", {IDF_CONTENTS, PASTE_OP_NONE, false, false, true},
         {"=$Tabelle1.$A$1", "=$Tabelle1.$B$1", "=$Tabelle1.$A$2", "=$Tabelle1.$B$2"}},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.pName);
        ClipFixture f;
        f.CopyBlock();
        const std::vector<std::string> aBefore = Snapshot(f.Doc());
        f.pView->PasteSpecial(r.aChoice, nullptr);
        EXPECT_EQ(Cells(f.Doc(), 3, 0, 4, 1), r.aExpected);
        // The source is untouched.
        EXPECT_EQ(Cells(f.Doc(), 0, 0, 1, 1), (std::vector<std::string>{"2 b", "=A1*10", "", "7"}));
        f.CheckUndoRedo(aBefore);
    }
}

TEST(TxClipboardTest, CopyOffersTextOfTheBlock) {
    ClipFixture f;
    f.Doc().CalcAll();
    f.Mark(0, 0, 1, 1);
    f.pView->CopyToClipboard(nullptr, false);
    EXPECT_TRUE(IsClipDocumentOnClipboard());
    ObDataObjectRef x = ObClipboard::GetDataObject();
    ASSERT_TRUE(x);
    std::string s;
    ASSERT_TRUE(x->GetText(s));
    // Shown texts, TAB between cells, CR LF between rows, none at the end.
    EXPECT_EQ(s, "2\t20\r\n\t7");
    x.reset();
    // A new copy lets the former data object go, and with it the clip state
    // while the clipboard is emptied.
    ObClipboard::SetDataObject(nullptr);
    EXPECT_FALSE(IsClipDocumentOnClipboard());
}

TEST(TxClipboardTest, HiddenColumnIsInTheTextButNotInThePicture) {
    ClipFixture f;
    f.Doc().SetValue(2, 0, 0, 3);
    f.Doc().SetColFlags(1, 0, CR_HIDDEN);
    f.Doc().CalcAll();
    std::string s;
    TxClipboardData::GetText(s, f.Doc(), 0, 0, 0, 2, 0);
    EXPECT_EQ(s, "2\t20\t3");
    const Size a = TxClipboardData::GetSize(f.Doc(), 0, 0, 0, 2, 0);
    EXPECT_EQ(a.width, f.Doc().GetColWidth(0, 0) + f.Doc().GetColWidth(2, 0));
    EXPECT_EQ(a.height, f.Doc().GetRowHeight(0, 0));
    std::vector<uint8_t> aPng, aShown;
    ASSERT_TRUE(TxClipboardData::GetBitmap(aPng, f.Doc(), 0, 0, 0, 2, 0));
    f.Doc().SetColFlags(1, 0, 0);
    ASSERT_TRUE(TxClipboardData::GetBitmap(aShown, f.Doc(), 0, 0, 0, 2, 0));
    auto Width = [](const std::vector<uint8_t>& p) { return (p[16] << 24) | (p[17] << 16) | (p[18] << 8) | p[19]; };
    EXPECT_LT(Width(aPng), Width(aShown));
}

TEST(TxClipboardTest, CutPasteMovesReferencesAndUndoes) {
    ClipFixture f;
    // A formula elsewhere refers to the cut cell.
    f.Doc().SetString(6, 5, 0, String("=A1+1"));
    const std::vector<std::string> aStart = Snapshot(f.Doc());
    f.Mark(0, 0, 0, 0);
    f.pView->CutToClipboard(nullptr, true);
    EXPECT_EQ(Cell(f.Doc(), 0, 0), "");
    f.Cursor(8, 8);
    const std::vector<std::string> aCut = Snapshot(f.Doc());
    f.pView->PasteFromClipboard();
    EXPECT_EQ(Cell(f.Doc(), 8, 8), "2 b");
    EXPECT_EQ(Cell(f.Doc(), 6, 5), "=I9+1");
    f.CheckUndoRedo(aCut);
    // Both undone: back to the start.
    f.Undo().Undo();
    f.Undo().Undo();
    EXPECT_EQ(Snapshot(f.Doc()), aStart);
}

TEST(TxClipboardTest, PasteRepeatsOverALargerMarkAndStopsAtTheEdge) {
    ClipFixture f;
    f.CopyBlock();
    // A 2 x 2 clip over a 4 x 3 mark: repeated where it fits whole.
    f.Mark(6, 0, 9, 2);
    f.pView->PasteFromClipboard();
    EXPECT_EQ(Cells(f.Doc(), 6, 0, 9, 2), (std::vector<std::string>{"2 b", "=G1*10", "2 b", "=I1*10",  //
                                                                     "", "7", "", "7",                  //
                                                                     "2 b", "=G3*10", "2 b", "=I3*10"}));
    // With one cell marked the clip keeps its size.
    f.Mark(0, 10, 0, 10);
    f.pView->PasteFromClipboard();
    EXPECT_EQ(Cells(f.Doc(), 0, 10, 2, 11), (std::vector<std::string>{"2 b", "=A11*10", "", "", "7", ""}));
    // Two columns from column 255 on do not fit: a beep and no change.
    const std::vector<std::string> aBefore = Snapshot(f.Doc());
    const uint16_t nUndo = f.Undo().GetUndoActionCount();
    const uint32_t nBeeps = Sound::GetBeepCount();
    f.Cursor(255, 0);
    f.pView->PasteFromClipboard();
    EXPECT_EQ(Sound::GetBeepCount(), nBeeps + 1);
    EXPECT_EQ(Snapshot(f.Doc()), aBefore);
    EXPECT_EQ(Cell(f.Doc(), 255, 0), "");
    EXPECT_EQ(f.Undo().GetUndoActionCount(), nUndo);
}

TEST(TxClipboardTest, CutThenPasteSpecialUndoesTheMovedReferences) {
    ClipFixture f;
    f.Doc().SetString(6, 5, 0, String("=A1+1"));
    f.Mark(0, 0, 0, 0);
    f.pView->CutToClipboard(nullptr, true);
    f.Cursor(8, 8);
    const std::vector<std::string> aCut = Snapshot(f.Doc());
    f.pView->PasteSpecial({63, PASTE_OP_NONE, false, true, false}, nullptr);
    EXPECT_EQ(Cell(f.Doc(), 8, 8), "2 b");
    EXPECT_EQ(Cell(f.Doc(), 6, 5), "=I9+1");
    f.CheckUndoRedo(aCut);
}

TEST(TxClipboardTest, RepeatOfACutIsUndoable) {
    ClipFixture f;
    f.Mark(3, 0, 3, 0);
    f.pView->CutToClipboard(nullptr, true);
    const std::vector<std::string> aBefore = Snapshot(f.Doc());
    f.Mark(4, 1, 4, 1);
    ASSERT_TRUE(f.Undo().CanRepeat());
    f.Undo().Repeat();
    EXPECT_EQ(Cell(f.Doc(), 4, 1), "");
    EXPECT_EQ(f.Undo().GetUndoActionCount(), 2u);
    f.Undo().Undo();
    EXPECT_EQ(Snapshot(f.Doc()), aBefore);
}

TEST(TxClipboardTest, PasteTextAsTyped) {
    struct Row {
        const char* pName;
        std::string aText;
        std::vector<std::string> aExpected;  // B2, C2, B3, C3
    };
    const Row aRows[] = {
        {"tab and cr lf", "1\t2\r\n3", {"1", "2", "3", ""}},
        {"lf alone", "x\ty\nz", {"x", "y", "z", ""}},
        {"empty cell between tabs", "\t5\r\n=B2*2", {"", "5", "=B2*2", ""}},
        {"formula and number as typed", "=1+1\r\n1,5", {"=1+1", "", "1,5", ""}},
        {"only cr lf", "\r\n", {"", "", "", ""}},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.pName);
        ClipFixture f;
        const std::vector<std::string> aBefore = Snapshot(f.Doc());
        f.Doc().SetValue(1, 1, 0, 99);  // B2 is overwritten or kept
        const std::vector<std::string> aWith = Snapshot(f.Doc());
        ASSERT_TRUE(f.pView->PasteText(r.aText, 1, 1));
        std::vector<std::string> aGot;
        for (const std::string& s : Cells(f.Doc(), 1, 1, 2, 2)) aGot.push_back(s);
        if (r.aText == "\r\n") EXPECT_EQ(aGot[0], "99");
        else EXPECT_EQ(aGot, r.aExpected);
        f.CheckUndoRedo(aWith);
        (void)aBefore;
    }
}

TEST(TxClipboardTest, DatesAndNumbersFromTextAreValues) {
    ClipFixture f;
    ASSERT_TRUE(f.pView->PasteText("3.4.2026\t-1,25\t12:30\tabc", 1, 1));
    for (uint16_t c = 1; c <= 3; ++c) EXPECT_EQ(f.Doc().GetCellType(c, 1, 0), CELLTYPE_VALUE) << c;
    EXPECT_EQ(f.Doc().GetCellType(4, 1, 0), CELLTYPE_STRING);
    EXPECT_DOUBLE_EQ(f.Doc().GetValue(2, 1, 0), -1.25);
}

TEST(TxClipboardTest, VectorPictureHoldsTheCells) {
    ClipFixture f;
    f.Doc().SetString(5, 5, 0, String("A&B <x>"));
    const std::string s = TxClipboardData::GetSvg(f.Doc(), 0, 3, 0, 5, 5);
    EXPECT_EQ(s.rfind("<?xml", 0), 0u);
    EXPECT_NE(s.find(">10</text>"), std::string::npos);
    EXPECT_NE(s.find(">A&amp;B &lt;x&gt;</text>"), std::string::npos);
    EXPECT_NE(s.find("</svg>"), std::string::npos);
}

TEST(TxClipboardTest, TextBeyondTheTablePastesWhatFitsAndSaysSo) {
    ClipFixture f;
    f.aBoxes.ExpectBox(BOX_INFO, String::FromUtf8("größer als die Tabelle"), RET_OK);
    std::string aText;
    for (int c = 0; c < 4; ++c) aText += (c ? "\t" : "") + std::to_string(c);
    ASSERT_TRUE(f.pView->PasteText(aText, 253, 8191));
    EXPECT_EQ(Cell(f.Doc(), 253, 8191), "0");
    EXPECT_EQ(Cell(f.Doc(), 255, 8191), "2");
    CheckDone(f.aBoxes);
}

TEST(TxClipboardTest, ProtectedCellsRefuseThePaste) {
    ClipFixture f;
    f.CopyBlock();
    f.Doc().SetTabProtection(0, true, String());
    const std::vector<std::string> aBefore = Snapshot(f.Doc());
    f.aBoxes.ExpectBox(BOX_INFO, String::FromUtf8("geschützt"), RET_OK);
    f.pView->PasteFromClipboard();
    f.aBoxes.ExpectBox(BOX_INFO, String::FromUtf8("geschützt"), RET_OK);
    EXPECT_FALSE(f.pView->PasteText("1\t2", 3, 0));
    // Neither a drag onto the protected table nor a cut from it.
    f.Mark(0, 0, 1, 1);
    f.aBoxes.ExpectBox(BOX_INFO, String::FromUtf8("geschützt"), RET_OK);
    EXPECT_FALSE(f.pView->MoveBlockTo(6, 6, 0, true, true, true));
    f.aBoxes.ExpectBox(BOX_INFO, String::FromUtf8("geschützt"), RET_OK);
    f.pView->CutToClipboard(nullptr, true);
    EXPECT_EQ(Snapshot(f.Doc()), aBefore);
    EXPECT_EQ(f.Undo().GetUndoActionCount(), 0u);
    CheckDone(f.aBoxes);
}

// The program's own format read back from the clipboard's bytes, as another
// run of the program would offer it, and the same bytes damaged.
TEST(TxClipboardTest, OwnFormatFromTheClipboardMedium) {
    ClipFixture f;
    f.Mark(0, 0, 1, 1);
    f.pView->CopyToClipboard(nullptr, false);
    ObDataMedium aMedium(OB_FORMAT_PRIVATE);
    ASSERT_TRUE(ObClipboard::GetDataObject()->GetData(aMedium));

    // Another program's data object offering only those bytes.
    struct Foreign : ObDataObject {
        Foreign() { aTypes.push_back(ObDataType{OB_FORMAT_PRIVATE, OB_MEDIUM_ANY}); }
        std::vector<ObDataType> aTypes;
        std::vector<uint8_t> aBytes;
        const std::vector<ObDataType>& GetTypeList() override { return aTypes; }
        bool GetData(ObDataMedium& r) override {
            r.aBytes = aBytes;
            return r.nFormat == OB_FORMAT_PRIVATE;
        }
    };
    auto xSound = std::make_shared<Foreign>();
    xSound->aBytes = aMedium.aBytes;
    ObClipboard::SetDataObject(xSound);
    EXPECT_FALSE(IsClipDocumentOnClipboard());
    // The clip document changes meanwhile: the paste must not read it.
    f.Mark(3, 0, 3, 0);
    f.pView->CopyToClipboard(GetClipDocument(), false);
    f.Cursor(6, 6);
    const std::vector<std::string> aBefore = Snapshot(f.Doc());
    f.pView->PasteFromClipboard();
    EXPECT_EQ(Cells(f.Doc(), 6, 6, 7, 7), (std::vector<std::string>{"2 b", "=G7*10", "", "7"}));
    f.CheckUndoRedo(aBefore);

    for (size_t nCut : {size_t(3), aMedium.aBytes.size() / 2, aMedium.aBytes.size() - 1}) {
        SCOPED_TRACE(nCut);
        auto xDamaged = std::make_shared<Foreign>();
        xDamaged->aBytes.assign(aMedium.aBytes.begin(), aMedium.aBytes.begin() + long(nCut));
        ObClipboard::SetDataObject(xDamaged);
        const std::vector<std::string> aNow = Snapshot(f.Doc());
        f.aBoxes.ExpectBox(BOX_INFO, String::FromUtf8("beschädigt"), RET_OK);
        f.pView->PasteFromClipboard();
        EXPECT_EQ(Snapshot(f.Doc()), aNow);
        CheckDone(f.aBoxes);
    }
}

TEST(TxClipboardTest, DragMoveAndCopyWithUndo) {
    struct Row {
        const char* pName;
        bool bMove;
        uint16_t nDestTab;
    };
    for (const Row& r : {Row{"move", true, 0}, Row{"copy", false, 0}, Row{"move to table 2", true, 1}}) {
        SCOPED_TRACE(r.pName);
        ClipFixture f;
        const std::vector<std::string> aBefore = Snapshot(f.Doc());
        f.Mark(0, 0, 1, 1);
        ASSERT_TRUE(f.pView->MoveBlockTo(6, 3, r.nDestTab, r.bMove, true, true));
        EXPECT_EQ(Cells(f.Doc(), 6, 3, 7, 4, r.nDestTab), (std::vector<std::string>{"2 b", "=G4*10", "", "7"}));
        EXPECT_EQ(Cell(f.Doc(), 0, 0), r.bMove ? "" : "2 b");
        EXPECT_EQ(f.Undo().GetUndoActionCount(), 1u);
        f.CheckUndoRedo(aBefore);
    }
}

TEST(TxClipboardTest, PictureOfAWholeTableIsCapped) {
    ClipFixture f;
    std::vector<uint8_t> aPng;
    ASSERT_TRUE(TxClipboardData::GetBitmap(aPng, f.Doc(), 0, 0, 0, 255, 8191));
    ASSERT_GT(aPng.size(), 24u);
    // Width and height from the PNG header (big-endian at 16 and 20).
    auto Be32 = [&](size_t i) { return (aPng[i] << 24) | (aPng[i + 1] << 16) | (aPng[i + 2] << 8) | aPng[i + 3]; };
    EXPECT_LE(Be32(16), TX_CLIP_MAX_PICTURE_PIXELS);
    EXPECT_LE(Be32(20), TX_CLIP_MAX_PICTURE_PIXELS);
    EXPECT_GT(Be32(16), 1000);
}

}  // namespace

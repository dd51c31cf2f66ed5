// Marking with the mouse in the grid and in the headers, and the sizes the
// header edges set, on a table view with its headers, view functions and an
// undo manager (mouse events injected into the panes and headers).
//
// Geometry by hand: columns are 64 pixels wide and rows 16 high (the grid
// document's 960 x 240 twips at zoom 100); header and pane coordinates run
// along together, so column c spans x = 64c .. 64c + 63 and row r
// y = 16r .. 16r + 15 in both. The marks are shown as one string per row,
// 'X' for a marked cell, over columns A..I.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestEnvironment.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "obgui/MouseSelector.h"
#include "obgui/Timer.h"
#include "plxapp/PlxShell.h"
#include "plxapp/PlxUndoManager.h"
#include "textengine/EditEngine.h"
#include "textengine/EditView.h"
#include "view/TxGridPane.h"
#include "view/TxHeaderControl.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"

namespace {

// A document shell with an undo manager, as the program's has.
class TestDocShell : public PlxShell, public TxDocShellInterface {
public:
    TestDocShell() : pDoc_(MakeGridDocument()) {}
    const PlxInterface* GetInterface() const override { return nullptr; }
    PlxUndoManager* GetUndoManager() override { return &aUndo_; }
    TxDocument* GetDocument() const override { return pDoc_.get(); }
    String GetTitle() const override { return String("Test"); }
    void PostPaint(uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) override {}
    void SetDocumentModified(bool) override {}

private:
    std::unique_ptr<TxDocument> pDoc_;
    PlxUndoManager aUndo_;
};

class TestInput : public TxViewInput {
public:
    TxViewFunc* GetViewFunc() override { return pFunc; }
    bool IsRefInputMode() override { return bRefInput; }
    bool IsRefDialogBusy() override { return bDialogBusy; }
    void StartEdit(uint16_t nCol, uint16_t nRow) override { aEdits.push_back(nCol * 10000 + nRow); }
    void FillAuto(uint16_t nDir, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t nCount) override {
        aFills.push_back(nDir * 10000 + nCount);
    }
    std::vector<uint32_t> aFills;  // direction (0 down, 1 right) x 10000 + count
    std::vector<uint32_t> aEdits;  // column x 10000 + row
    TxViewFunc* pFunc = nullptr;
    bool bRefInput = false;
    bool bDialogBusy = false;
};

struct Fixture {
    TestDocShell aShell;
    TxDocument& rDoc = *aShell.GetDocument();
    Window aParent{nullptr};
    TxTabView aView{&aParent, &rDoc};
    TxViewFunc aFunc{aView.GetViewState(), aShell};
    TestInput aInput;

    Fixture() {
        // The multi-mark lives on the selected tables; a view's table is one.
        rDoc.SetTableSelected(0, true);
        aParent.SetPosSizePixel(Point(0, 0), Size(700, 400));
        aParent.Show();
        aInput.pFunc = &aFunc;
        aView.SetInput(&aInput);
        aFunc.Activate();
        aView.PlaceHeaders();
        aView.LayoutWindows(Point(0, 0), Size(700, 400));
    }
    TxGridPane& Pane() { return *aView.GetPane(2); }
    TxHeaderControl& Columns() { return dynamic_cast<TxHeaderControl&>(aView.GetColumnHeader(0)); }
    TxHeaderControl& Rows() { return dynamic_cast<TxHeaderControl&>(aView.GetRowHeader(1)); }
    uint16_t CurX() { return aView.GetViewState().GetCurX(); }
    uint16_t CurY() { return aView.GetViewState().GetCurY(); }
    std::string Marks(uint16_t nRow) const {
        std::string s;
        for (uint16_t c = 0; c < 9; ++c) s += rDoc.IsCellMarked(c, nRow, 0) ? 'X' : '.';
        return s;
    }
    std::vector<std::string> Marks(uint16_t r1, uint16_t r2) const {
        std::vector<std::string> a;
        for (uint32_t r = r1; r <= r2; ++r) a.push_back(Marks(uint16_t(r)));
        return a;
    }
};

// d press, m move (button held), u release, on the pane or a header.
struct Mouse {
    char cKind;
    int32_t x, y;
    uint16_t nModifier = 0;
    uint16_t nClicks = 1;
};

void Send(Window& rWin, const std::vector<Mouse>& rSteps) {
    for (const Mouse& s : rSteps) {
        MouseEvent e;
        e.aPos = Point(s.x, s.y);
        e.nModifier = s.nModifier;
        e.nClicks = s.cKind == 'm' ? uint16_t(0) : s.nClicks;
        e.nButtons = s.cKind == 'u' ? uint16_t(0) : MOUSE_LEFT;
        if (s.cKind == 'd') rWin.MouseButtonDown(e);
        if (s.cKind == 'm') rWin.MouseMove(e);
        if (s.cKind == 'u') rWin.MouseButtonUp(e);
    }
}

}  // namespace

TEST(TxHeaderMouse, MarkingInTheGrid) {
    struct Case {
        const char* pName;
        std::vector<Mouse> aSteps;
        std::vector<std::string> aMarks;  // rows 0..5
        uint16_t nCurX, nCurY;
    } aCases[] = {
        {"a press and moves inside the anchor cell mark nothing",
         {{'d', 70, 20}, {'m', 80, 25}, {'m', 120, 30}, {'u', 120, 30}},
         {".........", ".........", ".........", ".........", ".........", "........."},
         1,
         1},
        {"leaving the anchor cell marks from it to the mouse",
         {{'d', 70, 20}, {'m', 80, 25}, {'m', 200, 40}, {'u', 200, 40}},
         {".........", ".XXX.....", ".XXX.....", ".........", ".........", "........."},
         3,
         2},
        {"dragging back shrinks the area",
         {{'d', 70, 20}, {'m', 200, 70}, {'m', 140, 40}, {'u', 140, 40}},
         {".........", ".XX......", ".XX......", ".........", ".........", "........."},
         2,
         2},
        {"shift and click extends from the cursor",
         {{'d', 10, 10}, {'u', 10, 10}, {'d', 140, 50, KEY_SHIFT}, {'u', 140, 50}},
         {"XXX......", "XXX......", "XXX......", "XXX......", ".........", "........."},
         2,
         3},
        {"shift and click again extends from the same anchor",
         {{'d', 70, 20}, {'m', 140, 40}, {'u', 140, 40}, {'d', 270, 70, KEY_SHIFT}, {'u', 270, 70}},
         {".........", ".XXXX....", ".XXXX....", ".XXXX....", ".XXXX....", "........."},
         4,
         4},
        {"a plain click takes the marks away",
         {{'d', 70, 20}, {'m', 200, 40}, {'u', 200, 40}, {'d', 10, 90}, {'u', 10, 90}},
         {".........", ".........", ".........", ".........", ".........", "........."},
         0,
         5},
        {"ctrl and drag adds an area beside the marks",
         {{'d', 10, 10}, {'m', 70, 20}, {'u', 70, 20}, {'d', 200, 50, KEY_MOD1}, {'m', 270, 70}, {'u', 270, 70}},
         {"XX.......", "XX.......", ".........", "...XX....", "...XX....", "........."},
         4,
         4},
    };
    for (const Case& c : aCases) {
        Fixture f;
        Send(f.Pane(), c.aSteps);
        EXPECT_EQ(f.Marks(0, 5), c.aMarks) << c.pName;
        EXPECT_EQ(f.CurX(), c.nCurX) << c.pName;
        EXPECT_EQ(f.CurY(), c.nCurY) << c.pName;
    }
}

TEST(TxHeaderMouse, MarkingWholeColumnsAndRows) {
    // Column header: press on C (x 150), drag to F (x 330): C..F over every
    // row, the cursor in F's top visible row. Row header: press on row 3
    // (y 37), drag to row 6 (y 85).
    struct Case {
        const char* pName;
        bool bColumns;
        uint16_t nFirstRow;  // scrolled to before
        std::vector<Mouse> aSteps;
        std::string aMarkedColumns;       // as the row marks show them in rows 0, 4000, 8191
        std::vector<std::string> aMarks;  // rows 0..7 when marking rows
        uint16_t nCurX, nCurY;
    } aCases[] = {
        {"press C, drag to F",
         true,
         0,
         {{'d', 150, 8}, {'m', 200, 8}, {'m', 330, 8}, {'u', 330, 8}},
         "..XXXX...",
         {},
         5,
         0},
        {"the cursor goes to the top visible row",
         true,
         40,
         {{'d', 150, 8}, {'m', 330, 8}, {'u', 330, 8}},
         "..XXXX...",
         {},
         5,
         40},
        {"a press alone marks its column", true, 0, {{'d', 150, 8}, {'u', 150, 8}}, "..X......", {}, 2, 0},
        {"dragging back to the left", true, 0, {{'d', 330, 8}, {'m', 150, 8}, {'u', 150, 8}}, "..XXXX...", {}, 2, 0},
        {"shift and press extends from the column pressed before",
         true,
         0,
         {{'d', 150, 8}, {'u', 150, 8}, {'d', 330, 8, KEY_SHIFT}, {'u', 330, 8}},
         "..XXXX...",
         {},
         5,
         0},
        {"ctrl and press adds a column",
         true,
         0,
         {{'d', 150, 8}, {'u', 150, 8}, {'d', 330, 8, KEY_MOD1}, {'u', 330, 8}},
         "..X..X...",
         {},
         5,
         0},
        {"press row 3, drag to row 6",
         false,
         0,
         {{'d', 10, 37}, {'m', 10, 60}, {'m', 10, 85}, {'u', 10, 85}},
         "",
         {".........", ".........", "XXXXXXXXX", "XXXXXXXXX", "XXXXXXXXX", "XXXXXXXXX", ".........", "........."},
         0,
         5},
    };
    for (const Case& c : aCases) {
        Fixture f;
        if (c.nFirstRow) f.aView.ScrollY(c.nFirstRow, 1);
        Send(c.bColumns ? f.Columns() : f.Rows(), c.aSteps);
        if (c.bColumns) {
            for (uint16_t r : {uint16_t(0), uint16_t(4000), uint16_t(8191)})
                EXPECT_EQ(f.Marks(r), c.aMarkedColumns) << c.pName << " row " << r;
        } else {
            EXPECT_EQ(f.Marks(0, 7), c.aMarks) << c.pName;
            EXPECT_TRUE(f.rDoc.IsCellMarked(255, 5, 0)) << c.pName;
        }
        EXPECT_EQ(f.CurX(), c.nCurX) << c.pName;
        EXPECT_EQ(f.CurY(), c.nCurY) << c.pName;
    }
}

TEST(TxHeaderMouse, HeaderClickAfterGridMarks) {
    // A shift press on a column header extends from the cursor's column,
    // wherever the grid put it: grid click on E5, shift press on H.
    Fixture f;
    Send(f.Pane(), {{'d', 280, 70}, {'u', 280, 70}});
    ASSERT_EQ(f.CurX(), 4);
    Send(f.Columns(), {{'d', 470, 8, KEY_SHIFT}, {'u', 470, 8}});
    EXPECT_EQ(f.Marks(0), "....XXXX.");
    EXPECT_EQ(f.Marks(8191), "....XXXX.");
    // Marks a command left behind go with a plain header click.
    f.aView.EndMarking(true);
    f.rDoc.ResetMark();
    f.rDoc.SetMarkArea(0, 0, 0, 1, 1, 0);
    Send(f.Columns(), {{'d', 150, 8}, {'u', 150, 8}});
    EXPECT_EQ(f.Marks(0), "..X......");
}

TEST(TxHeaderMouse, EdgesSetSizesWithUndo) {
    // A text wider than column B; the optimal width is what the view
    // functions measure for it. Widths in twips: pixels / 0.067, cut.
    struct Case {
        const char* pName;
        bool bMarkBC;  // columns B and C whole-marked before
        std::vector<Mouse> aSteps;
        bool bOptimalB, bOptimalC;  // else the width given
        uint16_t nWidthB, nWidthC, nWidthD;
    } aCases[] = {
        {"double click on B's edge: the optimal width",
         false,
         {{'d', 127, 8, 0, 2}, {'u', 127, 8, 0, 2}},
         true,
         false,
         0,
         960,
         960},
        {"the same with B and C marked: both", true, {{'d', 127, 8, 0, 2}, {'u', 127, 8, 0, 2}}, true, true, 0, 0, 960},
        {"dragging B's edge to 160",
         false,
         {{'d', 127, 8}, {'m', 140, 8}, {'m', 160, 8}, {'u', 160, 8}},
         false,
         false,
         uint16_t((160 - 64 + 2) / 0.067),
         960,
         960},
        {"dragging B's edge to 4 pixels makes 10",
         false,
         {{'d', 127, 8}, {'m', 100, 8}, {'m', 66, 8}, {'u', 66, 8}},
         false,
         false,
         uint16_t(10 / 0.067),
         960,
         960},
        {"a click on the edge changes nothing", false, {{'d', 127, 8}, {'u', 127, 8}}, false, false, 960, 960, 960},
        {"dragging D's edge back over C hides C and D",
         false,
         {{'d', 255, 8}, {'m', 200, 8}, {'m', 100, 8}, {'u', 100, 8}},
         false,
         false,
         960,
         0,
         0},
    };
    for (const Case& c : aCases) {
        Fixture f;
        f.rDoc.SetString(1, 0, 0, String("Ein recht langer Text in der Spalte B"));
        f.rDoc.SetString(2, 1, 0, String("Noch ein langer Text, in Spalte C"));
        if (c.bMarkBC) {
            f.aView.InitMarking(1, 0, 0);
            f.aView.MarkCursor(2, 8191, 0);
        }
        const uint16_t nOptB = f.aFunc.GetOptimalColWidth(1), nOptC = f.aFunc.GetOptimalColWidth(2);
        ASSERT_GT(nOptB, 960);
        ASSERT_GT(nOptC, 960);
        Send(f.Columns(), c.aSteps);
        EXPECT_EQ(f.rDoc.GetColWidth(1, 0), c.bOptimalB ? nOptB : c.nWidthB) << c.pName;
        EXPECT_EQ(f.rDoc.GetColWidth(2, 0), c.bOptimalC ? nOptC : c.nWidthC) << c.pName;
        EXPECT_EQ(f.rDoc.GetColWidth(3, 0), c.nWidthD) << c.pName;
        EXPECT_FALSE(f.Columns().IsDragging()) << c.pName;
        const bool bChanged =
            f.rDoc.GetColWidth(1, 0) != 960 || f.rDoc.GetColWidth(2, 0) != 960 || f.rDoc.GetColWidth(3, 0) != 960;
        PlxUndoManager& rUndo = *f.aShell.GetUndoManager();
        EXPECT_EQ(rUndo.GetUndoActionCount(), bChanged ? 1 : 0) << c.pName;
        if (!bChanged) continue;
        EXPECT_TRUE(rUndo.Undo()) << c.pName;
        for (uint16_t col : {1, 2, 3}) EXPECT_EQ(f.rDoc.GetColWidth(col, 0), 960) << c.pName << " undo " << col;
        EXPECT_EQ(f.rDoc.GetColFlags(2, 0) & 0x01, 0) << c.pName << " shown again";
    }
}

TEST(TxHeaderMouse, RowEdgesHideAndResize) {
    // The edge of row index 3 lies at y 63 (-1 + 4 x 16); released at y 20,
    // inside row 1, it has passed row 2 wholly: rows 2 and 3 are hidden.
    Fixture f;
    Send(f.Rows(), {{'d', 10, 63}, {'m', 10, 30}, {'m', 10, 20}, {'u', 10, 20}});
    EXPECT_EQ(f.rDoc.GetRowHeight(1, 0), 240);
    EXPECT_EQ(f.rDoc.GetRowHeight(2, 0), 0);
    EXPECT_EQ(f.rDoc.GetRowHeight(3, 0), 0);
    EXPECT_EQ(f.rDoc.GetRowHeight(4, 0), 240);
    ASSERT_TRUE(f.aShell.GetUndoManager()->Undo());
    EXPECT_EQ(f.rDoc.GetRowHeight(2, 0), 240);
    EXPECT_EQ(f.rDoc.GetRowHeight(3, 0), 240);
}

TEST(TxHeaderMouse, HeadersIgnoreTheMouseWhileBusy) {
    struct Case {
        const char* pName;
        bool bRefInput, bEditing;
        bool bDialogBusy = false;
    } aCases[] = {{"reference input", true, false},
                  {"the active pane edits a cell", false, true},
                  {"a reference dialog is busy", false, false, true}};
    for (const Case& c : aCases) {
        Fixture f;
        EditEngine aEngine;
        EditView aEdit(&aEngine, &f.Pane());
        f.aInput.bRefInput = c.bRefInput;
        f.aInput.bDialogBusy = c.bDialogBusy;
        if (c.bEditing) f.aView.SetEditView(&aEdit);
        Send(f.Columns(), {{'d', 127, 8}, {'m', 160, 8}, {'u', 160, 8}});
        Send(f.Columns(), {{'d', 150, 8}, {'u', 150, 8}});
        EXPECT_EQ(f.rDoc.GetColWidth(1, 0), 960) << c.pName;
        EXPECT_EQ(f.Marks(0), ".........") << c.pName;
        f.aView.SetEditView(nullptr);
    }
}

TEST(TxHeaderMouse, DraggingBelowThePaneScrollsUntilRelease) {
    // Held 10 pixels below the pane, every round of the selector's timer
    // moves the cursor (and with it the view) further down; the release
    // stops it.
    Timer::UseVirtualClock(true);
    Fixture f;
    const int32_t nBelow = f.Pane().GetOutputSizePixel().height + 10;
    Send(f.Pane(), {{'d', 70, 20}, {'m', 70, nBelow}});
    std::vector<uint16_t> aFirstRows = {f.aView.GetViewState().GetFirstVisibleRow(1)};
    for (int i = 0; i < 2; ++i) {
        Timer::AdvanceVirtualClock(MouseSelector::REPEAT_INTERVAL);
        aFirstRows.push_back(f.aView.GetViewState().GetFirstVisibleRow(1));
    }
    EXPECT_GT(aFirstRows[0], 0) << "the first move scrolls";
    EXPECT_GT(aFirstRows[1], aFirstRows[0]);
    EXPECT_GT(aFirstRows[2], aFirstRows[1]);
    // The mark follows: from B2 down to the cursor row.
    EXPECT_TRUE(f.rDoc.IsCellMarked(1, f.CurY(), 0));
    EXPECT_GT(f.CurY(), aFirstRows[2]);
    Send(f.Pane(), {{'u', 70, nBelow}});
    Timer::AdvanceVirtualClock(5 * MouseSelector::REPEAT_INTERVAL);
    EXPECT_EQ(f.aView.GetViewState().GetFirstVisibleRow(1), aFirstRows[2]);
    Timer::UseVirtualClock(false);
}

TEST(TxHeaderMouse, GridPaneKeepsOffTheMouse) {
    // The in-cell input of B2 reaches over C2 and D2 (x 64..255, y 16..31):
    // a press there keeps the cursor in B2; one outside it moves the cursor.
    struct Case {
        const char* pName;
        bool bDialogBusy;
        Point aAt;
        uint16_t nCurX, nCurY;
    } aCases[] = {
        {"inside the input's area", false, Point(200, 20), 1, 1},
        {"outside the input's area: marks to (270, 60)", false, Point(200, 40), 4, 3},
        {"a reference dialog is busy", true, Point(200, 40), 1, 1},
    };
    for (const Case& c : aCases) {
        Fixture f;
        f.aView.SetCursor(1, 1);
        EditEngine aEngine;
        EditView aEdit(&aEngine, &f.Pane());
        aEdit.SetOutputArea(Rectangle(64, 16, 255, 31));
        f.aView.SetEditView(&aEdit);
        f.aInput.bDialogBusy = c.bDialogBusy;
        Send(f.Pane(), {{'d', c.aAt.x, c.aAt.y}, {'m', c.aAt.x + 70, c.aAt.y + 20}, {'u', c.aAt.x + 70, c.aAt.y + 20}});
        EXPECT_EQ(f.CurX(), c.nCurX) << c.pName;
        EXPECT_EQ(f.CurY(), c.nCurY) << c.pName;
        EXPECT_EQ(f.rDoc.IsMarked() || f.rDoc.IsMultiMarked(), c.nCurX != 1) << c.pName;
        f.aView.SetEditView(nullptr);
    }
}

TEST(TxHeaderMouse, DoubleClickStartsEditingTheCell) {
    // The toolkit's order: press, release, the second press counting 2 and
    // its release counting 2.
    struct Case {
        const char* pName;
        bool bRefInput;
        bool bMarkedBefore;  // B2:C3 marked: the first press waits for a drag
        std::vector<Mouse> aSteps;
        std::vector<uint32_t> aEdits;
    } aCases[] = {
        {"double click on C3",
         false,
         false,
         {{'d', 140, 40}, {'u', 140, 40}, {'d', 140, 40, 0, 2}, {'u', 140, 40, 0, 2}},
         {20002}},
        {"double click on a marked cell",
         false,
         true,
         {{'d', 140, 40}, {'u', 140, 40}, {'d', 140, 40, 0, 2}, {'u', 140, 40, 0, 2}},
         {20002}},
        {"a single click", false, false, {{'d', 140, 40}, {'u', 140, 40}}, {}},
        {"in reference input",
         true,
         false,
         {{'d', 140, 40}, {'u', 140, 40}, {'d', 140, 40, 0, 2}, {'u', 140, 40, 0, 2}},
         {}},
    };
    for (const Case& c : aCases) {
        Fixture f;
        f.aInput.bRefInput = c.bRefInput;
        if (c.bMarkedBefore) {
            f.aView.InitMarking(1, 1, 0);
            f.aView.MarkCursor(2, 2, 0);
        }
        Send(f.Pane(), c.aSteps);
        EXPECT_EQ(f.aInput.aEdits, c.aEdits) << c.pName;
    }
}

TEST(TxHeaderMouse, FillHandleOnlyForADragTheSelectorTracks) {
    // A1:B2 marked: its fill handle is the corner at (128, 32). Pressed just
    // beyond it (cell C3) and let go, the target is C3: one column to the
    // right. A press the selector does not take (the second press of a
    // double click, one with Alt) tracks no target: it fills nothing, not
    // even the target the gesture before it left.
    struct Case {
        const char* pName;
        std::vector<Mouse> aSteps;
        std::vector<uint32_t> aFills;
    } aCases[] = {
        {"dragged two columns to the right", {{'d', 129, 33}, {'m', 200, 20}, {'u', 200, 20}}, {10002}},
        {"dragged down", {{'d', 127, 31}, {'m', 100, 70}, {'u', 100, 70}}, {3}},
        {"a double click on the handle: its first click only",
         {{'d', 129, 33}, {'u', 129, 33}, {'d', 129, 33, 0, 2}, {'u', 129, 33, 0, 2}},
         {10001}},
        {"with Alt after a drag",
         {{'d', 129, 33}, {'m', 200, 20}, {'u', 200, 20}, {'d', 129, 33, KEY_MOD2}, {'u', 129, 33, KEY_MOD2}},
         {10002}},
    };
    for (const Case& c : aCases) {
        Fixture f;
        f.aView.InitMarking(0, 0, 0);
        f.aView.MarkCursor(1, 1, 0);
        Send(f.Pane(), c.aSteps);
        EXPECT_EQ(f.aInput.aFills, c.aFills) << c.pName;
        EXPECT_FALSE(f.aView.GetViewState().IsDragging()) << c.pName;
        EXPECT_FALSE(f.aView.GetViewState().IsRefMode()) << c.pName;
    }
}

TEST(TxHeaderMouse, ColumnsAddedWithCtrlResizeTogether) {
    // Press on B, Ctrl press on D: both whole-marked (the simple area left
    // is D's first cell). A drag of B's edge to 160 sets both to 98 pixels,
    // C stays.
    Fixture f;
    Send(f.Columns(), {{'d', 100, 8}, {'u', 100, 8}, {'d', 220, 8, KEY_MOD1}, {'u', 220, 8}});
    EXPECT_EQ(f.Marks(4000), ".X.X.....");
    Send(f.Columns(), {{'d', 127, 8}, {'m', 160, 8}, {'u', 160, 8}});
    const uint16_t nTwips = uint16_t((160 - 64 + 2) / 0.067);
    EXPECT_EQ(f.rDoc.GetColWidth(1, 0), nTwips);
    EXPECT_EQ(f.rDoc.GetColWidth(2, 0), 960);
    EXPECT_EQ(f.rDoc.GetColWidth(3, 0), nTwips);
}

// The grid panes' selection client over a table view on the off-screen
// platform: the cursor step with and without an anchor, the fill handle's
// direction, what counts as selected, and picking references into a typed
// formula. Cells are 64 x 16 pixels (ViewTestEnvironment); a point (x, y)
// lies in column x / 64 and row y / 16 of the unscrolled pane.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestEnvironment.h"
#include "core/TxDocument.h"
#include "textengine/EditEngine.h"
#include "view/TxGridPane.h"
#include "view/TxGridSelectClient.h"
#include "view/TxTabView.h"
#include "view/input/TxInputController.h"

namespace {

Point CellPoint(uint16_t nCol, uint16_t nRow) { return Point(nCol * 64 + 10, nRow * 16 + 5); }

class Hooks : public TxViewInput {
public:
    bool IsRefInputMode() override { return pController ? pController->IsReferenceMode() : bRefInput; }
    void SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2) override {
        aRefs.push_back({c1, r1, t1, c2, r2, t2});
        if (pController) pController->SetReference(c1, r1, t1, c2, r2, t2, pDoc, false);
    }
    bool bRefInput = false;
    TxInputController* pController = nullptr;
    TxDocument* pDoc = nullptr;
    std::vector<std::vector<uint16_t>> aRefs;
};

struct SelectFixture {
    SelectFixture() : pDoc(MakeGridDocument()), aParent(nullptr) {
        aParent.SetPosSizePixel(Point(0, 0), Size(640, 400));
        aParent.Show();
        pView = std::make_unique<TxTabView>(&aParent, pDoc.get());
        aHooks.pDoc = pDoc.get();
        pView->SetInput(&aHooks);
        pView->LayoutWindows(Point(0, 0), Size(640, 400));
    }
    ~SelectFixture() { pView->SetInput(nullptr); }
    TxGridSelectClient& Client() { return pView->GetSelectClient(); }
    TxViewState& State() { return pView->GetViewState(); }
    std::vector<uint16_t> Mark() const {
        if (!pDoc->IsMarked()) return {};
        uint16_t c1, r1, t1, c2, r2, t2;
        pDoc->GetMarkArea(c1, r1, t1, c2, r2, t2);
        return {c1, r1, c2, r2};
    }
    // What the mouse selector does for a press, moves with the button held
    // and the release, without modifiers.
    void Drag(const std::vector<Point>& rPoints) {
        Client().DeselectAll();
        Client().SetCursorAtPoint(rPoints.front(), false);
        for (size_t i = 1; i < rPoints.size(); ++i) {
            Client().MakeAnchor();
            Client().SetCursorAtPoint(rPoints[i], false);
        }
    }

    std::unique_ptr<TxDocument> pDoc;
    Window aParent;
    Hooks aHooks;
    std::unique_ptr<TxTabView> pView;
};

}  // namespace

TEST(TxGridSelect, CursorStepWithAndWithoutAnchor) {
    using M = std::vector<uint16_t>;
    struct Row {
        const char* name;
        std::vector<Point> points;
        std::pair<int, int> cursor;
        M mark;
    } rows[] = {
        {"a click moves the cursor only", {CellPoint(2, 3)}, {2, 3}, {}},
        {"a drag inside the anchor cell marks nothing", {CellPoint(1, 1), Point(64 + 50, 16 + 12)}, {1, 1}, {}},
        {"leaving the anchor cell marks from it",
         {CellPoint(1, 1), CellPoint(1, 1), CellPoint(3, 3)},
         {3, 3},
         {1, 1, 3, 3}},
        {"and back to C4", {CellPoint(1, 1), CellPoint(3, 3), CellPoint(2, 3)}, {2, 3}, {1, 1, 2, 3}},
        {"up and left of the anchor", {CellPoint(3, 3), CellPoint(1, 2)}, {1, 2}, {1, 2, 3, 3}},
    };
    for (const Row& r : rows) {
        SelectFixture f;
        f.Drag(r.points);
        EXPECT_EQ(f.State().GetCurX(), r.cursor.first) << r.name;
        EXPECT_EQ(f.State().GetCurY(), r.cursor.second) << r.name;
        EXPECT_EQ(f.Mark(), r.mark) << r.name;
    }
}

TEST(TxGridSelect, TheNextPressRemovesTheMarksAndControlKeepsThem) {
    SelectFixture f;
    f.Drag({CellPoint(1, 1), CellPoint(2, 2)});
    ASSERT_EQ(f.Mark(), (std::vector<uint16_t>{1, 1, 2, 2}));
    // Ctrl press: the anchor is dropped keeping the marks, a new area starts.
    f.Client().DropAnchor();
    f.Client().SetCursorAtPoint(CellPoint(5, 5), false);
    f.Client().MakeAnchor();
    f.Client().SetCursorAtPoint(CellPoint(6, 6), false);
    EXPECT_TRUE(f.pDoc->IsCellMarked(1, 1, 0));
    EXPECT_TRUE(f.pDoc->IsCellMarked(6, 6, 0));
    EXPECT_FALSE(f.pDoc->IsCellMarked(4, 4, 0));
    // A plain press removes everything.
    f.Drag({CellPoint(0, 10)});
    EXPECT_FALSE(f.pDoc->IsMarked());
    EXPECT_FALSE(f.pDoc->IsMultiMarked());
    EXPECT_FALSE(f.pDoc->IsCellMarked(1, 1, 0));
}

TEST(TxGridSelect, FillHandleGoesTheLongerWayInTwips) {
    // Drag area A1; columns 960 twips, rows 240 twips (ViewTestEnvironment).
    // W and H are the twips after the area's first column (row) up to the
    // mouse cell; H < W goes sideways, else downwards.
    struct Row {
        const char* name;
        uint16_t nCol, nRow;
        std::pair<int, int> expected;  // the reference current end
    } rows[] = {
        {"3 right, 5 down: W 2880 > H 1200, sideways", 3, 5, {3, 0}},
        {"1 right, 4 down: W 960 = H 960, a tie goes down", 1, 4, {0, 4}},
        {"1 right, 5 down: H 1200 > W 960, downwards", 1, 5, {0, 5}},
        {"left of and above the area: clamped to it", 0, 0, {0, 0}},
    };
    for (const Row& r : rows) {
        SelectFixture f;
        f.State().SetDragArea(0, 0, 0, 0);
        f.Client().SetCursorAtCell(r.nCol, r.nRow, true);
        uint16_t c, rr, t;
        f.State().GetRefCurrent(c, rr, t);
        EXPECT_TRUE(f.State().IsRefMode()) << r.name;
        EXPECT_EQ(f.State().GetRefKind(), 2) << r.name;
        EXPECT_EQ(c, r.expected.first) << r.name;
        EXPECT_EQ(rr, r.expected.second) << r.name;
        EXPECT_TRUE(f.aHooks.aRefs.empty()) << r.name;  // a fill drag hands no reference on
        EXPECT_EQ(f.State().GetCurX(), 0) << r.name;    // nor moves the cursor
    }
}

TEST(TxGridSelect, IsSelectedAt) {
    struct Row {
        const char* name;
        bool bRefInput, bFillDrag;
        Point at;
        bool expected;
    } rows[] = {
        {"a marked cell", false, false, CellPoint(1, 1), true},
        {"an unmarked cell", false, false, CellPoint(4, 1), false},
        {"in reference input nothing is selected", true, false, CellPoint(1, 1), false},
        {"nor during a fill drag", false, true, CellPoint(1, 1), false},
    };
    for (const Row& r : rows) {
        SelectFixture f;
        f.pDoc->SetMarkArea(1, 1, 0, 2, 2, 0);
        f.aHooks.bRefInput = r.bRefInput;
        if (r.bFillDrag) f.State().SetDragArea(1, 1, 2, 2);
        EXPECT_EQ(f.Client().IsSelectedAt(r.at), r.expected) << r.name;
    }
}

TEST(TxGridSelect, BeginDragIsRefusedWithoutASingleArea) {
    SelectFixture f;
    EXPECT_FALSE(f.Client().BeginDrag());  // nothing marked
    f.pDoc->SetMarkArea(1, 1, 0, 2, 2, 0);
    f.aHooks.bRefInput = true;
    EXPECT_FALSE(f.Client().BeginDrag());
}

TEST(TxGridSelect, KeyMovesInReferenceInputMoveTheReference) {
    SelectFixture f;
    f.pView->SetCursor(4, 4);
    f.aHooks.bRefInput = true;
    f.pView->MoveCursorRel(1, 0, 0, false);  // the reference goes to F5, the cursor stays
    EXPECT_EQ(f.State().GetCurX(), 4);
    ASSERT_FALSE(f.aHooks.aRefs.empty());
    EXPECT_EQ(f.aHooks.aRefs.back(), (std::vector<uint16_t>{5, 4, 0, 5, 4, 0}));
    f.pView->MoveCursorRel(0, 2, 0, true);  // Shift extends it to F7
    EXPECT_EQ(f.aHooks.aRefs.back(), (std::vector<uint16_t>{5, 4, 0, 5, 6, 0}));
    f.pView->MoveCursorRel(1, 0, 0, false);  // without Shift a new single cell
    EXPECT_EQ(f.aHooks.aRefs.back(), (std::vector<uint16_t>{6, 6, 0, 6, 6, 0}));
    EXPECT_EQ(f.State().GetCurX(), 4);
    EXPECT_EQ(f.State().GetCurY(), 4);
    EXPECT_FALSE(f.pDoc->IsMarked());
}

namespace {

// The view shell as the input controller sees it, over the fixture's view.
class ControllerHost : public TxInputHost {
public:
    ControllerHost(TxDocument* pDoc, TxTabView* pView, Window* pFrame) : pDoc_(pDoc), pView_(pView), pFrame_(pFrame) {}
    TxDocument* GetDocument() override { return pDoc_; }
    TxTabView* GetTabView() override { return pView_; }
    void ExecuteEnter(bool, const TxInputState& rState) override {
        const TxAddress& p = rState.aCursor;
        pView_->EnterData(p.GetCol(), p.GetRow(), p.GetTab(), rState.aText);
    }
    void MoveCursorEnter(bool) override {}
    bool ShellKeyInput(const KeyEvent&) override { return false; }
    Window* GetDialogParent() override { return pFrame_; }

private:
    TxDocument* pDoc_;
    TxTabView* pView_;
    Window* pFrame_;
};

KeyEvent Char(char c) {
    KeyEvent e;
    e.cCharCode = c;
    if (c >= 'A' && c <= 'Z') e.nCode = static_cast<uint16_t>(KEY_A + (c - 'A'));
    return e;
}

}  // namespace

TEST(TxGridSelect, MarkingCellsWhileAFormulaIsTypedInsertsTheirReference) {
    SelectFixture f;
    for (uint16_t r = 0; r < 3; ++r) f.pDoc->SetValue(0, r, 0, 10.0 * (r + 1));
    TxInputController aInput(&f.aParent);
    ControllerHost aHost(f.pDoc.get(), f.pView.get(), &f.aParent);
    aInput.SetHost(&aHost);
    f.aHooks.pController = &aInput;
    f.pView->SetCursor(0, 4);  // A5
    const TxAddress aPos(0, 4, 0);
    const TxInputState aState(aPos, aPos, aPos, String());
    aInput.StateChanged(&aState);
    for (char c : std::string("=SUMME(")) aInput.KeyInput(Char(c));
    ASSERT_TRUE(aInput.IsReferenceMode());
    // Press on A1, drag to A3, release: the text follows the mouse.
    f.Drag({CellPoint(0, 0), CellPoint(0, 1)});
    EXPECT_EQ(std::string(aInput.GetEditEngine().GetText().GetStr()), "=SUMME(A1:A2");
    f.Client().SetCursorAtPoint(CellPoint(0, 2), false);
    f.Client().DropAnchor();
    EXPECT_EQ(std::string(aInput.GetEditEngine().GetText().GetStr()), "=SUMME(A1:A3");
    // The cursor stayed on the cell being typed, and no cells were marked.
    EXPECT_EQ(f.State().GetCurY(), 4);
    EXPECT_FALSE(f.pDoc->IsMarked());
    EXPECT_FALSE(f.State().IsRefMode());
    aInput.KeyInput(Char(')'));
    ASSERT_TRUE(aInput.Enter(false));
    EXPECT_EQ(f.pDoc->GetValue(0, 4, 0), 60.0);
    aInput.SetHost(nullptr);
}

TEST(TxGridSelect, MouseMarkingThroughThePane) {
    SelectFixture f;
    TxGridPane& rPane = *f.pView->GetPane(2);
    auto Mouse = [](Point a, uint16_t nButtons) {
        MouseEvent e;
        e.aPos = a;
        e.nButtons = nButtons;
        return e;
    };
    rPane.MouseButtonDown(Mouse(CellPoint(1, 1), MOUSE_LEFT));
    rPane.MouseMove(Mouse(CellPoint(3, 3), MOUSE_LEFT));
    rPane.MouseButtonUp(Mouse(CellPoint(3, 3), 0));
    EXPECT_EQ(f.Mark(), (std::vector<uint16_t>{1, 1, 3, 3}));
    EXPECT_EQ(f.State().GetCurX(), 3);
    EXPECT_EQ(f.State().GetCurY(), 3);
    EXPECT_FALSE(f.pDoc->IsMarkFixed());
    // A plain click elsewhere removes the mark.
    rPane.MouseButtonDown(Mouse(CellPoint(5, 6), MOUSE_LEFT));
    rPane.MouseButtonUp(Mouse(CellPoint(5, 6), 0));
    EXPECT_FALSE(f.pDoc->IsMarked());
    EXPECT_FALSE(f.pDoc->IsMultiMarked());
    EXPECT_EQ(f.State().GetCurX(), 5);
    // In reference input the same drag picks a reference and marks nothing.
    f.aHooks.bRefInput = true;
    rPane.MouseButtonDown(Mouse(CellPoint(1, 1), MOUSE_LEFT));
    rPane.MouseMove(Mouse(CellPoint(2, 4), MOUSE_LEFT));
    rPane.MouseButtonUp(Mouse(CellPoint(2, 4), 0));
    ASSERT_FALSE(f.aHooks.aRefs.empty());
    EXPECT_EQ(f.aHooks.aRefs.back(), (std::vector<uint16_t>{1, 1, 0, 2, 4, 0}));
    EXPECT_FALSE(f.pDoc->IsMarked());
    EXPECT_EQ(f.State().GetCurX(), 5);
    EXPECT_EQ(f.State().GetCurY(), 6);
}

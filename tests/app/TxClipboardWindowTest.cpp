// Dragging in a document window: marked cells pressed and dragged with the
// mouse, table tabs dragged on the tab bar, and drops from another window or
// another program. The system's drag is replaced by a handler that drops
// the dragged data on a target window, as the toolkit would.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TxTestWindow.h"
#include "app/TxCellCommands.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "obgui/Application.h"
#include "obgui/Clipboard.h"
#include "plxapp/PlxDispatcher.h"
#include "plxapp/PlxUndoManager.h"
#include "view/TxClipboardData.h"
#include "view/TxGridPane.h"
#include "view/TxTabView.h"
#include "view/TxTableTabBar.h"

namespace {

// While it lives, a drag ends with fnDrop (which answers the action).
class DragScript {
public:
    // The handler is one static slot of ObDragSource and captures this, so the object has to stay
    // where it was built until its destructor runs. Each drag is counted before fn runs, and the
    // value of fn goes back to the pane that began the drag as the action.
    explicit DragScript(std::function<uint16_t(const ObDataObjectRef&)> fnDrop) {
        ObDragSource::SetHandler(
            [this, fn = std::move(fnDrop)](Window*, const ObDataObjectRef& x, uint16_t) {
                ++nDrags;
                return fn(x);
            });
    }
    // An empty handler ends the script. It does not bring back a handler set earlier, so two
    // scripts cannot be nested.
    ~DragScript() { ObDragSource::SetHandler({}); }
    int nDrags = 0;
};

struct DragWindow : TxTestWindow {
    TxTabView& View() { return pShell->GetView(); }
    TxGridPane& Pane() { return *View().GetActivePane(); }
    // The point lies 5 pixels right and down of the position CellToPixel gives, so that it falls
    // inside the cell and not on its edge.
    Point CellPoint(uint16_t c, uint16_t r) {
        const Point p = State().CellToPixel(c, r, State().GetActivePane());
        return Point(p.x + 5, p.y + 5);
    }
    // A press on the cell and a move with the button held to another one.
    void DragCells(uint16_t c, uint16_t r, uint16_t c2, uint16_t r2) {
        // One event serves for both calls, so the left button is still held in the move. No
        // release is sent: the drag runs to its end inside MouseMove, and callers can read the
        // result right after this method.
        MouseEvent e;
        e.aPos = CellPoint(c, r);
        e.nButtons = MOUSE_LEFT;
        Pane().MouseButtonDown(e);
        e.aPos = CellPoint(c2, r2);
        Pane().MouseMove(e);
    }
    // Both corners are included, and the texts come row by row: Texts(0, 0, 1, 1) gives A1, B1,
    // A2, B2.
    std::vector<std::string> Texts(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint16_t t = 0) {
        std::vector<std::string> a;
        for (uint16_t r = r1; r <= r2; ++r)
            for (uint16_t c = c1; c <= c2; ++c) a.push_back(Text(c, r, t));
        return a;
    }
    PlxUndoManager& Undo() { return *aDocShell.GetUndoManager(); }
};

// Fields not named here, such as bLeaving, keep the defaults of DropEvent.
DropEvent DropAt(const Point& p, bool bMove, ObDataObject* pData) {
    DropEvent e;
    e.aPos = p;
    e.bMove = bMove;
    e.pData = pData;
    return e;
}

// The window's cells: 1..5 in A1:A5, 10, 20, 30 in B1:D1.
TEST(TxClipboardWindowTest, DragInsideTheTableMovesOnceWithUndo) {
    struct Row {
        const char* pName;
        bool bMove;
        std::vector<std::string> aSource;  // A1, B1, A2, B2 after the drop
    };
    // A move leaves just B2 filled, since the block's own A1 lands there. A copy keeps A1, B1 and
    // A2, while B2 is overwritten with 1.
    for (const Row& r : {Row{"move", true, {"", "", "", "1"}}, Row{"copy", false, {"1", "10", "2", "1"}}}) {
        SCOPED_TRACE(r.pName);
        // The window is declared before the script, so the handler is taken away before the window
        // it uses is destroyed.
        DragWindow w;
        // Emptied first, so that the check for a clip document during the drag cannot find one
        // left by another test.
        ObClipboard::SetDataObject(nullptr);
        w.Doc().SetMarkArea(0, 0, 0, 1, 1, 0);
        const std::vector<std::string> aBefore = w.Texts(0, 0, 3, 4);
        // Dropped one cell down and right: the block overlaps its source, so
        // a second deletion of the source would take B2 of the moved block.
        DragScript aDrag([&](const ObDataObjectRef& x) {
            // The drag's data object is not the clipboard's.
            EXPECT_FALSE(IsClipDocumentOnClipboard());
            // QueryDrop comes before Drop, as in a real drag; it also sets the feedback area read
            // next.
            EXPECT_TRUE(w.Pane().QueryDrop(DropAt(w.CellPoint(1, 1), r.bMove, x.get())));
            // The frame shows where the block lands.
            uint16_t c1, r1, c2, r2;
            EXPECT_TRUE(w.Pane().GetDropFeedback(c1, r1, c2, r2));
            // The marked block is two by two cells, so with its first cell at B2 (1,1) it ends at
            // C3 (2,2).
            EXPECT_EQ((std::vector<uint16_t>{c1, r1, c2, r2}), (std::vector<uint16_t>{1, 1, 2, 2}));
            EXPECT_TRUE(w.Pane().Drop(DropAt(w.CellPoint(1, 1), r.bMove, x.get())));
            EXPECT_FALSE(w.Pane().GetDropFeedback(c1, r1, c2, r2));
            // The pane that began the drag receives this action. For a drop in its own window the
            // source is already dealt with, so the answer must not bring a further change.
            return r.bMove ? OB_DRAG_MOVE : OB_DRAG_COPY;
        });
        w.DragCells(0, 0, 1, 1);
        ASSERT_EQ(aDrag.nDrags, 1);
        EXPECT_EQ(w.Texts(0, 0, 1, 1), r.aSource);
        // The same for both rows: A1, B1, A2 and the empty B2 of the source, taken before the
        // overlap changed them.
        EXPECT_EQ(w.Texts(1, 1, 2, 2), (std::vector<std::string>{"1", "10", "2", ""}));
        // Deleting and inserting form a single action, which is why one Undo brings back all of
        // A1:D5.
        EXPECT_EQ(w.Undo().GetUndoActionCount(), 1u);
        ASSERT_TRUE(w.Undo().Undo());
        EXPECT_EQ(w.Texts(0, 0, 3, 4), aBefore);
    }
}

TEST(TxClipboardWindowTest, DraggingNearThePaneEdgeScrolls) {
    DragWindow w;
    w.Doc().SetMarkArea(0, 0, 0, 0, 0, 0);
    const Size aSize = w.Pane().GetOutputSizePixel();
    // With more than 60 pixels the middle of the pane is over 30 pixels from the side edges, well
    // apart from the point 5 pixels inside the right one.
    ASSERT_GT(aSize.width, 60);
    DragScript aDrag([&](const ObDataObjectRef& x) {
        const uint16_t h = HorizontalPart(w.State().GetActivePane()), v = VerticalPart(w.State().GetActivePane());
        const uint16_t nCol = w.State().GetFirstVisibleCol(h), nRow = w.State().GetFirstVisibleRow(v);
        // Near the right edge and at half height: one query moves the view on by one column and
        // leaves the rows alone. The next query does the same for the bottom edge and the rows.
        EXPECT_TRUE(w.Pane().QueryDrop(DropAt(Point(aSize.width - 5, aSize.height / 2), true, x.get())));
        EXPECT_EQ(w.State().GetFirstVisibleCol(h), nCol + 1);
        EXPECT_EQ(w.State().GetFirstVisibleRow(v), nRow);
        EXPECT_TRUE(w.Pane().QueryDrop(DropAt(Point(aSize.width / 2, aSize.height - 5), true, x.get())));
        EXPECT_EQ(w.State().GetFirstVisibleRow(v), nRow + 1);
        // A leaving event carries neither a position nor data, and the pane has to accept it like
        // that.
        DropEvent aLeave;
        aLeave.bLeaving = true;
        EXPECT_TRUE(w.Pane().QueryDrop(aLeave));
        // No drop took place, so the source keeps its cell: A1 is still 1 at the end.
        return OB_DRAG_NONE;
    });
    w.DragCells(0, 0, 1, 1);
    EXPECT_EQ(aDrag.nDrags, 1);
    EXPECT_EQ(w.Text(0, 0), "1");
}

TEST(TxClipboardWindowTest, DragIntoAnotherWindowCopiesThereAndDeletesHere) {
    DragWindow w;
    TxDocShell aOther;
    aOther.InitNew();
    auto pOther = std::make_unique<TxTabViewShell>(aOther, nullptr);
    // A size and a Resize give the panes an extent, which the pixel position of C4 below depends
    // on.
    pOther->GetWindow().SetSizePixel(Size(640, 400));
    pOther->Resize();
    // The other window was active once, as a window the user drags into.
    pOther->SetActive(true);
    // Activation goes back to w, so the drop arrives in a window that is not the active one.
    pOther->SetActive(false);
    w.pShell->SetActive(true);
    TxGridPane& rOtherPane = *pOther->GetView().GetActivePane();
    const TxViewState& rOtherState = pOther->GetView().GetViewState();
    const Point p = rOtherState.CellToPixel(2, 3, rOtherState.GetActivePane());
    w.Doc().SetMarkArea(0, 0, 0, 1, 1, 0);
    DragScript aDrag([&](const ObDataObjectRef& x) {
        EXPECT_TRUE(rOtherPane.Drop(DropAt(Point(p.x + 5, p.y + 5), true, x.get())));
        // The other window cannot delete cells of this document. The move answer makes the pane
        // where the drag began delete its marked block A1:B2.
        return OB_DRAG_MOVE;
    });
    // The move within the own window serves to start the drag; where the data lands is decided by
    // the script.
    w.DragCells(0, 0, 1, 0);
    String a;
    aOther.GetDocument()->GetString(2, 3, 0, a);
    EXPECT_EQ(a.ToUtf8(), "1");
    aOther.GetDocument()->GetString(3, 3, 0, a);
    EXPECT_EQ(a.ToUtf8(), "10");
    EXPECT_EQ(w.Texts(0, 0, 1, 1), (std::vector<std::string>{"", "", "", ""}));
    // Each document undoes its own part.
    EXPECT_EQ(aOther.GetUndoManager()->GetUndoActionCount(), 1u);
    // The deletion here is an action of its own, so undoing it restores A1:B2 and does not touch
    // what was inserted over there.
    ASSERT_EQ(w.Undo().GetUndoActionCount(), 1u);
    w.Undo().Undo();
    EXPECT_EQ(w.Texts(0, 0, 1, 1), (std::vector<std::string>{"1", "10", "2", ""}));
    pOther.reset();
}

TEST(TxClipboardWindowTest, TextDroppedFromAnotherProgram) {
    DragWindow w;
    struct Text : ObDataObject {
        Text() { aTypes.push_back(ObDataType{OB_FORMAT_STRING, OB_MEDIUM_ANY}); }
        std::vector<ObDataType> aTypes;
        const std::vector<ObDataType>& GetTypeList() override { return aTypes; }
        bool GetData(ObDataMedium& r) override {
            const char s[] = "4\t=C6*2";
            // sizeof counts the closing zero byte, so 8 bytes are handed over for 7 characters.
            r.aBytes.assign(s, s + sizeof s);
            // The bytes are filled in for whatever format is asked, but the answer is true for the
            // string format alone.
            return r.nFormat == OB_FORMAT_STRING;
        }
    } aText;
    EXPECT_TRUE(w.Pane().QueryDrop(DropAt(w.CellPoint(2, 5), false, &aText)));
    EXPECT_TRUE(w.Pane().Drop(DropAt(w.CellPoint(2, 5), false, &aText)));
    w.Doc().CalcAll();
    // The tab parted the text into C6 and D6, and the second part was entered as a formula: 4 * 2
    // = 8.
    EXPECT_EQ(w.Texts(2, 5, 3, 5), (std::vector<std::string>{"4", "8"}));
    EXPECT_EQ(w.Undo().GetUndoActionCount(), 1u);
}

TEST(TxClipboardWindowTest, TableTabDraggedOnTheBar) {
    struct Row {
        const char* pName;
        bool bMove;
        std::vector<std::string> aNames;
    };
    for (const Row& r : {Row{"move behind the last", true, {"Tabelle2", "Tabelle1"}},
                         Row{"copy with Ctrl", false, {"Tabelle1", "Tabelle2", "Tabelle1_2"}}}) {
        SCOPED_TRACE(r.pName);
        DragWindow w;
        auto& rBar = dynamic_cast<TxTableTabBar&>(w.View().GetTabBar());
        // The bar gets its size explicitly so that both tabs are laid out. Page numbers count from
        // 1, so page 1 is table 0.
        rBar.SetSizePixel(Size(TxTableTabBar::WIDTH, 16));
        const Rectangle aTab1 = rBar.GetPageRect(1);
        const Rectangle aTab2 = rBar.GetPageRect(2);
        ASSERT_GT(aTab2.Right(), aTab2.Left());
        // A point right of the last tab stands for the place behind it.
        const Point aEnd(aTab2.Right() + 5, 5);
        DragScript aDrag([&](const ObDataObjectRef& x) {
            EXPECT_TRUE(rBar.QueryDrop(DropAt(aEnd, r.bMove, x.get())));
            EXPECT_TRUE(rBar.Drop(DropAt(aEnd, r.bMove, x.get())));
            return r.bMove ? OB_DRAG_MOVE : OB_DRAG_COPY;
        });
        MouseEvent e;
        e.aPos = Point(aTab1.Left() + 4, 5);
        e.nButtons = MOUSE_LEFT;
        rBar.MouseButtonDown(e);
        e.aPos = aEnd;
        rBar.MouseMove(e);
        ASSERT_EQ(aDrag.nDrags, 1);
        std::vector<std::string> aNames;
        for (uint16_t t = 0; t < w.Doc().GetTableCount(); ++t) {
            String a;
            w.Doc().GetTableName(t, a);
            aNames.push_back(a.ToUtf8());
        }
        EXPECT_EQ(aNames, r.aNames);
        // The moved or copied table is shown, with its cells.
        String aShown;
        w.Doc().GetTableName(w.State().GetTableNo(), aShown);
        // The table ends up last in both rows, so its name is the last expected one: Tabelle1
        // after the move, Tabelle1_2 after the copy.
        EXPECT_EQ(aShown.ToUtf8(), r.aNames.back());
        EXPECT_EQ(w.Text(0, 0, w.State().GetTableNo()), "1");
    }
}

TEST(TxClipboardWindowTest, TabFromAnotherDocumentIsRefused) {
    DragWindow w;
    TxDocShell aOther;
    aOther.InitNew();
    TxClipboardData aData(aOther.GetDocument(), false);
    aData.SetTableDrag(0);
    auto& rBar = dynamic_cast<TxTableTabBar&>(w.View().GetTabBar());
    // The counter runs on through the whole program, so the test compares with its value before
    // the drop.
    const uint32_t nBeeps = Sound::GetBeepCount();
    EXPECT_FALSE(rBar.Drop(DropAt(Point(rBar.GetPageRect(1).Left() + 2, 5), true, &aData)));
    EXPECT_EQ(Sound::GetBeepCount(), nBeeps + 1);
    EXPECT_EQ(w.Doc().GetTableCount(), 2);
}

TEST(TxClipboardWindowTest, CommandsCopyAndPasteInTheWindow) {
    DragWindow w;
    w.View().SetCursor(0, 0);
    w.View().SetCursor(0, 2, 0, true);  // A1:A3 marked with Shift
    ASSERT_TRUE(w.aApp.GetDispatcher().Execute(TX_SID_COPY, PLX_CALL_SYNCHRON, nullptr).bDone);
    w.View().SetCursor(5, 7);
    ASSERT_TRUE(w.aApp.GetDispatcher().Execute(TX_SID_PASTE, PLX_CALL_SYNCHRON, nullptr).bDone);
    // The three cells marked in A1:A3 land from the cursor F8 downwards, in F8:F10.
    EXPECT_EQ(w.Texts(5, 7, 5, 9), (std::vector<std::string>{"1", "2", "3"}));
    // Nothing is marked in between: the paste leaves its block marked, and so the cut empties all
    // three cells.
    ASSERT_TRUE(w.aApp.GetDispatcher().Execute(TX_SID_CUT, PLX_CALL_SYNCHRON, nullptr).bDone);
    EXPECT_EQ(w.Texts(5, 7, 5, 9), (std::vector<std::string>{"", "", ""}));
    // The clipboard outlives the window, so its data is dropped while the document still exists.
    ObClipboard::SetDataObject(nullptr);
}

}  // namespace

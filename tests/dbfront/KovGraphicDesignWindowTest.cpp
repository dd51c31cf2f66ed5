// The graphic design window headless on the SQLite sample: tables placed,
// moved and sized with the mouse, joins dragged between fields, fields
// dragged into the grid, the grid's sort, visibility and criteria cells, the
// add-table dialog, the questions before anything goes, and what the window
// writes back. KOV_DESIGN_SCREENSHOT=<file.png> saves a picture of the
// window, KOV_DESIGN_SCREENSHOT_DIR=<folder> one of the add-table dialog.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../vrnconn/VrnTestOdbc.h"
#include "dbfront/KovAddTableDialog.h"
#include "dbfront/KovGraphicDesignWindow.h"
#include "dbfront/KovGraphicSql.h"
#include "dbfront/KovQueryDocSh.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"
#include "obgui/RecordingDevice.h"
#include "vrnconn/VrnConnection.h"

namespace {

// Runs the design window without a screen by calling its mouse, key and wheel handlers directly,
// with points computed from the layout the window itself reports. Open builds a document and a
// window from an SQL text, gestures change the tables, joins and grid columns, and Commit writes
// the design back to the document as SQL, which the tests compare. Window and document are tied
// together, so the window has to go first whenever either is replaced. Field fetches the drag
// record of a named field and passes it on without checking that the field was found.
KovTabDragInfo Field(KovTableWindow* p, const char* pName) {
    KovTabDragInfo a;
    p->FindField(String(pName), a);
    return a;
}

// The members are declared in the order of their dependence, connection, document, window, so they
// are destroyed in the reverse order.
class KovGraphicDesignWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!vrntest::SetUpOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        pConnection = vrntest::Connect();
    }
    // Can be called again within a test. The old window is dropped before its document is
    // replaced, because it was built on a reference to that document.
    void Open(const char* pSql) {
        pWin.reset();
        pDoc = std::make_unique<KovQueryDocSh>(1, pConnection.get(), nullptr, String("Q"), KOV_VIEW_GRAPHIC, 1,
                                               String(pSql), false);
        pWin = std::make_unique<KovGraphicDesignWindow>(nullptr, *pDoc);
        pWin->SetPosSizePixel(Point(0, 0), Size(900, 560));
        // Called by hand after the size is set, so that the area and the grid are laid out before
        // a test asks for their rectangles.
        pWin->Resize();
    }
    // Window before document, as in Open. This also runs after a skipped SetUp, when both pointers
    // are still null.
    void TearDown() override {
        pWin.reset();
        pDoc.reset();
    }

    KovTableAreaView& Area() { return pWin->GetTableArea(); }
    KovDesignGridView& Grid() { return pWin->GetGrid(); }
    // Null when no table has this alias. The method hides the class of the same name, which is why
    // the helpers below write ::Window for the type.
    KovTableWindow* Window(const char* pAlias) { return pWin->GetDesign().aArea.FindWindowByAlias(String(pAlias)); }

    // The middle of a field's row in the area.
    Point FieldPoint(const char* pAlias, const char* pField) {
        KovTableWindow* p = Window(pAlias);
        KovTabDragInfo a;
        EXPECT_TRUE(p->FindField(String(pField), a));
        // Worked out afresh on each call, so it follows a table that was moved or sized. For a
        // field scrolled out of view the height is the edge of the list, not a row of that field.
        return Point(Area().GetListRect(*p).Left() + 20, Area().GetFieldRowY(*p, a.nPosition));
    }
    static MouseEvent Mouse(const Point& p, uint16_t nButtons = MOUSE_LEFT, uint16_t nClicks = 1) {
        MouseEvent e;
        e.aPos = p;
        e.nButtons = nButtons;
        e.nClicks = nClicks;
        return e;
    }
    // Press, a move to the midpoint, a move to the end, then a release with no button held. The
    // events all go to rWin, even if the end lies over another window, so both points have to be
    // in the coordinates of rWin.
    void Drag(::Window& rWin, const Point& rFrom, const Point& rTo) {
        rWin.MouseButtonDown(Mouse(rFrom));
        rWin.MouseMove(Mouse(Point((rFrom.x + rTo.x) / 2, (rFrom.y + rTo.y) / 2)));
        rWin.MouseMove(Mouse(rTo));
        rWin.MouseButtonUp(Mouse(rTo, 0));
    }
    // Row 1 holds the field, 2 the sort, 3 the visibility, and criteria start at row 4. Column 0
    // is the handle and the columns count from 1, while GetColumn counts from 0: cell (4, 4) is
    // GetColumn(3)->aCriteria[0].
    Point CellPoint(uint16_t nRow, uint32_t nColumn) {
        const Rectangle r = Grid().GetCellRect(nRow, nColumn);
        return Point(r.Left() + 5, r.Top() + 3);
    }
    static void Key(::Window& rWin, uint16_t nCode, char c = 0) {
        KeyEvent e;
        e.nCode = nCode;
        e.cCharCode = c;
        rWin.KeyInput(e);
    }
    // The characters go to the grid as key events without a key code, so a criteria cell has to be
    // open for editing first.
    void Type(const char* p) {
        for (; *p; ++p) Key(Grid(), 0, *p);
    }

    std::unique_ptr<VrnConnection> pConnection;
    std::unique_ptr<KovQueryDocSh> pDoc;
    std::unique_ptr<KovGraphicDesignWindow> pWin;
};

// A join is dragged, drawn, asked about with a double click and written as SQL. The field where
// the drag starts becomes side 0 and the one where it ends side 1.
TEST_F(KovGraphicDesignWindowTest, JoinsAreDraggedBetweenFields) {
    Open("SELECT E.ENAME, D.DNAME FROM EMP E, DEPT D");
    ASSERT_NE(Window("E"), nullptr);
    EXPECT_EQ(Window("E")->GetPos(), Point(17, 17));
    EXPECT_EQ(Window("D")->GetPos(), Point(183, 17));  // right of the first, as new windows come
    EXPECT_TRUE(pWin->IsReadComplete());

    Drag(Area(), FieldPoint("E", "DEPTNO"), FieldPoint("D", "DEPTNO"));
    // A reference to the live list, not a copy: the size check after the next two drags sees
    // whatever they added.
    const auto& rJoins = pWin->GetDesign().aArea.GetJoins();
    ASSERT_EQ(rJoins.size(), 1u);
    EXPECT_EQ(rJoins[0].pWindow0, Window("E"));
    EXPECT_EQ(rJoins[0].aField0, "DEPTNO");
    EXPECT_EQ(rJoins[0].pWindow1, Window("D"));
    // Onto "*" nothing; the same join again is not added twice.
    const Point aStar(Area().GetListRect(*Window("D")).Left() + 5, Area().GetFieldRowY(*Window("D"), 0));
    Drag(Area(), FieldPoint("E", "ENAME"), aStar);
    Drag(Area(), FieldPoint("E", "DEPTNO"), FieldPoint("D", "DEPTNO"));
    EXPECT_EQ(rJoins.size(), 1u);

    // The line runs from side 1 (D) to side 0 (E), with the stubs of 14.
    const auto a = Area().GetJoinPolyline(rJoins[0]);
    const Rectangle rE = Area().GetWindowRect(*Window("E"));
    const Rectangle rD = Area().GetWindowRect(*Window("D"));
    EXPECT_EQ(a[0], Point(rD.Left(), FieldPoint("D", "DEPTNO").y));
    EXPECT_EQ(a[1], Point(rD.Left() - 14, FieldPoint("D", "DEPTNO").y));
    EXPECT_EQ(a[3], Point(rE.Right(), FieldPoint("E", "DEPTNO").y));
    // The device records drawing calls as text. It gets the font of the area first, so that both
    // measure alike.
    RecordingDevice aDev;
    aDev.SetFont(Area().GetFont());
    Area().Draw(aDev);
    const std::string aLine = "PolyLine " + std::to_string(a[0].x) + "," + std::to_string(a[0].y) + " " +
                              std::to_string(a[1].x) + "," + std::to_string(a[1].y);
    // The join line must be the very first call, so table windows drawn later lie over it. The
    // search from position 0 makes this a test of how the entry begins.
    EXPECT_EQ(aDev.GetList()[0].rfind(aLine, 0), 0u) << aDev.GetList()[0];

    // A double click on the line's end tells what it joins.
    {
        ScriptedDialogs aScript;
        aScript.ExpectBox(BOX_INFO, String("Verbindung:\nvon: Tabelle E Feld DEPTNO\nnach: Tabelle D Feld DEPTNO"), RET_OK);
        // Two pixels to the right of the edge of E, the point is outside the table window but
        // still on the stub of the line.
        Area().MouseButtonDown(Mouse(Point(a[3].x + 2, a[3].y), MOUSE_LEFT, 2));
    }
    pWin->GetDesign().aGrid.SetSort(Field(Window("E"), "ENAME"), 1);
    EXPECT_TRUE(pWin->Commit());
    // The dragged join has become the WHERE condition with side 0 on the left, and sort value 1 is
    // written as ASC.
    EXPECT_EQ(pDoc->GetSql(), "SELECT E.ENAME,D.DNAME FROM EMP E,DEPT D WHERE E.DEPTNO = D.DEPTNO ORDER BY E.ENAME ASC");
    EXPECT_TRUE(pDoc->IsRunOk());
}

// Table E is moved, sized and closed, and afterwards the place of D is checked across a new read.
TEST_F(KovGraphicDesignWindowTest, WindowsMoveSizeAndCloseWithTheMouse) {
    Open("SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO");
    KovTableWindow* pE = Window("E");
    const Rectangle aTitle = Area().GetTitleRect(*pE);
    // Dragged by 30 and 100 pixels: the position goes from (17, 17) to (47, 117), and the size
    // must stay as it was.
    Drag(Area(), Point(aTitle.Left() + 10, aTitle.Top() + 3), Point(aTitle.Left() + 40, aTitle.Top() + 103));
    EXPECT_EQ(pE->GetPos(), Point(47, 117));
    EXPECT_EQ(pE->GetSize(), Size(150, 200));
    // The bottom right corner sizes it.
    const Rectangle r = Area().GetWindowRect(*pE);
    // 50 wider and 50 lower in height: 150 x 200 becomes 200 x 150, with the top left corner
    // fixed. The rectangle is fetched after the move, since the earlier one no longer fits.
    Drag(Area(), Point(r.Right() - 1, r.Bottom() - 1), Point(r.Right() + 49, r.Bottom() - 51));
    EXPECT_EQ(pE->GetPos(), Point(47, 117));
    EXPECT_EQ(pE->GetSize(), Size(200, 150));

    // The close button asks; No keeps everything.
    const Rectangle aClose = Area().GetCloseRect(*pE);
    {
        ScriptedDialogs aScript;
        aScript.ExpectBox(BOX_QUERY, String("Tabelle: E"), RET_NO);
        // The press alone is enough to close, and the question is answered inside this call.
        Area().MouseButtonDown(Mouse(Point(aClose.Left() + 3, aClose.Top() + 3)));
    }
    EXPECT_EQ(pWin->GetDesign().aArea.GetJoins().size(), 1u);
    {
        ScriptedDialogs aScript;
        aScript.ExpectBox(BOX_QUERY, String("Tabelle: E"), RET_YES);
        Area().MouseButtonDown(Mouse(Point(aClose.Left() + 3, aClose.Top() + 3)));
    }
    // From here on pE must not be used: its table has left the area. The join goes with it, and
    // the grid column that showed E.ENAME is emptied but still exists.
    EXPECT_EQ(Window("E"), nullptr);
    EXPECT_TRUE(pWin->GetDesign().aArea.GetJoins().empty());
    EXPECT_TRUE(pWin->GetDesign().aGrid.GetColumn(0)->aField.IsEmpty());
    // The layout survives the switch of views.
    EXPECT_TRUE(pWin->Commit());
    EXPECT_EQ(pDoc->GetSql(), "SELECT * FROM DEPT D");
    // Read rebuilds the design from the SQL. D is now the sole table and would come at x 17 if it
    // were placed as new; 183 shows that its old place was kept.
    pWin->Read();
    EXPECT_EQ(Window("D")->GetPos(), Point(183, 17));
}

// The steps build up one design, and the SQL checked near the end depends on them: "*" hidden,
// ENAME in column 2, SAL in column 4 and the sort back to none.
TEST_F(KovGraphicDesignWindowTest, TheGridTakesFieldsSortsVisibilityAndCriteria) {
    Open("SELECT * FROM EMP");
    KovDesignGrid& rGrid = pWin->GetDesign().aGrid;
    ASSERT_EQ(rGrid.GetColumn(0)->aField, "*");
    // A double click on a field: the next free column, visible.
    Area().MouseButtonDown(Mouse(FieldPoint("EMP", "ENAME"), MOUSE_LEFT, 2));
    EXPECT_EQ(rGrid.GetColumn(1)->aField, "ENAME");
    EXPECT_EQ(rGrid.GetColumn(1)->nVisible, 1);
    // Dragged onto column 4 of the grid (columns 3 empty): into column 4.
    const Point aCell = CellPoint(1, 4);
    // The drag is sent to the area, so the cell's point is carried over from the grid: plus the
    // position of the grid, minus that of the area.
    const Point aTarget(aCell.x + Grid().GetPosPixel().x - Area().GetPosPixel().x,
                        aCell.y + Grid().GetPosPixel().y - Area().GetPosPixel().y);
    Drag(Area(), FieldPoint("EMP", "SAL"), aTarget);
    EXPECT_TRUE(rGrid.GetColumn(2)->aField.IsEmpty());
    EXPECT_EQ(rGrid.GetColumn(3)->aField, "SAL");
    // A drop on the handle column is refused.
    std::array<uint8_t, KovTabDragInfo::RECORD_SIZE> aRec{};
    // The record is built by hand and given straight to the grid, so the refusal can be read from
    // the return value.
    ASSERT_TRUE(Field(Window("EMP"), "JOB").ToRecord(aRec, Window("EMP")->GetId()));
    EXPECT_FALSE(Grid().DropRecord(aRec, CellPoint(1, 0)));

    // Sort cycles none, ASC, DESC, none; an empty column does nothing.
    for (uint16_t nSort : {1, 2, 0}) {
        // The loop values are the states after the first, second and third click: 1 ascending, 2
        // descending, 0 none.
        Grid().MouseButtonDown(Mouse(CellPoint(2, 2)));
        EXPECT_EQ(rGrid.GetColumn(1)->nSort, nSort);
    }
    Grid().MouseButtonDown(Mouse(CellPoint(2, 3)));
    EXPECT_EQ(rGrid.GetColumn(2)->nSort, 0);
    Grid().MouseButtonDown(Mouse(CellPoint(3, 3)));
    EXPECT_EQ(rGrid.GetColumn(2)->nVisible, 0);
    Grid().MouseButtonDown(Mouse(CellPoint(3, 1)));  // "*" hidden
    EXPECT_EQ(rGrid.GetColumn(0)->nVisible, 0);

    // Criteria typed in place; Down moves a row, Tab from the last column wraps.
    Grid().MouseButtonDown(Mouse(CellPoint(4, 4)));
    EXPECT_TRUE(Grid().IsEditing());
    Type(">1000");
    // Leaving the cell stores its text. Row 4 is criterion 0, so the text lands in aCriteria[0]
    // and editing goes on in row 5.
    Key(Grid(), KEY_DOWN);
    EXPECT_EQ(rGrid.GetColumn(3)->aCriteria[0], ">1000");
    EXPECT_EQ(Grid().GetEditRow(), 5);
    // Columns count from 1 on screen, so the column count is also the number of the last column.
    const uint32_t nLast = uint32_t(rGrid.GetColumnCount());
    Grid().StartEdit(5, nLast);
    Type("x");
    Key(Grid(), KEY_TAB);
    EXPECT_EQ(Grid().GetEditColumn(), 1u);
    EXPECT_EQ(Grid().GetEditRow(), 5);
    EXPECT_EQ(rGrid.GetColumn(nLast - 1)->aCriteria[1], "x");
    // Shift+Tab wraps the other way, from column 1 to the last, where the x typed before is still
    // in the cell. Backspace then empties it, and Return stores the empty text and ends editing.
    Key(Grid(), KEY_TAB | KEY_SHIFT);
    EXPECT_EQ(Grid().GetEditColumn(), nLast);
    Key(Grid(), KEY_BACKSPACE);
    Key(Grid(), KEY_RETURN);
    EXPECT_FALSE(Grid().IsEditing());
    EXPECT_TRUE(rGrid.GetColumn(nLast - 1)->aCriteria[1].IsEmpty());
    // A right click asks; No keeps the column, and the handle column asks nothing.
    {
        ScriptedDialogs aScript;
        // One question is queued for two right clicks: the one on column 4 uses it up, and the one
        // on the handle column has to open nothing.
        aScript.ExpectBox(BOX_QUERY, String("Spalte"), RET_NO);
        Grid().MouseButtonDown(Mouse(CellPoint(1, 4), MOUSE_RIGHT));
        Grid().MouseButtonDown(Mouse(CellPoint(1, 0), MOUSE_RIGHT));
    }
    EXPECT_EQ(rGrid.GetColumn(3)->aField, "SAL");

    // A criterion still being typed is part of what is written back.
    Grid().StartEdit(4, 2);
    Type("S%");
    EXPECT_TRUE(pWin->Commit());
    // S% without an operator becomes LIKE with quotes added, >1000 becomes a comparison, and
    // criteria of the same row are joined with AND. The hidden "*" is left out. The two blanks
    // after WHERE are part of the text compared.
    EXPECT_EQ(pDoc->GetSql().ToUtf8(), "SELECT EMP.ENAME,EMP.SAL FROM EMP WHERE  EMP.ENAME LIKE 'S%' AND EMP.SAL > 1000");

    // Comes last because it replaces the document's SQL and the design. The text typed into cell
    // (6, 3) stays in the open edit field for the picture.
    if (const char* pPath = std::getenv("KOV_DESIGN_SCREENSHOT")) {
        pDoc->SetSql(String("SELECT E.ENAME, D.DNAME, E.SAL FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND "
                            "(E.SAL > 1000 OR D.DNAME = 'SALES') ORDER BY E.ENAME"));
        pDoc->RunQuery();
        pWin->Read();
        pWin->Show();
        Grid().StartEdit(6, 3);
        Type("'O''Neil");
        EXPECT_TRUE(SaveWindowImage(*pWin, String(pPath)));
    }
}

// Tables are added while the dialog is open, at each click on the button or double click in the
// list. The dialog ends with 0, not RET_OK, and the tables are there all the same.
TEST_F(KovGraphicDesignWindowTest, TheAddTableDialogAddsTablesSideBySide) {
    Open("");
    EXPECT_TRUE(pWin->GetDesign().aArea.GetWindows().empty());
    {
        ScriptedDialogs aScript;
        aScript.ExpectDialog(RID_KOV_ADD_TABLE, 0, [](ModalDialog& r) {
            auto& d = static_cast<KovAddTableDialog&>(r);
            EXPECT_EQ(d.GetOwnerList().GetEntryCount(), 1u);  // SQLite has no owners: only "all"
            const uint16_t nEmp = d.GetTableList().GetEntryPos(String("EMP"));
            // Inside the handler a failed ASSERT leaves just the handler; AddTables then returns
            // and the test goes on to its own checks.
            ASSERT_NE(nEmp, LISTBOX_ENTRY_NOTFOUND);
            d.GetTableList().Select(nEmp);
            d.GetAddButton().Click();
            d.GetAddButton().Click();
            d.GetTableList().DoubleClick(d.GetTableList().GetEntryPos(String("DEPT")));
            if (const char* pDir = std::getenv("KOV_DESIGN_SCREENSHOT_DIR")) {
                EXPECT_TRUE(SaveWindowImage(d, String::FromUtf8(std::string(pDir) + "/add-table.png")));
            }
        });
        pWin->AddTables();
    }
    const auto& rWins = pWin->GetDesign().aArea.GetWindows();
    ASSERT_EQ(rWins.size(), 3u);
    EXPECT_EQ(rWins[0]->GetAlias(), "EMP");
    EXPECT_EQ(rWins[1]->GetAlias(), "EMP_1");
    EXPECT_EQ(rWins[2]->GetAlias(), "DEPT");
    EXPECT_EQ(rWins[0]->GetPos().x, 17);
    EXPECT_EQ(rWins[1]->GetPos().x, 183);
    // New tables stand side by side at steps of 166, a width of 150 and a gap of 16: 17, 183, 349.
    EXPECT_EQ(rWins[2]->GetPos().x, 349);
    EXPECT_TRUE(rWins[2]->IsActive());
    EXPECT_FALSE(rWins[0]->IsActive());
    EXPECT_TRUE(pWin->Commit());
    // An alias is written where it differs from the table name, so the second EMP needs EMP_1.
    // With no field in the grid the select list is "*".
    EXPECT_EQ(pDoc->GetSql(), "SELECT * FROM EMP,EMP EMP_1,DEPT");
}

TEST_F(KovGraphicDesignWindowTest, SqlTheDesignCannotShowStaysUntilTheDesignChanges) {
    {
        ScriptedDialogs aScript;
        // Queued before Open, because the SQL is read while the window is being built and the
        // message comes up then.
        aScript.ExpectBox(BOX_ERROR, String(), RET_OK);
        Open("SELECT DISTINCT JOB FROM EMP");
    }
    EXPECT_FALSE(pWin->IsReadComplete());
    EXPECT_FALSE(pWin->Commit());
    EXPECT_EQ(pDoc->GetSql(), "SELECT DISTINCT JOB FROM EMP");
    // This change makes the design the valid version. Commit now succeeds and writes what the
    // design holds, so DISTINCT is gone and the columns carry their table name.
    Area().MouseButtonDown(Mouse(FieldPoint("EMP", "ENAME"), MOUSE_LEFT, 2));
    EXPECT_TRUE(pWin->Commit());
    EXPECT_EQ(pDoc->GetSql(), "SELECT EMP.JOB,EMP.ENAME FROM EMP");
}

TEST_F(KovGraphicDesignWindowTest, AFieldScrolledAwayKeepsItsJoinLine) {
    Open("SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO");
    KovTableWindow* pE = Window("E");
    // Too low for the nine rows of EMP, so the list can scroll.
    pE->SetPosSize(pE->GetPos(), Size(150, 100));
    const Rectangle aList = Area().GetListRect(*pE);
    const int32_t nVisible = aList.GetHeight() / Area().GetRowHeight();
    CommandEvent aWheel;
    aWheel.eCommand = COMMAND_WHEEL;
    aWheel.aPos = Point(aList.Left() + 5, aList.Top() + 5);
    // Negative lines scroll down: two of them bring position 2 to the top, and a point in the
    // first visible row then hits field 2.
    aWheel.nWheelLines = -2;
    Area().Command(aWheel);
    EXPECT_EQ(Area().GetTopRow(*pE), 2);
    EXPECT_EQ(Area().FieldAt(*pE, Point(aList.Left() + 5, aList.Top() + 2)), 2);
    EXPECT_EQ(Area().GetFieldRowY(*pE, 8), aList.Bottom());  // DEPTNO, below the list
    // More than there is to scroll. The top row stops where the last field is still in view, at
    // nine rows less those that fit.
    aWheel.nWheelLines = -20;
    Area().Command(aWheel);
    EXPECT_EQ(Area().GetTopRow(*pE), 9 - nVisible);  // "*" and eight columns
    EXPECT_EQ(Area().GetFieldRowY(*pE, 1), aList.Top());  // EMPNO, above it
    const auto a = Area().GetJoinPolyline(pWin->GetDesign().aArea.GetJoins()[0]);
    // The line ends at the height reported for DEPTNO, position 8, so drawing and hit points share
    // one rule for fields in and out of view.
    EXPECT_EQ(a[3].y, Area().GetFieldRowY(*pE, 8));
}

TEST_F(KovGraphicDesignWindowTest, ACriterionThatDoesNotParseIsMarkedWithTheMessage) {
    Open("SELECT ENAME FROM EMP");
    Area().MouseButtonDown(Mouse(FieldPoint("EMP", "SAL"), MOUSE_LEFT, 2));
    Grid().StartEdit(4, 2);
    // Two numbers after one operator do not form a condition. The double click put SAL into column
    // 2, so the message is expected at GetColumn(1), criterion 0.
    Type("> 10 10");
    pWin->Commit();
    EXPECT_FALSE(pWin->GetDesign().aGrid.GetColumn(1)->aCriterionError[0].IsEmpty());
    RecordingDevice aDev;
    aDev.SetFont(Grid().GetFont());
    Grid().Draw(aDev);
    bool bShown = false;
    // Text and colour must be in the same recorded call; the message in another colour, or another
    // text in this one, does not count.
    for (const std::string& r : aDev.GetList())
        bShown = bShown || (r.find("\"EMP.SAL: Syntaxfehler") != std::string::npos && r.find("color=800000") != std::string::npos);
    EXPECT_TRUE(bShown);
}

}  // namespace

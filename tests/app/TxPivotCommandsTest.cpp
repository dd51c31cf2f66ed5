// Pivot tables from the window: the layout dialog beside the table with its
// field buttons dragged by the mouse, the function dialog of a field, the
// output position; the pivot in the grid with its filter and field buttons,
// Aktualisieren and Löschen; the question before covering other cells.
// Consolidation with its dialog, and the trace arrows of Extras > Detektiv.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TxTestWindow.h"
#include "app/TxAnalysisCommands.h"
#include "app/TxApplication.h"
#include "app/TxDocShell.h"
#include "app/TxPivotCommands.h"
#include "app/TxTabViewShell.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "data/TxPivot.h"
#include "dialogs/data/TxConsolidateDialog.h"
#include "dialogs/data/TxPivotDialog.h"
#include "obgui/Application.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"
#include "obgui/Timer.h"
#include "plxapp/PlxUndoManager.h"
#include "view/TxGridPane.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

// A1:C21 of table 0: "Region", "Produkt", "Umsatz" and 20 rows: the regions
// Nord, Süd, West in turn, the products A and B in runs of three, the
// amounts 10 (i + 1) + i mod 4.
struct PivotWindow : TxServedWindow {
    PivotWindow() : TxServedWindow(Fill, nullptr, Size(800, 600)) {}
    static void Fill(TxDocument& rDoc) {
        rDoc.MakeTable(1);
        rDoc.MakeTable(2);
        rDoc.SetString(0, 0, 0, String("Region"));
        rDoc.SetString(1, 0, 0, String("Produkt"));
        rDoc.SetString(2, 0, 0, String("Umsatz"));
        const char* aRegions[] = {"Nord", "Süd", "West"};
        for (uint16_t i = 0; i < 20; ++i) {
            rDoc.SetString(0, uint16_t(i + 1), 0, String::FromUtf8(aRegions[i % 3]));
            rDoc.SetString(1, uint16_t(i + 1), 0, String((i / 3) % 2 ? "B" : "A"));
            rDoc.SetValue(2, uint16_t(i + 1), 0, 10 * (i + 1) + i % 4);
        }
        rDoc.SetTableSelected(0, true);
    }
    TxViewFunc& Func() { return *pView->GetViewFunc(); }
    TxPivotList& Pivots() { return *dynamic_cast<TxPivotList*>(Doc().GetPivotCollection()); }
    void Cursor(uint16_t c, uint16_t r) {
        State().SetCurX(c);
        State().SetCurY(r);
    }
    std::string Text(uint16_t c, uint16_t r, uint16_t t = 0) {
        String a;
        Doc().GetString(c, r, t, a);
        return a.ToUtf8();
    }
    TxPivotDialog& Open() {
        Cursor(1, 5);
        EXPECT_TRUE(Run(TX_SID_OPEN_PIVOT).bDone);
        TxPivotDialog* p = TxGetPivotDialog();
        if (!p) std::abort();
        return *p;
    }
    // The cell of the output area whose text is rText (first by rows).
    bool Find(const std::string& rText, uint16_t& c, uint16_t& r, uint16_t nTab = 0) {
        for (r = 0; r < 80; ++r)
            for (c = 0; c < 12; ++c)
                if (Text(c, r, nTab) == rText && r > 21) return true;
        return false;
    }
};

// A press on a button of one area and the release over another (or over a
// point of the layout outside every area).
void Drag(TxPivotDialog& d, TxPivotArea eFrom, uint16_t nSlot, TxPivotArea eTo, uint16_t nToSlot) {
    TxPivotFieldWindow& rFrom = d.GetArea(eFrom);
    TxPivotFieldWindow& rTo = d.GetArea(eTo);
    MouseEvent e;
    e.aPos = rFrom.GetSlotCenter(nSlot);
    e.nButtons = MOUSE_LEFT;
    rFrom.MouseButtonDown(e);
    const Point p = rTo.GetSlotCenter(nToSlot);
    e.aPos = Point(rTo.GetPosPixel().x + p.x - rFrom.GetPosPixel().x, rTo.GetPosPixel().y + p.y - rFrom.GetPosPixel().y);
    e.nButtons = 0;
    rFrom.MouseButtonUp(e);
}

void DragOut(TxPivotDialog& d, TxPivotArea eFrom, uint16_t nSlot) {
    TxPivotFieldWindow& rFrom = d.GetArea(eFrom);
    MouseEvent e;
    e.aPos = rFrom.GetSlotCenter(nSlot);
    e.nButtons = MOUSE_LEFT;
    rFrom.MouseButtonDown(e);
    e.aPos = Point(-rFrom.GetPosPixel().x + 2, -rFrom.GetPosPixel().y + 2);  // the layout's top left corner
    e.nButtons = 0;
    rFrom.MouseButtonUp(e);
}

std::vector<uint16_t> Columns(const TxPivotDialog& d, TxPivotArea e) {
    std::vector<uint16_t> a;
    for (const TxPivotField& r : d.GetEntries(e)) a.push_back(r.nCol);
    return a;
}

// Region down, Produkt across, the sum of Umsatz; OK.
void MakeRegionByProduct(PivotWindow& w) {
    TxPivotDialog& d = w.Open();
    Drag(d, PIVOT_AREA_SELECT, 0, PIVOT_AREA_ROW, 0);
    Drag(d, PIVOT_AREA_SELECT, 1, PIVOT_AREA_COL, 0);
    Drag(d, PIVOT_AREA_SELECT, 2, PIVOT_AREA_DATA, 0);
    Ctl<OKButton>(d, 100).Click();
}

}  // namespace

TEST(TxPivotCommandsTest, APivotFromTheDialogSumsTheRegionsByProduct) {
    PivotWindow w;
    TxPivotDialog& d = w.Open();
    // One button per source column; the output two rows below the data.
    EXPECT_EQ(d.GetArea(PIVOT_AREA_SELECT).GetButtonCount(), 3);
    EXPECT_EQ(d.GetArea(PIVOT_AREA_SELECT).GetButtonText(0).ToUtf8(), "Region");
    EXPECT_EQ(Ctl<Edit>(d, 1).GetText().ToUtf8(), "$Tabelle1.$A$23");
    Drag(d, PIVOT_AREA_SELECT, 0, PIVOT_AREA_ROW, 0);
    Drag(d, PIVOT_AREA_SELECT, 1, PIVOT_AREA_COL, 0);
    Drag(d, PIVOT_AREA_SELECT, 2, PIVOT_AREA_DATA, 0);
    // Umsatz holds numbers only: its default function is the sum.
    EXPECT_EQ(d.GetArea(PIVOT_AREA_DATA).GetButtonText(0).ToUtf8(), "Summe - Umsatz");
    Ctl<OKButton>(d, 100).Click();
    EXPECT_EQ(TxGetPivotDialog(), nullptr);
    ASSERT_EQ(w.Pivots().GetCount(), 1);

    // The sums by hand: Nord A 10+72+130+192, Süd A 21+83+141+203, West A
    // 32+90+152, Nord B 43+101+163, Süd B 50+112+170, West B 61+123+181.
    const struct {
        const char *pRow, *pCol;
        double f;
    } aCells[] = {{"Nord", "A", 404}, {"Süd", "A", 448}, {"West", "A", 274},
                  {"Nord", "B", 307}, {"Süd", "B", 332}, {"West", "B", 365}};
    for (const auto& r : aCells) {
        SCOPED_TRACE(std::string(r.pRow) + " " + r.pCol);
        uint16_t c1, r1, c2, r2;
        ASSERT_TRUE(w.Find(r.pRow, c1, r1));
        ASSERT_TRUE(w.Find(r.pCol, c2, r2));
        EXPECT_EQ(w.Doc().GetValue(c2, r1, 0), r.f);
    }
    uint16_t c, r;
    ASSERT_TRUE(w.Find("Filter", c, r));
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 22);
}

TEST(TxPivotCommandsTest, TheLayoutDialogMovesRefusesAndRemovesFields) {
    PivotWindow w;
    TxPivotDialog& d = w.Open();
    // Into the column area while in the row area: it leaves the row area.
    Drag(d, PIVOT_AREA_SELECT, 0, PIVOT_AREA_ROW, 0);
    Drag(d, PIVOT_AREA_SELECT, 0, PIVOT_AREA_COL, 0);
    EXPECT_EQ(Columns(d, PIVOT_AREA_ROW), std::vector<uint16_t>{});
    EXPECT_EQ(Columns(d, PIVOT_AREA_COL), std::vector<uint16_t>{0});
    // A second copy in one area is ignored.
    Drag(d, PIVOT_AREA_SELECT, 0, PIVOT_AREA_COL, 1);
    EXPECT_EQ(Columns(d, PIVOT_AREA_COL), std::vector<uint16_t>{0});
    // Produkt before Region in the column area, then moved behind it.
    Drag(d, PIVOT_AREA_SELECT, 1, PIVOT_AREA_COL, 0);
    EXPECT_EQ(Columns(d, PIVOT_AREA_COL), (std::vector<uint16_t>{1, 0}));
    Drag(d, PIVOT_AREA_COL, 0, PIVOT_AREA_COL, 1);
    EXPECT_EQ(Columns(d, PIVOT_AREA_COL), (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(d.GetArea(PIVOT_AREA_COL).GetButtonText(1).ToUtf8(), "Produkt");
    // Region (text) as a data field from the selection counts; moved from
    // the column area into the data area it sums.
    Drag(d, PIVOT_AREA_SELECT, 0, PIVOT_AREA_DATA, 0);
    EXPECT_EQ(d.GetArea(PIVOT_AREA_DATA).GetButtonText(0).ToUtf8(), "Anzahl - Region");
    EXPECT_EQ(d.GetEntries(PIVOT_AREA_DATA)[0].nFuncMask, TX_PIVOT_FUNC_COUNT);
    DragOut(d, PIVOT_AREA_DATA, 0);
    Drag(d, PIVOT_AREA_COL, 1, PIVOT_AREA_DATA, 0);
    EXPECT_EQ(d.GetArea(PIVOT_AREA_DATA).GetButtonText(0).ToUtf8(), "Summe - Produkt");
    EXPECT_EQ(Columns(d, PIVOT_AREA_COL), std::vector<uint16_t>{0});
    // Out of the layout, and onto the selection area: gone from its area.
    DragOut(d, PIVOT_AREA_COL, 0);
    EXPECT_EQ(Columns(d, PIVOT_AREA_COL), std::vector<uint16_t>{});
    Drag(d, PIVOT_AREA_DATA, 0, PIVOT_AREA_SELECT, 2);
    EXPECT_EQ(Columns(d, PIVOT_AREA_DATA), std::vector<uint16_t>{});
    Ctl<CancelButton>(d, 102).Click();
    EXPECT_EQ(w.Pivots().GetCount(), 0);
}

TEST(TxPivotCommandsTest, AnEighthRowFieldIsRefusedWithItsMessage) {
    PivotWindow w;
    // Ten source columns.
    for (uint16_t c = 3; c < 10; ++c) {
        w.Doc().SetString(c, 0, 0, String("F").AppendNumber(uint32_t(c)));
        for (uint16_t r = 1; r <= 20; ++r) w.Doc().SetValue(c, r, 0, r);
    }
    TxPivotDialog& d = w.Open();
    for (uint16_t i = 0; i < 7; ++i) Drag(d, PIVOT_AREA_SELECT, i, PIVOT_AREA_ROW, 7);
    EXPECT_EQ(Columns(d, PIVOT_AREA_ROW).size(), 7u);
    w.aBoxes.ExpectBox(BOX_ERROR, String::FromUtf8("höchstens sieben Zeilenfelder"), RET_OK);
    Drag(d, PIVOT_AREA_SELECT, 7, PIVOT_AREA_ROW, 7);
    EXPECT_EQ(Columns(d, PIVOT_AREA_ROW).size(), 7u);
    // OK: seven row fields and the data field, nothing cut off.
    Drag(d, PIVOT_AREA_SELECT, 8, PIVOT_AREA_DATA, 0);
    Drag(d, PIVOT_AREA_SELECT, 9, PIVOT_AREA_DATA, 1);
    d.SetOkHdl({});
    Ctl<OKButton>(d, 100).Click();
    const TxPivotParams& r = d.GetResult();
    ASSERT_EQ(r.nRowCount, 8);
    EXPECT_EQ(r.aRowArr[7].nCol, TX_PIVOT_DATAFIELD);
    EXPECT_EQ(r.nDataCount, 2);
}

TEST(TxPivotCommandsTest, TheFunctionDialogSetsADataFieldsFunctions) {
    PivotWindow w;
    TxPivotDialog& d = w.Open();
    Drag(d, PIVOT_AREA_SELECT, 0, PIVOT_AREA_ROW, 0);
    Drag(d, PIVOT_AREA_SELECT, 2, PIVOT_AREA_DATA, 0);
    // A double click: the data field's list alone; average and maximum.
    w.aBoxes.ExpectDialog(RID_TX_PIVOT_FUNC_DIALOG, RET_OK, [](ModalDialog& r) {
        EXPECT_FALSE(Ctl<RadioButton>(r, 1).IsVisible());
        ListBox& rList = Ctl<ListBox>(r, 1);
        EXPECT_TRUE(rList.IsChecked(0));
        rList.ClickCheck(0);
        rList.ClickCheck(2);
        rList.ClickCheck(3);
    });
    TxPivotFieldWindow& rData = d.GetArea(PIVOT_AREA_DATA);
    MouseEvent e;
    e.aPos = rData.GetSlotCenter(0);
    e.nButtons = MOUSE_LEFT;
    e.nClicks = 2;
    rData.MouseButtonDown(e);
    EXPECT_EQ(d.GetEntries(PIVOT_AREA_DATA)[0].nFuncMask, TX_PIVOT_FUNC_AVERAGE | TX_PIVOT_FUNC_MAX);
    EXPECT_EQ(rData.GetButtonText(0).ToUtf8(), "Ergebnis - Umsatz");
    // A row field: none, automatic or a chosen set.
    w.aBoxes.ExpectDialog(RID_TX_PIVOT_FUNC_DIALOG, RET_OK, [](ModalDialog& r) {
        EXPECT_TRUE(Ctl<RadioButton>(r, 1).IsChecked());
        EXPECT_FALSE(Ctl<ListBox>(r, 1).IsEnabled());
        Ctl<RadioButton>(r, 2).Click();
    });
    TxPivotFieldWindow& rRow = d.GetArea(PIVOT_AREA_ROW);
    e.aPos = rRow.GetSlotCenter(0);
    rRow.MouseButtonDown(e);
    EXPECT_EQ(d.GetEntries(PIVOT_AREA_ROW)[0].nFuncMask, TX_PIVOT_FUNC_AUTO);
    Ctl<CancelButton>(d, 102).Click();
}

TEST(TxPivotCommandsTest, AnOutputThatIsNoReferenceKeepsTheDialogOpen) {
    PivotWindow w;
    TxPivotDialog& d = w.Open();
    Drag(d, PIVOT_AREA_SELECT, 0, PIVOT_AREA_ROW, 0);
    Drag(d, PIVOT_AREA_SELECT, 2, PIVOT_AREA_DATA, 0);
    // The output shows after Zusätze; a bad one opens it by itself.
    EXPECT_FALSE(d.IsExpanded());
    Ctl<Edit>(d, 1).Type(String("hier"));
    w.aBoxes.ExpectBox(BOX_ERROR, String::FromUtf8("Ungültige Bereichsangabe"), RET_OK);
    Ctl<OKButton>(d, 100).Click();
    EXPECT_EQ(TxGetPivotDialog(), &d);
    EXPECT_TRUE(d.IsExpanded());
    Ctl<PushButton>(d, 60).Click();
    EXPECT_FALSE(d.IsExpanded());
    EXPECT_EQ(w.Pivots().GetCount(), 0);
    // A cell picked in the table, then a new table.
    w.aApp.SetReference(4, 2, 0, 4, 2, 0, &w.Doc(), false);
    EXPECT_EQ(Ctl<Edit>(d, 1).GetText().ToUtf8(), "$Tabelle1.$E$3");
    Ctl<ListBox>(d, 1).Select(1);
    Ctl<OKButton>(d, 100).Click();
    ASSERT_EQ(w.Pivots().GetCount(), 1);
    String aName;
    w.Doc().GetTableName(1, aName);
    EXPECT_EQ(aName.ToUtf8(), "Pivot_Tabelle1_1");
    EXPECT_EQ(w.State().GetTableNo(), 1);
    EXPECT_EQ(w.Text(0, 0, 1), "Filter");
}

TEST(TxPivotCommandsTest, APivotOverOtherCellsAsksFirst) {
    PivotWindow w;
    w.Doc().SetString(0, 25, 0, String("bleibt"));
    w.aBoxes.ExpectBox(BOX_QUERY, String("nicht leer"), RET_NO);
    MakeRegionByProduct(w);
    EXPECT_EQ(w.Pivots().GetCount(), 0);
    EXPECT_EQ(w.Text(0, 25), "bleibt");
    EXPECT_EQ(w.Text(0, 22), "");
    w.aBoxes.ExpectBox(BOX_QUERY, String("nicht leer"), RET_YES);
    MakeRegionByProduct(w);
    EXPECT_EQ(w.Pivots().GetCount(), 1);
    EXPECT_EQ(w.Text(0, 22), "Filter");
}

TEST(TxPivotCommandsTest, RecalcAndDeleteThroughThePivotShell) {
    PivotWindow w;
    MakeRegionByProduct(w);
    ASSERT_EQ(w.Pivots().GetCount(), 1);
    uint16_t c1, r1, c2, r2;
    ASSERT_TRUE(w.Find("Nord", c1, r1));
    ASSERT_TRUE(w.Find("A", c2, r2));
    // The cursor in the output: the pivot shell takes Aktualisieren.
    w.Doc().SetValue(2, 1, 0, 1010);  // Nord A: 10 becomes 1010
    w.pView->GetView().SetCursorPos(c2, r1, true);
    EXPECT_EQ(w.pView->GetSubShell(), w.pView->GetPivotShell());
    // Aktualisieren from the pivot's context menu.
    w.aBoxes.ExpectPopup(25021, TX_SID_RECALC_PIVOT);
    const Point q = w.State().CellToPixel(c2, r1, w.State().GetActivePane());
    MouseEvent e;
    e.aPos = Point(q.x + 3, q.y + 3);
    e.nButtons = MOUSE_RIGHT;
    w.pView->GetView().GetActivePane()->MouseButtonDown(e);
    EXPECT_EQ(w.Doc().GetValue(c2, r1, 0), 1404);
    EXPECT_EQ(w.Pivots().GetCount(), 1);
    w.pView->GetView().SetCursorPos(c2, r1, true);
    w.Run(TX_SID_DELETE_PIVOT);
    EXPECT_EQ(w.Pivots().GetCount(), 0);
    EXPECT_EQ(w.Text(0, 22), "");
    EXPECT_EQ(w.Text(c1, r1), "");
}

TEST(TxPivotCommandsTest, TheDialogOverAPivotShowsItsFieldsAndMarksItsSource) {
    PivotWindow w;
    MakeRegionByProduct(w);
    uint16_t c, r;
    ASSERT_TRUE(w.Find("Nord", c, r));
    w.pView->GetView().SetCursorPos(uint16_t(c + 1), r, true);
    ASSERT_TRUE(w.Run(TX_SID_OPEN_PIVOT).bDone);
    TxPivotDialog* p = TxGetPivotDialog();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Columns(*p, PIVOT_AREA_ROW), std::vector<uint16_t>{0});
    EXPECT_EQ(Columns(*p, PIVOT_AREA_COL), std::vector<uint16_t>{1});
    EXPECT_EQ(p->GetArea(PIVOT_AREA_DATA).GetButtonText(0).ToUtf8(), "Summe - Umsatz");
    EXPECT_EQ(Ctl<Edit>(*p, 1).GetText().ToUtf8(), "$Tabelle1.$A$23");
    uint16_t c1, r1, t1, c2, r2, t2;
    ASSERT_TRUE(w.Doc().IsMarked());
    w.Doc().GetMarkArea(c1, r1, t1, c2, r2, t2);
    EXPECT_EQ(std::vector<uint16_t>({c1, r1, c2, r2}), std::vector<uint16_t>({0, 0, 2, 20}));
    // OK rebuilds it in its place.
    Ctl<OKButton>(*p, 100).Click();
    EXPECT_EQ(w.Pivots().GetCount(), 1);
    EXPECT_TRUE(w.Find("Nord", c, r));
}

TEST(TxPivotCommandsTest, FieldButtonsInTheGridMoveAndRemoveFields) {
    struct VirtualClock {
        VirtualClock() { Timer::UseVirtualClock(true); }
        ~VirtualClock() { Timer::UseVirtualClock(false); }
    } aClock;
    PivotWindow w;
    MakeRegionByProduct(w);
    ASSERT_EQ(w.Pivots().GetCount(), 1);
    TxPivot* p = w.Pivots().GetPivot(0);
    TxGridPane* pPane = w.pView->GetView().GetActivePane();
    auto At = [&](uint16_t c, uint16_t r) {
        const Point q = w.State().CellToPixel(c, r, w.State().GetActivePane());
        return Point(q.x + 3, q.y + 3);
    };
    // The column field Produkt dropped on the row list, behind Region.
    uint16_t nDataCol = p->GetDataCol(), nDataRow = p->GetDataRow(), c, r;
    uint16_t f = 0;
    ASSERT_TRUE(p->GetColFieldAt(nDataCol, 24, 0, f));
    EXPECT_EQ(f, 1);
    MouseEvent e;
    e.nButtons = MOUSE_LEFT;
    e.aPos = At(nDataCol, 24);
    pPane->MouseButtonDown(e);
    const int32_t nWidth = w.State().CellToPixel(1, 0, 2).x - w.State().CellToPixel(0, 0, 2).x;
    e.aPos = Point(At(0, uint16_t(nDataRow - 1)).x + nWidth - 6, At(0, uint16_t(nDataRow - 1)).y);
    // While it moves, the frame stands over the buttons around its place.
    pPane->MouseMove(e);
    uint16_t f1, f2, f3, f4;
    ASSERT_TRUE(pPane->GetDropFeedback(f1, f2, f3, f4));
    EXPECT_EQ(f1, 0);
    EXPECT_EQ(f3, 1);
    EXPECT_EQ(f2, uint16_t(nDataRow - 1));
    e.nButtons = 0;
    pPane->MouseButtonUp(e);
    EXPECT_FALSE(pPane->GetDropFeedback(f1, f2, f3, f4));
    ASSERT_EQ(w.Pivots().GetCount(), 1);
    p = w.Pivots().GetPivot(0);
    // The row fields without the data field, which stands last.
    auto Rows = [&] {
        TxPivotField aRows[TX_PIVOT_MAXFIELD];
        uint16_t nRows = 0;
        w.Pivots().GetPivot(0)->GetRowFields(aRows, nRows);
        std::vector<uint16_t> a;
        for (uint16_t i = 0; i < nRows; ++i)
            if (aRows[i].nCol != TX_PIVOT_DATAFIELD) a.push_back(aRows[i].nCol);
        return a;
    };
    EXPECT_EQ(Rows(), (std::vector<uint16_t>{0, 1}));
    // Region dragged out of the output: Produkt stays as the only field.
    // Past the pane's right edge the table scrolls along.
    nDataRow = p->GetDataRow();
    e.nButtons = MOUSE_LEFT;
    e.aPos = At(0, uint16_t(nDataRow - 1));
    pPane->MouseButtonDown(e);
    const uint16_t nFirst = w.State().GetFirstVisibleCol(w.State().GetActivePane() & 1);
    e.aPos = Point(pPane->GetOutputSizePixel().width + 5, e.aPos.y);
    pPane->MouseMove(e);
    EXPECT_EQ(w.State().GetFirstVisibleCol(w.State().GetActivePane() & 1), nFirst + 1);
    // The mouse resting there: one more column a tenth of a second.
    Timer::AdvanceVirtualClock(100);
    EXPECT_EQ(w.State().GetFirstVisibleCol(w.State().GetActivePane() & 1), nFirst + 2);
    w.pView->GetView().ScrollCells(-1, 0);
    e.nButtons = 0;
    e.aPos = At(8, 2);
    pPane->MouseButtonUp(e);
    Timer::AdvanceVirtualClock(500);  // the drag ended: no more scrolling
    EXPECT_EQ(w.State().GetFirstVisibleCol(w.State().GetActivePane() & 1), nFirst + 1);
    ASSERT_EQ(w.Pivots().GetCount(), 1);
    p = w.Pivots().GetPivot(0);
    EXPECT_EQ(Rows(), std::vector<uint16_t>{1});
    ASSERT_TRUE(w.Find("B", c, r));
    EXPECT_EQ(w.Doc().GetValue(uint16_t(c + 1), r, 0), 1004);
    // The last field out: the whole output goes (column A in sight again).
    w.pView->GetView().ScrollCells(-1, 0);
    e.nButtons = MOUSE_LEFT;
    e.aPos = At(0, uint16_t(p->GetDataRow() - 1));
    pPane->MouseButtonDown(e);
    e.nButtons = 0;
    e.aPos = At(8, 2);
    pPane->MouseButtonUp(e);
    EXPECT_EQ(w.Pivots().GetCount(), 0);
    EXPECT_EQ(w.Text(0, 22), "");
}

TEST(TxPivotCommandsTest, TheDataFieldCannotLeaveThePivot) {
    PivotWindow w;
    // Region down, the sum and the count of Umsatz: the data field's button
    // stands among the row fields.
    TxPivotParams aParams;
    const TxPivotField aRows[] = {{0, 0, 0}, {TX_PIVOT_DATAFIELD, 0, 0}};
    const TxPivotField aData[] = {{2, TX_PIVOT_FUNC_SUM | TX_PIVOT_FUNC_COUNT, 0}};
    aParams.SetFields(aRows, aRows, aData, 0, 2, 1);
    aParams.nRow = 22;
    const TxArea aSource(0, 0, 0, 2, 20);
    ASSERT_TRUE(w.Func().MakePivot(aParams, &aSource));
    TxPivot* p = w.Pivots().GetPivot(0);
    uint16_t nField = 0;
    ASSERT_TRUE(p->GetRowFieldAt(1, uint16_t(p->GetDataRow() - 1), 0, nField));
    EXPECT_EQ(nField, TX_PIVOT_DATAFIELD);
    w.aBoxes.ExpectBox(BOX_INFO, String("Datenfeld"), RET_OK);
    EXPECT_FALSE(w.Func().MovePivotField(*p, TX_PIVOT_DATAFIELD, false, true, false, 0));
    EXPECT_EQ(w.Pivots().GetCount(), 1);
    // Moved before Region it stays in the pivot.
    EXPECT_TRUE(w.Func().MovePivotField(*p, TX_PIVOT_DATAFIELD, false, false, false, 0));
    TxPivotField aNow[TX_PIVOT_MAXFIELD];
    uint16_t nNow = 0;
    w.Pivots().GetPivot(0)->GetRowFields(aNow, nNow);
    ASSERT_EQ(nNow, 2);
    EXPECT_EQ(aNow[0].nCol, TX_PIVOT_DATAFIELD);
}

TEST(TxPivotCommandsTest, TheFilterButtonFiltersThePivotAndCancelLeavesIt) {
    PivotWindow w;
    MakeRegionByProduct(w);
    TxGridPane* pPane = w.pView->GetView().GetActivePane();
    const Point q = w.State().CellToPixel(0, 22, w.State().GetActivePane());
    MouseEvent e;
    e.nButtons = MOUSE_LEFT;
    e.aPos = Point(q.x + 3, q.y + 3);
    w.aBoxes.ExpectDialog(25633, RET_CANCEL);
    pPane->MouseButtonDown(e);
    e.nButtons = 0;
    pPane->MouseButtonUp(e);
    uint16_t c, r;
    ASSERT_TRUE(w.Find("West", c, r));
    // OK with Region = Nord: the pivot shows Nord alone, and keeps the filter.
    w.aBoxes.ExpectDialog(25633, RET_OK, [](ModalDialog& d) {
        ListBox& rField = Ctl<ListBox>(d, 24);
        rField.Select(rField.GetEntryPos(String("Region")));
        Ctl<Edit>(d, 32).Type(String("Nord"));
    });
    e.nButtons = MOUSE_LEFT;
    w.pView->GetView().GetActivePane()->MouseButtonDown(e);
    e.nButtons = 0;
    w.pView->GetView().GetActivePane()->MouseButtonUp(e);
    ASSERT_EQ(w.Pivots().GetCount(), 1);
    EXPECT_EQ(w.Pivots().GetPivot(0)->GetQueryParam().GetEntryCount(), 1);
    EXPECT_TRUE(w.Find("Nord", c, r));
    EXPECT_FALSE(w.Find("West", c, r));
    // Only the rows of product B: West is there again, the A column not.
    TxQueryParams aFilter;
    aFilter.aEntry[0].bDoQuery = true;
    aFilter.aEntry[0].nField = 1;
    aFilter.aEntry[0].bQueryByString = true;
    aFilter.aEntry[0].aStr = String("B");
    ASSERT_TRUE(w.Func().SetPivotFilter(*w.Pivots().GetPivot(0), aFilter));
    ASSERT_TRUE(w.Find("West", c, r));
    uint16_t cA, rA;
    EXPECT_FALSE(w.Find("A", cA, rA));
    EXPECT_EQ(w.Pivots().GetPivot(0)->GetQueryParam().GetEntryCount(), 1);
}

namespace {

// Three tables of sales by month (rows) and product (columns), each with
// its labels in the top row and left column, the products in another order
// on the third. The window's pivot source on the first table goes first.
void FillSales(TxDocument& rDoc) {
    for (uint16_t r = 0; r <= 21; ++r)
        for (uint16_t c = 0; c < 3; ++c) rDoc.SetString(c, r, 0, String());
    for (uint16_t t = 0; t < 3; ++t) {
        const bool bSwapped = t == 2;
        rDoc.SetString(1, 0, t, String(bSwapped ? "B" : "A"));
        rDoc.SetString(2, 0, t, String(bSwapped ? "A" : "B"));
        rDoc.SetString(0, 1, t, String("Jan"));
        rDoc.SetString(0, 2, t, String("Feb"));
        for (uint16_t r = 1; r <= 2; ++r)
            for (uint16_t c = 1; c <= 2; ++c) {
                // A is 10 times the table number plus the month, B 100 times.
                const bool bA = (c == 1) != bSwapped;
                rDoc.SetValue(c, r, t, (bA ? 10 : 100) * (t + 1) + r);
            }
    }
}

}  // namespace

TEST(TxPivotCommandsTest, ConsolidationByLabelsOverThreeTablesFromTheDialog) {
    PivotWindow w;
    TxDocument& rDoc = w.Doc();
    FillSales(rDoc);
    w.Cursor(5, 0);
    ASSERT_TRUE(w.Run(TX_SID_OPEN_CONSOLIDATE).bDone);
    TxConsolidateDialog* p = TxGetConsolidateDialog();
    ASSERT_NE(p, nullptr);
    TxConsolidateDialog& d = *p;
    EXPECT_EQ(Ctl<Edit>(d, 4).GetText().ToUtf8(), "$Tabelle1.$F$1");
    // A range picked over the three tables: one area per table.
    w.aApp.SetReference(0, 0, 0, 2, 2, 2, &rDoc, false);
    Ctl<PushButton>(d, 5).Click();
    ListBox& rAreas = Ctl<ListBox>(d, 2);
    ASSERT_EQ(rAreas.GetEntryCount(), 3);
    EXPECT_EQ(rAreas.GetEntry(2).ToUtf8(), "$Tabelle3.$A$1:$C$3");
    // The same area again: said and listed once.
    Ctl<Edit>(d, 3).Type(String("$Tabelle2.$A$1:$C$3"));
    w.aBoxes.ExpectBox(BOX_ERROR, String("bereits"), RET_OK);
    Ctl<PushButton>(d, 5).Click();
    EXPECT_EQ(rAreas.GetEntryCount(), 3);
    // No area: the message, and the focus back.
    Ctl<Edit>(d, 3).Type(String("Quatsch"));
    w.aBoxes.ExpectBox(BOX_ERROR, String::FromUtf8("Ungültige Bereichsangabe"), RET_OK);
    Ctl<PushButton>(d, 5).Click();
    Ctl<CheckBox>(d, 1).Check(true);
    Ctl<CheckBox>(d, 2).Check(true);
    EXPECT_EQ(Ctl<ListBox>(d, 1).GetSelectEntryPos(), 0);  // the sum
    Ctl<OKButton>(d, 100).Click();
    EXPECT_EQ(TxGetConsolidateDialog(), nullptr);
    ASSERT_NE(w.aApp.GetConsolidateParams(), nullptr);
    EXPECT_EQ(w.aApp.GetConsolidateParams()->GetAreaCount(), 3);
    // A: 11+21+31 in January, B: 101+201+301.
    EXPECT_EQ(w.Text(6, 0), "A");
    EXPECT_EQ(w.Text(7, 0), "B");
    EXPECT_EQ(w.Text(5, 1), "Jan");
    EXPECT_EQ(rDoc.GetValue(6, 1, 0), 63);
    EXPECT_EQ(rDoc.GetValue(7, 1, 0), 603);
    EXPECT_EQ(rDoc.GetValue(6, 2, 0), 66);
    EXPECT_EQ(rDoc.GetValue(7, 2, 0), 606);

    // The next opening proposes this run; rows inserted above the sources
    // move its areas.
    ASSERT_TRUE(rDoc.InsertRow(0, 0, TX_MAXCOL, 2, 0, 2));
    ASSERT_TRUE(w.Run(TX_SID_OPEN_CONSOLIDATE).bDone);
    ASSERT_NE(TxGetConsolidateDialog(), nullptr);
    ListBox& rAgain = Ctl<ListBox>(*TxGetConsolidateDialog(), 2);
    ASSERT_EQ(rAgain.GetEntryCount(), 3);
    EXPECT_EQ(rAgain.GetEntry(1).ToUtf8(), "$Tabelle2.$A$3:$C$5");
    EXPECT_TRUE(Ctl<CheckBox>(*TxGetConsolidateDialog(), 2).IsChecked());
    Ctl<CancelButton>(*TxGetConsolidateDialog(), 102).Click();
}

TEST(TxPivotCommandsTest, ConsolidationWithLinksAndIntoAProtectedTable) {
    PivotWindow w;
    TxDocument& rDoc = w.Doc();
    FillSales(rDoc);
    TxConsolidateParams aParams;
    aParams.SetAreas(std::vector<TxArea>{TxArea(0, 1, 1, 2, 2), TxArea(1, 1, 1, 2, 2)});
    aParams.nCol = 5;
    aParams.nTab = 0;
    aParams.bReferenceData = true;
    // Links: a formula for each source cell, then the sum over them; the
    // rows they insert make the earlier undo steps go.
    w.Func().EnterData(9, 9, 0, String("vorher"));
    ASSERT_GT(w.pDoc->GetUndoManager()->GetUndoActionCount(), 0);
    w.Func().Consolidate(aParams);
    EXPECT_EQ(w.pDoc->GetUndoManager()->GetUndoActionCount(), 0);
    std::string aFormulas;
    for (uint16_t r = 0; r < 8; ++r)
        if (rDoc.GetCellType(5, r, 0) == CELLTYPE_FORMULA) {
            String a;
            rDoc.GetFormula(5, r, 0, a);
            aFormulas += a.ToUtf8() + ";";
        }
    EXPECT_NE(aFormulas.find("Tabelle2"), std::string::npos) << aFormulas;
    EXPECT_NE(aFormulas.find("SUMME"), std::string::npos) << aFormulas;
    // Into a protected table: the message, and nothing written there.
    rDoc.SetTabProtection(2, true, String());
    aParams.nTab = 2;
    aParams.nRow = 10;
    aParams.bReferenceData = false;
    w.aBoxes.ExpectBox(BOX_INFO, String::FromUtf8("geschützt"), RET_OK);
    w.Func().Consolidate(aParams);
    EXPECT_EQ(rDoc.GetCellType(5, 10, 2), CELLTYPE_NONE);
}

TEST(TxPivotCommandsTest, ConsolidationWithoutAreasOnlyCloses) {
    PivotWindow w;
    ASSERT_TRUE(w.Run(TX_SID_OPEN_CONSOLIDATE).bDone);
    // Opened again while open: the same dialog.
    w.Run(TX_SID_OPEN_CONSOLIDATE);
    TxConsolidateDialog* p = TxGetConsolidateDialog();
    ASSERT_NE(p, nullptr);
    Ctl<OKButton>(*p, 100).Click();
    EXPECT_EQ(TxGetConsolidateDialog(), nullptr);
    EXPECT_EQ(w.aApp.GetConsolidateParams(), nullptr);
}

TEST(TxPivotCommandsTest, TheDetectiveMenuDrawsAndRemovesTraceArrows) {
    PivotWindow w;
    TxDocument& rDoc = w.Doc();
    rDoc.SetString(5, 0, 0, String("=C2+C3"));
    auto Objects = [&] {
        const TxDrawPage* pPage = rDoc.GetDrawLayer() ? rDoc.GetDrawLayer()->GetPage(0) : nullptr;
        return pPage ? pPage->GetObjectCount() : 0u;
    };
    w.Cursor(5, 0);
    EXPECT_TRUE(w.Run(TX_SID_TRACE_PRED).bDone);
    EXPECT_GT(Objects(), 0);
    EXPECT_TRUE(w.pDoc->IsModified());
    EXPECT_TRUE(w.Run(TX_SID_REMOVE_TRACES).bDone);
    EXPECT_EQ(Objects(), 0);
    // Nothing to trace from an empty cell: a beep.
    const uint32_t nBeeps = Sound::GetBeepCount();
    w.Cursor(9, 9);
    EXPECT_FALSE(w.Run(TX_SID_TRACE_PRED).bDone);
    EXPECT_EQ(Sound::GetBeepCount(), nBeeps + 1);
}

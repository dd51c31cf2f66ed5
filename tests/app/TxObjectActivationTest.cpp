// Embedded objects activated in place in a document window: a chart opened
// for editing over its rectangle by its insertion or a double click, edited
// (type, titles, legend, series, range), ended by Escape or a click outside
// and undone as one step; image objects and unknown objects stay as they are.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TxTestWindow.h"
#include "app/TxApplication.h"
#include "app/TxControlBrowser.h"
#include "chartkit/ChartEditWindow.h"
#include "chartkit/ChartObject.h"
#include "core/TxDrawLayer.h"
#include "data/TxChartRange.h"
#include "dialogs/TxChartDialog.h"
#include "drawmodel/DrawObject.h"
#include "obgui/Controls.h"
#include "obgui/Timer.h"
#include "view/TxObjectActivation.h"
#include "view/TxViewFunc.h"
#include "view/draw/TxDrawView.h"

namespace {

constexpr uint16_t SID_INSERT_CHART = 10140;

struct ActivationWindow : TxTestWindow {
    ActivationWindow() { Timer::UseVirtualClock(true); }
    ~ActivationWindow() { Timer::UseVirtualClock(false); }
    TxTabView& View() { return pShell->GetView(); }
    TxDrawPage& Page() { return *Doc().GetDrawLayer()->GetPage(0); }
    PlxUndoManager& Undo() { return *aDocShell.GetUndoManager(); }
    ChartEditWindow* Editor() { return TxGetActiveChartEditor(View()); }
    // Einfügen > Diagramm... over A1:B5 with the dialog's defaults (a bar
    // chart with a legend), the cursor on D3.
    DrawObject* InsertChart() {
        pShell->GetViewFunc()->SetMarkArea(0, 0, 0, 1, 4, 0);
        View().SetCursorPos(3, 2, true);
        aBoxes.ExpectDialog(RID_TX_CHART_DIALOG, RET_OK, [](ModalDialog& r) {
            dynamic_cast<TxChartDialog&>(r).GetTitleField().SetText(String("Werte"));
        });
        EXPECT_TRUE(aApp.GetDispatcher().Execute(SID_INSERT_CHART, PLX_CALL_SYNCHRON).bDone);
        return Page().GetObjectCount() ? Page().GetObject(Page().GetObjectCount() - 1) : nullptr;
    }
    Point PixelOf(const Point& rDraw) { return TxDrawMapping(State(), State().GetActivePane()).ToPixel(rDraw); }
    // A double click with the left button at the middle of the object.
    void DoubleClick(const DrawObject& rObj) {
        const Rectangle& r = rObj.GetRect();
        MouseEvent e;
        e.aPos = PixelOf(Point((r.Left() + r.Right()) / 2, (r.Top() + r.Bottom()) / 2));
        TxGridPane* pPane = View().GetActivePane();
        for (uint16_t n : {1, 2}) {
            e.nClicks = n;
            e.nButtons = MOUSE_LEFT;
            pPane->MouseButtonDown(e);
            e.nButtons = 0;
            pPane->MouseButtonUp(e);
        }
    }
    void Escape() {
        KeyEvent k;
        k.nCode = KEY_ESCAPE;
        Editor()->GetBar().KeyInput(k);
        // The activation ends from the message loop.
        Timer::AdvanceVirtualClock(1);
    }
    ChartObject Stored(const DrawObject& rObj) {
        ChartObject c;
        EXPECT_TRUE(c.Load(rObj.GetData()));
        return c;
    }
    std::string RangeOf(const DrawObject& rObj) {
        auto* pList = dynamic_cast<TxChartList*>(Doc().GetChartCollection());
        const TxChartRange* p = pList ? pList->FindName(rObj.GetPersistName()) : nullptr;
        if (!p) return "none";
        uint16_t c1, r1, c2, r2;
        p->GetArea(c1, r1, c2, r2);
        return std::to_string(p->GetTab()) + ":" + std::to_string(c1) + "," + std::to_string(r1) + "-" +
               std::to_string(c2) + "," + std::to_string(r2);
    }
};

TEST(ObjectActivation, ANewChartOpensForEditingOverItsRectangleAndEscapeEndsItWithoutAStepWhenUnchanged) {
    ActivationWindow w;
    DrawObject* pChart = w.InsertChart();
    ASSERT_NE(pChart, nullptr);
    EXPECT_EQ(TxGetActiveObject(w.View()), pChart);
    ChartEditWindow* pEdit = w.Editor();
    ASSERT_NE(pEdit, nullptr);
    // Over the chart's rectangle in the pane, at the zoom.
    const Point tl = w.PixelOf(pChart->GetRect().TopLeft()), br = w.PixelOf(pChart->GetRect().BottomRight());
    EXPECT_EQ(pEdit->GetPlace(), Rectangle(tl.x, tl.y, br.x, br.y));
    EXPECT_EQ(pEdit->GetFrame().GetPosPixel(), Point(tl.x - 4, tl.y - 4));
    EXPECT_EQ(pEdit->GetTypeList().GetSelectEntryPos(), CHART_BAR);
    EXPECT_STREQ(pEdit->GetTitleField().GetText().GetStr(), "Werte");
    EXPECT_TRUE(pEdit->GetLegendBox().IsChecked());
    // Five rows of two: the series run down the columns.
    EXPECT_TRUE(pEdit->GetColumnsButton().IsChecked());
    EXPECT_FALSE(pEdit->GetRowsButton().IsChecked());
    EXPECT_EQ(pChart->GetRect().TopLeft(), w.View().GetCursorDrawPos());
    EXPECT_GT(pChart->GetRect().Left(), 0);
    EXPECT_STREQ(pEdit->GetRangeField().GetText().GetStr(), "Tabelle1.A1:B5");
    EXPECT_FALSE(pEdit->GetPicture().IsEmpty());
    const uint16_t nSteps = w.Undo().GetUndoActionCount();
    w.Escape();
    EXPECT_EQ(TxGetActiveObject(w.View()), nullptr);
    EXPECT_EQ(w.Editor(), nullptr);
    EXPECT_EQ(w.Undo().GetUndoActionCount(), nSteps);
}

TEST(ObjectActivation, ADoubleClickEditsTheChartInPlaceAndTheChangesAreOneUndoStep) {
    ActivationWindow w;
    DrawObject* pChart = w.InsertChart();
    ASSERT_NE(pChart, nullptr);
    w.Escape();
    const std::vector<uint8_t> aBefore = pChart->GetData();
    const uint16_t nSteps = w.Undo().GetUndoActionCount();

    // At 150 % the editing lies over the chart at the zoom.
    w.State().SetZoom(150);
    w.View().RepaintAllPanes();
    w.DoubleClick(*pChart);
    ASSERT_EQ(TxGetActiveObject(w.View()), pChart);
    ChartEditWindow& rEdit = *w.Editor();
    const Point tl = w.PixelOf(pChart->GetRect().TopLeft()), br = w.PixelOf(pChart->GetRect().BottomRight());
    EXPECT_EQ(rEdit.GetPlace(), Rectangle(tl.x, tl.y, br.x, br.y));
    EXPECT_NEAR(rEdit.GetPlace().GetWidth(), 1.5 * 5000 * 96 / 2540, 3);

    // Every change goes into the document at once.
    rEdit.GetTypeList().Select(CHART_LINE);
    rEdit.GetTitleField().Type(String("Ums\xe4tze"));
    rEdit.GetXAxisField().Type(String("Monat"));
    rEdit.GetYAxisField().Type(String("Euro"));
    rEdit.GetLegendBox().Click();
    EXPECT_EQ(w.Stored(*pChart).GetType(), CHART_LINE);
    EXPECT_STREQ(w.Stored(*pChart).GetTitle().GetStr(), "Ums\xe4tze");
    EXPECT_FALSE(w.Stored(*pChart).HasLegend());
    // The series by rows: five rows of two numbers.
    rEdit.GetRowsButton().Click();
    EXPECT_TRUE(rEdit.GetRowsButton().IsChecked());
    EXPECT_FALSE(rEdit.GetColumnsButton().IsChecked());
    EXPECT_EQ(rEdit.GetChart().GetData().aSeries.size(), 5u);
    rEdit.GetColumnsButton().Click();
    EXPECT_FALSE(rEdit.GetRowsButton().IsChecked());
    EXPECT_EQ(rEdit.GetChart().GetData().aSeries.size(), 2u);
    EXPECT_EQ(w.Stored(*pChart).GetSeriesIn(), CHART_SERIES_COLUMNS);

    // A click on a cell outside ends the editing: one undo step.
    w.ClickCell(8, 20);
    EXPECT_EQ(TxGetActiveObject(w.View()), nullptr);
    ASSERT_EQ(w.Undo().GetUndoActionCount(), nSteps + 1);
    EXPECT_STREQ(w.Undo().GetUndoActionComment().GetStr(), "Diagramm bearbeiten");
    const std::vector<uint8_t> aAfter = pChart->GetData();
    w.Undo().Undo();
    EXPECT_EQ(pChart->GetData(), aBefore);
    EXPECT_EQ(w.Stored(*pChart).GetType(), CHART_BAR);
    w.Undo().Redo();
    EXPECT_EQ(pChart->GetData(), aAfter);
    // Saved and read again, the chart keeps where its series run.
    EXPECT_EQ(w.Stored(*pChart).GetSeriesIn(), CHART_SERIES_COLUMNS);
}


// Rückgängig while the chart is edited undoes the editing, not the step
// before it; Wiederherstellen brings the editing back.
TEST(ObjectActivation, UndoDuringTheEditingUndoesTheEditing) {
    ActivationWindow w;
    DrawObject* pChart = w.InsertChart();
    ASSERT_NE(pChart, nullptr);
    const std::vector<uint8_t> aBefore = pChart->GetData();
    const uint16_t nSteps = w.Undo().GetUndoActionCount();
    w.Editor()->GetTypeList().Select(CHART_LINE);
    const std::vector<uint8_t> aEdited = pChart->GetData();
    ASSERT_NE(aEdited, aBefore);

    EXPECT_TRUE(w.aApp.GetDispatcher().Execute(PLX_SID_UNDO, PLX_CALL_SYNCHRON).bDone);
    EXPECT_EQ(TxGetActiveObject(w.View()), nullptr);
    EXPECT_EQ(w.Undo().GetUndoActionCount(), nSteps);
    ASSERT_EQ(w.Page().GetObjectCount(), 1u);
    EXPECT_EQ(pChart->GetData(), aBefore);
    EXPECT_TRUE(w.aApp.GetDispatcher().Execute(PLX_SID_REDO, PLX_CALL_SYNCHRON).bDone);
    EXPECT_EQ(pChart->GetData(), aEdited);
}
TEST(ObjectActivation, TheRangeFieldRelinksTheChartAndRefusesWhatIsNoBlockOfOneTable) {
    ActivationWindow w;
    DrawObject* pChart = w.InsertChart();
    ASSERT_NE(pChart, nullptr);
    ChartEditWindow& rEdit = *w.Editor();
    EXPECT_EQ(w.RangeOf(*pChart), "0:0,0-1,4");
    struct Case {
        const char* text;
        bool taken;
        const char* range;  // the chart's range afterwards
        size_t series;
    } cases[] = {
        {"A1:A5", true, "0:0,0-0,4", 1},
        {"$Tabelle1.$D$1:$B$1", true, "0:1,0-3,0", 1},
        {"Tabelle1.A1:Tabelle2.B5", false, "0:1,0-3,0", 1},  // two tables
        {"A1:", false, "0:1,0-3,0", 1},
        {"Kein Bereich", false, "0:1,0-3,0", 1},
        {"Tabelle2.A1:C3", true, "1:0,0-2,2", 0},  // no numbers: an empty chart
        {"", true, "none", 0},                     // drawn from no cells
        {"A1:B5", true, "0:0,0-1,4", 2},
    };
    for (const Case& c : cases) {
        rEdit.GetRangeField().Type(String(c.text));
        EXPECT_EQ(rEdit.IsRangeRefused(), !c.taken) << c.text;
        EXPECT_EQ(w.RangeOf(*pChart), c.range) << c.text;
        if (c.taken) {
            EXPECT_EQ(rEdit.GetChart().GetData().aSeries.size(), c.series) << c.text;
        }
    }
    rEdit.GetRangeField().Type(String("B1:D1"));
    w.Escape();
    EXPECT_EQ(w.RangeOf(*pChart), "0:1,0-3,0");
    // The chart follows its new cells, and undo links it back to A1:B5.
    w.Undo().Undo();
    EXPECT_EQ(w.RangeOf(*pChart), "0:0,0-1,4");
    w.Undo().Redo();
    EXPECT_EQ(w.RangeOf(*pChart), "0:1,0-3,0");
}

TEST(ObjectActivation, AnImageObjectAndAnUnknownObjectHaveNoEditingInPlace) {
    ActivationWindow w;
    TxDrawView& rDraw = *w.View().GetDrawView();
    // A graphic becomes an image object on a double click, and stays so.
    VirtualDevice aDev;
    aDev.SetOutputSizePixel(Size(8, 8));
    std::vector<uint8_t> aPng;
    ASSERT_TRUE(aDev.GetPNG(aPng));
    auto pGraphic = std::make_unique<DrawObject>(DRAWOBJ_GRAPHIC, Rectangle(1000, 1000, 3000, 2000), TXLAYER_FRONT);
    pGraphic->SetData(aPng);
    DrawObject* p = rDraw.InsertObject(std::move(pGraphic));
    ASSERT_NE(p, nullptr);
    w.DoubleClick(*p);
    ASSERT_EQ(w.Page().GetObjectCount(), 1);
    DrawObject* pImage = w.Page().GetObject(0);
    EXPECT_EQ(pImage->GetKind(), DRAWOBJ_OLE);
    EXPECT_EQ(TxGetActiveObject(w.View()), nullptr);
    w.DoubleClick(*pImage);
    EXPECT_EQ(TxGetActiveObject(w.View()), nullptr);
    EXPECT_EQ(w.Page().GetObject(0), pImage);

    // An object of another program's kind stays a frame.
    auto pOther = std::make_unique<DrawObject>(DRAWOBJ_OLE, Rectangle(5000, 1000, 8000, 3000), TXLAYER_FRONT);
    pOther->SetData(std::vector<uint8_t>(40, 0x42));
    pOther->SetPersistName(String("Objekt 1"));
    DrawObject* pUnknown = rDraw.InsertObject(std::move(pOther));
    const std::vector<uint8_t> aStored = pUnknown->GetData();
    w.DoubleClick(*pUnknown);
    EXPECT_EQ(TxGetActiveObject(w.View()), nullptr);
    EXPECT_EQ(pUnknown->GetData(), aStored);
    // A damaged chart as well.
    ChartObject aChart;
    std::vector<uint8_t> aDamaged = aChart.Store();
    aDamaged.resize(20);
    pUnknown->SetData(aDamaged);
    w.DoubleClick(*pUnknown);
    EXPECT_EQ(TxGetActiveObject(w.View()), nullptr);
}

TEST(ObjectActivation, TheEditingFollowsTheChartAndEndsWhenItGoesOrTheTableChanges) {
    ActivationWindow w;
    DrawObject* pChart = w.InsertChart();
    ASSERT_NE(pChart, nullptr);
    // The view scrolls: the editing follows the chart.
    w.View().ScrollY(1, 0);
    Timer::AdvanceVirtualClock(250);
    ASSERT_NE(w.Editor(), nullptr);
    EXPECT_EQ(w.Editor()->GetPlace().TopLeft(), w.PixelOf(pChart->GetRect().TopLeft()));
    // Another table: it ends.
    w.View().SetTable(1);
    Timer::AdvanceVirtualClock(250);
    EXPECT_EQ(w.Editor(), nullptr);
    w.View().SetTable(0);
    // Undone while being edited, the chart leaves the page: the editing ends
    // and leaves no step.
    w.DoubleClick(*pChart);
    ASSERT_NE(w.Editor(), nullptr);
    w.Editor()->GetTypeList().Select(CHART_PIE);
    const uint16_t nSteps = w.Undo().GetUndoActionCount();
    w.Undo().Undo();  // the insertion
    Timer::AdvanceVirtualClock(250);
    EXPECT_EQ(w.Editor(), nullptr);
    EXPECT_EQ(w.Undo().GetUndoActionCount(), nSteps - 1);
}

// The form-control property browser is given the window that becomes
// active, and none when it is no longer.
TEST(ObjectActivation, ThePropertyBrowserFollowsTheActivationOfTheWindow) {
    ActivationWindow w;
    EXPECT_TRUE(w.aApp.GetDispatcher().Execute(10163, PLX_CALL_SYNCHRON).bDone);
    TxControlBrowser* pBrowser = w.aApp.GetBrowser();
    ASSERT_NE(pBrowser, nullptr);
    auto pButton = std::make_unique<DrawObject>(DRAWCTL_BUTTON, Rectangle(100, 100, 1500, 600), TXLAYER_FRONT,
                                                DRAW_INVENTOR_CONTROL);
    pButton->SetLabel(String("Rechnen"));
    w.View().GetDrawView()->InsertObject(std::move(pButton));
    EXPECT_STREQ(pBrowser->GetLabelField().GetText().GetStr(), "Rechnen");
    w.pShell->SetActive(false);
    EXPECT_TRUE(pBrowser->GetLabelField().GetText().IsEmpty());
    EXPECT_FALSE(pBrowser->GetLabelField().IsEnabled());
    w.pShell->SetActive(true);
    EXPECT_STREQ(pBrowser->GetLabelField().GetText().GetStr(), "Rechnen");
    EXPECT_TRUE(pBrowser->GetLabelField().IsEnabled());
}

TEST(ObjectActivation, TheActivatedChartIsShownOverItsCells) {
    ActivationWindow w;
    w.pShell->GetWindow().SetSizePixel(Size(800, 560));
    w.pShell->Resize();
    DrawObject* pChart = w.InsertChart();
    ASSERT_NE(pChart, nullptr);
    w.Editor()->GetTypeList().Select(CHART_LINE);
    w.Editor()->GetYAxisField().Type(String("Euro"));
    w.Editor()->GetRangeField().Type(String("A1:B"));
    const char* pDir = std::getenv("TX_SCREENSHOT_DIR");
    const std::string aPath = std::string(pDir ? pDir : "/tmp") + "/tx_chart_in_place.png";
    w.pShell->GetWindow().Show();
    EXPECT_TRUE(SaveWindowImage(w.pShell->GetWindow(), String(aPath.c_str())));
    w.Escape();
}

}  // namespace

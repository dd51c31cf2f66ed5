// Pictures, charts and objects inserted at the cell cursor through the
// application's dispatcher on a document window.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TxTestWindow.h"
#include "app/TxObjectCommands.h"
#include "chartkit/ChartObject.h"
#include "core/TxDrawLayer.h"
#include "data/TxChartRange.h"
#include "dialogs/TxChartDialog.h"
#include "dialogs/TxSelectEntryDialog.h"
#include "obgui/Controls.h"
#include "rtools/ObStream.h"
#include "view/TxViewFunc.h"
#include "obgui/DialogSeam.h"
#include "obgui/Graphic.h"
#include "obgui/OutputDevice.h"
#include "obgui/RecordingDevice.h"
#include "view/draw/TxDrawView.h"

namespace {

namespace fs = std::filesystem;

struct ObjectWindow : TxTestWindow {
    ObjectWindow() {
        aDir = (fs::temp_directory_path() / ("tx_objects_" + std::to_string(::getpid()))).string();
        fs::create_directories(aDir);
    }
    ~ObjectWindow() { fs::remove_all(aDir); }
    PlxExecuteAnswer Run(uint16_t nSlot) { return aApp.GetDispatcher().Execute(nSlot, PLX_CALL_SYNCHRON); }
    TxDrawPage& Page() { return *Doc().GetDrawLayer()->GetPage(0); }
    void ExpectFile(const std::string& rPath) {
        FileDialogAnswer a;
        a.bOk = true;
        a.aPath = String(rPath.c_str());
        aBoxes.ExpectFile(a);
    }
    // A picture of w x h pixels, red on the left half and blue on the right,
    // written as a PNG file at 96 dots per inch.
    std::string WritePng(const std::string& rName, int32_t w, int32_t h) {
        VirtualDevice aDev;
        EXPECT_TRUE(aDev.SetOutputSizePixel(Size(w, h)));
        aDev.SetPen(Pen(PEN_NULL));
        aDev.SetFillInBrush(Brush(Color(COL_LIGHTRED)));
        aDev.DrawRect(Rectangle(0, 0, w / 2 - 1, h - 1));
        aDev.SetFillInBrush(Brush(Color(COL_LIGHTBLUE)));
        aDev.DrawRect(Rectangle(w / 2, 0, w - 1, h - 1));
        const std::string aPath = aDir + "/" + rName;
        EXPECT_TRUE(aDev.SaveAsPNG(aPath.c_str()));
        return aPath;
    }
    std::string aDir;
};

constexpr uint16_t SID_INSERT_IMAGE = 10241;

TEST(InsertImage, APictureFromAFileLandsAtTheCursorCellAtItsSizeAndIsDrawn) {
    ObjectWindow w;
    const std::string aPath = w.WritePng("bild.png", 40, 20);
    w.pShell->GetView().SetCursor(2, 3);  // C4
    const Point aAt = w.pShell->GetView().GetCursorDrawPos();
    ASSERT_GT(aAt.x, 0);
    w.ExpectFile(aPath);
    EXPECT_TRUE(w.Run(SID_INSERT_IMAGE).bDone);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
    ASSERT_EQ(w.aBoxes.GetFileRequests().size(), 1u);
    EXPECT_STREQ(w.aBoxes.GetFileRequests()[0].aTitle.GetStr(), "Grafik einf\xfcgen");

    ASSERT_EQ(w.Page().GetObjectCount(), 1);
    const DrawObject* p = w.Page().GetObject(0);
    EXPECT_EQ(p->GetKind(), DRAWOBJ_GRAPHIC);
    // 40 x 20 pixels at 96 dpi are 10.58 x 5.29 mm.
    EXPECT_EQ(p->GetRect(), Rectangle(aAt.x, aAt.y, aAt.x + 1058 - 1, aAt.y + 529 - 1));
    Graphic g;
    ASSERT_TRUE(g.ImportBytes(p->GetData()));
    EXPECT_EQ(g.GetSizePixel(), Size(40, 20));
    TxDrawView& rDraw = *w.pShell->GetView().GetDrawView();
    EXPECT_TRUE(rDraw.AreObjectsMarked());

    // The draw view paints the picture into the object's rectangle.
    RecordingDevice aRec;
    aRec.SetOutputSizePixel(Size(640, 400));
    const TxDrawMapping aMap(w.State(), w.State().GetActivePane());
    rDraw.Paint(aRec, aMap, false);
    const Point tl = aMap.ToPixel(p->GetRect().TopLeft()), br = aMap.ToPixel(p->GetRect().BottomRight());
    const std::string aWant = "Graphic " + std::to_string(tl.x) + "," + std::to_string(tl.y) + " " +
                              std::to_string(br.x) + "," + std::to_string(br.y) + " size=40x20";
    bool bFound = false;
    for (const std::string& s : aRec.GetList()) bFound = bFound || s.rfind(aWant, 0) == 0;
    EXPECT_TRUE(bFound) << aWant;
    // And the pixels are the picture's: red on the left, blue on the right.
    VirtualDevice aDev;
    aDev.SetOutputSizePixel(Size(640, 400));
    rDraw.Paint(aDev, aMap, false);
    const int32_t y = (3 * tl.y + br.y) / 4;  // clear of the marked object's handles
    EXPECT_EQ(aDev.GetPixel(Point((3 * tl.x + br.x) / 4, y)), Color(COL_LIGHTRED));
    EXPECT_EQ(aDev.GetPixel(Point((tl.x + 3 * br.x) / 4, y)), Color(COL_LIGHTBLUE));

    // Made an image object, it still shows the picture.
    const Rectangle aRect = p->GetRect();
    ASSERT_NE(rDraw.ConvertToImageObject(const_cast<DrawObject*>(p)), nullptr);
    RecordingDevice aRec2;
    aRec2.SetOutputSizePixel(Size(640, 400));
    rDraw.Paint(aRec2, aMap, false);
    bFound = false;
    for (const std::string& s : aRec2.GetList()) bFound = bFound || s.rfind(aWant, 0) == 0;
    EXPECT_TRUE(bFound) << aWant;
    EXPECT_EQ(w.Page().GetObject(0)->GetRect(), aRect);

    // Undo takes the picture away again.
    w.aDocShell.GetUndoManager()->Undo();
    w.aDocShell.GetUndoManager()->Undo();
    EXPECT_EQ(w.Page().GetObjectCount(), 0);
}

TEST(InsertImage, AFileThatIsNoPictureInsertsNothingAndSaysSo) {
    ObjectWindow w;
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text.png", "kein Bild"},
        {"leer.jpg", ""},
        {"kaputt.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
    for (const Case& c : cases) {
        const std::string aPath = w.aDir + "/" + c.name;
        std::ofstream(aPath, std::ios::binary) << c.bytes;
        w.ExpectFile(aPath);
        w.aBoxes.ExpectBox(BOX_ERROR, String("Die Grafik konnte nicht gelesen werden"), RET_OK);
        EXPECT_FALSE(w.Run(SID_INSERT_IMAGE).bDone) << c.name;
        EXPECT_EQ(w.Page().GetObjectCount(), 0) << c.name;
    }
    // A file that does not exist, and a cancelled dialog.
    w.ExpectFile(w.aDir + "/fehlt.png");
    w.aBoxes.ExpectBox(BOX_ERROR, String("Die Grafik konnte nicht gelesen werden"), RET_OK);
    w.Run(SID_INSERT_IMAGE);
    w.aBoxes.ExpectFile(FileDialogAnswer());
    w.Run(SID_INSERT_IMAGE);
    EXPECT_EQ(w.Page().GetObjectCount(), 0);
    EXPECT_EQ(w.aBoxes.GetPending(), 0u);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

}  // namespace

namespace {

constexpr uint16_t SID_INSERT_CHART = 10140;
constexpr uint16_t SID_UPDATE_CHARTS = 20013;

// The picture of the window's drawing, and how many of its pixels inside
// the rectangle (drawing units) are coloured (not grey or white).
struct Shot {
    std::vector<uint8_t> png;
    int coloured = 0;
};
Shot Take(ObjectWindow& w, const Rectangle& rObj, const char* pSave = nullptr) {
    VirtualDevice aDev;
    aDev.SetOutputSizePixel(Size(640, 400));
    const TxDrawMapping aMap(w.State(), w.State().GetActivePane());
    w.pShell->GetView().GetDrawView()->Paint(aDev, aMap, false);
    if (pSave) aDev.SaveAsPNG(pSave);
    const Point tl = aMap.ToPixel(rObj.TopLeft()), br = aMap.ToPixel(rObj.BottomRight());
    Shot s;
    for (int32_t y = tl.y + 4; y < br.y - 4; y += 2)
        for (int32_t x = tl.x + 4; x < br.x - 4; x += 2) {
            const Color p = aDev.GetPixel(Point(x, y));
            s.coloured += p.GetRed() != p.GetGreen() || p.GetGreen() != p.GetBlue();
        }
    aDev.GetPNG(s.png);
    return s;
}

TEST(InsertChart, AChartOverTheMarkedCellsIsLinkedDrawnFromThemAndFollowsThem) {
    ObjectWindow w;
    TxDocument& rDoc = w.Doc();
    // A1:A5 hold 1..5, B1 10 and B3 7: the marks A1:B8 shrink to the data
    // part A1:B5.
    rDoc.SetValue(1, 2, 0, 7);
    w.pShell->GetView().SetCursor(3, 2);  // D3, where the chart goes
    w.pShell->GetViewFunc()->SetMarkArea(0, 0, 0, 1, 7, 0);
    const Point aAt = w.pShell->GetView().GetCursorDrawPos();
    // Cancelled, the dialog inserts nothing.
    w.aBoxes.ExpectDialog(RID_TX_CHART_DIALOG, RET_CANCEL);
    EXPECT_FALSE(w.Run(SID_INSERT_CHART).bDone);
    EXPECT_EQ(w.Page().GetObjectCount(), 0);
    w.aBoxes.ExpectDialog(RID_TX_CHART_DIALOG, RET_OK, [](ModalDialog& r) {
        auto& d = dynamic_cast<TxChartDialog&>(r);
        EXPECT_TRUE(d.HasLegend());
        d.GetTypeList().Select(CHART_STACKED_BAR);
        d.GetTitleField().SetText(String("Ums\xe4tze"));
        d.GetYAxisField().SetText(String("Euro"));
    });
    EXPECT_TRUE(w.Run(SID_INSERT_CHART).bDone);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());

    ASSERT_EQ(w.Page().GetObjectCount(), 1);
    const DrawObject* p = w.Page().GetObject(0);
    EXPECT_EQ(p->GetKind(), DRAWOBJ_OLE);
    EXPECT_STREQ(p->GetPersistName().GetStr(), "Diagramm 1");
    ChartObject aStored;
    ASSERT_TRUE(aStored.Load(p->GetData()));
    EXPECT_EQ(aStored.GetType(), CHART_STACKED_BAR);
    EXPECT_STREQ(aStored.GetTitle().GetStr(), "Ums\xe4tze");
    EXPECT_STREQ(aStored.GetYAxisTitle().GetStr(), "Euro");
    EXPECT_EQ(p->GetRect(), Rectangle(aAt.x, aAt.y, aAt.x + 4999, aAt.y + 4999));
    auto* pList = dynamic_cast<TxChartList*>(rDoc.GetChartCollection());
    ASSERT_NE(pList, nullptr);
    const TxChartRange* pRange = pList->FindName(String("Diagramm 1"));
    ASSERT_NE(pRange, nullptr);
    uint16_t c1, r1, c2, r2;
    pRange->GetArea(c1, r1, c2, r2);
    EXPECT_EQ(std::vector<int>({c1, r1, c2, r2}), std::vector<int>({0, 0, 1, 4}));

    // The chart is drawn, and drawn anew when its cells change.
    const Shot a = Take(w, p->GetRect(), "/tmp/h45-chart-a.png");
    EXPECT_GT(a.coloured, 50);
    rDoc.SetValue(0, 4, 0, 50);
    const Shot b = Take(w, p->GetRect(), "/tmp/h45-chart-b.png");
    EXPECT_NE(a.png, b.png);

    // A cell painted anew inside the range paints the whole grid again, so
    // the chart is drawn again wherever it lies; one outside does not.
    struct PaintCounter : PlxListener {
        int nWhole = 0, nAll = 0;
        void Notify(PlxBroadcaster&, const PlxHint& rHint) override {
            if (const auto* p = dynamic_cast<const TxPaintHint*>(&rHint)) {
                ++nAll;
                nWhole += p->GetStart().GetCol() == 0 && p->GetEnd().GetRow() == TX_MAXROW && p->GetEnd().GetTab() == 255;
            }
        }
    } aPaints;
    aPaints.StartListening(w.aDocShell);
    w.aDocShell.PostPaintCell(1, 3, 0);
    EXPECT_EQ(aPaints.nWhole, 1);
    w.aDocShell.PostPaintCell(5, 3, 0);
    w.aDocShell.PostPaintCell(1, 3, 1);
    EXPECT_EQ(aPaints.nWhole, 1);
    EXPECT_EQ(aPaints.nAll, 4);
    aPaints.EndListeningAll();

    // 20013 at a cell of the range finds the chart; elsewhere a box says
    // there is none.
    w.pShell->GetView().SetCursor(1, 1);
    EXPECT_TRUE(w.Run(SID_UPDATE_CHARTS).bDone);
    w.pShell->GetView().SetCursor(6, 6);
    w.aBoxes.ExpectBox(BOX_INFO, String("kein Diagramm"), RET_OK);
    EXPECT_FALSE(w.Run(SID_UPDATE_CHARTS).bDone);
    EXPECT_EQ(w.aBoxes.GetPending(), 0u);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());

    // A second chart with only the cursor cell marked has no range.
    w.pShell->GetViewFunc()->SetMarkArea(6, 6, 0, 6, 6, 0);
    w.aBoxes.ExpectDialog(RID_TX_CHART_DIALOG, RET_OK);
    EXPECT_TRUE(w.Run(SID_INSERT_CHART).bDone);
    ASSERT_EQ(w.Page().GetObjectCount(), 2);
    EXPECT_STREQ(w.Page().GetObject(1)->GetPersistName().GetStr(), "Diagramm 2");
    EXPECT_EQ(pList->FindName(String("Diagramm 2")), nullptr);
}

// Over cells without a number the chart shows only its title: no bars.
TEST(InsertChart, AChartOverTextsIsEmptyButForItsTitle) {
    ObjectWindow w;
    w.Doc().SetString(5, 0, 0, String("Nord"));
    w.Doc().SetString(5, 1, 0, String("S\xfc" "d"));
    w.pShell->GetView().SetCursor(7, 0);
    w.pShell->GetViewFunc()->SetMarkArea(5, 0, 0, 5, 1, 0);
    w.aBoxes.ExpectDialog(RID_TX_CHART_DIALOG, RET_OK, [](ModalDialog& r) {
        dynamic_cast<TxChartDialog&>(r).GetTitleField().SetText(String("Leer"));
    });
    ASSERT_TRUE(w.Run(SID_INSERT_CHART).bDone);
    ASSERT_EQ(w.Page().GetObjectCount(), 1);
    const Shot s = Take(w, w.Page().GetObject(0)->GetRect(), "/tmp/h45-chart-empty.png");
    EXPECT_LT(s.coloured, 20);  // the title's smoothed edges at most
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

TEST(InsertChart, AStoredObjectOfAnotherKindOrADamagedChartShowsAsAFrame) {
    ObjectWindow w;
    std::vector<uint8_t> aDamaged = ChartObject().Store();
    aDamaged.resize(18);
    for (const std::vector<uint8_t>& r : {std::vector<uint8_t>(20, 0x41), aDamaged}) {
        auto pObj = std::make_unique<DrawObject>(DRAWOBJ_OLE, Rectangle(100, 100, 3000, 2000));
        pObj->SetPersistName(String("Fremd"));
        pObj->SetData(r);
        w.Page().InsertObject(std::move(pObj));
        RecordingDevice aRec;
        aRec.SetOutputSizePixel(Size(640, 400));
        w.pShell->GetView().GetDrawView()->Paint(aRec, TxDrawMapping(w.State(), w.State().GetActivePane()), false);
        int nGraphics = 0, nLines = 0;
        for (const std::string& s : aRec.GetList()) nGraphics += s.rfind("Graphic", 0) == 0, nLines += s.rfind("Line", 0) == 0;
        EXPECT_EQ(nGraphics, 0);
        EXPECT_EQ(nLines, 2);  // the frame's cross
        // Stored and loaded, the bytes stay as they were.
        MemoryStream s;
        ASSERT_TRUE(w.Page().GetObject(0)->Store(s));
        s.Seek(0);
        auto pBack = DrawObject::Load(s, 4);
        ASSERT_NE(pBack, nullptr);
        EXPECT_EQ(pBack->GetData(), r);
        w.Page().RemoveObject(0);
    }
}

}  // namespace

namespace {

TEST(InsertObject, OffersAChartAndAPictureFromAFile) {
    ObjectWindow w;
    const std::string aPath = w.WritePng("objekt.png", 8, 8);
    // The picture: the second entry, then the file dialog.
    w.aBoxes.ExpectDialog(RID_TX_SELECT_ENTRY_DIALOG, RET_OK, [](ModalDialog& r) {
        auto* pList = FindControl<ListBox>(r, 10);
        ASSERT_NE(pList, nullptr);
        ASSERT_EQ(pList->GetEntryCount(), 2);
        EXPECT_STREQ(pList->GetEntry(0).GetStr(), "Diagramm");
        pList->SelectEntryPos(1);
    });
    w.ExpectFile(aPath);
    EXPECT_TRUE(w.Run(5561).bDone);
    ASSERT_EQ(w.Page().GetObjectCount(), 1);
    EXPECT_EQ(w.Page().GetObject(0)->GetKind(), DRAWOBJ_GRAPHIC);
    // The chart: the first entry, then the chart's dialog.
    w.aBoxes.ExpectDialog(RID_TX_SELECT_ENTRY_DIALOG, RET_OK);
    w.aBoxes.ExpectDialog(RID_TX_CHART_DIALOG, RET_OK);
    EXPECT_TRUE(w.Run(5561).bDone);
    ASSERT_EQ(w.Page().GetObjectCount(), 2);
    EXPECT_EQ(w.Page().GetObject(1)->GetKind(), DRAWOBJ_OLE);
    // Cancelled: nothing.
    w.aBoxes.ExpectDialog(RID_TX_SELECT_ENTRY_DIALOG, RET_CANCEL);
    EXPECT_FALSE(w.Run(5561).bDone);
    EXPECT_EQ(w.Page().GetObjectCount(), 2);
    EXPECT_EQ(w.aBoxes.GetPending(), 0u);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

}  // namespace

namespace {

// Saved and opened again, charts and pictures are there; a chart whose
// stored form is damaged comes back as a frame, and the user is told.
TEST(InsertChart, ChartsAndPicturesAreSavedAndADamagedChartIsTold) {
    ObjectWindow w;
    const std::string aPng = w.WritePng("bild.png", 10, 10);
    w.ExpectFile(aPng);
    ASSERT_TRUE(w.Run(SID_INSERT_IMAGE).bDone);
    w.pShell->GetViewFunc()->SetMarkArea(0, 0, 0, 0, 4, 0);
    w.aBoxes.ExpectDialog(RID_TX_CHART_DIALOG, RET_OK);
    ASSERT_TRUE(w.Run(SID_INSERT_CHART).bDone);
    const std::string aGood = w.aDir + "/gut.txd";
    ASSERT_TRUE(w.aDocShell.SaveFileAs(String(aGood.c_str())));
    // The chart's stored form cut short.
    DrawObject* pChart = w.Page().GetObject(1);
    std::vector<uint8_t> aCut = pChart->GetData();
    aCut.resize(17);
    pChart->SetData(aCut);
    const std::string aBad = w.aDir + "/kaputt.txd";
    ASSERT_TRUE(w.aDocShell.SaveFileAs(String(aBad.c_str())));

    TxDocShell aGoodShell;
    ASSERT_TRUE(aGoodShell.OpenFile(String(aGood.c_str())));
    const TxDrawPage* pPage = aGoodShell.GetDocument()->GetDrawLayer()->GetPage(0);
    ASSERT_EQ(pPage->GetObjectCount(), 2);
    EXPECT_EQ(pPage->GetObject(0)->GetData(), w.Page().GetObject(0)->GetData());
    EXPECT_EQ(pPage->GetObject(1)->GetKind(), DRAWOBJ_OLE);
    auto* pList = dynamic_cast<TxChartList*>(aGoodShell.GetDocument()->GetChartCollection());
    ASSERT_NE(pList, nullptr);
    EXPECT_NE(pList->FindName(pPage->GetObject(1)->GetPersistName()), nullptr);
    EXPECT_FALSE(TxHasDamagedCharts(*aGoodShell.GetDocument()));

    TxDocShell aBadShell;
    w.aBoxes.ExpectBox(BOX_ERROR, String("Diagramm des Dokuments ist besch\xe4" "digt"), RET_OK);
    ASSERT_TRUE(aBadShell.OpenFile(String(aBad.c_str())));
    EXPECT_EQ(aBadShell.GetDocument()->GetDrawLayer()->GetPage(0)->GetObjectCount(), 2);
    EXPECT_EQ(w.aBoxes.GetPending(), 0u);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

}  // namespace

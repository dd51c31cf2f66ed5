// Pictures, charts and objects inserted at the cell cursor through the
// application's dispatcher on a document window.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TxTestWindow.h"
#include "core/TxDrawLayer.h"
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

    // Undo takes the picture away again.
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

// The page printer: page counts and the first cell of each page for a table
// of layouts, scales found by fitting, each table at its own scale, page
// numbers, header fields, the notes pages and the stretched block painting.
//
// The page style of every test: paper 11000 x 16000 twips, margins 1000, no
// header or footer, so the body is 9000 x 14000 twips: 9 columns of 1000 and
// 56 rows of 250 at 100 %.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxColumn.h"
#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "core/TxGlobal.h"
#include "core/TxPageItems.h"
#include "core/TxStyleSheet.h"
#include "core/TxTable.h"
#include "data/TxChartRange.h"
#include "drawmodel/DrawModel.h"
#include "obgui/Graphic.h"
#include "obgui/RecordingDevice.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/FontItem.h"
#include "obitems/LRSpaceItem.h"
#include "obitems/PageItem.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxSetItem.h"
#include "textengine/EditEngine.h"
#include "textengine/EditTextObject.h"
#include "view/draw/TxDrawView.h"
#include "view/print/TxPagePrinter.h"

namespace {

PlxItemSet& PageSet(TxDocument& rDoc) {
    return rDoc.GetStyleSheetPool()->Find(rDoc.GetPageStyle(), TX_STYLE_PAGE)->GetItemSet();
}

void SetHeaderFooterOn(TxDocument& rDoc, bool bHeader, bool bOn) {
    PlxItemSet& rSet = PageSet(rDoc);
    const uint16_t nWhich = bHeader ? ATTR_PAGE_HEADERSET : ATTR_PAGE_FOOTERSET;
    std::unique_ptr<PlxItemSet> pHF(static_cast<const PlxSetItem&>(rSet.Get(nWhich)).GetItemSet().Clone(true));
    pHF->Put(PlxBoolItem(ATTR_PAGE_ON, bOn));
    rSet.Put(PlxSetItem(nWhich, pHF.release()));
}

// A document with tables 0..nTables-1 of nCols x nRows filled cells
// (1000 x 250 twips each) and the test page style.
std::unique_ptr<TxDocument> MakeDocument(uint16_t nCols, uint16_t nRows, uint16_t nTables = 1) {
    auto pDoc = std::make_unique<TxDocument>();
    TxPrinterInfo aPrinter;
    aPrinter.nPaperWidth = 11000;
    aPrinter.nPaperHeight = 16000;
    pDoc->GetStyleSheetPool()->CreateStandardStyles(&aPrinter);
    for (uint16_t t = 0; t < nTables; ++t) {
        pDoc->MakeTable(t);
        for (uint16_t c = 0; c <= 255; ++c) pDoc->SetColWidth(c, t, 1000);
        pDoc->SetRowHeightRange(0, 8191, t, 250);
        for (uint16_t c = 0; c < nCols; ++c)
            for (uint16_t r = 0; r < nRows; ++r) pDoc->SetValue(c, r, t, 1);
    }
    PlxItemSet& rSet = PageSet(*pDoc);
    rSet.Put(LRSpaceItem(ATTR_LRSPACE, 1000, 1000, 1000, 0));
    rSet.Put(ULSpaceItem(ATTR_ULSPACE, 1000, 1000));
    SetHeaderFooterOn(*pDoc, true, false);
    SetHeaderFooterOn(*pDoc, false, false);
    return pDoc;
}

void SetTableParam(TxDocument& rDoc, const TxPageTableParam& rParam) {
    PageSet(rDoc).Put(TxPageTableItem(ATTR_PAGE_TABLE, &rParam));
}

void SetAreaParam(TxDocument& rDoc, const TxPageAreaParam& rParam) {
    PageSet(rDoc).Put(TxPageAreaItem(ATTR_PAGE_AREA, &rParam));
}

std::string CellName(uint16_t nCol, uint16_t nRow) {
    std::string s;
    if (nCol >= 26) s += char('A' + nCol / 26 - 1);
    s += char('A' + nCol % 26);
    return s + std::to_string(nRow + 1);
}

std::vector<std::string> FirstCells(const TxPagePrinter& rPrinter) {
    std::vector<std::string> a;
    TxPageCells aCells;
    for (int32_t p = 0; rPrinter.GetPageCells(p, aCells); ++p)
        a.push_back(std::to_string(aCells.nTab) + ":" + CellName(aCells.nCol1, aCells.nRow1));
    return a;
}

bool HasText(const RecordingDevice& rDev, const std::string& rText) {
    return std::any_of(rDev.GetList().begin(), rDev.GetList().end(), [&](const std::string& s) {
        return s.rfind("Text ", 0) == 0 && s.find("\"" + rText + "\"") != std::string::npos;
    });
}

}  // namespace

TEST(TxPagePrinter, LayoutsGiveTheirPagesInOrder) {
    struct Row {
        const char* name;
        uint16_t cols, rows;
        bool acrossFirst;
        uint16_t scale;      // 0: 100 %
        uint16_t fitPages;   // 0: no fitting
        int repeatRows;      // last repeated row, -1 none (from row 0)
        int32_t pages;
        uint16_t usedScale;
        std::vector<std::string> first;  // first cells of the pages
    };
    const Row aRows[] = {
        {"down first", 10, 100, false, 0, 0, -1, 4, 100, {"0:A1", "0:A57", "0:J1", "0:J57"}},
        {"across first", 10, 100, true, 0, 0, -1, 4, 100, {"0:A1", "0:J1", "0:A57", "0:J57"}},
        {"one page", 9, 56, false, 0, 0, -1, 1, 100, {"0:A1"}},
        {"half scale", 10, 100, false, 50, 0, -1, 1, 50, {"0:A1"}},
        {"double scale", 9, 56, false, 200, 0, -1, 6, 200, {"0:A1", "0:A29", "0:E1", "0:E29", "0:I1", "0:I29"}},
        {"fit to one page", 10, 100, false, 0, 1, -1, 1, 55, {"0:A1"}},
        {"fit to two pages", 10, 100, false, 0, 2, -1, 2, 90, {"0:A1", "0:A63"}},
        {"repeated rows", 1, 120, false, 0, 0, 1, 3, 100, {"0:A1", "0:A57", "0:A111"}},
        {"no repeated rows", 1, 120, false, 0, 0, -1, 3, 100, {"0:A1", "0:A57", "0:A113"}},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.name);
        auto pDoc = MakeDocument(r.cols, r.rows);
        TxPageTableParam aTable;
        aTable.aOptions[PAGEOPT_5] = r.acrossFirst ? 0 : 1;
        if (r.scale) {
            aTable.aOptions[PAGEOPT_USESCALE] = 1;
            aTable.nScale = r.scale;
        }
        if (r.fitPages) {
            aTable.aOptions[PAGEOPT_FITTOPAGES] = 1;
            aTable.nPages = r.fitPages;
        }
        SetTableParam(*pDoc, aTable);
        if (r.repeatRows >= 0) {
            TxPageAreaParam aArea;
            aArea.bRepeatRows = 1;
            aArea.aRepeatRows = TxArea(0, 0, 0, 0, uint16_t(r.repeatRows));
            SetAreaParam(*pDoc, aArea);
        }
        TxPagePrinter aPrinter(*pDoc, nullptr, String("Test"));
        ASSERT_TRUE(aPrinter.HasStyle());
        EXPECT_EQ(aPrinter.GetTotalPages(), r.pages);
        EXPECT_EQ(aPrinter.GetTableScale(0), r.usedScale);
        EXPECT_EQ(FirstCells(aPrinter), r.first);
    }
}

TEST(TxPagePrinter, FittingStopsAtTenPercent) {
    auto pDoc = MakeDocument(0, 0);
    pDoc->SetValue(255, 8191, 0, 1);
    TxPageTableParam aTable;
    aTable.aOptions[PAGEOPT_FITTOPAGES] = 1;
    aTable.nPages = 1;
    SetTableParam(*pDoc, aTable);
    TxPagePrinter aPrinter(*pDoc, nullptr, String());
    EXPECT_EQ(aPrinter.GetTableScale(0), 10);
    // 89 columns and 559 rows a page: 3 x 15 pages.
    EXPECT_EQ(aPrinter.GetTotalPages(), 45);
}

TEST(TxPagePrinter, PrintAreaTablesAndEmptyTables) {
    auto pDoc = MakeDocument(20, 20, 3);
    pDoc->MakeTable(3);  // empty: no pages
    {
        TxPageAreaParam aArea;
        aArea.bPrintArea = 1;
        aArea.aPrintArea = TxArea(0, 1, 1, 2, 2);
        SetAreaParam(*pDoc, aArea);
        TxPagePrinter aPrinter(*pDoc, nullptr, String());
        // The print area counts on every table, whatever its table number.
        EXPECT_EQ(FirstCells(aPrinter), (std::vector<std::string>{"0:B2", "1:B2", "2:B2", "3:B2"}));
    }
    {
        TxPageAreaParam aArea;
        aArea.nTableCount = 2;
        aArea.aTables[0] = 2;
        aArea.aTables[1] = 0;
        SetAreaParam(*pDoc, aArea);
        TxPagePrinter aPrinter(*pDoc, nullptr, String());
        EXPECT_EQ(FirstCells(aPrinter), (std::vector<std::string>{"2:A1", "2:J1", "2:S1", "0:A1", "0:J1", "0:S1"}));
    }
    {
        SetAreaParam(*pDoc, TxPageAreaParam());  // count 0: every table
        TxPagePrinter aPrinter(*pDoc, nullptr, String());
        EXPECT_EQ(aPrinter.GetTotalPages(), 9);
    }
}

TEST(TxPagePrinter, EachTableIsBrokenAtItsOwnScale) {
    // Table 0 needs 55 % to fit one page, table 1 fits at 100 %; the breaks
    // table 0 keeps for the grid are those at 55 %.
    auto pDoc = MakeDocument(10, 100, 2);
    pDoc->DeleteAreaTab(2, 0, 9, 99, 1, IDF_ALL);
    pDoc->DeleteAreaTab(0, 10, 1, 99, 1, IDF_ALL);
    TxPageTableParam aTable;
    aTable.aOptions[PAGEOPT_FITTOPAGES] = 1;
    aTable.nPages = 1;
    SetTableParam(*pDoc, aTable);
    TxPagePrinter aPrinter(*pDoc, nullptr, String());
    EXPECT_EQ(aPrinter.GetTableScale(0), 55);
    EXPECT_EQ(aPrinter.GetTableScale(1), 100);
    EXPECT_EQ(aPrinter.GetTotalPages(), 2);
    EXPECT_FALSE(pDoc->GetRowFlags(56, 0) & CR_PAGEBREAK);  // a break at 100 %
    EXPECT_TRUE(pDoc->GetRowFlags(101, 0) & CR_PAGEBREAK);  // 101 rows a page at 55 %
    EXPECT_TRUE(pDoc->GetRowFlags(56, 1) & CR_PAGEBREAK);

    // The breaks the grid shows are recomputed alike.
    pDoc->SetRowFlags(101, 0, 0);
    ASSERT_TRUE(aPrinter.UpdatePageBreaks());
    EXPECT_TRUE(pDoc->GetRowFlags(101, 0) & CR_PAGEBREAK);
    EXPECT_FALSE(pDoc->GetRowFlags(56, 0) & CR_PAGEBREAK);
}

TEST(TxPagePrinter, TextRunningOverTheEdgeWidensTheRange) {
    auto pDoc = MakeDocument(1, 1);
    pDoc->SetString(0, 0, 0, String("Ein langer Text, der weit in die Spalten rechts daneben hineinreicht"));
    TxPagePrinter aPrinter(*pDoc, nullptr, String());
    TxPageCells aCells;
    ASSERT_TRUE(aPrinter.GetPageCells(0, aCells));
    EXPECT_GT(aCells.nCol2, 2);
    EXPECT_LT(aCells.nCol2, 9);
}

TEST(TxPagePrinter, MissingStyleGivesNoPages) {
    auto pDoc = MakeDocument(3, 3);
    pDoc->SetPageStyle(String("Gibt es nicht"));
    TxPagePrinter aPrinter(*pDoc, nullptr, String());
    EXPECT_FALSE(aPrinter.HasStyle());
    EXPECT_EQ(aPrinter.GetTotalPages(), 0);
    EXPECT_FALSE(aPrinter.UpdatePageBreaks());
}

TEST(TxPagePrinter, PageNumberTexts) {
    const struct {
        int32_t number;
        uint16_t type;
        const char* text;
    } aRows[] = {
        {4, 2, "IV"},   {4, 1, "d"},     {3999, 3, "mmmcmxcix"}, {4000, 2, ""}, {0, 2, "0"}, {26, 0, "Z"},
        {27, 1, "aa"},  {702, 0, "ZZ"},  {703, 0, "AAA"},        {12, 4, "12"}, {12, 5, ""}, {12, 9, "12"},
        {1994, 2, "MCMXCIV"}, {-3, 0, "-3"},
    };
    for (const auto& r : aRows)
        EXPECT_EQ(TxPagePrinter::GetPageNumberText(r.number, r.type), String(r.text)) << r.number << " " << r.type;
}

TEST(TxPagePrinter, HeaderAndFooterFieldsAreExpanded) {
    auto pDoc = MakeDocument(10, 100);
    pDoc->RenameTable(0, String("Umsatz"));
    SetHeaderFooterOn(*pDoc, true, true);
    SetHeaderFooterOn(*pDoc, false, true);
    EditEngine aEngine;
    TxPageHFItem aHeader(ATTR_PAGE_HEADERRIGHT);
    aEngine.SetText(String("#TITEL#"));
    aHeader.SetLeftArea(aEngine.CreateTextObject().get());
    aEngine.SetText(String("#TABELLE#"));
    aHeader.SetCenterArea(aEngine.CreateTextObject().get());
    aEngine.SetText(String("#SEITE#/#SEITEN#"));
    aHeader.SetRightArea(aEngine.CreateTextObject().get());
    PageSet(*pDoc).Put(aHeader);
    RecordingDevice aDev(300);
    TxPagePrinter aPrinter(*pDoc, &aDev, String("umsatz.tbx"));
    ASSERT_EQ(aPrinter.GetTotalPages(), 4);
    EXPECT_EQ(aPrinter.Print(2, 2), 1);
    EXPECT_TRUE(HasText(aDev, "umsatz.tbx"));
    EXPECT_TRUE(HasText(aDev, "Umsatz"));
    EXPECT_TRUE(HasText(aDev, "3/4"));
    EXPECT_TRUE(HasText(aDev, "Seite 3"));  // the standard footer
    EXPECT_FALSE(HasText(aDev, "Seite 1"));
}

TEST(TxPagePrinter, PrintingCountsPagesAndStartsEachAfterTheFirst) {
    auto pDoc = MakeDocument(10, 100, 2);
    RecordingDevice aDev;
    TxPagePrinter aPrinter(*pDoc, &aDev, String());
    int nNewPages = 0;
    aPrinter.SetNewPageHook([](void* p) { ++*static_cast<int*>(p); }, &nNewPages);
    EXPECT_EQ(aPrinter.Print(3, 5), 3);  // the last of table 0, two of table 1
    EXPECT_EQ(nNewPages, 2);
    EXPECT_EQ(aPrinter.Print(8, 20), 0);
}

TEST(TxPagePrinter, NoteTallerThanAPageGoesOnOnTheNextPages) {
    auto pDoc = MakeDocument(2, 2);
    std::string aLong;
    for (int i = 0; i < 150; ++i) aLong += "Zeile " + std::to_string(i + 1) + "\n";
    aLong += "Ende";
    pDoc->SetNote(0, 0, 0, TxNote(String(aLong.c_str()), String(), String()));
    pDoc->SetNote(1, 1, 0, TxNote(String("Kurz"), String(), String()));
    TxPageTableParam aTable;
    aTable.aOptions[PAGEOPT_NOTES] = 1;
    SetTableParam(*pDoc, aTable);
    RecordingDevice aDev;
    TxPagePrinter aPrinter(*pDoc, &aDev, String());
    // 151 lines of about 230 twips on a body of 14000: three pages for the
    // long note, the short one after it.
    EXPECT_GE(aPrinter.GetNotesPages(), 3);
    EXPECT_EQ(aPrinter.GetTotalPages(), 1 + aPrinter.GetNotesPages());
    EXPECT_EQ(aPrinter.Print(1, 1000), aPrinter.GetNotesPages());
    EXPECT_TRUE(HasText(aDev, "1:"));
    EXPECT_TRUE(HasText(aDev, "Ende"));
    EXPECT_TRUE(HasText(aDev, "2:"));
    EXPECT_TRUE(HasText(aDev, "Kurz"));

    // Without notes pages the notes print nothing.
    aTable.aOptions[PAGEOPT_NOTES] = 0;
    SetTableParam(*pDoc, aTable);
    TxPagePrinter aPlain(*pDoc, nullptr, String());
    EXPECT_EQ(aPlain.GetTotalPages(), 1);
}

TEST(TxPagePrinter, NotesShareAPageWhileTheyFit) {
    auto pDoc = MakeDocument(3, 3);
    for (uint16_t c = 0; c < 3; ++c) pDoc->SetNote(c, 0, 0, TxNote(String("Notiz"), String(), String()));
    TxPageTableParam aTable;
    aTable.aOptions[PAGEOPT_NOTES] = 1;
    SetTableParam(*pDoc, aTable);
    RecordingDevice aDev;
    TxPagePrinter aPrinter(*pDoc, &aDev, String());
    EXPECT_EQ(aPrinter.GetNotesPages(), 1);
    EXPECT_EQ(aPrinter.Print(1, 1), 1);
    EXPECT_TRUE(HasText(aDev, "3:"));
}


namespace {

// The sizes each embedded object's picture was asked for, by name.
struct PictureCall {
    std::string aName;
    Size aSize;
    uint16_t nDensity;
};
std::vector<PictureCall>& PictureCalls() {
    static std::vector<PictureCall> a;
    return a;
}

Graphic RecordPicture(const DrawObject& rObj, const TxDocument*, const Size& rPixels, uint16_t nDensity) {
    PictureCalls().push_back({rObj.GetPersistName().ToUtf8(), rPixels, nDensity});
    return Graphic();  // a frame stands for it
}

// Twips of the cells to drawing units.
Rectangle DrawRect(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom) {
    auto u = [](int32_t n) { return int32_t(std::lround(n * TXDRAW_TWIPS_TO_UNITS)); };
    return Rectangle(u(nLeft), u(nTop), u(nRight), u(nBottom));
}

// Entries of the display list that begin with the text and hold the part.
size_t CountEntries(const RecordingDevice& rDev, const std::string& rStart, const std::string& rPart) {
    return size_t(std::count_if(rDev.GetList().begin(), rDev.GetList().end(), [&](const std::string& s) {
        return s.rfind(rStart, 0) == 0 && s.find(rPart) != std::string::npos;
    }));
}

// A colour as the display list writes it.
std::string Hex(const Color& rColor) {
    char a[8];
    std::snprintf(a, sizeof a, "%06X", unsigned(rColor.GetRGB()));
    return a;
}

}  // namespace

// Drawing objects on the printed page: behind and in front of the cells,
// clipped to the block they lie on, each kind as the table options say; at
// 1440 pixels per inch a twip is a pixel, so the page's body starts at the
// margin, (1000, 1000).
TEST(TxPagePrinter, DrawingObjectsAndChartsArePrintedAsTheOptionsSay) {
    TxInstallChartList();
    const TxObjectPictureFn fnBefore = TxSetObjectPictureFn(RecordPicture);
    auto pDoc = MakeDocument(4, 5);
    TxDrawPage& rPage = *pDoc->GetDrawLayer()->GetPage(0);
    auto pFront = std::make_unique<DrawObject>(DRAWOBJ_RECT, DrawRect(1000, 250, 3000, 750));
    rPage.InsertObject(std::move(pFront));
    rPage.InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, DrawRect(0, 0, 500, 200), TXLAYER_BACK));
    auto pChart = std::make_unique<DrawObject>(DRAWOBJ_OLE, DrawRect(1000, 1000, 2440, 1240));
    pChart->SetPersistName(String("Diagramm 1"));
    rPage.InsertObject(std::move(pChart));
    auto* pList = dynamic_cast<TxChartList*>(pDoc->GetChartCollection());
    ASSERT_NE(pList, nullptr);
    ASSERT_TRUE(pList->InsertRange(new TxChartRange(pDoc.get(), 0, 0, 0, 1, 4, String("Diagramm 1"))));
    auto pObject = std::make_unique<DrawObject>(DRAWOBJ_OLE, DrawRect(2000, 0, 2999, 249));
    pObject->SetPersistName(String("Objekt 1"));
    rPage.InsertObject(std::move(pObject));

    const struct {
        const char* pName;
        uint8_t bCharts, bObjects;
        std::vector<std::string> aPictures;
    } aRows[] = {
        {"all", 1, 1, {"Diagramm 1", "Objekt 1"}},
        {"no charts", 0, 1, {"Objekt 1"}},
        {"no embedded objects", 1, 0, {"Diagramm 1"}},
        {"drawings only", 0, 0, {}},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pName);
        TxPageTableParam aTable;
        aTable.aOptions[PAGEOPT_CHARTS] = r.bCharts;
        aTable.aOptions[PAGEOPT_OBJECTS] = r.bObjects;
        SetTableParam(*pDoc, aTable);
        RecordingDevice aDev(1440);
        TxPagePrinter aPrinter(*pDoc, &aDev, String());
        PictureCalls().clear();
        ASSERT_EQ(aPrinter.Print(0, 0), 1);
        std::vector<std::string> aNames;
        for (const PictureCall& c : PictureCalls()) aNames.push_back(c.aName);
        EXPECT_EQ(aNames, r.aPictures);
        // Drawings always: the front rectangle over B2:C3 and the back one
        // at A1, both clipped to the page's cells A1:D5.
        const std::string aClip = "clip=1000,1000,4999,2249";
        EXPECT_EQ(CountEntries(aDev, "Rect 2000,1250 4000,1750", aClip), 1u);
        EXPECT_EQ(CountEntries(aDev, "Rect 1000,1000 1500,1200", aClip), 1u);
        // The back object comes before the cells' texts, the front one after.
        const auto& rList = aDev.GetList();
        const auto itBack = std::find_if(rList.begin(), rList.end(), [](const std::string& s) {
            return s.rfind("Rect 1000,1000 1500,1200", 0) == 0;
        });
        const auto itText =
            std::find_if(rList.begin(), rList.end(), [](const std::string& s) { return s.rfind("Text ", 0) == 0; });
        const auto itFront = std::find_if(rList.begin(), rList.end(),
                                          [](const std::string& s) { return s.rfind("Rect 2000,1250", 0) == 0; });
        EXPECT_LT(itBack, itText);
        EXPECT_LT(itText, itFront);
    }
    // The chart's picture is laid out at the screen's size of its
    // rectangle (1440 x 240 twips are 96 x 16 screen pixels), made finer.
    PictureCalls().clear();
    SetTableParam(*pDoc, TxPageTableParam());
    RecordingDevice aDev(1440);
    TxPagePrinter(*pDoc, &aDev, String()).Print(0, 0);
    ASSERT_FALSE(PictureCalls().empty());
    EXPECT_EQ(PictureCalls()[0].aSize, Size(96, 16));
    EXPECT_EQ(PictureCalls()[0].nDensity, 3);  // made three times finer for the printer
    TxSetObjectPictureFn(fnBefore);
}

// An object beyond the used cells makes the pages reach it, and on a page
// of its own it is printed there.
TEST(TxPagePrinter, ObjectsOnLaterPagesArePrintedThere) {
    auto pDoc = MakeDocument(1, 1);
    // Column K (10 columns of 1000 twips to its left): the second column strip.
    pDoc->GetDrawLayer()->GetPage(0)->InsertObject(
        std::make_unique<DrawObject>(DRAWOBJ_RECT, DrawRect(10000, 0, 10500, 200)));
    RecordingDevice aDev(1440);
    TxPagePrinter aPrinter(*pDoc, &aDev, String());
    ASSERT_EQ(aPrinter.GetTotalPages(), 2);
    aPrinter.Print(0, 0);
    EXPECT_EQ(CountEntries(aDev, "Rect ", "clip="), 0u);
    aDev.Clear();
    aPrinter.Print(1, 1);
    TxPageCells c;
    ASSERT_TRUE(aPrinter.GetPageCells(1, c));
    EXPECT_EQ(c.nCol1, 9);  // J..K on the second page: K begins 1000 twips in
    EXPECT_EQ(CountEntries(aDev, "Rect 2000,1000 2500,1200", "clip="), 1u);
}

// The page's background lies under the cells and its border around them;
// a header's background and border frame the header's area. At 1440 pixels
// per inch the body starts at (1000, 1000); A1:D5 end at (4999, 2249).
TEST(TxPagePrinter, PageAndHeaderBackgroundAndBorderArePrinted) {
    auto pDoc = MakeDocument(4, 5);
    PlxItemSet& rSet = PageSet(*pDoc);
    rSet.Put(BrushItem(ATTR_BACKGROUND, Color(COL_YELLOW)));
    BoxItem aBox(ATTR_BORDER);
    const BorderLine aLine(Color(COL_RED), 20);
    for (BoxLine e : {BOX_LINE_TOP, BOX_LINE_BOTTOM, BOX_LINE_LEFT, BOX_LINE_RIGHT}) aBox.SetLine(&aLine, e);
    rSet.Put(aBox);
    RecordingDevice aDev(1440);
    {
        TxPagePrinter aPrinter(*pDoc, &aDev, String());
        ASSERT_EQ(aPrinter.Print(0, 0), 1);
    }
    const std::string aYellow = Hex(Color(COL_YELLOW)), aRed = Hex(Color(COL_RED));
    EXPECT_EQ(CountEntries(aDev, "Rect 1000,1000 4999,2249 pen=none brush=" + aYellow, ""), 1u);
    const auto& rList = aDev.GetList();
    const auto itBack = std::find_if(rList.begin(), rList.end(), [&](const std::string& s) {
        return s.find("brush=" + aYellow) != std::string::npos;
    });
    const auto itText =
        std::find_if(rList.begin(), rList.end(), [](const std::string& s) { return s.rfind("Text ", 0) == 0; });
    EXPECT_LT(itBack, itText);
    // The red border after the cells: lines of 20 twips on the area's
    // edges, as a cell's border lies on its grid lines.
    std::vector<std::string> aRedLines;
    for (auto it = itText; it != rList.end(); ++it)
        if (it->find(aRed) != std::string::npos) aRedLines.push_back(*it);
    const std::string aBrush = " pen=none brush=" + aRed;
    EXPECT_EQ(aRedLines,
              std::vector<std::string>({"Rect 990,990 5009,1009" + aBrush, "Rect 990,2240 5009,2259" + aBrush,
                                        "Rect 990,990 1009,2259" + aBrush, "Rect 4990,990 5009,2259" + aBrush}));
    EXPECT_EQ(CountEntries(aDev, "", aRed), 4u);

    // Without a line the box is no border, and a transparent brush no
    // background: neither colour is printed.
    rSet.Put(BoxItem(ATTR_BORDER));
    rSet.Put(BrushItem(ATTR_BACKGROUND));
    aDev.Clear();
    TxPagePrinter(*pDoc, &aDev, String()).Print(0, 0);
    EXPECT_EQ(CountEntries(aDev, "", aYellow), 0u);
    EXPECT_EQ(CountEntries(aDev, "", aRed), 0u);

    // A header with a background of its own: its area is filled.
    SetHeaderFooterOn(*pDoc, true, true);
    std::unique_ptr<PlxItemSet> pHF(
        static_cast<const PlxSetItem&>(rSet.Get(ATTR_PAGE_HEADERSET)).GetItemSet().Clone(true));
    pHF->Put(BrushItem(ATTR_BACKGROUND, Color(COL_LIGHTGREEN)));
    rSet.Put(PlxSetItem(ATTR_PAGE_HEADERSET, pHF.release()));
    aDev.Clear();
    TxPagePrinter(*pDoc, &aDev, String()).Print(0, 0);
    EXPECT_EQ(CountEntries(aDev, "", Hex(Color(COL_LIGHTGREEN))), 1u);
}

// A header whose left pages have content of their own: the second page (a
// left page) shows it, the first the right pages' content; with shared
// content every page shows the right pages'.
TEST(TxPagePrinter, LeftPagesTakeTheirOwnHeader) {
    auto pDoc = MakeDocument(10, 100);
    SetHeaderFooterOn(*pDoc, true, true);
    EditEngine aEngine;
    for (uint16_t nWhich : {ATTR_PAGE_HEADERRIGHT, ATTR_PAGE_HEADERLEFT}) {
        TxPageHFItem aItem(nWhich);
        aEngine.SetText(String(nWhich == ATTR_PAGE_HEADERLEFT ? "LINKS #SEITE#" : "RECHTS #SEITE#"));
        aItem.SetCenterArea(aEngine.CreateTextObject().get());
        PageSet(*pDoc).Put(aItem);
    }
    auto share = [&](bool b) {
        PlxItemSet& rSet = PageSet(*pDoc);
        std::unique_ptr<PlxItemSet> pHF(
            static_cast<const PlxSetItem&>(rSet.Get(ATTR_PAGE_HEADERSET)).GetItemSet().Clone(true));
        pHF->Put(PlxBoolItem(ATTR_PAGE_SHARED, b));
        rSet.Put(PlxSetItem(ATTR_PAGE_HEADERSET, pHF.release()));
    };
    const struct {
        bool bShared;
        int32_t nPage;
        const char* pText;
    } aRows[] = {{false, 0, "RECHTS 1"}, {false, 1, "LINKS 2"}, {false, 2, "RECHTS 3"}, {true, 1, "RECHTS 2"}};
    for (const auto& r : aRows) {
        share(r.bShared);
        RecordingDevice aDev;
        TxPagePrinter aPrinter(*pDoc, &aDev, String());
        ASSERT_EQ(aPrinter.Print(r.nPage, r.nPage), 1);
        EXPECT_TRUE(HasText(aDev, r.pText)) << r.pText;
    }
}

// A header's character attributes print: a bold part in a bold font, and
// the field after it expanded in the plain font around it.
TEST(TxPagePrinter, HeaderTextsPrintWithTheirAttributes) {
    auto pDoc = MakeDocument(2, 2);
    SetHeaderFooterOn(*pDoc, true, true);
    EditEngine aEngine;
    aEngine.SetText(String("Fett normal #SEITE#"));
    PlxItemSet aBold(aEngine.GetEmptyItemSet());
    aBold.Put(WeightItem(EE_CHAR_WEIGHT, WEIGHT_BOLD));
    aEngine.QuickSetAttribs(aBold, 0, 0, 4);
    TxPageHFItem aItem(ATTR_PAGE_HEADERRIGHT);
    aItem.SetLeftArea(aEngine.CreateTextObject().get());
    PageSet(*pDoc).Put(aItem);
    RecordingDevice aDev;
    TxPagePrinter aPrinter(*pDoc, &aDev, String());
    ASSERT_EQ(aPrinter.Print(0, 0), 1);
    EXPECT_EQ(CountEntries(aDev, "Text ", "\"Fett\" font=Arial/"), 1u);
    const auto it = std::find_if(aDev.GetList().begin(), aDev.GetList().end(),
                                 [](const std::string& s) { return s.find("\"Fett\"") != std::string::npos; });
    ASSERT_NE(it, aDev.GetList().end());
    EXPECT_NE(it->find("b color="), std::string::npos) << *it;
    EXPECT_EQ(CountEntries(aDev, "Text ", "b color="), 1u);             // only that part
    EXPECT_EQ(CountEntries(aDev, "Text ", "\" normal 1\" font="), 1u);  // the field expanded beside it
}

TEST(TxPagePrinter, EmbeddedBlockStretchesItsObjectsAndPaintsNothingWhenAllIsHidden) {
    auto pDoc = MakeDocument(4, 5);
    RecordingDevice aDev;
    EXPECT_TRUE(TxPagePrinter::PaintEmbedded(*pDoc, aDev, Rectangle(0, 0, 199, 99), 0, 0, 0, 3, 4));
    // A drawing object over B2:C3 is stretched with the cells: the block's
    // 4000 x 1250 twips fill 200 x 100 pixels.
    pDoc->GetDrawLayer()->GetPage(0)->InsertObject(
        std::make_unique<DrawObject>(DRAWOBJ_RECT, DrawRect(1000, 250, 3000, 750)));
    aDev.Clear();
    EXPECT_TRUE(TxPagePrinter::PaintEmbedded(*pDoc, aDev, Rectangle(0, 0, 199, 99), 0, 0, 0, 3, 4));
    EXPECT_EQ(CountEntries(aDev, "Rect 50,20 150,60", "clip=0,0,199,99"), 1u);
    for (uint16_t c = 0; c <= 3; ++c) pDoc->ShowColumn(c, 0, false);
    aDev.Clear();
    EXPECT_FALSE(TxPagePrinter::PaintEmbedded(*pDoc, aDev, Rectangle(0, 0, 199, 99), 0, 0, 0, 3, 4));
    EXPECT_TRUE(aDev.GetList().empty());
    pDoc->ShowColumn(0, 0, true);
    for (uint16_t r = 0; r <= 4; ++r) pDoc->ShowRow(r, 0, false);
    EXPECT_FALSE(TxPagePrinter::PaintEmbedded(*pDoc, aDev, Rectangle(), 0, 0, 0, 3, 4));
}

// The cell painter on a recording device: the display lists are compared
// exactly. Cells are 64 x 16 pixels at zoom 100 (ViewTestEnvironment.h); the
// default font is Arial 10 point (13 pixels at 96 dots per inch) in black.
// Expected coordinates are computed by hand from those sizes and the text
// widths the device measures.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestEnvironment.h"
#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxGlobal.h"
#include "obgui/RecordingDevice.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/JustifyItem.h"
#include "view/paint/TxOutputPainter.h"

namespace {

using List = std::vector<std::string>;

enum Layer : uint16_t { CLEAR = 1, BACK = 2, GRID = 4, FRAME = 8, TEXT = 16, MARKS = 32, NOTES = 64, EDIT = 128 };

List Paint(TxDocument& rDoc, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint16_t nLayers,
           uint16_t nZoom = 100) {
    RecordingDevice aDev;
    const double f = 0.067 * nZoom / 100;
    TxOutputInfo aInfo;
    TxFillInfo(aInfo, rDoc, c1, r1, c2, r2, 0, f, f);
    TxOutputPainter aPainter(aDev, false, aInfo, rDoc, 0, 0, nZoom);
    if (nLayers & CLEAR) aPainter.DrawClear();
    if (nLayers & BACK) aPainter.DrawBackground();
    if (nLayers & GRID) aPainter.DrawGrid();
    if (nLayers & FRAME) aPainter.DrawFrame();
    if (nLayers & TEXT) aPainter.DrawStrings();
    if (nLayers & NOTES) aPainter.DrawNoteMarks();
    if (nLayers & EDIT) aPainter.DrawEdit();
    if (nLayers & MARKS) aPainter.DrawMarks();
    return aDev.GetList();
}

int32_t TextWidth(const char* p, uint16_t nZoom = 100) {
    RecordingDevice aDev;
    Font aFont(String("Arial"), Size(0, int32_t(13 * nZoom / 100)));
    aDev.SetFont(aFont);
    return aDev.GetTextWidth(String(p));
}

}  // namespace

TEST(TxOutputPainter, JustificationOfTexts) {
    // x: left margin 20 twips (1 pixel) for left; 64 - 1 - width for right;
    // (64 + 1 - 1 - width) / 2 for centre. y: bottom, 16 - text height 16.
    struct Row {
        const char* name;
        uint16_t justify;  // 0 standard
        bool value;
        std::string expected;
    } rows[] = {
        {"standard string", HOR_JUSTIFY_STANDARD, false, "Text 1,0 \"Wort\" font=Arial/13 color=000000"},
        {"standard value", HOR_JUSTIFY_STANDARD, true, "Text 38,0 \"12,5\" font=Arial/13 color=000000"},
        {"left value", HOR_JUSTIFY_LEFT, true, "Text 1,0 \"12,5\" font=Arial/13 color=000000"},
        {"centre", HOR_JUSTIFY_CENTER, false, "Text 18,0 \"Wort\" font=Arial/13 color=000000"},
        {"right", HOR_JUSTIFY_RIGHT, false, "Text 36,0 \"Wort\" font=Arial/13 color=000000"},
        {"block as left", HOR_JUSTIFY_BLOCK, false, "Text 1,0 \"Wort\" font=Arial/13 color=000000"},
    };
    ASSERT_EQ(TextWidth("Wort"), 27);
    ASSERT_EQ(TextWidth("12,5"), 25);
    for (const Row& r : rows) {
        auto pDoc = MakeGridDocument();
        if (r.justify) pDoc->ApplyAttr(0, 0, 0, HorJustifyItem(ATTR_HOR_JUSTIFY, r.justify));
        if (r.value)
            pDoc->SetValue(0, 0, 0, 12.5);
        else
            pDoc->SetString(0, 0, 0, String("Wort"));
        EXPECT_EQ(Paint(*pDoc, 0, 0, 0, 0, TEXT), List{r.expected}) << r.name;
    }
}

TEST(TxOutputPainter, BordersOfEachKind) {
    // A1: a hairline (1 twip: at least 1 pixel) below and a 60-twip line
    // (4 pixels) right, centred on the grid lines y 15 and x 63: left =
    // 63 - (4 - 1) / 2. B2: a double line on top (20 + 20 + 20 twips: 1 pixel
    // each) whose outer part lies above the grid line, its inner part below.
    // The ends follow the join rules: without crossing lines a line starts
    // 1 past the grid line before it; the hairline stops 4 / 2 before the
    // thick line it meets because a line (the double one) continues it; the
    // thick line reaches 3 / 2 below its end over the lines crossing there.
    auto pDoc = MakeGridDocument();
    const BorderLine aThin(Color(COL_BLACK), 1), aThick(Color(COL_BLUE), 60), aDouble(Color(COL_RED), 20, 20, 20);
    BoxItem a(ATTR_BORDER);
    a.SetLine(&aThin, BOX_LINE_BOTTOM);
    a.SetLine(&aThick, BOX_LINE_RIGHT);
    pDoc->ApplyAttr(0, 0, 0, a);
    BoxItem b(ATTR_BORDER);
    b.SetLine(&aDouble, BOX_LINE_TOP);
    pDoc->ApplyAttr(1, 1, 0, b);
    EXPECT_EQ(Paint(*pDoc, 0, 0, 1, 1, FRAME), (List{
                                                   "Rect 0,15 61,15 pen=none brush=000000",
                                                   "Rect 63,14 127,14 pen=none brush=800000",
                                                   "Rect 63,16 127,16 pen=none brush=800000",
                                                   "Rect 62,0 65,16 pen=none brush=000080",
                                               }));
}

TEST(TxOutputPainter, MergedCells) {
    // A1:B2 merged: no grid lines inside, the text at the bottom of the
    // 128 x 32 area and clipped to it; scrolled so that only B2 shows, the
    // text is painted once from the origin's place left of and above it.
    auto pDoc = MakeGridDocument();
    pDoc->ApplyAttr(0, 0, 0, TxMergeItem(2, 2));
    pDoc->ApplyMergeFlags(1, 0, 1, 1, 0, MF_HOR);
    pDoc->ApplyMergeFlags(0, 1, 1, 1, 0, MF_VER);
    pDoc->SetString(0, 0, 0, String("M"));
    EXPECT_EQ(Paint(*pDoc, 0, 0, 2, 2, GRID | TEXT), (List{
                                                         "Line 63,32 63,47 pen=C0C0C0/1",
                                                         "Line 127,0 127,47 pen=C0C0C0/1",
                                                         "Line 191,0 191,47 pen=C0C0C0/1",
                                                         "Line 128,15 191,15 pen=C0C0C0/1",
                                                         "Line 0,31 191,31 pen=C0C0C0/1",
                                                         "Line 0,47 191,47 pen=C0C0C0/1",
                                                         "Text 1,16 \"M\" font=Arial/13 color=000000 clip=0,0,127,31",
                                                     }));
    EXPECT_EQ(Paint(*pDoc, 1, 1, 2, 2, TEXT), List{"Text -63,0 \"M\" font=Arial/13 color=000000 clip=0,0,63,15"});
}

TEST(TxOutputPainter, TextFlowsIntoEmptyNeighbours) {
    // Row 1 runs over B1 and C1 (the grid lines under it covered in the
    // window colour); row 2 stops before the text in C2 and is clipped there.
    // Painted from column B, the text of A1 still runs in from the left.
    auto pDoc = MakeGridDocument();
    pDoc->SetString(0, 0, 0, String("Ein langer Text steht hier"));
    pDoc->SetString(0, 1, 0, String("Ein langer Text steht hier"));
    pDoc->SetString(2, 1, 0, String("x"));
    EXPECT_EQ(Paint(*pDoc, 0, 0, 3, 1, TEXT), (List{
                                                  "Rect 63,0 63,14 pen=none brush=FFFFFF",
                                                  "Rect 127,0 127,14 pen=none brush=FFFFFF",
                                                  "Text 1,0 \"Ein langer Text steht hier\" font=Arial/13 color=000000",
                                                  "Rect 63,16 63,30 pen=none brush=FFFFFF",
                                                  "Text 1,16 \"Ein langer Text steht hier\" font=Arial/13 color=000000 "
                                                  "clip=0,16,127,31",
                                                  "Text 129,16 \"x\" font=Arial/13 color=000000",
                                              }));
    EXPECT_EQ(Paint(*pDoc, 1, 0, 3, 0, TEXT), (List{
                                                  "Rect 63,0 63,14 pen=none brush=FFFFFF",
                                                  "Text -63,0 \"Ein langer Text steht hier\" font=Arial/13 color=000000 "
                                                  "clip=0,0,127,15",
                                              }));
}

TEST(TxOutputPainter, HiddenRowTakesNoSpace) {
    auto pDoc = MakeGridDocument();
    pDoc->ShowRow(1, 0, false);
    pDoc->SetString(0, 1, 0, String("weg"));
    pDoc->SetString(0, 2, 0, String("da"));
    EXPECT_EQ(Paint(*pDoc, 0, 0, 0, 2, GRID | TEXT), (List{
                                                         "Line 63,0 63,31 pen=C0C0C0/1",
                                                         "Line 0,15 63,15 pen=C0C0C0/1",
                                                         "Line 0,31 63,31 pen=C0C0C0/1",
                                                         "Text 1,16 \"da\" font=Arial/13 color=000000",
                                                     }));
}

TEST(TxOutputPainter, Zoom) {
    // Cells 32 x 8 at 50 %, 128 x 32 at 200 %; the font's pixel height
    // follows (7 and 27); the text fits the cell at both.
    struct Row {
        const char* name;
        uint16_t zoom;
        List expected;
    } rows[] = {
        {"50 %",
         50,
         {"Rect 32,0 63,7 pen=none brush=FFFF00", "Line 31,0 31,7 pen=C0C0C0/1", "Line 63,0 63,7 pen=C0C0C0/1",
          "Line 0,7 63,7 pen=C0C0C0/1", "Text 0,1 \"Zoom\" font=Arial/7 color=000000",
          "Text 60,1 \"7\" font=Arial/7 color=000000"}},
        {"200 %",
         200,
         {"Rect 128,0 255,31 pen=none brush=FFFF00", "Line 127,0 127,31 pen=C0C0C0/1", "Line 255,0 255,31 pen=C0C0C0/1",
          "Line 0,31 255,31 pen=C0C0C0/1", "Text 2,0 \"Zoom\" font=Arial/27 color=000000",
          "Text 239,0 \"7\" font=Arial/27 color=000000"}},
    };
    for (const Row& r : rows) {
        auto pDoc = MakeGridDocument();
        pDoc->SetString(0, 0, 0, String("Zoom"));
        pDoc->SetValue(1, 0, 0, 7);
        pDoc->ApplyAttr(1, 0, 0, BrushItem(ATTR_BACKGROUND, Color(COL_YELLOW)));
        EXPECT_EQ(Paint(*pDoc, 0, 0, 1, 0, BACK | GRID | TEXT, r.zoom), r.expected) << r.name;
    }
}

TEST(TxOutputPainter, WideNumberNoteAndMarks) {
    auto pDoc = MakeGridDocument();
    pDoc->SetValue(0, 0, 0, 123456789012.0);
    pDoc->SetNote(1, 0, 0, TxNote(String("n")));
    pDoc->SetMarkArea(0, 0, 0, 1, 0, 0);
    EXPECT_EQ(Paint(*pDoc, 0, 0, 1, 0, TEXT | NOTES | MARKS), (List{
                                                                  "Text 41,0 \"###\" font=Arial/13 color=000000",
                                                                  "Rect 123,0 125,2 pen=none brush=FF0000",
                                                                  "Invert 0,0 127,15",
                                                              }));
}

TEST(TxOutputPainter, FormulaResultsAndFormatColours) {
    auto pDoc = MakeGridDocument();
    pDoc->SetValue(0, 0, 0, 2);
    pDoc->SetString(1, 0, 0, String("=A1*3"));
    pDoc->SetString(2, 0, 0, String("=1/0"));
    pDoc->CalcAll();
    const List l = Paint(*pDoc, 0, 0, 2, 0, TEXT);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[1], "Text " + std::to_string(128 - 1 - TextWidth("6")) + ",0 \"6\" font=Arial/13 color=000000");
    // An error shows the error text of its code, left-aligned like a text.
    uint16_t nErr = 0;
    pDoc->GetErrCode(2, 0, 0, nErr);
    ASSERT_NE(nErr, 0);
    String aErr;
    GetErrorText(nErr, aErr);
    EXPECT_EQ(l[2], "Text 129,0 \"" + std::string(aErr.GetStr()) + "\" font=Arial/13 color=000000");
}

TEST(TxOutputPainter, LineBreaksAndWrappedTextsPaintLineByLine) {
    // A1:B1 one row of 48 pixels (720 twips). Lines are 15 pixels high and
    // stand at the bottom of the cell less its margin of 1 (the standard
    // vertical justification): two lines from y 48 - 1 - 30 = 17, three from
    // 2. A right-justified wrapped text ends each line at 64 - 1.
    struct Row {
        const char* pName;
        std::function<void(TxDocument&)> fnFill;
        List expected;
    };
    const int32_t nEins = TextWidth("eins"), nZwei = TextWidth("zwei");
    const Row aRows[] = {
        {"a rich text of two paragraphs",
         [](TxDocument& r) { r.PutCell(0, 0, 0, new TxEditCell(String("oben\nunten"))); },
         {"Text 1,17 \"oben\" font=Arial/13 color=000000", "Text 1,32 \"unten\" font=Arial/13 color=000000"}},
        {"a text that wraps at the cell's width",
         [](TxDocument& r) {
             r.SetString(0, 0, 0, String("eins zwei drei vier"));
             r.ApplyAttr(0, 0, 0, PlxBoolItem(ATTR_LINEBREAK, true));
         },
         {"Text 1,17 \"eins zwei \" font=Arial/13 color=000000", "Text 1,32 \"drei vier\" font=Arial/13 color=000000"}},
        {"right-justified, three lines",
         [](TxDocument& r) {
             r.SetString(0, 0, 0, String("eins zwei drei"));
             r.ApplyAttr(0, 0, 0, PlxBoolItem(ATTR_LINEBREAK, true));
             r.ApplyAttr(0, 0, 0, HorJustifyItem(ATTR_HOR_JUSTIFY, HOR_JUSTIFY_RIGHT));
             r.SetColWidth(0, 0, 600);  // 40 pixels: one word a line
         },
         {"Text " + std::to_string(39 - nEins) + ",2 \"eins \" font=Arial/13 color=000000",
          "Text " + std::to_string(39 - nZwei) + ",17 \"zwei \" font=Arial/13 color=000000",
          "Text " + std::to_string(39 - TextWidth("drei")) + ",32 \"drei\" font=Arial/13 color=000000"}},
    };
    for (const Row& r : aRows) {
        auto pDoc = MakeGridDocument();
        pDoc->SetRowHeight(0, 0, 720);
        r.fnFill(*pDoc);
        EXPECT_EQ(Paint(*pDoc, 0, 0, 1, 0, TEXT | EDIT), r.expected) << r.pName;
    }
}

TEST(TxOutputPainter, ADateFitsTheStandardWidth) {
    // The column widths a new document has were made for the metrics of
    // Arial, which the screen's font keeps: a date of ten characters fits.
    auto pDoc = std::make_unique<TxDocument>();
    pDoc->MakeTable(0);
    pDoc->SetString(0, 0, 0, String("24.12.2026"));
    const List aList = Paint(*pDoc, 0, 0, 0, 0, TEXT);
    ASSERT_EQ(aList.size(), 1u);
    EXPECT_NE(aList[0].find("\"24.12.2026\""), std::string::npos) << aList[0];
}

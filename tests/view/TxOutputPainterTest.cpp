// The cell painter on a recording device: the display lists are compared
// exactly. Cells are 64 x 16 pixels at zoom 100 (ViewTestEnvironment.h); the
// default font is Arial 10 point (13 pixels at 96 dots per inch) in black.
// Expected coordinates are computed by hand from those sizes and the text
// widths the device measures.
#include "view/paint/TxOutputPainter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "obgui/RecordingDevice.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/JustifyItem.h"
#include "ViewTestEnvironment.h"

namespace {

using List = std::vector<std::string>;

enum Layer : uint16_t { CLEAR = 1, BACK = 2, GRID = 4, FRAME = 8, TEXT = 16, MARKS = 32, NOTES = 64 };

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
        {"standard value", HOR_JUSTIFY_STANDARD, true, "Text 34,0 \"12,5\" font=Arial/13 color=000000"},
        {"left value", HOR_JUSTIFY_LEFT, true, "Text 1,0 \"12,5\" font=Arial/13 color=000000"},
        {"centre", HOR_JUSTIFY_CENTER, false, "Text 16,0 \"Wort\" font=Arial/13 color=000000"},
        {"right", HOR_JUSTIFY_RIGHT, false, "Text 32,0 \"Wort\" font=Arial/13 color=000000"},
        {"block as left", HOR_JUSTIFY_BLOCK, false, "Text 1,0 \"Wort\" font=Arial/13 color=000000"},
    };
    ASSERT_EQ(TextWidth("Wort"), 31);
    ASSERT_EQ(TextWidth("12,5"), 29);
    for (const Row& r : rows) {
        auto pDoc = MakeGridDocument();
        if (r.justify) pDoc->ApplyAttr(0, 0, 0, HorJustifyItem(ATTR_HOR_JUSTIFY, r.justify));
        if (r.value) pDoc->SetValue(0, 0, 0, 12.5);
        else pDoc->SetString(0, 0, 0, String("Wort"));
        EXPECT_EQ(Paint(*pDoc, 0, 0, 0, 0, TEXT), List{r.expected}) << r.name;
    }
}

TEST(TxOutputPainter, DumpMore) {
    auto Show = [](const char* n, const List& l) {
        std::printf("== %s\n", n);
        for (const auto& s : l) std::printf("%s\n", s.c_str());
    };
    {
        auto pDoc = MakeGridDocument();
        const BorderLine aThin(Color(COL_BLACK), 1), aThick(Color(COL_BLUE), 60), aDouble(Color(COL_RED), 20, 20, 20);
        BoxItem a(ATTR_BORDER);
        a.SetLine(&aThin, BOX_LINE_BOTTOM);
        a.SetLine(&aThick, BOX_LINE_RIGHT);
        pDoc->ApplyAttr(0, 0, 0, a);
        BoxItem b(ATTR_BORDER);
        b.SetLine(&aDouble, BOX_LINE_TOP);
        pDoc->ApplyAttr(1, 1, 0, b);
        Show("borders", Paint(*pDoc, 0, 0, 1, 1, FRAME));
    }
    {
        auto pDoc = MakeGridDocument();
        pDoc->ApplyAttr(0, 0, 0, TxMergeItem(2, 2));
        pDoc->ApplyMergeFlags(1, 0, 1, 1, 0, MF_HOR);
        pDoc->ApplyMergeFlags(0, 1, 1, 1, 0, MF_VER);
        pDoc->SetString(0, 0, 0, String("M"));
        Show("merge", Paint(*pDoc, 0, 0, 2, 2, GRID | TEXT));
        Show("merge scrolled", Paint(*pDoc, 1, 1, 2, 2, TEXT));
    }
    {
        auto pDoc = MakeGridDocument();
        pDoc->SetString(0, 0, 0, String("Ein langer Text hier"));
        pDoc->SetString(2, 1, 0, String("x"));
        pDoc->SetString(0, 1, 0, String("Ein langer Text hier"));
        Show("overflow", Paint(*pDoc, 0, 0, 3, 1, TEXT));
        Show("from left", Paint(*pDoc, 1, 0, 3, 0, TEXT));
    }
    {
        auto pDoc = MakeGridDocument();
        pDoc->ShowRow(1, 0, false);
        pDoc->SetString(0, 1, 0, String("weg"));
        pDoc->SetString(0, 2, 0, String("da"));
        Show("hidden row", Paint(*pDoc, 0, 0, 0, 2, GRID | TEXT));
    }
    for (uint16_t z : {50, 200}) {
        auto pDoc = MakeGridDocument();
        pDoc->SetString(0, 0, 0, String("Zoom"));
        pDoc->SetValue(1, 0, 0, 7);
        pDoc->ApplyAttr(1, 0, 0, BrushItem(ATTR_BACKGROUND, Color(COL_YELLOW)));
        Show(z == 50 ? "zoom 50" : "zoom 200", Paint(*pDoc, 0, 0, 1, 0, BACK | GRID | TEXT, z));
    }
    {
        auto pDoc = MakeGridDocument();
        pDoc->SetValue(0, 0, 0, 123456789012.0);
        pDoc->SetNote(1, 0, 0, TxNote(String("n")));
        pDoc->SetMarkArea(0, 0, 0, 1, 0, 0);
        Show("hash note mark", Paint(*pDoc, 0, 0, 1, 0, TEXT | NOTES | MARKS));
    }
}

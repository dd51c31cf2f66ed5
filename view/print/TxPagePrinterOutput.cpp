// The page printer's output: the print job, one page of cells with its
// headers, repeated columns and rows, grid and frame, the header and footer
// texts with their fields, and the notes pages.
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxCellPattern.h"
#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "core/TxGlobal.h"
#include "core/TxTable.h"
#include "data/TxChartRange.h"
#include "obgui/OutputDevice.h"
#include "obitems/BrushItem.h"
#include "obitems/FontItem.h"
#include "textengine/EditEngine.h"
#include "textengine/EditTextObject.h"
#include "view/TxUndo.h"
#include "view/draw/TxDrawView.h"
#include "view/paint/TxOutputInfo.h"
#include "view/paint/TxOutputPainter.h"
#include "view/print/TxPagePrinter.h"

namespace {

// Twips before scaling: the width of the row number column and, below, the height of the column
// letter row. PrintPage multiplies both by its factors to get pixels.
constexpr double fHeaderColWidth = 569.0551181102362;
constexpr int32_t nHeaderRowHeight = 256;
// Twips left free below each note before the next one begins.
constexpr int32_t nNoteGap = 200;

// Column header text: A..Z, then two letters.
String ColumnName(uint16_t nCol) {
    // The column index counts from 0: 25 gives "Z"; 27 gives 27 / 26 + 64 = 65, "A", then 27 % 26
    // + 65 = 66, "B", so "AB".
    std::string s;
    if (nCol >= 26) s += char(nCol / 26 + 64);
    s += char(nCol % 26 + 65);
    return String(s.c_str());
}

// Kinds of drawing objects the page style prints.
enum : uint16_t { KIND_DRAWING = 1, KIND_OBJECT = 2, KIND_CHART = 4, KIND_ALL = 7 };

// A chart is an embedded object that a chart range of the document names.
uint16_t KindOf(const DrawObject& rObj, const TxChartList* pCharts) {
    // Without a chart list an embedded object counts as KIND_OBJECT, so the charts option has no
    // effect on it then.
    if (rObj.GetInventor() != DRAW_INVENTOR || rObj.GetKind() != DRAWOBJ_OLE) return KIND_DRAWING;
    return pCharts && pCharts->FindName(rObj.GetPersistName()) ? KIND_CHART : KIND_OBJECT;
}

// Paints one object if its kind is among nKinds and it reaches into the clip rectangle. Both tests
// need the object's own kind and bounds, so a group is taken apart first.
void PaintKinds(const TxDrawView& rView, OutputDevice& rDev, const TxDrawMapping& rMap, const DrawObject& rObj,
                uint16_t nKinds, const TxChartList* pCharts, const Rectangle& rClip) {
    // A group has no kind of its own here: each member is judged by itself, so a group of a chart
    // and a drawing can be painted in part.
    if (rObj.IsGroup()) {
        for (uint16_t i = 0; i < rObj.GetMemberCount(); ++i)
            PaintKinds(rView, rDev, rMap, *rObj.GetMember(i), nKinds, pCharts, rClip);
        return;
    }
    // The kinds are single bits, so nKinds can ask for several at once: 1 | 4 takes drawings and
    // charts but passes embedded objects by.
    if (!(KindOf(rObj, pCharts) & nKinds)) return;
    // Objects of other pages are passed by (a line's width may reach out).
    const Rectangle b = rObj.GetBoundRect();
    const Point a = rMap.ToPixel(b.TopLeft()), z = rMap.ToPixel(b.BottomRight());
    // The bounds are widened by the line width in pixels, plus 2 for rounding, so that an object
    // just outside the block whose thick line reaches in is still painted.
    const int32_t nReach = rMap.LengthToPixel(rObj.GetAttr().lineWidth) + 2;
    if (z.x + nReach < rClip.Left() || a.x - nReach > rClip.Right() || z.y + nReach < rClip.Top() ||
        a.y - nReach > rClip.Bottom())
        return;
    rView.PaintObject(rDev, rMap, rObj);
}

}  // namespace

namespace {

// The objects of a layer of the table's drawing page of the kinds, clipped
// to the block's pixels.
void PaintLayer(TxDocument& rDoc, const TxDrawView& rView, OutputDevice& rDev, uint8_t nLayer, uint16_t nKinds,
                uint16_t nTab, const TxDrawMapping& rMap, const Rectangle& rClip) {
    // A document without a drawing layer, a table without a page in it and an empty set of kinds
    // all end here, before the clip rectangle of the device is touched.
    const TxDrawLayer* pLayer = rDoc.GetDrawLayer();
    const TxDrawPage* pPage = pLayer ? pLayer->GetPage(nTab) : nullptr;
    if (!pPage || pPage->GetObjectCount() == 0 || !nKinds) return;
    // The cast gives null when the collection is missing or of another type; KindOf allows for
    // that.
    const auto* pCharts = dynamic_cast<const TxChartList*>(rDoc.GetChartCollection());
    rDev.SetClipRect(rClip);
    DrawObjectIterator it(pPage, DRAWITER_PAGE);
    // The layer is tested on the object the iterator delivers; members of a group are painted with
    // it without a layer test of their own.
    while (const DrawObject* p = it.Next())
        if (p->GetLayer() == nLayer) PaintKinds(rView, rDev, rMap, *p, nKinds, pCharts, rClip);
    rDev.ResetClipRect();
}

}  // namespace

void TxPagePrinter::PaintDrawLayer(uint8_t nLayer, uint16_t nKinds, uint16_t nTab, const TxDrawMapping& rMap,
                                   const Rectangle& rClip) {
    // The view is kept for the whole job, since each block of each page may call this up to three
    // times. PaintEmbedded is static and makes its own view instead.
    if (!pDrawView_) pDrawView_ = std::make_unique<TxDrawView>(&rDoc_);
    PaintLayer(rDoc_, *pDrawView_, *pDev_, nLayer, nKinds, nTab, rMap, rClip);
}

// Takes device pixels and turns them back into twips with fXFactor_ and fYFactor_, so these must
// be set for the current page before the call; while they are 0 nothing is painted. Leaves the
// device in pixel mode.
void TxPagePrinter::PaintAreaFrame(const Rectangle& rPixels, const PlxPoolItem* pBorder,
                                   const PlxPoolItem* pBackground) {
    if ((!pBorder && !pBackground) || rPixels.GetWidth() <= 0 || rPixels.GetHeight() <= 0 || fXFactor_ <= 0 ||
        fYFactor_ <= 0)
        return;
    // One cell of a scratch document over the document's pool, as large as
    // the area: the border and background look exactly like a cell's.
    std::unique_ptr<TxDocument> pScratch = TxMakeUndoDocument(rDoc_, 0, 0, true, true);
    if (pBorder) pScratch->ApplyAttr(0, 0, 0, *pBorder);
    if (pBackground) pScratch->ApplyAttr(0, 0, 0, *pBackground);
    auto twips = [](int32_t nPixels, double f) {
        // Rounded up and held to 1..65535, because column widths and row heights are 16 bit. At
        // 0.07 pixels per twip 100 pixels give 1428.57, so 1429 twips.
        return uint16_t(std::clamp<double>(std::ceil(nPixels / f), 1, 65535));
    };
    pScratch->SetColWidth(0, 0, twips(rPixels.GetWidth(), fXFactor_));
    pScratch->SetRowHeight(0, 0, twips(rPixels.GetHeight(), fYFactor_));
    TxOutputInfo aInfo;
    TxFillInfo(aInfo, *pScratch, 0, 0, 0, 0, 0, fXFactor_, fYFactor_);
    // Exactly the area: the cell's entry (after the column before it) and row.
    for (TxRowInfo& rRow : aInfo.aRows) {
        // The way through twips can miss the area by a pixel, so the sizes the painter will use
        // are overwritten with the exact pixels.
        if (rRow.nRow == 0) rRow.nHeight = uint16_t(std::min<int32_t>(rPixels.GetHeight(), 65535));
        if (rRow.aCells.size() > 1) rRow.aCells[1].nWidth = uint16_t(std::min<int32_t>(rPixels.GetWidth(), 65535));
    }
    pDev_->SetMapMode(MapMode(MAP_PIXEL));
    TxOutputPainter aPainter(*pDev_, true, aInfo, *pScratch, rPixels.Left(), rPixels.Top(), 100);
    if (pBackground) aPainter.DrawBackground();
    if (pBorder) aPainter.DrawFrame();
}

// One engine, made on first use, serves the headers, the footers and the notes. It keeps its
// settings between uses, so every user sets the paper size before its text.
EditEngine& TxPagePrinter::Engine() {
    if (!pEngine_) {
        pEngine_ = std::make_unique<EditEngine>();
        pEngine_->SetRefMapMode(MapMode(MAP_TWIP));
        // The default font height is 200 twips, which is 10 points.
        pEngine_->SetDefaultItem(FontHeightItem(EE_CHAR_FONTHEIGHT, 200, 100));
    }
    return *pEngine_;
}

// The height the header or footer needs at this scale, spacing included. It is the tallest of up
// to six areas, left and right content alike, so left and right pages get the same height for the
// same field texts. The height of the style is the least it answers.
int32_t TxPagePrinter::DynamicHeight(const TxPageHFRecord& rRecord, uint16_t nScale, int32_t nPageForFields) {
    if (!rRecord.bOn) return 0;
    const int32_t nWidth =
        (aPaper_.width - rRecord.nLeft - rRecord.nRight - nLeft_ - nRight_) * 100 / std::max<uint16_t>(nScale, 1);
    EditEngine& rEngine = Engine();
    rEngine.SetPaperSize(Size(std::max<int32_t>(nWidth, 1), 10000));
    int32_t nMax = 0;
    for (const TxPageHFItem* pItem : {rRecord.pLeftContent, rRecord.pRightContent}) {
        if (!pItem) continue;
        for (const EditTextObject* pArea : {pItem->GetLeftArea(), pItem->GetCenterArea(), pItem->GetRightArea()}) {
            if (!pArea) continue;
            rEngine.SetText(*pArea);
            // Fields are replaced before measuring, because a long title or table name can add a
            // line.
            ExpandFields(rEngine, nPageForFields);
            nMax = std::max<int32_t>(nMax, int32_t(rEngine.GetTextHeight()));
        }
    }
    return std::max<int32_t>(nMax + rRecord.nSpacing, rRecord.nHeight);
}

void TxPagePrinter::StartPage(bool& rFirst) {
    // The hook runs between pages, so a job of three pages calls it twice.
    if (!rFirst && pNewPage_) pNewPage_(pNewPageData_);
    rFirst = false;
    ++nProduced_;
}

// Walks all pages in order, tables first and then notes, with nIndex as the running page index.
// With tables of 3 and 2 pages, Print(4, 5) skips the first table, passes index 3, prints index 4
// as the second table's last page and takes index 5 as the first notes page.
int32_t TxPagePrinter::Print(int32_t nFrom, int32_t nTo) {
    nProduced_ = 0;
    if (!pStyleSet_ || !pDev_ || nTo < nFrom) return 0;
    bool bFirst = true;
    int32_t nIndex = 0;
    for (const TableLayout& rLayout : aLayouts_) {
        if (nIndex > nTo) break;
        // The whole table lies before the range, so its pages are counted without laying any of
        // them out.
        if (nIndex + rLayout.Pages() <= nFrom) {
            nIndex += rLayout.Pages();
            continue;
        }
        // Headers and footers read the table name from the field texts, so it must be set before
        // the first page of the table is printed.
        rDoc_.GetTableName(rLayout.nTab, aFields_[FIELD_TABLE]);
        for (int32_t k = 0; k < rLayout.Pages() && nIndex <= nTo; ++k, ++nIndex) {
            if (nIndex < nFrom) continue;
            StartPage(bFirst);
            PrintPage(nIndex, rLayout, PageOf(rLayout, k));
        }
    }
    if (nNotesPages_ > 0) {
        // Notes pages belong to no single table, so the table field shows this text on them.
        aFields_[FIELD_TABLE] = String("Notizen");
        size_t nNote = 0;
        nNoteSkip_ = 0;
        while (nIndex <= nTo && nNote < aNotes_.size()) {
            // Notes pages before nFrom are still measured, without drawing: which note a page
            // starts with, and how much of it was already shown, follows from the pages before it.
            const bool bPrint = nIndex >= nFrom;
            if (bPrint) StartPage(bFirst);
            const size_t n = NotesOnPage(nNote, nIndex, bPrint);
            // No note finished and nothing carried over means no progress, and the loop would not
            // end. No note finished but a carry-over is a page filled by part of a tall note, and
            // it counts.
            if (n == 0 && nNoteSkip_ == 0) break;
            nNote += n;
            ++nIndex;
        }
    }
    pDev_->SetMapMode(MapMode(MAP_PIXEL));
    return nProduced_;
}

// Draws the three parts of one header or footer with its top at nY twips. fXFactor_ and fYFactor_
// must already belong to this page. Leaves the device in the twip mode, so callers that go on in
// pixels must switch back.
void TxPagePrinter::PrintHeaderFooter(int32_t nPage, const TxPageHFRecord& rRecord, int32_t nY, const Rectangle& rRect,
                                      uint16_t nScale) {
    // Left pages: usage 1 always, 2 never, otherwise the odd indexes.
    const uint16_t nUsage = nUsage_ & 0x0F;
    const bool bLeftPage = nUsage == 1 ? true : nUsage == 2 ? false : (nPage % 2) == 1;
    const TxPageHFItem* pContent = bLeftPage && !rRecord.bShared ? rRecord.pLeftContent : rRecord.pRightContent;
    if (!pContent) return;
    const int32_t nX1 = rRect.Left() + rRecord.nLeft;
    const int32_t nX2 = rRect.Right() - rRecord.nRight;
    // The spacing lies between this area and the body, so it is not part of the area that gets the
    // border and background.
    int32_t nHeight = rRecord.nHeight - rRecord.nSpacing;
    EditEngine& rEngine = Engine();
    rEngine.SetPaperSize(Size(std::max<int32_t>(nX2 - nX1, 1), std::max<int32_t>(nHeight, 1)));
    const EditTextObject* aParts[3] = {pContent->GetLeftArea(), pContent->GetCenterArea(), pContent->GetRightArea()};
    const uint16_t aAdjust[3] = {EE_ADJUST_LEFT, EE_ADJUST_CENTER, EE_ADJUST_RIGHT};
    // Both values are percentages, hence 10000: scale 80 and zoom 50 give 4000 / 10000, so 40 %.
    const Fraction aScale(int32_t(nScale) * nZoom_, 10000);
    const MapMode aTextMode(MAP_TWIP,
                            Point(int32_t(-aOffset_.x / fXFactor_ + 0.5), int32_t(-aOffset_.y / fYFactor_ + 0.5)),
                            aScale, aScale);
    if (rRecord.pBorder || rRecord.pBackground) {
        // PaintAreaFrame wants pixels, so the area is converted while the twip mode is set. It
        // switches the device to pixels, which is why the mode is set once more below.
        pDev_->SetMapMode(aTextMode);
        const Rectangle aArea =
            pDev_->LogicToPixelRect(Rectangle(nX1, nY, nX2, nY + std::max<int32_t>(nHeight, 1) - 1));
        PaintAreaFrame(aArea, rRecord.pBorder, rRecord.pBackground);
    }
    pDev_->SetMapMode(aTextMode);
    for (int i = 0; i < 3; ++i) {
        if (!aParts[i]) continue;
        // All three parts are laid over the same full width from the same origin; the alignment
        // alone keeps them apart, so long parts can overlap.
        rEngine.SetDefaultItem(EditAdjustItem(EE_PARA_JUST, aAdjust[i]));
        rEngine.SetText(*aParts[i]);
        ExpandFields(rEngine, nPage);
        rEngine.Draw(*pDev_, Point(nX1, nY));
    }
    // The engine is shared, so the alignment of the right part must not stay behind.
    rEngine.SetDefaultItem(EditAdjustItem(EE_PARA_JUST, EE_ADJUST_LEFT));
}

// Works in twips up to the centred origin and in device pixels from there on. The order on the
// page is header and footer, background, column and row headers, up to four blocks of cells, outer
// line and page border; later steps paint over earlier ones.
void TxPagePrinter::PrintPage(int32_t nPage, const TableLayout& rLayout, const TxPageCells& rCells) {
    OutputDevice& rDev = *pDev_;
    const uint16_t nScale = rLayout.nScale;
    // Pixels per twip with 1440 twips to the inch: 96 dpi at scale 50 and zoom 100 gives 1 / 30,
    // so a column of 1280 twips gets 42 pixels.
    fXFactor_ = rDev.GetDPIX() / 1440.0 * nScale / 100.0 * nZoom_ / 100.0;
    fYFactor_ = rDev.GetDPIY() / 1440.0 * nScale / 100.0 * nZoom_ / 100.0;
    const uint16_t nTab = rLayout.nTab;

    Rectangle aRect = rLayout.aPrintRect;
    // With usage 7 the pages with an odd index swap their margins. For margins of 1000 left and
    // 500 right at 50 %, the body of such a page starts at 500 * 100 / 50 = 1000 twips instead of
    // 2000.
    if ((nUsage_ & 0x0F) == 7 && nPage % 2 == 1)
        aRect = Rectangle(int32_t(nRight_) * 100 / nScale, aRect.Top(),
                          (aPaper_.width - 1 - int32_t(nLeft_)) * 100 / nScale, aRect.Bottom());

    // Repeated columns and rows.
    uint16_t nCol1 = rCells.nCol1, nRow1 = rCells.nRow1;
    const bool bRepCols = nRepeatCol1_ != 0xFFFF;
    const bool bRepRows = nRepeatRow1_ != 0xFFFF;
    // A page starting inside the repeated columns begins its body after them, or they would appear
    // twice. With columns 1 to 3 repeated, a page of 2 to 9 gets the body 4 to 9 beside the
    // repeated ones. The minimum keeps the body from starting past its last column.
    if (bRepCols && nCol1 > nRepeatCol1_ && nCol1 <= nRepeatCol2_) nCol1 = uint16_t(std::min<int>(nRepeatCol2_ + 1, rCells.nCol2));
    if (bRepRows && nRow1 > nRepeatRow1_ && nRow1 <= nRepeatRow2_) nRow1 = uint16_t(std::min<int>(nRepeatRow2_ + 1, rCells.nRow2));
    // Repeated columns are added when they lie wholly before the body. A page of 1 to 9 with 1 to
    // 3 repeated already shows them in its body.
    const bool bPrintRepCols = bRepCols && nRepeatCol2_ < nCol1;
    const bool bPrintRepRows = bRepRows && nRepeatRow2_ < nRow1;
    const bool bHeaders = aTableParam_.aOptions[PAGEOPT_HEADERS];

    if (aHeader_.bOn)
        PrintHeaderFooter(nPage, aHeader_, aRect.Top() - (aHeader_.bDynamic ? DynamicHeight(aHeader_, nScale, nPage) : aHeader_.nHeight),
                          aRect, nScale);
    if (aFooter_.bOn) PrintHeaderFooter(nPage, aFooter_, aRect.Bottom() + aFooter_.nSpacing, aRect, nScale);

    auto colsWidth = [&](uint16_t c1, uint16_t c2) {
        int32_t n = 0;
        // The counter is wider than the column type, so that a last index of 65535 could not make
        // the loop run forever.
        for (uint32_t c = c1; c <= c2; ++c) n += rDoc_.GetColWidth(uint16_t(c), nTab);
        return n;
    };
    auto rowsHeight = [&](uint16_t r1, uint16_t r2) {
        int32_t n = 0;
        for (uint32_t r = r1; r <= r2; ++r) n += rDoc_.GetRowHeight(uint16_t(r), nTab);
        return n;
    };
    int32_t nX = aRect.Left();
    int32_t nY = aRect.Top();
    if (bCenterH_) {
        // Everything that takes up width counts, repeated columns and row numbers included, so the
        // block is centred as a whole: 5000 twips in a body of 9000 move it by 2000.
        int32_t nSum = colsWidth(nCol1, rCells.nCol2) + (bPrintRepCols ? colsWidth(nRepeatCol1_, nRepeatCol2_) : 0) +
                       (bHeaders ? 569 : 0);
        nX += (aRect.GetWidth() - nSum) / 2;
    }
    if (bCenterV_) {
        int32_t nSum = rowsHeight(nRow1, rCells.nRow2) + (bPrintRepRows ? rowsHeight(nRepeatRow1_, nRepeatRow2_) : 0) +
                       (bHeaders ? nHeaderRowHeight : 0);
        nY += (aRect.GetHeight() - nSum) / 2;
    }
    const int32_t nAreaX = int32_t(nX * fXFactor_) - aOffset_.x;
    const int32_t nAreaY = int32_t(nY * fYFactor_) - aOffset_.y;
    int32_t nCellX = nAreaX, nCellY = nAreaY;
    if (bHeaders) {
        nCellX += int32_t(fXFactor_ * fHeaderColWidth);
        nCellY += int32_t(fYFactor_ * nHeaderRowHeight);
    }
    auto pixCols = [&](uint16_t c1, uint16_t c2) {
        int32_t n = 0;
        // Each column is cut down to whole pixels before adding, just as the column headers do it,
        // so edges and headers agree. Three columns of 1280 twips at 1 / 30 make 126 pixels, not
        // the 128 of their sum.
        for (uint32_t c = c1; c <= c2; ++c) n += int32_t(rDoc_.GetColWidth(uint16_t(c), nTab) * fXFactor_);
        return n;
    };
    auto pixRows = [&](uint16_t r1, uint16_t r2) {
        int32_t n = 0;
        for (uint32_t r = r1; r <= r2; ++r) n += int32_t(rDoc_.GetRowHeight(uint16_t(r), nTab) * fYFactor_);
        return n;
    };
    const int32_t nRepW = bPrintRepCols ? pixCols(nRepeatCol1_, nRepeatCol2_) : 0;
    const int32_t nRepH = bPrintRepRows ? pixRows(nRepeatRow1_, nRepeatRow2_) : 0;
    const int32_t nBodyX = nCellX + nRepW;
    const int32_t nBodyY = nCellY + nRepH;
    const int32_t nBodyRight = nBodyX + pixCols(nCol1, rCells.nCol2);
    const int32_t nBodyBottom = nBodyY + pixRows(nRow1, rCells.nRow2);

    // Header and footer leave the twip mode behind, and all that follows is in device pixels.
    rDev.SetMapMode(MapMode(MAP_PIXEL));

    // The page background under the cells (and the headers).
    if (pPageBackground_) {
        rDev.SetPen(Pen(PEN_NULL));
        rDev.SetFillInBrush(Brush(static_cast<const BrushItem*>(pPageBackground_)->GetColor()));
        rDev.DrawRect(Rectangle(nAreaX, nAreaY, nBodyRight - 1, nBodyBottom - 1));
    }

    if (bHeaders) {
        rDev.SetPen(Pen(Color(COL_BLACK)));
        rDev.SetFillInBrush(Brush(BRUSH_NULL));
        Font aFont(String("Arial"), Size(0, std::max<int32_t>(1, int32_t(200 * fYFactor_))));
        rDev.SetFont(aFont);
        const int32_t nHeadH = int32_t(fYFactor_ * nHeaderRowHeight);
        const int32_t nHeadW = int32_t(fXFactor_ * fHeaderColWidth);
        auto cell = [&](const Rectangle& r, const String& rText) {
            rDev.DrawRect(r);
            const Size aText = rDev.GetTextSize(rText);
            rDev.DrawText(Point(r.Left() + (r.GetWidth() - aText.width) / 2, r.Top() + (r.GetHeight() - aText.height) / 2),
                          rText);
        };
        auto colHeads = [&](uint16_t c1, uint16_t c2, int32_t x) {
            for (uint32_t c = c1; c <= c2; ++c) {
                const int32_t w = int32_t(rDoc_.GetColWidth(uint16_t(c), nTab) * fXFactor_);
                if (w == 0) continue;
                // Each cell starts one pixel early, on the last pixel of its neighbour, so the two
                // share one line instead of drawing a double one. The row headers do the same.
                cell(Rectangle(x - 1, nAreaY - 1, x + w - 1, nAreaY + nHeadH - 1), ColumnName(uint16_t(c)));
                x += w;
            }
        };
        auto rowHeads = [&](uint16_t r1, uint16_t r2, int32_t y) {
            for (uint32_t r = r1; r <= r2; ++r) {
                const int32_t h = int32_t(rDoc_.GetRowHeight(uint16_t(r), nTab) * fYFactor_);
                if (h == 0) continue;
                cell(Rectangle(nAreaX - 1, y - 1, nAreaX + nHeadW - 1, y + h - 1),
                     String(std::to_string(r + 1).c_str()));
                y += h;
            }
        };
        if (bPrintRepCols) colHeads(nRepeatCol1_, nRepeatCol2_, nCellX);
        colHeads(nCol1, rCells.nCol2, nBodyX);
        if (bPrintRepRows) rowHeads(nRepeatRow1_, nRepeatRow2_, nCellY);
        rowHeads(nRow1, rCells.nRow2, nBodyY);
    }

    // Drawings always, embedded objects and charts as the options say.
    const uint16_t nKinds = KIND_DRAWING | (aTableParam_.aOptions[PAGEOPT_OBJECTS] ? KIND_OBJECT : 0) |
                            (aTableParam_.aOptions[PAGEOPT_CHARTS] ? KIND_CHART : 0);
    // Paints one block of cells at a pixel position, with the drawing objects behind and in front
    // of it. Repeated and body cells go through it alike, each with its own mapping and clip, so
    // an object crossing two blocks shows its proper part in each.
    auto block = [&](uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, int32_t x, int32_t y) {
        TxOutputInfo aInfo;
        TxFillInfo(aInfo, rDoc_, c1, r1, c2, r2, nTab, fXFactor_, fYFactor_);
        // Cells hidden for printing keep their background and borders.
        for (TxRowInfo& rRow : aInfo.aRows)
            for (size_t i = 1; i + 1 < rRow.aCells.size(); ++i) {
                TxCellInfo& rCell = rRow.aCells[i];
                if (!rCell.pPattern || !rCell.pCell) continue;
                const PlxPoolItem& rProt = rCell.pPattern->GetItemSet().Get(ATTR_PROTECTION);
                if (rProt.IsA(TxProtectionItem::StaticType()) &&
                    static_cast<const TxProtectionItem&>(rProt).GetHidePrint()) {
                    // Just the paint data loses the cell; the document keeps its content.
                    rCell.pCell = nullptr;
                    rCell.bEmpty = true;
                }
            }
        TxOutputPainter aPainter(rDev, true, aInfo, rDoc_, x, y, uint16_t(std::max(1, nScale * nZoom_ / 100)));
        // The drawing objects behind and in front of the cells, each block
        // clipped to its cells; pictures as the screen would make them.
        const TxDrawLayer* pLayer = rDoc_.GetDrawLayer();
        const TxDrawPage* pPage = pLayer ? pLayer->GetPage(nTab) : nullptr;
        std::optional<TxDrawMapping> aMap;
        if (pPage && pPage->GetObjectCount())
            aMap.emplace(rDoc_, nTab, c1, r1, fXFactor_, fYFactor_, Point(x, y),
                         std::min(1.0, 96.0 / std::max(1, rDev.GetDPIX())));
        const Rectangle aClip(x, y, x + aPainter.GetTotalWidth() - 1, y + aPainter.GetTotalHeight() - 1);
        if (aMap) PaintDrawLayer(TXLAYER_BACK, nKinds, nTab, *aMap, aClip);
        aPainter.DrawBackground();
        if (aTableParam_.aOptions[PAGEOPT_GRID]) aPainter.DrawGrid();
        aPainter.DrawFrame();
        aPainter.DrawStrings();
        if (aMap) {
            PaintDrawLayer(TXLAYER_FRONT, nKinds, nTab, *aMap, aClip);
            // The internal layer is painted with all kinds, whatever the object and chart options
            // say.
            PaintDrawLayer(TXLAYER_INTERN, KIND_ALL, nTab, *aMap, aClip);
        }
    };
    // The corner where repeated columns and rows meet needs both. Beside it come the columns at
    // the body's height and the rows at the body's left edge, then the body itself.
    if (bPrintRepCols && bPrintRepRows) block(nRepeatCol1_, nRepeatRow1_, nRepeatCol2_, nRepeatRow2_, nCellX, nCellY);
    if (bPrintRepCols) block(nRepeatCol1_, nRow1, nRepeatCol2_, rCells.nRow2, nCellX, nBodyY);
    if (bPrintRepRows) block(nCol1, nRepeatRow1_, rCells.nCol2, nRepeatRow2_, nBodyX, nCellY);
    block(nCol1, nRow1, rCells.nCol2, rCells.nRow2, nBodyX, nBodyY);

    if (aTableParam_.aOptions[PAGEOPT_GRID] || bHeaders) {
        rDev.SetPen(Pen(Color(COL_BLACK)));
        rDev.SetFillInBrush(Brush(BRUSH_NULL));
        rDev.DrawRect(Rectangle(nAreaX - 1, nAreaY - 1, nBodyRight - 1, nBodyBottom - 1));
    }
    // The page border around all of it.
    if (pPageBorder_) PaintAreaFrame(Rectangle(nAreaX, nAreaY, nBodyRight - 1, nBodyBottom - 1), pPageBorder_, nullptr);
}

// Answers how many notes end on this page, starting with nFirst. nNoteSkip_ carries the part of a
// tall note already shown from call to call, so pages must be taken in order, with nNoteSkip_ at 0
// before the first. Measuring changes it just as printing does.
size_t TxPagePrinter::NotesOnPage(size_t nFirst, int32_t nPage, bool bPrint) {
    if (!aTableParam_.aOptions[PAGEOPT_NOTES] || nFirst >= aNotes_.size() || aLayouts_.empty()) return 0;
    const uint16_t nScale = nNoteScale_;
    // Notes pages have no table of their own and take the body rectangle of the last one laid out.
    Rectangle aRect = aLayouts_.back().aPrintRect;
    if ((nUsage_ & 0x0F) == 7 && nPage % 2 == 1)
        aRect = Rectangle(int32_t(nRight_) * 100 / nScale, aRect.Top(),
                          (aPaper_.width - 1 - int32_t(nLeft_)) * 100 / nScale, aRect.Bottom());
    OutputDevice* pDev = bPrint ? pDev_ : nullptr;
    if (pDev) {
        fXFactor_ = pDev->GetDPIX() / 1440.0 * nScale / 100.0 * nZoom_ / 100.0;
        fYFactor_ = pDev->GetDPIY() / 1440.0 * nScale / 100.0 * nZoom_ / 100.0;
        if (aHeader_.bOn) PrintHeaderFooter(nPage, aHeader_, aRect.Top() - aHeader_.nHeight, aRect, nScale);
        if (aFooter_.bOn) PrintHeaderFooter(nPage, aFooter_, aRect.Bottom() + aFooter_.nSpacing, aRect, nScale);
        const Fraction aScale(int32_t(nScale) * nZoom_, 10000);
        pDev->SetMapMode(MapMode(MAP_TWIP,
                                 Point(int32_t(-aOffset_.x / fXFactor_ + 0.5), int32_t(-aOffset_.y / fYFactor_ + 0.5)),
                                 aScale, aScale));
    }
    // The label column is as wide as "9999: " in the bold cell font.
    VirtualDevice aMeasure;
    aMeasure.SetMapMode(MapMode(MAP_TWIP));
    Font aLabelFont(String("Arial"), Size(0, 200));
    aLabelFont.SetWeight(WEIGHT_BOLD);
    aMeasure.SetFont(aLabelFont);
    const int32_t nLabelW = aMeasure.GetTextWidth(String("9999: "));
    EditEngine& rEngine = Engine();
    rEngine.SetDefaultItem(EditAdjustItem(EE_PARA_JUST, EE_ADJUST_LEFT));
    rEngine.SetPaperSize(Size(std::max<int32_t>(aRect.GetWidth() - nLabelW, 1), 0));
    const int32_t nBodyH = aRect.GetHeight();
    int32_t nY = aRect.Top();
    size_t nCount = 0;
    for (size_t i = nFirst; i < aNotes_.size(); ++i) {
        const TxAddress& rAddr = aNotes_[i];
        TxNote aNote;
        rDoc_.GetNote(rAddr.GetCol(), rAddr.GetRow(), rAddr.GetTab(), aNote);
        rEngine.SetText(aNote.GetText());
        // For a note continued from the page before, just the rest counts.
        const int32_t nHeight = int32_t(rEngine.GetTextHeight()) - (i == nFirst ? nNoteSkip_ : 0);
        if (nY + nHeight < aRect.Bottom()) {
            if (pDev) {
                if (i != nFirst || nNoteSkip_ == 0) {
                    pDev->SetFont(aLabelFont);
                    pDev->DrawText(Point(aRect.Left(), nY), String((std::to_string(i + 1) + ":").c_str()));
                }
                pDev->SetClipRect(Rectangle(aRect.Left(), aRect.Top(), aRect.Right(), aRect.Bottom()));
                // A continued note is drawn higher by the part already shown; the clip rectangle
                // cuts that part off above the body.
                rEngine.Draw(*pDev, Point(aRect.Left() + nLabelW, nY - (i == nFirst ? nNoteSkip_ : 0)));
                pDev->ResetClipRect();
            }
            if (i == nFirst) nNoteSkip_ = 0;
            nY += nHeight + nNoteGap;
            ++nCount;
            continue;
        }
        // A note taller than a whole page goes on over the next pages: this
        // page shows the lines that fit, the rest follows on the next one.
        if (nCount == 0 && nY == aRect.Top()) {
            int32_t nFit = 0;
            int32_t nSeen = 0;
            const int32_t nSkip = nNoteSkip_;
            for (uint16_t p = 0; p < rEngine.GetParagraphCount(); ++p)
                for (uint16_t l = 0; l < rEngine.GetLineCount(p); ++l) {
                    const int32_t h = int32_t(rEngine.GetLineHeight(p, l));
                    // Ends at the last whole line that fits. With a body of 1000 twips and lines
                    // of 300, the sums 300, 600 and 900 pass and 1200 does not, so nFit is 900 and
                    // the next page starts with the fourth line.
                    if (nSeen >= nSkip && nSeen + h - nSkip <= nBodyH - 1) nFit = nSeen + h - nSkip;
                    nSeen += h;
                }
            if (nFit <= 0) nFit = nBodyH - 1;  // a single line taller than the page
            if (pDev) {
                if (nSkip == 0) {
                    pDev->SetFont(aLabelFont);
                    pDev->DrawText(Point(aRect.Left(), nY), String((std::to_string(i + 1) + ":").c_str()));
                }
                pDev->SetClipRect(Rectangle(aRect.Left(), aRect.Top(), aRect.Right(), aRect.Top() + nFit - 1));
                rEngine.Draw(*pDev, Point(aRect.Left() + nLabelW, nY - nSkip));
                pDev->ResetClipRect();
            }
            // The note is not counted as finished: the caller gets 0 with a skip above 0 and calls
            // again with the same note.
            nNoteSkip_ = nSkip + nFit;
        }
        break;
    }
    if (pDev) pDev->SetMapMode(MapMode(MAP_PIXEL));
    return nCount;
}

bool TxPagePrinter::PaintEmbedded(TxDocument& rDoc, OutputDevice& rDev, const Rectangle& rTarget, uint16_t nTab,
                                  uint16_t nCol1, uint16_t nRow1, uint16_t nCol2, uint16_t nRow2) {
    const MapMode aOld = rDev.GetMapMode();
    rDev.SetMapMode(MapMode(MAP_PIXEL));
    Rectangle aRect = rTarget;
    // An empty target is replaced by the whole output area, so the sizes divided below belong to a
    // real rectangle.
    if (aRect.Right() < aRect.Left() || aRect.Bottom() < aRect.Top()) {
        const Size aOut = rDev.GetOutputSizePixel();
        aRect = Rectangle(0, 0, aOut.width - 1, aOut.height - 1);
    }
    nCol2 = std::min<uint16_t>(nCol2, TX_MAXCOL);
    nRow2 = std::min<uint16_t>(nRow2, TX_MAXROW);
    int64_t nWidth = 0, nHeight = 0;
    for (uint32_t c = nCol1; c <= nCol2; ++c) nWidth += rDoc.GetColWidth(uint16_t(c), nTab);
    for (uint32_t r = nRow1; r <= nRow2; ++r) nHeight += rDoc.GetRowHeight(uint16_t(r), nTab);
    // All columns or all rows hidden: nothing to stretch, nothing painted.
    if (nWidth == 0 || nHeight == 0 || nCol1 > nCol2 || nRow1 > nRow2) {
        rDev.SetMapMode(aOld);
        return false;
    }
    // Width and height are stretched apart, so proportions may change: 2560 by 1024 twips in 256
    // by 128 pixels give 0.1 and 0.125 pixels per twip.
    const double fX = double(aRect.GetWidth()) / double(nWidth);
    const double fY = double(aRect.GetHeight()) / double(nHeight);
    TxOutputInfo aInfo;
    TxFillInfo(aInfo, rDoc, nCol1, nRow1, nCol2, nRow2, nTab, fX, fY);
    TxOutputPainter aPainter(rDev, true, aInfo, rDoc, aRect.Left(), aRect.Top(), 100);
    // The drawing objects of every kind behind and in front of the cells.
    std::optional<TxDrawView> aView;
    std::optional<TxDrawMapping> aMap;
    // The painter's own total is used rather than the target, as whole pixel columns and rows may
    // add up to less than the rectangle.
    const Rectangle aClip(aRect.Left(), aRect.Top(), aRect.Left() + aPainter.GetTotalWidth() - 1,
                          aRect.Top() + aPainter.GetTotalHeight() - 1);
    if (const TxDrawLayer* pLayer = rDoc.GetDrawLayer();
        pLayer && pLayer->GetPage(nTab) && pLayer->GetPage(nTab)->GetObjectCount()) {
        aView.emplace(&rDoc);
        aMap.emplace(rDoc, nTab, nCol1, nRow1, fX, fY, aRect.TopLeft(), 1.0);
        PaintLayer(rDoc, *aView, rDev, TXLAYER_BACK, KIND_ALL, nTab, *aMap, aClip);
    }
    aPainter.DrawBackground();
    aPainter.DrawGrid();
    rDev.SetPen(Pen(Color(COL_LIGHTGRAY)));
    rDev.DrawLine(Point(aRect.Left(), aRect.Top()), Point(aRect.Left(), aRect.Top() + aPainter.GetTotalHeight() - 1));
    rDev.DrawLine(Point(aRect.Left(), aRect.Top()), Point(aRect.Left() + aPainter.GetTotalWidth() - 1, aRect.Top()));
    aPainter.DrawFrame();
    aPainter.DrawStrings();
    if (aMap) {
        PaintLayer(rDoc, *aView, rDev, TXLAYER_FRONT, KIND_ALL, nTab, *aMap, aClip);
        PaintLayer(rDoc, *aView, rDev, TXLAYER_INTERN, KIND_ALL, nTab, *aMap, aClip);
    }
    // The caller's map mode is put back on both ways out.
    rDev.SetMapMode(aOld);
    return true;
}

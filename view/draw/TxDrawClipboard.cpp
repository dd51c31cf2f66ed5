/*
 * Copies drawing objects out as serialized bytes, PNG and SVG, and turns pasted bytes back into
 * objects on the shown page. Both pictures take the same path: the union of the objects'
 * rectangles gives the area, the area gives scale and pixel size, and a temporary draw view paints
 * into an output device. The data object's constructor does this work once, and GetData then only
 * hands out the stored bytes. On the way in, both insert methods first ask DrawViewOf for the
 * target view and position, and return false when there is no draw view or page.
 */
#include "view/draw/TxDrawClipboard.h"

#include <algorithm>
#include <cmath>

#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "drawmodel/DrawModel.h"
#include "obgui/Graphic.h"
#include "obgui/OutputDevice.h"
#include "obgui/SvgDevice.h"
#include "rtools/ObStream.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"
#include "view/draw/TxDrawView.h"

namespace {

// Drawing units (1/100 mm) at 96 dots per inch.
constexpr double kPixelsPerUnit = 96.0 / 2540.0;

Rectangle OuterRect(const std::vector<const DrawObject*>& rObjects) {
    Rectangle r;
    // The first object replaces the empty start rectangle instead of being joined with it. An
    // empty list leaves the result empty, which both picture functions take as nothing to draw.
    for (const DrawObject* p : rObjects) r = r.IsEmpty() ? p->GetOuterRect() : r.GetUnion(p->GetOuterRect());
    return r;
}

// The scale and pixel size of the objects' picture.
double PictureScale(const Rectangle& rAll, Size& rPixels, int32_t nMax) {
    double f = kPixelsPerUnit;
    // Right and bottom belong to the area, hence the + 1, and the subtraction runs in double so
    // that far apart coordinates cannot overflow. With a limit of 4096, an area of 254000 by 25400
    // units would be 9600 by 960 pixels, so the scale shrinks by 4096/9600 and the picture becomes
    // 4096 by 410.
    const double w = (double(rAll.Right()) - rAll.Left() + 1) * f, h = (double(rAll.Bottom()) - rAll.Top() + 1) * f;
    const double m = std::max(w, h);
    if (m > nMax) f *= nMax / m;
    rPixels = Size(std::max(1, int32_t(std::ceil((double(rAll.Right()) - rAll.Left() + 1) * f))),
                   std::max(1, int32_t(std::ceil((double(rAll.Bottom()) - rAll.Top() + 1) * f))));
    // Rounding up after the scaling can land one pixel above the limit, so the sides are clamped
    // once more.
    rPixels.width = std::min(rPixels.width, nMax);
    rPixels.height = std::min(rPixels.height, nMax);
    return f;
}

void PaintObjects(OutputDevice& rDev, const std::vector<const DrawObject*>& rObjects, const TxDocument* pDoc,
                  const Rectangle& rAll, double fScale) {
    // The output view only paints: it changes nothing of the document.
    TxDrawView aView(const_cast<TxDocument*>(pDoc));
    const TxDrawMapping aMap(rAll.TopLeft(), fScale);
    for (const DrawObject* p : rObjects) aView.PaintObject(rDev, aMap, *p);
}

}  // namespace

bool TxDrawObjectsBitmap(const std::vector<const DrawObject*>& rObjects, const TxDocument* pDoc,
                         std::vector<uint8_t>& rPng) {
    const Rectangle aAll = OuterRect(rObjects);
    if (aAll.IsEmpty()) return false;
    Size aPixels;
    const double f = PictureScale(aAll, aPixels, TX_DRAWCLIP_MAX_PIXELS);
    VirtualDevice aDev;
    if (!aDev.SetOutputSizePixel(aPixels)) return false;
    PaintObjects(aDev, rObjects, pDoc, aAll, f);
    return aDev.GetPNG(rPng);
}

std::string TxDrawObjectsSvg(const std::vector<const DrawObject*>& rObjects, const TxDocument* pDoc) {
    const Rectangle aAll = OuterRect(rObjects);
    if (aAll.IsEmpty()) return std::string();
    Size aPixels;
    // This limit never takes effect: even the full 32-bit coordinate range stays far below it at
    // 96 dots per inch, so the vector picture is not scaled down.
    const double f = PictureScale(aAll, aPixels, 0x7FFFFFFF);
    SvgDevice aDev;
    PaintObjects(aDev, rObjects, pDoc, aAll, f);
    return aDev.GetSvg(aPixels);
}

TxDrawClipboardData::TxDrawClipboardData(const std::vector<const DrawObject*>& rObjects, const TxDocument* pDoc) {
    MemoryStream aStream;
    // When the objects cannot be written, the type list stays empty and no picture is made, so the
    // data object offers nothing.
    if (!DrawWriteObjects(aStream, rObjects)) return;
    aObjects_.assign(aStream.GetData(), aStream.GetData() + aStream.GetEndOfData());
    aTypes_.push_back({OB_FORMAT_DRAWING, OB_MEDIUM_ANY});
    aSvg_ = TxDrawObjectsSvg(rObjects, pDoc);
    // A picture is listed only when it was made, so that the type list promises nothing GetData
    // would refuse.
    if (!aSvg_.empty()) aTypes_.push_back({OB_FORMAT_GDIMETAFILE, OB_MEDIUM_ANY});
    if (TxDrawObjectsBitmap(rObjects, pDoc, aBitmap_)) aTypes_.push_back({OB_FORMAT_BITMAP, OB_MEDIUM_ANY});
}

bool TxDrawClipboardData::GetData(ObDataMedium& rMedium) {
    switch (rMedium.nFormat) {
    case OB_FORMAT_DRAWING:
        rMedium.aBytes = aObjects_;
        return !aObjects_.empty();
    case OB_FORMAT_GDIMETAFILE:
        rMedium.aBytes.assign(aSvg_.begin(), aSvg_.end());
        return !aSvg_.empty();
    case OB_FORMAT_BITMAP:
        rMedium.aBytes = aBitmap_;
        return !aBitmap_.empty();
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Paste and drop

namespace {

// The draw view of the function's window and the place in drawing units:
// the point (pane pixels) or the cell's top left corner.
TxDrawView* DrawViewOf(TxViewFunc& rView, uint16_t nCol, uint16_t nRow, const Point* pPixel, Point& rPos) {
    TxViewState& rState = rView.GetViewState();
    TxTabView* pTabView = rState.GetTabView();
    TxDrawView* pDraw = pTabView ? pTabView->GetDrawView() : nullptr;
    if (!pDraw || !pDraw->GetPage()) return nullptr;
    if (pPixel) {
        rPos = TxDrawMapping(rState, rState.GetActivePane()).ToDraw(*pPixel);
    } else {
        const TxDocument& rDoc = rView.GetDocument();
        const uint16_t nTab = rView.GetTable();
        // For column 2 the widths of columns 0 and 1 are added. The sums stay in 64-bit twips and
        // are converted once at the end, so rounding does not pile up from cell to cell.
        int64_t x = 0, y = 0;
        for (uint16_t c = 0; c < nCol; ++c) x += rDoc.GetColWidth(c, nTab);
        for (uint16_t r = 0; r < nRow; ++r) y += rDoc.GetRowHeight(r, nTab);
        rPos = Point(int32_t(x * TXDRAW_TWIPS_TO_UNITS), int32_t(y * TXDRAW_TWIPS_TO_UNITS));
    }
    // A point left of or above the sheet's origin is moved onto its edge.
    rPos = Point(std::max(0, rPos.x), std::max(0, rPos.y));
    return pDraw;
}

}  // namespace

bool TxDrawClipboardHook::InsertGraphic(TxViewFunc& rView, uint32_t, const std::vector<uint8_t>& rBytes, uint16_t nCol,
                                        uint16_t nRow, const Point* pPixel) {
    Point aPos;
    TxDrawView* pDraw = DrawViewOf(rView, nCol, nRow, pPixel, aPos);
    if (!pDraw) return false;
    Graphic aGraphic;
    if (!aGraphic.ImportBytes(rBytes)) return false;
    const Size aSize = aGraphic.GetPrefSize();
    // The rectangle includes its right and bottom edges: a picture 100 units wide at x = 0 covers
    // 0 to 99.
    auto pObj = std::make_unique<DrawObject>(
        DRAWOBJ_GRAPHIC, Rectangle(aPos.x, aPos.y, aPos.x + aSize.width - 1, aPos.y + aSize.height - 1), TXLAYER_FRONT);
    pObj->SetData(aGraphic.GetBytes());
    return pDraw->InsertObject(std::move(pObj)) != nullptr;
}

bool TxDrawClipboardHook::InsertObjects(TxViewFunc& rView, const std::vector<uint8_t>& rBytes, uint16_t nCol,
                                        uint16_t nRow, const Point* pPixel) {
    Point aPos;
    TxDrawView* pDraw = DrawViewOf(rView, nCol, nRow, pPixel, aPos);
    if (!pDraw) return false;
    std::vector<std::unique_ptr<DrawObject>> aObjects;
    // The stream takes a 32-bit length, so a larger size is capped instead of wrapping round.
    MemoryStream aStream(rBytes.data(), uint32_t(std::min<size_t>(rBytes.size(), UINT32_MAX)));
    if (!DrawReadObjects(aStream, aObjects)) {
        rView.ShowMessage(TXMSG_CLIP_DAMAGED);
        return true;  // told the user already
    }
    return pDraw->PasteObjects(std::move(aObjects), aPos);
}

TxClipboardDrawHook& TxGetDrawClipboardHook() {
    static TxDrawClipboardHook aHook;
    return aHook;
}

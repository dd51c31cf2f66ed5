/*
 * Page, zoom and refresh calls store their state, invalidate the window and tell the change
 * handler; the layout waits for PaintPage. That builds a page printer from the stored state and
 * learns the page count along the way. A page step or a refresh clears bPageKnown_, and the next
 * paint sets it and reports again.
 */
#include "view/print/TxPreviewWindow.h"

#include <algorithm>

#include "core/TxDocument.h"
#include "obgui/Brush.h"
#include "obgui/Pen.h"
#include "rtools/LocaleSettings.h"
#include "view/print/TxPagePrinter.h"

TxPreviewWindow::TxPreviewWindow(Window* pParent, TxDocument& rDoc, const String& rTitle)
    : Window(pParent), rDoc_(rDoc), aTitle_(rTitle) {}

TxPreviewWindow::~TxPreviewWindow() = default;

void TxPreviewWindow::Changed() {
    // The handler is optional, and calling an empty std::function would throw.
    if (fnChange_) fnChange_();
}

bool TxPreviewWindow::PreviousPage() {
    if (nPage_ <= 0) return false;
    --nPage_;
    bPageKnown_ = false;
    Invalidate();
    Changed();
    return true;
}

bool TxPreviewWindow::NextPage() {
    // After a step the page is unknown until painted, so a second call before that returns false;
    // PreviousPage has no such wait.
    if (!bPageKnown_ || nPage_ + 1 >= nPageCount_) return false;
    ++nPage_;
    bPageKnown_ = false;
    Invalidate();
    Changed();
    return true;
}

void TxPreviewWindow::SetZoom(uint16_t nZoom) {
    nZoom = std::clamp<uint16_t>(nZoom, 10, 400);
    if (nZoom == nZoom_) return;
    nZoom_ = nZoom;
    aOffset_ = Point();
    Invalidate();
    Changed();
}

void TxPreviewWindow::SetScrollOffset(const Point& rOffset) {
    if (rOffset.x == aOffset_.x && rOffset.y == aOffset_.y) return;
    aOffset_ = rOffset;
    Invalidate();
}

Size TxPreviewWindow::GetPaperSizePixel() const {
    const TxPagePrinter aPrinter(rDoc_, nullptr, aTitle_);
    const Size aPaper = aPrinter.GetPaperSize();
    // The paper is measured in 1440ths of an inch: a width of 12240 at 96 DPI gives 816 pixels at
    // 100 percent, 408 at 50.
    return Size(int32_t(aPaper.width * GetDPIX() / 1440.0 * nZoom_ / 100.0),
                int32_t(aPaper.height * GetDPIY() / 1440.0 * nZoom_ / 100.0));
}

void TxPreviewWindow::Refresh() {
    aDate_ = Date();
    aTime_ = Time();
    bPageKnown_ = false;
    Invalidate();
    Changed();
}

void TxPreviewWindow::PaintPage(OutputDevice& rDev) {
    TxPagePrinter aPrinter(rDoc_, &rDev, aTitle_);
    aPrinter.SetZoom(nZoom_);
    aPrinter.SetOffset(aOffset_);
    const LocaleSettings& rLocale = GetGlobalLocaleSettings();
    aPrinter.SetFieldText(TxPagePrinter::FIELD_DATE, rLocale.GetDate(aDate_));
    aPrinter.SetFieldText(TxPagePrinter::FIELD_TIME, rLocale.GetTime(aTime_, true, false));
    const Size aPaper = aPrinter.GetPaperSize();
    // The device's own resolution counts here, and scrolling moves the edge: 816 pixels scrolled
    // by 100 end at 716.
    const int32_t nRight = int32_t(aPaper.width * rDev.GetDPIX() / 1440.0 * nZoom_ / 100.0) - aOffset_.x;
    const int32_t nBottom = int32_t(aPaper.height * rDev.GetDPIY() / 1440.0 * nZoom_ / 100.0) - aOffset_.y;
    const Size aOut = rDev.GetOutputSizePixel();
    rDev.SetMapMode(MapMode(MAP_PIXEL));
    rDev.SetPen(Pen(PEN_NULL));
    rDev.SetFillInBrush(Brush(Color(COL_WHITE)));
    rDev.DrawRect(Rectangle(-aOffset_.x, -aOffset_.y, nRight - 1, nBottom - 1));
    // The ground right of and below the paper.
    rDev.SetFillInBrush(Brush(Color(COL_GRAY)));
    // The right strip takes the full height, so the lower one stops at nRight - 1 and they don't
    // overlap.
    const bool bRight = aOut.width > nRight;
    if (bRight) rDev.DrawRect(Rectangle(nRight, 0, aOut.width - 1, aOut.height - 1));
    if (aOut.height > nBottom) rDev.DrawRect(Rectangle(0, nBottom, bRight ? nRight - 1 : aOut.width - 1, aOut.height - 1));

    nPageCount_ = aPrinter.GetTotalPages();
    // The document may have shrunk: page index 4 with 3 pages left becomes 2, with none 0.
    if (nPage_ >= nPageCount_) nPage_ = std::max<int32_t>(nPageCount_ - 1, 0);
    // A document without pages shows the empty paper; no box is shown
    // while painting.
    if (nPageCount_ > 0) aPrinter.Print(nPage_, nPage_);
    bPageKnown_ = true;
}

void TxPreviewWindow::Paint(const Rectangle&) {
    if (bPainting_) return;
    bPainting_ = true;
    const bool bWasKnown = bPageKnown_;
    const int32_t nOldCount = nPageCount_;
    PaintPage(*this);
    bPainting_ = false;
    // A repaint that finds the page known and the count unchanged stays silent. bPainting_ is down
    // by now, so a paint started by the handler isn't dropped.
    if (!bWasKnown || nOldCount != nPageCount_) Changed();
}

void TxPreviewWindow::KeyInput(const KeyEvent& rEvt) {
    switch (rEvt.GetKeyCode()) {
    case KEY_PAGEUP:
        PreviousPage();
        return;
    case KEY_PAGEDOWN:
        NextPage();
        return;
    case KEY_ADD:
        SetZoom(uint16_t(nZoom_ + 25));
        return;
    case KEY_SUBTRACT:
        // Below 25 the difference would be negative and the cast would wrap to a large value,
        // which SetZoom clamps to 400.
        SetZoom(uint16_t(nZoom_ > 35 ? nZoom_ - 25 : 10));
        return;
    default:
        Window::KeyInput(rEvt);
    }
}

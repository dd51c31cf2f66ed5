/*
 * Shows the print pages of a document in a modal dialog. The paging, zoom and scroll controls only
 * change the page, zoom or offset held by aPreview_; when that window reports a change, its
 * handler brings the scroll bars, status line and buttons into step. The state is thus kept in one
 * place, and a new control should go through it as well. TxShowPreview runs the dialog and then
 * refreshes the page breaks.
 */
#include "app/TxPreviewDialog.h"

#include <algorithm>
#include <string>

#include "app/TxDocShell.h"
#include "app/TxPrintCommands.h"
#include "obgui/OutputDevice.h"

TxPreviewDialog::TxPreviewDialog(Window* pParent, TxDocShell& rShell)
    : TxModalDialog(pParent, RID_TX_PREVIEW), rShell_(rShell),
      aPreview_(this, *rShell.GetDocument(), rShell.GetTitle()), aHScroll_(this, WB_HSCROLL | WB_DRAG),
      aVScroll_(this, WB_VSCROLL | WB_DRAG), aStatus_(this, ID_STATUS), aPrevious_(this, ID_PREVIOUS),
      aNext_(this, ID_NEXT), aLarger_(this, ID_LARGER), aSmaller_(this, ID_SMALLER), aPrint_(this, ID_PRINT) {
    aPreview_.SetMinSizePixel(Size(520, 420));
    aHScroll_.SetMinSizePixel(Size(520, 16));
    aVScroll_.SetMinSizePixel(Size(16, 420));
    aPreview_.SetChangeHdl([this] {
        UpdateScrollBars();
        UpdateStatus();
    });
    aHScroll_.SetScrollHdl([this](ScrollBar& r) {
        aPreview_.SetScrollOffset(Point(r.GetThumbPos(), aPreview_.GetScrollOffset().y));
    });
    aVScroll_.SetScrollHdl([this](ScrollBar& r) {
        aPreview_.SetScrollOffset(Point(aPreview_.GetScrollOffset().x, r.GetThumbPos()));
    });
    aPrevious_.SetClickHdl([this](PushButton&) { aPreview_.PreviousPage(); });
    aNext_.SetClickHdl([this](PushButton&) { aPreview_.NextPage(); });
    aLarger_.SetClickHdl([this](PushButton&) { aPreview_.SetZoom(uint16_t(aPreview_.GetZoom() + 25)); });
    // Steps down by 25 but not below 10: 100 gives 75, 36 gives 11, and 35 or less gives 10. The
    // test comes before the subtraction, so the unsigned value cannot wrap.
    aSmaller_.SetClickHdl([this](PushButton&) {
        const uint16_t n = aPreview_.GetZoom();
        aPreview_.SetZoom(uint16_t(n > 35 ? n - 25 : 10));
    });
    aPrint_.SetClickHdl([this](PushButton&) { TxPrintDocument(rShell_, this); });
    aCancel_.Hide();
    aHelp_.Hide();
    Arrange(LayoutBox()
                .Add(LayoutBox(LayoutBox::ROW).Add(aPreview_).Add(aVScroll_))
                .Add(aHScroll_)
                .Add(aStatus_)
                .Add(LayoutBox(LayoutBox::ROW)
                         .Add(aPrevious_)
                         .Add(aNext_)
                         .Add(aLarger_)
                         .Add(aSmaller_)
                         .Add(aPrint_)
                         .AddStretch()));
    aOk_.SetText(GetControlText(100));
    // The page count is known once a page was laid out.
    RecordingCount();
    UpdateScrollBars();
    UpdateStatus();
}

TxPreviewDialog::~TxPreviewDialog() = default;

void TxPreviewDialog::RecordingCount() {
    // The device is only a target for the painting and is dropped at once; what stays is the count
    // in aPreview_.
    VirtualDevice aNull;
    aPreview_.PaintPage(aNull);
}

String TxPreviewDialog::GetStatusText() const {
    // Pages count from 0 inside and from 1 for the user. A count not yet known, 0, is shown as 1,
    // so the line never reads "1 von 0".
    const std::string s = "Seite " + std::to_string(aPreview_.GetPage() + 1) + " von " +
                          std::to_string(std::max<int32_t>(aPreview_.GetPageCount(), 1));
    return String(s.c_str());
}

void TxPreviewDialog::UpdateStatus() {
    aStatus_.SetText(GetStatusText());
    aPrevious_.Enable(aPreview_.GetPage() > 0);
    // On the last of five pages the number is 4, and 4 + 1 < 5 fails, so the button is disabled.
    aNext_.Enable(aPreview_.GetPage() + 1 < aPreview_.GetPageCount());
}

void TxPreviewDialog::UpdateScrollBars() {
    // The ranges come from the paper at the zoom shown.
    const Size aPaper = aPreview_.GetPaperSizePixel();
    const Size aWin = aPreview_.GetOutputSizePixel();
    aHScroll_.SetRange(0, aPaper.width);
    aHScroll_.SetLineSize(16);
    aHScroll_.SetVisibleSize(aWin.width);
    aHScroll_.SetPageSize(aWin.width);
    // The thumb follows the range and visible size, since its position only has a meaning within
    // them.
    aHScroll_.SetThumbPos(aPreview_.GetScrollOffset().x);
    aVScroll_.SetRange(0, aPaper.height);
    aVScroll_.SetLineSize(16);
    aVScroll_.SetVisibleSize(aWin.height);
    aVScroll_.SetPageSize(aWin.height);
    aVScroll_.SetThumbPos(aPreview_.GetScrollOffset().y);
}

void TxShowPreview(TxDocShell& rShell, Window* pParent) {
    {
        // The inner block destroys the dialog and its preview before the page breaks are updated.
        TxPreviewDialog aDialog(pParent, rShell);
        aDialog.Execute();
    }
    // The grids show the breaks of the pages just seen.
    TxUpdatePageBreaks(rShell);
}

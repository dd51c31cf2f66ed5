/*
 * Lets a user edit a chart in place: a hatched frame shows the picture, and a separate bar of
 * controls changes the settings. The controls write into the object's own copy of the chart, then
 * Changed tells the owner and Redraw renders a new picture for the frame to paint. The cell range
 * takes another way: its text goes to the owner's handler, which accepts or refuses it. The owner
 * supplies new data through SetData and a new position through SetPlace, and neither of these
 * calls the change handler. Escape in the frame or on the bar itself is passed on to the end
 * handler.
 */
#include "chartkit/ChartEditWindow.h"

#include <algorithm>

#include "obgui/Brush.h"
#include "obgui/Color.h"
#include "obgui/Controls.h"
#include "obgui/Pen.h"

namespace {

constexpr int32_t kBorder = 4;  // the hatched frame around the chart
constexpr int32_t kBarWidth = 620;
constexpr int32_t kRow = 28;
// 3 * 28 + 8 = 92 pixels. Arrange starts the rows at 4, 32 and 60, and the lowest label ends at
// 87.
constexpr int32_t kBarHeight = 3 * kRow + 8;

}  // namespace

// The chart's own window: the picture inside the hatched frame.
class ChartEditWindow::Frame : public Window {
public:
    // Holds a reference to the editor, which owns this window and destroys it in its own
    // destructor.
    Frame(Window* pParent, ChartEditWindow& rEdit) : Window(pParent), rEdit_(rEdit) {}
    void Paint(const Rectangle&) override {
        const Size aSize = GetOutputSizePixel();
        // Clears the whole window to white without an outline. Rectangle corners are inclusive,
        // hence the - 1.
        SetPen(Pen(PEN_NULL));
        SetFillInBrush(Brush(Color(COL_WHITE)));
        DrawRect(Rectangle(0, 0, aSize.width - 1, aSize.height - 1));
        // The frame of an object being edited in place: diagonal hatching.
        SetPen(Pen(Color(COL_GRAY)));
        // Each d stands for the diagonal of points with x + y = d, one every 4 pixels. The same d
        // is used for all four bands, so the lines continue across the corners.
        for (int32_t d = 0; d < aSize.width + aSize.height; d += 4) {
            auto hatch = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
                // The part of the diagonal x + y = d inside the band.
                const int32_t xa = std::max(x1, d - y2), xb = std::min(x2, d - y1);
                // In a frame 100 wide, the top band has y 0..3, so d = 8 gives xa 5 and xb 8: a
                // line from (5, 3) to (8, 0). Where a diagonal misses the band, xa exceeds xb and
                // nothing is drawn.
                if (xa <= xb) DrawLine(Point(xa, d - xa), Point(xb, d - xb));
            };
            // The top and bottom bands take the full width including the corners; the side bands
            // lie between them, so no part is hatched twice.
            hatch(0, 0, aSize.width - 1, kBorder - 1);
            hatch(0, aSize.height - kBorder, aSize.width - 1, aSize.height - 1);
            hatch(0, kBorder, kBorder - 1, aSize.height - kBorder - 1);
            hatch(aSize.width - kBorder, kBorder, aSize.width - 1, aSize.height - kBorder - 1);
        }
        // Takes off the border that Arrange added, which leaves the chart's own size, the one
        // Redraw rendered the picture for.
        const Rectangle aInner(kBorder, kBorder, aSize.width - kBorder - 1, aSize.height - kBorder - 1);
        if (!rEdit_.GetPicture().IsEmpty()) DrawGraphic(aInner, rEdit_.GetPicture());
    }
    void KeyInput(const KeyEvent& rEvt) override {
        if (rEvt.GetKeyCode() == KEY_ESCAPE) rEdit_.EndByUser();
    }

private:
    ChartEditWindow& rEdit_;
};

// The bar of the chart's settings.
class ChartEditWindow::Bar : public Window {
public:
    Bar(Window* pParent, ChartEditWindow& rEdit) : Window(pParent, WB_BORDER), rEdit_(rEdit) {
        ChangeBackgroundBrush(Brush(Color(COL_BUTTONFACE)));
    }
    void KeyInput(const KeyEvent& rEvt) override {
        if (rEvt.GetKeyCode() == KEY_ESCAPE) rEdit_.EndByUser();
    }

private:
    ChartEditWindow& rEdit_;
};

// Works on a copy of the chart, so the caller's object is not changed by editing. Each control
// gets its value before its handler, so filling in the values cannot report a change.
ChartEditWindow::ChartEditWindow(Window* pParent, const Rectangle& rRect, const ChartObject& rChart,
                                 const String& rRange, const ChartEditTexts& rTexts)
    : aChart_(rChart), aRect_(rRect) {
    // Frame and bar are both children of pParent, so the bar can lie outside the frame. The
    // controls are children of the bar.
    pFrame_ = std::make_unique<Frame>(pParent, *this);
    pBar_ = std::make_unique<Bar>(pParent, *this);
    Window* pBar = pBar_.get();
    auto text = [&](std::unique_ptr<FixedText>& p, uint16_t nId, const String& rText) {
        p = std::make_unique<FixedText>(pBar, nId);
        p->SetText(rText);
    };
    text(pTypeText_, 1, rTexts.aType);
    pType_ = std::make_unique<ListBox>(pBar, 2, WB_DROPDOWN);
    // The entries must be in the order of the ChartType values, since positions and types are
    // converted into each other directly.
    for (const String& r : rTexts.aTypes) pType_->InsertEntry(r);
    pType_->SelectEntryPos(aChart_.GetType());
    pType_->SetSelectHdl([this](ListBox& r) {
        // A position outside the known types leaves the type as it was.
        if (r.GetSelectEntryPos() < CHART_TYPE_COUNT) aChart_.SetType(ChartType(r.GetSelectEntryPos()));
        Changed();
    });
    pLegend_ = std::make_unique<CheckBox>(pBar, 3);
    pLegend_->SetText(rTexts.aLegend);
    pLegend_->Check(aChart_.HasLegend());
    pLegend_->SetClickHdl([this](CheckBox& r) {
        aChart_.SetLegend(r.IsChecked());
        Changed();
    });
    // Creates one title field. The setter comes in as a member pointer, so the three titles share
    // one handler that writes to the chart at each modification.
    auto edit = [&](std::unique_ptr<Edit>& p, uint16_t nId, const String& rText,
                    void (ChartObject::*fnSet)(const String&)) {
        p = std::make_unique<Edit>(pBar, nId);
        p->SetMaxTextLen(255);
        p->SetText(rText);
        p->SetModifyHdl([this, fnSet](Edit& r) {
            (aChart_.*fnSet)(r.GetText());
            Changed();
        });
    };
    text(pTitleText_, 4, rTexts.aTitle);
    edit(pTitle_, 5, aChart_.GetTitle(), &ChartObject::SetTitle);
    text(pXText_, 6, rTexts.aXAxis);
    edit(pXTitle_, 7, aChart_.GetXAxisTitle(), &ChartObject::SetXAxisTitle);
    text(pYText_, 8, rTexts.aYAxis);
    edit(pYTitle_, 9, aChart_.GetYAxisTitle(), &ChartObject::SetYAxisTitle);
    // Where the series run: the buttons are a group of their own outside a
    // dialog, so each unchecks the other.
    text(pSeriesText_, 10, rTexts.aSeries);
    pRows_ = std::make_unique<RadioButton>(pBar, 11);
    pRows_->SetText(rTexts.aRows);
    pColumns_ = std::make_unique<RadioButton>(pBar, 12);
    pColumns_->SetText(rTexts.aColumns);
    // The click handlers keep copies of this lambda, as the local one ends with the constructor.
    // Choosing the direction that was in force only automatically still counts as a change: AUTO
    // becomes ROWS, for example, although the buttons look the same.
    auto series = [this](ChartSeriesIn e) {
        const bool bSame = aChart_.GetSeriesIn() == e;
        aChart_.SetSeriesIn(e);
        ShowSeriesIn();
        if (!bSame) Changed();
    };
    pRows_->SetClickHdl([series](RadioButton&) { series(CHART_SERIES_ROWS); });
    pColumns_->SetClickHdl([series](RadioButton&) { series(CHART_SERIES_COLUMNS); });
    text(pRangeText_, 13, rTexts.aRange);
    pRange_ = std::make_unique<Edit>(pBar, 14);
    pRange_->SetText(rRange);
    pRange_->SetModifyHdl([this](Edit& r) {
        // Without a range handler every text counts as refused. The handler uses pBadRange_, which
        // is created only further down, so the range text must not be modified before that.
        bRangeRefused_ = !fnRange_ || !fnRange_(*this, r.GetText());
        if (bRangeRefused_)
            pBadRange_->Show();
        else
            pBadRange_->Hide();
    });
    text(pBadRange_, 15, rTexts.aBadRange);
    // Positions are set before the controls are shown, so they appear in their places.
    Arrange();
    for (Window* p : {static_cast<Window*>(pTypeText_.get()), static_cast<Window*>(pType_.get()),
                      static_cast<Window*>(pLegend_.get()), static_cast<Window*>(pTitleText_.get()),
                      static_cast<Window*>(pTitle_.get()), static_cast<Window*>(pXText_.get()),
                      static_cast<Window*>(pXTitle_.get()), static_cast<Window*>(pYText_.get()),
                      static_cast<Window*>(pYTitle_.get()), static_cast<Window*>(pSeriesText_.get()),
                      static_cast<Window*>(pRows_.get()), static_cast<Window*>(pColumns_.get()),
                      static_cast<Window*>(pRangeText_.get()), static_cast<Window*>(pRange_.get())})
        p->Show();
    pBadRange_->Hide();
    // Gives the chart its own data again to run the common path, which renders the first picture
    // before the frame is shown.
    SetData(aChart_.GetData());
    pFrame_->Show();
    pBar_->Show();
    // With the focus on the frame, Escape ends the editing at once, without a click first.
    pFrame_->GrabFocus();
}

ChartEditWindow::~ChartEditWindow() {
    // The controls go before the bar that holds them.
    pTypeText_.reset(), pTitleText_.reset(), pXText_.reset(), pYText_.reset(), pSeriesText_.reset();
    pRangeText_.reset(), pBadRange_.reset(), pType_.reset(), pLegend_.reset(), pTitle_.reset();
    pXTitle_.reset(), pYTitle_.reset(), pRange_.reset(), pRows_.reset(), pColumns_.reset();
    pBar_.reset();
    pFrame_.reset();
}

Window& ChartEditWindow::GetFrame() const { return *pFrame_; }
Window& ChartEditWindow::GetBar() const { return *pBar_; }

// Places the frame around aRect_, then finds room for the bar and lays out its controls. It reads
// only aRect_ and the parent's size, so it can be repeated after every move.
void ChartEditWindow::Arrange() {
    // aRect_ is the picture alone: 200 x 100 at (50, 50) gives a frame of 208 x 108 at (46, 46).
    const Size aFrame(aRect_.GetWidth() + 2 * kBorder, aRect_.GetHeight() + 2 * kBorder);
    const Point aFramePos(aRect_.Left() - kBorder, aRect_.Top() - kBorder);
    pFrame_->SetPosSizePixel(aFramePos, aFrame);
    // The bar below the chart, else above it, else beside it, kept inside
    // the container's window (over the chart only when nothing else fits).
    const Size aParent = pFrame_->GetParent() ? pFrame_->GetParent()->GetOutputSizePixel() : Size(0, 0);
    const int32_t nBelow = aFramePos.y + aFrame.height, nAbove = aFramePos.y - kBarHeight;
    const int32_t nRight = aFramePos.x + aFrame.width, nLeft = aFramePos.x - kBarWidth;
    int32_t x = aFramePos.x, y = nBelow;
    // With a parent 300 high and a frame from y 100 to 250, the bar would end at 342, so it goes
    // above, at 100 - 92 = 8. An unknown parent height of 0 keeps it below.
    if (aParent.height > 0 && nBelow + kBarHeight > aParent.height) {
        if (nAbove >= 0) {
            y = nAbove;
        } else if (nRight + kBarWidth <= aParent.width) {
            x = nRight, y = aFramePos.y;
        } else if (nLeft >= 0) {
            x = nLeft, y = aFramePos.y;
        }
    }
    // The lower bound is applied last, so in a parent narrower than the bar the left edge stays
    // visible: at width 500 the upper bound is -120 and x becomes 0.
    if (aParent.width > 0) x = std::max(0, std::min(x, aParent.width - kBarWidth));
    if (aParent.height > 0) y = std::max(0, std::min(y, aParent.height - kBarHeight));
    pBar_->SetPosSizePixel(Point(x, y), Size(kBarWidth, kBarHeight));
    // Three rows of labels and fields.
    auto at = [](Window& r, int32_t nX, int32_t nY, int32_t nW) { r.SetPosSizePixel(Point(nX, nY), Size(nW, 24)); };
    // Labels sit 3 pixels lower than the fields of their row.
    int32_t ry = 4;
    at(*pTypeText_, 8, ry + 3, 70), at(*pType_, 80, ry, 150), at(*pLegend_, 240, ry, 95);
    at(*pSeriesText_, 340, ry + 3, 70), at(*pRows_, 412, ry, 85), at(*pColumns_, 500, ry, 92);
    ry += kRow;
    at(*pTitleText_, 8, ry + 3, 70), at(*pTitle_, 80, ry, 255);
    // The width is written as kBarWidth - 420 so that the field ends 8 pixels before the bar's
    // right edge: 412 + 200 = 612. The refusal text below ends there too.
    at(*pRangeText_, 340, ry + 3, 70), at(*pRange_, 412, ry, kBarWidth - 420);
    ry += kRow;
    at(*pXText_, 8, ry + 3, 70), at(*pXTitle_, 80, ry, 150), at(*pYText_, 240, ry + 3, 70), at(*pYTitle_, 312, ry, 150);
    at(*pBadRange_, 472, ry + 3, kBarWidth - 480);
    ShowSeriesIn();
}

void ChartEditWindow::ShowSeriesIn() {
    // The chart's choice, else where the range's shape made them run.
    const ChartSeriesIn e = aChart_.GetSeriesIn() != CHART_SERIES_AUTO ? aChart_.GetSeriesIn() : aChart_.GetData().eIn;
    // Sets both buttons from one value, so they are never both checked; both are clear if the
    // value is neither rows nor columns.
    pRows_->Check(e == CHART_SERIES_ROWS);
    pColumns_->Check(e == CHART_SERIES_COLUMNS);
}

void ChartEditWindow::SetPlace(const Rectangle& rRect) {
    if (rRect == aRect_) return;
    // The sizes must be compared before aRect_ is overwritten. A mere move keeps the rendered
    // picture, and only a new size needs another one.
    const bool bSized = rRect.GetSize() != aRect_.GetSize();
    aRect_ = rRect;
    Arrange();
    if (bSized) Redraw();
}

// Takes the data by value and moves it into the chart. New data can turn the automatic series
// direction, so the buttons are refreshed as well.
void ChartEditWindow::SetData(ChartData aData) {
    aChart_.SetData(std::move(aData));
    ShowSeriesIn();
    Redraw();
}

// Renders for the chart's size without the border and only marks the frame for repainting;
// Frame::Paint draws the stored picture.
void ChartEditWindow::Redraw() {
    aPicture_ = aChart_.Render(Size(aRect_.GetWidth(), aRect_.GetHeight()));
    pFrame_->Invalidate();
}

// The handler runs first, so anything it alters in the chart is already in the picture rendered
// afterwards.
void ChartEditWindow::Changed() {
    if (fnChange_) fnChange_(*this);
    Redraw();
}

// Does not close anything itself; without an end handler Escape has no effect.
void ChartEditWindow::EndByUser() {
    if (fnEnd_) fnEnd_(*this);
}

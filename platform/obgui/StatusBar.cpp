/*
 * Keeps a list of text fields and paints them, or a progress display in their place, on a Qt
 * status bar that hands its paint events back to the StatusBar. The order of the vector is the
 * order on screen, and an id is turned into a position by a search at each lookup. Changes to the
 * fields mark the window for painting, while the progress calls also paint at once through Update.
 * Fields may be changed during the progress display; they show again after EndProgressMode.
 */
#include "obgui/StatusBar.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include "obgui/GuiApplication.h"
#include "obgui/WindowImpl.h"

namespace {

QString ToQ(const String& r) { return QString::fromStdString(r.ToUtf8()); }

// The toolkit's status bar, painted by the StatusBar itself.
class StatusWidget final : public QStatusBar {
public:
    StatusWidget(WindowImpl& rImpl, QWidget* pParent) : QStatusBar(pParent), rImpl_(rImpl) {
        setSizeGripEnabled(false);
        setMinimumHeight(QFontMetrics(font()).height() + 8);
    }

protected:
    void paintEvent(QPaintEvent* pEvt) override {
        // The owner is null until the Window constructor has taken over the WindowImpl, and again
        // once the Window is being destroyed; a paint in either phase has nobody to draw it.
        if (rImpl_.pOwner)
            rImpl_.pOwner->Paint(
                Rectangle(pEvt->rect().left(), pEvt->rect().top(), pEvt->rect().right(), pEvt->rect().bottom()));
    }

private:
    WindowImpl& rImpl_;
};

// Runs before the Window base exists, as its result is an argument of the base constructor. The
// WindowImpl must come before the widget, which keeps a reference to it; passing on the unique_ptr
// does not move the object, so the reference stays valid.
std::unique_ptr<WindowImpl> MakeStatusImpl(Window* pParent) {
    EnsureGuiApplication();
    NoteWindowMade();
    auto pImpl = std::make_unique<WindowImpl>(nullptr);
    QWidget* pParentWidget = WindowImpl::WidgetOf(pParent);
    auto* pBar = new StatusWidget(*pImpl, pParentWidget);
    if (auto* pMain = qobject_cast<QMainWindow*>(pParentWidget)) pMain->setStatusBar(pBar);
    pImpl->pWidget = pBar;
    return pImpl;
}

}  // namespace

StatusBar::StatusBar(Window* pParent, uint32_t nStyle) : Window(pParent, nStyle, MakeStatusImpl(pParent)) {}

StatusBar::~StatusBar() = default;

void StatusBar::InsertItem(uint16_t nId, uint16_t nWidth, uint16_t nStyle, uint16_t nOffset, uint16_t nPos) {
    // An id that is already present keeps its field unchanged, width and style included, so that
    // an id names one field at most.
    if (GetItemPos(nId) != STATUSBAR_APPEND) return;
    Item a{nId, nWidth, nStyle, nOffset, String()};
    // The default position STATUSBAR_APPEND is 65535 and ends up here, as does a position past the
    // last field.
    if (nPos >= aItems_.size())
        aItems_.push_back(a);
    else
        aItems_.insert(aItems_.begin() + nPos, a);
    Invalidate();
}

void StatusBar::RemoveItem(uint16_t nId) {
    std::erase_if(aItems_, [nId](const Item& r) { return r.nId == nId; });
    Invalidate();
}

uint16_t StatusBar::GetItemId(uint16_t nPos) const { return nPos < aItems_.size() ? aItems_[nPos].nId : 0; }

uint16_t StatusBar::GetItemPos(uint16_t nId) const {
    for (size_t i = 0; i < aItems_.size(); ++i)
        if (aItems_[i].nId == nId) return uint16_t(i);
    // No match yields the same value that InsertItem takes for "at the end", so callers must test
    // for it before using the result as an index.
    return STATUSBAR_APPEND;
}

uint16_t StatusBar::GetItemWidth(uint16_t nId) const {
    const uint16_t n = GetItemPos(nId);
    return n == STATUSBAR_APPEND ? 0 : aItems_[n].nWidth;
}
uint16_t StatusBar::GetItemStyle(uint16_t nId) const {
    const uint16_t n = GetItemPos(nId);
    return n == STATUSBAR_APPEND ? 0 : aItems_[n].nStyle;
}
uint16_t StatusBar::GetItemOffset(uint16_t nId) const {
    const uint16_t n = GetItemPos(nId);
    return n == STATUSBAR_APPEND ? 0 : aItems_[n].nOffset;
}

void StatusBar::SetItemText(uint16_t nId, const String& rText) {
    const uint16_t n = GetItemPos(nId);
    // Setting the same text again costs no repaint.
    if (n == STATUSBAR_APPEND || aItems_[n].aText == rText) return;
    aItems_[n].aText = rText;
    Invalidate();
}

String StatusBar::GetItemText(uint16_t nId) const {
    const uint16_t n = GetItemPos(nId);
    return n == STATUSBAR_APPEND ? String() : aItems_[n].aText;
}

int32_t StatusBar::GetTextWidth(const String& rText) const {
    QWidget* p = GetImpl()->pWidget;
    const QFontMetrics aMetrics(p ? p->font() : QApplication::font());
    return aMetrics.horizontalAdvance(ToQ(rText));
}

void StatusBar::StartProgressMode(const String& rText) {
    bProgress_ = true;
    aProgressText_ = rText;
    nProgress_ = 0;
    Invalidate();
    Update();
}

void StatusBar::SetProgressValue(uint16_t nPercent) {
    // 150 becomes 100. A percentage equal to the one shown paints nothing, so a loop can report
    // its steps without a repaint for each.
    nPercent = std::min<uint16_t>(nPercent, 100);
    if (!bProgress_ || nPercent == nProgress_) return;
    nProgress_ = nPercent;
    Invalidate();
    Update();
}

void StatusBar::EndProgressMode() {
    bProgress_ = false;
    aProgressText_ = String();
    Invalidate();
    Update();
}

void StatusBar::Paint(const Rectangle&) {
    QWidget* pWidget = GetImpl()->pWidget;
    if (!pWidget) return;
    QPainter p(pWidget);
    const QPalette& rPal = pWidget->palette();
    const QRect aAll = pWidget->rect();
    p.fillRect(aAll, rPal.color(QPalette::Window));
    p.setPen(rPal.color(QPalette::Mid));
    p.drawLine(aAll.topLeft(), aAll.topRight());
    // Three pixels stay free above and below the fields.
    const int nTop = 3, nHeight = aAll.height() - 6;
    auto Sunken = [&](const QRect& r) {
        p.setPen(rPal.color(QPalette::Dark));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(rPal.color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    };
    if (bProgress_) {
        const int nTextWidth = p.fontMetrics().horizontalAdvance(ToQ(aProgressText_));
        p.setPen(rPal.color(QPalette::WindowText));
        p.drawText(QRect(6, nTop, nTextWidth + 4, nHeight), Qt::AlignVCenter | Qt::AlignLeft, ToQ(aProgressText_));
        // The text's box ends at nTextWidth + 10, which leaves a gap of six pixels. The bar takes
        // a third of the window but at least 40 pixels: a window of 300 gives 100.
        const QRect aBar(nTextWidth + 16, nTop + 2, std::max(40, aAll.width() / 3), nHeight - 4);
        Sunken(aBar);
        // Two pixels at each end are kept for the frame: a bar of 100 at 50 percent is filled for
        // 96 * 50 / 100 = 48.
        const int nFill = (aBar.width() - 4) * nProgress_ / 100;
        if (nFill > 0)
            p.fillRect(QRect(aBar.left() + 2, aBar.top() + 2, nFill, aBar.height() - 3),
                       rPal.color(QPalette::Highlight));
        return;
    }
    // Fixed fields from the right; an autosize field takes what is left.
    int nFixed = 0;
    for (const Item& r : aItems_) nFixed += r.nOffset + (r.nStyle & SIB_AUTOSIZE ? 0 : r.nWidth);
    int nX = 0;
    for (const Item& r : aItems_) {
        nX += r.nOffset;
        int nWidth = r.nWidth;
        // With a window of 400, an autosize field of width 100 and a fixed one of 80 with offset
        // 5, nFixed is 85. The first field grows to 400 - 85 - 4 = 311, and the second runs from
        // 316 to 396. In a narrow window the field keeps its own width.
        if (r.nStyle & SIB_AUTOSIZE) nWidth = std::max<int>(r.nWidth, aAll.width() - nFixed - 4);
        const QRect aField(nX, nTop, nWidth, nHeight);
        if (r.nStyle & SIB_IN) Sunken(aField);
        int nAlign = Qt::AlignVCenter;
        // Centring wins when both alignment flags are set, and a style with neither aligns left.
        nAlign |= r.nStyle & SIB_CENTER ? Qt::AlignHCenter : r.nStyle & SIB_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
        p.setPen(rPal.color(QPalette::WindowText));
        p.drawText(aField.adjusted(3, 1, -3, -1), nAlign, ToQ(r.aText));
        nX += nWidth;
    }
}

/*
 * Puts a Window into a Qt pop-up widget and turns the toolkit's events into calls on the owner.
 * StartPopupMode raises the flag that marks the window as open. A click outside and EndPopupMode
 * both end in PopupClosed, which lowers the flag and tells the close handler once per showing.
 */
#include "obgui/PopupWindow.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QWidget>

#include "obgui/GuiApplication.h"
#include "obgui/WindowImpl.h"

namespace {

// A toolkit pop-up: it closes itself on a click outside; its paint, size and
// the keys its children leave go to the owner.
class PopupWidget final : public QWidget {
public:
    PopupWidget(WindowImpl& rImpl, QWidget* pParent) : QWidget(pParent, Qt::Popup), rImpl_(rImpl) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* pEvt) override { rImpl_.PaintOwner(pEvt->rect()); }
    void resizeEvent(QResizeEvent*) override {
        if (rImpl_.pOwner) rImpl_.pOwner->Resize();
    }
    void keyPressEvent(QKeyEvent* p) override {
        KeyEvent a;
        if (rImpl_.pOwner && WindowImpl::ToKeyEvent(*p, a))
            rImpl_.pOwner->KeyInput(a);
        else
            QWidget::keyPressEvent(p);
    }
    void hideEvent(QHideEvent*) override {
        if (auto* pOwner = dynamic_cast<PopupWindow*>(rImpl_.pOwner)) pOwner->PopupClosed();
    }

private:
    WindowImpl& rImpl_;
};

std::unique_ptr<WindowImpl> MakePopupImpl(Window* pParent) {
    EnsureGuiApplication();
    NoteWindowMade();
    auto pImpl = std::make_unique<WindowImpl>(nullptr);
    // The impl has to exist first, because the widget keeps a reference to it for its whole life.
    pImpl->pWidget = new PopupWidget(*pImpl, WindowImpl::WidgetOf(pParent));
    pImpl->aBackground = QColor(0xC0, 0xC0, 0xC0);
    return pImpl;
}

}  // namespace

PopupWindow::PopupWindow(Window* pParent) : Window(pParent, 0, MakePopupImpl(pParent)) {}

PopupWindow::~PopupWindow() {
    // Closing while it dies tells nobody.
    fnClose_ = nullptr;
    bPopup_ = false;
}

void PopupWindow::StartPopupMode(const Point& rScreenPos, bool bAbove) {
    QWidget* p = WindowImpl::WidgetOf(this);
    if (!p) return;
    // With bAbove the given point is the bottom edge: y 300 and a height of 80 put the top at 220.
    p->move(rScreenPos.x, bAbove ? rScreenPos.y - p->height() : rScreenPos.y);
    bPopup_ = true;
    p->show();
}

void PopupWindow::EndPopupMode() {
    if (!bPopup_) return;
    if (QWidget* p = WindowImpl::WidgetOf(this)) p->hide();
    // Hiding normally has called PopupClosed already through hideEvent; the lowered flag then
    // makes this second call do nothing.
    PopupClosed();
}

void PopupWindow::PopupClosed() {
    if (!bPopup_) return;
    // Lowered before the handler runs, so a handler that calls EndPopupMode returns at once.
    bPopup_ = false;
    if (fnClose_) fnClose_(*this);
}

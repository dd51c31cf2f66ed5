/*
 * Turns the events of a Qt widget into calls of a Window's virtual methods, and the Window's own
 * calls into operations on the widget. A WindowImpl joins the two through pOwner and pWidget, and
 * the code checks both for null because one side can be missing while the other lives. A plain
 * window is painted by way of a picture in memory: PaintOwner erases a rectangle there, lets the
 * owner draw and copies the result to the screen. aPending records what still waits for painting,
 * so that Update can paint it at once.
 */
#include "obgui/Window.h"

#include <QtCore/QMimeData>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QCursor>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include "obgui/Application.h"
#include "obgui/Clipboard.h"
#include "obgui/GuiApplication.h"
#include "obgui/OutputDeviceImpl.h"
#include "obgui/WindowImpl.h"

// The drop's data as a data object (obgui/Clipboard.cpp).
ObDataObjectRef ObDataFromMime(const QMimeData* p);

namespace {

uint16_t ToModifier(Qt::KeyboardModifiers e) {
    uint16_t n = 0;
    if (e & Qt::ShiftModifier) n |= KEY_SHIFT;
    if (e & Qt::ControlModifier) n |= KEY_MOD1;
    if (e & Qt::AltModifier) n |= KEY_MOD2;
    return n;
}

uint16_t ToButtons(Qt::MouseButtons e) {
    uint16_t n = 0;
    if (e & Qt::LeftButton) n |= MOUSE_LEFT;
    if (e & Qt::MiddleButton) n |= MOUSE_MIDDLE;
    if (e & Qt::RightButton) n |= MOUSE_RIGHT;
    return n;
}

// Digits, letters and F1 to F12 are mapped by their distance from the first of the range, which
// needs both sets of codes to be consecutive: Key_C gives KEY_A + 2. A key with no counterpart
// gives 0.
uint16_t ToKeyCode(int nKey) {
    if (nKey >= Qt::Key_0 && nKey <= Qt::Key_9) return uint16_t(KEY_0 + (nKey - Qt::Key_0));
    if (nKey >= Qt::Key_A && nKey <= Qt::Key_Z) return uint16_t(KEY_A + (nKey - Qt::Key_A));
    if (nKey >= Qt::Key_F1 && nKey <= Qt::Key_F12) return uint16_t(KEY_F1 + (nKey - Qt::Key_F1));
    switch (nKey) {
    case Qt::Key_Down:
        return KEY_DOWN;
    case Qt::Key_Up:
        return KEY_UP;
    case Qt::Key_Left:
        return KEY_LEFT;
    case Qt::Key_Right:
        return KEY_RIGHT;
    case Qt::Key_Home:
        return KEY_HOME;
    case Qt::Key_End:
        return KEY_END;
    case Qt::Key_PageUp:
        return KEY_PAGEUP;
    case Qt::Key_PageDown:
        return KEY_PAGEDOWN;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KEY_RETURN;
    case Qt::Key_Escape:
        return KEY_ESCAPE;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own. Here it becomes the plain Tab code, and ToKeyEvent
    // adds the shift flag from the modifiers.
    case Qt::Key_Backtab:
        return KEY_TAB;
    case Qt::Key_Backspace:
        return KEY_BACKSPACE;
    case Qt::Key_Space:
        return KEY_SPACE;
    case Qt::Key_Insert:
        return KEY_INSERT;
    case Qt::Key_Delete:
        return KEY_DELETE;
    case Qt::Key_Plus:
        return KEY_ADD;
    case Qt::Key_Minus:
        return KEY_SUBTRACT;
    case Qt::Key_Asterisk:
        return KEY_MULTIPLY;
    case Qt::Key_Slash:
        return KEY_DIVIDE;
    case Qt::Key_Period:
        return KEY_POINT;
    case Qt::Key_Comma:
        return KEY_COMMA;
    case Qt::Key_Less:
        return KEY_LESS;
    case Qt::Key_Greater:
        return KEY_GREATER;
    case Qt::Key_Equal:
        return KEY_EQUAL;
    }
    return 0;
}

Qt::CursorShape ToShape(PointerStyle e) {
    switch (e) {
    case POINTER_WAIT:
        return Qt::WaitCursor;
    case POINTER_TEXT:
        return Qt::IBeamCursor;
    case POINTER_CROSS:
        return Qt::CrossCursor;
    case POINTER_HSIZEBAR:
        return Qt::SplitHCursor;
    case POINTER_VSIZEBAR:
        return Qt::SplitVCursor;
    case POINTER_COPYDATA:
        return Qt::DragCopyCursor;
    case POINTER_MOVEDATA:
        return Qt::DragMoveCursor;
    default:
        return Qt::ArrowCursor;
    }
}

Rectangle ToRectangle(const QRect& r) { return Rectangle(r.left(), r.top(), r.right(), r.bottom()); }
// Built from two corners because both types count the last row and column as inside: 10 to 19 is
// ten pixels on either side.
QRect ToQRect(const Rectangle& r) { return QRect(QPoint(r.Left(), r.Top()), QPoint(r.Right(), r.Bottom())); }

// The toolkit window of a plain Window: every event goes to the owner.
class WindowWidget final : public QWidget {
public:
    WindowWidget(WindowImpl& rImpl, QWidget* pParent) : QWidget(pParent), rImpl_(rImpl) {
        // Qt then does not erase the widget before a paint event, which would flicker; PaintOwner
        // covers the rectangle itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::ClickFocus);
        // Without tracking, Qt sends moves only while a button is held down.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* pEvt) override { rImpl_.PaintOwner(pEvt->rect()); }
    void resizeEvent(QResizeEvent*) override {
        if (rImpl_.pOwner) rImpl_.pOwner->Resize();
    }
    void mouseMoveEvent(QMouseEvent* p) override {
        if (rImpl_.pOwner) rImpl_.pOwner->MouseMove(WindowImpl::ToMouseEvent(*p, 0));
    }
    void mousePressEvent(QMouseEvent* p) override {
        nPressClicks_ = 1;
        if (rImpl_.pOwner) rImpl_.pOwner->MouseButtonDown(WindowImpl::ToMouseEvent(*p, 1));
    }
    void mouseDoubleClickEvent(QMouseEvent* p) override {
        // Qt sends this in place of the second press. A double click thus reaches the owner as
        // down 1, up 1, down 2, up 2.
        nPressClicks_ = 2;
        if (rImpl_.pOwner) rImpl_.pOwner->MouseButtonDown(WindowImpl::ToMouseEvent(*p, 2));
    }
    // A release counts the clicks of its press: the second release of a
    // double click is what starts editing a cell.
    void mouseReleaseEvent(QMouseEvent* p) override {
        if (rImpl_.pOwner) rImpl_.pOwner->MouseButtonUp(WindowImpl::ToMouseEvent(*p, nPressClicks_));
    }
    void keyPressEvent(QKeyEvent* p) override {
        KeyEvent a;
        if (rImpl_.pOwner && WindowImpl::ToKeyEvent(*p, a))
            rImpl_.pOwner->KeyInput(a);
        else
            QWidget::keyPressEvent(p);
    }
    void focusInEvent(QFocusEvent*) override {
        if (rImpl_.pOwner) rImpl_.pOwner->GetFocus();
    }
    void focusOutEvent(QFocusEvent*) override {
        if (rImpl_.pOwner) rImpl_.pOwner->LoseFocus();
    }
    void contextMenuEvent(QContextMenuEvent* p) override {
        if (!rImpl_.pOwner) return;
        CommandEvent a;
        a.eCommand = COMMAND_CONTEXTMENU;
        a.aPos = Point(p->pos().x(), p->pos().y());
        // False when the menu was asked for from the keyboard, so that the owner can tell the two
        // apart.
        a.bMouseEvent = p->reason() == QContextMenuEvent::Mouse;
        rImpl_.pOwner->Command(a);
    }
    void wheelEvent(QWheelEvent* p) override {
        if (!rImpl_.pOwner) return;
        CommandEvent a;
        a.eCommand = COMMAND_WHEEL;
        a.aPos = Point(int32_t(p->position().x()), int32_t(p->position().y()));
        a.bMouseEvent = true;
        a.nWheelLines = int16_t(p->angleDelta().y() / 40);  // 120 per notch: 3 lines
        a.nModifier = ToModifier(p->modifiers());
        rImpl_.pOwner->Command(a);
    }
    void dragEnterEvent(QDragEnterEvent* p) override {
        // Qt sends the later moves and the drop only if the enter event is accepted.
        if (QueryDropAt(*p)) p->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* p) override {
        // Asked again at each move, since the owner's answer may depend on the position.
        if (QueryDropAt(*p))
            p->acceptProposedAction();
        else
            p->ignore();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override {
        if (!rImpl_.pOwner) return;
        // Carries no data or position, just the news that the drag has gone; the answer is not
        // used.
        DropEvent a;
        a.bLeaving = true;
        rImpl_.pOwner->QueryDrop(a);
    }
    void dropEvent(QDropEvent* p) override {
        if (!rImpl_.pOwner) return;
        // The event gets a bare pointer to the data, so this reference has to live until Drop has
        // returned.
        const ObDataObjectRef xData = ObDataFromMime(p->mimeData());
        if (!xData) return;
        DropEvent a = MakeDropEvent(*p, xData.get());
        // Accepted only when the owner took the data, so the drag's source is not told of a
        // success that did not happen.
        if (rImpl_.pOwner->Drop(a)) p->acceptProposedAction();
    }

private:
    static DropEvent MakeDropEvent(const QDropEvent& r, ObDataObject* pData) {
        DropEvent a;
        a.aPos = Point(int32_t(r.position().x()), int32_t(r.position().y()));
        a.bMove = r.dropAction() == Qt::MoveAction;
        // The limit counts UTF-16 units before the conversion: of a text of 70000 units the first
        // 65535 arrive.
        if (r.mimeData()->hasText()) a.aText = String::FromUtf8(r.mimeData()->text().left(0xFFFF).toStdString());
        a.pData = pData;
        return a;
    }
    bool QueryDropAt(const QDropEvent& r) {
        if (!rImpl_.pOwner) return false;
        const ObDataObjectRef xData = ObDataFromMime(r.mimeData());
        if (!xData) return false;
        DropEvent a = MakeDropEvent(r, xData.get());
        return rImpl_.pOwner->QueryDrop(a);
    }

private:
    WindowImpl& rImpl_;
    uint16_t nPressClicks_ = 1;
};

}  // namespace

MouseEvent WindowImpl::ToMouseEvent(const QMouseEvent& rEvt, uint16_t nClicks) {
    MouseEvent a;
    a.aPos = Point(int32_t(rEvt.position().x()), int32_t(rEvt.position().y()));
    a.nClicks = nClicks;
    // A press or release names its own button besides those held.
    a.nButtons = ToButtons(rEvt.buttons() | rEvt.button());
    a.nModifier = ToModifier(rEvt.modifiers());
    return a;
}

// A key is passed on when it has a code or a printable character. Ctrl+C has a control character
// as its text, so it gives KEY_C with KEY_MOD1 and no character. An exclamation mark has no code
// in the table but passes by its character. Shift pressed alone has neither and returns false,
// leaving rOut untouched.
bool WindowImpl::ToKeyEvent(const QKeyEvent& rEvt, KeyEvent& rOut) {
    const uint16_t nCode = ToKeyCode(rEvt.key());
    const String aText = String::FromUtf8(rEvt.text().toStdString());
    // The cast keeps characters from 0x80 up from counting as negative, and so as control
    // characters, where char is signed.
    const char c = aText.Len() == 1 && static_cast<unsigned char>(aText[0]) >= 0x20 ? aText[0] : 0;
    if (!nCode && !c) return false;
    rOut.nCode = uint16_t(nCode | ToModifier(rEvt.modifiers()));
    rOut.cCharCode = c;
    rOut.nRepeat = rEvt.isAutoRepeat() ? 1 : 0;
    return true;
}

QWidget* WindowImpl::ParentWidget() const { return pOwner ? WidgetOf(pOwner->GetParent()) : nullptr; }

// Paints one rectangle of the window. The steps depend on their order: the picture gets its size,
// the area is taken off the pending region, the background is laid, the owner draws over it, and
// the finished part goes to the screen.
void WindowImpl::PaintOwner(const QRect& rRect) {
    if (!pOwner || !pWidget) return;
    pOwner->pImpl_->EndLive();
    QImage& rPicture = pOwner->pImpl_->aPicture;
    const QSize aSize = pWidget->size();
    // A picture of another size is replaced, not stretched. An empty widget gets a null picture,
    // and painting stops below.
    if (rPicture.size() != aSize) {
        rPicture = aSize.isEmpty() ? QImage() : QImage(aSize, QImage::Format_RGB32);
        if (!rPicture.isNull()) {
            // Qt stores the resolution in dots per metre: 96 per inch is 96 / 0.0254, rounded to
            // 3780.
            rPicture.setDotsPerMeterX(qRound(pOwner->GetDPIX() / 0.0254));
            rPicture.setDotsPerMeterY(qRound(pOwner->GetDPIY() / 0.0254));
        }
    }
    if (rPicture.isNull()) return;
    // Done before the owner paints, so that an area it invalidates while painting stays pending.
    aPending -= rRect;
    {
        // The block ends this painter before the owner draws, because a QImage accepts one active
        // QPainter at a time.
        QPainter aErase(&rPicture);
        aErase.fillRect(rRect, aBackground);
    }
    pOwner->Paint(ToRectangle(rRect));
    QPainter aOut(pWidget);
    if (!aTracking.isNull()) {
        // The frame is drawn on a copy, so the kept picture stays free of it and taking the frame
        // away needs no repair.
        QImage aShown = rPicture.copy();
        QPainter p(&aShown);
        // XOR with white inverts each colour channel, 0x20 to 0xDF for instance, which sets the
        // frame off from dark and light ground alike.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QColor(255, 255, 255));
        // A one-pixel outline reaches one pixel beyond the width and height given to drawRect; the
        // shortening keeps it inside the rectangle.
        p.drawRect(aTracking.adjusted(0, 0, -1, -1));
        p.end();
        aOut.drawImage(rRect.topLeft(), aShown, rRect);
        return;
    }
    aOut.drawImage(rRect.topLeft(), rPicture, rRect);
}

Window::Window(Window* pParent, uint32_t nStyle) : pParent_(pParent), nStyle_(nStyle) {
    EnsureGuiApplication();
    NoteWindowMade();
    pWin_ = std::make_unique<WindowImpl>(nullptr);
    // Owner and WindowImpl are in place before the widget is made, as the widget refers to them
    // from its first event on.
    pWin_->pOwner = this;
    pWin_->pWidget = new WindowWidget(*pWin_, WindowImpl::WidgetOf(pParent));
}

Window::Window(Window* pParent, uint32_t nStyle, std::unique_ptr<WindowImpl> pImpl)
    : pParent_(pParent), nStyle_(nStyle), pWin_(std::move(pImpl)) {
    // For derived classes that bring their own widget, such as StatusBar and ToolBox. Until this
    // line the widget has no owner and its events go nowhere.
    pWin_->pOwner = this;
}

Window::~Window() {
    // Cut first, since deleting the widget can still send events, which must not reach an object
    // that is half destroyed.
    pWin_->pOwner = nullptr;
    delete pWin_->pWidget.data();
}

void Window::SetPosSizePixel(const Point& rPos, const Size& rSize) {
    if (pWin_->pWidget) pWin_->pWidget->setGeometry(rPos.x, rPos.y, rSize.width, rSize.height);
}
void Window::SetSizePixel(const Size& rSize) {
    if (pWin_->pWidget) pWin_->pWidget->resize(rSize.width, rSize.height);
}
Size Window::GetSizePixel() const {
    return pWin_->pWidget ? Size(pWin_->pWidget->width(), pWin_->pWidget->height()) : Size();
}
void Window::SetPosPixel(const Point& rPos) {
    if (pWin_->pWidget) pWin_->pWidget->move(rPos.x, rPos.y);
}
Point Window::GetPosPixel() const { return pWin_->pWidget ? Point(pWin_->pWidget->x(), pWin_->pWidget->y()) : Point(); }
Size Window::GetOutputSizePixel() const { return GetSizePixel(); }

void Window::Show(bool bVisible) {
    if (pWin_->pWidget) pWin_->pWidget->setVisible(bVisible);
}
// Qt also counts the parents: a shown window in a hidden parent is not visible. IsEnabled likewise
// is false below a disabled parent.
bool Window::IsVisible() const { return pWin_->pWidget && pWin_->pWidget->isVisible(); }
void Window::Enable(bool bEnable) {
    if (pWin_->pWidget) pWin_->pWidget->setEnabled(bEnable);
}
bool Window::IsEnabled() const { return pWin_->pWidget && pWin_->pWidget->isEnabled(); }

void Window::SetText(const String& rText) {
    if (pWin_->pWidget) pWin_->pWidget->setWindowTitle(QString::fromStdString(rText.ToUtf8()));
}
String Window::GetText() const {
    return pWin_->pWidget ? String::FromUtf8(pWin_->pWidget->windowTitle().toStdString()) : String();
}

void Window::Invalidate() {
    if (!pWin_->pWidget) return;
    // Qt keeps its own list of areas to repaint but does not offer it for reading, so the same
    // area is noted here for Update.
    pWin_->aPending = QRegion(pWin_->pWidget->rect());
    pWin_->pWidget->update();
}
void Window::SetMinSizePixel(const Size& rSize) {
    if (pWin_->pWidget) pWin_->pWidget->setMinimumSize(rSize.width, rSize.height);
}
void Window::InvalidateRect(const Rectangle& rRect) {
    if (!pWin_->pWidget) return;
    pWin_->aPending += ToQRect(rRect);
    pWin_->pWidget->update(ToQRect(rRect));
}
void Window::Update() {
    // Paints what is pending now, without running the message loop (no input
    // is handled meanwhile).
    if (!pWin_->pWidget || pWin_->aPending.isEmpty()) return;
    const QRegion aRegion = pWin_->aPending;
    // Emptied before the repaint, so that whatever the paint handler invalidates is kept for the
    // next round.
    pWin_->aPending = QRegion();
    pWin_->pWidget->repaint(aRegion);
}
void Window::Scroll(int32_t nDX, int32_t nDY) {
    if (!pWin_->pWidget) return;
    pImpl_->EndLive();
    QImage& rPicture = pImpl_->aPicture;
    if (!rPicture.isNull()) {
        // Source and target overlap, so the shift is drawn from a copy. The picture must move with
        // the screen, because later paints are copied from it.
        QImage aOld = rPicture.copy();
        QPainter p(&rPicture);
        p.drawImage(nDX, nDY, aOld);
    }
    // Moves the pixels and child widgets and has Qt repaint the strip that comes free: with nDY =
    // -20 that is the bottom 20 rows.
    pWin_->pWidget->scroll(nDX, nDY);
}

void Window::GrabFocus() {
    if (pWin_->pWidget) pWin_->pWidget->setFocus(Qt::OtherFocusReason);
}
bool Window::HasFocus() const { return pWin_->pWidget && pWin_->pWidget->hasFocus(); }
void Window::SetClickFocus(bool bTakes) {
    if (pWin_->pWidget) pWin_->pWidget->setFocusPolicy(bTakes ? Qt::ClickFocus : Qt::NoFocus);
}
void Window::CaptureMouse() {
    if (pWin_->pWidget) pWin_->pWidget->grabMouse();
}
void Window::ReleaseMouse() {
    if (pWin_->pWidget) pWin_->pWidget->releaseMouse();
}
bool Window::IsMouseCaptured() const { return pWin_->pWidget && QWidget::mouseGrabber() == pWin_->pWidget; }
void Window::SetPointer(PointerStyle eStyle) {
    // Remembered even when there is no widget to show it.
    ePointer_ = eStyle;
    if (pWin_->pWidget) pWin_->pWidget->setCursor(QCursor(ToShape(eStyle)));
}
void Window::EnableDrop(bool bEnable) {
    if (pWin_ && pWin_->pWidget) pWin_->pWidget->setAcceptDrops(bEnable);
}

void Window::ChangeBackgroundBrush(const Brush& rBrush) {
    const uint32_t n = rBrush.GetColor().GetRGB();
    // Takes the colour apart as red, green and blue bytes: 0x336699 gives 0x33, 0x66 and 0x99.
    // PaintOwner erases with it, so the whole window is invalidated afterwards.
    pWin_->aBackground = QColor(int((n >> 16) & 0xFF), int((n >> 8) & 0xFF), int(n & 0xFF));
    Invalidate();
}
void Window::InvertTracking(const Rectangle& rRect) {
    // The frame is kept beside the picture and drawn over each paint, so that
    // a repaint below it does not wipe it; a second call takes it away.
    const QRect a = ToQRect(rRect);
    // A different rectangle replaces the frame instead of adding a second one. The whole widget is
    // then updated, which covers both the old and the new place.
    pWin_->aTracking = pWin_->aTracking == a ? QRect() : a;
    if (pWin_->pWidget) pWin_->pWidget->update();
}

// The handlers do nothing by default, so a derived class overrides just those it needs.
void Window::MouseMove(const MouseEvent&) {}
void Window::MouseButtonDown(const MouseEvent&) {}
void Window::MouseButtonUp(const MouseEvent&) {}
void Window::KeyInput(const KeyEvent&) {}
void Window::Paint(const Rectangle&) {}
void Window::Resize() {}
void Window::GetFocus() {}
void Window::LoseFocus() {}
void Window::Command(const CommandEvent&) {}
// Refusing is the default: a window that does not override QueryDrop never has a drag accepted,
// even with drops enabled.
bool Window::Drop(const DropEvent&) { return false; }
bool Window::QueryDrop(const DropEvent&) { return false; }

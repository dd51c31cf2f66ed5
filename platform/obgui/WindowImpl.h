// The toolkit side of a Window, shared by the window kinds of this layer
// only. Never included above the GUI layer.
#pragma once

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

#include "obgui/Window.h"

class QKeyEvent;
class QMouseEvent;

struct WindowImpl {
    explicit WindowImpl(QWidget* pWidget) : pWidget(pWidget) {}
    // Owned: deleted with the Window unless the toolkit deleted it with its
    // parent before.
    QPointer<QWidget> pWidget;
    Window* pOwner = nullptr;
    QColor aBackground = QColor(255, 255, 255);
    QRect aTracking;   // the inverted tracking frame shown, or null
    QRegion aPending;  // invalidated and not painted yet (Window::Update)

    // Event translation for every widget kind that forwards to a Window.
    static MouseEvent ToMouseEvent(const QMouseEvent& rEvt, uint16_t nClicks);
    static bool ToKeyEvent(const QKeyEvent& rEvt, KeyEvent& rOut);
    // Draws the owner's Paint for the rectangle onto the widget.
    void PaintOwner(const QRect& rRect);
    QWidget* ParentWidget() const;
    static QWidget* WidgetOf(const Window* pWindow) {
        return pWindow && pWindow->GetImpl() ? pWindow->GetImpl()->pWidget.data() : nullptr;
    }
};

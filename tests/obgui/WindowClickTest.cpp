// Toolkit mouse events reach a Window with the click count of their press:
// the release after a double click counts 2 (a grid pane starts editing a
// cell on it).
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>

#include "obgui/Application.h"
#include "obgui/Window.h"
#include "obgui/WindowImpl.h"

namespace {

class ClickWindow : public Window {
public:
    ClickWindow() : Window(nullptr) {}
    void MouseButtonDown(const MouseEvent& rEvt) override { aClicks.push_back(rEvt.nClicks); }
    void MouseButtonUp(const MouseEvent& rEvt) override { aClicks.push_back(uint16_t(100 + rEvt.nClicks)); }
    std::vector<uint16_t> aClicks;  // presses as counted, releases as 100 + count
};

void Send(QWidget* pWidget, QEvent::Type eType) {
    const QPointF aPos(5, 5);
    const Qt::MouseButtons eHeld = eType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent aEvt(eType, aPos, pWidget->mapToGlobal(aPos), Qt::LeftButton, eHeld, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &aEvt);
}

}  // namespace

TEST(WindowClickTest, ReleaseCountsTheClicksOfItsPress) {
    ASSERT_TRUE(Application::Init());
    ClickWindow aWin;
    aWin.SetPosSizePixel(Point(0, 0), Size(40, 30));
    aWin.Show();
    QWidget* pWidget = WindowImpl::WidgetOf(&aWin);
    ASSERT_NE(pWidget, nullptr);
    // What the toolkit sends for a double click: press, release, the second
    // press as a double click, release.
    for (QEvent::Type e : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease, QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        Send(pWidget, e);
    EXPECT_EQ(aWin.aClicks, (std::vector<uint16_t>{1, 101, 2, 102, 1, 101}));
}

// Where the keyboard focus goes with the toolkit's own events: a click on a
// window that takes no focus leaves it with the window that typed, and a
// real message box gives it back to that window when it closes. Message
// boxes without a title of their own are titled with the product's name.
#include <string>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "obgui/Application.h"
#include "obgui/DialogSeam.h"
#include "obgui/MessageBox.h"
#include "obgui/Window.h"
#include "obgui/WindowImpl.h"

namespace {

// As the system delivers a click: the toolkit gives the window under the
// mouse the focus by its policy.
void Click(Window& rWin) { QTest::mouseClick(WindowImpl::WidgetOf(&rWin), Qt::LeftButton, {}, QPoint(3, 3)); }

struct FocusFixture {
    Window aFrame{nullptr};
    Window aGrid{&aFrame};
    Window aHeader{&aFrame};
    Window aOther{&aFrame};
    FocusFixture() {
        aFrame.SetPosSizePixel(Point(0, 0), Size(200, 100));
        aGrid.SetPosSizePixel(Point(0, 20), Size(100, 80));
        aHeader.SetPosSizePixel(Point(0, 0), Size(100, 20));
        aOther.SetPosSizePixel(Point(100, 0), Size(100, 100));
        // Neither the header nor the window around it, where the toolkit
        // looks next.
        aHeader.SetClickFocus(false);
        aFrame.SetClickFocus(false);
        for (Window* p : {&aFrame, &aGrid, &aHeader, &aOther}) p->Show();
        QWidget* pTop = WindowImpl::WidgetOf(&aFrame);
        pTop->activateWindow();
        QApplication::setActiveWindow(pTop);
        QCoreApplication::processEvents();
        aGrid.GrabFocus();
    }
};

}  // namespace

TEST(WindowFocusTest, AClickOnAWindowThatTakesNoFocusLeavesIt) {
    ASSERT_TRUE(Application::Init());
    FocusFixture f;
    ASSERT_TRUE(f.aGrid.HasFocus());
    Click(f.aHeader);
    EXPECT_TRUE(f.aGrid.HasFocus());
    Click(f.aOther);  // a window that takes it, for comparison
    EXPECT_TRUE(f.aOther.HasFocus());
}

TEST(WindowFocusTest, ABoxGivesTheFocusBackAndIsTitledWithTheProduct) {
    ASSERT_TRUE(Application::Init());
    FocusFixture f;
    ASSERT_TRUE(f.aGrid.HasFocus());
    Application::SetDisplayName(String("Tabrix"));
    std::string aTitle;
    // The box closes itself once it shows, as a user pressing OK would.
    QTimer aCloser;
    aCloser.setInterval(20);
    QObject::connect(&aCloser, &QTimer::timeout, [&aTitle] {
        if (QWidget* pBox = QApplication::activeModalWidget()) {
            aTitle = pBox->windowTitle().toStdString();
            // The box took the focus meanwhile.
            QWidget* pFocus = QApplication::focusWidget();
            if (pFocus) pFocus->clearFocus();
            pBox->close();
        }
    });
    aCloser.start();
    InfoBox(&f.aFrame, String("Fertig")).Execute();
    aCloser.stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(aTitle, "Tabrix");
    EXPECT_TRUE(f.aGrid.HasFocus());
}

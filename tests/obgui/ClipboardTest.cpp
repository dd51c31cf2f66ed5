// The system clipboard at the toolkit's edge: the program's texts (code page
// 1252) become UTF-8 for other programs and back, its own data object comes
// back as itself while it is the clipboard's, and toolkit drops reach a
// window's Drop with the data object.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QDropEvent>
#include <QtGui/QGuiApplication>

#include "obgui/Application.h"
#include "obgui/Clipboard.h"
#include "obgui/Window.h"
#include "obgui/WindowImpl.h"

namespace {

// Offers one text; counts how often it was asked.
class TextData : public ObDataObject {
public:
    explicit TextData(std::string s) : aText_(std::move(s)) { aTypes_.push_back(ObDataType{OB_FORMAT_STRING}); }
    const std::vector<ObDataType>& GetTypeList() override { return aTypes_; }
    bool GetData(ObDataMedium& r) override {
        if (r.nFormat != OB_FORMAT_STRING) return false;
        ++nAsked;
        r.aBytes.assign(aText_.begin(), aText_.end());
        r.aBytes.push_back(0);
        return true;
    }
    int nAsked = 0;

private:
    std::string aText_;
    std::vector<ObDataType> aTypes_;
};

class DropWindow : public Window {
public:
    DropWindow() : Window(nullptr) {}
    bool QueryDrop(const DropEvent&) override { return true; }
    bool Drop(const DropEvent& r) override {
        if (r.pData) r.pData->GetText(aDropped);
        bMove = r.bMove;
        return true;
    }
    std::string aDropped;
    bool bMove = false;
};

}  // namespace

TEST(ClipboardTest, TextsCrossTheEdgeInBothDirections) {
    ASSERT_TRUE(Application::Init());
    QClipboard* pClip = QGuiApplication::clipboard();
    ASSERT_NE(pClip, nullptr);
    struct Row {
        const char* pName;
        std::string aProgram;  // code page 1252
        const char* pOutside;  // UTF-8
    };
    const Row aRows[] = {
        {"umlauts and sharp s", "Gr\xFC\xDF" "e \xC4", "Grüße Ä"},
        {"euro and quotes of 0x80..0x9F", "\x80 \x84" "a\x93", "€ „a“"},
        {"tabs and lines", "1\t2\r\n3", "1\t2\r\n3"},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.pName);
        // The program's text as other programs read it: lazily, no 0 byte.
        auto x = std::make_shared<TextData>(r.aProgram);
        ObClipboard::SetDataObject(x);
        EXPECT_EQ(x->nAsked, 0);
        EXPECT_EQ(pClip->text().toStdString(), r.pOutside);
        EXPECT_GE(x->nAsked, 1);
        // While it is the clipboard's, the program gets its own object back.
        EXPECT_EQ(ObClipboard::GetDataObject().get(), x.get());
        // Another program's text as the program reads it.
        pClip->setText(QString::fromUtf8(r.pOutside));
        ObDataObjectRef y = ObClipboard::GetDataObject();
        ASSERT_TRUE(y);
        std::string s;
        ASSERT_TRUE(y->GetText(s));
        EXPECT_EQ(s, r.aProgram);
    }
    // Outside the code page: a question mark.
    pClip->setText(QString::fromUtf8("a✓b"));
    std::string s;
    ASSERT_TRUE(ObClipboard::GetDataObject()->GetText(s));
    EXPECT_EQ(s, "a?b");
    // Emptied, the clipboard lets the program's object go.
    auto x = std::make_shared<TextData>("x");
    std::weak_ptr<TextData> w = x;
    ObClipboard::SetDataObject(x);
    x.reset();
    EXPECT_FALSE(w.expired());
    ObClipboard::SetDataObject(nullptr);
    EXPECT_TRUE(w.expired());
}

TEST(ClipboardTest, ToolkitDropsReachTheWindowWithTheData) {
    ASSERT_TRUE(Application::Init());
    DropWindow aWin;
    aWin.SetPosSizePixel(Point(0, 0), Size(60, 40));
    aWin.EnableDrop(true);
    aWin.Show();
    QWidget* pWidget = WindowImpl::WidgetOf(&aWin);
    ASSERT_NE(pWidget, nullptr);
    EXPECT_TRUE(pWidget->acceptDrops());
    QMimeData aData;
    aData.setText(QString::fromUtf8("7\t€"));
    // The toolkit sends a drop to the window that took the drag's entry.
    QDragEnterEvent aEnter(QPoint(5, 5), Qt::MoveAction | Qt::CopyAction, &aData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &aEnter);
    EXPECT_TRUE(aEnter.isAccepted());
    QDropEvent aEvt(QPointF(5, 5), Qt::MoveAction | Qt::CopyAction, &aData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &aEvt);
    EXPECT_EQ(aWin.aDropped, "7\t\x80");
    EXPECT_TRUE(aEvt.isAccepted());
}

// The page preview's window: one printed page at a time, the paper white on
// a grey ground, at the screen's size times the zoom, scrolled by the
// preview's scroll bars. Each paint lays the document out anew through a
// page printer, so the page shows every change; a paint that arrives while
// one runs returns at once.
#pragma once

#include <cstdint>
#include <functional>

#include "obgui/Window.h"
#include "rtools/Date.h"
#include "rtools/String.h"

class TxDocument;

class TxPreviewWindow : public Window {
public:
    TxPreviewWindow(Window* pParent, TxDocument& rDoc, const String& rTitle);
    ~TxPreviewWindow() override;

    int32_t GetPage() const { return nPage_; }
    // Valid after a paint: the page count and the factors are known then.
    bool IsPageKnown() const { return bPageKnown_; }
    int32_t GetPageCount() const { return nPageCount_; }
    // The previous and the next page; false (nothing changes) on the first
    // page, on the last one, and for the next page before the first paint.
    bool PreviousPage();
    bool NextPage();
    // Percent, 10..400; the scroll offset starts again at the top left.
    void SetZoom(uint16_t nZoom);
    uint16_t GetZoom() const { return nZoom_; }
    void SetScrollOffset(const Point& rOffset);
    const Point& GetScrollOffset() const { return aOffset_; }
    // The paper in window pixels at the zoom (the scroll bars' ranges).
    Size GetPaperSizePixel() const;
    // A change of the document: date and time taken anew, the page repainted.
    void Refresh();
    // Told after every change of page, zoom or content (the shell's scroll
    // bars follow it).
    void SetChangeHdl(std::function<void()> fn) { fnChange_ = std::move(fn); }

    // Paints the shown page onto the device as onto the window.
    void PaintPage(OutputDevice& rDev);

    void Paint(const Rectangle& rRect) override;
    void KeyInput(const KeyEvent& rEvt) override;

private:
    void Changed();

    TxDocument& rDoc_;
    String aTitle_;
    bool bPainting_ = false;
    Point aOffset_;
    int32_t nPage_ = 0;
    uint16_t nZoom_ = 100;
    Date aDate_;
    Time aTime_;
    bool bPageKnown_ = false;
    int32_t nPageCount_ = 0;
    std::function<void()> fnChange_;
};

// Editing a chart in place: over the chart's rectangle in its container's
// window the chart as it is now, in a hatched frame, and beside it (below,
// else above) a bar with the chart's type, legend, titles, where its series
// run and the range it is drawn from. Every change the user makes goes to
// the container at once through the handlers, so that the chart shown is
// the chart as it will be stored; Escape in the frame or the bar asks the
// container to end the editing. The container owns the editor and ends it
// by deleting it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "chartkit/ChartObject.h"
#include "obgui/Graphic.h"
#include "obgui/Window.h"

class CheckBox;
class Edit;
class FixedText;
class ListBox;
class RadioButton;

// The texts of the bar, in the user's language (the container's resources).
struct ChartEditTexts {
    String aType, aLegend, aTitle, aXAxis, aYAxis, aSeries, aRows, aColumns, aRange, aBadRange;
    std::vector<String> aTypes;  // one per ChartType, in its order
};

class ChartEditWindow {
public:
    // rRect: the chart's rectangle in pixels of pParent; rRange the text of
    // the range it is drawn from (empty for a chart without one).
    ChartEditWindow(Window* pParent, const Rectangle& rRect, const ChartObject& rChart, const String& rRange,
                    const ChartEditTexts& rTexts);
    ~ChartEditWindow();
    ChartEditWindow(const ChartEditWindow&) = delete;
    ChartEditWindow& operator=(const ChartEditWindow&) = delete;

    // The chart's rectangle moved (the container scrolled or zoomed).
    void SetPlace(const Rectangle& rRect);
    const Rectangle& GetPlace() const { return aRect_; }
    const ChartObject& GetChart() const { return aChart_; }
    // New numbers for the chart shown (the range changed or its cells).
    void SetData(ChartData aData);

    // After the type, legend, a title or where the series run changed.
    void SetChangeHdl(std::function<void(ChartEditWindow&)> fn) { fnChange_ = std::move(fn); }
    // After the range text changed: true when the container took it; the
    // bar says so when it did not.
    void SetRangeHdl(std::function<bool(ChartEditWindow&, const String&)> fn) { fnRange_ = std::move(fn); }
    // Escape: the container ends the editing (and deletes the editor).
    void SetEndHdl(std::function<void(ChartEditWindow&)> fn) { fnEnd_ = std::move(fn); }

    // The windows and controls, for the container and tests.
    Window& GetFrame() const;
    Window& GetBar() const;
    ListBox& GetTypeList() const { return *pType_; }
    CheckBox& GetLegendBox() const { return *pLegend_; }
    Edit& GetTitleField() const { return *pTitle_; }
    Edit& GetXAxisField() const { return *pXTitle_; }
    Edit& GetYAxisField() const { return *pYTitle_; }
    RadioButton& GetRowsButton() const { return *pRows_; }
    RadioButton& GetColumnsButton() const { return *pColumns_; }
    Edit& GetRangeField() const { return *pRange_; }
    // Shown while the range text is not one the container took.
    bool IsRangeRefused() const { return bRangeRefused_; }
    // The picture the frame shows (the chart at the rectangle's size).
    const Graphic& GetPicture() const { return aPicture_; }

    // Escape (the frame's and the bar's windows hand it here).
    void EndByUser();

private:
    class Frame;
    class Bar;
    void Changed();
    void Redraw();
    void Arrange();
    void ShowSeriesIn();

    ChartObject aChart_;
    Rectangle aRect_;
    Graphic aPicture_;
    bool bRangeRefused_ = false;
    std::unique_ptr<Frame> pFrame_;
    std::unique_ptr<Bar> pBar_;
    std::unique_ptr<FixedText> pTypeText_, pTitleText_, pXText_, pYText_, pSeriesText_, pRangeText_, pBadRange_;
    std::unique_ptr<ListBox> pType_;
    std::unique_ptr<CheckBox> pLegend_;
    std::unique_ptr<Edit> pTitle_, pXTitle_, pYTitle_, pRange_;
    std::unique_ptr<RadioButton> pRows_, pColumns_;
    std::function<void(ChartEditWindow&)> fnChange_, fnEnd_;
    std::function<bool(ChartEditWindow&, const String&)> fnRange_;
};

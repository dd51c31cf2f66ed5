// Embedded objects activated in place: the object's own editing opens over
// its rectangle in a grid pane of the table view, at the rectangle's top
// left and at the view's zoom, and follows it while the pane scrolls or
// zooms. Of the program's kinds only charts have such an editing
// (chartkit's ChartEditWindow: type, legend, titles, where the series run,
// and the range, which re-links the chart's range); an image object and an
// object of a kind the program does not know have none.
//
// What the editing changes goes into the document at once (the object's
// stored form and the chart list); when it ends it becomes one undo step.
// It ends with Escape, a click in the pane outside it, a change of the
// shown table, the object leaving its page, or the view going. At most one
// object is active in place in the program.
#pragma once

#include "chartkit/ChartObject.h"

class ChartEditWindow;
class DrawObject;
class TxChartRange;
class TxDocument;
class TxTabView;

// The numbers of a chart range as a chart draws them (series as eIn says);
// an empty chart for a range without a number.
ChartData TxChartDataOfRange(const TxDocument& rDoc, const TxChartRange& rRange, ChartSeriesIn eIn);

// Activates the embedded object of the view's shown page in place in the
// view's active pane; an object active before is deactivated first. False
// (nothing opened) for an object that has no editing in place, one that is
// not on the shown page, and a stored chart that does not load.
bool TxActivateObject(TxTabView& rView, DrawObject& rObj);
// The object active in place in the view; null for none.
DrawObject* TxGetActiveObject(const TxTabView& rView);
// Ends the activation in the view (nothing without one).
void TxDeactivateObject(TxTabView& rView);
// The editing of the chart active in the view; null for none.
ChartEditWindow* TxGetActiveChartEditor(const TxTabView& rView);
// Puts the editing over the object's rectangle again, or ends it when the
// view shows another table or the object left the page (its timer does
// this by itself).
void TxPlaceActiveObject(TxTabView& rView);

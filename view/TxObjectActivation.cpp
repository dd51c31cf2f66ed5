/*
 * Lets the user edit one embedded chart at a time in a ChartEditWindow placed over its pane.
 * TxActivateObject takes a snapshot of the object's stored data and chart range, opens the editor
 * and hooks its callbacks, which write each change straight into the object and the document's
 * chart list. A shared timer keeps the editor over the object and carries out the end the user
 * asked for. TxDeactivateObject compares the present state with the snapshot and records one undo
 * step if they differ. All of this hangs on the single pointer pActive, and a chart and its range
 * find each other by the object's persist name.
 */
#include "view/TxObjectActivation.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "chartkit/ChartEditWindow.h"
#include "core/TxAddress.h"
#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "data/TxChartRange.h"
#include "drawmodel/DrawModel.h"
#include "drawmodel/DrawObject.h"
#include "obgui/Timer.h"
#include "rtools/ResourceManager.h"
#include "view/TxGridPane.h"
#include "view/TxTabView.h"
#include "view/draw/TxDrawView.h"

namespace {

constexpr uint16_t RID_CHART_TEXTS = 25694;  // the chart dialog's list
constexpr uint16_t STR_CHART_EDIT = 26806;   // the undo step
constexpr uint32_t kFollowMs = 200;

const ResourceManager& Resources() {
    static const ResourceManager aRes(String("tabrix3"));
    return aRes;
}

// The range a chart is drawn from, or none.
struct ChartLink {
    // aArea counts only while this is set. An unlinked value keeps the default area, so that two
    // unlinked ones compare equal.
    bool bLinked = false;
    TxArea aArea;
    friend bool operator==(const ChartLink&, const ChartLink&) = default;
};

// Null when the document has no chart collection, when the collection is of another type, or when
// making one failed, so callers test the result. With bMake false the document stays untouched.
TxChartList* ChartListOf(TxDocument& rDoc, bool bMake) {
    if (!rDoc.GetChartCollection() && bMake) rDoc.SetChartCollection(new (std::nothrow) TxChartList());
    return dynamic_cast<TxChartList*>(rDoc.GetChartCollection());
}

// A range that exists but is not valid reads as no link, the same as a missing one.
ChartLink LinkOf(TxDocument& rDoc, const String& rName) {
    ChartLink l;
    const TxChartList* pList = ChartListOf(rDoc, false);
    const TxChartRange* p = pList ? pList->FindName(rName) : nullptr;
    if (p && p->IsValid()) {
        l.bLinked = true;
        l.aArea.nTab = p->GetTab();
        p->GetArea(l.aArea.nCol1, l.aArea.nRow1, l.aArea.nCol2, l.aArea.nRow2);
    }
    return l;
}

// The chart of that name drawn from the area (or from none): its ranges
// before go.
void SetLink(TxDocument& rDoc, const String& rName, const ChartLink& rLink) {
    // Goes through the whole list, as several ranges may bear the name, and counts down so that a
    // removal does not shift the entries still to be visited.
    if (TxChartList* pList = ChartListOf(rDoc, false))
        for (uint16_t i = pList->GetCount(); i-- > 0;)
            if (const TxChartRange* p = pList->GetRange(i); p && p->GetName() == rName) pList->AtFree(i);
    // For an unlinked value the removal above is the whole job.
    if (!rLink.bLinked) return;
    if (TxChartList* pList = ChartListOf(rDoc, true)) {
        const TxArea& a = rLink.aArea;
        if (auto* p = new (std::nothrow) TxChartRange(&rDoc, a.nTab, a.nCol1, a.nRow1, a.nCol2, a.nRow2, rName))
            pList->InsertRange(p);
    }
}

// The undo of an editing in place: the object's stored form and its
// chart's range before (swapped with the present ones).
class TxUndoObjectEdit : public DrawUndoAction {
public:
    // Keeps plain pointers to the object and the document, so both must outlive the action. The
    // name is copied here and serves each later lookup of the range.
    TxUndoObjectEdit(DrawObject* pObj, TxDocument* pDoc, std::vector<uint8_t> aData, const ChartLink& rLink)
        : pObj_(pObj), pDoc_(pDoc), aName_(pObj->GetPersistName()), aData_(std::move(aData)), aLink_(rLink) {}
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }

private:
    // One exchange serves both directions. After an edit from A to B the action holds A; Undo puts
    // A back and keeps B, Redo puts B back and keeps A. The present data and range must be read
    // before SetData and SetLink replace them.
    void Swap() {
        std::vector<uint8_t> aNow = pObj_->GetData();
        const ChartLink aNowLink = LinkOf(*pDoc_, aName_);
        pObj_->SetData(std::move(aData_));
        SetLink(*pDoc_, aName_, aLink_);
        aData_ = std::move(aNow);
        aLink_ = aNowLink;
    }
    DrawObject* pObj_;
    TxDocument* pDoc_;
    String aName_;
    std::vector<uint8_t> aData_;
    ChartLink aLink_;
};

// The state of one editing in place. View and object are only pointed to, the editor is owned.
// aOldData and aOldLink hold the state at activation; bEnd is set by the editor's end handler and
// read later by Follow and TxDeactivateObject.
struct Activation {
    TxTabView* pView = nullptr;
    DrawObject* pObj = nullptr;
    uint16_t nTab = 0;
    uint16_t nPane = 0;
    std::vector<uint8_t> aOldData;
    ChartLink aOldLink;
    ChartSeriesIn eIn = CHART_SERIES_AUTO;
    bool bEnd = false;
    std::unique_ptr<ChartEditWindow> pEdit;
};

// The one object active in place.
Activation* pActive = nullptr;

// Follows the active object and ends the activation that the user ended:
// from the message loop, so that the editing's windows go outside their own
// handlers. It lives as long as the program.
void Follow(Timer& rTimer);
Timer& FollowTimer() {
    static Timer* p = [] {
        auto* t = new Timer();
        t->SetTimeoutHdl(Follow);
        return t;
    }();
    return *p;
}

void Follow(Timer& rTimer) {
    if (!pActive) return;
    TxTabView& rView = *pActive->pView;
    if (pActive->bEnd) {
        TxDeactivateObject(rView);
        return;
    }
    TxPlaceActiveObject(rView);
    // Placing may itself have ended the activation, so pActive is tested again; the timer is
    // started anew only while an object is still active.
    if (pActive) {
        rTimer.SetTimeout(kFollowMs);
        rTimer.Start();
    }
}

// Asked before the active object is used, as the activation does not own it. Only the result of
// GetPosition matters, the position is dropped.
bool IsOnShownPage(TxTabView& rView, const DrawObject* pObj) {
    TxDrawView* pDraw = rView.GetDrawView();
    const TxDrawPage* pPage = pDraw ? pDraw->GetPage() : nullptr;
    uint16_t nPos = 0;
    return pPage && pPage->GetPosition(pObj, nPos);
}

// The object's rectangle in pixels of the pane, at the view's zoom.
Rectangle PixelRect(TxTabView& rView, uint16_t nPane, const DrawObject& rObj) {
    const TxDrawMapping aMap(rView.GetViewState(), nPane);
    const Rectangle& r = rObj.GetRect();
    const Point tl = aMap.ToPixel(r.TopLeft()), br = aMap.ToPixel(r.BottomRight());
    return Rectangle(tl.x, tl.y, std::max(tl.x, br.x), std::max(tl.y, br.y));
}

// Unlinked gives an empty text, which TakeRange in turn reads as no range.
String RangeText(TxDocument& rDoc, const ChartLink& rLink) {
    String aText;
    if (rLink.bLinked) FormatAreaText(rLink.aArea, aText, &rDoc, true);
    return aText;
}

ChartData DataOf(TxDocument& rDoc, const String& rName, ChartSeriesIn eIn) {
    const TxChartList* pList = ChartListOf(rDoc, false);
    const TxChartRange* p = pList ? pList->FindName(rName) : nullptr;
    return p && p->IsValid() ? TxChartDataOfRange(rDoc, *p, eIn) : ChartData();
}

ChartEditTexts ChartTexts() {
    const ResourceManager& r = Resources();
    auto list = [&](uint16_t n) {
        String s = r.GetListString(RID_CHART_TEXTS, n);
        // The bar's labels carry no mnemonic.
        std::string t = s.GetStr();
        std::erase(t, '~');
        return String(t.c_str());
    };
    // The numbers are fixed positions in the resource list. The type names start at 10 and the
    // series label is at 16, so there is room for six types; a seventh would read entry 16.
    ChartEditTexts t;
    t.aType = list(1), t.aTitle = list(2), t.aXAxis = list(3), t.aYAxis = list(4), t.aLegend = list(9);
    for (uint16_t n = 0; n < CHART_TYPE_COUNT; ++n) t.aTypes.push_back(list(uint16_t(10 + n)));
    t.aSeries = list(16), t.aRows = list(17), t.aColumns = list(18), t.aRange = list(19), t.aBadRange = list(20);
    return t;
}

// The user's range text: a block of one table, or nothing (the chart
// drawn from no cells). False for a text that is neither.
bool TakeRange(Activation& rAct, const String& rText) {
    TxDocument* pDoc = rAct.pView->GetDocument();
    if (!pDoc || !IsOnShownPage(*rAct.pView, rAct.pObj)) return false;
    ChartLink aLink;
    std::string t = rText.GetStr();
    if (t.find_first_not_of(' ') != std::string::npos) {
        TxRefAddress aStart, aEnd;
        if (!ParseAreaText(pDoc, rText, rAct.nTab, aStart, aEnd) || aStart.GetTab() != aEnd.GetTab() ||
            !pDoc->HasTable(aStart.GetTab()))
            return false;
        aLink.bLinked = true;
        // The corners may be typed in any order: a start at column 2, row 4 and an end at column
        // 0, row 1 give columns 0 to 2 and rows 1 to 4.
        aLink.aArea =
            TxArea(aStart.GetTab(), std::min(aStart.GetCol(), aEnd.GetCol()), std::min(aStart.GetRow(), aEnd.GetRow()),
                   std::max(aStart.GetCol(), aEnd.GetCol()), std::max(aStart.GetRow(), aEnd.GetRow()));
    }
    const String aName = rAct.pObj->GetPersistName();
    // An unchanged range leaves the chart list alone, but the editor gets its data afresh either
    // way.
    if (LinkOf(*pDoc, aName) != aLink) SetLink(*pDoc, aName, aLink);
    rAct.pEdit->SetData(DataOf(*pDoc, aName, rAct.eIn));
    return true;
}

void Changed(Activation& rAct) {
    if (!IsOnShownPage(*rAct.pView, rAct.pObj)) return;
    const ChartObject& rChart = rAct.pEdit->GetChart();
    rAct.pObj->SetData(rChart.Store());
    // Rows or columns as series changes how the cells are read, so the data is built again. eIn is
    // updated first because DataOf takes it from there.
    if (rChart.GetSeriesIn() != rAct.eIn) {
        rAct.eIn = rChart.GetSeriesIn();
        if (TxDocument* pDoc = rAct.pView->GetDocument())
            rAct.pEdit->SetData(DataOf(*pDoc, rAct.pObj->GetPersistName(), rAct.eIn));
    }
}

}  // namespace

// Reads the block row by row into two tables of the same shape. A cell without a number counts as
// 0.0 in the values, and one without string data leaves an empty text. An invalid range yields no
// rows and so ends as empty chart data.
ChartData TxChartDataOfRange(const TxDocument& rDoc, const TxChartRange& rRange, ChartSeriesIn eIn) {
    uint16_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    rRange.GetArea(c1, r1, c2, r2);
    const uint16_t nTab = rRange.GetTab();
    std::vector<std::vector<double>> aValues;
    std::vector<std::vector<String>> aTexts;
    bool bNumbers = false;
    for (uint16_t r = r1; r <= r2 && rRange.IsValid(); ++r) {
        aValues.emplace_back();
        aTexts.emplace_back();
        for (uint16_t c = c1; c <= c2; ++c) {
            String aText;
            if (rDoc.HasStringData(c, r, nTab)) rDoc.GetString(c, r, nTab, aText);
            const bool bValue = rDoc.HasValueData(c, r, nTab);
            bNumbers = bNumbers || bValue;
            aValues.back().push_back(bValue ? rDoc.GetValue(c, r, nTab) : 0.0);
            aTexts.back().push_back(aText);
            // With a last column of 65535 the loop condition would hold for each uint16_t value
            // and the counter would wrap to 0; the same goes for the rows below.
            if (c == 0xFFFF) break;
        }
        if (r == 0xFFFF) break;
    }
    // Without a number the chart is empty but for its title.
    return bNumbers ? ChartDataFromBlock(aValues, aTexts, eIn) : ChartData();
}

// Ends a running activation first, even if the new object is then refused. False means that
// nothing is active afterwards.
bool TxActivateObject(TxTabView& rView, DrawObject& rObj) {
    if (pActive) TxDeactivateObject(*pActive->pView);
    TxDocument* pDoc = rView.GetDocument();
    TxGridPane* pPane = rView.GetActivePane();
    if (!pDoc || !pPane || rObj.GetKind() != DRAWOBJ_OLE || !IsOnShownPage(rView, &rObj)) return false;
    // Only charts are edited in place: an image object and an object of a
    // kind the program does not know stay as they are.
    ChartObject aChart;
    if (!ChartHasClassId(rObj.GetData(), CHART_CLASS_ID) || !aChart.Load(rObj.GetData())) return false;
    auto p = std::make_unique<Activation>();
    p->pView = &rView;
    p->pObj = &rObj;
    p->nTab = rView.GetDrawView()->GetTable();
    p->nPane = pPane->GetPaneNo();
    // The snapshot for undo, taken before the editor exists and can change anything.
    p->aOldData = rObj.GetData();
    p->aOldLink = LinkOf(*pDoc, rObj.GetPersistName());
    p->eIn = aChart.GetSeriesIn();
    aChart.SetData(DataOf(*pDoc, rObj.GetPersistName(), p->eIn));
    p->pEdit = std::make_unique<ChartEditWindow>(pPane, PixelRect(rView, p->nPane, rObj), aChart,
                                                 RangeText(*pDoc, p->aOldLink), ChartTexts());
    // The handlers keep a reference to the Activation on the heap. It stays valid when release()
    // passes the pointer to pActive, and the editor that holds the handlers is destroyed no later
    // than the Activation.
    Activation& rAct = *p;
    rAct.pEdit->SetChangeHdl([&rAct](ChartEditWindow&) { Changed(rAct); });
    rAct.pEdit->SetRangeHdl([&rAct](ChartEditWindow&, const String& rText) { return TakeRange(rAct, rText); });
    // Ended from the message loop: the editor's own key handler is running.
    rAct.pEdit->SetEndHdl([&rAct](ChartEditWindow&) {
        rAct.bEnd = true;
        Timer& rTimer = FollowTimer();
        rTimer.Stop();
        rTimer.SetTimeout(0);
        rTimer.Start();
    });
    pActive = p.release();
    Timer& rTimer = FollowTimer();
    rTimer.Stop();
    rTimer.SetTimeout(kFollowMs);
    rTimer.Start();
    return true;
}

DrawObject* TxGetActiveObject(const TxTabView& rView) {
    return pActive && pActive->pView == &rView ? pActive->pObj : nullptr;
}

// The editor belongs to the activation, so the pointer is good only until TxDeactivateObject.
ChartEditWindow* TxGetActiveChartEditor(const TxTabView& rView) {
    return pActive && pActive->pView == &rView ? pActive->pEdit.get() : nullptr;
}

void TxDeactivateObject(TxTabView& rView) {
    if (!pActive || pActive->pView != &rView) return;
    std::unique_ptr<Activation> p(pActive);
    // Cleared before the rest, so that a call coming back in during the teardown finds nothing
    // active; p keeps the state alive until the function returns.
    pActive = nullptr;
    FollowTimer().Stop();
    TxDrawView* pDraw = rView.GetDrawView();
    TxDocument* pDoc = rView.GetDocument();
    // What changed becomes one undo step.
    if (pDraw && pDoc && IsOnShownPage(rView, p->pObj)) {
        const ChartLink aLink = LinkOf(*pDoc, p->pObj->GetPersistName());
        if (p->pObj->GetData() != p->aOldData || aLink != p->aOldLink) {
            auto pGroup = std::make_unique<DrawUndoGroup>();
            pGroup->SetComment(Resources().GetString(STR_CHART_EDIT));
            // The object already has its new state, so the action is given only the old one to
            // swap in.
            pGroup->AddAction(std::make_unique<TxUndoObjectEdit>(p->pObj, pDoc, p->aOldData, p->aOldLink));
            pDraw->AddUndoAction(std::move(pGroup));
        }
    }
    p->pEdit.reset();
    if (pDraw) pDraw->Repaint();
    // Ended by Escape, the keys go back to the cells.
    if (TxGridPane* pPane = rView.GetPane(p->nPane); pPane && p->bEnd) pPane->GrabFocus();
}

// Ends the activation instead of moving the editor when the view shows another table or the object
// has left the page. Callers must therefore test pActive again afterwards.
void TxPlaceActiveObject(TxTabView& rView) {
    if (!pActive || pActive->pView != &rView) return;
    TxDrawView* pDraw = rView.GetDrawView();
    if (!pDraw || pDraw->GetTable() != pActive->nTab || !IsOnShownPage(rView, pActive->pObj)) {
        TxDeactivateObject(rView);
        return;
    }
    pActive->pEdit->SetPlace(PixelRect(rView, pActive->nPane, *pActive->pObj));
}

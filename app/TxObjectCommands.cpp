/*
 * Puts pictures and charts into the draw view at the cell cursor and keeps charts tied to the
 * cells they show. A linked chart has two parts, a stored DrawObject and a TxChartRange in the
 * document's chart list, joined by name: InsertChart gives both the same one, ObjectPicture finds
 * the range by it, and the update command finds the objects by it. TxInstallObjectKinds registers
 * ObjectPicture, which draws the charts. A command marks its request done only after something was
 * inserted or updated; a cancelled dialog leaves it open.
 */
#include "app/TxObjectCommands.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/TxDocShell.h"
#include "app/TxTabViewShell.h"
#include "chartkit/ChartObject.h"
#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "data/TxChartRange.h"
#include "dialogs/TxChartDialog.h"
#include "dialogs/TxSelectEntryDialog.h"
#include "drawmodel/DrawObject.h"
#include "obgui/DialogSeam.h"
#include "obgui/Graphic.h"
#include "obgui/MessageBox.h"
#include "plxapp/PlxShell.h"
#include "rtools/ResourceManager.h"
#include "view/TxObjectActivation.h"
#include "view/TxTabView.h"
#include "view/draw/TxDrawClipboard.h"
#include "view/draw/TxDrawView.h"

namespace {

enum : uint16_t {
    SID_INSERT_OBJECT = 5561,
    SID_INSERT_CHART = 10140,
    SID_INSERT_IMAGE = 10241,
    SID_UPDATE_CHARTS = 20013,
};

constexpr uint16_t STR_NO_CHART_AT_CURSOR = 135;
constexpr uint16_t STR_INSERT_IMAGE_TITLE = 25129;
constexpr uint16_t STR_IMAGE_UNREADABLE = 26800;
constexpr uint16_t STR_INSERT_OBJECT_TITLE = 26801;
constexpr uint16_t STR_INSERT_OBJECT_LABEL = 26802;
constexpr uint16_t STR_OBJECT_KIND_CHART = 26803;
constexpr uint16_t STR_OBJECT_KIND_IMAGE = 26804;
constexpr uint16_t STR_CHART_DAMAGED = 26805;

String Text(uint16_t nId) { return ResourceManager(String("tabrix3")).GetString(nId); }

// Einfügen > Grafik...: a picture from a file at the cursor cell, at the
// size it wants.
bool InsertImage(TxTabViewShell& rShell) {
    TxTabView& rView = rShell.GetView();
    TxDrawView* pDraw = rView.GetDrawView();
    // Tested before the dialog, so that the user does not pick a file that could not be placed.
    if (!pDraw) return false;
    FileDialogRequest aReq;
    aReq.aTitle = Text(STR_INSERT_IMAGE_TITLE);
    aReq.aFilters = {{String("Alle Grafiken"), String("*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.svg")},
                     {String("PNG"), String("*.png")},
                     {String("JPEG"), String("*.jpg;*.jpeg")},
                     {String("BMP"), String("*.bmp")},
                     {String("GIF"), String("*.gif")},
                     {String("SVG"), String("*.svg")}};
    Window* pParent = rShell.GetDialogParent();
    const FileDialogAnswer aAns = GetDialogHandler().RunFileDialog(aReq, pParent);
    if (!aAns.bOk) return false;
    Graphic aGraphic;
    // The filters only narrow the list shown; whether the file is a usable picture is decided
    // here, and a failed import inserts nothing.
    if (!aGraphic.ImportFile(aAns.aPath)) {
        ErrorBox(pParent, WB_OK, Text(STR_IMAGE_UNREADABLE)).Execute();
        return false;
    }
    const Size aSize = aGraphic.GetPrefSize();
    const Point aPos = rView.GetCursorDrawPos();
    // Right and bottom are inclusive, hence the - 1: a width of 100 at x = 500 covers 500 to 599.
    auto pObj = std::make_unique<DrawObject>(
        DRAWOBJ_GRAPHIC, Rectangle(aPos.x, aPos.y, aPos.x + aSize.width - 1, aPos.y + aSize.height - 1), TXLAYER_FRONT);
    pObj->SetData(aGraphic.GetBytes());
    return pDraw->InsertObject(std::move(pObj)) != nullptr;
}

// The document's chart list, made when the document has none yet.
TxChartList* ChartListOf(TxDocument& rDoc) {
    // The allocation may yield null, and the collection may be of another class. The cast answers
    // null in both cases, so callers must test the result.
    if (!rDoc.GetChartCollection()) rDoc.SetChartCollection(new (std::nothrow) TxChartList());
    return dynamic_cast<TxChartList*>(rDoc.GetChartCollection());
}

// What the draw view shows of an embedded object: a chart drawn from its
// range's cells. Other kinds, and a stored chart that does not load, show
// as a frame. The last pictures are kept while nothing they show changed.
Graphic ObjectPicture(const DrawObject& rObj, const TxDocument* pDoc, const Size& rPixels, uint16_t nDensity) {
    const std::vector<uint8_t>& rStored = rObj.GetData();
    if (!ChartHasClassId(rStored, CHART_CLASS_ID)) return Graphic();
    ChartObject aChart;
    if (!aChart.Load(rStored)) return Graphic();
    // The stored chart gives type, titles and the like; its data is replaced by the current cells
    // when the list has a range under the object's name. Without a document or such a range the
    // stored data is drawn.
    if (pDoc)
        if (auto* pList = dynamic_cast<const TxChartList*>(pDoc->GetChartCollection()))
            if (const TxChartRange* pRange = pList->FindName(rObj.GetPersistName()))
                aChart.SetData(TxChartDataOfRange(*pDoc, *pRange, aChart.GetSeriesIn()));
    struct Kept {
        std::vector<uint8_t> aStored;
        ChartData aData;
        Size aSize;
        uint16_t nDensity;
        Graphic aPicture;
    };
    // One store for all documents. The key holds the stored bytes, the data taken from the cells,
    // the size and the density, so a changed cell misses and is rendered again, while two equal
    // charts share a picture.
    static std::vector<Kept> aKept;
    for (const Kept& k : aKept)
        if (k.aSize == rPixels && k.nDensity == nDensity && k.aStored == rStored && k.aData == aChart.GetData())
            return k.aPicture;
    Graphic g = aChart.Render(rPixels, nDensity);
    // The entry added first goes, however recently it was used: with eight kept, the ninth picture
    // pushes out the first. This bounds the memory held by pictures.
    if (aKept.size() >= 8) aKept.erase(aKept.begin());
    aKept.push_back({rStored, aChart.GetData(), rPixels, nDensity, g});
    return g;
}

// A name for a new chart that no object of the document has.
String NewChartName(const TxDocument& rDoc) {
    const TxDrawLayer* pLayer = rDoc.GetDrawLayer();
    // Counts up from 1 and takes the first free number, so gaps are filled: with "Diagramm 1" and
    // "Diagramm 3" present the answer is "Diagramm 2". All pages are searched, since the chart
    // list that is looked up by name belongs to the whole document. Without a draw layer the first
    // name is free at once.
    for (uint32_t n = 1;; ++n) {
        const String aName((std::string("Diagramm ") + std::to_string(n)).c_str());
        bool bTaken = false;
        for (uint16_t t = 0; pLayer && t < pLayer->GetPageCount() && !bTaken; ++t) {
            const TxDrawPage* pPage = pLayer->GetPage(t);
            for (uint16_t i = 0; pPage && i < pPage->GetObjectCount() && !bTaken; ++i)
                bTaken = pPage->GetObject(i)->GetPersistName() == aName;
        }
        if (!bTaken) return aName;
    }
}

// Einfügen > Diagramm...: a chart over the marked cells at the cursor cell.
bool InsertChart(TxTabViewShell& rShell) {
    TxTabView& rView = rShell.GetView();
    TxDrawView* pDraw = rView.GetDrawView();
    TxDocument* pDoc = rView.GetDocument();
    if (!pDraw || !pDoc) return false;
    // The type and titles first: cancelled, nothing is inserted.
    TxChartDialog aDialog(rShell.GetDialogParent());
    if (aDialog.Execute() != RET_OK) return false;
    ChartObject aChart;
    // Limits the dialog's number to the last known type before the cast, so a larger one cannot
    // become a ChartType without a meaning.
    aChart.SetType(ChartType(std::min<uint16_t>(aDialog.GetType(), CHART_TYPE_COUNT - 1)));
    aChart.SetTitle(aDialog.GetTitle());
    aChart.SetXAxisTitle(aDialog.GetXAxisTitle());
    aChart.SetYAxisTitle(aDialog.GetYAxisTitle());
    aChart.SetLegend(aDialog.HasLegend());
    // Fixed before the range and the object are made, because both must carry the same name.
    const String aName = NewChartName(*pDoc);
    // Linked to the marks: the data part of a marked block of more than one
    // cell becomes the chart's range.
    uint16_t c1 = 0, r1 = 0, t1 = 0, c2 = 0, r2 = 0, t2 = 0;
    const TxViewState& rState = rView.GetViewState();
    // The single cell test uses the marks as they are, before the shrinking below, so a block that
    // shrinks to one cell still gets a range. Without a simple marked area no range is made and
    // the chart shows its stored data.
    if (rState.GetSimpleArea(c1, r1, t1, c2, r2, t2, true) && (c1 != c2 || r1 != r2)) {
        pDoc->ShrinkToDataArea(t1, c1, r1, c2, r2);
        // The range enters the list before the object is inserted, so a picture drawn as soon as
        // the object exists already finds its cells.
        if (TxChartList* pList = ChartListOf(*pDoc)) {
            auto* pRange = new (std::nothrow) TxChartRange(pDoc, t1, c1, r1, c2, r2, aName);
            if (pRange) pList->InsertRange(pRange);
        }
    }
    // The default size: 5 x 5 cm.
    const Point aPos = rView.GetCursorDrawPos();
    auto pObj = std::make_unique<DrawObject>(DRAWOBJ_OLE, Rectangle(aPos.x, aPos.y, aPos.x + 5000 - 1, aPos.y + 5000 - 1),
                                             TXLAYER_FRONT);
    pObj->SetPersistName(aName);
    pObj->SetData(aChart.Store());
    // Ownership moves to the draw view here; pNew only points at the inserted object and is null
    // when the insertion failed.
    DrawObject* pNew = pDraw->InsertObject(std::move(pObj));
    // The new chart opens for editing in place.
    if (pNew) TxActivateObject(rView, *pNew);
    return pNew != nullptr;
}

// Einfügen > Objekt...: the program's own kinds of embedded objects, a
// chart or a picture, then inserted as by their own commands.
bool InsertObject(TxTabViewShell& rShell) {
    TxSelectEntryDialog aDialog(rShell.GetDialogParent(), Text(STR_INSERT_OBJECT_TITLE), Text(STR_INSERT_OBJECT_LABEL),
                                {Text(STR_OBJECT_KIND_CHART), Text(STR_OBJECT_KIND_IMAGE)});
    if (aDialog.Execute() != RET_OK) return false;
    // The positions follow the order of the entries given to the dialog above: 0 is the chart, 1
    // the picture. A new kind needs both an entry there and a case here.
    switch (aDialog.GetSelectEntryPos()) {
    case 0:
        return InsertChart(rShell);
    case 1:
        return InsertImage(rShell);
    default:
        return false;
    }
}

}  // namespace

// A chart counts as damaged when its bytes carry the chart class id but Load refuses them;
// embedded objects with another id are passed over. The first hit ends the search, and a document
// without a draw layer answers false.
bool TxHasDamagedCharts(const TxDocument& rDoc) {
    const TxDrawLayer* pLayer = rDoc.GetDrawLayer();
    for (uint16_t t = 0; pLayer && t < pLayer->GetPageCount(); ++t) {
        const TxDrawPage* pPage = pLayer->GetPage(t);
        if (!pPage) continue;
        DrawObjectIterator it(pPage, DRAWITER_FLAT);
        while (const DrawObject* p = it.Next()) {
            ChartObject aChart;
            if (p->GetKind() == DRAWOBJ_OLE && ChartHasClassId(p->GetData(), CHART_CLASS_ID) && !aChart.Load(p->GetData()))
                return true;
        }
    }
    return false;
}

bool TxChartsShowCells(const TxDocument& rDoc, uint16_t nCol1, uint16_t nRow1, uint16_t nTab1, uint16_t nCol2,
                       uint16_t nRow2, uint16_t nTab2) {
    const auto* pList = dynamic_cast<const TxChartList*>(rDoc.GetChartCollection());
    // The whole grid of every table: PostPaintGridAll's area.
    if (!pList || (nCol1 == 0 && nRow1 == 0 && nTab1 == 0 && nCol2 == TX_MAXCOL && nRow2 == TX_MAXROW && nTab2 == 255))
        return false;
    for (uint16_t i = 0; i < pList->GetCount(); ++i) {
        const TxChartRange* p = pList->GetRange(i);
        if (!p || !p->IsValid()) continue;
        uint16_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        p->GetArea(c1, r1, c2, r2);
        // Two areas meet when each starts no later than the other ends. A range over columns 1 to
        // 3 and rows 0 to 9 meets cells in columns 3 to 5 and rows 9 to 12, since 3 <= 3 and 9 <=
        // 9. The tables may be given in either order, but columns and rows must come with the
        // smaller first.
        if (p->GetTab() >= std::min(nTab1, nTab2) && p->GetTab() <= std::max(nTab1, nTab2) && c1 <= nCol2 &&
            nCol1 <= c2 && r1 <= nRow2 && nRow1 <= r2)
            return true;
    }
    return false;
}

String TxDamagedChartsMessage() { return Text(STR_CHART_DAMAGED); }

void TxInstallObjectKinds() {
    TxInstallChartList();
    TxSetObjectPictureFn(ObjectPicture);
    // The hook is passed by address, so the object behind it has to last as long as it is
    // installed.
    TxSetClipboardDrawHook(&TxGetDrawClipboardHook());
}

bool TxUpdateChartsAtCursor(TxTabViewShell& rShell) {
    TxTabView& rView = rShell.GetView();
    TxDocument* pDoc = rView.GetDocument();
    const TxViewState& rState = rView.GetViewState();
    auto* pList = pDoc ? dynamic_cast<TxChartList*>(pDoc->GetChartCollection()) : nullptr;
    // The page of the table shown. It stays null without a document or draw layer, and then no
    // chart is counted below.
    const TxDrawPage* pPage = pDoc && pDoc->GetDrawLayer() ? pDoc->GetDrawLayer()->GetPage(rState.GetTableNo()) : nullptr;
    uint16_t nUpdated = 0;
    for (uint16_t i = 0; pList && i < pList->GetCount(); ++i) {
        TxChartRange* pRange = pList->GetRange(i);
        if (!pRange || !pRange->IsAtCursor(rState.GetCurX(), rState.GetCurY(), rState.GetTableNo())) continue;
        pRange->UpdateChartData();
        for (uint16_t k = 0; pPage && k < pPage->GetObjectCount(); ++k) {
            const DrawObject* p = pPage->GetObject(k);
            // Only a range with a chart object on this page counts as updated; the kind is tested
            // too, since a picture could bear the same name.
            if (p->GetKind() == DRAWOBJ_OLE && p->GetPersistName() == pRange->GetName()) ++nUpdated;
        }
    }
    if (nUpdated) {
        // One repaint after the loop serves all the charts, however many ranges hold the cursor.
        rShell.GetDocShell().PostPaintGridAll();
        return true;
    }
    InfoBox(nullptr, Text(STR_NO_CHART_AT_CURSOR)).Execute();
    return false;
}

void TxExecuteObjectCommand(PlxRequest& rReq, TxTabViewShell& rShell) {
    switch (rReq.GetSlot()) {
    case SID_INSERT_IMAGE:
        if (InsertImage(rShell)) rReq.Done();
        break;
    case SID_INSERT_CHART:
        if (InsertChart(rShell)) rReq.Done();
        break;
    case SID_INSERT_OBJECT:
        if (InsertObject(rShell)) rReq.Done();
        break;
    case SID_UPDATE_CHARTS:
        if (TxUpdateChartsAtCursor(rShell)) rReq.Done();
        break;
    default:
        rShell.ExecuteNotAvailable(rReq);
        break;
    }
}

void TxGetObjectCommandState(PlxItemSet&, TxTabViewShell&) {}

// A pivot table of 8192 source rows by two fields from the layout dialog of
// a document window: Daten > Datenpilot > Aufrufen... over the database
// range at the cursor (the labels read from the header row), the field
// Region dragged into the row area and Umsatz into the data area, the
// output on the second table, OK: "PivotTable" through the dispatcher,
// which rebuilds the pivot already there, and the repaint request.
#include <memory>

#include <benchmark/benchmark.h>

#include "app/TxApplication.h"
#include "app/TxDocShell.h"
#include "app/TxPivotCommands.h"
#include "app/TxTabViewShell.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "data/TxPivot.h"
#include "dialogs/data/TxPivotDialog.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"
#include "plxapp/PlxDispatcher.h"

namespace {

constexpr uint16_t kRows = 8192;

struct PivotWindow {
    ScriptedDialogs boxes;  // no box is expected; any one is a fault of the run
    TxApplication app;
    std::unique_ptr<TxDocShell> docShell;
    std::unique_ptr<TxTabViewShell> shell;

    PivotWindow() {
        TxInstallPivotList();  // as the program does at start
        app.Init();
        docShell = std::make_unique<TxDocShell>();
        docShell->InitNew();
        TxDocument& doc = *docShell->GetDocument();
        doc.MakeTable(1);
        doc.SetString(0, 0, 0, String("Region"));
        doc.SetString(1, 0, 0, String("Produkt"));
        doc.SetString(2, 0, 0, String("Umsatz"));
        for (uint16_t r = 1; r < kRows; ++r) {
            String region("R");
            region.AppendNumber(uint32_t(r % 20));
            String product("P");
            product.AppendNumber(uint32_t((r * 7) % 10));
            doc.PutCell(0, r, 0, new TxStringCell(region));
            doc.PutCell(1, r, 0, new TxStringCell(product));
            doc.PutCell(2, r, 0, new TxValueCell((r * 37) % 1000 / 10.0));
        }
        shell = std::make_unique<TxTabViewShell>(*docShell, nullptr);
        shell->GetWindow().SetSizePixel(Size(1024, 700));
        shell->Resize();
        PlxDispatcher& d = app.GetDispatcher();
        if (!d.IsActive(*docShell)) d.Push(*docShell);
        shell->SetActive(true);
        if (!d.IsActive(*shell)) d.Push(*shell);
    }
    ~PivotWindow() {
        shell->SetActive(false);
        if (app.GetDispatcher().IsActive(*docShell)) app.GetDispatcher().Pop(*docShell);
        shell.reset();
        docShell.reset();
        app.Exit();
    }
    static void Drag(TxPivotDialog& d, uint16_t nSlot, TxPivotArea eTo) {
        TxPivotFieldWindow& from = d.GetArea(PIVOT_AREA_SELECT);
        TxPivotFieldWindow& to = d.GetArea(eTo);
        MouseEvent e;
        e.aPos = from.GetSlotCenter(nSlot);
        e.nButtons = MOUSE_LEFT;
        from.MouseButtonDown(e);
        const Point p = to.GetSlotCenter(0);
        e.aPos = Point(to.GetPosPixel().x + p.x - from.GetPosPixel().x, to.GetPosPixel().y + p.y - from.GetPosPixel().y);
        e.nButtons = 0;
        from.MouseButtonUp(e);
    }
    bool Make() {
        shell->GetView().SetCursor(1, 5);
        if (!app.GetDispatcher().Execute(TX_SID_OPEN_PIVOT, PLX_CALL_SYNCHRON).bDone) return false;
        TxPivotDialog* d = TxGetPivotDialog();
        if (!d) return false;
        Drag(*d, 0, PIVOT_AREA_ROW);
        Drag(*d, 2, PIVOT_AREA_DATA);
        if (Edit* out = FindControl<Edit>(*d, 1)) out->Type(String("$Tabelle2.$A$1"));
        if (OKButton* ok = FindControl<OKButton>(*d, 100)) ok->Click();
        auto* list = dynamic_cast<TxPivotList*>(docShell->GetDocument()->GetPivotCollection());
        return list && list->GetCount() == 1;
    }
};

void BM_PivotTwoFieldsFromTheDialog(benchmark::State& state) {
    PivotWindow w;
    int done = 0;
    for (auto _ : state) done += w.Make();
    state.counters["done"] = done == int(state.iterations()) ? 1 : 0;
    state.counters["boxes"] = double(w.boxes.GetUnexpected().size() + w.boxes.GetPending());
}
BENCHMARK(BM_PivotTwoFieldsFromTheDialog)->Unit(benchmark::kMillisecond);

}  // namespace

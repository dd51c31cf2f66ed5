// What the file-level fuzz targets and their seed makers share: the lists
// the program installs before it makes a document (app/Main.cpp), so that
// stored pivot tables and chart ranges load as the program loads them, and
// a document part with those lists and drawing objects filled, so that the
// seeds reach their loaders.
#pragma once

#include <memory>
#include <vector>

#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "data/TxChartRange.h"
#include "data/TxPivot.h"
#include "drawmodel/DrawObject.h"
#include "rtools/Rectangle.h"

inline void TxFuzzInstallDocumentLists() {
    static const bool installed = (TxInstallChartList(), TxInstallPivotList(), true);
    (void)installed;
}

// Table 0 gets numbers and texts in A11:C15, a pivot table over them at
// E11, a chart range over B11:C15 and, on its drawing page, a rectangle, a
// line and a group of an ellipse and a text frame.
inline void TxFuzzAddDataAndDrawings(TxDocument& doc) {
    if (!doc.HasTable(0)) doc.MakeTable(0);
    constexpr uint16_t top = 10;
    const char* const names[] = {"Ort", "Nord", "S\xFC" "d", "Nord", "Ost"};
    doc.SetString(0, top, 0, String("Ort"));
    doc.SetString(1, top, 0, String("Wert"));
    doc.SetString(2, top, 0, String("Jahr"));
    for (uint16_t r = 1; r < 5; ++r) {
        doc.SetString(0, top + r, 0, String(names[r]));
        doc.SetValue(1, top + r, 0, r * 2.5);
        doc.SetValue(2, top + r, 0, 2020 + r % 2);
    }
    if (auto* pivots = dynamic_cast<TxPivotList*>(doc.GetPivotCollection())) {
        auto* pivot = new TxPivot(&doc);
        pivot->SetHasHeader(true);
        pivot->SetSourceArea(0, top, 2, top + 4, 0);
        pivot->SetDestination(4, top, 0);
        TxPivotField row{0, 0, 0}, col{2, 0, 0}, data{1, TX_PIVOT_FUNC_SUM, 0};
        pivot->SetRowFields(&row, 1);
        pivot->SetColFields(&col, 1);
        pivot->SetDataFields(&data, 1);
        pivots->Insert(pivot);
    }
    if (auto* charts = dynamic_cast<TxChartList*>(doc.GetChartCollection()))
        charts->InsertRange(new TxChartRange(&doc, 0, 1, top, 2, top + 4, String("Diagramm1")));
    if (TxDrawLayer* layer = doc.GetDrawLayer()) {
        if (TxDrawPage* page = layer->GetPage(0)) {
            page->InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(100, 100, 2000, 1500)));
            page->InsertObject(
                std::make_unique<DrawObject>(DRAWOBJ_LINE, std::vector<Point>{Point(50, 60), Point(3000, 900)}, 1));
            std::vector<std::unique_ptr<DrawObject>> members;
            members.push_back(std::make_unique<DrawObject>(DRAWOBJ_ELLIPSE, Rectangle(4000, 100, 5000, 800)));
            members.push_back(std::make_unique<DrawObject>(DRAWOBJ_TEXT, Rectangle(4000, 900, 6000, 1400)));
            page->InsertObject(std::make_unique<DrawObject>(std::move(members)));
        }
    }
}

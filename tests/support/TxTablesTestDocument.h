// A test document with real tables in its slots: cell access and GetTable
// reach them, as the document iterators and the interpreter need. The
// tables die before the pool and the formatter of the base.
#pragma once

#include <memory>

#include "core/TxFormulaContext.h"
#include "core/TxTable.h"
#include "tests/support/TxTestDocument.h"

class TxTablesTestDocument : public TxTestDocument {
public:
    ~TxTablesTestDocument() override {
        for (auto& t : tables) t.reset();
    }

    TxTable& MakeTable(uint16_t tab) {
        tables[tab] = std::make_unique<TxTable>(this, tab, String("Tabelle") + String(uint16_t(tab + 1)));
        return *tables[tab];
    }
    TxTable& Table(uint16_t tab) { return *tables[tab]; }

    TxTablesTestDocument() {
        context.doc = this;
        context.formatter = &formatter;
    }

    const TxFormulaContext* GetFormulaContext() const override { return &context; }
    uint16_t GetTableCount() const override {
        for (int t = 255; t >= 0; --t)
            if (tables[t]) return uint16_t(t + 1);
        return 0;
    }
    const TxTable* GetTable(uint16_t tab) const override { return tab <= 255 ? tables[tab].get() : nullptr; }
    TxCell* GetCell(uint16_t col, uint16_t row, uint16_t tab) const override {
        const TxTable* t = GetTable(tab);
        return t ? t->GetCell(col, row) : nullptr;
    }
    void PutCell(uint16_t col, uint16_t row, uint16_t tab, TxCell* cell) override {
        if (tab <= 255 && tables[tab])
            tables[tab]->PutCell(col, row, cell);
        else
            DeleteCell(cell);
    }

    void SetAllDirty() override {
        for (auto& t : tables)
            if (t) t->SetDirty();
    }

    // Cells of the simple kinds.
    void Value(uint16_t col, uint16_t row, uint16_t tab, double v) { PutCell(col, row, tab, ObNew<TxValueCell>(v)); }
    void Text(uint16_t col, uint16_t row, uint16_t tab, const char* s) {
        PutCell(col, row, tab, ObNew<TxStringCell>(String(s)));
    }
    void Note(uint16_t col, uint16_t row, uint16_t tab) {
        PutCell(col, row, tab, ObNew<TxNoteCell>(TxNote(String("n"), String(), String())));
    }

    std::unique_ptr<TxTable> tables[256];
    TxFormulaContext context;
};

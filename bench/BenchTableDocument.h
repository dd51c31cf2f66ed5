// A cell document of one table for the table benchmarks: the table's cells,
// a document pool and a German number formatter, nothing else.
#pragma once

#include <cstdint>
#include <memory>

#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxDocumentPool.h"
#include "core/TxTable.h"
#include "numfmt/NumberFormatter.h"

// Answers the document interface for a single table with index 0, so that a table can be measured
// without a full document. The table is built with a pointer back to this object and reaches pool
// and formatter through it. Any table name is resolved to index 0, and pending changes are
// ignored.
class BenchDocument : public TxCellDocument {
public:
    BenchDocument() : formatter(1031, 49) { table = std::make_unique<TxTable>(this, 0, String("Tabelle1")); }
    // The table goes first, while the pool and the formatter its cells may use still exist.
    ~BenchDocument() override { table.reset(); }
    uint16_t GetTableCount() const override { return 1; }
    bool GetTableName(uint16_t tab, String& name) const override {
        name = tab == 0 ? String("Tabelle1") : String();
        return tab == 0;
    }
    bool GetTableIndex(const String&, uint16_t& tab) const override {
        tab = 0;
        return true;
    }
    PlxItemPool* GetAttrPool() const override { return const_cast<TxDocumentPool*>(&pool); }
    NumberFormatter* GetFormatter() const override { return const_cast<NumberFormatter*>(&formatter); }
    bool IsComputing() const override { return true; }
    bool GetAutoCalc() const override { return true; }
    TxCell* GetCell(uint16_t col, uint16_t row, uint16_t tab) const override {
        return tab == 0 ? table->GetCell(col, row) : nullptr;
    }
    void PutCell(uint16_t col, uint16_t row, uint16_t tab, TxCell* cell) override {
        // The document takes over the cell in either case, so one for another table is deleted
        // here.
        if (tab == 0)
            table->PutCell(col, row, cell);
        else
            DeleteCell(cell);
    }
    void ExtendPendingChange(uint16_t, uint16_t, uint16_t, uint16_t) override {}

    TxDocumentPool pool;
    NumberFormatter formatter;
    std::unique_ptr<TxTable> table;
};

// A document for cell and column tests: a real document pool and a German
// number formatter, one table, and switches for the computing and
// automatic-calculation flags. Columns that use it must die before it.
#pragma once

#include <vector>

#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxDocumentPool.h"
#include "numfmt/NumberFormatter.h"

class TxTestDocument : public TxCellDocument {
public:
    TxTestDocument() : formatter(1031, 49) {}

    uint16_t GetTableCount() const override { return 1; }
    bool GetTableName(uint16_t tab, String& name) const override {
        name = tab == 0 ? String("Tabelle1") : String();
        return tab == 0;
    }
    bool GetTableIndex(const String& name, uint16_t& tab) const override {
        tab = 0;
        return name.EqualsIgnoreCase(String("Tabelle1"));
    }
    PlxItemPool* GetAttrPool() const override { return const_cast<TxDocumentPool*>(&pool); }
    NumberFormatter* GetFormatter() const override { return const_cast<NumberFormatter*>(&formatter); }
    bool IsComputing() const override { return computing; }
    bool GetAutoCalc() const override { return autoCalc; }
    TxCell* GetCell(uint16_t, uint16_t, uint16_t) const override { return nullptr; }
    void PutCell(uint16_t, uint16_t, uint16_t, TxCell* cell) override { DeleteCell(cell); }
    struct Change {
        uint16_t col, row1, row2, tab;
    };
    void ExtendPendingChange(uint16_t col, uint16_t row1, uint16_t row2, uint16_t tab) override {
        changes.push_back({col, row1, row2, tab});
    }

    TxDocumentPool pool;
    NumberFormatter formatter;
    bool computing = true;
    bool autoCalc = true;
    std::vector<Change> changes;
};

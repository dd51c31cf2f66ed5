// What cells and columns need of the document that owns them: its table
// names, its attribute pool and what attribute runs ask of it, its number
// formatter, whether it computes formulas, and cell access by address for
// formula cells. The document implements it; columns and cells depend on
// nothing more.
#pragma once

#include <cstdint>

#include "core/TxAttrRuns.h"
#include "core/TxDocumentNames.h"

class NumberFormatter;
class TxCell;
class TxTable;
struct TxFormulaContext;

class TxCellDocument : public TxDocumentNames, public TxAttrDocument {
public:
    ~TxCellDocument() override = default;

    // The document's number formatter; null while it has none.
    virtual NumberFormatter* GetFormatter() const = 0;
    // False for clip and undo documents: they never compile nor interpret.
    virtual bool IsComputing() const = 0;
    // The automatic-calculation flag (default on).
    virtual bool GetAutoCalc() const = 0;

    // The cell at an address, null when there is none.
    virtual TxCell* GetCell(uint16_t col, uint16_t row, uint16_t tab) const = 0;
    // What the document's formulas are compiled against; null: only the
    // formula's own table, no names, the compiler's own formatter.
    virtual const TxFormulaContext* GetFormulaContext() const { return nullptr; }
    // The table of a slot; null for an empty slot or an index above 255. The
    // document iterators and the interpreter read columns through it.
    virtual const TxTable* GetTable(uint16_t tab) const {
        (void)tab;
        return nullptr;
    }
    // Hands the cell to the column at the address (deleted when there is no
    // such table).
    virtual void PutCell(uint16_t col, uint16_t row, uint16_t tab, TxCell* cell) = 0;
    // Widens the area the document repaints after the current operation.
    virtual void ExtendPendingChange(uint16_t col, uint16_t row1, uint16_t row2, uint16_t tab) = 0;
    // Marks every formula cell of the document dirty (the goal seek's trial
    // runs); a document without formulas of its own has nothing to mark.
    virtual void SetAllDirty() {}
};

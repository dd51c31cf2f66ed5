/*
 * Turns a cell into text in two ways, for display and for editing. Both functions switch on the
 * cell type, which also decides the downcast, and leave the result empty for types they do not
 * handle. They differ in what the format key touches: display runs numbers and texts through it,
 * while editing uses it for numbers only.
 */
#include "core/TxCellText.h"

#include "core/TxCell.h"
#include "core/TxFormulaCell.h"
#include "core/TxGlobal.h"
#include "numfmt/NumberFormatter.h"

void GetCellOutputString(TxCell* cell, uint32_t key, String& out, FormatColor& color, NumberFormatter* formatter) {
    // Cleared before the early return, so a caller reusing its variables never sees the text or
    // colour of the previous cell.
    color = FORMATCOLOR_NONE;
    out = String();
    if (!formatter || !cell) return;
    switch (cell->GetCellType()) {
    case CELLTYPE_VALUE:
        formatter->FormatNumber(static_cast<TxValueCell*>(cell)->GetValue(), key, out, color);
        break;
    case CELLTYPE_STRING:
        formatter->FormatString(static_cast<TxStringCell*>(cell)->GetString(), key, out, color);
        break;
    case CELLTYPE_EDIT: {
        String text;
        // An edit cell has no stored plain string to refer to, so its text is fetched into a local
        // one and then formatted like a string cell's.
        static_cast<TxEditCell*>(cell)->GetString(text);
        formatter->FormatString(text, key, out, color);
        break;
    }
    case CELLTYPE_FORMULA: {
        auto* f = static_cast<TxFormulaCell*>(cell);
        uint16_t error = f->GetErrCode();
        // 526 (a range's first cell) shows the value, which stays valid.
        if (error != 0 && !IsAreaResult(error)) {
            // The error text bypasses the formatter, so the colour stays FORMATCOLOR_NONE.
            GetErrorText(error, out);
        } else if (f->IsValue()) {
            formatter->FormatNumber(f->GetValue(), key, out, color);
        } else {
            String text;
            f->GetString(text);
            formatter->FormatString(text, key, out, color);
        }
        break;
    }
    default:
        break;
    }
}

void GetCellInputString(TxCell* cell, uint32_t key, String& out, NumberFormatter* formatter) {
    out = String();
    if (!formatter || !cell) return;
    switch (cell->GetCellType()) {
    case CELLTYPE_VALUE:
        formatter->GetInputString(static_cast<TxValueCell*>(cell)->GetValue(), key, out);
        break;
    case CELLTYPE_STRING:
        out = static_cast<TxStringCell*>(cell)->GetString();
        break;
    case CELLTYPE_EDIT:
        static_cast<TxEditCell*>(cell)->GetString(out);
        break;
    case CELLTYPE_FORMULA: {
        auto* f = static_cast<TxFormulaCell*>(cell);
        // Here an error leaves the text empty, where the display function shows the error text. An
        // area result again passes through to its value.
        if (f->GetErrCode() != 0 && !IsAreaResult(f->GetErrCode())) break;
        if (f->IsValue())
            formatter->GetInputString(f->GetValue(), key, out);
        else
            f->GetString(out);
        break;
    }
    default:
        break;
    }
}

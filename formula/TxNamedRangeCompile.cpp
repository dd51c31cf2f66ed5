// The operations of named ranges that compile or rewrite their code; they
// live with the compiler so that the document model does not depend on it.
#include "core/TxNamedRange.h"
#include "formula/TxFormulaCompiler.h"

// The text is compiled relative to the given position. An empty text, or one that does not
// compile, gives a range that has its name and position but no code set.
TxNamedRange::TxNamedRange(const TxFormulaContext* doc, const String& name, const String& text, uint16_t col,
                           uint16_t row, uint16_t tab, uint16_t type)
    : name_(name), col_(col), row_(row), tab_(tab), type_(type), doc_(doc) {
    if (text.IsEmpty())
        return;
    TxFormulaCompiler compiler(doc, col, row, tab);
    TxFormulaCode code;
    if (compiler.CompileText(text, code) == TXERR_NONE)
        SetCode(code.GetData(), code.GetLength());
}

// The text is not stored; it is rebuilt from the code each time, relative to the range's current
// position.
void TxNamedRange::GetSymbol(String& text) const {
    TxFormulaCompiler compiler(code_.get(), codeLength_, doc_, col_, row_, tab_);
    compiler.GetFormulaText(codeLength_, code_.get(), text);
}

// Moves the range for good, not just for this one text: the position stored here is the base of
// later calls.
void TxNamedRange::GetSymbolAt(String& text, uint16_t col, uint16_t row, uint16_t tab) {
    {
        // Runs while col_, row_ and tab_ still hold the old position, since the shifts are
        // differences from it: from column 5 to column 2 gives -3.
        TxFormulaCompiler mover(code_.get(), codeLength_, doc_, col_, row_, tab_);
        mover.MoveRelRefs(int16_t(col - col_), int16_t(row - row_), int16_t(tab - tab_));
    }
    col_ = col;
    row_ = row;
    tab_ = tab;
    GetSymbol(text);
}

void TxNamedRange::UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                                   uint16_t row2, uint16_t tab2, int16_t dx, int16_t dy, int16_t dz) {
    // Works on the range's own code; its base position stays as it is.
    TxFormulaCompiler compiler(code_.get(), codeLength_, doc_, col_, row_, tab_);
    uint16_t error = 0;
    bool changed = false;
    compiler.UpdateAbsRefs(mode, col1, row1, tab1, col2, row2, tab2, dx, dy, dz, error, changed);
}

void TxNamedRangeList::UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                                       uint16_t row2, uint16_t tab2, int16_t dx, int16_t dy, int16_t dz) {
    // Passes the same change to every range in the list, skipping entries for which GetRange gives
    // null.
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (TxNamedRange* range = GetRange(i))
            range->UpdateReference(mode, col1, row1, tab1, col2, row2, tab2, dx, dy, dz);
}

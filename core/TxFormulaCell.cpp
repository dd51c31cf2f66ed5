#include "core/TxFormulaCell.h"

#include <cstring>
#include <new>

#include "core/TxAddress.h"
#include "core/TxCellDocument.h"
#include "rtools/Memory.h"

void* TxFormulaCell::operator new(size_t size) { return ::operator new(size); }
void* TxFormulaCell::operator new(size_t size, const std::nothrow_t&) noexcept {
    return ::operator new(size, std::nothrow);
}
void TxFormulaCell::operator delete(void* block) noexcept { ::operator delete(block); }
void TxFormulaCell::operator delete(void* block, const std::nothrow_t&) noexcept { ::operator delete(block); }

TxFormulaCell::TxFormulaCell() : TxCell(CELLTYPE_FORMULA) {}

TxFormulaCell::TxFormulaCell(TxCellDocument* doc, uint16_t col, uint16_t row, uint16_t tab, const String& text,
                             uint32_t formatKey, uint8_t matrixMode)
    : TxCell(CELLTYPE_FORMULA), col_(col), row_(row), tab_(tab), doc_(doc), formatKey_(formatKey),
      matrixMode_(matrixMode) {
    Compile(text);
}

TxFormulaCell::TxFormulaCell(TxCellDocument* doc, uint16_t col, uint16_t row, uint16_t tab, const String& text,
                             uint8_t matrixMode, TxUncompiled)
    : TxCell(CELLTYPE_FORMULA), text_(text), col_(col), row_(row), tab_(tab), doc_(doc), matrixMode_(matrixMode) {}

TxFormulaCell::TxFormulaCell(TxCellDocument* doc, uint16_t col, uint16_t row, uint16_t tab, const uint8_t* code,
                             uint16_t codeLen, uint8_t matrixMode)
    : TxCell(CELLTYPE_FORMULA), col_(col), row_(row), tab_(tab), doc_(doc), matrixMode_(matrixMode) {
    SetCode(code, codeLen);
    CompileRPN();
}

TxFormulaCell::TxFormulaCell(TxCellDocument* targetDoc, const TxFormulaCell& source)
    : TxCell(source, CELLTYPE_FORMULA),
      text_(source.text_),
      value_(source.value_),
      refState_(source.refState_),
      error_(source.error_),
      isValue_(source.isValue_),
      dirty_(source.dirty_),
      changed_(source.changed_),
      running_(source.running_),
      codeChanged_(source.codeChanged_),
      subTotal_(source.subTotal_),
      col_(source.col_),
      row_(source.row_),
      tab_(source.tab_),
      doc_(targetDoc),
      formatKey_(source.formatKey_),
      matrixMode_(source.matrixMode_),
      matrix_(source.matrix_) {
    SetCode(source.code_, source.GetCodeLen());
}

TxFormulaCell::~TxFormulaCell() {
    FreeRPN();
    FreeCode();
    matrix_.reset();
}

TxFormulaCell* TxFormulaCell::CloneAt(TxCellDocument* doc, uint16_t col, uint16_t row, uint16_t tab,
                                      const TxFormulaCell& source) {
    TxFormulaCell* cell = ObNew<TxFormulaCell>(doc, source);
    if (!cell) return nullptr;
    cell->col_ = col;
    cell->row_ = row;
    cell->tab_ = tab;
    cell->CompileRPN();
    return cell;
}

bool TxFormulaCell::SetCode(const uint8_t* code, uint16_t codeLen) {
    FreeCode();
    if (!code || codeLen == 0) return true;
    code_ = static_cast<uint8_t*>(ObAlloc(codeLen));
    if (!code_) return false;
    std::memcpy(code_, code, codeLen);
    codeLen_ = codeLen;
    return true;
}

void TxFormulaCell::FreeCode() {
    ObFree(code_);
    code_ = nullptr;
    codeLen_ = 0;
}

void TxFormulaCell::FreeRPN() {
    ObFree(rpn_);
    rpn_ = nullptr;
    rpnLen_ = 0;
}

bool TxFormulaCell::Computes() const { return doc_ && doc_->IsComputing(); }

void TxFormulaCell::Compile(const String& text) {
    if (!Computes()) {
        // A clip or undo document compiles nothing; the text is what the
        // cell has.
        if (!code_) text_ = text;
        return;
    }
    FreeCode();
    // There is no formula compiler in this build: the text stays as typed,
    // as after a compilation that made no code.
    text_ = text;
}

void TxFormulaCell::CompileRPN() {
    if (!Computes()) return;
    if (!code_ && !text_.IsEmpty()) {
        Compile(String(text_));
    }
    FreeRPN();
    // Without a compiler no RPN code is made; Interpret then does nothing.
}

void TxFormulaCell::Interpret(uint16_t /*cols*/, uint16_t /*rows*/) {
    if (!Computes()) return;
    if (running_) {
        error_ = TX_ERR_CIRCULAR;
        return;
    }
    if (!rpn_ || !doc_) return;
    // RPN code exists only where an interpreter made the compiler run; this
    // build has neither, so there is nothing to run.
}

void TxFormulaCell::InterpretIfNeeded() {
    if (dirty_ && doc_ && doc_->GetAutoCalc()) Interpret(0, 0);
}

bool TxFormulaCell::IsValue() {
    InterpretIfNeeded();
    return isValue_ != 0;
}

void TxFormulaCell::GetValue(double& out) {
    InterpretIfNeeded();
    out = (error_ == 0 || error_ == TX_ERR_RANGE_FIRST) ? value_ : 0.0;
}

double TxFormulaCell::GetValue() {
    double v;
    GetValue(v);
    return v;
}

void TxFormulaCell::GetString(String& out) {
    InterpretIfNeeded();
    if (error_ == 0 || error_ == TX_ERR_RANGE_FIRST) out = text_;
    else out = String();
}

void TxFormulaCell::GetMatrix(TxMatrix*& out) {
    InterpretIfNeeded();
    out = error_ ? nullptr : matrix_.get();
}

void TxFormulaCell::GetErrCode(uint16_t& out) {
    InterpretIfNeeded();
    out = error_;
}

uint16_t TxFormulaCell::GetErrCode() {
    uint16_t e;
    GetErrCode(e);
    return e;
}

void TxFormulaCell::GetFormula(String& out, bool /*ownText*/) const {
    // Without token code the text is the formula as typed. Token code is
    // turned back into text by the formula compiler, which this build lacks;
    // such a cell (loaded, or made from code) then shows its text member.
    out = text_;
}

bool TxFormulaCell::GetRefArea(TxAddress& /*start*/, TxAddress& /*end*/) const {
    // The reference state comes from the RPN compilation; without it the
    // cell knows of no reference.
    return false;
}

void TxFormulaCell::UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                                    uint16_t row2, uint16_t tab2, int16_t dCol, int16_t dRow, int16_t dTab,
                                    TxCellDocument* /*undoDoc*/) {
    if (refState_ == 0 || !Computes()) return;
    if (mode == 0) {
        if (row1 <= row_ && row_ <= row2 && tab1 <= tab_ && tab_ <= tab2 && col_ >= col1)
            col_ = uint16_t((col_ + dCol) & 0xFF);
        if (col1 <= col_ && col_ <= col2 && tab1 <= tab_ && tab_ <= tab2 && row_ >= row1)
            row_ = uint16_t((row_ + dRow) & 0x1FFF);
        if (col1 <= col_ && col_ <= col2 && row1 <= row_ && row_ <= row2 && tab_ >= tab1)
            tab_ = uint16_t(int32_t(tab_ + dTab) % (int32_t(doc_->GetTableCount()) + 1));
    }
    // Rewriting the references of the token code is the compiler's work.
}

void TxFormulaCell::UpdateInsertTab(uint16_t tab) {
    if (tab_ >= tab) ++tab_;
    if (refState_ == 0 || !Computes()) return;
    codeChanged_ = error_ != 0;
    // The references of the code are rewritten by the compiler.
}

void TxFormulaCell::UpdateDeleteTab(uint16_t tab) {
    if (tab_ > tab) --tab_;
    if (refState_ == 0 || !Computes()) return;
    // The references of the code are rewritten by the compiler.
}

void TxFormulaCell::RecompileIfChanged() {
    if (codeChanged_) {
        CompileRPN();
        codeChanged_ = 0;
    }
}

bool TxFormulaCell::UsesName(uint16_t /*nameIndex*/) const {
    // Name tokens are read by the compiler's token walker.
    return false;
}

void TxFormulaCell::ReplaceNameIndex(uint16_t /*oldIndex*/, uint16_t /*newIndex*/) {
    // Name tokens are rewritten by the compiler's token walker.
}

void TxFormulaCell::MoveRelRefs(int16_t /*dCol*/, int16_t /*dRow*/, int16_t /*dTab*/) {
    if (refState_ == 0 || !Computes()) return;
    // Relative references are moved by the compiler.
}

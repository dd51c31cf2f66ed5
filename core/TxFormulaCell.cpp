#include "core/TxFormulaCell.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/TxAddress.h"
#include "core/TxAttrItems.h"
#include "core/TxCellDocument.h"
#include "core/TxFormulaEngine.h"
#include "rtools/Memory.h"

void* TxFormulaCell::operator new(size_t size) { return TxCell::operator new(size); }
void* TxFormulaCell::operator new(size_t size, const std::nothrow_t&) noexcept {
    return TxCell::operator new(size, std::nothrow);
}
void TxFormulaCell::operator delete(void* block) noexcept { TxCell::operator delete(block, std::nothrow); }
void TxFormulaCell::operator delete(void* block, const std::nothrow_t&) noexcept {
    TxCell::operator delete(block, std::nothrow);
}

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
    : TxCell(source, CELLTYPE_FORMULA), text_(source.text_), value_(source.value_), refState_(source.refState_),
      state_(source.state_), col_(source.col_), row_(source.row_), tab_(source.tab_), doc_(targetDoc),
      formatKey_(source.formatKey_), matrixMode_(source.matrixMode_), matrix_(source.matrix_) {
    SetCode(source.code_, source.GetCodeLen());
    // A cell of an undo or clip document was never compiled there: without
    // its reference state later insertions would pass it by.
    if (Computes() && source.doc_ && !source.Computes()) CompileRPN();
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

inline bool TxFormulaCell::Computes() const { return doc_ && doc_->IsComputing(); }

namespace {

TxFormulaEngine* Engine() { return TxGetFormulaEngine(); }

const TxFormulaContext* ContextOf(TxCellDocument* doc) { return doc ? doc->GetFormulaContext() : nullptr; }

// Formula runs under way, the nested ones included. A dirty cell that a
// running formula reads computes first even with automatic calculation off,
// so that a recalculation that the user asks for gives current values.
uint32_t gRunDepth = 0;

struct RunDepthGuard {
    RunDepthGuard() { ++gRunDepth; }
    ~RunDepthGuard() { --gRunDepth; }
    RunDepthGuard(const RunDepthGuard&) = delete;
    RunDepthGuard& operator=(const RunDepthGuard&) = delete;
};

// A copy of code in a block of its own (ObAlloc); null without memory.
uint8_t* CopyBlock(const std::vector<uint8_t>& code) {
    uint8_t* block = static_cast<uint8_t*>(ObAlloc(code.size()));
    if (block && !code.empty()) std::memcpy(block, code.data(), code.size());
    return block;
}

}  // namespace

void TxFormulaCell::Compile(const String& text) {
    if (!Computes()) {
        // A clip or undo document compiles nothing; the text is what the
        // cell has.
        if (!code_) text_ = text;
        return;
    }
    FreeCode();
    if (!Engine()) {
        // Without the formula layer the text stays as typed, as after a
        // compilation that made no code.
        text_ = text;
        return;
    }
    std::vector<uint8_t> code;
    uint16_t error = Engine()->CompileText(ContextOf(doc_), col_, row_, tab_, text, code);
    if (error != 0 || code.empty()) {
        // The text is kept for the input line and the file; the run code of
        // an earlier formula must not run for it.
        FreeRPN();
        text_ = text;
        state_.error = error;
        state_.changed = 1;
        return;
    }
    code_ = CopyBlock(code);
    if (!code_) {
        // Without memory for the code the formula at least keeps its text.
        text_ = text;
        return;
    }
    codeLen_ = uint16_t(code.size());
    CompileRPN();
    state_.dirty = 1;
    state_.changed = 1;
    value_ = 0.0;
    text_ = String();
}

void TxFormulaCell::CompileRPN() {
    if (!Computes()) return;
    if (!code_) {
        // A kept text compiles in full (Compile makes the RPN code); one
        // that does not compile keeps its error.
        if (!text_.IsEmpty()) Compile(String(text_));
        return;
    }
    FreeRPN();
    if (!Engine()) return;
    // One buffer for every compilation (a load compiles every formula of
    // the document in turn); the engine fills it anew each time.
    static thread_local std::vector<uint8_t> rpn;
    rpn.clear();
    uint8_t subTotal = 0;
    int16_t refState = 0;
    uint16_t error = Engine()->CompileRPN(ContextOf(doc_), col_, row_, tab_, code_, codeLen_, rpn, subTotal, refState);
    state_.subTotal = subTotal;
    refState_ = refState;
    state_.error = error;
    if (error != 0) {
        state_.changed = 1;
        return;
    }
    rpn_ = CopyBlock(rpn);
    if (!rpn_) return;
    rpnLen_ = uint16_t(rpn.size());
    state_.dirty = 1;
    state_.changed = 1;
    value_ = 0.0;
    text_ = String();
}

[[gnu::always_inline]] inline void TxFormulaCell::RunCode(TxFormulaEngine& engine, TxFormulaPassRun passRun,
                                                          TxFormulaRunResult& result, uint16_t cols, uint16_t rows) {
    state_.running = 1;
    if (matrixMode_ == MM_ORIGIN && cols == 0 && rows == 0 && matrix_) engine.GetMatrixSize(matrix_.get(), rows, cols);
    if (matrix_) matrix_.reset();

    // A nested read of this cell while it runs sets 522 here; any other code
    // from before is replaced by this run's.
    const uint16_t oldError = state_.error;
    state_.error = 0;
    result.formatKey = formatKey_;
    {
        RunDepthGuard depth;
        if (passRun)
            passRun(doc_, rpn_, rpnLen_, col_, row_, tab_, result);
        else
            engine.Interpret(doc_, rpn_, rpnLen_, col_, row_, tab_, result);
    }

    state_.changed = result.error != oldError;
    if (result.formatKey != formatKey_) {
        formatKey_ = result.formatKey;
        doc_->ApplyAttr(col_, row_, tab_, TxNumberFormatItem(formatKey_));
        state_.changed = 1;
    }
    if (!(state_.error == TXERR_CIRCULAR && result.error != 0)) state_.error = result.error;
    state_.running = 0;
    state_.dirty = 0;
    // A range's first cell (526) keeps its value valid: the cell shows it and
    // its readers get it.
    state_.isValue = result.kind == 1 && (state_.error == 0 || state_.error == TXERR_RANGERESULT);
    if (result.kind == 1) {
        state_.changed = state_.changed || value_ != result.number;
        if (!text_.IsEmpty()) text_ = String();
        value_ = result.number;
    } else {
        state_.changed = state_.changed || !(text_ == result.text);
        text_ = result.text;
    }
    // The cell's matrix was let go above: a nested read while it ran
    // changed only its error.
    if (result.matrix) matrix_ = std::move(result.matrix);
    if (matrixMode_ == MM_ORIGIN && !matrix_ && rows != 0 && cols != 0)
        matrix_ = engine.MakeFilledMatrix(rows, cols, state_.isValue != 0, value_, text_);
}

void TxFormulaCell::Interpret(uint16_t cols, uint16_t rows) {
    if (!Computes()) return;
    if (state_.running) {
        // Met again while it runs: a circular reference. The outer run of
        // this cell keeps the code.
        state_.error = TXERR_CIRCULAR;
        return;
    }
    TxFormulaEngine* const engine = Engine();
    if (!rpn_ || !doc_ || !engine) return;
    TxFormulaRunResult result;
    RunCode(*engine, nullptr, result, cols, rows);
}

TxFormulaCell::Pass::Pass(TxCellDocument* doc) : doc_(doc) {
    engine_ = Engine();
    if (doc_ && doc_->IsComputing() && engine_) run_ = engine_->BeginPass(saved_);
}

TxFormulaCell::Pass::~Pass() {
    if (run_) engine_->EndPass(saved_);
}

void TxFormulaCell::Pass::Run(TxFormulaCell& cell) {
    if (!run_ || cell.doc_ != doc_) {
        cell.Interpret(0, 0);
        return;
    }
    // Interpret's tests but those of the pass.
    if (cell.state_.running) {
        cell.state_.error = TXERR_CIRCULAR;
        return;
    }
    if (!cell.rpn_) return;
    // The record as a new one starts; a text is set with every text result.
    result_.kind = 1;
    result_.number = 0.0;
    result_.error = 0;
    cell.RunCode(*engine_, run_, result_, 0, 0);
}

void TxFormulaCell::InterpretIfNeededSlow() {
    // Read while it runs: a circular reference, whether the cell was dirty
    // or not (the recalculation also reruns clean cells) and whatever the
    // automatic calculation.
    if (state_.running) {
        state_.error = TXERR_CIRCULAR;
        return;
    }
    if (state_.dirty && doc_ && (gRunDepth != 0 || doc_->GetAutoCalc())) Interpret(0, 0);
}

void TxFormulaCell::GetString(String& out) {
    InterpretIfNeeded();
    if (state_.error == 0 || state_.error == TXERR_RANGERESULT)
        out = text_;
    else
        out = String();
}

void TxFormulaCell::GetMatrix(TxMatrix*& out) {
    InterpretIfNeeded();
    out = state_.error ? nullptr : matrix_.get();
}

void TxFormulaCell::GetFormula(String& out, bool ownText) const {
    // Without token code the text is the formula as typed; so it is while the
    // formula layer is missing.
    if (!code_ || !Engine()) {
        out = text_;
        return;
    }
    if (matrixMode_ == MM_REFERENCE && !ownText) {
        TxAddress start, end;
        uint16_t count = 0;
        if (!doc_ || !Engine() || !Engine()->GetFirstRef(code_, codeLen_, start, end, count)) return;
        TxCell* origin = doc_->GetCell(start.GetCol(), start.GetRow(), start.GetTab());
        if (origin && origin->GetCellType() == CELLTYPE_FORMULA) {
            const TxFormulaCell* f = static_cast<const TxFormulaCell*>(origin);
            // A member that points at another member (damaged data) shows
            // that one's own text instead of following it further.
            f->GetFormula(out, f == this || f->matrixMode_ == MM_REFERENCE);
        }
        return;
    }
    String text;
    Engine()->GetFormulaText(ContextOf(doc_), col_, row_, tab_, code_, codeLen_, text);
    out = String("=") + text;
    if (matrixMode_ == MM_ORIGIN || matrixMode_ == MM_FORMULA) out = String("{") + out + String("}");
}

bool TxFormulaCell::GetRefArea(TxAddress& start, TxAddress& end) const {
    if (refState_ != -1) return false;
    TxAddress s, e;
    uint16_t count = 0;
    if (!code_ || !Engine() || !Engine()->GetFirstRef(code_, codeLen_, s, e, count)) return true;
    if (count == 1) {
        start = s;
        end = e;
    }
    return true;
}

void TxFormulaCell::UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                                    uint16_t row2, uint16_t tab2, int16_t dCol, int16_t dRow, int16_t dTab,
                                    TxCellDocument* undoDoc) {
    // The cell's own position follows inserted and deleted cells even when
    // its code has no reference: the format a result asks for is applied at
    // that position, and the row and column functions read it.
    // The undo document keeps the old code where the cell stood before.
    const uint16_t oldCol = col_, oldRow = row_, oldTab = tab_;
    if (mode == 0) {
        if (row1 <= row_ && row_ <= row2 && tab1 <= tab_ && tab_ <= tab2 && col_ >= col1)
            col_ = uint16_t((col_ + dCol) & 0xFF);
        if (col1 <= col_ && col_ <= col2 && tab1 <= tab_ && tab_ <= tab2 && row_ >= row1)
            row_ = uint16_t((row_ + dRow) & 0x1FFF);
        if (col1 <= col_ && col_ <= col2 && row1 <= row_ && row_ <= row2 && tab_ >= tab1) {
            const int32_t slots = (doc_ ? int32_t(doc_->GetTableCount()) : int32_t(TX_MAXTAB)) + 1;
            const int32_t tab = (int32_t(tab_) + dTab) % slots;
            tab_ = uint16_t(tab < 0 ? tab + slots : tab);
        }
    }
    if (refState_ == 0 || !Computes()) return;
    std::vector<uint8_t> oldCode;
    if (undoDoc && code_) oldCode.assign(code_, code_ + codeLen_);
    if (!code_ || !Engine()) return;
    bool changed = Engine()->UpdateRefs(ContextOf(doc_), col_, row_, tab_, code_, codeLen_, mode, col1, row1, tab1,
                                        col2, row2, tab2, dCol, dRow, dTab);
    if (!changed) return;
    if (undoDoc && !oldCode.empty()) {
        TxFormulaCell* old = ObNew<TxFormulaCell>(undoDoc, oldCol, oldRow, oldTab, oldCode.data(),
                                                  uint16_t(oldCode.size()), uint8_t(MM_NONE));
        if (old) undoDoc->PutCell(oldCol, oldRow, oldTab, old);
    }
    CompileRPN();
}

void TxFormulaCell::UpdateInsertTab(uint16_t tab) {
    if (tab_ >= tab) ++tab_;
    if (refState_ == 0 || !Computes()) return;
    // A formula that failed gets a new chance.
    state_.codeChanged = state_.error != 0;
    if (code_ && Engine() && Engine()->InsertTab(code_, codeLen_, tab)) state_.codeChanged = 1;
}

void TxFormulaCell::UpdateDeleteTab(uint16_t tab) {
    if (tab_ > tab) --tab_;
    if (refState_ == 0 || !Computes()) return;
    if (code_ && Engine() && Engine()->DeleteTab(code_, codeLen_, tab, doc_->GetTableCount())) state_.codeChanged = 1;
}

void TxFormulaCell::UpdateMoveTab(uint16_t from, uint16_t to) {
    tab_ = TxMovedTab(tab_, from, to);
    if (refState_ == 0 || !Computes()) return;
    if (code_ && Engine() && Engine()->MoveTab(code_, codeLen_, from, to)) state_.codeChanged = 1;
}

void TxFormulaCell::RecompileIfChanged() {
    if (state_.codeChanged) {
        CompileRPN();
        state_.codeChanged = 0;
    }
}

bool TxFormulaCell::UsesName(uint16_t nameIndex) const {
    return code_ && Engine() && Engine()->UsesName(code_, codeLen_, nameIndex);
}

void TxFormulaCell::ReplaceNameIndex(uint16_t oldIndex, uint16_t newIndex) {
    if (code_ && Engine()) Engine()->ReplaceName(code_, codeLen_, oldIndex, newIndex);
}

void TxFormulaCell::MoveRelRefs(int16_t dCol, int16_t dRow, int16_t dTab) {
    if (refState_ == 0 || !Computes() || !code_ || !Engine()) return;
    Engine()->MoveRelRefs(ContextOf(doc_), col_, row_, tab_, code_, codeLen_, dCol, dRow, dTab);
    CompileRPN();
}

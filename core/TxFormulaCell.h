// The formula cell (kind 3): a formula's token code as the compiler made it
// from the text, the RPN code that the interpreter runs, and the cached result
// (number or text, error code, result matrix), with the flags that the
// document's recalculation uses.
//
// The cell reaches the compiler and the interpreter through the installed
// formula engine (TxFormulaEngine, core/TxFormulaEngine.h); without one it
// keeps its text and computes nothing. There is no dependency graph: a dirty cell whose value is read
// computes itself first (while automatic calculation is on, or always when a
// running formula reads it), so references are followed depth-first, and a
// cell read while it runs reports a circular reference (522).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/TxCell.h"
#include "core/TxErrorCode.h"
#include "core/TxFormulaEngine.h"
#include "rtools/String.h"

class ObStream;
class TxAddress;
class TxCellDocument;
class TxMatrix;

// Matrix modes.
enum TxMatrixMode : uint8_t {
    MM_NONE = 0,       // plain formula
    MM_ORIGIN = 1,     // origin of a matrix formula: holds the result matrix
    MM_REFERENCE = 2,  // member of a matrix formula: its code refers to the origin
    MM_FORMULA = 3,    // matrix cell computed by itself, shown in braces
};

// Bit of the stored matrix-mode byte: the formula text follows instead of
// token code.
constexpr uint8_t TX_FORMULA_STORED_TEXT = 0x80;

// Tag of the constructor that keeps a text without compiling it.
struct TxUncompiled {};

class TxFormulaCell : public TxCell {
public:
    // Empty cell without document.
    TxFormulaCell();
    // Compiled from the text; on a compile error the text is kept.
    TxFormulaCell(TxCellDocument* doc, uint16_t col, uint16_t row, uint16_t tab, const String& text, uint32_t formatKey,
                  uint8_t matrixMode);
    // Keeps the text; the first CompileRPN compiles it (the import filters
    // make every table first).
    TxFormulaCell(TxCellDocument* doc, uint16_t col, uint16_t row, uint16_t tab, const String& text, uint8_t matrixMode,
                  TxUncompiled);
    // From token code (copied), then CompileRPN.
    TxFormulaCell(TxCellDocument* doc, uint16_t col, uint16_t row, uint16_t tab, const uint8_t* code, uint16_t codeLen,
                  uint8_t matrixMode);
    // A copy for another document: everything but the RPN code (the note and
    // the matrix deep, the code in a new block).
    TxFormulaCell(TxCellDocument* targetDoc, const TxFormulaCell& source);
    // Reads the body of a stored cell record (see Store) at the position.
    // The cell then holds token code only (no RPN code, value 0.0, format
    // key 0), or, stored without code, its formula text uncompiled: the
    // document's CompileAll makes the rest. A damaged body sets the stream's
    // error, which the caller tests.
    TxFormulaCell(TxCellDocument* doc, uint16_t col, uint16_t row, uint16_t tab, ObStream& stream, bool hasNote);
    TxFormulaCell(const TxFormulaCell&) = delete;
    ~TxFormulaCell();

    // Stored body: the matrix-mode byte, the 16-bit token-code length n and
    // the n bytes of token code; then the note when there is one. A cell
    // without token code (its text did not compile) sets bit 0x80
    // (TX_FORMULA_STORED_TEXT) in the mode byte, writes length 0 and then its
    // formula text, so that the text survives the file.
    bool Store(ObStream& stream) const;

    // The copy into the document, moved to the position, then CompileRPN.
    // References are not moved here (callers update them with mode 1).
    static TxFormulaCell* CloneAt(TxCellDocument* doc, uint16_t col, uint16_t row, uint16_t tab,
                                  const TxFormulaCell& source);

    void Compile(const String& text);
    void CompileRPN();
    // Every caller but the matrix code passes 0, 0.
    void Interpret(uint16_t cols = 0, uint16_t rows = 0);

    // A recalculation pass over cells of one document (the dirty formulas
    // of a column): Run does what Interpret(0, 0) does, but the document's
    // and engine's tests, the result record and the interpreter's saving
    // and restoring of its program-wide state happen once for the pass.
    class Pass {
    public:
        explicit Pass(TxCellDocument* doc);
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass();
        void Run(TxFormulaCell& cell);

    private:
        TxCellDocument* doc_;
        TxFormulaEngine* engine_ = nullptr;
        // Null when the document computes nothing or the engine runs no
        // passes: every cell then runs through Interpret.
        TxFormulaPassRun run_ = nullptr;
        TxFormulaPassState saved_;
        TxFormulaRunResult result_;
    };

    // These compute a dirty cell first when the document calculates
    // automatically or a running formula reads the cell; read while the cell
    // runs they report 522.
    bool IsValue() {
        InterpretIfNeeded();
        return state_.isValue != 0;
    }
    // 0.0 on an error other than 526.
    void GetValue(double& out) {
        InterpretIfNeeded();
        out = (state_.error == 0 || state_.error == TXERR_RANGERESULT) ? value_ : 0.0;
    }
    double GetValue() {
        double v;
        GetValue(v);
        return v;
    }
    // Empty on an error other than 526.
    void GetString(String& out);
    // Null on any error.
    void GetMatrix(TxMatrix*& out);
    void GetErrCode(uint16_t& out) {
        InterpretIfNeeded();
        out = state_.error;
    }
    uint16_t GetErrCode() {
        uint16_t e;
        GetErrCode(e);
        return e;
    }
    // The error a formula reading this cell takes over: GetErrCode, but none
    // for 526, whose value (or text) stays valid.
    uint16_t GetErrorForReader() {
        const uint16_t e = GetErrCode();
        return e == TXERR_RANGERESULT ? 0 : e;
    }
    // IsValue, GetValue and GetErrCode in one for the value iterators: true
    // when the result counts as a number for the functions (a number, or any
    // error but 526 on a text result), then value and error as GetValue and
    // GetErrCode give them; false leaves both untouched. Computes at most
    // once, as the three calls would.
    bool GetNumberResult(double& value, uint16_t& error) {
        InterpretIfNeeded();
        if (!state_.isValue && (state_.error == 0 || (state_.error == TXERR_RANGERESULT && !text_.IsEmpty())))
            return false;
        value = (state_.error == 0 || state_.error == TXERR_RANGERESULT) ? value_ : 0.0;
        error = state_.error == TXERR_RANGERESULT ? 0 : state_.error;
        return true;
    }

    // The text for the input line: as typed while uncompiled, else "=" and
    // the compiler's text (in braces for matrix modes 1 and 3); a matrix
    // member shows its origin's formula unless ownText is set.
    void GetFormula(String& out, bool ownText = false) const;

    // One reference of the code as an area (a single cell: start = end).
    bool GetRefArea(TxAddress& start, TxAddress& end) const;
    // Mode 0 cells inserted or deleted, 1 formulas copied, 2 cells moved.
    void UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                         uint16_t tab2, int16_t dCol, int16_t dRow, int16_t dTab, TxCellDocument* undoDoc);
    void UpdateInsertTab(uint16_t tab);
    void UpdateDeleteTab(uint16_t tab);
    void UpdateMoveTab(uint16_t from, uint16_t to);
    void RecompileIfChanged();
    bool UsesName(uint16_t nameIndex) const;
    void ReplaceNameIndex(uint16_t oldIndex, uint16_t newIndex);
    void MoveRelRefs(int16_t dCol, int16_t dRow, int16_t dTab);

    void SetDirty() { state_.dirty = 1; }
    // Keeps a result that is known to be current (the goal seek puts back
    // the state of other goal-seek cells after its trials).
    void ClearDirty() { state_.dirty = 0; }
    void SetCol(uint16_t col) { col_ = col; }
    void SetRow(uint16_t row) { row_ = row; }
    void SetTab(uint16_t tab) { tab_ = tab; }

    // Member access for the stream record, the painter and the interpreter.
    const uint8_t* GetCode() const { return code_; }
    uint16_t GetCodeLen() const { return code_ ? codeLen_ : 0; }
    const uint8_t* GetRPN() const { return rpn_; }
    uint16_t GetRPNLen() const { return rpn_ ? rpnLen_ : 0; }
    const String& GetText() const { return text_; }
    int16_t GetRefState() const { return refState_; }
    uint16_t GetError() const { return state_.error; }
    bool GetDirty() const { return state_.dirty; }
    // Neither dirty nor running: reading the cell computes nothing.
    bool IsCurrent() const { return !(state_.running | state_.dirty); }
    // The common case of GetNumberResult without its tests: a current cell
    // holding a number without an error gives its value; false (value
    // untouched) for every other cell.
    bool GetPlainNumber(double& value) const {
        if constexpr (std::endian::native == std::endian::little) {
            // error 0, isValue 1, dirty 0, running 0; changed, codeChanged
            // and subTotal are not looked at.
            uint64_t word;
            std::memcpy(&word, &state_, sizeof word);
            if ((word & 0x0000FF00FFFFFFFFull) != 0x10000u) return false;
        } else if ((state_.running | state_.dirty) != 0 || state_.isValue != 1 || state_.error != 0) {
            return false;
        }
        value = value_;
        return true;
    }
    bool GetChanged() const { return state_.changed; }
    void SetChanged(bool changed) { state_.changed = changed; }
    bool GetRunning() const { return state_.running; }
    bool GetCodeChanged() const { return state_.codeChanged; }
    bool GetSubTotal() const { return state_.subTotal; }
    uint16_t GetCol() const { return col_; }
    uint16_t GetRow() const { return row_; }
    uint16_t GetTab() const { return tab_; }
    TxCellDocument* GetDocument() const { return doc_; }
    uint32_t GetFormatKey() const { return formatKey_; }
    uint8_t GetMatrixMode() const { return matrixMode_; }
    const TxMatrix* GetMatrixPtr() const { return matrix_.get(); }
    // Replaces the token code by a copy (no RPN is made); false without
    // memory (the cell then has no code).
    bool SetCode(const uint8_t* code, uint16_t codeLen);

    // From the cell arena too, in a larger size class.
    static void* operator new(size_t size);
    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, const std::nothrow_t&) noexcept;

private:
    // True when the document exists and is neither a clip nor an undo document.
    bool Computes() const;
    // The getters' rule: compute a dirty cell when the document calculates
    // automatically. A clean cell that is not running (nearly every read of
    // a recalculation) costs two flag tests and no call.
    void InterpretIfNeeded() {
        if (state_.running | state_.dirty) InterpretIfNeededSlow();
    }
    // The rule for a running or dirty cell.
    void InterpretIfNeededSlow();
    // Interpret once its tests passed: runs the code through the engine (or
    // the pass's run function) into result, whose formatKey it sets.
    void RunCode(TxFormulaEngine& engine, TxFormulaPassRun passRun, TxFormulaRunResult& result, uint16_t cols,
                 uint16_t rows);
    void FreeCode();
    void FreeRPN();

    uint8_t* code_ = nullptr;  // token code, ObAlloc block
    uint16_t codeLen_ = 0;
    String text_;  // uncompiled text, or the text result
    double value_ = 0.0;
    uint8_t* rpn_ = nullptr;  // RPN code, ObAlloc block
    uint16_t rpnLen_ = 0;
    int16_t refState_ = 0;  // 0 no reference, -1 exactly one, 1 more
    // The error code and the flags in one word: a reader of the result
    // tests them with one load (GetPlainNumber).
    struct State {
        uint16_t error = 0;
        uint8_t isValue = 1;
        uint8_t dirty = 0;
        uint8_t changed = 0;
        uint8_t running = 0;
        uint8_t codeChanged = 0;
        uint8_t subTotal = 0;  // the code calls the subtotal function
    };
    static_assert(sizeof(State) == 8);
    State state_;
    uint16_t col_ = 0;
    uint16_t row_ = 0;
    uint16_t tab_ = 0;
    TxCellDocument* doc_ = nullptr;
    uint32_t formatKey_ = 0;
    uint8_t matrixMode_ = MM_NONE;
    // The result matrix. Never changed after the interpreter made it, so
    // copies share it.
    std::shared_ptr<TxMatrix> matrix_;
};

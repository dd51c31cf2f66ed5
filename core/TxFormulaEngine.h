// What the document model (formula cells, named ranges) needs of the formula
// engine.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rtools/String.h"

class TxAddress;
class TxCellDocument;
class TxMatrix;
struct TxFormulaContext;

// What one run of a formula's RPN code gives.
struct TxFormulaRunResult {
    uint16_t kind = 1;  // 1 number, 2 text
    double number = 0.0;
    String text;
    uint16_t error = 0;
    // In: the cell's number-format key; out: the key the result asks for.
    uint32_t formatKey = 0;
    // A result matrix, now the cell's; null without one.
    std::shared_ptr<TxMatrix> matrix;
};

// What a recalculation pass saved when it began (the error word, errno and
// the floating-point flags), for its end to put back.
struct TxFormulaPassState {
    uint16_t error = 0;
    int errnoValue = 0;
    int fpFlags = 0;
};

// The run of one formula inside a pass: Interpret without the virtual call
// and without the saving and restoring that the pass does once.
using TxFormulaPassRun = void (*)(TxCellDocument* doc, const uint8_t* rpn, uint16_t rpnLen, uint16_t col, uint16_t row,
                                  uint16_t tab, TxFormulaRunResult& result);

// The position of table t after table from moved to position to: the moved
// table lands at to, the tables between step back or forward by one.
constexpr uint16_t TxMovedTab(uint16_t t, uint16_t from, uint16_t to) {
    if (t == from) return to;
    if (from < to && t > from && t <= to) return uint16_t(t - 1);
    if (from > to && t >= to && t < from) return uint16_t(t + 1);
    return t;
}

// The formula engine as the document model sees it. The engine (compiler,
// interpreter, matrices) lies in the formula layer above this library, which
// implements this interface; the program and every test program that computes
// formulas install it once at start (TxInstallFormulaEngine in
// formula/TxFormulaEngine.h). Without an engine a formula cell computes
// nothing and a named range has no code.
//
// Operations that work for a cell get the formula context of its document
// and the cell's position; code is token code (at most 2048 bytes).
// Operations that change code rewrite it in place: its length stays.
class TxFormulaEngine {
public:
    virtual ~TxFormulaEngine() = default;

    // --- The compiler
    // Formula text to token code; answers the error (0: code holds it).
    virtual uint16_t CompileText(const TxFormulaContext* context, uint16_t col, uint16_t row, uint16_t tab,
                                 const String& text, std::vector<uint8_t>& code) = 0;
    // Token code to RPN code, the subtotal mark (1 when the code calls the
    // subtotal function) and the reference state (0 none, -1 one, 1 more);
    // answers the error (0: rpn holds it).
    virtual uint16_t CompileRPN(const TxFormulaContext* context, uint16_t col, uint16_t row, uint16_t tab,
                                const uint8_t* code, uint16_t len, std::vector<uint8_t>& rpn, uint8_t& subTotal,
                                int16_t& refState) = 0;
    // The formula text of token code, without "=".
    virtual void GetFormulaText(const TxFormulaContext* context, uint16_t col, uint16_t row, uint16_t tab,
                                const uint8_t* code, uint16_t len, String& out) = 0;
    // The references after cells of an area moved (modes 0, 1, 2 of the
    // reference update); true when the code changed. A formula cell's
    // references follow as relative ones (UpdateRefs), a named range's as
    // absolute ones (UpdateAbsRefs).
    virtual bool UpdateRefs(const TxFormulaContext* context, uint16_t col, uint16_t row, uint16_t tab, uint8_t* code,
                            uint16_t len, uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                            uint16_t row2, uint16_t tab2, int16_t dCol, int16_t dRow, int16_t dTab) = 0;
    virtual bool UpdateAbsRefs(const TxFormulaContext* context, uint16_t col, uint16_t row, uint16_t tab, uint8_t* code,
                               uint16_t len, uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                               uint16_t row2, uint16_t tab2, int16_t dCol, int16_t dRow, int16_t dTab) = 0;
    // Moves the relative parts of all references.
    virtual void MoveRelRefs(const TxFormulaContext* context, uint16_t col, uint16_t row, uint16_t tab, uint8_t* code,
                             uint16_t len, int16_t dCol, int16_t dRow, int16_t dTab) = 0;
    // The first reference of the code (a single reference: start = end) and
    // how many the code holds; false without any.
    virtual bool GetFirstRef(const uint8_t* code, uint16_t len, TxAddress& start, TxAddress& end, uint16_t& count) = 0;
    // The table numbers of the references after table tab was inserted /
    // deleted (a reference to the deleted table gets table 256); true when
    // a reference changed or the code uses a range name (whose references
    // follow the tables in the name's list): the code must be compiled anew.
    virtual bool InsertTab(uint8_t* code, uint16_t len, uint16_t tab) = 0;
    virtual bool DeleteTab(uint8_t* code, uint16_t len, uint16_t tab, uint16_t tableCount) = 0;
    // The table numbers after table from moved to position to (TxMovedTab);
    // true as for InsertTab.
    virtual bool MoveTab(uint8_t* code, uint16_t len, uint16_t from, uint16_t to) = 0;
    // Range-name tokens: whether one carries the index; every one that
    // carries old gets new.
    virtual bool UsesName(const uint8_t* code, uint16_t len, uint16_t index) = 0;
    virtual void ReplaceName(uint8_t* code, uint16_t len, uint16_t oldIndex, uint16_t newIndex) = 0;

    // --- The interpreter and its matrices
    // Runs the RPN code for the formula at (col, row, tab) of the document.
    virtual void Interpret(TxCellDocument* doc, const uint8_t* rpn, uint16_t rpnLen, uint16_t col, uint16_t row,
                           uint16_t tab, TxFormulaRunResult& result) = 0;
    // A pass over many formulas (the dirty ones of a column): BeginPass
    // saves into state what every run would save and restore and answers
    // the function that runs one formula of the pass, as Interpret does;
    // each run still starts from a clean state. EndPass puts back what
    // BeginPass saved. Passes nest (a formula may start another). An
    // engine without passes answers null: its Interpret runs them.
    virtual TxFormulaPassRun BeginPass(TxFormulaPassState& state) {
        (void)state;
        return nullptr;
    }
    virtual void EndPass(const TxFormulaPassState& state) { (void)state; }
    // A matrix of rows x cols whose every element is the number (isValue) or
    // the text; null when it cannot be made (more than 8191 elements, no
    // memory). For a matrix origin whose run gave a single value.
    virtual std::shared_ptr<TxMatrix> MakeFilledMatrix(uint16_t rows, uint16_t cols, bool isValue, double number,
                                                       const String& text) = 0;
    // The dimensions of a matrix (0 x 0 for null).
    virtual void GetMatrixSize(const TxMatrix* matrix, uint16_t& rows, uint16_t& cols) = 0;
};

// The installed engine (not owned; it lives as long as the program); null
// until one is installed. Setting null uninstalls it.
void TxSetFormulaEngine(TxFormulaEngine* engine);
TxFormulaEngine* TxGetFormulaEngine();

// What a formula cell needs of the formula engine to compute itself.
//
// The engine (compiler, interpreter, matrices) lies in the formula layer
// above this library, so a formula cell reaches it through these hooks,
// which the formula layer sets (TxInstallFormulaEngine in
// formula/TxFormulaEngine.h) before any document computes. Without hooks a
// formula cell computes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rtools/String.h"

class TxAddress;
class TxCellDocument;
class TxMatrix;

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

// Every hook that works for a cell gets the document and the cell's
// position; code is the cell's token code (at most 2048 bytes). Hooks that
// change code rewrite it in place: its length stays.
struct TxFormulaEngineHooks {
    // --- The compiler
    // Formula text to token code; answers the error (0: code holds it).
    uint16_t (*compileText)(TxCellDocument* doc, uint16_t col, uint16_t row, uint16_t tab, const String& text,
                            std::vector<uint8_t>& code) = nullptr;
    // Token code to RPN code, the subtotal mark (1 when the code calls the
    // subtotal function) and the reference state (0 none, -1 one, 1 more);
    // answers the error (0: rpn holds it).
    uint16_t (*compileRPN)(TxCellDocument* doc, uint16_t col, uint16_t row, uint16_t tab, const uint8_t* code,
                           uint16_t len, std::vector<uint8_t>& rpn, uint8_t& subTotal, int16_t& refState) = nullptr;
    // The formula text of token code, without "=".
    void (*getFormulaText)(TxCellDocument* doc, uint16_t col, uint16_t row, uint16_t tab, const uint8_t* code,
                           uint16_t len, String& out) = nullptr;
    // The references after cells of an area moved (modes 0, 1, 2 of the
    // reference update); true when the code changed.
    bool (*updateRefs)(TxCellDocument* doc, uint16_t col, uint16_t row, uint16_t tab, uint8_t* code, uint16_t len,
                       uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                       uint16_t tab2, int16_t dCol, int16_t dRow, int16_t dTab) = nullptr;
    // Moves the relative parts of all references.
    void (*moveRelRefs)(TxCellDocument* doc, uint16_t col, uint16_t row, uint16_t tab, uint8_t* code, uint16_t len,
                        int16_t dCol, int16_t dRow, int16_t dTab) = nullptr;
    // The first reference of the code (a single reference: start = end) and
    // how many the code holds; false without any.
    bool (*getFirstRef)(const uint8_t* code, uint16_t len, TxAddress& start, TxAddress& end,
                        uint16_t& count) = nullptr;
    // The table numbers of the references after table tab was inserted /
    // deleted (a reference to the deleted table gets table 256); true when
    // a reference changed.
    bool (*insertTab)(uint8_t* code, uint16_t len, uint16_t tab) = nullptr;
    bool (*deleteTab)(uint8_t* code, uint16_t len, uint16_t tab, uint16_t tableCount) = nullptr;
    // Range-name tokens: whether one carries the index; every one that
    // carries old gets new.
    bool (*usesName)(const uint8_t* code, uint16_t len, uint16_t index) = nullptr;
    void (*replaceName)(uint8_t* code, uint16_t len, uint16_t oldIndex, uint16_t newIndex) = nullptr;

    // --- The interpreter and its matrices
    // Runs the RPN code for the formula at (col, row, tab) of the document.
    void (*interpret)(TxCellDocument* doc, const uint8_t* rpn, uint16_t rpnLen, uint16_t col, uint16_t row,
                      uint16_t tab, TxFormulaRunResult& result) = nullptr;
    // A matrix of rows x cols whose every element is the number (isValue) or
    // the text; null when it cannot be made (more than 8191 elements, no
    // memory). For a matrix origin whose run gave a single value.
    std::shared_ptr<TxMatrix> (*makeFilledMatrix)(uint16_t rows, uint16_t cols, bool isValue, double number,
                                                  const String& text) = nullptr;
    // The dimensions of a matrix (0 x 0 for null).
    void (*getMatrixSize)(const TxMatrix* matrix, uint16_t& rows, uint16_t& cols) = nullptr;
};

void TxSetFormulaEngineHooks(const TxFormulaEngineHooks& hooks);
const TxFormulaEngineHooks& TxGetFormulaEngineHooks();

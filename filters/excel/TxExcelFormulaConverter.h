// The BIFF formula converter: the parsed-expression tokens of a FORMULA,
// NAME or SHRFMLA record, a postfix sequence, become this program's formula
// token code, which is infix (formula/TxFormulaCode.h).
//
// Every operand becomes a piece: the token code it writes and the binding
// level of its outermost operator, so that an operator wraps an operand in
// parentheses exactly where this program's parser would otherwise read the
// pieces in another order (BIFF postfix code needs no parentheses; gnumeric
// writes none). Functions map through the opcode table's Excel indexes.
//
// Operands and operators this program has no equivalent for (union and
// range operators, array constants, external references, deleted references,
// unknown functions) become a text constant naming the problem, as a range
// name keeps them; a cell keeps the result the file cached instead (the
// result NOT_CONVERTED), so no formula computes something else than in the
// workbook.
#pragma once

#include <cstdint>
#include <vector>

#include "filters/excel/TxExcelContext.h"

class TxCell;
class TxDocument;
struct TxRefData;

class TxExcelFormulaConverter {
public:
    // Results of Convert.
    enum Result : uint16_t {
        CONVERTED = 0,
        UNKNOWN_TOKEN = 1,
        NOT_CONVERTED = 2,  // inexpressible or damaged tokens; the code holds a text naming it
        OVERRUN = 3,        // the tokens ran past the formula's length
    };

    explicit TxExcelFormulaConverter(TxExcelContext& context);
    ~TxExcelFormulaConverter();
    TxExcelFormulaConverter(const TxExcelFormulaConverter&) = delete;
    TxExcelFormulaConverter& operator=(const TxExcelFormulaConverter&) = delete;

    // A formula of the cell (col, row, tab): its plain references lie on tab,
    // and the offsets of RefN and AreaN tokens count from the cell.
    void Reset(uint32_t length, uint16_t col, uint16_t row, uint16_t tab);
    // A formula without a cell (names): base position 0, 0 of tab 0.
    void ResetPlain(uint32_t length);
    // Reads the formula's bytes from the record and writes the code, always
    // ending with the end opcode. A Exp token that names a shared formula not
    // read yet gives NOT_CONVERTED with GetPendingShared set.
    uint16_t Convert(TxExcelRecordReader& r, std::vector<uint8_t>& code);
    // The formula of a shared formula for the cell given to Reset.
    uint16_t ConvertShared(const TxExcelShared& shared, std::vector<uint8_t>& code);
    // The code of an empty formula: the end opcode alone.
    static void EmptyCode(std::vector<uint8_t>& code);

    // After Convert: the formula was a single Exp token (a shared formula's
    // cell) whose formula is not known yet; its first cell.
    bool GetPendingShared(uint16_t& row, uint16_t& col) const {
        row = expRow_, col = expCol_;
        return pendingShared_;
    }

    // A logical value as a cell: the formula WAHR() or FALSCH().
    static TxCell* MakeBoolCell(TxDocument& doc, uint16_t col, uint16_t row, uint16_t tab, bool value);

private:
    struct Piece {
        enum Kind : uint8_t { OTHER, NUMBER, LOGICAL, MISSING };
        std::vector<uint8_t> code;
        uint8_t level = 9;  // binding of the outermost operator; 9 an atom
        Kind kind = OTHER;  // a constant a function call may look at
        double value = 0;   // of NUMBER and LOGICAL
    };

    uint16_t Run(TxExcelRecordReader& r);
    uint16_t Finish(uint16_t result, std::vector<uint8_t>& code);
    bool Token(uint8_t ptg, TxExcelRecordReader& r);
    void Push(Piece&& p);
    bool Pop(Piece& p);
    void PushText(const char* text);  // a problem: the formula is not taken
    void PushNumber(double v);
    void PushOp(uint16_t op, uint8_t level);
    bool Binary(uint16_t op);
    bool Call(uint16_t op, uint16_t count);
    // The call of Excel's function index with count arguments.
    bool CallFunction(uint16_t index, uint16_t count);
    bool PopArgs(uint16_t count, std::vector<Piece>& args);
    void Emit(uint16_t op, std::vector<Piece>& args);
    bool Ref(uint16_t rowWord, uint8_t colByte, bool offsets, uint16_t tab, bool tabNamed, TxRefData& ref, bool second);
    uint16_t Fail(uint16_t result, const char* text, std::vector<uint8_t>& code);

    TxExcelContext& ctx_;
    std::vector<Piece> stack_;
    int32_t remaining_ = 0;
    uint16_t col_ = 0, row_ = 0, tab_ = 0;
    bool plain_ = false;
    bool lossy_ = false;
    uint16_t missing_ = 0;  // omitted arguments no call has filled in
    bool unknown_ = false;
    bool pendingShared_ = false;
    uint16_t expRow_ = 0, expCol_ = 0;
};

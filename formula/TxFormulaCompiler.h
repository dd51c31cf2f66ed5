// The formula compiler: formula text to token code (scanner), token code to
// RPN code (parser), and the services on finished code: walking references
// and range names, moving and updating references, and the formula text made
// back from token code.
//
// A TxFormulaCompiler is a work object for one compilation or one code
// operation, made on the stack. It knows the cell of the formula (column,
// row, table) and the formula's context (table names, named ranges, number
// formatter), and keeps the first error it meets: every later step stops at
// once.
//
// The formula language: "=" optionally in front; numbers as the number
// formatter reads them (German: decimal comma, thousands points, percent,
// exponent "E"); texts in double quotes; references [[$]Table.][$]col[$]row
// and two of them joined by ":"; function names and the words UND, ODER,
// NICHT from the symbol table (string 25498); range names; the operator
// signs; ";" between arguments. Names, references and numbers end at a blank
// or an operator sign.
//
// Relative references that a move or an update would push off the table
// (past column IV or row 8192, before column A or row 1, or past the last
// table) do not wrap round: that corner gets the table TXREF_BADTAB, which no
// document has, so the parser answers 524 (#BEZUG!) and the formula text
// shows the reference with the text of 524 as its table.
#pragma once

#include <cstdint>

#include "core/TxAddress.h"
#include "core/TxAreaUpdate.h"
#include "core/TxFormulaContext.h"
#include "formula/TxFormulaCode.h"
#include "rtools/String.h"

class TxNamedRange;

// Character classes of the scanner, by character code (code page 1252).
constexpr uint16_t TXCC_SINGLE = 0x0001;     // one-character symbol: ! & ( ) * / ; ^ + - =
constexpr uint16_t TXCC_OPERATOR = 0x0002;   // starts a two-character operator: < >
constexpr uint16_t TXCC_NAMESTART = 0x0004;  // starts a name or reference: $ letters
constexpr uint16_t TXCC_NUMSTART = 0x0008;   // starts a number: digits
constexpr uint16_t TXCC_TEXTSTART = 0x0010;  // starts a text constant: "
constexpr uint16_t TXCC_BLANK = 0x0020;      // skipped between symbols
constexpr uint16_t TXCC_OPERATOR2 = 0x0040;  // may follow < or >: = >
constexpr uint16_t TXCC_NAME = 0x0080;       // continues a name or reference
constexpr uint16_t TXCC_NAMEEND = 0x0100;    // ends a name (read again)
constexpr uint16_t TXCC_NUMBER = 0x0200;     // continues a number: digits % , .
constexpr uint16_t TXCC_NUMEND = 0x0400;     // ends a number (read again)
constexpr uint16_t TXCC_EXPONENT = 0x0800;   // may follow the exponent E: + - digits
constexpr uint16_t TXCC_SIGN = 0x1000;       // + -
constexpr uint16_t TXCC_DIGIT = 0x2000;      // 0-9
constexpr uint16_t TXCC_TEXTEND = 0x4000;    // ends a text constant: "

// The class of a character.
uint16_t TxGetCharClass(unsigned char c);

// The modes of the reference update are core/TxAreaUpdate.h's TxUpdateMode.

// Answers of the reference walkers.
constexpr uint8_t TXWALK_END = 0;
constexpr uint8_t TXWALK_SINGLE = 1;
constexpr uint8_t TXWALK_NAME = 2;
constexpr uint8_t TXWALK_DOUBLE = 255;

// Table of a reference corner that was moved off the table.
constexpr uint16_t TXREF_BADTAB = 0xFFFF;

// Deepest nesting of parentheses, function calls and prefix operators the
// parser follows (error 512 beyond); range names count as parentheses.
constexpr uint16_t TXPARSE_MAXDEPTH = 128;
// Most range names expanded in one formula, names within names included
// (error 512 beyond); stops names that lead back to themselves.
constexpr uint16_t TXPARSE_MAXNAMES = 1024;

// Coordinates the getters answer for a compiler without code.
constexpr uint16_t TXREF_NOCOL = 256;
constexpr uint16_t TXREF_NOROW = 8192;
constexpr uint16_t TXREF_NOTAB = 256;

class TxFormulaCompiler {
public:
    // Over code to walk or change (it is not copied); code given for
    // CompileText must hold 2048 bytes.
    TxFormulaCompiler(uint8_t* code, uint16_t length);
    TxFormulaCompiler(uint8_t* code, uint16_t length, const TxFormulaContext* context, uint16_t col, uint16_t row,
                      uint16_t tab);
    // Over code that is only read: the operations that change code do
    // nothing.
    TxFormulaCompiler(const uint8_t* code, uint16_t length, const TxFormulaContext* context = nullptr, uint16_t col = 0,
                      uint16_t row = 0, uint16_t tab = 0);
    // For a cell, compiling into the compiler's own buffer (GetCode).
    TxFormulaCompiler(const TxFormulaContext* context, uint16_t col, uint16_t row, uint16_t tab);
    TxFormulaCompiler(const TxFormulaCompiler&) = delete;
    TxFormulaCompiler& operator=(const TxFormulaCompiler&) = delete;

    // The program's symbol table (string 25498 of "tabrix3"); the compiler
    // loads it itself whenever it finds it empty. False when the resource is
    // missing.
    static bool InitSymbolTable();
    static void ExitSymbolTable();
    // Add-in functions by name (the add-in list), asked for names that are
    // no function of the symbol table; null for none.
    using AddInFinder = bool (*)(const String& name);
    static void SetAddInFinder(AddInFinder finder);

    uint16_t GetError() const { return error_; }
    // Stores the code unless an error is stored: the first error wins.
    void SetError(uint16_t error) {
        if (error_ == TXERR_NONE) error_ = error;
    }
    const uint8_t* GetCode() const { return code_; }
    uint16_t GetCodeLength() const { return codeLength_; }
    uint16_t GetReadPos() const { return readPos_; }
    void SetReadPos(uint16_t pos) { readPos_ = pos; }

    // ---- scanner
    // Compiles the text (a leading "=" is skipped) into the code buffer:
    // token code ending with the end token. length is the code made, also
    // on an error (what was made up to it).
    void CompileText(const String& text, uint16_t& length, uint16_t& error);
    // The same into out, which holds the code made also on an error; answers
    // the error.
    uint16_t CompileText(const String& text, TxFormulaCode& out);

    // ---- parser
    // Makes the compiler one for another cell with its error cleared, as if
    // made anew for CompileRPN: a compiler kept for many compilations.
    void ResetForRPN(const TxFormulaContext* context, uint16_t col, uint16_t row, uint16_t tab);
    // RPN code of a token code into rpn (2048 bytes). All outputs are always
    // written; after an error rpnLength is meaningless. subtotal is 1 when
    // the formula uses opcode 266; refState 0 without references, -1 with
    // one, 1 with more.
    void CompileRPN(const uint8_t* tokens, uint16_t tokenLength, uint8_t* rpn, uint16_t& rpnLength, uint8_t& subtotal,
                    int16_t& refState, uint16_t& error);
    // The same into rpn (empty on an error); answers the error.
    uint16_t CompileRPN(const TxFormulaCode& tokens, TxFormulaCode& rpn, uint8_t* subtotal = nullptr,
                        int16_t* refState = nullptr);

    // ---- walking, from the read position; pos is the offset of the opcode
    // word of the token stopped at.
    // TXWALK_SINGLE, TXWALK_DOUBLE, or TXWALK_END at the end (token code).
    uint8_t GetNextRef(uint16_t& pos);
    // As GetNextRef, and TXWALK_NAME at a range-name token.
    uint8_t GetNextRefOrName(uint16_t& pos);
    // The index number of the next range-name token, -1 at the end.
    int32_t GetNextName(uint16_t& pos);
    // As GetNextRef on RPN code.
    uint8_t GetNextRPNRef(uint16_t& pos);

    // Coordinates of the reference at pos (token or RPN code); without code
    // 256 for a column or table, 8192 for a row.
    uint16_t GetRefCol(uint16_t pos) const { return GetRefWord(pos, TXCODE_OFS_COL, TXREF_NOCOL); }
    uint16_t GetRefRow(uint16_t pos) const { return GetRefWord(pos, TXCODE_OFS_ROW, TXREF_NOROW); }
    uint16_t GetRefTab(uint16_t pos) const { return GetRefWord(pos, TXCODE_OFS_TAB, TXREF_NOTAB); }
    uint16_t GetRefCol2(uint16_t pos) const { return GetRefWord(pos, TXCODE_OFS_COL2, TXREF_NOCOL); }
    uint16_t GetRefRow2(uint16_t pos) const { return GetRefWord(pos, TXCODE_OFS_ROW2, TXREF_NOROW); }
    uint16_t GetRefTab2(uint16_t pos) const { return GetRefWord(pos, TXCODE_OFS_TAB2, TXREF_NOTAB); }
    void SetRefTab(uint16_t pos, uint16_t tab) { SetRefWord(pos, TXCODE_OFS_TAB, tab); }
    void SetRefTab2(uint16_t pos, uint16_t tab) { SetRefWord(pos, TXCODE_OFS_TAB2, tab); }
    void SetNameIndex(uint16_t pos, uint16_t index) { SetRefWord(pos, TXCODE_OFS_NAMEINDEX, index); }

    // ---- changing references of token code
    // Moves every relative part by its delta (a copied formula).
    void MoveRelRefs(int16_t dCol, int16_t dRow, int16_t dTab);
    // Rewrites the references after the cells of an area shifted by the
    // deltas; changed is true when a reference changed or a range-name
    // token was met (the RPN code must be made again).
    void UpdateRefs(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                    uint16_t tab2, int16_t dCol, int16_t dRow, int16_t dTab, bool& changed);
    // The same for the references whose parts are all absolute (named
    // ranges); modes 0 and 2 only.
    void UpdateAbsRefs(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                       uint16_t tab2, int16_t dCol, int16_t dRow, int16_t dTab, uint16_t& error, bool& changed);

    // ---- formula text
    // The text of a token code, without "="; empty for length 0. Compiled
    // again for the same cell it gives the same token code.
    void GetFormulaText(uint16_t length, const uint8_t* code, String& out);
    void GetFormulaText(const TxFormulaCode& code, String& out) {
        GetFormulaText(code.GetLength(), code.GetData(), out);
    }
    // The text of one reference; single writes the first corner only.
    void MakeRefText(const TxRefData& ref, bool single, String& out) const;

private:
    void Init(uint8_t* code, uint16_t length, const TxFormulaContext* context, uint16_t col, uint16_t row,
              uint16_t tab);
    uint16_t GetRefWord(uint16_t pos, uint16_t offset, uint16_t none) const;
    void SetRefWord(uint16_t pos, uint16_t offset, uint16_t value);

    // scanner
    void ScanSymbol();
    void NextToken();
    bool IsString();
    bool IsOpCode();
    bool IsAddIn();
    bool OpensArguments() const;
    bool IsNumber();
    bool IsReference();
    bool ParseSingleRef(const char* text, uint16_t len, bool hasDot, TxRefAddress& ref, bool& tabNamed) const;
    bool ParseTableText(const char* text, uint16_t len, uint16_t& tab, bool& named) const;
    bool IsRangeName();

    // parser
    void ReadToken();
    bool ExpandName(uint16_t index);
    void NoteRef();
    void NextParseToken();
    void SetParsePlain(uint16_t op);
    void PutToken(const uint8_t* token, uint16_t length);
    void PutPlain(uint16_t op);
    void Expression();
    void NotExpr();
    void BinaryExpr(uint8_t level);
    void BinaryOperators(uint8_t level);
    void SignExpr();
    void Factor();
    void ArgumentList();
    void Branch();
    bool EnterLevel();
    bool TableExists(uint16_t tab) const;

    // reference services
    // Moves the relative parts of the references in code by the deltas; a
    // part pushed off the table marks its corner's table TXREF_BADTAB.
    // Answers 516 for malformed code, else 0.
    static uint16_t MoveRelRefsIn(uint8_t* code, uint16_t length, int16_t dCol, int16_t dRow, int16_t dTab,
                                  uint16_t tabCount);
    uint8_t WalkTokens(uint16_t& pos, bool names, int32_t* nameIndex);
    uint16_t TableCount() const;
    void UpdateOneRef(uint16_t mode, const uint16_t* area, const int16_t* delta, bool absOnly, uint16_t pos,
                      bool& changed);

    // formula text
    void AppendTokenText(String& out, const char* text, uint16_t len);
    void AppendNumberText(String& out, double value);

    const TxFormulaContext* context_ = nullptr;
    uint16_t col_ = 0;
    uint16_t row_ = 0;
    uint16_t tab_ = 0;
    uint16_t error_ = TXERR_NONE;

    // scanner state
    const char* text_ = nullptr;
    uint16_t textLength_ = 0;
    uint16_t scanPos_ = 0;
    char symbol_[256];
    uint16_t symbolLength_ = 0;
    // The symbol is a name, in capitals already, with its symbol table hash.
    bool symbolUpper_ = false;
    uint32_t symbolHash_ = 0;

    // code read or written
    uint8_t* code_ = nullptr;
    uint16_t codeLength_ = 0;
    uint16_t readPos_ = 0;
    bool readOnly_ = false;

    TxFormulaToken token_;
    uint16_t prevOp_ = 7;

    // parser state: the current token, its bytes in the code read or in
    // parsePlain_
    uint16_t parseOp_ = 0;
    const uint8_t* parseToken_ = nullptr;
    uint16_t parseLength_ = 0;
    uint8_t parsePlain_[TXTOKEN_LEN_PLAIN] = {};
    uint8_t* rpn_ = nullptr;
    uint16_t rpnLength_ = 0;
    uint8_t subtotal_ = 0;
    int16_t refState_ = 0;
    uint16_t depth_ = 0;
    uint16_t expansions_ = 0;

    uint8_t buffer_[TXCODE_MAXLEN];  // own code buffer
    uint8_t work_[TXCODE_MAXLEN];    // the token code with its range names put in
};

// The BASIC tokenizer (MDTOKENS): turns the scanner's symbols into the
// parser's tokens (keywords, operators, literals, names, statement and line
// ends), merges two-word keywords, recognises type names after As,
// conversion functions and DefXXX keywords, and keeps one token of
// look-ahead. It also cuts a line into highlight portions for the editor.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "basic/MdScanner.h"

class MDTEXTPORTIONS;

// Tokens 0..127 are characters that are no keyword.
enum MDTOKEN : uint16_t {
    MDTK_FIRSTKEYWORD = 256,
    // Operators, in the order of the keyword table.
    MDTK_CONCAT = MDTK_FIRSTKEYWORD,  // &
    MDTK_MUL,
    MDTK_PLUS,
    MDTK_MINUS,
    MDTK_DIV,
    MDTK_EOS,    // ':' the end of a statement
    MDTK_NAMED,  // :=
    MDTK_LT,
    MDTK_LE,
    MDTK_NE,
    MDTK_EQ,
    MDTK_GT,
    MDTK_GE,
    MDTK_ACCESS,
    MDTK_ALIAS,
    MDTK_AND,
    MDTK_ANY,
    MDTK_AS,
    MDTK_BASE,
    MDTK_BINARY,
    MDTK_BYVAL,
    MDTK_CALL,
    MDTK_CASE,
    MDTK_CDECL,
    MDTK_CLOSE,
    MDTK_CONST,
    MDTK_DECLARE,
    MDTK_DIM,
    MDTK_DO,
    MDTK_EACH,
    MDTK_ELSE,
    MDTK_ELSEIF,
    MDTK_END,
    MDTK_ENDFUNCTION,
    MDTK_ENDIF,
    MDTK_ENDSELECT,
    MDTK_ENDSUB,
    MDTK_ENDTYPE,
    MDTK_EQV,
    MDTK_ERASE,
    MDTK_ERROR,
    MDTK_EXIT,
    MDTK_EXPLICIT,
    MDTK_FOR,
    MDTK_FUNCTION,
    MDTK_GLOBAL,
    MDTK_GOSUB,
    MDTK_GOTO,
    MDTK_IF,
    MDTK_IMP,
    MDTK_IN,
    MDTK_INPUT,
    MDTK_IS,
    MDTK_LET,
    MDTK_LIB,
    MDTK_LINE,
    MDTK_LINEINPUT,
    MDTK_LOCAL,
    MDTK_LOCK,
    MDTK_LOOP,
    MDTK_LPRINT,
    MDTK_MOD,
    MDTK_NAME,
    MDTK_NEXT,
    MDTK_NOT,
    MDTK_ON,
    MDTK_OPEN,
    MDTK_OPTION,
    MDTK_OPTIONAL,
    MDTK_OR,
    MDTK_OUTPUT,
    MDTK_PRESERVE,
    MDTK_PRINT,
    MDTK_PRIVATE,
    MDTK_PUBLIC,
    MDTK_RANDOM,
    MDTK_READ,
    MDTK_REDIM,
    MDTK_RESUME,
    MDTK_RETURN,
    MDTK_SELECT,
    MDTK_SET,
    MDTK_SHARED,
    MDTK_STATIC,
    MDTK_STEP,
    MDTK_STOP,  // also System
    MDTK_SUB,
    MDTK_THEN,
    MDTK_TO,
    MDTK_TYPE,
    MDTK_UNTIL,
    MDTK_WEND,
    MDTK_WHILE,
    MDTK_WITH,
    MDTK_WRITE,
    MDTK_XOR,
    MDTK_IDIV,  // backslash
    MDTK_POW,   // ^
    // Tokens without a row of their own.
    MDTK_ENDWITH,
    MDTK_NEG,   // a leading '-', made by the expression parser
    MDTK_LIKE,  // never delivered by the tokenizer
    MDTK_EOL,
    MDTK_NUMBER,
    MDTK_FIXSTRING,  // a string or date literal
    MDTK_SYMBOL,     // a name
    MDTK_DATATYPE,   // a type name after As
    MDTK_CONVERSION,
    MDTK_DEFTYPE,
};

struct MDKEYWORD {
    uint16_t token;
    const char* text;
};

// The keyword table, sorted without regard to case (letters as capitals).
const MDKEYWORD* MdKeywordTable(uint16_t& count);

class MDTOKENS : public MDSCANNER {
public:
    explicit MDTOKENS(const String& source, MDPARSER* context = nullptr);

    uint16_t NEXT();
    uint16_t PEEK();
    // A second token put back is internal error 51.
    void PUSH(uint16_t token);
    uint16_t GetToken() const { return token_; }
    // The line and start column of the token that PEEK holds.
    void PeekPosition(uint16_t& line, uint16_t& column) const;
    // True once the input is read to its end and nothing waits.
    bool AtEndOfInput() const { return endOfInput_ && queue_.empty(); }
    // The text of a token for error messages.
    String TOKENTEXT(uint16_t token) const;
    void ERROR(uint16_t code, const String& text);
    void ERROR(uint16_t code, uint16_t token);
    // Appends the highlight portions of the whole source.
    void HILITE(MDTEXTPORTIONS& portions);

    // Highlight kinds of the portions.
    enum : uint16_t {
        KIND_KEYWORD = 1,
        KIND_SYMBOL = 2,
        KIND_STRING = 3,
        KIND_NUMBER = 4,
        KIND_OPERATOR = 5,
        KIND_CONTROL = 6,
    };

private:
    uint16_t Read();

    // Tokens read ahead (at most one put back by the parser, one more behind
    // "Line" or "End"), with their symbols.
    std::vector<std::pair<uint16_t, STATE>> queue_;
    uint16_t token_ = 0;
    bool endOfInput_ = false;
    bool statementStart_ = true;
    bool afterAs_ = false;
};

// The BASIC expression parser (MDEXPRESSION): parses one expression of the
// current statement into a tree of MDEXPRNODEs, folds its constant parts at
// compile time and generates the p-code that evaluates it, or that reaches
// the variable, procedure or object member it names with an access opcode
// (LOAD for a value, STORE or SET for an assignment, CALL for a call
// statement, DIM, REDIM, ERASE, INPUT and LINPUT for their statements).
//
// Precedence, lowest first; every binary level is left-associative:
//   And Or Xor Eqv Imp Is | = <> < > <= >= (one in a row) | + - & | Mod | \ |
//   * / | ^ | unary + - Not | primary
// so that -2 ^ 2 is 4 and 7 Mod 3 * 2 is 1.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rtools/String.h"

class MDPARSER;
struct MDSYMDEF;
struct MDEXPRNODE;

struct MDEXPRITEM {
    std::unique_ptr<MDEXPRNODE> node;   // null: an omitted argument
    std::unique_ptr<MDEXPRNODE> lower;  // bound list: the lower bound, null for the upper alone
    String name;                        // a named argument
};

struct MDEXPRLIST {
    std::vector<MDEXPRITEM> items;
    bool bracketed = false;
    bool error = false;
    bool HasNames() const;
};

enum MDEXPRKIND : uint8_t {
    MDEX_NUMBER,     // value, type 2..5 (0: an omitted argument)
    MDEX_STRING,     // text, type 8 (7: a date literal)
    MDEX_REFERENCE,  // symbol, arguments, the next member of a dot chain
    MDEX_OPERATOR,   // op, left, right (none for negation and Not)
    MDEX_CONVERSION  // symbol-less: type, the argument in left
};

struct MDEXPRNODE {
    explicit MDEXPRNODE(MDEXPRKIND k) : kind(k) {}
    uint16_t DataType() const;
    bool IsNumber() const { return kind == MDEX_NUMBER && type != 0; }
    bool IsText() const { return kind == MDEX_STRING && type == 8; }
    // The last element of a dot chain.
    const MDEXPRNODE& Last() const { return member ? member->Last() : *this; }

    MDEXPRKIND kind;
    bool parenthesised = false;
    bool error = false;
    double value = 0;
    uint16_t type = 5;
    String text;
    MDSYMDEF* symbol = nullptr;
    std::unique_ptr<MDEXPRLIST> args;
    std::unique_ptr<MDEXPRNODE> member;
    bool isMember = false;  // a member of the object before it in the chain
    bool textResult = false;  // Date$, Time$: the run-time member gives its text
    uint16_t op = 0;
    std::unique_ptr<MDEXPRNODE> left, right;
    // Where a reference begins, for the errors found when it is generated.
    uint16_t line = 0, column = 0;
};

class MDEXPRESSION {
public:
    enum : uint16_t { MODE_VALUE = 0, MODE_TARGET = 1, MODE_STATEMENT = 2, MODE_VARIABLE = 3 };

    // Parses from the current token of the context's tokenizer; modes other
    // than statement start are folded. A target must be assignable (956), a
    // variable must be one (954).
    MDEXPRESSION(MDPARSER& context, uint16_t mode);
    // An expression of one numeric constant.
    MDEXPRESSION(MDPARSER& context, double value, uint16_t type);
    // A reference to a symbol, without parsing.
    MDEXPRESSION(MDPARSER& context, MDSYMDEF* symbol);
    ~MDEXPRESSION();
    MDEXPRESSION(const MDEXPRESSION&) = delete;
    MDEXPRESSION& operator=(const MDEXPRESSION&) = delete;

    void GEN(uint8_t access);

    bool IsError() const { return error_; }
    bool IsNumber() const { return root_ && root_->IsNumber(); }
    bool IsText() const { return root_ && root_->IsText(); }
    double Value() const { return root_ ? root_->value : 0; }
    const String& Text() const { return root_->text; }
    uint16_t DataType() const { return root_ ? root_->DataType() : 12; }
    // A reference to a variable or an array element (no call, no member).
    bool IsVariable() const;
    bool IsAssignable() const;
    // The symbol of the reference's last element, or null.
    MDSYMDEF* Symbol() const;
    MDEXPRNODE* Root() const { return root_.get(); }
    // A compile error shown at the expression's beginning.
    void ERROR(uint16_t code, const String& text);

    // A value that must fold to a number (else error 2 and 1.0).
    static double CONSTVALUE(MDPARSER& context);
    // '(' bounds ')' of Dim and ReDim: per dimension lower To upper, or the
    // upper alone; named or empty elements are error 2.
    static std::unique_ptr<MDEXPRLIST> BOUNDS(MDPARSER& context);
    // The code of a bound list: ARGC, then per dimension its lower bound
    // (Option Base when given alone) and upper bound with ARGV each.
    static void GENBOUNDS(MDPARSER& context, const MDEXPRLIST& bounds);
    // The texts of numbers as the image stores them: exact for a double.
    static String NumberText(double value);

private:
    MDPARSER& context_;
    std::unique_ptr<MDEXPRNODE> root_;
    bool error_ = false;
};

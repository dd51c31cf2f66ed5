// The operations of the BASIC expression stack on object-model variables:
// arithmetic, logic, concatenation and comparison, with the errors of the
// run time set in the object model's error state.
//
// Operation codes (the interpreter's table): 0 ^, 1 *, 2 /, 3 Mod, 4 +, 5 -,
// 6 unary -, 7 \, 8 And, 9 Or, 10 Xor, 11 Eqv, 12 Imp, 13 Not, 14 &;
// comparisons 15 =, 16 <>, 17 <, 18 >, 19 <=, 20 >=.
//
// Types of a result: Integer < Long < Single < Double < Currency < Date by
// the wider operand (Empty and Boolean count as Integer, a String that is a
// number as Double); an Integer or Long result that does not fit becomes the
// next wider type; / gives a Double (Single for two Singles); \ and Mod give
// Integer or Long; the logical operations work on the 32-bit integers (two
// Booleans give a Boolean). + of two Strings concatenates. Null in an
// operation gives Null (& takes it as the empty text). Errors: 11 division
// by zero, 13 a text that is no number, 6 overflow.
#pragma once

#include <cstdint>

#include "rtools/String.h"

class MDXVARIABLE;

enum MDOPERATION : uint16_t {
    MDOP_POWER = 0,
    MDOP_MUL = 1,
    MDOP_DIV = 2,
    MDOP_MOD = 3,
    MDOP_PLUS = 4,
    MDOP_MINUS = 5,
    MDOP_NEG = 6,
    MDOP_IDIV = 7,
    MDOP_AND = 8,
    MDOP_OR = 9,
    MDOP_XOR = 10,
    MDOP_EQV = 11,
    MDOP_IMP = 12,
    MDOP_NOT = 13,
    MDOP_CAT = 14,
    MDOP_EQ = 15,
    MDOP_NE = 16,
    MDOP_LT = 17,
    MDOP_GT = 18,
    MDOP_LE = 19,
    MDOP_GE = 20,
};

// left := left op right (left is the stack's own copy).
void MdBinary(MDXVARIABLE& left, MDXVARIABLE& right, uint16_t op);
// value := op value (MDOP_NEG, MDOP_NOT).
void MdUnary(MDXVARIABLE& value, uint16_t op);
// The answer of left op right (MDOP_EQ ... MDOP_GE).
bool MdCompare(MDXVARIABLE& left, MDXVARIABLE& right, uint16_t op);

// The shortest text that reads back to the same double, in the C locale
// ("0.1", "1E+20", "-2.5E-07"); what a numeric constant keeps in the image.
String MdNumberText(double value);
// A number text of the C locale (digits, '.', exponent); false when the text
// is none.
bool MdParseNumber(const String& text, double& value);

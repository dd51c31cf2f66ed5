// Comparison and logical operators, negation, the functions without
// arguments, and the branch operators (WENN, WAHL and the jump that ends a
// branch). The rules every handler follows are in TxFuncFamilies.h.
#include <cmath>
#include <cstdint>

#include "core/TxRandom.h"
#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncFamilies.h"
#include "rtools/String.h"

namespace {

void Equal(TxFormulaInterpreter& in);
void NotEqual(TxFormulaInterpreter& in);
void Less(TxFormulaInterpreter& in);
void Greater(TxFormulaInterpreter& in);
void LessEqual(TxFormulaInterpreter& in);
void GreaterEqual(TxFormulaInterpreter& in);
void And(TxFormulaInterpreter& in);
void Or(TxFormulaInterpreter& in);
void Not(TxFormulaInterpreter& in);
void Negate(TxFormulaInterpreter& in);
void Pi(TxFormulaInterpreter& in);
void Random(TxFormulaInterpreter& in);
void True(TxFormulaInterpreter& in);
void False(TxFormulaInterpreter& in);
void If(TxFormulaInterpreter& in);
void Choose(TxFormulaInterpreter& in);
void Jump(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_JUMP, &Jump},
    {TXOP_IF, &If},
    {TXOP_CHOOSE, &Choose},
    {TXOP_EQUAL, &Equal},
    {TXOP_NOTEQUAL, &NotEqual},
    {TXOP_LESS, &Less},
    {TXOP_GREATER, &Greater},
    {TXOP_LESSEQUAL, &LessEqual},
    {TXOP_GREATEREQUAL, &GreaterEqual},
    {TXOP_AND, &And},
    {TXOP_OR, &Or},
    {TXOP_NOT, &Not},
    {TXOP_NEGATE, &Negate},
    {TXOP_MINUS, &Negate},
    {TXOP_PI, &Pi},
    {TXOP_RAND, &Random},
    {TXOP_TRUE, &True},
    {TXOP_FALSE, &False},
};

constexpr double kTrue = 1.0;
constexpr double kFalse = 0.0;

void PushLogical(TxFormulaInterpreter& in, bool value) {
    in.PushDouble(value ? kTrue : kFalse);
    in.SetFormatType(TXFMT_LOGICAL);
}

// The ordering of a comparison: -1 left before right, 0 equal, 1 after.
enum class TxRelation { kEqual, kNotEqual, kLess, kGreater, kLessEqual, kGreaterEqual };

bool Holds(TxRelation rel, int order) {
    switch (rel) {
    case TxRelation::kEqual:
        return order == 0;
    case TxRelation::kNotEqual:
        return order != 0;
    case TxRelation::kLess:
        return order < 0;
    case TxRelation::kGreater:
        return order > 0;
    case TxRelation::kLessEqual:
        return order <= 0;
    case TxRelation::kGreaterEqual:
        return order >= 0;
    }
    return false;
}

int CompareNumbers(double left, double right) { return left < right ? -1 : (left > right ? 1 : 0); }

// Case-sensitive, character by character (no collation, no case folding).
int CompareTexts(const String& left, const String& right) {
    switch (left.CompareTo(right)) {
    case COMPARE_EQUAL:
        return 0;
    case COMPARE_GREATER:  // the right text sorts after the left one
        return -1;
    default:
        return 1;
    }
}

// Whether the left operand, now on top, reads as a number: a number, or a
// reference to a cell holding one (an empty cell counts as either).
bool LeftIsNumber(TxFormulaInterpreter& in) {
    switch (in.GetTopType()) {
    case TXSTACK_NUMBER:
        return true;
    case TXSTACK_SINGLEREF: {
        uint16_t col, row, tab;
        in.PopSingleRef(col, row, tab);
        bool number = in.HasCellNumber(col, row, tab) || in.IsCellEmpty(col, row, tab);
        in.PushSingleRef(col, row, tab);
        return number;
    }
    default:
        return false;
    }
}

// The kind of the right operand decides: a number compares numbers, a text
// compares texts, a reference compares as whatever its cell holds (a cell
// without a number as its text; an empty cell as 0 or the empty text,
// whichever the left operand is).
void Compare(TxFormulaInterpreter& in, TxRelation rel) {
    int order = 0;
    switch (in.GetTopType()) {
    case TXSTACK_NUMBER: {
        double right = in.PopNumber();
        double left = in.PopNumber();
        order = CompareNumbers(left, right);
        break;
    }
    case TXSTACK_STRING: {
        // The right text is copied before the left fetch may reuse the
        // text buffer.
        String right = in.PopTextString();
        String left = in.PopTextString();
        order = CompareTexts(left, right);
        break;
    }
    case TXSTACK_SINGLEREF: {
        uint16_t col, row, tab;
        in.PopSingleRef(col, row, tab);
        // An empty cell is 0 against a number (or a cell with a number) and
        // the empty text against anything else.
        bool asNumber = in.HasCellNumber(col, row, tab);
        if (!asNumber && in.IsCellEmpty(col, row, tab)) asNumber = LeftIsNumber(in);
        if (asNumber) {
            double right = in.GetCellValue(col, row, tab);
            double left = in.PopNumber();
            order = CompareNumbers(left, right);
        } else {
            uint16_t len = 0;
            const char* text = in.GetCellText(col, row, tab, &len);
            String right(text, len);
            String left = in.PopTextString();
            order = CompareTexts(left, right);
        }
        break;
    }
    default:
        in.PushError(TXERR_BADARG);
        return;
    }
    if (in.HasError()) return;
    PushLogical(in, Holds(rel, order));
}

void Equal(TxFormulaInterpreter& in) { Compare(in, TxRelation::kEqual); }
void NotEqual(TxFormulaInterpreter& in) { Compare(in, TxRelation::kNotEqual); }
void Less(TxFormulaInterpreter& in) { Compare(in, TxRelation::kLess); }
void Greater(TxFormulaInterpreter& in) { Compare(in, TxRelation::kGreater); }
void LessEqual(TxFormulaInterpreter& in) { Compare(in, TxRelation::kLessEqual); }
void GreaterEqual(TxFormulaInterpreter& in) { Compare(in, TxRelation::kGreaterEqual); }

// Both operands are evaluated; only numbers above 0 are true, so a negative
// number is false here (but true for NICHT).
void And(TxFormulaInterpreter& in) {
    double right = in.PopNumber();
    double left = in.PopNumber();
    PushLogical(in, left > 0 && right > 0);
}

void Or(TxFormulaInterpreter& in) {
    double right = in.PopNumber();
    double left = in.PopNumber();
    PushLogical(in, left > 0 || right > 0);
}

void Not(TxFormulaInterpreter& in) { PushLogical(in, in.PopNumber() == 0); }

void Negate(TxFormulaInterpreter& in) { in.PushDouble(-in.PopNumber()); }

void Pi(TxFormulaInterpreter& in) { in.PushDouble(3.141592653589793); }

// 0 to 1, both ends possible.
void Random(TxFormulaInterpreter& in) { in.PushDouble(double(TxRandom()) / double(TX_RANDOM_MAX)); }

void True(TxFormulaInterpreter& in) { PushLogical(in, true); }
void False(TxFormulaInterpreter& in) { PushLogical(in, false); }

// The jump block behind the opcode: the count byte n, then 32 absolute code
// positions; positions 0 .. n-2 start the branches, n-1 is the continuation.
// Reads the count and moves the code position past it; false (error 505)
// when the block does not lie inside the code.
bool ReadJumpCount(TxFormulaInterpreter& in, uint8_t& count) {
    uint32_t pos = in.GetCodePos();
    if (pos + TXJUMP_BLOCKSIZE > in.GetCodeLength()) {
        in.SetError(TXERR_BADJUMP);
        return false;
    }
    count = in.GetCode()[pos];
    in.SetCodePos(uint16_t(pos + 1));
    return true;
}

// Position i of the block whose count byte lay just before the code position.
uint16_t JumpPosition(const TxFormulaInterpreter& in, uint8_t i) {
    return TxReadWord(in.GetCode() + in.GetCodePos() + 2 * i);
}

// The condition rounds to the nearest integer (halves upwards): 0.4 and
// -0.5 take the else-branch, 0.5 and -0.6 the then-branch.
void If(TxFormulaInterpreter& in) {
    uint8_t n = 0;
    if (!ReadJumpCount(in, n)) return;
    // Fewer than two positions leave no branch to take.
    if (n > TXJUMP_MAXIF || n < 2) {
        in.SetError(TXERR_BADJUMP);
        return;
    }
    in.PushBranch(JumpPosition(in, uint8_t(n - 1)));
    double k = std::floor(in.PopNumber() + 0.5);
    if (in.HasError()) return;
    in.SetCodePos(JumpPosition(in, k != 0 ? 0 : 1));
    in.ResetRunningFormatType();
}

void Choose(TxFormulaInterpreter& in) {
    uint8_t n = 0;
    if (!ReadJumpCount(in, n)) return;
    if (n > TXJUMP_SLOTS) {
        in.SetError(TXERR_BADOPCODE);
        return;
    }
    if (n == 0) {
        in.SetError(TXERR_BADJUMP);
        return;
    }
    in.PushBranch(JumpPosition(in, uint8_t(n - 1)));
    double k = std::floor(in.PopNumber() + 0.5);
    if (in.HasError()) return;
    // Compared as a double: an index far outside must not be converted.
    if (!(k >= 1 && k < n)) {
        in.SetError(TXERR_BADJUMP);
        return;
    }
    in.SetCodePos(JumpPosition(in, uint8_t(k - 1)));
    in.ResetRunningFormatType();
}

void Jump(TxFormulaInterpreter& in) { in.SetCodePos(in.PopBranch()); }

}  // namespace

void TxRegisterFunctionsOperators(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }

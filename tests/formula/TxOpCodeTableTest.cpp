// The opcode table (formula/TxOpCode.h) as the source of truth: the parser
// marks, refuses and limits by its flags and argument counts, and the
// interpreter tests the floating-point state after exactly the opcodes whose
// row does not say that they cannot raise a fault.
#include <cfenv>
#include <string>

#include <gtest/gtest.h>

#include "FuncTestDocument.h"
#include "formula/TxOpCode.h"
#include "formula/TxSymbolTable.h"
#include "tests/support/TxTestHandlers.h"

namespace {

struct Compiled {
    uint16_t error = 0;
    uint8_t subTotal = 0;
};

Compiled Compile(FuncTestDocument& t, const std::string& text) {
    Compiled c;
    TxFormulaCode tokens, rpn;
    TxFormulaCompiler scanner(t.doc.GetFormulaContext(), 5, 5, 0);
    c.error = scanner.CompileText(String(text.c_str()), tokens);
    if (c.error != 0) return c;
    TxFormulaCompiler parser(t.doc.GetFormulaContext(), 5, 5, 0);
    c.error = parser.CompileRPN(tokens, rpn, &c.subTotal);
    return c;
}

std::string Name(uint16_t op) {
    TxFormulaCompiler::InitSymbolTable();
    const String& s = TxSymbolTable::Program().GetText(op);
    return std::string(s.GetStr(), s.Len());
}

// Every opcode with the subtotal flag marks a formula that calls it; one
// without the flag does not.
TEST(TxOpCodeTable, SubtotalFlagMarksTheFormula) {
    FuncTestDocument t;
    int flagged = 0;
    for (uint16_t op = 0; op < TX_OPCODE_COUNT; ++op) {
        if (!(TxGetOpCodeInfo(op).flags & TXOPF_SUBTOTAL)) continue;
        ++flagged;
        const Compiled c = Compile(t, "=" + Name(op) + "(9;A1:A3)");
        EXPECT_EQ(c.error, 0) << Name(op);
        EXPECT_EQ(c.subTotal, 1) << Name(op);
    }
    EXPECT_GT(flagged, 0);
    EXPECT_EQ(Compile(t, "=SUMME(9;A1:A3)").subTotal, 0);
}

// Token code that holds an RPN-only opcode (the jump) is refused: 517.
TEST(TxOpCodeTable, RpnOnlyOpcodeIsRefusedInTokenCode) {
    FuncTestDocument t;
    for (uint16_t op = 0; op < TX_OPCODE_COUNT; ++op) {
        if (!(TxGetOpCodeInfo(op).flags & TXOPF_RPNONLY)) continue;
        TxFormulaCode tokens, rpn;
        uint8_t b[2];
        TxWriteWord(b, op);
        ASSERT_TRUE(tokens.Assign(b, 2));
        tokens.AppendEnd();
        TxFormulaCompiler parser(t.doc.GetFormulaContext(), 5, 5, 0);
        EXPECT_EQ(parser.CompileRPN(tokens, rpn), TXERR_BADOPCODE) << op;
    }
}

// The branch operators take as many arguments as their rows allow at most
// (the condition or index counted), and one more is 504 at compile time.
TEST(TxOpCodeTable, BranchArgumentsUpToTheTablesMaximum) {
    FuncTestDocument t;
    for (uint16_t op : {uint16_t(TXOP_IF), uint16_t(TXOP_CHOOSE)}) {
        const uint8_t most = TxGetOpCodeInfo(op).maxArgs;
        std::string args = "1";
        for (uint8_t i = 1; i < most; ++i) args += ";" + std::to_string(i);
        EXPECT_EQ(Compile(t, "=" + Name(op) + "(" + args + ")").error, 0) << Name(op) << " with " << int(most);
        EXPECT_EQ(Compile(t, "=" + Name(op) + "(" + args + ";0)").error, TXERR_BADARG)
            << Name(op) << " with " << int(most) + 1;
    }
}

// A handler that raises a floating-point fault and pushes a finite number
// ends the run with 503 when its opcode may raise one; an opcode whose row
// carries TXOPF_NOFPFAULT is not tested after (and the end of the code is
// not tested either), so the run ends without an error. A function opcode
// is tested unless its row says otherwise.
TEST(TxOpCodeTable, InterpreterTestsTheFloatingPointStateAfterTheFlaggedOpcodes) {
    FuncTestDocument t;
    struct Row {
        const char* name;
        uint16_t op;
        uint16_t error;
    } rows[] = {
        {"a function of one argument", TXOP_SIN, TXERR_FLOATINGPOINT},
        {"a function with an argument list", TXOP_SUM, TXERR_FLOATINGPOINT},
        {"an operator", TXOP_ADD, TXERR_FLOATINGPOINT},
        {"a constant function marked as unable to raise", TXOP_TRUE, 0},
    };
    for (const Row& r : rows) {
        ASSERT_EQ((TxGetOpCodeInfo(r.op).flags & TXOPF_NOFPFAULT) != 0, r.error == 0) << r.name;
        TxScopedOpHandler raising(r.op, [](TxFormulaInterpreter& in) {
            feraiseexcept(FE_DIVBYZERO);
            in.PushDouble(1.0);
        });
        uint8_t code[4];
        TxWriteWord(code, r.op);
        TxWriteWord(code + 2, TXOP_END);
        String text;
        double number = 0;
        uint32_t key = 0;
        uint16_t error = 0;
        std::unique_ptr<TxMatrix> matrix;
        {
            TxFormulaInterpreter in(&t.doc, code, 4);
            in.Interpret(5, 5, 0, text, number, key, error, matrix);
        }
        feclearexcept(FE_DIVBYZERO);
        EXPECT_EQ(error, r.error) << r.name;
    }
}

}  // namespace

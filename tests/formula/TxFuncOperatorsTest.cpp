// Comparisons, logical operators, negation, constants and branching, run as
// compiled formulas over a small document.
//
// The column "differs" of each table names where this program answers
// otherwise than the usual spreadsheets on purpose (their answer in
// brackets); the other values were checked by hand.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FuncTestDocument.h"
#include "core/TxRandom.h"

namespace {

// Runs short formulas against a small prepared document and compares value, text, error code and
// format type with the expected ones. Most tests hand a table to CheckRows; the format test calls
// Eval itself, and the jump-block test builds bytecode by hand and gives it straight to the
// interpreter. The cells set in the constructor are shared by the tables, so changing one can
// change expectations in several tests.
class TxFuncOperatorsTest : public ::testing::Test {
protected:
    // Arguments are column, then row, both from 0. Column 2 must stay unwritten, because the
    // tables use C1 as the cell that does not exist.
    TxFuncOperatorsTest() {
        t.Value(0, 0, 2);                             // A1 2
        t.Value(0, 1, 1.5);                           // A2 1,5
        t.Text(1, 0, "abc");                          // B1 abc
        t.Text(1, 1, "A");                            // B2 A
        t.Set(3, 0, "=1/0");                          // D1 error 503
        t.Set(3, 1, "=\"xyz\"");                      // D2 a text result
        t.Text(4, 0, std::string(300, 'x').c_str());  // E1 a text over 254 characters
        t.Note(5, 0);                                 // F1 a note only
    }

    // The test framework builds a new fixture for each test, so cells do not carry over. The
    // random generator belongs to the program and does carry over.
    FuncTestDocument t;
};

using Row = FuncExactRow;

// The right operand decides how a mixed pair is compared. In 10<"9" a text stands on the right, so
// "10" and "9" are compared as texts and "1" sorts before "9", giving 1; in "10"<9 the text is
// read as 10, giving 0. The source of an unreadable text matters as well: the constant "x" gives
// TXERR_BADVALUE, the text cell B1 gives TXERR_BADARG. Equality is exact on doubles, so 0,1+0,2
// differs from 0,3 in the last bits.
TEST_F(TxFuncOperatorsTest, Comparisons) {
    const Row rows[] = {
        {"numbers less", "=1<2", Expect::Num(1), ""},
        {"numbers not less", "=2<1", Expect::Num(0), ""},
        {"greater", "=3>2", Expect::Num(1), ""},
        {"not equal", "=1<>1", Expect::Num(0), ""},
        {"less or equal", "=1<=1", Expect::Num(1), ""},
        {"greater or equal", "=2>=3", Expect::Num(0), ""},
        {"no tolerance", "=0,1+0,2=0,3", Expect::Num(0), "exact [TRUE]"},
        {"text b before a", "=\"b\"<\"a\"", Expect::Num(0), ""},
        {"text a before b", "=\"a\"<\"b\"", Expect::Num(1), ""},
        {"case-sensitive", "=\"A\"=\"a\"", Expect::Num(0), "case-sensitive [TRUE]"},
        {"by character code", "=\"B\"<\"a\"", Expect::Num(1), "character codes [FALSE]"},
        {"prefix sorts first", "=\"ab\"<\"abc\"", Expect::Num(1), ""},
        {"number left of text: texts", "=1<\"2\"", Expect::Num(1), "texts compared"},
        {"10 left of text 9: texts", "=10<\"9\"", Expect::Num(1), "texts compared [FALSE]"},
        {"text left of number: numbers", "=\"10\"<9", Expect::Num(0), "text read as number"},
        {"no number left of number", "=\"x\"<1", Expect::Err(TXERR_BADVALUE), "502 [FALSE]"},
        {"empty cell equals empty text", "=C1=\"\"", Expect::Num(1), ""},
        {"empty text equals empty cell", "=\"\"=C1", Expect::Num(1), ""},
        {"empty cell left of number", "=C1=0", Expect::Num(1), ""},
        {"reference to a number right", "=2=A1", Expect::Num(1), ""},
        {"reference to a number left", "=A1=2", Expect::Num(1), ""},
        {"two references", "=A2<A1", Expect::Num(1), ""},
        {"reference to a text", "=B1=\"abc\"", Expect::Num(1), ""},
        {"text cell left of number", "=B1<1", Expect::Err(TXERR_BADARG), "504"},
        {"note cell equals empty text", "=F1=\"\"", Expect::Num(1), ""},
        {"range on the right", "=1=A1:A2", Expect::Err(TXERR_BADARG), "504"},
        {"error cell passes its code", "=D1=1", Expect::Err(TXERR_FLOATINGPOINT), ""},
        {"text result of a formula", "=D2=\"xyz\"", Expect::Num(1), ""},
        {"text cell too long", "=E1=\"x\"", Expect::Err(TXERR_TEXTTOOLONG), "513"},
    };
    t.CheckRows(rows);
}

// An empty cell (C1: no cell; F1: a note only) reads as 0 where a number is
// read and as the empty text where a text is read; a text cell read as a
// number stays an error.
TEST_F(TxFuncOperatorsTest, EmptyCells) {
    // The empty cell takes the kind of the other operand, which is why C1 equals both 0 and ""
    // here. Against the text cell B1 it is the empty text, so "abc" is greater. With nothing to
    // decide the kind, as in =C1 alone, the result is the number 0.
    const Row rows[] = {
        {"plus", "=C1+1", Expect::Num(1), ""},
        {"times", "=C1*5", Expect::Num(0), ""},
        {"note cell plus", "=F1+1", Expect::Num(1), ""},
        {"negated", "=-C1", Expect::Num(0), ""},
        {"a power of it", "=2^C1", Expect::Num(1), ""},
        {"division by it", "=1/C1", Expect::Err(TXERR_FLOATINGPOINT), "503 [#DIV/0!]"},
        {"sine", "=SIN(C1)", Expect::Num(0), ""},
        {"two empty cells", "=C1+F1", Expect::Num(0), ""},
        {"text cell stays 504", "=B1+1", Expect::Err(TXERR_BADARG), "504 [#WERT!]"},
        {"equal to 0", "=C1=0", Expect::Num(1), ""},
        {"0 equal to it", "=0=C1", Expect::Num(1), ""},
        {"equal to the empty text", "=C1=\"\"", Expect::Num(1), ""},
        {"the empty text equal to it", "=\"\"=C1", Expect::Num(1), ""},
        {"note cell equal to 0", "=0=F1", Expect::Num(1), ""},
        {"less than 1", "=C1<1", Expect::Num(1), ""},
        {"-1 less than it", "=-1<C1", Expect::Num(1), ""},
        {"a number cell against it", "=A1>C1", Expect::Num(1), ""},
        {"a text cell against it", "=B1>C1", Expect::Num(1), ""},
        {"a text against it", "=\"a\">C1", Expect::Num(1), ""},
        {"two empty cells equal", "=C1=F1", Expect::Num(1), ""},
        {"not 0", "=C1<>0", Expect::Num(0), ""},
        {"joined", "=C1&\"x\"&F1", Expect::Text("x"), ""},
        {"joined after", "=\"x\"&C1", Expect::Text("x"), ""},
        {"a condition", "=WENN(C1;1;2)", Expect::Num(2), ""},
        {"logical not", "=NICHT C1", Expect::Num(1), ""},
        {"the result itself", "=C1", Expect::Num(0), ""},
    };
    t.CheckRows(rows);
}

// UND and ODER count a negative operand as false, but NICHT -1 is 0 just like NICHT A1, so NICHT
// cannot be replaced by the opposite of their truth test. The row -1 UND 1 also fixes the binding:
// the minus belongs to the 1, since negating the result of 1 UND 1 would give -1 and not 0.
TEST_F(TxFuncOperatorsTest, LogicAndConstants) {
    const Row rows[] = {
        {"and of -1 and 1", "=-1 UND 1", Expect::Num(0), "negative is false [TRUE]"},
        {"and of 1 and 2", "=1 UND 2", Expect::Num(1), ""},
        {"and of 0,5 and 0", "=0,5 UND 0", Expect::Num(0), ""},
        {"or of 0 and 0,5", "=0 ODER 0,5", Expect::Num(1), ""},
        {"or of 0 and 0", "=0 ODER 0", Expect::Num(0), ""},
        {"or of -1 and 0", "=-1 ODER 0", Expect::Num(0), "negative is false [TRUE]"},
        {"not of -1", "=NICHT -1", Expect::Num(0), ""},
        {"not of 0", "=NICHT 0", Expect::Num(1), ""},
        {"not of a reference", "=NICHT A1", Expect::Num(0), ""},
        {"and with a text", "=\"x\" UND 1", Expect::Err(TXERR_BADVALUE), ""},
        {"and with an empty cell", "=C1 UND 1", Expect::Num(0), ""},
        {"negation of a reference", "=-A1", Expect::Num(-2), ""},
        {"negation of a sum", "=-(1-3)", Expect::Num(2), ""},
        {"pi", "=PI()", Expect::Num(3.141592653589793), ""},
        {"true", "=WAHR()", Expect::Num(1), ""},
        {"false", "=FALSCH()", Expect::Num(0), ""},
        {"not available", "=NV()", Expect::Err(TXERR_NOTAVAILABLE), ""},
    };
    t.CheckRows(rows);
}

// Conditions and choices are rounded to whole numbers with halves going up: 0,5 becomes 1 and
// takes the then-branch, -0,5 becomes 0 and takes the else-branch, and WAHL(1,5;10;20) picks the
// second value. The values 256 and 257 guard against keeping the low byte alone, which would turn
// them into 0 and 1. The choice -1E300 fits no integer type, so its range has to be settled before
// a conversion. The rows with code behind a branch check where the jumps land: 2*10+4 is 24.
TEST_F(TxFuncOperatorsTest, Branching) {
    const Row rows[] = {
        {"condition 0,4: else", "=WENN(0,4;1;2)", Expect::Num(2), "rounded [then]"},
        {"condition 0,5: then", "=WENN(0,5;1;2)", Expect::Num(1), ""},
        {"condition -0,6: then", "=WENN(-0,6;1;2)", Expect::Num(1), ""},
        {"condition -0,5: else", "=WENN(-0,5;1;2)", Expect::Num(2), "rounded [then]"},
        {"condition 256: then", "=WENN(256;1;2)", Expect::Num(1), ""},
        {"two arguments, false", "=WENN(0;1)", Expect::Num(0), ""},
        {"two arguments, true", "=WENN(1;5)", Expect::Num(5), ""},
        {"text branches", "=WENN(1<2;\"ja\";\"nein\")", Expect::Text("ja"), ""},
        {"nested", "=WENN(0;1;WENN(1;3;4))+10", Expect::Num(13), ""},
        {"the other branch never runs", "=WENN(1;2;1/0)", Expect::Num(2), ""},
        {"the code goes on behind", "=WENN(1;2;3)*10+WENN(0;1;4)", Expect::Num(24), ""},
        {"condition an empty cell", "=WENN(C1;1;2)", Expect::Num(2), ""},
        {"condition a text", "=WENN(\"x\";1;2)", Expect::Err(TXERR_BADVALUE), ""},
        {"choice 2", "=WAHL(2;10;20;30)", Expect::Num(20), ""},
        {"choice rounds", "=WAHL(1,5;10;20)", Expect::Num(20), "rounded [10]"},
        {"choice of a text", "=WAHL(1;\"a\";2)", Expect::Text("a"), ""},
        {"choice 0", "=WAHL(0;10;20)", Expect::Err(TXERR_BADJUMP), "505"},
        {"choice one past the last", "=WAHL(3;10;20)", Expect::Err(TXERR_BADJUMP), "505"},
        {"choice 257", "=WAHL(257;10;20)", Expect::Err(TXERR_BADJUMP), "505"},
        {"choice far outside", "=WAHL(-1E300;10;20)", Expect::Err(TXERR_BADJUMP), "505"},
        {"choice inside a sum", "=1+WAHL(3;10;20;30)+1", Expect::Num(32), ""},
    };
    t.CheckRows(rows);
}

// Logical results carry the logical format type; the conditional and the
// choice drop a type their condition brought.
TEST_F(TxFuncOperatorsTest, FormatTypes) {
    // The type of WENN comes from the branch taken: WENN(1;1<2;0) is logical, while WENN(1<2;5;6)
    // is a number although its condition was logical.
    const struct {
        const char* formula;
        uint16_t type;
    } rows[] = {
        {"=1<2", TXFMT_LOGICAL},           {"=WAHR()", TXFMT_LOGICAL},     {"=NICHT 1", TXFMT_LOGICAL},
        {"=1 UND 1", TXFMT_LOGICAL},       {"=1+1", TXFMT_NUMBER},         {"=WENN(1<2;5;6)", TXFMT_NUMBER},
        {"=WENN(1;1<2;0)", TXFMT_LOGICAL}, {"=WAHL(1=1;7)", TXFMT_NUMBER},
        // An operator after a logical operand gives a number.
        {"=(1<2)", TXFMT_LOGICAL},         {"=2+FALSCH()", TXFMT_NUMBER},  {"=-(1<2)", TXFMT_NUMBER},
        {"=SUMME(WAHR();1)", TXFMT_NUMBER},
    };
    for (const auto& r : rows) {
        FuncResult res = t.Eval(r.formula);
        // The error is checked as well, because the type of a failed formula would prove nothing
        // about the operator.
        EXPECT_EQ(res.error, 0) << r.formula;
        EXPECT_EQ(res.formatType, r.type) << r.formula;
    }
}

// Jump blocks the compiler never writes: IF with a count byte of 3 at most
// (and two branches at least), CHOOSE with 32 at most, and a block that
// lies inside the code.
TEST_F(TxFuncOperatorsTest, MalformedJumpBlocks) {
    // condition 1, the opcode, its block, then-branch 7, else-branch 8, end.
    auto code = [](uint16_t op, uint8_t count, size_t cut) {
        // The sizes follow the layout: 11 bytes for the condition constant, 2 for the opcode, the
        // block, two branches of 13 and 2 for the end. The zero fill is needed, since the word
        // that opens each constant is not written anywhere below.
        std::vector<uint8_t> c(11 + 2 + TXJUMP_BLOCKSIZE + 2 * 13 + 2, 0);
        c[2] = TXKIND_NUMBER;
        TxWriteDouble(c.data() + 3, 1);
        TxWriteWord(c.data() + 11, op);
        // Targets are offsets from the start of the code. The opcode ends at 13, where the block
        // begins; a branch is also 13 long, an 11-byte constant and a 2-byte jump.
        const uint16_t then = 13 + TXJUMP_BLOCKSIZE, other = then + 13, end = other + 13;
        c[13] = count;
        TxWriteWord(c.data() + 14, then);
        TxWriteWord(c.data() + 16, other);
        // The unused slots point to the end too, so a row fails for its count or its cut and not
        // for a stray target. With count 3 the third target is this common end.
        for (uint8_t i = 2; i < TXJUMP_SLOTS; ++i) TxWriteWord(c.data() + 14 + 2 * i, end);
        // The jump behind each branch has no operand of its own; the next part starts right after
        // its two bytes. The values 7 and 8 tell which branch ran.
        for (uint16_t at : {then, other}) {
            c[at + 2] = TXKIND_NUMBER;
            TxWriteDouble(c.data() + at + 3, at == then ? 7 : 8);
            TxWriteWord(c.data() + at + 11, TXOP_JUMP);
        }
        TxWriteWord(c.data() + end, TXOP_END);
        // The minimum keeps a large cut from lengthening the code with zeros, so 999 stands for no
        // cut. A cut of 40 leaves 27 bytes from the count byte on.
        c.resize(std::min(c.size(), cut));
        return c;
    };
    // A bad count does not give one common error: CHOOSE with 33 is refused as a bad opcode, while
    // with 0 the condition 1 finds no branch and gives TXERR_BADJUMP. The value column is read in
    // the rows without an error only.
    const struct {
        const char* name;
        uint16_t op;
        uint8_t count;
        size_t cut;
        double value;
        uint16_t error;
    } rows[] = {
        {"IF as the compiler writes it", TXOP_IF, 3, 999, 7, 0},
        {"IF with count 4", TXOP_IF, 4, 999, 0, TXERR_BADJUMP},
        {"IF with count 1", TXOP_IF, 1, 999, 0, TXERR_BADJUMP},
        {"IF block cut short", TXOP_IF, 3, 40, 0, TXERR_BADJUMP},
        {"CHOOSE of the first branch", TXOP_CHOOSE, 3, 999, 7, 0},
        {"CHOOSE with count 33", TXOP_CHOOSE, 33, 999, 0, TXERR_BADOPCODE},
        {"CHOOSE with count 0", TXOP_CHOOSE, 0, 999, 0, TXERR_BADJUMP},
    };
    for (const auto& r : rows) {
        std::vector<uint8_t> c = code(r.op, r.count, r.cut);
        // The interpreter gets a raw pointer and a 16-bit length, so c has to live until Interpret
        // has returned, and the code must stay under 65536 bytes.
        TxFormulaInterpreter in(&t.doc, c.data(), uint16_t(c.size()));
        String text;
        // Starts at a value that no branch yields, so a result left unwritten fails the
        // comparison.
        double number = -1;
        uint32_t key = 0;
        uint16_t error = 0;
        std::unique_ptr<TxMatrix> matrix;
        in.Interpret(0, 0, 0, text, number, key, error, matrix);
        EXPECT_EQ(error, r.error) << r.name;
        if (r.error == 0) {
            EXPECT_EQ(number, r.value) << r.name;
        }
    }
}

// ZUFALLSZAHL draws from the program's one generator.
TEST_F(TxFuncOperatorsTest, RandomDrawsFromTheProgramGenerator) {
    for (int i = 0; i < 3; ++i) {
        // The copy must be taken before the formula runs. Tests that ran earlier may have moved
        // the generator, so its current state is the starting point and no fixed seed is assumed.
        TxRandomGenerator copy = TxGetRandomGenerator();
        double expected = copy.Next() / 32767.0;
        FuncResult r = t.Eval("=ZUFALLSZAHL()");
        EXPECT_EQ(r.error, 0);
        // Exact equality is right here, because the same draw divided by the same number gives the
        // same double.
        EXPECT_EQ(r.number, expected) << i;
        // Equal states show that the formula drew one number and no more; a second draw would
        // leave the returned value right but the state ahead.
        EXPECT_EQ(TxGetRandomGenerator().GetState(), copy.GetState()) << i;
    }
}

}  // namespace

/*
 * Follows formulas from German text to token code, which keeps the order of the text, and on to
 * RPN code, where operands come before their operator. Tokens runs the scanner, Rpn runs the
 * parser on given token code, and Compile goes from text to RPN code in one call. Most tests walk
 * a table of rows and compare error codes and code, either byte by byte or in the short notation
 * of Describe. The add-in finder is static and outlives a test, so the tests that set one of their
 * own set it back to null.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FormulaTestUtil.h"
#include "core/TxAddInList.h"
#include "core/TxGlobal.h"
#include "formula/TxFormulaCompiler.h"
#include "formula/TxFormulaEngine.h"
#include "formula/TxOpCode.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian doubles of the golden tables.
const Bytes kOne = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
const Bytes kTwo = {0, 0, 0, 0, 0, 0, 0, 0x40};
const Bytes kThree = {0, 0, 0, 0, 0, 0, 0x08, 0x40};
const Bytes kZero = {0, 0, 0, 0, 0, 0, 0, 0};

// Joins the parts in order, so an expected code can be written element by element with raw bytes
// between the helpers.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// A number element takes 11 bytes: the opcode word 0 that marks an operand, the kind byte 1 and
// the eight bytes of the double.
Bytes Num(const Bytes& value) { return Cat({{0, 0, 1}, value}); }
// Opcodes are words with the low byte first: Op(224) gives the bytes 224, 0.
Bytes Op(uint16_t op) { return {uint8_t(op), uint8_t(op >> 8)}; }

class FormulaCompiler : public ::testing::Test {
protected:
    // Built anew for each test, so a name defined or a table name cleared in one test does not
    // reach the next.
    FormulaEnv env;
};

// Pins the exact bytes of both codes. A single reference has 13 bytes in token code and 9 in RPN
// code: the last four, the relative marks of column, row and table and the mark of a written table
// name, are dropped. For a range 23 bytes become 15.
TEST_F(FormulaCompiler, GoldenBytes) {
    // Jump block of the WENN row: a count byte and 32 words, 65 bytes. Positions count from the
    // start of the RPN code: reference 9, number 11, operator 2, opcode 2 and block 65 put the
    // first branch at 89. That branch is a number of 11 and a jump of 2, so the second starts at
    // 102, and in the same way the construct ends at 115.
    Bytes block(65, 0);
    block[0] = 3;
    block[1] = 89;   // then branch
    block[3] = 102;  // else branch
    block[5] = 115;  // behind the construct
    struct Row {
        const char* text;
        Bytes tokens;
        Bytes rpn;
    };
    const Row rows[] = {
        {"=1+2*3", Cat({Num(kOne), Op(21), Num(kTwo), Op(23), Num(kThree), Op(2)}),
         Cat({Num(kOne), Num(kTwo), Num(kThree), Op(23), Op(21), Op(2)})},
        {"=SUMME(A1:B5)",
         Cat({Op(224), Op(7), {0, 0, 4, 0, 0, 0, 0, 0, 0, 1, 0, 4, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0}, Op(8), Op(2)}),
         Cat({{0, 0, 4, 0, 0, 0, 0, 0, 0, 1, 0, 4, 0, 0, 0}, {0, 0, 0, 1}, Op(224), Op(2)})},
        {"=WENN(A1>0;1;2)",
         Cat({Op(5),
              Op(7),
              {0, 0, 3, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0},
              Op(30),
              Num(kZero),
              Op(9),
              Num(kOne),
              Op(9),
              Num(kTwo),
              Op(8),
              Op(2)}),
         Cat({{0, 0, 3, 0, 0, 0, 0, 0, 0},
              Num(kZero),
              Op(30),
              Op(5),
              block,
              Num(kOne),
              Op(1),
              Num(kTwo),
              Op(1),
              Op(2)})},
        {"=$Tabelle2.$B$3+Tabelle1.C$1",
         Cat({{0, 0, 3, 1, 0, 2, 0, 1, 0, 0, 0, 0, 1}, Op(21), {0, 0, 3, 2, 0, 0, 0, 0, 0, 1, 0, 1, 1}, Op(2)}),
         Cat({{0, 0, 3, 1, 0, 2, 0, 1, 0}, {0, 0, 3, 2, 0, 0, 0, 0, 0}, Op(21), Op(2)})},
        {"=\"ab\"&\"\"", Cat({{0, 0, 2, 3, 0, 'a', 'b', 0}, Op(25), {0, 0, 2, 1, 0, 0}, Op(2)}),
         Cat({{0, 0, 2, 3, 0, 'a', 'b', 0}, {0, 0, 2, 1, 0, 0}, Op(25), Op(2)})},
        {"=NV()", Cat({Op(52), Op(7), Op(8), Op(2)}), Cat({Op(52), Op(2)})},
        {"=-A1", Cat({Op(43), {0, 0, 3, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0}, Op(2)}),
         Cat({{0, 0, 3, 0, 0, 0, 0, 0, 0}, Op(43), Op(2)})},
    };
    for (const Row& row : rows) {
        // Starts at a value other than 0, so a call that leaves the error word untouched fails the
        // check.
        uint16_t error = 1;
        Bytes tokens = env.Tokens(row.text, &error);
        EXPECT_EQ(error, 0) << row.text;
        EXPECT_EQ(Hex(tokens), Hex(row.tokens)) << row.text;
        // Compiles the tokens just scanned, not the row's expected ones, so a wrong scan can show
        // up in both comparisons.
        Bytes rpn = env.Rpn(tokens, &error);
        EXPECT_EQ(error, 0) << row.text;
        EXPECT_EQ(Hex(rpn), Hex(row.rpn)) << row.text;
    }
}

// 11 bytes for the number and 2 for the end opcode.
TEST_F(FormulaCompiler, NumberIsThirteenBytes) {
    uint16_t error = 1;
    EXPECT_EQ(env.Tokens("=42", &error).size(), 13u);
    EXPECT_EQ(error, 0);
}

// The scanner splits the text but does not check its grammar: "=SUMME(1;2" passes without its
// closing parenthesis. It does tell a sign, [43], from a subtraction, [22], by what stands before
// the minus.
TEST_F(FormulaCompiler, Scanner) {
    ASSERT_TRUE(env.Define("Umsatz", "Tabelle2.A1"));
    // One character on each side of the limit for a text constant: 253 pass, 254 give error 513.
    const std::string text253(253, 'x');
    const std::string text254(254, 'x');
    const std::string long253 = "=\"" + text253 + "\"";
    const std::string long254 = "=\"" + text254 + "\"";
    struct Row {
        std::string text;
        uint16_t error;
        const char* tokens;  // Describe of the token code when error is 0
    };
    // In S(255,8191,0:111,0) the numbers are column, row and table counted from 0, then a 1 for
    // each relative part, then whether the text names the table. IV8192 is thus the last valid
    // cell; IW1 and A8193 fail with 525. In a range the second corner takes the table of the first
    // if it names none: Tabelle3.A1:B2 ends on table 2.
    const Row rows[] = {
        // numbers as the German formatter reads them
        {"=1+2", 0, "1 [21] 2 [2]"},
        {"1+2", 0, "1 [21] 2 [2]"},
        {"= 1 ", 0, "1 [2]"},
        {"=1,5", 0, "1.5 [2]"},
        {"=1.234,5", 0, "1234.5 [2]"},
        {"=50%", 0, "0.5 [2]"},
        {"=1E5", 0, "1e+05 [2]"},
        {"=1E+5", 0, "1e+05 [2]"},
        {"=1,5E-3", 0, "0.0015 [2]"},
        {"=1E", 501, ""},
        {"=1e5", 501, ""},
        {"=1,2,3", 525, ""},
        {"=1:2", 501, ""},
        // signs
        {"=-1", 0, "[43] 1 [2]"},
        {"=2-1", 0, "2 [22] 1 [2]"},
        {"=2*-1", 0, "2 [23] [43] 1 [2]"},
        {"=(-1)", 0, "[7] [43] 1 [8] [2]"},
        {"=NICHT -1", 0, "[41] [43] 1 [2]"},
        {"=--1", 0, "[43] [43] 1 [2]"},
        // references
        {"=a1", 0, "S(0,0,0:111,0) [2]"},
        {"=$A$1", 0, "S(0,0,0:001,0) [2]"},
        {"=IV8192", 0, "S(255,8191,0:111,0) [2]"},
        {"=A0", 525, ""},
        {"=IW1", 525, ""},
        {"=A8193", 525, ""},
        {"=AAA1", 525, ""},
        {"=$Tabelle2.$B$2", 0, "S(1,1,1:000,1) [2]"},
        {"=tabelle3.B2", 0, "S(1,1,2:111,1) [2]"},
        {"=.B2", 501, ""},
        {"=Tabelle9.A1", 525, ""},
        {"=B5:A1", 0, "D(0,0,0,1,4,0:111111,00) [2]"},
        {"=$B5:A$1", 0, "D(0,0,0,1,4,0:011101,00) [2]"},
        {"=A1:Tabelle2.B2", 0, "D(0,0,0,1,1,1:111111,01) [2]"},
        {"=Tabelle3.A1:B2", 0, "D(0,0,2,1,1,2:111111,10) [2]"},
        {"=A1:B2:C3", 525, ""},
        // names, functions, operators
        {"=umsatz", 0, "N(1) [2]"},
        {"=Gewinn", 525, ""},
        {"=pi()", 0, "[46] [7] [8] [2]"},
        {"=SUMME(1;2", 0, "[224] [7] 1 [9] 2 [2]"},
        {"=1<=2<>3>=4<5>6=7", 0, "1 [31] 2 [28] 3 [32] 4 [29] 5 [30] 6 [27] 7 [2]"},
        {"=1>>2", 525, ""},
        {"=A1 UND B1 ODER NICHT C1", 0, "S(0,0,0:111,0) [33] S(1,0,0:111,0) [34] [41] S(2,0,0:111,0) [2]"},
        {"=A1!B1^2/3", 0, "S(0,0,0:111,0) [35] S(1,0,0:111,0) [26] 2 [24] 3 [2]"},
        // texts
        {"=\"a b;c\"", 0, "\"a b;c\" [2]"},
        {"=\"", 0, "\"\" [2]"},
        {"=\"abc", 525, ""},
        {long253, 0, nullptr},
        {long254, 513, ""},
        // characters that belong nowhere
        {"=1 # 2", 501, ""},
        {"=A1%", 501, ""},
        {"=1\x01", 501, ""},
        {"=,5", 501, ""},
        {"=A1\"x\"", 501, ""},
        {"=" + std::string(300, 'A'), 513, ""},
    };
    for (const Row& row : rows) {
        uint16_t error = 0xFFFF;
        Bytes tokens = env.Tokens(row.text.c_str(), &error);
        EXPECT_EQ(error, row.error) << row.text;
        // Holds for the failing rows too: a scan that stops with an error must still leave token
        // code that can be walked element by element.
        ASSERT_TRUE(TxFormulaCode::IsValidTokenCode(tokens.data(), uint16_t(tokens.size()))) << row.text;
        if (row.error == 0 && row.tokens != nullptr) {
            EXPECT_EQ(Describe(tokens, false), row.tokens) << row.text;
        }
    }
    // The longest text constant: length word 254, token 259 bytes.
    Bytes tokens = env.Tokens(long253.c_str());
    // The token has 3 bytes of opcode and kind, 2 of length and 254 of text, as the length counts
    // the closing NUL; the end opcode adds 2.
    ASSERT_EQ(tokens.size(), 259u + 2u);
    EXPECT_EQ(TxReadWord(tokens.data() + 3), 254);
}

TEST_F(FormulaCompiler, TokenCodeLimit) {
    // 200 times "1+" is 2600 bytes of token code.
    std::string text = "=";
    for (int i = 0; i < 200; ++i) text += "1+";
    text += "1";
    uint16_t error = 0;
    Bytes tokens = env.Tokens(text.c_str(), &error);
    EXPECT_EQ(error, TXERR_CODETOOLONG);
    // The scanner has to stop before its 2048-byte limit and still leave whole elements, not a cut
    // one.
    EXPECT_LT(tokens.size(), 2048u);
    EXPECT_TRUE(TxFormulaCode::IsValidTokenCode(tokens.data(), uint16_t(tokens.size())));
}

TEST_F(FormulaCompiler, Parser) {
    // The selector and 30 choices compile; one more choice gives error 504.
    std::string choose30 = "=WAHL(1";
    for (int i = 0; i < 30; ++i) choose30 += ";1";
    const std::string choose31 = choose30 + ";1)";
    choose30 += ")";
    // Nesting is limited apart from code size: 200 pairs of parentheses need only 813 bytes of
    // token code and 200 signs only 413, yet both are refused, while 100 pairs pass.
    std::string deep100 = "=" + std::string(100, '(') + "1" + std::string(100, ')');
    std::string deep200 = "=" + std::string(200, '(') + "1" + std::string(200, ')');
    std::string signs = "=" + std::string(200, '-') + "1";
    struct Row {
        std::string text;
        uint16_t error;
        const char* rpn;  // Describe of the RPN code when error is 0
    };
    // Operators of one rank group from the left, so 2^3^2 is (2^3)^2, and a sign binds tighter
    // than the power, so -2^2 squares -2. b3 is the argument count that SUMME gets; SIN and PI
    // carry none. RUNDEN(1,5) has one argument, because the comma is the decimal sign. WENN with
    // branches left out gets [48], the code of WAHR(), and [49] in their place. A ")" or ";" after
    // a complete expression ends the code without an error and stands where [2] would.
    const Row rows[] = {
        {"=1+2*3", 0, "1 2 3 [23] [21] [2]"},
        {"=(1+2)*3", 0, "1 2 [21] 3 [23] [2]"},
        {"=2^3^2", 0, "2 3 [26] 2 [26] [2]"},
        {"=-2^2", 0, "2 [43] 2 [26] [2]"},
        {"=2^-2", 0, "2 2 [43] [26] [2]"},
        {"=8-2-1", 0, "8 2 [22] 1 [22] [2]"},
        {"=1<2=WAHR()", 0, "1 2 [29] [48] [27] [2]"},
        {"=\"a\"&1+2", 0, "\"a\" 1 [25] 2 [21] [2]"},
        {"=1 UND 0 ODER 1", 0, "1 0 [33] 1 [34] [2]"},
        {"=NICHT 1=2", 0, "1 2 [27] [41] [2]"},
        {"=NICHT NICHT 1", 0, "1 [41] [41] [2]"},
        {"=1=NICHT 0", 0, "1 0 [41] [27] [2]"},
        {"=--1", 0, "1 [43] [43] [2]"},
        {"=A1!B1:C2", 0, "S(0,0,0) D(1,0,0,2,1,0) [35] [2]"},
        {"=SUMME()", 0, "b0 [224] [2]"},
        {"=SUMME(A1;B2;3)", 0, "S(0,0,0) S(1,1,0) 3 b3 [224] [2]"},
        {"=SIN(PI())", 0, "[46] [63] [2]"},
        {"=RUNDEN(1,5)", 0, "1.5 b1 [204] [2]"},
        {"=WENN(A1>0;1;2)", 0, "S(0,0,0) 0 [30] [5]{3:89,102,115} 1 [1] 2 [1] [2]"},
        {"=WENN(1;2)", 0, "1 [5]{3:78,91,95} 2 [1] [49] [1] [2]"},
        {"=WENN(1)", 0, "1 [5]{3:78,82,86} [48] [1] [49] [1] [2]"},
        {"=WAHL(2;10;20)", 0, "2 [6]{3:78,91,104} 10 [1] 20 [1] [2]"},
        {"=WENN(A1;1;2;3)", 504, ""},
        {choose30, 0, nullptr},
        {choose31, 504, ""},
        {"=1)", 0, "1 [8]"},
        {"=1;2", 0, "1 [9]"},
        {"=(1", 508, ""},
        {"=1 2", 509, ""},
        {"=1+*2", 510, ""},
        {"=1+", 510, ""},
        {"=", 510, ""},
        {"=()", 507, ""},
        {"=SUMME(;1)", 506, ""},
        {"=SUMME(1;)", 507, ""},
        {"=SUMME 1", 509, ""},
        {"=SUMME", 508, ""},
        {"=SUMME(1", 508, ""},
        {"=PI", 508, ""},
        {"=PI(1)", 508, ""},
        {"=SIN(1", 508, ""},
        {"=SIN 1", 509, ""},
        {"=WENN 1", 509, ""},
        {"=WENN(1;2", 508, ""},
        {"=1 NICHT 2", 509, ""},
        {"=1 SUMME(2)", 509, ""},
        {"=(1)(2)", 509, ""},
        {"=1 WENN(1;2)", 509, ""},
        {deep100, 0, "1 [2]"},
        {deep200, TXERR_CODETOOLONG, ""},
        {signs, TXERR_CODETOOLONG, ""},
    };
    for (const Row& row : rows) {
        uint16_t error = 0xFFFF;
        Bytes rpn = env.Compile(row.text.c_str(), &error);
        EXPECT_EQ(error, row.error) << row.text;
        // Rows with a null text are too long to write out; only their error code is checked.
        if (row.error == 0 && row.rpn != nullptr) {
            EXPECT_EQ(Describe(rpn, true), row.rpn) << row.text;
        }
    }
}

// Walks the RPN code element by element and checks the jump blocks it meets, nested ones included,
// since a wrong position would send the interpreter into the middle of an element.
TEST_F(FormulaCompiler, JumpBlocksPointInsideTheCode) {
    const char* texts[] = {"=WENN(1)", "=WENN(1;2)", "=WENN(1;2;3)", "=WAHL(1;WENN(0;1;2);3)",
                           "=WENN(WENN(1;0);WAHL(2;3;4);5)+1"};
    for (const char* text : texts) {
        uint16_t error = 1;
        Bytes rpn = env.Compile(text, &error);
        ASSERT_EQ(error, 0) << text;
        for (uint16_t pos = 0; pos < rpn.size();) {
            uint16_t n = TxFormulaCode::GetRPNElementLength(rpn.data(), uint16_t(rpn.size()), pos);
            // A length of 0 means the element cannot be read; without this stop the loop would
            // never advance.
            ASSERT_NE(n, 0) << text;
            uint16_t op = TxReadWord(rpn.data() + pos);
            if (op == TXOP_IF || op == TXOP_CHOOSE) {
                TxJumpBlock block;
                // The block follows directly behind the two bytes of its opcode.
                block.Read(rpn.data() + pos + 2);
                // WENN has three positions even when branches are left out: then, else and the
                // place behind the construct.
                ASSERT_GE(block.nCount, op == TXOP_IF ? 3 : 1) << text;
                for (int i = 0; i < block.nCount; ++i) {
                    EXPECT_GT(block.aPos[i], pos) << text;
                    // The last position, behind the construct, must also lie inside the code, as
                    // at least the end opcode follows it.
                    EXPECT_LT(block.aPos[i], rpn.size()) << text;
                    // Each branch ends with a jump just before the next begins.
                    if (i > 0) {
                        EXPECT_EQ(TxReadWord(rpn.data() + block.aPos[i] - 2), TXOP_JUMP) << text;
                    }
                }
            }
            pos = uint16_t(pos + n);
        }
    }
}

// The count is a single byte, so 255 arguments are the most it can hold and 256 must be refused,
// not wrap to 0.
TEST_F(FormulaCompiler, ArgumentCountByte) {
    // A name of 6 bytes of token code and 2 of RPN code lets a list grow
    // past 255 arguments inside the code limits.
    ASSERT_TRUE(env.Define("P", "PI()"));
    for (int count : {255, 256}) {
        std::string text = "=SUMME(P";
        for (int i = 1; i < count; ++i) text += ";P";
        text += ")";
        uint16_t error = 1;
        Bytes rpn = env.Compile(text.c_str(), &error);
        if (count == 255) {
            ASSERT_EQ(error, 0);
            ASSERT_GE(rpn.size(), 6u);
            // From the end: two bytes of end opcode, two of SUMME's opcode, then the count as last
            // byte of its element.
            EXPECT_EQ(rpn[rpn.size() - 5], 255);
        } else {
            EXPECT_EQ(error, TXERR_BADARG);
        }
    }
}

// In these rows the reference state is 0 without a reference, -1 with one, be it a cell or a
// range, and 1 with two.
TEST_F(FormulaCompiler, SubtotalMarkAndReferenceState) {
    struct Row {
        const char* text;
        uint8_t subtotal;
        int16_t refState;
    };
    const Row rows[] = {
        {"=1", 0, 0},
        {"=A1", 0, -1},
        {"=A1+B1:C2", 0, 1},
        {"=TEILERGEBNIS(9;A1:A3)", 1, -1},
    };
    for (const Row& row : rows) {
        uint16_t error = 1;
        // 9 is none of the expected results, so an output that is not written shows up.
        uint8_t subtotal = 9;
        int16_t state = 9;
        env.Rpn(env.Tokens(row.text), &error, 0, 0, 0, &subtotal, &state);
        EXPECT_EQ(error, 0) << row.text;
        EXPECT_EQ(subtotal, row.subtotal) << row.text;
        EXPECT_EQ(state, row.refState) << row.text;
    }
}

// The single reference uses only nTab, so the missing table 5 in nTab2 does no harm until the same
// data is appended as a range.
TEST_F(FormulaCompiler, MissingTableIs524) {
    TxRefData ref;
    ref.nTab = 1;
    ref.nTab2 = 5;
    TxFormulaCode code;
    code.AppendSingleRef(ref);
    code.AppendEnd();
    // Copied out because the code object is cleared and filled again below, while these bytes are
    // compiled a second time.
    Bytes single(code.GetData(), code.GetData() + code.GetLength());
    uint16_t error = 0;
    env.Rpn(single, &error);
    EXPECT_EQ(error, 0);
    code.Clear();
    code.AppendDoubleRef(ref);
    code.AppendEnd();
    env.Rpn(Bytes(code.GetData(), code.GetData() + code.GetLength()), &error);
    EXPECT_EQ(error, TXERR_BADTABLE);
    env.tables.names[1] = String();  // table 2 deleted
    // The same bytes that compiled above now fail: tables are looked up at each compilation.
    env.Rpn(single, &error);
    EXPECT_EQ(error, TXERR_BADTABLE);
}

// Damaged token code must end in an error code and never be read past its end. A missing end
// opcode alone is accepted, but a single byte left over is not, as an opcode needs two.
TEST_F(FormulaCompiler, MalformedTokenCode) {
    struct Row {
        const char* what;
        Bytes code;
        uint16_t error;
    };
    const Row rows[] = {
        {"unknown kind", {0, 0, 9, 2, 0}, TXERR_BADOPERAND},
        {"cut number", {0, 0, 1, 0, 0}, TXERR_BADOPERAND},
        {"text without NUL", {0, 0, 2, 2, 0, 'a', 'b', 2, 0}, TXERR_BADOPERAND},
        {"jump in token code", {1, 0, 2, 0}, TXERR_BADOPCODE},
        {"empty", {}, TXERR_OPERANDEXPECTED},
        {"no end token", {0, 0, 0, 7}, 0},
        {"one byte", {2}, TXERR_BADOPERAND},
        {"a byte after a constant", {0, 0, 0, 7, 2}, TXERR_BADOPERAND},
    };
    for (const Row& row : rows) {
        uint16_t error = 0xFFFF;
        env.Rpn(row.code, &error);
        EXPECT_EQ(error, row.error) << row.what;
    }
}

// The finder gets the name in capitals however it was typed. In RPN code the arguments come first,
// then their count, the name as a text and the call opcode [3].
TEST_F(FormulaCompiler, AddInNames) {
    TxFormulaCompiler::SetAddInFinder([](const String& name) { return name == "MEINEFUNK"; });
    uint16_t error = 1;
    Bytes tokens = env.Tokens("=meinefunk(1;2)", &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Describe(tokens, false), "F(MEINEFUNK) [7] 1 [9] 2 [8] [2]");
    Bytes rpn = env.Rpn(tokens, &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Describe(rpn, true), "1 2 b2 \"MEINEFUNK\" [3] [2]");
    // Besides cleaning up, this shows that the name is known only through the finder.
    TxFormulaCompiler::SetAddInFinder(nullptr);
    env.Tokens("=meinefunk(1;2)", &error);
    EXPECT_EQ(error, TXERR_UNKNOWNNAME);
}

TEST_F(FormulaCompiler, AddInNamesBeforeAndWithoutTheirArguments) {
    // The finder is asked only where "(" follows the name; an add-in name
    // standing alone still reads as the call and lacks its parenthesis.
    int asked = 0;
    // The finder is a lambda without captures, so it reaches the local counter through a static
    // pointer.
    static int* counter = nullptr;
    counter = &asked;
    TxFormulaCompiler::SetAddInFinder([](const String& name) {
        ++*counter;
        return name == "MEINEFUNK";
    });
    struct Row {
        const char* text;
        uint16_t error;
        const char* tokens;
    };
    const Row rows[] = {
        {"=meinefunk  (1)", 0, "F(MEINEFUNK) [7] 1 [8] [2]"},
        {"=meinefunk", TXERR_PARENTHESIS, nullptr},
        {"=A1+B2", 0, nullptr},
        {"=andere(1)", TXERR_UNKNOWNNAME, nullptr},
    };
    for (const Row& row : rows) {
        uint16_t error = 1;
        Bytes tokens = env.Tokens(row.text, &error);
        if (row.tokens != nullptr) {
            EXPECT_EQ(Describe(tokens, false), row.tokens) << row.text;
        }
        // The scanner accepts a lone add-in name; the missing parenthesis is reported only by the
        // parser, so this row needs the second step.
        if (row.error == TXERR_PARENTHESIS) env.Rpn(tokens, &error);
        EXPECT_EQ(error, row.error) << row.text;
    }
    asked = 0;
    // Neither cell references nor a table name may reach the finder.
    env.Tokens("=A1+B2*Tabelle1.C3", nullptr);
    EXPECT_EQ(asked, 0);
    TxFormulaCompiler::SetAddInFinder(nullptr);
}

TEST_F(FormulaCompiler, InstalledEngineFindsTheProgramsAddIns) {
    // Where the engine is installed (the program's start, the test set-up),
    // the scanner looks names up in the program's add-in list.
    TxInstallFormulaEngine();
    TxAddInList* list = GetAddInList();
    ASSERT_NE(list, nullptr);
    auto* entry = new TxAddInEntry(String("MEINEFUNK"));
    ASSERT_TRUE(list->Insert(entry));
    uint16_t error = 1;
    Bytes tokens = env.Tokens("=MeineFunk(1)", &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Describe(tokens, false), "F(MEINEFUNK) [7] 1 [8] [2]");
    // Takes the entry out of the program's list, which outlives this test; the next scan must no
    // longer find the name.
    list->Free(entry);
    env.Tokens("=MeineFunk(1)", &error);
    EXPECT_EQ(error, TXERR_UNKNOWNNAME);
}

}  // namespace

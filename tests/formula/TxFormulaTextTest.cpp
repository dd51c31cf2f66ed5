/*
 * Checks the way from formula text to token code and back. Text goes through env.Tokens to bytes
 * and env.Text turns the bytes into text again; the tests then compare texts, bytes as hex, or
 * both. Fixed rows pin the exact spelling, while seeded random numbers and random formulas look
 * for round trips that drift. Two further tests build code directly to reach states that typed
 * text does not give: unknown names, a table that is gone, and malformed bytes.
 */
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FormulaTestUtil.h"
#include "formula/TxFormulaCompiler.h"
#include "formula/TxOpCode.h"

namespace {

using Bytes = std::vector<uint8_t>;

class FormulaText : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so every test defines the names its
    // own formulas use.
    FormulaEnv env;
};

TEST_F(FormulaText, TextOfTokenCode) {
    ASSERT_TRUE(env.Define("Umsatz", "Tabelle2.$A$1"));
    struct Row {
        const char* text;
        const char* expected;
        // Used for reading and writing alike: A1 in table 2 comes back as plain A1, without a
        // table name.
        uint16_t tab;  // the formula's table
    };
    // The expected text has no leading "=" and is normalised: 50% becomes 0,5, 1.234,5 loses its
    // point, tabelle1.a1 regains its capitals. Blanks go except where they carry meaning: "1 < =
    // 2" keeps the one between the signs, as "<=" would read back as a single operator.
    const Row rows[] = {
        {"=1+2*3", "1+2*3", 0},
        {"= 1 + 2", "1+2", 0},
        {"=0,1", "0,1", 0},
        {"=0,333333333333333314829616256247", "0,3333333333333333", 0},
        // Fixed notation as typed up to 15 digits before the comma and 4
        // zeros after it; the exponent form beyond (by hand).
        {"=123456789012345678", "1,2345678901234568E+17", 0},
        {"=100000*A1", "100000*A1", 0},
        {"=0,0001+A1", "0,0001+A1", 0},
        {"=0,00001", "0,00001", 0},
        {"=0,000001", "1E-06", 0},
        {"=999999999999999", "999999999999999", 0},
        {"=1E15", "1E+15", 0},
        {"=-2500000", "-2500000", 0},
        {"=1E21", "1E+21", 0},
        {"=1,5E-20", "1,5E-20", 0},
        {"=50%", "0,5", 0},
        {"=1.234,5", "1234,5", 0},
        {"=-1", "-1", 0},
        {"=A1 UND B1 ODER C1", "A1 UND B1 ODER C1", 0},
        {"=NICHT A1", "NICHT A1", 0},
        {"=NICHT(A1)", "NICHT(A1)", 0},
        {"=1 UND NICHT 0", "1 UND NICHT 0", 0},
        {"=\"a b\"&\"\"", "\"a b\"&\"\"", 0},
        {"=SUMME(A1:B5;$C$1)", "SUMME(A1:B5;$C$1)", 0},
        {"=WENN(A1>0;1;2)", "WENN(A1>0;1;2)", 0},
        {"=$Tabelle2.$B$2", "$Tabelle2.$B$2", 0},
        {"=tabelle1.a1", "Tabelle1.A1", 0},
        {"=A1:Tabelle2.B2", "Tabelle1.A1:Tabelle2.B2", 0},
        {"=Tabelle3.A1:B2", "Tabelle3.A1:B2", 0},
        {"=A1", "A1", 2},
        {"=Umsatz*2", "Umsatz*2", 0},
        {"=1 < = 2", "1< =2", 0},
        {"=1 > > 2", "1> >2", 0},
        {"=PI()", "PI()", 0},
        {"=SUMME(1;2", "SUMME(1;2", 0},
        {"=1 2", "1 2", 0},
        {"=A1 1", "A1 1", 0},
        {"=A1 \"x\"", "A1 \"x\"", 0},
    };
    for (const Row& row : rows) {
        // Starts non-zero, so the check for 0 also proves that Tokens wrote a result.
        uint16_t error = 1;
        Bytes tokens = env.Tokens(row.text, &error, 0, 0, row.tab);
        ASSERT_EQ(error, 0) << row.text;
        const std::string text = env.Text(tokens, 0, 0, row.tab);
        EXPECT_EQ(text, row.expected) << row.text;
        // Read back, the text gives the same code.
        Bytes again = env.Tokens(text.c_str(), &error, 0, 0, row.tab);
        EXPECT_EQ(error, 0) << row.text;
        // Here the text spells out Tabelle1, which the input left implicit, so the code read back
        // may differ. The text itself must still be stable, as checked below.
        if (std::strcmp(row.text, "=A1:Tabelle2.B2") != 0) {
            EXPECT_EQ(Hex(again), Hex(tokens)) << row.text;
        }
        EXPECT_EQ(env.Text(again, 0, 0, row.tab), text) << row.text;
    }
}

// Every finite double survives number -> text -> number bit for bit.
TEST_F(FormulaText, NumbersKeepEveryDigit) {
    // A fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(7);
    std::vector<double> values = {0.1,
                                  1.0 / 3,
                                  2.0 / 3,
                                  1e20,
                                  1e21,
                                  1e-20,
                                  5e-324,
                                  1.7976931348623157e308,
                                  123456.789,
                                  0.30000000000000004,
                                  9007199254740993.0,
                                  4.35,
                                  1e15,
                                  1e16};
    for (int i = 0; i < 2000; ++i) {
        // Clears the sign bit, leaving values from zero upwards.
        uint64_t bits = random() & 0x7FFFFFFFFFFFFFFFull;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // Bit patterns with all exponent bits set are infinities or NaN and have no number text to
        // test.
        if (std::isfinite(v)) values.push_back(v);
    }
    for (double v : values) {
        // Built without the parser, so the exact bits of v are in the token before any text
        // exists.
        TxFormulaCode code;
        code.AppendNumber(v);
        code.AppendEnd();
        Bytes tokens(code.GetData(), code.GetData() + code.GetLength());
        const std::string text = env.Text(tokens);
        uint16_t error = 1;
        Bytes again = env.Tokens(text.c_str(), &error);
        ASSERT_EQ(error, 0) << text;
        ASSERT_EQ(Hex(again), Hex(tokens)) << text;
    }
    // -0 writes as 0.
    TxFormulaCode code;
    // Only the text is compared: "0" reads back as +0, whose sign bit differs.
    code.AppendNumber(-0.0);
    code.AppendEnd();
    EXPECT_EQ(env.Text(Bytes(code.GetData(), code.GetData() + code.GetLength())), "0");
}

TEST_F(FormulaText, MissingNamesAndTables) {
    TxFormulaCode code;
    // No name is defined in this test, so 77 finds nothing and is written as #NAME?, without
    // stopping the rest of the formula.
    code.AppendRangeName(77);
    code.AppendOpCode(TXOP_ADD);
    TxRefData ref;
    ref.nTab = ref.nTab2 = 1;
    ref.nCol = 2;
    code.AppendSingleRef(ref);
    code.AppendEnd();
    Bytes tokens(code.GetData(), code.GetData() + code.GetLength());
    EXPECT_EQ(env.Text(tokens), "#NAME?+$Tabelle2.$C$1");
    // Leaves only table 0, so index 1 in the unchanged bytes now points past the list.
    env.tables.names.resize(1);
    EXPECT_EQ(env.Text(tokens), "#NAME?+$#BEZUG!.$C$1");
}

TEST_F(FormulaText, EmptyAndBrokenCode) {
    EXPECT_EQ(env.Text({}), "");
    TxFormulaCompiler compiler(static_cast<const uint8_t*>(nullptr), 0);
    const Bytes broken = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 2, 0};  // 1, then a bad kind
    String out;
    compiler.GetFormulaText(uint16_t(broken.size()), broken.data(), out);
    EXPECT_EQ(compiler.GetError(), TXERR_BADOPERAND);
    // Text is returned even though the error is set, so a non-empty result does not prove that the
    // code was good.
    EXPECT_EQ(std::string(out.GetStr()), "0");
}

}  // namespace

namespace {

// Texts put together from pieces of the formula language at random: what
// compiles gives a text that compiles to a text equal to itself.
TEST_F(FormulaText, RandomTextsReachAFixpoint) {
    ASSERT_TRUE(env.Define("Zinssatz", "0,05"));
    ASSERT_TRUE(env.Define("Nachbar", "A1", 1, 0, 0));
    // Pieces are joined without separators, so neighbours can fuse: "1" and "2,5" give 12,5, "<"
    // and ">" give "<>". The function pieces open a parenthesis that is closed only if ")" happens
    // to be drawn.
    const char* pieces[] = {
        "1",   "2,5",  "1E+3",  "50%",    "A1",    "$B$2",  "Tabelle2.C3", "A1:B5",    "Tabelle3.A1:B2",
        "+",   "-",    "*",     "/",      "^",     "&",     "=",           "<",        ">",
        "<=",  "<>",   ">=",    " ",      "(",     ")",     ";",           "!",        "\"x y\"",
        "UND", "ODER", "NICHT", "SUMME(", "WENN(", "WAHL(", "PI()",        "Zinssatz", "Nachbar"};
    std::mt19937 random(11);
    int compiled = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text = "=";
        const int count = int(random() % 12) + 1;
        for (int k = 0; k < count; ++k) text += pieces[random() % (sizeof pieces / sizeof *pieces)];
        uint16_t error = 1;
        Bytes tokens = env.Tokens(text.c_str(), &error);
        // Checked before any look at error: even a rejected text must leave well-formed token
        // code.
        ASSERT_TRUE(TxFormulaCode::IsValidTokenCode(tokens.data(), uint16_t(tokens.size()))) << text;
        env.Rpn(tokens, &error);
        if (error != 0) continue;
        ++compiled;
        // The typed text may differ from this one, as 50% does from 0,5, so the fixpoint is tested
        // between the first and second generated texts.
        const std::string text1 = "=" + env.Text(tokens);
        Bytes again = env.Tokens(text1.c_str(), &error);
        ASSERT_EQ(error, 0) << text << " -> " << text1;
        EXPECT_EQ("=" + env.Text(again), text1) << text;
    }
    // Guards against an empty success, where nearly all 3000 texts are skipped and nothing is
    // compared.
    EXPECT_GT(compiled, 100);
}

}  // namespace

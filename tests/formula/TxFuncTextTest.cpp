// Text functions.
//
// Values marked "formulajs" were computed with @formulajs/formulajs 4.6.1
// (TRIM, PROPER, LEFT, RIGHT, MID, REPLACE, FIND, SUBSTITUTE, REPT,
// CONCATENATE, CODE, CHAR, EXACT, UPPER, LEN); the others by hand. The
// column "differs" names where this program answers otherwise on purpose
// (the usual answer in brackets).
#include <string>

#include <gtest/gtest.h>

#include "FuncTestDocument.h"

namespace {

// Text formulas are evaluated against five cells in column A, and their results are compared as
// text, number or error code. Most expectations stand in tables given to t.CheckRows; where a
// table row cannot express the check, the test calls t.Eval and inspects the result's format type,
// error or text itself. Letters beyond ASCII are written as Windows-1252 bytes, so \xE4 is one
// character. A comma is the decimal sign and a semicolon separates arguments.
class TxFuncTextTest : public ::testing::Test {
protected:
    TxFuncTextTest() {
        t.Text(0, 0, "abc");                          // A1
        // Used as text, this number is expected with the decimal comma, as "12,5", both by T(A2)
        // and by VERKETTEN.
        t.Value(0, 1, 12.5);                          // A2
        // A cell that exists but has no value: VERKETTEN(A1;A2;A3;A4) must get nothing from it and
        // give "abc12,5xy".
        t.Note(0, 2);                                 // A3 a note only
        t.Set(0, 3, "=\"x\"&\"y\"");                  // A4 a formula with a text result
        // Long enough that doubling it to 400 characters breaks the text limit, which the "too
        // long" rows rely on. The temporary string lives until the end of this statement, so the
        // pointer is valid during the call.
        t.Text(0, 4, std::string(200, 'z').c_str());  // A5 200 characters
    }

    FuncTestDocument t;
};

using Row = FuncExactRow;

TEST_F(TxFuncTextTest, OneArgument) {
    // Some literals are split after a hex escape because a following letter or digit such as e, B
    // or 1 would be read as part of the escape. LAENGE(12,5) has one argument, whose text "12,5"
    // is 4 characters long. T tells a number from a number cell: T(5) is empty, T(A2) is the
    // cell's text. KL\xC4REN drops the codes 7, 9, 31 and 127 but keeps \x80, so a test for "above
    // 126" would be too broad.
    const Row rows[] = {
        {"code of A", "=CODE(\"A\")", Expect::Num(65), "formulajs"},
        {"code of a 1252 letter", "=CODE(\"\xE4\")", Expect::Num(228), ""},
        {"code of the empty text", "=CODE(\"\")", Expect::Num(0), "0 [#VALUE!]"},
        {"trim", "=KOMPR(\"  a   b \")", Expect::Text("a b"), "formulajs"},
        {"trim of blanks", "=KOMPR(\"   \")", Expect::Text(""), ""},
        {"upper with umlauts",
         "=GROSS(\"stra\xDF"
         "e \xE4\xF6\xFC\")",
         Expect::Text("STRA\xDF"
                      "E \xC4\xD6\xDC"),
         "\xDF stays [SS]"},
        {"lower",
         "=KLEIN(\"\xC4"
         "Bc\")",
         Expect::Text("\xE4"
                      "bc"),
         ""},
        {"proper", "=EIGENNAME(\"mcDONALD aNd co\")", Expect::Text("Mcdonald And Co"), "formulajs"},
        {"proper: only blanks start words", "=EIGENNAME(\"o'neil-smith \xE4x\")", Expect::Text("O'neil-smith \xC4x"),
         "[O'Neil-Smith]"},
        {"length", "=LAENGE(\"abc\")", Expect::Num(3), "formulajs"},
        {"length of a number", "=LAENGE(12,5)", Expect::Num(4), ""},
        {"length of a cell", "=LAENGE(A5)", Expect::Num(200), ""},
        {"T of a text", "=T(\"ab\")", Expect::Text("ab"), ""},
        {"T of a number", "=T(5)", Expect::Text(""), ""},
        {"T of a number cell", "=T(A2)", Expect::Text("12,5"), "display text [\"\"]"},
        {"T of a range", "=T(A1:A2)", Expect::Err(TXERR_BADOPCODE), "517"},
        {"value", "=WERT(\"12,5\")", Expect::Num(12.5), ""},
        {"value of no number", "=WERT(\"x1\")", Expect::Err(TXERR_BADVALUE), ""},
        {"clean removes a tab only", "=KL\xC4REN(\"a\tb c\xE4" "1!\")", Expect::Text("ab c\xE4" "1!"), ""},
        {"clean keeps blanks and points", "=KL\xC4REN(\"No cleaning..\")", Expect::Text("No cleaning.."), ""},
        {"clean removes control characters", "=KL\xC4REN(ZEICHEN(7)&\"x\"&ZEICHEN(31)&ZEICHEN(127)&\"\x80\")",
         Expect::Text("x\x80"), ""},
    };
    t.CheckRows(rows);
    // The code is cut to a whole number and then reduced to its low byte: 321 - 256, 4294967361 -
    // 2^32 and -191 + 256 are all 65, the letter A. 256 leaves 0, which gives an empty text and
    // not a character. The value past 32 bits would go wrong if it were clamped on conversion.
    const Row chars[] = {
        {"char 65", "=ZEICHEN(65)", Expect::Text("A"), "formulajs"},
        {"char of the low byte", "=ZEICHEN(321)", Expect::Text("A"), "low byte [#VALUE!]"},
        {"char of 65,9", "=ZEICHEN(65,9)", Expect::Text("A"), ""},
        {"char 0", "=ZEICHEN(256)", Expect::Text(""), ""},
        {"char beyond 32 bits", "=ZEICHEN(4294967361)", Expect::Text("A"), ""},
        {"char of -191", "=ZEICHEN(-191)", Expect::Text("A"), "low byte [#VALUE!]"},
        {"char 228", "=ZEICHEN(228)", Expect::Text("\xE4"), ""},
    };
    t.CheckRows(chars);
}

TEST_F(TxFuncTextTest, PartsOfTexts) {
    // The limits are tested from the outside or on both sides: LINKS takes a count of 256 and
    // refuses 257, MITTE refuses a count of 10001 and FINDEN a start of 10001. Position 0 is an
    // error for MITTE and FINDEN, but ERSETZEN then inserts in front, and past the end it appends.
    // FINDEN(\"b\";\"abcb\";3) gives 4, since the position counts from the beginning of the text
    // and not from the start argument.
    const Row rows[] = {
        {"left 256", "=LINKS(\"abc\";256)", Expect::Text("abc"), "formulajs"},
        {"left 257", "=LINKS(\"abc\";257)", Expect::Err(TXERR_BADARG), "504 [abc]"},
        {"left default", "=LINKS(\"abc\")", Expect::Text("a"), ""},
        {"left 0", "=LINKS(\"abc\";0)", Expect::Text(""), ""},
        {"left negative", "=LINKS(\"abc\";-1)", Expect::Err(TXERR_BADARG), ""},
        {"right 2", "=RECHTS(\"abc\";2)", Expect::Text("bc"), "formulajs"},
        {"right of a number", "=RECHTS(1234;2)", Expect::Text("34"), ""},
        {"mid", "=MITTE(\"abcdef\";2;3)", Expect::Text("bcd"), "formulajs"},
        {"mid from 0", "=MITTE(\"abcdef\";0;3)", Expect::Err(TXERR_BADARG), ""},
        {"mid past the end", "=MITTE(\"abc\";5;3)", Expect::Text(""), ""},
        {"mid count 10001", "=MITTE(\"abc\";1;10001)", Expect::Err(TXERR_BADARG), ""},
        {"replace", "=ERSETZEN(\"abcdef\";2;3;\"X\")", Expect::Text("aXef"), "formulajs"},
        {"replace at 0", "=ERSETZEN(\"abcdef\";0;0;\"X\")", Expect::Text("Xabcdef"), "[#VALUE!]"},
        {"replace past the end", "=ERSETZEN(\"abc\";9;1;\"X\")", Expect::Text("abcX"), ""},
        {"replace too long", "=ERSETZEN(A5;1;0;A5)", Expect::Err(TXERR_TEXTTOOLONG), ""},
        {"find from 3", "=FINDEN(\"b\";\"abcb\";3)", Expect::Num(4), "formulajs"},
        {"find is case-sensitive", "=FINDEN(\"B\";\"abc\")", Expect::Err(TXERR_BADARG), "504 [#VALUE!]"},
        {"find from 0", "=FINDEN(\"a\";\"abc\";0)", Expect::Err(TXERR_BADARG), ""},
        {"find from 10001", "=FINDEN(\"a\";\"abc\";10001)", Expect::Err(TXERR_BADARG), ""},
        {"find the empty text", "=FINDEN(\"\";\"abc\")", Expect::Err(TXERR_BADARG), "504 [1]"},
        {"exact", "=GLEICH(\"a\";\"A\")", Expect::Num(0), "formulajs"},
        {"exact equal", "=GLEICH(\"ab\";\"ab\")", Expect::Num(1), ""},
    };
    t.CheckRows(rows);
    // The table compares GLEICH with 1 and 0 and so cannot show that the result is marked as a
    // logical value; this line does.
    EXPECT_EQ(t.Eval("=GLEICH(\"a\";\"a\")").formatType, TXFMT_LOGICAL);
}

// SUCHEN takes a regular expression, not the wildcards ? and * (differs).
TEST_F(TxFuncTextTest, PatternSearch) {
    // After 250 letters a, the "!" keeps $ from matching, and a backtracking matcher would try an
    // exponential number of ways to split the run. The row expects an error instead of a hang. The
    // string must outlive rows, which keeps its c_str() pointer.
    const std::string longA = "=SUCHEN(\"(a+)+$\";WIEDERHOLEN(\"a\";250)&\"!\")";
    // "b.b" matches "bcb" from position 2. "(a" has to fail although the text contains it
    // literally, so an invalid pattern does not fall back to a plain search. Matching \xC4 with
    // \xE4 needs case folding for Windows-1252, as ASCII folding leaves both bytes alone.
    const Row rows[] = {
        {"plain", "=SUCHEN(\"c\";\"abcb\")", Expect::Num(3), ""},
        {"without regard to case", "=SUCHEN(\"B\";\"abcb\";3)", Expect::Num(4), ""},
        {"pattern", "=SUCHEN(\"b.b\";\"abcb\")", Expect::Num(2), "regular expression"},
        {"1252 letters fold", "=SUCHEN(\"\xC4\";\"x\xE4\")", Expect::Num(2), ""},
        {"not found", "=SUCHEN(\"z\";\"abc\")", Expect::Err(TXERR_BADARG), ""},
        {"start past the end", "=SUCHEN(\"a\";\"abc\";9)", Expect::Err(TXERR_BADARG), ""},
        {"invalid pattern", "=SUCHEN(\"(a\";\"(a\")", Expect::Err(TXERR_BADARG), ""},
        {"catastrophic pattern", longA.c_str(), Expect::Err(TXERR_BADARG), ""},
    };
    t.CheckRows(rows);
}

TEST_F(TxFuncTextTest, SubstitutionRepetitionConcatenation) {
    // 254 characters, the longest repetition of "ab" expected to succeed; the table has the next
    // one, 256, as an error.
    const std::string longRept = "=WIEDERHOLEN(\"ab\";127)";
    // Replaced text is not searched again: "aa" with a to "aa" ends as "aaaa", where a rescan
    // would never finish. An occurrence that does not exist, such as the fifth a in "banana",
    // leaves the text unchanged, while occurrence 0 is an error. A result that is too long gives
    // 504 from WECHSELN, but TXERR_TEXTTOOLONG from WIEDERHOLEN and VERKETTEN.
    const Row rows[] = {
        {"substitute all", "=WECHSELN(\"banana\";\"a\";\"xy\")", Expect::Text("bxynxynxy"), "formulajs"},
        {"substitute the second", "=WECHSELN(\"banana\";\"a\";\"xy\";2)", Expect::Text("banxyna"), "formulajs"},
        {"substitute the fifth", "=WECHSELN(\"banana\";\"a\";\"xy\";5)", Expect::Text("banana"), ""},
        {"occurrence 0", "=WECHSELN(\"banana\";\"a\";\"xy\";0)", Expect::Err(TXERR_BADARG), ""},
        {"empty old text", "=WECHSELN(\"banana\";\"\";\"\")", Expect::Text("banana"), "no endless loop"},
        {"empty old text, new text", "=WECHSELN(\"ab\";\"\";\"x\")", Expect::Text("ab"), ""},
        {"replace by nothing", "=WECHSELN(\"banana\";\"an\";\"\")", Expect::Text("ba"), ""},
        {"new text holds the old", "=WECHSELN(\"aa\";\"a\";\"aa\")", Expect::Text("aaaa"), ""},
        {"substitution too long", "=WECHSELN(A5;\"z\";\"zz\")", Expect::Err(TXERR_BADARG), "504"},
        {"repeat", "=WIEDERHOLEN(\"ab\";3)", Expect::Text("ababab"), "formulajs"},
        {"repeat 0 times", "=WIEDERHOLEN(\"ab\";0)", Expect::Text(""), ""},
        {"repeat 128 times", "=WIEDERHOLEN(\"ab\";128)", Expect::Err(TXERR_TEXTTOOLONG), ""},
        {"repeat the empty text", "=WIEDERHOLEN(\"\";1E9)", Expect::Text(""), ""},
        {"concatenate", "=VERKETTEN(1;\"x\";2,5)", Expect::Text("1x2,5"), "formulajs (German decimal comma)"},
        {"concatenate cells", "=VERKETTEN(A1;A2;A3;A4)", Expect::Text("abc12,5xy"), ""},
        {"concatenate too long", "=VERKETTEN(A5;A5)", Expect::Err(TXERR_TEXTTOOLONG), ""},
        {"concatenate a range", "=VERKETTEN(A1:A2)", Expect::Err(TXERR_BADARG), ""},
    };
    t.CheckRows(rows);
    std::string abs;
    // The expected text is built independently of WIEDERHOLEN, so a lost or doubled piece shows up
    // in the comparison.
    for (int i = 0; i < 127; ++i) abs += "ab";
    FuncResult r = t.Eval(longRept);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.text, abs);
}

// FEST and DM round in double precision: no 32-bit wrap, no overflowing
// power of ten.
TEST_F(TxFuncTextTest, NumberTexts) {
    // 21474836,48 in hundredths is 2147483648, one more than a signed 32-bit integer holds. Halves
    // go up and not away from zero: -1,5 becomes -1, unlike RUNDEN, which turns -2,5 into -3.
    // Negative decimals round left of the comma, so DM(1250;-2) takes 12.5 hundreds to 13 and
    // gives 1.300. With -400 the power of ten exceeds a double, and the result must still be 0. A
    // third argument of 1 drops the thousands points.
    const Row rows[] = {
        {"fixed 1 decimal", "=FEST(1234,567;1)", Expect::Text("1.234,6"), "hand"},
        {"fixed -2 decimals", "=FEST(1234,567;-2)", Expect::Text("1.200"), "hand"},
        {"fixed without separators", "=FEST(1234,567;1;1)", Expect::Text("1234,6"), ""},
        {"fixed default", "=FEST(2,5)", Expect::Text("2,50"), ""},
        {"fixed past 32 bits", "=FEST(21474836,48;2)", Expect::Text("21.474.836,48"), "no wrap"},
        {"fixed of 3E10", "=FEST(30000000000;0)", Expect::Text("30.000.000.000"), ""},
        {"fixed rounds half up", "=FEST(-1,5;0)", Expect::Text("-1"), "[-2]"},
        {"fixed -400 decimals", "=FEST(5;-400)", Expect::Text("0"), ""},
        {"fixed 65535 decimals", "=FEST(5;65535)", Expect::Err(TXERR_BADARG), ""},
        {"fixed too long", "=FEST(1E300;2)", Expect::Err(TXERR_TEXTTOOLONG), ""},
        {"fixed of 1E20", "=FEST(1E20;2;1)", Expect::Text("100000000000000000000,00"), ""},
        {"currency", "=DM(1234,5)", Expect::Text("1.234,50 DM"), "hand"},
        {"currency 0 decimals", "=DM(1234,5;0)", Expect::Text("1.235 DM"), ""},
        {"currency past 32 bits", "=DM(21474836,48)", Expect::Text("21.474.836,48 DM"), "no wrap"},
        {"currency -2 decimals", "=DM(1250;-2)", Expect::Text("1.300 DM"), "tens [DOLLAR]"},
        {"currency 3 arguments", "=DM(1;2;3)", Expect::Err(TXERR_BADARG), ""},
        {"text with a code", "=TEXT(0,5;\"0,00%\")", Expect::Text("50,00%"), ""},
        {"text of a text", "=TEXT(\"x\";\"0\")", Expect::Err(TXERR_BADVALUE), ""},
    };
    t.CheckRows(rows);
}

}  // namespace

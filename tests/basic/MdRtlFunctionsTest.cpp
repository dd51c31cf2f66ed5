// The run-time functions for texts, numbers and types, called from programs
// of the test assembler: what they give and the errors they raise. Where
// bwbasic has the function (LEFT$, RIGHT$, MID$, INSTR, HEX$, OCT$, INT,
// SGN), its answers agree with these.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "MdTestRun.h"

namespace {

struct Case {
    const char* function;
    std::vector<const char*> args;  // instructions that push one argument each
    const char* output;             // what PRINT shows of the result
    uint16_t error;                 // the error the program stopped with
    const char* before = "";        // instructions before the call
};

void Check(const Case* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const Case& c = cases[i];
        std::string program = std::string(".public Main\n") + c.before + "\nARGC\n";
        for (const char* a : c.args) program += std::string(a) + "\nARGV\n";
        program += std::string("CALL \"") + c.function + "\"\nPRINT\nLEAVE\n";
        MdTestRun run;
        std::string label = std::string(c.function) + "(";
        for (const char* a : c.args) label += std::string(a) + ";";
        EXPECT_EQ(run.Run(program.c_str()), c.output) << label;
        EXPECT_EQ(run.errors.code, c.error) << label;
        EXPECT_FALSE(MONDREL::ISRUNNING()) << label;
    }
}

TEST(MdRtlFunctions, Texts) {
    const Case cases[] = {
        {"Len", {"STRING \"abc\""}, " 3", 0},
        {"Len", {"CONST 1234"}, " 4", 0},
        {"Len", {}, "", 5},
        {"Left", {"STRING \"abcdef\"", "CONST 3"}, "abc", 0},
        {"Left", {"STRING \"abc\"", "CONST 10"}, "abc", 0},
        {"Left", {"STRING \"abc\"", "CONST 0"}, "", 5},
        {"Left", {"STRING \"abc\"", "CONST -1"}, "", 5},
        {"Left", {"STRING \"abc\""}, "", 5},
        {"Right", {"STRING \"abcdef\"", "CONST 2"}, "ef", 0},
        {"Right", {"STRING \"abc\"", "CONST 0"}, "", 0},
        {"Right", {"STRING \"abc\"", "CONST 9"}, "abc", 0},
        {"Right", {"STRING \"abc\"", "CONST -2"}, "", 5},
        {"Mid", {"STRING \"abcdef\"", "CONST 2"}, "bcdef", 0},
        {"Mid", {"STRING \"abcdef\"", "CONST 2", "CONST 3"}, "bcd", 0},
        {"Mid", {"STRING \"abcdef\"", "CONST 5", "CONST 9"}, "ef", 0},
        {"Mid", {"STRING \"abc\"", "CONST 7"}, "", 0},
        {"Mid", {"STRING \"abcdef\"", "CONST 0"}, "", 5},
        {"Mid", {"STRING \"abcdef\"", "CONST -3"}, "", 5},
        {"Mid", {"STRING \"abcdef\"", "CONST 2", "CONST -1"}, "", 5},
        {"InStr", {"STRING \"abcdef\"", "STRING \"f\""}, " 6", 0},
        {"InStr", {"STRING \"abcdef\"", "STRING \"F\""}, " 0", 0},
        {"InStr", {"CONST 2", "STRING \"abcabc\"", "STRING \"a\""}, " 4", 0},
        {"InStr", {"CONST 7", "STRING \"abcdef\"", "STRING \"f\""}, " 0", 0},
        {"InStr", {"CONST 1", "STRING \"aBc\"", "STRING \"b\"", "CONST 1"}, " 0", 0},
        {"InStr", {"CONST 0", "STRING \"abc\"", "STRING \"c\""}, "", 5},
        {"InStr", {"CONST -4", "STRING \"abc\"", "STRING \"c\""}, "", 5},
        {"LCase", {"STRING \"AbC\xC4\""}, "abc\xE4", 0},
        {"UCase", {"STRING \"AbC\xE4\""}, "ABC\xC4", 0},
        {"LTrim", {"STRING \"  a b  \""}, "a b  ", 0},
        {"RTrim", {"STRING \"  a b  \""}, "  a b", 0},
        {"RTrim", {"STRING \"   \""}, "", 0},
        {"Space", {"CONST 3"}, "   ", 0},
        {"Space", {"CONST 0"}, "", 0},
        {"Space", {"CONST -1"}, "", 5},
        {"Space", {"NUMBER \"70000\""}, "", 14},
        {"String", {"CONST 3", "STRING \"xy\""}, "xxx", 0},
        {"String", {"CONST -3", "STRING \"x\""}, "", 5},
        {"String", {"CONST 3", "STRING \"\""}, "", 5},
        {"Chr", {"CONST 65"}, "A", 0},
        {"Chr", {"CONST 321"}, "A", 0},
        {"Asc", {"STRING \"Ab\""}, " 65", 0},
        {"Asc", {"STRING \"\xFC\""}, " 252", 0},
        {"Asc", {"STRING \"\""}, "", 5},
        {"Str", {"NUMBER \"1.5\""}, " 1.500000", 0},
        {"Str", {"CONST -2"}, "-2.000000", 0},
        {"Val", {"STRING \"&H10\""}, " 16", 0},
        {"Val", {"STRING \"&hFFFF\""}, " -1", 0},
        {"Val", {"STRING \"&O17x\""}, " 15", 0},
        {"Val", {"STRING \"&Z1\""}, " 0", 0},
        {"Val", {"STRING \"1 000\""}, " 1000", 0},
        {"Val", {"STRING \" -1.5e2x\""}, " -150", 0},
        {"Val", {"STRING \"12abc\""}, " 12", 0},
        {"Val", {"STRING \"abc\""}, " 0", 0},
        {"Val", {"STRING \"1e\""}, " 1", 0},
        {"Hex", {"CONST 255"}, "FF", 0},
        {"Hex", {"CONST -1"}, "FFFF", 0},
        {"Hex", {"NUMBER \"-1\""}, "FFFFFFFF", 0},
        {"Oct", {"CONST 8"}, "10", 0},
        {"Oct", {"CONST -1"}, "177777", 0},
        {"StrComp", {"STRING \"a\"", "STRING \"B\""}, " 1", 0},
        {"StrComp", {"STRING \"B\"", "STRING \"a\""}, " -1", 0},
        {"StrComp", {"STRING \"a\"", "STRING \"a\"", "CONST 1"}, " 0", 0},
        {"StrComp", {"STRING \"a\"", "STRING \"B\"", "CONST 0"}, " -1", 0},
        {"StrComp", {"STRING \"\xE4\"", "STRING \"\xC4\"", "CONST 0"}, " 0", 0},
        {"StrComp", {"STRING \"a\""}, "", 5},
    };
    Check(cases, std::size(cases));
}

TEST(MdRtlFunctions, Numbers) {
    const Case cases[] = {
        {"Abs", {"CONST -3"}, " 3", 0},
        {"Abs", {}, "", 5},
        {"Int", {"NUMBER \"-2.5\""}, " -3", 0},
        {"Int", {"NUMBER \"2.5\""}, " 2", 0},
        {"Fix", {"NUMBER \"-2.5\""}, " -2", 0},
        {"Sgn", {"CONST -3"}, " -1", 0},
        {"Sgn", {"CONST 0"}, " 0", 0},
        {"Sgn", {"NUMBER \"0.1\""}, " 1", 0},
        {"Sqr", {"CONST 16"}, " 4", 0},
        {"Sqr", {"CONST -1"}, "", 5},
        {"Log", {"CONST 1"}, " 0", 0},
        {"Log", {"CONST 0"}, "", 5},
        {"Exp", {"CONST 0"}, " 1", 0},
        {"Exp", {"CONST 1000"}, "", 6},
        {"Atn", {"CONST 1"}, " 0.785398163397448", 0},
        {"Cos", {"CONST 0"}, " 1", 0},
        {"Sin", {"CONST 0"}, " 0", 0},
        {"Tan", {"CONST 0"}, " 0", 0},
        {"Rnd", {"CONST 1", "CONST 2"}, "", 5},
    };
    Check(cases, std::size(cases));
}

TEST(MdRtlFunctions, ValuesAndTypes) {
    const Case cases[] = {
        // A text is numeric only when it reads as a number.
        {"IsNumeric", {"STRING \"abc\""}, "False", 0},
        {"IsNumeric", {"STRING \"\""}, "False", 0},
        {"IsNumeric", {"STRING \"12a\""}, "False", 0},
        {"IsNumeric", {"STRING \" -1.5E3 \""}, "True", 0},
        {"IsNumeric", {"STRING \"&HFF\""}, "True", 0},
        {"IsNumeric", {"STRING \"&H\""}, "False", 0},
        {"IsNumeric", {"CONST 3"}, "True", 0},
        {"IsNumeric", {"CONST 3\nCONST 3\nEQ"}, "False", 0},
        {"IsNumeric", {}, "", 5},
        {"VarType", {"CONST 3"}, " 2", 0},
        {"VarType", {"STRING \"a\""}, " 8", 0},
        {"VarType", {"NUMBER \"1.5\""}, " 5", 0},
        {"VarType", {}, "", 5},
        {"TypeName", {"CONST 3\nCONST 3\nEQ"}, "Boolean", 0},
        {"TypeName", {"STRING \"a\""}, "String", 0},
        {"IsArray", {"LOAD L0 Variant"}, "True", 0, "ARGC\nCONST 1\nARGV\nCONST 3\nARGV\nDIM L0() Integer"},
        {"IsArray", {"CONST 1"}, "False", 0},
        {"IsArray", {"ARGC\nSTRING \"Mondrel\"\nARGV\nCALL \"CreateObject\""}, "False", 0},
        {"IsEmpty", {"LOAD L0 Variant"}, "True", 0},
        {"IsEmpty", {"CONST 0"}, "False", 0},
        {"IsObject", {"CONST 0"}, "False", 0},
        {"IsDate", {"CONST 0"}, "False", 0},
        {"IsNull", {"CONST 0"}, "False", 0},
        {"IsError", {"CONST 0"}, "False", 0},
        {"TypeName", {"ARGC\nSTRING \"Mondrel\"\nARGV\nCALL \"CreateObject\""}, "Object", 0},
        {"CreateObject", {"STRING \"Fehlt\""}, "", 323},
        {"Error", {"CONST 11"}, "Division durch Null.", 0},
        {"Error", {"NUMBER \"65547\""}, "", 13},
    };
    Check(cases, std::size(cases));
}

TEST(MdRtlFunctions, RndStaysBetweenZeroAndOne) {
    MdTestRun run;
    ASSERT_TRUE(run.Module(".public Main\nLEAVE\n"));
    MDXVARIABLE* rnd = run.Library().FIND(String("Rnd"), MDXCLASS_ANY);
    ASSERT_NE(rnd, nullptr);
    double low = 1, high = 0;
    for (int i = 0; i < 2000; ++i) {
        const double x = rnd->GETDOUBLE();
        low = std::min(low, x);
        high = std::max(high, x);
    }
    EXPECT_GE(low, 0.0);
    EXPECT_LT(low, 0.01);
    EXPECT_LE(high, 1.0);
    EXPECT_GT(high, 0.99);
}

// Mid(text, start, length) = value changes the text in its variable.
TEST(MdRtlFunctions, MidAssignedReplacesPartOfTheText) {
    struct Row {
        const char* length;  // "" for none
        const char* value;
        const char* text;
    } rows[] = {
        {"3", "XYZW", "aXYZef"},
        {"3", "X", "aXef"},
        {"", "XY", "aXY"},
    };
    for (const Row& r : rows) {
        MdTestRun run;
        ASSERT_TRUE(run.Module(".public Main\nLEAVE\n"));
        MDXVARIABLE* mid = run.Library().FIND(String("Mid"), MDXCLASS_ANY);
        ASSERT_NE(mid, nullptr);
        MDXREF<MDXARRAY> params(new MDXARRAY(MDXVARIANT));
        MDXREF<MDXVARIABLE> text(new MDXVARIABLE);
        text->PUTSTRING(String("abcdef"));
        MDXREF<MDXVARIABLE> start(new MDXVARIABLE);
        start->PUTLONG(2);
        params->Put(mid, 0);
        params->Put(text.get(), 1);
        params->Put(start.get(), 2);
        if (*r.length) {
            MDXREF<MDXVARIABLE> length(new MDXVARIABLE);
            length->PUTLONG(std::atoi(r.length));
            params->Put(length.get(), 3);
        }
        mid->SetParameters(params.get());
        mid->PUTSTRING(String(r.value));
        mid->SetParameters(nullptr);
        EXPECT_STREQ(text->GETSTRING().GetStr(), r.text) << r.value;
    }
}

}  // namespace

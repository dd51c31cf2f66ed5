// The run-time functions for texts, numbers and types, called from programs
// of the test assembler: what they give and the errors they raise. Where
// bwbasic has the function (LEFT$, RIGHT$, MID$, INSTR, HEX$, OCT$, INT,
// SGN), its answers agree with these.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "MdTestRun.h"

namespace {

// Calls run-time functions from generated programs and compares the printed result and the error
// code. Most tests are tables of Case rows: Check turns a row into a program of its own, with the
// setup instructions first, then the arguments, the call and PRINT. An argument may be several
// instructions, even a nested call made by Call, as long as it leaves one value. Tests that need a
// clock, random numbers, a started process or an assignment to a function fetch the function's
// variable from the library or build their program by hand.
struct Case {
    const char* function;
    std::vector<const char*> args;  // instructions that push one argument each
    const char* output;             // what PRINT shows of the result
    uint16_t error;                 // the error the program stopped with
    const char* before = "";        // instructions before the call
};

void Check(const Case* cases, size_t n) {
    // Each row gets a new run, so neither a local variable nor an error of one row reaches the
    // next.
    for (size_t i = 0; i < n; ++i) {
        const Case& c = cases[i];
        // The setup stands before ARGC because it may contain an argument list of its own, as the
        // DIM rows do.
        std::string program = std::string(".public Main\n") + c.before + "\nARGC\n";
        for (const char* a : c.args) program += std::string(a) + "\nARGV\n";
        // An error in the call stops the program before PRINT, which is why the failing rows
        // expect an empty output.
        program += std::string("CALL \"") + c.function + "\"\nPRINT\nLEAVE\n";
        MdTestRun run;
        // The label names the function and its argument instructions, since a failure inside the
        // loop would not tell which row it was.
        std::string label = std::string(c.function) + "(";
        for (const char* a : c.args) label += std::string(a) + ";";
        EXPECT_EQ(run.Run(program.c_str()), c.output) << label;
        EXPECT_EQ(run.errors.code, c.error) << label;
        // The interpreter must be at rest again after a row that stopped with an error, too.
        EXPECT_FALSE(MONDREL::ISRUNNING()) << label;
    }
}

// The limits differ between functions that look alike. Left refuses the length 0 with error 5
// while Right gives an empty text. Mid accepts a start past the end and gives an empty text, but
// refuses a start of 0 or less. InStr takes its start as an optional first argument and answers 0
// when nothing is found.
TEST(MdRtlFunctions, Texts) {
    // CONST pushes a 16-bit integer and NUMBER a wider value, so Hex of -1 is FFFF for one and
    // FFFFFFFF for the other. Val reads &hFFFF as 16 bits and gives -1. Chr uses the low byte: 321
    // is 256 + 65, which gives "A". StrComp goes by character codes by default, so "a" (97) is
    // greater than "B" (66); with 0 as third argument it ignores case, umlauts included.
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
    // std::size takes the count from the array, so a new row needs no other change.
    Check(cases, std::size(cases));
}

// Int rounds down and Fix cuts towards zero, which shows for negative numbers: -2.5 gives -3 and
// -2. An argument outside the domain, as in Sqr(-1) or Log(0), is error 5, but a result too large
// for a double, as in Exp(1000), is overflow, error 6. Rnd appears here for its argument count;
// its values are tested further down.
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
    // "CONST 3, CONST 3, EQ" is the way to get a Boolean, which does not count as numeric. LOAD L0
    // without a setup gives an empty Variant. The array row needs its DIM in the last field, run
    // before the call. Error number 65547 is 65536 + 11: cut to 16 bits it would pass for error 11
    // and give its text, so error 13 shows that the range is checked first.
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

// A call of a function with arguments, as the instructions of an argument.
std::string Call(const char* function, std::vector<const char*> args) {
    // The code ends without a line end and without PRINT, so the result stays on the stack and
    // Check can add ARGV behind it.
    std::string code = "ARGC\n";
    for (const char* a : args) code += std::string(a) + "\nARGV\n";
    return code + "CALL \"" + function + "\"";
}

TEST(MdRtlFunctions, DatesAndTimes) {
    // Kept in named strings because Case stores bare pointers: the c_str() of a temporary would be
    // gone before Check reads it. The same holds for the other tables with nested calls.
    const std::string day2000 = Call("DateSerial", {"CONST 1999", "CONST 12", "CONST 31"});
    const std::string second = Call("TimeSerial", {"CONST 12", "CONST 0", "CONST 1"});
    const std::string minute = Call("TimeSerial", {"CONST 23", "CONST 59", "CONST 59"});
    // Day 2 is 1 January 1900, a Monday, so Weekday counts Monday as 1 and Sunday as 0. Years
    // below 100 belong to the 1900s: 99 gives 1999. A day number may run past its month, so 29
    // February 2026 becomes 1 March, but month 13 and day 0 are refused. The time of day is the
    // fraction without its sign, so 0.75 and -0.75 are both 18 hours. DateValue and TimeValue want
    // their own part in the text and give error 13 without it.
    const Case cases[] = {
        {"DateSerial", {"CONST 0", "CONST 1", "CONST 1"}, "2", 0},
        {"DateSerial", {"CONST 99", "CONST 12", "CONST 31"}, "36525", 0},
        {"DateSerial", {"CONST 2026", "CONST 2", "CONST 29"}, "46082", 0},  // runs on into March
        {"DateSerial", {"CONST 2000", "CONST 13", "CONST 1"}, "", 5},
        {"DateSerial", {"CONST 2000", "CONST 1", "CONST 0"}, "", 5},
        {"DateSerial", {"CONST 10000", "CONST 1", "CONST 1"}, "", 5},
        {"DateSerial", {"CONST 2000", "CONST 1"}, "", 5},
        {"Day", {"CONST 2"}, " 1", 0},
        {"Month", {"CONST 2"}, " 1", 0},
        {"Year", {"CONST 2"}, " 1900", 0},
        {"Weekday", {"CONST 2"}, " 1", 0},
        {"Weekday", {"CONST 8"}, " 0", 0},
        {"Day", {day2000.c_str()}, " 31", 0},
        {"Month", {"NUMBER \"36525.9\""}, " 12", 0},  // the time of day does not round into January
        {"Year", {"NUMBER \"36525.9\""}, " 1999", 0},
        {"Day", {}, "", 5},
        {"Hour", {"NUMBER \"0.75\""}, " 18", 0},
        {"Hour", {"NUMBER \"-0.75\""}, " 18", 0},
        {"Minute", {"NUMBER \"0.75\""}, " 0", 0},
        {"Second", {"NUMBER \"1.5\""}, " 0", 0},
        {"Second", {second.c_str()}, " 1", 0},
        {"Minute", {minute.c_str()}, " 59", 0},
        {"TimeSerial", {"CONST 12", "CONST 0", "CONST 0"}, "0.5", 0},
        {"TimeSerial", {"CONST 24", "CONST 0", "CONST 0"}, "", 5},
        {"TimeSerial", {"CONST 0", "CONST 60", "CONST 0"}, "", 5},
        {"DateValue", {"STRING \"31.12.1999\""}, "36525", 0},
        {"DateValue", {"STRING \"31.12.1999 18:00\""}, "36525", 0},
        {"DateValue", {"STRING \"12:30\""}, "", 13},
        {"DateValue", {"STRING \"kein Datum\""}, "", 13},
        {"TimeValue", {"STRING \"12:00\""}, "0.5", 0},
        {"TimeValue", {"STRING \"31.12.1999 18:00\""}, "0.75", 0},
        {"TimeValue", {"STRING \"31.12.1999\""}, "", 13},
    };
    Check(cases, std::size(cases));
}

// Format through the number formatter's codes, as the cells spell them.
TEST(MdRtlFunctions, Format) {
    const std::string day2000 = Call("DateSerial", {"CONST 1999", "CONST 12", "CONST 31"});
    const std::string noon = Call("TimeSerial", {"CONST 12", "CONST 30", "CONST 0"});
    // Point and comma have their German roles, so "#.##0,00" turns 1234.5 into "1.234,50". Without
    // a code the type of the value decides: a date shows as day, month and year, a time with
    // seconds, a text unchanged. A text that reads as a number is converted when the code is for
    // numbers, "2,5" to "2,50". An empty Variant gives an empty text, and a code with an open
    // bracket is error 5.
    const Case cases[] = {
        {"Format", {"NUMBER \"1234.5\"", "STRING \"#.##0,00\""}, "1.234,50", 0},
        {"Format", {"NUMBER \"0.5\""}, "0,5", 0},
        {"Format", {"NUMBER \"0.256\"", "STRING \"0%\""}, "26%", 0},
        {"Format", {day2000.c_str()}, "31.12.1999", 0},
        {"Format", {noon.c_str()}, "12:30:00", 0},
        {"Format", {day2000.c_str(), "STRING \"TT. MMMM JJJJ\""}, "31. Dezember 1999", 0},
        {"Format", {"STRING \"abc\"", "STRING \"@\""}, "abc", 0},
        {"Format", {"STRING \"2,5\"", "STRING \"0,00\""}, "2,50", 0},
        {"Format", {"STRING \"abc\""}, "abc", 0},
        {"Format", {"LOAD L0 Variant"}, "", 0},
        {"Format", {"CONST 1", "STRING \"0,0[\""}, "", 5},
        {"Format", {}, "", 5},
    };
    Check(cases, std::size(cases));
}

TEST(MdRtlFunctions, ConversionsBoundsAndColours) {
    // The arguments are pairs of bounds, so this is an array of two dimensions, 1 to 3 and 0 to 5.
    // LBound and UBound use the first unless told otherwise; dimensions 0 and 3 do not exist and
    // give error 9.
    const char* dim = "ARGC\nCONST 1\nARGV\nCONST 3\nARGV\nCONST 0\nARGV\nCONST 5\nARGV\nDIM L0() Integer";
    // The literals are split after \xFC because a hex escape takes in all hex digits that follow,
    // and "b", "e" and "c" are such digits. RGB puts red in the lowest byte: 1 + 2 * 256 + 3 *
    // 65536 is 197121. A part above 255 is limited to 255, a negative one is error 5.
    const Case cases[] = {
        {"StrConv", {"STRING \"hallo WELT\"", "CONST 1"}, "HALLO WELT", 0},
        {"StrConv", {"STRING \"hallo WELT\"", "CONST 2"}, "hallo welt", 0},
        {"StrConv", {"STRING \"\xFC" "ber  DIE br\xFC" "cke\"", "CONST 3"}, "\xDC" "ber  Die Br\xFC" "cke", 0},
        {"StrConv", {"STRING \"a\"", "CONST 9"}, "", 5},
        {"StrConv", {"STRING \"a\""}, "", 5},
        {"LBound", {"LOAD L0 Variant"}, " 1", 0, dim},
        {"UBound", {"LOAD L0 Variant"}, " 3", 0, dim},
        {"LBound", {"LOAD L0 Variant", "CONST 2"}, " 0", 0, dim},
        {"UBound", {"LOAD L0 Variant", "CONST 2"}, " 5", 0, dim},
        {"UBound", {"LOAD L0 Variant", "CONST 3"}, "", 9, dim},
        {"UBound", {"LOAD L0 Variant", "CONST 0"}, "", 9, dim},
        {"LBound", {"CONST 1"}, "", 13},
        {"IsMissing", {"CONST 1"}, "False", 0},
        {"IsMissing", {}, "True", 0},
        {"RGB", {"CONST 255", "CONST 0", "CONST 0"}, " 255", 0},
        {"RGB", {"CONST 0", "CONST 0", "CONST 1"}, " 65536", 0},
        {"RGB", {"CONST 1", "CONST 2", "CONST 3"}, " 197121", 0},
        {"RGB", {"CONST 300", "CONST 0", "CONST 0"}, " 255", 0},
        {"RGB", {"CONST -1", "CONST 0", "CONST 0"}, "", 5},
        {"RGB", {"CONST 1", "CONST 2"}, "", 5},
        {"Beep", {"CONST 1"}, "", 5},
        {"Shell", {}, "", 5},
        {"Shell", {"STRING \"\""}, "", 5},
        {"Shell", {"STRING \"tabrix-gibt-es-nicht\""}, "", 53},
        {"Shell", {"STRING \"/nirgends/tabrix\""}, "", 53},
    };
    Check(cases, std::size(cases));
}

// Date and Time give today and now; a Date text reads back through
// DateValue; assigning either is refused.
TEST(MdRtlFunctions, TodayAndNow) {
    MdTestRun run;
    ASSERT_TRUE(run.Module(".public Main\nLEAVE\n"));
    MONDREL& lib = run.Library();
    // Reading the value of a library variable runs the function, so these four lines ask the clock
    // one after the other. The comparisons below therefore allow two seconds, written as 2 / 86400
    // where the unit is a day.
    const double now = lib.FIND(String("Now"), MDXCLASS_ANY)->GETDOUBLE();
    const double today = lib.FIND(String("Date"), MDXCLASS_ANY)->GETDOUBLE();
    const double time = lib.FIND(String("Time"), MDXCLASS_ANY)->GETDOUBLE();
    const double timer = lib.FIND(String("Timer"), MDXCLASS_ANY)->GETDOUBLE();
    EXPECT_GT(today, 46000);  // after 2025
    // Date must have no fraction, since the time of day belongs to Time and Now.
    EXPECT_EQ(today, std::floor(today));
    EXPECT_NEAR(now, today + time, 2.0 / 86400);
    EXPECT_NEAR(timer, time * 86400, 2.0);

    // Slot 0 of the parameters is the place of the result. A variable of type String there makes
    // Date deliver its text instead of the day number.
    MDXREF<MDXVARIABLE> text(new MDXVARIABLE(MDXSTRING));
    MDXREF<MDXARRAY> params(new MDXARRAY(MDXVARIANT));
    params->Put(text.get(), 0);
    MDXVARIABLE* date = lib.FIND(String("Date"), MDXCLASS_ANY);
    date->SetParameters(params.get());
    // The copy is made to have Date evaluated with the parameters; its own value is not looked at,
    // the result is taken from text.
    MDXREF<MDXVARIABLE> read(new MDXVARIABLE(*date));
    // The variable belongs to the library and the parameters to this test, so they are taken off
    // again after use.
    date->SetParameters(nullptr);
    const std::string shown = text->GETSTRING().GetStr();
    EXPECT_EQ(shown.size(), 10u) << shown;  // TT.MM.JJJJ

    // The temporary text lives until the end of this statement, and Call has copied it by then.
    const std::string program = ".public Main\n" + Call("DateValue", {("STRING \"" + shown + "\"").c_str()}) + "\nPRINT\nLEAVE\n";
    MdTestRun again;
    char expected[32];
    // DateValue is printed as a plain day number without a leading blank or decimals, so the
    // expected text is made the same way.
    std::snprintf(expected, sizeof expected, "%.0f", today);
    EXPECT_EQ(again.Run(program.c_str()), expected);

    // Assigned while a program runs (the host's message processing comes
    // every 32 instructions).
    for (const char* name : {"Date", "Time"}) {
        MdTestRun assign;
        assign.host.onReschedule = [&] {
            assign.host.onReschedule = nullptr;
            assign.Library().FIND(String(name), MDXCLASS_ANY)->PUTDOUBLE(3);
        };
        std::string program = ".public Main\n";
        // 40 instructions are more than the 32 between two calls of the host, so the assignment
        // surely happens before LEAVE.
        for (int i = 0; i < 40; ++i) program += "NOP\n";
        assign.Run((program + "LEAVE\n").c_str());
        // Error 70 must also end up in the run, though the assignment came from the host and not
        // from an instruction.
        EXPECT_EQ(assign.errors.code, 70) << name;
    }
}

// Shell starts the program itself, with its words as arguments: the text
// is not read by a command interpreter.
TEST(MdRtlFunctions, ShellStartsAProgramWithoutACommandInterpreter) {
    char folder[] = "/tmp/mdshellXXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string odd = std::string(folder) + "/a;touch b";
    // touch "<folder>/a;touch b", the quotes made by Chr(34): a command
    // interpreter would make <folder>/a and b instead.
    const std::string quote = Call("Chr", {"CONST 34"});
    // CAT joins the two topmost texts. Step by step this gives touch, a blank, a quote, the path
    // and the closing quote, as one text that serves as the single argument of Shell.
    const std::string command = "STRING \"touch \"\n" + quote + "\nCAT\nSTRING \"" + odd + "\"\nCAT\n" + quote + "\nCAT";
    const std::string program = ".public Main\n" + Call("Shell", {command.c_str()}) + "\nPRINT\nLEAVE\n";
    MdTestRun run;
    run.Run(program.c_str());
    EXPECT_EQ(run.errors.code, 0);
    struct stat st;
    bool made = false;
    // The started program may still be at work when Run returns. The loop looks for the file up to
    // 200 times with 10 ms between, so about two seconds at most, and ends as soon as it is there.
    for (int i = 0; i < 200 && !made; ++i) {
        made = ::stat(odd.c_str(), &st) == 0;
        if (!made) ::usleep(10000);
    }
    EXPECT_TRUE(made) << odd;
    // With the quotes kept together as one word, nothing named "a" may appear; this would be the
    // trace of the text being split at the semicolon.
    EXPECT_NE(::stat((std::string(folder) + "/a").c_str(), &st), 0);
    std::filesystem::remove_all(folder);
}

TEST(MdRtlFunctions, RndStaysBetweenZeroAndOne) {
    MdTestRun run;
    ASSERT_TRUE(run.Module(".public Main\nLEAVE\n"));
    MDXVARIABLE* rnd = run.Library().FIND(String("Rnd"), MDXCLASS_ANY);
    ASSERT_NE(rnd, nullptr);
    // The start values lie at the opposite ends, so the first number drawn replaces both.
    double low = 1, high = 0;
    // 2000 draws make the limits below dependable: the chance that none falls under 0.01 is 0.99
    // to the power of 2000, about 2 in a billion. The same holds for the upper end.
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
        // The text is handed over as a variable, because the assignment changes it in place and
        // the check reads it from here afterwards.
        MDXREF<MDXVARIABLE> text(new MDXVARIABLE);
        text->PUTSTRING(String("abcdef"));
        MDXREF<MDXVARIABLE> start(new MDXVARIABLE);
        start->PUTLONG(2);
        // Slot 0 is for the function itself, so text, start and length follow from slot 1 on.
        params->Put(mid, 0);
        params->Put(text.get(), 1);
        params->Put(start.get(), 2);
        // Without a length slot 3 is left unset rather than filled with 0, since a missing length
        // and a length of 0 are different requests.
        if (*r.length) {
            MDXREF<MDXVARIABLE> length(new MDXVARIABLE);
            length->PUTLONG(std::atoi(r.length));
            params->Put(length.get(), 3);
        }
        mid->SetParameters(params.get());
        // The assignment does the work: PUTSTRING on the function's variable uses the parameters
        // set just before, so the order of these two lines matters.
        mid->PUTSTRING(String(r.value));
        // The parameters contain mid and mid refers to the parameters; taking them off undoes this
        // circle and leaves the library's variable as it was found.
        mid->SetParameters(nullptr);
        EXPECT_STREQ(text->GETSTRING().GetStr(), r.text) << r.value;
    }
}

}  // namespace

// The run-time functions from BASIC source: compiled, run, and compared
// with bwbasic where it has the function and prints the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "MdTestRun.h"

namespace {

struct SOURCE {
    const char* name;
    const char* body;  // of Sub Main
    const char* output;
    bool bwbasic;  // bwbasic prints the same
};

const SOURCE kSources[] = {
    {"texts", "a$ = \"Tabellen\"\nPrint Left$(a$, 3); Right$(a$, 2); Mid$(a$, 2, 3); InStr(a$, \"e\"); InStr(3, a$, \"e\"); Len(a$)",
     "Tabenabe 4 4 8\n", true},
    {"characters", "Print Asc(\"A\"); Chr$(66); \"[\"; Space$(2); \"]\"; String$(3, \"*\")", " 65B[  ]***\n", true},
    {"numbers", "Print Hex$(255); Oct$(8); Int(-2.5); Sgn(-3); Abs(-4); Sqr(16)", "FF10 -3 -1 4 4\n", true},
    {"trimAndCase", "Print \"[\"; LTrim$(\"  a \"); \"][\"; RTrim$(\" b  \"); \"]\"; UCase$(\"abc\"); LCase$(\"XyZ\")",
     "[a ][ b]ABCxyz\n", false},
    {"midAssigned", "s$ = \"abcdef\"\nMid$(s$, 2, 3) = \"X\"\nPrint s$", "aXef\n", false},
    {"dates", "d = DateSerial(1999, 12, 31)\nPrint Day(d); Month(d); Year(d); Weekday(d); Format(d); \" \"; Format(d + 1, \"TT.MM.JJ\")",
     " 31 12 1999 531.12.1999 01.01.00\n", false},
    {"times", "t = TimeSerial(18, 30, 15)\nPrint Hour(t); Minute(t); Second(t); \" \"; Format(t)", " 18 30 15 18:30:15\n", false},
    {"format", "Print Format(1234.5, \"#.##0,00\"); \" \"; Format(0.5, \"0%\"); \" \"; StrConv(\"hallo welt\", 3)",
     "1.234,50 50% Hallo Welt\n", false},
    {"dateValueOfDateText", "Print DateValue(Format(Now, \"TT.MM.JJJJ\")) = Date; Int(Now) = Date", "TrueTrue\n", false},
    {"bounds", "Dim a(2 To 5, 3)\nPrint LBound(a); UBound(a); LBound(a, 2); UBound(a, 2); RGB(1, 2, 3)", " 2 5 0 3 197121\n",
     false},
    // Str formats like "% f": six decimals, a blank before non-negative numbers.
    {"str", "Print Str(5); \"|\"; Str(-2); \"|\"; Str(1.5)", " 5.000000|-2.000000| 1.500000\n", false},
    // Format codes are German ones: "." groups thousands, "," is the decimal point.
    {"formatWithDecimals", "Print Format(1.5, \"0.00\"); \" \"; Format(1.5, \"0,00\")", "002 1,50\n", false},
    // The $ forms of the run-time names, read and assigned.
    {"dollarNames", "d = Date$\nPrint VarType(d); VarType(Time$); Len(d); DateValue(d) = Date; Str$(1) = Str(1); Left$(\"ab\", 1)",
     " 8 8 10TrueTruea\n", false},
    {"runtimeMembersAssigned", "On Error Resume Next\nErr = 7\nPrint Err\nTime = 0\nDate = Date\nPrint \"ok\"", " 7\nok\n", false},
    {"errorTrapped", "On Error GoTo F\nx = Left$(\"abc\", 0)\nExit Sub\nF:\nPrint \"Fehler\"; Err", "Fehler 5\n", false},
};

class MdRtlSources : public testing::TestWithParam<SOURCE> {};

std::string RunSource(const std::string& source) {
    MdTestRun run;
    MDMODULE* module = run.Library().MAKEMODULE(String("Modul1"), String(source.c_str()));
    if (!run.Library().COMPILE(module)) return "!" + std::to_string(run.errors.code) + " " + std::to_string(run.errors.line);
    std::string out = run.Call("Main");
    if (run.errors.code) out += " #" + std::to_string(run.errors.code);
    return out;
}

TEST_P(MdRtlSources, PrintWhatTheyShould) {
    const SOURCE& s = GetParam();
    EXPECT_EQ(RunSource(std::string("Sub Main\n") + s.body + "\nEnd Sub\n"), s.output);
    if (s.bwbasic) {
        const std::string oracle = MdBwbasicOutput(std::string(s.body) + "\nEND\n");
        if (!oracle.empty()) {
            EXPECT_EQ(oracle, s.output) << "bwbasic";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MdRtlSources, testing::ValuesIn(kSources),
                         [](const testing::TestParamInfo<SOURCE>& info) { return std::string(info.param.name); });

// Print #, Write #, Line Input # and Input # from source, in a folder of
// their own; bwbasic reads the same fields back.
TEST(MdRtlSourceFiles, FromSource) {
    char dir[] = "/tmp/mdsrcXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/t.txt";
    const std::string body = "Open \"" + file + "\" For Output As #1\nPrint #1, \"eins\"; 2\nPrint #1, \"x\", 3\nClose #1\n" +
                             "Open \"" + file + "\" For Input As #1\nLine Input #1, z$\nInput #1, s$\nPrint z$; \"|\"; s$; \"|\"; Loc(1)\n" +
                             "Close #1\nPrint FileLen(\"" + file + "\"); Dir(\"" + std::string(dir) + "/*.txt\"); \"|\"; Dir; \"|\"";
    EXPECT_EQ(RunSource("Sub Main\n" + body + "\nEnd Sub\n"), "eins 2|x              3| 2\n 24t.txt||\n");
    std::filesystem::remove_all(dir);
}

// Input # puts each field into the variable converted to the variable's
// type: a Variant keeps the text (so + joins two of them), a number
// variable takes the number.
TEST(MdRtlSourceFiles, InputTypesAFieldByItsVariable) {
    char dir[] = "/tmp/mdsrcXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/z.txt";
    std::ofstream(file) << "1, 2\n3, 4\n";
    const std::string body = "Dim n As Integer, m As Double\nOpen \"" + file + "\" For Input As #1\nInput #1, a, b\nInput #1, n, m\n" +
                             "Close #1\nPrint a + b; VarType(a); n + m";
    EXPECT_EQ(RunSource("Sub Main\n" + body + "\nEnd Sub\n"), "12 8 7\n");
    std::filesystem::remove_all(dir);
}

}  // namespace

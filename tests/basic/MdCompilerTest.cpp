// The BASIC compiler end to end: module source -> image -> run, with the
// printed output, and the compile errors with their line and columns.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "MdTestRun.h"
#include "basic/MdDisassembler.h"
#include "basic/MdParser.h"
#include "obgui/Application.h"
#include "obgui/Window.h"

namespace {

// Compiles the source as a module of its own library and runs a procedure.
class MdCompiled : public MdTestRun {
public:
    // False with the compile error in errors.
    bool Compile(const std::string& source) {
        // The source becomes a module of the fixture's own library, so each MdCompiled starts
        // without procedures or variables left by another test.
        module_ = Library().MAKEMODULE(String("Modul1"), String(source.c_str()));
        return Library().COMPILE(module_);
    }
    // The console text, or "!code line" of a compile error, plus " #code"
    // for a run-time error.
    std::string Output(const std::string& source, const char* method = "Main") {
        if (!Compile(source)) return "!" + std::to_string(errors.code) + " " + std::to_string(errors.line);
        std::string out = Call(method);
        // Output printed before the error is kept, so a program that prints "a" and then fails
        // with error 5 gives "a #5".
        if (errors.code) out += " #" + std::to_string(errors.code);
        return out;
    }
    // The tests stream this into their assertions. The test framework evaluates such a message
    // only when the assertion fails, so passing rows pay nothing for the disassembly.
    std::string Listing() {
        String text;
        Library().DISASSEMBLE(module_, text);
        return text.GetStr();
    }

private:
    // Null until Compile has run; Listing and Output rely on that order.
    MDMODULE* module_ = nullptr;
};

std::string Main(const std::string& body) { return "Sub Main\n" + body + "\nEnd Sub\n"; }

// bwbasic (the Debian package) runs the rows marked so with the same
// output; DIALECT notes where this dialect differs on purpose.
struct PROGRAM {
    // Also becomes the name of the test case, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    // When this is empty, "after" is the complete module and must bring its own Sub Main. Rows
    // with declarations at module level need that form.
    const char* body;   // the body of Sub Main
    const char* after;  // further procedures of the module
    // The exact console text, line ends included, with " #code" at the end when the program stops
    // with a run-time error.
    const char* output;
    bool bwbasic;
};

// Each row is a complete program. The first shows how much one line can fix: 10 - 2 - 3 is 5
// because subtraction groups from the left, 2 ^ 3 ^ 2 is 64 because the power does too, 7 Mod 3 *
// 2 is 7 Mod 6 and thus 1, and -2 ^ 2 is 4 because the sign binds before the power. A change of
// precedence in the parser therefore shows up as a wrong number there. A Print that ends with a
// semicolon leaves out the line end, so several statements can build one output line.
const PROGRAM kPrograms[] = {
    {"precedence", "Print 10 - 2 - 3; 2 ^ 3 ^ 2; 7 Mod 3 * 2; -2 ^ 2", "", " 5 64 1 4\n", true},
    // Numbers print with a leading blank (also negative ones, as bwbasic).
    {"printedNumbers", "Print 5; -5; \"x\"", "", " 5 -5x\n", true},
    {"division", "Print 7 \\ 2; 1 / 4; 2 ^ -1; -7 Mod 3", "", " 3 0.25 0.5 -1\n", false},
    {"logic", "Print -1 Imp 0; 0 Imp 0; 5 And 3; 5 Or 3; 5 Xor 3; Not 0; 5 Eqv 3", "", " 0 -1 1 7 6 -1 -7\n", false},
    {"comparisonsOfVariables", "a = 1: b = 2\nPrint a = 1 And b = 2; a > b", "", "TrueFalse\n", false},
    {"texts", "s$ = \"Hallo\"\nPrint Len(s$); Mid$(s$, 2, 3); Left$(s$, 2)", "", " 5allHa\n", true},
    // InStr with and without its optional start.
    {"optionalLeadingArgument", "s = \"Hallo\"\nPrint UCase$(s); InStr(s, \"l\"); InStr(4, s, \"l\")", "",
     "HALLO 3 4\n", false},
    // DIALECT: the item before ',' is padded to 14 characters; bwbasic
    // moves to the next zone of 14 columns.
    {"printSeparators", "Print \"a\"; \"b\", \"c\"\nPrint \"x\";\nPrint", "", "ab             c\nx\n", false},
    {"blockIf",
     "For i = 1 To 4\nIf i = 1 Then\nPrint \"eins\"\nElseIf i = 2 Then\nPrint \"zwei\"\nElse\nPrint \"sonst\"\nEnd If\nNext i",
     "", "eins\nzwei\nsonst\nsonst\n", true},
    {"lineIf", "x = 5\nIf x > 3 Then Print \"gross\" Else Print \"klein\"", "", "gross\n", true},
    {"lineIfWithStatements", "x = 5\nIf x < 3 Then Print \"a\": Print \"b\" Else Print \"c\": Print \"d\"", "", "c\nd\n", false},
    {"elseIfInLineForm", "For i = 3 To 4\nIf i = 1 Then\nElseIf i < 4 Then Print \"drei\" Else Print \"vier\"\nEnd If\nNext", "",
     "drei\nvier\n", false},
    {"forLoops",
     "For i = 10 To 1 Step -3\nPrint i;\nNext\nPrint\nFor i = 1 To 3\nFor j = 1 To 3\nIf j = 2 Then Exit For\nPrint i * 10 + j;\nNext j\nNext i\nPrint",
     "", " 10 7 4 1\n 11 21 31\n", true},
    {"nextWithTwoVariables", "For i = 1 To 2\nFor j = 1 To 2\nPrint i; j;\nNext j, i", "", " 1 1 1 2 2 1 2 2", false},
    {"exitForFromDo", "For i = 1 To 3\nDo While True\nExit For\nLoop\nPrint \"nie\"\nNext\nPrint i", "", " 1\n", false},
    {"doAndWhileLoops",
     "n = 0\nDo While n < 3\nn = n + 1\nLoop\nDo\nn = n + 10\nLoop Until n > 30\nPrint n\nk = 0\nWhile k < 5\nk = k + 1\nWend\nPrint k",
     "", " 33\n 5\n", true},
    {"doUntilAndExitDo", "k = 0\nDo Until k >= 5\nk = k + 1\nIf k = 3 Then Exit Do\nLoop\nPrint k", "", " 3\n", false},
    {"selectCase",
     "For i = 0 To 6\nSelect Case i\nCase 0\nPrint \"null \";\nCase 1, 2\nPrint \"klein \";\nCase 3 To 4\nPrint \"mittel \";\n"
     "Case Is > 5\nPrint \"gross \";\nCase Else\nPrint \"sonst \";\nEnd Select\nNext",
     "", "null klein klein mittel mittel sonst gross ", false},
    {"selectCaseOfTexts", "s = \"b\"\nSelect Case s\nCase \"a\": Print \"A\"\nCase \"b\", \"c\": Print \"B\"\nEnd Select", "",
     "B\n", false},
    {"nestedSelect",
     "For i = 1 To 2\nSelect Case i\nCase 1\nSelect Case i * 10\nCase 10: Print \"zehn\";\nEnd Select\nCase 2: Print \"zwei\";\nEnd Select\nNext",
     "", "zehnzwei", false},
    {"gosubAndOnGoto",
     "GoSub hier\nPrint \"zurueck\"\nx = 2\nOn x GoTo eins, zwei\neins: Print \"eins\"\nzwei: Print \"zwei\"\n"
     "On 3 GoTo eins, zwei\nOn 2 GoSub eins, hier\nPrint \"ende\"\nExit Sub\nhier: Print \"hier\"\nReturn",
     "", "hier\nzurueck\nzwei\nhier\nende\n", false},
    {"lineNumbers", "GoTo 20\n10 Print \"zehn\"\nExit Sub\n20 Print \"zwanzig\"\nIf 1 Then 10", "", "zwanzig\nzehn\n", false},
    {"procedures",
     "Print Fakultaet(5); Doppelt(4)\nZeige \"a\", 3\nCall Zeige(\"b\", 1)\nx = 1\nErhoehe x\nPrint x\nNichts x\nPrint x",
     "Function Fakultaet(n)\nIf n <= 1 Then Fakultaet = 1 Else Fakultaet = n * Fakultaet(n - 1)\nEnd Function\n"
     "Function Doppelt%(ByVal n As Integer)\nDoppelt = n * 2\nEnd Function\n"
     "Sub Zeige(t$, n)\nFor i = 1 To n: Print t$;: Next\nPrint\nEnd Sub\n"
     "Sub Erhoehe(v)\nv = v + 1\nEnd Sub\nSub Nichts(ByVal v)\nv = v + 100\nEnd Sub\n",
     " 120 8\naaa\nb\n 2\n 2\n", false},
    {"recursiveFunction", "Print f(5); g(4)",
     "Function f(n)\nIf n <= 1 Then\nf = 1\nElse\nf = n * f(n - 1)\nEnd If\nEnd Function\nFunction g(n)\ng = n * 2\nEnd Function\n",
     " 120 8\n", false},
    // Inside a function its name is the result, read and written.
    {"functionResultRead", "Print Summe(4)",
     "Function Summe(n)\nSumme = 0\nFor i = 1 To n\nSumme = Summe + i\nIf Summe > 5 Then Exit Function\nNext\nEnd Function\n",
     " 6\n", false},
    {"exitSub", "Teste\nPrint \"danach\"", "Sub Teste\nFor i = 1 To 3\nIf i = 2 Then Exit Sub\nPrint i;\nNext\nEnd Sub\n",
     " 1danach\n", false},
    // Omitted optional parameters are Empty, also in a call before the
    // procedure's definition.
    {"optionalParameters", "Print Teil(\"abc\"); Teil(\"abc\", 2)",
     "Function Teil(s, Optional n)\nIf IsEmpty(n) Then Teil = s Else Teil = Left(s, n)\nEnd Function\n", "abcab\n", false},
    // IsMissing is True for an omitted argument, also one that named
    // arguments leave out, and False for one passed.
    {"isMissing", "",
     "Function Fehlt(Optional x, Optional y)\nFehlt = IsMissing(x)\nEnd Function\n"
     "Function Zweites(a, Optional b)\nZweites = IsMissing(b)\nEnd Function\n"
     "Sub Main\nPrint Fehlt; Fehlt(1); Fehlt(, 2); Zweites(a:=1); Zweites(b:=2, a:=1)\nEnd Sub\n",
     "TrueFalseTrueTrueFalse\n", false},
    // A procedure defined before its call: its Variant parameters take
    // values of every type.
    {"callAfterTheDefinition", "",
     "Function Doppelt(n)\nDoppelt = n * 2\nEnd Function\nSub Zeige(t, ByVal k As Integer)\nPrint t; k\nEnd Sub\n"
     "Sub Main\nx = 3\nPrint Doppelt(21); Doppelt(1.5); Doppelt(x)\nZeige \"a\", 2\nZeige 1, x\nEnd Sub\n",
     " 42 3 6\na 2\n 1 3\n", false},
    // The run-time library is searched before the modules: a procedure
    // named like one of its functions is not called by that name.
    {"procedureNamedLikeARuntimeFunction", "Print Hex(255)", "Function Hex(n)\nHex = \"eigen\"\nEnd Function\n", "FF\n", false},
    {"namedArguments", "Print Teil(n:=1, s:=\"xyz\")", "Function Teil(s, n)\nTeil = Left(s, n)\nEnd Function\n", "x\n", false},
    {"arrays", "Dim a(5)\nFor i = 0 To 5\na(i) = i * i\nNext\nPrint a(3); a(5)", "", " 9 25\n", true},
    {"bubbleSort",
     "Dim a(8)\nFor i = 1 To 8\na(i) = (i * 37) Mod 11\nNext i\nFor i = 1 To 7\nFor j = 1 To 8 - i\nIf a(j) > a(j + 1) Then\n"
     "t = a(j)\na(j) = a(j + 1)\na(j + 1) = t\nEnd If\nNext j\nNext i\nFor i = 1 To 8\nPrint a(i);\nNext i\nPrint\n"
     "n = 0\nk = 1\nWhile k < 100\nk = k * 3\nn = n + 1\nWend\nPrint n; k",
     "", " 1 2 4 5 6 8 9 10\n 5 243\n", true},
    {"typedAndTwoDimensionalArrays",
     "Dim a(5) As Integer, b(1 To 3, 1 To 2)\na(3) = 2.6\nb(2, 1) = \"x\"\nPrint a(3); a(4); b(2, 1)\nReDim c(2)\nc(1) = 7\nReDim Preserve c(4)\nPrint c(1)",
     "", " 3 0x\n 7\n", false},
    {"typedArrayResized", "Dim a() As Integer\nReDim a(3)\na(2) = 5.4\nReDim Preserve a(5)\nPrint a(2); UBound(a)", "", " 5 5\n", false},
    {"optionBase", "Dim a(3)\na(1) = 1\na(3) = 3\nPrint a(3)\nErase a\nPrint IsEmpty(a)", "", " 3\nTrue\n", false},
    {"optionBaseOne", "", "Option Base 1\nSub Main\nDim a(3), b(0 To 2)\nPrint LBound(a); UBound(a); LBound(b)\nEnd Sub\n", " 1 3 0\n", false},
    {"moduleArray", "", "Dim Tabelle(3)\nSub Main\nTabelle(2) = 5\nFuelle\nPrint Tabelle(2); Tabelle(3)\nEnd Sub\nSub Fuelle\nTabelle(3) = 9\nEnd Sub\n",
     " 5 9\n", false},
    {"globalVariable", "", "Global Zaehler\nSub Main\nZaehler = 3\nPlus\nPrint Zaehler\nEnd Sub\nSub Plus\nZaehler = Zaehler + 1\nEnd Sub\n",
     " 4\n", false},
    {"moduleVariable", "", "Dim Zaehler\nSub Main\nZaehler = 4\nPlus\nPrint Zaehler\nEnd Sub\nSub Plus\nZaehler = Zaehler + 1\nEnd Sub\n",
     " 5\n", false},
    {"staticVariable", "For k = 1 To 3\nZaehle\nNext", "Sub Zaehle\nStatic n\nn = n + 1\nPrint n;\nEnd Sub\n", " 1 2 3", false},
    {"staticArray", "Merke 1\nMerke 2", "Sub Merke(x)\nStatic a(2)\na(x) = x\nPrint a(1); a(2)\nEnd Sub\n", " 1\n 1 2\n", false},
    {"staticProcedure", "Merke 1\nMerke 2", "Static Sub Merke(x)\nDim a(2)\na(x) = x\nn = n + 1\nPrint a(1); a(2); n\nEnd Sub\n",
     " 1 1\n 1 2 2\n", false},
    {"onErrorGoTo", "On Error GoTo Fehler\nError 11\nPrint \"nie\"\nExit Sub\nFehler:\nPrint \"Fehler\"; Err\nResume Weiter\nWeiter:\nPrint \"weiter\"",
     "", "Fehler 11\nweiter\n", false},
    {"errorStatement", "Error 5", "", " #5", false},
    {"onErrorResumeNext", "On Error Resume Next\ny = 0\nx = 1 / y\nPrint \"danach\"; Err\nx = 2 / y\nPrint \"weiter\"", "",
     "danach 11\nweiter\n", false},
    // Constants keep every digit; a constant stands for its value in later
    // statements too.
    {"constants", "Const Gross = 1234567, Pi = 3.14159265358979, Name$ = \"Tabrix\"\nConst Doppel = Gross * 2\nPrint Gross; Pi; Name$; Doppel",
     "", " 1234567 3.14159265358979Tabrix 2469134\n", false},
    // A member of the name of a constant is no constant.
    {"constantAndMember", "Const Wert = 1\nDim o As Object\nSet o = CreateObject(\"MondrelModule\")\no.Wert = Wert", "", " #423", false},
    {"defType", "", "DefInt I-N\nDefStr S\nSub Main\ni = 7 / 2\ns = 12\nPrint i; s; VarType(i); VarType(s)\nEnd Sub\n",
     " 412 2 8\n", false},
    {"integerOverflow", "Dim i As Integer\ni = 32767\ni = i + 1\nPrint \"nie\"", "", " #6", false},
    {"fixedLengthString", "Dim s As String * 3\ns = \"abcdef\"\nPrint s; \"|\"\ns = \"x\"\nPrint s; \"|\"", "", "abc|\nx  |\n", false},
    // The setters of the run-time library.
    {"midAssigned", "s = \"abcdef\"\nMid(s, 2, 3) = \"XYZ\"\nPrint s", "", "aXYZef\n", false},
    {"conversions", "Print CInt(2.6); CLng(\"7\"); CDbl(1) / 4; CStr(3) & \"x\"", "", " 3 7 0.253x\n", false},
    {"privateSub", "Hilfe", "Private Sub Hilfe\nPrint \"privat\"\nEnd Sub\n", "privat\n", false},
    {"stopEndsTheProgram", "Teste\nPrint \"nie\"", "Sub Teste\nPrint \"a\"\nEnd\nEnd Sub\n", "a\n", false},
    {"hexAndConcatenation", "b = \"x\"\nc = \"y\"\nPrint &HFF; &H10&; b &c", "", " 255 16xy\n", false},
    {"longLiterals", "Print VarType(40000&); VarType(&H10000); VarType(1.5); &HFFFFFFFF", "", " 3 3 5 -1\n", false},
};

class MdCompilerPrograms : public testing::TestWithParam<PROGRAM> {};

// An empty body is told by its first character, and then no empty Sub Main is put in front, which
// would define Main twice.
std::string Source(const PROGRAM& p) { return *p.body ? Main(p.body) + p.after : std::string(p.after); }

TEST_P(MdCompilerPrograms, PrintWhatTheyShould) {
    const PROGRAM& p = GetParam();
    MdCompiled c;
    // Compares the whole text, so a missing blank or line end fails as well as a wrong value.
    EXPECT_EQ(c.Output(Source(p)), p.output) << c.Listing();
    if (p.bwbasic) {
        // The reference program gets the body as top-level statements closed by END instead of a
        // Sub Main. The END keeps it from running on into the procedures that follow.
        const std::string oracle = MdBwbasicOutput(std::string(p.body) + "\nEND\n" + p.after);
        // An empty answer skips the comparison instead of failing the row.
        if (!oracle.empty()) {
            EXPECT_EQ(oracle, p.output) << "bwbasic";
        }
    }
}

// The function at the end names each case after its row, so a failure shows "precedence" instead
// of an index.
INSTANTIATE_TEST_SUITE_P(Table, MdCompilerPrograms, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<PROGRAM>& info) { return std::string(info.param.name); });

TEST(MdCompiler, FilesAreWrittenAppendedAndRead) {
    char dir[] = "/tmp/mdfilesXXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string file = std::string(dir) + "/daten.txt";
    MdCompiled c;
    // Print # writes its items as they would appear on the console, giving "eins 2", while Write #
    // quotes texts and puts commas between the items, giving "x",3 with the quotes. The file
    // number is written with and without "#", and the second Close has no number at all. The
    // append must keep both earlier lines.
    const std::string body = "Open \"" + file + "\" For Output As #1\nPrint #1, \"eins\"; 2\nWrite #1, \"x\", 3\nClose #1\n" +
                             "Open \"" + file + "\" For Append As 1\nPrint #1, \"drei\"\nClose\n" +
                             "Open \"" + file + "\" For Input As #2\nDo While Not EOF(2)\nLine Input #2, z$\nPrint z$; \"|\";\nLoop\n" +
                             "Close #2\nPrint \"ende\"";
    // Each line read is followed by "|", so the three bars prove that EOF ended the loop after
    // exactly three lines and that line ends were removed.
    EXPECT_EQ(c.Output(Main(body)), "eins 2|\"x\",3|drei|ende\n") << c.Listing();
    // The file goes first, because rmdir removes only an empty folder.
    std::remove(file.c_str());
    ::rmdir(dir);
}

TEST(MdCompiler, ALongSourceShowsTheWaitPointer) {
    struct Host : MdTestHost {
        std::string busy;
        // Records the order of the calls, so "+-" proves that the pointer was switched on once and
        // off again.
        void SetBusy(bool on) override { busy += on ? "+" : "-"; }
    };
    // The two lengths lie on both sides of the limit: a source of 2048 characters compiles without
    // the pointer, one more character shows it.
    for (const auto& [length, shown] : {std::pair{2048, ""}, std::pair{2049, "+-"}}) {
        MdCompiled c;
        Host host;
        // Set after the construction of c, so that this host and not the one of the test run
        // receives the calls.
        MdSetHost(&host);
        std::string source = "Sub Main\nEnd Sub\n";
        // Fills up with a comment to the exact length. The procedure takes 17 characters and the
        // apostrophe one, so 2048 needs 2030 times "x".
        source += "'" + std::string(size_t(length) - source.size() - 1, 'x');
        EXPECT_TRUE(c.Compile(source));
        EXPECT_EQ(host.busy, shown) << length;
        // The local host is destroyed before c at the end of the loop body, so the global pointer
        // must leave it first.
        MdSetHost(&c.host);
    }
}

// The program's host: the application's window captures the mouse and
// shows the wait pointer while the compile lasts (seen by the error link
// in the middle of it).
TEST(MdCompiler, TheProgramsHostShowsTheWaitPointer) {
    struct Probe : MDERRORLINK {
        Window* window = nullptr;
        std::string seen;
        bool OnError(MONDREL&) override {
            // Both conditions have to hold at the same moment. Looking after the compile would be
            // too late, as everything is restored by then.
            seen += window->GetPointer() == POINTER_WAIT && window->IsMouseCaptured() ? "wait" : "none";
            return true;
        }
    };
    Window frame(nullptr);
    // The program's host works on the application's window, so the window has to be registered
    // before the compile starts.
    Application::SetAppWindow(&frame);
    MDHOST programHost;
    MdCompiled c;
    MdSetHost(&programHost);
    Probe probe;
    probe.window = &frame;
    // Replaces the link of the test run, so the error reaches the probe while the compile is still
    // going on.
    c.Library().SetErrorLink(&probe);
    // The faulty statement provides the call of the error link, and the long comment lifts the
    // source above 2048 characters so that the pointer is shown at all.
    EXPECT_FALSE(c.Compile(Main("x = )") + "'" + std::string(2100, 'x')));
    // A single "wait" also tells that the link was called exactly once.
    EXPECT_EQ(probe.seen, "wait");
    // Pointer and mouse are given back although the compile failed.
    EXPECT_EQ(frame.GetPointer(), POINTER_ARROW);
    EXPECT_FALSE(frame.IsMouseCaptured());
    // The host and the window are locals of this test, so both global references must be changed
    // before they are destroyed.
    MdSetHost(&c.host);
    Application::SetAppWindow(nullptr);
}

TEST(MdCompiler, InputReadsTheConsole) {
    MdCompiled c;
    // One entry for each Input statement. The second answers two variables, split at the comma and
    // without the blank after it.
    c.host.input = {"21", "a, b"};
    // "Zahl" is the prompt, printed without a line end, so the result 42 follows on the same line.
    // Printing y before x shows that the values were assigned in the order of the variables.
    EXPECT_EQ(c.Output(Main("Input \"Zahl\"; n\nPrint n * 2\nInput x, y\nPrint y; x")), "Zahl 42\nba\n");
}

TEST(MdCompiler, ObjectsOutsideTheModuleAndTheirMembers) {
    MdCompiled c;
    MDMODULE* helper = c.Library().MAKEMODULE(String("Helfer"), String("Function Doppel(n)\nDoppel = n * 2\nEnd Function\n"));
    // The helper is compiled first, so its procedure is already known as a member when the main
    // module refers to it.
    ASSERT_TRUE(c.Library().COMPILE(helper));
    // The same function is reached in three ways: through its module, by its bare name and through
    // With.
    EXPECT_EQ(c.Output(Main("Print Helfer.Doppel(21); Doppel(1)\nWith Helfer\nPrint .Doppel(4)\nEnd With")), " 42 2\n 8\n")
        << c.Listing();
    // A Global of another module, read and written.
    MdCompiled g;
    MDMODULE* globals = g.Library().MAKEMODULE(String("Werte"), String("Global Stand\nSub Setze\nStand = 7\nEnd Sub\n"));
    ASSERT_TRUE(g.Library().COMPILE(globals));
    // The first value, 7, was written by the other module. The increase then goes through this
    // module and is read back as 8, so both work on one variable.
    EXPECT_EQ(g.Output(Main("Setze\nPrint Stand\nStand = Stand + 1\nPrint Stand")), " 7\n 8\n") << g.Listing();
    MdCompiled d;
    // Members of an Object are looked up when the statement runs. The unknown name therefore
    // passes the compiler and stops the program with 423, without the "!" of a compile error.
    EXPECT_EQ(d.Output(Main("Dim o As Object\nSet o = CreateObject(\"MondrelModule\")\nWith o\n.Wert = 5\nEnd With")), " #423")
        << d.Listing();
}

}  // namespace

// Compile errors: the first error's code, line and first column (columns
// from 0), and no image.
struct COMPILEERROR {
    const char* name;
    const char* source;
    // Lines count from 1. The column is the start of the place that is marked, which often is not
    // the start of the statement.
    uint16_t code, line, column;
};

// The first row shows the counting: in "  x = 1 + )" the two blanks are columns 0 and 1 and the
// bracket is column 10. An error that shows only at the end of something is placed there: the open
// For without any further line is reported at column 14, just behind its 14 characters, and a
// label without a definition at the End Sub of its procedure, not at the GoTo. In 1 / 0 the marked
// place is the divisor at column 8. A row must contain exactly one reported error, because the
// test counts the reports.
const COMPILEERROR kErrors[] = {
    {"unexpectedToken", "Sub Main\n  x = 1 + )\nEnd Sub\n", 951, 2, 10},
    {"subInsideSub", "Sub A\nSub B\nEnd Sub\nEnd Sub\n", 973, 2, 0},
    {"printAtModuleLevel", "Print 1\n", 974, 1, 0},
    {"labelAtModuleLevel", "Anfang:\nSub Main\nEnd Sub\n", 974, 1, 0},
    {"twoComparisonsInARow", "Sub Main\nx = 1 < 2 < 3\nEnd Sub\n", 2, 2, 10},
    {"textTimesNumber", "Sub Main\nx = \"a\" * 2\nEnd Sub\n", 13, 2, 10},
    {"divisionByZero", "Sub Main\nx = 1 / 0\nEnd Sub\n", 11, 2, 8},
    {"constantOverflow", "Sub Main\nx = 3000000000 And 1\nEnd Sub\n", 6, 2, 19},
    {"constantBeyondDouble", "Sub Main\nx = 1E308 * 10\nEnd Sub\n", 6, 2, 12},
    {"blockNotClosed", "Sub Main\nFor i = 1 To 2\n", 966, 2, 14},
    {"blockEndOfOuterBlock", "Sub Main\nFor i = 1 To 2\nEnd Sub\n", 966, 3, 0},
    {"doLoopWithoutCondition", "Sub Main\nDo\nLoop\nEnd Sub\n", 952, 3, 0},
    {"labelNeverDefined", "Sub Main\nGoTo Nirgends\nEnd Sub\n", 963, 3, 0},
    {"labelDefinedTwice", "Sub A\nx: \nEnd Sub\nSub B\nx:\nEnd Sub\n", 959, 5, 0},
    {"exitForOutsideFor", "Sub Main\nExit For\nEnd Sub\n", 952, 2, 5},
    {"optionExplicit", "Option Explicit\nSub Main\nDim y\ny = x\nEnd Sub\n", 960, 4, 4},
    {"wrongDimensions", "Sub Main\nDim a(2)\nPrint a(1, 1)\nEnd Sub\n", 975, 3, 6},
    {"elseWithoutIf", "Sub Main\nElse\nEnd Sub\n", 972, 2, 0},
    {"loopWithoutDo", "Sub Main\nLoop\nEnd Sub\n", 966, 2, 0},
    {"bracketMissing", "Sub Main\nx = (((1)\nEnd Sub\n", 967, 2, 8},
    {"tooManyArguments", "Sub Main\nPrint Eins(1, 2)\nEnd Sub\nFunction Eins(a)\nEnd Function\n", 969, 2, 6},
    {"requiredArgumentMissing", "Function Zwei(a, b)\nEnd Function\nSub Main\nPrint Zwei(1)\nEnd Sub\n", 969, 4, 6},
    {"constantTwice", "Const A = 1\nConst B = 2, C = 3, B = 4\n", 977, 2, 20},
    {"declaredTwice", "Sub Main\nDim x\nDim x\nEnd Sub\n", 957, 3, 4},
    {"procedureTwice", "Sub Main\nEnd Sub\nSub Main\nEnd Sub\n", 968, 3, 4},
    {"optionBaseTwo", "Option Base 2\n", 952, 1, 12},
    {"unknownOption", "Option Compare Text\n", 976, 1, 7},
    {"notAssignable", "Sub Main\nLen(\"a\") = 2\nEnd Sub\n", 956, 2, 0},
    {"setOnAVariant", "Sub Main\nDim v As Integer\nSet v = Nothing\nEnd Sub\n", 420, 3, 4},
    {"typeNotOffered", "Type Punkt\nx As Integer\nEnd Type\n", 73, 1, 0},
    {"openModeUnknown", "Sub Main\nOpen \"x\" For Lesen As #1\nEnd Sub\n", 2, 2, 13},
    {"lineInputIntoANumber", "Sub Main\nDim n As Integer\nLine Input n\nEnd Sub\n", 13, 3, 11},
    {"blockEndInLineIf", "Sub Main\nFor i = 1 To 2\nIf i Then Next\nNext\nEnd Sub\n", 951, 3, 10},
    {"withOnANumber", "Sub Main\nDim n As Integer\nWith n\nEnd With\nEnd Sub\n", 424, 3, 5},
    {"unknownStatement", "Sub Main\nCase 1\nEnd Sub\n", 954, 2, 0},
};

class MdCompilerErrors : public testing::TestWithParam<COMPILEERROR> {};

TEST_P(MdCompilerErrors, AreReportedWithTheirPlace) {
    const COMPILEERROR& e = GetParam();
    MdCompiled c;
    EXPECT_FALSE(c.Compile(e.source));
    // Tells a compile error from a run-time error, which arrives through the same link.
    EXPECT_TRUE(c.Library().IsCompileError());
    EXPECT_EQ(c.errors.code, e.code) << c.errors.text;
    EXPECT_EQ(c.errors.line, e.line);
    EXPECT_EQ(c.errors.column1, e.column);
    // One report for one mistake: the parser must not run into follow-up errors that also reach
    // the user.
    EXPECT_EQ(c.errors.reports, 1);
    // A module that failed to compile keeps its source but has no image to run.
    EXPECT_FALSE(c.Library().FINDMODULE(String("Modul1"))->GetImage());
}

INSTANTIATE_TEST_SUITE_P(Table, MdCompilerErrors, testing::ValuesIn(kErrors),
                         [](const testing::TestParamInfo<COMPILEERROR>& info) { return std::string(info.param.name); });

// Nesting and length beyond any program: error 16, never an overflow of
// the stack.
TEST(MdCompiler, TooDeepOrTooLongIsRefused) {
    std::string repeated;
    // A long sum is not nested in its text, yet it is refused with the same error as deep
    // brackets.
    for (int i = 0; i < 3000; ++i) repeated += " + 1";
    std::string unary(3000, '-');
    // These calls are never closed. The limit has to take effect on the way in, before a missing
    // bracket could be reported as 967.
    std::string calls;
    for (int i = 0; i < 3000; ++i) calls += "f(";
    std::string blocks, lineIfs;
    // One If per line here and all in a single line below, so the block form and the line form are
    // both driven into their limit.
    for (int i = 0; i < 3000; ++i) blocks += "If 1 Then\n";
    for (int i = 0; i < 3000; ++i) lineIfs += "If 1 Then ";
    const std::pair<std::string, uint16_t> rows[] = {
        {"x = " + std::string(5000, '(') + "1" + std::string(5000, ')'), 2},
        {"x = 1" + repeated, 2},
        {"x = " + unary + "1", 2},
        {"x = " + calls + "1", 2},
        {blocks, 200},
        {lineIfs + "x = 1", 2},
    };
    for (const auto& [body, line] : rows) {
        MdCompiled c;
        EXPECT_FALSE(c.Compile(Main(body)));
        // The body may have many thousand characters, so the message shows just its beginning.
        EXPECT_EQ(c.errors.code, 16) << body.substr(0, 40);
        EXPECT_EQ(c.errors.line, line) << body.substr(0, 40);
    }
}

// Arguments are checked against what a member outside the module tells of
// its parameters; one with a leading optional parameter places fewer
// arguments itself.
TEST(MdCompiler, ArgumentsOfMembersOutsideTheModule) {
    // A code of 0 stands for a successful compile. "Suche" has an optional parameter in front of
    // two required ones: with two arguments the optional one is taken as left out and the others
    // move up. "Teile" has the two required ones alone, so one argument or an omitted one gives
    // 969.
    const std::pair<const char*, uint16_t> rows[] = {
        {"Print Suche(\"abc\", \"b\")", 0},    // the optional start left out
        {"Print Suche(2, \"abc\", \"b\")", 0},
        {"Print Suche(, \"abc\", \"b\")", 0},  // omitted, and optional
        {"Print Suche(\"abc\")", 0},           // placed by the member itself
        {"Print Suche()", 969},
        {"Print Suche(1, \"a\", \"b\", 4)", 969},
        {"Print Teile(\"a\")", 969},  // no optional parameter: both needed
        {"Print Teile(, \"a\")", 969},
    };
    for (const auto& [body, code] : rows) {
        MdCompiled c;
        for (const char* name : {"Suche", "Teile"}) {
            // The methods have no code behind them. Compiling needs just their parameter list, and
            // nothing is run.
            MDXREF<MDXMETHOD> method(new MDXMETHOD(MDXINTEGER));
            method->SetName(String(name));
            MDXREF<MDXINFO> info(new MDXINFO);
            // The order of the AddParam calls is the order of the parameters, so "Start" has to be
            // added before the other two.
            if (std::string(name) == "Suche") info->AddParam(String("Start"), MDXLONG, MDXFLAG_PARAMOPTIONAL);
            info->AddParam(String("Text"), MDXSTRING, 0);
            info->AddParam(String("Teil"), MDXSTRING, 0);
            method->SetInfo(info.get());
            // Inserted before the compile, because the compiler looks the names up in the library.
            c.Library().Insert(method.get());
        }
        // Compile must succeed exactly for the rows with code 0; the next check then tells the
        // expected error from another one.
        EXPECT_EQ(c.Compile(Main(body)), code == 0) << body;
        EXPECT_EQ(c.errors.code, code) << body;
    }
}

// $INCLUDE reads only files of the library's folder.
TEST(MdCompiler, IncludesComeFromTheLibraryFolderOnly) {
    char dir[] = "/tmp/mdincXXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string file = std::string(dir) + "/teil.bas";
    std::ofstream(file) << "Sub Teil\nPrint \"aus der Datei\"\nEnd Sub\n";
    // Main calls a procedure that exists in the included file alone, so the output proves that the
    // file was read and compiled with the rest.
    const std::string source = "' $INCLUDE: 'teil.bas'\nSub Main\nTeil\nEnd Sub\n";
    MdCompiled c;
    // Without this call no file can be included, as the last case of this test shows.
    c.Library().SetIncludeFolder(String(dir));
    EXPECT_EQ(c.Output(source), "aus der Datei\n");
    MdCompiled outside;
    outside.Library().SetIncludeFolder(String(dir));
    // dir + 5 skips "/tmp/", so the path leaves the folder and comes back to the very same file.
    // It is refused all the same: a path with ".." does not count as inside, even where it ends
    // there.
    EXPECT_EQ(outside.Output("' $INCLUDE: '../" + std::string(dir + 5) + "/teil.bas'\nSub Main\nEnd Sub\n"), "!53 1");
    MdCompiled none;
    // With no folder set, the source that worked above fails in the line of the directive.
    EXPECT_EQ(none.Output(source), "!53 1");
    std::remove(file.c_str());
    ::rmdir(dir);
}

TEST(MdCompiler, CodeBeyondItsLimitStopsTheCompile) {
    std::string body;
    // The limit of 64512 bytes is passed once a line takes more than about 22 bytes. The statement
    // marker alone takes five, and five numbers with their output follow.
    for (int i = 0; i < 2900; ++i) body += "Print 1, 2, 3, 4, 5\n";
    MdCompiled c;
    EXPECT_FALSE(c.Compile(Main(body)));
    EXPECT_EQ(c.errors.code, 978);
    // The compile stops at the limit. Going on would report the same error for each of the
    // remaining statements.
    EXPECT_EQ(c.errors.reports, 1);
}

// A host that hears of every error and lets the compile go on.
struct MdAllErrors : MDERRORLINK {
    std::vector<uint16_t> codes;
    bool OnError(MONDREL& library) override {
        // The code is read from the library during the call, since the next error replaces it.
        codes.push_back(library.GetErrorCode());
        return true;
    }
};

TEST(MdCompiler, OneErrorPerStatementIsReportedAndAllAreCounted) {
    BASICDLL dll;
    MDXREF<MONDREL> library(new MONDREL);
    MdAllErrors errors;
    library->SetErrorLink(&errors);
    // Two errors in the second statement, one in the fourth.
    const String source("Sub Main\nx = 1 < 2 < 3 < 4\ny = 2\nz = \"a\" * 2\nEnd Sub\n");
    // Called directly instead of through a module, so the result is the image itself, and null
    // after an error even though the link let the compile go on.
    EXPECT_FALSE(MdCompile(library.get(), source));
    EXPECT_EQ(errors.codes, (std::vector<uint16_t>{2, 13}));
}

TEST(MdCompiler, WithoutAHostTheCompileStopsAtTheFirstError) {
    BASICDLL dll;
    MDXREF<MONDREL> library(new MONDREL);
    // Both statements are wrong in the same way, so the line tells which of them was the last to
    // be recorded.
    EXPECT_FALSE(MdCompile(library.get(), String("Sub Main\nx = )\ny = )\nEnd Sub\n")));
    EXPECT_EQ(library->GetErrorCode(), 951);
    EXPECT_EQ(library->GetErrorLine(), 2);
}

TEST(MdCompiler, AnEmptySourceGivesAnImageWithoutCode) {
    BASICDLL dll;
    MDXREF<MONDREL> library(new MONDREL);
    // An empty source is not an error: the result is a valid image with nothing in it, not null.
    std::unique_ptr<MDIMAGE> image = MdCompile(library.get(), String());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetPublicCount(), 0);
    EXPECT_EQ(image->GetCodeSize(), 0);
    EXPECT_EQ(image->VERIFY(), 0);
}

// Constants: small integral ones are CONST, others NUMBER with every digit.
TEST(MdCompiler, NumbersTakeTheirShortestInstruction) {
    MdCompiled c;
    // 30000 and -32768 fit a signed 16-bit number, the latter as its lowest value, while 40000
    // does not. The fractions go the same way as 40000 and are kept as text, so 0.1 is not rounded
    // on its way into the image.
    ASSERT_TRUE(c.Compile(Main("a = 30000\nb = 40000\nc = -32768\nd = 1.5\ne = 0.1")));
    const std::string listing = c.Listing();
    // The listing puts a tab between instruction and operand, and the quotes belong to the operand
    // of NUMBER.
    for (const char* wanted : {"CONST\t30000", "NUMBER\t\"40000\"", "CONST\t-32768", "NUMBER\t\"1.5\"", "NUMBER\t\"0.1\""})
        EXPECT_NE(listing.find(wanted), std::string::npos) << wanted << "\n" << listing;
}

TEST(MdCompiler, ProceduresArePublishedWithTheirLines) {
    MdCompiled c;
    ASSERT_TRUE(c.Compile("Sub Main\nEins\nEnd Sub\n\nFunction Eins%()\nEins = 1\nEnd Function\n"));
    MDMODULE* module = c.Library().FINDMODULE(String("Modul1"));
    ASSERT_TRUE(module && module->GetImage());
    const MDIMAGE& image = *module->GetImage();
    ASSERT_EQ(image.GetPublicCount(), 2);
    uint16_t first = 0, last = 0;
    // Publics are numbered in the order of the source, so index 1 is the function.
    ASSERT_TRUE(image.GetLineRange(1, first, last));
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 7);
    // The "%" behind the name makes the result an Integer, the same type number that VarType gives
    // for one.
    EXPECT_EQ(image.GetPublic(1)->dataType, 2);
    EXPECT_EQ(module->GETFUNCTIONFORLINE(2)->GetName(), String("Main"));
}

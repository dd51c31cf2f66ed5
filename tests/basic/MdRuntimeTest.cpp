// The interpreter loop and the opcode families, run as programs of the test
// assembler: what they print, and the error they stop with.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "MdTestRun.h"
#include "basic/MdValue.h"

namespace {

// One test program and what it must leave behind. The output is compared even when an error is
// expected, so a row also pins what was printed before the stop. The members are bare pointers:
// text built at run time has to live in a variable that outlasts the row.
struct Row {
    const char* name;
    // Because the runner adds the LEAVE, a label at the very end of a body, such as "done:", still
    // has an instruction to stand for. A body with a subroutine or an error handler behind its
    // main path needs a LEAVE of its own in front of it, or the program would fall into that code.
    const char* program;  // the body of Main, ended by LEAVE here
    const char* output;
    uint16_t error;  // the error that stopped it, 0 for none
};

// Gives each row its own MdTestRun, so that variables, loop records and error state of one program
// cannot reach the next. The checks are EXPECT and carry the row's name: a failing row is reported
// and the remaining ones still run.
void CheckRows(const Row* rows, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const Row& row = rows[i];
        MdTestRun run;
        const std::string program = std::string(".public Main\n") + row.program + "\n    LEAVE\n";
        EXPECT_EQ(run.Run(program.c_str()), row.output) << row.name;
        EXPECT_EQ(run.errors.code, row.error) << row.name;
        // ISRUNNING is asked of the class, not of one library, so it has to be false after an
        // error stop just as after a normal LEAVE.
        EXPECT_FALSE(MONDREL::ISRUNNING()) << row.name;
    }
}

// Expected values as VB's own arithmetic gives them; Integer results that do
// not fit widen to Long (the stack holds Variants).
TEST(MdRuntime, Arithmetic) {
    const Row rows[] = {
        {"sum", "CONST 7\nCONST 2\nPLUS\nPRINT", " 9", 0},
        {"Integer sum past 32767 widens", "CONST 32767\nCONST 1\nPLUS\nPRINT", " 32768", 0},
        {"difference", "CONST 2\nCONST 7\nMINUS\nPRINT", " -5", 0},
        {"product", "CONST 300\nCONST 300\nMUL\nPRINT", " 90000", 0},
        {"quotient is a Double", "CONST 7\nCONST 2\nDIV\nPRINT", " 3.5", 0},
        {"integer division", "CONST -7\nCONST 2\nIDIV\nPRINT", " -3", 0},
        {"Mod", "CONST 7\nCONST 3\nMOD\nPRINT", " 1", 0},
        {"power", "CONST 2\nCONST 10\nEXP\nPRINT", " 1024", 0},
        {"negation", "CONST 5\nNEG\nPRINT", " -5", 0},
        {"negation of -32768", "CONST -32768\nNEG\nPRINT", " 32768", 0},
        {"decimal constants", "NUMBER \"0.1\"\nNUMBER \"0.2\"\nPLUS\nPRINT", " 0.3", 0},
        {"division by zero", "CONST 1\nCONST 0\nDIV\nPRINT", "", 11},
        {"Mod by zero", "CONST 1\nCONST 0\nMOD\nPRINT", "", 11},
        {"texts added", "STRING \"ab\"\nSTRING \"cd\"\nPLUS\nPRINT", "abcd", 0},
        {"number text added", "STRING \"1.5\"\nCONST 1\nPLUS\nPRINT", " 2.5", 0},
        {"text that is no number", "STRING \"abc\"\nCONST 1\nPLUS\nPRINT", "", 13},
        {"concatenation", "CONST 1\nSTRING \"a\"\nCAT\nPRINT", "1a", 0},
        {"And", "CONST 12\nCONST 10\nAND\nPRINT", " 8", 0},
        {"Or", "CONST 12\nCONST 10\nOR\nPRINT", " 14", 0},
        {"Xor", "CONST 12\nCONST 10\nXOR\nPRINT", " 6", 0},
        {"Not", "CONST 0\nNOT\nPRINT", " -1", 0},
        {"Eqv", "CONST 0\nCONST 0\nEQV\nPRINT", " -1", 0},
        {"Imp", "CONST -1\nCONST 0\nIMP\nPRINT", " 0", 0},
        {"Booleans stay Booleans", "CONST 1\nCONST 2\nLT\nCONST 2\nCONST 1\nLT\nOR\nPRINT", "True", 0},
    };
    CheckRows(rows, std::size(rows));
}

TEST(MdRuntime, Comparisons) {
    // Texts compare by byte value: "a" is 97 and "B" is 66, so "a" is the greater one, where a
    // comparison without case would put it first. A text against a number is converted to a
    // number, and one that does not convert stops with 13 instead of counting as unequal.
    const Row rows[] = {
        {"less", "CONST 1\nCONST 2\nLT\nPRINT", "True", 0},
        {"greater", "CONST 1\nCONST 2\nGT\nPRINT", "False", 0},
        {"equal across types", "CONST 2\nNUMBER \"2\"\nEQ\nPRINT", "True", 0},
        {"not equal", "CONST 2\nCONST 3\nNE\nPRINT", "True", 0},
        {"less or equal", "CONST 3\nCONST 3\nLE\nPRINT", "True", 0},
        {"greater or equal", "CONST 2\nCONST 3\nGE\nPRINT", "False", 0},
        {"texts by their bytes", "STRING \"a\"\nSTRING \"B\"\nGT\nPRINT", "True", 0},
        {"a text and a number that is none", "STRING \"x\"\nCONST 1\nEQ\nPRINT", "", 13},
    };
    CheckRows(rows, std::size(rows));
}

TEST(MdRuntime, ConversionsAndConstants) {
    // A half goes to the even neighbour, so 2.5 becomes 2. 40000 is past 32767 and CVT stops with
    // 6 instead of widening, unlike the sums in the arithmetic rows. A number turned into a String
    // loses the leading blank that PRINT puts before non-negative numbers. PAD cuts as well as
    // fills, and the "|" makes the two added blanks of "ab  " visible.
    const Row rows[] = {
        {"Integer of 2.5 rounds to even", "NUMBER \"2.5\"\nCVT Integer\nPRINT", " 2", 0},
        {"Integer of a text", "STRING \"x\"\nCVT Integer\nPRINT", "", 13},
        {"Integer overflow", "NUMBER \"40000\"\nCVT Integer\nPRINT", "", 6},
        {"String of a number", "CONST 5\nCVT String\nPRINT", "5", 0},
        {"fixed length cuts", "STRING \"abcdef\"\nPAD 3\nPRINT", "abc", 0},
        {"fixed length pads", "STRING \"ab\"\nPAD 4\nSTRING \"|\"\nCAT\nPRINT", "ab  |", 0},
        {"an omitted argument is Empty", "EMPTY\nCONST 1\nPLUS\nPRINT", " 1", 0},
        {"a Double that reads back", "NUMBER \"0.1\"\nPRINT", " 0.1", 0},
    };
    CheckRows(rows, std::size(rows));
}

TEST(MdRuntime, Variables) {
    // A store into a fixed type converts like CVT: 2.6 is kept as 3, and 70000 stops with 6. STORE
    // and SET divide the work: STORE refuses an object and SET refuses a number, both with 425.
    // Main is called without arguments here, so reading P2 stops with 449, whereas a local never
    // written reads as Empty and counts as 0 in the sum.
    const Row rows[] = {
        {"module variable", "CONST 4\nSTORE M0 Variant\nLOAD M0 Variant\nPRINT", " 4", 0},
        {"local of a fixed type converts", "NUMBER \"2.6\"\nSTORE L3 Integer\nLOAD L3 Integer\nPRINT", " 3", 0},
        {"fixed type overflow", "NUMBER \"70000\"\nSTORE L0 Integer\nLOAD L0 Integer\nPRINT", "", 6},
        {"a new local is Empty", "LOAD L1 Variant\nCONST 1\nPLUS\nPRINT", " 1", 0},
        {"a missing parameter", "LOAD P2 Variant\nPRINT", "", 449},
        {"store of an object", "CREATE \"x\" \"Mondrel\"\nSTORE L0 Variant", "", 425},
        {"set of a number", "CONST 1\nSET L0 Object", "", 425},
        {"set of an object", "CREATE \"x\" \"Mondrel\"\nSET L0 Object\nSTRING \"ok\"\nPRINT", "ok", 0},
        {"an unknown class", "CREATE \"x\" \"Fehlt\"\nSET L0 Object", "", 420},
        {"no object of the name", "OBJECT \"Fehlt\"", "", 420},
        {"global scope variable", "CONST 9\nSTORE G0 Integer\nLOAD G0 Integer\nPRINT", " 9", 0},
    };
    // This table has its own loop because the G0 row needs a global pool with a symbol in it,
    // which CheckRows does not write. Anzahl is that pool's first symbol and so the one that G0
    // reaches.
    for (const Row& row : rows) {
        MdTestRun run;
        const std::string program = std::string(".pool 0 global\n.sym Anzahl Integer\n.public Main\n") +
                                    row.program + "\n    LEAVE\n";
        EXPECT_EQ(run.Run(program.c_str()), row.output) << row.name;
        EXPECT_EQ(run.errors.code, row.error) << row.name;
    }
}

TEST(MdRuntime, Arrays) {
    // ARGC opens a list and each ARGV moves the value on the stack into it. DIM reads the list as
    // pairs of lower and upper bound: 0, 1, 0, 2 is a(0 To 1, 0 To 2), whose last element a(1, 2)
    // the second row uses. A single bound is no pair and stops with 51. For a STORE the value is
    // pushed before the index list. Index 4 in 1 To 3 gives 9, the same error as indexing a
    // variable that holds no array.
    const Row rows[] = {
        // Dim a(1 To 3): a(2) = 5: Print a(2)
        {"element stored and read",
         "ARGC\nCONST 1\nARGV\nCONST 3\nARGV\nDIM L0() Integer\n"
         "CONST 5\nARGC\nCONST 2\nARGV\nSTORE L0() Integer\nARGC\nCONST 2\nARGV\nLOAD L0() Integer\nPRINT",
         " 5", 0},
        {"two dimensions",
         "ARGC\nCONST 0\nARGV\nCONST 1\nARGV\nCONST 0\nARGV\nCONST 2\nARGV\nDIM L0() Variant\n"
         "STRING \"x\"\nARGC\nCONST 1\nARGV\nCONST 2\nARGV\nSTORE L0() Variant\n"
         "ARGC\nCONST 1\nARGV\nCONST 2\nARGV\nLOAD L0() Variant\nPRINT",
         "x", 0},
        {"index past the bounds",
         "ARGC\nCONST 1\nARGV\nCONST 3\nARGV\nDIM L0() Integer\nARGC\nCONST 4\nARGV\nLOAD L0() Integer\nPRINT", "", 9},
        {"a variable that holds no array", "ARGC\nCONST 1\nARGV\nLOAD L0() Variant\nPRINT", "", 9},
        {"Dim without bounds list", "ARGC0\nDIM L0() Integer", "", 51},
        {"bounds without a pair", "ARGC\nCONST 1\nARGV\nDIM L0() Integer", "", 51},
        {"based bound", "CONST 4\nBASED\nPLUS\nPRINT", " 4", 0},
    };
    CheckRows(rows, std::size(rows));
}

// Dim a(1 To 2): a(2) = "x", then ReDim [Preserve] a(1 To 4) or Erase a.
TEST(MdRuntime, ArraysResizedAndErased) {
    // These pieces are strung together into whole programs, so each must end in a line break;
    // otherwise its last opcode would run into the first one of the next piece.
    const std::string dim =
        "ARGC\nCONST 1\nARGV\nCONST 2\nARGV\nDIM L0() Variant\n"
        "STRING \"x\"\nARGC\nCONST 2\nARGV\nSTORE L0() Variant\n";
    // Only the new bounds 1 To 4. The opcode that takes them, REDIMP or REDIM, has to follow
    // directly.
    const std::string redim = "ARGC\nCONST 1\nARGV\nCONST 4\nARGV\n";
    // The "|" is joined to the element so that an Empty one shows up in the output: a kept element
    // prints "x|", a new one just "|".
    const std::string print = "ARGC\nCONST 2\nARGV\nLOAD L0() Variant\nSTRING \"|\"\nCAT\nPRINT\n";
    const std::string last = "ARGC\nCONST 4\nARGV\nLOAD L0() Variant\nSTRING \"|\"\nCAT\nPRINT\n";
    // Holds the joined texts for the whole test, since the rows below keep only their c_str()
    // pointers; a joined temporary used there directly would be gone before CheckRows reads it.
    // The rows refer to the programs by index, so both tables must keep the same order.
    const std::string programs[] = {
        dim + redim + "REDIMP L0() Variant\n" + print + last,
        dim + redim + "REDIM L0() Variant\n" + print,
        dim + "ERASE L0() Variant\n" + print,
        "CONST 1\nSTORE L0 Variant\nERASE L0() Variant\n",
    };
    // With Preserve, element 2 prints "x|" and the added element 4 prints "|", together "x||".
    // Without it element 2 is new as well. After Erase the variable holds no array any more, so
    // reading a(2) stops with 9 and not with an Empty value.
    const Row rows[] = {
        {"ReDim Preserve keeps the elements", programs[0].c_str(), "x||", 0},
        {"ReDim makes them new", programs[1].c_str(), "|", 0},
        {"Erase frees the array", programs[2].c_str(), "", 9},
        {"Erase of a number", programs[3].c_str(), "", 13},
    };
    CheckRows(rows, std::size(rows));
}

// Runs one and the same program against three states of the folder: only the old name there, only
// the new name there, and both there. The order matters, since each step works on what the step
// before left on disk.
TEST(MdRuntime, NameRenamesAFile) {
    char folder[] = "/tmp/mdbasicXXXXXX";
    // mkdtemp writes the final name over the X characters, so the template has to be an array of
    // its own and not a pointer to a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string a = std::string(folder) + "/alt.txt", b = std::string(folder) + "/neu.txt";
    std::FILE* f = std::fopen(a.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // RENAME finds the new name on top of the stack and the old one below it.
    const std::string name = ".public Main\nSTRING \"" + a + "\"\nSTRING \"" + b + "\"\nRENAME\nLEAVE\n";
    MdTestRun run;
    run.Run(name.c_str());
    EXPECT_EQ(run.errors.code, 0);
    EXPECT_EQ(access(b.c_str(), F_OK), 0);
    MdTestRun missing;  // the old name is gone now
    missing.Run(name.c_str());
    EXPECT_EQ(missing.errors.code, 53);
    // The old name exists again while the new one is still there from the first run. The rename
    // must now stop with 58 and not replace the target.
    f = std::fopen(a.c_str(), "w");
    std::fclose(f);
    MdTestRun exists;
    exists.Run(name.c_str());
    EXPECT_EQ(exists.errors.code, 58);
    EXPECT_EQ(exists.errors.text, "Die Datei existiert bereits.");
    std::remove(a.c_str());
    std::remove(b.c_str());
    // rmdir removes only an empty folder, so both files have to be deleted first.
    rmdir(folder);
}

TEST(MdRuntime, JumpsAndGoSub) {
    // ONJUMP n is followed by n JUMPs, and the value k on the stack picks the k-th: 2 takes JUMP
    // b. For 0, -1 or 3 of two, the run goes on behind the list and prints "-". RETURN 0 goes back
    // behind the GOSUB, while RETURN with a label goes on there, which is why "x" is never
    // printed. The GOSUB that calls itself shows that nesting has a limit, reported as error 28.
    const Row rows[] = {
        {"jump if false", "CONST 0\nJUMP.F weiter\nSTRING \"nein\"\nPRINT\nweiter:\nSTRING \"ja\"\nPRINT", "ja", 0},
        {"jump if true", "CONST 1\nJUMP.T weiter\nSTRING \"nein\"\nPRINT\nweiter:\nSTRING \"ja\"\nPRINT", "ja", 0},
        {"On 2 GoTo", "CONST 2\nONJUMP 2\nJUMP a\nJUMP b\nSTRING \"-\"\nJUMP e\na: STRING \"a\"\nJUMP e\nb: STRING \"b\"\ne: PRINT",
         "b", 0},
        {"On 0 GoTo goes on behind", "CONST 0\nONJUMP 2\nJUMP a\nJUMP a\nSTRING \"-\"\nJUMP e\na: STRING \"a\"\ne: PRINT", "-",
         0},
        {"On -1 GoTo goes on behind", "CONST -1\nONJUMP 2\nJUMP a\nJUMP a\nSTRING \"-\"\nJUMP e\na: STRING \"a\"\ne: PRINT",
         "-", 0},
        {"On 3 GoTo of two goes on behind",
         "CONST 3\nONJUMP 2\nJUMP a\nJUMP a\nSTRING \"-\"\nJUMP e\na: STRING \"a\"\ne: PRINT", "-", 0},
        {"GoSub and Return", "GOSUB sub\nSTRING \"2\"\nPRINT\nLEAVE\nsub: STRING \"1\"\nPRINT\nRETURN 0", "12", 0},
        {"Return to a label", "GOSUB sub\nSTRING \"x\"\nPRINT\nhier: STRING \"2\"\nPRINT\nLEAVE\nsub: RETURN hier", "2", 0},
        {"Return without GoSub", "RETURN 0", "", 3},
        {"GoSub past 500 levels", "sub: GOSUB sub", "", 28},
        {"Stop", "STRING \"a\"\nPRINT\nSTOP\nSTRING \"b\"\nPRINT", "a", 0},
    };
    CheckRows(rows, std::size(rows));
}

// For i = 1 To 10: s = s + i: Next, and its relatives. The loop variable is
// L0, the sum L1.
TEST(MdRuntime, ForLoops) {
    // INITFOR takes four things from the stack: the loop variable, the start, the end and the
    // step. TESTFOR leaves for its label once the variable is past the end, seen in the direction
    // of the step; NEXT adds the step, and the JUMP leads back to the test. Downwards from 3 to 1
    // by -1 the passes see 3, 2 and 1, and 0 ends the loop. As the test stands before the body, a
    // loop from 5 to 1 by 1 has no pass at all.
    const Row rows[] = {
        {"sum of 1 to 10",
         "LOAD L0 Integer\nCONST 1\nCONST 10\nCONST 1\nINITFOR\ntop: TESTFOR done\n"
         "LOAD L1 Variant\nLOAD L0 Integer\nPLUS\nSTORE L1 Variant\nNEXT\nJUMP top\ndone: LOAD L1 Variant\nPRINT",
         " 55", 0},
        {"downwards",
         "LOAD L0 Integer\nCONST 3\nCONST 1\nCONST -1\nINITFOR\ntop: TESTFOR done\n"
         "LOAD L0 Integer\nPRINT\nNEXT\nJUMP top\ndone:",
         " 3 2 1", 0},
        {"no pass when the start is past the end",
         "LOAD L0 Integer\nCONST 5\nCONST 1\nCONST 1\nINITFOR\ntop: TESTFOR done\nSTRING \"x\"\nPRINT\nNEXT\nJUMP top\ndone:",
         "", 0},
        // For i = 1 To n: n = 1: Next: the end is taken once, when the loop starts.
        {"the end is a copy",
         "CONST 3\nSTORE L2 Variant\nLOAD L0 Integer\nCONST 1\nLOAD L2 Variant\nCONST 1\nINITFOR\ntop: TESTFOR done\n"
         "CONST 1\nSTORE L2 Variant\nLOAD L0 Integer\nPRINT\nNEXT\nJUMP top\ndone:",
         " 1 2 3", 0},
        {"the step is a copy",
         "CONST 1\nSTORE L2 Variant\nLOAD L0 Integer\nCONST 1\nCONST 3\nLOAD L2 Variant\nINITFOR\ntop: TESTFOR done\n"
         "CONST 5\nSTORE L2 Variant\nLOAD L0 Integer\nPRINT\nNEXT\nJUMP top\ndone:",
         " 1 2 3", 0},
        // For j = 1 To 3: For k = 1 To 9: Exit For: Next: Print j: Next. Without
        // ending the inner record the outer Next would count k.
        {"Exit For ends the inner loop's record",
         "LOAD L0 Integer\nCONST 1\nCONST 3\nCONST 1\nINITFOR\nouter: TESTFOR done\n"
         "LOAD L1 Integer\nCONST 1\nCONST 9\nCONST 1\nINITFOR\ninner: TESTFOR innerdone\nJUMP innerdone\nNEXT\nJUMP inner\n"
         "innerdone: LOAD L0 Integer\nPRINT\nNEXT\nJUMP outer\ndone:",
         " 1 2 3", 0},
        {"Next without For", "NEXT", "", 51},
        {"TestFor without For", "top: TESTFOR top", "", 51},
    };
    CheckRows(rows, std::size(rows));
}

TEST(MdRuntime, ExitForLeavesNoRecordBehind) {
    // A GoTo out of a loop that runs again many times: the records do not pile up.
    MdTestRun run;
    // Every round starts the loop on L0 anew and leaves it by JUMP out in its first pass, without
    // reaching NEXT. L2 counts the rounds up to 1000, twice the 500 levels at which GoSub and
    // nested calls stop.
    run.Run(R"(.public Main
    CONST 0
    STORE L2 Integer
again:
    LOAD L0 Integer
    CONST 1
    CONST 9
    CONST 1
    INITFOR
top:
    TESTFOR done
    JUMP out
    NEXT
    JUMP top
done:
out:
    LOAD L2 Integer
    CONST 1
    PLUS
    STORE L2 Integer
    LOAD L2 Integer
    CONST 1000
    LT
    JUMP.T again
    LOAD L2 Integer
    PRINT
    LEAVE
)");
    EXPECT_EQ(run.host.console, " 1000");
    EXPECT_EQ(run.errors.code, 0);
}

TEST(MdRuntime, ErrorHandling) {
    // RETURN 0 without a GOSUB serves as a handy source of error 3. In the Resume 0 row L0 is
    // Empty at first, so 1 / L0 fails after "a" is printed; the handler sets L0 to 1 and the
    // statement runs again from its STMNT, which gives "aa 1". An error inside the handler does
    // not enter it again: the program stops with 13, not with the 11 that led there. Error 51 is
    // fatal and does not go to a handler at all.
    const Row rows[] = {
        {"the handler gets Err and continues behind the error",
         "ERRHDL h\nSTMNT 4 1\nRETURN 0\nSTRING \"weiter\"\nPRINT\nLEAVE\n"
         "h: ARGC0\nCALL \"Err\"\nPRINT\nARGC0\nCALL \"Erl\"\nPRINT\nRESUME 1",
         " 3 4weiter", 0},
        {"Resume 0 runs the failed statement again",
         "ERRHDL h\nSTMNT 2 1\nSTRING \"a\"\nPRINT\nCONST 1\nLOAD L0 Variant\nDIV\nPRINT\nLEAVE\n"
         "h: CONST 1\nSTORE L0 Variant\nRESUME 0",
         "aa 1", 0},
        {"Resume to a label", "ERRHDL h\nCONST 1\nCONST 0\nDIV\nLEAVE\nh: RESUME dort\ndort: STRING \"dort\"\nPRINT",
         "dort", 0},
        {"an error in the handler stops the program with it",
         "ERRHDL h\nCONST 1\nCONST 0\nDIV\nLEAVE\nh: STRING \"x\"\nCONST 1\nPLUS", "", 13},
        {"errors ignored", "NOERROR\nCONST 1\nCONST 0\nDIV\nSTRING \"weiter\"\nPRINT", "weiter", 0},
        {"back to stopping", "ERRHDL h\nSTDERR\nCONST 1\nCONST 0\nDIV\nLEAVE\nh: STRING \"h\"\nPRINT", "", 11},
        {"a fatal error passes by the handler", "ERRHDL h\nNEXT\nLEAVE\nh: STRING \"h\"\nPRINT", "", 51},
    };
    CheckRows(rows, std::size(rows));
}

TEST(MdRuntime, ErrorReportCarriesTheStatement) {
    MdTestRun run;
    // STMNT gives line and column of the statement that begins. The division belongs to the one at
    // column 12, and the next on the same line begins at 20, so the reported range is 12 to 19.
    run.Run(R"(.public Main
    STMNT 3 5
    CONST 1
    STMNT 3 12
    CONST 1
    CONST 0
    IDIV
    STMNT 3 20
    LEAVE
)");
    // The report must come once only, with the position of the failed statement.
    EXPECT_EQ(run.errors.reports, 1);
    EXPECT_EQ(run.errors.code, 11);
    EXPECT_EQ(run.errors.line, 3);
    EXPECT_EQ(run.errors.column1, 12);
    EXPECT_EQ(run.errors.column2, 19);
    EXPECT_EQ(run.errors.text, "Division durch Null.");

    MdTestRun last;
    last.Run(".public Main\nSTMNT 7 2\nRETURN 0\nLEAVE\n");
    EXPECT_EQ(last.errors.line, 7);
    // No further STMNT follows to mark an end, so the second column is 0xFFFF.
    EXPECT_EQ(last.errors.column2, 0xFFFF);
}

TEST(MdRuntime, OpcodesWithoutRunTimeStopClearly) {
    // These opcodes assemble but stop with 73 when they are reached, so a program that uses one
    // cannot run on with a wrong result. Printing to channel 1 gives 52 instead, as nothing has
    // been opened on it. GLOBAL is the exception that lets the program go on.
    const Row rows[] = {
        {"Like", "STRING \"a\"\nSTRING \"a\"\nLIKE", "", 73},
        {"Is", "IS", "", 73},
        {"Select Case", "ENDCASE", "", 73},
        {"Case To", "a: CASETO a", "", 73},
        {"Case Is", "a: CASEIS EQ a", "", 73},
        {"Call of a DLL", "CALL.C \"x\"", "", 73},
        {"element scope", "LOAD E0 Variant", "", 73},
        {"Print to a channel", "CONST 1\nCHANNEL", "", 52},
        {"Global does nothing", "GLOBAL 1 2\nSTRING \"ok\"\nPRINT", "ok", 0},
    };
    CheckRows(rows, std::size(rows));
}

// The callee doubles its parameter with STORE P1!, which leaves the caller's M0 alone: the call
// prints 42 and M0 is still 21 afterwards. What the procedure stores in P0 is the value that CALL
// leaves on the stack for PRINT. The name is found without regard to case, "doppelt" for Doppelt.
TEST(MdRuntime, CallsOfProcedures) {
    // Function Doppelt(ByVal x): x = x * 2: Doppelt = x: End Function
    const char* const program = R"(.pool Doppelt param
.sym Doppelt
.sym x
.public Main
    CONST 21
    STORE M0 Variant
    ARGC
    LOAD M0 Variant
    ARGV
    CALL "doppelt"
    PRINT
    LOAD M0 Variant
    PRINT
    LEAVE
.public Doppelt
    LOAD P1 Variant
    CONST 2
    MUL
    STORE P1! Variant
    LOAD P1 Variant
    STORE P0 Variant
    LEAVE
)";
    MdTestRun run;
    EXPECT_EQ(run.Run(program), " 42 21");
    EXPECT_EQ(run.errors.code, 0);

    MdTestRun missing;
    missing.Run(".public Main\nARGC0\nCALL \"Fehlt\"\nLEAVE\n");
    EXPECT_EQ(missing.errors.code, 35);
    EXPECT_EQ(missing.errors.text, "Sub oder Function nicht definiert: ");
}

// Teile(Zahl, Durch): the arguments by name, in another order, and one left out.
TEST(MdRuntime, NamedArguments) {
    // Returns P1, a slash and P2, so the output shows which argument arrived in which place. The
    // .sym lines supply the names that ARGN is matched against; the first one stands for the
    // result, P0.
    const char* const callee = R"(.pool Teile param
.sym Teile
.sym Zahl
.sym Durch
.public Teile
    LOAD P1 Variant
    STRING "/"
    CAT
    LOAD P2 Variant
    CAT
    STORE P0 Variant
    LEAVE
)";
    // ARGN names the argument that the next ARGV adds, without regard to case. A parameter that
    // was passed over reads as an empty text, hence "/4". An unknown name and a name given twice
    // both stop with 448.
    const Row rows[] = {
        {"by name in another order", "ARGC\nARGN \"durch\"\nCONST 2\nARGV\nARGN \"Zahl\"\nCONST 9\nARGV\nCALL \"Teile\"\nPRINT",
         "9/2", 0},
        {"by position, then by name", "ARGC\nCONST 9\nARGV\nARGN \"Durch\"\nCONST 3\nARGV\nCALL \"Teile\"\nPRINT", "9/3", 0},
        {"one left out", "ARGC\nARGN \"Durch\"\nCONST 4\nARGV\nCALL \"Teile\"\nPRINT", "/4", 0},
        {"a name the procedure has not", "ARGC\nARGN \"Rest\"\nCONST 4\nARGV\nCALL \"Teile\"\nPRINT", "", 448},
        {"a name given twice", "ARGC\nARGN \"Zahl\"\nCONST 4\nARGV\nARGN \"Zahl\"\nCONST 5\nARGV\nCALL \"Teile\"", "", 448},
    };
    for (const Row& row : rows) {
        MdTestRun run;
        // The callee sits in a module of its own, so its parameter names have to be found across
        // modules.
        run.Module(callee, "Rechnen");
        const std::string program = std::string(".public Main\n") + row.program + "\nLEAVE\n";
        EXPECT_EQ(run.Run(program.c_str()), row.output) << row.name;
        EXPECT_EQ(run.errors.code, row.error) << row.name;
    }
}

TEST(MdRuntime, ModuleNameRunsItsMain) {
    MdTestRun run;
    // There is no procedure named Zwei, only this module. Both modules have a public Main, so the
    // output "zwei" shows that the call reached the Main of the named module and not the caller's
    // own.
    run.Module(".public Main\nSTRING \"zwei\"\nPRINT\nLEAVE\n", "Zwei");
    EXPECT_EQ(run.Run(".public Main\nARGC0\nCALL \"zwei\"\nLEAVE\n", "Modul1"), "zwei");
}

TEST(MdRuntime, RunsPast500DeepAreRefusedAndTheDepthComesBack) {
    MdTestRun run;
    run.Run(".public Main\nARGC0\nCALL \"Main\"\nLEAVE\n");
    EXPECT_EQ(run.errors.code, 28);
    // All the nested calls end because of one error, and it must not be reported again for each of
    // them.
    EXPECT_EQ(run.errors.reports, 1);
    EXPECT_FALSE(MONDREL::ISRUNNING());
    // A second program runs normally: nothing of the first is left.
    run.errors = MdTestErrors();
    run.Module(".public Zwei\nSTRING \"ok\"\nPRINT\nLEAVE\n", "Modul2");
    EXPECT_EQ(run.Call("Zwei"), "ok");
    EXPECT_EQ(run.errors.code, 0);
}

TEST(MdRuntime, ReschedulesEvery32Instructions) {
    std::string nops;
    for (int i = 0; i < 70; ++i) nops += "NOP\n";
    MdTestRun run;
    run.Run((".public Main\n" + nops + "LEAVE\n").c_str());
    // 70 NOPs and the LEAVE make 71 instructions, which holds 32 twice; the remaining 7 do not
    // bring a third call.
    EXPECT_EQ(run.host.reschedules, 2);

    // A Stop command that arrives while the GUI runs ends the endless loop.
    MdTestRun endless;
    // The hook is the only way out of this program. It calls STOP from within the third
    // reschedule, and a count of exactly 3 shows that the loop did not go on for another 32
    // instructions.
    endless.host.onReschedule = [&] {
        if (endless.host.reschedules == 3) MONDREL::STOP();
    };
    endless.Run(".public Main\ntop: JUMP top\n");
    EXPECT_EQ(endless.host.reschedules, 3);
}

TEST(MdRuntime, AnImageReplacedWhileItRunsStaysWithTheFrame) {
    MdTestRun run;
    MDMODULE* module = nullptr;
    // The hook takes module by reference because the pointer is set only further down, when the
    // program has been assembled; it is used during the Call after that.
    run.host.onReschedule = [&] {
        if (run.host.reschedules == 1) module->SETIMAGE(nullptr);
    };
    std::string program = ".public Main\n";
    // 40 NOPs carry the run past the first reschedule at 32, so the image is taken away while the
    // PRINT is still to come.
    for (int i = 0; i < 40; ++i) program += "NOP\n";
    program += "STRING \"fertig\"\nPRINT\nLEAVE\n";
    module = run.Module(program.c_str());
    EXPECT_EQ(run.Call("Main"), "fertig");
    EXPECT_FALSE(module->GetImage());
}

TEST(MdRuntime, Console) {
    // PRINTF fills up to the next print zone: " 5" takes 2 columns and 12 blanks follow, which
    // makes 14. WRITE puts texts in quotes, numbers without the leading blank and Booleans between
    // # signs. PRCHAR takes a character code, 44 for the comma and 10 for the line end.
    const Row rows[] = {
        {"print zone", "CONST 5\nPRINTF\nSTRING \"|\"\nPRINT", " 5            |", 0},
        {"Write quotes texts", "STRING \"a\"\nWRITE\nPRCHAR 44\nCONST 1\nWRITE\nPRCHAR 44\nCONST 1\nCONST 1\nEQ\nWRITE",
         "\"a\",1,#True#", 0},
        {"line end", "PRCHAR 10", "\n", 0},
    };
    CheckRows(rows, std::size(rows));

    MdTestRun input;
    // The first line feeds all three INPUTs: the comma inside the quotes does not end a field, a
    // doubled quote stands for one, and the blanks before x are dropped. LINPUT then takes the
    // second line whole.
    input.host.input = {"12, \"a \"\"b\"\", c\",  x", "eine ganze Zeile"};
    input.Run(R"(.public Main
    STRING "? "
    PROMPT
    INPUT L0 Integer
    INPUT L1 String
    INPUT L2 String
    LINPUT L3 String
    LOAD L0 Integer
    CONST 1
    PLUS
    PRINT
    LOAD L1 String
    PRINT
    LOAD L2 String
    PRINT
    LOAD L3 String
    PRINT
    LEAVE
)");
    // The blank of the prompt "? " meets the leading blank of 12 + 1 = 13, hence two blanks.
    EXPECT_EQ(input.host.console, "?  13a \"b\", cxeine ganze Zeile");
    EXPECT_EQ(input.errors.code, 0);

    // A field that does not convert: the message, then the input again.
    MdTestRun again;
    again.host.input = {"abc", "7"};
    // RESTART makes a failed INPUT ask again: "abc" brings up the message box, then "7" is read.
    // Without it, as in the next program, the same field stops with 13.
    again.Run(".public Main\nRESTART\nINPUT L0 Integer\nLOAD L0 Integer\nPRINT\nLEAVE\n");
    EXPECT_EQ(again.host.console, " 7");
    EXPECT_EQ(again.host.boxes, "Die Eingabe passt nicht. Bitte wiederholen.");

    MdTestRun bad;
    bad.host.input = {"abc"};
    bad.Run(".public Main\nINPUT L0 Integer\nLEAVE\n");
    EXPECT_EQ(bad.errors.code, 13);
}

TEST(MdRuntime, BreakpointsAndSingleStep) {
    const char* const program = R"(.src a
.src b
.src c
.public Main
    STMNT 1 1
    STMNT 2 1
    STMNT 2 8
    STMNT 3 1
    LEAVE
)";
    MdTestRun run;
    MDMODULE* module = run.Module(program);
    EXPECT_FALSE(module->SETBP(4));
    EXPECT_TRUE(module->SETBP(2));
    run.Call("Main");
    EXPECT_EQ(run.errors.breaks, "");  // debug flags 0: runs through

    // FIND looks up by name and class, and the cast gives access to the debug flags. The ASSERT
    // ends the test here if there is no such method, since the pointer is used right after.
    auto* main = dynamic_cast<MDMETHOD*>(run.Library().FIND(String("Main"), MDXCLASS_METHOD));
    ASSERT_NE(main, nullptr);
    main->SetDebugFlags(MDDEBUG_BREAK);
    run.Call("Main");
    EXPECT_EQ(run.errors.breaks, "B2 ");  // only the first statement of line 2

    // The break answers single step: every following statement stops.
    run.errors.breaks.clear();
    run.errors.breakAnswer = MDDEBUG_STEP;
    run.Call("Main");
    EXPECT_EQ(run.errors.breaks, "B2 S2 S3 ");

    module->CLEARALLBP();
    run.errors.breaks.clear();
    run.errors.breakAnswer = MD_BREAK_NOCHANGE;
    run.Call("Main");
    EXPECT_EQ(run.errors.breaks, "");
}

// Single step goes on into a called procedure unless the caller's flags say
// that called procedures run through.
TEST(MdRuntime, SingleStepIntoCalls) {
    const char* const program = R"(.public Main
    STMNT 1 1
    ARGC0
    CALL "Innen"
    STMNT 2 1
    LEAVE
.public Innen
    STMNT 5 1
    LEAVE
)";
    // Only Main gets flags, so a stop at S5 means that Innen took over stepping from its caller.
    // With MDDEBUG_NOSTEP the call runs through, but Main stops again at its next statement.
    const struct {
        uint16_t flags;
        const char* stops;
    } rows[] = {
        {MDDEBUG_STEP, "S1 S5 S2 "},
        {MDDEBUG_STEP | MDDEBUG_NOSTEP, "S1 S2 "},
    };
    for (const auto& row : rows) {
        MdTestRun run;
        run.Module(program);
        auto* main = dynamic_cast<MDMETHOD*>(run.Library().FIND(String("Main"), MDXCLASS_METHOD));
        ASSERT_NE(main, nullptr);
        main->SetDebugFlags(row.flags);
        run.Call("Main");
        EXPECT_EQ(run.errors.breaks, row.stops) << row.flags;
    }
}

TEST(MdValue, NumberTextsReadBack) {
    // Each text must read back as exactly the same Double and still be short: 0.1 needs one digit,
    // 1/3 needs 16, and 0.30000000000000004 needs all 17, as 16 would read back as 0.3.
    const struct {
        double value;
        const char* text;
    } rows[] = {
        {0.1, "0.1"}, {1e20, "1E+20"}, {-2.5e-7, "-2.5E-07"}, {1.0 / 3, "0.3333333333333333"}, {123456789012.0, "123456789012"},
        {0.30000000000000004, "0.30000000000000004"},
    };
    for (const auto& row : rows) {
        const String text = MdNumberText(row.value);
        EXPECT_STREQ(text.GetStr(), row.text);
        double back = 0;
        EXPECT_TRUE(MdParseNumber(text, back));
        EXPECT_EQ(back, row.value) << row.text;
    }
    double d = 0;
    // The decimal sign is the point, and a comma makes the text no number. Blanks around it and a
    // plus sign are accepted.
    EXPECT_FALSE(MdParseNumber(String("1,5"), d));
    EXPECT_TRUE(MdParseNumber(String(" +1.5E3 "), d));
    EXPECT_EQ(d, 1500);
}

}  // namespace

// File channels and the functions on files, from programs of the test
// assembler over a temporary folder: what they write, what they read back
// and the errors they stop with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "MdTestRun.h"
#include "basic/MdIoSystem.h"

namespace {

namespace fs = std::filesystem;

// Runs small assembler programs against real files in a fresh temporary folder and compares the
// console output, the bytes on disk and the error code left behind. The helpers build program
// text: Open, On and Close produce the channel instructions, Call and Arg a function call whose
// result is printed on a line of its own. A test joins these pieces after ".public Main", ends
// them with LEAVE and hands the text to MdTestRun. Two tests drive MDIOSYSTEM directly instead.
// The folder exists from SetUp to TearDown, so names in one test cannot meet files of another.
class MdFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X in place, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/mdfilesXXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { fs::remove_all(folder_); }

    // An empty name gives the folder itself with a slash at the end; the row "a folder" in
    // OpenErrorsLeaveTheChannelFree uses this.
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    void Make(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary and closes at the end of the statement, so the bytes are in
        // the file before a program opens it. Binary mode keeps them unchanged.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty text, so a comparison with expected bytes
    // fails without a separate check.
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // "OPEN <name> <channel> <access> <mode> [<length>]" as instructions.
    std::string Open(const std::string& name, int channel, int access, int mode, int length = 0) const {
        // The order on the stack matters: length first, then channel, then name on top. Access and
        // mode are not pushed but stand as operands of OPEN.
        return "CONST " + std::to_string(length) + "\nCONST " + std::to_string(channel) + "\nSTRING \"" + Path(name) +
               "\"\nOPEN " + std::to_string(access) + " " + std::to_string(mode) + "\n";
    }
    // CHANNEL redirects the PRINT, WRITE and INPUT instructions that follow. STDIO must come after
    // them, or later results would go to the file instead of the console text that Run returns.
    static std::string On(int channel) { return "CONST " + std::to_string(channel) + "\nCHANNEL\n"; }
    static std::string Close(int channel) { return On(channel) + "CLOSE 1\nSTDIO\n"; }
    static std::string Call(const char* function, const std::string& args = "") {
        // The line end after PRINT separates the results, so the expected output of several calls
        // reads as one line per call.
        return "ARGC\n" + args + "CALL \"" + function + "\"\nPRINT\nPRCHAR 10\n";
    }
    // ARGV takes the value just pushed into the argument list begun by ARGC, so push must leave
    // exactly one value.
    static std::string Arg(const std::string& push) { return push + "\nARGV\n"; }

    std::string folder_;
};

constexpr int INPUT = 1, OUTPUT = 2, RANDOM = 4, APPEND = 8, BINARY = 16;

TEST_F(MdFiles, WrittenAndReadBack) {
    MdTestRun run;
    // PRINT puts a blank before a positive number, which gives "abc 42". WRITE puts texts in
    // quotes and numbers without the blank, and the comma is written by hand as PRCHAR 44. The
    // quotes keep "x,y" one field when INPUT reads it back.
    const std::string program = ".public Main\n" + Open("a.txt", 1, 10, OUTPUT) + On(1) +
                                "STRING \"abc\"\nPRINT\nCONST 42\nPRINT\nPRCHAR 10\n"
                                "STRING \"x,y\"\nWRITE\nPRCHAR 44\nCONST 7\nWRITE\nPRCHAR 10\nSTDIO\n" +
                                Close(1) + Open("a.txt", 1, 1, INPUT) + On(1) + "LINPUT L0 String\nSTDIO\n" +
                                "LOAD L0 String\nPRINT\nPRCHAR 10\n" + On(1) +
                                "INPUT L1 String\nINPUT L2 Integer\nSTDIO\nLOAD L1 String\nPRINT\nLOAD L2 Integer\n"
                                "PRINT\nPRCHAR 10\n" +
                                Call("EOF", Arg("CONST 1")) + Call("Loc", Arg("CONST 1")) +
                                Call("Lof", Arg("CONST 1")) + "LEAVE\n";
    // The two lines have 7 and 8 bytes, so Lof gives 15. Loc gives 2 after both lines are read,
    // although three reads were made.
    EXPECT_EQ(run.Run(program.c_str()), "abc 42\nx,y 7\nTrue\n 2\n 15\n");
    EXPECT_EQ(run.errors.code, 0) << run.errors.text;
    EXPECT_EQ(Read("a.txt"), "abc 42\n\"x,y\",7\n");
}

// Reading past the end is error 62: with a restart point too, no box asks
// again and again.
TEST_F(MdFiles, InputPastTheEndIsAnError) {
    Make("b.txt", "1\n");
    MdTestRun run;
    // The first INPUT uses up the one line of the file, so the error belongs to the second.
    const std::string program = ".public Main\n" + Open("b.txt", 1, 1, INPUT) + On(1) +
                                "RESTART\nINPUT L0 Integer\nINPUT L1 Integer\nSTDIO\nLEAVE\n";
    run.Run(program.c_str());
    EXPECT_EQ(run.errors.code, 62);
    EXPECT_EQ(run.host.boxes, "");
}

// A text that does not convert is error 13 for a file (asking again is for
// the console).
TEST_F(MdFiles, AFieldThatDoesNotConvertIsAnError) {
    Make("c.txt", "abc\n");
    MdTestRun run;
    run.Run((".public Main\n" + Open("c.txt", 1, 1, INPUT) + On(1) + "RESTART\nINPUT L0 Integer\nSTDIO\nLEAVE\n").c_str());
    EXPECT_EQ(run.errors.code, 13);
    EXPECT_EQ(run.host.boxes, "");
}

// What Input # has read of a line counts for EOF and Line Input #.
TEST_F(MdFiles, TheRestOfALineIsNotTheEnd) {
    Make("d.txt", "1,2,drei vier\n\n5\n");
    MdTestRun run;
    // INPUT takes "1" and its comma, LINPUT the rest "2,drei vier". The next INPUT has to pass
    // over the empty line to find 5, and after that EOF is True.
    const std::string program = ".public Main\n" + Open("d.txt", 1, 1, INPUT) + On(1) + "INPUT L0 Integer\nSTDIO\n" +
                                Call("EOF", Arg("CONST 1")) + On(1) + "LINPUT L1 String\nINPUT L2 Integer\nSTDIO\n" +
                                "LOAD L1 String\nPRINT\nPRCHAR 10\nLOAD L2 Integer\nPRINT\nPRCHAR 10\n" +
                                Call("EOF", Arg("CONST 1")) + "LEAVE\n";
    EXPECT_EQ(run.Run(program.c_str()), "False\n2,drei vier\n 5\nTrue\n");
    EXPECT_EQ(run.errors.code, 0) << run.errors.text;
}

TEST_F(MdFiles, OpenErrorsLeaveTheChannelFree) {
    struct Row {
        const char* name;
        std::string program;
        uint16_t error;
    } rows[] = {
        {"missing file", Open("fehlt.txt", 1, 1, INPUT), 53},
        {"missing folder", Open("fehlt/a.txt", 1, 10, OUTPUT), 76},
        {"a folder", Open("", 1, 1, INPUT), 75},
        {"channel 0", Open("a.txt", 0, 10, OUTPUT), 52},
        {"channel 256", Open("a.txt", 256, 10, OUTPUT), 52},
        {"open twice", Open("a.txt", 1, 10, OUTPUT) + Open("b.txt", 1, 10, OUTPUT), 55},
        {"closed channel", On(3) + "STRING \"x\"\nPRINT\nSTDIO\n", 52},
        {"EOF of channel 0", Call("EOF", Arg("CONST 0")), 52},
        {"Lof of a closed channel", Call("Lof", Arg("CONST 9")), 52},
    };
    // A new run for each row, since the row after "open twice" expects channel 1 to be free again.
    for (const Row& r : rows) {
        MdTestRun run;
        // After the error the handler asks FreeFile.
        const std::string program = ".public Main\nERRHDL h\n" + r.program + "LEAVE\nh: ARGC0\nCALL \"Err\"\nPRINT\n" +
                                    Call("FreeFile") + "LEAVE\n";
        // Err and FreeFile print on one line, for example " 53 1" for the missing file. A failed
        // OPEN leaves channel 1 free; in "open twice" the first OPEN still holds it, so the answer
        // is 2. The output must reach the console even where the error came before the row's
        // STDIO.
        EXPECT_EQ(run.Run(program.c_str()), " " + std::to_string(r.error) +
                                                (std::string(r.name) == "open twice" ? " 2\n" : " 1\n"))
            << r.name;
    }
    // Opening for input must not create the file it did not find.
    EXPECT_FALSE(fs::exists(Path("fehlt.txt")));
}

TEST_F(MdFiles, FreeFileGivesTheLowestClosedChannel) {
    MdTestRun run;
    // With 1, 2 and 4 open the gap 3 is found, not the number after the highest. Closing 1 makes 1
    // the answer again.
    const std::string program = ".public Main\n" + Open("a", 1, 10, OUTPUT) + Open("b", 2, 10, OUTPUT) + Open("c", 4, 10, OUTPUT) +
                                Call("FreeFile") + Close(1) + Call("FreeFile") + "LEAVE\n";
    EXPECT_EQ(run.Run(program.c_str()), " 3\n 1\n");

    MdTestRun full;
    ASSERT_TRUE(full.Module(".public Main\nLEAVE\n"));
    MDIOSYSTEM io;
    // Takes up channels 1 to 255, the full range, on a single file.
    for (int i = 1; i < 256; ++i) io.OPEN(i, String(Path("f").c_str()), 2, OUTPUT, 0);
    // Asked before the search, so that error 67 below comes from looking for a free channel and
    // not from one of the OPEN calls.
    EXPECT_EQ(io.GETERROR(), 0);
    EXPECT_EQ(io.FIRSTFREECHANNEL(), 256);
    EXPECT_EQ(io.GETERROR(), 67);
}

TEST_F(MdFiles, AppendWritesAtTheEnd) {
    Make("e.txt", "eins\n");
    MdTestRun run;
    run.Run((".public Main\n" + Open("e.txt", 1, 2, APPEND) + On(1) + "STRING \"zwei\"\nPRINT\nPRCHAR 10\nSTDIO\nLEAVE\n").c_str());
    EXPECT_EQ(run.errors.code, 0);
    EXPECT_EQ(Read("e.txt"), "eins\nzwei\n");
}

// Seek counts from 1; a write past the end fills the gap with zero bytes.
TEST_F(MdFiles, SeekPositionsAndFillsGaps) {
    Make("g.bin", "abc");
    MdTestRun run;
    // The Seek calls with two arguments set the position and are written out by hand, because Call
    // would print a result. Seek to 6 puts "Z" into byte 6, so Loc then gives 6. Position 0 lies
    // before the first byte and stops the program with error 5.
    const std::string program = ".public Main\n" + Open("g.bin", 1, 3, BINARY) + Call("Seek", Arg("CONST 1")) +
                                "ARGC\nCONST 1\nARGV\nCONST 6\nARGV\nCALL \"Seek\"\n" + Call("Seek", Arg("CONST 1")) +
                                On(1) + "STRING \"Z\"\nPRINT\nSTDIO\n" + Call("Loc", Arg("CONST 1")) +
                                "ARGC\nCONST 1\nARGV\nCONST 0\nARGV\nCALL \"Seek\"\nLEAVE\n";
    EXPECT_EQ(run.Run(program.c_str()), " 1\n 6\n 6\n");
    EXPECT_EQ(run.errors.code, 5);
    // The length 6 is needed: without it the text would end at the first zero byte.
    EXPECT_EQ(Read("g.bin"), std::string("abc\0\0Z", 6));
}

// Records of the record length: a short text is filled with blanks, Seek
// and Loc count records.
TEST_F(MdFiles, RecordsOfARandomFile) {
    MdTestRun run;
    ASSERT_TRUE(run.Module(".public Main\nLEAVE\n"));
    MDIOSYSTEM io;
    io.OPEN(2, String(Path("r.dat").c_str()), 3, RANDOM, 4);
    // Selects the channel for the WRITE and READ calls below; Location, SetPosition and Position
    // name theirs themselves.
    io.SETCHANNEL(2);
    io.WRITE(String("ab"));
    // Longer than the record length 4, so "cdef" is kept and "gh" is lost rather than running into
    // a third record.
    io.WRITE(String("cdefgh"));
    EXPECT_EQ(io.GETERROR(), 0);
    int32_t n = 0;
    EXPECT_TRUE(io.Location(2, n));
    EXPECT_EQ(n, 2);
    // Back to the start of record 2. One READ takes "cdef", and the next one is past the end and
    // gives error 62.
    EXPECT_TRUE(io.SetPosition(2, 2));
    EXPECT_TRUE(io.Position(2, n));
    EXPECT_EQ(n, 2);
    String record;
    EXPECT_TRUE(io.READ(record));
    EXPECT_EQ(record, "cdef");
    EXPECT_FALSE(io.READ(record));
    EXPECT_EQ(io.GETERROR(), 62);
    // Closed before the bytes are compared, so the check does not depend on what is still
    // buffered.
    io.CLOSEALL(false);
    EXPECT_EQ(Read("r.dat"), "ab  cdef");
}

TEST_F(MdFiles, FilesByName) {
    Make("a.txt", "12345");
    Make("b.txt", "");
    Make("c.dat", "");
    Make(".versteckt.txt", "");
    fs::create_directory(Path("sub.txt"));
    MdTestRun run;
    const std::string spec = "STRING \"" + Path("*.txt") + "\"";
    // Dir with a pattern begins a search and Dir without arguments continues it, so the order of
    // the calls matters. Without an attribute the hidden file and the folder are found too, in
    // order of name. At the end comes an empty text, and asking once more gives it again without
    // an error. Attribute 16 finds just the folder, attribute 2 just the hidden file.
    const std::string program = ".public Main\n" + Call("FileLen", Arg("STRING \"" + Path("a.txt") + "\"")) +
                                Call("GetAttr", Arg("STRING \"" + Path("sub.txt") + "\"")) +
                                Call("GetAttr", Arg("STRING \"" + Path("a.txt") + "\"")) +
                                Call("Dir", Arg(spec)) + Call("Dir") + Call("Dir") + Call("Dir") + Call("Dir") +
                                Call("Dir") + Call("Dir", Arg(spec) + Arg("CONST 16")) + Call("Dir") +
                                Call("Dir", Arg(spec) + Arg("CONST 2")) + Call("Dir", Arg("STRING \"" + Path("*.xyz") + "\"")) +
                                "LEAVE\n";
    EXPECT_EQ(run.Run(program.c_str()), " 5\n 16\n 0\n.versteckt.txt\na.txt\nb.txt\nsub.txt\n\n\nsub.txt\n\n.versteckt.txt\n\n");
    EXPECT_EQ(run.errors.code, 0) << run.errors.text;

    struct Row {
        const char* function;
        std::string args;
        uint16_t error;
    } rows[] = {
        {"FileLen", Arg("STRING \"" + Path("fehlt") + "\""), 53},
        {"FileDateTime", Arg("STRING \"" + Path("fehlt") + "\""), 53},
        {"GetAttr", Arg("STRING \"" + Path("fehlt") + "\""), 5},
        {"CurDir", Arg("STRING \"cd\""), 5},
        {"Dir", Arg("CONST 1") + Arg("CONST 1") + Arg("CONST 1"), 5},
    };
    // An error ends the program, so these calls cannot share one. GetAttr answers a missing file
    // with 5, where FileLen and FileDateTime give 53.
    for (const Row& r : rows) {
        MdTestRun bad;
        bad.Run((".public Main\n" + Call(r.function, r.args) + "LEAVE\n").c_str());
        EXPECT_EQ(bad.errors.code, r.error) << r.function;
    }
}

TEST_F(MdFiles, CurrentFolderAndFileTimes) {
    Make("a.txt", "x");
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    MdTestRun run;
    const std::string program = ".public Main\n" + Call("CurDir") + Call("CurDir", Arg("STRING \"c\"")) +
                                Call("CurDir", Arg("STRING \"C\"")) +
                                Call("FileDateTime", Arg("STRING \"" + Path("a.txt") + "\"")) + "LEAVE\n";
    const std::string out = run.Run(program.c_str());
    const std::string folder = std::string(cwd) + "\n";
    // Must stop the test on a mismatch: with a shorter output the substr below would throw. The
    // three equal lines show that a drive letter, small or capital, makes no difference to CurDir.
    ASSERT_EQ(out.substr(0, 3 * folder.size()), folder + folder + folder);
    const std::string when = out.substr(3 * folder.size());
    // 19 characters of date and time and the line end of Call.
    EXPECT_EQ(when.size(), 20u) << when;  // TT.MM.JJJJ HH:MM:SS
    EXPECT_EQ(when[2], '.');
    EXPECT_EQ(when[13], ':');
}

}  // namespace

// The CSV writer: its bytes compared exactly (expected values written by
// hand from the format: every field quoted, ';' between fields, CR LF after
// each line), and its output read back by python3's csv module and by
// gnumeric's ssconvert with the same cell texts.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "app/TxCsvWriter.h"
#include "app/TxDocShell.h"
#include "core/TxDocument.h"
#include "obgui/DialogSeam.h"
#include "obstore/ObMedium.h"
#include "rtools/ObStream.h"

namespace {

std::string Csv(const TxDocument& rDoc, bool bConvert) {
    MemoryStream aOut;
    EXPECT_TRUE(TxWriteCsv(aOut, rDoc, ';', bConvert));
    uint32_t n = aOut.GetEndOfData();
    const uint8_t* p = aOut.GetData();
    return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
}

// A1 the number 1, B1 a text with two quotes, A2 a formula, B2 empty.
void FillExample(TxDocument& rDoc) {
    rDoc.MakeTable(0);
    rDoc.SetValue(0, 0, 0, 1.0);
    rDoc.SetString(1, 0, 0, String("sagt \"ja\""));
    rDoc.SetString(0, 1, 0, String("=A1+1"));
}

TEST(TxCsvWriterTest, BytesByHand) {
    const struct {
        const char* pName;
        void (*fnFill)(TxDocument&);
        bool bConvert;
        const char* pExpected;
    } aRows[] = {
        {"the example, quotes doubled", FillExample, false, "\"1\";\"sagt \"\"ja\"\"\"\r\n\"=A1+1\";\"\"\r\n"},
        {"the example, quotes as tildes", FillExample, true, "\"1\";\"sagt ~ja~\"\r\n\"=A1+1\";\"\"\r\n"},
        {"a table without cells", [](TxDocument& d) { d.MakeTable(0); }, false, "\"\"\r\n"},
        {"separator, tilde and line break stay inside the field",
         [](TxDocument& d) {
             d.MakeTable(0);
             d.SetString(0, 0, 0, String("a;b ~c~\nzwei"));
         },
         false, "\"a;b ~c~\nzwei\"\r\n"},
        {"numbers as typed, gaps as empty fields, other tables left out",
         [](TxDocument& d) {
             d.MakeTable(0);
             d.MakeTable(1);
             d.SetValue(2, 0, 0, 0.5);
             d.SetValue(0, 1, 0, -12345.25);
             d.SetString(0, 0, 1, String("zweite"));
         },
         false, "\"\";\"\";\"0,5\"\r\n\"-12345,25\";\"\";\"\"\r\n"},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pName);
        TxDocument aDoc;
        r.fnFill(aDoc);
        EXPECT_EQ(Csv(aDoc, r.bConvert), r.pExpected);
    }
}

std::string RunCommand(const std::string& cmd, bool& ok) {
    std::string out;
    ok = false;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    ok = pclose(p) == 0;
    return out;
}

// ConvertTo's file as outside readers see it.
TEST(TxCsvWriterTest, OtherProgramsReadTheSameTexts) {
    char aTemplate[] = "/tmp/txcsv-test-XXXXXX";
    ASSERT_NE(mkdtemp(aTemplate), nullptr);
    const std::string aDir = aTemplate;
    struct RemoveDir {
        std::string a;
        ~RemoveDir() { std::filesystem::remove_all(a); }
    } aRemove{aDir};
    const std::string aFile = aDir + "/out.csv";
    TxDocShell aShell;
    ASSERT_TRUE(aShell.InitNew());
    TxDocument& rDoc = *aShell.GetDocument();
    rDoc.SetString(0, 0, 0, String("er sagte \"ja\""));
    rDoc.SetString(1, 0, 0, String("a;b"));
    rDoc.SetString(0, 1, 0, String("zwei\nZeilen"));
    rDoc.SetString(1, 1, 0, String("~Tilde~"));
    {
        ScriptedDialogs aBoxes;
        PlxFilter aCsv;
        aCsv.aFilterName = String(TX_FILTER_CSV);
        ObMedium aMedium(String::FromUtf8(aFile), STREAM_READWRITE);
        ASSERT_TRUE(aShell.ConvertTo(aMedium, aCsv));
        EXPECT_TRUE(aBoxes.GetUnexpected().empty());
    }
    // The texts joined by '|' and rows by '#', as python3's csv module reads them.
    const std::string aExpected = "er sagte \"ja\"|a;b#zwei\nZeilen|~Tilde~#";
    bool bOk = false;
    std::string aPython = RunCommand(
        "python3 -c 'import csv,sys\n"
        "for row in csv.reader(open(sys.argv[1], newline=\"\"), delimiter=\";\"):\n"
        "  sys.stdout.write(\"|\".join(row) + \"#\")' " +
            aFile + " 2>/dev/null",
        bOk);
    ASSERT_TRUE(bOk) << "python3 runs";
    EXPECT_EQ(aPython, aExpected);
    // gnumeric guesses only ',' and TAB as separators: the writer's output
    // with ',' goes through ssconvert (CSV in, CSV out) and python3 reads
    // gnumeric's file.
    const std::string aComma = aDir + "/comma.csv";
    {
        FileStream aOut(String::FromUtf8(aComma), STREAM_WRITE | STREAM_TRUNC);
        ASSERT_TRUE(TxWriteCsv(aOut, rDoc, ',', false));
    }
    const std::string aBack = aDir + "/back.csv";
    RunCommand("command -v ssconvert >/dev/null", bOk);
    if (!bOk) GTEST_SKIP() << "gnumeric's ssconvert is not installed";
    RunCommand("ssconvert " + aComma + " " + aBack + " >/dev/null 2>&1", bOk);
    EXPECT_TRUE(bOk);
    {
        std::string aGnumeric = RunCommand(
            "python3 -c 'import csv,sys\n"
            "for row in csv.reader(open(sys.argv[1], newline=\"\")):\n"
            "  sys.stdout.write(\"|\".join(row) + \"#\")' " +
                aBack,
            bOk);
        EXPECT_EQ(aGnumeric, aExpected);
    }
}

}  // namespace

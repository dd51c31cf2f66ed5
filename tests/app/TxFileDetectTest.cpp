// Detection of the file type from the file itself: real files written by
// this program and by outside programs (tests/data/app/make_fixtures.sh),
// and start patterns cut to the byte where they begin to match.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/TxDocShell.h"
#include "app/TxFileDetect.h"
#include "core/TxDocument.h"
#include "core/TxNativeFile.h"
#include "obstore/ObStorage.h"

namespace {

namespace fs = std::filesystem;

// TABRIX_TEST_DATA has to be a string literal given by the build. The trailing slash lets a row
// append a bare file name.
const std::string kData = std::string(TABRIX_TEST_DATA) + "/app/";

// Gives each test a fresh folder of its own, so the files it builds cannot meet those of another
// test or run.
class DetectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the name must be a writable array and not a
        // pointer to a literal.
        char aTemplate[] = "/tmp/txdetect-test-XXXXXX";
        ASSERT_NE(mkdtemp(aTemplate), nullptr);
        aDir_ = aTemplate;
    }
    void TearDown() override { fs::remove_all(aDir_); }
    std::string Write(const std::string& rName, const std::string& rBytes) {
        std::string aPath = aDir_ + "/" + rName;
        // Binary mode keeps "\r\n" and zero bytes as given. The temporary stream closes at the end
        // of the statement, so the file is complete before its path is returned. An existing file
        // is truncated, which PatternLengths needs: it reuses one name, and its 8-byte row comes
        // after an 11-byte one.
        std::ofstream(aPath, std::ios::binary).write(rBytes.data(), std::streamsize(rBytes.size()));
        return aPath;
    }
    // Builds a storage whose streams each hold the single byte "x", so rows that differ in their
    // result do so through the stream names and not the content.
    std::string Storage(const std::string& rName, std::initializer_list<const char*> aStreams) {
        std::string aPath = aDir_ + "/" + rName;
        ObStorage aStorage(String::FromUtf8(aPath), STREAM_READWRITE);
        for (const char* p : aStreams) aStorage.OpenStream(String(p))->Write("x", 1);
        EXPECT_TRUE(aStorage.Commit());
        return aPath;
    }
    std::string aDir_;
};

uint16_t Detect(const std::string& rPath) { return TxDetectFilterString(String::FromUtf8(rPath)); }

TEST_F(DetectTest, RealFiles) {
    TxDocument aDoc;
    aDoc.MakeTable(0);
    aDoc.SetValue(0, 0, 0, 1.0);
    std::string aNative = aDir_ + "/native.txd";
    ASSERT_TRUE(TxSaveNativeDocument(aDoc, String::FromUtf8(aNative)));
    // The Write and Storage calls run while the table is initialised, so every file exists before
    // the loop starts. Some names mislead on purpose: biff8.xls and other.txd expect 0, so an
    // extension alone must not decide.
    const struct {
        const char* pName;
        std::string aPath;
        uint16_t nExpected;  // program string of the filter, 0 none
    } aRows[] = {
        {"native file written by the program", aNative, STR_FILTER_NATIVE},
        {"BIFF5 workbook by gnumeric", kData + "biff5.xls", STR_FILTER_EXCEL},
        {"BIFF8 workbook by xlwt (a Workbook stream)", kData + "biff8.xls", 0},
        {"BIFF4 worksheet by SheetJS", kData + "biff4.xls", STR_FILTER_EXCEL},
        {"BIFF3 worksheet by SheetJS", kData + "biff3.xls", STR_FILTER_EXCEL},
        {"BIFF2 worksheet by SheetJS", kData + "biff2.xls", STR_FILTER_EXCEL},
        {"WK1 worksheet by SheetJS", kData + "sheet.wk1", STR_FILTER_LOTUS},
        {"dBase table by SheetJS", kData + "table.dbf", 0},
        {"dBase III table by python3-dbf", kData + "table3.dbf", 0},
        {"a text file", Write("t.csv", "\"a\";\"b\"\r\n"), 0},
        {"older table format", Write("old.txd", std::string("Quarne-Tabelle\x0A\x0D", 16) + std::string(48, '\0')), 0},
        {"a storage with both streams is Excel", Storage("both.xls", {"Book", "TabrixDocument"}), STR_FILTER_EXCEL},
        {"a storage with the content stream only", Storage("doc.txd", {"TabrixDocument"}), STR_FILTER_NATIVE},
        {"a storage with other streams", Storage("other.txd", {"Workbook"}), 0},
        {"an empty file", Write("empty", ""), 0},
        {"a folder", aDir_, 0},
        {"a missing file", aDir_ + "/missing", 0},
    };
    for (const auto& r : aRows) {
        // Adds the row's name to a failure, and since EXPECT_EQ does not stop the test, the
        // remaining rows still run.
        SCOPED_TRACE(r.pName);
        EXPECT_EQ(Detect(r.aPath), r.nExpected);
    }
}

// The end entry is looked at only after one more byte was read.
TEST_F(DetectTest, PatternLengths) {
    // The explicit lengths are needed because the patterns contain zero bytes. Without them the
    // string would end at the first one, leaving aLotus empty and aBiff2 one byte long.
    const std::string aLotus("\x00\x00\x02\x00\x06\x04", 6);
    const std::string aSheet("\x09\x04\x06\x00\x00\x00\x10\x00\x00\x00", 10);
    const std::string aBiff2("\x09\x00\x04\x00\x00\x00\x10\x00", 8);
    // Pairs of rows pin the boundary: 6 bytes of aLotus give 0 and 7 give Lotus, aSheet turns from
    // 10 to 11, aBiff2 from 8 to 9.
    const struct {
        const char* pName;
        std::string aBytes;
        uint16_t nExpected;
    } aRows[] = {
        {"Lotus, exactly the pattern", aLotus, 0},
        {"Lotus, one byte more", aLotus + "x", STR_FILTER_LOTUS},
        {"Lotus WKS version", std::string("\x00\x00\x02\x00\x04\x04x", 7), STR_FILTER_LOTUS},
        {"Lotus, other version", std::string("\x00\x00\x02\x00\x05\x04x", 7), 0},
        {"BIFF4 sheet, two bytes after the type (pattern 4 fails too)", aSheet, 0},
        {"BIFF4 sheet, one byte more", aSheet + "x", STR_FILTER_EXCEL},
        {"BIFF4 workbook", std::string("\x09\x04\x06\x00\x00\x00\x00\x01\x00\x00x", 11), STR_FILTER_EXCEL},
        {"BIFF2, exactly the pattern", aBiff2, 0},
        {"BIFF2, one byte more", aBiff2 + "x", STR_FILTER_EXCEL},
        {"BIFF5 BOF in a plain file", std::string("\x09\x08\x08\x00\x00\x05\x10\x00\x00\x00x", 11), 0},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pName);
        EXPECT_EQ(Detect(Write("p", r.aBytes)), r.nExpected);
    }
}

}  // namespace

// The Excel writer: the bytes of its "Book" stream (the record layouts of
// BOF, FNGROUPCOUNT and EOF, worked out by hand) and its refusals.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/TxDocument.h"
#include "filters/excel/TxExcelExport.h"
#include "filters/excel/TxExcelImport.h"
#include "obstore/ObMedium.h"
#include "obstore/ObStorage.h"

namespace {

// The process id keeps test programs that run at the same time from sharing a file; tests of one
// process must each pass a different name.
std::string TempPath(const char* name) { return "/tmp/txexcel-export-" + std::to_string(getpid()) + name; }

TEST(TxExcelExportTest, BookHoldsTheGlobalsFrame) {
    const std::string path = TempPath("a.xls");
    {
        // The exporter is handed a file that already is a storage, so an empty one is committed
        // and closed here before the medium opens the same path.
        ObStorage storage(String::FromUtf8(path), 0x0803 | STREAM_TRUNC);
        ASSERT_TRUE(storage.Commit());
    }
    TxDocument doc;
    doc.MakeTable(0);
    {
        ObMedium medium(String::FromUtf8(path), 0x0803);
        ASSERT_EQ(ExportExcel(medium, doc, 1, 9), 0);
    }
    ObStorage storage(String::FromUtf8(path), 0x0801);
    auto stream = storage.OpenStream(String("Book"), 0x0801);
    // The buffer is larger than the 22 bytes expected, so surplus output would fail the comparison
    // too.
    std::vector<uint8_t> bytes(64);
    bytes.resize(stream->Read(bytes.data(), uint32_t(bytes.size())));
    // Each record is a little-endian id and length, then its data: 4 + 8, 4 + 2 and 4 + 0 bytes.
    const std::vector<uint8_t> expected = {0x09, 0x08, 0x08, 0x00, 0x00, 0x05, 0x05, 0x00, 0x00, 0x00, 0x00,
                                           0x00, 0x9C, 0x00, 0x02, 0x00, 0x0E, 0x00, 0x0A, 0x00, 0x00, 0x00};
    EXPECT_EQ(bytes, expected);

    // What it wrote reads back as an empty workbook.
    ObMedium medium(String::FromUtf8(path), 0x0801);
    TxDocument back;
    back.MakeTable(0);
    EXPECT_EQ(ImportExcel(medium, back, 1, 9), 0);
    std::remove(path.c_str());
}

TEST(TxExcelExportTest, RecordOffsets) {
    TxExcelRecordList list;
    list.Append(std::make_unique<TxExcelBofRecord>());
    list.Append(std::make_unique<TxExcelFnGroupCountRecord>());
    list.Append(std::make_unique<TxExcelEofRecord>());
    // An offset is the sum of the record sizes before it, headers included: 12, then 12 + 6 = 18.
    // The list's own offset is its end, 18 + 4 = 22.
    EXPECT_EQ(list.Get(0).GetOffset(), 0u);
    EXPECT_EQ(list.Get(1).GetOffset(), 12u);
    EXPECT_EQ(list.Get(2).GetOffset(), 18u);
    EXPECT_EQ(list.GetOffset(), 22u);
}

TEST(TxExcelExportTest, PlainFileIsRefused) {
    const std::string path = TempPath("b.xls");
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the medium opens it.
    std::ofstream(path) << "plain";
    TxDocument doc;
    doc.MakeTable(0);
    {
        ObMedium medium(String::FromUtf8(path), 0x0803);
        EXPECT_EQ(ExportExcel(medium, doc, 1, 9), -1);
    }
    std::ifstream in(path);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "plain") << "nothing written";
    std::remove(path.c_str());
}

}  // namespace

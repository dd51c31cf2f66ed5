/*
 * These tests write small files into a temporary folder and open them through ObMedium, first to
 * tell compound files from plain ones by their opening bytes, then to write a new file that takes
 * the old one's place. A medium is opened on a path and hands out a storage, an input stream or an
 * output stream, and a request it cannot meet gives a null pointer, so pointers are checked before
 * use. Reading needs no closing step, while output counts once Commit has succeeded. The last test
 * takes a workbook made by an outside program through the same path down to the bytes of one
 * stream.
 */
#include <string>

#include <gtest/gtest.h>

#include "ObstoreTestUtil.h"
#include "obstore/ObMedium.h"

namespace {

constexpr uint16_t MODE_DETECT = 261;  // read, share nothing denied
constexpr uint16_t MODE_READ = 0x0801;
constexpr uint16_t MODE_READWRITE = 0x0803;

}  // namespace

TEST(ObMediumTest, TellsCompoundFilesFromPlainFiles) {
    TempDir dir;
    {
        // The inner block closes the storage before a medium opens the file, and the Commit is
        // what puts the file on disk.
        ObStorage storage(dir.Name("doc.txd"), MODE_READWRITE);
        *storage.OpenStream("TabrixDocument", MODE_READWRITE) << uint32_t(42);
        ASSERT_TRUE(storage.Commit());
    }
    // The length 8 is needed because the text begins with a zero byte: built from the bare
    // literal, the string would be empty.
    WriteWholeFile(dir.File("sheet.wk1"), std::string("\x00\x00\x02\x00\x06\x04\x00\x00", 8));
    // Eight signature bytes and the eight characters of " cut off" make 16. The space also ends
    // the last hex escape, which would otherwise take in the c.
    WriteWholeFile(dir.File("fake.txd"), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 cut off", 16));

    // storage is the answer from the signature alone, storageOpens whether a usable storage comes
    // out of it. The two differ for the cut-off file.
    struct Row {
        const char* file;
        bool storage, storageOpens;
    } rows[] = {
        {"doc.txd", true, true},
        {"sheet.wk1", false, false},
        {"fake.txd", true, false},  // the signature of a compound file, but nothing behind it
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        ObMedium medium(dir.Name(r.file), MODE_DETECT);
        // Checked before GetStorage: a bad body behind a good signature is no error yet at this
        // point.
        EXPECT_EQ(medium.GetError(), ERRCODE_NONE);
        EXPECT_EQ(medium.IsStorage(), r.storage);
        ObStorage* storage = medium.GetStorage();
        EXPECT_EQ(storage != nullptr, r.storageOpens);
        if (storage) {
            EXPECT_TRUE(storage->HasElement("TabrixDocument"));
        }
        // The error appears once GetStorage has tried to read the structure, so this check has to
        // follow that call.
        if (r.storage && !r.storageOpens) {
            EXPECT_EQ(medium.GetError(), ERRCODE_IO_WRONGFORMAT);
        }
    }

    ObMedium plain(dir.Name("sheet.wk1"), MODE_DETECT);
    ObStream* in = plain.GetInStream();
    ASSERT_NE(in, nullptr);
    // Starts at a value the file does not hold, so a read that leaves it alone is noticed. The
    // bytes 00 00 02 00, low byte first, give 0x00020000.
    uint32_t first = 1;
    *in >> first;
    EXPECT_EQ(first, 0x00020000u);
    EXPECT_EQ(in->GetStreamSize(), 8u);
    plain.CloseInStream();

    ObMedium missing(dir.Name("nowhere.xls"), MODE_DETECT);
    // A missing file is reported at opening, and the getters below then answer false or null
    // without needing a check first.
    EXPECT_EQ(missing.GetError(), ERRCODE_IO_NOTEXISTS);
    EXPECT_FALSE(missing.IsStorage());
    EXPECT_EQ(missing.GetStorage(), nullptr);
    EXPECT_EQ(missing.GetInStream(), nullptr);
}

TEST(ObMediumTest, OutputReplacesTheFileOnlyOnCommit) {
    TempDir dir;
    std::string file = dir.File("export.csv");
    WriteWholeFile(file, "old\r\n");

    {
        ObMedium medium(String::FromUtf8(file), MODE_READWRITE);
        ObStream* out = medium.GetOutStream();
        ASSERT_NE(out, nullptr);
        out->WriteLine("\"a\";\"b\"");
        medium.CloseOutStream();  // no Commit: the export is dropped
    }
    // Read after the block, because the medium's destructor is what ends the dropped export. The
    // old text and a folder of one file show that the new bytes went somewhere else and were
    // cleaned up.
    EXPECT_EQ(ReadWholeFile(file), "old\r\n");
    EXPECT_EQ(dir.List().size(), 1u) << "the unfinished new file is removed";

    {
        ObMedium medium(String::FromUtf8(file), MODE_READWRITE);
        ObStream* out = medium.GetOutStream();
        ASSERT_NE(out, nullptr);
        out->WriteLine("\"a\";\"b\"");
        EXPECT_EQ(ReadWholeFile(file), "old\r\n");
        // Here Commit comes while the output stream is still open, so it has to take along what
        // the stream has buffered. Closing afterwards must not disturb the result.
        EXPECT_TRUE(medium.Commit());
        medium.CloseOutStream();
    }
    EXPECT_EQ(ReadWholeFile(file), "\"a\";\"b\"\r\n");
    EXPECT_EQ(dir.List().size(), 1u);

    ObMedium reader(String::FromUtf8(file), MODE_DETECT);
    EXPECT_EQ(reader.GetOutStream(), nullptr) << "a medium opened for reading writes nothing";
    ObMedium fresh(dir.Name("new.wk1"), MODE_READWRITE);
    EXPECT_EQ(fresh.GetError(), ERRCODE_NONE);
    // GetOutStream is called twice on this medium. The file ends up with exactly the two bytes of
    // one uint16_t, so the second call neither restarts nor adds to the output.
    ASSERT_NE(fresh.GetOutStream(), nullptr);
    *fresh.GetOutStream() << uint16_t(0);
    EXPECT_TRUE(fresh.Commit());
    EXPECT_EQ(ReadWholeFile(dir.File("new.wk1")), std::string(2, '\0'));
}

// A BIFF5 workbook that gnumeric wrote: the "Book" stream is found as the
// detection and the Excel import look for it, and reads whole.
TEST(ObMediumTest, GnumericWorkbookBookStreamReadsWhole) {
    if (!HaveCommand("ssconvert")) GTEST_SKIP() << "gnumeric's ssconvert is not installed";
    TempDir dir;
    std::string csv = dir.File("in.csv");
    std::string xls = dir.File("out.xls");
    std::string rows = "Name,Wert\n";
    // Row 1 reads "Zeile1,1.500000", as std::to_string prints six decimals.
    for (int i = 0; i < 500; ++i) rows += "Zeile" + std::to_string(i) + "," + std::to_string(i * 1.5) + "\n";
    WriteWholeFile(csv, rows);
    bool ok = false;
    // HOME points into the temporary folder, so settings looked up there do not come from the
    // user's own. The 2>&1 puts error output into log, which the assertion prints.
    std::string log = RunCommand("cd '" + dir.Path() + "' && HOME='" + dir.Path() +
                                     "' ssconvert -T Gnumeric_Excel:excel_biff7 in.csv out.xls 2>&1",
                                 ok);
    ASSERT_TRUE(ok) << log;

    ObMedium medium(String::FromUtf8(xls), MODE_DETECT);
    ASSERT_EQ(medium.GetError(), ERRCODE_NONE);
    ASSERT_TRUE(medium.IsStorage());
    ObStorage* storage = medium.GetStorage();
    ASSERT_NE(storage, nullptr);
    ASSERT_TRUE(storage->IsContained("Book"));
    ASSERT_TRUE(storage->HasElement("Book"));
    ASSERT_TRUE(storage->IsStream("Book"));
    EXPECT_FALSE(storage->IsContained("TabrixDocument"));

    auto book = storage->OpenStream("Book", MODE_READ);
    ASSERT_EQ(book->GetError(), ERRCODE_NONE);
    uint32_t size = book->GetStreamSize();
    std::string bytes(size, '\0');
    EXPECT_EQ(book->Read(bytes.data(), size), size);
    EXPECT_EQ(book->GetError(), ERRCODE_NONE);
    // BOF of BIFF5: id 0x0809, length 8, version 0x0500, workbook globals 0x0005.
    ASSERT_GE(size, 8u);
    // The numbers are stored low byte first, so 0x0809 is 09 08 and 0x0500 is 00 05. The length is
    // given because the literal holds zero bytes.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x09\x08\x08\x00\x00\x05\x05\x00", 8));

    std::string python = PythonWithOlefile();
    if (python.empty()) {
        std::printf("python3-olefile is not installed: the Book stream is not compared byte for byte\n");
        return;
    }
    std::string copy = dir.File("book.bin");
    // With -c, the first argument after the script is sys.argv[1], the workbook, and the second is
    // sys.argv[2], the file that receives the stream.
    RunCommand(python + " -c 'import olefile,sys; open(sys.argv[2],\"wb\").write(" +
                   "olefile.OleFileIO(sys.argv[1]).openstream(\"Book\").read())' '" + xls + "' '" + copy + "'",
               ok);
    ASSERT_TRUE(ok);
    std::string theirs = ReadWholeFile(copy);
    EXPECT_EQ(theirs.size(), size_t(size));
    // Compared inside EXPECT_TRUE, so a difference prints the short message and not two whole
    // binary streams.
    EXPECT_TRUE(theirs == bytes) << "the Book stream differs from olefile's";
}

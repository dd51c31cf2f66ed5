/*
 * Checks the table of cell formats: how the cells of an area map to 16 format fields, how entries
 * are ordered and compared, and how the list is written to a file and read back. TxAutoFormat
 * starts with a built-in "Standard" entry, which stays out of the file. Load replaces the other
 * entries or, on failure, leaves the built-in one alone and records a result and a message; Store
 * writes to the path given to the constructor. The file tests work in a temporary folder, while
 * tests that need no file pass a path that does not exist.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/TxAttrItems.h"
#include "data/TxAutoFormat.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/FontItem.h"
#include "rtools/ObStream.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the unique name over the X characters, so the template has to be a
        // writable array and not a pointer to a literal.
        char templ[] = "/tmp/txautoformatXXXXXX";
        path_ = mkdtemp(templ);
    }
    ~TempDir() {
        // The overloads taking an error_code report failure through it instead of throwing, which
        // matters in a destructor. Owner rights are restored first because a folder without them
        // could not be emptied.
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, ec);
        fs::remove_all(path_, ec);
    }
    std::string File(const char* name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::vector<uint8_t> ReadFile(const std::string& path) {
    // Binary mode and the stream buffer iterator keep each byte as it is, white space included. A
    // file that cannot be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> Bytes(MemoryStream& stream) {
    // The end of the written data bounds the copy, so its size can be compared with the expected
    // file size.
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetEndOfData());
}

uint16_t Height(const TxAutoFormatData& data, uint16_t field) {
    FontHeightItem item(ATTR_FONT_HEIGHT);
    data.GetHeight(field, item);
    return item.GetHeight();
}

// The areas start at column 10, row 20, so the result has to depend on the place within the area
// and not on the absolute cell. In the 5 x 5 area the cell at column 12, row 21 has row class 1
// and column class 2, which gives field 4 * 1 + 2 = 6.
TEST(TxAutoFormatTest, FieldLayoutOfAreas) {
    // Rows of field numbers by hand from the layout rule 4 * row class +
    // column class (first 0, last 3, between 1, 2, 1, ...).
    struct Case {
        const char* name;
        uint16_t cols, rows;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"5 x 5", 5, 5, {"0 1 2 1 3", "4 5 6 5 7", "8 9 10 9 11", "4 5 6 5 7", "12 13 14 13 15"}},
        {"4 x 4", 4, 4, {"0 1 2 3", "4 5 6 7", "8 9 10 11", "12 13 14 15"}},
        {"2 x 3", 2, 3, {"0 3", "4 7", "12 15"}},
        {"one row", 3, 1, {"0 1 3"}},  // first and last row at once: the first wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint16_t r = 0; r < c.rows; ++r) {
            std::string row;
            for (uint16_t col = 0; col < c.cols; ++col) {
                if (!row.empty()) row += " ";
                row += std::to_string(TxAutoFormatField(10, 20, uint16_t(10 + c.cols - 1), uint16_t(20 + c.rows - 1),
                                                        uint16_t(10 + col), uint16_t(20 + r)));
            }
            EXPECT_EQ(row, c.fields[r]);
        }
    }
}

TEST(TxAutoFormatTest, StandardEntryAndOrder) {
    TxAutoFormat list(4, 4, false, String("/nonexistent/x.afv"));
    ASSERT_EQ(list.GetCount(), 1);
    const TxAutoFormatData& standard = *list.GetData(0);
    EXPECT_STREQ(standard.GetName().GetStr(), "Standard");
    for (uint16_t f = 0; f < TXAF_FLAGCOUNT; ++f) EXPECT_TRUE(standard.GetFlag(f));
    // Background colour names: 12 for the first row, 8 for the last column
    // below it, 14 for the rest.
    const char* expected = "12 12 12 12 14 14 14 8 14 14 14 8 14 14 14 8";
    std::string got;
    for (uint16_t n = 0; n < TXAF_FIELDCOUNT; ++n) {
        BrushItem brush(ATTR_BACKGROUND);
        standard.GetBackground(n, brush);
        const uint16_t names[] = {12, 14, 8};
        // A colour that matches none of the three names adds nothing, which makes the text shorter
        // than expected and fails the comparison.
        for (uint16_t name : names)
            if (brush.GetColor() == Color(ColorName(name))) got += (got.empty() ? "" : " ") + std::to_string(name);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(Height(standard, 0), 240);

    // "Standard" in any case sorts after the built-in one; the rest by name.
    const char* names[] = {"zebra", "STANDARD", "Alpha", "mitte"};
    // "STANDARD" is accepted beside the built-in "Standard", although names that differ only in
    // case are otherwise refused, as "ALPHA" after "Alpha" shows below.
    for (const char* name : names) {
        auto* data = new TxAutoFormatData;
        data->SetName(String(name));
        ASSERT_TRUE(list.Insert(data));
    }
    auto* twice = new TxAutoFormatData;
    twice->SetName(String("ALPHA"));
    EXPECT_FALSE(list.Insert(twice));
    // A refused entry still belongs to the caller; accepted ones are not deleted here.
    delete twice;
    std::string order;
    for (uint16_t i = 0; i < list.GetCount(); ++i) order += std::string(list.GetData(i)->GetName().GetStr()) + ",";
    EXPECT_EQ(order, "Standard,STANDARD,Alpha,mitte,zebra,");
}

// IsEqual looks only at attributes whose group flag is set. The bold weight in field 5 makes the
// fields differ until the font flag is cleared; the border then makes them differ again, because
// its own flag is still set. With all flags cleared no difference counts.
TEST(TxAutoFormatTest, FieldsCompareInTheGroupsOfTheSetFlags) {
    TxAutoFormatData data;
    EXPECT_TRUE(data.IsEqual(0, 5));
    data.PutWeight(5, WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    EXPECT_FALSE(data.IsEqual(0, 5));
    data.SetFlag(TXAF_FLAG_FONT, false);
    EXPECT_TRUE(data.IsEqual(0, 5));
    data.PutBox(5, [] {
        BoxItem box(ATTR_BORDER);
        BorderLine line(Color(0), 20);
        box.SetLine(&line, BOX_LINE_TOP);
        return box;
    }());
    EXPECT_FALSE(data.IsEqual(5, 0));
    for (uint16_t f = 0; f < TXAF_FLAGCOUNT; ++f) data.SetFlag(f, false);
    EXPECT_TRUE(data.IsEqual(0, 5));
    // A field outside 0..15 is never written.
    data.PutHeight(16, FontHeightItem(ATTR_FONT_HEIGHT, 999));
    EXPECT_EQ(data.GetItem(16, TXAF_HEIGHT), nullptr);
}

// The stream holds a 2-byte file version, 32 bytes of version table and a 2-byte entry count, low
// byte first. The count therefore starts at offset 2 + 32 = 34, and it is 0 because the built-in
// entry is not counted.
TEST(TxAutoFormatTest, OnlyStandardWritesVersionTableAndCountZero) {
    TxAutoFormat list(4, 4, false, String("/nonexistent/x.afv"));
    MemoryStream out;
    ASSERT_TRUE(list.StoreTo(out));
    const std::vector<uint8_t> bytes = Bytes(out);
    ASSERT_EQ(bytes.size(), 2u + 32 + 2);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 4203);
    EXPECT_EQ(bytes[34] | bytes[35] << 8, 0);
}

TEST(TxAutoFormatTest, FileRoundTrip) {
    TempDir dir;
    const std::string path = dir.File("sub/tabrix3.afv");  // the folder is made
    TxAutoFormat list(4, 4, false, String::FromUtf8(path));
    auto* bunt = new TxAutoFormatData;
    bunt->SetName(String("Bunt"));
    bunt->SetFlag(TXAF_FLAG_OPTION, false);
    // A different height in each field, 200 to 215, would expose fields that were swapped or
    // shifted when read back.
    for (uint16_t n = 0; n < TXAF_FIELDCOUNT; ++n)
        bunt->PutHeight(n, FontHeightItem(ATTR_FONT_HEIGHT, uint16_t(200 + n)));
    TxNumFormatCode code;
    bunt->GetNumFormat(3, code);
    bunt->PutWeight(9, WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    ASSERT_TRUE(list.Insert(bunt));
    // Inserted after "Bunt" but expected before it: a user's "standard" sorts right behind the
    // built-in entry, so it is read back at index 1 and "Bunt" at index 2.
    auto* standard = new TxAutoFormatData;
    standard->SetName(String("standard"));
    ASSERT_TRUE(list.Insert(standard));
    ASSERT_TRUE(list.Store());
    const std::vector<uint8_t> first = ReadFile(path);

    TxAutoFormat back(4, 4, false, String::FromUtf8(path));
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.GetLoadResult(), TXAF_LOAD_OK);
    EXPECT_TRUE(back.GetLoadMessage().IsEmpty());
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_STREQ(back.GetData(1)->GetName().GetStr(), "standard");
    const TxAutoFormatData& read = *back.GetData(2);
    EXPECT_STREQ(read.GetName().GetStr(), "Bunt");
    EXPECT_FALSE(read.GetFlag(TXAF_FLAG_OPTION));
    EXPECT_TRUE(read.GetFlag(TXAF_FLAG_FRAME));
    for (uint16_t n = 0; n < TXAF_FIELDCOUNT; ++n) EXPECT_EQ(Height(read, n), 200 + n);
    WeightItem weight(ATTR_FONT_WEIGHT);
    read.GetWeight(9, weight);
    EXPECT_EQ(weight.GetWeight(), WEIGHT_BOLD);
    TxNumFormatCode readCode;
    read.GetNumFormat(3, readCode);
    EXPECT_TRUE(readCode == code);
    // Compares each attribute kind in each field, so attributes that this test never set have to
    // survive the round trip as well.
    for (uint16_t k = 0; k < TXAF_ITEMCOUNT; ++k)
        for (uint16_t n = 0; n < TXAF_FIELDCOUNT; ++n)
            EXPECT_TRUE(*read.GetItem(n, k) == *bunt->GetItem(n, k)) << "kind " << k << " field " << n;

    // Saved again: the same bytes, and no temporary file left beside it.
    ASSERT_TRUE(back.Store());
    EXPECT_EQ(ReadFile(path), first);
    // The distance between the directory iterators is the number of entries in the folder, which
    // must be the format file alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("sub")), fs::directory_iterator()), 1);

    // Loading again replaces what was read before.
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.GetCount(), 3);
}

// Damages one good file in a different way for each case and expects Load to fail with the
// matching result and just the built-in entry left.
TEST(TxAutoFormatTest, BadFilesLeaveTheDefaults) {
    TempDir dir;
    // A good file of the built-in entry and one more, to cut and change.
    TxAutoFormat good(4, 4, false, String::FromUtf8(dir.File("good.afv")));
    auto* more = new TxAutoFormatData;
    more->SetName(String("Mehr"));
    ASSERT_TRUE(good.Insert(more));
    ASSERT_TRUE(good.Store());
    const std::vector<uint8_t> bytes = ReadFile(dir.File("good.afv"));
    ASSERT_GT(bytes.size(), 100u);

    // Copies the good bytes and replaces one. Offsets 0 and 1 hold the file version, 2 to 33 the
    // version table, 34 and 35 the count, and the first record begins at 36. Setting byte 35 to
    // 0x40 turns the count 1 into 0x4001, or 16385 entries, far more than the file holds.
    auto changed = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = bytes;
        b[at] = value;
        return b;
    };
    struct Case {
        const char* name;
        bool write;
        std::vector<uint8_t> content;
        TxAutoFormatLoadResult expected;
    };
    const Case cases[] = {
        {"missing", false, {}, TXAF_LOAD_MISSING},
        {"empty", true, {}, TXAF_LOAD_EMPTY},
        {"truncated", true, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 120), TXAF_LOAD_DAMAGED},
        {"one byte", true, {0x6B}, TXAF_LOAD_DAMAGED},
        {"newer file version", true, changed(1, 0x11), TXAF_LOAD_NEWER},  // 4203 -> 0x116B
        {"unknown old version", true, changed(0, 0x01), TXAF_LOAD_DAMAGED},
        {"newer item version", true, changed(2, 0x7F), TXAF_LOAD_NEWER},
        {"wrong record version", true, changed(36, 0), TXAF_LOAD_DAMAGED},
        {"count past the end", true, changed(35, 0x40), TXAF_LOAD_DAMAGED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File((std::string(c.name) + ".afv").c_str());
        // The "missing" case skips the write, so its path really has no file.
        if (c.write) WriteFile(path, c.content);
        TxAutoFormat list(4, 4, false, String::FromUtf8(path));
        EXPECT_FALSE(list.Load());
        EXPECT_EQ(list.GetLoadResult(), c.expected);
        EXPECT_EQ(list.GetCount(), 1);
        // A missing file is the one failure among these cases that gives no message; the others
        // must have one.
        EXPECT_EQ(list.GetLoadMessage().IsEmpty(), c.expected == TXAF_LOAD_MISSING);
    }

    // A newer program's file survives the exit's save.
    {
        // Uses the file that the loop above wrote for the case of the same name, so renaming that
        // case breaks this block. Store reports success although it leaves the file untouched.
        const std::string path = dir.File("newer file version.afv");
        const std::vector<uint8_t> before = ReadFile(path);
        TxAutoFormat list(4, 4, false, String::FromUtf8(path));
        EXPECT_FALSE(list.Load());
        EXPECT_TRUE(list.Store());
        EXPECT_EQ(ReadFile(path), before);
    }

    // A folder in the file's place: not readable, and not replaced.
    fs::create_directory(dir.File("folder.afv"));
    TxAutoFormat folder(4, 4, false, String::FromUtf8(dir.File("folder.afv")));
    EXPECT_FALSE(folder.Load());
    EXPECT_EQ(folder.GetLoadResult(), TXAF_LOAD_UNREADABLE);
    // The message has to name the file that could not be read.
    EXPECT_NE(std::string(folder.GetLoadMessage().GetStr()).find("folder.afv"), std::string::npos);
    EXPECT_FALSE(folder.Store());
    EXPECT_TRUE(fs::is_directory(dir.File("folder.afv")));

    // The good file still reads, with its second entry.
    TxAutoFormat again(4, 4, false, String::FromUtf8(dir.File("good.afv")));
    EXPECT_TRUE(again.Load());
    EXPECT_EQ(again.GetCount(), 2);
}

// Changes the process environment, which later tests in the same program would see, so the old
// values are put back at the end.
TEST(TxAutoFormatTest, DefaultFileNameFollowsXdg) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // A copy is needed because setenv may invalidate the pointer that getenv returned.
    const std::string keep = oldXdg ? oldXdg : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "/home/u/cfg", 1);
    EXPECT_STREQ(TxAutoFormat::GetDefaultFileName().GetStr(), "/home/u/cfg/tabrix/tabrix3.afv");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    setenv("HOME", "/home/u", 1);
    EXPECT_STREQ(TxAutoFormat::GetDefaultFileName().GetStr(), "/home/u/.config/tabrix/tabrix3.afv");
    setenv("HOME", home.c_str(), 1);
    // A variable that was not set before is removed again, since set but empty is not the same
    // state as unset.
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace

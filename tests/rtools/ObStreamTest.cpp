/*
 * Checks the binary streams over memory and files: the stored byte form, buffering, seeking, error
 * state and line reading. Many tests repeat one piece of work with several buffer sizes, since the
 * size must never show in the result. ValueRows, WriteValue, ReadLike and SameValue let a single
 * table drive the typed operators. Model is a plain byte vector that random reads, writes and
 * seeks are compared with. The error state lasts until ResetError, and reads made under it give
 * zeros.
 */
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rtools/ObStream.h"

namespace {

// Copies the data from the start to the end, whatever the current position is. A stream without a
// block gives an empty vector.
std::vector<uint8_t> Bytes(MemoryStream& s) {
    const uint8_t* p = s.GetData();
    uint32_t n = s.GetEndOfData();
    return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
}

// A fresh directory for the files of one test, removed with it.
class TempDir {
public:
    TempDir() {
        std::string tmpl = ::testing::TempDir() + "obstreamXXXXXX";
        // mkdtemp replaces the XXXXXX inside tmpl itself, so tmpl holds the real name by the time
        // it is copied. If it fails, path_ stays empty.
        path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        // An empty path_ means that no directory was made and there is nothing to remove.
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    // With an empty name this gives the directory itself with a slash at its end, which some tests
    // use as a prefix or as a path that is no file.
    std::string File(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

using Value = std::variant<int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, double, String>;

struct ValueRow {
    const char* name;
    Value value;
};

// Built once, at the first call, and shared by the tests that follow. The values are the limits of
// their types, and the texts include bytes above 0x7F, a length of 20000 and the line end
// characters, which must pass through unchanged.
const std::vector<ValueRow>& ValueRows() {
    static const std::vector<ValueRow> rows = {
        {"int8 min", int8_t(-128)},
        {"int8 max", int8_t(127)},
        {"uint8 max", uint8_t(255)},
        {"int16 min", int16_t(-32768)},
        {"int16 -1", int16_t(-1)},
        {"uint16 max", uint16_t(65535)},
        {"int32 min", int32_t(std::numeric_limits<int32_t>::min())},
        {"int32 max", int32_t(std::numeric_limits<int32_t>::max())},
        {"uint32 max", uint32_t(0xFFFFFFFF)},
        {"uint32 pattern", uint32_t(0x12345678)},
        {"double pi", 3.141592653589793},
        {"double -0", -0.0},
        {"double tiny", std::numeric_limits<double>::denorm_min()},
        {"double huge", std::numeric_limits<double>::max()},
        {"double inf", std::numeric_limits<double>::infinity()},
        {"empty String", String()},
        {"String 1252", String("Gr\xF6\xDF"
                               "e \xE4\x80\xFF")},
        {"long String", String().Fill(20000, 'x')},
        {"String of CR LF", String("\r\n")},
    };
    return rows;
}

void WriteValue(ObStream& s, const Value& v) {
    // visit calls the lambda with the type held, and so picks the matching operator<<.
    std::visit([&](const auto& x) { s << x; }, v);
}

// Reads a value of the type that like holds; what like contains is not used. The type has to come
// from outside because the stream stores no type marks.
Value ReadLike(ObStream& s, const Value& like) {
    return std::visit(
        [&](const auto& x) -> Value {
            std::decay_t<decltype(x)> y{};
            s >> y;
            return y;
        },
        like);
}

// Doubles are compared by their bytes, since == would take -0.0 and 0.0 for the same. The index is
// checked first because std::get throws if b holds another type.
bool SameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (auto* da = std::get_if<double>(&a)) {
        double db = std::get<double>(b);
        return std::memcmp(da, &db, sizeof db) == 0;
    }
    return a == b;
}

// Every value type through every kind of buffer: none, smaller than a value,
// odd sizes that split values, and the default.
TEST(ObStream, EveryTypeRoundTripsAtEveryBufferSize) {
    for (uint16_t bufSize :
         {uint16_t(0), uint16_t(1), uint16_t(3), uint16_t(7), uint16_t(64), ObStream::DEFAULT_BUFFER_SIZE}) {
        MemoryStream s;
        s.SetBufferSize(bufSize);
        // One round writes 20084 bytes, which no buffer size of 3, 7 or 64 divides. Later rounds
        // therefore split the same values at other places.
        for (int round = 0; round < 3; ++round)
            for (const ValueRow& r : ValueRows()) WriteValue(s, r.value);
        EXPECT_EQ(s.GetError(), 0u) << "buffer " << bufSize;
        s.Seek(0);
        for (int round = 0; round < 3; ++round)
            for (const ValueRow& r : ValueRows())
                EXPECT_TRUE(SameValue(ReadLike(s, r.value), r.value)) << r.name << ", buffer " << bufSize;
        EXPECT_EQ(s.GetError(), 0u) << "buffer " << bufSize;
        // Reading up to the last byte does not set eof; that takes a read beyond it.
        EXPECT_FALSE(s.IsEof());
    }
}

// The stored form is part of every document file: little-endian values and a
// String as a 16-bit length followed by its bytes.
TEST(ObStream, StoresTheFixedByteForm) {
    const std::vector<uint8_t> expected = {
        0x78, 0x56, 0x34, 0x12,                          // uint32 0x12345678
        0x03, 0x00, 0x41, 0x62, 0xE4,                    // String "Ab\xE4"
        0xEF, 0xBE,                                      // uint16 0xBEEF
        0xFE, 0xFF,                                      // int16 -2
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // double 1.0
        0x00, 0x00,                                      // empty String
        0x80,                                            // int8 -128
    };
    MemoryStream w;
    w << uint32_t(0x12345678) << String("Ab\xE4") << uint16_t(0xBEEF) << int16_t(-2) << 1.0 << String() << int8_t(-128);
    EXPECT_EQ(Bytes(w), expected);

    MemoryStream r(expected.data(), uint32_t(expected.size()));
    uint32_t u32 = 0;
    // empty starts with text in it to show that reading a String of length 0 clears the target.
    String s, empty("x");
    uint16_t u16 = 0;
    int16_t i16 = 0;
    double d = 0;
    int8_t i8 = 0;
    r >> u32 >> s >> u16 >> i16 >> d >> empty >> i8;
    EXPECT_EQ(u32, 0x12345678u);
    EXPECT_EQ(s, String("Ab\xE4"));
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(d, 1.0);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(i8, -128);
    EXPECT_EQ(r.GetError(), 0u);
}

// A read past the end gives zeros and the error, and later reads give zeros
// even where data would follow.
TEST(ObStream, ReadPastTheEndGivesZerosAndTheError) {
    const uint8_t data[] = {0x11, 0x22, 0x33};
    struct Row {
        const char* name;
        Value like;
    } rows[] = {
        {"uint32", uint32_t(0)},
        {"int32", int32_t(0)},
        {"double", 0.0},
        {"String", String()},
    };
    // The rows hold zeros and an empty text, so like serves both as the type to read and as the
    // expected result.
    for (uint16_t bufSize : {uint16_t(0), uint16_t(2), ObStream::DEFAULT_BUFFER_SIZE}) {
        for (const Row& r : rows) {
            MemoryStream s(data, sizeof data);
            s.SetBufferSize(bufSize);
            Value got = ReadLike(s, r.like);
            // A String's length 0x2211 passes the end too.
            EXPECT_TRUE(SameValue(got, r.like)) << r.name << ", buffer " << bufSize;
            EXPECT_EQ(s.GetError(), uint32_t(ERRCODE_IO_EOF)) << r.name;
            EXPECT_TRUE(s.IsEof()) << r.name;
            // The seek goes back to 0x11, yet the read gives 0 because the error is still set.
            s.Seek(0);
            uint8_t b = 0xAA;
            s >> b;
            EXPECT_EQ(b, 0) << r.name << ": reads after the error give zeros";
        }
    }
    // A value that fits exactly sets nothing; the next one does.
    MemoryStream s(data, sizeof data);
    uint16_t u16 = 0;
    uint8_t u8 = 0;
    s >> u16 >> u8;
    EXPECT_EQ(u16, 0x2211);
    EXPECT_EQ(u8, 0x33);
    EXPECT_EQ(s.GetError(), 0u);
    EXPECT_FALSE(s.IsEof());
    s >> u8;
    EXPECT_EQ(u8, 0);
    EXPECT_TRUE(s.IsEof());
    // Clears the error and eof together, while a seek clears eof alone.
    s.ResetError();
    EXPECT_EQ(s.GetError(), 0u);
    EXPECT_FALSE(s.IsEof());
}

// The length says 5 but only 3 bytes follow. The target must come out empty, with neither the
// partial text nor its old content.
TEST(ObStream, TruncatedStringGivesEmptyStringAndTheError) {
    const uint8_t data[] = {0x05, 0x00, 'a', 'b', 'c'};
    for (uint16_t bufSize : {uint16_t(0), uint16_t(1), uint16_t(4), ObStream::DEFAULT_BUFFER_SIZE}) {
        MemoryStream s(data, sizeof data);
        s.SetBufferSize(bufSize);
        String str("old");
        s >> str;
        EXPECT_TRUE(str.IsEmpty()) << "buffer " << bufSize;
        EXPECT_EQ(s.GetError(), uint32_t(ERRCODE_IO_EOF)) << "buffer " << bufSize;
        EXPECT_TRUE(s.IsEof());
    }
}

TEST(ObStream, RawBlockShortReadFillsZeros) {
    const uint8_t data[] = {1, 2, 3, 4, 5};
    MemoryStream s(data, sizeof data);
    uint8_t block[8];
    // Filled with 0xEE so that bytes the short read leaves untouched would show up in the
    // comparison.
    std::memset(block, 0xEE, sizeof block);
    EXPECT_EQ(s.Read(block, 2), 2u);
    // Returns the number of bytes really read, 3, and sets the other 5 to zero.
    EXPECT_EQ(s.Read(block, 8), 3u);
    const uint8_t expected[8] = {3, 4, 5, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(block, expected, 8), 0);
    EXPECT_EQ(s.GetError(), uint32_t(ERRCODE_IO_EOF));
    EXPECT_TRUE(s.IsEof());
}

// Both ways of writing are refused with an error, and the caller's bytes and the end of the data
// stay as they were.
TEST(ObStream, ReadOnlyMemoryStreamRefusesWrites) {
    const uint8_t data[] = {1, 2, 3, 4};
    MemoryStream s(data, sizeof data);
    EXPECT_FALSE(s.IsWritable());
    s << uint16_t(0xFFFF);
    EXPECT_EQ(s.Write("ab", 2), 0u);
    EXPECT_EQ(s.GetError(), uint32_t(ERRCODE_IO_CANTWRITE));
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(s.GetEndOfData(), 4u);
}

TEST(ObStream, SeekTellAndSeekRel) {
    MemoryStream s;
    for (uint32_t i = 0; i < 100; ++i) s << i;  // 400 bytes
    struct Row {
        const char* name;
        bool relative;
        int64_t arg;
        uint32_t pos;
    } rows[] = {
        {"to 0", false, 0, 0},
        {"absolute", false, 40, 40},
        {"forward", true, 12, 52},
        {"backward", true, -50, 2},
        {"before the start", true, -10, 0},
        {"to the end", false, STREAM_SEEK_TO_END, 400},
        {"past the end", false, 1000, 400},
        {"relative past the end", true, 5, 400},
        {"back from the end", true, -4, 396},
        {"back to the middle", false, 200, 200},
    };
    // Each row starts where the row before it ended: 40 + 12 is 52, then 52 - 50 is 2, and 2 - 10
    // stops at 0. Targets beyond the data stop at its end, 400.
    for (const Row& r : rows) {
        uint32_t got = r.relative ? s.SeekRel(int32_t(r.arg)) : s.Seek(uint32_t(r.arg));
        EXPECT_EQ(got, r.pos) << r.name;
        EXPECT_EQ(s.Tell(), r.pos) << r.name;
        // Values start at multiples of 4, and the one at pos is pos / 4. The read moves on by 4
        // bytes, so the seek after it restores the position for the next relative row.
        if (r.pos % 4 == 0 && r.pos < 400) {
            uint32_t v = 0;
            s >> v;
            EXPECT_EQ(v, r.pos / 4) << r.name;
            s.Seek(r.pos);
        }
    }
    EXPECT_EQ(s.GetError(), 0u);
    // A seek clears eof but keeps the error.
    s.Seek(STREAM_SEEK_TO_END);
    uint8_t b = 0;
    s >> b;
    EXPECT_TRUE(s.IsEof());
    s.Seek(0);
    EXPECT_FALSE(s.IsEof());
    EXPECT_EQ(s.GetError(), uint32_t(ERRCODE_IO_EOF));
}

TEST(ObStream, BufferSizeChangesMidStream) {
    MemoryStream s;
    // SetBufferSize returns the former size. Bytes still waiting in the old buffer must not be
    // lost on a change, which the position 120 and the values read back show.
    EXPECT_EQ(s.SetBufferSize(3), ObStream::DEFAULT_BUFFER_SIZE);
    for (uint32_t i = 0; i < 10; ++i) s << i;
    EXPECT_EQ(s.SetBufferSize(0), 3);
    for (uint32_t i = 10; i < 20; ++i) s << i;
    EXPECT_EQ(s.SetBufferSize(100), 0);
    for (uint32_t i = 20; i < 30; ++i) s << i;
    EXPECT_EQ(s.Tell(), 120u);

    s.Seek(0);
    uint16_t sizes[] = {5, 0, 17, 1, 4096};
    for (uint32_t i = 0; i < 30; ++i) {
        // Takes a new size after every six values: i = 0, 6, 12, 18 and 24 use the entries 0 to 4.
        // Data read ahead into the old buffer must not shift the position.
        if (i % 6 == 0) s.SetBufferSize(sizes[i / 6]);
        uint32_t v = 0;
        s >> v;
        EXPECT_EQ(v, i);
    }
    EXPECT_EQ(s.GetError(), 0u);
    EXPECT_EQ(s.GetEndOfData(), 120u);
}

TEST(ObStream, WriteAfterSeekOverwritesAndPastTheEndGrows) {
    MemoryStream s;
    s << uint32_t(0x11111111) << uint32_t(0x22222222) << uint32_t(0x33333333);
    s.Seek(4);
    s << uint16_t(0xAAAA);
    uint16_t rest = 0;
    // Reads straight after a write, without a seek between them, so the stream has to switch over
    // by itself and go on at byte 6.
    s >> rest;
    EXPECT_EQ(rest, 0x2222) << "the overwrite keeps the bytes after it";
    // Starts 2 bytes before the end at 12, so the write covers the last two bytes and adds two
    // more.
    s.Seek(10);
    s << uint32_t(0xBBBBBBBB);
    EXPECT_EQ(s.GetEndOfData(), 14u);
    const std::vector<uint8_t> expected = {0x11, 0x11, 0x11, 0x11, 0xAA, 0xAA, 0x22,
                                           0x22, 0x33, 0x33, 0xBB, 0xBB, 0xBB, 0xBB};
    EXPECT_EQ(Bytes(s), expected);
}

// The reference for random mixed work: a plain byte vector.
struct Model {
    std::vector<uint8_t> bytes;
    // Never greater than bytes.size(), because seeks stop at the end as they do in the stream.
    uint32_t pos = 0;
};

// Does 2000 random steps on the stream and on the model and compares them after each one. The
// ASSERT macros need a void function, and a failure leaves this function only, not the test that
// called it.
void MixedWorkMatchesModel(ObStream& s, uint16_t bufSize, const char* kind) {
    s.SetBufferSize(bufSize);
    Model m;
    // The seed depends on the buffer size alone, so a failing step can be repeated, and the memory
    // and file streams get the same work.
    std::mt19937 rng(bufSize + 7);
    std::vector<uint8_t> block(3000);
    for (int step = 0; step < 2000; ++step) {
        // About one length in five goes up to 2999, which fits block; the others are 0 to 11, so
        // that empty and tiny transfers occur often.
        uint32_t len = rng() % 5 == 0 ? rng() % 3000 : rng() % 12;
        switch (rng() % 4) {
        case 0: {
            uint32_t size = uint32_t(m.bytes.size());
            // Reaches up to 19 bytes beyond the end, to cover seeks that have to stop there.
            uint32_t to = size ? uint32_t(rng() % (size + 20)) : 0;
            m.pos = std::min(to, size);
            ASSERT_EQ(s.Seek(to), m.pos) << kind << " step " << step;
            break;
        }
        case 1:
        case 2: {
            for (uint32_t i = 0; i < len; ++i) block[i] = uint8_t(rng());
            ASSERT_EQ(s.Write(block.data(), len), len) << kind << " step " << step;
            // Grows only if the write passes the end; otherwise the bytes behind it stay.
            if (m.pos + len > m.bytes.size()) m.bytes.resize(m.pos + len);
            std::memcpy(m.bytes.data() + m.pos, block.data(), len);
            m.pos += len;
            break;
        }
        default: {
            uint32_t avail = uint32_t(m.bytes.size()) - m.pos;
            len = std::min(len, avail);  // stay in the data: a short read sets the error
            ASSERT_EQ(s.Read(block.data(), len), len) << kind << " step " << step;
            ASSERT_EQ(std::memcmp(block.data(), m.bytes.data() + m.pos, len), 0) << kind << " step " << step;
            m.pos += len;
            break;
        }
        }
        ASSERT_EQ(s.Tell(), m.pos) << kind << " step " << step;
    }
    EXPECT_EQ(s.GetError(), 0u) << kind;
    EXPECT_EQ(s.GetStreamSize(), m.bytes.size()) << kind;
    // Reads everything again in one piece, which also finds damage at places that no random read
    // touched.
    s.Seek(0);
    std::vector<uint8_t> all(m.bytes.size());
    EXPECT_EQ(s.Read(all.data(), uint32_t(all.size())), all.size()) << kind;
    EXPECT_TRUE(all == m.bytes) << kind << ", buffer " << bufSize;
}

TEST(ObStream, MixedReadWriteSeekMatchesAPlainByteVector) {
    for (uint16_t bufSize : {uint16_t(0), uint16_t(1), uint16_t(7), uint16_t(512), ObStream::DEFAULT_BUFFER_SIZE}) {
        // uint32_t(0) and not a plain 0, which could also be taken as a null pointer for the
        // constructor that reads given bytes.
        MemoryStream mem(uint32_t(0), 1);
        MixedWorkMatchesModel(mem, bufSize, "memory");
        TempDir dir;
        // Declared after dir and therefore destroyed before it, so the file is closed when its
        // directory is removed.
        FileStream file(String(dir.File("mixed").c_str()), STREAM_READWRITE | STREAM_TRUNC);
        ASSERT_TRUE(file.IsOpen());
        MixedWorkMatchesModel(file, bufSize, "file");
    }
}

TEST(ObStream, ReadLineKnowsCrLfAndCrLf) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } rows[] = {
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"LF", "ab\ncd\n", {"ab", "cd"}},
        {"CR", "ab\rcd\r", {"ab", "cd"}},
        {"mixed, last without end", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"empty lines", "\r\n\r\n\n\r", {"", "", "", ""}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"nothing", "", {}},
        {"1252 text",
         "gr\xF6\xDF"
         "e\r\n",
         {"gr\xF6\xDF"
          "e"}},
    };
    // With a buffer of one byte, CR and LF never lie in the buffer together, so a CR LF pair must
    // be recognised across two fills. "\r\n\r\n\n\r" has four ends and gives four empty lines.
    for (uint16_t bufSize : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3), ObStream::DEFAULT_BUFFER_SIZE}) {
        for (const Row& r : rows) {
            MemoryStream s(r.text.data(), uint32_t(r.text.size()));
            s.SetBufferSize(bufSize);
            std::vector<std::string> got;
            // ReadLine returns false when no line is left and sets eof but no error, unlike the >>
            // operators. A last line without an end still counts.
            String line;
            while (s.ReadLine(line)) got.emplace_back(line.GetStr(), line.Len());
            EXPECT_EQ(got, r.lines) << r.name << ", buffer " << bufSize;
            EXPECT_TRUE(s.IsEof()) << r.name;
            EXPECT_EQ(s.GetError(), 0u) << r.name << ": running out of lines is no error";
        }
    }
}

TEST(ObStream, WriteLineEndsWithCrLfOrTheChosenDelimiter) {
    MemoryStream s;
    s.WriteLine(String("eins"));
    // Applies to lines written from here on; the first keeps its CR LF.
    s.SetLineDelimiter(String("\n"));
    s.WriteLine(String("zwei"));
    s.WriteLine(String());
    std::string expected = "eins\r\nzwei\n\n";
    EXPECT_EQ(Bytes(s), std::vector<uint8_t>(expected.begin(), expected.end()));
}

TEST(FileStream, WritesAndReadsBack) {
    TempDir dir;
    // A 1252 name reaches the file system in UTF-8.
    String name1252 = String(dir.File("").c_str()) +
                      "gr\xF6\xDF"
                      "e.dat";
    {
        FileStream w(name1252, STREAM_WRITE | STREAM_TRUNC);
        ASSERT_TRUE(w.IsOpen());
        // Each round takes 19 bytes: 4 for the number, 8 for the double and 7 for the text, which
        // is a length of 2 bytes and 5 letters. The block around the writer ends before the size
        // is checked, so the buffered rest has been written by then.
        for (uint32_t i = 0; i < 5000; ++i) w << i << double(i) / 3 << String("Zeile");
        EXPECT_EQ(w.GetError(), 0u);
    }
    struct stat st;
    ASSERT_EQ(::stat(dir.File("gr\xC3\xB6\xC3\x9F"
                              "e.dat")
                         .c_str(),
                     &st),
              0);
    EXPECT_EQ(st.st_size, 5000 * (4 + 8 + 7));

    FileStream r(name1252, STREAM_READ);
    ASSERT_TRUE(r.IsOpen());
    for (uint32_t i = 0; i < 5000; ++i) {
        uint32_t v = 0;
        double d = 0;
        String s;
        r >> v >> d >> s;
        ASSERT_EQ(v, i);
        // An exact comparison is right here, as the stream stores all 8 bytes of the double.
        ASSERT_EQ(d, double(i) / 3);
        ASSERT_EQ(s, String("Zeile"));
    }
    EXPECT_EQ(r.GetError(), 0u);
    // Starts at 1 so that the zero given by the failed read can be seen.
    uint8_t b = 1;
    r >> b;
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(r.IsEof());

    // Read only: writes are refused and the file stays.
    FileStream ro(name1252, STREAM_READ);
    ro << uint32_t(7);
    // Flush must not bring the refused bytes into the file; its size is checked again below.
    ro.Flush();
    EXPECT_EQ(ro.GetError(), uint32_t(ERRCODE_IO_CANTWRITE));
    ASSERT_EQ(::stat(dir.File("gr\xC3\xB6\xC3\x9F"
                              "e.dat")
                         .c_str(),
                     &st),
              0);
    EXPECT_EQ(st.st_size, 5000 * (4 + 8 + 7));
}

// STREAM_WRITE alone creates a missing file but does not empty an existing one. The second writer
// replaces the first two bytes, so the reader finds 0xAAAA, then the other half of the first
// value, then the second value.
TEST(FileStream, WriteWithoutTruncKeepsTheRest) {
    TempDir dir;
    String name(dir.File("keep").c_str());
    {
        FileStream w(name, STREAM_WRITE);
        w << uint32_t(0x11111111) << uint32_t(0x22222222);
    }
    {
        FileStream w(name, STREAM_WRITE);
        w << uint16_t(0xAAAA);
    }
    FileStream r(name, STREAM_READ);
    uint16_t a = 0, b = 0;
    uint32_t c = 0;
    r >> a >> b >> c;
    EXPECT_EQ(a, 0xAAAA);
    EXPECT_EQ(b, 0x1111);
    EXPECT_EQ(c, 0x22222222u);
    EXPECT_EQ(r.GetError(), 0u);
}

TEST(FileStream, OpenFailuresSetTheirError) {
    TempDir dir;
    struct Row {
        const char* name;
        std::string path;
        uint16_t mode;
        uint32_t error;
    } rows[] = {
        {"missing file", dir.File("nosuch"), STREAM_READ, ERRCODE_IO_NOTEXISTS},
        {"missing directory", dir.File("nosuch/file"), STREAM_WRITE, ERRCODE_IO_NOTEXISTS},
        {"empty name", "", STREAM_READ, ERRCODE_IO_NOTEXISTS},
        {"a directory", dir.File(""), STREAM_READ, ERRCODE_IO_ACCESSDENIED},
        {"a directory for writing", dir.File(""), STREAM_WRITE, ERRCODE_IO_ACCESSDENIED},
    };
    // Open returns false and leaves the reason in GetError. A stream that failed to open can still
    // be read from and gives zeros, so v must change from 5 to 0.
    for (const Row& r : rows) {
        FileStream f;
        EXPECT_FALSE(f.Open(String(r.path.c_str()), r.mode)) << r.name;
        EXPECT_FALSE(f.IsOpen()) << r.name;
        EXPECT_EQ(f.GetError(), r.error) << r.name;
        uint32_t v = 5;
        f >> v;
        EXPECT_EQ(v, 0u) << r.name;
    }
    // Left out for root, whose access does not depend on the permission bits. TempDir can still
    // remove the locked file, as deleting needs rights on the directory and not on the file.
    if (::geteuid() != 0) {
        std::string locked = dir.File("locked");
        { FileStream w(String(locked.c_str()), STREAM_WRITE); }
        ::chmod(locked.c_str(), 0);
        FileStream f;
        EXPECT_FALSE(f.Open(String(locked.c_str()), STREAM_READ));
        EXPECT_EQ(f.GetError(), uint32_t(ERRCODE_IO_ACCESSDENIED));
    }
}

}  // namespace

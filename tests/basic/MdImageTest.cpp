// The p-code image: its stored form read back, the verifier that refuses
// damaged images, and the disassembler's listing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "basic/MdAssembler.h"
#include "basic/MdDisassembler.h"
#include "basic/MdImage.h"
#include "basic/MdOpCode.h"
#include "rtools/ObStream.h"

namespace {

// ASSERT cannot be used in a function that returns a value, so a failed assembly is reported and
// the caller goes on with whatever the image holds.
MDIMAGE Assemble(const char* text) {
    MDIMAGE image;
    String error;
    EXPECT_TRUE(MdAssemble(text, image, error)) << error.GetStr();
    return image;
}

std::vector<uint8_t> Saved(MDIMAGE& image) {
    MemoryStream out;
    EXPECT_TRUE(image.SAVE(out));
    const uint8_t* d = out.GetData();
    return std::vector<uint8_t>(d, d + out.GetEndOfData());
}

bool Loads(const std::vector<uint8_t>& bytes, MDIMAGE& image) {
    MemoryStream in(bytes.data(), uint32_t(bytes.size()));
    return image.LOAD(in);
}

// STMNT carries line and column: 2 3 is the x and 2 11 the y of the second source line. The
// numbers behind a .public are its first and last line, and pool Main holds the locals of the
// procedure of that name. The tests below check these values one by one, so a change here has to
// be made there too.
const char* const kProgram = R"(
.name Modul1
.comment Zwei Prozeduren
.src Sub Main
.src   x = 1 : y = 2
.src End Sub
.option 1
.pool 0 module
.sym Zahl Integer
.pool Main local
.sym x Double
.sym s String 8
.public Main Variant 1 3
    STMNT 2 3
    CONST 1
    STORE M0 Integer
    STMNT 2 11
    NUMBER "2.5"
    STORE L0 Double
    JUMP weiter
weiter:
    LEAVE
.public Doppelt Integer 4 4
    CONST -7
    LEAVE
)";

TEST(MdImage, SavedImageLoadsBackEqual) {
    MDIMAGE image = Assemble(kProgram);
    const std::vector<uint8_t> bytes = Saved(image);
    // The header record's length covers every record behind it.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    uint32_t length = 0;
    // The length sits at offset 2, behind the two letters, and is followed by a 16-bit count,
    // which makes the header 8 bytes. memcpy is used because that offset is not aligned for a
    // 32-bit read.
    std::memcpy(&length, &bytes[2], 4);
    EXPECT_EQ(length + 8, bytes.size());

    MDIMAGE back;
    ASSERT_TRUE(Loads(bytes, back));
    EXPECT_EQ(back.GetName(), "Modul1");
    EXPECT_EQ(back.GetComment(), "Zwei Prozeduren");
    EXPECT_EQ(back.GetSource(), image.GetSource());
    EXPECT_EQ(back.GetOptionBase(), 1);
    ASSERT_EQ(back.GetCodeSize(), image.GetCodeSize());
    EXPECT_EQ(std::memcmp(back.GetCode(), image.GetCode(), image.GetCodeSize()), 0);
    ASSERT_EQ(back.GetPublicCount(), 2);
    EXPECT_EQ(back.GetPublicName(1), "Doppelt");
    EXPECT_EQ(back.GetPublic(1)->dataType, 2);
    // The lower-case spelling finds Doppelt too, so case does not matter in the lookup; a name
    // that is not there gives -1.
    EXPECT_EQ(back.GetCodeStart(String("doppelt")), image.GetCodeStart(1));
    EXPECT_EQ(back.GetCodeStart(String("Fehlt")), -1);
    uint16_t first = 0, last = 0;
    EXPECT_TRUE(back.GetLineRange(0, first, last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 3);
    // Symbols are found by pool name, scope and an index from 0: Main's locals are x (0) and s
    // (1), whose length 8 comes from "String 8".
    const MDSYMBOL* s = back.GetSymbol(image.GetPublic(0)->name, MDSCOPE_LOCAL, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(back.GETSTRING(s->name), "s");
    EXPECT_EQ(s->length, 8);
    // The count is the first number past the table; asking for it gives an empty text.
    EXPECT_EQ(back.GETSTRING(back.GetStringCount()), "");
    // Saving the loaded image must give the same bytes, which also covers stored values not
    // compared above.
    EXPECT_EQ(Saved(back), bytes);
}

TEST(MdImage, EmptyImageIsOnlyTheHeader) {
    MDIMAGE image;
    // Nothing but the name is set, and the size below leaves no room for records of empty tables.
    image.SetName(String("Leer"));
    const std::vector<uint8_t> bytes = Saved(image);
    // Header (8 + 24) and the name record (8 + 2 + 4).
    EXPECT_EQ(bytes.size(), 32u + 14u);
    MDIMAGE back;
    EXPECT_TRUE(Loads(bytes, back));
    EXPECT_FALSE(back.HasCode());
    EXPECT_EQ(back.GetName(), "Leer");
}

// Little-endian record builders for hand-made images.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u16(uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
        return *this;
    }
    Bytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    Bytes& raw(std::initializer_list<uint8_t> v) {
        b.insert(b.end(), v);
        return *this;
    }
    // A record is two letters, a 32-bit body length, a 16-bit count and the body. The count is
    // written as given and not compared with the body, so that a test can build records whose
    // count is wrong.
    Bytes& record(char a, char c, uint16_t count, const Bytes& body) {
        u16(uint16_t(uint8_t(a) | (uint8_t(c) << 8))).u32(uint32_t(body.b.size())).u16(count);
        b.insert(b.end(), body.b.begin(), body.b.end());
        return *this;
    }
};

// The header is itself a record whose length covers all that follows: six 32-bit numbers, the
// version first, and then the inner records.
std::vector<uint8_t> Image(uint32_t version, const Bytes& records) {
    Bytes body;
    body.u32(version).u32(9).u32(0).u32(0).u32(0).u32(0);
    body.b.insert(body.b.end(), records.b.begin(), records.b.end());
    Bytes all;
    all.record('B', 'M', 1, body);
    return all.b;
}

TEST(MdImage, OlderVersionsAndUnknownRecords) {
    // Version 1: publics without data type; an unknown record is skipped.
    Bytes r;
    r.record('P', 'C', 1, Bytes().raw({MD_NOP, MD_LEAVE}));
    r.record('Z', 'Z', 3, Bytes().raw({1, 2, 3, 4, 5}));
    // A version 1 entry is 6 bytes, name number and start; version 2 adds 2 bytes for the data
    // type, which reads as 0 here. Start 1 is the LEAVE behind the one-byte NOP.
    r.record('P', 'U', 1, Bytes().u16(0).u32(1));
    // The body is one offset per string, the buffer's length and the buffer: "Main" and its 0 byte
    // make 5.
    r.record('S', 'T', 1, Bytes().u32(0).u32(5).raw({'M', 'a', 'i', 'n', 0}));
    MDIMAGE v1;
    ASSERT_TRUE(Loads(Image(1, r), v1));
    ASSERT_EQ(v1.GetPublicCount(), 1);
    EXPECT_EQ(v1.GetPublicName(0), "Main");
    EXPECT_EQ(v1.GetPublic(0)->dataType, 0);
    EXPECT_EQ(v1.GetCodeStart(0), 1);

    Bytes old;
    old.record('P', 'C', 1, Bytes().raw({MD_LEAVE}));
    // The older Pu entry has a 16-bit start and so takes 4 bytes. ME ends the reading, which
    // leaves the string table empty; the load succeeds even though the public refers to string 0.
    old.record('P', 'u', 1, Bytes().u16(0).u16(0));
    old.record('M', 'E', 0, Bytes());
    old.record('S', 'T', 1, Bytes().u32(0).u32(2).raw({'X', 0}));  // behind the end: not read
    MDIMAGE older;
    ASSERT_TRUE(Loads(Image(2, old), older));
    EXPECT_EQ(older.GetPublicCount(), 1);
    EXPECT_EQ(older.GetStringCount(), 0);
}

TEST(MdImage, TextsOfAnotherCharacterSetAreConverted) {
    Bytes r;
    r.record('S', 'T', 1, Bytes().u32(0).u32(3).raw({0x84, 'x', 0}));  // code page 437: a umlaut
    // Built by hand because Image() fixes the second header number, the character set, at 9; with
    // 3 the texts are converted from code page 437.
    Bytes body;
    body.u32(2).u32(3).u32(0).u32(0).u32(0).u32(0);
    body.b.insert(body.b.end(), r.b.begin(), r.b.end());
    Bytes all;
    all.record('B', 'M', 1, body);
    MDIMAGE image;
    ASSERT_TRUE(Loads(all.b, image));
    EXPECT_EQ(image.GETSTRING(0), "\xE4x");
    EXPECT_EQ(image.GetCharSet(), CHARSET_SYSTEM);
}

// Each row is damaged in one way; LOAD refuses it and VERIFY names error 51.
TEST(MdImage, DamagedImagesAreRefused) {
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Bytes strings = Bytes().record('S', 'T', 1, Bytes().u32(0).u32(2).raw({'A', 0}));
    // Adds a valid table with the single string "A" to the given bytes, so only the code can be at
    // fault. String number 0 exists, and 1 is already beyond the table.
    auto code = [&](std::initializer_list<uint8_t> c) {
        Bytes r;
        r.record('P', 'C', 1, Bytes().raw(c));
        r.b.insert(r.b.end(), strings.b.begin(), strings.b.end());
        return Image(2, r);
    };
    MDIMAGE good = Assemble(kProgram);
    std::vector<uint8_t> truncated = Saved(good);
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> newer = Image(3, Bytes());

    // Operands are 16 bits, low byte first. CONST 1 fills offsets 0 to 2, so JUMP 1 lands inside
    // it; RESUME 2 points into its own operand, while 1 would mean NEXT and not an address. ONJUMP
    // 2 needs two jumps behind it and finds one. The huge lengths check that a size is held
    // against the bytes really present, and 0x4350 is the letters P and C of a code record.
    const Row rows[] = {
        {"truncated image", truncated},
        {"newer version", newer},
        {"only part of a record header", {'B', 'M', 2, 0}},
        {"jump past the code", code({MD_JUMP, 9, 0, MD_LEAVE})},
        {"jump into an instruction", code({MD_CONST, 1, 0, MD_JUMP, 1, 0})},
        {"gosub past the code", code({MD_GOSUB, 0xFF, 0xFF})},
        {"resume to no instruction", code({MD_RESUME, 2, 0})},
        {"error handler past the code", code({MD_ERRHDL, 5, 0, MD_LEAVE})},
        {"string number beyond the table", code({MD_STRING, 1, 0})},
        {"call of a string beyond the table", code({MD_CALL, 7, 0})},
        {"byte that is no instruction", code({MD_NOP, 0x2C})},
        {"byte 0x57", code({0x57, 0, 0})},
        {"byte 0x91", code({0x91, 0, 0, 0, 0})},
        {"instruction cut by the code's end", code({MD_LOAD, 0, 0x20})},
        {"jump table shorter than its count", code({MD_ONJUMP, 2, 0, MD_JUMP, 0, 0})},
        {"jump table holding no jump", code({MD_ONJUMP, 1, 0, MD_CONST, 0, 0})},
        {"public starting past the code",
         Image(2, Bytes()
                      .record('P', 'C', 1, Bytes().raw({MD_LEAVE}))
                      .record('P', 'U', 1, Bytes().u16(0).u32(4).u16(0))
                      .record('S', 'T', 1, Bytes().u32(0).u32(2).raw({'A', 0})))},
        {"string offset past the buffer", Image(2, Bytes().record('S', 'T', 1, Bytes().u32(9).u32(2).raw({'A', 0})))},
        {"last string without its 0 byte", Image(2, Bytes().record('S', 'T', 1, Bytes().u32(0).u32(2).raw({'A', 'B'})))},
        {"string buffer longer than its record",
         Image(2, Bytes().record('S', 'T', 1, Bytes().u32(0).u32(0xFFFF0000).raw({'A', 0})))},
        {"more publics than the record holds", Image(2, Bytes().record('P', 'U', 900, Bytes().u16(0)))},
        {"record longer than its image", Image(2, Bytes().u16(0x4350).u32(0x7FFFFFFF).u16(1))},
        {"symbols of a pool the directory lacks",
         Image(2, Bytes().record('S', 'Y', 1, Bytes().u16(0).u16(1).u16(0).u16(12).u16(0)))},
        {"symbols record shorter than the pool",
         Image(2, Bytes()
                      .record('P', 'D', 1, Bytes().u16(0).u16(40).u16(1))
                      .record('S', 'Y', 40, Bytes().u16(0).u16(1).u16(0).u16(12).u16(0)))},
        {"pool whose symbols never come", Image(2, Bytes().record('P', 'D', 1, Bytes().u16(0).u16(1).u16(1)))},
        {"line ranges not one per public",
         Image(2, Bytes()
                      .record('P', 'C', 1, Bytes().raw({MD_LEAVE}))
                      .record('P', 'U', 1, Bytes().u16(0).u32(0).u16(0))
                      .record('L', 'R', 2, Bytes().u16(1).u16(1).u16(2).u16(2)))},
    };
    for (const Row& row : rows) {
        MDIMAGE image;
        EXPECT_FALSE(Loads(row.bytes, image)) << row.what;
        EXPECT_TRUE(image.IsError()) << row.what;
    }
    // A well-formed hand-made image passes, so the rows fail for their fault.
    MDIMAGE ok;
    // CONST lies at 0, JUMP at 3 goes back to 0, where an instruction starts, and STRING at 6 uses
    // string 0, which exists.
    EXPECT_TRUE(Loads(code({MD_CONST, 1, 0, MD_JUMP, 0, 0, MD_STRING, 0, 0}), ok));
    EXPECT_EQ(ok.VERIFY(), 0);
}

TEST(MdImage, BuildersSetTheErrorFlagBeyondWhatWasAllocated) {
    MDIMAGE image;
    image.AllocPublics(1);
    image.AddPublic(0, 0, 0);
    EXPECT_FALSE(image.IsError());
    image.AddPublic(0, 0, 0);
    EXPECT_TRUE(image.IsError());

    MDIMAGE strings;
    // There are 70 slots, so the byte limit is reached before the count. Each string takes 1000
    // bytes and its 0 byte: 65 make 65065, below 0xFF00 (65280), and one more would make 66066.
    strings.AllocStrings(70);
    String kilo;
    kilo.Fill(1000, 'x');
    for (int i = 0; i < 65; ++i) strings.AddString(kilo);
    EXPECT_FALSE(strings.IsError());
    strings.AddString(kilo);  // past 0xFF00 bytes
    EXPECT_TRUE(strings.IsError());
}

TEST(MdDisassembler, ListsInstructionsWithSourceLinesAndLabels) {
    MDIMAGE image = Assemble(R"(
.src Sub Main
.src   x = 1 : Print x
.pool 0 module
.sym Zahl Integer
.public Main
    STMNT 2 3
    CONST -1
    STORE M0! Integer
    STMNT 2 11
    LOAD M0() Variant
    PRINT
    PRCHAR 10
    GOSUB 0
    RESUME hier
hier:
    RESUME 1
    CVT 15
    OPEN 0x101 17
    GET "Wert" 5
    CLOSE 0
)");
    // Each line of the listing has the offset, the opcode, its 16-bit operands in hex and the
    // readable form. Offsets grow by the instruction's size: STMNT takes 5 bytes and CONST 3, so
    // STORE stands at 0008. The source line is printed once although two STMNTs refer to it, M0 is
    // shown by its pool name Zahl, and the assembler's label "hier" comes back as Lbl0021, named
    // after its offset.
    MDDISASSEMBLER dis(image);
    String text;
    dis.DISASSEMBLE(text);
    EXPECT_STREQ(text.GetStr(),
                 ";   x = 1 : Print x\n"
                 "0000                Main:\n"
                 "0000 8B 0002 0003   \tSTMNT\t2,3\n"
                 "0005 42 FFFF        \tCONST\t-1\n"
                 "0008 81 3000 0002   \tSTORE\tZahl\t; module, Integer, ByVal\n"
                 "000D 8B 0002 000B   \tSTMNT\t2,11\n"
                 "0012 80 2000 200C   \tLOAD\tZahl\t; module array, Variant\n"
                 "0017 24             \tPRINT\t\n"
                 "0018 54 000A        \tPRCHAR\t'\\n'\n"
                 "001B 4D 0000        \tGOSUB\tLbl0000\n"
                 "001E 52 0021        \tRESUME\tLbl0021\n"
                 "0021                Lbl0021:\n"
                 "0021 52 0001        \tRESUME\tNEXT\n"
                 "0024 45 000F        \tCVT\ttype 15\n"
                 "0027 8D 0101 0011   \tOPEN\t0101, Input, Binary\n"
                 "002C 8F 0002 0005   \tGET\tWert,PROPERTY\n"
                 "0031 53 0000        \tCLOSE\tAll\n");
}

TEST(MdDisassembler, EndsAtAByteThatIsNoInstruction) {
    MDIMAGE image;
    const uint8_t code[] = {MD_NOP, 0x2C, MD_NOP};
    // SetCode takes bytes that LOAD would refuse. The length of an unknown instruction is not
    // known either, so the listing stops in front of 0x2C and the second NOP does not appear.
    image.SetCode(code, 3);
    MDDISASSEMBLER dis(image);
    String text;
    dis.DISASSEMBLE(text);
    EXPECT_STREQ(text.GetStr(), "0000 00             \tNOP\t\n");

    MDIMAGE empty;
    MDDISASSEMBLER none(empty);
    // text still holds the listing from above, so this also checks that DISASSEMBLE replaces it
    // and does not append.
    none.DISASSEMBLE(text);
    EXPECT_TRUE(text.IsEmpty());
}

TEST(MdAssembler, ReportsTheLineOfAnError) {
    const struct {
        const char* text;
        const char* error;
    } rows[] = {
        {"NOP\nFOO 1", "Zeile 2: unbekannter Befehl FOO"},
        {"JUMP nirgends", "Zeile 1: Marke fehlt: nirgends"},
        {"CONST", "Zeile 1: Operand fehlt"},
        {"STORE X1 Integer", "Zeile 1: Variable erwartet: X1"},
        {"NOP 3", "Zeile 1: zu viele Operanden"},
    };
    for (const auto& row : rows) {
        MDIMAGE image;
        String error;
        EXPECT_FALSE(MdAssemble(row.text, image, error)) << row.text;
        EXPECT_STREQ(error.GetStr(), row.error);
    }
}

}  // namespace

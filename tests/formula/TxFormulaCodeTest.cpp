/*
 * Formula code is built token by token and compared with bytes written out by hand, so that any
 * change to its layout fails here. Two forms are covered: token code, which keeps the formula in
 * typed order with all reference flags and closes with an end token, and the shorter RPN form,
 * which drops the flags. The remaining tests feed the reading functions cut, malformed and random
 * bytes, where a length of 0 means "not a token", and check the size limits. Each test builds its
 * own data; only the helpers for bytes and references are shared.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formula/TxFormulaCode.h"
#include "formula/TxOpCode.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes out, so the result stays valid when the token is changed afterwards.
Bytes TokenBytes(const TxFormulaToken& t) { return Bytes(t.GetBytes(), t.GetBytes() + t.GetLength()); }
Bytes CodeBytes(const TxFormulaCode& c) { return Bytes(c.GetData(), c.GetData() + c.GetLength()); }

std::string Hex(const Bytes& b) {
    std::string s;
    // Two digits, a space and the closing NUL.
    char buf[4];
    for (uint8_t v : b) {
        snprintf(buf, sizeof buf, "%02X ", v);
        s += buf;
    }
    return s;
}

TxRefData Ref(uint16_t c, uint16_t r, uint16_t t, uint8_t cr, uint8_t rr, uint8_t tr, uint8_t named) {
    TxRefData ref;
    // Both corners get the same position, but only the first gets the flags. That is the shape in
    // which a single reference reads back, and RefRoundTrip depends on it.
    ref.nCol = ref.nCol2 = c;
    ref.nRow = ref.nRow2 = r;
    ref.nTab = ref.nTab2 = t;
    ref.bColRel = cr;
    ref.bRowRel = rr;
    ref.bTabRel = tr;
    ref.bTabNamed = named;
    return ref;
}

TxRefData Range() {
    // Tabelle2.A$1:$C5 seen from another table: corners A1 (col rel, row abs)
    // and C5 (col abs, row rel), both on table 1, first corner named.
    TxRefData ref;
    ref.nCol = 0;
    ref.nRow = 0;
    ref.nTab = 1;
    ref.bColRel = 1;
    ref.bRowRel = 0;
    ref.bTabRel = 1;
    ref.bTabNamed = 1;
    ref.nCol2 = 2;
    ref.nRow2 = 4;
    ref.nTab2 = 1;
    ref.bColRel2 = 0;
    ref.bRowRel2 = 1;
    ref.bTabRel2 = 1;
    ref.bTabNamed2 = 0;
    return ref;
}

// Golden bytes of the token code of one token of every layout.
TEST(TxFormulaToken, GoldenTokenBytes) {
    struct Row {
        const char* name;
        TxFormulaToken token;
        Bytes bytes;
    };
    std::vector<Row> rows;
    auto add = [&](const char* name, auto setup, Bytes bytes) {
        // The token starts out empty and setup gives it its content, so one table can hold every
        // layout.
        Row r{name, TxFormulaToken(), std::move(bytes)};
        setup(r.token);
        rows.push_back(std::move(r));
    };
    // The first two bytes are the opcode, low byte first. Constants and references share opcode 0
    // and are told apart by the third byte: 0 byte, 1 number, 2 text, 3 single reference, 4 double
    // reference.
    add("byte 7", [](TxFormulaToken& t) { t.SetByte(7); }, {0x00, 0x00, 0x00, 0x07});
    // The value is an IEEE double, low byte first: 1.0 is 3FF0 followed by zeros, so F0 3F comes
    // last. With opcode and kind that makes 11 bytes.
    add("number 1", [](TxFormulaToken& t) { t.SetNumber(1.0); },
        {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F});
    add("number -2.5", [](TxFormulaToken& t) { t.SetNumber(-2.5); },
        {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0});
    // The stored length counts the closing NUL: 3 for "ab". An empty text therefore has length 1,
    // and a length of 0 is malformed.
    add("text ab", [](TxFormulaToken& t) { EXPECT_TRUE(t.SetString(String("ab"))); },
        {0x00, 0x00, 0x02, 0x03, 0x00, 'a', 'b', 0x00});
    add("empty text", [](TxFormulaToken& t) { EXPECT_TRUE(t.SetString(String())); },
        {0x00, 0x00, 0x02, 0x01, 0x00, 0x00});
    add("single $B$2", [](TxFormulaToken& t) { t.SetSingleRef(Ref(1, 1, 0, 0, 0, 1, 0)); },
        {0x00, 0x00, 0x03, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00});
    // Column, row and table are words, then come four flag bytes: column, row and table relative,
    // table named. Row 8192 is stored counted from 0 as 8191, 0x1FFF, hence FF 1F.
    add("single $Tabelle3.IV8192", [](TxFormulaToken& t) { t.SetSingleRef(Ref(255, 8191, 2, 1, 1, 0, 1)); },
        {0x00, 0x00, 0x03, 0xFF, 0x00, 0xFF, 0x1F, 0x02, 0x00, 0x01, 0x01, 0x00, 0x01});
    // Six words for the two corners, then eight flags: the three relative flags of the first
    // corner, the three of the second, and last the two named flags. In all 3 + 12 + 8 = 23 bytes.
    add("double", [](TxFormulaToken& t) { t.SetDoubleRef(Range()); },
        {0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x04,
         0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x00});
    // A name is an opcode of its own with its index as a word and no kind byte: 300 is 0x012C,
    // stored as 2C 01.
    add("range name 300", [](TxFormulaToken& t) { t.SetRangeName(300); }, {0x04, 0x00, 0x2C, 0x01});
    // Opcode 3 followed by the same kind, length and text as a text constant.
    add("add-in F", [](TxFormulaToken& t) { EXPECT_TRUE(t.SetAddIn(String("F"))); },
        {0x03, 0x00, 0x02, 0x02, 0x00, 'F', 0x00});
    add("SUMME", [](TxFormulaToken& t) { t.SetPlain(TXOP_SUM); }, {0xE0, 0x00});
    // An opcode above 255 needs the upper byte: 0x0157 is stored as 57 01.
    add("UNBEKANNT", [](TxFormulaToken& t) { t.SetPlain(TXOP_UNKNOWN); }, {0x57, 0x01});
    for (const Row& r : rows) {
        EXPECT_EQ(Hex(TokenBytes(r.token)), Hex(r.bytes)) << r.name;
        // The length read back from the bytes must equal the length the token reports, or a walk
        // over the code would lose its place.
        EXPECT_EQ(TxFormulaCode::GetTokenLength(r.token.GetBytes(), r.token.GetLength(), 0), r.token.GetLength())
            << r.name;
    }
}

TEST(TxFormulaToken, LongestTextConstant) {
    TxFormulaToken t;
    std::string text(TXTOKEN_MAXTEXTCONST, 'x');
    ASSERT_TRUE(t.SetString(text.c_str(), uint16_t(text.size())));
    // Three bytes of opcode and kind, two of length and 254 of text with its NUL, so the constant
    // has 253 characters.
    EXPECT_EQ(t.GetLength(), 259);
    EXPECT_EQ(TxReadWord(t.GetBytes() + TXCODE_OFS_TEXTLEN), 254);
    EXPECT_EQ(t.GetString(), String(text.c_str()));

    std::string longest(TXTOKEN_MAXTEXT, 'y');
    EXPECT_TRUE(t.SetString(longest.c_str(), uint16_t(longest.size())));
    // The token itself takes more than that constant: 255 characters, 256 with the NUL.
    EXPECT_EQ(t.GetLength(), TXTOKEN_LEN_STRINGBASE + 256);
    std::string tooLong(TXTOKEN_MAXTEXT + 1, 'z');
    EXPECT_FALSE(t.SetString(tooLong.c_str(), uint16_t(tooLong.size())));
    EXPECT_EQ(t.GetString(), String(longest.c_str())) << "a refused text leaves the token as it was";
}

TEST(TxFormulaToken, RefRoundTrip) {
    TxFormulaToken t;
    TxRefData single = Ref(3, 9, 2, 1, 0, 1, 1);
    t.SetSingleRef(single);
    TxRefData back;
    ASSERT_TRUE(t.GetRef(back));
    EXPECT_EQ(back, single) << "a single reference reads with the second corner equal to the first, flags 0";

    t.SetDoubleRef(Range());
    ASSERT_TRUE(t.GetRef(back));
    EXPECT_EQ(back, Range());

    back.nCol2 = 200;
    back.bRowRel2 = 0;
    // PutRef overwrites the position and flags of a token that is already a reference and keeps
    // its kind, so the length stays that of a double reference.
    ASSERT_TRUE(t.PutRef(back));
    TxRefData again;
    ASSERT_TRUE(t.GetRef(again));
    EXPECT_EQ(again, back);
    EXPECT_EQ(t.GetLength(), TXTOKEN_LEN_DOUBLEREF);

    // A number has the same opcode as a reference, so the kind has to be checked as well; a plain
    // opcode has no kind at all.
    t.SetNumber(1);
    EXPECT_FALSE(t.GetRef(back));
    EXPECT_FALSE(t.PutRef(back));
    t.SetPlain(TXOP_ADD);
    EXPECT_FALSE(t.GetRef(back));
}

TEST(TxRefData, OrderSwapsValuesNotFlags) {
    TxRefData r;  // B5:A1
    r.nCol = 1;
    r.nRow = 4;
    r.nTab = 0;
    r.bColRel = 1;
    r.bRowRel = 0;
    r.nCol2 = 0;
    r.nRow2 = 0;
    r.nTab2 = 0;
    r.bColRel2 = 0;
    r.bRowRel2 = 1;
    // Each flag stays with its corner while the values change places: B$5:$A1 becomes A$1:$B5.
    r.Order();
    EXPECT_EQ(r.nCol, 0);
    EXPECT_EQ(r.nRow, 0);
    EXPECT_EQ(r.nCol2, 1);
    EXPECT_EQ(r.nRow2, 4);
    EXPECT_EQ(r.bColRel, 1);
    EXPECT_EQ(r.bRowRel, 0);
    EXPECT_EQ(r.bRowRel2, 1);
}

// A formula of one number is 13 bytes: the number and the end token.
TEST(TxFormulaCode, GoldenFormulas) {
    struct Row {
        const char* formula;
        TxFormulaCode code;
        Bytes bytes;
    };
    std::vector<Row> rows(3);
    rows[0].formula = "=1";
    rows[0].code.AppendNumber(1.0);
    rows[0].code.AppendEnd();
    rows[0].bytes = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, 0x02, 0x00};

    rows[1].formula = "=SUMME(A1;\"x\")";
    // Brackets and separators are tokens too, in the order typed: 2 + 2 + 13 + 2 + 7 + 2 + 2 = 30
    // bytes.
    rows[1].code.AppendOpCode(TXOP_SUM);
    rows[1].code.AppendOpCode(TXOP_OPEN);
    rows[1].code.AppendSingleRef(Ref(0, 0, 0, 1, 1, 1, 0));
    rows[1].code.AppendOpCode(TXOP_SEP);
    rows[1].code.AppendString(String("x"));
    rows[1].code.AppendOpCode(TXOP_CLOSE);
    rows[1].code.AppendEnd();
    rows[1].bytes = {0xE0, 0x00, 0x07, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01,
                     0x01, 0x00, 0x09, 0x00, 0x00, 0x00, 0x02, 0x02, 0x00, 'x',  0x00, 0x08, 0x00, 0x02, 0x00};

    rows[2].formula = "=-N1*2 with N1 a range name";
    rows[2].code.AppendOpCode(TXOP_MINUS);
    rows[2].code.AppendRangeName(1);
    rows[2].code.AppendOpCode(TXOP_MUL);
    // A small whole number can be a byte constant of 4 bytes instead of the 11 of a full number.
    rows[2].code.AppendByte(2);
    rows[2].code.AppendEnd();
    rows[2].bytes = {0x2B, 0x00, 0x04, 0x00, 0x01, 0x00, 0x17, 0x00, 0x00, 0x00, 0x00, 0x02, 0x02, 0x00};

    for (const Row& r : rows) {
        EXPECT_EQ(Hex(CodeBytes(r.code)), Hex(r.bytes)) << r.formula;
        EXPECT_TRUE(r.code.IsValidTokenCode()) << r.formula;
    }
}

// The RPN form of each token: references without their flags, an add-in
// call as its name constant followed by opcode 3, IF with its jump block.
TEST(TxFormulaToken, GoldenRPNBytes) {
    struct Row {
        const char* name;
        TxFormulaToken token;
        Bytes bytes;
    };
    std::vector<Row> rows(6);
    rows[0].name = "single";
    rows[0].token.SetSingleRef(Ref(1, 1, 0, 0, 0, 1, 1));
    // Opcode, kind and three words make 9 bytes; the four flags of the 13-byte token form are
    // gone.
    rows[0].bytes = {0x00, 0x00, 0x03, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00};
    rows[1].name = "double";
    rows[1].token.SetDoubleRef(Range());
    rows[1].bytes = {0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x04, 0x00, 0x01, 0x00};
    rows[2].name = "count byte 3";
    rows[2].token.SetByte(3);
    rows[2].bytes = {0x00, 0x00, 0x00, 0x03};
    rows[3].name = "add-in AB";
    rows[3].token.SetAddIn(String("AB"));
    rows[3].bytes = {0x00, 0x00, 0x02, 0x03, 0x00, 'A', 'B', 0x00, 0x03, 0x00};
    rows[4].name = "SUMME";
    rows[4].token.SetPlain(TXOP_SUM);
    rows[4].bytes = {0xE0, 0x00};
    rows[5].name = "WENN";
    rows[5].token.SetPlain(TXOP_IF);
    // The jump block starts out as zeros; only the two opcode bytes in front of it carry a value.
    rows[5].bytes = Bytes(2 + TXJUMP_BLOCKSIZE, 0);
    rows[5].bytes[0] = 0x05;
    for (const Row& r : rows) {
        // Filled with 0xEE so that a byte WriteRPN leaves out shows up in the comparison.
        Bytes out(r.token.GetRPNLength(), 0xEE);
        EXPECT_EQ(r.token.WriteRPN(out.data()), out.size()) << r.name;
        EXPECT_EQ(Hex(out), Hex(r.bytes)) << r.name;
        // In RPN an add-in is two elements, so the first one is shorter than the whole by the 2
        // bytes of the opcode: 8 of 10 for "AB".
        EXPECT_EQ(TxFormulaCode::GetRPNElementLength(out.data(), uint16_t(out.size()), 0),
                  r.token.GetRPNLength() - (r.token.GetOpCode() == 3 ? 2 : 0))
            << r.name;
    }
}

TEST(TxJumpBlock, Layout) {
    TxJumpBlock b;
    b.nCount = 3;
    // The two bytes differ so that their order shows: after the count byte each position is a
    // word, low byte first, and aPos[2] fills bytes 5 and 6.
    b.aPos[0] = 0x0102;
    b.aPos[1] = 20;
    b.aPos[2] = 0x0800;
    uint8_t raw[TXJUMP_BLOCKSIZE] = {};
    b.Write(raw);
    EXPECT_EQ(raw[0], 3);
    EXPECT_EQ(raw[1], 0x02);
    EXPECT_EQ(raw[2], 0x01);
    EXPECT_EQ(raw[3], 20);
    EXPECT_EQ(raw[6], 0x08);
    TxJumpBlock c;
    c.Read(raw);
    EXPECT_EQ(c.nCount, 3);
    EXPECT_EQ(c.aPos[2], 0x0800);
}

// Malformed bytes never read as a token, and never past their end.
TEST(TxFormulaCode, MalformedTokens) {
    struct Row {
        const char* name;
        Bytes bytes;
        uint16_t tokenLength;  // at offset 0; 0 = malformed
        bool valid;            // as a whole token code
    };
    // A good first token does not make valid code: "no end token" and "bytes after the end" both
    // read a token of 2 bytes but fail as a whole, because the end token has to be there and has
    // to be last.
    const Row rows[] = {
        {"end alone", {0x02, 0x00}, 2, true},
        {"empty", {}, 0, false},
        {"half an opcode", {0x02}, 0, false},
        {"unknown kind", {0x00, 0x00, 0x05, 0x00, 0x02, 0x00}, 0, false},
        {"kind missing", {0x00, 0x00}, 0, false},
        {"number cut short", {0x00, 0x00, 0x01, 0x00, 0x00}, 0, false},
        {"text without NUL", {0x00, 0x00, 0x02, 0x02, 0x00, 'a', 'b', 0x02, 0x00}, 0, false},
        {"text length 0", {0x00, 0x00, 0x02, 0x00, 0x00, 0x02, 0x00}, 0, false},
        {"text longer than code", {0x00, 0x00, 0x02, 0xFF, 0x00, 'a', 0x00}, 0, false},
        {"add-in of kind 1", {0x03, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00}, 0, false},
        {"name word missing", {0x04, 0x00, 0x01}, 0, false},
        {"no end token", {0x15, 0x00}, 2, false},
        {"bytes after the end", {0x02, 0x00, 0x15, 0x00}, 2, false},
        {"double ref cut short", {0x00, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, false},
    };
    for (const Row& r : rows) {
        // An empty vector may give a null pointer, so the length has to be checked before the
        // first byte is read.
        EXPECT_EQ(TxFormulaCode::GetTokenLength(r.bytes.data(), uint16_t(r.bytes.size()), 0), r.tokenLength) << r.name;
        EXPECT_EQ(TxFormulaCode::IsValidTokenCode(r.bytes.data(), uint16_t(r.bytes.size())), r.valid) << r.name;
        TxFormulaToken t;
        // Read must accept exactly the bytes for which GetTokenLength gives a length; if the two
        // disagreed, a walk could stand still on a length of 0.
        EXPECT_EQ(t.Read(r.bytes.data(), uint16_t(r.bytes.size()), 0), r.tokenLength != 0) << r.name;
    }
}

TEST(TxFormulaCode, RPNElementLengths) {
    Bytes ifCode(2 + TXJUMP_BLOCKSIZE, 0);
    ifCode[0] = TXOP_IF;
    EXPECT_EQ(TxFormulaCode::GetRPNElementLength(ifCode.data(), uint16_t(ifCode.size()), 0), 67);
    // One byte short is refused outright; no partial length is given.
    EXPECT_EQ(TxFormulaCode::GetRPNElementLength(ifCode.data(), uint16_t(ifCode.size() - 1), 0), 0)
        << "a jump block cut short";
    const Bytes single = {0x00, 0x00, 0x03, 1, 0, 1, 0, 0, 0};
    EXPECT_EQ(TxFormulaCode::GetRPNElementLength(single.data(), uint16_t(single.size()), 0), 9);
    // The same 9 bytes are whole in RPN but not in token code, which needs 13 for a single
    // reference, so each form has to be walked with its own function.
    EXPECT_EQ(TxFormulaCode::GetTokenLength(single.data(), uint16_t(single.size()), 0), 0)
        << "the RPN form is too short for token code";
}

// Token code stays below 2048 bytes; a token that would reach it is refused.
TEST(TxFormulaCode, LengthLimit) {
    TxFormulaCode code;
    int numbers = 0;
    while (code.AppendNumber(1.0)) ++numbers;
    // 2047 / 11 is 186, and 186 numbers take 2046 bytes; one more would make 2057.
    EXPECT_EQ(numbers, 2047 / 11);
    EXPECT_EQ(code.GetLength(), 186 * 11);
    // Two more bytes would reach exactly 2048, which is already too many, so the first attempt is
    // refused and the length stays as it was.
    while (code.AppendOpCode(TXOP_ADD)) {
    }
    EXPECT_EQ(code.GetLength(), 2046);
    // The end token gets no reserved space: code filled this far cannot be closed any more.
    EXPECT_FALSE(code.AppendEnd());
    EXPECT_EQ(code.GetLength(), 2046);

    TxFormulaCode copy(code);
    EXPECT_EQ(copy, code);
    // The length passed is more than the source holds, so it must be refused before anything is
    // copied. Unlike a refused append, this leaves the code empty.
    EXPECT_FALSE(copy.Assign(code.GetData(), 2049));
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(TxFormulaCode, ReadWalksTokenCode) {
    TxFormulaCode code;
    code.AppendOpCode(TXOP_SUM);
    code.AppendOpCode(TXOP_OPEN);
    code.AppendDoubleRef(Range());
    code.AppendOpCode(TXOP_CLOSE);
    code.AppendEnd();
    std::vector<uint16_t> ops;
    TxFormulaToken t;
    // Each step moves on by the length of the token just read. The ASSERT stops the test on a
    // failed read, where that length could not be relied on. The range shows up in the list as
    // TXOP_PUSH.
    for (uint16_t pos = 0; pos < code.GetLength(); pos = uint16_t(pos + t.GetLength())) {
        ASSERT_TRUE(t.Read(code.GetData(), code.GetLength(), pos));
        ops.push_back(t.GetOpCode());
    }
    EXPECT_EQ(ops, (std::vector<uint16_t>{TXOP_SUM, TXOP_OPEN, TXOP_PUSH, TXOP_CLOSE, TXOP_END}));
}

// Walking arbitrary bytes stays inside them (the sanitizer build checks the
// reads): every length answered fits, and a valid code walks to its end.
TEST(TxFormulaCode, ArbitraryBytesStayInside) {
    // A small generator with a fixed start gives the same bytes on each platform and run. The
    // unsigned state simply wraps, and each draw is 0 to 32767.
    uint32_t state = 1;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 3000; ++round) {
        // From 0 to 39 bytes, so empty input comes up as well.
        Bytes b(next() % 40);
        for (uint8_t& v : b) v = uint8_t(next() % 7 == 0 ? next() : next() % 6);  // mostly small opcodes and kinds
        const uint16_t len = uint16_t(b.size());
        // Every offset is tried, including those in the middle of a token, where the bytes mean
        // something else.
        for (uint16_t pos = 0; pos < len; ++pos) {
            uint16_t t = TxFormulaCode::GetTokenLength(b.data(), len, pos);
            uint16_t r = TxFormulaCode::GetRPNElementLength(b.data(), len, pos);
            // Malformed bytes give 0, which always fits; the check is for lengths that reach past
            // the end.
            ASSERT_LE(pos + t, len);
            ASSERT_LE(pos + r, len);
            TxFormulaToken token;
            // Whatever reads as a token is also asked for a text and a reference, even if it holds
            // neither. The answers are not compared; only the memory they touch matters.
            if (token.Read(b.data(), len, pos)) {
                String text = token.GetString();
                TxRefData ref;
                token.GetRef(ref);
            }
        }
        TxFormulaCode::IsValidTokenCode(b.data(), len);
    }
}

TEST(TxFormulaError, Codes) {
    // The values are written as plain numbers on purpose, so that renumbering a code fails here.
    // 0x7fff is 32767, the largest signed 16-bit value.
    EXPECT_EQ(TXERR_BADCHAR, 501);
    EXPECT_EQ(TXERR_CIRCULAR, 522);
    EXPECT_EQ(TXERR_UNKNOWNNAME, 525);
    EXPECT_EQ(TXERR_RANGERESULT, 526);
    EXPECT_EQ(TXERR_NOTAVAILABLE, 0x7fff);
}

}  // namespace

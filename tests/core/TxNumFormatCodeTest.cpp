/*
 * Tests a number format kept as code string, language and country instead of as a key, which is
 * valid only in its own formatter. A key is turned into such a code, stored and loaded, and GetKey
 * then finds or adds the code in another formatter. Keys and codes that a formatter can't use end
 * up at the standard format.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "core/TxNumFormatCode.h"
#include "numfmt/NumberFormatter.h"
#include "rtools/LocaleSettings.h"
#include "rtools/ObStream.h"

namespace {

// Read from the global settings at each call, so the expected values follow the program's locale
// instead of assuming one.
uint16_t ProgramLanguage() { return GetGlobalLocaleSettings().GetLanguage(); }
uint16_t ProgramCountry() { return GetGlobalLocaleSettings().GetCountry(); }

TEST(TxNumFormatCode, DefaultIsStandardInTheProgramLocale) {
    TxNumFormatCode c;
    EXPECT_EQ(std::string(c.GetFormatCode().GetStr()), "Standard");
    EXPECT_EQ(c.GetLanguage(), ProgramLanguage());
    EXPECT_EQ(c.GetCountry(), ProgramCountry());
}

// The layout is a 16-bit length, the characters without a terminating zero, then language and
// country, all numbers with the low byte first: 2 + 8 + 2 + 2 = 14 bytes.
TEST(TxNumFormatCode, DefaultStoresTheStringAndTheTwoLocaleValues) {
    MemoryStream ms;
    ASSERT_TRUE(TxNumFormatCode().Store(ms));
    const uint16_t lang = ProgramLanguage(), ctry = ProgramCountry();
    const uint8_t expected[] = {8,
                                0,
                                'S',
                                't',
                                'a',
                                'n',
                                'd',
                                'a',
                                'r',
                                'd',
                                uint8_t(lang),
                                uint8_t(lang >> 8),
                                uint8_t(ctry),
                                uint8_t(ctry >> 8)};
    ASSERT_EQ(ms.GetEndOfData(), sizeof expected);
    EXPECT_EQ(std::memcmp(ms.GetData(), expected, sizeof expected), 0);
}

TEST(TxNumFormatCode, StreamRoundTrip) {
    NumberFormatter fmt(1033, 1);
    uint16_t pos = 0, type = 0;
    uint32_t key = 0;
    ASSERT_TRUE(fmt.PutEntry(String("#,##0.0"), pos, type, key, 1033, 1));
    TxNumFormatCode c(key, fmt);
    MemoryStream ms;
    ASSERT_TRUE(c.Store(ms));
    // Storing leaves the position behind the data, so loading has to start again from the
    // beginning.
    ms.Seek(0);
    TxNumFormatCode back(ms);
    EXPECT_EQ(back, c);
    EXPECT_EQ(std::string(back.GetFormatCode().GetStr()), "#,##0.0");
    EXPECT_EQ(back.GetLanguage(), 1033);
    EXPECT_EQ(back.GetCountry(), 1);
    // A short stream reports the error.
    MemoryStream empty;
    TxNumFormatCode d;
    EXPECT_FALSE(d.Load(empty));
}

// A key without a format behind it is no error but gives "Standard"; language and country come
// from the formatter.
TEST(TxNumFormatCode, SetFromKey) {
    NumberFormatter fmt(1031, 49);
    struct Row {
        uint32_t key;
        const char* code;
    } rows[] = {
        {4, "#.##0,00"},
        {31, "TT.MM.JJJJ"},
        {9, "Standard"},     // a free built-in slot
        {5000, "Standard"},  // unknown to the formatter
    };
    for (const Row& r : rows) {
        TxNumFormatCode c(r.key, fmt);
        EXPECT_EQ(std::string(c.GetFormatCode().GetStr()), r.code) << r.key;
    }
    TxNumFormatCode c(4, fmt);
    EXPECT_EQ(c.GetLanguage(), 1031);
    EXPECT_EQ(c.GetCountry(), 49);
}

// The key from source means nothing in target, so GetKey looks for the code there and adds it if
// missing. The second call finds that entry, which keeps the number of user keys at one.
TEST(TxNumFormatCode, GetKeyAddsAMissingCodeOnce) {
    NumberFormatter source(1031, 49), target(1031, 49);
    uint16_t pos = 0, type = 0;
    uint32_t key = 0;
    ASSERT_TRUE(source.PutEntry(String("0,000 \"m\""), pos, type, key, 1031, 49));
    TxNumFormatCode c(key, source);

    uint32_t first = c.GetKey(target);
    ASSERT_NE(first, NUMBERFORMAT_ENTRY_NOT_FOUND);
    EXPECT_EQ(std::string(target.GetEntry(first)->GetFormatCode().GetStr()), "0,000 \"m\"");
    EXPECT_EQ(c.GetKey(target), first);
    EXPECT_EQ(target.GetUserKeys().size(), 1u);
    // A built-in code finds its built-in key without adding anything.
    EXPECT_EQ(TxNumFormatCode(31, source).GetKey(target), 31u);
    EXPECT_EQ(TxNumFormatCode().GetKey(target), 0u);
    EXPECT_EQ(target.GetUserKeys().size(), 1u);
}

// The code has an opening quote without a closing one. Loading takes the string as it is; GetKey
// then can't add it, returns key 0 and leaves the formatter unchanged.
TEST(TxNumFormatCode, AMalformedStoredCodeGivesTheStandardKey) {
    MemoryStream ms;
    // The casts make both numbers two bytes long, as Load expects them.
    ms << String("0,0\"") << uint16_t(1031) << uint16_t(49);
    ms.Seek(0);
    TxNumFormatCode c(ms);
    NumberFormatter fmt(1031, 49);
    EXPECT_EQ(c.GetKey(fmt), 0u);
    EXPECT_TRUE(fmt.GetUserKeys().empty());
}

}  // namespace

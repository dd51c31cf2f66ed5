/*
 * Checks String's conversion between the single-byte sets ANSI (Windows-1252), IBM PC (437) and
 * Mac Roman, and to and from UTF-8. Expected results are written as raw bytes, so nothing depends
 * on the encoding of the source. Single-byte conversions keep the length and put a question mark
 * for what the target lacks, while UTF-8 can change the length and so meets the string limit.
 */
#include <string>

#include <gtest/gtest.h>

#include "rtools/String.h"

namespace {

// Takes the length from Len, so a zero byte inside the text is compared too.
std::string Bytes(const String& s) { return std::string(s.GetStr(), s.Len()); }

String Convert(const char* text, CharSet from, CharSet to) {
    String s(text);
    s.ConvertCharSet(from, to);
    return s;
}

TEST(CharSetTest, LettersBothSetsHaveGoThereAndBack) {
    struct Row {
        const char* name;
        const char* ansi;
        const char* ibmpc;
        const char* mac;
    } rows[] = {
        {"umlauts", "\xE4\xF6\xFC\xC4\xD6\xDC", "\x84\x94\x81\x8E\x99\x9A", "\x8A\x9A\x9F\x80\x85\x86"},
        {"sharp s and e acute", "\xDF\xE9", "\xE1\x82", "\xA7\x8E"},
        {"ascii", "Abc 1;~", "Abc 1;~", "Abc 1;~"},
    };
    // Each row is tried in all six directions, so a wrong entry in one table can't hide behind a
    // matching error on the way back. The last check shows that the system set is treated as ANSI.
    for (const Row& r : rows) {
        EXPECT_EQ(Bytes(Convert(r.ansi, CHARSET_ANSI, CHARSET_IBMPC)), r.ibmpc) << r.name;
        EXPECT_EQ(Bytes(Convert(r.ansi, CHARSET_ANSI, CHARSET_MAC)), r.mac) << r.name;
        EXPECT_EQ(Bytes(Convert(r.ibmpc, CHARSET_IBMPC, CHARSET_ANSI)), r.ansi) << r.name;
        EXPECT_EQ(Bytes(Convert(r.mac, CHARSET_MAC, CHARSET_ANSI)), r.ansi) << r.name;
        EXPECT_EQ(Bytes(Convert(r.ibmpc, CHARSET_IBMPC, CHARSET_MAC)), r.mac) << r.name;
        EXPECT_EQ(Bytes(Convert(r.mac, CHARSET_MAC, CHARSET_IBMPC)), r.ibmpc) << r.name;
        EXPECT_EQ(Bytes(Convert(r.ansi, CHARSET_SYSTEM, CHARSET_IBMPC)), r.ibmpc) << r.name;
    }
}

// The same byte can fare differently by target: the euro sign 0x80 has no place in 437 and becomes
// a question mark, but Mac Roman has it at 0xDB.
TEST(CharSetTest, ALackingCharacterBecomesAReplacementAndTheLengthStays) {
    struct Row {
        const char* name;
        const char* text;
        CharSet from;
        CharSet to;
        const char* expected;
    } rows[] = {
        {"euro to 437", "a\x80z", CHARSET_ANSI, CHARSET_IBMPC, "a?z"},
        {"euro to Mac", "a\x80z", CHARSET_ANSI, CHARSET_MAC, "a\xDBz"},
        {"currency sign to Mac", "\xA4", CHARSET_ANSI, CHARSET_MAC, "?"},
        {"box drawing from 437", "\xC9\xCD\xBB", CHARSET_IBMPC, CHARSET_ANSI, "???"},
        {"unassigned 1252 byte to 437", "\x81x", CHARSET_ANSI, CHARSET_IBMPC, "?x"},
        {"Apple logo to 1252", "\xF0", CHARSET_MAC, CHARSET_ANSI, "?"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Bytes(Convert(r.text, r.from, r.to)), r.expected) << r.name;
    }
}

TEST(CharSetTest, SameSetAndUnknownSetLeaveTheText) {
    std::string all;
    // Starts at 1 because the String is built from a C string, which would end at a zero byte.
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    String s(all.c_str());
    EXPECT_EQ(Bytes(String(s).ConvertCharSet(CHARSET_ANSI, CHARSET_SYSTEM)), all);
    EXPECT_EQ(Bytes(String(s).ConvertCharSet(CHARSET_SYSTEM, CHARSET_ANSI)), all);
    // An unknown set on either side turns the conversion off, so even bytes above 127 stay as they
    // are.
    EXPECT_EQ(Bytes(String(s).ConvertCharSet(CHARSET_DONTKNOW, CHARSET_ANSI)), all);
    EXPECT_EQ(Bytes(String(s).ConvertCharSet(CHARSET_MAC, CHARSET_DONTKNOW)), all);
    // 437 and Mac Roman define all 256 bytes, so every 1252 character that
    // survives the trip out also comes back.
    String mac(s);
    mac.ConvertCharSet(CHARSET_MAC, CHARSET_UTF8).ConvertCharSet(CHARSET_UTF8, CHARSET_MAC);
    EXPECT_EQ(Bytes(mac), all);
}

// Invalid input is replaced piece by piece. In "a E2 82 z" the two bytes begin a valid sequence
// that breaks off, so they give one mark. In ED A0 80 the second byte is not allowed after ED, so
// each of the three bytes gives its own.
TEST(CharSetTest, Utf8EdgeConversions) {
    struct Row {
        const char* name;
        std::string utf8;
        const char* ansi;
    } rows[] = {
        {"ascii", "Tabelle 1", "Tabelle 1"},
        {"umlauts", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", "\xE4\xF6\xFC\xDF"},
        {"euro and quotes", "\xE2\x82\xAC\xE2\x80\x9E\xE2\x80\x9C", "\x80\x84\x93"},
        {"lacking in 1252",
         "a\xE2\x88\x9E"
         "b",
         "a?b"},  // infinity sign
        {"outside the BMP", "\xF0\x9F\x98\x80", "?"},
        {"stray continuation", "a\x80z", "a?z"},
        {"cut sequence", "a\xE2\x82z", "a?z"},
        {"cut at the end", "a\xC3", "a?"},
        {"overlong", "\xC0\xAF", "??"},
        {"surrogate", "\xED\xA0\x80", "???"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"invalid lead", "\xFF\xFE", "??"},
        {"C1 control", "\xC2\x81", "\x81"},
        {"embedded zero", std::string("a\0b", 3), nullptr},
    };
    for (const Row& r : rows) {
        String s = String::FromUtf8(r.utf8);
        // A null expectation means the text must come through unchanged. The second route is
        // skipped, as c_str would cut the text at its zero byte.
        if (!r.ansi) {
            EXPECT_EQ(Bytes(s), r.utf8) << r.name;
            continue;
        }
        EXPECT_EQ(Bytes(s), r.ansi) << r.name;
        String viaConvert(r.utf8.c_str());
        viaConvert.ConvertCharSet(CHARSET_UTF8, CHARSET_ANSI);
        EXPECT_EQ(Bytes(viaConvert), r.ansi) << r.name;
    }
    EXPECT_EQ(String("\xE4\x80").ToUtf8(), "\xC3\xA4\xE2\x82\xAC");
    // ConvertCharSet leaves the UTF-8 bytes CE A3 in the string, and ToUtf8 then encodes them once
    // more as if they were 1252 characters. The expected side does the same, so the two can be
    // compared.
    EXPECT_EQ(String("\xE4").ConvertCharSet(CHARSET_IBMPC, CHARSET_UTF8).ToUtf8(),
              String("\xCE\xA3").ToUtf8());  // 437's 0xE4 is capital sigma
}

// Includes the bytes 1252 leaves unassigned, such as 0x81, which travels as the control character
// C2 81 and returns as the same byte.
TEST(CharSetTest, Every1252ByteSurvivesTheTripThroughUtf8) {
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    String s(all.c_str());
    std::string utf8 = s.ToUtf8();
    EXPECT_EQ(Bytes(String::FromUtf8(utf8)), all);
    String converted(s);
    converted.ConvertCharSet(CHARSET_ANSI, CHARSET_UTF8);
    EXPECT_EQ(Bytes(converted), utf8);
    converted.ConvertCharSet(CHARSET_UTF8, CHARSET_SYSTEM);
    EXPECT_EQ(Bytes(converted), all);
}

TEST(CharSetTest, Utf8ResultStopsAtTheLimitBetweenCharacters) {
    String s;
    s.Fill(30000, '\x80');  // the euro sign, three bytes in UTF-8
    s.ConvertCharSet(CHARSET_ANSI, CHARSET_UTF8);
    // 30000 euro signs need 90000 bytes, over the limit of 65535. Exactly 21845 of them fit, and
    // converting back must give that many whole characters with no torn one at the end.
    EXPECT_EQ(s.Len(), 65535 / 3 * 3);
    EXPECT_EQ(Bytes(String::FromUtf8(std::string(s.GetStr(), s.Len()))), std::string(65535 / 3, '\x80'));
    EXPECT_EQ(String::FromUtf8(std::string(70000, 'a')).Len(), STRING_MAXLEN);
}

}  // namespace

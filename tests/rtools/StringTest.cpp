/*
 * Checks a byte string with 16-bit lengths and positions whose letters follow code page 1252. Most
 * tests run a table of rows through one operation and name the row when it fails. Three rules
 * return throughout: positions past the end are harmless, results are cut at STRING_MAXLEN, and
 * changing a copy does not touch the string it came from. Many changing methods also return the
 * string, so calls can be chained.
 */
#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

#include "rtools/String.h"

namespace {

// Copies by Len and not up to the first zero, so zero bytes inside the text take part in the
// comparison.
std::string Bytes(const String& s) { return std::string(s.GetStr(), s.Len()); }

TEST(StringTest, ConstructorsGiveTheirDecimalText) {
    struct Row {
        String s;
        const char* expected;
    } rows[] = {
        {String(), ""},
        {String(static_cast<const char*>(nullptr)), ""},
        {String("abc"), "abc"},
        {String("abcdef", 3), "abc"},
        {String('x'), "x"},
        {String(static_cast<int16_t>(-32768)), "-32768"},
        {String(static_cast<uint16_t>(65535)), "65535"},
        {String(static_cast<int32_t>(0)), "0"},
        {String(static_cast<int32_t>(-2147483647 - 1)), "-2147483648"},
        {String(static_cast<uint32_t>(4294967295u)), "4294967295"},
        {String("x").AppendNumber(static_cast<int32_t>(-12)), "x-12"},
        {String("x").AppendNumber(static_cast<uint32_t>(7)), "x7"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Bytes(r.s), r.expected) << r.expected;
        // The text behind GetStr must end in a zero byte just after its Len characters, as C
        // functions expect.
        EXPECT_EQ(r.s.GetStr()[r.s.Len()], 0) << r.expected;
    }
}

// The answer describes the argument, not the string itself: "abd" compared with "abc" gives
// COMPARE_LESS because the argument sorts before it. The length limits both sides, so "a" against
// "abc" with length 2 compares "a" with "ab" and gives COMPARE_GREATER.
TEST(StringTest, CompareToAnswersWhereTheArgumentSorts) {
    struct Row {
        const char* self;
        const char* arg;
        uint16_t len;
        StringCompare expected;
    } rows[] = {
        {"abc", "abc", STRING_LEN, COMPARE_EQUAL},
        {"", "", STRING_LEN, COMPARE_EQUAL},
        {"abd", "abc", STRING_LEN, COMPARE_LESS},
        {"abc", "abd", STRING_LEN, COMPARE_GREATER},
        {"abc", "ab", STRING_LEN, COMPARE_LESS},  // a shorter prefix sorts first
        {"ab", "abc", STRING_LEN, COMPARE_GREATER},
        {"", "a", STRING_LEN, COMPARE_GREATER},
        {"a", "", STRING_LEN, COMPARE_LESS},
        {"abc", "abd", 2, COMPARE_EQUAL},  // only two characters count
        {"ab", "abc", 2, COMPARE_EQUAL},
        {"a", "abc", 2, COMPARE_GREATER},
        {"abc", "xyz", 0, COMPARE_EQUAL},
        {"a", "B", STRING_LEN, COMPARE_LESS},     // case-sensitive: 'B' < 'a'
        {"\xE4", "z", STRING_LEN, COMPARE_LESS},  // unsigned bytes: 0xE4 > 'z'
        {"z", "\xE4", STRING_LEN, COMPARE_GREATER},
        {"\x80", "\x7F", STRING_LEN, COMPARE_LESS},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(String(r.self).CompareTo(String(r.arg), r.len), r.expected)
            << '"' << r.self << "\" vs \"" << r.arg << "\" len " << r.len;
    }
}

// Both sides are compared as capitals, which can turn the order round: 'a' against 'B' is
// COMPARE_GREATER here but COMPARE_LESS in the case-sensitive test. Bytes without a capital keep
// their value, so 0xDF still sorts after 'S'.
TEST(StringTest, CompareIgnoreCaseUsesTheCapitalsOf1252) {
    struct Row {
        const char* self;
        const char* arg;
        uint16_t len;
        StringCompare expected;
    } rows[] = {
        {"abc", "ABC", STRING_LEN, COMPARE_EQUAL},
        {"\xE4pfel", "\xC4PFEL", STRING_LEN, COMPARE_EQUAL},  // äpfel / ÄPFEL
        {"\xF6\xFC", "\xD6\xDC", STRING_LEN, COMPARE_EQUAL},  // öü / ÖÜ
        {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F", STRING_LEN, COMPARE_EQUAL},
        {"\xF7", "\xD7", STRING_LEN, COMPARE_LESS},  // ÷ and × are not a pair
        {"\xDF", "SS", STRING_LEN, COMPARE_LESS},    // ß stays ß
        {"abc", "AB", STRING_LEN, COMPARE_LESS},
        {"ab", "ABC", STRING_LEN, COMPARE_GREATER},
        {"abX", "ABy", 2, COMPARE_EQUAL},
        {"abX", "ABy", STRING_LEN, COMPARE_GREATER},  // X < Y after capitals
        {"a", "B", STRING_LEN, COMPARE_GREATER},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(String(r.self).CompareIgnoreCase(String(r.arg), r.len), r.expected)
            << '"' << r.self << "\" vs \"" << r.arg << "\" len " << r.len;
    }
    EXPECT_TRUE(String("\xE4").EqualsIgnoreCase(String("\xC4")));
    EXPECT_FALSE(String("a").EqualsIgnoreCase(String("ab")));
    // operator< reads in the usual direction, unlike CompareTo: the left side is less when it
    // sorts first.
    EXPECT_TRUE(String("ab") < String("abc"));
    EXPECT_FALSE(String("abc") < String("ab"));
}

// The answer counts from the start of the string, not from the given position: "b" searched from 2
// is found at 4. An empty search text is not found anywhere.
TEST(StringTest, SearchAnswers0xFFFFWhenAbsent) {
    String s("abcabc");
    struct Row {
        const char* what;
        uint16_t from;
        uint16_t expected;
    } rows[] = {
        {"b", 0, 1},
        {"b", 1, 1},
        {"b", 2, 4},
        {"b", 5, STRING_NOTFOUND},
        {"bc", 2, 4},
        {"abc", 1, 3},
        {"cab", 0, 2},
        {"abcd", 0, STRING_NOTFOUND},
        {"c", 6, STRING_NOTFOUND},
        {"c", 0xFFFF, STRING_NOTFOUND},
        {"", 0, STRING_NOTFOUND},
        {"x", 0, STRING_NOTFOUND},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(s.Search(String(r.what), r.from), r.expected) << r.what << " from " << r.from;
        EXPECT_EQ(s.Search(r.what, r.from), r.expected) << r.what << " from " << r.from;
        // One-character rows also go through the char overload. Testing what[0] first keeps the
        // empty row from reading past its terminator.
        if (r.what[0] && !r.what[1]) {
            EXPECT_EQ(s.Search(r.what[0], r.from), r.expected) << r.what << " from " << r.from;
        }
    }
    EXPECT_EQ(String().Search('a'), STRING_NOTFOUND);
}

TEST(StringTest, SearchWithManyFalseStarts) {
    String hay;
    for (int i = 0; i < 100; ++i) {
        hay.Append("ab");
    }
    String tail(hay);
    tail.Append("abc");
    // The 100 pairs fill indices 0 to 199, and at each even index "ab" matches before the third
    // character fails. The only full match starts at 200, so a search from 201 finds nothing.
    EXPECT_EQ(tail.Search("abc"), 200);
    EXPECT_EQ(tail.Search("abc", 150), 200);
    EXPECT_EQ(tail.Search("abc", 201), STRING_NOTFOUND);
    EXPECT_EQ(hay.Search("abc"), STRING_NOTFOUND);
    // Index 100 holds an 'a', so the next "ba" begins at 101.
    EXPECT_EQ(hay.Search("ba", 100), 101);
}

// Matches do not overlap, and the search goes on behind the inserted text: "aaaa" holds "aa"
// twice, and replacing "a" by "aa" in "xax" happens once instead of running on through its own
// output. An empty search text replaces nothing.
TEST(StringTest, SearchAndReplaceAllCountsAndReplaces) {
    struct Row {
        const char* text;
        const char* search;
        const char* replace;
        uint16_t count;
        const char* expected;
    } rows[] = {
        {"a.b.c", ".", ";", 2, "a;b;c"}, {"aaaa", "aa", "b", 2, "bb"}, {"abc", "x", "y", 0, "abc"},
        {"abc", "", "y", 0, "abc"},      {"abcabc", "abc", "", 2, ""}, {"xax", "a", "aa", 1, "xaax"},
    };
    for (const Row& r : rows) {
        String s(r.text);
        EXPECT_EQ(s.SearchAndReplaceAll(String(r.search), String(r.replace)), r.count) << r.text;
        EXPECT_EQ(Bytes(s), r.expected) << r.text;
    }
}

// A count beyond the end is cut to what is there: from index 3, a count of 100 takes "lo". An
// index at or past the length yields an empty part and leaves the text whole.
TEST(StringTest, PartsWithEndAndPastEndIndices) {
    struct Row {
        uint16_t index;
        uint16_t count;
        const char* part;
        const char* rest;  // after Cut and Erase
    } rows[] = {
        {0, STRING_LEN, "hello", ""}, {1, 3, "ell", "ho"},           {2, STRING_LEN, "llo", "he"},
        {3, 100, "lo", "hel"},        {4, 1, "o", "hell"},           {5, 1, "", "hello"},
        {6, 1, "", "hello"},          {0xFFFF, 0xFFFF, "", "hello"}, {1, 0, "", "hello"},
    };
    for (const Row& r : rows) {
        String s("hello");
        EXPECT_EQ(Bytes(s.Copy(r.index, r.count)), r.part) << r.index << "," << r.count;
        // Cut returns the part and keeps the rest, so one row checks both halves; Erase must leave
        // the same rest.
        String cut(s);
        EXPECT_EQ(Bytes(cut.Cut(r.index, r.count)), r.part) << r.index << "," << r.count;
        EXPECT_EQ(Bytes(cut), r.rest) << r.index << "," << r.count;
        String erased("hello");
        erased.Erase(r.index, r.count);
        EXPECT_EQ(Bytes(erased), r.rest) << r.index << "," << r.count;
        EXPECT_EQ(Bytes(s), "hello") << "the original of the cut copy changed";
    }
}

TEST(StringTest, InsertAtIndexEndAndPastEnd) {
    struct Row {
        uint16_t index;
        const char* expected;
    } rows[] = {
        {0, "XYabc"}, {1, "aXYbc"}, {3, "abcXY"}, {4, "abcXY"}, {STRING_LEN, "abcXY"},
    };
    for (const Row& r : rows) {
        String a("abc");
        a.Insert(String("XY"), r.index);
        EXPECT_EQ(Bytes(a), r.expected) << "String at " << r.index;
        String b("abc");
        b.Insert("XY", r.index);
        EXPECT_EQ(Bytes(b), r.expected) << "text at " << r.index;
    }
    String c("abc");
    c.Insert('-', 1);
    EXPECT_EQ(Bytes(c), "a-bc");
    String self("ab");
    // The source is the string being changed. The whole old text "ab" goes between its own two
    // characters, which fails if the source is read after the tail has moved.
    self.Insert(self, 1);
    EXPECT_EQ(Bytes(self), "aabb");
}

// One character gives way to a text of whatever length, so the string can grow or shrink. Index 3
// is the length of "abc" and therefore changes nothing; there is no appending by Replace.
TEST(StringTest, ReplaceTheCharacterAtAnIndex) {
    struct Row {
        uint16_t index;
        const char* by;
        const char* expected;
    } rows[] = {
        {0, "XY", "XYbc"}, {1, "", "ac"}, {2, "Z", "abZ"}, {3, "Z", "abc"}, {STRING_LEN, "Z", "abc"},
    };
    for (const Row& r : rows) {
        String s("abc");
        s.Replace(r.index, String(r.by));
        EXPECT_EQ(Bytes(s), r.expected) << r.index << " by " << r.by;
    }
    String one("a");
    EXPECT_TRUE(one.Replace(0, String()).IsEmpty());
}

// The calls change the string and return it, so they can be used directly on a temporary.
TEST(StringTest, EraseLeadingTrailingAndAllChars) {
    struct Row {
        const char* text;
        const char* leading;
        const char* trailing;
        const char* all;
    } rows[] = {
        {"  a b  ", "a b  ", "  a b", "ab"},
        {"    ", "", "", ""},
        {"", "", "", ""},
        {"ab", "ab", "ab", "ab"},
        {" x", "x", " x", "x"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Bytes(String(r.text).EraseLeadingChars()), r.leading) << '"' << r.text << '"';
        EXPECT_EQ(Bytes(String(r.text).EraseTrailingChars()), r.trailing) << '"' << r.text << '"';
        EXPECT_EQ(Bytes(String(r.text).EraseAllChars()), r.all) << '"' << r.text << '"';
    }
    // Stops at the first other character, so the zero after the 1 stays.
    EXPECT_EQ(Bytes(String("0010").EraseLeadingChars('0')), "10");
}

TEST(StringTest, IndexAccessAndSetChar) {
    String s("ab");
    EXPECT_EQ(s[1], 'b');
    // Reading at or past the length gives 0 instead of failing.
    EXPECT_EQ(s[2], 0);
    EXPECT_EQ(s[0xFFFF], 0);
    String t(s);
    t.SetChar(0, 'X');
    // Writing at the length does not append; the text keeps its two characters.
    t.SetChar(2, 'Y');
    t.SetChar(0xFFFF, 'Y');
    EXPECT_EQ(Bytes(t), "Xb");
    EXPECT_EQ(Bytes(s), "ab");
}

// Fill drops the old text and sets the new length, so "abc" filled to 2 is "**". Expand only pads
// and does not shorten.
TEST(StringTest, FillAndExpand) {
    EXPECT_EQ(Bytes(String("abc").Fill(2, '*')), "**");
    EXPECT_EQ(Bytes(String("abc").Fill(0)), "");
    EXPECT_EQ(Bytes(String("ab").Expand(4, '.')), "ab..");
    EXPECT_EQ(Bytes(String("abcd").Expand(2, '.')), "abcd");
    EXPECT_EQ(String().Fill(STRING_MAXLEN, 'x').Len(), STRING_MAXLEN);
}

// The count is the number of separators plus one, so an empty text still has one token. GetToken
// answers the same empty text for an empty token and for one past the last; only the count tells
// them apart.
TEST(StringTest, TokensBetweenSeparators) {
    struct Row {
        const char* text;
        uint16_t count;
        const char* tokens[4];  // tokens 0..3; past the last is empty
    } rows[] = {
        {"", 1, {"", "", "", ""}},          {"a", 1, {"a", "", "", ""}}, {"a;b", 2, {"a", "b", "", ""}},
        {"a;;b", 3, {"a", "", "b", ""}},    {";", 2, {"", "", "", ""}},  {"a;b;", 3, {"a", "b", "", ""}},
        {";x;y;z", 4, {"", "x", "y", "z"}},
    };
    for (const Row& r : rows) {
        String s(r.text);
        EXPECT_EQ(s.GetTokenCount(), r.count) << r.text;
        for (uint16_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Bytes(s.GetToken(i)), r.tokens[i]) << r.text << " token " << i;
        }
        EXPECT_TRUE(s.GetToken(0xFFFF).IsEmpty()) << r.text;
    }
    EXPECT_EQ(String("a,b").GetTokenCount(','), 2);
    EXPECT_EQ(Bytes(String("a,b").GetToken(1, ',')), "b");
}

// ToNumber skips leading blanks, takes one sign, stops at the first other character and clamps to
// the int32_t range. IsNumeric is stricter about form and ignores size: it wants at least one
// character and digits only, so " 42" with blanks or "-17" fails while the clamped "2147483648"
// passes.
TEST(StringTest, ToNumberAndIsNumeric) {
    struct Row {
        const char* text;
        int32_t number;
        bool numeric;
    } rows[] = {
        {"", 0, false},
        {"0", 0, true},
        {"123", 123, true},
        {"  42", 42, false},
        {"-17", -17, false},
        {"+5", 5, false},
        {"12abc", 12, false},
        {"abc", 0, false},
        {"-", 0, false},
        {"1 2", 1, false},
        {"2147483647", 2147483647, true},
        {"2147483648", 2147483647, true},
        {"99999999999999999999", 2147483647, true},
        {"-2147483648", -2147483647 - 1, false},
        {"-99999999999999999999", -2147483647 - 1, false},
        {"00012", 12, true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(String(r.text).ToNumber(), r.number) << '"' << r.text << '"';
        EXPECT_EQ(String(r.text).IsNumeric(), r.numeric) << '"' << r.text << '"';
    }
}

TEST(StringTest, ToUpperAndToLowerKnowThe1252Letters) {
    struct Row {
        const char* lower;
        const char* upper;
    } rows[] = {
        {"abcxyz", "ABCXYZ"},
        {"\xE4\xF6\xFC", "\xC4\xD6\xDC"},          // äöü
        {"\xE0\xE9\xF1\xFE", "\xC0\xC9\xD1\xDE"},  // àéñþ
        {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"},  // šœžÿ
        {"1-;", "1-;"},
    };
    // Each row is checked in both directions, so a letter must return to the byte it came from.
    for (const Row& r : rows) {
        EXPECT_EQ(Bytes(String(r.lower).ToUpper()), r.upper) << r.lower;
        EXPECT_EQ(Bytes(String(r.upper).ToLower()), r.lower) << r.upper;
    }
    // No pair: sharp s, division and multiplication signs, micro sign.
    EXPECT_EQ(Bytes(String("\xDF\xF7\xD7\xB5").ToUpper()), "\xDF\xF7\xD7\xB5");
    EXPECT_EQ(Bytes(String("\xDF\xF7\xD7\xB5").ToLower()), "\xDF\xF7\xD7\xB5");
}

TEST(StringTest, NothingPassesTheLengthLimit) {
    String big;
    // Leaves room for two characters: of "xyz" the x and y fit and the z is dropped.
    big.Fill(STRING_MAXLEN - 2, 'a');
    big.Append("xyz");
    EXPECT_EQ(big.Len(), STRING_MAXLEN);
    EXPECT_EQ(big[STRING_MAXLEN - 1], 'y');
    EXPECT_EQ(big.GetStr()[STRING_MAXLEN], 0);
    // The string is full, so a character, the string itself and a number are all dropped without a
    // trace.
    big.Append('z').Append(big).AppendNumber(static_cast<int32_t>(5));
    EXPECT_EQ(big.Len(), STRING_MAXLEN);
    EXPECT_EQ(big[STRING_MAXLEN - 1], 'y');

    String ins(big);
    // Two characters in front push the last two, x and y, over the limit.
    ins.Insert("QQ", 0);
    EXPECT_EQ(ins.Len(), STRING_MAXLEN);
    EXPECT_EQ(ins[1], 'Q');
    EXPECT_EQ(ins.Search('x'), STRING_NOTFOUND);  // the end fell off

    String rep(big);
    // One character becomes two, so the text grows by one and the y falls off, leaving x as the
    // last.
    rep.Replace(0, String("12"));
    EXPECT_EQ(rep.Len(), STRING_MAXLEN);
    EXPECT_EQ(rep[STRING_MAXLEN - 1], 'x');

    String all(big);
    // The count covers every 'a' in the old text, even though the doubled text is cut at the
    // limit.
    EXPECT_EQ(all.SearchAndReplaceAll(String("a"), String("bb")), STRING_MAXLEN - 2);
    EXPECT_EQ(all.Len(), STRING_MAXLEN);

    String sum = big + "more";
    EXPECT_EQ(sum.Len(), STRING_MAXLEN);
    // STRING_MAXLEN - 2 separators give one token more than that.
    EXPECT_EQ(big.GetTokenCount('a'), STRING_MAXLEN - 1);

    // 70000 does not fit into 16 bits; a length that wrapped would come out as 4464.
    std::string longText(70000, 'c');
    EXPECT_EQ(String(longText.c_str()).Len(), STRING_MAXLEN);
    EXPECT_EQ(String("x").Append(longText.c_str()).Len(), STRING_MAXLEN);
}

// Each row changes a copy and then an assigned string, and the original must keep its bytes both
// times. A new changing method belongs in this table.
TEST(StringTest, ChangingACopyLeavesTheOriginal) {
    const String original("H\xE4us");  // Häus: the conversion must change it
    struct Row {
        const char* name;
        void (*change)(String&);
    } rows[] = {
        {"Append", [](String& s) { s.Append("x"); }},
        {"SetChar", [](String& s) { s.SetChar(0, 'M'); }},
        {"ToUpper", [](String& s) { s.ToUpper(); }},
        {"ToLower", [](String& s) { s.ToLower(); }},
        {"Erase", [](String& s) { s.Erase(1, 1); }},
        {"Cut", [](String& s) { s.Cut(0, 2); }},
        {"Insert", [](String& s) { s.Insert('x', 1); }},
        {"Replace", [](String& s) { s.Replace(0, String("M")); }},
        {"EraseAllChars", [](String& s) { s.EraseAllChars('u'); }},
        {"EraseTrailingChars", [](String& s) { s.EraseTrailingChars('s'); }},
        {"Expand", [](String& s) { s.Expand(10); }},
        {"Fill", [](String& s) { s.Fill(3); }},
        {"SearchAndReplaceAll", [](String& s) { s.SearchAndReplaceAll(String("u"), String("o")); }},
        {"ConvertCharSet", [](String& s) { s.ConvertCharSet(CHARSET_ANSI, CHARSET_UTF8); }},
    };
    for (const Row& r : rows) {
        String copy(original);
        r.change(copy);
        EXPECT_EQ(Bytes(original), "H\xE4us") << r.name;
        // A change that did nothing would leave the original intact as well, so each row must show
        // a real difference.
        EXPECT_NE(Bytes(copy), "H\xE4us") << r.name;
        String assigned;
        assigned = original;
        r.change(assigned);
        EXPECT_EQ(Bytes(original), "H\xE4us") << r.name << " after assignment";
    }
}

TEST(StringTest, AppendingToItselfAndGrowing) {
    String s("ab");
    s.Append(s);
    EXPECT_EQ(Bytes(s), "abab");
    // The argument points into the string's own buffer. The append must still read "bab" correctly
    // if it has to move to a larger buffer, giving "abab" + "bab".
    s += s.GetStr() + 1;
    EXPECT_EQ(Bytes(s), "ababbab");
    String grown;
    std::string expect;
    // Appends one character at a time and compares with std::string, so text lost while the buffer
    // grows would show.
    for (int i = 0; i < 1000; ++i) {
        grown += static_cast<char>('a' + i % 26);
        expect += static_cast<char>('a' + i % 26);
    }
    EXPECT_EQ(Bytes(grown), expect);
    String assigned("xy");
    // Assigning from the middle of its own buffer: the old text must stay readable until the 'y'
    // is copied.
    assigned = assigned.GetStr() + 1;
    EXPECT_EQ(Bytes(assigned), "y");
}

TEST(StringTest, ConcatenationAndEquality) {
    EXPECT_EQ(Bytes(String("a") + String("b")), "ab");
    EXPECT_EQ(Bytes(String("a") + "b"), "ab");
    // The left side is a plain C text, so this needs an operator that is not a member of String.
    EXPECT_EQ(Bytes("a" + String("b")), "ab");
    EXPECT_EQ(Bytes(String("a") + 'b'), "ab");
    EXPECT_TRUE(String("ab") == "ab");
    EXPECT_FALSE(String("ab") == "abc");
    EXPECT_TRUE(String() == String(""));
    // Equal texts must hash alike however they were built, or unordered containers would miss
    // entries.
    EXPECT_EQ(String("abc").Hash(), String("ab").Append('c').Hash());
    std::unordered_set<String> set{String("a"), String("b"), String("a")};
    EXPECT_EQ(set.size(), 2u);
}

TEST(StringTest, EmbeddedZeroBytesCount) {
    // The length is passed because the constructor without it takes a C text, which ends at the
    // first zero byte.
    String s("a\0b", 3);
    EXPECT_EQ(s.Len(), 3);
    EXPECT_EQ(s.Search('b'), 2);
    // "a" is a shorter prefix of the three bytes, so the argument sorts first; stopping at the
    // zero would call them equal.
    EXPECT_EQ(s.CompareTo(String("a")), COMPARE_LESS);
    EXPECT_FALSE(s.Equals(String("a")));
}

}  // namespace

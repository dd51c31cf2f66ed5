/*
 * Drives TextSearcher over texts of one-byte 1252 characters, both as plain search and with
 * regular expressions. Rows of two tables go through one helper, which builds a searcher per row
 * and compares the outcome. The search range travels in two variables that are input and output at
 * once: a match overwrites them with its own range, a failure leaves them alone, so a test that
 * searches again after a match sets them anew. The remaining tests cover groups, walking over
 * matches, broken patterns, giving up on costly ones, ownership of the parameters and case
 * folding.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "auxkit/TextSearcher.h"

namespace {

// Used in foundStart alone; such a row's foundEnd is not read, so the 0 written there has no
// meaning.
constexpr uint16_t kNone = STRING_NOTFOUND;

// One search and its expected outcome. Both ranges are half-open, the end being one past the last
// character: "Haus" in "Das Haus" is found as 4 and 8. An end of STRING_LEN, or another end beyond
// the text, searches up to the text's end.
struct SearchRow {
    const char* name;
    const char* pattern;
    bool regex;
    bool caseSensitive;
    bool wholeWords;
    const char* text;
    uint16_t start;
    uint16_t end;
    uint16_t foundStart;  // kNone: nothing is found
    uint16_t foundEnd;
};

// Returns void because ASSERT_TRUE needs that: a row whose pattern does not compile ends this
// helper and skips the rows after it, while a wrong result is only recorded and the next row still
// runs.
void RunRows(const SearchRow* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const SearchRow& r = rows[i];
        TextSearcher searcher(TextSearchParams(String(r.pattern), r.regex, r.caseSensitive, r.wholeWords));
        ASSERT_TRUE(searcher.IsValid()) << r.name << ": " << searcher.GetError().ToUtf8();
        // Copies, because SearchForward writes the match into them and the row's own values are
        // still needed for the comparison.
        uint16_t start = r.start;
        uint16_t end = r.end;
        const bool found = searcher.SearchForward(String(r.text), start, end);
        if (r.foundStart == kNone) {
            EXPECT_FALSE(found) << r.name << " found " << start << ".." << end;
            EXPECT_EQ(start, r.start) << r.name << ": start changed without a match";
            EXPECT_EQ(end, r.end) << r.name << ": end changed without a match";
        } else {
            EXPECT_TRUE(found) << r.name;
            EXPECT_EQ(start, r.foundStart) << r.name;
            EXPECT_EQ(end, r.foundEnd) << r.name;
        }
    }
}

// The end bounds the whole match and not just its first character: with end 2, "bc" in "abc" is
// not found since it would reach 3, while "ab" gives 0 and 2. The whole-word check does look
// outside the range: in "ban an" from 1, the "an" at 1 is refused because of the "b" before it,
// and 4 to 6 is found.
TEST(TextSearcherTest, PlainSearch) {
    // High characters are hex escapes. Such an escape swallows every hex digit after it, so a
    // literal is split where the next letter is one, as between \xDF and "e".
    const SearchRow rows[] = {
        {"exact case", "Haus", false, true, false, "Das Haus", 0, STRING_LEN, 4, 8},
        {"case differs, case sensitive", "haus", false, true, false, "Das Haus", 0, STRING_LEN, kNone, 0},
        {"case differs, ignoring case", "haus", false, false, false, "Das HAUS", 0, STRING_LEN, 4, 8},
        {"first of several", "an", false, true, false, "banana", 0, STRING_LEN, 1, 3},
        {"umlaut ignoring case", "\xE4rger", false, false, false, "viel \xC4RGER", 0, STRING_LEN, 5, 10},
        {"umlaut case sensitive", "\xE4", false, true, false, "\xC4", 0, STRING_LEN, kNone, 0},
        {"o umlaut capital in pattern", "\xD6L", false, false, false, "\xF6l", 0, STRING_LEN, 0, 2},
        {"s caron", "\x9A", false, false, false, "x\x8A", 0, STRING_LEN, 1, 2},
        {"y diaeresis", "\xFF", false, false, false, "\x9F", 0, STRING_LEN, 0, 1},
        {"oe ligature", "\x8C", false, false, false, "\x9C", 0, STRING_LEN, 0, 1},
        {"accented e", "caf\xE9", false, false, false, "CAF\xC9", 0, STRING_LEN, 0, 4},
        {"sharp s is no SS", "\xDF", false, false, false, "SS", 0, STRING_LEN, kNone, 0},
        {"sharp s itself",
         "stra\xDF"
         "e",
         false, false, false,
         "STRA\xDF"
         "E",
         0, STRING_LEN, 0, 6},
        {"from start", "a", false, true, false, "abca", 1, STRING_LEN, 3, 4},
        {"end excludes", "c", false, true, false, "abc", 0, 2, kNone, 0},
        {"match across end", "bc", false, true, false, "abc", 0, 2, kNone, 0},
        {"match just before end", "ab", false, true, false, "abc", 0, 2, 0, 2},
        {"end past text", "c", false, true, false, "abc", 0, 200, 2, 3},
        {"start past end", "a", false, true, false, "aaa", 3, 1, kNone, 0},
        {"start at text end", "a", false, true, false, "aaa", 3, STRING_LEN, kNone, 0},
        {"start past text", "a", false, true, false, "aaa", 9, STRING_LEN, kNone, 0},
        {"empty search text", "", false, true, false, "abc", 0, STRING_LEN, kNone, 0},
        {"longer than text", "abcd", false, true, false, "abc", 0, STRING_LEN, kNone, 0},
        {"regex characters are plain", "a.c", false, true, false, "abc a.c", 0, STRING_LEN, 4, 7},
        {"whole word skips part", "Haus", false, true, true, "Hausboot Haus", 0, STRING_LEN, 9, 13},
        {"whole word umlaut is a letter", "M\xFC", false, true, true, "M\xFC\xFC M\xFC", 0, STRING_LEN, 4, 6},
        {"whole word at start", "ab", false, true, true, "ab-c", 0, STRING_LEN, 0, 2},
        {"whole word none", "an", false, true, true, "banana", 0, STRING_LEN, kNone, 0},
        {"whole word sees before start", "an", false, true, true, "ban an", 1, STRING_LEN, 4, 6},
    };
    RunRows(rows, std::size(rows));
}

// Unlike plain search, an empty pattern matches here, at the start index. The two anchors differ:
// ^ holds only at index 0 of the text, even when the search starts later, whereas $ holds at the
// given end, so "ab$" in "abab" with end 2 gives 0 and 2. Indices count 1252 characters, the euro
// sign as one: in "\xC4\xD6 \x80 12" the match starts at 3 and ends at 7.
TEST(TextSearcherTest, RegularExpressions) {
    const SearchRow rows[] = {
        {"digits class", "[0-9]+", true, true, false, "abc 123 x", 0, STRING_LEN, 4, 7},
        {"digit escape", "\\d+", true, true, false, "x42", 0, STRING_LEN, 1, 3},
        {"word letters of 1252", "\\w+", true, true, false, " \xE4\xF6\xFC\xDF x", 0, STRING_LEN, 1, 5},
        {"caseless umlaut", "\xE4rger", true, false, false, "\xC4RGER", 0, STRING_LEN, 0, 5},
        {"caseless umlaut in class", "[a-z\xE4]+", true, false, false,
         "-\xC4"
         "BC-",
         0, STRING_LEN, 1, 4},
        {"case sensitive umlaut", "\xE4", true, true, false, "\xC4", 0, STRING_LEN, kNone, 0},
        {"caseless s caron", "\x9A", true, false, false, "\x8A", 0, STRING_LEN, 0, 1},
        {"hex escape is the 1252 letter", "\\xE4", true, true, false, "b\xE4r", 0, STRING_LEN, 1, 2},
        {"euro as one character", "a.b", true, true, false,
         "a\x80"
         "b",
         0, STRING_LEN, 0, 3},
        {"indices after high characters", "\x80 (\\d+)", true, true, false, "\xC4\xD6 \x80 12", 0, STRING_LEN, 3, 7},
        {"euro by code point", "\\x{20AC}", true, true, false, "12\x80", 0, STRING_LEN, 2, 3},
        {"dot is not line end", "a.b", true, true, false, "a\nb", 0, STRING_LEN, kNone, 0},
        {"leftmost alternative", "cd|ab", true, true, false, "xxabcd", 0, STRING_LEN, 2, 4},
        {"anchor start", "^ab", true, true, false, "xab", 0, STRING_LEN, kNone, 0},
        {"anchor start only at index 0", "^ab", true, true, false, "abab", 1, STRING_LEN, kNone, 0},
        {"anchor end", "ab$", true, true, false, "abab", 0, STRING_LEN, 2, 4},
        {"anchor end at the given end", "ab$", true, true, false, "abab", 0, 2, 0, 2},
        {"whole text", "^a.*z$", true, true, false, "a\xE4z", 0, STRING_LEN, 0, 3},
        {"from start", "b+", true, true, false, "bbabb", 2, STRING_LEN, 3, 5},
        {"look-behind sees before start", "(?<=a)b", true, true, false, "ab", 1, STRING_LEN, 1, 2},
        {"empty match at start", "x*", true, true, false, "abc", 0, STRING_LEN, 0, 0},
        {"empty match at text end", "x*", true, true, false, "abc", 3, STRING_LEN, 3, 3},
        {"end anchor alone", "$", true, true, false, "abc", 0, STRING_LEN, 3, 3},
        {"empty pattern", "", true, true, false, "abc", 1, STRING_LEN, 1, 1},
        {"start past end", "a*", true, true, false, "abc", 2, 1, kNone, 0},
        {"repeat count", "a{3}", true, true, false, "aa aaa", 0, STRING_LEN, 3, 6},
        {"back reference", "(\\w)\\1", true, true, false, "abccd", 0, STRING_LEN, 2, 4},
        {"whole words", "an", true, true, true, "banana an", 0, STRING_LEN, 7, 9},
        {"whole words umlaut", "M\\w+", true, true, true, "xM\xFC M\xFCller", 0, STRING_LEN, 4, 10},
        {"word boundary knows umlauts", "\\bller", true, true, false, "M\xFCller ller", 0, STRING_LEN, 7, 11},
    };
    RunRows(rows, std::size(rows));
}

TEST(TextSearcherTest, GroupsOfTheLastMatch) {
    // The text takes the first alternative, so group 3 is counted but stays unset. Group 0, the
    // whole match, is not part of the count of 3.
    TextSearcher s(TextSearchParams(String("(\\d+)-(\\d+)|(x)"), true, true));
    ASSERT_TRUE(s.IsValid());
    EXPECT_EQ(s.GetGroupCount(), 3);
    uint16_t start = 0, end = STRING_LEN;
    ASSERT_TRUE(s.SearchForward(String("\x80 12-345"), start, end));
    // Index 0 is the euro sign and 1 the space, so "12-345" covers 2 to 8. Group 3 took no part
    // and group 4 does not exist; GetGroup answers false for both.
    struct Row {
        uint16_t group;
        bool set;
        uint16_t start, end;
    } rows[] = {{0, true, 2, 8}, {1, true, 2, 4}, {2, true, 5, 8}, {3, false, 0, 0}, {4, false, 0, 0}};
    for (const Row& r : rows) {
        // 99 is no expected index, so a GetGroup that returned true without writing its results
        // would fail the comparison below.
        uint16_t gs = 99, ge = 99;
        EXPECT_EQ(s.GetGroup(r.group, gs, ge), r.set) << "group " << r.group;
        if (r.set) {
            EXPECT_EQ(gs, r.start) << "group " << r.group;
            EXPECT_EQ(ge, r.end) << "group " << r.group;
        }
    }
    // The match left 2 and 8 here; without the reset the next search would cover only that range.
    start = 0;
    end = STRING_LEN;
    EXPECT_FALSE(s.SearchForward(String("none"), start, end));
    uint16_t gs = 0, ge = 0;
    EXPECT_FALSE(s.GetGroup(0, gs, ge)) << "groups of a failed search";

    // A plain search has no groups to count, yet group 0 still gives the match.
    TextSearcher plain(TextSearchParams(String("b"), false, true));
    EXPECT_EQ(plain.GetGroupCount(), 0);
    start = 0;
    end = STRING_LEN;
    ASSERT_TRUE(plain.SearchForward(String("abc"), start, end));
    ASSERT_TRUE(plain.GetGroup(0, gs, ge));
    EXPECT_EQ(gs, 1);
    EXPECT_EQ(ge, 2);
    EXPECT_FALSE(plain.GetGroup(1, gs, ge));
}

// A caller that walks all matches goes on after an empty match one character
// further; the walk then ends.
TEST(TextSearcherTest, WalkingEmptyMatchesEnds) {
    TextSearcher s(TextSearchParams(String("a*"), true, true));
    const String text("baab");
    std::vector<std::pair<uint16_t, uint16_t>> found;
    uint16_t pos = 0;
    // The comparison includes the text's length because an empty match is possible there. The
    // bound of 20 turns a walk that never advances into a failed comparison instead of a hang.
    while (pos <= text.Len() && found.size() < 20) {
        uint16_t start = pos, end = text.Len();
        if (!s.SearchForward(text, start, end)) {
            break;
        }
        found.emplace_back(start, end);
        // In "baab" the empty match at 0 moves on to 1, the match 1 to 3 continues at 3, and the
        // empty ones at 3 and 4 lead to 5, past the length 4. Without the extra step the match at
        // 0 would be found again and again.
        pos = end == start ? end + 1 : end;
    }
    const std::vector<std::pair<uint16_t, uint16_t>> expected = {{0, 0}, {1, 3}, {3, 3}, {4, 4}};
    EXPECT_EQ(found, expected);
}

TEST(TextSearcherTest, InvalidPatternFindsNothing) {
    // The offset counts characters of the pattern, high ones as one each: "\xE4\xE4(" reports 3,
    // its end. An unclosed group or class is reported at the pattern's end, the stray bracket of
    // "a)" at its own index 1.
    struct Row {
        const char* pattern;
        uint16_t errorOffset;
    } rows[] = {
        {"(ab", 3}, {"a)", 1}, {"[a", 2}, {"a**", 2}, {"\\C", 2}, {"\xE4\xE4(", 3},
    };
    for (const Row& r : rows) {
        TextSearcher s(TextSearchParams(String(r.pattern), true, false));
        EXPECT_FALSE(s.IsValid()) << r.pattern;
        EXPECT_FALSE(s.GetError().IsEmpty()) << r.pattern;
        EXPECT_EQ(s.GetErrorOffset(), r.errorOffset) << r.pattern << ": " << s.GetError().ToUtf8();
        EXPECT_EQ(s.GetGroupCount(), 0) << r.pattern;
        uint16_t start = 0, end = STRING_LEN;
        // The text holds each pattern but \C literally, so a searcher that fell back to plain
        // search would find something and fail here.
        EXPECT_FALSE(s.SearchForward(String("(ab a) [a a** \xE4\xE4("), start, end)) << r.pattern;
    }
    // The same characters are valid as plain text, where a bracket has no special meaning.
    TextSearcher plain(TextSearchParams(String("(ab"), false, true));
    EXPECT_TRUE(plain.IsValid());
    EXPECT_TRUE(plain.GetError().IsEmpty());
}

// Patterns whose backtracking grows exponentially with the text, and a run so
// long that the backtracking nests deeper than allowed: the search gives up
// with "not found" instead of hanging or exhausting the stack.
TEST(TextSearcherTest, HostilePatternsGiveUp) {
    // The differing last character keeps the run of a's from reaching the end of the text, which
    // forces the repeats to try other ways of splitting it. Even the longest text, 60001
    // characters, stays within the 16-bit indices.
    const String longA = String().Fill(5000, 'a') + "b";
    const String longWords = String().Fill(5000, 'a') + "!";
    const String longRun = String().Fill(60000, 'a') + "!";
    struct Row {
        const char* pattern;
        const String* text;
        const char* matching;  // a short text the same searcher then finds
        // False means only that HitLimit is not checked for the row, not that it must stay false.
        bool limited;          // the search is known to run into the work limit
    } rows[] = {
        {"(a+)+$", &longA, "aa", true},     {"(a|aa)+$", &longA, "aa", true},
        {"(a*)*c", &longA, "aac", false},   {"^(\\w+\\s?)*$", &longWords, "ab cd", true},
        {"(a|b)*$", &longRun, "ab", false},
    };
    for (const Row& r : rows) {
        TextSearcher s(TextSearchParams(String(r.pattern), true, true));
        ASSERT_TRUE(s.IsValid()) << r.pattern;
        uint16_t start = 0, end = STRING_LEN;
        EXPECT_FALSE(s.SearchForward(*r.text, start, end)) << r.pattern;
        if (r.limited) {
            EXPECT_TRUE(s.HitLimit()) << r.pattern;
        }
        start = 0;
        end = STRING_LEN;
        // The same searcher is used on purpose: giving up must not spoil it, and the next search
        // must clear HitLimit.
        EXPECT_TRUE(s.SearchForward(String(r.matching), start, end)) << r.pattern << " after giving up";
        EXPECT_FALSE(s.HitLimit()) << r.pattern;
    }
}

TEST(TextSearcherTest, ParamsAreCopiedIntoTheSearcher) {
    auto params = std::make_unique<TextSearchParams>(String("x"), false, false);
    TextSearcher s(*params);
    // Destroyed before the first search, so a searcher that kept a reference to the parameters
    // would read freed memory.
    params.reset();
    EXPECT_EQ(s.GetParams(), TextSearchParams(String("x"), false, false));
    uint16_t start = 0, end = STRING_LEN;
    EXPECT_TRUE(s.SearchForward(String("aX"), start, end));
    EXPECT_EQ(start, 1);
}

}  // namespace

namespace {

// Without regard to case, plain search and regular expressions agree on which
// 1252 characters match each other, for every pair of characters.
TEST(TextSearcherTest, CaseFoldingAgreesForAll1252Characters) {
    for (int p = 1; p < 256; ++p) {
        const char pc = static_cast<char>(p);
        // Letters and digits stay unescaped, since a backslash would give many of them a meaning
        // of their own, such as \d or \b. The test uses the int because a char from 0x80 up may be
        // negative.
        const bool isAsciiAlnum = (p >= '0' && p <= '9') || (p >= 'A' && p <= 'Z') || (p >= 'a' && p <= 'z');
        // A backslash before a non-alphanumeric ASCII character makes it literal.
        String pattern = (p < 0x80 && !isAsciiAlnum) ? String("\\") + pc : String(pc);
        TextSearcher plain(TextSearchParams(String(pc), false, false));
        TextSearcher regex(TextSearchParams(pattern, true, false));
        ASSERT_TRUE(regex.IsValid()) << "character " << p;
        int matches = 0;
        for (int t = 1; t < 256; ++t) {
            // With a text of one character, found or not found says whether the two characters
            // match; the returned positions are not compared.
            const String text(static_cast<char>(t));
            uint16_t s1 = 0, e1 = STRING_LEN, s2 = 0, e2 = STRING_LEN;
            const bool byPlain = plain.SearchForward(text, s1, e1);
            const bool byRegex = regex.SearchForward(text, s2, e2);
            EXPECT_EQ(byPlain, byRegex) << "pattern " << p << ", text " << t;
            matches += byPlain;
        }
        // Guards the comparison above: two searches that never matched would agree on every pair.
        EXPECT_GE(matches, 1) << "character " << p << " matches itself";
    }
}

}  // namespace

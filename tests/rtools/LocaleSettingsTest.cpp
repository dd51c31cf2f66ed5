/*
 * Checks the German text rules of LocaleSettings: case conversion, collation, character classes,
 * day and month names, and the written form of dates and times. Most tests run a table of 1252
 * byte strings through the one global object that Locale() returns. Compare and AppendSortKey are
 * checked against the same rows, because sorting by keys must give the order that comparing gives.
 * Show turns texts into plain ASCII for the failure messages.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtools/Date.h"
#include "rtools/LocaleSettings.h"

namespace {

// Readable form of a 1252 text for failure messages: non-ASCII as \xNN.
std::string Show(const String& s) {
    // The cast to unsigned char matters where char is signed: a byte such as 0xC4 would otherwise
    // be negative and print as FFFFFFC4.
    std::string out;
    for (uint16_t i = 0; i < s.Len(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return '"' + out + '"';
}

std::string Show(const char* s) { return Show(String(s)); }

const LocaleSettings& Locale() { return GetGlobalLocaleSettings(); }

// A format language of LANGUAGE_DONTKNOW follows the interface language, and if that is unknown
// too, German is taken. An id without a known country, such as 0x7FFF, is kept and gets country 0.
TEST(LocaleSettingsTest, LanguageIds) {
    struct Row {
        uint16_t language, formatLanguage;
        uint16_t wantLanguage, wantCountry, wantUi;
    };
    const Row rows[] = {
        {LANGUAGE_GERMAN, LANGUAGE_DONTKNOW, 1031, 49, 1031},
        {1033, 1031, 1031, 49, 1033},  // English interface, German formats
        {1033, LANGUAGE_DONTKNOW, 1033, 1, 1033},
        {LANGUAGE_DONTKNOW, LANGUAGE_DONTKNOW, 1031, 49, 1031},
        {1031, 0x7FFF, 0x7FFF, 0, 1031},
    };
    for (const Row& r : rows) {
        const LocaleSettings l(r.language, r.formatLanguage);
        EXPECT_EQ(l.GetLanguage(), r.wantLanguage) << r.language << "/" << r.formatLanguage;
        EXPECT_EQ(l.GetCountry(), r.wantCountry) << r.language << "/" << r.formatLanguage;
        EXPECT_EQ(l.GetUILanguage(), r.wantUi) << r.language << "/" << r.formatLanguage;
    }
    const LocaleSettings byDefault;
    EXPECT_EQ(byDefault.GetLanguage(), 1031);
    EXPECT_EQ(byDefault.GetCountry(), 49);
}

// Comparing the addresses shows that each call returns a reference to the same object and not a
// new one.
TEST(LocaleSettingsTest, GlobalObjectIsOneGermanObject) {
    EXPECT_EQ(&GetGlobalLocaleSettings(), &GetGlobalLocaleSettings());
    EXPECT_EQ(GetGlobalLocaleSettings().GetLanguage(), LANGUAGE_GERMAN);
}

TEST(LocaleSettingsTest, NormalizeString) {
    struct Row {
        const char* in;
        uint16_t flags;
        const char* want;
    };
    // Literals are split after \xDF where an e follows, because e is a hex digit and would be read
    // as part of the escape.
    const Row rows[] = {
        {"summe", LOCALE_CAPITALS, "SUMME"},
        {"\xE4\xF6\xFC", LOCALE_CAPITALS, "\xC4\xD6\xDC"},  // äöü -> ÄÖÜ
        {"Stra\xDF"
         "e",
         LOCALE_CAPITALS,
         "STRA\xDF"
         "E"},  // ß has no 1252 capital
        {"a1b2-3,5 ;$", LOCALE_CAPITALS, "A1B2-3,5 ;$"},
        {"\xE9\xE8\xE0\xE7\xF1\xF8\xE6", LOCALE_CAPITALS, "\xC9\xC8\xC0\xC7\xD1\xD8\xC6"},
        {"\xFF", LOCALE_CAPITALS, "\x9F"},                  // ÿ -> Ÿ
        {"\x9A\x9C\x9E", LOCALE_CAPITALS, "\x8A\x8C\x8E"},  // š œ ž
        {"\xB5\xAA\xBA", LOCALE_CAPITALS, "\xB5\xAA\xBA"},  // µ ª º stay
        {"", LOCALE_CAPITALS, ""},
        {"SUMME(A1)", LOCALE_CAPITALS, "SUMME(A1)"},
        {"m\xE4rz", LOCALE_IGNORECASE, "M\xE4RZ"},  // A..Z only
        {"m\xE4rz", 0, "m\xE4rz"},
        {"\xC4pfel \xE9t\xE9", LOCALE_IGNOREACCENTS | LOCALE_NATIONAL, "Apfel ete"},
        {"\xE4pfel \xE9t\xE9", LOCALE_IGNOREACCENTS | LOCALE_CAPITALS, "APFEL ETE"},
        {"\xDF\xE6\xF8", LOCALE_IGNOREACCENTS | LOCALE_NATIONAL, "\xDF\xE6\xF8"},  // no base letter
    };
    for (const Row& r : rows) {
        String s(r.in);
        // The length is taken beforehand since normalising works byte for byte. That is why ß
        // stays ß and does not become SS, and why æ and ø, which have no base letter here, stay
        // when accents are removed.
        const uint16_t len = s.Len();
        Locale().NormalizeString(s, r.flags);
        EXPECT_EQ(s.Len(), len) << Show(r.in) << " flags " << r.flags;
        EXPECT_TRUE(s == String(r.want)) << Show(r.in) << " flags " << r.flags << ": " << Show(s) << ", want "
                                         << Show(r.want);
    }
}

// b is a copy of a, so a change to a must not reach b even if both share one buffer. Called
// without flags, NormalizeString also capitalises the umlaut, as LOCALE_CAPITALS does.
TEST(LocaleSettingsTest, NormalizeLeavesSharedCopyAlone) {
    String a("m\xE4rz");
    const String b(a);
    Locale().NormalizeString(a);
    EXPECT_TRUE(a == String("M\xC4RZ")) << Show(a);
    EXPECT_TRUE(b == String("m\xE4rz")) << Show(b);
}

// The reverse of the capitals table, including the pairs that lie apart in 1252: \x9F becomes
// \xFF.
TEST(LocaleSettingsTest, LowerString) {
    struct Row {
        const char* in;
        const char* want;
    };
    const Row rows[] = {
        {"ABC", "abc"},
        {"\xC4\xD6\xDC", "\xE4\xF6\xFC"},
        {"\x9F\x8A\x8C\x8E", "\xFF\x9A\x9C\x9E"},
        {"STRA\xDF"
         "E",
         "stra\xDF"
         "e"},
        {"1,5 DM", "1,5 dm"},
        {"\xC9T\xC9", "\xE9t\xE9"},
        {"", ""},
    };
    for (const Row& r : rows) {
        String s(r.in);
        Locale().LowerString(s);
        EXPECT_EQ(s.Len(), String(r.in).Len()) << Show(r.in);
        EXPECT_TRUE(s == String(r.want)) << Show(r.in) << ": " << Show(s) << ", want " << Show(r.want);
    }
}

// LOCALE_COMPARE_FIRST means that a sorts before b, LOCALE_COMPARE_SECOND that b does. Base
// letters and length decide first, then accents, then case. So Müller comes before Mullerx
// although ü follows u, and Apfel comes before Äpfel only because nothing else differs.
TEST(LocaleSettingsTest, Compare) {
    struct Row {
        const char* a;
        const char* b;
        uint16_t flags;
        LocaleCompare want;
    };
    // These strings must live as long as rows, which holds pointers into them from c_str().
    const std::string longX(200, 'x');
    const std::string longXa = longX + "a", longXb = longX + "b";
    const std::string longUpper(200, 'X');
    const Row rows[] = {
        // German collation: umlauts sort with their base letter, not after Z.
        {"\xC4pfel", "Zebra", LOCALE_CAPITALS, LOCALE_COMPARE_FIRST},
        {"\xC4pfel", "Birne", LOCALE_CAPITALS, LOCALE_COMPARE_FIRST},
        {"Apfel", "\xC4pfel", LOCALE_CAPITALS, LOCALE_COMPARE_FIRST},
        {"\xC4pfel", "Apfel", LOCALE_CAPITALS, LOCALE_COMPARE_SECOND},
        {"M\xFCller", "Mullerx", LOCALE_CAPITALS, LOCALE_COMPARE_FIRST},
        {"\xD6l", "Ofen", LOCALE_CAPITALS, LOCALE_COMPARE_SECOND},
        // Flags 9 ignore case, flags 8 do not.
        {"apfel", "APFEL", LOCALE_CAPITALS, LOCALE_COMPARE_EQUAL},
        {"\xE4pfel", "\xC4PFEL", LOCALE_CAPITALS, LOCALE_COMPARE_EQUAL},
        {"apfel", "APFEL", LOCALE_NATIONAL, LOCALE_COMPARE_FIRST},
        {"APFEL", "apfel", LOCALE_NATIONAL, LOCALE_COMPARE_SECOND},
        {"apfel", "Birne", LOCALE_NATIONAL, LOCALE_COMPARE_FIRST},
        // Accents ignored.
        {"\xC4pfel", "apfel", LOCALE_IGNOREACCENTS | LOCALE_CAPITALS, LOCALE_COMPARE_EQUAL},
        {"\xC4pfel", "Apfel", LOCALE_IGNOREACCENTS | LOCALE_NATIONAL, LOCALE_COMPARE_EQUAL},
        {"\xC4pfel", "apfel", LOCALE_IGNOREACCENTS | LOCALE_NATIONAL, LOCALE_COMPARE_SECOND},
        // Lengths and empty texts.
        {"abc", "abcd", LOCALE_CAPITALS, LOCALE_COMPARE_FIRST},
        {"", "a", LOCALE_CAPITALS, LOCALE_COMPARE_FIRST},
        {"a", "", LOCALE_CAPITALS, LOCALE_COMPARE_SECOND},
        {"", "", LOCALE_CAPITALS, LOCALE_COMPARE_EQUAL},
        {"Zebra", "Zebra", LOCALE_NATIONAL, LOCALE_COMPARE_EQUAL},
        // Longer than the stack buffer of the conversion.
        {longXa.c_str(), longXb.c_str(), LOCALE_CAPITALS, LOCALE_COMPARE_FIRST},
        {longX.c_str(), longUpper.c_str(), LOCALE_CAPITALS, LOCALE_COMPARE_EQUAL},
        // Without LOCALE_NATIONAL: byte order.
        {"\xC4pfel", "Zebra", 0, LOCALE_COMPARE_SECOND},
        {"a", "B", 0, LOCALE_COMPARE_SECOND},
        {"a", "B", LOCALE_IGNORECASE, LOCALE_COMPARE_FIRST},
        {"abc", "ABC", LOCALE_IGNORECASE, LOCALE_COMPARE_EQUAL},
        {"\xE4", "\xC4", LOCALE_IGNORECASE, LOCALE_COMPARE_SECOND},  // ä, Ä: only A..Z fold
        {"ab", "abc", 0, LOCALE_COMPARE_FIRST},
    };
    // Rows without LOCALE_NATIONAL go by byte value: \xC4 is 196 and follows Z with 90, and a with
    // 97 follows B with 66 unless LOCALE_IGNORECASE folds them.
    for (const Row& r : rows) {
        EXPECT_EQ(Locale().Compare(String(r.a), String(r.b), r.flags), r.want)
            << Show(r.a) << " vs " << Show(r.b) << " flags " << r.flags;
        // The collation keys order as Compare does; bytes compared have none.
        std::string ka, kb;
        // The key is added to the end of the string passed in, so ka and kb have to start empty
        // for each row.
        const bool keyed = Locale().AppendSortKey(String(r.a), r.flags, ka);
        EXPECT_EQ(keyed, Locale().AppendSortKey(String(r.b), r.flags, kb));
        // Whether there is a key depends on the LOCALE_NATIONAL bit alone and not on the text, so
        // both calls must answer alike.
        EXPECT_EQ(keyed, (r.flags & LOCALE_NATIONAL) != 0) << Show(r.a) << " flags " << r.flags;
        if (!keyed) continue;
        // std::string compares its chars as unsigned bytes, so key bytes above 0x7F sort after the
        // lower ones even where char is signed.
        const LocaleCompare byKeys = ka < kb   ? LOCALE_COMPARE_FIRST
                                     : ka > kb ? LOCALE_COMPARE_SECOND
                                               : LOCALE_COMPARE_EQUAL;
        EXPECT_EQ(byKeys, r.want) << "keys of " << Show(r.a) << " vs " << Show(r.b) << " flags " << r.flags;
    }
}

// In byte order birne would come after Zebra, and the words with an umlaut last. Here Äpfel
// follows Apfel, and Ärger follows both because r comes after p.
TEST(LocaleSettingsTest, SortsInGermanOrder) {
    std::vector<String> words = {
        String("Zebra"),    String("\xC4rger"), String("birne"), String("Apfel"),
        String("\xC4pfel"), String("Ofen"),     String("\xD6l"), String("Abend"),
    };
    // A sort needs a strict order, so the test is for LOCALE_COMPARE_FIRST; equal words must give
    // false in both directions.
    std::stable_sort(words.begin(), words.end(),
                     [](const String& a, const String& b) { return Locale().Compare(a, b) == LOCALE_COMPARE_FIRST; });
    const char* const want[] = {
        "Abend", "Apfel", "\xC4pfel", "\xC4rger", "birne", "Ofen", "\xD6l", "Zebra",
    };
    // An assertion that ends the test, because the loop below would read beyond want if the sizes
    // differed.
    ASSERT_EQ(words.size(), std::size(want));
    for (size_t i = 0; i < words.size(); ++i)
        EXPECT_TRUE(words[i] == String(want[i])) << i << ": " << Show(words[i]) << ", want " << Show(want[i]);
}

// The classes are compared for equality, so a bit too many fails as well. Letters carry ALPHA
// together with their case, but ª has no case and gets ALPHA alone, and ² belongs to no class at
// all.
TEST(LocaleSettingsTest, CharClasses) {
    struct Row {
        char c;
        uint16_t want;
    };
    const Row rows[] = {
        {'A', CHARCLASS_ALPHA | CHARCLASS_UPPER},
        {'z', CHARCLASS_ALPHA | CHARCLASS_LOWER},
        {'\xC4', CHARCLASS_ALPHA | CHARCLASS_UPPER},  // Ä
        {'\xDF', CHARCLASS_ALPHA | CHARCLASS_LOWER},  // ß
        {'\x8A', CHARCLASS_ALPHA | CHARCLASS_UPPER},  // Š
        {'\xAA', CHARCLASS_ALPHA},                    // ª
        {'5', CHARCLASS_DIGIT},
        {'\xB2', 0},  // ² is no digit
        {' ', CHARCLASS_BLANK},
        {'\t', CHARCLASS_BLANK},
        {'\xA0', CHARCLASS_BLANK},
        {'-', CHARCLASS_PUNCT},
        {'_', CHARCLASS_PUNCT},
        {'\x96', CHARCLASS_PUNCT},  // en dash
        {'+', CHARCLASS_SYMBOL},
        {'\x88', CHARCLASS_SYMBOL},  // spacing circumflex
        {'\x80', CHARCLASS_SYMBOL},  // €
        {'\xA7', CHARCLASS_PUNCT},   // §
        {'\x01', CHARCLASS_CONTROL},
        {'\x81', CHARCLASS_CONTROL},  // unassigned in 1252
    };
    for (const Row& r : rows) {
        const String s(r.c);
        // The member that takes a text and an index must agree with the static one that takes a
        // single char.
        EXPECT_EQ(Locale().GetCharClass(s, 0), r.want) << Show(s);
        EXPECT_EQ(LocaleSettings::GetCharClass(r.c), r.want) << Show(s);
    }
    // An index just behind the text is allowed and gives no class.
    EXPECT_EQ(Locale().GetCharClass(String("a"), 1), 0);
}

TEST(LocaleSettingsTest, TableNameClasses) {
    struct Row {
        const char* name;
        bool first;  // TestFirstChar, mask 9
        bool all;    // TestChars, mask 9
    };
    const Row rows[] = {
        {"Tabelle1", true, true},
        {"\xDC"
         "bersicht",
         true, true},
        {"Stra\xDF"
         "e",
         true, true},
        {"caf\xE9", true, true},
        {"1Quartal", true, true},
        {"Tabelle 1", true, false},
        {"Umsatz-2", true, false},
        {" Umsatz", false, false},
        {"_1", false, false},  // the caller admits '_' itself
        {"Jahr.", true, false},
        {"\x80", false, false},
        {"", false, true},
    };
    // TestFirstChar looks at the first character only, so "Tabelle 1" passes there and fails in
    // TestChars at the blank. An empty name has no first character, hence false, but also none
    // that breaks the rule, hence true. A caller that relies on TestChars alone therefore lets
    // empty names through.
    for (const Row& r : rows) {
        EXPECT_EQ(Locale().TestFirstChar(String(r.name), CHARCLASS_ALNUM), r.first) << Show(r.name);
        EXPECT_EQ(Locale().TestChars(String(r.name), CHARCLASS_ALNUM), r.all) << Show(r.name);
    }
    // One common bit between a character's class and the mask is enough: A is ALPHA and UPPER and
    // passes with UPPER alone.
    EXPECT_TRUE(Locale().TestChars(String("ABC"), CHARCLASS_UPPER));
    EXPECT_FALSE(Locale().TestChars(String("AbC"), CHARCLASS_UPPER));
}

TEST(LocaleSettingsTest, DayAndMonthNames) {
    const char* const days[7][2] = {
        {"Montag", "Mo"},  {"Dienstag", "Di"}, {"Mittwoch", "Mi"}, {"Donnerstag", "Do"},
        {"Freitag", "Fr"}, {"Samstag", "Sa"},  {"Sonntag", "So"},
    };
    // Days count from 0 for Monday, the same numbers that Date::GetDayOfWeek gives.
    for (uint16_t i = 0; i < 7; ++i) {
        EXPECT_TRUE(Locale().GetDayName(i) == String(days[i][0])) << i << ": " << Show(Locale().GetDayName(i));
        EXPECT_TRUE(Locale().GetAbbrevDayName(i) == String(days[i][1])) << i;
    }
    const char* const months[12][2] = {
        {"Januar", "Jan"},    {"Februar", "Feb"}, {"M\xE4rz", "M\xE4r"}, {"April", "Apr"},
        {"Mai", "Mai"},       {"Juni", "Jun"},    {"Juli", "Jul"},       {"August", "Aug"},
        {"September", "Sep"}, {"Oktober", "Okt"}, {"November", "Nov"},   {"Dezember", "Dez"},
    };
    // Months count from 1 as in Date, so the table is read at m - 1.
    for (uint16_t m = 1; m <= 12; ++m) {
        EXPECT_TRUE(Locale().GetMonthName(m) == String(months[m - 1][0]))
            << m << ": " << Show(Locale().GetMonthName(m));
        EXPECT_TRUE(Locale().GetAbbrevMonthName(m) == String(months[m - 1][1])) << m;
    }
    // Numbers outside the range give an empty text: 7 is the first behind Sunday, and month 0 does
    // not exist.
    EXPECT_TRUE(Locale().GetDayName(7).IsEmpty());
    EXPECT_TRUE(Locale().GetAbbrevDayName(0xFFFF).IsEmpty());
    EXPECT_TRUE(Locale().GetMonthName(0).IsEmpty());
    EXPECT_TRUE(Locale().GetAbbrevMonthName(13).IsEmpty());
}

TEST(LocaleSettingsTest, DateTexts) {
    struct Row {
        uint32_t packed;
        const char* longYear;
        const char* shortYear;
    };
    const Row rows[] = {
        {20261221, "21.12.2026", "21.12.26"}, {19990101, "01.01.1999", "01.01.99"},
        {20000229, "29.02.2000", "29.02.00"}, {20230231, "31.02.2023", "31.02.23"},  // not normalised: printed as held
        {50709, "09.07.0005", "09.07.05"},    {99991231, "31.12.9999", "31.12.99"},
    };
    // The long form pads the year to four digits and the short one keeps its last two, so 50709,
    // the 9.7. of year 5, gives 0005 and 05.
    for (const Row& r : rows) {
        const Date d(r.packed);
        EXPECT_TRUE(Locale().GetDate(d) == String(r.longYear)) << r.packed << ": " << Show(Locale().GetDate(d));
        EXPECT_TRUE(Locale().GetDate(d, false) == String(r.shortYear))
            << r.packed << ": " << Show(Locale().GetDate(d, false));
    }
}

TEST(LocaleSettingsTest, TimeTexts) {
    struct Row {
        int32_t packed;
        bool seconds, hundredths;
        const char* want;
    };
    const Row rows[] = {
        {8050345, true, false, "08:05:03"},    {8050345, false, false, "08:05"}, {8050345, true, true, "08:05:03,45"},
        {8050345, false, true, "08:05"},       {0, true, false, "00:00:00"},     {23595999, true, true, "23:59:59,99"},
        {123000000, true, false, "123:00:00"},  // a span of more than 99 hours
        {-1300000, true, false, "-01:30:00"},
    };
    // Hundredths appear only together with seconds, so asking for them alone still gives 08:05.
    // Fields left out are cut off and not rounded. Hours have at least two digits and grow as
    // needed, and a negative span gets one sign in front.
    for (const Row& r : rows) {
        const Time t(r.packed);
        const String got = Locale().GetTime(t, r.seconds, r.hundredths);
        EXPECT_TRUE(got == String(r.want))
            << r.packed << " " << r.seconds << r.hundredths << ": " << Show(got) << ", want " << Show(r.want);
    }
}

// Both calls rely on their default arguments: the year with four digits, and the time with seconds
// but without the 45 hundredths.
TEST(LocaleSettingsTest, NoteStampForm) {
    // Date and time as a note stamp joins them: "TT.MM.JJJJ, HH:MM:SS".
    const String stamp = Locale().GetDate(Date(21, 12, 2026)) + ", " + Locale().GetTime(Time(8, 5, 3, 45));
    EXPECT_TRUE(stamp == String("21.12.2026, 08:05:03")) << Show(stamp);
}

// The point serves both dates and thousands, and the comma is the decimal sign, so lists are
// separated by a semicolon.
TEST(LocaleSettingsTest, Separators) {
    EXPECT_EQ(Locale().GetDateSep(), '.');
    EXPECT_EQ(Locale().GetTimeSep(), ':');
    EXPECT_EQ(Locale().GetDecimalSep(), ',');
    EXPECT_EQ(Locale().GetThousandSep(), '.');
    EXPECT_EQ(Locale().GetListSep(), ';');
    EXPECT_TRUE(Locale().GetCurrencySymbol() == String("DM"));
}

}  // namespace

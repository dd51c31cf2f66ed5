/*
 * Exercises a number formatter from code text to output and back, with tables of rows that give an
 * input and the exact text, key, colour or type expected. A format code goes through PutEntry and
 * becomes a key. The key then drives FormatNumber, FormatString and GetInputString, while
 * ParseNumber runs the other way and picks a key for typed text. Later tests cover the null date,
 * generated codes, merging two formatters and the stored record. User keys are handed out in
 * ascending order per formatter, so the order of the Put calls decides the key numbers that
 * several tests expect.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "numfmt/NumberFormatter.h"
#include "rtools/Date.h"
#include "rtools/ObStream.h"

namespace {

// These values go in as the language argument and say which keywords and separators a format code
// is written with. Output keeps German separators and names even for codes entered with ENGLISH,
// as the English tests below show.
constexpr uint16_t GERMAN = 1031;
constexpr uint16_t ENGLISH = 1033;
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Serial number of a date against the default null date 30.12.1899.
double Serial(uint16_t d, uint16_t m, uint16_t y) {
    // Day numbers are subtracted as integers, so the result is a whole day and callers add the
    // time of day as a fraction. For 1.1.1900 it gives 2. The base is fixed here, so the result
    // does not follow a formatter whose null date was changed with SetNullDate.
    return double(Date(d, m, y).GetDayNumber() - Date(30, 12, 1899).GetDayNumber());
}

// Formats v and returns a std::string, so EXPECT_EQ against a literal compares the characters. Two
// plain char pointers would be compared by address. The colour is copied out only when the caller
// passes a pointer, and then on every call, so callers may leave their colour variable without a
// start value.
std::string Out(NumberFormatter& f, double v, uint32_t key, FormatColor* color = nullptr) {
    String s;
    FormatColor c = FORMATCOLOR_NONE;
    f.FormatNumber(v, key, s, c);
    if (color) *color = c;
    return s.GetStr();
}

// Enters a code and returns its key. The check is EXPECT rather than ASSERT because ASSERT returns
// without a value and so works only in void functions. After a refused code the test goes on with
// the key PutEntry left. The country follows the language: 1 for ENGLISH, 49 for anything else.
uint32_t Put(NumberFormatter& f, const char* code, uint16_t language = GERMAN) {
    uint16_t pos = 0, type = 0;
    uint32_t key = 0;
    EXPECT_TRUE(f.PutEntry(String(code), pos, type, key, language, language == ENGLISH ? 1 : 49)) << code;
    return key;
}

class Formatter : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one starts with an empty user table,
    // the default null date and NF_KEY_FIRST_USER as the next key. Keys, entries and a changed
    // null date do not carry over from one test to another.
    NumberFormatter fmt{GERMAN, 49};
};

// ------------------------------------------------------------------ output

TEST_F(Formatter, StandardRule) {
    // Up to 10 significant digits; fixed notation for decimal exponents
    // -4..9, else scientific with a two-digit exponent at least.
    struct Row {
        double v;
        const char* text;
    } rows[] = {
        {0, "0"},
        {-0.0, "0"},
        {1234.5, "1234,5"},
        {-1234.5, "-1234,5"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3, "0,3333333333"},
        {2.0 / 3, "0,6666666667"},
        {1234567890, "1234567890"},
        {9999999999.0, "9999999999"},
        {12345678901.0, "1,23456789E+10"},
        {99999999995.0, "1E+11"},
        {0.0001, "0,0001"},
        {0.00012345678901, "0,000123456789"},
        {0.00001234, "1,234E-05"},
        {1e100, "1E+100"},
        {-2.5e-300, "-2,5E-300"},
        {123456.7891, "123456,7891"},
        {NaN, "###"},
        {Inf, "###"},
        {-Inf, "###"},
    };
    // Rounding to 10 digits comes before the choice of notation and before trailing zeros are
    // dropped. 12345678901 rounds to 1,234567890E+10 and loses its last zero. 99999999995 rounds
    // up to the next power of ten and shows as 1E+11. Minus zero shows without a sign, and NaN and
    // both infinities give ###.
    for (const Row& r : rows) EXPECT_EQ(Out(fmt, r.v, NF_KEY_STANDARD), r.text) << r.text;
}

// Pins the built-in formats by key number, so renumbering a built-in breaks rows here. The double
// nearest to 1.005 lies slightly below it and would round down to 1,00 if its binary value were
// used directly. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, and 0.125 as a
// percentage is 12.5, which key 10 shows as 13%.
TEST_F(Formatter, BuiltinNumberFormats) {
    struct Row {
        double v;
        uint32_t key;
        const char* text;
        FormatColor color;
    } rows[] = {
        {2.5, 1, "3", FORMATCOLOR_NONE},
        {-2.5, 1, "-3", FORMATCOLOR_NONE},
        {-0.4, 1, "0", FORMATCOLOR_NONE},      // rounded to zero: no sign
        {1.005, 2, "1,01", FORMATCOLOR_NONE},  // rounding of the 15-digit value
        {2.675, 2, "2,68", FORMATCOLOR_NONE},
        {1234.5, 2, "1234,50", FORMATCOLOR_NONE},
        {1234567, 3, "1.234.567", FORMATCOLOR_NONE},
        {999.5, 3, "1.000", FORMATCOLOR_NONE},
        {0, 3, "0", FORMATCOLOR_NONE},
        {-1234.567, 4, "-1.234,57", FORMATCOLOR_NONE},
        {0.5, 4, "0,50", FORMATCOLOR_NONE},
        {1e15, 4, "1.000.000.000.000.000,00", FORMATCOLOR_NONE},
        {0.5, 5, ",50", FORMATCOLOR_NONE},
        {-5, 6, "-5", FORMATCOLOR_RED},
        {5, 6, "5", FORMATCOLOR_NONE},
        {0.125, 10, "13%", FORMATCOLOR_NONE},
        {0.125, 11, "12,50%", FORMATCOLOR_NONE},
        {-0.5, 11, "-50,00%", FORMATCOLOR_NONE},
        {1234, 20, "1.234 DM", FORMATCOLOR_NONE},
        {-1234, 20, "-1.234 DM", FORMATCOLOR_NONE},
        {1234.5, 21, "1.234,50 DM", FORMATCOLOR_NONE},
        {-1234.5, 23, "-1.234,50 DM", FORMATCOLOR_RED},
        {1234.5, 60, "1,23E+03", FORMATCOLOR_NONE},
        {-1234.5, 60, "-1,23E+03", FORMATCOLOR_NONE},
        {0, 60, "0,00E+00", FORMATCOLOR_NONE},
        {0.000123, 60, "1,23E-04", FORMATCOLOR_NONE},
        {9.999, 60, "1,00E+01", FORMATCOLOR_NONE},  // rounding moves the exponent
        {1234.5, 61, "1,23E+003", FORMATCOLOR_NONE},
        {12345, 62, "12,3E+3", FORMATCOLOR_NONE},  // engineering: multiples of 3
        {0.0012345, 62, "1,2E-3", FORMATCOLOR_NONE},
        {1.5, 70, "1 1/2", FORMATCOLOR_NONE},
        {1.25, 70, "1 1/4", FORMATCOLOR_NONE},
        {3, 70, "3", FORMATCOLOR_NONE},
        {-1.5, 70, "-1 1/2", FORMATCOLOR_NONE},
        {2.75, 71, "2  3/4 ", FORMATCOLOR_NONE},
        {5, 80, "5", FORMATCOLOR_NONE},
        {1, 99, "WAHR", FORMATCOLOR_NONE},
        {0, 99, "FALSCH", FORMATCOLOR_NONE},
        {-3, 99, "WAHR", FORMATCOLOR_NONE},
        {1234.5, 12345, "1234,5", FORMATCOLOR_NONE},  // unknown key: Standard
    };
    for (const Row& r : rows) {
        FormatColor c;
        // Text and colour come from the same call, so a row checks that both were taken from the
        // same section. Key 62 keeps the exponent a multiple of 3: 12345 becomes 12,345 times 10^3
        // and then 12,3E+3.
        EXPECT_EQ(Out(fmt, r.v, r.key, &c), r.text) << "key " << r.key << " value " << r.v;
        EXPECT_EQ(c, r.color) << "key " << r.key << " value " << r.v;
    }
}

TEST_F(Formatter, BuiltinDateAndTimeFormats) {
    const double d = Serial(21, 12, 2026);  // a Monday
    // Checks the helper itself before the rows build on it. Other tests write 46377 as a bare
    // number for 21.12.2026, so a different day count would show up here first.
    EXPECT_EQ(d, 46377);
    struct Row {
        double v;
        uint32_t key;
        const char* text;
    } rows[] = {
        {1, 31, "31.12.1899"},
        {2, 31, "01.01.1900"},
        {d, 30, "21.12.26"},
        {d, 31, "21.12.2026"},
        {d, 32, "21. Dez 26"},
        {d, 33, "21. Dezember 2026"},
        {d, 34, "Mo, 21. Dez 26"},
        {d, 35, "Montag, 21. Dezember 2026"},
        {d, 36, "12.26"},
        {d, 37, "21.12."},
        {d + 0.99, 38, "Dezember 2026"},
        {d, 39, "Dez 26"},
        {Serial(1, 3, 2026), 33, "01. M\xE4rz 2026"},
        {0.5, 40, "12:00"},
        {0.5, 41, "12:00:00"},
        {0.75, 42, "06:00 PM"},
        {0, 43, "12:00:00 AM"},
        {1.5, 44, "36:00:00"},
        {90.0 / 86400, 45, "01:30,00"},
        {1 + 0.5 / 86400, 46, "24:00:00,50"},
        {(12 * 3600 + 29 * 60 + 59.6) / 86400, 40, "12:30"},  // rounded to the second
        {d + 0.5, 50, "21.12.26 12:00"},
        {d + 0.5, 51, "21.12.2026 12:00"},
        {d + 0.5, 52, "21.12.2026 12:00:00"},
        {d + 0.9999999, 52, "22.12.2026 00:00:00"},  // the rounding carries into the date
        {-1, 31, "29.12.1899"},
        {1e7, 31, "###"},      // past 31.12.9999
        {-700000, 31, "###"},  // before 1.1.0001
        {1e300, 41, "###"},
        {NaN, 31, "###"},
        {Inf, 52, "###"},
    };
    // The serial is split into whole days and a time after rounding to the precision shown.
    // 12:29:59.6 becomes 12:30:00, so HH:MM shows 12:30 although the code has no seconds. A
    // bracketed hour counts past a day: 1.5 gives 36:00:00 with key 44. Days outside 1.1.0001 to
    // 31.12.9999 give ###, and so does 1e300 in a pure time format.
    for (const Row& r : rows) EXPECT_EQ(Out(fmt, r.v, r.key), r.text) << "key " << r.key << " value " << r.v;
}

TEST_F(Formatter, GermanCodeElements) {
    // The sum of seconds, 47109, is an int, so the divisor must be 86400.0: an int divisor would
    // make the fraction 0. At 13:05:09 the minute is 5 and the month is 12, which lets the rows
    // tell the two readings of M apart: H:M must give 13:5, while M alone gives 12.
    const double d = Serial(21, 12, 2026) + (13 * 3600 + 5 * 60 + 9) / 86400.0;
    struct Row {
        const char* code;
        double v;
        const char* text;
        FormatColor color;
    } rows[] = {
        {"0,0\" kg\"", 2.25, "2,3 kg", FORMATCOLOR_NONE},
        {"\\#0", 5, "#5", FORMATCOLOR_NONE},
        {"000", 5, "005", FORMATCOLOR_NONE},
        {"0.000", 5, "0.005", FORMATCOLOR_NONE},         // leading zeros with grouping
        {"#.##0.", 1234567, "1.235", FORMATCOLOR_NONE},  // trailing dot: thousands
        {"0,0#", 1.5, "1,5", FORMATCOLOR_NONE},
        {"0,0#", 1.256, "1,26", FORMATCOLOR_NONE},
        {"0,0?", 1.5, "1,5 ", FORMATCOLOR_NONE},
        {"0%", 0.5, "50%", FORMATCOLOR_NONE},
        {"0,0E-00", 12345, "1,2E04", FORMATCOLOR_NONE},
        {"0,0E-00", 0.00012, "1,2E-04", FORMATCOLOR_NONE},
        {"[ROT]0", 5, "5", FORMATCOLOR_RED},
        {"[BLAU]0", 5, "5", FORMATCOLOR_BLUE},
        {"[GR\xDCN]0", 5, "5", FORMATCOLOR_GREEN},
        {"[SCHWARZ]0", 5, "5", FORMATCOLOR_BLACK},
        {"[WEISS]0", 5, "5", FORMATCOLOR_WHITE},
        {"[GELB]0", 5, "5", FORMATCOLOR_YELLOW},
        {"[CYAN]0", 5, "5", FORMATCOLOR_CYAN},
        {"[MAGENTA]0", 5, "5", FORMATCOLOR_MAGENTA},
        {"0;-0;\"null\"", 0, "null", FORMATCOLOR_NONE},
        {"0;(0)", -3, "(3)", FORMATCOLOR_NONE},  // second section: no own minus
        {"0;(0)", 0, "0", FORMATCOLOR_NONE},
        {"[<0][ROT]0,0;[>100][BLAU]0;0,00", -1.25, "-1,3", FORMATCOLOR_RED},
        {"[<0][ROT]0,0;[>100][BLAU]0;0,00", 150, "150", FORMATCOLOR_BLUE},
        {"[<0][ROT]0,0;[>100][BLAU]0;0,00", 5, "5,00", FORMATCOLOR_NONE},
        {"[>100]0", 5, "###", FORMATCOLOR_NONE},  // no section takes the value
        {"[>=1,5]\"gro\xDF\";\"klein\"", 1.5, "gro\xDF", FORMATCOLOR_NONE},
        {"Standard", -1.5, "-1,5", FORMATCOLOR_NONE},
        {"Standard;[ROT]-Standard", -1.5, "-1,5", FORMATCOLOR_RED},
        {"\"Summe: \"Standard", 2, "Summe: 2", FORMATCOLOR_NONE},
        {"#.##0 DM", 1234, "1.234 DM", FORMATCOLOR_NONE},
        {"0 _)", 1, "1  ", FORMATCOLOR_NONE},
        {"*-0", 7, "7", FORMATCOLOR_NONE},
        {"# ?/8", 1.3, "1 2/8", FORMATCOLOR_NONE},
        {"?/?", 0.5, "1/2", FORMATCOLOR_NONE},
        {"T.M.JJ", d, "21.12.26", FORMATCOLOR_NONE},
        {"TT.MM.JJJJ", d, "21.12.2026", FORMATCOLOR_NONE},
        {"JJJJ-MM-TT", d, "2026-12-21", FORMATCOLOR_NONE},
        {"TTT", d, "Mo", FORMATCOLOR_NONE},
        {"TTTT", d, "Montag", FORMATCOLOR_NONE},
        {"NN", d, "Mo", FORMATCOLOR_NONE},
        {"NNN", d, "Montag", FORMATCOLOR_NONE},
        {"NNNNTT.MM.", d, "Montag, 21.12.", FORMATCOLOR_NONE},
        {"MMM", d, "Dez", FORMATCOLOR_NONE},
        {"MMMM", d, "Dezember", FORMATCOLOR_NONE},
        {"MMMMM", d, "D", FORMATCOLOR_NONE},
        {"M", d, "12", FORMATCOLOR_NONE},
        {"H:M", d, "13:5", FORMATCOLOR_NONE},  // M next to H: minutes
        {"HH:MM:SS", d, "13:05:09", FORMATCOLOR_NONE},
        {"MM:SS", d, "05:09", FORMATCOLOR_NONE},  // MM before SS: minutes
        {"S", d, "9", FORMATCOLOR_NONE},
        {"HH:MM AM/PM", d, "01:05 PM", FORMATCOLOR_NONE},
        {"H A/P", d, "1 P", FORMATCOLOR_NONE},
        {"[HH]:MM", 2.25, "54:00", FORMATCOLOR_NONE},
        {"[H]:MM", -0.25, "-6:00", FORMATCOLOR_NONE},
        {"[MM]:SS", 61.5 / 1440, "61:30", FORMATCOLOR_NONE},
        {"[SS]", 1.0 / 1440, "60", FORMATCOLOR_NONE},
        {"HH:MM:SS,00", 0.5 + 0.25 / 86400, "12:00:00,25", FORMATCOLOR_NONE},
        {"tt.mm.jjjj hh:mm", d, "21.12.2026 13:05", FORMATCOLOR_NONE},  // keywords in any case
        {"WAHRHEITSWERT", 2, "WAHR", FORMATCOLOR_NONE},
        {"[$\x80-407] #.##0,00", 3, "\x80 3,00", FORMATCOLOR_NONE},
    };
    // The rows share one formatter, so its table grows as they run, and a code used in several
    // rows gets its old key back. With [<0][ROT]0,0;[>100][BLAU]0;0,00 the conditions are tried in
    // order: -1.25 takes the first section, 150 the second, and 5 falls through to the third and
    // shows 5,00.
    for (const Row& r : rows) {
        uint32_t key = Put(fmt, r.code);
        FormatColor c;
        // Some results depend on scaling before rounding. The trailing dot in #.##0. divides by
        // 1000, so 1234567 becomes 1234.567 and shows as 1.235. With # ?/8 the fraction 0.3 is 2.4
        // eighths, hence 1 2/8, and a fixed denominator is not reduced. 61.5 minutes under [MM]:SS
        // stay 61:30 instead of turning into an hour.
        EXPECT_EQ(Out(fmt, r.v, key, &c), r.text) << r.code << " with " << r.v;
        EXPECT_EQ(c, r.color) << r.code << " with " << r.v;
    }
}

TEST_F(Formatter, EnglishKeywordsForLanguage1033) {
    // 0.75 of a day is 18:00, an afternoon hour, so AM/PM codes must show 6:00 PM and 24-hour
    // codes 18:00.
    const double d = Serial(21, 12, 2026) + 0.75;
    struct Row {
        // The language decides only how the code is read: in #,##0.00 the comma groups and the dot
        // marks the decimals, yet 1234.5 comes out as 1.234,50. The backslashes in the fraction
        // rows stop the compiler from reading two question marks and a slash as a trigraph. The
        // formatter sees plain question marks.
        const char* code;
        double v;
        const char* text;
        FormatColor color;
        uint16_t type;
    } rows[] = {
        {"General", 1234.5, "1234,5", FORMATCOLOR_NONE, NUMBERFORMAT_NUMBER},
        {"#,##0.00", 1234.5, "1.234,50", FORMATCOLOR_NONE, NUMBERFORMAT_NUMBER},
        {"0.00%", 0.125, "12,50%", FORMATCOLOR_NONE, NUMBERFORMAT_PERCENT},
        {"0.00E+00", 1234.5, "1,23E+03", FORMATCOLOR_NONE, NUMBERFORMAT_SCIENTIFIC},
        {"[Red]0.0;[Blue]-0.0", -2, "-2,0", FORMATCOLOR_BLUE, NUMBERFORMAT_NUMBER},
        {"#,##0 _$;[Red]-#,##0 _$", -1234, "-1.234  ", FORMATCOLOR_RED, NUMBERFORMAT_NUMBER},
        {"dd/mm/yyyy", d, "21/12/2026", FORMATCOLOR_NONE, NUMBERFORMAT_DATE},
        {"DD.MM.YYYY", d, "21.12.2026", FORMATCOLOR_NONE, NUMBERFORMAT_DATE},
        {"DD. MMM YY", d, "21. Dez 26", FORMATCOLOR_NONE, NUMBERFORMAT_DATE},
        {"mmm d, yyyy", d, "Dez 21, 2026", FORMATCOLOR_NONE, NUMBERFORMAT_DATE},
        {"dddd", d, "Montag", FORMATCOLOR_NONE, NUMBERFORMAT_DATE},
        {"h:mm AM/PM", d, "6:00 PM", FORMATCOLOR_NONE, NUMBERFORMAT_TIME},
        {"[h]:mm:ss", 1.5, "36:00:00", FORMATCOLOR_NONE, NUMBERFORMAT_TIME},
        {"mm:ss.0", 90.5 / 86400, "01:30,5", FORMATCOLOR_NONE, NUMBERFORMAT_TIME},
        {"DD.MM.YYYY hh:mm", d, "21.12.2026 18:00", FORMATCOLOR_NONE, NUMBERFORMAT_DATETIME},
        {"# ?\?/?\?", 0.5, "  1/2 ", FORMATCOLOR_NONE, NUMBERFORMAT_FRACTION},
        {"@", 3, "3", FORMATCOLOR_NONE, NUMBERFORMAT_TEXT},
        {"BOOLEAN", 0, "FALSCH", FORMATCOLOR_NONE, NUMBERFORMAT_LOGICAL},
        {"#,##0.00 [$DM-407]", 2, "2,00 DM", FORMATCOLOR_NONE, NUMBERFORMAT_CURRENCY},
        {"$#,##0", 2, "$2", FORMATCOLOR_NONE, NUMBERFORMAT_CURRENCY},
    };
    for (const Row& r : rows) {
        uint32_t key = Put(fmt, r.code, ENGLISH);
        FormatColor c;
        EXPECT_EQ(Out(fmt, r.v, key, &c), r.text) << r.code;
        EXPECT_EQ(c, r.color) << r.code;
        // The type is found while the code is read and kept with the entry, so it can be asked for
        // by key afterwards. A date code with hours is DATETIME, and a code with a currency sign
        // is CURRENCY whether the sign is bare or in brackets.
        EXPECT_EQ(fmt.GetFormatType(key), r.type) << r.code;
    }
}

// Texts take their own path through FormatString. A last section with @ takes them, and so does a
// fourth section without @, which replaces the text entirely: "fest" appears instead of x. A code
// with neither passes the text through unchanged and without a colour.
TEST_F(Formatter, TextSection) {
    struct Row {
        const char* code;
        const char* text;
        const char* out;
        FormatColor color;
    } rows[] = {
        {"@", "abc", "abc", FORMATCOLOR_NONE},
        {"0;-0;0;\"Text: \"@", "x", "Text: x", FORMATCOLOR_NONE},
        {"0;[BLAU]@", "x", "x", FORMATCOLOR_BLUE},
        {"0;-0;0;\"fest\"", "x", "fest", FORMATCOLOR_NONE},  // a fourth section without @
        {"0,00", "abc", "abc", FORMATCOLOR_NONE},            // no text section
        {"\"<\"@\">\"", "a", "<a>", FORMATCOLOR_NONE},
    };
    for (const Row& r : rows) {
        uint32_t key = Put(fmt, r.code);
        String out;
        FormatColor c;
        fmt.FormatString(String(r.text), key, out, c);
        EXPECT_EQ(std::string(out.GetStr()), r.out) << r.code;
        EXPECT_EQ(c, r.color) << r.code;
    }
    // A number through "0;@" uses the number section.
    EXPECT_EQ(Out(fmt, -2, Put(fmt, "0;@")), "-2");
}

TEST_F(Formatter, MalformedCodesAreRefusedWithTheirPosition) {
    struct Row {
        const char* code;
        // Zero-based index of the element that cannot be accepted. For an unclosed quote or
        // bracket it is the opening sign, not the end of the text. In 0;0;0;0;0 it is 7, the
        // fourth semicolon, and in HH:MM:SS,0000 it is 12, the fourth decimal of the seconds.
        uint16_t pos;
    } rows[] = {
        {"0,00\"abc", 4},  // unclosed quote
        {"[GRAU]0", 0},    // unknown bracket
        {"[ROT0", 0},      // unclosed bracket
        {"0;0;0;0;0", 7},  // a fifth section
        {"0,00E", 4},      // E without a sign
        {"0E+", 1},        // exponent without digits
        {"TT.MM.JJ 0,00", 9},
        {"0\\", 1},
        {"X", 0},
        {"0;@;@", 4},
        {"0,0,0", 3},
        {"#/", 1},
        {"0 Stk", 4},  // letters must be quoted: "St" reads as seconds and day
        {"[<]0", 0},
        {"[>1]0;[<2]0[=3]", 11},  // two conditions in one section
        {"@ 0", 0},
        {"Standard 0", 0},
        {"HH:MM:SS,0000", 12},
    };
    for (const Row& r : rows) {
        // Several rows expect position 0, so the start value must be something no row expects.
        // Starting from 0 would let a refusal that never writes the position pass.
        uint16_t pos = 0xBEEF, type = 0;
        uint32_t key = 0;
        EXPECT_FALSE(fmt.PutEntry(String(r.code), pos, type, key, GERMAN, 49)) << r.code;
        EXPECT_EQ(pos, r.pos) << r.code;
        EXPECT_EQ(key, NUMBERFORMAT_ENTRY_NOT_FOUND) << r.code;
    }
    // A refused code must not leave a half-built entry behind. Checking once after the loop covers
    // all rows, because they share one formatter.
    EXPECT_TRUE(fmt.GetUserKeys().empty());
}

TEST_F(Formatter, FormattingNeverFailsOnExtremeValues) {
    const char* codes[] = {"0",     "#.##0,00",   "0,00E+00",
                           "# ?/?", "TT.MM.JJJJ", "[HH]:MM:SS",
                           "0%",    "Standard",   "0,000000000000000000000000000000"};
    // The values sit at the edges of double: the largest magnitudes, the smallest subnormal, both
    // infinities, and a number just below 1E23 whose digits are all nines and invite a carry. Each
    // is sent through each code, including those where it makes no sense, such as a date.
    const double values[] = {NaN, Inf, -Inf, 1e308, -1e308, 4.9e-324, -0.0, 1e-300, 9.999999999999999e22};
    for (const char* c : codes) {
        uint32_t key = Put(fmt, c);
        for (double v : values) {
            String s;
            FormatColor col;
            fmt.FormatNumber(v, key, s, col);
            // Only a non-empty result is required here, since a value a format cannot show still
            // has to give some text, such as ###.
            EXPECT_FALSE(s.IsEmpty()) << c << " " << v;
        }
    }
    // 1E20 is exactly representable, so code 0 must write all 21 digits and may not fall back to
    // an exponent as the standard format does.
    EXPECT_EQ(Out(fmt, 1e20, Put(fmt, "0")), "100000000000000000000");
}

// ------------------------------------------------------------- entry table

TEST_F(Formatter, BuiltinKeysAndTypes) {
    struct Row {
        uint32_t key;
        uint16_t type;
        const char* code;
    } rows[] = {
        {0, NUMBERFORMAT_NUMBER, "Standard"},
        {4, NUMBERFORMAT_NUMBER, "#.##0,00"},
        {10, NUMBERFORMAT_PERCENT, "0%"},
        {21, NUMBERFORMAT_CURRENCY, "#.##0,00 DM"},
        {23, NUMBERFORMAT_CURRENCY, "#.##0,00 DM;[ROT]-#.##0,00 DM"},
        {31, NUMBERFORMAT_DATE, "TT.MM.JJJJ"},
        {41, NUMBERFORMAT_TIME, "HH:MM:SS"},
        {44, NUMBERFORMAT_TIME, "[HH]:MM:SS"},
        {52, NUMBERFORMAT_DATETIME, "TT.MM.JJJJ HH:MM:SS"},
        {60, NUMBERFORMAT_SCIENTIFIC, "0,00E+00"},
        {70, NUMBERFORMAT_FRACTION, "# ?/?"},
        {80, NUMBERFORMAT_TEXT, "@"},
        {99, NUMBERFORMAT_LOGICAL, "WAHRHEITSWERT"},
    };
    for (const Row& r : rows) {
        const NumberFormatEntry* e = fmt.GetEntry(r.key);
        // ASSERT ends the test here because the next lines dereference the entry, while the other
        // checks in the loop may fail and go on.
        ASSERT_NE(e, nullptr) << r.key;
        EXPECT_EQ(std::string(e->GetFormatCode().GetStr()), r.code) << r.key;
        EXPECT_EQ(e->GetType(), r.type) << r.key;
        EXPECT_EQ(fmt.GetFormatType(r.key), r.type) << r.key;
        // The reverse lookup must find the built-in under its own key. PutEntry depends on this to
        // answer a built-in code with its built-in key instead of adding a copy.
        EXPECT_EQ(fmt.GetEntryKey(String(r.code), GERMAN, 49), r.key) << r.key;
    }
    // Unused numbers below the first user key are real gaps and give a null entry. The parse test
    // further down uses 9 as an unknown key, so filling this slot would change what that test
    // checks.
    EXPECT_EQ(fmt.GetEntry(9), nullptr);  // a free slot of the number block
    EXPECT_EQ(fmt.GetEntry(100), nullptr);
    // The old native table format's kinds expect 40..45 to be times.
    for (uint32_t k = 40; k <= 45; ++k) EXPECT_EQ(fmt.GetFormatType(k), NUMBERFORMAT_TIME) << k;
    for (uint32_t k = 30; k <= 35; ++k) EXPECT_EQ(fmt.GetFormatType(k), NUMBERFORMAT_DATE) << k;
}

TEST_F(Formatter, StandardKeys) {
    struct Row {
        uint16_t type;
        uint32_t key;
    } rows[] = {
        {NUMBERFORMAT_NUMBER, 0},      {NUMBERFORMAT_DATE, 31},     {NUMBERFORMAT_TIME, 41},
        {NUMBERFORMAT_DATETIME, 52},   {NUMBERFORMAT_CURRENCY, 23}, {NUMBERFORMAT_PERCENT, 11},
        {NUMBERFORMAT_SCIENTIFIC, 60}, {NUMBERFORMAT_FRACTION, 70}, {NUMBERFORMAT_TEXT, 80},
        {NUMBERFORMAT_LOGICAL, 99},    {NUMBERFORMAT_ALL, 0},       {3, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(fmt.GetStandardFormatKey(r.type, GERMAN, 49), r.key) << r.type;
        // NUMBERFORMAT_ALL and the type 3 fall back to key 0, whose own type is NUMBER, so
        // comparing types there would fail. For all other keys the standard format must have the
        // type that was asked for.
        if (r.key != 0) {
            EXPECT_EQ(fmt.GetFormatType(r.key), r.type) << r.type;
        }
    }
    // The currency text function takes two below the standard currency key:
    // two decimals, no red.
    EXPECT_EQ(Out(fmt, 1234.5, fmt.GetStandardFormatKey(NUMBERFORMAT_CURRENCY) - 2), "1.234,50 DM");
}

// The relation is not symmetric: the first argument is the type of the present format, the second
// that of the new result. DATETIME can show a DATE, but a DATE format would lose the time of a
// DATETIME, so that direction is false. A NUMBER fits a format of another type, as the date,
// currency and text rows show, but not the other way round.
TEST_F(Formatter, CompatibleTypes) {
    struct Row {
        uint16_t oldType, newType;
        bool compatible;
    } rows[] = {
        {NUMBERFORMAT_DATE, NUMBERFORMAT_DATE, true},
        {NUMBERFORMAT_DATE, NUMBERFORMAT_NUMBER, true},  // date + 1 stays a date
        {NUMBERFORMAT_CURRENCY, NUMBERFORMAT_NUMBER, true},
        {NUMBERFORMAT_NUMBER, NUMBERFORMAT_DATE, false},  // a date result needs a date format
        {NUMBERFORMAT_NUMBER, NUMBERFORMAT_LOGICAL, false},
        {NUMBERFORMAT_DATETIME, NUMBERFORMAT_DATE, true},
        {NUMBERFORMAT_DATETIME, NUMBERFORMAT_TIME, true},
        {NUMBERFORMAT_DATE, NUMBERFORMAT_DATETIME, false},
        {NUMBERFORMAT_DATE, NUMBERFORMAT_TIME, false},
        {NUMBERFORMAT_PERCENT, NUMBERFORMAT_CURRENCY, false},
        {NUMBERFORMAT_TEXT, NUMBERFORMAT_NUMBER, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(NumberFormatter::IsCompatibleType(r.oldType, r.newType), r.compatible)
            << r.oldType << " " << r.newType;
}

TEST_F(Formatter, PutEntryGetEntryKeyAndDelete) {
    // The position starts at 1 so that the later check for 0 proves a successful PutEntry resets
    // it.
    uint16_t pos = 1, type = 0;
    uint32_t key = 0;
    ASSERT_TRUE(fmt.PutEntry(String("0,000"), pos, type, key, GERMAN, 49));
    EXPECT_EQ(key, NF_KEY_FIRST_USER);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(type, NUMBERFORMAT_NUMBER);
    EXPECT_EQ(fmt.GetEntryKey(String("0,000"), GERMAN, 49), key);
    // Code and language together identify an entry. The same characters mean something else in
    // English, where the comma groups digits, so the lookup with ENGLISH must not find the German
    // entry.
    EXPECT_EQ(fmt.GetEntryKey(String("0,000"), ENGLISH, 1), NUMBERFORMAT_ENTRY_NOT_FOUND);
    // The same code again answers the same key.
    uint32_t again = 0;
    ASSERT_TRUE(fmt.PutEntry(String("0,000"), pos, type, again, GERMAN, 49));
    EXPECT_EQ(again, key);
    // A built-in code answers its built-in key.
    ASSERT_TRUE(fmt.PutEntry(String("TT.MM.JJJJ"), pos, type, again, GERMAN, 49));
    EXPECT_EQ(again, 31u);
    EXPECT_EQ(type, NUMBERFORMAT_DATE);
    // An empty code is the standard format.
    ASSERT_TRUE(fmt.PutEntry(String(), pos, type, again, GERMAN, 49));
    EXPECT_EQ(again, NF_KEY_STANDARD);

    uint32_t second = Put(fmt, "0,0000");
    EXPECT_EQ(second, NF_KEY_FIRST_USER + 1);
    // Built-in entries cannot be removed, and deleting an unknown key reports false too. Both
    // refusals leave the table alone, which the list of user keys at the end confirms.
    EXPECT_FALSE(fmt.DeleteEntry(4));  // built-in
    EXPECT_FALSE(fmt.DeleteEntry(999));
    EXPECT_TRUE(fmt.DeleteEntry(key));
    EXPECT_EQ(fmt.GetEntry(key), nullptr);
    EXPECT_EQ(fmt.GetEntryKey(String("0,000"), GERMAN, 49), NUMBERFORMAT_ENTRY_NOT_FOUND);
    EXPECT_EQ(Out(fmt, 1.5, key), "1,5");  // a deleted key shows as Standard
    // Keys are not reused.
    EXPECT_EQ(Put(fmt, "0,000"), NF_KEY_FIRST_USER + 2);
    EXPECT_EQ(fmt.GetUserKeys(), (std::vector<uint32_t>{NF_KEY_FIRST_USER + 1, NF_KEY_FIRST_USER + 2}));
}

TEST(FormatterLanguage, EnglishFormatterHasEnglishBuiltinsUnderTheSameKeys) {
    NumberFormatter en(ENGLISH, 1);
    NumberFormatter de(GERMAN, 49);
    EXPECT_EQ(std::string(en.GetEntry(4)->GetFormatCode().GetStr()), "#,##0.00");
    for (uint32_t key = 0; key < NF_KEY_FIRST_USER; ++key) {
        const NumberFormatEntry* a = en.GetEntry(key);
        const NumberFormatEntry* b = de.GetEntry(key);
        // Both formatters must have the same gaps, so a key has the same meaning whatever language
        // the formatter was built with. After this check one null test on a is enough for both
        // pointers.
        ASSERT_EQ(a == nullptr, b == nullptr) << key;
        if (!a) continue;
        EXPECT_EQ(a->GetType(), b->GetType()) << key;
        for (double v : {-1234.5678, 0.0, 0.375, 46377.75}) {
            String sa, sb;
            en.FormatNumber(v, key, sa);
            de.FormatNumber(v, key, sb);
            // The codes differ, such as #,##0.00 against #.##0,00, but the texts must be equal.
            // The four values cover a negative number with rounding, zero, a pure fraction of a
            // day and a date with a time, since each passes through number, date and time keys
            // alike.
            EXPECT_EQ(std::string(sa.GetStr()), std::string(sb.GetStr())) << key << " " << v;
        }
    }
}

// ------------------------------------------------------------------- input

TEST_F(Formatter, ParseRecognisesGermanInput) {
    // Input such as 21.12. takes the current year, so the expected serial has to be computed when
    // the test runs.
    const int year = Date().GetYear();
    struct Row {
        const char* text;
        double value;
        // Key 0 lets the parser choose. The choice follows how the text was written, not just its
        // value: 1234 keeps 0, 1.234 gives 3 for the thousands dot, and 1.234,5 gives 4. Likewise
        // 36:00:00 gives 44 because the hours pass 24, where 12:30:15 gives 41.
        uint32_t key;  // recognised, starting from key 0
    } rows[] = {
        {"1234", 1234, 0},
        {"-12", -12, 0},
        {"+3", 3, 0},
        {"  7  ", 7, 0},
        {"1,5", 1.5, 0},
        {",5", 0.5, 0},
        {"1.234", 1234, 3},
        {"1.234,5", 1234.5, 4},
        {"12.345.678", 12345678, 3},
        {"12,5%", 0.125, 11},
        {"50 %", 0.5, 10},
        {"1,5E3", 1500, 60},
        {"1,5e-3", 0.0015, 60},
        {"1,23456789E+10", 12345678900, 60},
        {"1.234 DM", 1234, 20},
        {"1.234,50 DM", 1234.5, 21},
        {"WAHR", 1, 99},
        {"falsch", 0, 99},
        {"21.12.2026", Serial(21, 12, 2026), 31},
        {"21.12.26", Serial(21, 12, 1926), 30},  // 19..99 are 1919..1999
        {"5.1.18", Serial(5, 1, 2018), 30},      // 0..18 are 2000..2018
        {"1.2.3", Serial(1, 2, 2003), 30},
        {"21.12.", Serial(21, 12, uint16_t(year)), 31},
        {"21.12", Serial(21, 12, uint16_t(year)), 31},
        {"21. Dezember 2026", Serial(21, 12, 2026), 33},
        {"1. M\xE4r 2026", Serial(1, 3, 2026), 33},
        {"29.2.2024", Serial(29, 2, 2024), 31},
        {"12:30", 12.5 / 24, 40},
        {"12:30:15", (12 * 3600 + 30 * 60 + 15) / 86400.0, 41},
        {"12:30:15,5", (12 * 3600 + 30 * 60 + 15.5) / 86400.0, 46},
        {"36:00:00", 1.5, 44},
        {"-6:00:00", -0.25, 41},
        {"6:30 PM", 18.5 / 24, 42},
        {"12:00 AM", 0, 42},
        {"21.12.2026 12:30", Serial(21, 12, 2026) + 12.5 / 24, 51},
        {"21.12.2026 12:30:15", Serial(21, 12, 2026) + (12 * 3600 + 30 * 60 + 15) / 86400.0, 52},
        {"21.12.26 06:00", Serial(21, 12, 1926) + 0.25, 50},
    };
    for (const Row& r : rows) {
        uint32_t key = 0;
        double v = -999;
        ASSERT_TRUE(fmt.ParseNumber(String(r.text), key, v)) << r.text;
        // The tolerance grows with the value because a time on a late date has fewer bits left for
        // its fraction: near 46377 neighbouring doubles are about 7E-12 apart, and the allowance
        // is about 5E-11. The fixed 1E-12 covers rows that expect 0.
        EXPECT_NEAR(v, r.value, std::fabs(r.value) * 1e-15 + 1e-12) << r.text;
        EXPECT_EQ(key, r.key) << r.text;
    }
}

TEST_F(Formatter, ParseAnswersNotANumber) {
    const char* rows[] = {"",          "   ",
                          "abc",       "1.23.4",
                          "31.2.2026", "0.1.2026",
                          "1.13.2026", "12:60",
                          "12:30:60",  "1,2,3",
                          "1e99999",   "1E400",
                          "--5",       "DM",
                          ",",         "1.2345",
                          "1.234.5",   "5-",
                          "12 34",     "21.12.202",
                          "13:00 PM",  "24:00 AM",
                          "1,5E",      "E3",
                          "%",         "21.12.2026 25:00",
                          "\xE4",      "1.000.00",
                          "WAHRE"};
    for (const char* t : rows) {
        // The start values must survive a refusal: key and value may be written only when the
        // whole text was read. That lets a caller keep the old format when the input turns out to
        // be text. Several rows, such as 1,5E or WAHRE, fail only after a valid beginning, where a
        // partial result could leak out.
        uint32_t key = 7;
        double v = 42;
        EXPECT_FALSE(fmt.ParseNumber(String(t), key, v)) << t;
        EXPECT_EQ(key, 7u) << t;
        EXPECT_EQ(v, 42) << t;
    }
}

TEST_F(Formatter, ParseKeepsASuitableKey) {
    const uint32_t euro3 = Put(fmt, "0,000 DM");
    struct Row {
        // The key passed in is the format the input goes into, and it is kept if the recognised
        // kind suits it. 12:30 into key 31 is a time in a date format and moves to 40, whereas
        // 21.12.2026 stays in 52, which can show it. 1.234 would give 3 from key 0 but leaves key
        // 2 as it is.
        uint32_t keyIn;
        const char* text;
        uint32_t keyOut;
    } rows[] = {
        {33, "21.12.2026", 33},  // a date into a date format stays
        {52, "21.12.2026", 52},  // into date and time, too
        {31, "12:30", 40},       // a time into a date format changes it
        {4, "5", 4},             // a plain number fits every format
        {31, "5", 31},
        {0, "5", 0},
        {2, "1.234", 2},  // thousands only change "Standard"
        {11, "5%", 11},
        {euro3, "5 DM", euro3},
        {0, "5 DM", 20},
        {9, "5%", 10},  // an unknown key takes the recognised one
    };
    for (const Row& r : rows) {
        // ParseNumber reads the key and then overwrites it, so it works on a copy and the row
        // still holds the old key for the message.
        uint32_t key = r.keyIn;
        double v = 0;
        ASSERT_TRUE(fmt.ParseNumber(String(r.text), key, v)) << r.text;
        EXPECT_EQ(key, r.keyOut) << r.keyIn << " " << r.text;
    }
    // A text format keeps every input a text.
    uint32_t key = NF_KEY_TEXT;
    double v = 0;
    EXPECT_FALSE(fmt.ParseNumber(String("5"), key, v));
}

TEST_F(Formatter, InputStrings) {
    const double d = Serial(21, 12, 2026);
    struct Row {
        // The editing text shows the whole value, not what the format displays. 0.125 under 0%
        // reads 12,5% although the cell shows 13%, and a date with a time gets its time even under
        // a pure date format. Numbers lose the thousands dots and the currency sign and carry up
        // to 15 digits.
        double v;
        uint32_t key;
        const char* text;
    } rows[] = {
        {d, 31, "21.12.2026"},
        {d, 33, "21.12.2026"},
        {d + 0.5, 31, "21.12.2026 12:00:00"},
        {d + 0.5, 52, "21.12.2026 12:00:00"},
        {0.5, 41, "12:00:00"},
        {0.5, 40, "12:00:00"},
        {1.5, 44, "36:00:00"},
        {-0.25, 41, "-06:00:00"},
        {0.5 + 0.25 / 86400, 41, "12:00:00,25"},
        {0.125, 11, "12,5%"},
        {0.125, 10, "12,5%"},
        {1234.5, 4, "1234,5"},
        {1234.5, 23, "1234,5"},
        {1.0 / 3, 0, "0,333333333333333"},
        {1e20, 0, "1E+20"},
        {0.00001, 2, "1E-05"},
        {1, 99, "WAHR"},
        {0, 99, "FALSCH"},
        {5, 99, "5"},
        {1e7, 31, "10000000"},  // outside the calendar: the number
    };
    for (const Row& r : rows) {
        String s;
        fmt.GetInputString(r.v, r.key, s);
        EXPECT_EQ(std::string(s.GetStr()), r.text) << r.key << " " << r.v;
        // What a user edits reads back as the same value.
        uint32_t key = r.key;
        double back = 0;
        ASSERT_TRUE(fmt.ParseNumber(s, key, back)) << s.GetStr();
        EXPECT_NEAR(back, r.v, std::fabs(r.v) * 1e-14 + 1e-9) << s.GetStr();
    }
}

TEST_F(Formatter, NullDate) {
    EXPECT_EQ(fmt.GetNullDate(), Date(30, 12, 1899));
    EXPECT_EQ(Out(fmt, 0, 31), "30.12.1899");
    // 31 February is not a date, so the call is refused and the old null date stays in force.
    EXPECT_FALSE(fmt.SetNullDate(Date(31, 2, 2000)));
    EXPECT_EQ(fmt.GetNullDate(), Date(30, 12, 1899));
    ASSERT_TRUE(fmt.SetNullDate(Date(1, 1, 1904)));
    EXPECT_EQ(fmt.GetNullDate(), Date(1, 1, 1904));
    EXPECT_EQ(Out(fmt, 0, 31), "01.01.1904");
    // 1904 is a leap year, so 366 days lead exactly to the next 1 January.
    EXPECT_EQ(Out(fmt, 366, 31), "01.01.1905");
    uint32_t key = 0;
    double v = 0;
    // Reading and writing must use the same null date, or a date would shift by years on its way
    // through an edit. With 1.1.1904 as day 0, the next day reads as 1.
    ASSERT_TRUE(fmt.ParseNumber(String("02.01.1904"), key, v));
    EXPECT_EQ(v, 1);
    EXPECT_EQ(fmt.GetSerial(Date(3, 1, 1904)), 2);
    // The fraction is the time of day and is cut off, not rounded: 2.75 is still the third day.
    EXPECT_EQ(fmt.GetDate(2.75), Date(3, 1, 1904));
    // Another formatter keeps its own null date.
    NumberFormatter other(GERMAN, 49);
    EXPECT_EQ(Out(other, 0, 31), "30.12.1899");
}

// --------------------------------------------------------- code generation

TEST_F(Formatter, GenerateFormatCode) {
    struct Row {
        // The key supplies the kind of format and its currency text, and the four other arguments
        // the shape. Key 23 without red therefore yields a single section, although its own code
        // has a red one. With thousands set, enough places are written for the grouping: one
        // leading zero gives #.##0, five give 00.000.
        uint32_t key;
        bool thousands, red;
        uint16_t decimals, leading;
        const char* code;
    } rows[] = {
        {23, true, false, 2, 1, "#.##0,00 DM"}, {0, true, false, 3, 1, "#.##0,000"},
        {0, false, false, 0, 1, "0"},           {0, false, true, 2, 0, "#,00;[ROT]-#,00"},
        {11, false, false, 1, 1, "0,0%"},       {0, true, false, 0, 5, "00.000"},
        {60, false, false, 2, 1, "0,00E+00"},   {31, false, false, 1, 1, "0,0"},  // a date key gives a number code
    };
    for (const Row& r : rows) {
        String code = fmt.GenerateFormatCode(r.key, r.thousands, r.red, r.decimals, r.leading);
        EXPECT_EQ(std::string(code.GetStr()), r.code);
        // Every generated code is accepted.
        uint16_t pos = 0, type = 0;
        uint32_t key = 0;
        // The generated text goes back through PutEntry with the formatter's own language, so a
        // change to the generator that the parser cannot read fails here.
        EXPECT_TRUE(fmt.PutEntry(code, pos, type, key, GERMAN, 49)) << code.GetStr();
    }
    NumberFormatter en(ENGLISH, 1);
    // The English code puts the currency text in brackets as [$DM], which marks it as currency
    // text and keeps its letters from being read as day and month keywords.
    EXPECT_EQ(std::string(en.GenerateFormatCode(23, true, true, 2, 1).GetStr()), "#,##0.00 [$DM];[Red]-#,##0.00 [$DM]");
}

TEST_F(Formatter, FormatWithCode) {
    struct Row {
        const char* code;
        double v;
        bool ok;
        const char* text;
    } rows[] = {
        {"0,0", 2.25, true, "2,3"}, {"#.##0,00 DM", 1234.5, true, "1.234,50 DM"},
        {"0,0\"", 2, false, ""},    {"TT.MM.JJJJ", 46377, true, "21.12.2026"},
        {"0,0", 3, true, "3,0"},
    };
    for (const Row& r : rows) {
        // The old text makes it visible that a refused code clears the output: the row with the
        // unclosed quote expects an empty string, not "old".
        String out("old");
        FormatColor c;
        EXPECT_EQ(fmt.FormatWithCode(String(r.code), r.v, out, c, GERMAN, 49), r.ok) << r.code;
        EXPECT_EQ(std::string(out.GetStr()), r.text) << r.code;
    }
    String out;
    FormatColor c;
    EXPECT_TRUE(fmt.FormatWithCode(String("0.00"), 2.5, out, c, ENGLISH, 1));
    EXPECT_EQ(std::string(out.GetStr()), "2,50");
    EXPECT_TRUE(fmt.GetUserKeys().empty());  // nothing enters the table
}

// ------------------------------------------------------- between documents

TEST(FormatterMerge, ConversionTableMapsKeysAndAddsEntries) {
    // Both formatters hand out keys from 100, so the same number can mean different formats: 100
    // is 0,000 in the source and 0,0000 in the target. This clash is what the conversion table has
    // to resolve.
    NumberFormatter source(GERMAN, 49), target(GERMAN, 49);
    uint32_t s3 = Put(source, "0,000");
    uint32_t s4 = Put(source, "0,0000");
    uint32_t sEn = Put(source, "0.0", ENGLISH);
    uint32_t t4 = Put(target, "0,0000");
    ASSERT_EQ(s3, 100u);
    ASSERT_EQ(s4, 101u);
    ASSERT_EQ(t4, 100u);
    auto table = target.MergeFormatter(source);
    ASSERT_TRUE(table);
    uint32_t mapped = 0;
    ASSERT_TRUE(table->Find(s3, mapped));
    // 0,000 is new to the target, where 100 is taken, so it gets 101. 0,0000 exists there already
    // and maps from 101 back to 100. The two keys trade places, so translating stored keys in
    // several passes over the same data would give wrong results.
    EXPECT_EQ(mapped, 101u);
    EXPECT_EQ(std::string(target.GetEntry(mapped)->GetFormatCode().GetStr()), "0,000");
    ASSERT_TRUE(table->Find(s4, mapped));
    EXPECT_EQ(mapped, t4);
    ASSERT_NE(target.GetEntry(table->Map(sEn)), nullptr);
    EXPECT_EQ(target.GetEntry(table->Map(sEn))->GetLanguage(), ENGLISH);
    // Find reports only keys with an entry in the table, while Map returns any other key
    // unchanged. Callers can therefore pass every key through Map, built-in or unknown.
    EXPECT_FALSE(table->Find(4, mapped));  // built-ins keep their keys
    EXPECT_EQ(table->Map(4), 4u);
    EXPECT_EQ(table->Map(12345), 12345u);
    // A second merge adds nothing more.
    size_t entries = target.GetUserKeys().size();
    target.MergeFormatter(source);
    EXPECT_EQ(target.GetUserKeys().size(), entries);
    // Merging a formatter with itself changes nothing.
    EXPECT_EQ(source.MergeFormatter(source)->Count(), 0u);
}

// ------------------------------------------------------------ stream form

TEST(FormatterStream, RoundTrip) {
    NumberFormatter a(GERMAN, 49);
    Put(a, "0,000");
    uint32_t k2 = Put(a, "[ROT]0,0;[BLAU]-0,0");
    Put(a, "#,##0.00", ENGLISH);
    // Deleting the first user key leaves a gap before 101 and 102. The record has to keep the keys
    // themselves, since numbering the entries afresh on loading would move them.
    ASSERT_TRUE(a.DeleteEntry(100));
    ASSERT_TRUE(a.SetNullDate(Date(1, 1, 1904)));
    MemoryStream ms;
    ASSERT_TRUE(a.Store(ms));

    // The receiving formatter differs in language, country, null date and user entries, so each
    // equality below can hold only if the load replaced that part.
    NumberFormatter b(ENGLISH, 1);
    Put(b, "0");  // replaced by the load
    ms.Seek(0);
    ASSERT_TRUE(b.Load(ms));
    EXPECT_EQ(ms.GetError(), ERRCODE_NONE);
    EXPECT_EQ(b.GetLanguage(), GERMAN);
    EXPECT_EQ(b.GetCountry(), 49);
    EXPECT_EQ(b.GetNullDate(), Date(1, 1, 1904));
    EXPECT_EQ(b.GetUserKeys(), a.GetUserKeys());
    for (uint32_t k : a.GetUserKeys()) {
        EXPECT_EQ(std::string(b.GetEntry(k)->GetFormatCode().GetStr()),
                  std::string(a.GetEntry(k)->GetFormatCode().GetStr()));
        EXPECT_EQ(b.GetEntry(k)->GetLanguage(), a.GetEntry(k)->GetLanguage());
        EXPECT_EQ(b.GetEntry(k)->GetCountry(), a.GetEntry(k)->GetCountry());
        EXPECT_EQ(b.GetFormatType(k), a.GetFormatType(k));
    }
    EXPECT_EQ(Out(b, -2, k2), "-2,0");
    // The built-ins follow the loaded language: b began as an English formatter, where key 4 was
    // #,##0.00.
    EXPECT_EQ(std::string(b.GetEntry(4)->GetFormatCode().GetStr()), "#.##0,00");
    // The deleted key 100 stays unused after loading.
    EXPECT_EQ(Put(b, "0,00000"), Put(a, "0,00000"));

    // Storing a loaded formatter gives the same bytes.
    NumberFormatter c(GERMAN, 49);
    MemoryStream again;
    ms.Seek(0);
    ASSERT_TRUE(c.Load(ms));
    c.Store(again);
    // Equal lengths are asserted first, as memcmp reads that many bytes from both buffers and a
    // shorter second one would be read past its end.
    ASSERT_EQ(ms.GetEndOfData(), again.GetEndOfData());
    EXPECT_EQ(std::memcmp(ms.GetData(), again.GetData(), ms.GetEndOfData()), 0);
}

TEST(FormatterStream, DamagedRecordsAreRefused) {
    NumberFormatter a(GERMAN, 49);
    Put(a, "0,000");
    MemoryStream ms;
    a.Store(ms);
    const uint32_t size = ms.GetEndOfData();
    const uint8_t* data = ms.GetData();
    std::vector<uint8_t> bytes(data, data + size);

    struct Row {
        const char* what;
        // The offsets count bytes of the record as Store writes it for exactly this one entry. A
        // change to the layout or to the code entered above moves them, and a row might then
        // damage a different field than its label says.
        size_t offset;  // byte to change, or the length to cut to
        bool cut;
        uint8_t value;
    } rows[] = {
        {"truncated in the header", 5, true, 0},
        {"truncated in an entry", size - 3, true, 0},
        {"wrong version", 0, false, 7},
        {"bad null date", 9, false, 0xFF},
        {"key below the user keys", 18, false, 5},
        {"malformed code", 24, false, '"'},
    };
    for (const Row& r : rows) {
        // Each row damages a new copy, so the faults do not add up and a refusal belongs to the
        // fault named in that row.
        std::vector<uint8_t> b = bytes;
        if (r.cut)
            b.resize(r.offset);
        else
            b[r.offset] = r.value;
        MemoryStream in(b.data(), uint32_t(b.size()));
        NumberFormatter f(GERMAN, 49);
        // This entry gets key 100, the same number the record uses for 0,000. A load that put its
        // entries in place before finding the damage would show 0,000 here or lose the entry, so
        // the last check catches a partial load. It works only if everything is read and checked
        // before anything is replaced.
        uint32_t mine = Put(f, "0,0");
        EXPECT_FALSE(f.Load(in)) << r.what;
        EXPECT_NE(in.GetError(), ERRCODE_NONE) << r.what;
        // A refused record leaves the formatter as it was.
        EXPECT_EQ(std::string(f.GetEntry(mine)->GetFormatCode().GetStr()), "0,0") << r.what;
    }
}

}  // namespace

namespace {

TEST(FormatSpecifics, ShapeOfTheFirstSection) {
    NumberFormatter fmt(GERMAN, 49);
    struct Row {
        const char* code;
        bool thousands, red;
        // Decimals count the places after the separator, whether 0 or #, so #,### has 3. Leading
        // counts only the zeros before it, so #,### has 0 and 000,0 has 3. A code without number
        // places, such as TT.MM.JJ, answers 0 decimals and 1 leading zero.
        uint16_t decimals, leading;
    } rows[] = {
        {"#.##0,00;[ROT]-#.##0,00", true, true, 2, 1},
        {"000,0", false, false, 1, 3},
        {"#,###", false, false, 3, 0},
        {"0,00%", false, false, 2, 1},
        {"0;@", false, false, 0, 1},
        {"TT.MM.JJ", false, false, 0, 1},
    };
    for (const Row& r : rows) {
        const NumberFormatEntry* e = fmt.GetEntry(Put(fmt, r.code));
        ASSERT_NE(e, nullptr) << r.code;
        bool thousands = false, red = false;
        // No row expects 9, so a count that GetSpecifics fails to write is noticed.
        uint16_t decimals = 9, leading = 9;
        e->GetFormat().GetSpecifics(thousands, red, decimals, leading);
        EXPECT_EQ(thousands, r.thousands) << r.code;
        EXPECT_EQ(red, r.red) << r.code;
        EXPECT_EQ(decimals, r.decimals) << r.code;
        EXPECT_EQ(leading, r.leading) << r.code;
    }
}

}  // namespace

namespace {

// The built-in format texts of Excel workbooks, entered with language 1033.
TEST(ExcelFormatTexts, AllAreAcceptedAndShowGerman) {
    NumberFormatter fmt(GERMAN, 49);
    // The quarter second separates two roundings: mm:ss,0 turns 9.25 seconds into 09,3, while
    // codes without decimals show 09.
    const double v = Serial(21, 12, 2026) + (13 * 3600 + 5 * 60 + 9.25) / 86400.0;
    struct Row {
        const char* code;
        double value;
        const char* text;
        uint16_t type;
    } rows[] = {
        {"0", 1234.5, "1235", NUMBERFORMAT_NUMBER},
        {"0.00", 1234.5, "1234,50", NUMBERFORMAT_NUMBER},
        {"#,##0", 1234.5, "1.235", NUMBERFORMAT_NUMBER},
        {"#,##0.00", 1234.5, "1.234,50", NUMBERFORMAT_NUMBER},
        {"0%", 0.25, "25%", NUMBERFORMAT_PERCENT},
        {"0.00%", 0.25, "25,00%", NUMBERFORMAT_PERCENT},
        {"0.00E+00", 1234.5, "1,23E+03", NUMBERFORMAT_SCIENTIFIC},
        {"# ?/?", 1.5, "1 1/2", NUMBERFORMAT_FRACTION},
        {"# ?\?/?\?", 1.5, "1  1/2 ", NUMBERFORMAT_FRACTION},
        {"DD.MM.YYYY", v, "21.12.2026", NUMBERFORMAT_DATE},
        {"DD. MMM YY", v, "21. Dez 26", NUMBERFORMAT_DATE},
        {"DD. MMM", v, "21. Dez", NUMBERFORMAT_DATE},
        {"MMM YY", v, "Dez 26", NUMBERFORMAT_DATE},
        {"h:mm AM/PM", v, "1:05 PM", NUMBERFORMAT_TIME},
        {"h:mm:ss AM/PM", v, "1:05:09 PM", NUMBERFORMAT_TIME},
        {"hh:mm", v, "13:05", NUMBERFORMAT_TIME},
        {"hh:mm:ss", v, "13:05:09", NUMBERFORMAT_TIME},
        {"DD.MM.YYYY hh:mm", v, "21.12.2026 13:05", NUMBERFORMAT_DATETIME},
        {"#,##0 _$;-#,##0 _$", -1234, "-1.234  ", NUMBERFORMAT_NUMBER},
        {"#,##0 _$;[Red]-#,##0 _$", 1234, "1.234  ", NUMBERFORMAT_NUMBER},
        {"#,##0.00 _$;-#,##0.00 _$", 1234, "1.234,00  ", NUMBERFORMAT_NUMBER},
        {"#,##0.00 _$;[Red]-#,##0.00 _$", -1, "-1,00  ", NUMBERFORMAT_NUMBER},
        {"mm:ss", v, "05:09", NUMBERFORMAT_TIME},
        {"[h]:mm:ss", 1.25, "30:00:00", NUMBERFORMAT_TIME},
        {"mm:ss,0", v, "05:09,3", NUMBERFORMAT_TIME},
        {"##0.0E+0", 12345, "12,3E+3", NUMBERFORMAT_SCIENTIFIC},
        {"@", 5, "5", NUMBERFORMAT_TEXT},
    };
    for (const Row& r : rows) {
        uint16_t pos = 0, type = 0;
        uint32_t key = 0;
        ASSERT_TRUE(fmt.PutEntry(String(r.code), pos, type, key, ENGLISH, 1)) << r.code << " at " << pos;
        EXPECT_EQ(type, r.type) << r.code;
        // In these codes _$ stands for a blank as wide as the sign, written as one space. Together
        // with the space before it, -1234 ends in two spaces. The second section brings its own
        // minus, so the formatter adds none and the result is -1.234 with a single sign.
        EXPECT_EQ(Out(fmt, r.value, key), r.text) << r.code;
    }
}

}  // namespace

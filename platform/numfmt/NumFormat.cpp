/*
 * Turns spreadsheet number format codes, written with German or English letters, into token lists
 * and uses them to display numbers, dates and text. Compile splits a code at its semicolons; for
 * each section ScanSection cuts the characters into tokens, then AnalyseSection settles the kind
 * and gives the tokens roles, indexes and counts. Format picks a section by sign or condition and
 * passes it to the Append function for its kind, which walks the tokens in code order and relies
 * on those roles and counts. FormatText does the same for strings with the text section. Number
 * output uses a decimal comma and dots for thousands, whatever language the code was written in. A
 * code that fails to compile leaves the object in its General state.
 */
#include "numfmt/NumFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "rtools/Date.h"

namespace {

// The order of the values matters: IsDateTimeTok, IsDateTok and IsTimeTok test ranges. Day to
// Year4 must remain the date tokens and Hour to ElapsedS the time tokens, so a new kind has to go
// inside the range it belongs to.
enum class Tok : uint8_t {
    Literal,
    Digit,  // 0 # ?  (digit holds the character)
    DecSep,
    ThouSep,
    Exp,  // E+ / E- (plus tells which)
    Slash,
    Percent,
    Text,     // @
    General,  // Standard / General
    Logical,  // WAHRHEITSWERT / BOOLEAN
    Day,
    Day2,
    WeekAbbr,
    WeekFull,
    WeekFullSep,
    MonthOrMin,   // M, resolved after reading the section
    MonthOrMin2,  // MM
    Month,
    Month2,
    MonthAbbr,
    MonthFull,
    MonthLetter,
    Year2,
    Year4,
    Hour,
    Hour2,
    Min,
    Min2,
    Sec,
    Sec2,
    Hundredths,  // count digits of a second's fraction
    AmPm,
    AP,
    ElapsedH,  // [H], count = digits at least
    ElapsedM,
    ElapsedS,
};

// The part a token plays in a number. Tokens with None are written according to their kind; Group
// and Scale write nothing themselves, because their effect is already in the grouping flag and the
// scale.
enum class Role : uint8_t { None, Int, Dec, Exp, Num, Den, Group, Scale };

struct Token {
    Tok kind = Tok::Literal;
    // Holds the placeholder character of a Digit token. In a Literal the value 1 is a temporary
    // mark that stops AddLiteral from appending to it; AnalyseSection sets it back to 0.
    char digit = 0;
    Role role = Role::None;
    bool plus = false;
    uint8_t count = 0;
    uint16_t index = 0;  // position among the tokens of its role
    uint16_t pos = 0;    // where it stands in the code
    // What a literal writes. Separators and the slash carry their own character here from the
    // start, so MakeLiteral can turn them into plain text; Percent and Exp leave it empty.
    std::string text;
};

// Set at the end of a successful AnalyseSection; Format chooses the output function by it.
enum class Kind : uint8_t { Number, Scientific, Fraction, DateTime, Text, General, Logical };

enum CondOp : uint8_t { COND_NONE, COND_LT, COND_LE, COND_GT, COND_GE, COND_EQ, COND_NE };

bool IsDateTimeTok(Tok k) { return k >= Tok::Day && k <= Tok::ElapsedS; }
// M and MM lie inside the range but are left out, since they may still turn out to be minutes. The
// answer is final only after AnalyseSection has resolved them.
bool IsDateTok(Tok k) { return k >= Tok::Day && k <= Tok::Year4 && k != Tok::MonthOrMin && k != Tok::MonthOrMin2; }
bool IsTimeTok(Tok k) { return (k >= Tok::Hour && k <= Tok::ElapsedS); }

// Changes ASCII letters only and does not depend on the C locale; bytes above 127 pass through as
// they are.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// Case-insensitive match of an ASCII keyword at code[i].
bool MatchAt(const char* code, size_t len, size_t i, const char* word) {
    size_t n = std::strlen(word);
    if (i + n > len) return false;
    for (size_t k = 0; k < n; ++k)
        if (Upper(code[i + k]) != Upper(word[k])) return false;
    return true;
}

// Counts how often the letter repeats from i on, in either case. The last argument must already be
// upper case, because only the code's characters are folded.
size_t RunOf(const char* code, size_t len, size_t i, char upper) {
    size_t n = 0;
    while (i + n < len && Upper(code[i + n]) == upper) ++n;
    return n;
}

// The names must be stored in upper case: EqualsUpper folds the text from the code but not the
// table entry.
struct ColorName {
    const char* name;
    FormatColor color;
};
// German and English names; both are read in either language.
const ColorName COLOR_NAMES[] = {
    {"SCHWARZ", FORMATCOLOR_BLACK}, {"BLAU", FORMATCOLOR_BLUE},   {"CYAN", FORMATCOLOR_CYAN},
    {"GR\xDCN", FORMATCOLOR_GREEN}, {"GRUEN", FORMATCOLOR_GREEN}, {"MAGENTA", FORMATCOLOR_MAGENTA},
    {"ROT", FORMATCOLOR_RED},       {"WEISS", FORMATCOLOR_WHITE}, {"WEI\xDF", FORMATCOLOR_WHITE},
    {"GELB", FORMATCOLOR_YELLOW},   {"BLACK", FORMATCOLOR_BLACK}, {"BLUE", FORMATCOLOR_BLUE},
    {"GREEN", FORMATCOLOR_GREEN},   {"RED", FORMATCOLOR_RED},     {"WHITE", FORMATCOLOR_WHITE},
    {"YELLOW", FORMATCOLOR_YELLOW},
};
// Excel's [COLOR n] numbers 1..8.
const FormatColor INDEXED_COLORS[8] = {FORMATCOLOR_BLACK, FORMATCOLOR_WHITE,  FORMATCOLOR_RED,     FORMATCOLOR_GREEN,
                                       FORMATCOLOR_BLUE,  FORMATCOLOR_YELLOW, FORMATCOLOR_MAGENTA, FORMATCOLOR_CYAN};

// Compares a whole string with b, not a prefix. Only a is folded, so a lower-case letter in b
// would never match.
bool EqualsUpper(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = a[i];
        // Upper-case the 1252 small letters of the German names as well.
        if (c == '\xFC') c = '\xDC';
        if (Upper(c) != b[i]) return false;
    }
    return true;
}

// ------------------------------------------------------------ decimal digits

// A non-negative value as significant decimal digits: d[0].d[1]... * 10^e.
// n == 0 means zero.
struct Digits {
    // ASCII characters, not values 0 to 9, and not terminated. 1234.5 is held as "12345" with n =
    // 5 and e = 3; trailing zeros are dropped, so 1200 is "12" with e = 3.
    char d[40];
    int n = 0;
    int e = 0;
};

// Lets to_chars round to the given number of significant digits in scientific form, then takes
// that text apart. 1234.5 with precision 15 arrives as 1.23450000000000e+03 and becomes "12345"
// with e = 3. The precision must fit both d and buf; the callers here use 10 and 15.
void ToDigits(double a, int precision, Digits& out) {
    out.n = 0;
    out.e = 0;
    // Written as a negation so that NaN also ends up as zero, along with 0 and negative values.
    // Callers strip the sign and deal with NaN beforehand.
    if (!(a > 0)) return;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, precision - 1);
    const char* p = buf;
    const char* end = res.ptr;
    int n = 0;
    while (p < end && *p != 'e') {
        if (*p >= '0' && *p <= '9') out.d[n++] = *p;
        ++p;
    }
    int e = 0;
    if (p < end) {
        ++p;
        bool neg = false;
        if (p < end && (*p == '-' || *p == '+')) neg = *p++ == '-';
        while (p < end) e = e * 10 + (*p++ - '0');
        if (neg) e = -e;
    }
    while (n > 0 && out.d[n - 1] == '0') --n;
    out.n = n;
    out.e = e;
}

// Keeps the first k significant digits, rounding half up.
void RoundDigits(Digits& x, int k) {
    // With no more than k digits there is nothing to cut, and d[k] below would lie outside the
    // digits in use.
    if (k >= x.n) return;
    if (k < 0) {
        x.n = 0;
        return;
    }
    // The first dropped digit alone decides; it has to be read before n is shortened.
    bool up = x.d[k] >= '5';
    x.n = k;
    if (up) {
        int i = k - 1;
        while (i >= 0 && x.d[i] == '9') --i;
        // Nines all the way to the front: 9.96 to two digits is "996" with k = 2, the 6 rounds up
        // and both nines overflow. The result is a single 1 with the exponent raised by one, that
        // is 10.
        if (i < 0) {
            x.d[0] = '1';
            x.n = 1;
            x.e += 1;
        } else {
            // The nines behind place i would become zeros, so they are simply cut off: "1296" to
            // three digits becomes "13", which stands for 1.30.
            x.d[i] += 1;
            x.n = i + 1;
        }
    }
    while (x.n > 0 && x.d[x.n - 1] == '0') --x.n;
}

// Rounds to m decimals.
void RoundFixed(Digits& x, int m) {
    if (x.n == 0) return;
    // Number of significant digits to keep: e + 1 before the decimal point plus m behind it.
    // 1234.567 with two decimals has e = 3, so k = 6 and the result is 1234.57. For values below
    // 1, k may be zero or negative.
    int k = x.e + 1 + m;
    // The first digit lies at least two places behind the last decimal, so it cannot round up:
    // 0.004 with one decimal gives k = -1 and thus zero.
    if (k < 0) {
        x.n = 0;
    } else if (k == 0) {
        // The first digit stands directly behind the last decimal and either becomes one unit of
        // that decimal or vanishes. 0.06 with one decimal has e = -2 and k = 0; the 6 turns it
        // into 0.1.
        if (x.d[0] >= '5') {
            x.d[0] = '1';
            x.n = 1;
            x.e = -m;
        } else {
            x.n = 0;
        }
    } else {
        RoundDigits(x, k);
    }
}

// Integer digits (without leading zeros, empty for 0) and m decimals.
void SplitFixed(const Digits& x, int m, std::string& intPart, std::string& decPart) {
    // Nothing is rounded here: digits beyond m decimals are cut, so x should have gone through
    // RoundFixed or RoundDigits first. decPart always gets exactly m characters, which lets the
    // output functions index it by the token's index.
    intPart.clear();
    decPart.assign(size_t(m), '0');
    if (x.n == 0) return;
    if (x.e >= 0) {
        intPart.reserve(size_t(x.e) + 1);
        // Places past the stored digits are the trailing zeros that were dropped, as in 1200
        // stored as "12".
        for (int p = 0; p <= x.e; ++p) intPart += p < x.n ? x.d[p] : '0';
    }
    for (int j = 0; j < m; ++j) {
        // Place in d of decimal j. For 0.05, e is -2: the first decimal gives -1 and keeps its
        // '0', the second gives 0 and takes the 5.
        int idx = x.e + j + 1;
        if (idx >= 0 && idx < x.n) decPart[size_t(j)] = x.d[idx];
    }
}

// Pads with leading zeros up to minDigits; a longer number is written in full, not cut.
void AppendUInt(std::string& out, uint64_t v, int minDigits) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    int len = int(res.ptr - buf);
    for (int i = len; i < minDigits; ++i) out += '0';
    out.append(buf, size_t(len));
}

// Rounds towards minus infinity, where the C++ division rounds towards zero: -1 by 3 gives -1, not
// 0. Negative times and negative exponents need this to fall into the right day or step. b must
// not be 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Shown in place of a value that cannot be displayed: NaN, infinity in a number section, a date
// outside the supported range, or a number that no section accepts.
const char NO_VALUE[] = "###";

}  // namespace

// ------------------------------------------------------------------- Section

struct NumFormat::Section {
    // In the order of the code. The output functions walk this list once from front to back, so
    // the order is also that of the output.
    std::vector<Token> toks;
    FormatColor color = FORMATCOLOR_NONE;
    CondOp cond = COND_NONE;
    double condValue = 0;
    Kind kind = Kind::Number;
    uint16_t type = NUMBERFORMAT_NUMBER;
    // Number of placeholders per role. The index of the tokens with that role runs from 0 to the
    // count minus 1.
    int intCount = 0, decCount = 0, expCount = 0, numCount = 0, denCount = 0;
    // 0 means that the denominator has placeholders and is searched for in AppendFraction.
    int fixedDen = 0;
    int scale = 0;  // power of ten the value is multiplied by before output
    bool grouping = false;
    // The exponent moves in steps of intCount instead of by one.
    bool engineering = false;
    bool currency = false;
    bool percent = false;
    // The largest number of second decimals that a token in this section asks for, 0 to 3.
    // AppendDateTime rounds the time to this resolution.
    int hundredths = 0;
    bool ampm = false;
    bool hasDate = false, hasTime = false, elapsed = false;
    int firstNum = -1, lastDen = -1;  // token range of a fraction's numerator..denominator

    // A section without a condition accepts any value. In a conditional code it therefore catches
    // what the sections before it refused.
    bool Matches(double v) const {
        switch (cond) {
        case COND_LT:
            return v < condValue;
        case COND_LE:
            return v <= condValue;
        case COND_GT:
            return v > condValue;
        case COND_GE:
            return v >= condValue;
        case COND_EQ:
            return v == condValue;
        case COND_NE:
            return v != condValue;
        default:
            return true;
        }
    }
};

namespace {

using Section = NumFormat::Section;

// Reads one bracket [..] at code[i] (code[i] == '['); false with errPos on
// a bracket it does not know.
bool ReadBracket(const char* code, size_t len, size_t& i, bool english, Section& sec, size_t& errPos) {
    // Kept for error messages: a faulty bracket is reported at its '['. The index i moves past the
    // ']' before the content is examined, so it is already right for each successful return.
    size_t start = i;
    size_t close = i + 1;
    while (close < len && code[close] != ']') ++close;
    if (close >= len) {
        errPos = start;
        return false;
    }
    std::string inner(code + i + 1, close - i - 1);
    i = close + 1;
    if (inner.empty()) {
        errPos = start;
        return false;
    }
    // Colours.
    for (const ColorName& cn : COLOR_NAMES) {
        if (EqualsUpper(inner, cn.name)) {
            sec.color = cn.color;
            return true;
        }
    }
    // Indexed colours [FARBE3] / [COLOR3].
    for (const char* word : {"FARBE", "COLOR"}) {
        size_t wl = std::strlen(word);
        // Needs at least one more character than the word; a bare [COLOR] falls through to the
        // error at the end.
        if (inner.size() > wl && MatchAt(inner.data(), inner.size(), 0, word)) {
            size_t k = wl;
            while (k < inner.size() && inner[k] == ' ') ++k;
            int n = 0;
            size_t digits = 0;
            // Three digits at most keep n small. A fourth stays unread, so k does not reach the
            // end and the bracket is rejected.
            while (k < inner.size() && inner[k] >= '0' && inner[k] <= '9' && digits < 3) {
                n = n * 10 + (inner[k++] - '0');
                ++digits;
            }
            if (digits == 0 || k != inner.size() || n < 1 || n > 56) {
                errPos = start;
                return false;
            }
            // Numbers 9 to 56 are accepted so that the code still compiles, but they select no
            // colour.
            sec.color = n <= 8 ? INDEXED_COLORS[n - 1] : FORMATCOLOR_NONE;
            return true;
        }
    }
    // Conditions.
    char c0 = inner[0];
    if (c0 == '<' || c0 == '>' || c0 == '=') {
        size_t k = 1;
        CondOp op = COND_EQ;
        if (c0 == '<') {
            op = COND_LT;
            if (k < inner.size() && inner[k] == '=')
                op = COND_LE, ++k;
            else if (k < inner.size() && inner[k] == '>')
                op = COND_NE, ++k;
        } else if (c0 == '>') {
            op = COND_GT;
            if (k < inner.size() && inner[k] == '=') op = COND_GE, ++k;
        }
        while (k < inner.size() && inner[k] == ' ') ++k;
        std::string num;
        // Collects the number in the form from_chars reads: optional sign, digits, and a '.'
        // whichever separator the code used. [<=1,5] thus ends as COND_LE with 1.5.
        if (k < inner.size() && (inner[k] == '-' || inner[k] == '+')) num += inner[k++];
        size_t digits = 0;
        bool sep = false;
        for (; k < inner.size(); ++k) {
            char c = inner[k];
            if (c >= '0' && c <= '9') {
                num += c;
                ++digits;
            } else if ((c == ',' || c == '.') && !sep) {
                // Either decimal separator: the one of the code's language or
                // the other, since a condition holds no thousands separators.
                num += '.';
                sep = true;
            } else {
                break;
            }
        }
        while (k < inner.size() && inner[k] == ' ') ++k;
        // Rejects a condition without digits and one with anything left over behind the number.
        if (digits == 0 || k != inner.size() || digits > 30) {
            errPos = start;
            return false;
        }
        double v = 0;
        const char* b = num.data();
        // from_chars accepts a leading minus but no plus.
        if (*b == '+') ++b;
        auto res = std::from_chars(b, num.data() + num.size(), v);
        if (res.ec != std::errc()) {
            errPos = start;
            return false;
        }
        // One condition per section; a second bracket such as [>1][<5] is an error.
        if (sec.cond != COND_NONE) {
            errPos = start;
            return false;
        }
        sec.cond = op;
        sec.condValue = v;
        return true;
    }
    // Elapsed time [HH], [MM], [SS] (the same letters in both languages).
    char u = Upper(c0);
    if (u == 'H' || u == 'M' || u == 'S') {
        size_t n = RunOf(inner.data(), inner.size(), 0, u);
        // The bracket must consist of one repeated letter: [HH] passes, [HM] does not. The count
        // becomes the minimum number of digits and is capped at 10.
        if (n == inner.size()) {
            Token t;
            t.kind = u == 'H' ? Tok::ElapsedH : u == 'M' ? Tok::ElapsedM : Tok::ElapsedS;
            t.count = uint8_t(std::min<size_t>(n, 10));
            t.pos = uint16_t(start);
            sec.toks.push_back(std::move(t));
            return true;
        }
    }
    // Currency and locale: [$DM-407], [$-407].
    if (c0 == '$') {
        // The symbol lies between the '$' and the first '-': [$DM-407] yields "DM". In [$-407] it
        // is empty, so no token is added and the section does not count as currency.
        size_t dash = inner.find('-', 1);
        std::string sym = inner.substr(1, dash == std::string::npos ? std::string::npos : dash - 1);
        if (!sym.empty()) {
            Token t;
            t.kind = Tok::Literal;
            t.text = sym;
            t.pos = uint16_t(start);
            sec.toks.push_back(std::move(t));
            sec.currency = true;
        }
        // The part behind the dash is skipped without a check; it has no influence on the output.
        return true;
    }
    (void)english;
    errPos = start;
    return false;
}

// Joins neighbouring characters into one literal token, which keeps the position of its first
// piece. AppendFraction relies on this when it drops the gap before a missing fraction as a single
// token. A literal marked with digit 1 is left alone.
void AddLiteral(Section& sec, const char* text, size_t n, size_t pos) {
    if (!sec.toks.empty() && sec.toks.back().kind == Tok::Literal && sec.toks.back().role == Role::None &&
        sec.toks.back().digit == 0) {
        sec.toks.back().text.append(text, n);
        return;
    }
    Token t;
    t.kind = Tok::Literal;
    t.text.assign(text, n);
    t.pos = uint16_t(std::min<size_t>(pos, 0xFFFF));
    sec.toks.push_back(std::move(t));
}

// Positions are held in 16 bits, so anything further back is reported as 0xFFFF instead of
// wrapping round to a small number.
void AddTok(Section& sec, Tok kind, size_t pos, uint8_t count = 0) {
    Token t;
    t.kind = kind;
    t.count = count;
    t.pos = uint16_t(std::min<size_t>(pos, 0xFFFF));
    sec.toks.push_back(std::move(t));
}

// Reads the characters of one section up to ';' or the end.
bool ScanSection(const char* code, size_t len, size_t& i, bool english, Section& sec, size_t& errPos) {
    // The two languages swap the separators: "#.##0,00" in German is "#,##0.00" in English. From
    // here on only the token kinds DecSep and ThouSep count.
    const char dec = english ? '.' : ',';
    const char thou = english ? ',' : '.';
    while (i < len && code[i] != ';') {
        char c = code[i];
        size_t pos = i;
        if (c == '"') {
            // There is no escape inside quotes, the next quote ends the text. A semicolon in
            // between is consumed here and so does not end the section.
            size_t close = i + 1;
            while (close < len && code[close] != '"') ++close;
            if (close >= len) {
                errPos = pos;
                return false;
            }
            AddLiteral(sec, code + i + 1, close - i - 1, pos);
            i = close + 1;
        } else if (c == '\\') {
            if (i + 1 >= len) {
                errPos = pos;
                return false;
            }
            AddLiteral(sec, code + i + 1, 1, pos);
            i += 2;
        } else if (c == '_') {
            // Room as wide as the next character: a blank.
            if (i + 1 >= len) {
                errPos = pos;
                return false;
            }
            AddLiteral(sec, " ", 1, pos);
            i += 2;
        } else if (c == '*') {
            // Filling the cell with a character: the display has no width here.
            if (i + 1 >= len) {
                errPos = pos;
                return false;
            }
            i += 2;
        } else if (c == '[') {
            if (!ReadBracket(code, len, i, english, sec, errPos)) return false;
        } else if (c == '@') {
            AddTok(sec, Tok::Text, pos);
            ++i;
        } else if (c == '0' || c == '#' || c == '?') {
            Token t;
            t.kind = Tok::Digit;
            t.digit = c;
            t.pos = uint16_t(std::min<size_t>(pos, 0xFFFF));
            sec.toks.push_back(std::move(t));
            ++i;
        } else if ((c == dec || c == thou) && i + 1 < len && code[i + 1] == '0' && !sec.toks.empty() &&
                   (sec.toks.back().kind == Tok::Sec || sec.toks.back().kind == Tok::Sec2 ||
                    sec.toks.back().kind == Tok::ElapsedS)) {
            // Fractions of a second right behind the seconds, written with
            // either separator ("mm:ss,0" comes so from English workbooks).
            size_t n = 0;
            while (i + 1 + n < len && code[i + 1 + n] == '0') ++n;
            // At most three decimals. i is the separator, so i + 4 points at the fourth zero.
            if (n > 3) {
                errPos = i + 4;
                return false;
            }
            AddTok(sec, Tok::Hundredths, pos, uint8_t(n));
            // Takes the separator along with the zeros. This branch has to come before the general
            // separator branches, otherwise the zeros would become digit placeholders, which a
            // date section rejects.
            i += 1 + n;
        } else if (c == dec) {
            Token t;
            t.kind = Tok::DecSep;
            t.text.assign(1, c);
            t.pos = uint16_t(std::min<size_t>(pos, 0xFFFF));
            sec.toks.push_back(std::move(t));
            ++i;
        } else if (c == thou) {
            Token t;
            t.kind = Tok::ThouSep;
            t.text.assign(1, c);
            t.pos = uint16_t(std::min<size_t>(pos, 0xFFFF));
            sec.toks.push_back(std::move(t));
            ++i;
        } else if (c == '%') {
            AddTok(sec, Tok::Percent, pos);
            sec.percent = true;
            ++i;
        } else if (c == '/') {
            Token t;
            t.kind = Tok::Slash;
            t.text = "/";
            t.pos = uint16_t(std::min<size_t>(pos, 0xFFFF));
            sec.toks.push_back(std::move(t));
            ++i;
        } else if ((c == 'E' || c == 'e') && i + 1 < len && (code[i + 1] == '+' || code[i + 1] == '-')) {
            // E starts an exponent only together with its sign. Without one it reaches the letter
            // branch below and is refused there.
            Token t;
            t.kind = Tok::Exp;
            t.plus = code[i + 1] == '+';
            t.pos = uint16_t(std::min<size_t>(pos, 0xFFFF));
            sec.toks.push_back(std::move(t));
            i += 2;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            // Whole words have to be tried before single letters: the S of STANDARD would
            // otherwise be read as seconds and the B of BOOLEAN refused.
            if (MatchAt(code, len, i, "STANDARD")) {
                AddTok(sec, Tok::General, pos);
                i += 8;
            } else if (MatchAt(code, len, i, "GENERAL")) {
                AddTok(sec, Tok::General, pos);
                i += 7;
            } else if (MatchAt(code, len, i, "WAHRHEITSWERT")) {
                AddTok(sec, Tok::Logical, pos);
                i += 13;
            } else if (MatchAt(code, len, i, "BOOLEAN")) {
                AddTok(sec, Tok::Logical, pos);
                i += 7;
            } else if (MatchAt(code, len, i, "AM/PM")) {
                AddTok(sec, Tok::AmPm, pos);
                sec.ampm = true;
                i += 5;
            } else if (MatchAt(code, len, i, "A/P")) {
                AddTok(sec, Tok::AP, pos);
                sec.ampm = true;
                i += 3;
            } else if (!english && MatchAt(code, len, i, "DM")) {
                // Only for German codes. In an English one DM is a day followed by a month,
                // whereas D has no meaning of its own in German.
                AddLiteral(sec, code + i, 2, pos);
                sec.toks.back().digit = 1;  // keeps the symbol a token of its own
                sec.currency = true;
                i += 2;
            } else {
                char u = Upper(c);
                size_t n = RunOf(code, len, i, u);
                // Day and year are the letters that differ: T and J in German, D and Y in English.
                // The length of the run picks the form, for example TT for two digits, TTT for the
                // short weekday and TTTT or more for the full one.
                char day = english ? 'D' : 'T';
                char year = english ? 'Y' : 'J';
                if (u == day) {
                    AddTok(sec, n == 1 ? Tok::Day : n == 2 ? Tok::Day2 : n == 3 ? Tok::WeekAbbr : Tok::WeekFull, pos);
                } else if (u == 'M') {
                    AddTok(sec,
                           n == 1   ? Tok::MonthOrMin
                           : n == 2 ? Tok::MonthOrMin2
                           : n == 3 ? Tok::MonthAbbr
                           : n == 4 ? Tok::MonthFull
                                    : Tok::MonthLetter,
                           pos);
                } else if (u == year) {
                    AddTok(sec, n <= 2 ? Tok::Year2 : Tok::Year4, pos);
                } else if (u == 'H') {
                    AddTok(sec, n == 1 ? Tok::Hour : Tok::Hour2, pos);
                } else if (u == 'S') {
                    AddTok(sec, n == 1 ? Tok::Sec : Tok::Sec2, pos);
                } else if (!english && u == 'N') {
                    // German codes have a second way to write weekdays: up to two N give the short
                    // name, three the full name, and four or more the full name followed by a
                    // comma and a blank.
                    AddTok(sec, n <= 2 ? Tok::WeekAbbr : n == 3 ? Tok::WeekFull : Tok::WeekFullSep, pos);
                } else {
                    errPos = pos;
                    return false;
                }
                i += n;
            }
        } else if (c >= '1' && c <= '9') {
            // Digits other than 0 stand for themselves (a fixed denominator
            // "# ?/8"); they form a token of their own.
            size_t n = 0;
            while (i + n < len && code[i + n] >= '0' && code[i + n] <= '9') ++n;
            // The run takes its zeros along, so in "# ?/100" they belong to the denominator and do
            // not become placeholders.
            Token t;
            t.kind = Tok::Literal;
            t.digit = 1;  // nothing merges into it
            t.text.assign(code + i, n);
            t.pos = uint16_t(std::min<size_t>(pos, 0xFFFF));
            sec.toks.push_back(std::move(t));
            i += n;
        } else {
            // Byte 0x80 is the euro sign in code page 1252. Characters without a meaning are taken
            // as text here, whereas an unknown letter is an error.
            if (c == '$' || c == '\x80') sec.currency = true;
            AddLiteral(sec, code + i, 1, pos);
            ++i;
        }
    }
    return true;
}

// Turns a separator token that plays no number role back into its character.
void MakeLiteral(Token& t) {
    t.kind = Tok::Literal;
    t.role = Role::None;
    // Only the percent sign arrives here without text. An exponent has none either, so its caller
    // must fill it in first.
    if (t.text.empty()) t.text = "%";
}

// Decides what a scanned section displays and prepares it for output. It first refuses mixtures,
// then handles dates, text-like sections, sections without placeholders, fractions and finally
// plain or scientific numbers; each of these branches returns by itself. It adds to the counts and
// the scale, so it may run only once per section. On failure errPos names the offending token and
// the section is left half prepared, to be thrown away by Compile.
bool AnalyseSection(Section& sec, size_t& errPos) {
    bool hasDigits = false, hasDT = false, hasText = false, hasGeneral = false, hasLogical = false;
    size_t firstDigitPos = 0, textPos = 0, generalPos = 0, logicalPos = 0;
    for (const Token& t : sec.toks) {
        if (t.kind == Tok::Digit) {
            if (!hasDigits) firstDigitPos = t.pos;
            hasDigits = true;
        } else if (IsDateTimeTok(t.kind)) {
            hasDT = true;
        } else if (t.kind == Tok::Text) {
            if (!hasText) textPos = t.pos;
            hasText = true;
        } else if (t.kind == Tok::General) {
            if (!hasGeneral) generalPos = t.pos;
            hasGeneral = true;
        } else if (t.kind == Tok::Logical) {
            if (!hasLogical) logicalPos = t.pos;
            hasLogical = true;
        }
    }
    // The value can be shown in one way per section: '@', General, the logical keyword, and digits
    // or date parts exclude each other. Digits combined with date parts are caught further down.
    if (hasText && (hasDigits || hasDT || hasGeneral || hasLogical)) {
        errPos = textPos;
        return false;
    }
    if (hasGeneral && (hasDigits || hasDT || hasLogical)) {
        errPos = generalPos;
        return false;
    }
    if (hasLogical && (hasDigits || hasDT)) {
        errPos = logicalPos;
        return false;
    }
    // Joining literals is finished, so the mark is cleared. Later tests of digit can then rely on
    // it meaning a placeholder.
    for (Token& t : sec.toks)
        if (t.kind == Tok::Literal) t.digit = 0;
    if (hasDT) {
        for (Token& t : sec.toks) {
            // The zeros of second decimals were already swallowed as Hundredths, so a placeholder
            // found here stands where a date has no use for it.
            if (t.kind == Tok::Digit || t.kind == Tok::Exp) {
                errPos = t.pos;
                return false;
            }
        }
        // M and MM are minutes right after hours or right before seconds.
        for (size_t i = 0; i < sec.toks.size(); ++i) {
            Token& t = sec.toks[i];
            if (t.kind != Tok::MonthOrMin && t.kind != Tok::MonthOrMin2) continue;
            bool minute = false;
            // Looks back, then forward, to the nearest date or time token and ignores text and
            // separators on the way. In "hh:mm" the hour before decides, in "mm:ss" the seconds
            // behind; in "MM/JJJJ" neither applies and it stays a month.
            for (size_t k = i; k-- > 0;) {
                if (!IsDateTimeTok(sec.toks[k].kind)) continue;
                Tok p = sec.toks[k].kind;
                minute = p == Tok::Hour || p == Tok::Hour2 || p == Tok::ElapsedH;
                break;
            }
            if (!minute) {
                for (size_t k = i + 1; k < sec.toks.size(); ++k) {
                    if (!IsDateTimeTok(sec.toks[k].kind)) continue;
                    Tok p = sec.toks[k].kind;
                    minute = p == Tok::Sec || p == Tok::Sec2 || p == Tok::ElapsedS;
                    break;
                }
            }
            bool single = t.kind == Tok::MonthOrMin;
            t.kind = minute ? (single ? Tok::Min : Tok::Min2) : (single ? Tok::Month : Tok::Month2);
        }
        for (Token& t : sec.toks) {
            // Separators have no number role in a date and write themselves, such as the dots in
            // "TT.MM.JJJJ".
            if (t.kind == Tok::DecSep || t.kind == Tok::ThouSep || t.kind == Tok::Slash || t.kind == Tok::Percent)
                MakeLiteral(t);
            // Works only after the loop above, because IsDateTok does not count an unresolved M.
            if (IsDateTok(t.kind)) sec.hasDate = true;
            if (IsTimeTok(t.kind)) sec.hasTime = true;
            if (t.kind == Tok::ElapsedH || t.kind == Tok::ElapsedM || t.kind == Tok::ElapsedS) sec.elapsed = true;
            if (t.kind == Tok::Hundredths) sec.hundredths = std::max<int>(sec.hundredths, t.count);
        }
        sec.kind = Kind::DateTime;
        sec.type = sec.hasDate && sec.hasTime ? NUMBERFORMAT_DATETIME
                   : sec.hasDate              ? NUMBERFORMAT_DATE
                                              : NUMBERFORMAT_TIME;
        return true;
    }
    if (hasText || hasGeneral || hasLogical) {
        for (Token& t : sec.toks)
            if (t.kind == Tok::DecSep || t.kind == Tok::ThouSep || t.kind == Tok::Slash || t.kind == Tok::Percent ||
                t.kind == Tok::Exp) {
                // Has to be set before MakeLiteral, which would otherwise fill the empty text with
                // a percent sign.
                if (t.kind == Tok::Exp) t.text = t.plus ? "E+" : "E-";
                MakeLiteral(t);
            }
        if (hasText) {
            sec.kind = Kind::Text;
            sec.type = NUMBERFORMAT_TEXT;
        } else if (hasGeneral) {
            sec.kind = Kind::General;
            sec.type = sec.percent ? NUMBERFORMAT_PERCENT : sec.currency ? NUMBERFORMAT_CURRENCY : NUMBERFORMAT_NUMBER;
            // For General the scale is merely a flag: Format multiplies by 100 once, however many
            // percent signs there are. In number sections each sign counts.
            if (sec.percent) sec.scale = 2;
            for (Token& t : sec.toks)
                if (t.kind == Tok::Literal && t.text == "%") t.kind = Tok::Percent;
        } else {
            sec.kind = Kind::Logical;
            sec.type = NUMBERFORMAT_LOGICAL;
        }
        return true;
    }

    // A number section.
    auto& toks = sec.toks;
    const int count = int(toks.size());
    int ie = -1, is = -1;
    for (int k = 0; k < count; ++k) {
        if (toks[k].kind == Tok::Exp && ie < 0)
            ie = k;
        else if (toks[k].kind == Tok::Exp) {
            errPos = toks[k].pos;
            return false;
        }
        if (toks[k].kind == Tok::Slash && is < 0 && hasDigits) is = k;
    }
    // Each percent sign multiplies by 100, so two of them raise the scale to 4.
    for (Token& t : toks)
        if (t.kind == Tok::Percent) sec.scale += 2;
    // Without placeholders the digits of the value are not shown, only the text, as in a section
    // that holds nothing but a quoted word.
    if (!hasDigits) {
        // Only literals: separators and exponents stand for themselves.
        for (Token& t : toks) {
            if (t.kind == Tok::Exp) {
                errPos = t.pos;
                return false;
            }
            if (t.kind == Tok::DecSep || t.kind == Tok::ThouSep || t.kind == Tok::Slash) MakeLiteral(t);
        }
        sec.kind = Kind::Number;
        sec.type = sec.percent ? NUMBERFORMAT_PERCENT : sec.currency ? NUMBERFORMAT_CURRENCY : NUMBERFORMAT_NUMBER;
        return true;
    }
    (void)firstDigitPos;
    if (is >= 0) {
        if (ie >= 0) {
            errPos = toks[is].pos;
            return false;
        }
        // Denominator: digits right after the slash, or a fixed number.
        int k = is + 1;
        while (k < count && toks[k].kind == Tok::Digit) {
            toks[k].role = Role::Den;
            toks[k].index = uint16_t(sec.denCount++);
            ++k;
        }
        if (sec.denCount == 0 && k < count && toks[k].kind == Tok::Literal && !toks[k].text.empty() &&
            std::all_of(toks[k].text.begin(), toks[k].text.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
            // Only the leading digits of the literal form the denominator.
            std::string& s = toks[k].text;
            // The length is tested first, so stoi sees five digits at most and cannot overflow. A
            // zero denominator is refused because AppendFraction would have nothing to divide
            // into.
            if (s.size() > 5 || s == "0" || std::stoi(s) == 0) {
                errPos = toks[k].pos;
                return false;
            }
            sec.fixedDen = std::stoi(s);
            toks[k].role = Role::Den;
            ++k;
        }
        if (sec.denCount == 0 && sec.fixedDen == 0) {
            errPos = toks[is].pos;
            return false;
        }
        sec.lastDen = k - 1;
        // Behind the denominator only text may follow; further placeholders or a decimal separator
        // have no place in a fraction.
        for (int r = k; r < count; ++r) {
            if (toks[r].kind == Tok::Digit || toks[r].kind == Tok::DecSep) {
                errPos = toks[r].pos;
                return false;
            }
        }
        // Numerator: the digits right before the slash.
        int n = is - 1;
        while (n >= 0 && toks[n].kind == Tok::Digit) --n;
        int numFirst = n + 1;
        // The slash has no placeholder directly before it, so there is no room for a numerator.
        if (numFirst == is) {
            errPos = toks[is].pos;
            return false;
        }
        for (int r = numFirst; r < is; ++r) {
            toks[r].role = Role::Num;
            toks[r].index = uint16_t(sec.numCount++);
        }
        sec.firstNum = numFirst;
        // Placeholders further left, separated from the numerator by some other token, show the
        // whole number. Their presence decides whether AppendFraction splits the value or puts it
        // all into the numerator.
        for (int r = 0; r < numFirst; ++r) {
            Token& t = toks[r];
            if (t.kind == Tok::Digit) {
                t.role = Role::Int;
                t.index = uint16_t(sec.intCount++);
            } else if (t.kind == Tok::DecSep) {
                errPos = t.pos;
                return false;
            } else if (t.kind == Tok::ThouSep) {
                MakeLiteral(t);
            }
        }
        for (int r = is + 1; r < count; ++r)
            if (toks[r].kind == Tok::ThouSep || toks[r].kind == Tok::Slash) MakeLiteral(toks[r]);
        sec.kind = Kind::Fraction;
        sec.type = NUMBERFORMAT_FRACTION;
        return true;
    }
    for (Token& t : toks)
        if (t.kind == Tok::Slash) MakeLiteral(t);
    // The mantissa ends at the exponent sign or, without one, at the end of the section.
    const int mantEnd = ie >= 0 ? ie : count;
    int decAt = -1;
    for (int k = 0; k < mantEnd; ++k) {
        if (toks[k].kind != Tok::DecSep) continue;
        if (decAt >= 0) {
            errPos = toks[k].pos;
            return false;
        }
        decAt = k;
    }
    // Placeholders before this point are integer places, those up to mantEnd decimals. In
    // "#.##0,00" four tokens get Int with indexes 0 to 3 and two get Dec with 0 and 1.
    const int intEnd = decAt >= 0 ? decAt : mantEnd;
    bool intHash = false;
    for (int k = 0; k < intEnd; ++k) {
        if (toks[k].kind == Tok::Digit) {
            toks[k].role = Role::Int;
            toks[k].index = uint16_t(sec.intCount++);
            if (toks[k].digit == '#') intHash = true;
        }
    }
    for (int k = intEnd; k < mantEnd; ++k) {
        if (toks[k].kind == Tok::Digit) {
            toks[k].role = Role::Dec;
            toks[k].index = uint16_t(sec.decCount++);
        }
    }
    if (ie >= 0) {
        for (int k = ie + 1; k < count; ++k) {
            if (toks[k].kind == Tok::Digit) {
                toks[k].role = Role::Exp;
                toks[k].index = uint16_t(sec.expCount++);
            } else if (toks[k].kind == Tok::DecSep) {
                errPos = toks[k].pos;
                return false;
            }
        }
        if (sec.expCount == 0) {
            errPos = toks[ie].pos;
            return false;
        }
        // Several integer places with a '#' among them ask for stepped exponents: "##0,0E+0" moves
        // in threes, while "00,0E+0" keeps two digits in front of the comma.
        sec.engineering = intHash && sec.intCount > 1;
    }
    // Thousands separators: between integer digits they group, right behind
    // the last integer digit they divide by 1000; elsewhere they are text.
    for (int k = 0; k < count; ++k) {
        Token& t = toks[k];
        if (t.kind != Tok::ThouSep) continue;
        bool intAfter = false;
        for (int r = k + 1; r < intEnd; ++r)
            if (toks[r].role == Role::Int) {
                intAfter = true;
                break;
            }
        bool intBefore = false;
        for (int r = k - 1; r >= 0; --r) {
            // Skips neighbouring separators, so in "0.." the second one also finds the digit and
            // both divide: the scale becomes -6 and 2500000 is shown as 3.
            if (toks[r].kind == Tok::ThouSep) continue;
            intBefore = toks[r].role == Role::Int;
            break;
        }
        // Grouping wins when an integer placeholder still follows. The flag applies to the whole
        // integer part, so the exact position of the separator in the code does not matter.
        if (k < intEnd && intAfter && sec.intCount > 0) {
            t.role = Role::Group;
            sec.grouping = true;
        } else if (k < intEnd && intBefore) {
            t.role = Role::Scale;
            sec.scale -= 3;
        } else {
            MakeLiteral(t);
        }
    }
    if (ie >= 0) {
        sec.kind = Kind::Scientific;
        sec.type = NUMBERFORMAT_SCIENTIFIC;
    } else {
        sec.kind = Kind::Number;
        sec.type = sec.percent ? NUMBERFORMAT_PERCENT : sec.currency ? NUMBERFORMAT_CURRENCY : NUMBERFORMAT_NUMBER;
    }
    return true;
}

// ------------------------------------------------------------------ output

void EmitIntDigit(std::string& out, const std::string& digits, int count, const Token& t, bool grouping) {
    // Integer places are filled from the right. The function is called once per placeholder, from
    // left to right, with digits free of leading zeros.
    const int len = int(digits.size());
    const int r = count - 1 - int(t.index);  // place from the right
    // The first placeholder also writes the digits for which the code has no place. 1234567 in
    // "#.##0" has 7 digits for 4 places: this loop writes "1.23", the four placeholders add
    // "4.567", and the result is 1.234.567.
    if (t.index == 0 && len > count) {
        for (int p = 0; p < len - count; ++p) {
            out += digits[size_t(p)];
            int rr = len - 1 - p;
            if (grouping && rr > 0 && rr % 3 == 0) out += '.';
        }
    }
    char c;
    // Places beyond the number's length are filled by the placeholder's own rule: '0' writes a
    // zero, '?' a blank, and '#' returns without even a separator.
    if (r < len)
        c = digits[size_t(len - 1 - r)];
    else if (t.digit == '0')
        c = '0';
    else if (t.digit == '?')
        c = ' ';
    else
        return;
    out += c;
    // Behind a blank the separator becomes a blank too, so columns keep their width.
    if (grouping && r > 0 && r % 3 == 0) out += c == ' ' ? ' ' : '.';
}

void EmitDecDigits(std::string& out, const std::string& dec, const std::vector<Token>& toks, const Token& t,
                   int lastShown) {
    // Up to lastShown the real digit is written, zeros included, so 1,005 keeps its inner zeros.
    // Behind it '0' writes a zero, '?' a blank and '#' nothing.
    int j = int(t.index);
    if (j <= lastShown)
        out += dec[size_t(j)];
    else if (t.digit == '0')
        out += '0';
    else if (t.digit == '?')
        out += ' ';
    (void)toks;
}

// Index of the last decimal shown: digits up to the last non-zero one, or
// up to the last '0'/'?' placeholder.
int LastShownDecimal(const Section& sec, const std::string& dec) {
    // Stays -1 when no decimal has to appear. For 1.5 in "0,0##" the decimals are "500" and the
    // result is 0, so both '#' remain silent and 1,5 is shown.
    int last = -1;
    for (const Token& t : sec.toks) {
        if (t.role != Role::Dec) continue;
        int j = int(t.index);
        if (dec[size_t(j)] != '0' || t.digit == '0') last = std::max(last, j);
    }
    return last;
}

void AppendDateTime(std::string& out, const Section& sec, double x, const NumFormatEnv& env) {
    // The limit of four million days also keeps the product below in range: even in thousandths of
    // a second it is about 3.5e14, which a double holds exactly and an int64_t holds easily.
    if (!std::isfinite(x) || std::fabs(x) > 4e6) {
        out += NO_VALUE;
        return;
    }
    // Parts per second: 1, 10, 100 or 1000 depending on the finest decimals in the section.
    int64_t unit = 1;
    for (int k = 0; k < sec.hundredths; ++k) unit *= 10;
    const int64_t perDay = 86400 * unit;
    bool neg = false;
    // An elapsed span is shown as a minus and its length, so the sign is removed before the split.
    // A clock time instead keeps its sign and counts back into the previous day.
    if (sec.elapsed && x < 0) {
        neg = true;
        x = -x;
    }
    // Rounds once to the smallest unit shown, before splitting, so that a carry runs through all
    // parts: 23:59:59.6 shown without decimals becomes 00:00:00 of the next day and never
    // 23:59:60.
    int64_t total = int64_t(std::floor(x * double(perDay) + 0.5));
    // Rounding down keeps the remainder from being negative. For -0.25 the total is -21600
    // seconds, which gives day -1 and 64800 seconds, that is 18:00 on the day before.
    int64_t days = FloorDiv(total, perDay);
    int64_t rem = total - days * perDay;
    int64_t secs = rem / unit;
    int64_t frac = rem % unit;
    int hour = int(secs / 3600), minute = int(secs / 60 % 60), second = int(secs % 60);
    int32_t y = 0, mo = 0, d = 0, weekday = 0;
    if (sec.hasDate) {
        // Day 0 of the value is env.nullDay. The range is checked only when a date part is shown;
        // pure times and spans do not need a calendar day.
        int64_t dn = int64_t(env.nullDay) + days;
        if (dn < NUMFMT_FIRST_DAY || dn > NUMFMT_LAST_DAY) {
            out += NO_VALUE;
            return;
        }
        Date::CivilDate(int32_t(dn), y, mo, d);
        weekday = int32_t((dn - 1) % 7);
    }
    if (neg) out += '-';
    // Elapsed spans count from the largest elapsed unit in the code.
    const int64_t totalSecs = days * 86400 + secs;
    // Smaller elapsed units show only what the larger ones leave over. For 1.5 days, 129600
    // seconds, "[MM]" alone gives 2160, while "[HH]:[MM]" gives 36:00. The flags are collected
    // first because the units may appear in either order.
    bool elapsedHours = false, elapsedMinutes = false;
    for (const Token& t : sec.toks) {
        if (t.kind == Tok::ElapsedH) elapsedHours = true;
        if (t.kind == Tok::ElapsedM) elapsedMinutes = true;
    }
    for (const Token& t : sec.toks) {
        switch (t.kind) {
        case Tok::Literal:
        case Tok::DecSep:
        case Tok::ThouSep:
        case Tok::Slash:
            out += t.text;
            break;
        case Tok::Percent:
            out += '%';
            break;
        case Tok::Day:
            AppendUInt(out, uint64_t(d), 1);
            break;
        case Tok::Day2:
            AppendUInt(out, uint64_t(d), 2);
            break;
        case Tok::WeekAbbr:
            if (sec.hasDate) out += env.abbrevDayNames[weekday];
            break;
        case Tok::WeekFull:
            if (sec.hasDate) out += env.dayNames[weekday];
            break;
        case Tok::WeekFullSep:
            if (sec.hasDate) {
                out += env.dayNames[weekday];
                out += ", ";
            }
            break;
        case Tok::Month:
            AppendUInt(out, uint64_t(mo), 1);
            break;
        case Tok::Month2:
            AppendUInt(out, uint64_t(mo), 2);
            break;
        case Tok::MonthAbbr:
            // The number that Month prints is also the index into the name tables, with no offset.
            if (sec.hasDate) out += env.abbrevMonthNames[mo];
            break;
        case Tok::MonthFull:
            if (sec.hasDate) out += env.monthNames[mo];
            break;
        case Tok::MonthLetter:
            if (sec.hasDate && !env.monthNames[mo].empty()) out += env.monthNames[mo][0];
            break;
        case Tok::Year2:
            AppendUInt(out, uint64_t(y % 100), 2);
            break;
        case Tok::Year4:
            AppendUInt(out, uint64_t(y), 4);
            break;
        case Tok::Hour:
        case Tok::Hour2: {
            int h = hour;
            // Twelve-hour clock: 0 and 12 both show as 12, and 13 as 1. AmPm and AP look at the
            // unreduced hour.
            if (sec.ampm) {
                h %= 12;
                if (h == 0) h = 12;
            }
            AppendUInt(out, uint64_t(h), t.kind == Tok::Hour2 ? 2 : 1);
            break;
        }
        case Tok::Min:
        case Tok::Min2:
            AppendUInt(out, uint64_t(minute), t.kind == Tok::Min2 ? 2 : 1);
            break;
        case Tok::Sec:
            AppendUInt(out, uint64_t(second), 1);
            break;
        case Tok::Sec2:
            AppendUInt(out, uint64_t(second), 2);
            break;
        case Tok::Hundredths: {
            out += ',';
            // frac has the resolution of the finest token. A coarser one in the same section drops
            // the surplus digits without rounding: 250 thousandths with one decimal shows 2.
            int64_t f = frac;
            for (int k = t.count; k < sec.hundredths; ++k) f /= 10;
            AppendUInt(out, uint64_t(f), t.count);
            break;
        }
        case Tok::AmPm:
            out += hour < 12 ? "AM" : "PM";
            break;
        case Tok::AP:
            out += hour < 12 ? 'A' : 'P';
            break;
        case Tok::ElapsedH:
            AppendUInt(out, uint64_t(totalSecs / 3600), t.count);
            break;
        case Tok::ElapsedM:
            AppendUInt(out, uint64_t(elapsedHours ? totalSecs / 60 % 60 : totalSecs / 60), t.count);
            break;
        case Tok::ElapsedS:
            AppendUInt(out, uint64_t(elapsedHours || elapsedMinutes ? totalSecs % 60 : totalSecs), t.count);
            break;
        default:
            break;
        }
    }
}

void AppendNumber(std::string& out, const Section& sec, double a, bool minus) {
    // a >= 0 and finite; minus asks for a leading '-' unless the output is 0.
    Digits dg;
    // Fifteen digits hide the binary error of a double. 1.005 is stored slightly too small, but in
    // 15 digits it reads 1.00500000000000, so rounding half up gives 1.01 for two decimals.
    ToDigits(a, 15, dg);
    // Percent signs and scaling separators just move the decimal point, which is exact where a
    // multiplication might not be. 0.256 as "0%" goes from e = -1 to 1, is rounded to 26 and shown
    // as 26%. It must happen before rounding.
    dg.e += sec.scale;
    std::string intPart, decPart;
    RoundFixed(dg, sec.decCount);
    SplitFixed(dg, sec.decCount, intPart, decPart);
    // Tested after rounding, so -0.004 with two decimals shows 0,00 without a sign. The minus goes
    // in front of all text in the section.
    if (minus && dg.n > 0) out += '-';
    const int lastShown = LastShownDecimal(sec, decPart);
    // Without integer placeholders the integer part has no token to write it, so the decimal
    // separator does it: 12.5 in ",00" gives 12,50 and 0.5 gives ,50.
    bool intDone = sec.intCount > 0;
    for (const Token& t : sec.toks) {
        switch (t.role) {
        case Role::Int:
            EmitIntDigit(out, intPart, sec.intCount, t, sec.grouping);
            continue;
        case Role::Dec:
            EmitDecDigits(out, decPart, sec.toks, t, lastShown);
            continue;
        // Group separators are written by EmitIntDigit where the value needs them, and scaling is
        // already in the exponent.
        case Role::Group:
        case Role::Scale:
            continue;
        default:
            break;
        }
        switch (t.kind) {
        case Tok::Literal:
            out += t.text;
            break;
        case Tok::Percent:
            out += '%';
            break;
        case Tok::DecSep:
            if (!intDone) {
                out += intPart;
                intDone = true;
            }
            out += ',';
            break;
        default:
            break;
        }
    }
}

// Chooses the exponent, rounds the mantissa and then writes the tokens much as AppendNumber does.
// The exponent has to be found first, because it decides how many digits the decimals leave;
// rounding can in turn change it, which the loop takes care of. Zero skips the loop and keeps
// exponent 0.
void AppendScientific(std::string& out, const Section& sec, double a, bool minus) {
    Digits dg;
    ToDigits(a, 15, dg);
    dg.e += sec.scale;
    const int n = sec.intCount;
    int expo = 0;
    Digits m = dg;
    if (dg.n > 0) {
        for (int pass = 0; pass < 2; ++pass) {
            m = dg;
            // With "##0,0E+0", 12345 has e = 4, so the exponent is the multiple of 3 below it and
            // 12,3E+3 results. Otherwise the mantissa fills exactly the integer places: "00,0E+0"
            // gives 12,3E+3 and "0,0E+0" gives 1,2E+4. Without integer places it starts right
            // behind the comma.
            if (sec.engineering)
                expo = int(FloorDiv(m.e, n)) * n;
            else
                expo = m.e - (n > 0 ? n - 1 : -1);
            int e0 = m.e;
            m.e -= expo;
            int k = m.e + 1 + sec.decCount;
            // At least one digit is kept, so a value other than zero does not lose its mantissa.
            RoundDigits(m, std::max(k, 1));
            if (m.e + expo == e0) break;
            // Rounding carried into a new digit: place the exponent anew.
            dg = m;
            // Back to the true exponent before the second pass. 9.99 in "0,0E+0" rounds to "1"
            // with e = 1, and the second pass turns that into 1,0E+1 instead of 10,0E+0. With a
            // single digit left no further carry can occur, so two passes suffice.
            dg.e += expo;
        }
    }
    std::string intPart, decPart;
    SplitFixed(m, sec.decCount, intPart, decPart);
    if (minus && m.n > 0) out += '-';
    const int lastShown = LastShownDecimal(sec, decPart);
    bool intDone = sec.intCount > 0;
    bool expDone = false;
    for (const Token& t : sec.toks) {
        switch (t.role) {
        case Role::Int:
            EmitIntDigit(out, intPart, sec.intCount, t, sec.grouping);
            continue;
        case Role::Dec:
            EmitDecDigits(out, decPart, sec.toks, t, lastShown);
            continue;
        case Role::Exp:
            // The first exponent placeholder writes the whole number, padded with zeros to the
            // number of places; the others write nothing.
            if (!expDone) {
                AppendUInt(out, uint64_t(expo < 0 ? -int64_t(expo) : expo), sec.expCount);
                expDone = true;
            }
            continue;
        case Role::Group:
        case Role::Scale:
            continue;
        default:
            break;
        }
        switch (t.kind) {
        case Tok::Literal:
            out += t.text;
            break;
        case Tok::Percent:
            out += '%';
            break;
        case Tok::DecSep:
            if (!intDone) {
                out += intPart;
                intDone = true;
            }
            out += ',';
            break;
        case Tok::Exp:
            if (!intDone) {
                out += intPart;
                intDone = true;
            }
            out += 'E';
            // A negative exponent shows its sign in any case, a positive one only when the code
            // says E+.
            if (expo < 0)
                out += '-';
            else if (t.plus)
                out += '+';
            break;
        default:
            break;
        }
    }
}

void AppendFraction(std::string& out, const Section& sec, double a, bool minus) {
    double whole = 0, frac = a;
    // Without integer placeholders the whole value goes into the fraction: 2.5 in "?/?" becomes
    // 5/2.
    if (sec.intCount > 0) {
        whole = std::floor(a);
        frac = a - whole;
    }
    // Largest denominator for the search: 9, 99, 999 or 9999. More than four places do not widen
    // it, which bounds the loop below.
    int maxDen = sec.fixedDen;
    if (maxDen == 0) {
        maxDen = 1;
        for (int k = 0; k < std::min(sec.denCount, 4); ++k) maxDen *= 10;
        maxDen -= 1;
    }
    int64_t num = 0, den = 1;
    if (sec.fixedDen > 0) {
        den = sec.fixedDen;
        // The nearest numerator for the given denominator, without reducing: 0.5 in "# ?/8" shows
        // 4/8.
        double v = std::floor(frac * double(den) + 0.5);
        num = v < 9e15 ? int64_t(v) : 0;
    } else if (frac > 0) {
        // Larger than any possible error, so the first denominator is always taken.
        double bestErr = 2;
        for (int dd = 1; dd <= maxDen; ++dd) {
            double v = std::floor(frac * dd + 0.5);
            double err = std::fabs(frac - v / dd);
            // A later denominator has to be noticeably better, so equal fractions keep the
            // smallest form: 0.5 gives 1/2 and not 2/4. The margin absorbs rounding noise in the
            // division.
            if (err < bestErr - 1e-15) {
                bestErr = err;
                num = v < 9e15 ? int64_t(v) : 0;
                den = dd;
                if (err < 1e-13) break;
            }
        }
    }
    // The fraction has rounded up to a whole: 2.99 in "# ?/?" finds 1/1 as its best match and is
    // shown as 3.
    if (sec.intCount > 0 && num == den) {
        whole += 1;
        num = 0;
    }
    Digits dg;
    ToDigits(whole, 15, dg);
    std::string intPart, none;
    SplitFixed(dg, 0, intPart, none);
    // Decided on the rounded parts, so a value that shows as zero gets no minus.
    if (minus && (num != 0 || dg.n > 0)) out += '-';
    // Zero has no integer digits, and '#' would write nothing. With the fraction dropped as well
    // the cell would be blank, so a 0 is put in.
    if (sec.intCount > 0 && num == 0 && intPart.empty()) intPart = "0";
    std::string numText, denText;
    AppendUInt(numText, uint64_t(num), 1);
    AppendUInt(denText, uint64_t(den), 1);
    const bool skipFraction = sec.intCount > 0 && num == 0;
    bool numDone = false, denDone = false;
    for (int k = 0; k < int(sec.toks.size()); ++k) {
        const Token& t = sec.toks[size_t(k)];
        if (skipFraction && k >= sec.firstNum && k <= sec.lastDen) continue;
        // Drops the literal directly before the numerator too, usually the blank: 3 in "# ?/?"
        // gives "3" without a trailing gap.
        if (skipFraction && sec.firstNum > 0 && k == sec.firstNum - 1 && t.kind == Tok::Literal) continue;
        switch (t.role) {
        case Role::Int:
            EmitIntDigit(out, intPart, sec.intCount, t, false);
            continue;
        case Role::Num:
            if (!numDone) {
                int pad = sec.numCount - int(numText.size());
                for (const Token& q : sec.toks)
                    if (q.role == Role::Num && int(q.index) < pad && q.digit != '#') out += q.digit == '0' ? '0' : ' ';
                out += numText;
                numDone = true;
            }
            continue;
        case Role::Den:
            if (!denDone) {
                // The denominator is left-aligned, with blanks behind it for unused '?' places.
                // Together with the numerator's padding this keeps the slashes of a column under
                // each other.
                out += sec.fixedDen > 0 ? std::to_string(sec.fixedDen) : denText;
                for (const Token& q : sec.toks)
                    if (q.role == Role::Den && int(q.index) >= int(denText.size()) && q.digit == '?') out += ' ';
                denDone = true;
            }
            continue;
        default:
            break;
        }
        switch (t.kind) {
        case Tok::Literal:
            out += t.text;
            break;
        case Tok::Slash:
            out += '/';
            break;
        case Tok::Percent:
            out += '%';
            break;
        default:
            break;
        }
    }
}

}  // namespace

// ---------------------------------------------------------- free functions

uint32_t GetFormatColorRgb(FormatColor color) {
    switch (color) {
    case FORMATCOLOR_BLACK:
        return 0x000000;
    case FORMATCOLOR_BLUE:
        return 0x0000FF;
    case FORMATCOLOR_CYAN:
        return 0x00FFFF;
    case FORMATCOLOR_GREEN:
        return 0x00FF00;
    case FORMATCOLOR_MAGENTA:
        return 0xFF00FF;
    case FORMATCOLOR_RED:
        return 0xFF0000;
    case FORMATCOLOR_WHITE:
        return 0xFFFFFF;
    case FORMATCOLOR_YELLOW:
        return 0xFFFF00;
    // No colour returns the same 0 as black, so a caller that has to tell them apart must look at
    // the FormatColor itself.
    default:
        return 0;
    }
}

// This single id selects the English letters and separators; any other is read with the German
// ones.
bool IsEnglishFormatLanguage(uint16_t language) { return language == 1033; }

// ------------------------------------------------------------------ NumFormat

NumFormat::NumFormat() { Reset(); }
// These are defaulted here and not in the header because Section is completed only in this file,
// and the vector of sections needs the full type to copy or destroy its elements.
NumFormat::~NumFormat() = default;
NumFormat::NumFormat(const NumFormat&) = default;
NumFormat& NumFormat::operator=(const NumFormat&) = default;
NumFormat::NumFormat(NumFormat&&) noexcept = default;
NumFormat& NumFormat::operator=(NumFormat&&) noexcept = default;

// Leaves exactly one General section. GetSpecifics reads sections_[0] without a test, so the list
// must not be left empty.
void NumFormat::Reset() {
    sections_.clear();
    Section sec;
    sec.kind = Kind::General;
    AddTok(sec, Tok::General, 0);
    sections_.push_back(std::move(sec));
    textSection_ = -1;
    conditional_ = false;
    standard_ = true;
    type_ = NUMBERFORMAT_NUMBER;
}

// Builds the sections in a local list and stores them only after every check has passed. On
// failure the object is reset to General, not left with its former format, and checkPos gives the
// offset of the error. An empty code is valid and means General.
bool NumFormat::Compile(const String& code, uint16_t language, uint16_t& checkPos) {
    checkPos = 0;
    const char* s = code.GetStr();
    const size_t len = code.Len();
    if (len == 0) {
        Reset();
        return true;
    }
    const bool english = IsEnglishFormatLanguage(language);
    std::vector<Section> secs;
    size_t i = 0;
    size_t errPos = 0;
    bool ok = true;
    while (true) {
        // Four sections have been read and another semicolon followed. i already stands behind
        // that semicolon, hence the minus one.
        if (secs.size() == 4) {
            ok = false;
            errPos = i > 0 ? i - 1 : 0;
            break;
        }
        Section sec;
        if (!ScanSection(s, len, i, english, sec, errPos) || !AnalyseSection(sec, errPos)) {
            ok = false;
            break;
        }
        secs.push_back(std::move(sec));
        if (i >= len) break;
        // A semicolon at the very end still opens one more, empty section. "0;" therefore has two,
        // and negative numbers are shown as nothing.
        ++i;  // the ';'
    }
    if (!ok) {
        Reset();
        checkPos = uint16_t(std::min<size_t>(errPos, 0xFFFF));
        return false;
    }
    // The text section: the one with '@', or the fourth.
    int text = -1;
    for (size_t k = 0; k < secs.size(); ++k) {
        if (secs[k].kind != Kind::Text) continue;
        if (text >= 0) {
            Reset();
            checkPos = secs[k].toks.empty() ? 0 : secs[k].toks.front().pos;
            return false;
        }
        text = int(k);
    }
    // A fourth section without '@' still applies to text, which it replaces by its own literals.
    if (secs.size() == 4 && text < 0) text = 3;
    // With four sections the last place is reserved for text, so an '@' further forward is an
    // error. With fewer sections it may stand anywhere.
    if (secs.size() == 4 && text != 3) {
        Reset();
        checkPos = secs[size_t(text)].toks.empty() ? 0 : secs[size_t(text)].toks.front().pos;
        return false;
    }
    sections_ = std::move(secs);
    textSection_ = int8_t(text);
    conditional_ = false;
    for (const Section& sec : sections_)
        if (sec.cond != COND_NONE) conditional_ = true;
    // The type reported for the whole code is that of its first number section; a code with
    // nothing but a text section counts as text.
    const Section* first = nullptr;
    for (size_t k = 0; k < sections_.size(); ++k)
        if (int(k) != textSection_) {
            first = &sections_[k];
            break;
        }
    type_ = first ? first->type : NUMBERFORMAT_TEXT;
    // The single token must be the General keyword, so any added literal or percent sign makes the
    // format non-standard.
    standard_ = sections_.size() == 1 && sections_[0].kind == Kind::General && sections_[0].toks.size() == 1;
    return true;
}

// Selects the section for a number; null means that none applies. autoMinus tells the caller
// whether to write the minus itself or leave the sign to the section's own text.
const NumFormat::Section* NumFormat::PickSection(double v, bool& autoMinus) const {
    // The number sections in order, the text section left out.
    const Section* num[4];
    int n = 0;
    for (size_t k = 0; k < sections_.size(); ++k)
        if (int(k) != textSection_) num[n++] = &sections_[k];
    autoMinus = true;
    if (n == 0) return nullptr;
    // As soon as one section has a condition, the usual order by sign is off: the first section
    // that matches wins, and the minus stays automatic.
    if (conditional_) {
        for (int k = 0; k < n; ++k)
            if (num[k]->Matches(v)) return num[k];
        return nullptr;
    }
    if (n == 1 || v > 0) return num[0];
    // The second section writes its own sign: -5 in "0;(0)" gives (5), and in "0;0" plainly 5.
    if (v < 0) {
        autoMinus = false;
        return num[1];
    }
    // Zero (and NaN): the third section when there is one.
    if (n >= 3) {
        autoMinus = false;
        return num[2];
    }
    return num[0];
}

// Appends to out without clearing it, but always sets color. A value without a usable section gets
// no colour.
void NumFormat::Format(double value, const NumFormatEnv& env, std::string& out, FormatColor& color) const {
    color = FORMATCOLOR_NONE;
    if (std::isnan(value)) {
        out += NO_VALUE;
        return;
    }
    bool autoMinus = true;
    const Section* sec = PickSection(value, autoMinus);
    if (!sec) {
        // A code made up of a text section alone shows numbers in the standard form instead of the
        // placeholder for missing values.
        if (sections_.size() == 1 && textSection_ == 0) {
            AppendStandard(out, value);
        } else {
            out += NO_VALUE;
        }
        return;
    }
    color = sec->color;
    const bool minus = autoMinus && value < 0;
    const double a = std::fabs(value);
    switch (sec->kind) {
    case Kind::DateTime:
        // In a section chosen for its sign the date is built from the absolute value; otherwise
        // the signed value goes through, because negative times are split differently from
        // positive ones.
        AppendDateTime(out, *sec, autoMinus ? value : a, env);
        return;
    case Kind::Logical:
        out += value != 0 ? "WAHR" : "FALSCH";
        return;
    case Kind::Text:
        AppendStandard(out, value);
        return;
    default:
        break;
    }
    // Comes after the branches above on purpose: dates test for infinity themselves, and a logical
    // section can show it as true.
    if (!std::isfinite(value)) {
        out += NO_VALUE;
        return;
    }
    switch (sec->kind) {
    case Kind::General: {
        double scaled = sec->scale ? a * 100.0 : a;
        // The minus stands before the section's text, so AppendStandard is given the absolute
        // value.
        if (minus && scaled != 0) out += '-';
        for (const Token& t : sec->toks) {
            if (t.kind == Tok::General)
                AppendStandard(out, scaled);
            else if (t.kind == Tok::Literal)
                out += t.text;
            else if (t.kind == Tok::Percent)
                out += '%';
        }
        return;
    }
    case Kind::Scientific:
        AppendScientific(out, *sec, a, minus);
        return;
    case Kind::Fraction:
        AppendFraction(out, *sec, a, minus);
        return;
    default:
        AppendNumber(out, *sec, a, minus);
        return;
    }
}

// Without a text section the string passes through unchanged and uncoloured. An empty text
// section, by contrast, hides it, as there is no token to write.
void NumFormat::FormatText(const char* text, size_t len, std::string& out, FormatColor& color) const {
    color = FORMATCOLOR_NONE;
    if (textSection_ < 0) {
        out.append(text, len);
        return;
    }
    const Section& sec = sections_[size_t(textSection_)];
    color = sec.color;
    for (const Token& t : sec.toks) {
        if (t.kind == Tok::Text)
            out.append(text, len);
        else if (t.kind == Tok::Literal)
            out += t.text;
    }
}

// Describes the format in simple terms, going by the first section. "#.##0,00" gives grouping, two
// decimals and one leading zero. Kinds without number places keep the defaults set here.
void NumFormat::GetSpecifics(bool& thousands, bool& redNegative, uint16_t& decimals, uint16_t& leadingZeros) const {
    thousands = false;
    redNegative = false;
    decimals = 0;
    leadingZeros = 1;
    const Section& s = sections_[0];
    if (s.kind == Kind::Number || s.kind == Kind::Scientific || s.kind == Kind::Fraction) {
        thousands = s.grouping;
        decimals = uint16_t(s.decCount);
        uint16_t zeros = 0;
        for (const Token& t : s.toks)
            if (t.role == Role::Int && t.digit == '0') ++zeros;
        leadingZeros = zeros;
    }
    // The second section counts as the one for negative numbers unless it is the text section.
    if (sections_.size() > 1 && textSection_ != 1) redNegative = sections_[1].color == FORMATCOLOR_RED;
}

namespace {

// value with up to precision significant digits: plain while the exponent
// lies in -4..precision-1, otherwise in E notation with a two-digit exponent.
void AppendPlainOrExponent(std::string& out, double value, int precision) {
    if (!std::isfinite(value)) {
        out += NO_VALUE;
        return;
    }
    if (value < 0) {
        out += '-';
        value = -value;
    }
    Digits dg;
    ToDigits(value, precision, dg);
    if (dg.n == 0) {
        if (out.size() && out.back() == '-') out.pop_back();
        out += '0';
        return;
    }
    const int e = dg.e;
    // With precision 10, 1234.5 has e = 3 and becomes "1234" and ",5"; 1e10 has e = 10, no longer
    // fits, and becomes 1E+10.
    if (e >= -4 && e < precision) {
        if (e >= 0) {
            for (int p = 0; p <= e; ++p) out += p < dg.n ? dg.d[p] : '0';
            if (dg.n > e + 1) {
                out += ',';
                out.append(dg.d + e + 1, size_t(dg.n - e - 1));
            }
        } else {
            out += "0,";
            // Zeros between the comma and the first digit: 0.05 has e = -2, so one zero precedes
            // the 5.
            out.append(size_t(-e - 1), '0');
            out.append(dg.d, size_t(dg.n));
        }
        return;
    }
    out += dg.d[0];
    if (dg.n > 1) {
        out += ',';
        out.append(dg.d + 1, size_t(dg.n - 1));
    }
    out += 'E';
    out += e < 0 ? '-' : '+';
    AppendUInt(out, uint64_t(e < 0 ? -e : e), 2);
}

}  // namespace

// Ten significant digits suit display: a third appears as 0,3333333333.
void NumFormat::AppendStandard(std::string& out, double value) { AppendPlainOrExponent(out, value, 10); }

// Fifteen digits, the number of decimal digits a double can hold reliably.
void NumFormat::AppendFullPrecision(std::string& out, double value) { AppendPlainOrExponent(out, value, 15); }

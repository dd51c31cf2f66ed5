/*
 * Compares, folds and classifies strings of code page 1252 and formats dates and times with German
 * names. Per-byte work reads tables built once from ICU's character properties, while national
 * comparison and sort keys convert the text to UTF-16 and use one of four shared German collators.
 * When a collator or memory is lacking, Compare falls back to byte order and AppendSortKey reports
 * false. The tables and collators are built on first use and are constant afterwards, so all
 * LocaleSettings objects share them.
 */
#include "rtools/LocaleSettings.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "rtools/Date.h"

namespace {

// Code points of the bytes 0x80..0x9F of code page 1252; the five bytes the
// code page leaves unassigned keep their C1 control code points. Every other
// byte is its own code point.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

inline char16_t ToUnicode(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kHighControls[b - 0x80] : char16_t(b); }

// The 1252 byte of a code point; -1 when the code page lacks it.
int FromUnicode(UChar32 cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == cp) return 0x80 + i;
    return -1;
}

// Per-byte tables made once from ICU's character properties. Case and accent
// mappings are one byte to one byte: a mapping whose result lies outside code
// page 1252 keeps the byte.
struct CharTables {
    std::array<uint16_t, 256> classes{};
    std::array<unsigned char, 256> upper{};       // all 1252 letters
    std::array<unsigned char, 256> lower{};       // all 1252 letters
    std::array<unsigned char, 256> asciiUpper{};  // a..z only
    std::array<unsigned char, 256> base{};        // accented letter -> base letter

    CharTables() {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
        // Without the normalizer the tables are still built, but base then maps each byte to
        // itself, so accents are no longer ignored by the byte mappings.
        if (U_FAILURE(status)) nfd = nullptr;
        for (int b = 0; b < 256; ++b) {
            const UChar32 cp = ToUnicode(static_cast<unsigned char>(b));
            uint16_t cls = 0;
            // The spacing circumflex (0x88) is a modifier letter to Unicode;
            // here it is a symbol like the spacing tilde (0x98).
            if (u_charType(cp) == U_MODIFIER_LETTER)
                cls |= CHARCLASS_SYMBOL;
            else if (u_isalpha(cp))
                cls |= CHARCLASS_ALPHA;
            if (u_isupper(cp)) cls |= CHARCLASS_UPPER;
            if (u_islower(cp)) cls |= CHARCLASS_LOWER;
            if (u_isdigit(cp)) cls |= CHARCLASS_DIGIT;
            if (u_isUWhiteSpace(cp)) cls |= CHARCLASS_BLANK;
            if (u_ispunct(cp)) cls |= CHARCLASS_PUNCT;
            switch (u_charType(cp)) {
            case U_MATH_SYMBOL:
            case U_CURRENCY_SYMBOL:
            case U_MODIFIER_SYMBOL:
            case U_OTHER_SYMBOL:
                cls |= CHARCLASS_SYMBOL;
                break;
            case U_UNASSIGNED:
                cls |= CHARCLASS_CONTROL;
                break;
            default:
                break;
            }
            // Must come after the blank test: tab and line feed are control characters to Unicode
            // as well, but count only as blank here.
            if (u_iscntrl(cp) && !(cls & CHARCLASS_BLANK)) cls |= CHARCLASS_CONTROL;
            classes[b] = cls;

            const int up = FromUnicode(u_toupper(cp));
            const int low = FromUnicode(u_tolower(cp));
            // U+00B5 shows the fallback: its capital U+039C is not in code page 1252, so the byte
            // stays as it is. 0xFF does change, since its capital U+0178 is byte 0x9F.
            upper[b] = static_cast<unsigned char>(up >= 0 ? up : b);
            lower[b] = static_cast<unsigned char>(low >= 0 ? low : b);
            asciiUpper[b] = static_cast<unsigned char>((b >= 'a' && b <= 'z') ? b - 'a' + 'A' : b);

            base[b] = static_cast<unsigned char>(b);
            icu::UnicodeString decomposition;
            if (nfd && (cls & CHARCLASS_ALPHA) && nfd->getDecomposition(cp, decomposition) &&
                decomposition.length() > 0) {
                // A canonical decomposition starts with the base letter: 0xE9 (e with acute)
                // becomes 'e' plus a combining accent, and only the 'e' is kept. Letters without a
                // decomposition, such as 0xDF (sharp s), keep their own byte.
                const int first = FromUnicode(decomposition.char32At(0));
                if (first >= 0) base[b] = static_cast<unsigned char>(first);
            }
        }
    }
};

const CharTables& Tables() {
    // A function-local static is initialised once even if several threads arrive together; the
    // others wait for the first.
    static const CharTables tables;
    return tables;
}

// German collators, one per combination of LOCALE_IGNORECASE and
// LOCALE_IGNOREACCENTS; made once, shared by every LocaleSettings. ICU's
// const compare is safe to call from several threads.
class Collators {
public:
    Collators() {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> proto(icu::Collator::createInstance(icu::Locale("de", "DE"), status));
        // A failure here leaves all four slots empty, and Get then answers null, which callers
        // must check.
        if (U_FAILURE(status) || !proto) return;
        // The loop index is itself the flag combination, and Get uses the masked flags as the
        // index. Both rely on the two flags being the two lowest bits.
        for (unsigned i = 0; i < 4; ++i) {
            std::unique_ptr<icu::Collator> c(proto->clone());
            if (!c) continue;
            UErrorCode st = U_ZERO_ERROR;
            const bool ignoreCase = i & LOCALE_IGNORECASE;
            const bool ignoreAccents = i & LOCALE_IGNOREACCENTS;
            if (ignoreAccents) {
                c->setStrength(icu::Collator::PRIMARY);
                // Primary strength drops case as well; the case level brings it back.
                if (!ignoreCase) c->setAttribute(UCOL_CASE_LEVEL, UCOL_ON, st);
            } else {
                // Secondary strength still tells accents apart but not case; tertiary tells both
                // apart.
                c->setStrength(ignoreCase ? icu::Collator::SECONDARY : icu::Collator::TERTIARY);
            }
            // A collator that could not be configured is dropped, so its slot stays null rather
            // than holding one with the wrong rules.
            if (U_SUCCESS(st)) collators_[i] = std::move(c);
        }
    }

    const icu::Collator* Get(uint16_t flags) const {
        return collators_[flags & (LOCALE_IGNORECASE | LOCALE_IGNOREACCENTS)].get();
    }

private:
    std::array<std::unique_ptr<icu::Collator>, 4> collators_;
};

const Collators& GetCollators() {
    static const Collators collators;
    return collators;
}

// A String as UTF-16 for the collator; on the stack for the usual short texts.
class Utf16Text {
public:
    explicit Utf16Text(const String& s) : len_(s.Len()) {
        if (len_ <= kStackLen) {
            data_ = stack_;
        } else {
            heap_.reset(new (std::nothrow) char16_t[len_]);
            data_ = heap_.get();
            if (!data_) return;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(s.GetStr());
        for (int32_t i = 0; i < len_; ++i) data_[i] = ToUnicode(p[i]);
    }

    bool Ok() const { return data_ != nullptr; }
    const char16_t* Data() const { return data_; }
    int32_t Len() const { return len_; }

private:
    static constexpr int32_t kStackLen = 128;
    char16_t stack_[kStackLen];
    std::unique_ptr<char16_t[]> heap_;
    char16_t* data_ = nullptr;
    int32_t len_;
};

// Order by byte value after the simple per-byte mappings of the flags.
LocaleCompare CompareBytes(const String& a, const String& b, uint16_t flags) {
    const CharTables& t = Tables();
    const bool national = flags & LOCALE_NATIONAL;
    const auto map = [&](unsigned char c) -> unsigned {
        // Case is folded before accents. With LOCALE_NATIONAL and both ignore flags, 0xE9 goes to
        // 0xC9 and then to 'E', the same as a plain 'e'.
        if (flags & LOCALE_IGNORECASE) c = national ? t.upper[c] : t.asciiUpper[c];
        if (flags & LOCALE_IGNOREACCENTS) c = t.base[c];
        return c;
    };
    const auto* pa = reinterpret_cast<const unsigned char*>(a.GetStr());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.GetStr());
    const uint16_t la = a.Len(), lb = b.Len();
    const uint16_t n = la < lb ? la : lb;
    for (uint16_t i = 0; i < n; ++i) {
        const unsigned ca = map(pa[i]), cb = map(pb[i]);
        if (ca != cb) return ca < cb ? LOCALE_COMPARE_FIRST : LOCALE_COMPARE_SECOND;
    }
    if (la == lb) return LOCALE_COMPARE_EQUAL;
    return la < lb ? LOCALE_COMPARE_FIRST : LOCALE_COMPARE_SECOND;
}

struct LanguageCountry {
    uint16_t language;
    uint16_t country;
};

// Searched by language, and each language appears once, so the order does not matter. The reverse
// is not unique: 2055 and 4108 both give 41.
constexpr LanguageCountry kCountries[] = {
    {1030, 45},   // Danish
    {1031, 49},   // German (Germany)
    {1033, 1},    // English (United States)
    {1034, 34},   // Spanish (traditional sort)
    {1035, 358},  // Finnish
    {1036, 33},   // French (France)
    {1040, 39},   // Italian (Italy)
    {1043, 31},   // Dutch (Netherlands)
    {1044, 47},   // Norwegian (Bokmål)
    {1046, 55},   // Portuguese (Brazil)
    {1053, 46},   // Swedish
    {2055, 41},   // German (Switzerland)
    {2057, 44},   // English (United Kingdom)
    {2060, 32},   // French (Belgium)
    {2067, 32},   // Dutch (Belgium)
    {2070, 351},  // Portuguese (Portugal)
    {3079, 43},   // German (Austria)
    {3082, 34},   // Spanish (modern sort)
    {4103, 352},  // German (Luxembourg)
    {4108, 41},   // French (Switzerland)
};

// Code page 1252.
const char* const kDayNames[7] = {
    "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag",
};
const char* const kAbbrevDayNames[7] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
// Index 0 is January, so the getters subtract 1 from the month. The escape \xE4 ends at the 'r'
// because that is no hex digit; a letter a..f after it would be taken into the escape.
const char* const kMonthNames[12] = {
    "Januar", "Februar", "M\xE4rz",   "April",   "Mai",      "Juni",
    "Juli",   "August",  "September", "Oktober", "November", "Dezember",
};
const char* const kAbbrevMonthNames[12] = {
    "Jan", "Feb", "M\xE4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez",
};

// Appends value with at least the given number of digits.
void AppendDigits(String& s, uint32_t value, unsigned digits) {
    char buf[12];
    unsigned n = 0;
    do {
        buf[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < sizeof buf);
    while (n < digits && n < sizeof buf) buf[n++] = '0';
    while (n > 0) s.Append(buf[--n]);
}

}  // namespace

// A language of 0 means the default: German for the user interface, and the interface language for
// formats. The second fallback reads uiLanguage_, so that member must be declared before
// formatLanguage_.
LocaleSettings::LocaleSettings(uint16_t language, uint16_t formatLanguage)
    : uiLanguage_(language ? language : LANGUAGE_GERMAN),
      formatLanguage_(formatLanguage ? formatLanguage : uiLanguage_) {}

// Goes by the format language, not the interface language; a language that is not in the table
// gives 0.
uint16_t LocaleSettings::GetCountry() const {
    for (const LanguageCountry& lc : kCountries)
        if (lc.language == formatLanguage_) return lc.country;
    return 0;
}

// Applies in place the same mappings as CompareBytes, so the length stays the same.
// LOCALE_NATIONAL only widens the case folding from a..z to all letters of the code page; without
// one of the ignore flags nothing changes.
void LocaleSettings::NormalizeString(String& s, uint16_t flags) const {
    if (!(flags & (LOCALE_IGNORECASE | LOCALE_IGNOREACCENTS))) return;
    const CharTables& t = Tables();
    const bool national = flags & LOCALE_NATIONAL;
    const uint16_t len = s.Len();
    for (uint16_t i = 0; i < len; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        unsigned char m = c;
        if (flags & LOCALE_IGNORECASE) m = national ? t.upper[m] : t.asciiUpper[m];
        if (flags & LOCALE_IGNOREACCENTS) m = t.base[m];
        if (m != c) s.SetChar(i, static_cast<char>(m));
    }
}

void LocaleSettings::LowerString(String& s) const {
    const CharTables& t = Tables();
    const uint16_t len = s.Len();
    for (uint16_t i = 0; i < len; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (t.lower[c] != c) s.SetChar(i, static_cast<char>(t.lower[c]));
    }
}

// Equal bytes are equal under any flags, so they are answered before a collator is needed. The
// collator may also call different bytes equal, for example when only case differs and
// LOCALE_IGNORECASE is set.
LocaleCompare LocaleSettings::Compare(const String& a, const String& b, uint16_t flags) const {
    const uint16_t la = a.Len();
    if (la == b.Len() && std::memcmp(a.GetStr(), b.GetStr(), la) == 0) return LOCALE_COMPARE_EQUAL;
    if (!(flags & LOCALE_NATIONAL)) return CompareBytes(a, b, flags);
    const icu::Collator* collator = GetCollators().Get(flags);
    if (!collator) return CompareBytes(a, b, flags);
    const Utf16Text ua(a), ub(b);
    if (!ua.Ok() || !ub.Ok()) return CompareBytes(a, b, flags);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = collator->compare(ua.Data(), ua.Len(), ub.Data(), ub.Len(), status);
    if (U_FAILURE(status)) return CompareBytes(a, b, flags);
    switch (r) {
    case UCOL_LESS:
        return LOCALE_COMPARE_FIRST;
    case UCOL_GREATER:
        return LOCALE_COMPARE_SECOND;
    default:
        return LOCALE_COMPARE_EQUAL;
    }
}

// Appends a key whose byte order matches the collator's order; keys are comparable only when made
// with the same flags. On false nothing was appended, and the caller needs another way to order
// the text.
bool LocaleSettings::AppendSortKey(const String& s, uint16_t flags, std::string& key) const {
    if (!(flags & LOCALE_NATIONAL)) return false;
    const icu::Collator* collator = GetCollators().Get(flags);
    if (!collator) return false;
    const Utf16Text u(s);
    if (!u.Ok()) return false;
    uint8_t buffer[256];
    const int32_t n = collator->getSortKey(u.Data(), u.Len(), buffer, int32_t(sizeof buffer));
    if (n <= 0) return false;
    // getSortKey answers the size it needs even when the buffer is too small. Up to 256 bytes the
    // first call was enough; a longer key is made again, directly in the enlarged string.
    if (size_t(n) <= sizeof buffer) {
        key.append(reinterpret_cast<const char*>(buffer), size_t(n));
        return true;
    }
    const size_t start = key.size();
    key.resize(start + size_t(n));
    collator->getSortKey(u.Data(), u.Len(), reinterpret_cast<uint8_t*>(&key[start]), n);
    return true;
}

// The cast matters where char is signed: bytes from 0x80 up would otherwise give a negative index.
uint16_t LocaleSettings::GetCharClass(char c) { return Tables().classes[static_cast<unsigned char>(c)]; }

uint16_t LocaleSettings::GetCharClass(const String& s, uint16_t index) const {
    // Past the end the class is 0, which matches no mask.
    if (index >= s.Len()) return 0;
    return GetCharClass(s[index]);
}

bool LocaleSettings::TestFirstChar(const String& s, uint16_t mask) const {
    return !s.IsEmpty() && (GetCharClass(s[0]) & mask) != 0;
}

// Each character needs at least one class of the mask, not all of them. An empty string passes
// here, while TestFirstChar rejects it.
bool LocaleSettings::TestChars(const String& s, uint16_t mask) const {
    const CharTables& t = Tables();
    const auto* p = reinterpret_cast<const unsigned char*>(s.GetStr());
    const uint16_t len = s.Len();
    for (uint16_t i = 0; i < len; ++i)
        if (!(t.classes[p[i]] & mask)) return false;
    return true;
}

String LocaleSettings::GetDayName(uint16_t day) const { return day < 7 ? String(kDayNames[day]) : String(); }

String LocaleSettings::GetAbbrevDayName(uint16_t day) const {
    return day < 7 ? String(kAbbrevDayNames[day]) : String();
}

String LocaleSettings::GetMonthName(uint16_t month) const {
    return (month >= 1 && month <= 12) ? String(kMonthNames[month - 1]) : String();
}

String LocaleSettings::GetAbbrevMonthName(uint16_t month) const {
    return (month >= 1 && month <= 12) ? String(kAbbrevMonthNames[month - 1]) : String();
}

// Writes day, month and year in this order whatever the format language, with the fields as
// stored, so an invalid date is printed unchanged. The short year keeps two digits: 2005 gives
// "05".
String LocaleSettings::GetDate(const Date& date, bool longYear) const {
    String s;
    AppendDigits(s, date.GetDay(), 2);
    s.Append(GetDateSep());
    AppendDigits(s, date.GetMonth(), 2);
    s.Append(GetDateSep());
    if (longYear)
        AppendDigits(s, date.GetYear(), 4);
    else
        AppendDigits(s, date.GetYear() % 100u, 2);
    return s;
}

// The sign is written once in front because the field getters work on the magnitude. Hundredths
// appear only together with seconds, and hours above 99 are written in full.
String LocaleSettings::GetTime(const Time& time, bool seconds, bool hundredths) const {
    String s;
    if (time.IsNegative()) s.Append('-');
    AppendDigits(s, time.GetHour(), 2);
    s.Append(GetTimeSep());
    AppendDigits(s, time.GetMin(), 2);
    if (seconds) {
        s.Append(GetTimeSep());
        AppendDigits(s, time.GetSec(), 2);
        if (hundredths) {
            s.Append(GetDecimalSep());
            AppendDigits(s, time.Get100Sec(), 2);
        }
    }
    return s;
}

// Made on first use with the default languages. The reference is not const, so a change made
// through it is seen by every later caller.
LocaleSettings& GetGlobalLocaleSettings() {
    static LocaleSettings settings;
    return settings;
}

/*
 * Keeps number formats under numeric keys, turns values into text through them and reads typed
 * text back into values. Built-in formats sit in fixed slots filled from one table; added ones
 * live in a map, and an index from code, language and country to key lets a repeated code find its
 * entry. Output looks up a compiled format, appends to the shared scratch_ buffer and copies the
 * result out in Emit. Input takes a value and a kind from the scanner and may replace the caller's
 * key. Dates are day counts from the null date, held in step as nullDate_ and env_.nullDay.
 */
#include "numfmt/NumberFormatter.h"

#include <algorithm>
#include <cmath>

#include "numfmt/NumberInputScanner.h"
#include "rtools/LocaleSettings.h"
#include "rtools/ObStream.h"

namespace {

// One format in both keyword languages; the key is also the slot in builtin_, and
// GetStandardFormatKey and ParseNumber hand out such keys as constants, so an entry cannot be
// renumbered alone. In the fraction code with two places the question marks are escaped because
// two of them before a slash form a trigraph in older C++ standards.
struct BuiltinFormat {
    uint32_t key;
    const char* german;
    const char* english;
};

// The built-in entries: the one table every formatter is filled from.
const BuiltinFormat BUILTIN_FORMATS[] = {
    {0, "Standard", "General"},
    {1, "0", "0"},
    {2, "0,00", "0.00"},
    {3, "#.##0", "#,##0"},
    {4, "#.##0,00", "#,##0.00"},
    {5, "#.###,00", "#,###.00"},
    {6, "#.##0;[ROT]-#.##0", "#,##0;[Red]-#,##0"},
    {7, "#.##0,00;[ROT]-#.##0,00", "#,##0.00;[Red]-#,##0.00"},
    {10, "0%", "0%"},
    {11, "0,00%", "0.00%"},
    {20, "#.##0 DM", "#,##0 [$DM]"},
    {21, "#.##0,00 DM", "#,##0.00 [$DM]"},
    {22, "#.##0 DM;[ROT]-#.##0 DM", "#,##0 [$DM];[Red]-#,##0 [$DM]"},
    {23, "#.##0,00 DM;[ROT]-#.##0,00 DM", "#,##0.00 [$DM];[Red]-#,##0.00 [$DM]"},
    {30, "TT.MM.JJ", "DD.MM.YY"},
    {31, "TT.MM.JJJJ", "DD.MM.YYYY"},
    {32, "TT. MMM JJ", "DD. MMM YY"},
    {33, "TT. MMMM JJJJ", "DD. MMMM YYYY"},
    {34, "NN, TT. MMM JJ", "DDD, DD. MMM YY"},
    {35, "NNN, TT. MMMM JJJJ", "DDDD, DD. MMMM YYYY"},
    {36, "MM.JJ", "MM.YY"},
    {37, "TT.MM.", "DD.MM."},
    {38, "MMMM JJJJ", "MMMM YYYY"},
    {39, "MMM JJ", "MMM YY"},
    {40, "HH:MM", "hh:mm"},
    {41, "HH:MM:SS", "hh:mm:ss"},
    {42, "HH:MM AM/PM", "hh:mm AM/PM"},
    {43, "HH:MM:SS AM/PM", "hh:mm:ss AM/PM"},
    {44, "[HH]:MM:SS", "[hh]:mm:ss"},
    {45, "MM:SS,00", "mm:ss.00"},
    {46, "[HH]:MM:SS,00", "[hh]:mm:ss.00"},
    {50, "TT.MM.JJ HH:MM", "DD.MM.YY hh:mm"},
    {51, "TT.MM.JJJJ HH:MM", "DD.MM.YYYY hh:mm"},
    {52, "TT.MM.JJJJ HH:MM:SS", "DD.MM.YYYY hh:mm:ss"},
    {60, "0,00E+00", "0.00E+00"},
    {61, "0,00E+000", "0.00E+000"},
    {62, "##0,0E+0", "##0.0E+0"},
    {70, "# ?/?", "# ?/?"},
    {71, "# ?\?/?\?", "# ?\?/?\?"},
    {80, "@", "@"},
    {99, "WAHRHEITSWERT", "BOOLEAN"},
};

// Load accepts exactly this number, so raising it makes records stored before unreadable unless
// Load learns to read both.
constexpr uint16_t STORE_VERSION = 1;

// Compiles a literal German code (language 1031). The answer of Compile is dropped: a mistyped
// literal would not be reported but would leave the format as "Standard".
NumFormat CompileFixed(const char* code) {
    NumFormat f;
    uint16_t pos = 0;
    f.Compile(String(code), 1031, pos);
    return f;
}

}  // namespace

// ------------------------------------------------------ NumberFormatConvTable

bool NumberFormatConvTable::Find(uint32_t key, uint32_t& mapped) const {
    // On a miss mapped keeps the caller's value, so the answer has to be tested before it is used.
    auto it = map_.find(key);
    if (it == map_.end()) return false;
    mapped = it->second;
    return true;
}

// A key without an entry maps to itself. MergeFormatter relies on this and enters just the keys
// that changed.
uint32_t NumberFormatConvTable::Map(uint32_t key) const {
    auto it = map_.find(key);
    return it == map_.end() ? key : it->second;
}

// ------------------------------------------------------------ NumberFormatter

NumberFormatter::NumberFormatter(uint16_t language, uint16_t country)
    : language_(language), country_(country), nullDate_(30, 12, 1899) {
    // Names are copied once here, so a later change of the global locale settings does not reach
    // this formatter. Month names are kept twice: as String for the input scanner and as
    // std::string in env_ for output.
    const LocaleSettings& loc = GetGlobalLocaleSettings();
    for (uint16_t d = 0; d < 7; ++d) {
        env_.dayNames[d] = loc.GetDayName(d).GetStr();
        env_.abbrevDayNames[d] = loc.GetAbbrevDayName(d).GetStr();
    }
    for (uint16_t m = 1; m <= 12; ++m) {
        monthNames_[m] = loc.GetMonthName(m);
        abbrevMonthNames_[m] = loc.GetAbbrevMonthName(m);
        env_.monthNames[m] = monthNames_[m].GetStr();
        env_.abbrevMonthNames[m] = abbrevMonthNames_[m].GetStr();
    }
    // The same day as nullDate_ in the initialiser list: 30.12.1899 is day 693594 counted from
    // 1.1.0001 = 1. The two must agree, as output and parsing use env_.nullDay while Store writes
    // nullDate_.
    env_.nullDay = Date::CivilDayNumber(1899, 12, 30);
    // The formats for GetInputString are German whatever language_ is, so Load can change the
    // language without compiling them again.
    inputDate_ = CompileFixed("TT.MM.JJJJ");
    inputDateTime_ = CompileFixed("TT.MM.JJJJ HH:MM:SS");
    inputDateTime100_ = CompileFixed("TT.MM.JJJJ HH:MM:SS,00");
    inputTime_ = CompileFixed("[HH]:MM:SS");
    inputTime100_ = CompileFixed("[HH]:MM:SS,00");
    BuildBuiltins();
}

NumberFormatter::~NumberFormatter() = default;

// Fills the built-in slots in the syntax of language_, which must therefore be set before the
// call. Slots without a table entry, such as 8, stay null, and GetEntry then answers null for
// them.
void NumberFormatter::BuildBuiltins() {
    for (auto& b : builtin_) b.reset();
    // Drops just the index entries of built-in keys; those of added formats stay. The iterator
    // returned by erase carries the loop on, since the erased one is no longer valid.
    for (auto it = index_.begin(); it != index_.end();) {
        if (it->second < NF_KEY_FIRST_USER)
            it = index_.erase(it);
        else
            ++it;
    }
    const bool english = IsEnglishFormatLanguage(language_);
    for (const BuiltinFormat& b : BUILTIN_FORMATS) {
        String code(english ? b.english : b.german);
        NumFormat f;
        uint16_t pos = 0;
        f.Compile(code, language_, pos);
        builtin_[b.key] = std::make_unique<NumberFormatEntry>(code, language_, country_, std::move(f));
        // emplace does not overwrite: if an added format already holds this code, language and
        // country, the index goes on pointing to that one.
        index_.emplace(IndexKey(code, language_, country_), b.key);
    }
}

// Builds the lookup key as the code followed by a zero byte and four bytes, low byte first:
// language 1031 (0x0407) gives 07 04. Because the tail has a fixed length of five bytes, different
// triples cannot give the same key.
std::string NumberFormatter::IndexKey(const String& code, uint16_t language, uint16_t country) {
    std::string k(code.GetStr(), code.Len());
    k += '\0';
    k += char(language & 0xFF);
    k += char(language >> 8);
    k += char(country & 0xFF);
    k += char(country >> 8);
    return k;
}

const NumberFormatEntry* NumberFormatter::GetEntry(uint32_t key) const {
    if (key < NF_KEY_FIRST_USER) return builtin_[key].get();
    auto it = user_.find(key);
    return it == user_.end() ? nullptr : &it->second;
}

// An unknown key, a deleted one or an empty built-in slot falls back to "Standard", so callers
// need no null test. The reference points into the entry and ends with it, for example on
// DeleteEntry or Load.
const NumFormat& NumberFormatter::FormatOf(uint32_t key) const {
    const NumberFormatEntry* e = GetEntry(key);
    if (!e) e = builtin_[NF_KEY_STANDARD].get();
    return e->GetFormat();
}

// Language 0 stands for the formatter's own language; the country is compared as given. The code
// must match character for character, so two spellings of the same format count as different
// codes.
uint32_t NumberFormatter::GetEntryKey(const String& code, uint16_t language, uint16_t country) const {
    if (language == 0) language = language_;
    auto it = index_.find(IndexKey(code, language, country));
    return it == index_.end() ? NUMBERFORMAT_ENTRY_NOT_FOUND : it->second;
}

// Returns the key of an existing entry with the same code, language and country, or compiles the
// code and adds it. An empty code is answered with the standard key and adds nothing. On failure
// key is NUMBERFORMAT_ENTRY_NOT_FOUND and the tables are unchanged.
bool NumberFormatter::PutEntry(const String& code, uint16_t& checkPos, uint16_t& type, uint32_t& key, uint16_t language,
                               uint16_t country) {
    checkPos = 0;
    if (language == 0) language = language_;
    if (code.IsEmpty()) {
        key = NF_KEY_STANDARD;
        type = NUMBERFORMAT_NUMBER;
        return true;
    }
    uint32_t existing = GetEntryKey(code, language, country);
    if (existing != NUMBERFORMAT_ENTRY_NOT_FOUND) {
        key = existing;
        type = GetFormatType(existing);
        return true;
    }
    NumFormat f;
    if (!f.Compile(code, language, checkPos)) {
        key = NUMBERFORMAT_ENTRY_NOT_FOUND;
        type = NUMBERFORMAT_ALL;
        return false;
    }
    // The not-found value can never be a real key, so the supply ends when the counter reaches it.
    // checkPos is 0 in this case, because the code itself was readable.
    if (nextKey_ == NUMBERFORMAT_ENTRY_NOT_FOUND) {
        key = NUMBERFORMAT_ENTRY_NOT_FOUND;
        type = NUMBERFORMAT_ALL;
        return false;
    }
    key = nextKey_++;
    // The type is read before f is moved into the entry; afterwards f no longer holds a dependable
    // format.
    type = f.GetType();
    user_.emplace(key, NumberFormatEntry(code, language, country, std::move(f)));
    index_.emplace(IndexKey(code, language, country), key);
    return true;
}

// Built-in keys are not in user_, so they are refused with false. PutEntry does not hand the freed
// key out again, as nextKey_ is not lowered here.
bool NumberFormatter::DeleteEntry(uint32_t key) {
    auto it = user_.find(key);
    if (it == user_.end()) return false;
    const NumberFormatEntry& e = it->second;
    // The index has to go first: e refers into the map node that the next line destroys.
    index_.erase(IndexKey(e.GetFormatCode(), e.GetLanguage(), e.GetCountry()));
    user_.erase(it);
    return true;
}

std::vector<uint32_t> NumberFormatter::GetUserKeys() const {
    std::vector<uint32_t> keys;
    keys.reserve(user_.size());
    for (const auto& [k, e] : user_) keys.push_back(k);
    return keys;
}

uint16_t NumberFormatter::GetFormatType(uint32_t key) const { return FormatOf(key).GetType(); }

// Tells whether a cell format of oldType can stay when a value of newType is entered. The order
// matters: a date fits a date-and-time format, but a date with a time does not fit a plain date
// format. Types are compared as whole values, not bit by bit.
bool NumberFormatter::IsCompatibleType(uint16_t oldType, uint16_t newType) {
    if (oldType == newType) return true;
    // A logical format shows every number but 0 as WAHR: it does not fit one.
    if (oldType == NUMBERFORMAT_LOGICAL && newType == NUMBERFORMAT_NUMBER) return false;
    if (newType == NUMBERFORMAT_NUMBER || newType == NUMBERFORMAT_ALL) return true;
    if (oldType == NUMBERFORMAT_DATETIME && (newType == NUMBERFORMAT_DATE || newType == NUMBERFORMAT_TIME)) return true;
    return false;
}

// Chooses by type alone, since built-in keys are the same in both keyword languages. A plain
// number, or a sum of types other than date and time, ends at the standard key.
uint32_t NumberFormatter::GetStandardFormatKey(uint16_t type, uint16_t, uint16_t) const {
    switch (type) {
    case NUMBERFORMAT_DATE:
        return NF_KEY_DATE_LONGYEAR;
    case NUMBERFORMAT_TIME:
        return NF_KEY_TIME_HHMMSS;
    case NUMBERFORMAT_DATETIME:
        return NF_KEY_DATETIME;
    case NUMBERFORMAT_CURRENCY:
        return NF_KEY_CURRENCY_RED_DEC2;
    case NUMBERFORMAT_SCIENTIFIC:
        return NF_KEY_SCIENTIFIC;
    case NUMBERFORMAT_FRACTION:
        return NF_KEY_FRACTION;
    case NUMBERFORMAT_PERCENT:
        return NF_KEY_PERCENT_DEC2;
    case NUMBERFORMAT_TEXT:
        return NF_KEY_TEXT;
    case NUMBERFORMAT_LOGICAL:
        return NF_KEY_LOGICAL;
    default:
        return NF_KEY_STANDARD;
    }
}

// Cuts the text to STRING_MAXLEN before the length is narrowed to 16 bits; without the cut a
// longer text would wrap round to a wrong length.
void NumberFormatter::Emit(String& out) const {
    size_t n = std::min<size_t>(scratch_.size(), STRING_MAXLEN);
    out = String(scratch_.data(), uint16_t(n));
}

// Clearing first is needed because the formatting calls append. scratch_ is shared by the output
// methods of this object, so one formatter cannot format on two threads at once.
void NumberFormatter::FormatNumber(double value, uint32_t key, String& out, FormatColor& color) {
    scratch_.clear();
    const NumFormat& f = FormatOf(key);
    if (f.IsStandard()) {
        color = FORMATCOLOR_NONE;
        NumFormat::AppendStandard(scratch_, value);
    } else {
        f.Format(value, env_, scratch_, color);
    }
    Emit(out);
}

void NumberFormatter::FormatNumber(double value, uint32_t key, String& out) {
    FormatColor color;
    FormatNumber(value, key, out, color);
}

void NumberFormatter::GetOutputString(double value, uint32_t key, String& out) { FormatNumber(value, key, out); }

void NumberFormatter::FormatString(const String& text, uint32_t key, String& out, FormatColor& color) {
    const NumFormat& f = FormatOf(key);
    // Without a text section the text is copied straight across, without going through scratch_.
    if (!f.HasTextSection()) {
        color = FORMATCOLOR_NONE;
        out = text;
        return;
    }
    scratch_.clear();
    f.FormatText(text.GetStr(), text.Len(), scratch_, color);
    Emit(out);
}

// Gives the text for editing a value, which shows more than the cell does: a date format whose
// value has a time of day also shows the time. Values that do not suit the format's type, such as
// a date outside the calendar or 2 in a logical format, leave the switch and come out as plain
// numbers.
void NumberFormatter::GetInputString(double value, uint32_t key, String& out) {
    scratch_.clear();
    const uint16_t type = GetFormatType(key);
    FormatColor color;
    const bool finite = std::isfinite(value);
    // A day has 8640000 hundredths of a second, and rounding to them absorbs floating-point noise.
    // Noon, 0.5, gives 4320000, which is whole seconds; 12:00:00,25 gives 4320025 and leaves 25,
    // so the format with hundredths is used.
    const double hundredths = finite ? std::floor(value * 8640000.0 + 0.5) : 0;
    const bool exactSeconds = std::fmod(hundredths, 100.0) == 0;
    auto inCalendar = [&] {
        // The coarse limit comes before the exact one. With the default null date the serials
        // accepted run from -693593 to 2958465.
        if (!finite || std::fabs(value) > 4e6) return false;
        double dn = double(env_.nullDay) + std::floor(value);
        return dn >= NUMFMT_FIRST_DAY && dn <= NUMFMT_LAST_DAY;
    };
    switch (type) {
    case NUMBERFORMAT_DATE:
    case NUMBERFORMAT_DATETIME:
        if (!inCalendar()) break;
        // A bare date is written only when the rounded value is exactly midnight of its own day.
        // 1.5 gives 12960000 against 8640000, so with the default null date it becomes "31.12.1899
        // 12:00:00". A value that rounds up to the next midnight also differs and takes the form
        // with time.
        if (type == NUMBERFORMAT_DATE && hundredths == std::floor(value) * 8640000.0)
            inputDate_.Format(value, env_, scratch_, color);
        else
            (exactSeconds ? inputDateTime_ : inputDateTime100_).Format(value, env_, scratch_, color);
        Emit(out);
        return;
    case NUMBERFORMAT_TIME:
        if (!finite || std::fabs(value) > 4e6) break;
        (exactSeconds ? inputTime_ : inputTime100_).Format(value, env_, scratch_, color);
        Emit(out);
        return;
    case NUMBERFORMAT_PERCENT:
        NumFormat::AppendFullPrecision(scratch_, value * 100.0);
        // 0.125 becomes "12,5%". Infinity and NaN get no percent sign.
        if (finite) scratch_ += '%';
        Emit(out);
        return;
    case NUMBERFORMAT_LOGICAL:
        if (value == 0 || value == 1) {
            scratch_ = value == 1 ? "WAHR" : "FALSCH";
            Emit(out);
            return;
        }
        break;
    default:
        break;
    }
    NumFormat::AppendFullPrecision(scratch_, value);
    Emit(out);
}

// Reads typed text; key goes in as the cell's format and comes out as the one to use. If the
// answer is false, key and value are untouched. A text format refuses at once, so that digits
// typed into such a cell stay text.
bool NumberFormatter::ParseNumber(const String& text, uint32_t& key, double& value) {
    const uint16_t inType = GetFormatType(key);
    if (inType == NUMBERFORMAT_TEXT) return false;
    NumberInput in;
    if (!NumberInputScanner::Scan(text, in, monthNames_, abbrevMonthNames_)) return false;
    uint16_t type = NUMBERFORMAT_NUMBER;
    uint32_t recognised = NF_KEY_STANDARD;
    double v = in.value;
    switch (in.kind) {
    case NumberInput::NUMBER:
        // recognised is only a suggestion at this point; whether it replaces the caller's key is
        // decided after the switch. Grouped digits suggest a grouped format, other plain numbers
        // "Standard".
        if (in.thousands) recognised = in.decimals ? NF_KEY_NUMBER_1000DEC2 : NF_KEY_NUMBER_1000INT;
        break;
    case NumberInput::PERCENT:
        type = NUMBERFORMAT_PERCENT;
        recognised = in.decimals ? NF_KEY_PERCENT_DEC2 : NF_KEY_PERCENT_INT;
        break;
    case NumberInput::CURRENCY:
        type = NUMBERFORMAT_CURRENCY;
        recognised = in.decimals ? NF_KEY_CURRENCY_DEC2 : NF_KEY_CURRENCY_INT;
        break;
    case NumberInput::SCIENTIFIC:
        type = NUMBERFORMAT_SCIENTIFIC;
        recognised = NF_KEY_SCIENTIFIC;
        break;
    case NumberInput::LOGICAL:
        type = NUMBERFORMAT_LOGICAL;
        recognised = NF_KEY_LOGICAL;
        break;
    case NumberInput::TIME:
        type = NUMBERFORMAT_TIME;
        // Tested from the most demanding property down: hundredths win over AM/PM, because the
        // built-in table has no twelve-hour code with hundredths.
        recognised = in.elapsed      ? (in.hundredths ? NF_KEY_TIME_ELAPSED_100 : NF_KEY_TIME_ELAPSED)
                     : in.hundredths ? NF_KEY_TIME_ELAPSED_100
                     : in.ampm       ? (in.seconds ? NF_KEY_TIME_HHMMSS_AMPM : NF_KEY_TIME_HHMM_AMPM)
                     : in.seconds    ? NF_KEY_TIME_HHMMSS
                                     : NF_KEY_TIME_HHMM;
        break;
    case NumberInput::DATE:
    case NumberInput::DATETIME: {
        // The year must be settled before the day is checked, since the length of February depends
        // on it. Without a typed year that of a default-constructed Date is used. Two digits up to
        // 18 belong to 2000, the others to 1900: 18 gives 2018, 19 gives 1919. Other lengths are
        // taken as typed.
        int year = in.year;
        if (in.yearDigits == 0)
            year = Date().GetYear();
        else if (in.yearDigits == 2)
            year += year <= 18 ? 2000 : 1900;
        // The month is tested first, so GetDaysInMonth is not called with one outside 1 to 12.
        // 29.2.99 becomes 1999, where February has 28 days, and is refused.
        if (in.month < 1 || in.month > 12 || year < 1 || year > 9999 || in.day < 1 ||
            in.day > Date::GetDaysInMonth(uint16_t(in.month), uint16_t(year)))
            return false;
        // With the default null date 1.1.1900 is 693596 - 693594 = 2.
        v = double(Date::CivilDayNumber(year, in.month, in.day) - env_.nullDay);
        if (in.kind == NumberInput::DATE) {
            type = NUMBERFORMAT_DATE;
            recognised = in.monthName         ? NF_KEY_DATE_MONTHNAME
                         : in.yearDigits == 2 ? NF_KEY_DATE_SHORT
                                              : NF_KEY_DATE_LONGYEAR;
        } else {
            type = NUMBERFORMAT_DATETIME;
            // The time is added as a fraction of a day: noon on that date gives 2.5.
            v += in.value;
            // Typed seconds outweigh the length of the year, so a two-digit year with seconds
            // still gets the format with a long year.
            recognised = in.seconds           ? NF_KEY_DATETIME
                         : in.yearDigits == 2 ? NF_KEY_DATETIME_SHORT
                                              : NF_KEY_DATETIME_HHMM;
        }
        break;
    }
    }
    value = v;
    if (type == NUMBERFORMAT_NUMBER) {
        // A plain number fits every format but the logical one; thousands
        // dots typed into a "Standard" cell give it the thousands format.
        if ((recognised != NF_KEY_STANDARD && key == NF_KEY_STANDARD) || !IsCompatibleType(inType, type))
            key = recognised;
        return true;
    }
    // A fitting format stays, so a currency amount typed into a cell with its own currency format
    // keeps that format. A key without an entry is replaced even where the type would fit, as its
    // type was merely that of the "Standard" fallback.
    if (!GetEntry(key) || !IsCompatibleType(inType, type)) key = recognised;
    return true;
}

// Changes the meaning of serials but converts none: the same number shows another date afterwards.
// An invalid date changes nothing.
bool NumberFormatter::SetNullDate(const Date& date) {
    if (!date.IsValid()) return false;
    nullDate_ = date;
    env_.nullDay = Date::CivilDayNumber(date.GetYear(), date.GetMonth(), date.GetDay());
    return true;
}

double NumberFormatter::GetSerial(const Date& date) const {
    return double(Date::CivilDayNumber(date.GetYear(), date.GetMonth(), date.GetDay()) - env_.nullDay);
}

// Rounds down, so -0.5 belongs to the day before the null date. Infinity and NaN become 0 and are
// clamped to 1.1.0001.
Date NumberFormatter::GetDate(double serial) const {
    double dn = std::isfinite(serial) ? double(env_.nullDay) + std::floor(serial) : 0;
    // The clamp must come before the cast, because converting a double outside the range of
    // int32_t is undefined.
    dn = std::clamp(dn, double(NUMFMT_FIRST_DAY), double(NUMFMT_LAST_DAY));
    int32_t y, m, d;
    Date::CivilDate(int32_t(dn), y, m, d);
    return Date(uint16_t(d), uint16_t(m), uint16_t(y));
}

// Builds a code in the syntax of language_ but does not enter it; PutEntry does that. The key
// supplies only the kind, which decides what follows the digits.
String NumberFormatter::GenerateFormatCode(uint32_t key, bool thousands, bool redNegative, uint16_t decimals,
                                           uint16_t leadingZeros) const {
    const bool english = IsEnglishFormatLanguage(language_);
    const char dec = english ? '.' : ',';
    const char thou = english ? ',' : '.';
    decimals = std::min<uint16_t>(decimals, 30);
    leadingZeros = std::min<uint16_t>(leadingZeros, 30);
    std::string part;
    // Grouping needs at least four places for a separator to appear. With one leading zero the
    // loop writes #, the separator, #, # and 0, giving "#.##0" in German; five leading zeros give
    // "00.000". Without grouping and zeros a single # remains.
    int places = thousands ? std::max<int>(leadingZeros, 4) : std::max<int>(leadingZeros, 1);
    for (int r = places - 1; r >= 0; --r) {
        part += r < leadingZeros ? '0' : '#';
        if (thousands && r > 0 && r % 3 == 0) part += thou;
    }
    if (decimals > 0) {
        part += dec;
        part.append(decimals, '0');
    }
    // The suffix is added before the negative section is formed, so that section repeats it:
    // "#.##0,00 DM;[ROT]-#.##0,00 DM".
    switch (GetFormatType(key)) {
    case NUMBERFORMAT_CURRENCY:
        part += english ? " [$DM]" : " DM";
        break;
    case NUMBERFORMAT_PERCENT:
        part += '%';
        break;
    case NUMBERFORMAT_SCIENTIFIC:
        part += "E+00";
        break;
    default:
        break;
    }
    std::string code = part;
    if (redNegative) {
        code += english ? ";[Red]-" : ";[ROT]-";
        code += part;
    }
    return String(code.c_str());
}

// Formats through a code that is not entered in the tables. The last compiled code is kept, so a
// run of values with one code compiles it once; a failure is remembered in lastOk_ in the same
// way.
bool NumberFormatter::FormatWithCode(const String& code, double value, String& out, FormatColor& color,
                                     uint16_t language, uint16_t) {
    if (language == 0) language = language_;
    // An empty lastCode_ means that nothing is kept, so an empty code is compiled on each call.
    if (!(lastCode_ == code) || lastLanguage_ != language || lastCode_.IsEmpty()) {
        uint16_t pos = 0;
        lastOk_ = lastFormat_.Compile(code, language, pos);
        lastCode_ = code;
        lastLanguage_ = language;
    }
    color = FORMATCOLOR_NONE;
    if (!lastOk_) {
        out = String();
        return false;
    }
    scratch_.clear();
    lastFormat_.Format(value, env_, scratch_, color);
    Emit(out);
    return true;
}

// Takes over the added formats of source and returns how its keys translate into keys here. Values
// formatted with source keys must then go through Map. The null date of source is not taken over,
// so serials keep counting from this formatter's own.
std::unique_ptr<NumberFormatConvTable> NumberFormatter::MergeFormatter(const NumberFormatter& source) {
    auto table = std::make_unique<NumberFormatConvTable>();
    if (&source == this) return table;
    for (const auto& [k, e] : source.user_) {
        uint32_t mapped = GetEntryKey(e.GetFormatCode(), e.GetLanguage(), e.GetCountry());
        if (mapped == NUMBERFORMAT_ENTRY_NOT_FOUND) {
            uint16_t pos = 0, type = 0;
            if (!PutEntry(e.GetFormatCode(), pos, type, mapped, e.GetLanguage(), e.GetCountry())) continue;
        }
        // Just the changed keys are entered; an empty table means there is nothing to translate.
        if (mapped != k) table->Insert(k, mapped);
    }
    return table;
}

// Record: version (16), language (16), country (16), null date (32, packed
// yyyymmdd), next key (32), count (32), then per added entry: key (32),
// code (String), language (16), country (16), type (16).
bool NumberFormatter::Store(ObStream& stream) const {
    // Built-in formats are left out, as Load makes them again from the language. The order of the
    // fields has to match the reads in Load.
    stream << STORE_VERSION << language_ << country_ << nullDate_.GetDate() << nextKey_ << uint32_t(user_.size());
    for (const auto& [k, e] : user_)
        stream << k << e.GetFormatCode() << e.GetLanguage() << e.GetCountry() << e.GetType();
    return stream.GetError() == ERRCODE_NONE;
}

// Reads into local variables first, so a short or damaged record leaves the formatter as it was. A
// stream error is passed on as it stands, while bad contents set ERRCODE_IO_WRONGFORMAT.
bool NumberFormatter::Load(ObStream& stream) {
    uint16_t version = 0, language = 0, country = 0;
    uint32_t nullDate = 0, nextKey = 0, count = 0;
    stream >> version >> language >> country >> nullDate >> nextKey >> count;
    if (stream.GetError() != ERRCODE_NONE) return false;
    auto damaged = [&stream] {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return false;
    };
    if (version != STORE_VERSION) return damaged();
    Date nd(nullDate);
    if (!nd.IsValid()) return damaged();
    std::map<uint32_t, NumberFormatEntry> entries;
    // Starts just below the first added key, so a record without entries still gives a next key of
    // at least NF_KEY_FIRST_USER.
    uint32_t maxKey = NF_KEY_FIRST_USER - 1;
    for (uint32_t n = 0; n < count; ++n) {
        uint32_t key = 0;
        String code;
        uint16_t lang = 0, ctry = 0, type = 0;
        // The type is read only to move past it; the entry's type comes from compiling the code
        // again.
        stream >> key >> code >> lang >> ctry >> type;
        if (stream.GetError() != ERRCODE_NONE) return false;
        // Refuses built-in keys, duplicates and the not-found value. The last would also make
        // maxKey + 1 wrap round to 0 if it is the largest 32-bit number.
        if (key < NF_KEY_FIRST_USER || key == NUMBERFORMAT_ENTRY_NOT_FOUND || entries.count(key)) return damaged();
        NumFormat f;
        uint16_t pos = 0;
        if (!f.Compile(code, lang, pos)) return damaged();
        maxKey = std::max(maxKey, key);
        entries.emplace(key, NumberFormatEntry(code, lang, ctry, std::move(f)));
    }
    // Only now that the whole record is read does the formatter change.
    language_ = language;
    country_ = country;
    SetNullDate(nd);
    // The index is emptied before the new entries go in, because BuildBuiltins keeps index entries
    // with added keys, and these would belong to the old formats.
    index_.clear();
    user_ = std::move(entries);
    BuildBuiltins();
    // Added formats are indexed after the built-in ones, and emplace does not overwrite, so a code
    // present in both is found under its built-in key.
    for (const auto& [k, e] : user_) index_.emplace(IndexKey(e.GetFormatCode(), e.GetLanguage(), e.GetCountry()), k);
    // The stored counter can lie well above the highest key when later entries were deleted;
    // keeping it stops their keys from being given out again. If it is too low, the highest key
    // read decides.
    nextKey_ = std::max(nextKey, maxKey + 1);
    lastCode_ = String();
    return true;
}

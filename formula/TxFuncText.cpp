// Text functions: CODE, KOMPR, GROSS, EIGENNAME, KLEIN, LAENGE, T, WERT,
// KLÄREN, ZEICHEN, and over argument lists DM, ERSETZEN, FEST, FINDEN,
// GLEICH, LINKS, RECHTS, SUCHEN, MITTE, TEXT, WECHSELN, WIEDERHOLEN,
// VERKETTEN.
//
// Texts are code page 1252 bytes, one byte per character; a text built here
// holds at most 255 characters. Case changes follow the program's locale
// settings (German, the letters of code page 1252). SUCHEN takes a regular
// expression, searched without regard to case; FINDEN compares bytes.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "auxkit/TextSearcher.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncFamilies.h"
#include "numfmt/NumberFormatter.h"
#include "rtools/LocaleSettings.h"
#include "rtools/String.h"

namespace {

void Code(TxFormulaInterpreter& in);
void Trim(TxFormulaInterpreter& in);
void Upper(TxFormulaInterpreter& in);
void Proper(TxFormulaInterpreter& in);
void Lower(TxFormulaInterpreter& in);
void Len(TxFormulaInterpreter& in);
void TextOrNothing(TxFormulaInterpreter& in);
void Value(TxFormulaInterpreter& in);
void Clean(TxFormulaInterpreter& in);
void Char(TxFormulaInterpreter& in);
void Dollar(TxFormulaInterpreter& in);
void Replace(TxFormulaInterpreter& in);
void Fixed(TxFormulaInterpreter& in);
void Find(TxFormulaInterpreter& in);
void Exact(TxFormulaInterpreter& in);
void Left(TxFormulaInterpreter& in);
void Right(TxFormulaInterpreter& in);
void Search(TxFormulaInterpreter& in);
void Mid(TxFormulaInterpreter& in);
void Text(TxFormulaInterpreter& in);
void Substitute(TxFormulaInterpreter& in);
void Rept(TxFormulaInterpreter& in);
void Concatenate(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_CODE, &Code},
    {TXOP_TRIM, &Trim},
    {TXOP_UPPER, &Upper},
    {TXOP_PROPER, &Proper},
    {TXOP_LOWER, &Lower},
    {TXOP_LEN, &Len},
    {TXOP_T, &TextOrNothing},
    {TXOP_VALUE, &Value},
    {TXOP_CLEAN, &Clean},
    {TXOP_CHAR, &Char},
    {TXOP_DOLLAR, &Dollar},
    {TXOP_REPLACE, &Replace},
    {TXOP_FIXED, &Fixed},
    {TXOP_FIND, &Find},
    {TXOP_EXACT, &Exact},
    {TXOP_LEFT, &Left},
    {TXOP_RIGHT, &Right},
    {TXOP_SEARCH, &Search},
    {TXOP_MID, &Mid},
    {TXOP_TEXT, &Text},
    {TXOP_SUBSTITUTE, &Substitute},
    {TXOP_REPT, &Rept},
    {TXOP_CONCATENATE, &Concatenate},
};

// Start positions, counts and occurrences beyond this are refused (504).
constexpr double kMaxPosition = 10000;
// LINKS and RECHTS take counts up to this.
constexpr double kMaxLeftRight = 256;
// The most decimals a generated number format writes.
constexpr int kMaxDecimals = 30;

// The next argument as a String (the fetch's text is copied at once, before
// another fetch can overwrite it).
String PopString(TxFormulaInterpreter& in) { return in.PopTextString(); }

// The next argument as a number rounded down (the fetch sets its error).
double PopFloor(TxFormulaInterpreter& in) { return std::floor(in.PopNumber()); }

void PushChecked(TxFormulaInterpreter& in, const String& s, uint16_t tooLongError) {
    if (s.Len() > TXINTERP_MAXTEXT) {
        in.SetError(tooLongError);
        return;
    }
    in.PushString(s);
}

// --- One-argument functions

void Code(TxFormulaInterpreter& in) {
    in.SetPlainNumberResult();
    uint16_t len = 0;
    const char* s = in.PopText(&len);
    if (in.HasError()) return;
    in.PushDouble(len == 0 ? 0.0 : double(static_cast<unsigned char>(s[0])));
}

// A blank is kept only behind a character that is no blank; a blank left at
// the end goes.
void Trim(TxFormulaInterpreter& in) {
    uint16_t len = 0;
    const char* s = in.PopText(&len);
    if (in.HasError()) return;
    char out[TXINTERP_MAXTEXT + 1];
    uint16_t n = 0;
    for (uint16_t i = 0; i < len; ++i) {
        if (s[i] == ' ' && (i == 0 || s[i - 1] == ' ')) continue;
        out[n++] = s[i];
    }
    if (n > 0 && out[n - 1] == ' ') --n;
    in.PushString(out, n);
}

void Upper(TxFormulaInterpreter& in) {
    String s = PopString(in);
    if (in.HasError()) return;
    GetGlobalLocaleSettings().NormalizeString(s, LOCALE_CAPITALS);
    in.PushString(s);
}

void Lower(TxFormulaInterpreter& in) {
    String s = PopString(in);
    if (in.HasError()) return;
    GetGlobalLocaleSettings().LowerString(s);
    in.PushString(s);
}

// The first character and every one after a blank in capitals, the others in
// small letters.
void Proper(TxFormulaInterpreter& in) {
    String s = PopString(in);
    if (in.HasError()) return;
    const LocaleSettings& locale = GetGlobalLocaleSettings();
    String out;
    for (uint16_t i = 0; i < s.Len(); ++i) {
        String c(s[i]);
        if (i == 0 || s[i - 1] == ' ')
            locale.NormalizeString(c, LOCALE_CAPITALS);
        else
            locale.LowerString(c);
        out += c;
    }
    in.PushString(out);
}

void Len(TxFormulaInterpreter& in) {
    in.SetPlainNumberResult();
    uint16_t len = 0;
    in.PopText(&len);
    if (in.HasError()) return;
    in.PushDouble(len);
}

// T: a text stays, a number gives the empty text, a cell its display text.
void TextOrNothing(TxFormulaInterpreter& in) {
    switch (in.GetTopType()) {
    case TXSTACK_STRING: {
        uint16_t len = 0;
        const char* s = in.PopStringEntry(&len);
        if (s) in.PushString(s, len);
        return;
    }
    case TXSTACK_NUMBER:
        in.PopDouble();
        in.PushString("", 0);
        return;
    case TXSTACK_SINGLEREF: {
        uint16_t len = 0;
        const char* s = in.PopText(&len);
        if (!in.HasError()) in.PushString(s, len);
        return;
    }
    case TXSTACK_NONE:
        return;
    default:
        in.SetError(TXERR_BADOPCODE);
        return;
    }
}

void Value(TxFormulaInterpreter& in) {
    String s = PopString(in);
    if (in.HasError()) return;
    NumberFormatter* f = in.GetFormatter();
    uint32_t key = 0;
    double v = 0.0;
    int savedErrno = errno;
    bool ok = f && f->ParseNumber(s, key, v);
    errno = savedErrno;
    if (!ok) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    in.PushDouble(v);
}

// Removes the characters that do not print: the control characters 1 to 31
// and 127. Blanks, punctuation and letters of every language stay.
void Clean(TxFormulaInterpreter& in) {
    uint16_t len = 0;
    const char* s = in.PopText(&len);
    if (in.HasError()) return;
    char out[TXINTERP_MAXTEXT + 1];
    uint16_t n = 0;
    for (uint16_t i = 0; i < len; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 32 && c != 127) out[n++] = s[i];
    }
    in.PushString(out, n);
}

// The low byte of the whole part, as a 32-bit conversion would give it; taken
// by remainder so that numbers beyond 32 bits raise no conversion fault.
void Char(TxFormulaInterpreter& in) {
    double v = std::trunc(in.PopNumber());
    if (in.HasError()) return;
    double low = std::fmod(v, 256.0);
    if (low < 0) low += 256.0;
    char c = char(static_cast<unsigned char>(low));
    if (c == 0)
        in.PushString("", 0);
    else
        in.PushString(&c, 1);
}

// --- Number texts

// value rounded to decimals places, half up (floor(value * 10^d + 0.5) /
// 10^d), in double precision: a value whose places lie beyond double
// precision is already as exact as it gets, and negative decimals round to
// tens, hundreds and so on.
double RoundToDecimals(double value, int decimals) {
    // 2^52: above it a double holds no fraction.
    constexpr double kNoFraction = 4503599627370496.0;
    if (decimals >= 0) {
        double p = std::pow(10.0, decimals);
        if (!(std::fabs(value) < kNoFraction / p)) return value;
        return std::floor(value * p + 0.5) / p;
    }
    if (decimals < -308) return 0.0;
    double p = std::pow(10.0, -decimals);
    return std::floor(value / p + 0.5) * p;
}

// The value written with a code made from the formatter's standard key of
// kind (8 currency, 16 number); false when the formatter cannot write it.
bool FormatWithGeneratedCode(TxFormulaInterpreter& in, uint16_t kind, bool thousands, int decimals, double value,
                             String& out) {
    NumberFormatter* f = in.GetFormatter();
    if (!f) return false;
    int savedErrno = errno;
    uint32_t key = f->GetStandardFormatKey(kind, f->GetLanguage(), f->GetCountry());
    String code = f->GenerateFormatCode(key, thousands, false, uint16_t(decimals), 1);
    FormatColor color;
    bool ok = f->FormatWithCode(code, value, out, color, f->GetLanguage(), f->GetCountry());
    errno = savedErrno;
    return ok;
}

// DM (value [; decimals]): the value rounded and written as currency.
void Dollar(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    if (count < 1 || count > 2) {
        in.SetError(TXERR_BADARG);
        in.PushString("", 0);
        return;
    }
    double decimals = 2;
    if (count == 2) decimals = std::floor(in.PopNumber() + 0.5);
    double value = in.PopNumber();
    if (in.HasError()) return;
    if (!(decimals >= -65535 && decimals <= kMaxDecimals)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    int d = int(decimals);
    value = RoundToDecimals(value, d);
    String out;
    NumberFormatter* f = in.GetFormatter();
    // Two decimals take the built-in currency format two keys below the
    // standard currency key.
    uint32_t currencyKey = f ? f->GetStandardFormatKey(TXFMT_CURRENCY, f->GetLanguage(), f->GetCountry()) : 0;
    if (d == 2 && currencyKey >= 2) {
        int savedErrno = errno;
        f->GetOutputString(value, currencyKey - 2, out);
        errno = savedErrno;
    } else if (!FormatWithGeneratedCode(in, TXFMT_CURRENCY, true, d < 0 ? 0 : d, value, out)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    PushChecked(in, out, TXERR_TEXTTOOLONG);
}

// FEST (value [; decimals [; no separators]]).
void Fixed(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    if (count < 1 || count > 3) {
        in.PushError(TXERR_BADARG);
        return;
    }
    bool thousands = true;
    if (count == 3) thousands = in.PopNumber() == 0.0;
    double decimals = 2;
    if (count >= 2) decimals = std::floor(in.PopNumber());
    double value = in.PopNumber();
    if (in.HasError()) return;
    if (!(decimals >= -65535 && decimals <= kMaxDecimals)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    int d = int(decimals);
    value = RoundToDecimals(value, d);
    String out;
    if (!FormatWithGeneratedCode(in, TXFMT_NUMBER, thousands, d < 0 ? 0 : d, value, out)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    PushChecked(in, out, TXERR_TEXTTOOLONG);
}

// TEXT (value; format code).
void Text(TxFormulaInterpreter& in) {
    if (in.PopCount() != 2) {
        in.PushError(TXERR_BADARG);
        return;
    }
    String code = PopString(in);
    double value = in.PopNumber();
    if (in.HasError()) return;
    NumberFormatter* f = in.GetFormatter();
    String out;
    FormatColor color;
    int savedErrno = errno;
    bool ok = f && f->FormatWithCode(code, value, out, color, f->GetLanguage(), f->GetCountry());
    errno = savedErrno;
    if (!ok) {
        in.PushError(TXERR_BADARG);
        return;
    }
    PushChecked(in, out, TXERR_TEXTTOOLONG);
}

// --- Taking texts apart and joining them

// ERSETZEN (text; start; count; new text).
void Replace(TxFormulaInterpreter& in) {
    if (in.PopCount() != 4) {
        in.PushError(TXERR_BADARG);
        return;
    }
    String repl = PopString(in);
    double count = PopFloor(in);
    double start = PopFloor(in);
    String text = PopString(in);
    if (in.HasError()) return;
    if (!(count >= 0 && count <= kMaxPosition && start >= 0 && start <= kMaxPosition)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    int32_t s = int32_t(start), c = int32_t(count);
    uint16_t head = uint16_t(s == 0 ? 0 : std::min<int32_t>(s - 1, text.Len()));
    int32_t rest = s + c - 1;
    if (rest < 0) rest = 0;
    String out = text.Copy(0, head);
    out += repl;
    if (rest < text.Len()) out += text.Copy(uint16_t(rest));
    PushChecked(in, out, TXERR_TEXTTOOLONG);
}

// The start position of FINDEN and SUCHEN (default 1): false (504 pushed)
// outside 1..10000.
bool PopStart(TxFormulaInterpreter& in, uint8_t count, uint16_t& start) {
    double s = 1;
    if (count == 3) s = PopFloor(in);
    if (in.HasError()) return false;
    if (!(s >= 1 && s <= kMaxPosition)) {
        in.PushError(TXERR_BADARG);
        return false;
    }
    start = uint16_t(s);
    return true;
}

// FINDEN (search text; text [; start]): byte for byte.
void Find(TxFormulaInterpreter& in) {
    in.SetPlainNumberResult();
    uint8_t count = in.PopCount();
    if (count < 2 || count > 3) {
        in.PushError(TXERR_BADARG);
        return;
    }
    uint16_t start = 1;
    if (!PopStart(in, count, start)) return;
    String text = PopString(in);
    String needle = PopString(in);
    if (in.HasError()) return;
    uint16_t pos = text.Search(needle, uint16_t(start - 1));
    if (pos == STRING_NOTFOUND) {
        in.PushError(TXERR_BADARG);
        return;
    }
    in.PushDouble(pos + 1.0);
}

// SUCHEN (pattern; text [; start]): a regular expression without regard to
// case. A pattern that does not compile, or a search that gives up at the
// search's work limit, finds nothing.
void Search(TxFormulaInterpreter& in) {
    in.SetPlainNumberResult();
    uint8_t count = in.PopCount();
    if (count < 2 || count > 3) {
        in.PushError(TXERR_BADARG);
        return;
    }
    uint16_t start = 1;
    if (!PopStart(in, count, start)) return;
    String text = PopString(in);
    String pattern = PopString(in);
    if (in.HasError()) return;
    TextSearcher searcher(TextSearchParams(pattern, true, false, false));
    uint16_t from = uint16_t(start - 1);
    uint16_t end = text.Len();
    if (!searcher.IsValid() || from > end || !searcher.SearchForward(text, from, end)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    in.PushDouble(from + 1.0);
}

void Exact(TxFormulaInterpreter& in) {
    if (in.PopCount() != 2) {
        in.PushError(TXERR_BADARG);
        return;
    }
    String b = PopString(in);
    String a = PopString(in);
    if (in.HasError()) return;
    bool equal = a.Len() == b.Len() && std::memcmp(a.GetStr(), b.GetStr(), a.Len()) == 0;
    in.PushDouble(equal ? 1.0 : 0.0);
    in.SetFormatType(TXFMT_LOGICAL);
}

// LINKS and RECHTS (text [; count]).
void LeftRight(TxFormulaInterpreter& in, bool left) {
    uint8_t count = in.PopCount();
    if (count < 1 || count > 2) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double n = 1;
    if (count == 2) n = PopFloor(in);
    String text = PopString(in);
    if (in.HasError()) return;
    if (!(n >= 0 && n <= kMaxLeftRight)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    uint16_t take = std::min<uint16_t>(uint16_t(n), text.Len());
    in.PushString(left ? text.Copy(0, take) : text.Copy(uint16_t(text.Len() - take)));
}

void Left(TxFormulaInterpreter& in) { LeftRight(in, true); }
void Right(TxFormulaInterpreter& in) { LeftRight(in, false); }

// MITTE (text; start; count).
void Mid(TxFormulaInterpreter& in) {
    if (in.PopCount() != 3) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double count = PopFloor(in);
    double start = PopFloor(in);
    String text = PopString(in);
    if (in.HasError()) return;
    if (!(start >= 1 && start <= kMaxPosition && count >= 0 && count <= kMaxPosition)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    uint16_t from = uint16_t(start - 1);
    in.PushString(from >= text.Len() ? String() : text.Copy(from, uint16_t(count)));
}

// WECHSELN (text; old; new [; occurrence]). An empty old text leaves the text
// as it is (it would be found at every position).
void Substitute(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    if (count < 3 || count > 4) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double occurrence = 0;
    if (count == 4) {
        occurrence = PopFloor(in);
        if (!in.HasError() && !(occurrence >= 1 && occurrence <= 65535)) {
            in.PushError(TXERR_BADARG);
            return;
        }
    }
    String repl = PopString(in);
    String old = PopString(in);
    String text = PopString(in);
    if (in.HasError()) return;
    if (!old.IsEmpty()) {
        uint32_t found = 0;
        uint16_t g = 0;
        for (;;) {
            uint16_t pos = text.Search(old, g);
            if (pos == STRING_NOTFOUND) break;
            ++found;
            if (occurrence != 0 && found != uint32_t(occurrence)) {
                g = uint16_t(pos + 1);
                continue;
            }
            if (uint32_t(text.Len()) - old.Len() + repl.Len() > TXINTERP_MAXTEXT) {
                in.PushError(TXERR_BADARG);
                return;
            }
            text.Erase(pos, old.Len());
            text.Insert(repl, pos);
            if (occurrence != 0) break;
            g = uint16_t(pos + repl.Len());
        }
    }
    in.PushString(text);
}

// WIEDERHOLEN (text; times).
void Rept(TxFormulaInterpreter& in) {
    if (in.PopCount() != 2) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double times = PopFloor(in);
    String text = PopString(in);
    if (in.HasError()) return;
    if (times <= 0 || text.IsEmpty()) {
        in.PushString("", 0);
        return;
    }
    if (times * text.Len() > TXINTERP_MAXTEXT) {
        in.SetError(TXERR_TEXTTOOLONG);
        return;
    }
    String out;
    for (int i = 0; i < int(times); ++i) out += text;
    in.PushString(out);
}

// VERKETTEN (text; ...): every argument as a text, in source order.
void Concatenate(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    String out;
    for (uint16_t i = 0; i < count && !in.HasError(); ++i) {
        uint16_t len = 0;
        const char* s = in.PopText(&len);
        if (in.HasError()) return;
        if (uint32_t(out.Len()) + len > TXINTERP_MAXTEXT) {
            in.SetError(TXERR_TEXTTOOLONG);
            return;
        }
        out.Insert(String(s, len), 0);
    }
    if (!in.HasError()) in.PushString(out);
}

}  // namespace

void TxRegisterFunctionsText(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }

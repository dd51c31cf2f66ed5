/*
 * Tries a fixed series of readings on the typed text and takes the first that fits: logical word,
 * date with an optional time, time with an optional sign, then number. The readings step a cursor
 * through the text, and one counts only if it reaches the end of the trimmed text, so leftover
 * characters refuse it. Dates and times are gathered in a local result that is copied out on
 * success, while the number reading writes straight into the caller's result. No state survives
 * between calls.
 */
#include "numfmt/NumberInputScanner.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\xA0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return char(u - 32);
    // In code page 1252 these letters lie 32 above their capitals; 0xF7 is the division sign in
    // the middle of that range and has to stay as it is.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return char(u - 32);  // the 1252 small letters
    return c;
}

struct Cursor {
    const char* s;
    size_t len;
    size_t i = 0;
    bool End() const { return i >= len; }
    // Past the end this answers a zero character, which lets the scanners look several characters
    // ahead without bounds checks of their own.
    char Peek(size_t k = 0) const { return i + k < len ? s[i + k] : '\0'; }
    void SkipBlanks() {
        while (i < len && IsBlank(s[i])) ++i;
    }
    // Reads 1..maxDigits digits; answers the count (0 when none) and the value.
    size_t Digits(size_t maxDigits, int64_t& value) {
        size_t n = 0;
        value = 0;
        // The digit limit also keeps value from overflowing. Digits beyond it stay unread, so
        // callers must look at the next character to notice a number that is too long.
        while (i < len && IsDigit(s[i]) && n < maxDigits) {
            value = value * 10 + (s[i] - '0');
            ++i;
            ++n;
        }
        return n;
    }
    // A mismatch leaves the cursor where it was, so alternatives can be tried in turn. What
    // follows the word is not examined: in "10:30 AMX" the X is left over and fails the end test
    // in Scan.
    bool Word(const char* w) {
        size_t k = 0;
        while (w[k]) {
            if (i + k >= len || Upper(s[i + k]) != Upper(w[k])) return false;
            ++k;
        }
        i += k;
        return true;
    }
};

bool EqualsNoCase(const char* s, size_t len, const char* w) {
    size_t k = 0;
    for (; w[k]; ++k)
        if (k >= len || Upper(s[k]) != Upper(w[k])) return false;
    return k == len;
}

// Time: H:MM[:SS[,f]] [AM|PM]; the cursor stands on the first digit.
bool ScanTime(Cursor& c, NumberInput& out) {
    int64_t h = 0, m = 0, sec = 0;
    if (c.Digits(6, h) == 0 || c.Peek() != ':') return false;
    ++c.i;
    if (c.Digits(2, m) == 0 || m >= 60) return false;
    double frac = 0;
    if (c.Peek() == ':') {
        ++c.i;
        if (c.Digits(2, sec) == 0 || sec >= 60) return false;
        out.seconds = true;
        if (c.Peek() == ',' && IsDigit(c.Peek(1))) {
            ++c.i;
            double scale = 0.1;
            while (!c.End() && IsDigit(c.Peek())) {
                frac += (c.Peek() - '0') * scale;
                scale /= 10;
                ++c.i;
            }
            out.hundredths = true;
        }
    }
    if (IsDigit(c.Peek())) return false;
    size_t mark = c.i;
    c.SkipBlanks();
    if (c.Word("AM") || c.Word("PM")) {
        // The cursor is just behind the two-letter word, so two back is its first letter.
        bool pm = Upper(c.s[c.i - 2]) == 'P';
        if (h < 1 || h > 12) return false;
        // Twelve counts as hour 0 before PM adds 12: "12:15 AM" gives 0:15, "12:15 PM" gives
        // 12:15.
        if (h == 12) h = 0;
        if (pm) h += 12;
        out.ampm = true;
    } else {
        c.i = mark;
    }
    out.elapsed = h >= 24;
    // The result is a fraction of a day: "6:00" gives 0.25 and "36:00" gives 1.5.
    out.value = (double(h) * 3600 + double(m) * 60 + double(sec) + frac) / 86400.0;
    return true;
}

// Answers 1 to 12 and moves the cursor behind the name, or answers 0 and leaves it in place.
// Either list may be null, and empty names are skipped.
int FindMonthName(Cursor& c, const String* names, const String* abbrev) {
    // The longest name that matches wins ("M\xE4rz" before "M\xE4r").
    int best = 0;
    size_t bestLen = 0;
    for (const String* list : {names, abbrev}) {
        if (!list) continue;
        for (int m = 1; m <= 12; ++m) {
            const String& n = list[m];
            size_t l = n.Len();
            if (l == 0 || l <= bestLen || c.i + l > c.len) continue;
            bool ok = true;
            for (size_t k = 0; k < l && ok; ++k) ok = Upper(c.s[c.i + k]) == Upper(n[uint16_t(k)]);
            // A letter right behind the name rules the match out, so "Dez" does not match the
            // start of "Dezember".
            if (ok && (c.i + l >= c.len || !((Upper(c.s[c.i + l]) >= 'A' && Upper(c.s[c.i + l]) <= 'Z')))) {
                best = m;
                bestLen = l;
            }
        }
    }
    c.i += bestLen;
    return best;
}

// Date: D.M.[Y] or D. Monthname [Y]; the cursor stands on the first digit.
bool ScanDate(Cursor& c, NumberInput& out, const String* names, const String* abbrev) {
    int64_t d = 0, m = 0, y = 0;
    if (c.Digits(2, d) == 0 || c.Peek() != '.') return false;
    ++c.i;
    if (IsDigit(c.Peek())) {
        if (c.Digits(2, m) == 0) return false;
        if (IsDigit(c.Peek())) return false;
        if (c.Peek() == '.') {
            ++c.i;
            // Up to five digits are read so that a longer year is refused here. "21.12." has no
            // digits and yields yearDigits 0, leaving the choice of year to the caller.
            size_t n = c.Digits(5, y);
            if (n == 3 || n == 5) return false;
            out.yearDigits = n == 0 ? 0 : n <= 2 ? 2 : 4;
        }
    } else {
        c.SkipBlanks();
        m = FindMonthName(c, names, abbrev);
        if (m == 0) return false;
        out.monthName = true;
        if (c.Peek() == '.') ++c.i;
        size_t mark = c.i;
        c.SkipBlanks();
        if (IsDigit(c.Peek())) {
            size_t n = c.Digits(5, y);
            if (n == 3 || n == 5) return false;
            out.yearDigits = n <= 2 ? 2 : 4;
        } else {
            c.i = mark;
        }
    }
    if (IsDigit(c.Peek())) return false;
    // Day and month are passed on as typed, with only their digit counts checked: "31.2." arrives
    // as day 31, month 2.
    out.day = int(d);
    out.month = int(m);
    out.year = int(y);
    return true;
}

bool ScanNumber(Cursor& c, bool negative, NumberInput& out) {
    std::string buf;
    if (negative) buf += '-';
    size_t intDigits = 0;
    // Integer part, either plain digits or groups of three behind dots.
    size_t start = c.i;
    while (!c.End() && IsDigit(c.Peek())) {
        buf += c.Peek();
        ++c.i;
        ++intDigits;
    }
    if (intDigits > 0 && intDigits <= 3 && c.Peek() == '.') {
        // A group needs exactly three digits: "1.234.567" collects 1234567, while the dot in
        // "1.2345" stays unread and is refused below.
        while (c.Peek() == '.' && IsDigit(c.Peek(1)) && IsDigit(c.Peek(2)) && IsDigit(c.Peek(3)) &&
               !IsDigit(c.Peek(4))) {
            buf.append(c.s + c.i + 1, 3);
            c.i += 4;
            out.thousands = true;
        }
        if (c.Peek() == '.') return false;
    }
    (void)start;
    size_t decDigits = 0;
    if (c.Peek() == ',') {
        ++c.i;
        // from_chars expects a dot whatever the locale, so "1.234,5" is collected as "1234.5".
        buf += '.';
        while (!c.End() && IsDigit(c.Peek())) {
            buf += c.Peek();
            ++c.i;
            ++decDigits;
        }
        out.decimals = decDigits > 0;
    }
    if (intDigits == 0 && decDigits == 0) return false;
    bool exponent = false;
    // The E is taken only when an exponent really follows; otherwise it stays unread and the end
    // test refuses the text.
    if ((c.Peek() == 'E' || c.Peek() == 'e') &&
        (IsDigit(c.Peek(1)) || ((c.Peek(1) == '+' || c.Peek(1) == '-') && IsDigit(c.Peek(2))))) {
        ++c.i;
        buf += 'e';
        if (c.Peek() == '+' || c.Peek() == '-') {
            if (c.Peek() == '-') buf += '-';
            ++c.i;
        }
        size_t n = 0;
        while (!c.End() && IsDigit(c.Peek())) {
            if (n < 6) buf += c.Peek();
            ++c.i;
            ++n;
        }
        if (n > 5) return false;
        exponent = true;
    }
    c.SkipBlanks();
    bool percent = false, currency = false;
    if (c.Peek() == '%') {
        percent = true;
        ++c.i;
    } else if (c.Word("DM") || c.Word("\x80")) {
        currency = true;
    }
    c.SkipBlanks();
    if (!c.End()) return false;
    double v = 0;
    auto res = std::from_chars(buf.data(), buf.data() + buf.size(), v);
    // An exponent too large or too small for a double, as in "1E999", is refused here.
    if (res.ec != std::errc() || res.ptr != buf.data() + buf.size() || !std::isfinite(v)) return false;
    // "12,5%" becomes 0.125. Percent and currency take precedence over the exponent when the kind
    // is chosen.
    if (percent) v /= 100.0;
    out.value = v;
    out.kind = percent    ? NumberInput::PERCENT
               : currency ? NumberInput::CURRENCY
               : exponent ? NumberInput::SCIENTIFIC
                          : NumberInput::NUMBER;
    return true;
}

}  // namespace

bool NumberInputScanner::Scan(const String& text, NumberInput& out, const String* monthNames,
                              const String* abbrevMonthNames) {
    out = NumberInput();
    const char* s = text.GetStr();
    size_t len = text.Len();
    size_t b = 0;
    while (b < len && IsBlank(s[b])) ++b;
    while (len > b && IsBlank(s[len - 1])) --len;
    if (b >= len) return false;
    s += b;
    len -= b;
    if (EqualsNoCase(s, len, "WAHR")) {
        out.kind = NumberInput::LOGICAL;
        out.value = 1;
        return true;
    }
    if (EqualsNoCase(s, len, "FALSCH")) {
        out.kind = NumberInput::LOGICAL;
        out.value = 0;
        return true;
    }
    // A date, possibly followed by a time.
    {
        Cursor c{s, len};
        NumberInput d;
        // Dates go before numbers, so "1.5" is read as day 1, month 5. "1.234" fails here on its
        // third digit after the dot and reaches ScanNumber as 1234.
        if (ScanDate(c, d, monthNames, abbrevMonthNames)) {
            if (c.End()) {
                d.kind = NumberInput::DATE;
                out = d;
                return true;
            }
            if (IsBlank(c.Peek())) {
                c.SkipBlanks();
                // Behind a date the time must be a time of day, so 24 hours or more refuses the
                // combination.
                if (ScanTime(c, d) && c.End() && !d.elapsed) {
                    d.kind = NumberInput::DATETIME;
                    out = d;
                    return true;
                }
            }
        }
    }
    bool negative = false;
    Cursor c{s, len};
    if (c.Peek() == '-' || c.Peek() == '+') {
        negative = c.Peek() == '-';
        ++c.i;
        c.SkipBlanks();
    }
    {
        // The time is tried on a copy of the cursor, so that after a failure ScanNumber still
        // starts right behind the sign.
        Cursor t = c;
        NumberInput ti;
        if (ScanTime(t, ti) && t.End()) {
            ti.kind = NumberInput::TIME;
            // The sign applies to the whole span: "-1:30" gives -0.0625.
            if (negative) ti.value = -ti.value;
            out = ti;
            return true;
        }
    }
    return ScanNumber(c, negative, out);
}

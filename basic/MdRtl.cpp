// The run-time library table and the calls of its rows. The function
// families (strings and numbers, date and time, files, DDE, input box) fill
// in their rows as they arrive; until then a row calls NotYet, which gives
// the trappable error 73 instead of a wrong result.
#include "basic/MdRtl.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "basic/Mondrel.h"
#include "plxcore/MdxVariable.h"
#include "rtools/LocaleSettings.h"

namespace {

void NotYet(MONDREL*, MDXARRAY&, bool) { MONDREL::ERROR(73); }

MDXVARIABLE& Result(MDXARRAY& params) {
    static MDXVARIABLE none;
    MDXVARIABLE* v = params.Get(0);
    return v ? *v : none;
}

void Erl(MONDREL*, MDXARRAY& p, bool write) {
    if (!write) Result(p).PUTLONG(MONDREL::GETERL());
}

void Err(MONDREL*, MDXARRAY& p, bool write) {
    MDXVARIABLE& v = Result(p);
    if (!write) {
        v.PUTLONG(MONDREL::GETERR());
        return;
    }
    const int32_t code = v.GETLONG();
    if (code < 65536) MONDREL::ERROR(uint16_t(code));
}

void True(MONDREL*, MDXARRAY& p, bool write) {
    if (!write) Result(p).PUTBOOL(true);
}
void False(MONDREL*, MDXARRAY& p, bool write) {
    if (!write) Result(p).PUTBOOL(false);
}
void Nothing(MONDREL*, MDXARRAY& p, bool write) {
    if (!write) Result(p).PUTOBJECT(nullptr);
}

template <int16_t N>
void Constant(MONDREL*, MDXARRAY& p, bool write) {
    if (!write) Result(p).PUTINTEGER(N);
}

// --- Arguments of the functions below: element 1... of the call.

uint32_t Count(const MDXARRAY& p) { return p.Count(); }

MDXVARIABLE& Arg(MDXARRAY& p, uint32_t i) {
    static MDXVARIABLE none;
    MDXVARIABLE* v = p.Get(i);
    if (v) return *v;
    none.Clear();
    return none;
}

std::string Text(MDXARRAY& p, uint32_t i) {
    const String s = Arg(p, i).GETSTRING();
    return std::string(s.GetStr(), s.Len());
}

// A text result; texts are at most 65535 characters long (error 14 beyond).
void PutText(MDXVARIABLE& v, const std::string& s) {
    if (s.size() > 0xFFFF) {
        MONDREL::ERROR(14);
        return;
    }
    v.PUTSTRING(String(s.data(), uint16_t(s.size())));
}

// Fewer arguments than needed (count includes element 0): error 5.
bool Need(const MDXARRAY& p, uint32_t count) {
    if (Count(p) >= count) return true;
    MONDREL::ERROR(5);
    return false;
}

// --- Numbers

template <double (*F)(double)>
void Math(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    const double r = F(Arg(p, 1).GETDOUBLE());
    if (!std::isfinite(r)) {
        MONDREL::ERROR(6);
        return;
    }
    Result(p).PUTDOUBLE(r);
}

double AbsOf(double x) { return std::fabs(x); }
double AtnOf(double x) { return std::atan(x); }
double CosOf(double x) { return std::cos(x); }
double SinOf(double x) { return std::sin(x); }
double TanOf(double x) { return std::tan(x); }
double ExpOf(double x) { return std::exp(x); }
double IntOf(double x) { return std::floor(x); }
double FixOf(double x) { return std::trunc(x); }

void Log(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    const double x = Arg(p, 1).GETDOUBLE();
    if (x <= 0) {
        MONDREL::ERROR(5);
        return;
    }
    Result(p).PUTDOUBLE(std::log(x));
}

void Sqr(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    const double x = Arg(p, 1).GETDOUBLE();
    if (x < 0) {
        MONDREL::ERROR(5);
        return;
    }
    Result(p).PUTDOUBLE(std::sqrt(x));
}

void Sgn(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    const double x = Arg(p, 1).GETDOUBLE();
    Result(p).PUTINTEGER(x > 0 ? 1 : x < 0 ? -1 : 0);
}

// --- Texts

void Asc(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    const std::string s = Text(p, 1);
    if (s.empty()) {
        Result(p).Clear();
        MONDREL::ERROR(5);
        return;
    }
    Result(p).PUTINTEGER(int16_t(uint8_t(s[0])));
}

void Chr(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    const char c = char(uint16_t(Arg(p, 1).GETINTEGER()) & 0xFF);
    PutText(Result(p), std::string(1, c));
}

void LCase(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    String s = Arg(p, 1).GETSTRING();
    Result(p).PUTSTRING(s.ToLower());
}

void UCase(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    String s = Arg(p, 1).GETSTRING();
    Result(p).PUTSTRING(s.ToUpper());
}

void LTrim(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    const std::string s = Text(p, 1);
    const size_t first = s.find_first_not_of(' ');
    PutText(Result(p), first == std::string::npos ? std::string() : s.substr(first));
}

void RTrim(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    const std::string s = Text(p, 1);
    const size_t last = s.find_last_not_of(' ');
    PutText(Result(p), last == std::string::npos ? std::string() : s.substr(0, last + 1));
}

// A count or position argument: a negative one (and 0 where zero is not
// allowed) is error 5 instead of a text cut at a wild length.
bool CountArg(MDXARRAY& p, uint32_t i, int32_t lowest, int32_t& n) {
    n = Arg(p, i).GETLONG();
    if (n >= lowest) return true;
    MONDREL::ERROR(5);
    return false;
}

void Left(MONDREL*, MDXARRAY& p, bool write) {
    int32_t n = 0;
    if (write || !Need(p, 3) || !CountArg(p, 2, 1, n)) return;
    PutText(Result(p), Text(p, 1).substr(0, size_t(n)));
}

void Right(MONDREL*, MDXARRAY& p, bool write) {
    int32_t n = 0;
    if (write || !Need(p, 3) || !CountArg(p, 2, 0, n)) return;
    const std::string s = Text(p, 1);
    const size_t k = std::min(s.size(), size_t(n));
    PutText(Result(p), s.substr(s.size() - k));
}

void Mid(MONDREL*, MDXARRAY& p, bool write) {
    int32_t start = 0, length = 0;
    if (!Need(p, 3) || !CountArg(p, 2, 1, start)) return;
    const bool withLength = Count(p) >= 4 && p.Get(3) && p.Get(3)->GETTYPE() != MDXEMPTY;
    if (withLength && !CountArg(p, 3, 0, length)) return;
    std::string s = Text(p, 1);
    const size_t from = std::min(s.size(), size_t(start) - 1);
    const size_t cut = withLength ? std::min(s.size() - from, size_t(length)) : s.size() - from;
    if (!write) {
        PutText(Result(p), s.substr(from, cut));
        return;
    }
    // Mid(text, start, length) = value: the part is replaced by the value,
    // at most length characters of it, in the variable of the text.
    std::string value = Text(p, 0);
    if (withLength && value.size() > size_t(length)) value.resize(size_t(length));
    s.replace(from, cut, value);
    if (s.size() > 0xFFFF) {
        MONDREL::ERROR(14);
        return;
    }
    Arg(p, 1).PUTSTRING(String(s.data(), uint16_t(s.size())));
}

void InStr(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 3)) return;
    uint32_t first = 1;
    int32_t start = 1;
    if (Count(p) >= 4) {
        first = 2;
        start = Arg(p, 1).GETINTEGER();
        if (start < 1) {
            MONDREL::ERROR(5);
            start = 1;
        }
    }
    const std::string s1 = Text(p, first), s2 = Text(p, first + 1);
    const size_t at = size_t(start) - 1 > s1.size() ? std::string::npos : s1.find(s2, size_t(start) - 1);
    Result(p).PUTLONG(at == std::string::npos ? 0 : int32_t(at + 1));
}

void Len(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    if (Count(p) != 2) {
        MONDREL::ERROR(5);
        return;
    }
    Result(p).PUTLONG(Arg(p, 1).GETSTRING().Len());
}

void Space(MONDREL*, MDXARRAY& p, bool write) {
    int32_t n = 0;
    if (write || !Need(p, 2) || !CountArg(p, 1, 0, n)) return;
    if (n > 0xFFFF) {
        MONDREL::ERROR(14);
        return;
    }
    PutText(Result(p), std::string(size_t(n), ' '));
}

void StringOf(MONDREL*, MDXARRAY& p, bool write) {
    int32_t n = 0;
    if (write || !Need(p, 3) || !CountArg(p, 1, 0, n)) return;
    const std::string filler = Text(p, 2);
    if (filler.empty()) {
        MONDREL::ERROR(5);
        return;
    }
    if (n > 0xFFFF) {
        MONDREL::ERROR(14);
        return;
    }
    PutText(Result(p), std::string(size_t(n), filler[0]));
}

void Str(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "% f", Arg(p, 1).GETDOUBLE());
    PutText(Result(p), buffer);
}

int Digit(char c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    return d < base ? d : -1;
}

void Val(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    std::string s;
    for (char c : Text(p, 1))
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
    double value = 0;
    if (s.size() > 1 && s[0] == '&') {
        // &H / &O: the digits of that base as a 16-bit signed number; any
        // other letter after & gives 0.
        const char kind = char(std::toupper(uint8_t(s[1])));
        const int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
        uint32_t n = 0;
        for (size_t i = 2; base && i < s.size() && Digit(s[i], base) >= 0; ++i) n = n * uint32_t(base) + uint32_t(Digit(s[i], base));
        value = int16_t(uint16_t(n & 0xFFFF));
    } else {
        // As far as the text forms a decimal number: sign, digits, point,
        // digits, exponent.
        size_t i = 0;
        auto digits = [&] {
            const size_t at = i;
            while (i < s.size() && std::isdigit(uint8_t(s[i]))) ++i;
            return i > at;
        };
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        bool any = digits();
        if (i < s.size() && s[i] == '.') {
            ++i;
            any = digits() || any;
        }
        size_t end = any ? i : 0;
        if (any && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
            if (digits()) end = i;
        }
        if (end) value = std::strtod(s.substr(0, end).c_str(), nullptr);
        if (!std::isfinite(value)) {
            MONDREL::ERROR(6);
            return;
        }
    }
    Result(p).PUTDOUBLE(value);
}

// Hex and Oct: an Integer as its 16 bits, anything else as 32 bits.
template <bool HEX>
void Radix(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    MDXVARIABLE& a = Arg(p, 1);
    const uint32_t n = a.GETTYPE() == MDXINTEGER ? uint16_t(a.GETINTEGER()) : uint32_t(a.GETLONG());
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, HEX ? "%X" : "%o", unsigned(n));
    PutText(Result(p), buffer);
}

// Compare 0 compares through the locale without regard to case and
// accents; any other value (and none) compares the bytes.
void StrComp(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    if (Count(p) < 3) {
        Result(p).Clear();
        MONDREL::ERROR(5);
        return;
    }
    const String a = Arg(p, 1).GETSTRING(), b = Arg(p, 2).GETSTRING();
    const bool exact = Count(p) != 4 || Arg(p, 3).GETINTEGER() != 0;
    int16_t order = 0;
    if (exact) {
        const int c = std::string(a.GetStr(), a.Len()).compare(std::string(b.GetStr(), b.Len()));
        order = c < 0 ? -1 : c > 0 ? 1 : 0;
    } else {
        const LocaleCompare c =
            GetGlobalLocaleSettings().Compare(a, b, LOCALE_IGNORECASE | LOCALE_NATIONAL);
        order = c == LOCALE_COMPARE_FIRST ? -1 : c == LOCALE_COMPARE_SECOND ? 1 : 0;
    }
    Result(p).PUTINTEGER(order);
}

// The run time's pseudo-random integers 0...32767, scaled to 0...1; the
// argument is not used.
void Rnd(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    if (Count(p) > 2) {
        MONDREL::ERROR(5);
        return;
    }
    static uint32_t seed = 1;
    seed = seed * 1103515245u + 12345u;
    Result(p).PUTDOUBLE(double((seed >> 16) & 0x7FFF) / 32767.0);
}

// The library's text of an error code; codes above 65535 are error 13 and
// go on with their low 16 bits.
void ErrorText(MONDREL* library, MDXARRAY& p, bool write) {
    if (write) return;
    if (!library) {
        MONDREL::ERROR(51);
        return;
    }
    const int32_t code = Count(p) >= 2 ? Arg(p, 1).GETLONG() : MONDREL::GETERR();
    if (code > 65535) MONDREL::ERROR(13);
    library->MAKEERRORTEXT(uint16_t(code & 0xFFFF), nullptr);
    Result(p).PUTSTRING(library->GetErrorText());
}

// An object of the class name, owned by the calling library; error 323
// for a class the object model does not know.
void CreateObject(MONDREL* library, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    MDXREF<MDXOBJECT> object(MDXBASE::CreateObject(Arg(p, 1).GETSTRING()));
    if (!object) {
        MONDREL::ERROR(323);
        return;
    }
    object->SetParent(library);
    Result(p).PUTOBJECT(object.get());
}

// --- Values and types

template <uint16_t TYPE>
void IsType(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    Result(p).PUTBOOL(Arg(p, 1).GETTYPE() == TYPE);
}

// An array arrives as a variable holding the array of its elements.
void IsArray(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    MDXVARIABLE& a = Arg(p, 1);
    const MDXBASE* object = a.GETTYPE() == MDXOBJECTTYPE ? a.GETOBJECT() : nullptr;
    Result(p).PUTBOOL(object && object->GetClassType() == MDXCLASS_ARRAY);
}

// A text is numeric when the whole of it (blanks around allowed) reads as a
// number: sign, digits with a point, exponent, or &H / &O digits.
bool NumericText(const std::string& text) {
    const size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    if (b == std::string::npos) return false;
    const std::string s = text.substr(b, e - b + 1);
    size_t i = 0;
    if (s.size() > 2 && s[0] == '&') {
        const char kind = char(std::toupper(uint8_t(s[1])));
        const int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
        if (!base) return false;
        for (i = 2; i < s.size(); ++i)
            if (Digit(s[i], base) < 0) return false;
        return true;
    }
    auto digits = [&] {
        const size_t at = i;
        while (i < s.size() && std::isdigit(uint8_t(s[i]))) ++i;
        return i > at;
    };
    if (s[i] == '+' || s[i] == '-') ++i;
    bool any = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        any = digits() || any;
    }
    if (!any) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == s.size();
}

void IsNumeric(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    MDXVARIABLE& a = Arg(p, 1);
    const uint16_t t = a.GETTYPE();
    bool numeric = t == MDXEMPTY || (t >= MDXINTEGER && t <= MDXDATE);
    if (t == MDXSTRING) numeric = NumericText(Text(p, 1));
    Result(p).PUTBOOL(numeric);
}

void VarType(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    if (Count(p) != 2) {
        MONDREL::ERROR(5);
        return;
    }
    Result(p).PUTINTEGER(int16_t(Arg(p, 1).GETTYPE()));
}

void TypeName(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    if (Count(p) != 2) {
        MONDREL::ERROR(5);
        return;
    }
    const String name = MDXVARIABLE::GetTypeName(Arg(p, 1).GETTYPE());
    Result(p).PUTSTRING(name.IsEmpty() ? String("Unknown Type") : name);
}

constexpr uint8_t FUNC = MDRTL_READ | MDRTL_FUNCTION;                   // 0x11
constexpr uint8_t FUNCSET = MDRTL_READ | MDRTL_WRITE | MDRTL_FUNCTION;  // 0x13
constexpr uint8_t CONST = MDRTL_READ | MDRTL_CONST | MDRTL_PROPERTY;    // 0x49

// Sorted by name without regard to case, comparing upper-case letters (so
// '_' sorts after the letters: "VarType" before "V_EMPTY"), which the
// search by order relies on; checked below, and a test finds every entry.
constexpr MDRTLENTRY kTable[] = {
    {"Abs", MDXVARIANT, FUNC, Math<AbsOf>, nullptr},
    {"Asc", MDXINTEGER, FUNC, Asc, nullptr},
    {"Atn", MDXDOUBLE, FUNC, Math<AtnOf>, nullptr},
    {"ATTR_ARCHIVE", MDXINTEGER, CONST, Constant<32>, nullptr},
    {"ATTR_DIRECTORY", MDXINTEGER, CONST, Constant<16>, nullptr},
    {"ATTR_HIDDEN", MDXINTEGER, CONST, Constant<2>, nullptr},
    {"ATTR_NORMAL", MDXINTEGER, CONST, Constant<0>, nullptr},
    {"ATTR_READONLY", MDXINTEGER, CONST, Constant<1>, nullptr},
    {"ATTR_SYSTEM", MDXINTEGER, CONST, Constant<4>, nullptr},
    {"ATTR_VOLUME", MDXINTEGER, CONST, Constant<8>, nullptr},
    {"Beep", MDXEMPTY, FUNC, NotYet, nullptr},
    {"Chr", MDXSTRING, FUNC, Chr, nullptr},
    {"Cos", MDXDOUBLE, FUNC, Math<CosOf>, nullptr},
    {"CreateObject", MDXOBJECTTYPE, FUNC, CreateObject, nullptr},
    {"CurDir", MDXSTRING, FUNC, NotYet, nullptr},
    {"Date", MDXDATE, FUNCSET, NotYet, nullptr},
    {"DateSerial", MDXDATE, FUNC, NotYet, nullptr},
    {"DateValue", MDXDATE, FUNC, NotYet, nullptr},
    {"Day", MDXINTEGER, FUNC, NotYet, nullptr},
    {"Ddeexecute", MDXEMPTY, FUNC, NotYet, nullptr},
    {"Ddeinitiate", MDXLONG, FUNC, NotYet, nullptr},
    {"Ddepoke", MDXEMPTY, FUNC, NotYet, nullptr},
    {"Dderequest", MDXSTRING, FUNC, NotYet, nullptr},
    {"Ddeterminate", MDXEMPTY, FUNC, NotYet, nullptr},
    {"Ddeterminateall", MDXEMPTY, FUNC, NotYet, nullptr},
    {"Dir", MDXSTRING, FUNC, NotYet, nullptr},
    {"EOF", MDXBOOLEAN, FUNC, NotYet, nullptr},
    {"Erl", MDXLONG, MDRTL_READ | MDRTL_PROPERTY, Erl, nullptr},
    {"Err", MDXLONG, MDRTL_READ | MDRTL_WRITE | MDRTL_PROPERTY, Err, nullptr},
    {"Error", MDXSTRING, FUNC, ErrorText, nullptr},
    {"Exp", MDXDOUBLE, FUNC, Math<ExpOf>, nullptr},
    {"False", MDXBOOLEAN, CONST, False, nullptr},
    {"FileAttr", MDXINTEGER, FUNC, NotYet, nullptr},
    {"FileDateTime", MDXDATE, FUNC, NotYet, nullptr},
    {"FileLen", MDXLONG, FUNC, NotYet, nullptr},
    {"Fix", MDXVARIANT, FUNC, Math<FixOf>, nullptr},
    {"Format", MDXSTRING, FUNC, NotYet, nullptr},
    {"FreeFile", MDXINTEGER, FUNC, NotYet, nullptr},
    {"GetAttr", MDXINTEGER, FUNC, NotYet, nullptr},
    {"Hex", MDXSTRING, FUNC, Radix<true>, nullptr},
    {"Hour", MDXINTEGER, FUNC, NotYet, nullptr},
    {"InputBox", MDXSTRING, FUNC, NotYet, nullptr},
    {"InStr", MDXINTEGER, FUNC, InStr, nullptr},
    {"Int", MDXVARIANT, FUNC, Math<IntOf>, nullptr},
    {"IsArray", MDXBOOLEAN, FUNC, IsArray, nullptr},
    {"IsDate", MDXBOOLEAN, FUNC, IsType<MDXDATE>, nullptr},
    {"IsEmpty", MDXBOOLEAN, FUNC, IsType<MDXEMPTY>, nullptr},
    {"IsError", MDXBOOLEAN, FUNC, IsType<MDXERRORTYPE>, nullptr},
    {"IsMissing", MDXBOOLEAN, FUNC, NotYet, nullptr},
    {"IsNull", MDXBOOLEAN, FUNC, IsType<MDXNULL>, nullptr},
    {"IsNumeric", MDXBOOLEAN, FUNC, IsNumeric, nullptr},
    {"IsObject", MDXBOOLEAN, FUNC, IsType<MDXOBJECTTYPE>, nullptr},
    {"LBound", MDXINTEGER, FUNC, NotYet, nullptr},
    {"LCase", MDXSTRING, FUNC, LCase, nullptr},
    {"Left", MDXSTRING, FUNC, Left, nullptr},
    {"Len", MDXLONG, FUNC, Len, nullptr},
    {"Loc", MDXLONG, FUNC, NotYet, nullptr},
    {"Lof", MDXLONG, FUNC, NotYet, nullptr},
    {"Log", MDXDOUBLE, FUNC, Log, nullptr},
    {"LTrim", MDXSTRING, FUNC, LTrim, nullptr},
    {"Mid", MDXSTRING, FUNCSET, Mid, nullptr},
    {"Minute", MDXINTEGER, FUNC, NotYet, nullptr},
    {"Month", MDXINTEGER, FUNC, NotYet, nullptr},
    {"Nothing", MDXOBJECTTYPE, CONST, Nothing, nullptr},
    {"Now", MDXDATE, FUNC, NotYet, nullptr},
    {"Oct", MDXSTRING, FUNC, Radix<false>, nullptr},
    {"RGB", MDXLONG, FUNC, NotYet, nullptr},
    {"Right", MDXSTRING, FUNC, Right, nullptr},
    {"Rnd", MDXSINGLE, FUNC, Rnd, nullptr},
    {"RTrim", MDXSTRING, FUNC, RTrim, nullptr},
    {"Second", MDXINTEGER, FUNC, NotYet, nullptr},
    {"Seek", MDXLONG, FUNC, NotYet, nullptr},
    {"Sgn", MDXINTEGER, FUNC, Sgn, nullptr},
    {"Shell", MDXINTEGER, FUNC, NotYet, nullptr},
    {"Sin", MDXDOUBLE, FUNC, Math<SinOf>, nullptr},
    {"Space", MDXSTRING, FUNC, Space, nullptr},
    {"Sqr", MDXDOUBLE, FUNC, Sqr, nullptr},
    {"Str", MDXSTRING, FUNC, Str, nullptr},
    {"StrComp", MDXINTEGER, FUNC, StrComp, nullptr},
    {"StrConv", MDXSTRING, FUNC, NotYet, nullptr},
    {"String", MDXSTRING, FUNC, StringOf, nullptr},
    {"Tan", MDXDOUBLE, FUNC, Math<TanOf>, nullptr},
    {"Time", MDXDATE, FUNCSET, NotYet, nullptr},
    {"Timer", MDXSINGLE, FUNC, NotYet, nullptr},
    {"TimeSerial", MDXDATE, FUNC, NotYet, nullptr},
    {"TimeValue", MDXDATE, FUNC, NotYet, nullptr},
    {"True", MDXBOOLEAN, CONST, True, nullptr},
    {"TypeName", MDXSTRING, FUNC, TypeName, nullptr},
    {"UBound", MDXINTEGER, FUNC, NotYet, nullptr},
    {"UCase", MDXSTRING, FUNC, UCase, nullptr},
    {"Val", MDXDOUBLE, FUNC, Val, nullptr},
    {"VarType", MDXINTEGER, FUNC, VarType, nullptr},
    {"V_CURRENCY", MDXINTEGER, CONST, Constant<6>, nullptr},
    {"V_DATE", MDXINTEGER, CONST, Constant<7>, nullptr},
    {"V_DOUBLE", MDXINTEGER, CONST, Constant<5>, nullptr},
    {"V_EMPTY", MDXINTEGER, CONST, Constant<0>, nullptr},
    {"V_INTEGER", MDXINTEGER, CONST, Constant<2>, nullptr},
    {"V_LONG", MDXINTEGER, CONST, Constant<3>, nullptr},
    {"V_NULL", MDXINTEGER, CONST, Constant<1>, nullptr},
    {"V_SINGLE", MDXINTEGER, CONST, Constant<4>, nullptr},
    {"V_STRING", MDXINTEGER, CONST, Constant<8>, nullptr},
    {"Weekday", MDXINTEGER, FUNC, NotYet, nullptr},
    {"Year", MDXINTEGER, FUNC, NotYet, nullptr},
};
constexpr uint16_t kCount = sizeof kTable / sizeof kTable[0];

// Case-insensitive order of the names: negative, 0 or positive.
constexpr int CompareNames(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const char ca = (*a >= 'a' && *a <= 'z') ? char(*a - 32) : *a;
        const char cb = (*b >= 'a' && *b <= 'z') ? char(*b - 32) : *b;
        if (ca != cb || ca == 0) return int(uint8_t(ca)) - int(uint8_t(cb));
    }
}

constexpr bool Sorted() {
    for (uint16_t i = 1; i < kCount; ++i) {
        if (CompareNames(kTable[i - 1].name, kTable[i].name) >= 0) return false;
    }
    return true;
}
static_assert(Sorted(), "the run-time library table is not sorted");

}  // namespace

const MDRTLENTRY* MdRtlTable(uint16_t& count) {
    count = kCount;
    return kTable;
}

MDRTL::MDRTL(const String& name, MONDREL* library) : MDXOBJECT(String("MDRTL")), library_(library) {
    SetName(name);
    SetParent(library);
}

MDXVARIABLE* MDRTL::FIND(const String& name, uint16_t classType, uint32_t) {
    if (MDXVARIABLE* made = MDXOBJECT::FIND(name, classType)) return made;
    // The table is sorted: the scan ends at the first name past the one sought.
    for (uint16_t i = 0; i < kCount; ++i) {
        const int c = CompareNames(kTable[i].name, name.GetStr());
        if (c > 0) return nullptr;
        if (c != 0) continue;
        const MDRTLENTRY& e = kTable[i];
        const uint16_t kind = (e.flags & MDRTL_PROPERTY) ? MDXCLASS_PROPERTY
                              : (e.flags & (MDRTL_FUNCTION | 0x20)) ? MDXCLASS_METHOD
                                                                    : MDXCLASS_OBJECT;
        if (classType != MDXCLASS_ANY && classType != kind &&
            !(classType == MDXCLASS_METHOD && kind == MDXCLASS_PROPERTY))
            return nullptr;
        MDXVARIABLE* member = Make(String(e.name), kind, e.dataType);
        member->SetUserValue(uint32_t(i) + 1);
        member->SetFlags(uint16_t((e.flags & 0x0F) | ((e.flags & MDRTL_CONST) ? 0x20 : 0)));
        StartListening(member->GetBroadcaster(), true);
        return member;
    }
    return nullptr;
}

void MDRTL::Notify(PlxBroadcaster& broadcaster, const PlxHint& hint) {
    const auto* vh = dynamic_cast<const MDXVARHINT*>(&hint);
    MDXVARIABLE* v = vh ? vh->GetVariable() : nullptr;
    // What the function puts into the member sends hints of its own; they
    // belong to this call.
    if (v && v != busy_ && v->GetUserValue() != 0 && v->GetUserValue() <= kCount) {
        const MDRTLENTRY& e = kTable[v->GetUserValue() - 1];
        if (vh->GetId() == MDXHINT_INFOWANTED) {
            MDXREF<MDXINFO> info(new MDXINFO);
            for (const MDRTLPARAM* p = e.params; p && p->name; ++p)
                info->AddParam(String(p->name), p->dataType,
                               uint16_t((p->flags & 0x03) | ((p->flags & MDRTL_OPTIONAL) ? MDXFLAG_PARAMOPTIONAL : 0)));
            v->SetInfo(info.get());
        } else if (vh->GetId() == MDXHINT_VALUEWANTED || vh->GetId() == MDXHINT_VALUECHANGED) {
            MDXREF<MDXARRAY> params(v->GetParameters());
            if (!params) {
                params = MDXREF<MDXARRAY>(new MDXARRAY(MDXVARIANT));
                params->Put(v, 0);
            }
            MDXVARIABLE* outer = busy_;
            busy_ = v;
            e.function(library_, *params, vh->GetId() == MDXHINT_VALUECHANGED);
            busy_ = outer;
            if (!v->GetParameters()) params->Put(nullptr, 0);
        }
    }
    MDXOBJECT::Notify(broadcaster, hint);
}

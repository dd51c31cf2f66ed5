/*
 * Holds typed values for the model's variables and converts between the types. A PUT call wraps
 * its argument in a Value and hands it to Put, which converts it if the variable's type is fixed,
 * stores it and tells the listeners. A GET call first runs Fetch, through which a method or
 * property can have its value computed, and then converts a copy, so reading does not change the
 * held type. Convert is the one place for the rules of rounding, range and text, and it reports
 * failures through the process-wide error state. The rest streams variables and maps type names
 * and suffixes to type codes.
 */
#include "plxcore/MdxVariable.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plxcore/MdxObject.h"
#include "rtools/ObStream.h"

PLX_IMPL_TYPEINFO(MDXVARHINT, PlxIdHint)

namespace {

// A Currency is an integer count of ten-thousandths, so 1.5 is held as 15000.
constexpr double kCurrencyScale = 10000.0;
// The largest magnitude of a Currency in ten-thousandths that a double
// holds below 2^63.
constexpr double kCurrencyLimit = 9223372036854775807.0;

// Halves to the even integer, whatever the rounding mode in force.
double RoundHalfEven(double v) {
    // Examples: 2.5 gives 2, 3.5 gives 4, and -2.5 has the floor -3, which is odd, so it gives -2.
    const double f = std::floor(v);
    const double d = v - f;
    if (d > 0.5) return f + 1.0;
    if (d < 0.5) return f;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

// Text to number, independent of the locale; false when the text is none.
bool ParseNumber(const String& s, double& out) {
    std::string t(s.GetStr(), s.Len());
    const size_t a = t.find_first_not_of(" \t");
    // Blank text counts as 0, not as an error.
    if (a == std::string::npos) {
        out = 0.0;
        return true;
    }
    const size_t b = t.find_last_not_of(" \t");
    t = t.substr(a, b - a + 1);
    // BASIC's hexadecimal and octal forms: "&HFF" is 255 and "&O17" is 15. The length limit of 10
    // allows eight digits, so the value stays unsigned and "&HFFFFFFFF" is 4294967295, not -1.
    if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h' || t[1] == 'O' || t[1] == 'o')) {
        const int base = (t[1] == 'H' || t[1] == 'h') ? 16 : 8;
        const char* digits = base == 16 ? "0123456789ABCDEFabcdef" : "01234567";
        if (t.find_first_not_of(digits, 2) != std::string::npos || t.size() > 10) return false;
        out = double(std::strtoull(t.c_str() + 2, nullptr, base));
        return true;
    }
    // Only the plain decimal form: sign, digits, ".", exponent.
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    size_t mantissa = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++mantissa;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++mantissa;
    }
    // At least one digit is needed before or after the point: "5." and ".5" pass, "." and "-" do
    // not.
    if (mantissa == 0) return false;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t exp = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++exp;
        if (exp == 0) return false;
    }
    if (i != t.size()) return false;
    // strtod of the C locale reads exactly this form; the result may be
    // infinite for a huge exponent, which the caller refuses.
    std::fexcept_t flags;
    // The floating-point flags and errno are put back afterwards, so parsing leaves no trace that
    // a caller's own checks could mistake for theirs.
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    const int savedErrno = errno;
    const double v = std::strtod(t.c_str(), nullptr);
    errno = savedErrno;
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    // Text too large for a double, such as "1E999", counts as no number, so Convert reports a type
    // mismatch for it.
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

// Whether a number fits the type that holds it (the integer types hold
// whole numbers of their ranges, Single those of a float; the other types
// any number).
bool InRangeOfType(uint16_t type, double n) {
    // NaN fails the comparisons of the limited types but passes the default branch, which is why
    // Convert tests for finite numbers separately.
    switch (type) {
    case MDXINTEGER:
        return n >= -32768.0 && n <= 32767.0;
    case MDXLONG:
        return n >= -2147483648.0 && n <= 2147483647.0;
    case MDXERRORTYPE:
        return n >= 0.0 && n <= 65535.0;
    case MDXSINGLE:
        return std::fabs(n) <= 3.4028234663852886e38;
    default:
        return true;
    }
}

// Writes up to the given number of significant digits without trailing zeros. Magnitudes from
// 1E+15 up or below 1E-05 get an exponent, so 1.5e-7 becomes "1.5E-07"; the others are written out
// plainly.
String FormatNumber(double v, int digits) {
    // Zero is settled here because it has no logarithm for the code below, and a negative zero
    // must not show its sign.
    if (v == 0.0) return String("0");
    char buf[64];
    const double m = std::fabs(v);
    if (m >= 1e15 || m < 1e-5) {
        std::snprintf(buf, sizeof buf, "%.*E", digits - 1, v);
        // Trailing zeros of the mantissa go; the exponent keeps two digits.
        std::string s(buf);
        const size_t e = s.find('E');
        std::string mant = s.substr(0, e), exp = s.substr(e + 1);
        if (mant.find('.') != std::string::npos) {
            mant.erase(mant.find_last_not_of('0') + 1);
            if (mant.back() == '.') mant.pop_back();
        }
        const char sign = exp[0];
        exp = exp.substr(1);
        while (exp.size() > 2 && exp[0] == '0') exp.erase(0, 1);
        s = mant + "E" + sign + exp;
        return String(s.c_str());
    }
    // %g switches to an exponent at 10^digits and below 0.0001, which is narrower than the plain
    // range wanted here. With 7 digits, 12345678 comes out as "1.234568e+07"; decimals is then
    // max(0, 7 - 1 - 7) = 0 and the second format gives "12345678". With 15 digits, 0.00002 gets
    // 14 + 5 = 19 decimals, and the zeros are cut again.
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    std::string s(buf);
    if (s.find('e') != std::string::npos) {
        // %g chose an exponent inside the plain range: write it out plainly.
        const int decimals = std::max(0, digits - 1 - int(std::floor(std::log10(m))));
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        s = buf;
        if (s.find('.') != std::string::npos) {
            s.erase(s.find_last_not_of('0') + 1);
            if (s.back() == '.') s.pop_back();
        }
    }
    return String(s.c_str());
}

// Works on the integer, so no digit is lost to a double. For example, -12500 splits into 1 and
// 2500 and becomes "-1.25"; the sign is added last because a whole part of 0 could not carry it.
String FormatCurrency(int64_t c) {
    const bool negative = c < 0;
    // Negating as unsigned also works for the smallest int64_t, whose magnitude does not fit the
    // signed type.
    const uint64_t m = negative ? uint64_t(0) - uint64_t(c) : uint64_t(c);
    std::string s = std::to_string(m / 10000);
    uint64_t frac = m % 10000;
    if (frac != 0) {
        char buf[8];
        // Four padded digits keep the leading zeros: 5 ten-thousandths give ".0005".
        std::snprintf(buf, sizeof buf, ".%04u", unsigned(frac));
        std::string f(buf);
        f.erase(f.find_last_not_of('0') + 1);
        s += f;
    }
    if (negative) s = "-" + s;
    return String(s.c_str());
}

struct NameType {
    const char* name;
    uint16_t type;
};

// MDXERRORTYPE stands for "no such name" here and in the lookups built on this; none of their
// tables lists it as a result.
uint16_t Lookup(const NameType* table, size_t n, const String& name) {
    for (size_t i = 0; i < n; ++i)
        if (name.EqualsIgnoreCase(String(table[i].name))) return table[i].type;
    return MDXERRORTYPE;
}

}  // namespace

// --- MDXINFO

void MDXINFO::AddParam(const String& name, uint16_t dataType, uint16_t flags) {
    params_.push_back(Param{name, dataType, flags});
}

bool MDXINFO::LOADDATA(ObStream& stream, uint16_t version) {
    if (!MDXBASE::LOADDATA(stream, version)) return false;
    uint16_t n = 0;
    stream >> n;
    params_.clear();
    // Stops at the first stream error, so a wrong count does not keep the loop running over data
    // that are not there.
    for (uint16_t i = 0; i < n && stream.GetError() == 0; ++i) {
        Param p;
        stream >> p.name >> p.dataType >> p.flags;
        params_.push_back(p);
    }
    return stream.GetError() == 0;
}

bool MDXINFO::STOREDATA(ObStream& stream) const {
    if (!MDXBASE::STOREDATA(stream)) return false;
    stream << uint16_t(params_.size());
    for (const Param& p : params_) stream << p.name << p.dataType << p.flags;
    return stream.GetError() == 0;
}

// --- MDXVARIABLE

MDXVARIABLE::MDXVARIABLE() = default;

// Variant, Empty and Null leave the variable free to take the type of what is put in. Other types
// stay fixed, and Put converts to them.
MDXVARIABLE::MDXVARIABLE(uint16_t dataType) {
    if (dataType != MDXVARIANT && dataType != MDXEMPTY && dataType != MDXNULL) {
        value_.type = dataType;
        fixed_ = true;
    }
}

// The source is not const because Fetch may have its value computed first. An object value is
// shared, not cloned, and the broadcaster, parameters and info are not taken over.
MDXVARIABLE::MDXVARIABLE(MDXVARIABLE& other) : MDXBASE(other), fixed_(other.fixed_), name_(other.name_) {
    other.Fetch();
    value_.type = other.value_.type;
    value_.number = other.value_.number;
    value_.currency = other.value_.currency;
    value_.text = other.value_.text;
    value_.object = other.value_.object;
}

MDXVARIABLE::~MDXVARIABLE() {
    // Sends a plain id hint without a pointer to the variable, whose derived parts are already
    // gone at this point.
    if (broadcaster_) broadcaster_->Broadcast(PlxIdHint(MDXHINT_DYING));
}

// The order of the tests matters: equal types and Variant come first, so Null can still be copied
// to a Variant, then Null is refused, then arrays and objects are settled, and what remains goes
// through a double. On failure the error state is set and the target holds no usable result.
bool MDXVARIABLE::Convert(const Value& from, uint16_t toType, Value& to) {
    to = Value();
    to.type = toType;
    if (toType == MDXVARIANT || toType == from.type) {
        // A loaded Integer, Long or Error may hold any double: one outside
        // its type's range overflows instead of being cut by the getters.
        if (toType == from.type && !InRangeOfType(from.type, from.number)) {
            SETERROR(MDXERR_OVERFLOW);
            return false;
        }
        // For a Variant target this also takes over the source's type, so the result is not itself
        // marked as a Variant.
        to = from;
        return true;
    }
    if (from.type == MDXNULL) {
        SETERROR(MDXERR_NULL);
        return false;
    }
    if (toType & MDXARRAYBIT) {
        // An array type takes an array whose elements are of its element
        // type (any, for an array of Variants), nothing else.
        const uint16_t element = uint16_t(toType & ~MDXARRAYBIT);
        const auto* array = dynamic_cast<const MDXARRAY*>(from.object.get());
        if (!array || !(from.type & MDXARRAYBIT || from.type == MDXOBJECTTYPE) ||
            (element != MDXVARIANT && array->GetElementType() != element)) {
            SETERROR(MDXERR_CONVERSION);
            return false;
        }
        // The array is shared: both values hold a use of the same MDXARRAY.
        to.object = from.object;
        return true;
    }
    if (from.type & MDXARRAYBIT) {
        // An array is an object to every other type.
        if (toType == MDXOBJECTTYPE) {
            to.object = from.object;
            return true;
        }
        SETERROR(MDXERR_CONVERSION);
        return false;
    }
    if (from.type == MDXOBJECTTYPE || from.type == MDXDATAOBJECT) {
        if (toType == MDXOBJECTTYPE || toType == MDXDATAOBJECT) {
            to.object = from.object;
            return true;
        }
        SETERROR(MDXERR_CONVERSION);
        return false;
    }
    // A number first, for every numeric target and for the text of one.
    double n = 0.0;
    if (from.type == MDXCURRENCY)
        n = double(from.currency) / kCurrencyScale;
    else if (from.type == MDXSTRING) {
        const String& t = from.text;
        if (toType == MDXSTRING) {
            to.text = t;
            return true;
        }
        // BASIC's True is -1, so the text "True" converted to Integer gives -1.
        if (t.EqualsIgnoreCase(String("True")))
            n = -1.0;
        else if (t.EqualsIgnoreCase(String("False")))
            n = 0.0;
        else if (!ParseNumber(t, n)) {
            SETERROR(MDXERR_CONVERSION);
            return false;
        }
    } else if (from.type != MDXEMPTY)
        n = from.number;
    // A number that is no number (infinite or NaN, as a loaded variable or a
    // computation may hold one), or one outside the range of the type that
    // holds it, overflows every conversion.
    if (!std::isfinite(n) || !InRangeOfType(from.type, n)) {
        SETERROR(MDXERR_OVERFLOW);
        return false;
    }

    switch (toType) {
    case MDXEMPTY:
        return true;
    case MDXNULL:
        return true;
    case MDXINTEGER:
    case MDXLONG: {
        // Rounding comes before the range check: 32767.4 still fits an Integer, while 32767.5
        // rounds to the even 32768 and overflows. At the lower end, -32768.5 rounds to -32768 and
        // fits.
        const double r = RoundHalfEven(n);
        const double lo = toType == MDXINTEGER ? -32768.0 : -2147483648.0;
        const double hi = toType == MDXINTEGER ? 32767.0 : 2147483647.0;
        // Written as a negated test so that NaN would be refused as well.
        if (!(r >= lo && r <= hi)) {
            SETERROR(MDXERR_OVERFLOW);
            return false;
        }
        to.number = r;
        return true;
    }
    case MDXSINGLE:
        if (std::fabs(n) > 3.4028234663852886e38) {
            SETERROR(MDXERR_OVERFLOW);
            return false;
        }
        // The detour through float drops the digits a Single cannot hold, so the stored number
        // equals what GETSINGLE returns.
        to.number = double(float(n));
        return true;
    case MDXDOUBLE:
    case MDXDATE:
        to.number = n;
        return true;
    case MDXCURRENCY: {
        if (from.type == MDXCURRENCY) {
            to.currency = from.currency;
            return true;
        }
        // The limit's literal rounds to 2^63 as a double, one more than int64_t can hold, so the
        // comparisons must stay strict for the cast below to be defined.
        const double c = RoundHalfEven(n * kCurrencyScale);
        if (!(c > -kCurrencyLimit && c < kCurrencyLimit)) {
            SETERROR(MDXERR_OVERFLOW);
            return false;
        }
        to.currency = int64_t(c);
        return true;
    }
    case MDXBOOLEAN:
        to.number = n != 0.0 ? -1.0 : 0.0;
        return true;
    case MDXERRORTYPE: {
        const double r = RoundHalfEven(n);
        if (!(r >= 0.0 && r <= 65535.0)) {
            SETERROR(MDXERR_OVERFLOW);
            return false;
        }
        to.number = r;
        return true;
    }
    case MDXSTRING:
        switch (from.type) {
        case MDXEMPTY:
            to.text = String();
            break;
        case MDXBOOLEAN:
            to.text = String(n != 0.0 ? "True" : "False");
            break;
        case MDXINTEGER:
        case MDXLONG:
        case MDXERRORTYPE: {
            // A stored number outside its type's range (a damaged or foreign
            // file) overflows rather than being cut to an integer.
            const double r = RoundHalfEven(n);
            if (!InRangeOfType(from.type, r)) {
                SETERROR(MDXERR_OVERFLOW);
                return false;
            }
            to.text = String(std::to_string(int64_t(r)).c_str());
            if (from.type == MDXERRORTYPE) to.text = String("Error ") + to.text;
            break;
        }
        case MDXSINGLE:
            // Seven significant digits for a Single hide the noise of its wider storage: 0.1 held
            // as a float shows as "0.1".
            to.text = FormatNumber(n, 7);
            break;
        case MDXCURRENCY:
            to.text = FormatCurrency(from.currency);
            break;
        default:
            // Double and Date end up here, so a Date is written as its serial number.
            to.text = FormatNumber(n, 15);
            break;
        }
        return true;
    default:
        SETERROR(MDXERR_CONVERSION);
        return false;
    }
}

// Converts into a local first, so a refused value leaves the old one in place and sends no hint.
// The new value is stored before the broadcast, so a listener that reads the variable sees it.
bool MDXVARIABLE::Put(const Value& value) {
    Value v;
    if (fixed_) {
        if (!Convert(value, value_.type, v)) return false;
    } else {
        v = value;
    }
    value_ = std::move(v);
    Broadcast(MDXHINT_VALUECHANGED);
    return true;
}

// Like the getters after it up to GETERRORCODE, returns zero, false or empty text when the
// conversion fails. The result alone does not tell a failure from a real zero; the error state
// does. The narrowing cast cannot overflow because Convert has checked the range.
int16_t MDXVARIABLE::GETINTEGER() {
    Fetch();
    Value v;
    return Convert(value_, MDXINTEGER, v) ? int16_t(v.number) : 0;
}

int32_t MDXVARIABLE::GETLONG() {
    Fetch();
    Value v;
    return Convert(value_, MDXLONG, v) ? int32_t(v.number) : 0;
}

float MDXVARIABLE::GETSINGLE() {
    Fetch();
    Value v;
    return Convert(value_, MDXSINGLE, v) ? float(v.number) : 0.0f;
}

double MDXVARIABLE::GETDOUBLE() {
    Fetch();
    Value v;
    return Convert(value_, MDXDOUBLE, v) ? v.number : 0.0;
}

int64_t MDXVARIABLE::GETCURRENCY() {
    Fetch();
    Value v;
    return Convert(value_, MDXCURRENCY, v) ? v.currency : 0;
}

double MDXVARIABLE::GETDATE() {
    Fetch();
    Value v;
    return Convert(value_, MDXDATE, v) ? v.number : 0.0;
}

bool MDXVARIABLE::GETBOOL() {
    Fetch();
    Value v;
    return Convert(value_, MDXBOOLEAN, v) && v.number != 0.0;
}

String MDXVARIABLE::GETSTRING() {
    Fetch();
    Value v;
    return Convert(value_, MDXSTRING, v) ? v.text : String();
}

uint16_t MDXVARIABLE::GETERRORCODE() {
    Fetch();
    Value v;
    return Convert(value_, MDXERRORTYPE, v) ? uint16_t(v.number) : 0;
}

// Does not convert: a value that is not an object or array is an error, Empty and Null included.
// The pointer is borrowed, so a caller that keeps it must take its own use. Null without an error
// means an object value that holds nothing.
MDXBASE* MDXVARIABLE::GETOBJECT() {
    Fetch();
    if (value_.type != MDXOBJECTTYPE && value_.type != MDXDATAOBJECT && !(value_.type & MDXARRAYBIT)) {
        SETERROR(MDXERR_CONVERSION);
        return nullptr;
    }
    return value_.object.get();
}

bool MDXVARIABLE::PUTINTEGER(int16_t value) {
    Value v;
    v.type = MDXINTEGER;
    v.number = value;
    return Put(v);
}

bool MDXVARIABLE::PUTLONG(int32_t value) {
    Value v;
    v.type = MDXLONG;
    v.number = value;
    return Put(v);
}

bool MDXVARIABLE::PUTSINGLE(float value) {
    Value v;
    v.type = MDXSINGLE;
    v.number = value;
    return Put(v);
}

bool MDXVARIABLE::PUTDOUBLE(double value) {
    Value v;
    v.type = MDXDOUBLE;
    v.number = value;
    return Put(v);
}

bool MDXVARIABLE::PUTCURRENCY(int64_t tenThousandths) {
    Value v;
    v.type = MDXCURRENCY;
    v.currency = tenThousandths;
    return Put(v);
}

bool MDXVARIABLE::PUTDATE(double serial) {
    Value v;
    v.type = MDXDATE;
    v.number = serial;
    return Put(v);
}

bool MDXVARIABLE::PUTBOOL(bool value) {
    Value v;
    v.type = MDXBOOLEAN;
    // Stored as -1 so that a later read as a number gives BASIC's True.
    v.number = value ? -1.0 : 0.0;
    return Put(v);
}

bool MDXVARIABLE::PUTSTRING(const String& value) {
    Value v;
    v.type = MDXSTRING;
    v.text = value;
    return Put(v);
}

bool MDXVARIABLE::PUTERROR(uint16_t code) {
    Value v;
    v.type = MDXERRORTYPE;
    v.number = code;
    return Put(v);
}

// The Value takes a use at once. If Put then refuses it, releasing that use deletes an object
// nobody else holds, so a caller must not touch a newly made object after a failure unless it
// holds a use itself.
bool MDXVARIABLE::PUTOBJECT(MDXBASE* object) {
    Value v;
    v.type = MDXOBJECTTYPE;
    v.object = MDXREF<MDXBASE>(object);
    return Put(v);
}

bool MDXVARIABLE::PUTNULL() {
    if (fixed_) {
        SETERROR(MDXERR_NULL);
        return false;
    }
    Value v;
    v.type = MDXNULL;
    return Put(v);
}

// A fixed type survives and just its contents are reset. Unlike Put, this sends no hint to the
// listeners.
void MDXVARIABLE::Clear() {
    const uint16_t type = fixed_ ? value_.type : uint16_t(MDXEMPTY);
    value_ = Value();
    value_.type = type;
}

// Copies the value alone, not the name, flags or fixed type, and converts it if this variable's
// type is fixed. Assigning a variable to itself succeeds without a hint.
bool MDXVARIABLE::Assign(MDXVARIABLE& other) {
    if (&other == this) return true;
    other.Fetch();
    return Put(other.value_);
}

// Variant lifts the restriction and keeps the value. Another type converts the present value
// first, so a variable holding 2.5 that is fixed to Integer then holds 2; if that fails, value and
// type stay as they were.
bool MDXVARIABLE::SetFixedType(uint16_t dataType) {
    if (dataType == MDXVARIANT) {
        fixed_ = false;
        return true;
    }
    Value v;
    if (!Convert(value_, dataType, v)) return false;
    value_ = std::move(v);
    fixed_ = true;
    return true;
}

void MDXVARIABLE::SetParameters(MDXARRAY* params) { params_ = MDXREF<MDXARRAY>(params); }

// Asks the listeners for the description when it is first needed; one of them may answer with
// SetInfo during the broadcast. Without an answer the result is null, and the next call asks
// again.
MDXINFO* MDXVARIABLE::GetInfo() {
    if (!info_) Broadcast(MDXHINT_INFOWANTED);
    return info_.get();
}

void MDXVARIABLE::SetInfo(MDXINFO* info) { info_ = MDXREF<MDXINFO>(info); }

// Made on demand, so a variable nobody listens to carries no broadcaster.
PlxBroadcaster& MDXVARIABLE::GetBroadcaster() {
    if (!broadcaster_) broadcaster_ = std::make_unique<PlxBroadcaster>();
    return *broadcaster_;
}

// A variable that is still new is not held during the broadcast: the first use would clear its new
// mark, and releasing that use would delete an object that its maker still owns.
void MDXVARIABLE::Broadcast(uint32_t id) {
    if (broadcaster_ && broadcaster_->HasListeners()) {
        // A listener may drop the last use of this variable.
        MDXREF<MDXVARIABLE> keep(IsNew() ? nullptr : this);
        broadcaster_->Broadcast(MDXVARHINT(id, this));
    }
}

// Reads the value into a local and takes it over when all of it has been read. Numbers are
// accepted as they are, even outside their type's range, because Convert checks the range at each
// use.
bool MDXVARIABLE::LOADDATA(ObStream& stream, uint16_t version) {
    if (!MDXBASE::LOADDATA(stream, version)) return false;
    uint16_t type = 0;
    uint8_t fixed = 0;
    stream >> name_ >> type >> fixed;
    if (stream.GetError() != 0) return false;
    Value v;
    v.type = type;
    // An array (of any element type) is held as its MDXARRAY object.
    const uint16_t kind = type & MDXARRAYBIT ? uint16_t(MDXOBJECTTYPE) : type;
    if (type & MDXARRAYBIT && (type & ~MDXARRAYBIT) > MDXDATAOBJECT) return false;
    switch (kind) {
    case MDXEMPTY:
    case MDXNULL:
        break;
    case MDXCURRENCY: {
        uint32_t lo = 0, hi = 0;
        stream >> lo >> hi;
        // The low half comes first in the stream, as STOREDATA writes it. Joining the halves as
        // unsigned keeps the sign bit of a negative amount intact.
        v.currency = int64_t((uint64_t(hi) << 32) | lo);
        break;
    }
    case MDXSTRING:
        stream >> v.text;
        break;
    case MDXOBJECTTYPE:
    case MDXDATAOBJECT: {
        uint8_t has = 0;
        stream >> has;
        if (has) {
            MDXBASE* object = MDXBASE::Load(stream);
            if (!object) return false;
            // Takes the first use of the loaded object, so an error found further down deletes it
            // with the local value.
            v.object = MDXREF<MDXBASE>(object);
        }
        break;
    }
    default:
        // A type code above the known ones is refused here, before its data are taken for a
        // number.
        if (type > MDXDATAOBJECT) return false;
        stream >> v.number;
        break;
    }
    if (stream.GetError() != 0) return false;
    value_ = std::move(v);
    fixed_ = fixed != 0;
    return true;
}

// Must write the fields in the order LOADDATA reads them. It does not call Fetch, so a method or
// property is stored with the value it last held.
bool MDXVARIABLE::STOREDATA(ObStream& stream) const {
    if (!MDXBASE::STOREDATA(stream)) return false;
    stream << name_ << value_.type << uint8_t(fixed_ ? 1 : 0);
    switch (value_.type & MDXARRAYBIT ? uint16_t(MDXOBJECTTYPE) : value_.type) {
    case MDXEMPTY:
    case MDXNULL:
        break;
    case MDXCURRENCY:
        stream << uint32_t(uint64_t(value_.currency) & 0xFFFFFFFFu) << uint32_t(uint64_t(value_.currency) >> 32);
        break;
    case MDXSTRING:
        stream << value_.text;
        break;
    case MDXOBJECTTYPE:
    case MDXDATAOBJECT:
        stream << uint8_t(value_.object ? 1 : 0);
        if (value_.object && !MDXBASE::Store(stream, *value_.object)) return false;
        break;
    default:
        stream << value_.number;
        break;
    }
    return stream.GetError() == 0;
}

// BASIC's type characters, as in "name$" for a String. Another character gives MDXERRORTYPE, which
// no suffix stands for.
uint16_t MDXVARIABLE::TypeOfSuffix(char suffix) {
    switch (suffix) {
    case '%':
        return MDXINTEGER;
    case '&':
        return MDXLONG;
    case '!':
        return MDXSINGLE;
    case '#':
        return MDXDOUBLE;
    case '@':
        return MDXCURRENCY;
    case '$':
        return MDXSTRING;
    default:
        return MDXERRORTYPE;
    }
}

uint16_t MDXVARIABLE::TypeOfName(const String& name) {
    static const NameType kNames[] = {
        {"Integer", MDXINTEGER},   {"Long", MDXLONG},       {"Single", MDXSINGLE}, {"Double", MDXDOUBLE},
        {"Currency", MDXCURRENCY}, {"Date", MDXDATE},       {"String", MDXSTRING}, {"Object", MDXOBJECTTYPE},
        {"Boolean", MDXBOOLEAN},   {"Variant", MDXVARIANT},
    };
    return Lookup(kNames, sizeof kNames / sizeof kNames[0], name);
}

uint16_t MDXVARIABLE::TypeOfConversion(const String& name) {
    static const NameType kNames[] = {
        {"CInt", MDXINTEGER}, {"CLng", MDXLONG},   {"CSng", MDXSINGLE},   {"CDbl", MDXDOUBLE},  {"CCur", MDXCURRENCY},
        {"CDate", MDXDATE},   {"CStr", MDXSTRING}, {"CBool", MDXBOOLEAN}, {"CVar", MDXVARIANT},
    };
    return Lookup(kNames, sizeof kNames / sizeof kNames[0], name);
}

// The DefXxx statements of BASIC, which set a default type by first letter; case does not matter.
uint16_t MDXVARIABLE::TypeOfDefKeyword(const String& keyword) {
    static const NameType kNames[] = {
        {"DefBool", MDXBOOLEAN}, {"DefCur", MDXCURRENCY}, {"DefDate", MDXDATE},      {"DefDbl", MDXDOUBLE},
        {"DefInt", MDXINTEGER},  {"DefLng", MDXLONG},     {"DefObj", MDXOBJECTTYPE}, {"DefSng", MDXSINGLE},
        {"DefStr", MDXSTRING},   {"DefVar", MDXVARIANT},
    };
    return Lookup(kNames, sizeof kNames / sizeof kNames[0], keyword);
}

// The type code is the index, so the names must stay in the order of the codes, Variant at 12 and
// DataObject at 13. Codes past the table, array types among them, give an empty name.
String MDXVARIABLE::GetTypeName(uint16_t dataType) {
    static const char* const kNames[] = {"Empty", "Null",   "Integer", "Long",  "Single",  "Double",  "Currency",
                                         "Date",  "String", "Object",  "Error", "Boolean", "Variant", "DataObject"};
    return dataType < sizeof kNames / sizeof kNames[0] ? String(kNames[dataType]) : String();
}

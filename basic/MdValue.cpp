/*
 * Carries out the BASIC operators on variant values, turns numbers into text and reads them back.
 * Operand types are ranked, the higher rank chooses the result type, and PutFree stores the result
 * in the left or only operand, widening it when it does not fit. Failures are reported through
 * MDXBASE::SETERROR. A wrong type or a zero divisor leaves the operand as it was, but a text that
 * is no number counts as 0 and the operation goes on.
 */
#include "basic/MdValue.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "plxcore/MdxBase.h"
#include "plxcore/MdxVariable.h"

namespace {

constexpr uint16_t ERR_DIVZERO = 11;

// Rank of a numeric type for the result of an operation; 0 for none.
int Rank(uint16_t type) {
    switch (type) {
    case MDXEMPTY:
    case MDXBOOLEAN:
    case MDXINTEGER: return 1;
    case MDXLONG: return 2;
    case MDXSINGLE: return 3;
    case MDXDOUBLE:
    case MDXSTRING: return 4;
    case MDXCURRENCY: return 5;
    case MDXDATE: return 6;
    default: return 0;
    }
}

uint16_t TypeOfRank(int rank) {
    // Indexed by rank. Entry 0 only fills the place, as callers turn rank 0 away first.
    static const uint16_t types[] = {MDXDOUBLE, MDXINTEGER, MDXLONG, MDXSINGLE, MDXDOUBLE, MDXCURRENCY, MDXDATE};
    return types[rank];
}

// The value as a number; a text that is none sets 13.
double Number(MDXVARIABLE& v) {
    if (v.GETTYPE() == MDXSTRING) {
        double d = 0;
        if (!MdParseNumber(v.GETSTRING(), d)) {
            MDXBASE::SETERROR(MDXERR_CONVERSION);
            return 0;
        }
        return d;
    }
    return v.GETDOUBLE();
}

void PutFree(MDXVARIABLE& v, uint16_t type, double d) {
    // Frees the type first, so that the result may differ in type from the old value.
    v.SetFixedType(MDXVARIANT);
    switch (type) {
    case MDXINTEGER:
        // Integer widens to Long and Long to Double: 32767 + 1 becomes the Long 32768, and
        // 2147483647 + 1 a Double.
        if (d >= -32768 && d <= 32767) {
            v.PUTINTEGER(int16_t(d));
            return;
        }
        [[fallthrough]];
    case MDXLONG:
        if (d >= -2147483648.0 && d <= 2147483647.0) {
            v.PUTLONG(int32_t(d));
            return;
        }
        v.PUTDOUBLE(d);
        return;
    case MDXSINGLE:
        if (std::fabs(d) <= std::numeric_limits<float>::max()) {
            v.PUTSINGLE(float(d));
            return;
        }
        v.PUTDOUBLE(d);
        return;
    case MDXCURRENCY:
        // Currency is reached by fixing the type for a moment; freeing it again lets later results
        // change type.
        v.PUTDOUBLE(d);
        v.SetFixedType(MDXCURRENCY);
        v.SetFixedType(MDXVARIANT);
        return;
    case MDXDATE:
        v.PUTDATE(d);
        return;
    default:
        if (!std::isfinite(d)) {
            MDXBASE::SETERROR(MDXERR_OVERFLOW);
            d = 0;
        }
        v.PUTDOUBLE(d);
        return;
    }
}

// The value as a 32-bit integer for \, Mod and the logical operations.
int64_t Integer(MDXVARIABLE& v) {
    if (v.GETTYPE() == MDXINTEGER || v.GETTYPE() == MDXBOOLEAN || v.GETTYPE() == MDXEMPTY) return v.GETINTEGER();
    const double d = Number(v);
    // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    // The range is tested after rounding, so 2147483647.4 still fits.
    const double r = std::nearbyint(d);
    if (r < -2147483648.0 || r > 2147483647.0) {
        MDXBASE::SETERROR(MDXERR_OVERFLOW);
        return 0;
    }
    return int64_t(r);
}

}  // namespace

void MdBinary(MDXVARIABLE& left, MDXVARIABLE& right, uint16_t op) {
    const uint16_t lt = left.GETTYPE(), rt = right.GETTYPE();
    // Comes before the Null test because & takes Null as empty text: Null & "a" is "a", and two
    // Nulls give an empty text, not Null.
    if (op == MDOP_CAT) {
        String text = lt == MDXNULL ? String() : left.GETSTRING();
        if (rt != MDXNULL) text += right.GETSTRING();
        left.SetFixedType(MDXVARIANT);
        left.PUTSTRING(text);
        return;
    }
    if (lt == MDXNULL || rt == MDXNULL) {
        left.SetFixedType(MDXVARIANT);
        left.PUTNULL();
        return;
    }
    // Two texts are joined, "1" + "2" being "12"; with a number on one side they are added.
    if (op == MDOP_PLUS && lt == MDXSTRING && rt == MDXSTRING) {
        String text = left.GETSTRING();
        text += right.GETSTRING();
        left.PUTSTRING(text);
        return;
    }
    const int lr = Rank(lt), rr = Rank(rt);
    if (lr == 0 || rr == 0) {
        MDXBASE::SETERROR(MDXERR_CONVERSION);
        return;
    }
    const int rank = lr > rr ? lr : rr;
    switch (op) {
    case MDOP_PLUS:
    case MDOP_MINUS:
    case MDOP_MUL: {
        if (rank <= 2) {
            // Exact in 64 bits; the result widens when it does not fit.
            const int64_t a = Integer(left), b = Integer(right);
            // The largest product of two 32-bit values is 2 to the 62nd, which 64 bits hold.
            const int64_t r = op == MDOP_PLUS ? a + b : op == MDOP_MINUS ? a - b : a * b;
            PutFree(left, TypeOfRank(rank), double(r));
            return;
        }
        const double a = Number(left), b = Number(right);
        PutFree(left, TypeOfRank(rank), op == MDOP_PLUS ? a + b : op == MDOP_MINUS ? a - b : a * b);
        return;
    }
    case MDOP_DIV: {
        const double a = Number(left), b = Number(right);
        if (b == 0) {
            MDXBASE::SETERROR(ERR_DIVZERO);
            return;
        }
        // Whole numbers divide to a Double, 7 / 2 being 3.5; only two Singles stay Single.
        PutFree(left, lt == MDXSINGLE && rt == MDXSINGLE ? MDXSINGLE : MDXDOUBLE, a / b);
        return;
    }
    case MDOP_POWER: {
        // A negative base with a fractional exponent gives no number, which PutFree reports as an
        // overflow and stores as 0.
        const double r = std::pow(Number(left), Number(right));
        PutFree(left, MDXDOUBLE, r);
        return;
    }
    case MDOP_IDIV:
    case MDOP_MOD: {
        const int64_t a = Integer(left), b = Integer(right);
        if (b == 0) {
            MDXBASE::SETERROR(ERR_DIVZERO);
            return;
        }
        PutFree(left, rank <= 1 ? MDXINTEGER : MDXLONG, double(op == MDOP_IDIV ? a / b : a % b));
        return;
    }
    case MDOP_AND:
    case MDOP_OR:
    case MDOP_XOR:
    case MDOP_EQV:
    case MDOP_IMP: {
        const int32_t a = int32_t(Integer(left)), b = int32_t(Integer(right));
        int32_t r = 0;
        switch (op) {
        case MDOP_AND: r = a & b; break;
        case MDOP_OR: r = a | b; break;
        case MDOP_XOR: r = a ^ b; break;
        case MDOP_EQV: r = ~(a ^ b); break;
        default: r = ~a | b; break;
        }
        // Two Booleans give a Boolean; any other pair gives the number made of the combined bits.
        if (lt == MDXBOOLEAN && rt == MDXBOOLEAN) {
            left.SetFixedType(MDXVARIANT);
            left.PUTBOOL(r != 0);
            return;
        }
        PutFree(left, rank <= 1 ? MDXINTEGER : MDXLONG, double(r));
        return;
    }
    default:
        return;
    }
}

void MdUnary(MDXVARIABLE& value, uint16_t op) {
    const uint16_t t = value.GETTYPE();
    if (t == MDXNULL) return;
    const int rank = Rank(t);
    if (rank == 0) {
        MDXBASE::SETERROR(MDXERR_CONVERSION);
        return;
    }
    if (op == MDOP_NOT) {
        const int32_t r = ~int32_t(Integer(value));
        if (t == MDXBOOLEAN) {
            // Needs True to read as -1, all bits set: ~-1 is 0, whereas ~1 would be -2 and count
            // as True again.
            value.PUTBOOL(r != 0);
            return;
        }
        PutFree(value, rank <= 1 ? MDXINTEGER : MDXLONG, double(r));
        return;
    }
    // Every operator but Not negates. The Integer -32768 becomes the Long 32768, and the text "5"
    // the Double -5.
    PutFree(value, TypeOfRank(rank), -Number(value));
}

bool MdCompare(MDXVARIABLE& left, MDXVARIABLE& right, uint16_t op) {
    int c = 0;
    // Two texts compare byte by byte, with regard to case, so "10" is less than "9"; against the
    // number 9 the same text is greater.
    if (left.GETTYPE() == MDXSTRING && right.GETTYPE() == MDXSTRING) {
        const String a = left.GETSTRING(), b = right.GETSTRING();
        c = std::strcmp(a.GetStr(), b.GetStr());
        // Texts of bytes with a 0 compare by length as well.
        if (c == 0 && a.Len() != b.Len()) c = a.Len() < b.Len() ? -1 : 1;
    } else {
        if (Rank(left.GETTYPE()) == 0 || Rank(right.GETTYPE()) == 0) {
            MDXBASE::SETERROR(left.GETTYPE() == MDXNULL || right.GETTYPE() == MDXNULL ? MDXERR_NULL : MDXERR_CONVERSION);
            // False is the answer here for every operator, <> included, so only the error tells it
            // from a real result.
            return false;
        }
        const double a = Number(left), b = Number(right);
        c = a < b ? -1 : a > b ? 1 : 0;
    }
    switch (op) {
    case MDOP_EQ: return c == 0;
    case MDOP_NE: return c != 0;
    case MDOP_LT: return c < 0;
    case MDOP_GT: return c > 0;
    case MDOP_LE: return c <= 0;
    default: return c >= 0;
    }
}

String MdNumberText(double value) {
    char buf[40];
    // Writes the shortest text that reads back as the same value, whatever the locale: 0.1 gives
    // "0.1" and 1e30 gives "1E+30". One byte is kept back for the closing 0.
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, value);
    *r.ptr = 0;
    for (char* p = buf; *p; ++p) {
        if (*p == 'e') *p = 'E';
    }
    return String(buf);
}

bool MdParseNumber(const String& text, double& value) {
    const char* p = text.GetStr();
    const char* end = p + text.Len();
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    while (end > p && (end[-1] == ' ' || end[-1] == '\t')) --end;
    // from_chars takes no leading plus sign, so it is skipped here.
    if (p < end && *p == '+') ++p;
    if (p == end) return false;
    const auto r = std::from_chars(p, end, value, std::chars_format::general);
    // The whole text must be used up: "12a" fails although 12 was read. The value may have been
    // written by then, so callers must not use it after false.
    return r.ec == std::errc() && r.ptr == end;
}

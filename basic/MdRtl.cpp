// The run-time library table and the calls of its rows. The function
// families (strings and numbers, date and time, files, DDE, input box) fill
// in their rows as they arrive; until then a row calls NotYet, which gives
// the trappable error 73 instead of a wrong result.
#include "basic/MdRtl.h"

#include <cctype>

#include "basic/Mondrel.h"
#include "plxcore/MdxVariable.h"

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

constexpr uint8_t FUNC = MDRTL_READ | MDRTL_FUNCTION;                   // 0x11
constexpr uint8_t FUNCSET = MDRTL_READ | MDRTL_WRITE | MDRTL_FUNCTION;  // 0x13
constexpr uint8_t CONST = MDRTL_READ | MDRTL_CONST | MDRTL_PROPERTY;    // 0x49

// Sorted by name without regard to case, comparing upper-case letters (so
// '_' sorts after the letters: "VarType" before "V_EMPTY"), which the
// search by order relies on; checked below, and a test finds every entry.
constexpr MDRTLENTRY kTable[] = {
    {"Abs", MDXVARIANT, FUNC, NotYet, nullptr},
    {"Asc", MDXINTEGER, FUNC, NotYet, nullptr},
    {"Atn", MDXDOUBLE, FUNC, NotYet, nullptr},
    {"ATTR_ARCHIVE", MDXINTEGER, CONST, Constant<32>, nullptr},
    {"ATTR_DIRECTORY", MDXINTEGER, CONST, Constant<16>, nullptr},
    {"ATTR_HIDDEN", MDXINTEGER, CONST, Constant<2>, nullptr},
    {"ATTR_NORMAL", MDXINTEGER, CONST, Constant<0>, nullptr},
    {"ATTR_READONLY", MDXINTEGER, CONST, Constant<1>, nullptr},
    {"ATTR_SYSTEM", MDXINTEGER, CONST, Constant<4>, nullptr},
    {"ATTR_VOLUME", MDXINTEGER, CONST, Constant<8>, nullptr},
    {"Beep", MDXEMPTY, FUNC, NotYet, nullptr},
    {"Chr", MDXSTRING, FUNC, NotYet, nullptr},
    {"Cos", MDXDOUBLE, FUNC, NotYet, nullptr},
    {"CreateObject", MDXOBJECTTYPE, FUNC, NotYet, nullptr},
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
    {"Error", MDXSTRING, FUNC, NotYet, nullptr},
    {"Exp", MDXDOUBLE, FUNC, NotYet, nullptr},
    {"False", MDXBOOLEAN, CONST, False, nullptr},
    {"FileAttr", MDXINTEGER, FUNC, NotYet, nullptr},
    {"FileDateTime", MDXDATE, FUNC, NotYet, nullptr},
    {"FileLen", MDXLONG, FUNC, NotYet, nullptr},
    {"Fix", MDXVARIANT, FUNC, NotYet, nullptr},
    {"Format", MDXSTRING, FUNC, NotYet, nullptr},
    {"FreeFile", MDXINTEGER, FUNC, NotYet, nullptr},
    {"GetAttr", MDXINTEGER, FUNC, NotYet, nullptr},
    {"Hex", MDXSTRING, FUNC, NotYet, nullptr},
    {"Hour", MDXINTEGER, FUNC, NotYet, nullptr},
    {"InputBox", MDXSTRING, FUNC, NotYet, nullptr},
    {"InStr", MDXINTEGER, FUNC, NotYet, nullptr},
    {"Int", MDXVARIANT, FUNC, NotYet, nullptr},
    {"IsArray", MDXBOOLEAN, FUNC, NotYet, nullptr},
    {"IsDate", MDXBOOLEAN, FUNC, NotYet, nullptr},
    {"IsEmpty", MDXBOOLEAN, FUNC, NotYet, nullptr},
    {"IsError", MDXBOOLEAN, FUNC, NotYet, nullptr},
    {"IsMissing", MDXBOOLEAN, FUNC, NotYet, nullptr},
    {"IsNull", MDXBOOLEAN, FUNC, NotYet, nullptr},
    {"IsNumeric", MDXBOOLEAN, FUNC, NotYet, nullptr},
    {"IsObject", MDXBOOLEAN, FUNC, NotYet, nullptr},
    {"LBound", MDXINTEGER, FUNC, NotYet, nullptr},
    {"LCase", MDXSTRING, FUNC, NotYet, nullptr},
    {"Left", MDXSTRING, FUNC, NotYet, nullptr},
    {"Len", MDXLONG, FUNC, NotYet, nullptr},
    {"Loc", MDXLONG, FUNC, NotYet, nullptr},
    {"Lof", MDXLONG, FUNC, NotYet, nullptr},
    {"Log", MDXDOUBLE, FUNC, NotYet, nullptr},
    {"LTrim", MDXSTRING, FUNC, NotYet, nullptr},
    {"Mid", MDXSTRING, FUNCSET, NotYet, nullptr},
    {"Minute", MDXINTEGER, FUNC, NotYet, nullptr},
    {"Month", MDXINTEGER, FUNC, NotYet, nullptr},
    {"Nothing", MDXOBJECTTYPE, CONST, Nothing, nullptr},
    {"Now", MDXDATE, FUNC, NotYet, nullptr},
    {"Oct", MDXSTRING, FUNC, NotYet, nullptr},
    {"RGB", MDXLONG, FUNC, NotYet, nullptr},
    {"Right", MDXSTRING, FUNC, NotYet, nullptr},
    {"Rnd", MDXSINGLE, FUNC, NotYet, nullptr},
    {"RTrim", MDXSTRING, FUNC, NotYet, nullptr},
    {"Second", MDXINTEGER, FUNC, NotYet, nullptr},
    {"Seek", MDXLONG, FUNC, NotYet, nullptr},
    {"Sgn", MDXINTEGER, FUNC, NotYet, nullptr},
    {"Shell", MDXINTEGER, FUNC, NotYet, nullptr},
    {"Sin", MDXDOUBLE, FUNC, NotYet, nullptr},
    {"Space", MDXSTRING, FUNC, NotYet, nullptr},
    {"Sqr", MDXDOUBLE, FUNC, NotYet, nullptr},
    {"Str", MDXSTRING, FUNC, NotYet, nullptr},
    {"StrComp", MDXINTEGER, FUNC, NotYet, nullptr},
    {"StrConv", MDXSTRING, FUNC, NotYet, nullptr},
    {"String", MDXSTRING, FUNC, NotYet, nullptr},
    {"Tan", MDXDOUBLE, FUNC, NotYet, nullptr},
    {"Time", MDXDATE, FUNCSET, NotYet, nullptr},
    {"Timer", MDXSINGLE, FUNC, NotYet, nullptr},
    {"TimeSerial", MDXDATE, FUNC, NotYet, nullptr},
    {"TimeValue", MDXDATE, FUNC, NotYet, nullptr},
    {"True", MDXBOOLEAN, CONST, True, nullptr},
    {"TypeName", MDXSTRING, FUNC, NotYet, nullptr},
    {"UBound", MDXINTEGER, FUNC, NotYet, nullptr},
    {"UCase", MDXSTRING, FUNC, NotYet, nullptr},
    {"Val", MDXDOUBLE, FUNC, NotYet, nullptr},
    {"VarType", MDXINTEGER, FUNC, NotYet, nullptr},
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

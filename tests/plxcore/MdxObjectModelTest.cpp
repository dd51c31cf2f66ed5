// The object model: conversions of variables, use counts, members of
// objects, arrays with dimensions, the stream and the factories. Expected
// values are hand computations from the rules in plxcore/MdxVariable.h
// (halves to even: 2.5 -> 2, 3.5 -> 4; Currency in ten-thousandths).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plxcore/MdxBase.h"
#include "plxcore/MdxObject.h"
#include "plxcore/MdxVariable.h"
#include "rtools/ObStream.h"

namespace {

// Copies by length, so a zero byte inside the text would not cut it short in a comparison.
std::string Std(const String& s) { return std::string(s.GetStr(), s.Len()); }

class MdxTest : public ::testing::Test {
protected:
    // The error state is static and keeps its first error, so one left by an earlier test would
    // hide the error a later test expects. Tests that check several errors also reset it in
    // between.
    void SetUp() override { MDXBASE::RESETERROR(); }
    void TearDown() override { MDXBASE::RESETERROR(); }
};

// One value put into a Variant and read back through every getter.
struct ConversionRow {
    const char* name;
    std::function<void(MDXVARIABLE&)> put;
    uint16_t type;
    int16_t integer;
    int32_t longValue;
    double number;
    bool truth;
    const char* text;
    // One code is enough for a row, since the first error stays: for 1E20 both whole-number
    // getters overflow, and the row expects a single MDXERR_OVERFLOW.
    uint16_t error;  // the error state after reading all getters
};

TEST_F(MdxTest, ConversionTable) {
    // Where a value does not fit, the getter gives 0 and sets an error, while the others still
    // answer: 32767.5 rounds to the even 32768, one above the Integer maximum 32767, so Integer is
    // 0 and Long is 32768. Currency is put as a count of ten-thousandths: 123456 is 12.3456, and
    // -5000 is -0.5, which rounds to the even 0. The Single row expects double(0.1f), because
    // widening keeps the float's own error and does not give the double 0.1.
    const ConversionRow rows[] = {
        {"Empty", [](MDXVARIABLE&) {}, MDXEMPTY, 0, 0, 0.0, false, "", 0},
        {"Integer -7", [](MDXVARIABLE& v) { v.PUTINTEGER(-7); }, MDXINTEGER, -7, -7, -7.0, true, "-7", 0},
        {"Long 100000 overflows Integer", [](MDXVARIABLE& v) { v.PUTLONG(100000); }, MDXLONG, 0, 100000, 1e5, true,
         "100000", MDXERR_OVERFLOW},
        {"Double 2.5 rounds to even", [](MDXVARIABLE& v) { v.PUTDOUBLE(2.5); }, MDXDOUBLE, 2, 2, 2.5, true, "2.5", 0},
        {"Double 3.5 rounds to even", [](MDXVARIABLE& v) { v.PUTDOUBLE(3.5); }, MDXDOUBLE, 4, 4, 3.5, true, "3.5", 0},
        {"Double -2.5", [](MDXVARIABLE& v) { v.PUTDOUBLE(-2.5); }, MDXDOUBLE, -2, -2, -2.5, true, "-2.5", 0},
        {"Double 1/3: 15 digits", [](MDXVARIABLE& v) { v.PUTDOUBLE(1.0 / 3.0); }, MDXDOUBLE, 0, 0, 1.0 / 3.0, true,
         "0.333333333333333", 0},
        {"Double 1E20 in exponent form", [](MDXVARIABLE& v) { v.PUTDOUBLE(1e20); }, MDXDOUBLE, 0, 0, 1e20, true,
         "1E+20", MDXERR_OVERFLOW},
        {"Double 0.000001", [](MDXVARIABLE& v) { v.PUTDOUBLE(1e-6); }, MDXDOUBLE, 0, 0, 1e-6, true, "1E-06", 0},
        {"Single 0.1: 7 digits", [](MDXVARIABLE& v) { v.PUTSINGLE(0.1f); }, MDXSINGLE, 0, 0, double(0.1f), true, "0.1",
         0},
        {"Currency 12.3456", [](MDXVARIABLE& v) { v.PUTCURRENCY(123456); }, MDXCURRENCY, 12, 12, 12.3456, true,
         "12.3456", 0},
        {"Currency -0.5: halves to even", [](MDXVARIABLE& v) { v.PUTCURRENCY(-5000); }, MDXCURRENCY, 0, 0, -0.5, true,
         "-0.5", 0},
        {"Boolean True is -1", [](MDXVARIABLE& v) { v.PUTBOOL(true); }, MDXBOOLEAN, -1, -1, -1.0, true, "True", 0},
        {"Boolean False", [](MDXVARIABLE& v) { v.PUTBOOL(false); }, MDXBOOLEAN, 0, 0, 0.0, false, "False", 0},
        {"Date keeps its serial", [](MDXVARIABLE& v) { v.PUTDATE(45.25); }, MDXDATE, 45, 45, 45.25, true, "45.25", 0},
        {"text of a number", [](MDXVARIABLE& v) { v.PUTSTRING(String(" 1.25E2 ")); }, MDXSTRING, 125, 125, 125.0, true,
         " 1.25E2 ", 0},
        {"text with a comma is no number", [](MDXVARIABLE& v) { v.PUTSTRING(String("1,5")); }, MDXSTRING, 0, 0, 0.0,
         false, "1,5", MDXERR_CONVERSION},
        {"hexadecimal text", [](MDXVARIABLE& v) { v.PUTSTRING(String("&HFF")); }, MDXSTRING, 255, 255, 255.0, true,
         "&HFF", 0},
        {"text True", [](MDXVARIABLE& v) { v.PUTSTRING(String("true")); }, MDXSTRING, -1, -1, -1.0, true, "true", 0},
        {"empty text is 0", [](MDXVARIABLE& v) { v.PUTSTRING(String()); }, MDXSTRING, 0, 0, 0.0, false, "", 0},
        {"Null", [](MDXVARIABLE& v) { v.PUTNULL(); }, MDXNULL, 0, 0, 0.0, false, "", MDXERR_NULL},
        {"Error 7", [](MDXVARIABLE& v) { v.PUTERROR(7); }, MDXERRORTYPE, 7, 7, 7.0, true, "Error 7", 0},
        {"Integer range end 32767.5 rounds over", [](MDXVARIABLE& v) { v.PUTDOUBLE(32767.5); }, MDXDOUBLE, 0, 32768,
         32767.5, true, "32767.5", MDXERR_OVERFLOW},
    };
    for (const ConversionRow& r : rows) {
        SCOPED_TRACE(r.name);
        // Without this the overflow of the Long 100000 row would still be set in the rows after
        // it.
        MDXBASE::RESETERROR();
        // Made without a type, the variable takes on the type of what is put; a new one for each
        // row keeps the Empty row and the others independent.
        MDXVARIABLE v;
        r.put(v);
        EXPECT_EQ(v.GETTYPE(), r.type);
        EXPECT_EQ(v.GETINTEGER(), r.integer);
        EXPECT_EQ(v.GETLONG(), r.longValue);
        EXPECT_DOUBLE_EQ(v.GETDOUBLE(), r.number);
        EXPECT_EQ(v.GETBOOL(), r.truth);
        EXPECT_EQ(Std(v.GETSTRING()), r.text);
        // Has to come after the getters, since reading is what sets the error for most failing
        // rows.
        EXPECT_EQ(MDXBASE::GETERROR(), r.error);
    }
}

TEST_F(MdxTest, FixedTypeConvertsAndRefusesWhatDoesNotFit) {
    // A type given to the constructor is fixed: later puts convert to it or are refused. 41.5
    // becomes 42, the even neighbour.
    MDXVARIABLE i(MDXINTEGER);
    EXPECT_EQ(i.GETTYPE(), MDXINTEGER);
    EXPECT_TRUE(i.PUTDOUBLE(41.5));
    EXPECT_EQ(i.GETTYPE(), MDXINTEGER);
    EXPECT_EQ(i.GETINTEGER(), 42);
    EXPECT_FALSE(i.PUTSTRING(String("abc")));
    EXPECT_EQ(MDXBASE::GETERROR(), MDXERR_CONVERSION);
    // A refused put leaves the old value in place.
    EXPECT_EQ(i.GETINTEGER(), 42);
    // Needed before the next refusal, because otherwise the conversion error would stay and hide
    // the overflow.
    MDXBASE::RESETERROR();
    EXPECT_FALSE(i.PUTLONG(40000));
    EXPECT_EQ(MDXBASE::GETERROR(), MDXERR_OVERFLOW);
    EXPECT_FALSE(i.PUTNULL());

    MDXVARIABLE s(MDXSTRING);
    // The overflow from above is still set here, as nothing has reset it. The answer of a put
    // speaks for that call alone and not for the error state.
    EXPECT_TRUE(s.PUTDOUBLE(0.5));
    EXPECT_EQ(s.GETTYPE(), MDXSTRING);
    EXPECT_EQ(Std(s.GETSTRING()), "0.5");

    MDXVARIABLE c(MDXCURRENCY);
    // The double nearest 1.00005 lies just above it: 10000.500000000002
    // ten-thousandths round up.
    EXPECT_TRUE(c.PUTDOUBLE(1.00005));
    EXPECT_EQ(c.GETCURRENCY(), 10001);
    EXPECT_FALSE(c.PUTDOUBLE(-922337203685477.6));  // beyond the range: refused
    EXPECT_EQ(c.GETCURRENCY(), 10001);
    // The text is -27182.8 ten-thousandths, which rounds to -27183.
    EXPECT_TRUE(c.PUTSTRING(String("-2.71828")));
    EXPECT_EQ(c.GETCURRENCY(), -27183);
    // Clear takes away the value but not the fixed type, so the variable reads as a Currency of 0
    // and not as Empty.
    c.Clear();
    EXPECT_EQ(c.GETTYPE(), MDXCURRENCY);
    EXPECT_EQ(c.GETCURRENCY(), 0);
}

// The stream of a variable holding number, with its type word set to type
// (as a damaged or foreign file may have it), loaded again.
MDXREF<MDXVARIABLE> LoadedWithType(double number, uint16_t type) {
    MDXVARIABLE v;
    v.PUTDOUBLE(number);
    MemoryStream stream;
    EXPECT_TRUE(MDXBASE::Store(stream, v));
    // Works on a copy of the bytes, where the type word can be changed without going through a
    // put, which would convert or refuse the number.
    std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetEndOfData());
    // The value's double follows its type word and the fixed byte.
    uint8_t pattern[8];
    // The search compares the double as it lies in memory, so it finds it only if the stream keeps
    // the same byte order.
    std::memcpy(pattern, &number, 8);
    auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 8);
    EXPECT_NE(at, bytes.end());
    // EXPECT_NE does not end the function, so this return keeps the offset below from being
    // computed from a failed search.
    if (at == bytes.end()) return MDXREF<MDXVARIABLE>();
    // Two bytes of type word and one fixed byte lie before the double, so the type word starts
    // three bytes earlier.
    const size_t typeAt = size_t(at - bytes.begin()) - 3;
    // The low byte goes first: a type of 0x2003 would be written as 03 20.
    bytes[typeAt] = uint8_t(type & 0xFF);
    bytes[typeAt + 1] = uint8_t(type >> 8);
    MemoryStream in(bytes.data(), uint32_t(bytes.size()));
    // A failed load or an object of another class gives an empty reference, which the caller has
    // to check.
    return MDXREF<MDXVARIABLE>(dynamic_cast<MDXVARIABLE*>(MDXBASE::Load(in)));
}

// Numbers no type can hold: infinite and NaN doubles, and loaded Integer or
// Error variables far outside their ranges, overflow in every conversion
// instead of giving a made-up text or number.
TEST_F(MdxTest, NumbersOutsideEveryRangeOverflow) {
    const struct {
        const char* name;
        std::function<MDXREF<MDXVARIABLE>()> make;
    } rows[] = {
        {"infinite Double",
         [] {
             MDXREF<MDXVARIABLE> v(new MDXVARIABLE());
             // HUGE_VAL is infinity where doubles follow IEEE 754.
             v->PUTDOUBLE(HUGE_VAL);
             return v;
         }},
        {"NaN Double",
         [] {
             MDXREF<MDXVARIABLE> v(new MDXVARIABLE());
             v->PUTDOUBLE(std::nan(""));
             return v;
         }},
        {"loaded Integer -3.3E192", [] { return LoadedWithType(-3.3e192, MDXINTEGER); }},
        {"loaded Long 1E10", [] { return LoadedWithType(1e10, MDXLONG); }},
        {"loaded Error -3.3E192", [] { return LoadedWithType(-3.3e192, MDXERRORTYPE); }},
        {"loaded Single 1E300", [] { return LoadedWithType(1e300, MDXSINGLE); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        MDXREF<MDXVARIABLE> v = r.make();
        ASSERT_TRUE(v);
        // The reset before each getter makes each one raise the overflow itself; otherwise the
        // first error would satisfy all the later checks.
        MDXBASE::RESETERROR();
        EXPECT_EQ(Std(v->GETSTRING()), "");
        EXPECT_EQ(MDXBASE::GETERROR(), MDXERR_OVERFLOW);
        MDXBASE::RESETERROR();
        EXPECT_EQ(v->GETINTEGER(), 0);
        EXPECT_EQ(MDXBASE::GETERROR(), MDXERR_OVERFLOW);
        MDXBASE::RESETERROR();
        EXPECT_EQ(v->GETERRORCODE(), 0);
        EXPECT_EQ(MDXBASE::GETERROR(), MDXERR_OVERFLOW);
        MDXBASE::RESETERROR();
        EXPECT_EQ(v->GETCURRENCY(), 0);
        EXPECT_EQ(MDXBASE::GETERROR(), MDXERR_OVERFLOW);
        MDXBASE::RESETERROR();
        EXPECT_EQ(v->GETSINGLE(), 0.0f);
        EXPECT_EQ(MDXBASE::GETERROR(), MDXERR_OVERFLOW);
    }
}

// A variable of an array type (element type plus 0x2000) takes arrays of its
// element type, keeps them through the stream, and refuses anything else.
TEST_F(MdxTest, ArrayTypedVariables) {
    MDXREF<MDXARRAY> integers(new MDXARRAY(MDXINTEGER));
    integers->AddDim(0, 2);
    // The bounds 0 to 2 give three elements, and this is the middle one. Its 17 is looked for
    // again after loading.
    integers->Get(1)->PUTINTEGER(17);
    MDXREF<MDXARRAY> doubles(new MDXARRAY(MDXDOUBLE));

    // The type word is the element type with the array bit set, and GETTYPE gives back both parts.
    MDXVARIABLE a(MDXINTEGER | MDXARRAYBIT);
    EXPECT_TRUE(a.PUTOBJECT(integers.get()));
    EXPECT_EQ(a.GETTYPE(), MDXINTEGER | MDXARRAYBIT);
    EXPECT_EQ(a.GETOBJECT(), integers.get());
    EXPECT_FALSE(a.PUTOBJECT(doubles.get()));
    EXPECT_EQ(MDXBASE::GETERROR(), MDXERR_CONVERSION);
    MDXBASE::RESETERROR();
    EXPECT_FALSE(a.PUTDOUBLE(1));
    EXPECT_EQ(MDXBASE::GETERROR(), MDXERR_CONVERSION);
    MDXBASE::RESETERROR();
    // Neither refused put has disturbed the array already held.
    EXPECT_EQ(a.GETOBJECT(), integers.get());

    // With Variant as element type the variable takes arrays of different element types, first the
    // doubles and then the integers.
    MDXVARIABLE any(MDXVARIANT | MDXARRAYBIT);
    EXPECT_TRUE(any.PUTOBJECT(doubles.get()));
    EXPECT_TRUE(any.Assign(a));  // an array variable into another
    // The same pointer, so assigning shares the array instead of copying its elements.
    EXPECT_EQ(any.GETOBJECT(), integers.get());

    MemoryStream stream;
    ASSERT_TRUE(MDXBASE::Store(stream, a));
    MemoryStream in(stream.GetData(), stream.GetEndOfData());
    // This reference keeps the loaded variable alive; copy and array below are plain pointers that
    // are valid only as long as it is.
    MDXREF<MDXBASE> loaded(MDXBASE::Load(in));
    auto* copy = dynamic_cast<MDXVARIABLE*>(loaded.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GETTYPE(), MDXINTEGER | MDXARRAYBIT);
    auto* array = dynamic_cast<MDXARRAY*>(copy->GETOBJECT());
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->GetElementType(), MDXINTEGER);
    EXPECT_EQ(array->Get(1)->GETINTEGER(), 17);
    // The stream carries the fixed type as well as the value: a loaded variable without it would
    // simply have become a Double.
    EXPECT_FALSE(copy->PUTDOUBLE(2));  // still of its array type
    EXPECT_EQ(MDXBASE::GETERROR(), 0 + MDXERR_CONVERSION);
}

// The suffix, name and conversion lookups share the answer 10 for 'x', "Text" and "CVErr". Names
// match without regard to case, as "boolean" and "DEFSTR" show.
TEST_F(MdxTest, CompilerAnswers) {
    EXPECT_EQ(MDXVARIABLE::TypeOfSuffix('%'), MDXINTEGER);
    EXPECT_EQ(MDXVARIABLE::TypeOfSuffix('@'), MDXCURRENCY);
    EXPECT_EQ(MDXVARIABLE::TypeOfSuffix('$'), MDXSTRING);
    EXPECT_EQ(MDXVARIABLE::TypeOfSuffix('x'), 10);
    EXPECT_EQ(MDXVARIABLE::TypeOfName(String("boolean")), MDXBOOLEAN);
    EXPECT_EQ(MDXVARIABLE::TypeOfName(String("Text")), 10);
    EXPECT_EQ(MDXVARIABLE::TypeOfConversion(String("CLng")), MDXLONG);
    EXPECT_EQ(MDXVARIABLE::TypeOfConversion(String("CVErr")), 10);
    EXPECT_EQ(MDXVARIABLE::TypeOfDefKeyword(String("DEFSTR")), MDXSTRING);
    EXPECT_EQ(Std(MDXVARIABLE::GetTypeName(MDXBOOLEAN)), "Boolean");
}

// Counts deaths, so the tests see when an object deletes itself.
class Counted : public MDXVARIABLE {
public:
    // Only a reference is kept, so the counter must live longer than the object.
    explicit Counted(int& deaths) : deaths_(deaths) {}
    ~Counted() override { ++deaths_; }

private:
    int& deaths_;
};

TEST_F(MdxTest, UseCounts) {
    int deaths = 0;
    auto* v = new Counted(deaths);
    EXPECT_EQ(v->GetRefCount(), MDX_NEWOBJECT);
    EXPECT_TRUE(v->IsNew());
    {
        // The first reference turns the mark MDX_NEWOBJECT into a count of 1 instead of adding to
        // it. The second makes it 2, and when both end with the block the object deletes itself,
        // so v must not be used after that.
        MDXREF<MDXVARIABLE> a(v);
        EXPECT_EQ(v->GetRefCount(), 1u);
        MDXREF<MDXVARIABLE> b = a;
        EXPECT_EQ(v->GetRefCount(), 2u);
    }
    EXPECT_EQ(deaths, 1);

    // An array and a variable holding the same object: the last use frees it.
    auto* w = new Counted(deaths);
    {
        MDXREF<MDXARRAY> list(new MDXARRAY());
        list->Put(w, 0);
        // This variable lives on the stack and is never given to a MDXREF, whose last release
        // would delete it.
        MDXVARIABLE holder;
        holder.PUTOBJECT(w);
        EXPECT_EQ(w->GetRefCount(), 2u);
        // The cast picks the overload that takes an index; a plain 0 could also mean a null
        // pointer.
        list->Remove(uint32_t(0));
        // Still 1, the death of v: holder keeps w alive until the block ends.
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 2);
}

TEST_F(MdxTest, ArrayPutInsertRemoveAndDimensions) {
    MDXREF<MDXARRAY> a(new MDXARRAY());
    // These references keep the three variables alive whatever the array does, so the pointer
    // comparisons below stay valid after a removal.
    MDXREF<MDXVARIABLE> x(new MDXVARIABLE()), y(new MDXVARIABLE()), z(new MDXVARIABLE());
    // Put accepts an index equal to the count and then appends. The array goes from x to y, x
    // after the insertion at 0, and to y, x, z after the last Put.
    EXPECT_TRUE(a->Put(x.get(), 0));
    EXPECT_FALSE(a->Put(y.get(), 2));  // beyond the end
    EXPECT_TRUE(a->Insert(y.get(), 0));
    EXPECT_TRUE(a->Put(z.get(), 2));
    ASSERT_EQ(a->Count(), 3u);
    EXPECT_EQ(a->Get(0), y.get());
    EXPECT_EQ(a->Get(1), x.get());
    EXPECT_EQ(a->Get(3), nullptr);
    // Removing by pointer closes the gap, so z moves down to index 1. The second try finds nothing
    // and answers false.
    EXPECT_TRUE(a->Remove(x.get()));
    EXPECT_FALSE(a->Remove(x.get()));
    EXPECT_EQ(a->Get(1), z.get());

    // DIM d(1 To 2, 0 To 2) As Integer: 6 elements, the last index fastest.
    MDXREF<MDXARRAY> d(new MDXARRAY(MDXINTEGER));
    EXPECT_TRUE(d->AddDim(1, 2));
    EXPECT_TRUE(d->AddDim(0, 2));
    // The lower bound 3 lies above the upper bound 2, so the dimension is refused and the count
    // stays at 2 * 3 = 6.
    EXPECT_FALSE(d->AddDim(3, 2));
    ASSERT_EQ(d->Count(), 6u);
    // Index 1 of the first dimension skips one row of three: (2 - 1) * 3 + (1 - 0) = 4.
    EXPECT_EQ(d->GetAt({2, 1}), d->Get(4));
    // Null is the answer both for an index below its lower bound and, on the next line, for too
    // few indices.
    EXPECT_EQ(d->GetAt({0, 1}), nullptr);
    EXPECT_EQ(d->GetAt({1}), nullptr);
    EXPECT_EQ(d->Get(5)->GETTYPE(), MDXINTEGER);
    EXPECT_FALSE(d->AddDim(0, 1 << 24));  // more than 2^24 elements
}

// Answers every value wanted with the number 5 and counts changes.
class Runtime : public PlxListener {
public:
    void Notify(PlxBroadcaster&, const PlxHint& hint) override {
        // The check has to come before the cast, because a listener may also get hints of other
        // types.
        if (!hint.IsA(MDXVARHINT::StaticType())) return;
        const auto& h = static_cast<const MDXVARHINT&>(hint);
        if (h.GetId() == MDXHINT_VALUEWANTED)
            h.GetVariable()->PUTDOUBLE(5);
        else if (h.GetId() == MDXHINT_VALUECHANGED)
            ++changes;
    }
    int changes = 0;
};

TEST_F(MdxTest, ObjectMembersFindMakeAndHints) {
    MDXREF<MDXOBJECT> parent(new MDXOBJECT(String("Application")));
    MDXREF<MDXOBJECT> o(new MDXOBJECT(String("Dokument")));
    parent->Insert(o.get());
    EXPECT_EQ(o->GetParent(), parent.get());

    // Make returns a plain pointer to a member that the object holds. Called again with the same
    // name in other letters and the same class, it finds the existing member and adds none.
    MDXVARIABLE* m = o->Make(String("Rechne"), MDXCLASS_METHOD, MDXDOUBLE);
    MDXVARIABLE* p = o->Make(String("Titel"), MDXCLASS_PROPERTY, MDXSTRING);
    EXPECT_EQ(o->Make(String("RECHNE"), MDXCLASS_METHOD, MDXDOUBLE), m);
    EXPECT_EQ(o->FIND(String("titel"), MDXCLASS_ANY), p);
    EXPECT_EQ(o->FIND(String("Titel"), MDXCLASS_METHOD), nullptr);
    parent->Make(String("Version"), MDXCLASS_PROPERTY, MDXLONG);
    // Without the third argument the search stays among the object's own members; with true it
    // goes on to the parent, where Version is.
    EXPECT_EQ(o->FIND(String("Version"), MDXCLASS_PROPERTY), nullptr);
    EXPECT_NE(o->FIND(String("Version"), MDXCLASS_PROPERTY, true), nullptr);
    EXPECT_EQ(o->GetMethods().Count(), 1u);

    Runtime runtime;
    runtime.StartListening(m->GetBroadcaster());
    // Reading sends the hint that a value is wanted, and Notify puts the 5 in before the getter
    // answers.
    EXPECT_DOUBLE_EQ(m->GETDOUBLE(), 5.0);  // the method computed on reading
    MDXVARIABLE copy(*m);
    EXPECT_DOUBLE_EQ(copy.GETDOUBLE(), 5.0);
    // At least one and not an exact number, so the test does not depend on how many change hints a
    // reading causes.
    EXPECT_GE(runtime.changes, 1);

    // The pointer m is not used again after this, since the object may have held its last use.
    EXPECT_TRUE(o->Remove(m));
    EXPECT_EQ(o->FIND(String("Rechne"), MDXCLASS_ANY), nullptr);
}

TEST_F(MdxTest, StoreAndLoadThroughTheFactories) {
    MDXREF<MDXOBJECT> o(new MDXOBJECT(String("Dokument")));
    o->SetName(String("Doc1"));
    // Has its top bit set, so a loss of width or a wrong sign on the way through the stream would
    // show.
    o->SetUserValue(0xABCD1234);
    o->Make(String("Betrag"), MDXCLASS_PROPERTY, MDXCURRENCY)->PUTCURRENCY(-123456789);
    o->Make(String("Name"), MDXCLASS_PROPERTY, MDXSTRING)->PUTSTRING(String("Ä"));
    MDXREF<MDXARRAY> dims(new MDXARRAY(MDXDOUBLE));
    // Three elements with subscripts -1 to 1, so element 2 is subscript 1, and GetAt({1}) below
    // must find the same 0.25. A negative lower bound also tests the sign in the stream.
    dims->AddDim(-1, 1);
    dims->Get(2)->PUTDOUBLE(0.25);
    auto* holder = o->Make(String("Liste"), MDXCLASS_PROPERTY, MDXOBJECTTYPE);
    holder->PUTOBJECT(dims.get());

    MemoryStream stream;
    ASSERT_TRUE(MDXBASE::Store(stream, *o));
    const uint32_t size = stream.GetEndOfData();
    MemoryStream in(stream.GetData(), size);
    MDXREF<MDXBASE> loaded(MDXBASE::Load(in));
    auto* copy = dynamic_cast<MDXOBJECT*>(loaded.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Std(copy->GetClassName()), "Dokument");
    EXPECT_EQ(Std(copy->GetName()), "Doc1");
    EXPECT_EQ(copy->GetUserValue(), 0xABCD1234u);
    EXPECT_EQ(copy->FIND(String("Betrag"), MDXCLASS_PROPERTY)->GETCURRENCY(), -123456789);
    EXPECT_EQ(Std(copy->FIND(String("Name"), MDXCLASS_PROPERTY)->GETSTRING()), "Ä");
    auto* list = dynamic_cast<MDXARRAY*>(copy->FIND(String("Liste"), MDXCLASS_PROPERTY)->GETOBJECT());
    ASSERT_NE(list, nullptr);
    int32_t lo = 0, hi = 0;
    EXPECT_TRUE(list->GetDim(0, lo, hi));
    EXPECT_EQ(lo, -1);
    EXPECT_DOUBLE_EQ(list->GetAt({1})->GETDOUBLE(), 0.25);

    // Every cut of the stream is refused without a leak.
    for (uint32_t cut = 0; cut < size; ++cut) {
        MemoryStream part(stream.GetData(), cut);
        MDXBASE* object = MDXBASE::Load(part);
        EXPECT_EQ(object, nullptr) << cut;
        // Does nothing in the expected case of null, and frees the object if a cut stream is
        // loaded after all.
        delete object;
    }
}

class DocumentFactory : public MDXFACTORY {
public:
    // A factory answers null for creators and ids that are not its own.
    MDXBASE* CREATE(uint32_t creator, uint16_t id) override {
        return creator == 0x54455354 && id == 1 ? new MDXOBJECT(String("Test")) : nullptr;
    }
    MDXOBJECT* CreateObject(const String& name) override {
        // Compares without regard to case but creates the object with the spelling asked for,
        // which is why the class name below comes out in small letters.
        return name.EqualsIgnoreCase(String("Tabrix.Dokument")) ? new MDXOBJECT(name) : nullptr;
    }
};

TEST_F(MdxTest, FactoriesCreateObjectsByClassName) {
    EXPECT_EQ(MDXBASE::CreateObject(String("Tabrix.Dokument")), nullptr);
    DocumentFactory factory;
    MDXBASE::AddFactory(&factory);
    MDXREF<MDXOBJECT> o(MDXBASE::CreateObject(String("tabrix.dokument")));
    ASSERT_TRUE(o);
    EXPECT_EQ(Std(o->GetClassName()), "tabrix.dokument");
    // The factory is a local object registered by its address, so it must be taken out before it
    // goes out of scope.
    MDXBASE::RemoveFactory(&factory);
    EXPECT_EQ(MDXBASE::CreateObject(String("Tabrix.Dokument")), nullptr);
}

TEST_F(MdxTest, ErrorStateKeepsTheFirstError) {
    MDXBASE::SETERROR(13);
    MDXBASE::SETERROR(6);
    EXPECT_EQ(MDXBASE::GETERROR(), 13);
    MDXBASE::RESETERROR();
    EXPECT_EQ(MDXBASE::GETERROR(), 0);
}

}  // namespace

namespace {

TEST_F(MdxTest, SelfHoldingAndDeepStreamsAreRefused) {
    // An object holding itself cannot be written.
    auto* o = new MDXOBJECT(String("Zyklus"));
    {
        MDXREF<MDXOBJECT> keep(o);
        MDXVARIABLE* self = o->Make(String("Ich"), MDXCLASS_PROPERTY, MDXOBJECTTYPE);
        // The object now counts one use by keep and one by its own member. Without the release
        // below, the count would stay at 1 after keep is gone and the object would never be
        // deleted.
        self->PUTOBJECT(o);
        MemoryStream stream;
        EXPECT_FALSE(MDXBASE::Store(stream, *o));
        self->PUTOBJECT(nullptr);  // breaks the cycle, so the object can go
    }

    // 100 variables, each holding the next as its object: loading stops at
    // depth 64 instead of following the stream down the stack.
    MemoryStream deep;
    for (int i = 0; i < 100; ++i) {
        // Each turn writes one variable up to the place where its object follows, so the header of
        // the next turn is read as the object held by this one.
        deep << MDX_CREATOR << uint16_t(MDXID_VARIABLE) << uint16_t(1);
        deep << uint16_t(0) << uint32_t(0) << String("v") << uint16_t(MDXOBJECTTYPE) << uint8_t(0) << uint8_t(1);
    }
    MemoryStream in(deep.GetData(), deep.GetEndOfData());
    EXPECT_EQ(MDXBASE::Load(in), nullptr);
}

}  // namespace

// Variables of the object model: a value of one of the BASIC data types, a
// name, flags, parameters and a broadcaster that tells listeners when the
// value is wanted or has changed.
//
// A variable of data type Variant (12) takes the type of each value put into
// it; one whose type is fixed (a fixed-type constructor, or SetFixedType)
// converts every value put into it to that type. Empty and Null are values
// of a Variant only.
//
// Conversions (the same for every getter and for a put into a fixed type;
// none depends on the locale):
//   - to Integer (16 bits) and Long (32 bits): numbers are rounded to the
//     nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4, -2.5 -> -2);
//     a value outside the range sets error 6 (overflow) and gives 0.
//   - to Single, Double, Date: the number; Single rounds to float, and a value
//     beyond float's range sets 6 and gives 0.
//   - Currency is a 64-bit integer of ten-thousandths: to Currency rounds to
//     four decimals (halves to even); beyond +-922337203685477.5807 sets 6.
//   - Boolean: True is -1, False 0; to Boolean, any number other than 0 is
//     True; texts "True" and "False" (any case) and number texts convert.
//   - Empty gives 0, False and the empty text; Null gives error 94 (invalid
//     use of Null) and 0 / the empty text for every getter.
//   - Error (10) values give their code as a number.
//   - Text to number: blanks around it are ignored; an optional sign, digits
//     with an optional "." decimal point, an optional exponent (E or e), or
//     "&H" / "&O" with hexadecimal / octal digits; anything else sets error
//     13 (type mismatch) and gives 0. The empty text is 0.
//   - Number to text: Integer and Long in decimal; Double with up to 15
//     significant digits, Single with up to 7, Currency with up to four
//     decimals, each without trailing zeros, "." as decimal point and an
//     exponent "E+nn" / "E-nn" for magnitudes of 1E15 and above or below
//     1E-5 (1.5 -> "1.5", 1E20 -> "1E+20"); Boolean "True" / "False"; Date as
//     its serial number; Error as "Error " and the code.
//   - Object: only an Object value gives an object (null and error 13 for
//     others); an Object value gives error 13 to every other getter.
// PUTSTRING into a fixed numeric type answers false (and keeps the old
// value) when the text does not convert; the error state is then 13.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "plxcore/MdxBase.h"
#include "plxcore/PlxBroadcaster.h"
#include "plxcore/PlxHint.h"
#include "rtools/String.h"

class MDXARRAY;
class MDXINFO;
class MDXVARIABLE;

enum MDXDATATYPE : uint16_t {
    MDXEMPTY = 0,
    MDXNULL = 1,
    MDXINTEGER = 2,
    MDXLONG = 3,
    MDXSINGLE = 4,
    MDXDOUBLE = 5,
    MDXCURRENCY = 6,
    MDXDATE = 7,
    MDXSTRING = 8,
    MDXOBJECTTYPE = 9,
    MDXERRORTYPE = 10,
    MDXBOOLEAN = 11,
    MDXVARIANT = 12,
    MDXDATAOBJECT = 13,
    MDXARRAYBIT = 0x2000,
};

// Flags of variables and parameters.
enum MDXFLAG : uint16_t {
    MDXFLAG_READ = 0x01,
    MDXFLAG_WRITE = 0x02,
    MDXFLAG_READWRITE = 0x03,
    MDXFLAG_OPTIONAL = 0x04,
    MDXFLAG_CONST = 0x08,
    MDXFLAG_PARAMOPTIONAL = 0x40,
    MDXFLAG_0100 = 0x0100,
    MDXFLAG_0200 = 0x0200,
    MDXFLAG_0400 = 0x0400,
};

// What a variable's broadcaster sends: the hint id and the variable.
class MDXVARHINT : public PlxIdHint {
    PLX_TYPEINFO()
public:
    MDXVARHINT(uint32_t id, MDXVARIABLE* variable) : PlxIdHint(id), variable_(variable) {}
    MDXVARIABLE* GetVariable() const { return variable_; }

private:
    MDXVARIABLE* variable_;
};

// The parameter list of a method or property.
class MDXINFO : public MDXBASE {
public:
    struct Param {
        String name;
        uint16_t dataType = MDXVARIANT;
        uint16_t flags = 0;  // MDXFLAG_PARAMOPTIONAL
    };

    uint16_t GetId() const override { return MDXID_INFO; }
    uint16_t GetClassType() const override { return MDXCLASS_ANY; }
    bool LOADDATA(ObStream& stream, uint16_t version) override;
    bool STOREDATA(ObStream& stream) const override;

    void AddParam(const String& name, uint16_t dataType, uint16_t flags);
    uint16_t GetParamCount() const { return uint16_t(params_.size()); }
    // Null past the end.
    const Param* GetParam(uint16_t i) const { return i < params_.size() ? &params_[i] : nullptr; }

private:
    std::vector<Param> params_;
};

class MDXVARIABLE : public MDXBASE {
public:
    // A Variant, Empty.
    MDXVARIABLE();
    // Of a fixed data type, holding its zero (the empty text for String).
    explicit MDXVARIABLE(uint16_t dataType);
    // The value, name and flags of the other variable (reading the other one
    // first, so that a method or property computes its value).
    MDXVARIABLE(MDXVARIABLE& other);
    MDXVARIABLE(const MDXVARIABLE&) = delete;
    MDXVARIABLE& operator=(const MDXVARIABLE&) = delete;
    ~MDXVARIABLE() override;

    uint16_t GetId() const override { return MDXID_VARIABLE; }
    uint16_t GetClassType() const override { return MDXCLASS_VARIABLE; }
    bool LOADDATA(ObStream& stream, uint16_t version) override;
    bool STOREDATA(ObStream& stream) const override;

    // --- Type and name
    // The data type of the value (a Variant answers its value's type).
    uint16_t GETTYPE() const { return value_.type; }
    bool IsFixed() const { return fixed_; }
    // Converts the value to the type and keeps the type from now on; Variant
    // (12) frees the type again. False (nothing changed) when the value does
    // not convert.
    bool SetFixedType(uint16_t dataType);
    const String& GetName() const { return name_; }
    void SetName(const String& name) { name_ = name; }

    // --- Getters (conversions as above; a failure sets the error state)
    int16_t GETINTEGER();
    int32_t GETLONG();
    float GETSINGLE();
    double GETDOUBLE();
    int64_t GETCURRENCY();  // ten-thousandths
    double GETDATE();
    bool GETBOOL();
    String GETSTRING();
    uint16_t GETERRORCODE();
    MDXBASE* GETOBJECT();

    // --- Puts: true when stored; a fixed type converts, and a value that
    // does not fit it is refused (false, the old value stays).
    bool PUTINTEGER(int16_t value);
    bool PUTLONG(int32_t value);
    bool PUTSINGLE(float value);
    bool PUTDOUBLE(double value);
    bool PUTCURRENCY(int64_t tenThousandths);
    bool PUTDATE(double serial);
    bool PUTBOOL(bool value);
    bool PUTSTRING(const String& value);
    bool PUTERROR(uint16_t code);
    bool PUTOBJECT(MDXBASE* object);
    bool PUTNULL();
    // Empty (a fixed type: its zero).
    void Clear();
    // The value of the other variable (read first), converted when fixed.
    bool Assign(MDXVARIABLE& other);

    // --- Parameters: element 0 is the variable itself
    MDXARRAY* GetParameters() const { return params_.get(); }
    void SetParameters(MDXARRAY* params);
    MDXINFO* GetInfo();
    void SetInfo(MDXINFO* info);

    // --- The broadcaster, made on first use
    PlxBroadcaster& GetBroadcaster();
    bool HasBroadcaster() const { return broadcaster_ != nullptr; }

    // --- What the compiler asks: the data type of a type suffix (%, &, !, #,
    // @, $), of a type name ("Integer" ...), of a conversion function
    // ("CInt" ...) and of a DefXXX keyword ("DefInt" ...); 10 for none. Names
    // are compared without regard to case.
    static uint16_t TypeOfSuffix(char suffix);
    static uint16_t TypeOfName(const String& name);
    static uint16_t TypeOfConversion(const String& name);
    static uint16_t TypeOfDefKeyword(const String& keyword);
    // "Integer", "Long", ... for 0..13; empty for others.
    static String GetTypeName(uint16_t dataType);

protected:
    // Before every read: a method or property asks its listeners for the
    // value (MDXHINT_VALUEWANTED); a plain variable has nothing to do.
    virtual void Fetch() {}
    void Broadcast(uint32_t id);

private:
    // The value in a form every getter starts from.
    struct Value {
        uint16_t type = MDXEMPTY;
        double number = 0.0;  // every numeric type but Currency
        int64_t currency = 0;
        String text;
        MDXREF<MDXBASE> object;
    };
    // The value converted to a type; false (error set) when it does not.
    static bool Convert(const Value& from, uint16_t toType, Value& to);
    bool Put(const Value& value);

    Value value_;
    bool fixed_ = false;
    String name_;
    MDXREF<MDXARRAY> params_;
    MDXREF<MDXINFO> info_;
    std::unique_ptr<PlxBroadcaster> broadcaster_;
};

// Run-time type identity of the framework's polymorphic classes (pool items,
// hints, style sheets). Every class that declares an identity owns one static
// PlxTypeId object; the object's address is the identity. IsA answers true
// for the class's own identity and otherwise asks its base.
#pragma once

struct PlxTypeId {
    const char* pName;  // the class name, for diagnostics only
};
using PlxType = const PlxTypeId*;

// The first class of a hierarchy (declares the virtual operations).
#define PLX_TYPEINFO_ROOT()       \
public:                           \
    static PlxType StaticType();  \
    virtual PlxType Type() const; \
    virtual bool IsA(PlxType aType) const;

// Every derived class that wants an identity of its own.
#define PLX_TYPEINFO()             \
public:                            \
    static PlxType StaticType();   \
    PlxType Type() const override; \
    bool IsA(PlxType aType) const override;

#define PLX_IMPL_TYPEINFO_ROOT(Class)                    \
    PlxType Class::StaticType() {                        \
        static const PlxTypeId aId{#Class};              \
        return &aId;                                     \
    }                                                    \
    PlxType Class::Type() const { return StaticType(); } \
    bool Class::IsA(PlxType aType) const { return aType == StaticType(); }

#define PLX_IMPL_TYPEINFO(Class, Base)                   \
    PlxType Class::StaticType() {                        \
        static const PlxTypeId aId{#Class};              \
        return &aId;                                     \
    }                                                    \
    PlxType Class::Type() const { return StaticType(); } \
    bool Class::IsA(PlxType aType) const { return aType == StaticType() || Base::IsA(aType); }

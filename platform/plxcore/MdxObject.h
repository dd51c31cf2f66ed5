// Arrays, objects, methods and properties of the object model.
//
// An MDXARRAY holds use-counted variables by index (null slots allowed) and,
// for DIM, its dimensions: each a lower and an upper bound; the elements of
// a dimensioned array lie row-major (the last index varies fastest).
//
// An MDXOBJECT has a class name, a name, a parent (not owned) and three
// member lists: methods, properties and objects. FIND looks a member up by
// name without regard to case in the list of its class type (1 any: methods,
// then properties, then objects); with searchParents it goes on in the
// parent's lists. Make answers the member found, or makes and inserts one:
// an MDXMETHOD for class type 4, an MDXOBJECT for 6, an MDXPROPERTY for the
// other types.
#pragma once

#include <cstdint>
#include <vector>

#include "plxcore/MdxBase.h"
#include "plxcore/MdxVariable.h"

class MDXARRAY : public MDXBASE {
public:
    // Elements of the type; Variant (12) for lists of any values.
    explicit MDXARRAY(uint16_t elementType = MDXVARIANT) : elementType_(elementType) {}

    uint16_t GetId() const override { return MDXID_ARRAY; }
    uint16_t GetClassType() const override { return MDXCLASS_ARRAY; }
    bool LOADDATA(ObStream& stream, uint16_t version) override;
    bool STOREDATA(ObStream& stream) const override;

    uint16_t GetElementType() const { return elementType_; }
    uint32_t Count() const { return uint32_t(elements_.size()); }
    // Null past the end or for an empty slot.
    MDXVARIABLE* Get(uint32_t i) const { return i < elements_.size() ? elements_[i].get() : nullptr; }
    // Replaces element i; i = Count() appends. False past that.
    bool Put(MDXVARIABLE* variable, uint32_t i);
    // Before element i (i = Count() appends). False past that.
    bool Insert(MDXVARIABLE* variable, uint32_t i);
    bool Remove(uint32_t i);
    // The first element that is this variable; false when none is.
    bool Remove(const MDXVARIABLE* variable);
    void Clear();

    // --- Dimensions (DIM a(lo To hi, ...)): at most 60, each with at most
    // 2^24 elements in all; AddDim makes the elements (variables of the
    // element type). False when the bounds are reversed or too many.
    bool AddDim(int32_t lower, int32_t upper);
    uint16_t GetDimCount() const { return uint16_t(dims_.size()); }
    bool GetDim(uint16_t dim, int32_t& lower, int32_t& upper) const;
    // The element at the indexes (one per dimension); null when an index is
    // outside its bounds or the count is wrong.
    MDXVARIABLE* GetAt(const std::vector<int32_t>& indexes) const;

private:
    uint16_t elementType_;
    std::vector<MDXREF<MDXVARIABLE>> elements_;
    std::vector<std::pair<int32_t, int32_t>> dims_;
};

// A method: a variable whose value is computed when it is read.
class MDXMETHOD : public MDXVARIABLE {
public:
    explicit MDXMETHOD(uint16_t dataType = MDXVARIANT) : MDXVARIABLE(dataType) {}
    uint16_t GetId() const override { return MDXID_METHOD; }
    uint16_t GetClassType() const override { return MDXCLASS_METHOD; }

protected:
    void Fetch() override { Broadcast(MDXHINT_VALUEWANTED); }
};

// A property: the same for a value that is read and written.
class MDXPROPERTY : public MDXVARIABLE {
public:
    explicit MDXPROPERTY(uint16_t dataType = MDXVARIANT) : MDXVARIABLE(dataType) {}
    uint16_t GetId() const override { return MDXID_PROPERTY; }
    uint16_t GetClassType() const override { return MDXCLASS_PROPERTY; }

protected:
    void Fetch() override { Broadcast(MDXHINT_VALUEWANTED); }
};

class MDXOBJECT : public MDXVARIABLE, public PlxListener {
public:
    explicit MDXOBJECT(const String& className);

    uint16_t GetId() const override { return MDXID_OBJECT; }
    uint16_t GetClassType() const override { return MDXCLASS_OBJECT; }
    bool LOADDATA(ObStream& stream, uint16_t version) override;
    bool STOREDATA(ObStream& stream) const override;

    const String& GetClassName() const { return className_; }
    MDXOBJECT* GetParent() const { return parent_; }
    void SetParent(MDXOBJECT* parent) { parent_ = parent; }

    MDXVARIABLE* FIND(const String& name, uint16_t classType, bool searchParents = false) const;
    MDXVARIABLE* Make(const String& name, uint16_t classType, uint16_t dataType);
    // Into the list of its class type; a member of the same name and class
    // type is replaced. The member's parent becomes this object when it is
    // an object.
    void Insert(MDXVARIABLE* member);
    bool Remove(const MDXVARIABLE* member);
    void Clear();

    MDXARRAY& GetMethods() { return *methods_; }
    MDXARRAY& GetProperties() { return *properties_; }
    MDXARRAY& GetObjects() { return *objects_; }

    // The base reaction to a member's hints: none. Classes of the BASIC
    // runtime compute a method's or property's value here.
    void Notify(PlxBroadcaster& broadcaster, const PlxHint& hint) override;

private:
    MDXARRAY* ListOf(uint16_t classType) const;

    String className_;
    MDXOBJECT* parent_ = nullptr;
    MDXREF<MDXARRAY> methods_;
    MDXREF<MDXARRAY> properties_;
    MDXREF<MDXARRAY> objects_;
};

// The object model that the spreadsheet, the BASIC interpreter and the
// database front end share: use-counted objects (MDXBASE) that can be stored
// and loaded through registered factories, and the process-wide error state
// of the model's conversions.
//
// Use counts: an object starts with the mark MDX_NEWOBJECT in its count; the
// first AddRef clears the mark and counts one. ReleaseRef counts one down;
// at 0 the count becomes MDX_DYINGOBJECT and the object deletes itself. An
// object that was never used (still new) belongs to whoever made it and may
// be deleted directly. MDXREF holds one use for its lifetime.
//
// Stream of a stored object: creator (32 bits), class id (16), version (16),
// then the object's own data (STOREDATA / LOADDATA). Load asks the factories,
// last added first, to CREATE an object of creator and id; one that none
// knows, data that do not read, or objects nested more than 64 deep give
// null.
#pragma once

#include <cstdint>
#include <utility>

#include "rtools/String.h"

class ObStream;
class MDXBASE;
class MDXOBJECT;

constexpr uint32_t MDX_NEWOBJECT = 0x80000000;
constexpr uint32_t MDX_DYINGOBJECT = 0x40000000;

// The creator of the model's own classes ("MDX ").
constexpr uint32_t MDX_CREATOR = 0x4D445820;

// Class ids of the model's own classes.
enum MDXCLASSID : uint16_t {
    MDXID_VARIABLE = 1,
    MDXID_OBJECT = 2,
    MDXID_ARRAY = 3,
    MDXID_METHOD = 4,
    MDXID_PROPERTY = 5,
    MDXID_INFO = 6,
};

// Class types of members (MDXOBJECT::FIND).
enum MDXCLASSTYPE : uint16_t {
    MDXCLASS_ANY = 1,
    MDXCLASS_ARRAY = 2,
    MDXCLASS_VARIABLE = 3,
    MDXCLASS_METHOD = 4,
    MDXCLASS_PROPERTY = 5,
    MDXCLASS_OBJECT = 6,
};

// Error codes the model itself sets (the BASIC run-time numbers).
enum MDXERROR : uint16_t {
    MDXERR_NONE = 0,
    MDXERR_OVERFLOW = 6,
    MDXERR_CONVERSION = 13,  // type mismatch
    MDXERR_NOOBJECT = 91,
    MDXERR_NULL = 94,  // invalid use of Null
    MDXERR_BADFILE = 321,
};

// Hints of a variable's broadcaster (MDXVARHINT) and of the run (PlxIdHint).
constexpr uint32_t MDXHINT_VALUEWANTED = 0x00010000;
constexpr uint32_t MDXHINT_VALUECHANGED = 0x00000008;
constexpr uint32_t MDXHINT_INFOWANTED = 0x00040000;
constexpr uint32_t MDXHINT_RUNSTART = 0x00080000;
constexpr uint32_t MDXHINT_RUNEND = 0x00100000;
constexpr uint32_t MDXHINT_DYING = 1;

// Makes the objects that Load reads and CreateObject asks for.
class MDXFACTORY {
public:
    virtual ~MDXFACTORY() = default;
    // A new object of the class, or null when this factory does not know it.
    virtual MDXBASE* CREATE(uint32_t creator, uint16_t id) = 0;
    // A new object of a class name for CreateObject; null by default.
    virtual MDXOBJECT* CreateObject(const String& className);
};

class MDXBASE {
public:
    MDXBASE() = default;
    // A copy is a new object: the use count is not copied.
    MDXBASE(const MDXBASE& other) : flags_(other.flags_), userValue_(other.userValue_) {}
    MDXBASE& operator=(const MDXBASE& other);
    virtual ~MDXBASE();

    // --- Use counts
    void AddRef();
    // May delete the object.
    void ReleaseRef();
    uint32_t GetRefCount() const { return refCount_; }
    bool IsNew() const { return (refCount_ & MDX_NEWOBJECT) != 0; }

    // --- What every object carries
    uint16_t GetFlags() const { return flags_; }
    void SetFlags(uint16_t flags) { flags_ = flags; }
    void SetFlag(uint16_t flag) { flags_ = uint16_t(flags_ | flag); }
    void ResetFlag(uint16_t flag) { flags_ = uint16_t(flags_ & ~flag); }
    bool IsSet(uint16_t flag) const { return (flags_ & flag) == flag; }
    uint32_t GetUserValue() const { return userValue_; }
    void SetUserValue(uint32_t value) { userValue_ = value; }

    // --- Class identity and the stream
    virtual uint32_t GetCreator() const { return MDX_CREATOR; }
    virtual uint16_t GetId() const = 0;
    virtual uint16_t GetVersion() const { return 1; }
    virtual uint16_t GetClassType() const = 0;
    // The data after the header; the base part is flags and user value.
    virtual bool LOADDATA(ObStream& stream, uint16_t version);
    virtual bool STOREDATA(ObStream& stream) const;

    // An object read from the stream (null on failure; the stream position
    // is then undefined).
    static MDXBASE* Load(ObStream& stream);
    static bool Store(ObStream& stream, const MDXBASE& object);
    // Factories are not owned; the model's own factory is always there, and
    // the last one added is asked first.
    static void AddFactory(MDXFACTORY* factory);
    static void RemoveFactory(MDXFACTORY* factory);
    static MDXOBJECT* CreateObject(const String& className);

    // --- The process-wide error state: the first error set stays.
    static void SETERROR(uint16_t code);
    static uint16_t GETERROR();
    static void RESETERROR();
    static bool IsError() { return GETERROR() != 0; }

private:
    uint32_t refCount_ = MDX_NEWOBJECT;
    uint16_t flags_ = 0;
    uint32_t userValue_ = 0;
};

// One use of an object for as long as the reference lives.
template <typename T>
class MDXREF {
public:
    MDXREF() = default;
    MDXREF(T* object) : p_(object) {  // NOLINT: a reference stands for its object
        if (p_) p_->AddRef();
    }
    MDXREF(const MDXREF& other) : MDXREF(other.p_) {}
    MDXREF(MDXREF&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    MDXREF& operator=(MDXREF other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~MDXREF() {
        if (p_) p_->ReleaseRef();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

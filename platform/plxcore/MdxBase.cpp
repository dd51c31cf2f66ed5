/*
 * Counts the uses of the model's objects, moves objects to and from a stream, and keeps the
 * factory list and the first conversion error. Load reads a header, has a factory make an empty
 * object of that class and lets the object's LOADDATA fill it; Store writes the same header and
 * then calls STOREDATA. Objects held by other objects come back through Load and Store, so two
 * process-wide depth counters bound the recursion in both directions.
 */
#include "plxcore/MdxBase.h"

#include <algorithm>
#include <vector>

#include "plxcore/MdxObject.h"
#include "plxcore/MdxVariable.h"
#include "rtools/ObStream.h"

namespace {

// The model's own classes.
class OwnFactory final : public MDXFACTORY {
public:
    MDXBASE* CREATE(uint32_t creator, uint16_t id) override {
        if (creator != MDX_CREATOR) return nullptr;
        switch (id) {
        case MDXID_VARIABLE:
            return new MDXVARIABLE();
        case MDXID_OBJECT:
            return new MDXOBJECT(String());
        case MDXID_ARRAY:
            return new MDXARRAY();
        case MDXID_METHOD:
            return new MDXMETHOD();
        case MDXID_PROPERTY:
            return new MDXPROPERTY();
        case MDXID_INFO:
            return new MDXINFO();
        default:
            return nullptr;
        }
    }
};

// The list is built at its first use, so a factory can be added while other static objects are
// still being constructed. The own factory sits at index 0, and RemoveFactory relies on that.
std::vector<MDXFACTORY*>& Factories() {
    static OwnFactory own;
    static std::vector<MDXFACTORY*> list{&own};
    return list;
}

uint16_t errorCode = 0;
// Objects stored inside objects: a stream nested deeper than this is
// refused rather than followed down the stack.
constexpr int kMaxLoadDepth = 64;
int loadDepth = 0;
int storeDepth = 0;

}  // namespace

MDXOBJECT* MDXFACTORY::CreateObject(const String&) { return nullptr; }

// The use count is left alone: it tells how many hold this object, which copying values into it
// does not change.
MDXBASE& MDXBASE::operator=(const MDXBASE& other) {
    flags_ = other.flags_;
    userValue_ = other.userValue_;
    return *this;
}

MDXBASE::~MDXBASE() = default;

void MDXBASE::AddRef() {
    if (refCount_ & MDX_NEWOBJECT)
        refCount_ = 1;
    else
        ++refCount_;
}

// A new or dying object is left as it is. The dying mark goes in before the delete, so a use taken
// and released during destruction cannot delete the object a second time.
void MDXBASE::ReleaseRef() {
    if (refCount_ == 0 || (refCount_ & (MDX_NEWOBJECT | MDX_DYINGOBJECT))) return;
    if (--refCount_ == 0) {
        refCount_ = MDX_DYINGOBJECT;
        delete this;
    }
}

bool MDXBASE::LOADDATA(ObStream& stream, uint16_t) {
    stream >> flags_ >> userValue_;
    return stream.GetError() == 0;
}

bool MDXBASE::STOREDATA(ObStream& stream) const {
    stream << flags_ << userValue_;
    return stream.GetError() == 0;
}

MDXBASE* MDXBASE::Load(ObStream& stream) {
    uint32_t creator = 0;
    uint16_t id = 0, version = 0;
    stream >> creator >> id >> version;
    if (stream.GetError() != 0) return nullptr;
    if (loadDepth >= kMaxLoadDepth) return nullptr;
    MDXBASE* object = nullptr;
    const auto& list = Factories();
    // Searching from the end lets a factory added later take over even a class that the own
    // factory knows.
    for (auto it = list.rbegin(); it != list.rend() && !object; ++it) object = (*it)->CREATE(creator, id);
    if (!object) return nullptr;
    ++loadDepth;
    const bool loaded = object->LOADDATA(stream, version);
    --loadDepth;
    if (!loaded || stream.GetError() != 0) {
        // Nobody has used it yet: it is still ours to delete.
        delete object;
        return nullptr;
    }
    return object;
}

bool MDXBASE::Store(ObStream& stream, const MDXBASE& object) {
    // An object that holds itself (through a variable's value) would be
    // written forever: the same depth limit as for loading ends it.
    if (storeDepth >= kMaxLoadDepth) return false;
    stream << object.GetCreator() << object.GetId() << object.GetVersion();
    ++storeDepth;
    // A failure further down can leave a partly written object in the stream.
    const bool stored = stream.GetError() == 0 && object.STOREDATA(stream);
    --storeDepth;
    return stored;
}

void MDXBASE::AddFactory(MDXFACTORY* factory) {
    if (factory) Factories().push_back(factory);
}

void MDXBASE::RemoveFactory(MDXFACTORY* factory) {
    auto& list = Factories();
    // The model's own factory stays.
    auto it = std::find(list.begin() + 1, list.end(), factory);
    if (it != list.end()) list.erase(it);
}

// The own factory does not override CreateObject, so class names are answered by added factories
// alone.
MDXOBJECT* MDXBASE::CreateObject(const String& className) {
    const auto& list = Factories();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (MDXOBJECT* object = (*it)->CreateObject(className)) return object;
    return nullptr;
}

void MDXBASE::SETERROR(uint16_t code) {
    if (errorCode == 0) errorCode = code;
}

uint16_t MDXBASE::GETERROR() { return errorCode; }

void MDXBASE::RESETERROR() { errorCode = 0; }

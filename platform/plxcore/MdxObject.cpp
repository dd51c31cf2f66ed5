/*
 * Implements the array that holds use-counted variables and the object that sorts its members into
 * three such arrays. Both are streamed through StoreList and LoadList, which write and read a
 * count followed by the slots. Members enter an object through Insert, also when made by Make or
 * loaded, and there they get their parent and their listener link. Remove and Clear cut the
 * listener link before they let members go, because a variable broadcasts once more while it is
 * destroyed.
 */
#include "plxcore/MdxObject.h"

#include "rtools/ObStream.h"

namespace {

constexpr uint16_t kMaxDims = 60;
constexpr uint64_t kMaxElements = uint64_t(1) << 24;

// A byte before each element tells a variable (1) from an empty slot (0), so the indexes survive a
// round trip.
bool StoreList(ObStream& stream, const MDXARRAY& list) {
    stream << list.Count();
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const MDXVARIABLE* v = list.Get(i);
        stream << uint8_t(v ? 1 : 0);
        if (v && !MDXBASE::Store(stream, *v)) return false;
    }
    return stream.GetError() == 0;
}

// Elements must be variables; another object in their place is refused.
bool LoadList(ObStream& stream, MDXARRAY& list) {
    list.Clear();
    uint32_t n = 0;
    stream >> n;
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t has = 0;
        stream >> has;
        if (stream.GetError() != 0) return false;
        MDXVARIABLE* v = nullptr;
        if (has) {
            MDXBASE* object = MDXBASE::Load(stream);
            // The cast gives null both for a failed Load and for an object of another class. Such
            // an object has no user yet, so it may be deleted directly, and deleting null does
            // nothing.
            v = dynamic_cast<MDXVARIABLE*>(object);
            if (!v) {
                delete object;
                return false;
            }
        }
        list.Put(v, list.Count());
    }
    return stream.GetError() == 0;
}

}  // namespace

// --- MDXARRAY

bool MDXARRAY::Put(MDXVARIABLE* variable, uint32_t i) {
    if (i > elements_.size()) return false;
    if (i == elements_.size())
        elements_.emplace_back(variable);
    else
        elements_[i] = MDXREF<MDXVARIABLE>(variable);
    return true;
}

bool MDXARRAY::Insert(MDXVARIABLE* variable, uint32_t i) {
    if (i > elements_.size()) return false;
    elements_.insert(elements_.begin() + i, MDXREF<MDXVARIABLE>(variable));
    return true;
}

bool MDXARRAY::Remove(uint32_t i) {
    if (i >= elements_.size()) return false;
    elements_.erase(elements_.begin() + i);
    return true;
}

bool MDXARRAY::Remove(const MDXVARIABLE* variable) {
    for (uint32_t i = 0; i < elements_.size(); ++i)
        if (elements_[i].get() == variable) return Remove(i);
    return false;
}

void MDXARRAY::Clear() {
    elements_.clear();
    dims_.clear();
}

// Adding a dimension throws the old elements away and makes fresh ones for the whole array: (1 To
// 3) makes 3, and adding (0 To 1) makes 3 * 2 = 6. The extent is computed in 64 bits because the
// span of two 32-bit bounds can exceed 32 bits.
bool MDXARRAY::AddDim(int32_t lower, int32_t upper) {
    if (lower > upper || dims_.size() >= kMaxDims) return false;
    const uint64_t extent = uint64_t(int64_t(upper) - int64_t(lower)) + 1;
    const uint64_t before = dims_.empty() ? 0 : elements_.size();
    const uint64_t total = dims_.empty() ? extent : before * extent;
    if (extent > kMaxElements || total > kMaxElements) return false;
    dims_.emplace_back(lower, upper);
    elements_.clear();
    elements_.reserve(size_t(total));
    for (uint64_t i = 0; i < total; ++i) elements_.emplace_back(new MDXVARIABLE(elementType_));
    return true;
}

bool MDXARRAY::GetDim(uint16_t dim, int32_t& lower, int32_t& upper) const {
    if (dim >= dims_.size()) return false;
    lower = dims_[dim].first;
    upper = dims_[dim].second;
    return true;
}

MDXVARIABLE* MDXARRAY::GetAt(const std::vector<int32_t>& indexes) const {
    if (indexes.size() != dims_.size() || dims_.empty()) return nullptr;
    uint64_t offset = 0;
    for (size_t d = 0; d < dims_.size(); ++d) {
        const auto [lo, hi] = dims_[d];
        if (indexes[d] < lo || indexes[d] > hi) return nullptr;
        // Row-major offset: with bounds (1 To 3, 0 To 1), the indexes (2, 1) give 1 after the
        // first dimension and 1 * 2 + 1 = 3 after the second.
        offset = offset * (uint64_t(int64_t(hi) - lo) + 1) + uint64_t(int64_t(indexes[d]) - lo);
    }
    return Get(uint32_t(offset));
}

bool MDXARRAY::LOADDATA(ObStream& stream, uint16_t version) {
    if (!MDXBASE::LOADDATA(stream, version)) return false;
    uint16_t dims = 0;
    stream >> elementType_ >> dims;
    if (stream.GetError() != 0 || dims > kMaxDims) return false;
    // The bounds wait in a local because LoadList clears the array, dimensions included. They are
    // taken over once they match the element count.
    std::vector<std::pair<int32_t, int32_t>> bounds(dims);
    for (auto& [lo, hi] : bounds) stream >> lo >> hi;
    if (!LoadList(stream, *this)) return false;
    // Dimensions must describe exactly the elements read.
    if (dims != 0) {
        uint64_t total = 1;
        for (const auto& [lo, hi] : bounds) {
            if (lo > hi) return false;
            total *= uint64_t(int64_t(hi) - lo) + 1;
            // Checking after each factor keeps the product from overflowing: at most 2^24 is
            // multiplied by at most 2^32.
            if (total > kMaxElements) return false;
        }
        if (total != Count()) return false;
    }
    dims_ = std::move(bounds);
    return true;
}

bool MDXARRAY::STOREDATA(ObStream& stream) const {
    if (!MDXBASE::STOREDATA(stream)) return false;
    stream << elementType_ << uint16_t(dims_.size());
    for (const auto& [lo, hi] : dims_) stream << lo << hi;
    return StoreList(stream, *this);
}

// --- MDXOBJECT

MDXOBJECT::MDXOBJECT(const String& className)
    : MDXVARIABLE(MDXOBJECTTYPE), className_(className), methods_(new MDXARRAY()), properties_(new MDXARRAY()),
      objects_(new MDXARRAY()) {}

// Class types other than method and object share the property list, so plain variables land there
// too.
MDXARRAY* MDXOBJECT::ListOf(uint16_t classType) const {
    switch (classType) {
    case MDXCLASS_METHOD:
        return methods_.get();
    case MDXCLASS_OBJECT:
        return objects_.get();
    default:
        return properties_.get();
    }
}

// The class type is compared again within the list because the property list is mixed; a search
// for a property also accepts a plain variable. The first match wins, and the parent is asked
// after the object's own lists.
MDXVARIABLE* MDXOBJECT::FIND(const String& name, uint16_t classType, bool searchParents) const {
    const MDXARRAY* lists[3] = {ListOf(classType), nullptr, nullptr};
    if (classType == MDXCLASS_ANY) {
        lists[0] = methods_.get();
        lists[1] = properties_.get();
        lists[2] = objects_.get();
    }
    for (const MDXARRAY* list : lists) {
        for (uint32_t i = 0; list && i < list->Count(); ++i) {
            MDXVARIABLE* v = list->Get(i);
            if (v && v->GetName().EqualsIgnoreCase(name) &&
                (classType == MDXCLASS_ANY || v->GetClassType() == classType ||
                 (classType == MDXCLASS_PROPERTY && v->GetClassType() == MDXCLASS_VARIABLE)))
                return v;
        }
    }
    return searchParents && parent_ ? parent_->FIND(name, classType, true) : nullptr;
}

// Parents are not searched, so a member of the same name further up does not prevent a new one
// here. A member that is found keeps its own data type. The list owns the result.
MDXVARIABLE* MDXOBJECT::Make(const String& name, uint16_t classType, uint16_t dataType) {
    if (MDXVARIABLE* found = FIND(name, classType)) return found;
    MDXVARIABLE* member = nullptr;
    switch (classType) {
    case MDXCLASS_METHOD:
        member = new MDXMETHOD(dataType);
        break;
    case MDXCLASS_OBJECT:
        member = new MDXOBJECT(String());
        break;
    default:
        member = new MDXPROPERTY(dataType);
        break;
    }
    // The name must be set before Insert, which compares names to find a member to replace.
    member->SetName(name);
    Insert(member);
    return member;
}

void MDXOBJECT::Insert(MDXVARIABLE* member) {
    if (!member || member == this) return;
    // Holds a use until the end, since the code below still needs the member after the list has
    // taken it and the pointer may have been set to null.
    MDXREF<MDXVARIABLE> keep(member);
    MDXARRAY* list = ListOf(member->GetClassType());
    for (uint32_t i = 0; i < list->Count(); ++i) {
        MDXVARIABLE* v = list->Get(i);
        if (v && v->GetClassType() == member->GetClassType() && v->GetName().EqualsIgnoreCase(member->GetName())) {
            list->Put(member, i);
            member = nullptr;
            break;
        }
    }
    if (member) list->Put(member, list->Count());
    if (auto* object = dynamic_cast<MDXOBJECT*>(keep.get())) object->SetParent(this);
    if (keep->GetClassType() == MDXCLASS_METHOD || keep->GetClassType() == MDXCLASS_PROPERTY)
        StartListening(keep->GetBroadcaster(), true);
}

bool MDXOBJECT::Remove(const MDXVARIABLE* member) {
    if (!member) return false;
    MDXARRAY* list = ListOf(member->GetClassType());
    // Must come before the removal, which may delete the member. Asking HasBroadcaster first
    // avoids creating a broadcaster just to leave it.
    if (member->HasBroadcaster()) EndListening(const_cast<MDXVARIABLE*>(member)->GetBroadcaster(), true);
    return list->Remove(member);
}

void MDXOBJECT::Clear() {
    // Done first, so the dying hints of members deleted below do not reach this object.
    EndListeningAll();
    methods_->Clear();
    properties_->Clear();
    objects_->Clear();
}

void MDXOBJECT::Notify(PlxBroadcaster&, const PlxHint&) {}

// Skips the MDXVARIABLE part: an object stores its names and members, not a value. Members are
// sorted by their own class type, whichever of the three lists they were read from; empty slots
// are dropped and a later duplicate replaces an earlier one. The parent is not in the stream, so
// Insert sets it for nested objects.
bool MDXOBJECT::LOADDATA(ObStream& stream, uint16_t version) {
    if (!MDXBASE::LOADDATA(stream, version)) return false;
    String className, name;
    stream >> className >> name;
    if (stream.GetError() != 0) return false;
    Clear();
    MDXARRAY loaded;
    for (int list = 0; list < 3; ++list) {
        if (!LoadList(stream, loaded)) return false;
        for (uint32_t i = 0; i < loaded.Count(); ++i) Insert(loaded.Get(i));
    }
    className_ = className;
    SetName(name);
    return true;
}

bool MDXOBJECT::STOREDATA(ObStream& stream) const {
    if (!MDXBASE::STOREDATA(stream)) return false;
    stream << className_ << GetName();
    return StoreList(stream, *methods_) && StoreList(stream, *properties_) && StoreList(stream, *objects_);
}

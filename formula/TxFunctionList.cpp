/*
 * Turns text entries of a string resource into function descriptors and groups these by category.
 * The list constructor reads the entries in order and passes each to Parse, which yields a
 * complete descriptor or null. The category object then files pointers to the list's descriptors,
 * so the list must outlive it. Signature and formula text are built on request from the parsed
 * fields. The two accessors at the end create one shared list and one shared category object on
 * first use.
 */
#include "formula/TxFunctionList.h"

#include <new>
#include <vector>

namespace {

std::vector<String> SplitFields(const String& entry) {
    std::vector<String> fields;
    const char* s = entry.GetStr();
    uint16_t len = entry.Len();
    uint16_t start = 0;
    // The pass at i == len closes the last field, so n separators always give n + 1 fields, empty
    // ones included.
    for (uint16_t i = 0; i <= len; ++i) {
        if (i == len || s[i] == TXFUNC_SEPARATOR) {
            fields.emplace_back(s + start, uint16_t(i - start));
            start = uint16_t(i + 1);
        }
    }
    return fields;
}

// Leaves out untouched on failure. The length limit comes before the conversion: five digits make
// at most 99999, which int32_t holds, so 65535 passes and 70000 is refused.
bool ReadNumber(const String& field, uint16_t& out) {
    if (!field.IsNumeric() || field.Len() > 5) return false;
    int32_t v = field.ToNumber();
    if (v > 0xFFFF) return false;
    out = uint16_t(v);
    return true;
}

}  // namespace

// --- TxFuncDesc ---

TxFuncDesc::TxFuncDesc(const TxFuncDesc& other)
    : TxDataObject(other), index_(other.index_), category_(other.category_), name_(other.name_),
      description_(other.description_), argCount_(other.argCount_), trailer_(other.trailer_) {
    if (other.entryCount_ == 0) return;
    argNames_ = new (std::nothrow) String[other.entryCount_];
    argDescriptions_ = new (std::nothrow) String[other.entryCount_];
    optional_ = new (std::nothrow) uint8_t[other.entryCount_];
    if (!argNames_ || !argDescriptions_ || !optional_) return;  // entryCount_ stays 0: the copy has no argument entries
    entryCount_ = other.entryCount_;
    for (uint16_t i = 0; i < entryCount_; ++i) {
        argNames_[i] = other.argNames_[i];
        argDescriptions_[i] = other.argDescriptions_[i];
        optional_[i] = other.optional_[i];
    }
}

// Also runs on half-built objects from Parse and Clone, so each array pointer must be null or
// owned.
TxFuncDesc::~TxFuncDesc() {
    delete[] argNames_;
    delete[] argDescriptions_;
    delete[] optional_;
}

// The copy constructor cannot report a failed array allocation, but it then leaves the entry count
// at 0. The differing count reveals this here, and the caller gets null instead of a descriptor
// without its arguments.
TxFuncDesc* TxFuncDesc::Clone() const {
    TxFuncDesc* copy = new (std::nothrow) TxFuncDesc(*this);
    if (copy && copy->entryCount_ != entryCount_) {
        delete copy;
        return nullptr;
    }
    return copy;
}

TxFuncDesc* TxFuncDesc::Parse(uint16_t index, const String& entry) {
    std::vector<String> f = SplitFields(entry);
    if (f.size() < 5) return nullptr;
    uint16_t category, argCount, trailer;
    if (!ReadNumber(f[0], category) || !ReadNumber(f[3], argCount) || argCount > TXFUNC_ARGS_FIXED_REPEAT)
        return nullptr;
    // A repeating argument is described once, however often a call may repeat it; the
    // fixed-plus-repeat form stores two descriptions.
    uint16_t entries = argCount == TXFUNC_ARGS_REPEAT ? 1 : argCount == TXFUNC_ARGS_FIXED_REPEAT ? 2 : argCount;
    // Four leading fields, three per argument and the trailer must match exactly. Two arguments
    // need 11 fields: 0 to 3, then 4 to 6 and 7 to 9, and the trailer in 10.
    if (f.size() != 5u + 3u * entries || !ReadNumber(f.back(), trailer)) return nullptr;

    TxFuncDesc* desc = new (std::nothrow) TxFuncDesc;
    if (!desc) return nullptr;
    desc->index_ = index;
    desc->category_ = category;
    desc->name_ = f[1];
    desc->description_ = f[2];
    desc->argCount_ = argCount;
    desc->trailer_ = trailer;
    if (entries != 0) {
        desc->argNames_ = new (std::nothrow) String[entries];
        desc->argDescriptions_ = new (std::nothrow) String[entries];
        desc->optional_ = new (std::nothrow) uint8_t[entries];
        if (!desc->argNames_ || !desc->argDescriptions_ || !desc->optional_) {
            delete desc;
            return nullptr;
        }
        desc->entryCount_ = entries;
        for (uint16_t i = 0; i < entries; ++i) {
            uint16_t flag;
            const size_t k = 4 + 3 * size_t(i);
            if (!ReadNumber(f[k + 2], flag)) {
                delete desc;
                return nullptr;
            }
            desc->argNames_[i] = f[k];
            desc->argDescriptions_[i] = f[k + 1];
            desc->optional_[i] = uint8_t(flag);  // the low byte, as stored
        }
    }
    return desc;
}

const String& TxFuncDesc::GetArgName(uint16_t i) const {
    static const String empty;
    return i < entryCount_ ? argNames_[i] : empty;
}

const String& TxFuncDesc::GetArgDescription(uint16_t i) const {
    static const String empty;
    return i < entryCount_ ? argDescriptions_[i] : empty;
}

// Gives "F()" without arguments and "F( a; b )" for a fixed list. A repeating argument x is shown
// numbered, as "F( x1; x2; ...  )", with the fixed argument a in front where there is one: "F( a;
// x1; x2; ...  )".
void TxFuncDesc::GetSignature(String& out) const {
    out = name_;
    if (argCount_ == 0) {
        out += "()";
        return;
    }
    out += "( ";
    if (argCount_ <= 29) {
        for (uint16_t i = 0; i < argCount_; ++i) {
            if (i != 0) out += "; ";
            out += GetArgName(i);
        }
    } else {
        uint16_t repeat = 0;
        if (argCount_ == TXFUNC_ARGS_FIXED_REPEAT) {
            out += GetArgName(0);
            out += "; ";
            repeat = 1;
        }
        out += GetArgName(repeat);
        out += "1; ";
        out += GetArgName(repeat);
        out += "2";
        out += "; ... ";
    }
    out += " )";
}

// The first empty argument ends the list: "A1", "", "B1" gives "F( A1 )". out must not be one of
// args, because it is overwritten before they are read.
void TxFuncDesc::GetFormulaText(const String* args, uint16_t count, String& out) const {
    out = name_;
    out += "(";
    if (argCount_ != 0 && args && count != 0 && !args[0].IsEmpty()) {
        out += " ";
        for (uint16_t i = 0; i < count && !args[i].IsEmpty(); ++i) {
            if (i != 0) out += "; ";
            out += args[i];
        }
        out += " ";
    }
    out += ")";
}

// --- TxFunctionList ---

TxFunctionList::TxFunctionList(const ResourceManager& resources) {
    for (uint16_t i = 0; i < TXFUNC_COUNT; ++i) {
        String entry = resources.GetListString(RID_FUNCTION_DESCRIPTIONS, i);
        // An empty or unparsable entry ends the loading rather than being skipped, so the entries
        // behind it are not loaded either.
        if (entry.IsEmpty()) break;
        TxFuncDesc* desc = TxFuncDesc::Parse(i, entry);
        if (!desc) break;
        if (!list_.Insert(desc)) {
            delete desc;
            break;
        }
    }
}

const TxFuncDesc* TxFunctionList::FindOpCode(uint16_t op) const {
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (Get(i)->GetOpCode() == op) return Get(i);
    return nullptr;
}

// --- TxFunctionCategories ---

TxFunctionCategories::TxFunctionCategories(const TxFunctionList& list) : list_(list) {
    for (uint16_t i = 0; i < list_.GetCount(); ++i) {
        const TxFuncDesc* desc = list_.Get(i);
        uint16_t c = desc->GetCategory();
        if (c >= TXFUNC_CATEGORIES) continue;
        // List 0 collects the functions of every valid category. The test below keeps those of
        // category 0 itself from being entered twice.
        lists_[0].Insert(desc, TXPTRARRAY_NOTFOUND);
        if (c != 0) lists_[c].Insert(desc, TXPTRARRAY_NOTFOUND);
    }
}

uint16_t TxFunctionCategories::GetCount(uint16_t category) const {
    return category < TXFUNC_CATEGORIES ? lists_[category].GetCount() : 0;
}

const TxFuncDesc* TxFunctionCategories::Get(uint16_t category, uint16_t i) const {
    if (category >= TXFUNC_CATEGORIES) return nullptr;
    const TxFuncDesc* const* entry = lists_[category].GetEntry(i);
    return entry ? *entry : nullptr;
}

// Starts a walk that Next continues. The position is kept in the object, so a second walk begun
// before the first has ended takes over its place.
const TxFuncDesc* TxFunctionCategories::First(uint16_t category) {
    if (category >= TXFUNC_CATEGORIES) {
        current_ = -1;
        return nullptr;
    }
    current_ = category;
    position_ = 0;
    return Next();
}

const TxFuncDesc* TxFunctionCategories::Next() {
    if (current_ < 0) return nullptr;
    const TxFuncDesc* desc = Get(uint16_t(current_), position_);
    // The position stays put at the end, so further calls keep returning null until First is
    // called again.
    if (desc) ++position_;
    return desc;
}

// --- Program-wide objects ---

const TxFunctionList* GetFunctionList() {
    static const TxFunctionList list(ResourceManager(String("tabrix3")));
    return &list;
}

TxFunctionCategories* GetFunctionCategories() {
    // Fetching the list here completes its construction first, so at program end it is destroyed
    // after the categories that point into it.
    static TxFunctionCategories categories(*GetFunctionList());
    return &categories;
}

/*
 * Keeps the symbol tables of a compiler: names become 16-bit string numbers, and symbols live in
 * pools that are searched from the innermost scope outwards. Adding a procedure symbol builds its
 * own parameter, local and label pools, and adding an object type builds a member pool. Names that
 * belong to the running object model are turned into symbols on request and stored in the active
 * parser's outside pool. A symbol also carries its code address, which heads a chain of forward
 * references until the symbol is defined. The active parser supplies default types, error
 * reporting and the code generator, so what depends on it falls back or does nothing when there is
 * none.
 */
#include "basic/MdSymbols.h"

#include <cstdio>

#include "basic/MdCodeGen.h"
#include "basic/MdParser.h"
#include "basic/MdRtl.h"
#include "basic/Mondrel.h"
#include "plxcore/MdxObject.h"

namespace {

std::string Folded(const String& text) {
    String upper(text);
    upper.ToUpper();
    return std::string(upper.GetStr(), upper.Len());
}

}  // namespace

// Returns the index of the text in the pool, adding it if the chosen lookup misses. The first
// spelling keeps the folded entry, because emplace leaves an existing key alone: after "Abc" gets
// 0 and a case-sensitive "ABC" gets 1, a case-insensitive "abc" still yields 0.
uint16_t MDSTRINGPOOL::ADD(const String& text, bool caseSensitive) {
    const std::string exact(text.GetStr(), text.Len());
    const std::string folded = Folded(text);
    if (caseSensitive) {
        auto it = exact_.find(exact);
        if (it != exact_.end()) return it->second;
    } else {
        auto it = folded_.find(folded);
        if (it != folded_.end()) return it->second;
    }
    // Numbers run from 0 to 0xFFFE, as 0xFFFF means no number. The test follows the lookups so
    // that a full pool still resolves texts it already holds.
    if (texts_.size() >= 0xFFFF) return 0xFFFF;
    const uint16_t number = uint16_t(texts_.size());
    texts_.push_back(text);
    exact_.emplace(exact, number);
    folded_.emplace(folded, number);
    return number;
}

// The number is pooled as its printed text, so 3.0 becomes "3" and shares the entry of an equal
// string.
uint16_t MDSTRINGPOOL::ADDNUMBER(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return ADD(String(buffer), true);
}

const String* MDSTRINGPOOL::GET(uint16_t number) const { return number < texts_.size() ? &texts_[number] : nullptr; }

// Type 0 counts as 1, meaning no type was given. Only a procedure keeps 1; other symbols get the
// parser's default for their name, or 12 without a parser. Name and kind must therefore be set
// before this call.
void MDSYMDEF::SETTYPE(uint16_t type) {
    if (type == 0) type = 1;
    if (type == 1 && kind != MDSYM_PROCEDURE) {
        MDPARSER* context = MDPARSER::GetActive();
        type = context ? context->DefaultType(name) : 12;
    }
    dataType = type;
}

MDSYMPOOL::MDSYMPOOL(MDSTRINGPOOL* strings, MDSYMPOOL* parent, uint16_t scope)
    : strings_(strings), parent_(parent), scope_(scope) {}

// Takes ownership and stamps the symbol with its index, scope and current procedure. Returned
// pointers stay valid as the vector grows, since it holds the symbols by unique_ptr. A full pool
// returns null and the symbol is destroyed.
MDSYMDEF* MDSYMPOOL::Append(std::unique_ptr<MDSYMDEF> symbol) {
    if (symbols_.size() >= 0xFFFF) return nullptr;
    symbol->number = uint16_t(symbols_.size());
    if (symbol->nameNumber == 0xFFFF && strings_) symbol->nameNumber = strings_->ADD(symbol->name, false);
    symbol->scope = scope_;
    symbol->procedureId = procedureId_;
    symbols_.push_back(std::move(symbol));
    return symbols_.back().get();
}

MDSYMDEF* MDSYMPOOL::ADD(const String& name, uint16_t kind) {
    auto symbol = std::make_unique<MDSYMDEF>();
    symbol->name = name;
    symbol->kind = kind;
    MDSYMDEF* added = Append(std::move(symbol));
    if (!added) return nullptr;
    if (kind == MDSYM_PROCEDURE) {
        added->procedureFlags = MDPROCF_PUBLIC | MDPROCF_SIGNATURE;
        // Lookups from a procedure body go from locals to parameters and then to the enclosing
        // pool. The label pool has no parent, so a label search ends within its procedure.
        added->parameters = std::make_unique<MDSYMPOOL>(strings_, procedureParent_ ? procedureParent_ : this, 3);
        added->parameters->SetOwner(added);
        added->locals = std::make_unique<MDSYMPOOL>(strings_, added->parameters.get(), 2);
        added->locals->SetOwner(added);
        added->labels = std::make_unique<MDSYMPOOL>(strings_, nullptr, 1);
        added->labels->SetOwner(added);
        // Parameter 0 bears the procedure's own name and stands for its result; declared
        // parameters start at 1.
        added->parameters->ADD(name, MDSYM_VARIABLE);
    } else if (kind == MDSYM_OBJECTTYPE) {
        added->members = std::make_unique<MDSYMPOOL>(strings_, nullptr, 4);
        added->members->SetOwner(added);
    }
    return added;
}

// Number, scope and procedure come from this pool, not from the source. Child pools are not
// copied. The name number is taken over as it is, so both pools must share one string pool.
MDSYMDEF* MDSYMPOOL::ADDCOPY(const MDSYMDEF& symbol) {
    auto copy = std::make_unique<MDSYMDEF>();
    copy->name = symbol.name;
    copy->nameNumber = symbol.nameNumber;
    copy->kind = symbol.kind;
    copy->dataType = symbol.dataType;
    copy->fixedType = symbol.fixedType;
    copy->fixedLength = symbol.fixedLength;
    copy->address = symbol.address;
    copy->flags = symbol.flags;
    copy->typeSymbol = symbol.typeSymbol;
    copy->value = symbol.value;
    copy->dimensions = symbol.dimensions;
    copy->ownerProcedure = symbol.ownerProcedure;
    return Append(std::move(copy));
}

// Searches backwards so that the latest of several equal names wins. A symbol with procedure 0 is
// visible throughout its pool; others only while that pool's current procedure matches.
MDSYMDEF* MDSYMPOOL::FIND(const String& name) const {
    for (const MDSYMPOOL* pool = this; pool; pool = pool->parent_) {
        for (auto it = pool->symbols_.rbegin(); it != pool->symbols_.rend(); ++it) {
            const MDSYMDEF& s = **it;
            if ((s.procedureId == 0 || s.procedureId == pool->procedureId_) && s.name.EqualsIgnoreCase(name))
                return it->get();
        }
    }
    return nullptr;
}

MDSYMDEF* MDSYMPOOL::FINDBYSTRING(uint16_t nameNumber) const {
    for (const MDSYMPOOL* pool = this; pool; pool = pool->parent_) {
        for (auto it = pool->symbols_.rbegin(); it != pool->symbols_.rend(); ++it) {
            const MDSYMDEF& s = **it;
            if ((s.procedureId == 0 || s.procedureId == pool->procedureId_) && s.nameNumber == nameNumber)
                return it->get();
        }
    }
    return nullptr;
}

// Numbers count from 0 in each pool, so the innermost pool with a visible symbol at that index
// answers.
MDSYMDEF* MDSYMPOOL::FINDBYNUMBER(uint16_t number) const {
    for (const MDSYMPOOL* pool = this; pool; pool = pool->parent_) {
        if (number < pool->symbols_.size()) {
            MDSYMDEF* s = pool->symbols_[number].get();
            if (s->procedureId == 0 || s->procedureId == pool->procedureId_) return s;
        }
    }
    return nullptr;
}

MDSYMDEF* MDSYMPOOL::FINDHERE(const String& name) const {
    for (auto it = symbols_.rbegin(); it != symbols_.rend(); ++it) {
        const MDSYMDEF& s = **it;
        if ((s.procedureId == 0 || s.procedureId == procedureId_) && s.name.EqualsIgnoreCase(name)) return it->get();
    }
    return nullptr;
}

namespace {

// FIND is no virtual member of the object model: the library and its
// run-time library object make their members on demand in their own FIND.
MDXVARIABLE* FindMember(MDXVARIABLE* owner, const String& name, uint16_t classType) {
    if (auto* library = dynamic_cast<MONDREL*>(owner)) return library->FIND(name, classType);
    if (auto* rtl = dynamic_cast<MDRTL*>(owner)) return rtl->FIND(name, classType);
    if (auto* object = dynamic_cast<MDXOBJECT*>(owner)) return object->FIND(name, classType);
    return nullptr;
}

}  // namespace

// Looks in the linked object if this pool has one, otherwise in the parser's library. The new
// symbols go into the parser's outside pool, not into this one.
MDSYMDEF* MDSYMPOOL::FINDOUTSIDE(const String& name, uint16_t classType) {
    MDPARSER* context = MDPARSER::GetActive();
    if (!context || !context->outsidePool) return nullptr;
    MDXREF<MDXVARIABLE> found;
    if (outsideLink_)
        found = MDXREF<MDXVARIABLE>(FindMember(outsideLink_.get(), name, classType));
    else if (context->GetLibrary())
        found = MDXREF<MDXVARIABLE>(context->GetLibrary()->FIND(name, classType));
    if (!found) return nullptr;
    MDSYMPOOL& outside = *context->outsidePool;
    const uint16_t kind = found->GetClassType();
    if (kind == MDXCLASS_METHOD || kind == MDXCLASS_PROPERTY) {
        const auto* owner = dynamic_cast<const MDXOBJECT*>(outsideLink_.get());
        MDSYMDEF* type = outside.OBJECTTYPE(owner ? owner->GetClassName() : String("MDRTL"));
        if (!type) return nullptr;
        MDSYMDEF* member = type->members->ADD(name, MDSYM_PROCEDURE);
        if (!member) return nullptr;
        // A member without a fixed type, or with an empty one, is treated as a variant.
        const uint16_t t = found->IsFixed() ? found->GETTYPE() : uint16_t(MDXVARIANT);
        member->dataType = t == MDXEMPTY ? uint16_t(MDXVARIANT) : t;
        (*member->parameters)[0]->dataType = member->dataType;
        uint16_t params = 0;
        if (MDXINFO* info = found->GetInfo()) {
            for (uint16_t i = 0; i < info->GetParamCount(); ++i) {
                const MDXINFO::Param* p = info->GetParam(i);
                if (MDSYMDEF* param = member->parameters->ADD(p->name, MDSYM_VARIABLE)) {
                    param->dataType = p->dataType;
                    if (p->flags & MDXFLAG_PARAMOPTIONAL) param->flags |= MDSYMF_OPTIONAL;
                    ++params;
                }
            }
        }
        // A member that tells nothing of its parameters is called unchecked.
        member->procedureFlags = uint8_t(MDPROCF_PUBLIC | (params ? MDPROCF_SIGNATURE : 0));
        member->flags |= MDSYMF_DEFINED;
        member->outsideLink = found;
        member->outsideClass = kind;
        return member;
    }
    if (kind == MDXCLASS_OBJECT) {
        const auto* object = dynamic_cast<const MDXOBJECT*>(found.get());
        const String cls = object ? object->GetClassName() : String("Object");
        // Each object gets a type of its own, not one shared by class name, because the type's
        // member pool is linked to this particular object for later member lookups.
        MDSYMDEF* type = outside.ADD(cls, MDSYM_OBJECTTYPE);
        MDSYMDEF* variable = outside.ADD(name, MDSYM_VARIABLE);
        if (!type || !variable) return nullptr;
        type->className = cls;
        type->dataType = MDXOBJECTTYPE;
        type->members->SetOutsideLink(found.get());
        variable->dataType = MDXOBJECTTYPE;
        variable->typeSymbol = type;
        variable->outsideLink = found;
        variable->outsideClass = kind;
        return variable;
    }
    context->CERROR(423, name, context->startColumn);
    return nullptr;
}

// Types 2 to 5 are interchangeable, so 2 fits 5, while 8 fits 2 in neither direction. A requested
// type 1 on a procedure matches only if the procedure has type 1 itself.
bool MdTypeFits(const MDSYMDEF& symbol, uint16_t type) {
    const uint16_t own = symbol.GETTYPE();
    if (symbol.kind == MDSYM_PROCEDURE && type == 1) return own == 1;
    if (type == 12 || type == own) return true;
    auto numeric = [](uint16_t t) { return t >= 2 && t <= 5; };
    return numeric(type) && numeric(own);
}

bool MdParameterFits(const MDSYMDEF& argument, const MDSYMDEF& parameter) {
    if (!MdTypeFits(parameter, argument.GETTYPE())) return false;
    // Type 8 also needs equal lengths: an argument of length 10 does not fit a parameter of length
    // 20.
    return parameter.GETTYPE() != 8 || argument.fixedLength == parameter.fixedLength;
}

// Reports labels that were used but never defined, so it must run after the last DEFINE of the
// procedure.
void MDSYMPOOL::CHECKLABELS() const {
    MDPARSER* context = MDPARSER::GetActive();
    if (!context) return;
    for (const auto& s : symbols_)
        if (s->kind == MDSYM_LABEL && !(s->flags & MDSYMF_DEFINED)) context->CERROR(963, s->name, context->startColumn);
}

// A named class reuses its existing type. An empty name makes a new type at each call, named after
// the source position.
MDSYMDEF* MDSYMPOOL::OBJECTTYPE(const String& className) {
    if (!className.IsEmpty()) {
        for (const auto& s : symbols_)
            if (s->kind == MDSYM_OBJECTTYPE && s->className.EqualsIgnoreCase(className)) return s.get();
    }
    String name = className;
    String cls = className;
    if (className.IsEmpty()) {
        const MDPARSER* context = MDPARSER::GetActive();
        const uint32_t where = context ? (uint32_t(context->line) << 16) | context->startColumn : 0;
        name = String("@Obj");
        name.AppendNumber(where);
        cls = String("Object");
    }
    MDSYMDEF* type = ADD(name, MDSYM_OBJECTTYPE);
    if (type) {
        type->className = cls;
        type->dataType = 9;
    }
    return type;
}

// Returns the operand the caller must write right after the next opcode. For an undefined symbol
// that is the previous chain head: with 10 used it returns 0 and stores 11, then with 20 used it
// returns 11 and stores 21. The 0 ends the chain.
uint16_t MDSYMDEF::REFERENCE() {
    if (flags & MDSYMF_DEFINED) return address;
    MDPARSER* context = MDPARSER::GetActive();
    if (!context || !context->codegen) return 0;
    // Runs before the position is read, so that anything it writes lies ahead of the recorded
    // operand.
    context->codegen->EMITSTMNT();
    // The operand about to be written behind the opcode heads the chain.
    const uint16_t previous = address;
    address = uint16_t(context->codegen->GetBuffer().Used() + 1);
    return previous;
}

void MDSYMDEF::DEFINE() {
    MDPARSER* context = MDPARSER::GetActive();
    if (!context || !context->codegen) return;
    context->codegen->EMITSTMNT();
    // The chain must be resolved before the next line, because the same field then takes the final
    // address. A zero address means there were no forward references.
    if (!(flags & MDSYMF_DEFINED) && address) context->codegen->GetBuffer().CHAIN(address);
    address = context->codegen->GetBuffer().Used();
    flags |= MDSYMF_DEFINED;
}

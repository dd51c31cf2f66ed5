// The compiler's string pools (MDSTRINGPOOL: texts numbered in the order
// they first appear, the numbers being p-code operands) and symbol pools
// (MDSYMPOOL of MDSYMDEF: the names of one scope, searched up a chain of
// parent pools).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "plxcore/MdxBase.h"
#include "plxcore/MdxVariable.h"
#include "rtools/String.h"

class MDSTRINGPOOL {
public:
    // The number of an equal text (names without regard to case, string
    // constants with it), else the text's new number; 0xFFFF when full.
    uint16_t ADD(const String& text, bool caseSensitive);
    // The value as "%g" text.
    uint16_t ADDNUMBER(double value);
    // Null for an unknown number.
    const String* GET(uint16_t number) const;
    uint16_t Count() const { return uint16_t(texts_.size()); }

private:
    std::vector<String> texts_;
    std::unordered_map<std::string, uint16_t> exact_;
    std::unordered_map<std::string, uint16_t> folded_;
};

enum MDSYMKIND : uint16_t {
    MDSYM_CONSTANT = 0,
    MDSYM_VARIABLE = 1,
    MDSYM_PROCEDURE = 2,
    MDSYM_ARRAY = 3,
    MDSYM_OBJECTTYPE = 4,
    MDSYM_LABEL = 6,
};

// Symbol flags.
constexpr uint8_t MDSYMF_DEFINED = 0x01;
constexpr uint8_t MDSYMF_BYVAL = 0x02;
constexpr uint8_t MDSYMF_OPTIONAL = 0x04;
// Procedure flags.
constexpr uint8_t MDPROCF_CDECL = 0x01;
constexpr uint8_t MDPROCF_PUBLIC = 0x02;
constexpr uint8_t MDPROCF_SIGNATURE = 0x04;

class MDSYMPOOL;

struct MDSYMDEF {
    String name;
    uint16_t nameNumber = 0xFFFF;
    uint16_t number = 0;
    uint16_t kind = MDSYM_VARIABLE;
    uint16_t dataType = 1;  // 1: the default type, not yet decided
    uint16_t fixedType = 12;
    uint16_t scope = 1;
    uint16_t procedureId = 0;
    uint16_t fixedLength = 0;
    uint16_t address = 0;
    uint8_t flags = 0;
    MDSYMDEF* typeSymbol = nullptr;
    // Constant: its value text.
    String value;
    // Procedure: parameters (symbol 0 is the result), locals and labels.
    std::unique_ptr<MDSYMPOOL> parameters, locals, labels;
    String libraryName, aliasName;
    uint16_t firstLine = 0, lastLine = 0;
    uint8_t procedureFlags = 0;
    // Array: declared dimensions.
    uint16_t dimensions = 0;
    // Object type: its members and class name.
    std::unique_ptr<MDSYMPOOL> members;
    String className;
    // Label: the procedure it belongs to.
    MDSYMDEF* ownerProcedure = nullptr;
    // The method, property or object outside the module this symbol stands
    // for, and its class code (1 when unknown).
    MDXREF<MDXVARIABLE> outsideLink;
    uint16_t outsideClass = 1;

    // 0 counts as 1; 1 gives any kind but a procedure the DefXXX type of
    // its first letter (a procedure without type is a Sub).
    void SETTYPE(uint16_t type);
    uint16_t GETTYPE() const { return fixedType != 12 ? fixedType : dataType; }
    // The operand for a jump or call to this label or procedure: its
    // address once defined, else the chain of its forward references.
    uint16_t REFERENCE();
    // The symbol is at the current end of the code; its references get it.
    void DEFINE();
};

class MDSYMPOOL {
public:
    MDSYMPOOL(MDSTRINGPOOL* strings, MDSYMPOOL* parent, uint16_t scope = 1);

    // A new symbol, numbered next; a procedure gets its pools and its
    // result variable as parameter 0.
    MDSYMDEF* ADD(const String& name, uint16_t kind);
    // A copy of a symbol parsed before its pool was known.
    MDSYMDEF* ADDCOPY(const MDSYMDEF& symbol);
    // Here (a symbol of no procedure or of this pool's), else in the parents.
    MDSYMDEF* FIND(const String& name) const;
    MDSYMDEF* FINDBYSTRING(uint16_t nameNumber) const;
    MDSYMDEF* FINDBYNUMBER(uint16_t number) const;
    // Only among this pool's own symbols.
    MDSYMDEF* FINDHERE(const String& name) const;
    // A name found outside the module: asked of the pool's outside link, or
    // of the library when the pool has none. A method or property becomes a
    // procedure symbol in the member pool of an object type of the outside
    // pool, an object a variable of type Object there; another kind is error
    // 423. Null when nothing has the name.
    MDSYMDEF* FINDOUTSIDE(const String& name, uint16_t classType);
    MDXVARIABLE* GetOutsideLink() const { return outsideLink_.get(); }
    void SetOutsideLink(MDXVARIABLE* link) { outsideLink_ = MDXREF<MDXVARIABLE>(link); }

    // Error 963 (text: the name) for every label here that was used but
    // never defined.
    void CHECKLABELS() const;
    // The object type of the class (found, else added with type Object); a
    // type without class name is "@Obj" and a number of the current line
    // and column, of class "Object".
    MDSYMDEF* OBJECTTYPE(const String& className);

    uint16_t Count() const { return uint16_t(symbols_.size()); }
    MDSYMPOOL* GetParent() const { return parent_; }
    void SetParent(MDSYMPOOL* parent) { parent_ = parent; }
    MDSYMDEF* GetOwner() const { return owner_; }
    void SetOwner(MDSYMDEF* owner) { owner_ = owner; }
    uint16_t GetScope() const { return scope_; }
    void SetScope(uint16_t scope) { scope_ = scope; }
    uint16_t GetProcedureId() const { return procedureId_; }
    void SetProcedureId(uint16_t id) { procedureId_ = id; }
    MDSTRINGPOOL* GetStrings() const { return strings_; }
    // Where the parameters of procedures added here look further (the
    // module pool); this pool when not set.
    void SetProcedureParent(MDSYMPOOL* pool) { procedureParent_ = pool; }
    // In order of their numbers.
    MDSYMDEF* operator[](uint16_t number) const { return symbols_[number].get(); }

private:
    MDSYMDEF* Append(std::unique_ptr<MDSYMDEF> symbol);

    MDSTRINGPOOL* strings_;
    MDSYMPOOL* parent_;
    MDSYMPOOL* procedureParent_ = nullptr;
    MDSYMDEF* owner_ = nullptr;
    MDXREF<MDXVARIABLE> outsideLink_;
    uint16_t scope_;
    uint16_t procedureId_ = 0;
    std::vector<std::unique_ptr<MDSYMDEF>> symbols_;
};

// The type may go into the symbol: Variant (12), the same type, or both
// numeric; a procedure takes no value (1) unless it is a Sub.
bool MdTypeFits(const MDSYMDEF& symbol, uint16_t type);
// An argument fits its parameter; a String parameter wants the same fixed length.
bool MdParameterFits(const MDSYMDEF& argument, const MDSYMDEF& parameter);

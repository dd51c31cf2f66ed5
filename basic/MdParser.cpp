/*
 * Holds the state that one compile or highlight run shares: symbol pools, default types, the
 * current position and the errors. Constructing the object registers it as the active compiler and
 * destroying it puts the one before back, so such objects must end in the reverse order of their
 * making. The pools exist only for a compile, and the methods that define constants or labels test
 * for them and do nothing while highlighting. Errors found here pass through CERROR, whose answer
 * says whether the compile may go on.
 */
#include "basic/MdParser.h"

#include <cstdio>

#include "basic/MdAppData.h"
#include "basic/MdCodeGen.h"
#include "basic/MdExpression.h"
#include "basic/MdTokens.h"
#include "basic/Mondrel.h"

MDPARSER::MDPARSER(MONDREL* library, bool highlight) : library_(library), highlight_(highlight) {
    for (uint16_t& t : defTypes_) t = 12;
    if (!highlight) {
        substituteConstants = true;
        dateLiterals = true;
        imageStrings = std::make_unique<MDSTRINGPOOL>();
        otherStrings = std::make_unique<MDSTRINGPOOL>();
        MDSTRINGPOOL* names = imageStrings.get();
        labelPool = std::make_unique<MDSYMPOOL>(otherStrings.get(), nullptr);
        constantPool = std::make_unique<MDSYMPOOL>(otherStrings.get(), nullptr);
        typePool = std::make_unique<MDSYMPOOL>(names, nullptr);
        globalPool = std::make_unique<MDSYMPOOL>(names, nullptr, 0);
        procedurePool = std::make_unique<MDSYMPOOL>(names, globalPool.get());
        modulePool = std::make_unique<MDSYMPOOL>(names, procedurePool.get());
        // The two pools refer to each other: modulePool needs procedurePool as its parent when it
        // is built, so the link back can be set only now.
        procedurePool->SetProcedureParent(modulePool.get());
        staticPool = std::make_unique<MDSYMPOOL>(names, nullptr);
        outsidePool = std::make_unique<MDSYMPOOL>(names, nullptr, 5);
        declarationPool = modulePool.get();
        codegen = std::make_unique<MDCODEGEN>();
    }
    MDAPPDATA* app = GETMDAPPDATA();
    previous_ = static_cast<MDPARSER*>(app->compiler);
    app->compiler = this;
}

MDPARSER::~MDPARSER() {
    // The tokens go first, while this object is still whole and registered as the active compiler.
    tokens.reset();
    GETMDAPPDATA()->compiler = previous_;
}

MDPARSER* MDPARSER::GetActive() { return static_cast<MDPARSER*>(GETMDAPPDATA()->compiler); }

bool MDPARSER::CERROR(uint16_t code, const String& text, uint16_t column1) {
    if (highlight_) return true;
    ++errorCount;
    if (firstError == 0) firstError = code;
    // A later error of the same statement is counted but not passed on, until NewStatement clears
    // the flag. Without a library the first error already stops the compile.
    if (statementError) return !abort;
    statementError = true;
    if (!library_ || !library_->CERROR(code, text, line, column1, endColumn)) abort = true;
    // No image can be built, or the code is too large: nothing goes on.
    if (code == 7 || code == 978) abort = true;
    return !abort;
}

uint16_t MDPARSER::DefaultType(const String& name) const {
    if (name.IsEmpty()) return 12;
    char c = name[0];
    if (c == '_') c = 'Z';
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' ? defTypes_[c - 'A'] : 12;
}

void MDPARSER::DEFINEDEFTYPE(uint16_t type, char first, char last) {
    auto index = [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' : c - 'A'; };
    if (!last) last = first;
    // The letters A to C give the indexes 0 to 2; a range whose last letter lies before its first
    // changes nothing.
    const int from = index(first), to = index(last);
    for (int i = from; i <= to; ++i)
        if (i >= 0 && i < 26) defTypes_[i] = type;
}

MDSYMDEF* MDPARSER::DEFINECONSTANT(const String& name, const String& value) {
    if (!constantPool) return nullptr;
    if (constantPool->FIND(name)) {
        CERROR(977, name, startColumn);
        return nullptr;
    }
    MDSYMDEF* constant = constantPool->ADD(name, MDSYM_CONSTANT);
    if (constant) {
        constant->value = value;
        constant->dataType = 8;
    }
    return constant;
}

MDSYMDEF* MDPARSER::DEFINECONSTANT(const String& name, double value, uint16_t type) {
    // Exactly: the scanner reads the text back in place of the name.
    MDSYMDEF* constant = DEFINECONSTANT(name, MDEXPRESSION::NumberText(value));
    if (constant) constant->dataType = type;
    return constant;
}

// Two pools take part: labelPool holds the label names of the whole module with their owners,
// which shows duplicates and jumps into another procedure; the procedure's own pool holds the
// label that its jumps refer to.
void MDPARSER::DEFINELABEL(const String& name) {
    if (!labelPool) return;
    if (labelPool->FIND(name)) {
        CERROR(959, name, startColumn);
        return;
    }
    MDSYMDEF* entry = labelPool->ADD(name, MDSYM_LABEL);
    if (entry) entry->ownerProcedure = currentProcedure;
    MDSYMPOOL* own = currentProcedure ? currentProcedure->labels.get() : labelPool.get();
    // A jump ahead has already put the label into the procedure's pool through USELABEL. That same
    // entry must be defined, or the waiting jumps would not get their target.
    MDSYMDEF* label = own == labelPool.get() ? entry : own->FIND(name);
    if (!label) label = own->ADD(name, MDSYM_LABEL);
    if (label) label->DEFINE();
}

uint16_t MDPARSER::USELABEL(const String& name) {
    if (!labelPool) return 0;
    const MDSYMDEF* entry = labelPool->FIND(name);
    if (entry && entry->ownerProcedure != currentProcedure) {
        CERROR(963, name, startColumn);
        return 0;
    }
    // Outside procedures the parser refuses labels; only a defined one is found.
    if (!currentProcedure) return entry ? const_cast<MDSYMDEF*>(entry)->REFERENCE() : 0;
    MDSYMPOOL* own = currentProcedure->labels.get();
    MDSYMDEF* label = own->FIND(name);
    if (!label) label = own->ADD(name, MDSYM_LABEL);
    return label ? label->REFERENCE() : 0;
}

/*
 * Keeps a library's modules in an array of their own, apart from the members of the object base,
 * and resolves names across both and the run-time library. Compiling and loading end the same way:
 * a module gets this library as parent, an image, and a place in modules_. The state of the
 * running program lives in the application data, so the static functions act on whichever program
 * runs, not on one library. Errors and breaks are first written into the library's fields and then
 * announced through the host's links, whose handlers read them with the getters.
 */
#include "basic/Mondrel.h"

#include <memory>

#include "basic/BasicDll.h"
#include "basic/MdAppData.h"
#include "basic/MdDisassembler.h"
#include "basic/MdModule.h"
#include "basic/MdParser.h"
#include "basic/MdRtl.h"
#include "basic/MdRuntime.h"
#include "basic/MdTokens.h"
#include "rtools/ObStream.h"

// ---------------------------------------------------------------- factory

MDXBASE* MDFACTORY::CREATE(uint32_t creator, uint16_t id) {
    if (creator != MDX_CREATOR) return nullptr;
    switch (id) {
    case MDID_MONDREL: return new MONDREL(nullptr);
    case MDID_MODULE: return new MDMODULE(String());
    case MDID_METHOD: return new MDMETHOD(String(), MDXEMPTY, nullptr);
    case MDID_PROPERTY: return new MDPROPERTY(String(), MDXVARIANT, nullptr);
    default: return nullptr;
    }
}

MDXOBJECT* MDFACTORY::CreateObject(const String& className) {
    if (className.EqualsIgnoreCase(String("Mondrel"))) return new MONDREL(nullptr);
    if (className.EqualsIgnoreCase(String("MondrelModule"))) return new MDMODULE(String());
    return nullptr;
}

// ---------------------------------------------------------------- library

MONDREL::MONDREL(MONDREL* parent)
    : MDXOBJECT(String("Mondrel")),
      varFactory_(new MDXVARIABLE),
      modules_(new MDXARRAY(MDXVARIANT)),
      rtl_(new MDRTL(String("@MDRTL"), this)),
      parentLibrary_(parent) {
    SetFlag(MDFLAG_ACTIVE);
    MDAPPDATA* app = GETMDAPPDATA();
    // The count is shared by all libraries: the one that finds it at 0 registers the factory, and
    // a second one only raises it from 1 to 2.
    if (app->libraryCount++ == 0) {
        app->factory = new MDFACTORY;
        MDXBASE::AddFactory(app->factory);
    }
}

MONDREL::~MONDREL() {
    MDAPPDATA* app = GETMDAPPDATA();
    // The last library takes the factory out of the object model's list before deleting it, or the
    // list would keep a pointer to a freed object.
    if (--app->libraryCount == 0 && app->factory) {
        MDXBASE::RemoveFactory(app->factory);
        delete app->factory;
        app->factory = nullptr;
    }
}

void MONDREL::SetParentLibrary(MONDREL* parent) {
    parentLibrary_ = parent;
    SetParent(parent);
}

MDMODULE* MONDREL::MAKEMODULE(const String& name, const String& source) {
    // The local reference holds the module during set-up. The returned pointer carries no
    // reference, so a caller relies on the module staying in modules_. The name is not checked for
    // duplicates.
    MDXREF<MDMODULE> module(new MDMODULE(name));
    module->SetSource(source);
    module->SetParent(this);
    modules_->Put(module.get(), modules_->Count());
    return module.get();
}

void MONDREL::INSERT(MDXVARIABLE* variable) {
    if (auto* module = dynamic_cast<MDMODULE*>(variable)) {
        module->SetParent(this);
        modules_->Put(module, modules_->Count());
    } else {
        Insert(variable);
    }
}

void MONDREL::REMOVE(MDXVARIABLE* variable) {
    // Must make the same distinction as INSERT, since modules and other variables lie in different
    // containers.
    if (dynamic_cast<MDMODULE*>(variable)) modules_->Remove(variable);
    else Remove(variable);
}

// Removes from the end, so no remaining index shifts. Objects of the object base stay.
void MONDREL::CLEAR() {
    while (modules_->Count() > 0) modules_->Remove(modules_->Count() - 1);
}

MDMODULE* MONDREL::FINDMODULE(const String& name) const {
    for (uint32_t i = 0; i < modules_->Count(); ++i) {
        auto* m = dynamic_cast<MDMODULE*>(modules_->Get(i));
        if (m && m->GetName().EqualsIgnoreCase(name)) return m;
    }
    return nullptr;
}

// The text is emptied first, so a null module or one without an image gives false and no stale
// listing.
bool MONDREL::DISASSEMBLE(MDMODULE* module, String& text) {
    text = String();
    if (module && module->GetImage()) {
        MDDISASSEMBLER dis(*module->GetImage());
        dis.DISASSEMBLE(text);
    }
    return !text.IsEmpty();
}

bool MONDREL::COMPILE(MDMODULE* module) {
    if (!module) return false;
    module->CLEAR();
    std::unique_ptr<MDIMAGE> image = MdCompile(this, module->GetSource(), includeFolder_);
    if (!image) return false;
    // MdCompile gets only the source and the include folder, so name and comment are added here.
    // This has to happen before the move, which leaves the pointer empty.
    image->SetName(module->GetName());
    image->SetComment(module->GetComment());
    return module->SETIMAGE(std::move(image));
}

void MONDREL::HIGHLIGHT(const String& line, MDTEXTPORTIONS& portions) {
    // The tokens keep the parser's address; declared first, the parser is destroyed after them.
    MDPARSER context(this, true);
    MDTOKENS tokens(line, &context);
    tokens.HILITE(portions);
}

bool MONDREL::LOADOLDMODULES(ObStream& stream) {
    uint16_t tag = 0;
    uint32_t unused = 0;
    int16_t count = 0;
    // The header is a 16-bit tag, 32 bits that are read only to get past them, and a signed count;
    // a count of 0 or less loads nothing and gives true.
    stream >> tag >> unused >> count;
    if (stream.GetError() || tag != 0x4C42) return false;
    for (int16_t i = 0; i < count; ++i) {
        auto image = std::make_unique<MDIMAGE>();
        if (!image->LOAD(stream)) return false;
        MDXREF<MDMODULE> module(new MDMODULE(image->GetName()));
        // Source and comment are copied while the image is still owned here, because SETIMAGE
        // takes it over. A failure in a later round leaves the modules of earlier rounds in the
        // library.
        module->SetSource(image->GetSource());
        module->SetComment(image->GetComment());
        module->SetParent(this);
        if (!module->SETIMAGE(std::move(image))) return false;
        modules_->Put(module.get(), uint32_t(i));
    }
    return true;
}

MDXVARIABLE* MONDREL::FIND(const String& name, uint16_t classType, uint32_t value) const {
    if ((classType == MDXCLASS_ANY || classType == MDXCLASS_OBJECT) && name.EqualsIgnoreCase(String("@MDRTL")))
        return rtl_.get();
    if (MDXVARIABLE* hit = rtl_->FIND(name, classType, value)) {
        // The mark is set on the member itself, so it remains after this search.
        hit->SetFlag(MDFLAG_RTL);
        return hit;
    }
    MDMODULE* named = nullptr;
    for (uint32_t i = 0; i < modules_->Count(); ++i) {
        auto* m = dynamic_cast<MDMODULE*>(modules_->Get(i));
        // A hidden module is skipped with all its members, also as a candidate for Main;
        // FINDMODULE still finds it.
        if (!m || m->IsSet(MDFLAG_HIDDEN)) continue;
        if (m->GetName().EqualsIgnoreCase(name)) {
            if (classType == MDXCLASS_OBJECT || classType == MDXCLASS_ANY) return m;
            // A search for a method cannot answer with the module, so it is only remembered. The
            // loop goes on: with a module Foo and a method Foo in a later module, the method wins
            // over Foo's Main.
            named = m;
        }
        if (MDXVARIABLE* hit = m->MDXOBJECT::FIND(name, classType)) return hit;
    }
    if (named && (classType == MDXCLASS_METHOD || classType == MDXCLASS_ANY)) {
        // A module's name used as a procedure runs its Main.
        if (MDXVARIABLE* main = named->MDXOBJECT::FIND(String("Main"), MDXCLASS_METHOD)) return main;
    }
    return MDXOBJECT::FIND(name, classType);
}

void MONDREL::ACTIVATEOBJECT(const String* name, bool active) {
    auto apply = [&](MDXVARIABLE* v) {
        if (!v) return;
        if (active) v->SetFlag(MDFLAG_ACTIVE);
        else v->ResetFlag(MDFLAG_ACTIVE);
    };
    // The base search is called directly, so modules and the run-time library are out of reach
    // here. An unknown name changes nothing, and a null name means every object of the base.
    if (name) {
        apply(MDXOBJECT::FIND(*name, MDXCLASS_OBJECT));
        return;
    }
    for (uint32_t i = 0; i < GetObjects().Count(); ++i) apply(GetObjects().Get(i));
}

void MONDREL::SETVARFACTORY(MDXVARIABLE* variable) {
    // Stores a copy, so later changes to the caller's variable have no effect; null keeps the
    // present one.
    if (variable) varFactory_ = MDXREF<MDXVARIABLE>(new MDXVARIABLE(*variable));
}

// ---------------------------------------------------------------- the running program

void MONDREL::STOP() {
    // With no program running the instance is null; the functions of this section then do nothing
    // or answer false, null or 0.
    if (MDINSTANCE* i = GETMDAPPDATA()->instance) i->STOPALL();
}

bool MONDREL::ISRUNNING() { return GETMDAPPDATA()->instance != nullptr; }

MDMETHOD* MONDREL::GETACTIVEMETHOD(uint16_t level) {
    MDINSTANCE* i = GETMDAPPDATA()->instance;
    return i ? i->GETACTIVEMETHOD(level) : nullptr;
}

void MONDREL::ERROR(uint16_t code) {
    if (MDINSTANCE* i = GETMDAPPDATA()->instance) i->SETERROR(code);
}

void MONDREL::FATALERROR(uint16_t code) {
    if (MDINSTANCE* i = GETMDAPPDATA()->instance) i->FATALERROR(code);
}

uint16_t MONDREL::GETERR() {
    MDINSTANCE* i = GETMDAPPDATA()->instance;
    return i ? i->errorCode : 0;
}

uint16_t MONDREL::GETERL() {
    MDINSTANCE* i = GETMDAPPDATA()->instance;
    return i ? i->errorLine : 0;
}

// ---------------------------------------------------------------- errors and breaks

uint16_t MONDREL::BREAKPOINT(uint16_t line, uint16_t column1, uint16_t column2) {
    STEPPOINTPOSITION(line, column1, column2);
    // Set after STEPPOINTPOSITION, which clears the flag, and before the handler, which can tell a
    // breakpoint from a single step by it.
    breakFlag_ = true;
    return BREAKHDL();
}

uint16_t MONDREL::STEPPOINT(uint16_t line, uint16_t column1, uint16_t column2) {
    STEPPOINTPOSITION(line, column1, column2);
    return BREAKHDL();
}

void MONDREL::STEPPOINTPOSITION(uint16_t line, uint16_t column1, uint16_t column2) {
    errorCode_ = 0;
    errorLine_ = line;
    errorColumn1_ = column1;
    errorColumn2_ = column2;
    compileFlag_ = false;
    breakFlag_ = false;
}

uint16_t MONDREL::BREAKHDL() { return breakLink_ ? breakLink_->OnBreak(*this) : MD_BREAK_NOCHANGE; }

// Without a link the answer is false, which stops a compile at its first error.
bool MONDREL::ERRORHDL() { return errorLink_ && errorLink_->OnError(*this); }

void MONDREL::MAKEERRORTEXT(uint16_t code, const String* argument) {
    // The text is a format with one text argument, "%s"; it has no limit of
    // its own but that of a String.
    String text = BASICRESSTRING(uint16_t(MD_ERRORTEXT_BASE + code));
    // A code without a text of its own gets the text of code 0.
    if (text.IsEmpty()) {
        errorText_ = BASICRESSTRING(MD_ERRORTEXT_BASE);
        return;
    }
    // Only the first placeholder is replaced: in "a %s b" it is found at 2, erased to "a  b", and
    // "x" inserted at 2 gives "a x b". A null argument just removes it, and a "%s" inside the
    // argument stays as it is.
    const uint16_t at = text.Search("%s");
    if (at != STRING_NOTFOUND) {
        text.Erase(at, 2);
        text.Insert(argument ? *argument : String(), at);
    }
    errorText_ = text;
}

bool MONDREL::CERROR(uint16_t code, const String& text, uint16_t line, uint16_t column1, uint16_t column2) {
    MAKEERRORTEXT(code, &text);
    errorCode_ = code;
    errorLine_ = line;
    errorColumn1_ = column1;
    errorColumn2_ = column2;
    compileFlag_ = true;
    return ERRORHDL();
}

bool MONDREL::RTERROR(uint16_t code, uint16_t line, uint16_t column1, uint16_t column2) {
    // Run-time errors carry no argument, so a placeholder in the text vanishes.
    MAKEERRORTEXT(code, nullptr);
    errorCode_ = code;
    errorLine_ = line;
    errorColumn1_ = column1;
    errorColumn2_ = column2;
    compileFlag_ = false;
    return ERRORHDL();
}

// ---------------------------------------------------------------- stream

bool MONDREL::STOREDATA(ObStream& stream) const {
    // The order is base data, 16-bit module count, modules; LOADDATA must read the same order.
    if (!MDXOBJECT::STOREDATA(stream)) return false;
    stream << uint16_t(modules_->Count());
    for (uint32_t i = 0; i < modules_->Count(); ++i) {
        const MDXVARIABLE* m = modules_->Get(i);
        if (!m || !MDXBASE::Store(stream, *m)) return false;
    }
    return stream.GetError() == 0;
}

bool MONDREL::LOADDATA(ObStream& stream, uint16_t version) {
    if (!MDXOBJECT::LOADDATA(stream, version)) return false;
    // Loaded modules replace the present ones instead of joining them.
    CLEAR();
    uint16_t count = 0;
    stream >> count;
    if (stream.GetError()) return false;
    for (uint16_t i = 0; i < count; ++i) {
        MDXREF<MDXBASE> object(MDXBASE::Load(stream));
        auto* module = dynamic_cast<MDMODULE*>(object.get());
        // Null when nothing was loaded or the object is of another class; modules read before it
        // stay in the library.
        if (!module) return false;
        // The module knows its library before LOADCOMPLETED runs and before a search can find it.
        module->SetParent(this);
        module->LOADCOMPLETED();
        modules_->Put(module, i);
    }
    return true;
}

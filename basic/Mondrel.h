// A BASIC library (MONDREL): an object of the object model that owns its
// modules, its run-time library object "@MDRTL" and its error state with the
// message text. It finds modules, methods and properties by name, stops and
// observes the running program and tells its host of errors and breaks.
// MDFACTORY re-creates libraries, modules, methods and properties when the
// object model loads them.
#pragma once

#include <cstdint>

#include "plxcore/MdxBase.h"
#include "plxcore/MdxObject.h"
#include "rtools/String.h"

class MDMETHOD;
class MDMODULE;
class MDRTL;
class MDTEXTPORTIONS;
class MONDREL;

// Object ids of the interpreter's classes (creator "MDX ").
constexpr uint16_t MDID_MONDREL = 0x646D;
constexpr uint16_t MDID_MODULE = 0x6D62;
constexpr uint16_t MDID_METHOD = 0x6D65;
constexpr uint16_t MDID_PROPERTY = 0x7262;

// Flags of the object model's flags word that the library uses.
constexpr uint16_t MDFLAG_HIDDEN = 0x0100;  // a module FIND skips
constexpr uint16_t MDFLAG_ACTIVE = 0x0200;  // ACTIVATEOBJECT
constexpr uint16_t MDFLAG_RTL = 0x0400;     // a member FIND got from "@MDRTL"

// Answer of a break link that changes nothing.
constexpr uint16_t MD_BREAK_NOCHANGE = 8;

// What a host (the IDE, the spreadsheet) hears of a library.
class MDERRORLINK {
public:
    virtual ~MDERRORLINK() = default;
    // A compile or run-time error is in the library's error state; false
    // stops a compile.
    virtual bool OnError(MONDREL& library) = 0;
};

class MDBREAKLINK {
public:
    virtual ~MDBREAKLINK() = default;
    // A breakpoint or single step stopped at the library's error position;
    // the answer becomes the frame's debug flags (8: no change).
    virtual uint16_t OnBreak(MONDREL& library) = 0;
};

class MDFACTORY : public MDXFACTORY {
public:
    MDXBASE* CREATE(uint32_t creator, uint16_t id) override;
    MDXOBJECT* CreateObject(const String& className) override;
};

class MONDREL : public MDXOBJECT {
public:
    explicit MONDREL(MONDREL* parent = nullptr);
    ~MONDREL() override;

    uint16_t GetId() const override { return MDID_MONDREL; }
    bool LOADDATA(ObStream& stream, uint16_t version) override;
    bool STOREDATA(ObStream& stream) const override;

    MONDREL* GetParentLibrary() const { return parentLibrary_; }
    void SetParentLibrary(MONDREL* parent);

    // --- Modules
    MDMODULE* MAKEMODULE(const String& name, const String& source);
    void INSERT(MDXVARIABLE* variable);
    void REMOVE(MDXVARIABLE* variable);
    void CLEAR();
    MDXARRAY& GetModules() { return *modules_; }
    MDMODULE* FINDMODULE(const String& name) const;
    // The module's listing; false when it is empty.
    bool DISASSEMBLE(MDMODULE* module, String& text);
    // Compiles the module's source into its image; false after errors
    // (each reported through CERROR), the module then keeps no image.
    bool COMPILE(MDMODULE* module);
    // The folder $INCLUDE files of the modules are read from (the folder of
    // the library's storage); empty: none is read.
    const String& GetIncludeFolder() const { return includeFolder_; }
    void SetIncludeFolder(const String& folder) { includeFolder_ = folder; }
    bool LOADOLDMODULES(ObStream& stream);
    // Appends the highlight portions of a source line for the editor.
    void HIGHLIGHT(const String& line, MDTEXTPORTIONS& portions);

    // --- Names: "@MDRTL", the run-time library, the modules and their
    // members, a module name as its "Main", then the object base.
    MDXVARIABLE* FIND(const String& name, uint16_t classType, uint32_t value = 0x80000000) const;
    MDRTL* GetRtl() const { return rtl_.get(); }
    void ACTIVATEOBJECT(const String* name, bool active);
    MDXVARIABLE* GetVarFactory() const { return varFactory_.get(); }
    void SETVARFACTORY(MDXVARIABLE* variable);

    // --- The running program
    static void STOP();
    static bool ISRUNNING();
    static MDMETHOD* GETACTIVEMETHOD(uint16_t level);
    static void ERROR(uint16_t code);
    static void FATALERROR(uint16_t code);
    static uint16_t GETERR();
    static uint16_t GETERL();

    // --- Errors and breaks for the host
    void SetErrorLink(MDERRORLINK* link) { errorLink_ = link; }
    void SetBreakLink(MDBREAKLINK* link) { breakLink_ = link; }
    uint16_t BREAKPOINT(uint16_t line, uint16_t column1, uint16_t column2);
    uint16_t STEPPOINT(uint16_t line, uint16_t column1, uint16_t column2);
    uint16_t BREAKHDL();
    bool ERRORHDL();
    void MAKEERRORTEXT(uint16_t code, const String* argument);
    bool CERROR(uint16_t code, const String& text, uint16_t line, uint16_t column1, uint16_t column2);
    bool RTERROR(uint16_t code, uint16_t line, uint16_t column1, uint16_t column2);

    const String& GetErrorText() const { return errorText_; }
    uint16_t GetErrorCode() const { return errorCode_; }
    uint16_t GetErrorLine() const { return errorLine_; }
    uint16_t GetErrorColumn1() const { return errorColumn1_; }
    uint16_t GetErrorColumn2() const { return errorColumn2_; }
    bool IsCompileError() const { return compileFlag_; }
    bool IsBreak() const { return breakFlag_; }

private:
    // Records a break or step position (error code 0).
    void STEPPOINTPOSITION(uint16_t line, uint16_t column1, uint16_t column2);

    MDXREF<MDXVARIABLE> varFactory_;
    MDXREF<MDXARRAY> modules_;
    MDXREF<MDRTL> rtl_;
    MONDREL* parentLibrary_ = nullptr;
    MDERRORLINK* errorLink_ = nullptr;
    MDBREAKLINK* breakLink_ = nullptr;
    String errorText_;
    String includeFolder_;
    uint16_t errorLine_ = 0;
    uint16_t errorColumn1_ = 0;
    uint16_t errorColumn2_ = 0;
    uint16_t errorCode_ = 0;
    bool compileFlag_ = false;
    bool breakFlag_ = false;
};

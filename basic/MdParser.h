// The context of one compile or highlight run of the BASIC compiler
// (MDPARSER): the position of the current symbol, the flags the scanner
// reads, and the error state of the run. While a run lasts it is the active
// compiler of the interpreter's process-wide state.
#pragma once

#include <cstdint>
#include <memory>

#include "basic/MdSymbols.h"
#include "rtools/String.h"

class MDCODEGEN;
class MONDREL;

class MDPARSER {
public:
    // Highlighting reports no errors. The library (may be null) hears of
    // compile errors.
    MDPARSER(MONDREL* library, bool highlight);
    ~MDPARSER();
    MDPARSER(const MDPARSER&) = delete;
    MDPARSER& operator=(const MDPARSER&) = delete;

    // The registered context, or null.
    static MDPARSER* GetActive();

    // Reports a compile error at the current symbol: only the first of a
    // statement reaches the library; every one is counted. False when the
    // compile is to stop.
    // Column 1 is where the error is shown to begin (the outermost open
    // bracket, or the symbol); the end column is the symbol's.
    bool CERROR(uint16_t code, const String& text, uint16_t column1);
    // A new statement may report its first error again.
    void NewStatement() { statementError = false; }

    bool IsHighlight() const { return highlight_; }

    // The DefXXX type of a name's first letter ('_' as Z); Variant (12)
    // until a DefXXX statement says otherwise.
    uint16_t DefaultType(const String& name) const;
    // The letters first..last (last 0: first only) get the type.
    void DEFINEDEFTYPE(uint16_t type, char first, char last = 0);
    // A constant with its value text (a String constant; a number of the
    // type as its "%g" text); error 977 when the name is one already. While
    // scanning, the constant's name stands for a literal of its value.
    MDSYMDEF* DEFINECONSTANT(const String& name, const String& value);
    MDSYMDEF* DEFINECONSTANT(const String& name, double value, uint16_t type = 5);

    // The pools of a compile run (null while highlighting): module pool ->
    // procedure pool -> global pool.
    std::unique_ptr<MDSTRINGPOOL> imageStrings, otherStrings;
    std::unique_ptr<MDSYMPOOL> labelPool, constantPool, typePool, globalPool, modulePool, staticPool,
        procedurePool, outsidePool;
    MDSYMPOOL* declarationPool = nullptr;
    std::unique_ptr<MDCODEGEN> codegen;
    // The procedure being compiled, or null at module level.
    MDSYMDEF* currentProcedure = nullptr;

    // A label at the current end of the code: error 959 when the module has
    // it already.
    void DEFINELABEL(const String& name);
    // The jump operand for a label of the current procedure; a label of
    // another procedure is error 963.
    uint16_t USELABEL(const String& name);
    uint16_t optionBase = 0;
    // $INCLUDE files are read from this folder only (the module's library
    // folder); empty: none.
    String includeFolder;
    MONDREL* GetLibrary() const { return library_; }

    // Written by the scanner.
    uint16_t line = 0;
    uint16_t startColumn = 0;
    uint16_t endColumn = 0;
    uint16_t bracketDepth = 0;
    // Read by the scanner, set by the parser.
    bool substituteConstants = false;
    bool dateLiterals = false;
    bool statementError = false;
    // The error state of the run.
    uint16_t errorCount = 0;
    uint16_t firstError = 0;
    bool abort = false;

private:
    MONDREL* library_;
    bool highlight_;
    uint16_t defTypes_[26];
    MDPARSER* previous_;
};

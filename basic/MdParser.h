// The context of one compile or highlight run of the BASIC compiler
// (MDPARSER): the position of the current symbol, the flags the scanner
// reads, and the error state of the run. While a run lasts it is the active
// compiler of the interpreter's process-wide state.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "basic/MdSymbols.h"
#include "rtools/String.h"

class MDCODEGEN;
class MDIMAGE;
class MDTOKENS;
class MONDREL;

// Compiles a module's source to its p-code image; null after any error (each
// reported to the library with line and columns). Files of $INCLUDE lines
// are read from the include folder only.
std::unique_ptr<MDIMAGE> MdCompile(MONDREL* library, const String& source, const String& includeFolder = String());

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

    // --- The statement parser (MdStatements.cpp)
    std::unique_ptr<MDTOKENS> tokens;
    // Parses one statement; false when compiling stops, the input ended or
    // a token closing the block being parsed was read.
    bool PARSE();
    // Parses statements until one of the tokens closes the block; answers
    // that token, 0 (after error 966 naming the block's end) when the input
    // ended first.
    uint16_t PARSEBLOCK(std::initializer_list<uint16_t> ends);
    // Consumes the token, else error 952 naming it.
    bool TESTTOKEN(uint16_t token);
    // The With symbol of the innermost With block, or null.
    MDSYMDEF* withSymbol = nullptr;
    bool optionExplicit = false;
    // Where new variables go: the declaration pool, or the module pool
    // (visible only in the procedure) in a Static procedure.
    bool staticProcedure = false;
    MDSYMPOOL* NewSymbols() const { return staticProcedure ? modulePool.get() : declarationPool; }
    // The local that holds the result of the function being compiled.
    MDSYMDEF* resultVariable = nullptr;
    // Depth of nested expressions, limited so that deep nesting is an error
    // and no overflow of the stack.
    uint16_t expressionDepth = 0;
    uint16_t expressionOperators = 0;
    // Depth of nested statements (blocks, line-form If), limited likewise.
    uint16_t statementDepth = 0;
    // Calls of the module's procedures met before their definition: checked
    // against the signature at the end, and given their omitted optional
    // arguments there.
    struct FORWARDCALL {
        MDSYMDEF* procedure;
        uint16_t argcAt;  // the ARGC or ARGC0 instruction
        uint16_t callAt;  // the CALL instruction
        uint16_t given;
        uint16_t line, column;
    };
    std::vector<FORWARDCALL> forwardCalls;
    // Names found outside the module, by their upper-case text.
    std::unordered_map<std::string, MDSYMDEF*> outsideNames;

private:
    struct EXITBLOCK {
        uint16_t token;  // Sub, Function, Do, For; 0 for With
        uint16_t chain;  // Exit jumps waiting for the block's end
        MDSYMDEF* with;  // the With symbol outside the block
    };
    // The declarations of module-level arrays and objects: their code runs
    // once, when the module's first procedure is called.
    struct MODULEDIM {
        MDSYMDEF* symbol;
        std::vector<std::pair<int16_t, int16_t>> bounds;
        uint16_t className;  // 0xFFFF: no object to create
    };
    bool ParseStatement();
    bool ParseOneStatement();
    void SkipStatement();
    bool AtStatementEnd();
    void PUSHBLOCK(uint16_t token, MDSYMDEF* with);
    void POPBLOCK();
    uint16_t InnermostEnd() const;
    bool ParseChannel(bool forced);
    bool ParseLabel(String& name);
    void DoAssignOrCall();
    void DoLet(bool set);
    void DoConst();
    void DoDefType();
    void DoOption();
    void DoDim(uint16_t keyword);
    void DoReDim();
    void DoErase();
    void DoStatic();
    void DoType();
    void DoDeclare();
    void DoProcedure(uint16_t keyword, bool isStatic, bool isPrivate);
    MDSYMDEF* ParseHeader(bool isFunction, bool declare, bool& duplicate);
    bool ParseAsClause(MDSYMDEF& symbol, uint16_t suffix, bool procedureResult);
    void DoEnd();
    void DoIf();
    void IfLine(uint16_t falseJump);
    void DoDo();
    void DoWhile();
    void DoFor();
    void DoWith();
    void DoExit();
    void DoGoto(uint8_t opcode);
    void DoReturn();
    void DoOn();
    void DoResume();
    void DoPrint();
    void DoWrite();
    void DoInput();
    void DoLineInput();
    void DoOpen();
    void DoClose();
    void DoName();
    void DoSelect();
    void DoCall();
    void DoError();
    void DoStray(uint16_t token);
    void EmitModuleInit();
    void ResolveForwardCalls();
    void EmitModuleDim(const MODULEDIM& dim);
    std::vector<EXITBLOCK> exitBlocks_;
    // The tokens ending the block being parsed (the first one names it),
    // and those of the blocks around it.
    std::vector<uint16_t> ends_;
    std::vector<std::vector<uint16_t>> outerEnds_;
    std::vector<MODULEDIM> moduleDims_;
    // Every procedure calls the module's initialisation first.
    uint16_t initChain_ = 0;
    uint16_t blockEnd_ = 0;
    uint16_t caseCount_ = 0;
    bool blockEnded_ = false;
    // Next i, j: the next loop out ends with this statement too.
    bool pendingNext_ = false;
    friend std::unique_ptr<MDIMAGE> MdCompile(MONDREL*, const String&, const String&);

private:
    MONDREL* library_;
    bool highlight_;
    uint16_t defTypes_[26];
    MDPARSER* previous_;
};

// The statement parser of the BASIC compiler (members of MDPARSER): reads a
// module statement by statement, checks where each may stand, keeps the
// nesting of blocks for their end tokens and for Exit, and has the code
// generator emit each statement's p-code with the expressions of
// MDEXPRESSION. The compile driver MdCompile is here too.
//
// Code of the blocks (L: an offset, chains as in MDBUFFER):
//   If c Then ... ElseIf d Then ... Else ... End If
//       c JUMP.F a | ... JUMP end | a: d JUMP.F b | ... JUMP end | b: ... | end:
//   Do [While|Until c] ... Loop [While|Until c]
//       L: [c JUMP.F|JUMP.T exit] ... [c JUMP.T|JUMP.F L] [JUMP L] exit:
//   For v = a To b [Step s] ... Next
//       v a b s INITFOR | L: TESTFOR exit | ... NEXT JUMP L | exit:
//   Select Case x: the value goes into a hidden variable and every Case item
//   becomes comparisons with it (the run time has no Case instructions):
//       x STORE t | t a EQ JUMP.T body | t b GE t c LE AND JUMP.T body |
//       JUMP next | body: ... JUMP end | next: ... | end:
// Every procedure starts with GOSUB to the module's initialisation, which
// makes the module-level arrays and objects once (guarded by IsEmpty).
#include <cmath>
#include <cstdio>

#include "basic/MdAppData.h"
#include "basic/MdCodeGen.h"
#include "basic/MdExpression.h"
#include "basic/MdImage.h"
#include "basic/MdOpCode.h"
#include "basic/MdParser.h"
#include "basic/MdSymbols.h"
#include "basic/MdTokens.h"
#include "basic/Mondrel.h"
#include "plxcore/MdxBase.h"

namespace {

// Turns BASIC statements into p-code in one pass: a statement is parsed and its code is emitted
// before the next one is read. PARSE takes one statement, the Do methods read the rest of it
// through the token stream and MDEXPRESSION, and block statements call PARSEBLOCK, which runs
// PARSE until an end token turns up. Jumps whose target is not known yet are threaded into chains
// and patched when the place is reached. PARSEBLOCK and POPBLOCK put the shared nesting state back
// as it was. MdCompile drives the loop, then fixes forward calls and emits the module
// initialisation, in that order.
constexpr uint16_t kVariant = 12;
// Bounds the recursion from ParseStatement through a block method and PARSEBLOCK back to PARSE.
// The procedure itself takes the first level, so 199 are left for the statements nested in it.
constexpr uint16_t kMaxStatementDepth = 200;

// Else counts as an end because in the line form of If it closes the statement before it without a
// ':'. Callers only peek at the end and leave it unread.
bool IsStatementEnd(uint16_t t) { return t == MDTK_EOS || t == MDTK_EOL || t == MDTK_ELSE; }
bool IsComparison(uint16_t t) {
    return t == MDTK_EQ || t == MDTK_NE || t == MDTK_LT || t == MDTK_GT || t == MDTK_LE || t == MDTK_GE;
}
// The default covers MDTK_GE and any other token as well, so callers check IsComparison first, as
// DoSelect does.
uint8_t ComparisonOpCode(uint16_t t) {
    switch (t) {
    case MDTK_EQ: return MD_EQ;
    case MDTK_NE: return MD_NE;
    case MDTK_LT: return MD_LT;
    case MDTK_GT: return MD_GT;
    case MDTK_LE: return MD_LE;
    default: return MD_GE;
    }
}

// Where a statement may stand.
struct STATEMENTROW {
    uint16_t token;
    bool module;
    bool procedure;
};
// A token without a row is refused with error 954 before the switch in ParseOneStatement, so a new
// statement needs a row here and a case there. Else, ElseIf, End If, Loop, Next, Until and Wend
// have a row but no case: met outside their block they fall through to DoStray.
constexpr STATEMENTROW kStatements[] = {
    {MDTK_CALL, false, true},      {MDTK_CLOSE, false, true},     {MDTK_CONST, true, true},
    {MDTK_DECLARE, true, false},   {MDTK_DEFTYPE, true, false},   {MDTK_DIM, true, true},
    {MDTK_DO, false, true},        {MDTK_ELSE, false, true},      {MDTK_ELSEIF, false, true},
    {MDTK_ENDIF, false, true},     {MDTK_END, false, true},       {MDTK_ERASE, false, true},
    {MDTK_EXIT, false, true},      {MDTK_FOR, false, true},       {MDTK_FUNCTION, true, false},
    {MDTK_GOSUB, false, true},     {MDTK_GLOBAL, true, false},    {MDTK_GOTO, false, true},
    {MDTK_IF, false, true},        {MDTK_INPUT, false, true},     {MDTK_LET, false, true},
    {MDTK_LINEINPUT, false, true}, {MDTK_LOOP, false, true},      {MDTK_NAME, false, true},
    {MDTK_NEXT, false, true},      {MDTK_ON, false, true},        {MDTK_OPEN, false, true},
    {MDTK_OPTION, true, false},    {MDTK_PRINT, false, true},     {MDTK_PRIVATE, true, false},
    {MDTK_PUBLIC, true, false},    {MDTK_REDIM, false, true},     {MDTK_RESUME, false, true},
    {MDTK_RETURN, false, true},    {MDTK_SELECT, false, true},    {MDTK_SET, false, true},
    {MDTK_STATIC, true, true},     {MDTK_STOP, false, true},      {MDTK_SUB, true, false},
    {MDTK_TYPE, true, false},      {MDTK_UNTIL, false, true},     {MDTK_WHILE, false, true},
    {MDTK_WEND, false, true},      {MDTK_WITH, false, true},      {MDTK_WRITE, false, true},
};

const STATEMENTROW* FindStatement(uint16_t token) {
    for (const STATEMENTROW& row : kStatements)
        if (row.token == token) return &row;
    return nullptr;
}

// Judges the number by its text and not by its value, so 100 passes and 1.5 fails on the point. It
// looks at the symbol read last, so the number has to be consumed with NEXT before the call.
bool IsLabelNumber(MDTOKENS& t) {
    const String& text = t.GetSymbol();
    if (text.IsEmpty() || t.GetValue() < 0) return false;
    for (uint16_t i = 0; i < text.Len(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- the parse loop

bool MDPARSER::PARSE() {
    if (abort) return false;
    NewStatement();
    uint16_t t = tokens->PEEK();
    if (t == MDTK_EOS || t == MDTK_EOL) {
        tokens->NEXT();
        // A lone separator is an empty statement and parsing goes on. Only a line end that is also
        // the end of the input makes the result false and so stops the loop of the caller.
        return !(t == MDTK_EOL && tokens->AtEndOfInput());
    }
    return ParseStatement();
}

bool MDPARSER::ParseStatement() {
    // Blocks inside blocks, deeper than any program needs: error 16, and
    // the compile ends (the blocks around cannot be closed any more).
    if (statementDepth >= kMaxStatementDepth) {
        tokens->ERROR(16, String());
        abort = true;
        return false;
    }
    // The depth is taken back right after the call, so it counts open nesting and not statements:
    // ten statements in a row inside one Do all run at the same depth.
    ++statementDepth;
    const bool goOn = ParseOneStatement();
    --statementDepth;
    return goOn;
}

// Returns false when the block around is over or the compile is aborted, and true to go on, also
// after an error that was skipped. When a block is over, blockEnded_ tells whether its own end
// token was read. The order matters: a pending Next first, then labels, block ends, the statement
// itself, and last the check that nothing is left behind it.
bool MDPARSER::ParseOneStatement() {
    MDTOKENS& T = *tokens;
    // The flag stands for a Next that is not in the text. With "Next j, i" the inner loop has read
    // "j," and the block of the outer loop arrives here with i as the next token. It ends as if a
    // Next had just been read, and its DoFor then checks i. If the innermost open block is not a
    // For, error 966 is given.
    if (pendingNext_) {
        pendingNext_ = false;
        if (!ends_.empty() && ends_.front() == MDTK_NEXT) {
            blockEnd_ = MDTK_NEXT;
            blockEnded_ = true;
            return false;
        }
        T.ERROR(966, String("Loop/Next/Wend"));
    }
    uint16_t t = T.PEEK();
    // Labels: a name directly followed by ':', or a line number.
    for (;;) {
        // The loop allows several labels before a statement: "10 again: x = 1" defines 10 and
        // again and then goes on with x. ISLABEL consumes the ':' it finds, so it may only be
        // asked when the token is a name.
        const bool named = t == MDTK_SYMBOL && T.ISLABEL();
        if (!named && t != MDTK_NUMBER) break;
        T.NEXT();
        if (!named && !IsLabelNumber(T)) {
            T.ERROR(951, t);
            SkipStatement();
            return true;
        }
        const String label = T.GetSymbol();
        // Labels belong to a procedure. One at module level is reported with 974, but the
        // statement behind it is still parsed.
        if (currentProcedure)
            DEFINELABEL(label);
        else
            T.ERROR(974, label);
        t = T.PEEK();
        // A label may stand alone. The separator stays unread, and the next PARSE takes it as an
        // empty statement.
        if (t == MDTK_EOS || t == MDTK_EOL) return true;
    }
    uint16_t line = 0, column = 0;
    // The start of the statement is kept now because SETSTMNT is called further down, after the
    // token has been consumed.
    T.PeekPosition(line, column);
    // The end of the block being parsed.
    if (!ends_.empty()) {
        // The ends of the open block are tried before the statement table. Otherwise a correct
        // Next, Loop or Else would reach DoStray and be reported as misplaced.
        for (uint16_t end : ends_) {
            if (t != end) continue;
            codegen->SETSTMNT(line, column);
            T.NEXT();
            blockEnd_ = t;
            blockEnded_ = true;
            return false;
        }
        // The end of an enclosing block: this one lacks its end.
        for (const std::vector<uint16_t>& outer : outerEnds_) {
            // Take a Do inside a For that meets Next before its Loop: ends_ holds Loop and an
            // outer list holds Next. Error 966 names the missing Loop, Next is pushed back, and
            // the PARSEBLOCK of the Do returns 0. The For then reads the same Next as its regular
            // end, so one missing end gives one error.
            for (uint16_t end : outer) {
                if (t != end) continue;
                // Shown at the token, which stays for the block it ends.
                T.NEXT();
                T.ERROR(966, T.TOKENTEXT(ends_.front()));
                T.PUSH(t);
                blockEnded_ = false;
                return false;
            }
        }
    }
    if (t == MDTK_SYMBOL || t == '.' || t == MDTK_ERROR) {
        if (!currentProcedure) {
            T.NEXT();
            T.ERROR(974, t);
            SkipStatement();
            return true;
        }
        // For a name or a leading '.' the token is not consumed here, because the expression in
        // DoAssignOrCall has to begin with it. Error is consumed, since DoError wants only the
        // code behind it.
        codegen->SETSTMNT(line, column);
        if (t == MDTK_ERROR) {
            T.NEXT();
            DoError();
        } else {
            DoAssignOrCall();
        }
    } else {
        T.NEXT();
        const STATEMENTROW* row = FindStatement(t);
        if (!row) {
            T.ERROR(954, t);
            SkipStatement();
            return true;
        }
        if (currentProcedure && !row->procedure) {
            T.ERROR(973, t);
            SkipStatement();
            return true;
        }
        if (!currentProcedure && !row->module) {
            T.ERROR(974, t);
            SkipStatement();
            return true;
        }
        // Declarations that may stand at module level only get no statement position. Sub and
        // Function are the exception, because DoProcedure emits code at once.
        if (row->procedure || t == MDTK_SUB || t == MDTK_FUNCTION) codegen->SETSTMNT(line, column);
        switch (t) {
        case MDTK_CALL: DoCall(); break;
        case MDTK_CLOSE: DoClose(); break;
        case MDTK_CONST: DoConst(); break;
        case MDTK_DECLARE: DoDeclare(); break;
        case MDTK_DEFTYPE: DoDefType(); break;
        case MDTK_DIM:
        case MDTK_GLOBAL:
        case MDTK_PUBLIC: DoDim(t); break;
        case MDTK_PRIVATE:
            // Private leads three ways: to a procedure, to DoStatic, which itself looks for Sub or
            // Function, or to a plain declaration that DoDim treats like Dim, because only Global
            // and Public choose the global pool.
            if (T.PEEK() == MDTK_SUB || T.PEEK() == MDTK_FUNCTION)
                DoProcedure(T.NEXT(), false, true);
            else if (T.PEEK() == MDTK_STATIC) {
                T.NEXT();
                DoStatic();
            } else {
                DoDim(t);
            }
            break;
        case MDTK_DO: DoDo(); break;
        case MDTK_END: DoEnd(); break;
        case MDTK_ERASE: DoErase(); break;
        case MDTK_EXIT: DoExit(); break;
        case MDTK_FOR: DoFor(); break;
        case MDTK_FUNCTION:
        case MDTK_SUB: DoProcedure(t, false, false); break;
        case MDTK_GOSUB: DoGoto(MD_GOSUB); break;
        case MDTK_GOTO: DoGoto(MD_JUMP); break;
        case MDTK_IF: DoIf(); break;
        case MDTK_INPUT: DoInput(); break;
        case MDTK_LET: DoLet(false); break;
        case MDTK_SET: DoLet(true); break;
        case MDTK_LINEINPUT: DoLineInput(); break;
        case MDTK_NAME: DoName(); break;
        case MDTK_ON: DoOn(); break;
        case MDTK_OPEN: DoOpen(); break;
        case MDTK_OPTION: DoOption(); break;
        case MDTK_PRINT: DoPrint(); break;
        case MDTK_REDIM: DoReDim(); break;
        case MDTK_RESUME: DoResume(); break;
        case MDTK_RETURN: DoReturn(); break;
        case MDTK_SELECT: DoSelect(); break;
        case MDTK_STATIC: DoStatic(); break;
        case MDTK_STOP: codegen->GEN(MD_STOP); break;
        case MDTK_TYPE: DoType(); break;
        case MDTK_WHILE: DoWhile(); break;
        case MDTK_WITH: DoWith(); break;
        case MDTK_WRITE: DoWrite(); break;
        default: DoStray(t); break;
        }
        // Errors that the lower layers leave in the shared error state are picked up after the
        // statement and become compile errors at the current symbol. The state is reset first, so
        // a later statement does not report the same error again.
        if (const uint16_t modelError = MDXBASE::GETERROR()) {
            MDXBASE::RESETERROR();
            T.ERROR(modelError, String());
        }
    }
    if (abort) return false;
    const uint16_t last = T.GetToken();
    // Some statements have read their separator themselves, and after "Next j, i" the name i is
    // still to come for the outer loop. In both cases the test for leftover tokens below would
    // give a false error.
    if (last == MDTK_EOS || last == MDTK_EOL || pendingNext_) return true;
    const uint16_t next = T.PEEK();
    if (IsStatementEnd(next)) return true;
    // Anything left on the statement is an error: in "Stop 5" the 5 is reported with 951, and the
    // rest is skipped so that it does not cause errors of its own.
    T.NEXT();
    T.ERROR(951, next);
    SkipStatement();
    return true;
}

void MDPARSER::SkipStatement() {
    // Stops in front of the separator and does not consume it. Else stops it too, so an error in
    // the Then part of a line form If does not swallow the Else part.
    for (uint16_t t = tokens->PEEK(); !IsStatementEnd(t); t = tokens->PEEK()) tokens->NEXT();
}

bool MDPARSER::AtStatementEnd() { return IsStatementEnd(tokens->PEEK()); }

// Parses statements up to one of the given ends and returns that token, already consumed, or 0
// when the end is missing. The list must not be empty, and its first entry is the one named in
// error messages, so the token that really closes the block goes first, as End If does before
// Else.
uint16_t MDPARSER::PARSEBLOCK(std::initializer_list<uint16_t> ends) {
    // The list around is saved only when there is one. The outermost block therefore leaves
    // outerEnds_ empty, and the code below takes that as the sign to clear ends_ and not to
    // restore it.
    if (!ends_.empty()) outerEnds_.push_back(ends_);
    ends_.assign(ends);
    blockEnded_ = false;
    blockEnd_ = 0;
    while (PARSE()) {
    }
    // The result is taken before the flag is cleared. A flag left set would make the block around
    // believe that its own end had been read too.
    const uint16_t ended = blockEnded_ ? blockEnd_ : 0;
    blockEnded_ = false;
    const uint16_t primary = ends_.front();
    if (outerEnds_.empty()) {
        ends_.clear();
    } else {
        ends_ = std::move(outerEnds_.back());
        outerEnds_.pop_back();
    }
    // At the end of the input the missing end is reported once and the compile is aborted, so the
    // blocks around do not report theirs as well. When the token of an enclosing block ended this
    // one, the error has been given already and parsing goes on.
    if (!ended && !abort && tokens->AtEndOfInput()) {
        tokens->ERROR(966, tokens->TOKENTEXT(primary));
        abort = true;
    }
    return ended;
}

// On a mismatch the token found stays unread and only the error is recorded. Most callers ignore
// the result and carry on as if the expected token had been there.
bool MDPARSER::TESTTOKEN(uint16_t token) {
    if (tokens->PEEK() == token) {
        tokens->NEXT();
        return true;
    }
    tokens->ERROR(952, tokens->TOKENTEXT(token));
    return false;
}

void MDPARSER::PUSHBLOCK(uint16_t token, MDSYMDEF* with) {
    // The entry keeps the With object that was in force before, which POPBLOCK puts back, so
    // nested With blocks unwind correctly. A null argument leaves the object around in force, so a
    // '.' inside a For within a With still has its object. The chain starts at 0, meaning no Exit
    // yet.
    exitBlocks_.push_back({token, 0, withSymbol});
    if (with) withSymbol = with;
}

void MDPARSER::POPBLOCK() {
    if (exitBlocks_.empty()) return;
    const EXITBLOCK block = exitBlocks_.back();
    exitBlocks_.pop_back();
    withSymbol = block.with;
    // The Exit jumps of the block land at the current end of the code, so this must run after the
    // last code of the block. Called before the jump back of a loop, Exit would land on that jump
    // and the loop would go on.
    codegen->GetBuffer().CHAIN(block.chain);
}

uint16_t MDPARSER::InnermostEnd() const { return ends_.empty() ? 0 : ends_.front(); }

// Accepts a name or a whole number. On failure the offending token has been consumed and 955
// reported, and callers then emit no jump at all.
bool MDPARSER::ParseLabel(String& name) {
    const uint16_t t = tokens->NEXT();
    if (t == MDTK_SYMBOL || (t == MDTK_NUMBER && IsLabelNumber(*tokens))) {
        name = tokens->GetSymbol();
        return true;
    }
    tokens->ERROR(955, t);
    return false;
}

// A channel: '#' and its number (or the number alone when forced) with an
// optional ','. No date literal starts with its '#'.
bool MDPARSER::ParseChannel(bool forced) {
    // This has to be off before the PEEK, because peeking already scans the '#'. Both ways out
    // switch it on again. When the result is true, the caller emits its own code and then MD_STDIO
    // to leave the channel.
    dateLiterals = false;
    const uint16_t t = tokens->PEEK();
    if (t != '#' && !forced) {
        dateLiterals = true;
        return false;
    }
    if (t == '#') tokens->NEXT();
    MDEXPRESSION channel(*this, MDEXPRESSION::MODE_VALUE);
    dateLiterals = true;
    if (tokens->PEEK() == ',') tokens->NEXT();
    channel.GEN(MD_LOAD);
    codegen->GEN(MD_CHANNEL);
    return true;
}

// ---------------------------------------------------------------- assignments and calls

void MDPARSER::DoAssignOrCall() {
    MDEXPRESSION target(*this, MDEXPRESSION::MODE_STATEMENT);
    if (tokens->PEEK() != MDTK_EQ) {
        target.GEN(MD_CALL);
        return;
    }
    tokens->NEXT();
    // An expression that already has an error is not checked again, so one mistake gives one
    // message.
    if (!target.IsError() && !target.IsAssignable()) target.ERROR(956, String());
    MDEXPRESSION value(*this, MDEXPRESSION::MODE_VALUE);
    // Code comes out in the order of the GEN calls and not of the source: the value on the right
    // is loaded first, then the target stores it. Swapping the two calls would leave the store
    // without its value.
    value.GEN(MD_LOAD);
    target.GEN(MD_STORE);
}

void MDPARSER::DoCall() {
    MDEXPRESSION target(*this, MDEXPRESSION::MODE_STATEMENT);
    target.GEN(MD_CALL);
}

void MDPARSER::DoLet(bool set) {
    MDEXPRESSION target(*this, MDEXPRESSION::MODE_TARGET);
    if (set && !target.IsError() && target.DataType() != MDXOBJECTTYPE) target.ERROR(420, String());
    TESTTOKEN(MDTK_EQ);
    MDEXPRESSION value(*this, MDEXPRESSION::MODE_VALUE);
    value.GEN(MD_LOAD);
    target.GEN(set ? MD_SET : MD_STORE);
}

// Error n raises the error n: the run-time library's Err raises the code
// it is given.
void MDPARSER::DoError() {
    MDEXPRESSION code(*this, MDEXPRESSION::MODE_VALUE);
    if (code.IsError()) return;
    // For "Error 5" the code is the load of 5, the object @MDRTL, an empty argument list and the
    // put to its member Err. That is the same order as an assignment, value first and target after
    // it.
    code.GEN(MD_LOAD);
    codegen->GEN(MD_OBJECT, imageStrings->ADD(String("@MDRTL"), false));
    codegen->GEN(MD_ARGC0);
    codegen->GEN(MD_PUT, imageStrings->ADD(String("Err"), false), 1);
}

// ---------------------------------------------------------------- declarations

void MDPARSER::DoConst() {
    MDTOKENS& T = *tokens;
    for (;;) {
        // The name itself stands for no constant while it is defined.
        substituteConstants = false;
        const uint16_t t = T.NEXT();
        substituteConstants = true;
        if (t != MDTK_SYMBOL) {
            T.ERROR(953, t);
            SkipStatement();
            return;
        }
        const String name = T.GetSymbol();
        uint16_t type = T.GetDataType();
        // Reported at the name; the constant keeps its first value.
        const bool twice = constantPool->FIND(name) != nullptr;
        if (twice) T.ERROR(977, name);
        if (T.PEEK() == MDTK_AS) {
            T.NEXT();
            if (T.NEXT() == MDTK_DATATYPE)
                type = T.GetDataType();
            else
                T.ERROR(951, T.GetToken());
        }
        TESTTOKEN(MDTK_EQ);
        MDEXPRESSION value(*this, MDEXPRESSION::MODE_VALUE);
        // For a name that is defined twice the type and the value are still parsed, so the token
        // stream stays in step. Only the definition is left out.
        if (twice) {
        } else if (value.IsText() && (type == kVariant || type == 8)) {
            DEFINECONSTANT(name, value.Text());
        } else if (value.IsNumber() && type != 8) {
            const double v = value.Value();
            if (type == kVariant) {
                const bool integral = v == std::trunc(v);
                // Without a written type the value decides: 32767 becomes type 2, 40000 type 3,
                // and both 2.5 and 3000000000 become type 5, the first for its fraction and the
                // second for its size.
                type = integral && v >= -32768 && v <= 32767 ? 2 : integral && std::fabs(v) <= 2147483647.0 ? 3 : 5;
            }
            DEFINECONSTANT(name, v, type);
        } else if (!value.IsError()) {
            // Error 13 means that the value is a constant of the wrong kind, such as a text for an
            // Integer. Error 2 means that it is no constant at all. A value with an error of its
            // own has been reported already.
            T.ERROR(value.IsNumber() || value.IsText() ? 13 : 2, name);
        }
        if (T.PEEK() != ',') return;
        substituteConstants = false;
        T.NEXT();
    }
}

void MDPARSER::DoDefType() {
    MDTOKENS& T = *tokens;
    // The type belongs to the keyword token itself, so it has to be taken before the next token
    // replaces it.
    const uint16_t type = T.GetDataType();
    for (;;) {
        uint16_t t = T.NEXT();
        if (t != MDTK_SYMBOL) {
            T.ERROR(953, t);
            return;
        }
        const char first = T.GetSymbol()[0];
        char last = 0;
        if (T.PEEK() == MDTK_MINUS) {
            T.NEXT();
            t = T.NEXT();
            if (t != MDTK_SYMBOL) {
                T.ERROR(953, t);
                return;
            }
            last = T.GetSymbol()[0];
        }
        auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
        // Only the first character of each name counts, and case does not matter: a-C passes, C-A
        // is refused with error 2. A single letter has last 0 and skips the comparison.
        if (last && upper(last) < upper(first))
            T.ERROR(2, String());
        else
            DEFINEDEFTYPE(type, first, last);
        if (T.PEEK() != ',') return;
        T.NEXT();
    }
}

void MDPARSER::DoOption() {
    MDTOKENS& T = *tokens;
    const uint16_t t = T.NEXT();
    if (t == MDTK_BASE) {
        const uint16_t n = T.NEXT();
        // The base is the lower bound that DoDim uses when a dimension names none. Values other
        // than 0 and 1 are refused and leave it unchanged.
        if (n == MDTK_NUMBER && (T.GetValue() == 0 || T.GetValue() == 1))
            optionBase = uint16_t(T.GetValue());
        else
            T.ERROR(952, String("0/1"));
    } else if (t == MDTK_EXPLICIT) {
        optionExplicit = true;
    } else {
        T.ERROR(976, t);
        SkipStatement();
    }
}

// Reads the type behind an As that the caller has consumed and stores it in the symbol. The suffix
// is the type character of the name, with kVariant meaning none. The result is false only where no
// type follows, and then the data type of the symbol is left alone.
bool MDPARSER::ParseAsClause(MDSYMDEF& symbol, uint16_t suffix, bool procedureResult) {
    MDTOKENS& T = *tokens;
    const uint16_t t = T.NEXT();
    uint16_t type = kVariant;
    if (t == MDTK_DATATYPE) {
        type = T.GetDataType();
        if (type == MDXOBJECTTYPE) symbol.typeSymbol = typePool->OBJECTTYPE(String());
        if (type == MDXSTRING && T.PEEK() == MDTK_MUL) {
            T.NEXT();
            const double v = MDEXPRESSION::CONSTVALUE(*this);
            // Rounds to the nearest whole number, halves away from zero, so String * 10.5 gets
            // length 11. A length out of range is reported and clamped, 40000 to 32767, so the
            // cast below always fits.
            double rounded = v > 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
            if (rounded < 0 || rounded > 32767) {
                T.ERROR(9, symbol.name);
                rounded = rounded < 0 ? 0 : 32767;
            }
            symbol.fixedLength = uint16_t(rounded);
        }
    } else if (t == MDTK_ANY) {
        type = kVariant;
    } else if (t == MDTK_SYMBOL) {
        if (T.GetDataType() != kVariant) T.ERROR(2, T.GetSymbol());
        // An object type of a class outside the module.
        symbol.typeSymbol = outsidePool->OBJECTTYPE(T.GetSymbol());
        type = MDXOBJECTTYPE;
    } else {
        T.ERROR(951, t);
        return false;
    }
    // A procedure cannot return an object. After the error the type falls back to a variant, so
    // the code that follows still has a usable type.
    if (procedureResult && type == MDXOBJECTTYPE) {
        T.ERROR(2, symbol.name);
        type = kVariant;
    }
    // A suffix and an As clause may stand together only if they agree: x% As Integer passes, x% As
    // Long is an error.
    if (suffix != kVariant && suffix != type) T.ERROR(procedureResult ? 968 : 957, symbol.name);
    symbol.dataType = type;
    return true;
}

void MDPARSER::DoDim(uint16_t keyword) {
    MDTOKENS& T = *tokens;
    const bool global = keyword == MDTK_GLOBAL || keyword == MDTK_PUBLIC;
    // Static declares into the module pool, visible only in its procedure.
    const bool isStatic = keyword == MDTK_STATIC;
    MDSYMPOOL* pool = global ? globalPool.get() : isStatic ? modulePool.get() : NewSymbols();
    if (T.PEEK() == MDTK_SHARED) T.NEXT();
    for (;;) {
        NewStatement();
        const uint16_t t = T.NEXT();
        if (t != MDTK_SYMBOL) {
            T.ERROR(953, t);
            SkipStatement();
            return;
        }
        const String name = T.GetSymbol();
        const uint16_t suffix = T.GetDataType();
        const bool twice = pool->FINDHERE(name) != nullptr;
        if (twice) T.ERROR(957, name);
        std::unique_ptr<MDEXPRLIST> bounds;
        if (T.PEEK() == '(') bounds = MDEXPRESSION::BOUNDS(*this);
        // A name declared twice is parsed into this throwaway symbol. The rest of the declaration
        // is still checked, but the first symbol keeps its type and dimensions, and no code is
        // emitted for the second.
        MDSYMDEF scratch;
        MDSYMDEF* s = twice ? &scratch : pool->ADD(name, bounds ? MDSYM_ARRAY : MDSYM_VARIABLE);
        if (!s) return;
        s->name = name;
        if (T.PEEK() == MDTK_AS) {
            T.NEXT();
            ParseAsClause(*s, suffix, false);
        } else {
            // Type 1 stands for "no type written". It is kept apart from kVariant so that later
            // code can tell a chosen type from a missing one.
            s->SETTYPE(suffix == kVariant ? 1 : suffix);
        }
        const bool makeObject = s->GETTYPE() == MDXOBJECTTYPE && s->typeSymbol && !s->typeSymbol->className.IsEmpty() &&
                                !s->typeSymbol->className.EqualsIgnoreCase(String("Object"));
        if (bounds) s->dimensions = uint16_t(bounds->items.size());
        // A plain variable needs no code, and neither does an array with empty parentheses, which
        // gets its memory from a later ReDim. Only arrays with bounds and variables of a named
        // class do.
        const bool withCode = !twice && ((bounds && !bounds->items.empty() && !bounds->error) || makeObject);
        // In a Static procedure every Dim is static.
        if (withCode && (!currentProcedure || pool == modulePool.get())) {
            // Made once: module-level declarations when the module is first
            // used, static ones when their procedure first runs.
            MODULEDIM dim{s, {}, makeObject ? imageStrings->ADD(s->typeSymbol->className, false) : uint16_t(0xFFFF)};
            bool constant = true;
            if (bounds) {
                for (const MDEXPRITEM& item : bounds->items) {
                    const MDEXPRNODE* lower = item.lower.get();
                    const MDEXPRNODE* upper = item.node.get();
                    if ((lower && !lower->IsNumber()) || !upper->IsNumber()) constant = false;
                    // These bounds go into the p-code as 16-bit constants, so they must be known
                    // now. Dim a(10) under Option Base 1 gives the pair 1 and 10. Once one bound
                    // is no constant, the flag stays false and no more pairs are added.
                    const double lo = lower ? lower->value : optionBase, hi = constant ? upper->value : 0;
                    if (constant && (lo < -32768 || lo > 32767 || hi < -32768 || hi > 32767)) {
                        T.ERROR(9, name);
                        constant = false;
                    }
                    if (constant) dim.bounds.emplace_back(int16_t(lo), int16_t(hi));
                }
            }
            if (!constant) {
                // The range check above may have reported error 9 already, and then no second
                // error is given for the same declaration.
                if (!statementError) T.ERROR(2, name);
            } else if (currentProcedure) {
                // Static: in place, guarded.
                MDCODEGEN& g = *codegen;
                // The code asks IsEmpty for the variable and jumps over the making when the answer
                // is false, so the array or object survives later calls of the procedure.
                g.GEN(MD_ARGC);
                g.GEN(MD_LOAD, MdVarRef(s->scope, s->number), kVariant);
                g.GEN(MD_ARGV);
                g.GEN(MD_CALL, imageStrings->ADD(String("IsEmpty"), false));
                const uint16_t skip = g.GEN(MD_JUMPF, 0);
                moduleDims_.push_back(std::move(dim));
                EmitModuleDim(moduleDims_.back());
                // Taken out again because this declaration is made where it stands. Left in the
                // list, EmitModuleInit would emit it for the whole module too.
                moduleDims_.pop_back();
                g.GetBuffer().PATCH(skip, g.GetBuffer().Used());
            } else {
                moduleDims_.push_back(std::move(dim));
            }
        } else if (withCode) {
            // An ordinary Dim in a procedure runs each time it is reached, so its bounds may be
            // any expressions and are computed at run time.
            if (bounds) {
                MDEXPRESSION::GENBOUNDS(*this, *bounds);
                codegen->GEN(MD_DIM, MdVarRef(s->scope, s->number), uint16_t(s->GETTYPE() | MD_VAR_ARRAY));
            } else {
                codegen->GEN(MD_CREATE, s->nameNumber, imageStrings->ADD(s->typeSymbol->className, false));
                codegen->GEN(MD_SET, MdVarRef(s->scope, s->number), MDXOBJECTTYPE);
            }
        }
        if (T.PEEK() != ',') return;
        T.NEXT();
    }
}

void MDPARSER::EmitModuleDim(const MODULEDIM& dim) {
    MDCODEGEN& g = *codegen;
    const MDSYMDEF& s = *dim.symbol;
    // 0xFFFF marks a declaration without a class, that is an array. Anything else is the number of
    // the class name, and the object is created and set.
    if (dim.className != 0xFFFF) {
        g.GEN(MD_CREATE, s.nameNumber, dim.className);
        g.GEN(MD_SET, MdVarRef(s.scope, s.number), MDXOBJECTTYPE);
        return;
    }
    g.GEN(MD_ARGC);
    for (const auto& [lower, upper] : dim.bounds) {
        // The signed bounds are stored by bit pattern: -5 is emitted as 65531. For the bounds 1
        // and 10 the code is ARGC, CONST 1, ARGV, CONST 10, ARGV and then DIM, lower bound before
        // upper.
        g.GEN(MD_CONST, uint16_t(lower));
        g.GEN(MD_ARGV);
        g.GEN(MD_CONST, uint16_t(upper));
        g.GEN(MD_ARGV);
    }
    g.GEN(MD_DIM, MdVarRef(s.scope, s.number), uint16_t(s.GETTYPE() | MD_VAR_ARRAY));
}

void MDPARSER::EmitModuleInit() {
    // The chain holds the GOSUB at the start of the procedures. When it is empty there is no
    // procedure that could use the module variables, and no code is needed.
    if (!initChain_) return;
    MDCODEGEN& g = *codegen;
    // Points the collected GOSUBs here, so this must run after the last procedure has been parsed.
    // The final MD_RETURN goes back into the procedure that made the call.
    g.GetBuffer().CHAIN(initChain_);
    for (const MODULEDIM& dim : moduleDims_) {
        g.GEN(MD_ARGC);
        g.GEN(MD_LOAD, MdVarRef(dim.symbol->scope, dim.symbol->number), kVariant);
        g.GEN(MD_ARGV);
        g.GEN(MD_CALL, imageStrings->ADD(String("IsEmpty"), false));
        const uint16_t skip = g.GEN(MD_JUMPF, 0);
        EmitModuleDim(dim);
        g.GetBuffer().PATCH(skip, g.GetBuffer().Used());
    }
    g.GEN(MD_RETURN, 0);
}

// Checks the calls that were compiled before the header of their procedure was known, and supplies
// the optional arguments they left out. It needs the signatures of all procedures, so it runs
// after the whole module has been parsed.
void MDPARSER::ResolveForwardCalls() {
    MDBUFFER& code = codegen->GetBuffer();
    for (const FORWARDCALL& call : forwardCalls) {
        const MDSYMDEF& proc = *call.procedure;
        if (!(proc.procedureFlags & MDPROCF_SIGNATURE) || !proc.parameters) continue;
        const MDSYMPOOL& params = *proc.parameters;
        // Entry 0 of the parameter pool is the result, so the real parameters are numbered from 1
        // and their count is one less.
        const size_t count = params.Count() > 0 ? params.Count() - 1u : 0u;
        bool wrong = call.given > count;
        size_t omitted = 0;
        for (size_t i = call.given + 1; i <= count; ++i) {
            // For Sub s(a, Optional b, Optional c) called with one argument, i runs over 2 and 3
            // and omitted ends at 2. A single parameter in that range that is not optional makes
            // the call wrong.
            if (params[uint16_t(i)]->flags & MDSYMF_OPTIONAL)
                omitted = i - call.given;
            else
                wrong = true;
        }
        if (wrong) {
            // The position in the context is moved to the call first, so that the error is shown
            // there and not at the end of the source where the parser stopped.
            line = call.line;
            startColumn = endColumn = call.column;
            CERROR(969, proc.name, call.column);
            continue;
        }
        if (!omitted) continue;
        // The call jumps to a copy of itself that adds the omitted
        // arguments, and back.
        if (code.Data()[call.argcAt] == MD_ARGC0) code.PatchByte(call.argcAt, MD_ARGC);
        // A call is an opcode and a 16-bit name, three bytes, exactly the size of a jump. For a
        // call at 100 and a stub at 500, the call becomes JUMP 500, and the stub adds the empty
        // arguments, makes the call and jumps to 103. Name and opcode must be read before
        // PatchByte overwrites them. The stub lies behind the last procedure, so no code runs into
        // it.
        const uint16_t stub = code.Used();
        const uint16_t name = code.Word(uint16_t(call.callAt + 1));
        const uint8_t opcode = code.Data()[call.callAt];
        for (size_t i = 0; i < omitted; ++i) {
            codegen->GEN(MD_EMPTY);
            codegen->GEN(MD_ARGV);
        }
        codegen->GEN(opcode, name);
        codegen->GEN(MD_JUMP, uint16_t(call.callAt + 3));
        code.PatchByte(call.callAt, MD_JUMP);
        code.PATCH(uint16_t(call.callAt + 1), stub);
    }
}

void MDPARSER::DoReDim() {
    MDTOKENS& T = *tokens;
    if (T.PEEK() == MDTK_SHARED) T.NEXT();
    const bool preserve = T.PEEK() == MDTK_PRESERVE;
    if (preserve) T.NEXT();
    for (;;) {
        NewStatement();
        const uint16_t t = T.NEXT();
        if (t != MDTK_SYMBOL) {
            T.ERROR(953, t);
            SkipStatement();
            return;
        }
        const String name = T.GetSymbol();
        const uint16_t suffix = T.GetDataType();
        MDSYMDEF* s = declarationPool->FIND(name);
        std::unique_ptr<MDEXPRLIST> bounds = MDEXPRESSION::BOUNDS(*this);
        const uint16_t count = uint16_t(bounds->items.size());
        MDSYMDEF scratch;
        scratch.name = name;
        MDSYMDEF* added = s ? nullptr : NewSymbols()->ADD(name, MDSYM_ARRAY);
        if (!s && !added) return;
        // For an array that is already declared, an As clause is read into the throwaway symbol
        // and only compared. For a new name it goes straight into the new symbol.
        MDSYMDEF& declared = s ? scratch : *added;
        if (T.PEEK() == MDTK_AS) {
            T.NEXT();
            ParseAsClause(declared, suffix, false);
        } else if (!s) {
            declared.SETTYPE(suffix == kVariant ? 1 : suffix);
        }
        if (!s) {
            s = &declared;
            s->dimensions = count;
        } else if (s->kind != MDSYM_ARRAY) {
            T.ERROR(2, name);
        } else {
            // Zero dimensions mean an array declared with empty parentheses. The first ReDim fixes
            // the number: after Dim a() and ReDim a(1, 2), a later ReDim a(5) gives error 975.
            if (s->dimensions && count != s->dimensions) T.ERROR(975, name);
            // A ReDim without As leaves type 1, which is treated as a variant and so accepts the
            // declared type. A named type must match it, or error 8 is given.
            const uint16_t wanted = declared.dataType == 1 ? uint16_t(kVariant) : declared.dataType;
            if (wanted != kVariant && wanted != s->GETTYPE()) T.ERROR(8, name);
            if (!s->dimensions) s->dimensions = count;
        }
        if (!bounds->error && count && s->kind == MDSYM_ARRAY) {
            MDEXPRESSION::GENBOUNDS(*this, *bounds);
            codegen->GEN(preserve ? MD_REDIMP : MD_REDIM, MdVarRef(s->scope, s->number),
                         uint16_t(s->GETTYPE() | MD_VAR_ARRAY));
        }
        if (T.PEEK() != ',') return;
        T.NEXT();
    }
}

void MDPARSER::DoErase() {
    MDTOKENS& T = *tokens;
    for (;;) {
        const uint16_t t = T.NEXT();
        if (t != MDTK_SYMBOL) {
            T.ERROR(953, t);
            return;
        }
        const String name = T.GetSymbol();
        MDSYMDEF* s = declarationPool->FIND(name);
        if (!s) {
            if (optionExplicit) T.ERROR(960, name);
            s = NewSymbols()->ADD(name, MDSYM_ARRAY);
            if (s) s->SETTYPE(1);
        }
        // Besides arrays a plain variant variable is accepted, because it may hold an array at run
        // time.
        if (s && s->kind != MDSYM_ARRAY && !(s->kind == MDSYM_VARIABLE && s->GETTYPE() == kVariant)) T.ERROR(2, name);
        else if (s) codegen->GEN(MD_ERASE, MdVarRef(s->scope, s->number), uint16_t(kVariant | MD_VAR_ARRAY));
        if (T.PEEK() != ',') return;
        T.NEXT();
    }
}

void MDPARSER::DoStatic() {
    const uint16_t t = tokens->PEEK();
    if (t == MDTK_SUB || t == MDTK_FUNCTION) {
        if (currentProcedure) {
            tokens->NEXT();
            tokens->ERROR(973, t);
            SkipStatement();
            return;
        }
        // Static before Sub or Function makes the whole procedure static and is allowed at module
        // level only. Static before a name is a declaration and is allowed in a procedure only.
        DoProcedure(tokens->NEXT(), true, false);
        return;
    }
    if (!currentProcedure) {
        tokens->ERROR(974, String("Static"));
        SkipStatement();
        return;
    }
    DoDim(MDTK_STATIC);
}

void MDPARSER::DoType() {
    // Type blocks are not supported. The body is read away up to End Type, so that its fields are
    // not parsed as statements and reported one by one.
    tokens->ERROR(73, String());
    for (uint16_t t = tokens->NEXT(); t != MDTK_ENDTYPE && !tokens->AtEndOfInput(); t = tokens->NEXT()) {
    }
}

void MDPARSER::DoDeclare() {
    const uint16_t t = tokens->NEXT();
    if (t != MDTK_SUB && t != MDTK_FUNCTION) {
        tokens->ERROR(951, t);
        SkipStatement();
        return;
    }
    bool duplicate = false;
    MDSYMDEF* proc = ParseHeader(t == MDTK_FUNCTION, true, duplicate);
    if (proc && proc->libraryName.IsEmpty() && !statementError) tokens->ERROR(952, String("Lib"));
}

// Reads the header for both Declare and definitions and returns the procedure symbol, or null when
// it could not be added. After a missing name it goes on under the name "@", so the rest of the
// line is still read.
MDSYMDEF* MDPARSER::ParseHeader(bool isFunction, bool declare, bool& duplicate) {
    MDTOKENS& T = *tokens;
    const uint16_t headerLine = line;
    uint16_t t = T.NEXT();
    String name("@");
    uint16_t suffix = kVariant;
    if (t == MDTK_SYMBOL) {
        name = T.GetSymbol();
        suffix = T.GetDataType();
    } else {
        T.ERROR(953, t);
    }
    MDSYMDEF* existing = t == MDTK_SYMBOL ? modulePool->FIND(name) : nullptr;
    MDSYMDEF* proc = nullptr;
    // A call that comes before the definition has already made a symbol without a signature. It
    // must be reused and not replaced, because the entries in forwardCalls point to it and
    // ResolveForwardCalls looks there for the parameters.
    if (existing && existing->kind == MDSYM_PROCEDURE && !(existing->flags & MDSYMF_DEFINED) &&
        !(existing->procedureFlags & MDPROCF_SIGNATURE) && existing->libraryName.IsEmpty()) {
        proc = existing;  // called before its definition
    } else {
        // A second definition is reported but still gets a symbol of its own, so that its
        // parameters and body can be parsed.
        if (existing) {
            duplicate = true;
            T.ERROR(declare ? 958 : 968, name);
        }
        proc = procedurePool->ADD(name, MDSYM_PROCEDURE);
        if (!proc) return nullptr;
    }
    proc->procedureFlags = MDPROCF_PUBLIC | MDPROCF_SIGNATURE;
    proc->firstLine = headerLine;
    if (T.PEEK() == MDTK_CDECL) {
        T.NEXT();
        if (declare)
            proc->procedureFlags |= MDPROCF_CDECL;
        else
            T.ERROR(951, MDTK_CDECL);
    }
    for (uint16_t clause : {uint16_t(MDTK_LIB), uint16_t(MDTK_ALIAS)}) {
        if (T.PEEK() != clause) continue;
        T.NEXT();
        const uint16_t n = T.NEXT();
        // The name behind Lib or Alias has been consumed at this point, so a definition that
        // wrongly carries the clause continues with its parameter list.
        if (!declare) {
            T.ERROR(951, clause);
            continue;
        }
        if (n != MDTK_FIXSTRING) {
            T.ERROR(952, String("\"\""));
            continue;
        }
        (clause == MDTK_LIB ? proc->libraryName : proc->aliasName) = T.GetSymbol();
    }
    if (T.PEEK() == '(') {
        T.NEXT();
        if (T.PEEK() == ')') {
            T.NEXT();
        } else {
            for (;;) {
                uint8_t flags = 0;
                if (T.PEEK() == MDTK_OPTIONAL) {
                    T.NEXT();
                    flags |= MDSYMF_OPTIONAL;
                }
                if (T.PEEK() == MDTK_BYVAL) {
                    T.NEXT();
                    flags |= MDSYMF_BYVAL;
                }
                t = T.NEXT();
                if (t != MDTK_SYMBOL) {
                    T.ERROR(953, t);
                    SkipStatement();
                    break;
                }
                const String param = T.GetSymbol();
                const uint16_t paramSuffix = T.GetDataType();
                bool array = false;
                if (T.PEEK() == '(') {
                    T.NEXT();
                    TESTTOKEN(')');
                    array = true;
                }
                // Entry 0 is the result and does not count as a duplicate, so a parameter may have
                // the same name as that entry.
                if (proc->parameters->FINDHERE(param) && proc->parameters->FINDHERE(param)->number != 0)
                    T.ERROR(957, param);
                MDSYMDEF* p = proc->parameters->ADD(param, array ? MDSYM_ARRAY : MDSYM_VARIABLE);
                if (!p) break;
                p->flags |= flags;
                if (T.PEEK() == MDTK_AS) {
                    T.NEXT();
                    ParseAsClause(*p, paramSuffix, false);
                } else {
                    p->SETTYPE(paramSuffix == kVariant ? 1 : paramSuffix);
                }
                const uint16_t after = T.PEEK();
                if (after == ',') {
                    T.NEXT();
                    continue;
                }
                if (after == ')')
                    T.NEXT();
                else
                    T.ERROR(952, String(")"));
                break;
            }
        }
    }
    // The As clause goes into a separate symbol that starts with type 1, so the code below can see
    // whether a type was written.
    MDSYMDEF result;
    result.name = name;
    result.dataType = 1;
    if (T.PEEK() == MDTK_AS) {
        T.NEXT();
        ParseAsClause(result, suffix, true);
    }
    uint16_t type = 1;
    // The type of a function comes from its As clause, else from its suffix, else from the default
    // type for its name. A Sub with either an As clause or a suffix gets error 968.
    if (isFunction) type = result.dataType != 1 ? result.dataType : suffix != kVariant ? suffix : DefaultType(name);
    else if (result.dataType != 1 || suffix != kVariant) T.ERROR(968, name);
    proc->dataType = type;
    (*proc->parameters)[0]->dataType = type == 1 ? uint16_t(kVariant) : type;
    return proc;
}

void MDPARSER::DoProcedure(uint16_t keyword, bool isStatic, bool isPrivate) {
    // A private procedure is called like any other: the image keeps no
    // visibility of its procedures.
    (void)isPrivate;
    const bool isFunction = keyword == MDTK_FUNCTION;
    bool duplicate = false;
    MDSYMDEF* proc = ParseHeader(isFunction, false, duplicate);
    if (!proc) {
        // Without a symbol there is no place for the locals and labels of the body, so the compile
        // ends here.
        abort = true;
        return;
    }
    proc->parameters->SetParent(modulePool.get());
    modulePool->SetProcedureId(proc->nameNumber);
    currentProcedure = proc;
    declarationPool = proc->locals.get();
    staticProcedure = isStatic;
    proc->DEFINE();
    // This comes before the code of the body, so the module arrays exist when the first statement
    // runs. The target is not known yet: the call is linked to those of the earlier procedures,
    // and EmitModuleInit resolves them together.
    initChain_ = codegen->GEN(MD_GOSUB, initChain_);
    // A function computes its result in a local of its own and hands it
    // over at the end: reading the result itself would run the function
    // again.
    resultVariable = nullptr;
    if (isFunction) {
        String hidden("@");
        hidden += proc->name;
        resultVariable = proc->locals->ADD(hidden, MDSYM_VARIABLE);
        if (resultVariable) resultVariable->dataType = proc->GETTYPE();
    }
    PUSHBLOCK(keyword, nullptr);
    PARSEBLOCK({isFunction ? uint16_t(MDTK_ENDFUNCTION) : uint16_t(MDTK_ENDSUB)});
    proc->lastLine = line;
    // Labels can be checked only now, because a GoTo may name one further down. After an abort the
    // rest of the procedure was not read, and labels in it would wrongly count as missing.
    if (!abort) proc->labels->CHECKLABELS();
    // Runs before the result is loaded, so Exit Function lands on the code that hands the result
    // over and does not skip it.
    POPBLOCK();
    if (resultVariable) {
        const uint16_t type = resultVariable->GETTYPE();
        codegen->GEN(MD_LOAD, MdVarRef(resultVariable->scope, resultVariable->number), type);
        codegen->GEN(MD_STORE, MdVarRef(MDSCOPE_PARAM, 0), type);
        resultVariable = nullptr;
    }
    codegen->GEN(MD_LEAVE);
    // Puts the parser back to module level. With currentProcedure still set, the next Sub would be
    // refused as a statement inside a procedure.
    declarationPool = modulePool.get();
    staticProcedure = false;
    modulePool->SetProcedureId(0);
    currentProcedure = nullptr;
}

// ---------------------------------------------------------------- control flow

void MDPARSER::DoEnd() { codegen->GEN(MD_STOP); }

void MDPARSER::DoIf() {
    MDTOKENS& T = *tokens;
    MDEXPRESSION condition(*this, MDEXPRESSION::MODE_VALUE);
    TESTTOKEN(MDTK_THEN);
    condition.GEN(MD_LOAD);
    MDBUFFER& code = codegen->GetBuffer();
    // Just one false jump is open at a time, leading to the next branch, while the jumps that
    // leave finished branches collect in endChain.
    uint16_t falseJump = codegen->GEN(MD_JUMPF, 0);
    const uint16_t t = T.PEEK();
    // A line end directly behind Then makes it the block form. Anything else on the line makes it
    // the line form, which needs no End If.
    if (t != MDTK_EOL) {
        IfLine(falseJump);
        return;
    }
    T.NEXT();
    uint16_t endChain = 0;
    for (;;) {
        const uint16_t ended = PARSEBLOCK({MDTK_ENDIF, MDTK_ELSE, MDTK_ELSEIF});
        if (ended == MDTK_ELSEIF) {
            // The jump out of the finished branch is emitted first, and only then is the false
            // jump pointed behind it. The other way round a false condition would land on this
            // jump and skip the ElseIf.
            endChain = codegen->GEN(MD_JUMP, endChain);
            code.PATCH(falseJump, code.Used());
            codegen->SETSTMNT();
            MDEXPRESSION next(*this, MDEXPRESSION::MODE_VALUE);
            TESTTOKEN(MDTK_THEN);
            next.GEN(MD_LOAD);
            falseJump = codegen->GEN(MD_JUMPF, 0);
            continue;
        }
        if (ended == MDTK_ELSE) {
            endChain = codegen->GEN(MD_JUMP, endChain);
            code.PATCH(falseJump, code.Used());
            // 0 means that no false jump is open. It cannot be a real place, since the GOSUB of
            // the procedure lies before any jump.
            falseJump = 0;
            PARSEBLOCK({MDTK_ENDIF});
        }
        break;
    }
    if (falseJump) code.PATCH(falseJump, code.Used());
    code.CHAIN(endChain);
}

// The line form: If c Then statements [Else statements], to the line's end.
void MDPARSER::IfLine(uint16_t falseJump) {
    MDTOKENS& T = *tokens;
    MDBUFFER& code = codegen->GetBuffer();
    // For "If c Then a Else b" the code is JUMPF x, a, JUMP y, then b at x, and y behind it.
    // Without Else the false jump goes straight to the end.
    uint16_t endJump = 0;
    bool first = true;
    for (;;) {
        if (abort) return;
        NewStatement();
        const uint16_t t = T.PEEK();
        // The line end stays unread for the PARSE of the block around.
        if (t == MDTK_EOL) break;
        if (t == MDTK_EOS) {
            T.NEXT();
            first = false;
            continue;
        }
        // Else has to be caught before ParseStatement sees it, because a block If around this line
        // lists Else among its ends and would take it. In "If a Then If b Then x Else y" the inner
        // call meets the Else first, so it belongs to the inner If.
        if (t == MDTK_ELSE) {
            T.NEXT();
            if (endJump) {
                T.ERROR(951, t);
                continue;
            }
            endJump = codegen->GEN(MD_JUMP, 0);
            code.PATCH(falseJump, code.Used());
            falseJump = 0;
            first = true;
            continue;
        }
        // Directly behind Then or Else a number is a jump target. Later in the line it would be a
        // line number, so the flag is dropped after the first statement or ':'.
        if (first && t == MDTK_NUMBER) {
            // If c Then 100 [Else 200]: a jump to the line number.
            String label;
            if (ParseLabel(label)) codegen->GEN(MD_JUMP, USELABEL(label));
            first = false;
            continue;
        }
        first = false;
        // ParseStatement is called and not PARSE, which would consume the line end and let the
        // following lines run into this If.
        if (ParseStatement()) continue;
        if (blockEnded_) {
            // The end of the block around (If c Then Next) cannot stand in
            // the line form.
            blockEnded_ = false;
            tokens->ERROR(951, blockEnd_);
        }
        break;
    }
    if (falseJump) code.PATCH(falseJump, code.Used());
    if (endJump) code.PATCH(endJump, code.Used());
}

void MDPARSER::DoDo() {
    MDTOKENS& T = *tokens;
    MDBUFFER& code = codegen->GetBuffer();
    const uint16_t top = code.Used();
    PUSHBLOCK(MDTK_DO, nullptr);
    const uint16_t t = T.PEEK();
    if (t == MDTK_WHILE || t == MDTK_UNTIL) {
        T.NEXT();
        MDEXPRESSION condition(*this, MDEXPRESSION::MODE_VALUE);
        condition.GEN(MD_LOAD);
        // The jump leaves the loop, so its sense is opposite to the condition: While leaves on
        // false, Until on true.
        const uint16_t exit = codegen->GEN(t == MDTK_WHILE ? MD_JUMPF : MD_JUMPT, 0);
        // PARSEBLOCK returns 0 when Loop is missing. The error has been given then, and no jump
        // back is emitted.
        if (PARSEBLOCK({MDTK_LOOP})) codegen->GEN(MD_JUMP, top);
        code.PATCH(exit, code.Used());
    } else if (PARSEBLOCK({MDTK_LOOP})) {
        const uint16_t w = T.PEEK();
        if (w == MDTK_WHILE || w == MDTK_UNTIL) {
            T.NEXT();
            MDEXPRESSION condition(*this, MDEXPRESSION::MODE_VALUE);
            condition.GEN(MD_LOAD);
            // At the bottom the jump goes back to the top, so the senses are the reverse of those
            // above: While repeats on true, Until on false.
            codegen->GEN(w == MDTK_WHILE ? MD_JUMPT : MD_JUMPF, top);
        } else {
            T.ERROR(952, MDTK_WHILE);
        }
    }
    POPBLOCK();
}

void MDPARSER::DoWhile() {
    MDBUFFER& code = codegen->GetBuffer();
    // The top lies before the condition, so it is evaluated again in each round. No exit block is
    // pushed, so an Exit inside While ... Wend goes to a Do, For or procedure around it.
    const uint16_t top = code.Used();
    MDEXPRESSION condition(*this, MDEXPRESSION::MODE_VALUE);
    condition.GEN(MD_LOAD);
    const uint16_t exit = codegen->GEN(MD_JUMPF, 0);
    if (PARSEBLOCK({MDTK_WEND})) codegen->GEN(MD_JUMP, top);
    code.PATCH(exit, code.Used());
}

void MDPARSER::DoFor() {
    MDTOKENS& T = *tokens;
    MDBUFFER& code = codegen->GetBuffer();
    MDEXPRESSION variable(*this, MDEXPRESSION::MODE_VARIABLE);
    TESTTOKEN(MDTK_EQ);
    MDEXPRESSION start(*this, MDEXPRESSION::MODE_VALUE);
    TESTTOKEN(MDTK_TO);
    MDEXPRESSION end(*this, MDEXPRESSION::MODE_VALUE);
    std::unique_ptr<MDEXPRESSION> step;
    if (T.PEEK() == MDTK_STEP) {
        T.NEXT();
        step = std::make_unique<MDEXPRESSION>(*this, MDEXPRESSION::MODE_VALUE);
    } else {
        // Without Step a constant 1 is used, so MD_INITFOR finds the same four values in either
        // case.
        step = std::make_unique<MDEXPRESSION>(*this, 1.0, 2);
    }
    variable.GEN(MD_LOAD);
    start.GEN(MD_LOAD);
    end.GEN(MD_LOAD);
    step->GEN(MD_LOAD);
    codegen->GEN(MD_INITFOR);
    // Taken behind MD_INITFOR: Next jumps back to the test, and start, end and step are not
    // evaluated again.
    const uint16_t top = code.Used();
    const uint16_t test = codegen->GEN(MD_TESTFOR, 0);
    PUSHBLOCK(MDTK_FOR, nullptr);
    if (PARSEBLOCK({MDTK_NEXT})) {
        if (T.PEEK() == MDTK_SYMBOL) {
            T.NEXT();
            const MDSYMDEF* s = variable.Symbol();
            // The name behind Next is optional, but if present it must be the variable of this
            // loop, compared without regard to case.
            if (s && !T.GetSymbol().EqualsIgnoreCase(s->name)) T.ERROR(952, s->name);
            if (T.PEEK() == ',') {
                // Next i, j closes the loop around this one too.
                T.NEXT();
                pendingNext_ = true;
            }
        }
        codegen->GEN(MD_NEXT);
        codegen->GEN(MD_JUMP, top);
    }
    // Patched behind the jump back, and POPBLOCK follows directly, so the normal end and Exit For
    // reach the same place.
    code.PATCH(test, code.Used());
    POPBLOCK();
}

void MDPARSER::DoWith() {
    // An object variable, or an object outside the module (With Helfer).
    MDEXPRESSION variable(*this, MDEXPRESSION::MODE_VALUE);
    const MDEXPRNODE* root = variable.Root();
    // Only a bare reference counts: with a member or arguments behind it s stays null and error
    // 424 follows. The block is parsed even then, so its End With finds its match.
    MDSYMDEF* s = root && root->kind == MDEX_REFERENCE && !root->member && !root->args ? root->symbol : nullptr;
    if (!variable.IsError() && (!s || s->kind != MDSYM_VARIABLE || s->GETTYPE() != MDXOBJECTTYPE))
        variable.ERROR(424, s ? s->name : String());
    // Token 0 makes DoExit pass over this entry, because With is not a block that Exit can leave.
    PUSHBLOCK(0, s);
    PARSEBLOCK({MDTK_ENDWITH});
    POPBLOCK();
}

void MDPARSER::DoExit() {
    MDTOKENS& T = *tokens;
    const uint16_t t = T.NEXT();
    uint16_t innermost = 0;
    // Searched from the inside out, so Exit Do within a For within a Do leaves both loops. The
    // jump joins the chain of the block found and gets its target in POPBLOCK. If none fits, the
    // error names the innermost block that Exit could leave.
    for (auto it = exitBlocks_.rbegin(); it != exitBlocks_.rend(); ++it) {
        if (it->token == 0) continue;
        if (!innermost) innermost = it->token;
        if (it->token == t) {
            it->chain = codegen->GEN(MD_JUMP, it->chain);
            return;
        }
    }
    if (innermost)
        T.ERROR(952, innermost);
    else
        T.ERROR(965, String());
}

void MDPARSER::DoGoto(uint8_t opcode) {
    String label;
    // The label may still be undefined here, as with a jump forward. CHECKLABELS looks at it when
    // the procedure ends.
    if (ParseLabel(label)) codegen->GEN(opcode, USELABEL(label));
}

void MDPARSER::DoReturn() {
    if (AtStatementEnd()) {
        // Operand 0 means going back behind the GoSub, while a label makes the return end there.
        codegen->GEN(MD_RETURN, 0);
        return;
    }
    String label;
    if (ParseLabel(label)) codegen->GEN(MD_RETURN, USELABEL(label));
}

void MDPARSER::DoOn() {
    MDTOKENS& T = *tokens;
    MDBUFFER& code = codegen->GetBuffer();
    if (T.PEEK() == MDTK_LOCAL) T.NEXT();
    if (T.PEEK() == MDTK_ERROR) {
        T.NEXT();
        const uint16_t t = T.NEXT();
        if (t == MDTK_GOTO) {
            if (T.PEEK() == MDTK_NUMBER) {
                T.NEXT();
                // GoTo 0 removes the error handler and is never taken as the label 0.
                if (T.GetValue() == 0) {
                    codegen->GEN(MD_STDERR);
                    return;
                }
                if (!IsLabelNumber(T)) {
                    T.ERROR(955, MDTK_NUMBER);
                    return;
                }
                codegen->GEN(MD_ERRHDL, USELABEL(T.GetSymbol()));
                return;
            }
            String label;
            if (ParseLabel(label)) codegen->GEN(MD_ERRHDL, USELABEL(label));
        } else if (t == MDTK_RESUME) {
            // On Error Resume Next: errors are ignored.
            TESTTOKEN(MDTK_NEXT);
            codegen->GEN(MD_NOERROR);
        } else {
            T.ERROR(952, String("GoTo/Resume"));
        }
        return;
    }
    MDEXPRESSION value(*this, MDEXPRESSION::MODE_VALUE);
    uint16_t t = T.NEXT();
    if (t != MDTK_GOTO && t != MDTK_GOSUB) {
        T.ERROR(952, String("GoTo/GoSub"));
        t = MDTK_GOTO;
    }
    std::vector<String> labels;
    for (;;) {
        String label;
        if (!ParseLabel(label)) break;
        labels.push_back(label);
        if (T.PEEK() != ',') break;
        T.NEXT();
    }
    value.GEN(MD_LOAD);
    // The instruction is followed by a table with one jump for each label, in source order, so
    // nothing may be emitted between them. The labels are parsed first because their number is the
    // operand.
    codegen->GEN(MD_ONJUMP, uint16_t(labels.size()));
    if (t == MDTK_GOTO) {
        for (const String& label : labels) codegen->GEN(MD_JUMP, USELABEL(label));
        return;
    }
    // On k GoSub: a GoSub returns behind itself, so each entry of the table
    // jumps to a GoSub of its own that is followed by a jump to the end.
    std::vector<uint16_t> entries;
    for (size_t i = 0; i < labels.size(); ++i) entries.push_back(codegen->GEN(MD_JUMP, 0));
    // Taken when the value picks no entry. For "On k GoSub a, b" the table is JUMP e1, JUMP e2,
    // JUMP end. Behind it follow GOSUB a with JUMP end at e1, and GOSUB b with JUMP end at e2.
    uint16_t endChain = codegen->GEN(MD_JUMP, 0);
    for (size_t i = 0; i < labels.size(); ++i) {
        code.PATCH(entries[i], code.Used());
        codegen->GEN(MD_GOSUB, USELABEL(labels[i]));
        endChain = codegen->GEN(MD_JUMP, endChain);
    }
    code.CHAIN(endChain);
}

void MDPARSER::DoResume() {
    MDTOKENS& T = *tokens;
    const uint16_t t = T.PEEK();
    // Operand 0 repeats the failed statement, 1 goes on with the next one, and anything else is
    // the offset of a label. A label cannot be mistaken for 0 or 1, because the GOSUB at the start
    // of the procedure already takes up those bytes.
    if (IsStatementEnd(t)) {
        codegen->GEN(MD_RESUME, 0);
        return;
    }
    if (t == MDTK_NEXT) {
        T.NEXT();
        codegen->GEN(MD_RESUME, 1);
        return;
    }
    if (t == MDTK_NUMBER) {
        T.NEXT();
        if (T.GetValue() == 0) {
            codegen->GEN(MD_RESUME, 0);
            return;
        }
        if (IsLabelNumber(T)) {
            codegen->GEN(MD_RESUME, USELABEL(T.GetSymbol()));
            return;
        }
        T.ERROR(955, t);
        return;
    }
    String label;
    if (ParseLabel(label)) codegen->GEN(MD_RESUME, USELABEL(label));
}

void MDPARSER::DoStray(uint16_t token) {
    if (token == MDTK_ELSE || token == MDTK_ELSEIF || token == MDTK_ENDIF) {
        tokens->ERROR(972, token);
        SkipStatement();
        return;
    }
    // Inside a block the error names the end that is expected: a stray Loop within a For reports
    // the missing Next.
    const uint16_t end = InnermostEnd();
    if (end)
        tokens->ERROR(966, end);
    else
        tokens->ERROR(966, String("Loop/Next/Wend"));
    SkipStatement();
}

// ---------------------------------------------------------------- Select Case

void MDPARSER::DoSelect() {
    MDTOKENS& T = *tokens;
    MDBUFFER& code = codegen->GetBuffer();
    TESTTOKEN(MDTK_CASE);
    MDEXPRESSION value(*this, MDEXPRESSION::MODE_VALUE);
    String tempName("@Case");
    // The counter goes up with each Select, so nested ones keep their values in different
    // variables.
    tempName.AppendNumber(++caseCount_);
    MDSYMDEF* temp = declarationPool->ADD(tempName, MDSYM_VARIABLE);
    if (!temp) return;
    temp->dataType = kVariant;
    // The value is computed once and stored. The Case items compare with the copy, so a function
    // call in Select Case runs only once.
    value.GEN(MD_LOAD);
    MDEXPRESSION(*this, temp).GEN(MD_STORE);
    const uint16_t tempRef = MdVarRef(temp->scope, temp->number);
    // Up to the first Case only empty lines.
    for (;;) {
        const uint16_t t = T.PEEK();
        if (t == MDTK_EOS || t == MDTK_EOL) {
            T.NEXT();
            if (T.AtEndOfInput()) {
                T.ERROR(966, MDTK_ENDSELECT);
                abort = true;
                return;
            }
            continue;
        }
        // A Select without any Case is allowed. Its value has been computed, and nothing more is
        // emitted.
        if (t == MDTK_ENDSELECT) {
            T.NEXT();
            return;
        }
        T.NEXT();
        if (t != MDTK_CASE) {
            T.ERROR(952, MDTK_CASE);
            SkipStatement();
            continue;
        }
        break;
    }
    uint16_t endChain = 0, noMatch = 0;
    bool elseSeen = false;
    for (;;) {
        NewStatement();
        // The comparisons of the previous Case come here when none matched. This happens before
        // the new ones are emitted, so they are tried in source order.
        if (noMatch) code.PATCH(noMatch, code.Used());
        noMatch = 0;
        if (elseSeen) T.ERROR(2, String());
        if (T.PEEK() == MDTK_ELSE) {
            T.NEXT();
            elseSeen = true;
        } else {
            uint16_t bodyChain = 0;
            for (;;) {
                if (T.PEEK() == MDTK_IS) {
                    T.NEXT();
                    const uint16_t op = T.NEXT();
                    if (!IsComparison(op)) {
                        T.ERROR(2, String());
                        SkipStatement();
                        break;
                    }
                    MDEXPRESSION operand(*this, MDEXPRESSION::MODE_VALUE);
                    // The stored value is loaded first because it is the left operand: "Case Is >
                    // 10" tests value > 10.
                    codegen->GEN(MD_LOAD, tempRef, kVariant);
                    operand.GEN(MD_LOAD);
                    codegen->GEN(ComparisonOpCode(op));
                } else {
                    MDEXPRESSION low(*this, MDEXPRESSION::MODE_VALUE);
                    // Both bounds are parsed before any code is emitted. "Case 1 To 5" gives value
                    // >= 1, value <= 5 and MD_AND, so both limits belong to the range.
                    if (T.PEEK() == MDTK_TO) {
                        T.NEXT();
                        MDEXPRESSION high(*this, MDEXPRESSION::MODE_VALUE);
                        codegen->GEN(MD_LOAD, tempRef, kVariant);
                        low.GEN(MD_LOAD);
                        codegen->GEN(MD_GE);
                        codegen->GEN(MD_LOAD, tempRef, kVariant);
                        high.GEN(MD_LOAD);
                        codegen->GEN(MD_LE);
                        codegen->GEN(MD_AND);
                    } else {
                        codegen->GEN(MD_LOAD, tempRef, kVariant);
                        low.GEN(MD_LOAD);
                        codegen->GEN(MD_EQ);
                    }
                }
                // Items of one Case are alternatives: any match jumps to the body, otherwise the
                // next item is tried. After the last item the jump below leaves for the next Case.
                bodyChain = codegen->GEN(MD_JUMPT, bodyChain);
                if (T.PEEK() != ',') break;
                T.NEXT();
            }
            noMatch = codegen->GEN(MD_JUMP, 0);
            code.CHAIN(bodyChain);
        }
        const uint16_t ended = PARSEBLOCK({MDTK_ENDSELECT, MDTK_CASE});
        if (ended != MDTK_CASE) break;
        // Emitted before the next round patches noMatch, so a finished body skips the remaining
        // cases while a failed comparison lands behind this jump.
        endChain = codegen->GEN(MD_JUMP, endChain);
        codegen->SETSTMNT();
    }
    // If the last Case does not match, execution goes on behind the Select. After Case Else
    // nothing is open and noMatch is 0.
    if (noMatch) code.PATCH(noMatch, code.Used());
    code.CHAIN(endChain);
}

// ---------------------------------------------------------------- console and files

void MDPARSER::DoPrint() {
    MDTOKENS& T = *tokens;
    const bool channel = ParseChannel(false);
    // Becomes false when a ',' or ';' was the last thing read. "Print a; b" ends the line after b,
    // "Print a;" leaves it open, and a bare Print writes just the line end.
    bool lineEnd = true;
    for (;;) {
        uint16_t t = T.PEEK();
        if (IsStatementEnd(t)) break;
        if (t == ';') {
            T.NEXT();
            lineEnd = false;
            continue;
        }
        if (t == ',') {
            // An empty print zone.
            T.NEXT();
            codegen->GEN(MD_STRING, imageStrings->ADD(String(), true));
            codegen->GEN(MD_PRINTF);
            lineEnd = false;
            continue;
        }
        MDEXPRESSION item(*this, MDEXPRESSION::MODE_VALUE);
        item.GEN(MD_LOAD);
        t = T.PEEK();
        if (t == ',' || t == ';') {
            T.NEXT();
            codegen->GEN(t == ',' ? MD_PRINTF : MD_PRINT);
            lineEnd = false;
            continue;
        }
        codegen->GEN(MD_PRINT);
        lineEnd = true;
        break;
    }
    if (lineEnd) codegen->GEN(MD_PRCHAR, 10);
    if (channel) codegen->GEN(MD_STDIO);
}

void MDPARSER::DoWrite() {
    const bool channel = ParseChannel(false);
    while (!AtStatementEnd()) {
        MDEXPRESSION item(*this, MDEXPRESSION::MODE_VALUE);
        item.GEN(MD_LOAD);
        codegen->GEN(MD_WRITE);
        if (tokens->PEEK() != ',') break;
        tokens->NEXT();
        // The comma is emitted only when another item is announced, so "Write 1, 2" writes the two
        // values with one comma between them and then the line end.
        codegen->GEN(MD_PRCHAR, ',');
    }
    codegen->GEN(MD_PRCHAR, 10);
    if (channel) codegen->GEN(MD_STDIO);
}

void MDPARSER::DoInput() {
    MDTOKENS& T = *tokens;
    codegen->GEN(MD_RESTART);
    const bool channel = ParseChannel(false);
    MDEXPRESSION first(*this, MDEXPRESSION::MODE_VALUE);
    const uint16_t t = T.PEEK();
    // The first expression is either a prompt or already the first variable, which shows only
    // after parsing. One with an error takes the way of a variable, so it is not reported again.
    if (!first.IsVariable() && !first.IsError()) {
        if (t != ',' && t != ';') {
            T.ERROR(954, String());
            return;
        }
        T.NEXT();
        // With a channel there is nobody to prompt, so the text is read but emits no code.
        if (!channel) {
            first.GEN(MD_LOAD);
            codegen->GEN(MD_PROMPT);
        }
    } else {
        first.GEN(MD_INPUT);
        if (t != ',') {
            if (channel) codegen->GEN(MD_STDIO);
            return;
        }
        T.NEXT();
    }
    for (;;) {
        MDEXPRESSION variable(*this, MDEXPRESSION::MODE_VARIABLE);
        variable.GEN(MD_INPUT);
        if (T.PEEK() != ',') break;
        T.NEXT();
    }
    if (channel) codegen->GEN(MD_STDIO);
}

void MDPARSER::DoLineInput() {
    MDTOKENS& T = *tokens;
    const bool channel = ParseChannel(false);
    std::unique_ptr<MDEXPRESSION> target = std::make_unique<MDEXPRESSION>(*this, MDEXPRESSION::MODE_VALUE);
    if (!target->IsVariable() && !target->IsError()) {
        const uint16_t t = T.PEEK();
        if (t != ',' && t != ';') {
            T.ERROR(952, String(","));
            return;
        }
        T.NEXT();
        // Unlike Input, a prompt together with a channel is an error here.
        if (channel) {
            T.ERROR(954, String());
            return;
        }
        target->GEN(MD_LOAD);
        codegen->GEN(MD_PROMPT);
        target = std::make_unique<MDEXPRESSION>(*this, MDEXPRESSION::MODE_VARIABLE);
    }
    const uint16_t type = target->DataType();
    // A whole line is read as text, so the target must be a string or a variant.
    if (!target->IsError() && type != kVariant && type != MDXSTRING) T.ERROR(13, String());
    target->GEN(MD_LINPUT);
    if (channel) codegen->GEN(MD_STDIO);
}

void MDPARSER::DoOpen() {
    MDTOKENS& T = *tokens;
    MDEXPRESSION file(*this, MDEXPRESSION::MODE_VALUE);
    TESTTOKEN(MDTK_FOR);
    uint16_t mode = 0, access = 0;
    switch (T.NEXT()) {
    case MDTK_INPUT: mode = 1, access = 1; break;
    case MDTK_OUTPUT: mode = 2, access = 10; break;
    case MDTK_RANDOM: mode = 4, access = 3; break;
    case MDTK_BINARY: mode = 16, access = 3; break;
    case MDTK_SYMBOL:
        // Append has no keyword of its own.
        if (T.GetSymbol().EqualsIgnoreCase(String("Append"))) {
            mode = 8, access = 2;
            break;
        }
        [[fallthrough]];
    default: T.ERROR(2, String()); break;
    }
    // Access and Lock read "Read", "Write" or "Read Write" into one of
    // three values each.
    const auto readWrite = [&T](uint16_t read, uint16_t write, uint16_t both) -> uint16_t {
        const uint16_t t = T.NEXT();
        if (t == MDTK_WRITE) return write;
        if (t != MDTK_READ) {
            T.ERROR(2, String());
            return 0;
        }
        if (T.PEEK() != MDTK_WRITE) return read;
        T.NEXT();
        return both;
    };
    if (T.PEEK() == MDTK_ACCESS) {
        T.NEXT();
        // An Access clause replaces the default of the mode: "For Random Access Read" changes 3 to
        // 1. After an error readWrite returns 0, and the default stays.
        if (const uint16_t a = readWrite(1, 2, 3)) access = a;
    }
    uint16_t share = 0;
    if (T.PEEK() == MDTK_SHARED) {
        T.NEXT();
        share = 0x100;
    } else if (T.PEEK() == MDTK_LOCK) {
        T.NEXT();
        share = readWrite(0x200, 0x400, 0x800);
    }
    // Date literals are off while the token behind As is looked at, so that "#1" is not begun as a
    // date. They come back on when the '#' is gone, before the channel expression is parsed.
    dateLiterals = false;
    TESTTOKEN(MDTK_AS);
    if (T.PEEK() == '#') T.NEXT();
    dateLiterals = true;
    if (AtStatementEnd()) {
        T.ERROR(2, String());
        return;
    }
    MDEXPRESSION channel(*this, MDEXPRESSION::MODE_VALUE);
    std::unique_ptr<MDEXPRESSION> length;
    if (T.PEEK() == MDTK_SYMBOL) {
        T.NEXT();
        if (T.GetSymbol().EqualsIgnoreCase(String("Len"))) {
            TESTTOKEN(MDTK_EQ);
            length = std::make_unique<MDEXPRESSION>(*this, MDEXPRESSION::MODE_VALUE);
        } else {
            T.ERROR(951, MDTK_SYMBOL);
        }
    }
    // MD_OPEN expects length, channel and file name in this order, the reverse of the source. A
    // missing length is filled with 0, so the other two keep their places.
    if (length)
        length->GEN(MD_LOAD);
    else
        codegen->GEN(MD_CONST, 0);
    channel.GEN(MD_LOAD);
    file.GEN(MD_LOAD);
    // Access and sharing fit into one operand because they use different bits: access stays at 10
    // or below, sharing starts at 0x100.
    codegen->GEN(MD_OPEN, uint16_t(access | share), mode);
}

void MDPARSER::DoClose() {
    // Switched off before AtStatementEnd, because that call already peeks at the '#'.
    dateLiterals = false;
    if (AtStatementEnd()) {
        dateLiterals = true;
        // Close without a list emits operand 0 for all channels. With a list, each channel is
        // selected by ParseChannel, which also consumes the ',' behind it, and closed with operand
        // 1.
        codegen->GEN(MD_CLOSE, 0);
        return;
    }
    while (!AtStatementEnd()) {
        ParseChannel(true);
        codegen->GEN(MD_CLOSE, 1);
    }
    codegen->GEN(MD_STDIO);
}

void MDPARSER::DoName() {
    MDEXPRESSION from(*this, MDEXPRESSION::MODE_VALUE);
    TESTTOKEN(MDTK_AS);
    MDEXPRESSION to(*this, MDEXPRESSION::MODE_VALUE);
    from.GEN(MD_LOAD);
    to.GEN(MD_LOAD);
    codegen->GEN(MD_RENAME);
}

// ---------------------------------------------------------------- the compile driver

std::unique_ptr<MDIMAGE> MdCompile(MONDREL* library, const String& source, const String& includeFolder) {
    // An error left over from earlier work would otherwise be picked up after the first statement
    // and reported as a fault of this source.
    MDXBASE::RESETERROR();
    MDPARSER context(library, false);
    // Set before parsing starts, because the scanner needs the folder as soon as it meets an
    // $INCLUDE comment.
    context.includeFolder = includeFolder;
    context.tokens = std::make_unique<MDTOKENS>(source, &context);
    // A long source takes a moment.
    const bool busy = source.Len() > 2048;
    if (busy) MdGetHost().SetBusy(true);
    while (context.PARSE()) {
    }
    std::unique_ptr<MDIMAGE> image;
    // The error count is tested again after each stage, because resolving calls and emitting the
    // initialisation can add errors themselves. The image stays null unless all stages pass, so a
    // null result means that the compile failed.
    if (context.errorCount == 0) context.ResolveForwardCalls();
    if (context.errorCount == 0) {
        context.EmitModuleInit();
        if (context.errorCount == 0) image = context.codegen->SAVE(context);
        if (image) image->SetSource(source);
    }
    if (busy) MdGetHost().SetBusy(false);
    MDXBASE::RESETERROR();
    return image;
}

// The running BASIC program (MDINSTANCE, one per application) and the frame
// of each running procedure (MDRUNTIME): its code position in the module's
// image, its expression stack, parameters, locals and control stacks, and
// the interpreter loop that executes one instruction per STEP.
//
// A frame holds counted references to everything it uses (library, module,
// method, image, values), so that GUI messages processed every 32
// instructions (MDHOST::Reschedule) may replace a module's image or stop the
// program without leaving the frame a dangling pointer. Code positions are
// offsets into the frame's own image, which the loader has verified.
//
// Error handling of a frame: default (an error stops the program and is
// reported once through MONDREL::RTERROR), handler set (ERRHDL: an error
// jumps to the handler), in handler (a further error stops the program), back
// to handler set by RESUME; STDERR returns to default, NOERROR ignores errors.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "basic/MdOpCode.h"
#include "plxcore/MdxBase.h"
#include "plxcore/MdxObject.h"
#include "plxcore/MdxVariable.h"
#include "rtools/String.h"

class MDIMAGE;
class MDDDECONTROL;
class MDIOSYSTEM;
class MDMETHOD;
class MDMODULE;
class MDRUNTIME;
class MONDREL;

constexpr uint16_t MD_MAXRETURNS = 500;  // open GoSub levels
constexpr uint16_t MD_MAXRUNDEPTH = 500;  // nested runs of procedures

// Debug flags of a frame.
constexpr uint16_t MDDEBUG_BREAK = 0x01;  // stop at breakpoints
constexpr uint16_t MDDEBUG_STEP = 0x02;   // stop at every statement
constexpr uint16_t MDDEBUG_NOSTEP = 0x04;  // called procedures run without single step
constexpr uint16_t MDDEBUG_CALLED = 0x08;

// Run-time error codes of the interpreter.
enum MDRTERROR : uint16_t {
    MDERR_RETURN = 3,        // Return without GoSub
    MDERR_SUBSCRIPT = 9,     // no such array element
    MDERR_DIVZERO = 11,
    MDERR_RETURNS = 28,      // too many open GoSub levels or nested runs (fatal)
    MDERR_NOPROC = 35,       // procedure not found (fatal)
    MDERR_BADCODE = 51,      // inconsistent code (fatal)
    MDERR_BADCHANNEL = 52,   // no such channel
    MDERR_FILENOTFOUND = 53,
    MDERR_FILEEXISTS = 58,
    MDERR_FILEACCESS = 75,
    MDERR_NOTAVAILABLE = 73,
    MDERR_NOOBJECT = 91,
    MDERR_NOCLASS = 420,
    MDERR_NOMEMBER = 423,
    MDERR_OBJECTNEEDED = 424,
    MDERR_WRONGOBJECT = 425,
    MDERR_FOREIGN = 445,     // a method called through a module not its own
    MDERR_NONAMEDARG = 448,  // a named argument the callee does not have
    MDERR_NOPARAM = 449,
};

class MDINSTANCE {
public:
    explicit MDINSTANCE(MONDREL* library);
    ~MDINSTANCE();
    MDINSTANCE(const MDINSTANCE&) = delete;
    MDINSTANCE& operator=(const MDINSTANCE&) = delete;

    void STOPALL();
    void SETERROR(uint16_t code);
    void FATALERROR(uint16_t code);
    MDMETHOD* GETACTIVEMETHOD(uint16_t level) const;
    MDXARRAY* GETLOCALS(const MDMETHOD* method) const;

    MONDREL* GetLibrary() const { return library_.get(); }
    MDRUNTIME* GetCurrentFrame() const { return current_; }
    void SetCurrentFrame(MDRUNTIME* frame) { current_ = frame; }
    uint16_t& RunDepth() { return runDepth_; }

    uint16_t errorCode = 0;  // Err
    uint16_t errorLine = 0;  // Erl
    uint16_t line = 0, column1 = 0, column2 = 0;  // the current statement
    uint16_t arrayBase = 0;

    // The file channels and the console of the program, made on first use.
    MDIOSYSTEM& GetIoSystem();
    // The DDE channels of the program, made on first use.
    MDDDECONTROL& GetDdeControl();

private:
    std::unique_ptr<MDIOSYSTEM> io_;
    std::unique_ptr<MDDDECONTROL> dde_;
    MDXREF<MONDREL> library_;
    MDRUNTIME* current_ = nullptr;  // frames live in the RUN that made them
    uint16_t runDepth_ = 0;
};

class MDRUNTIME {
public:
    MDRUNTIME(MDINSTANCE& instance, MDMETHOD* method, uint16_t codeStart);
    ~MDRUNTIME();
    MDRUNTIME(const MDRUNTIME&) = delete;
    MDRUNTIME& operator=(const MDRUNTIME&) = delete;

    // Executes one instruction; answers the run flag.
    bool STEP();
    void SETERROR(uint16_t code) {
        if (code) pendingError_ = code;
    }
    // The fatal form: error handling back to default, then the code.
    void FATAL(uint16_t code);
    void Stop() { run_ = false; }
    bool IsRunning() const { return run_; }

    MDMETHOD* GetMethod() const { return method_.get(); }
    MDRUNTIME* GetCaller() const { return caller_; }
    void SetCaller(MDRUNTIME* caller) { caller_ = caller; }
    uint16_t GetDebugFlags() const { return debugFlags_; }
    void SetDebugFlags(uint16_t flags) { debugFlags_ = flags; }
    uint16_t GetStackDepth() const { return uint16_t(stack_.size()); }
    uint16_t GetForDepth() const { return uint16_t(fors_.size()); }
    uint32_t GetPosition() const { return pc_; }
    MDXARRAY* GETLOCALS();
    MDXARRAY* GETPARAMS();

    void PUSH(MDXVARIABLE* variable) {
        if (variable) stack_.emplace_back(variable);
    }
    MDXREF<MDXVARIABLE> POP();
    MDXVARIABLE* PEEK(uint16_t n = 0) const;
    void MAKEUNIQUE();
    void CLEARSTACK() { stack_.clear(); }

    using Handler = void (MDRUNTIME::*)(uint16_t a, uint16_t b);

private:
#define MD_OPCODE_HANDLER(name, code, mnemonic, kind) void Op##name(uint16_t a, uint16_t b);
    MD_OPCODE_TABLE(MD_OPCODE_HANDLER)
#undef MD_OPCODE_HANDLER
    friend struct MdDispatch;

    struct ArgLevel {
        MDXREF<MDXARRAY> array;
        uint16_t next = 1;
        // Named arguments: the list index of each and its name; ARGN names
        // the argument that the next ARGV appends.
        std::vector<std::pair<uint16_t, String>> names;
        String pendingName;
        bool named = false;
    };
    struct ForRecord {
        MDXREF<MDXVARIABLE> variable;
        MDXREF<MDXVARIABLE> end;
        MDXREF<MDXVARIABLE> step;
        // The loop's code [from, to): its TESTFOR and the exit target; a jump
        // from inside to outside ends the loop.
        uint32_t from = 0, to = 0;
        bool down = false;  // a negative step
    };

    void HandleError();
    void ResetErrorHandling();
    void Binary(uint16_t op);
    void Compare(uint16_t op);
    void JumpTo(uint32_t target);
    void Marker(uint16_t line, uint16_t column, bool breakpoint);
    void Dimension(uint16_t a, uint16_t b, bool preserve);
    // The variable of a reference; null (pending error set) when none. With
    // the array flag and index the element of the argument list's indexes.
    MDXVARIABLE* Resolve(uint16_t ref, uint16_t type, bool write, bool index = true);
    MDXARRAY* Locals();
    void PushArgs(MDXARRAY* array);
    void PopArgs();
    void ApplyPendingType(MDXVARIABLE& member);
    // A run-time library member keeps no result type of one call (Date$)
    // for the next (Date).
    struct KEPTTYPE {
        bool fixed;
        uint16_t type;
    };
    static KEPTTYPE KeepType(const MDXVARIABLE& member) { return {member.IsFixed(), member.GETTYPE()}; }
    static void RestoreType(MDXVARIABLE& member, const KEPTTYPE& kept);
    // Puts the named arguments of the innermost list at the callee's
    // parameter positions; false (error 448) for a name it has not.
    bool ArrangeNamed(MDXVARIABLE& callee);
    bool WriteChannel(const String& text);
    bool ReadField(String& field, bool wholeLine);
    String Text(MDXVARIABLE& value);
    void NotAvailable() { FATAL(MDERR_NOTAVAILABLE); }

    MDINSTANCE& instance_;
    MDXREF<MONDREL> library_;
    MDXREF<MDMODULE> module_;
    MDXREF<MDMETHOD> method_;
    std::shared_ptr<MDIMAGE> image_;
    const uint8_t* code_ = nullptr;  // the image's code; the image is held above
    uint32_t codeSize_ = 0;
    std::vector<MDXREF<MDXVARIABLE>> stack_;
    std::vector<ArgLevel> args_;
    std::vector<uint32_t> returns_;
    std::vector<ForRecord> fors_;
    uint32_t pc_ = 0;
    uint32_t at_ = 0;  // the instruction being executed
    uint32_t statementStart_ = 0;
    int32_t errorHandler_ = -1;
    int32_t restartPoint_ = -1;
    uint32_t errorPosition_ = 0;
    uint32_t errorStatement_ = 0;
    String pendingClass_;
    bool classPending_ = false;
    MDXREF<MDXARRAY> params_;
    MDXREF<MDXARRAY> locals_;
    uint16_t channel_ = 0;
    bool run_ = true;
    bool trapping_ = true;
    bool inHandler_ = false;
    uint16_t pendingType_ = MDXVARIANT;
    uint16_t debugFlags_ = 0;
    uint16_t pendingError_ = 0;
    bool fatal_ = false;  // the pending error ends the program whatever the handler
    uint16_t steps_ = 0;
    MDRUNTIME* caller_ = nullptr;
};

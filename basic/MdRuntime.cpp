// The interpreter loop and the opcode handlers, family by family. The
// dispatch table follows from the opcode table (MdOpCode.h).
#include "basic/MdRuntime.h"

#include <array>
#include <cstdio>
#include <string>

#include <sys/stat.h>

#include "basic/MdAppData.h"
#include "basic/MdDdeControl.h"
#include "basic/MdImage.h"
#include "basic/MdIoSystem.h"
#include "basic/MdModule.h"
#include "basic/MdRtl.h"
#include "basic/MdValue.h"
#include "basic/Mondrel.h"

// Maps an opcode byte to its handler, so that STEP can run one instruction per call. STEP decodes
// up to two 16-bit operands, moves pc_ on and calls the handler, which works on the frame's value
// stack, argument lists, For records and GoSub returns. A failing handler notes an error and
// returns; STEP then passes it to HandleError. Variables travel on the stack as shared references,
// so a handler that changes an operand in place calls MAKEUNIQUE first. The instance links the
// frames of nested calls and holds what they share, such as the I/O system, error code and current
// line.
struct MdDispatch {
    static constexpr std::array<MDRUNTIME::Handler, 256> Make() {
        // The braces set all 256 entries to null; STEP relies on that to recognise a byte that has
        // no handler.
        std::array<MDRUNTIME::Handler, 256> t{};
#define MD_OPCODE_DISPATCH(name, code, mnemonic, kind) t[code] = &MDRUNTIME::Op##name;
        MD_OPCODE_TABLE(MD_OPCODE_DISPATCH)
#undef MD_OPCODE_DISPATCH
        return t;
    }
    // Declared const here and defined constexpr below the struct: an initializer inside the class
    // could not call Make, because the class is still incomplete at that point.
    static const std::array<MDRUNTIME::Handler, 256> kHandlers;
};

// Indexed by the opcode byte; null for the bytes that are no instruction.
constexpr std::array<MDRUNTIME::Handler, 256> MdDispatch::kHandlers = MdDispatch::Make();

namespace {

// Operands are stored low byte first and need not be aligned, so they are put together byte by
// byte: 0x34 0x12 gives 0x1234 on a host of either byte order.
uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// A range test, so it depends on the numeric type codes lying next to each other between
// MDXINTEGER and MDXDOUBLE.
bool IsNumericType(uint16_t t) { return t >= MDXINTEGER && t <= MDXDOUBLE; }
bool IsIntegerType(uint16_t t) { return t == MDXINTEGER || t == MDXLONG; }

}  // namespace

// ---------------------------------------------------------------- instance

MDINSTANCE::MDINSTANCE(MONDREL* library) : library_(library) {}

// Made on first use, so a program that does no input or output creates no I/O system. The instance
// owns it and the reference stays good as long as the instance lives.
MDIOSYSTEM& MDINSTANCE::GetIoSystem() {
    if (!io_) io_ = std::make_unique<MDIOSYSTEM>();
    return *io_;
}

MDDDECONTROL& MDINSTANCE::GetDdeControl() {
    if (!dde_) dde_ = std::make_unique<MDDDECONTROL>();
    return *dde_;
}

MDINSTANCE::~MDINSTANCE() {
    // Frames belong to the runs that made them; none may be left here.
    current_ = nullptr;
}

// Walks from the running frame out through its callers, because a stopped inner frame alone would
// just return to a caller that goes on.
void MDINSTANCE::STOPALL() {
    for (MDRUNTIME* f = current_; f; f = f->GetCaller()) f->Stop();
}

// Does nothing when no frame is running, as there is then no program that could handle the error.
void MDINSTANCE::SETERROR(uint16_t code) {
    if (current_) current_->SETERROR(code);
}

void MDINSTANCE::FATALERROR(uint16_t code) {
    if (current_) current_->FATAL(code);
}

// Level 0 is the running method, 1 its caller and so on; a level beyond the outermost frame gives
// null.
MDMETHOD* MDINSTANCE::GETACTIVEMETHOD(uint16_t level) const {
    MDRUNTIME* f = current_;
    for (; f && level; --level) f = f->GetCaller();
    return f ? f->GetMethod() : nullptr;
}

// The search goes from the innermost frame outwards, so for a recursive method the locals of its
// latest call are returned.
MDXARRAY* MDINSTANCE::GETLOCALS(const MDMETHOD* method) const {
    for (MDRUNTIME* f = current_; f; f = f->GetCaller()) {
        if (f->GetMethod() == method) return f->GETLOCALS();
    }
    return nullptr;
}

// ---------------------------------------------------------------- frame

MDRUNTIME::MDRUNTIME(MDINSTANCE& instance, MDMETHOD* method, uint16_t codeStart)
    : instance_(instance), library_(instance.GetLibrary()), method_(method) {
    if (method) {
        module_ = MDXREF<MDMODULE>(method->GetModule());
        // The frame takes its own reference to the parameters. OpCALL sets the method's parameter
        // list to null after a call, so in a recursion the outer frame would otherwise lose its
        // list when the inner call returns.
        params_ = MDXREF<MDXARRAY>(method->GetParameters());
        // Copied at the start: OpCALL puts the flags for this call into the method just before
        // running it and restores the old ones afterwards.
        debugFlags_ = method->GetDebugFlags();
    }
    if (module_) image_ = module_->GetImage();
    if (image_ && image_->HasCode()) {
        code_ = image_->GetCode();
        codeSize_ = image_->GetCodeSize();
    }
    // statementStart_ gets a value too, so an error ahead of the first statement marker has a
    // defined place to resume at.
    pc_ = statementStart_ = codeStart;
    stack_.reserve(16);
}

MDRUNTIME::~MDRUNTIME() = default;

// On an empty stack the error is noted and a new Empty variable comes back, so that handlers can
// use the result without a test; STEP deals with the error once they return.
MDXREF<MDXVARIABLE> MDRUNTIME::POP() {
    if (stack_.empty()) {
        FATAL(MDERR_BADCODE);
        return MDXREF<MDXVARIABLE>(new MDXVARIABLE);
    }
    MDXREF<MDXVARIABLE> v = std::move(stack_.back());
    stack_.pop_back();
    return v;
}

// Counts from the top: 0 is the top element. A depth beyond the stack gives null and raises no
// error.
MDXVARIABLE* MDRUNTIME::PEEK(uint16_t n) const { return n < stack_.size() ? stack_[stack_.size() - 1 - n].get() : nullptr; }

// Gives the top of the stack a variable of its own before it is changed. OpLOAD pushes the
// program's variable itself, so without the copy the expression a + 1 would alter a. A count of 1
// means that just the stack holds the value, and then the copy is saved.
void MDRUNTIME::MAKEUNIQUE() {
    if (stack_.empty()) {
        FATAL(MDERR_BADCODE);
        // The callers go straight on to stack_.back(), so there has to be an element even after
        // the error.
        stack_.emplace_back(new MDXVARIABLE);
        return;
    }
    MDXREF<MDXVARIABLE>& top = stack_.back();
    if (top->GetRefCount() != 1) top = MDXREF<MDXVARIABLE>(new MDXVARIABLE(*top));
}

// An error that the program cannot trap: the handler address is dropped and fatal_ makes
// HandleError pass over both kinds of On Error. The reset comes first because it also clears
// pendingError_ and would wipe out the new code.
void MDRUNTIME::FATAL(uint16_t code) {
    ResetErrorHandling();
    SETERROR(code);
    fatal_ = true;
}

void MDRUNTIME::ResetErrorHandling() {
    errorHandler_ = -1;
    trapping_ = true;
    pendingError_ = 0;
}

// The array is created at the first access; a method without locals does without it.
MDXARRAY* MDRUNTIME::Locals() {
    if (!locals_) locals_ = MDXREF<MDXARRAY>(new MDXARRAY(MDXVARIANT));
    return locals_.get();
}

// Labels the locals with their names from the image's symbol pool before handing them out, since
// the code itself addresses them by number. Slots not used so far are null and are skipped; the
// pool may also be shorter or longer than the array.
MDXARRAY* MDRUNTIME::GETLOCALS() {
    MDXARRAY* locals = Locals();
    if (image_ && method_) {
        const MDPUBLIC* p = image_->GetPublic(method_->GetPublicIndex());
        if (const MDPOOL* pool = p ? image_->FindPool(p->name, MDSCOPE_LOCAL) : nullptr) {
            for (uint32_t i = 0; i < locals->Count() && i < pool->symbols.size(); ++i) {
                if (MDXVARIABLE* v = locals->Get(i)) v->SetName(image_->GETSTRING(pool->symbols[i].name));
            }
        }
    }
    return locals;
}

// Names the parameters in the same way as GETLOCALS does the locals. Element 0 is the method
// itself, which stands for the function result, so the names start at 1.
MDXARRAY* MDRUNTIME::GETPARAMS() {
    if (!params_) params_ = MDXREF<MDXARRAY>(new MDXARRAY(MDXVARIANT));
    params_->Put(method_.get(), 0);
    if (image_ && method_) {
        const MDPUBLIC* p = image_->GetPublic(method_->GetPublicIndex());
        if (const MDPOOL* pool = p ? image_->FindPool(p->name, MDSCOPE_PARAM) : nullptr) {
            for (uint32_t i = 1; i < params_->Count() && i < pool->symbols.size(); ++i) {
                if (MDXVARIABLE* v = params_->Get(i)) v->SetName(image_->GETSTRING(pool->symbols[i].name));
            }
        }
    }
    return params_.get();
}

// Runs one instruction and tells whether the frame is to go on. Errors are looked at after the
// handler, not inside it, so a handler may run on for a few lines after noting one.
bool MDRUNTIME::STEP() {
    if (!run_) return false;
    // Every 32nd step lets the host handle its messages. Doing so may clear run_, hence the second
    // test before an instruction is executed.
    if (++steps_ % 32 == 0) {
        MdGetHost().Reschedule();  // GUI messages; they may stop the program
        if (!run_) return false;
    }
    if (pc_ >= codeSize_) {
        // Past the code's end: the image is verified, so only a missing
        // LEAVE brings the frame here.
        at_ = pc_;
        FATAL(MDERR_BADCODE);
    } else {
        // at_ stays on the current instruction while pc_ moves on. Marker and JumpTo need the
        // former, GoSub and error handling the latter.
        at_ = pc_;
        const uint8_t op = code_[pc_];
        const uint16_t len = MdInstructionSize(op);
        const Handler h = MdDispatch::kHandlers[op];
        // Refuses an unknown opcode and also an instruction whose operands would reach past the
        // end, before any operand is read.
        if (!h || pc_ + len > codeSize_) {
            FATAL(MDERR_BADCODE);
        } else {
            // Instructions are 1, 3 or 5 bytes long, for no, one or two operands; missing operands
            // are passed as 0.
            const uint16_t a = len >= 3 ? Word(code_ + pc_ + 1) : 0;
            const uint16_t b = len == 5 ? Word(code_ + pc_ + 3) : 0;
            // Moved on before the call, so that jump handlers can simply overwrite pc_ and OpGOSUB
            // finds its return address there.
            pc_ += len;
            (this->*h)(a, b);
        }
    }
    // Errors raised in the object model are kept outside the frame. They are fetched after the
    // handler and reset at once, or the next instruction would be blamed for them.
    if (const uint16_t modelError = MDXBASE::GETERROR()) {
        MDXBASE::RESETERROR();
        SETERROR(modelError);
    }
    if (pendingError_ != 0) HandleError();
    return run_;
}

// Decides between three outcomes: go on with the next statement, enter the program's error
// handler, or report the error and end the program. The value stack is dropped in each case,
// because the failed expression may have left operands on it.
void MDRUNTIME::HandleError() {
    const uint16_t code = pendingError_;
    const bool fatal = fatal_;
    fatal_ = false;
    stack_.clear();
    pendingError_ = 0;
    if (!trapping_ && !fatal) {
        // On Error Resume Next: Err tells of the error, the program goes on
        // with the next statement (the failed one has lost its stack).
        instance_.errorCode = code;
        instance_.errorLine = instance_.line;
        uint16_t line = 0, column = 0;
        // Searches from pc_, which is already behind the failed instruction. If there is no
        // further statement the result is negative and the code continues at pc_.
        const int32_t next = module_ ? module_->FINDNEXTSTMNT(pc_, line, column) : -1;
        if (next >= 0) pc_ = uint32_t(next);
        return;
    }
    // An error inside an error handler must not start that handler again, which could loop
    // forever. The reset removes the handler address, so the error is reported below.
    if (inHandler_) ResetErrorHandling();
    inHandler_ = true;
    instance_.errorCode = code;
    instance_.errorLine = instance_.line;
    errorPosition_ = pc_;
    // The start of the failed statement, for a Resume that repeats it.
    errorStatement_ = statementStart_;
    if (errorHandler_ >= 0 && !fatal) {
        // The statement that failed does not get to select the console again.
        instance_.GetIoSystem().SETCHANNEL(0);
        channel_ = 0;
        pc_ = uint32_t(errorHandler_);
        return;
    }
    // No handler took the error: the library reports it with the line and columns of the last
    // statement marker, then the program is stopped.
    library_->RTERROR(code, instance_.line, instance_.column1, instance_.column2);
    MONDREL::STOP();
    run_ = false;
}

// Loop records are popped from the innermost outwards until one is found that the jump does not
// leave. With a loop from 20 to 80, a jump at 50 to 30 keeps the record, a jump to 80 or to 10
// removes it. Without this the next TESTFOR or NEXT of an outer loop would work on the wrong
// record.
void MDRUNTIME::JumpTo(uint32_t target) {
    // A jump out of a loop ends the loop's For record (Exit For, GoTo,
    // Resume to a label); the records of the loops it stays in remain.
    while (!fors_.empty()) {
        const ForRecord& f = fors_.back();
        // f.to is 0 if the extent of the loop is unknown; such a record stays. It also stays when
        // the jump itself lies outside the loop, as in a subroutine called by GoSub from the body.
        if (f.to == 0 || at_ < f.from || at_ >= f.to || (target >= f.from && target < f.to)) break;
        fors_.pop_back();
    }
    if (target >= codeSize_) {
        FATAL(MDERR_BADCODE);
        return;
    }
    pc_ = target;
}

// ---------------------------------------------------------------- operations

void MDRUNTIME::Binary(uint16_t op) {
    // The right operand was pushed last and so comes off first. The result replaces the left one
    // in its place on the stack.
    MDXREF<MDXVARIABLE> right = POP();
    MAKEUNIQUE();
    MdBinary(*stack_.back(), *right, op);
}

void MDRUNTIME::Compare(uint16_t op) {
    MDXREF<MDXVARIABLE> right = POP();
    MAKEUNIQUE();
    MDXVARIABLE& left = *stack_.back();
    // The result is kept in a local, because the next lines overwrite the left operand with it.
    // The type is released first so that a fixed number can become a Boolean.
    const bool r = MdCompare(left, *right, op);
    left.SetFixedType(MDXVARIANT);
    left.PUTBOOL(r);
}

void MDRUNTIME::OpNOP(uint16_t, uint16_t) {}
void MDRUNTIME::OpEXP(uint16_t, uint16_t) { Binary(MDOP_POWER); }
void MDRUNTIME::OpMUL(uint16_t, uint16_t) { Binary(MDOP_MUL); }
void MDRUNTIME::OpDIV(uint16_t, uint16_t) { Binary(MDOP_DIV); }
void MDRUNTIME::OpMOD(uint16_t, uint16_t) { Binary(MDOP_MOD); }
void MDRUNTIME::OpPLUS(uint16_t, uint16_t) { Binary(MDOP_PLUS); }
void MDRUNTIME::OpMINUS(uint16_t, uint16_t) { Binary(MDOP_MINUS); }
void MDRUNTIME::OpIDIV(uint16_t, uint16_t) { Binary(MDOP_IDIV); }
void MDRUNTIME::OpAND(uint16_t, uint16_t) { Binary(MDOP_AND); }
void MDRUNTIME::OpOR(uint16_t, uint16_t) { Binary(MDOP_OR); }
void MDRUNTIME::OpXOR(uint16_t, uint16_t) { Binary(MDOP_XOR); }
void MDRUNTIME::OpEQV(uint16_t, uint16_t) { Binary(MDOP_EQV); }
void MDRUNTIME::OpIMP(uint16_t, uint16_t) { Binary(MDOP_IMP); }
void MDRUNTIME::OpCAT(uint16_t, uint16_t) { Binary(MDOP_CAT); }
void MDRUNTIME::OpNEG(uint16_t, uint16_t) {
    MAKEUNIQUE();
    MdUnary(*stack_.back(), MDOP_NEG);
}
void MDRUNTIME::OpNOT(uint16_t, uint16_t) {
    MAKEUNIQUE();
    MdUnary(*stack_.back(), MDOP_NOT);
}
void MDRUNTIME::OpEQ(uint16_t, uint16_t) { Compare(MDOP_EQ); }
void MDRUNTIME::OpNE(uint16_t, uint16_t) { Compare(MDOP_NE); }
void MDRUNTIME::OpLT(uint16_t, uint16_t) { Compare(MDOP_LT); }
void MDRUNTIME::OpGT(uint16_t, uint16_t) { Compare(MDOP_GT); }
void MDRUNTIME::OpLE(uint16_t, uint16_t) { Compare(MDOP_LE); }
void MDRUNTIME::OpGE(uint16_t, uint16_t) { Compare(MDOP_GE); }
void MDRUNTIME::OpLIKE(uint16_t, uint16_t) { NotAvailable(); }
void MDRUNTIME::OpIS(uint16_t, uint16_t) { NotAvailable(); }

// ---------------------------------------------------------------- constants

void MDRUNTIME::OpNUMBER(uint16_t a, uint16_t) {
    double d = 0;
    if (!MdParseNumber(image_->GETSTRING(a), d)) SETERROR(MDXERR_CONVERSION);
    MDXVARIABLE* v = new MDXVARIABLE(MDXDOUBLE);
    // Releases the type again, so that the literal can take on another type in an expression.
    v->SetFixedType(MDXVARIANT);
    v->PUTDOUBLE(d);
    PUSH(v);
}

void MDRUNTIME::OpSTRING(uint16_t a, uint16_t) {
    MDXVARIABLE* v = new MDXVARIABLE;
    v->PUTSTRING(image_->GETSTRING(a));
    PUSH(v);
}

void MDRUNTIME::OpCONST(uint16_t a, uint16_t) {
    MDXVARIABLE* v = new MDXVARIABLE;
    // The operand is read as a signed value: 0xFFFF pushes -1.
    v->PUTINTEGER(int16_t(a));
    PUSH(v);
}

void MDRUNTIME::OpEMPTY(uint16_t, uint16_t) { PUSH(new MDXVARIABLE); }

// Brings a string to exactly the length a: with a = 3, "abcde" becomes "abc" and a shorter text is
// extended to three characters.
void MDRUNTIME::OpPAD(uint16_t a, uint16_t) {
    MAKEUNIQUE();
    MDXVARIABLE& v = *stack_.back();
    String text = v.GETSTRING();
    if (text.Len() > a) text.Erase(a);
    else text.Expand(a);
    v.PUTSTRING(text);
}

void MDRUNTIME::OpCVT(uint16_t a, uint16_t) {
    MAKEUNIQUE();
    MDXVARIABLE& v = *stack_.back();
    if (a == MDXVARIANT) return;
    // If the model has noted an error of its own, STEP collects that one; the general conversion
    // error is for a refusal without a code.
    if (!v.SetFixedType(a) && !MDXBASE::GETERROR()) SETERROR(MDXERR_CONVERSION);
}

// Kept for the next member access: OpCALL, OpGET and OpPUT use it up through ApplyPendingType.
void MDRUNTIME::OpTYPE(uint16_t a, uint16_t) { pendingType_ = a; }

// Turns one number into a bounds pair. With 10 on the stack and an array base of 1 it leaves 11
// and, on top, 1. The base must be on top, since ARGV takes the top value first and Dimension
// expects the lower bound ahead of the upper one.
void MDRUNTIME::OpBASED(uint16_t, uint16_t) {
    MAKEUNIQUE();
    MDXVARIABLE& n = *stack_.back();
    const int32_t v = n.GETLONG() + instance_.arrayBase;
    n.SetFixedType(MDXVARIANT);
    n.PUTLONG(v);
    MDXVARIABLE* base = new MDXVARIABLE;
    base->PUTINTEGER(int16_t(instance_.arrayBase));
    PUSH(base);
}

// ---------------------------------------------------------------- variables

MDXVARIABLE* MDRUNTIME::Resolve(uint16_t ref, uint16_t type, bool write, bool index) {
    const uint16_t scope = MdVarScope(ref);
    const uint16_t symbol = MdVarSymbol(ref);
    const bool array = (type & MD_VAR_ARRAY) != 0;
    const uint16_t wanted = uint16_t(type & ~MD_VAR_ARRAY);
    MDXARRAY* vars = nullptr;
    MDXVARIABLE* v = nullptr;
    switch (scope) {
    case MDSCOPE_GLOBAL: {
        // Globals are the modules' properties, shared by name in the library.
        const MDSYMBOL* sym = image_->GetSymbol(0, MDSCOPE_GLOBAL, symbol);
        if (!sym) {
            FATAL(MDERR_BADCODE);
            return nullptr;
        }
        const String name = image_->GETSTRING(sym->name);
        v = library_->FIND(name, MDXCLASS_PROPERTY);
        // The first access creates the global in this module; later ones, also from other modules,
        // find it by its name.
        if (!v && module_) v = module_->Make(name, MDXCLASS_PROPERTY, sym->dataType);
        break;
    }
    case MDSCOPE_MODULE:
        if (!module_) {
            FATAL(MDERR_BADCODE);
            return nullptr;
        }
        vars = &module_->GetVariables();
        break;
    case MDSCOPE_LOCAL:
        vars = Locals();
        break;
    case MDSCOPE_PARAM:
        // Symbol 0 is the method itself: assigning to the function's name sets its result.
        if (symbol == 0) {
            v = method_.get();
            break;
        }
        if (!params_ || symbol >= params_->Count()) {
            SETERROR(MDERR_NOPARAM);
            PUSH(nullptr);
            return nullptr;
        }
        vars = params_.get();
        break;
    default:
        FATAL(MDERR_NOTAVAILABLE);
        return nullptr;
    }
    if (vars) {
        v = vars->Get(symbol);
        // Slots are filled on first use. Gaps below the symbol get null entries first, so that the
        // new variable lands at its own index.
        if (!v) {
            while (vars->Count() < symbol) vars->Put(nullptr, vars->Count());
            v = new MDXVARIABLE;
            vars->Put(v, symbol);
        } else if (write && (ref & MD_VAR_BYVAL) && v->GetRefCount() > 1) {
            // A by-value argument is still the caller's variable until the first write. It is then
            // replaced by a copy in this frame's list, so the caller does not see the change; a
            // parameter that is just read costs no copy.
            MDXVARIABLE* copy = new MDXVARIABLE(*v);
            vars->Put(copy, symbol);
            v = copy;
        }
    }
    if (!v) {
        FATAL(MDERR_BADCODE);
        return nullptr;
    }
    if (classPending_) {
        // Cleared ahead of the checks, so that a failed check does not carry over to the next
        // variable access.
        classPending_ = false;
        if (v->GETTYPE() != MDXOBJECTTYPE) {
            SETERROR(MDERR_OBJECTNEEDED);
            return nullptr;
        }
        auto* object = dynamic_cast<MDXOBJECT*>(v->GETOBJECT());
        if (!object || !object->GetClassName().EqualsIgnoreCase(pendingClass_)) {
            SETERROR(MDERR_WRONGOBJECT);
            return nullptr;
        }
    }
    if (!array && wanted != MDXVARIANT && wanted != MDXOBJECTTYPE && v->GETTYPE() != wanted && !(v->IsFixed() && v->GETTYPE() == wanted)) {
        // A variable whose type is still open takes the declared type at its first use, even if it
        // is only read. One with another fixed type is converted for writing alone.
        if (!v->IsFixed() || write) v->SetFixedType(wanted);
    }
    if (array && index) {
        auto* elements = v->GETTYPE() == MDXOBJECTTYPE ? dynamic_cast<MDXARRAY*>(v->GETOBJECT()) : nullptr;
        if (args_.empty()) {
            FATAL(MDERR_BADCODE);
            return nullptr;
        }
        // Takes a reference of its own, since PopArgs below removes the level from the stack of
        // argument lists.
        MDXREF<MDXARRAY> list = args_.back().array;
        MDXVARIABLE* element = nullptr;
        if (elements) {
            std::vector<int32_t> indexes;
            const uint32_t n = list ? list->Count() : 0;
            // Element 0 is reserved for a called method, so the subscripts start at 1. Those
            // beyond the array's dimensions are ignored, and one that is missing counts as 0.
            for (uint32_t i = 1; i < n && i <= elements->GetDimCount(); ++i) {
                MDXVARIABLE* x = list->Get(i);
                indexes.push_back(x ? x->GETINTEGER() : 0);
            }
            element = elements->GetAt(indexes);
        }
        // Removed before the result is tested, so a bad subscript does not leave its list behind
        // for the next access.
        PopArgs();
        if (!element) {
            SETERROR(MDERR_SUBSCRIPT);
            return nullptr;
        }
        v = element;
    }
    return v;
}

void MDRUNTIME::OpLOAD(uint16_t a, uint16_t b) {
    MDXVARIABLE* v = Resolve(a, b, false);
    // The variable itself is pushed, not a copy. OpINITFOR depends on this to assign the loop
    // variable, and OpARGV to pass arguments by reference.
    PUSH(v ? v : new MDXVARIABLE);
}

// Plain assignment copies a value; objects are refused on both sides, as they are assigned with
// OpSET. The value is popped before Resolve, and held by reference until it has been assigned.
void MDRUNTIME::OpSTORE(uint16_t a, uint16_t b) {
    MDXREF<MDXVARIABLE> value = POP();
    if (value->GETTYPE() == MDXOBJECTTYPE) {
        SETERROR(MDERR_WRONGOBJECT);
        return;
    }
    if (MDXVARIABLE* v = Resolve(a, b, true)) {
        if (v->GETTYPE() == MDXOBJECTTYPE && v->IsFixed()) {
            SETERROR(MDERR_WRONGOBJECT);
            return;
        }
        v->Assign(*value);
    }
}

void MDRUNTIME::OpSET(uint16_t a, uint16_t b) {
    MDXREF<MDXVARIABLE> value = POP();
    if (value->GETTYPE() != MDXOBJECTTYPE) {
        SETERROR(MDERR_WRONGOBJECT);
        return;
    }
    MDXVARIABLE* v = Resolve(a, b, true);
    if (!v) return;
    // The target must already hold an object or be Empty; a number or string is not replaced by an
    // object.
    if (value->GETTYPE() != MDXOBJECTTYPE || (v->GETTYPE() != MDXOBJECTTYPE && v->GETTYPE() != MDXEMPTY)) {
        SETERROR(MDERR_WRONGOBJECT);
        return;
    }
    v->PUTOBJECT(value->GETOBJECT());
}

// Dim, ReDim and ReDim Preserve: the argument list holds (lower, upper)
// pairs behind element 0. Preserve keeps the elements whose indexes lie in
// both the old and the new bounds.
void MDRUNTIME::Dimension(uint16_t a, uint16_t b, bool preserve) {
    // The count has to be odd: Dim a(1 To 3, 0 To 4) gives element 0 and the four bounds 1, 3, 0,
    // 4, five in all.
    if (args_.empty() || !args_.back().array || args_.back().array->Count() % 2 == 0) {
        FATAL(MDERR_BADCODE);
        return;
    }
    MDXREF<MDXARRAY> bounds = args_.back().array;
    PopArgs();
    const uint16_t type = uint16_t(b & ~MD_VAR_ARRAY);
    // The element type is the new array's; the variable that holds an array
    // (or not yet) is converted to nothing.
    MDXVARIABLE* v = Resolve(a, MDXVARIANT, true, false);
    if (!v) return;
    MDXREF<MDXARRAY> array(new MDXARRAY(type));
    // The new array is completed before the variable is touched, so if a dimension is refused the
    // old array remains in place.
    for (uint32_t i = 1; i + 1 < bounds->Count(); i += 2) {
        const int16_t lower = bounds->Get(i) ? bounds->Get(i)->GETINTEGER() : 0;
        const int16_t upper = bounds->Get(i + 1) ? bounds->Get(i + 1)->GETINTEGER() : 0;
        if (!array->AddDim(lower, upper)) {
            SETERROR(MDERR_SUBSCRIPT);
            return;
        }
    }
    MDXARRAY* old = v->GETTYPE() == MDXOBJECTTYPE ? dynamic_cast<MDXARRAY*>(v->GETOBJECT()) : nullptr;
    // With a different number of dimensions the old indexes mean nothing in the new array, and the
    // elements are not taken over.
    if (preserve && old && old->GetDimCount() == array->GetDimCount() && array->GetDimCount() > 0) {
        // Walk every index of the new array, the last one fastest.
        const uint16_t dims = array->GetDimCount();
        std::vector<int32_t> index(dims), lower(dims), upper(dims);
        for (uint16_t d = 0; d < dims; ++d) {
            array->GetDim(d, lower[d], upper[d]);
            index[d] = lower[d];
        }
        for (uint32_t n = 0; n < array->Count(); ++n) {
            // An index outside the old bounds yields no element and is left at its initial value.
            // From 0 To 2 to 1 To 5, just the elements 1 and 2 are copied.
            if (MDXVARIABLE* from = old->GetAt(index)) array->GetAt(index)->Assign(*from);
            // Counts like an odometer: the last dimension goes up by one, and when it passes its
            // upper bound it returns to the lower one and the carry moves left. For bounds 0 To 1,
            // 0 To 2 the order is 0,0 0,1 0,2 1,0 1,1 1,2.
            for (int d = dims - 1; d >= 0; --d) {
                if (++index[size_t(d)] <= upper[size_t(d)]) break;
                index[size_t(d)] = lower[size_t(d)];
            }
        }
    }
    v->SetFixedType(MDXVARIANT);
    // Put in place after the copying, because replacing the variable's object may free the old
    // array.
    v->PUTOBJECT(array.get());
}

void MDRUNTIME::OpDIM(uint16_t a, uint16_t b) { Dimension(a, b, false); }
void MDRUNTIME::OpREDIM(uint16_t a, uint16_t b) { Dimension(a, b, false); }
void MDRUNTIME::OpREDIMP(uint16_t a, uint16_t b) { Dimension(a, b, true); }

// Erase frees the array: the variable is Empty again.
void MDRUNTIME::OpERASE(uint16_t a, uint16_t b) {
    MDXVARIABLE* v = Resolve(a, uint16_t(b & ~MD_VAR_ARRAY), true, false);
    if (!v) return;
    if (v->GETTYPE() != MDXOBJECTTYPE || !dynamic_cast<MDXARRAY*>(v->GETOBJECT())) {
        SETERROR(MDXERR_CONVERSION);
        return;
    }
    v->SetFixedType(MDXVARIANT);
    v->Clear();
}

void MDRUNTIME::OpGLOBAL(uint16_t, uint16_t) {}

// Applies to the next variable access: Resolve checks that the variable holds an object of this
// class.
void MDRUNTIME::OpCLASS(uint16_t a, uint16_t) {
    pendingClass_ = image_->GETSTRING(a);
    classPending_ = true;
}

// ---------------------------------------------------------------- argument lists and calls

void MDRUNTIME::PushArgs(MDXARRAY* array) {
    ArgLevel level;
    level.array = MDXREF<MDXARRAY>(array);
    args_.push_back(std::move(level));
}

void MDRUNTIME::PopArgs() {
    if (args_.empty()) {
        FATAL(MDERR_BADCODE);
        return;
    }
    args_.pop_back();
}

void MDRUNTIME::OpARGC(uint16_t, uint16_t) {
    MDXARRAY* list = new MDXARRAY(MDXVARIANT);
    list->Put(nullptr, 0);  // element 0 is the called method
    PushArgs(list);
}

// Pushes a level all the same, so that a call can remove one level whether it has arguments or
// not.
void MDRUNTIME::OpARGC0(uint16_t, uint16_t) { PushArgs(nullptr); }

void MDRUNTIME::OpARGV(uint16_t, uint16_t) {
    MDXREF<MDXVARIABLE> value = POP();
    if (args_.empty() || !args_.back().array) {
        FATAL(MDERR_BADCODE);
        return;
    }
    ArgLevel& level = args_.back();
    // The name came with the OpARGN just before. It is noted with the index of the argument, and
    // ArrangeNamed later moves the argument to its parameter.
    if (level.named) {
        level.names.emplace_back(level.next, level.pendingName);
        level.named = false;
    }
    // Stores the variable itself, so that the called method can change the caller's variable
    // through its parameter.
    level.array->Put(value.get(), level.next++);
}

void MDRUNTIME::OpARGN(uint16_t a, uint16_t) {
    if (args_.empty() || !args_.back().array) {
        FATAL(MDERR_BADCODE);
        return;
    }
    args_.back().pendingName = image_->GETSTRING(a);
    args_.back().named = true;
}

// Puts named arguments at the places of their parameters. For P(a, b, c) called as P(1, c:=3), the
// 3 arrives at index 2 and moves to 3; index 2 gets an Empty variable for b. It returns false with
// an error noted if a name is unknown or its place is taken.
bool MDRUNTIME::ArrangeNamed(MDXVARIABLE& callee) {
    ArgLevel& level = args_.back();
    if (level.names.empty()) return true;
    // The callee's parameter names: a procedure's from its image (symbol 0
    // is its result), a built-in function's from its parameter info.
    std::vector<String> params;
    if (auto* m = dynamic_cast<MDMETHOD*>(&callee); m && m->GetModule() && m->GetModule()->GetImage()) {
        const MDIMAGE& image = *m->GetModule()->GetImage();
        const MDPUBLIC* p = image.GetPublic(m->GetPublicIndex());
        if (const MDPOOL* pool = p ? image.FindPool(p->name, MDSCOPE_PARAM) : nullptr) {
            for (size_t i = 1; i < pool->symbols.size(); ++i) params.push_back(image.GETSTRING(pool->symbols[i].name));
        }
    } else if (MDXINFO* info = callee.GetInfo()) {
        for (uint16_t i = 0; i < info->GetParamCount(); ++i) params.push_back(info->GetParam(i)->name);
    }
    MDXARRAY& old = *level.array;
    const uint16_t firstNamed = level.names.front().first;
    MDXREF<MDXARRAY> arranged(new MDXARRAY(MDXVARIANT));
    // The arguments ahead of the first named one keep their positions, element 0 included.
    for (uint32_t i = 0; i < firstNamed && i < old.Count(); ++i) arranged->Put(old.Get(i), i);
    for (const auto& [index, name] : level.names) {
        uint32_t position = 0;
        for (size_t k = 0; k < params.size() && !position; ++k) {
            // params starts at 0 but argument positions start at 1, hence k + 1. Position 0 is
            // thereby free to mean "not found".
            if (params[k].EqualsIgnoreCase(name)) position = uint32_t(k + 1);
        }
        // A place is taken when the parameter was already given by position or when the same name
        // occurs twice.
        if (!position || (position < arranged->Count() && arranged->Get(position))) {
            SETERROR(MDERR_NONAMEDARG);
            return false;
        }
        while (arranged->Count() <= position) arranged->Put(nullptr, arranged->Count());
        arranged->Put(old.Get(index), position);
    }
    // The parameters left out are omitted arguments.
    for (uint32_t i = 1; i < arranged->Count(); ++i) {
        if (!arranged->Get(i)) arranged->Put(MDXREF<MDXVARIABLE>(new MDXVARIABLE).get(), i);
    }
    level.array = arranged;
    level.names.clear();
    return true;
}
void MDRUNTIME::OpCALLC(uint16_t, uint16_t) { NotAvailable(); }

// Resets the pending type after use, so that it holds for one access.
void MDRUNTIME::ApplyPendingType(MDXVARIABLE& member) {
    if (pendingType_ != MDXVARIANT) {
        member.SetFixedType(pendingType_);
        pendingType_ = MDXVARIANT;
    }
}

// Run-time library members are shared by the calls, so a type forced on one by ApplyPendingType
// would stay for the next. It is put back here; the value is cleared in between, so that the old
// result need not be converted to the kept type.
void MDRUNTIME::RestoreType(MDXVARIABLE& member, const KEPTTYPE& kept) {
    if (!member.IsSet(MDFLAG_RTL) || (member.IsFixed() == kept.fixed && (!kept.fixed || member.GETTYPE() == kept.type)))
        return;
    member.SetFixedType(MDXVARIANT);
    member.Clear();
    if (kept.fixed) member.SetFixedType(kept.type);
}

void MDRUNTIME::OpCALL(uint16_t a, uint16_t) {
    const String name = image_->GETSTRING(a);
    MDXREF<MDXVARIABLE> found(library_->FIND(name, MDXCLASS_METHOD));
    if (!found) {
        // A missing procedure is fatal, so On Error in the program does not catch it.
        FATAL(MDERR_NOPROC);
        return;
    }
    if (args_.empty()) {
        FATAL(MDERR_BADCODE);
        return;
    }
    auto* method = dynamic_cast<MDMETHOD*>(found.get());
    uint16_t savedFlags = 0;
    if (method) {
        savedFlags = method->GetDebugFlags();
        // The method's own flags win; without any it inherits the caller's, which is how stepping
        // carries on into called procedures.
        uint16_t flags = savedFlags ? savedFlags : debugFlags_;
        flags |= MDDEBUG_CALLED;
        // Stepping over a call: the caller's NOSTEP removes STEP for the called method, and
        // removes itself so that it is not passed further down.
        if (flags & MDDEBUG_NOSTEP) flags &= uint16_t(~(MDDEBUG_STEP | MDDEBUG_NOSTEP));
        method->SetDebugFlags(flags);
    }
    // If the names do not fit, the call is left out. The flags, the argument level and the stack
    // are brought to the state they would have after a call.
    if (!ArrangeNamed(*found)) {
        if (method) method->SetDebugFlags(savedFlags);
        PopArgs();
        PUSH(new MDXVARIABLE);
        return;
    }
    MDXREF<MDXARRAY> list = args_.back().array;
    // Element 0 is set before the parameters are attached, since the called frame finds its method
    // and result there.
    if (list) list->Put(found.get(), 0);
    found->SetParameters(list.get());
    const KEPTTYPE kept = KeepType(*found);
    ApplyPendingType(*found);
    // Reading the method's value for this copy is the call itself, so the flags, parameters and
    // type must be in place before it and are undone after it. The caller gets the copy, which a
    // later call does not overwrite.
    MDXREF<MDXVARIABLE> result(new MDXVARIABLE(*found));
    RestoreType(*found, kept);
    // The method's parameters go with the call: the list holds the method.
    found->SetParameters(nullptr);
    // List and method refer to each other during the call; both links are cut, or neither would be
    // released.
    if (list) list->Put(nullptr, 0);
    if (method) method->SetDebugFlags(savedFlags);
    PopArgs();
    result->SetParameters(nullptr);
    PUSH(result.get());
}

void MDRUNTIME::OpOBJECT(uint16_t a, uint16_t) {
    MDXVARIABLE* found = library_->FIND(image_->GETSTRING(a), MDXCLASS_OBJECT);
    if (!found) {
        SETERROR(MDERR_NOCLASS);
        PUSH(new MDXVARIABLE);
        return;
    }
    MDXVARIABLE* v = new MDXVARIABLE;
    v->PUTOBJECT(found);
    PUSH(v);
}

// Makes a new object of class b under the name a, with the library as its parent. If the class is
// unknown, an Empty variable takes the object's place on the stack.
void MDRUNTIME::OpCREATE(uint16_t a, uint16_t b) {
    MDXREF<MDXOBJECT> object(MDXBASE::CreateObject(image_->GETSTRING(b)));
    if (!object) {
        SETERROR(MDERR_NOCLASS);
        PUSH(new MDXVARIABLE);
        return;
    }
    object->SetName(image_->GETSTRING(a));
    object->SetParent(library_.get());
    MDXVARIABLE* v = new MDXVARIABLE;
    v->PUTOBJECT(object.get());
    PUSH(v);
}

namespace {

// FIND is no virtual member of the object model: the library and its
// run-time library make their members on demand in FIND of their own.
MDXVARIABLE* FindMember(MDXOBJECT& object, const String& name, uint16_t kind) {
    // The run-time library is tried first, then the library; any other object uses the general
    // search.
    if (auto* rtl = dynamic_cast<MDRTL*>(&object)) return rtl->FIND(name, kind);
    if (auto* library = dynamic_cast<MONDREL*>(&object)) return library->FIND(name, kind);
    return object.FIND(name, kind);
}

}  // namespace

void MDRUNTIME::OpGET(uint16_t a, uint16_t b) {
    MDXREF<MDXVARIABLE> target = POP();
    MDXOBJECT* object = dynamic_cast<MDXOBJECT*>(target.get());
    // The target may be an object in its own right or a variable that holds one.
    if (!object && target->GETTYPE() == MDXOBJECTTYPE) object = dynamic_cast<MDXOBJECT*>(target->GETOBJECT());
    if (!object) {
        SETERROR(MDERR_NOOBJECT);
        if (!args_.empty()) PopArgs();
        PUSH(new MDXVARIABLE);
        return;
    }
    MDXREF<MDXVARIABLE> member(FindMember(*object, image_->GETSTRING(a), b));
    MDXREF<MDXARRAY> list = args_.empty() ? MDXREF<MDXARRAY>() : args_.back().array;
    // Removed before the member is tested, so that the list is gone on the error path too.
    if (!args_.empty()) PopArgs();
    if (!member) {
        SETERROR(MDERR_NOMEMBER);
        PUSH(new MDXVARIABLE);
        return;
    }
    const KEPTTYPE kept = KeepType(*member);
    ApplyPendingType(*member);
    if (list) list->Put(member.get(), 0);
    member->SetParameters(list.get());
    // The copy reads the member while its parameters are attached, so a method runs here and an
    // indexed property sees its index. The references in target and member keep both alive
    // meanwhile.
    MDXREF<MDXVARIABLE> value(new MDXVARIABLE(*member));
    RestoreType(*member, kept);
    member->SetParameters(nullptr);
    if (list) list->Put(nullptr, 0);
    PUSH(value.get());
}

void MDRUNTIME::OpPUT(uint16_t a, uint16_t b) {
    // The target lies on top of the value, so the value must have been pushed first.
    MDXREF<MDXVARIABLE> target = POP();
    MDXREF<MDXVARIABLE> value = POP();
    MDXOBJECT* object = dynamic_cast<MDXOBJECT*>(target.get());
    if (!object && target->GETTYPE() == MDXOBJECTTYPE) object = dynamic_cast<MDXOBJECT*>(target->GETOBJECT());
    MDXREF<MDXARRAY> list = args_.empty() ? MDXREF<MDXARRAY>() : args_.back().array;
    if (!args_.empty()) PopArgs();
    if (!object) {
        SETERROR(MDERR_NOOBJECT);
        return;
    }
    MDXREF<MDXVARIABLE> member(FindMember(*object, image_->GETSTRING(a), b));
    if (!member) {
        SETERROR(MDERR_NOMEMBER);
        return;
    }
    ApplyPendingType(*member);
    if (list) list->Put(member.get(), 0);
    // The parameters are attached just for the assignment, so that a property with an index knows
    // which element is meant. Afterwards both links between list and member are cut.
    member->SetParameters(list.get());
    member->Assign(*value);
    member->SetParameters(nullptr);
    if (list) list->Put(nullptr, 0);
}

// ---------------------------------------------------------------- jumps, GoSub and loops

void MDRUNTIME::OpJUMP(uint16_t a, uint16_t) { JumpTo(a); }

void MDRUNTIME::OpJUMPT(uint16_t a, uint16_t) {
    MDXREF<MDXVARIABLE> v = POP();
    if (v->GETBOOL()) JumpTo(a);
}

void MDRUNTIME::OpJUMPF(uint16_t a, uint16_t) {
    MDXREF<MDXVARIABLE> v = POP();
    if (!v->GETBOOL()) JumpTo(a);
}

// Picks the k-th of the a jumps that follow, each 3 bytes long. With a = 3, k = 2 skips 3 bytes to
// the second jump; k = 0 or 4 skips all 9 and goes on behind them.
void MDRUNTIME::OpONJUMP(uint16_t a, uint16_t) {
    MDXREF<MDXVARIABLE> v = POP();
    const int32_t k = v->GETLONG();
    // The verifier made sure that a JUMP instructions follow.
    pc_ += 3 * ((k >= 1 && k <= a) ? uint32_t(k - 1) : uint32_t(a));
}

void MDRUNTIME::OpGOSUB(uint16_t a, uint16_t) {
    if (returns_.size() >= MD_MAXRETURNS) {
        FATAL(MDERR_RETURNS);
        return;
    }
    if (a >= codeSize_) {
        FATAL(MDERR_BADCODE);
        return;
    }
    // pc_ is already behind this instruction and so is the return address. The jump does not go
    // through JumpTo, because the loops around the GoSub must still have their records when it
    // returns.
    returns_.push_back(pc_);
    pc_ = a;
}

void MDRUNTIME::OpRETURN(uint16_t a, uint16_t) {
    if (returns_.empty()) {
        SETERROR(MDERR_RETURN);
        return;
    }
    pc_ = returns_.back();
    // Also popped when a label is given: Return to a label gives up the saved address but still
    // ends the subroutine.
    returns_.pop_back();
    if (a != 0) JumpTo(a);
}

// The stack holds the variable, start, end and step, with the step on top. The variable is the
// program's own, as pushed by OpLOAD, and the record keeps a reference to it for TESTFOR and NEXT.
void MDRUNTIME::OpINITFOR(uint16_t, uint16_t) {
    MDXREF<MDXVARIABLE> step = POP();
    MDXREF<MDXVARIABLE> end = POP();
    MDXREF<MDXVARIABLE> start = POP();
    MDXREF<MDXVARIABLE> variable = POP();
    variable->Assign(*start);
    ForRecord f;
    f.variable = variable;
    // Copies: the end and the step are fixed when the loop starts, also
    // when they came from variables that the body changes.
    f.end = MDXREF<MDXVARIABLE>(new MDXVARIABLE(*end));
    f.step = MDXREF<MDXVARIABLE>(new MDXVARIABLE(*step));
    // An Empty variable serves as zero, so a negative step counts down. The direction is settled
    // once, here.
    f.down = MdCompare(*f.step, *MDXREF<MDXVARIABLE>(new MDXVARIABLE), MDOP_LT);
    // If a TESTFOR comes next, its position and its exit address give the extent of the loop for
    // JumpTo. An exit that does not lie behind it leaves the extent unknown, marked by 0.
    if (pc_ + 3 <= codeSize_ && code_[pc_] == MD_TESTFOR) {
        f.from = pc_;
        f.to = Word(code_ + pc_ + 1);
        if (f.to <= f.from) f.to = 0;
    }
    fors_.push_back(std::move(f));
}

void MDRUNTIME::OpTESTFOR(uint16_t a, uint16_t) {
    if (fors_.empty()) {
        FATAL(MDERR_BADCODE);
        return;
    }
    // Tested before each pass, so For i = 5 To 1 with a step of 1 does not run its body at all.
    ForRecord& f = fors_.back();
    bool past;
    if (IsIntegerType(f.variable->GETTYPE()) && IsIntegerType(f.end->GETTYPE())) {
        const int32_t v = f.variable->GETLONG(), end = f.end->GETLONG();
        past = f.down ? v < end : v > end;
    } else {
        past = MdCompare(*f.variable, *f.end, f.down ? MDOP_LT : MDOP_GT);
    }
    if (past) {
        // The loop's own record goes first; JumpTo then looks just at the loops around it.
        fors_.pop_back();
        JumpTo(a);
    }
}

// Adds the step to the loop variable; the comparison with the end is left to OpTESTFOR. Integer
// and Long variables with a whole step take a short path without temporary variables.
void MDRUNTIME::OpNEXT(uint16_t, uint16_t) {
    if (fors_.empty()) {
        FATAL(MDERR_BADCODE);
        return;
    }
    ForRecord& f = fors_.back();
    const uint16_t type = f.variable->GETTYPE();
    if (IsIntegerType(type) && IsIntegerType(f.step->GETTYPE())) {
        // Added in 64 bits, so the sum of two Longs cannot overflow before its range is checked.
        const int64_t sum = int64_t(f.variable->GETLONG()) + f.step->GETLONG();
        if (type == MDXINTEGER && sum >= -32768 && sum <= 32767) {
            f.variable->PUTINTEGER(int16_t(sum));
            return;
        }
        if (type == MDXLONG && sum >= INT32_MIN && sum <= INT32_MAX) {
            f.variable->PUTLONG(int32_t(sum));
            return;
        }
    }
    // The general way, also taken when the sum does not fit: an Integer at 32767 plus 1 is added
    // in a copy with a free type, and Assign then converts the result for the variable.
    MDXREF<MDXVARIABLE> sum(new MDXVARIABLE(*f.variable));
    sum->SetFixedType(MDXVARIANT);
    MdBinary(*sum, *f.step, MDOP_PLUS);
    f.variable->Assign(*sum);
}

void MDRUNTIME::OpCASETO(uint16_t, uint16_t) { NotAvailable(); }
void MDRUNTIME::OpCASEIS(uint16_t, uint16_t) { NotAvailable(); }
void MDRUNTIME::OpENDCASE(uint16_t, uint16_t) { NotAvailable(); }

void MDRUNTIME::OpSTOP(uint16_t, uint16_t) { instance_.STOPALL(); }
// Ends this frame alone and leaves the callers running, unlike OpSTOP.
void MDRUNTIME::OpLEAVE(uint16_t, uint16_t) { run_ = false; }

// ---------------------------------------------------------------- errors

void MDRUNTIME::OpSTDERR(uint16_t, uint16_t) {
    ResetErrorHandling();
    instance_.errorCode = instance_.errorLine = 0;
}

void MDRUNTIME::OpNOERROR(uint16_t, uint16_t) {
    pendingError_ = 0;
    instance_.errorCode = instance_.errorLine = 0;
    // Makes HandleError skip the failed statement and leave its code for the program to query.
    trapping_ = false;
}

// Just stores the address of the handler; the jump happens in HandleError when an error occurs.
void MDRUNTIME::OpERRHDL(uint16_t a, uint16_t) {
    errorHandler_ = a;
    trapping_ = true;
    pendingError_ = 0;
    instance_.errorCode = instance_.errorLine = 0;
}

void MDRUNTIME::OpRESUME(uint16_t a, uint16_t) {
    pendingError_ = 0;
    instance_.errorCode = instance_.errorLine = 0;
    // The handler counts as left, so the next error can be trapped again instead of being
    // reported.
    inHandler_ = false;
    // 0 runs the failed statement again from its marker; values above 1 are code addresses.
    if (a == 0) JumpTo(errorStatement_);
    else if (a == 1) JumpTo(errorPosition_);
    else JumpTo(a);
}

// ---------------------------------------------------------------- statements

void MDRUNTIME::Marker(uint16_t line, uint16_t column, bool breakpoint) {
    // No value lives on from one statement to the next, so leftovers are dropped here.
    stack_.clear();
    // at_ is the marker itself, so repeating the statement also sets the line and columns again.
    statementStart_ = at_;
    instance_.line = line;
    instance_.column1 = column;
    // 0xFFFF stands for the rest of the line. If another statement follows on the same line, the
    // range ends before it: with the next one at column 7 it ends at 6.
    instance_.column2 = 0xFFFF;
    uint16_t nextLine = 0, nextColumn = 0;
    if (module_ && module_->FINDNEXTSTMNT(pc_, nextLine, nextColumn) >= 0 && nextLine == line)
        instance_.column2 = uint16_t(nextColumn - 1);
    // The library is asked just if the frame's flags request stepping or breakpoints. Its answer
    // replaces the flags of this frame, and through OpCALL those of methods called later that have
    // no flags of their own.
    uint16_t answer = MD_BREAK_NOCHANGE;
    if (!breakpoint && (debugFlags_ & MDDEBUG_STEP))
        answer = library_->STEPPOINT(line, column, instance_.column2);
    else if (breakpoint && (debugFlags_ & MDDEBUG_BREAK))
        answer = library_->BREAKPOINT(line, column, instance_.column2);
    if (answer != MD_BREAK_NOCHANGE) debugFlags_ = answer;
}

void MDRUNTIME::OpSTMNT(uint16_t a, uint16_t b) { Marker(a, b, false); }
void MDRUNTIME::OpBRKPT(uint16_t a, uint16_t b) { Marker(a, b, true); }

// ---------------------------------------------------------------- console and channels

String MDRUNTIME::Text(MDXVARIABLE& value) {
    String text = value.GETSTRING();
    if (IsNumericType(value.GETTYPE())) text.Insert(' ', 0);
    return text;
}

bool MDRUNTIME::WriteChannel(const String& text) {
    MDIOSYSTEM& io = instance_.GetIoSystem();
    io.WRITE(text);
    const uint16_t e = io.GETERROR();
    SETERROR(e);
    return e == 0;
}

void MDRUNTIME::OpCHANNEL(uint16_t, uint16_t) {
    MDXREF<MDXVARIABLE> v = POP();
    MDIOSYSTEM& io = instance_.GetIoSystem();
    io.SETCHANNEL(v->GETINTEGER());
    channel_ = io.GetCurrentChannel();
    SETERROR(io.GETERROR());
}

void MDRUNTIME::OpSTDIO(uint16_t, uint16_t) {
    instance_.GetIoSystem().SETCHANNEL(0);
    channel_ = 0;
}

void MDRUNTIME::OpPRINT(uint16_t, uint16_t) {
    MDXREF<MDXVARIABLE> v = POP();
    WriteChannel(Text(*v));
}

void MDRUNTIME::OpPRINTF(uint16_t, uint16_t) {
    MDXREF<MDXVARIABLE> v = POP();
    String text = Text(*v);
    // Extends the text to the column width of 14, the blank before a number included.
    text.Expand(14);
    WriteChannel(text);
}

void MDRUNTIME::OpWRITE(uint16_t, uint16_t) {
    MDXREF<MDXVARIABLE> v = POP();
    // Takes the plain text without the blank that Text would add. Strings are put in quotes and
    // currency, dates and Booleans between # signs, so their kind can be told from the output.
    String text = v->GETSTRING();
    switch (v->GETTYPE()) {
    case MDXCURRENCY:
    case MDXDATE:
    case MDXBOOLEAN:
        text.Insert('#', 0);
        text += '#';
        break;
    case MDXSTRING:
        text.Insert('"', 0);
        text += '"';
        break;
    default:
        break;
    }
    WriteChannel(text);
}

void MDRUNTIME::OpPRCHAR(uint16_t a, uint16_t) { WriteChannel(String(char(uint8_t(a)))); }

void MDRUNTIME::OpPROMPT(uint16_t, uint16_t) {
    MDXREF<MDXVARIABLE> v = POP();
    instance_.GetIoSystem().prompt = v->GETSTRING();
}

// pc_ is behind this instruction, so a repeated input starts with what follows the marker.
void MDRUNTIME::OpRESTART(uint16_t, uint16_t) { restartPoint_ = int32_t(pc_); }

bool MDRUNTIME::ReadField(String& field, bool wholeLine) {
    MDIOSYSTEM& io = instance_.GetIoSystem();
    const bool ok = wholeLine ? io.READ(field) : io.READFIELD(field);
    SETERROR(io.GETERROR());
    return ok;
}

// Reads the field first and looks up the variable afterwards; if reading fails the variable is
// left alone.
void MDRUNTIME::OpINPUT(uint16_t a, uint16_t b) {
    String field;
    if (!ReadField(field, false)) return;
    MDXVARIABLE* v = Resolve(a, b, true);
    if (!v) return;
    if (!v->PUTSTRING(field) || MDXBASE::GETERROR()) {
        // The failed conversion is dealt with here, so the model's error is cleared; otherwise
        // STEP would raise it even though the input is being repeated.
        MDXBASE::RESETERROR();
        // At the console the user is asked again; what a file holds does
        // not change by asking, so there it is an error.
        if (restartPoint_ >= 0 && instance_.GetIoSystem().GetCurrentChannel() == 0) {
            // "Eingabe wiederholen": the message and the whole input again.
            String text;
            if (library_) {
                library_->MAKEERRORTEXT(4, nullptr);
                text = library_->GetErrorText();
            }
            MdGetHost().MessageBox(text);
            // What is left of the rejected input must go, or the repeated statement would read it
            // in place of a new answer.
            instance_.GetIoSystem().DropConsoleInput();
            pc_ = uint32_t(restartPoint_);
        } else {
            SETERROR(MDXERR_CONVERSION);
        }
    }
}

// Takes the whole line as text, without splitting it into fields, so there is no repeat as in
// OpINPUT.
void MDRUNTIME::OpLINPUT(uint16_t a, uint16_t b) {
    String line;
    if (!ReadField(line, true)) return;
    if (MDXVARIABLE* v = Resolve(a, b, true)) v->PUTSTRING(line);
}

// Open: the compiler pushes the record length, the channel and the file
// name; a is the access value with the share bits, b the mode.
void MDRUNTIME::OpOPEN(uint16_t a, uint16_t b) {
    MDXREF<MDXVARIABLE> name = POP();
    MDXREF<MDXVARIABLE> channel = POP();
    MDXREF<MDXVARIABLE> length = POP();
    MDIOSYSTEM& io = instance_.GetIoSystem();
    // Just the low byte of the operand is passed on as the access value.
    io.OPEN(channel->GETINTEGER(), name->GETSTRING(), uint16_t(a & 0xFF), b, length->GETINTEGER());
    channel_ = 0;
    SETERROR(io.GETERROR());
}

void MDRUNTIME::OpCLOSE(uint16_t a, uint16_t) {
    MDIOSYSTEM& io = instance_.GetIoSystem();
    // 1 closes the selected channel, another value closes all of them. Either way the console is
    // the current channel afterwards.
    if (a == 1) {
        io.CLOSE();
        SETERROR(io.GETERROR());
    } else {
        io.CLOSEALL(false);
        SETERROR(io.GETERROR());
    }
    channel_ = 0;
}

// Name old As new: the compiler pushes the old name, then the new one.
void MDRUNTIME::OpRENAME(uint16_t, uint16_t) {
    // The new name was pushed last and comes off first.
    MDXREF<MDXVARIABLE> to = POP();
    MDXREF<MDXVARIABLE> from = POP();
    const std::string oldName = from->GETSTRING().ToUtf8(), newName = to->GETSTRING().ToUtf8();
    struct stat st;
    if (oldName.empty() || ::stat(oldName.c_str(), &st) != 0) {
        SETERROR(MDERR_FILENOTFOUND);
        return;
    }
    // Tested beforehand because rename on POSIX systems replaces an existing file without an
    // error.
    if (::stat(newName.c_str(), &st) == 0) {
        SETERROR(MDERR_FILEEXISTS);
        return;
    }
    if (newName.empty() || std::rename(oldName.c_str(), newName.c_str()) != 0) SETERROR(MDERR_FILEACCESS);
}

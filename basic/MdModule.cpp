/*
 * Turns a compiled image into callable objects and runs its code. SETIMAGE makes a method for each
 * public procedure and a property for each module-level global, and the module listens to them. A
 * request for a method's value reaches Notify as a hint, which calls RUN; RUN steps a frame until
 * it ends, creating an instance if none is active. The current instance and module live in the
 * shared MDAPPDATA and are put back afterwards. After LOADDATA, LOADCOMPLETED reconnects the
 * loaded members to the module.
 */
#include "basic/MdModule.h"

#include "basic/MdAppData.h"
#include "basic/MdOpCode.h"
#include "basic/MdRuntime.h"
#include "basic/Mondrel.h"
#include "rtools/ObStream.h"

// ---------------------------------------------------------------- methods and properties

MDMETHOD::MDMETHOD(const String& name, uint16_t dataType, MDMODULE* module) : MDXMETHOD(dataType), module_(module) {
    SetName(name);
}

uint16_t MDMETHOD::GetId() const { return MDID_METHOD; }

bool MDMETHOD::LOADDATA(ObStream& stream, uint16_t version) {
    if (!MDXMETHOD::LOADDATA(stream, version)) return false;
    stream >> debugFlags_;
    return stream.GetError() == 0;
}

bool MDMETHOD::STOREDATA(ObStream& stream) const {
    if (!MDXMETHOD::STOREDATA(stream)) return false;
    stream << debugFlags_;
    return stream.GetError() == 0;
}

bool MDMETHOD::GETLINERANGE(uint16_t& first, uint16_t& last) const {
    // Zeroed first, so a method without a module or image gives 0 and 0 along with false.
    first = last = 0;
    return module_ && module_->GetImage() && module_->GetImage()->GetLineRange(GetPublicIndex(), first, last);
}

MDXARRAY* MDMETHOD::GETLOCALS() {
    MDINSTANCE* instance = GETMDAPPDATA()->instance;
    return instance ? instance->GETLOCALS(this) : nullptr;
}

MDPROPERTY::MDPROPERTY(const String& name, uint16_t dataType, MDMODULE* module)
    : MDXPROPERTY(dataType), module_(module) {
    SetName(name);
}

uint16_t MDPROPERTY::GetId() const { return MDID_PROPERTY; }

// ---------------------------------------------------------------- module

MDMODULE::MDMODULE(const String& name) : MDXOBJECT(String("MondrelModule")), variables_(new MDXARRAY(MDXVARIANT)) {
    SetName(name);
}

MDMODULE::~MDMODULE() = default;

uint16_t MDMODULE::GetId() const { return MDID_MODULE; }

MONDREL* MDMODULE::GetLibrary() const { return dynamic_cast<MONDREL*>(GetParent()); }

// Gives up only this module's hold on the image; a frame that shares it keeps it alive. The source
// and comment are not reset here, so SETIMAGE, which starts with this call, keeps the text.
void MDMODULE::CLEAR() {
    image_.reset();
    variables_ = MDXREF<MDXARRAY>(new MDXARRAY(MDXVARIANT));
    EndListeningAll();
    MDXOBJECT::Clear();
}

bool MDMODULE::SETIMAGE(std::unique_ptr<MDIMAGE> image) {
    CLEAR();
    if (!image) return true;
    // The old image and members are already gone here, so a refused image leaves the module
    // without either.
    if (image->IsError() || image->VERIFY() != 0) return false;
    image_ = std::shared_ptr<MDIMAGE>(std::move(image));
    for (uint16_t i = 0; i < image_->GetPublicCount(); ++i) {
        const MDPUBLIC* p = image_->GetPublic(i);
        MDXREF<MDMETHOD> m(new MDMETHOD(image_->GETSTRING(p->name), p->dataType ? p->dataType : uint16_t(MDXVARIANT), this));
        // The low half is the public index, the high half the code start: index 2 with code start
        // 64 gives 0x00400002, which GetPublicIndex and GetCodeStart split again.
        m->SetUserValue(uint32_t(i) | (p->codeStart << 16));
        m->SetFlags(MDXFLAG_READ);
        Insert(m.get());  // which listens to it
    }
    if (const MDPOOL* globals = image_->FindPool(0, MDSCOPE_GLOBAL)) {
        for (size_t i = 0; i < globals->symbols.size(); ++i) {
            const MDSYMBOL& s = globals->symbols[i];
            MDXREF<MDPROPERTY> p(new MDPROPERTY(image_->GETSTRING(s.name), s.dataType, this));
            p->SetUserValue(uint32_t(i + 1));
            p->SetFlags(MDXFLAG_READWRITE);
            Insert(p.get());
        }
    }
    return true;
}

void MDMODULE::Notify(PlxBroadcaster& broadcaster, const PlxHint& hint) {
    const auto* vh = dynamic_cast<const MDXVARHINT*>(&hint);
    if (vh && vh->GetVariable()) {
        MDXVARIABLE* v = vh->GetVariable();
        auto* method = dynamic_cast<MDMETHOD*>(v);
        auto* property = dynamic_cast<MDPROPERTY*>(v);
        if (method || property) {
            // A member that has another module as its owner is refused before anything runs, and
            // its hint does not go on to the base class.
            if ((method && method->GetModule() != this) || (property && property->GetModule() != this)) {
                MDXBASE::SETERROR(MDERR_FOREIGN);
                return;
            }
            if (method && vh->GetId() == MDXHINT_VALUEWANTED) {
                MDAPPDATA* app = GETMDAPPDATA();
                MDMODULE* saved = app->currentModule;
                app->currentModule = this;
                RUN(method, method->GetCodeStart());
                app->currentModule = saved;
            }
        }
    }
    MDXOBJECT::Notify(broadcaster, hint);
}

namespace {

// The start and end hints go to every library of the tree with listeners.
void BroadcastTree(MDXOBJECT* object, uint32_t id, MDMETHOD* method) {
    if (!object) return;
    if (auto* library = dynamic_cast<MONDREL*>(object); library && library->HasBroadcaster() &&
                                                         library->GetBroadcaster().HasListeners())
        library->GetBroadcaster().Broadcast(MDXVARHINT(id, method));
    MDXARRAY& objects = object->GetObjects();
    for (uint32_t i = 0; i < objects.Count(); ++i) BroadcastTree(dynamic_cast<MDXOBJECT*>(objects.Get(i)), id, method);
}

void BroadcastFromRoot(MONDREL* library, uint32_t id, MDMETHOD* method) {
    MDXOBJECT* root = library;
    while (root && root->GetParent()) root = root->GetParent();
    BroadcastTree(root, id, method);
}

}  // namespace

uint16_t MDMODULE::RUN(MDMETHOD* method, uint16_t codeStart) {
    MDAPPDATA* app = GETMDAPPDATA();
    // The code being run may drop the module or the method, so both are held until the return.
    // Declared before the instance pointer, they are released after the instance is destroyed.
    MDXREF<MDMODULE> keep(this);
    MDXREF<MDMETHOD> keepMethod(method);
    std::unique_ptr<MDINSTANCE> created;
    // Only the outermost call creates an instance; nested calls find it in app and share it. The
    // local pointer therefore also decides which call sends the start and end hints and clears
    // app->instance.
    if (!app->instance) {
        created = std::make_unique<MDINSTANCE>(GetLibrary());
        app->instance = created.get();
    }
    MDINSTANCE& instance = *app->instance;
    uint16_t result = 0;
    // The depth goes down again on every way out, also when it is refused.
    ++instance.RunDepth();
    if (instance.RunDepth() > MD_MAXRUNDEPTH) {
        instance.FATALERROR(MDERR_RETURNS);
    } else if (image_ && GetLibrary()) {
        if (created) BroadcastFromRoot(GetLibrary(), MDXHINT_RUNSTART, method);
        const uint16_t ownFlags = method->GetDebugFlags();
        // A method without flags of its own takes those of the nearest caller that has some, for
        // this run only: if the direct caller has 0 and the one above it 2, the method runs with
        // 2.
        if (ownFlags == 0) {
            for (MDRUNTIME* f = instance.GetCurrentFrame(); f; f = f->GetCaller()) {
                if (f->GetDebugFlags()) {
                    method->SetDebugFlags(f->GetDebugFlags());
                    break;
                }
            }
        }
        MDMODULE* savedModule = app->currentModule;
        app->currentModule = this;
        {
            // The frame lives on the C++ stack, so it must be unlinked before the block ends, or
            // the instance would keep a dangling pointer. The caller is set before the frame
            // becomes current; otherwise the frame would be its own caller.
            MDRUNTIME frame(instance, method, codeStart);
            frame.SetCaller(instance.GetCurrentFrame());
            instance.SetCurrentFrame(&frame);
            while (frame.STEP()) {
            }
            instance.SetCurrentFrame(frame.GetCaller());
        }
        app->currentModule = savedModule;
        method->SetDebugFlags(ownFlags);
        if (created) BroadcastFromRoot(GetLibrary(), MDXHINT_RUNEND, method);
        result = 1;
    }
    --instance.RunDepth();
    if (created) app->instance = nullptr;
    return result;
}

MDMETHOD* MDMODULE::GETFUNCTIONFORLINE(uint16_t line) const {
    MDXARRAY& methods = const_cast<MDMODULE*>(this)->GetMethods();
    for (uint32_t i = 0; i < methods.Count(); ++i) {
        auto* m = dynamic_cast<MDMETHOD*>(methods.Get(i));
        uint16_t first = 0, last = 0;
        if (m && m->GETLINERANGE(first, last) && first <= line && line <= last) return m;
    }
    return nullptr;
}

// Walks whole instructions, so an operand byte that happens to equal a marker opcode is not taken
// for one. The position must therefore be the start of an instruction.
int32_t MDMODULE::FINDNEXTSTMNT(uint32_t position, uint16_t& line, uint16_t& column) const {
    if (!image_) return -1;
    const uint8_t* code = image_->GetCode();
    const uint32_t size = image_->GetCodeSize();
    for (uint32_t pc = position; pc < size;) {
        const uint16_t len = MdInstructionSize(code[pc]);
        // A length of 0 would never advance, and the operands of an instruction cut off by the end
        // of the code would be read past it.
        if (len == 0 || pc + len > size) {
            MONDREL::FATALERROR(MDERR_BADCODE);
            return -1;
        }
        if (code[pc] == MD_STMNT || code[pc] == MD_BRKPT) {
            line = uint16_t(code[pc + 1] | (code[pc + 2] << 8));
            column = uint16_t(code[pc + 3] | (code[pc + 4] << 8));
            return int32_t(pc);
        }
        pc += len;
    }
    return -1;
}

bool MDMODULE::SETCODE(uint8_t opcode, uint16_t line) {
    if (!image_) return false;
    uint16_t l = 0, c = 0;
    // A marker takes 5 bytes, the opcode and two 16-bit operands, so the search resumes right
    // behind it.
    for (int32_t pc = FINDNEXTSTMNT(0, l, c); pc >= 0; pc = FINDNEXTSTMNT(uint32_t(pc) + 5, l, c)) {
        if (l > line) return false;
        if (l == line) {
            // Only the opcode byte changes; the line and column behind it stay, so the marker is
            // still found and can be switched back.
            image_->GetCodeForMarkers()[pc] = opcode;
            return true;
        }
    }
    return false;
}

bool MDMODULE::SETBP(uint16_t line) { return SETCODE(MD_BRKPT, line); }
bool MDMODULE::CLEARBP(uint16_t line) { return SETCODE(MD_STMNT, line); }

void MDMODULE::CLEARALLBP() {
    if (!image_) return;
    uint16_t l = 0, c = 0;
    for (int32_t pc = FINDNEXTSTMNT(0, l, c); pc >= 0; pc = FINDNEXTSTMNT(uint32_t(pc) + 5, l, c))
        image_->GetCodeForMarkers()[pc] = MD_STMNT;
}

bool MDMODULE::STOREDATA(ObStream& stream) const {
    if (!MDXOBJECT::STOREDATA(stream)) return false;
    // 1: the image, which holds the source; 2: the source alone (a module
    // not compiled, or whose code did not compile, keeps what was written).
    stream << uint8_t(image_ ? 1 : 2);
    if (!image_) {
        stream << source_ << comment_;
        return stream.GetError() == 0;
    }
    // The module's own texts and name go into the image before it is saved, because LOADDATA takes
    // all three back from there.
    image_->SetSource(source_);
    image_->SetComment(comment_);
    image_->SetName(GetName());
    return image_->SAVE(stream);
}

bool MDMODULE::LOADDATA(ObStream& stream, uint16_t version) {
    if (!MDXOBJECT::LOADDATA(stream, version)) return false;
    image_.reset();
    uint8_t flag = 0;
    stream >> flag;
    if (stream.GetError()) return false;
    if (flag == 0) return true;
    if (flag == 2) {
        stream >> source_ >> comment_;
        return stream.GetError() == 0;
    }
    auto image = std::make_shared<MDIMAGE>();
    if (!image->LOAD(stream)) return false;
    source_ = image->GetSource();
    comment_ = image->GetComment();
    SetName(image->GetName());
    image_ = std::move(image);
    return true;
}

// Sets the owner, without which Notify refuses a member as foreign, and starts listening, without
// which a value request would not reach RUN.
bool MDMODULE::LOADCOMPLETED() {
    for (MDXARRAY* list : {&GetMethods(), &GetProperties()}) {
        for (uint32_t i = 0; i < list->Count(); ++i) {
            if (auto* m = dynamic_cast<MDMETHOD*>(list->Get(i))) {
                m->SetModule(this);
                StartListening(m->GetBroadcaster(), true);
            } else if (auto* p = dynamic_cast<MDPROPERTY*>(list->Get(i))) {
                p->SetModule(this);
                StartListening(p->GetBroadcaster(), true);
            }
        }
    }
    return true;
}

/*
 * Builds the byte code of a module in a growing buffer and packs the finished code into an image.
 * The generator writes instructions through the buffer, operands low byte first, with any pending
 * statement marker in front. Jumps to a place not known yet are linked through their own operands
 * until CHAIN fills in the target. SAVE comes last, once code and parser pools are complete,
 * because it takes the code out of the buffer.
 */
#include "basic/MdCodeGen.h"

#include "basic/MdImage.h"
#include "basic/MdOpCode.h"
#include "basic/MdParser.h"

namespace {

constexpr uint32_t kMaxCode = 0xFF00;

void Report(uint16_t code, const char* text) {
    if (MDPARSER* context = MDPARSER::GetActive()) context->CERROR(code, String(text), context->startColumn);
}

}  // namespace

// Rounds the step up to a multiple of 16, at least 16: a step of 100 becomes (100 + 15) / 16 * 16
// = 112.
MDBUFFER::MDBUFFER(uint16_t step) : step_(uint16_t(step < 16 ? 16 : (step + 15) / 16 * 16)) {}

bool MDBUFFER::GROW(uint16_t n) {
    if (n == 0 || uint32_t(Used()) + n <= capacity_) return true;
    if (step_ == 0) return false;
    // Grows by whole steps: with a step of 1024, 2000 more bytes add 2048. In single steps of 1024
    // the capacity ends at 63 * 1024 = 64512, since a 64th would pass 0xFF00.
    const uint32_t extra = (uint32_t(n) + step_ - 1) / step_ * step_;
    if (capacity_ + extra > kMaxCode) {
        Report(978, "");
        // A step of 0 marks the dropped buffer: later writes fail at the check above without a
        // second error 978.
        step_ = 0;
        bytes_.clear();
        bytes_.shrink_to_fit();
        capacity_ = 0;
        return false;
    }
    capacity_ = uint16_t(capacity_ + extra);
    bytes_.reserve(capacity_);
    return true;
}

bool MDBUFFER::PutByte(uint8_t b) {
    if (!GROW(1)) return false;
    bytes_.push_back(b);
    return true;
}

bool MDBUFFER::PutWord(uint16_t w) {
    if (!GROW(2)) return false;
    bytes_.push_back(uint8_t(w & 0xFF));
    bytes_.push_back(uint8_t(w >> 8));
    return true;
}

bool MDBUFFER::PutText(const String& text) {
    return PutBytes(reinterpret_cast<const uint8_t*>(text.GetStr()), text.Len()) && PutByte(0);
}

bool MDBUFFER::PutBytes(const uint8_t* bytes, uint16_t count) {
    if (!GROW(count)) return false;
    bytes_.insert(bytes_.end(), bytes, bytes + count);
    return true;
}

void MDBUFFER::ALIGN(uint16_t a) {
    if (a == 0) return;
    while (Used() % a && PutByte(0)) {
    }
}

void MDBUFFER::PATCH(uint16_t offset, uint16_t value) {
    if (uint32_t(offset) + 2 > Used()) return;
    bytes_[offset] = uint8_t(value & 0xFF);
    bytes_[offset + 1] = uint8_t(value >> 8);
}

// Each operand holds the offset of the next one to visit, and 0 ends the chain. With operands at
// 20 and 5 and the code ending at 30, CHAIN(20) writes 30 at 20, follows the link 5, writes 30
// there and stops at its 0.
void MDBUFFER::CHAIN(uint16_t head) {
    if (head == 0 || bytes_.empty()) return;
    const uint16_t target = Used();
    for (uint16_t at = head;;) {
        if (uint32_t(at) + 2 > Used()) {
            Report(51, "BACKCHAIN");
            return;
        }
        // Read before PATCH overwrites it. An operand already patched holds the target, which
        // equals Used(), so a chain that returns to one ends with error 51.
        const uint16_t link = Word(at);
        if (link >= Used()) {
            Report(51, "BACKCHAIN");
            return;
        }
        PATCH(at, target);
        if (link == 0) return;
        at = link;
    }
}

std::vector<uint8_t> MDBUFFER::Take() {
    std::vector<uint8_t> code;
    code.swap(bytes_);
    capacity_ = 0;
    return code;
}

void MDCODEGEN::SETSTMNT() {
    if (MDPARSER* context = MDPARSER::GetActive()) {
        markLine_ = context->line;
        markColumn_ = context->startColumn;
        markPending_ = true;
    }
}

void MDCODEGEN::SETSTMNT(uint16_t line, uint16_t column) {
    markLine_ = line;
    markColumn_ = column;
    markPending_ = true;
}

void MDCODEGEN::EMITSTMNT() {
    if (!markPending_) return;
    // Cleared before GEN, which calls EMITSTMNT again and would otherwise recurse without end.
    markPending_ = false;
    GEN(MD_STMNT, markLine_, markColumn_);
}

uint16_t MDCODEGEN::GEN(uint8_t opcode) {
    EMITSTMNT();
    buffer_.PutByte(opcode);
    return buffer_.Used();
}

uint16_t MDCODEGEN::GEN(uint8_t opcode, uint16_t a) {
    EMITSTMNT();
    buffer_.PutByte(opcode);
    // Taken behind marker and opcode: in an empty buffer with a marker pending, the marker fills
    // bytes 0 to 4, the opcode is byte 5 and 6 is returned, ready for PATCH or CHAIN.
    const uint16_t at = buffer_.Used();
    buffer_.PutWord(a);
    return at;
}

uint16_t MDCODEGEN::GEN(uint8_t opcode, uint16_t a, uint16_t b) {
    EMITSTMNT();
    buffer_.PutByte(opcode);
    const uint16_t at = buffer_.Used();
    buffer_.PutWord(a);
    buffer_.PutWord(b);
    return at;
}

namespace {

void AddPool(MDIMAGE& image, const MDSYMPOOL& pool, uint16_t owner, uint16_t scope) {
    image.AddPool(owner, pool.Count(), scope);
    for (uint16_t i = 0; i < pool.Count(); ++i) {
        const MDSYMDEF& s = *pool[i];
        image.AddSymbol(s.nameNumber, s.GETTYPE(), s.fixedLength);
    }
}

bool HasBody(const MDSYMDEF& s) { return s.kind == MDSYM_PROCEDURE && (s.flags & MDSYMF_DEFINED); }

}  // namespace

std::unique_ptr<MDIMAGE> MDCODEGEN::SAVE(MDPARSER& context) {
    auto image = std::make_unique<MDIMAGE>();
    image->SetOptionBase(context.optionBase);
    const MDSYMPOOL& procs = *context.procedurePool;
    uint16_t publics = 0, pools = 0;
    for (uint16_t i = 0; i < procs.Count(); ++i) {
        const MDSYMDEF& p = *procs[i];
        if (!HasBody(p)) continue;
        if (p.procedureFlags & MDPROCF_PUBLIC) ++publics;
        // Must count the same pools, under the same conditions, as the AddPool calls below,
        // because the space is allocated before they run.
        pools = uint16_t(pools + (p.parameters->Count() > 0) + (p.locals->Count() > 0));
    }
    image->AllocPublics(publics);
    for (uint16_t i = 0; i < procs.Count(); ++i) {
        const MDSYMDEF& p = *procs[i];
        if (!HasBody(p) || !(p.procedureFlags & MDPROCF_PUBLIC)) continue;
        image->AddPublic(p.nameNumber, p.address, p.GETTYPE());
        image->AddLineRange(p.firstLine, p.lastLine);
    }
    const MDSYMPOOL& types = *context.typePool;
    uint16_t objectTypes = 0;
    for (uint16_t i = 0; i < types.Count(); ++i) objectTypes += types[i]->members ? 1 : 0;
    pools = uint16_t(pools + (context.globalPool->Count() > 0) + (context.modulePool->Count() > 0) + objectTypes);
    image->AllocPools(pools);
    if (context.globalPool->Count()) AddPool(*image, *context.globalPool, 0, 0);
    if (context.modulePool->Count()) AddPool(*image, *context.modulePool, 0, 1);
    for (uint16_t i = 0; i < procs.Count(); ++i) {
        const MDSYMDEF& p = *procs[i];
        if (!HasBody(p)) continue;
        if (p.parameters->Count()) AddPool(*image, *p.parameters, p.nameNumber, 3);
        if (p.locals->Count()) AddPool(*image, *p.locals, p.nameNumber, 2);
    }
    for (uint16_t i = 0; i < types.Count(); ++i)
        if (types[i]->members) AddPool(*image, *types[i]->members, types[i]->nameNumber, 4);
    const std::vector<uint8_t> code = buffer_.Take();
    image->SetCode(code.data(), uint16_t(code.size()));
    const MDSTRINGPOOL& strings = *context.imageStrings;
    image->AllocStrings(strings.Count());
    for (uint16_t i = 0; i < strings.Count(); ++i) image->AddString(*strings.GET(i));
    if (image->IsError()) {
        context.CERROR(7, String(), context.startColumn);
        return nullptr;
    }
    return image;
}

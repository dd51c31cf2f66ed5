/*
 * Writes the p-code of an image as a readable listing. The constructor reads the code once to mark
 * the offsets that need a label line, then goes back to the start. LINE has NEXT decode one
 * instruction into at_, opcode_, a_, b_ and kind_ and turns these into text by the operand kind of
 * the opcode. A listing has to run in order from offset 0, because the procedure that VarText
 * needs is picked up when LINE passes the procedure's start; both DISASSEMBLE methods reset that
 * state first.
 */
#include "basic/MdDisassembler.h"

#include <cstdio>

#include "basic/MdImage.h"
#include "basic/MdOpCode.h"
#include "plxcore/MdxVariable.h"
#include "rtools/ObStream.h"

namespace {

// Numbers the format does not use are ignored. The longest format used here gives 17 characters
// for a four-digit offset, which fits the column of 20 that LINE pads to.
String Hex(const char* format, uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b, c, d);
    return String(buf);
}

String Padded(String text, uint16_t width) {
    text.Expand(width);
    return text;
}

String TypeText(uint16_t type) {
    // Type 0 is named here and 1 to 12 by MDXVARIABLE; a higher one shows its number, 13 as "type
    // 13".
    if (type <= 12) return type == 0 ? String("Empty") : MDXVARIABLE::GetTypeName(type);
    String t("type ");
    return t.AppendNumber(uint32_t(type));
}

// Line n (from 1) of the source, without CR and LF.
String SourceLine(const String& source, uint32_t n) {
    uint32_t line = 1;
    uint16_t start = 0;
    const uint16_t len = source.Len();
    for (uint16_t i = 0; i < len && line < n; ++i) {
        if (source[i] == '\n') {
            ++line;
            start = uint16_t(i + 1);
        }
    }
    if (line != n) return String();
    uint16_t end = start;
    while (end < len && source[end] != '\n') ++end;
    String text = source.Copy(start, uint16_t(end - start));
    text.EraseAllChars('\r');
    return text;
}

}  // namespace

// Marks the targets by operand kind. An operand has 16 bits, so it cannot index past the 65536
// entries.
MDDISASSEMBLER::MDDISASSEMBLER(const MDIMAGE& image) : image_(image), targets_(65536, false) {
    while (NEXT()) {
        switch (MdOpCodeInfo(opcode_).operands) {
        case MDOP_LABEL:
            targets_[a_] = true;
            break;
        case MDOP_RETURN:
            // A return with operand 0 names no place to go to, so offset 0 must not get a label
            // for it.
            if (a_ != 0) targets_[a_] = true;
            break;
        case MDOP_RESUME:
            // 0 and 1 are forms of RESUME without a target (1 is listed as NEXT); offsets begin at
            // 2.
            if (a_ >= 2) targets_[a_] = true;
            break;
        case MDOP_CASEIS:
            // Here the jump is the second operand; the first is the opcode of the comparison.
            targets_[b_] = true;
            break;
        default:
            break;
        }
    }
    for (uint16_t i = 0; i < image.GetPublicCount(); ++i) {
        const int32_t start = image.GetCodeStart(i);
        if (start >= 0 && start < 65536) targets_[size_t(start)] = true;
    }
    offset_ = 0;
}

// Instructions are 1, 3 or 5 bytes long, with operands low byte first: 34 12 is 1234 hex.
bool MDDISASSEMBLER::NEXT() {
    const uint32_t size = image_.HasCode() ? image_.GetCodeSize() : 0;
    if (offset_ >= size) return false;
    const uint8_t* code = image_.GetCode();
    const uint16_t len = MdInstructionSize(code[offset_]);
    // An unknown opcode or an instruction cut off by the end of the code leaves offset_ as it is,
    // so every further call fails as well.
    if (len == 0 || offset_ + len > size) return false;
    at_ = offset_;
    opcode_ = code[offset_];
    a_ = len >= 3 ? uint16_t(code[offset_ + 1] | (code[offset_ + 2] << 8)) : 0;
    b_ = len == 5 ? uint16_t(code[offset_ + 3] | (code[offset_ + 4] << 8)) : 0;
    kind_ = len == 1 ? 1 : len == 3 ? 2 : 3;
    offset_ += len;
    return true;
}

// A procedure's start gives its name, any other offset the form "Lbl001A", the same texts as the
// label lines of LINE, so a jump can be found by searching for its label.
String MDDISASSEMBLER::Label(uint16_t offset) const {
    for (uint16_t i = 0; i < image_.GetPublicCount(); ++i) {
        if (image_.GetCodeStart(i) == offset) return image_.GetPublicName(i);
    }
    return Hex("Lbl%04X", offset);
}

// The first operand packs scope, symbol number and the ByVal flag, the second the type and the
// array flag. Without a pool the symbol's number is shown; a pool without a usable name gives
// "?Name? ".
String MDDISASSEMBLER::VarText() const {
    const uint16_t scope = MdVarScope(a_);
    const uint16_t symbol = MdVarSymbol(a_);
    // The module-wide pools have no owner; the others belong to the procedure.
    const uint16_t owner = scope <= MDSCOPE_MODULE ? 0 : procName_;
    String text;
    if (const MDPOOL* pool = image_.FindPool(owner, scope)) {
        const MDSYMBOL* sym = symbol < pool->symbols.size() ? &pool->symbols[symbol] : nullptr;
        const String name = sym ? image_.GETSTRING(sym->name) : String();
        text = name.IsEmpty() ? String("?Name? ") : name;
    } else {
        text.AppendNumber(uint32_t(symbol));
    }
    static const char* const scopes[] = {"global", "module", "local", "param", "element"};
    text += "\t; ";
    text += scope < 5 ? scopes[scope] : "?";
    if (b_ & MD_VAR_ARRAY) text += " array";
    text += ", ";
    text += TypeText(uint16_t(b_ & ~MD_VAR_ARRAY));
    if (a_ & MD_VAR_BYVAL) text += ", ByVal";
    return text;
}

bool MDDISASSEMBLER::LINE(String& text) {
    if (!NEXT()) return false;
    const char* eol = "\r\n";
    // lastLine_ starts at a value no 16-bit operand can have, so the first statement always shows
    // its source; further statements of the same line do not repeat it.
    if ((opcode_ == MD_STMNT || opcode_ == MD_BRKPT) && a_ != lastLine_) {
        lastLine_ = a_;
        text += "; ";
        text += SourceLine(image_.GetSource(), a_);
        text += eol;
    }
    if (targets_[at_]) {
        String label = Hex("Lbl%04X", at_);
        for (uint16_t i = 0; i < image_.GetPublicCount(); ++i) {
            if (image_.GetCodeStart(i) == int32_t(at_)) {
                label = image_.GetPublicName(i);
                // From here on VarText looks up local names in the pools of this procedure.
                procName_ = image_.GetPublic(i)->name;
                break;
            }
        }
        text += Padded(Hex("%04X", at_), 20);
        text += label;
        text += ':';
        text += eol;
    }
    if (kind_ == 1) text += Padded(Hex("%04X %02X", at_, opcode_), 20);
    else if (kind_ == 2) text += Padded(Hex("%04X %02X %04X", at_, opcode_, a_), 20);
    else text += Padded(Hex("%04X %02X %04X %04X", at_, opcode_, a_, b_), 20);
    text += '\t';
    text += MdOpCodeInfo(opcode_).mnemonic;
    text += '\t';
    auto quoted = [&](uint16_t n) {
        if (n >= image_.GetStringCount()) {
            String t("?String? ");
            return t.AppendNumber(uint32_t(n));
        }
        String t("\"");
        t += image_.GETSTRING(n);
        t += '"';
        return t;
    };
    switch (MdOpCodeInfo(opcode_).operands) {
    case MDOP_NONE:
        break;
    case MDOP_STR:
        text += quoted(a_);
        break;
    case MDOP_DEC:
        // MD_CONST holds a signed number: FFFF is listed as -1.
        if (opcode_ == MD_CONST) text.AppendNumber(int32_t(int16_t(a_)));
        else text.AppendNumber(uint32_t(a_));
        break;
    case MDOP_TYPE:
        text += TypeText(a_);
        break;
    case MDOP_LABEL:
        text += Hex("Lbl%04X", a_);
        break;
    case MDOP_RETURN:
        if (a_ != 0) text += Label(a_);
        break;
    case MDOP_RESUME:
        if (a_ == 1) text += "NEXT";
        else if (a_ >= 2) text += Label(a_);
        break;
    case MDOP_CLOSE:
        text += a_ == 1 ? "Channel" : "All";
        break;
    case MDOP_CHAR: {
        const uint8_t c = uint8_t(a_);
        switch (c) {
        case 7: text += "'\\a'"; break;
        case 9: text += "'\\t'"; break;
        case 10: text += "'\\n'"; break;
        case 12: text += "'\\f'"; break;
        case 13: text += "'\\r'"; break;
        default:
            // Control characters without an escape above are shown by their number, so they cannot
            // break the line.
            if (c < 32) {
                text += "char ";
                text.AppendNumber(uint32_t(c));
            } else {
                text += '\'';
                text += char(c);
                text += '\'';
            }
        }
        break;
    }
    case MDOP_VAR:
        text += VarText();
        break;
    case MDOP_CASEIS: {
        const char* m = MdOpCodeInfo(uint8_t(a_)).mnemonic;
        text += m ? m : "?";
        text += ':';
        text += Label(b_);
        break;
    }
    case MDOP_LINE:
        text.AppendNumber(uint32_t(a_));
        text += ',';
        text.AppendNumber(uint32_t(b_));
        break;
    case MDOP_OPEN:
        text += Hex("%04X", a_);
        // The mode is a set of bits: 3 gives ", Input, Output".
        if (b_ & 1) text += ", Input";
        if (b_ & 2) text += ", Output";
        if (b_ & 8) text += ", Append";
        if (b_ & 4) text += ", Random";
        if (b_ & 16) text += ", Binary";
        break;
    case MDOP_CREATE:
        text += quoted(a_);
        text += ',';
        text += quoted(b_);
        break;
    case MDOP_MEMBER: {
        const String name = image_.GETSTRING(a_);
        text += name.IsEmpty() ? String("?Name?") : name;
        text += ',';
        static const char* const kinds[] = {"DONTCARE", "ARRAY", "VARIABLE", "METHOD", "PROPERTY", "OBJECT"};
        // The kinds count from 1, so 4 is METHOD; a number outside 1 to 6 is shown as it is.
        if (b_ >= 1 && b_ <= 6) text += kinds[b_ - 1];
        else text.AppendNumber(uint32_t(b_));
        break;
    }
    case MDOP_WORDS:
        text += Hex("%04X,%04X", a_, b_);
        break;
    }
    return true;
}

void MDDISASSEMBLER::DISASSEMBLE(String& text) {
    text = String();
    offset_ = 0;
    lastLine_ = 0xFFFFFFFF;
    procName_ = 0;
    String line;
    while (LINE(line)) {
        line += "\r\n";
        text += line;
        // LINE appends to the text it is given, so the buffer must be emptied or each instruction
        // would repeat the ones before.
        line = String();
    }
    text.SearchAndReplaceAll(String("\r\n"), String("\n"));
}

bool MDDISASSEMBLER::DISASSEMBLE(ObStream& stream) {
    offset_ = 0;
    lastLine_ = 0xFFFFFFFF;
    procName_ = 0;
    String line;
    while (LINE(line)) {
        // One call of LINE may give up to three lines (source, label, instruction), so inner line
        // ends need the change too.
        line.SearchAndReplaceAll(String("\r\n"), String("\n"));
        if (!stream.WriteLine(line)) return false;
        line = String();
    }
    return stream.GetError() == 0;
}

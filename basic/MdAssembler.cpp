/*
 * Turns assembler text into a p-code image in one pass over the lines plus a patch step. Run hands
 * each line to Line, which splits it with Token, reads operands with Operand and appends to code_
 * and to the tables for labels, strings, publics and pools. A label operand is emitted as 0 and
 * noted in fixups_, which Run resolves after the last line. Only then is the image cleared and
 * filled from the tables. The first failure ends the run with its message. The tables are not
 * reset, so an Assembler serves a single run, as in MdAssemble.
 */
#include "basic/MdAssembler.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <strings.h>

#include "basic/MdOpCode.h"
#include "plxcore/MdxVariable.h"

namespace {

struct Fixup {
    size_t at;  // byte position of the operand
    std::string label;
    int line;
};

struct PublicDef {
    std::string name;
    uint32_t codeStart;
    uint16_t type;
    uint16_t first, last;
};

struct PoolDef {
    uint16_t owner, scope;
    std::vector<MDSYMBOL> symbols;
};

class Assembler {
public:
    bool Run(const char* text, MDIMAGE& image, String& error);

private:
    bool Line(std::string line);
    bool Fail(const std::string& message) {
        error_ = "Zeile " + std::to_string(line_) + ": " + message;
        return false;
    }
    // The next operand token: a quoted text, a 'c' or a word.
    bool Token(std::string& token);
    bool Number(const std::string& token, int32_t& value);
    bool Operand(MDOPERANDS kind, bool second, uint16_t& value);
    // Texts are numbered by first appearance: A, B, A gives 0, 1, 0. strings_ finds the number and
    // order_ keeps the sequence in which Run writes them, so both must grow together.
    uint16_t Intern(const std::string& text) {
        auto it = strings_.find(text);
        if (it != strings_.end()) return it->second;
        const uint16_t n = uint16_t(order_.size());
        strings_.emplace(text, n);
        order_.push_back(text);
        return n;
    }
    bool Type(const std::string& token, uint16_t& type);
    // Low byte first: 0x1234 becomes 34 12. Run patches labels in the same order.
    void Emit16(uint16_t v) {
        code_.push_back(uint8_t(v));
        code_.push_back(uint8_t(v >> 8));
    }

    std::string rest_;
    size_t pos_ = 0;
    int line_ = 0;
    std::string error_;
    std::vector<uint8_t> code_;
    std::map<std::string, uint16_t> labels_;
    std::vector<Fixup> fixups_;
    std::map<std::string, uint16_t> strings_;
    std::vector<std::string> order_;
    std::vector<PublicDef> publics_;
    std::vector<PoolDef> pools_;
    std::string name_, comment_, source_;
    uint16_t optionBase_ = 0;
    bool arrayRef_ = false;  // the variable just read had '()'
};

bool Assembler::Token(std::string& token) {
    token.clear();
    while (pos_ < rest_.size() && std::isspace(uint8_t(rest_[pos_]))) ++pos_;
    if (pos_ >= rest_.size()) return false;
    const char c = rest_[pos_];
    // The quotes stay in the token, so Operand can tell the text "5" from the number 5. Blanks
    // between them do not end the token.
    if (c == '"' || c == '\'') {
        size_t end = rest_.find(c, pos_ + 1);
        if (end == std::string::npos) return false;
        token = rest_.substr(pos_, end - pos_ + 1);
        pos_ = end + 1;
        return true;
    }
    while (pos_ < rest_.size() && !std::isspace(uint8_t(rest_[pos_]))) token += rest_[pos_++];
    return true;
}

bool Assembler::Number(const std::string& token, int32_t& value) {
    if (token.empty()) return false;
    char* end = nullptr;
    // Base 0 takes decimal, 0x hex and, with a leading 0, octal: 010 is 8. The range joins signed
    // and unsigned 16-bit values; callers cast, so -1 becomes 0xFFFF.
    const long v = std::strtol(token.c_str(), &end, 0);
    if (*end != 0 || v < -32768 || v > 65535) return false;
    value = int32_t(v);
    return true;
}

bool Assembler::Type(const std::string& token, uint16_t& type) {
    int32_t n = 0;
    // A number is tried before a name and is not checked against the known types, so an image with
    // an unknown type can be written too.
    if (Number(token, n)) {
        type = uint16_t(n);
        return true;
    }
    for (uint16_t t = 0; t <= 13; ++t) {
        if (strcasecmp(MDXVARIABLE::GetTypeName(t).GetStr(), token.c_str()) == 0) {
            type = t;
            return true;
        }
    }
    if (strcasecmp(token.c_str(), "Empty") == 0) {
        type = 0;
        return true;
    }
    return false;
}

bool Assembler::Operand(MDOPERANDS kind, bool second, uint16_t& value) {
    std::string t;
    if (!Token(t)) return Fail("Operand fehlt");
    int32_t n = 0;
    auto label = [&]() {
        // Numbers are tried first, so a raw offset needs no label, and a label named 12 cannot be
        // reached by name.
        if (Number(t, n)) {
            value = uint16_t(n);
            return true;
        }
        // The opcode and any earlier operand are already in code_, so its size is where Emit16
        // will put this operand; the 0 written there holds the place.
        fixups_.push_back(Fixup{code_.size(), t, line_});
        value = 0;
        return true;
    };
    auto text = [&]() {
        if (t.size() >= 2 && t.front() == '"') {
            value = Intern(t.substr(1, t.size() - 2));
            return true;
        }
        if (t.size() > 1 && t.front() == '#' && Number(t.substr(1), n)) {
            value = uint16_t(n);
            return true;
        }
        return Fail("Text erwartet: " + t);
    };
    switch (kind) {
    case MDOP_STR:
        return text();
    case MDOP_CREATE:
        return text();
    case MDOP_MEMBER:
        if (!second) return text();
        break;
    case MDOP_TYPE:
        if (!Type(t, value)) return Fail("Datentyp erwartet: " + t);
        return true;
    case MDOP_LABEL:
    case MDOP_RETURN:
    case MDOP_RESUME:
        return label();
    case MDOP_CASEIS:
        if (second) return label();
        {
            uint8_t op = 0;
            // The comparison is given by mnemonic, and its opcode byte becomes the 16-bit operand.
            if (!MdFindOpCode(t.c_str(), op)) return Fail("Vergleich erwartet: " + t);
            value = op;
            return true;
        }
    case MDOP_CHAR:
        // The token includes its quotes, so one character makes three; other forms fall through to
        // a plain number, such as 65 for 'A'.
        if (t.size() == 3 && t.front() == '\'') {
            value = uint8_t(t[1]);
            return true;
        }
        break;
    case MDOP_VAR:
        if (second) {
            if (!Type(t, value)) return Fail("Datentyp erwartet: " + t);
            return true;
        } else {
            // The position in this text is the scope number (G 0 to E 4) and must match the order
            // of the scope names in .pool.
            static const char scopes[] = "GMLPE";
            const char* s = std::strchr(scopes, std::toupper(uint8_t(t[0])));
            if (!s || t.size() < 2) return Fail("Variable erwartet: " + t);
            size_t i = 1;
            uint32_t symbol = 0;
            while (i < t.size() && std::isdigit(uint8_t(t[i]))) symbol = symbol * 10 + uint32_t(t[i++] - '0');
            bool byVal = false;
            arrayRef_ = false;
            // Suffixes: P1!() gives scope 3, symbol 1, a ByVal copy and arrayRef_ set. Line later
            // puts the array mark into the type operand, because the reference does not carry it.
            for (; i < t.size(); ++i) {
                if (t[i] == '!') byVal = true;
                else if (t.compare(i, 2, "()") == 0) {
                    arrayRef_ = true;
                    ++i;
                } else
                    return Fail("Variable erwartet: " + t);
            }
            value = MdVarRef(uint16_t(s - scopes), uint16_t(symbol), byVal);
            return true;
        }
    default:
        break;
    }
    if (!Number(t, n)) return Fail("Zahl erwartet: " + t);
    value = uint16_t(n);
    return true;
}

bool Assembler::Line(std::string line) {
    // A ';' outside quotes starts the comment.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ';' && !quoted) {
            line.resize(i);
            break;
        }
    }
    rest_ = line;
    pos_ = 0;
    std::string word;
    if (!Token(word)) return true;
    if (word.back() == ':') {
        word.pop_back();
        if (labels_.count(word)) return Fail("Marke doppelt: " + word);
        // The offset of the next instruction, since nothing of this line has been emitted yet. A
        // duplicate is refused because a fixup could not tell the two apart.
        labels_[word] = uint16_t(code_.size());
        if (!Token(word)) return true;
    }
    if (word[0] == '.') {
        // The text behind the directive and one blank.
        const std::string restText = pos_ + 1 < rest_.size() ? rest_.substr(pos_ + 1) : std::string();
        if (word == ".name") name_ = restText;
        else if (word == ".comment") comment_ = restText;
        else if (word == ".src") source_ += (source_.empty() ? "" : "\r\n") + restText;
        else if (word == ".option") optionBase_ = restText == "1" ? 1 : 0;
        else if (word == ".public") {
            PublicDef p{"", uint32_t(code_.size()), MDXVARIANT, 0, 0};
            if (!Token(p.name)) return Fail("Name fehlt");
            std::string t;
            if (Token(t) && !Type(t, p.type)) return Fail("Datentyp erwartet: " + t);
            int32_t n = 0;
            if (Token(t) && Number(t, n)) p.first = uint16_t(n);
            if (Token(t) && Number(t, n)) p.last = uint16_t(n);
            // Interned now so that the name has its number when Run looks it up in strings_; a
            // missing key would quietly yield 0 there.
            Intern(p.name);
            publics_.push_back(p);
        } else if (word == ".pool") {
            std::string owner, scope;
            if (!Token(owner) || !Token(scope)) return Fail("Eigner und Bereich erwartet");
            static const char* names[] = {"global", "module", "local", "param", "element"};
            // Owner 0 stays the raw number 0 and is not interned; 0xFFFF marks a scope not yet
            // found.
            PoolDef p{owner == "0" ? uint16_t(0) : Intern(owner), 0xFFFF, {}};
            for (uint16_t i = 0; i < 5; ++i) {
                if (scope == names[i]) p.scope = i;
            }
            if (p.scope == 0xFFFF) return Fail("Bereich erwartet: " + scope);
            pools_.push_back(p);
        } else if (word == ".sym") {
            if (pools_.empty()) return Fail(".sym ohne .pool");
            MDSYMBOL sym{0, MDXVARIANT, 0};
            std::string t;
            if (!Token(t)) return Fail("Name fehlt");
            sym.name = Intern(t);
            if (Token(t) && !Type(t, sym.dataType)) return Fail("Datentyp erwartet: " + t);
            int32_t n = 0;
            if (Token(t) && Number(t, n)) sym.length = uint16_t(n);
            pools_.back().symbols.push_back(sym);
        } else
            return Fail("unbekannte Anweisung " + word);
        return true;
    }
    uint8_t op = 0;
    if (!MdFindOpCode(word.c_str(), op)) return Fail("unbekannter Befehl " + word);
    const uint16_t len = MdInstructionSize(op);
    const MDOPERANDS kind = MdOpCodeInfo(op).operands;
    code_.push_back(op);
    if (len >= 3) {
        uint16_t a = 0;
        if (!Operand(kind, false, a)) return false;
        Emit16(a);
    }
    if (len == 5) {
        // In "LOAD P1!() Variant" the first operand set arrayRef_, and the mark goes into the
        // second one as MD_VAR_ARRAY.
        const bool array = arrayRef_;
        uint16_t b = 0;
        if (!Operand(kind, true, b)) return false;
        if (kind == MDOP_VAR && array) b |= MD_VAR_ARRAY;
        Emit16(b);
    }
    std::string extra;
    if (Token(extra)) return Fail("zu viele Operanden");
    return true;
}

bool Assembler::Run(const char* text, MDIMAGE& image, String& error) {
    std::string all(text);
    size_t start = 0;
    // With <= a text that ends in a line feed gives one last empty line, which Line accepts.
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        ++line_;
        arrayRef_ = false;
        if (!Line(all.substr(start, end - start))) {
            error = String(error_.c_str());
            return false;
        }
        start = end + 1;
    }
    for (const Fixup& f : fixups_) {
        auto it = labels_.find(f.label);
        if (it == labels_.end()) {
            // Going back to the line of the jump makes the message name the place of use, not the
            // last line.
            line_ = f.line;
            Fail("Marke fehlt: " + f.label);
            error = String(error_.c_str());
            return false;
        }
        code_[f.at] = uint8_t(it->second);
        code_[f.at + 1] = uint8_t(it->second >> 8);
    }
    // The code size and the label offsets are kept in 16 bits, so longer code is refused before
    // anything reaches the image.
    if (code_.size() > 0xFFFF) {
        error = "Code zu lang";
        return false;
    }
    image.CLEAR();
    image.SetName(String(name_.c_str()));
    image.SetComment(String(comment_.c_str()));
    image.SetSource(String(source_.c_str()));
    image.SetOptionBase(optionBase_);
    image.SetCode(code_.data(), uint16_t(code_.size()));
    // Each table is sized with its count before its entries are added.
    image.AllocPublics(uint16_t(publics_.size()));
    for (const PublicDef& p : publics_) {
        image.AddPublic(strings_[p.name], p.codeStart, p.type);
        image.AddLineRange(p.first, p.last);
    }
    image.AllocPools(uint16_t(pools_.size()));
    for (const PoolDef& p : pools_) {
        image.AddPool(p.owner, uint16_t(p.symbols.size()), p.scope);
        for (const MDSYMBOL& s : p.symbols) image.AddSymbol(s.name, s.dataType, s.length);
    }
    image.AllocStrings(uint16_t(order_.size()));
    // Added in interning order, so that the numbers in the code, publics and pools point at the
    // right texts.
    for (const std::string& s : order_) image.AddString(String(s.c_str(), uint16_t(s.size())));
    if (image.IsError()) {
        error = "Abbild zu gross";
        return false;
    }
    return true;
}

}  // namespace

bool MdAssemble(const char* text, MDIMAGE& image, String& error) {
    Assembler a;
    return a.Run(text, image, error);
}

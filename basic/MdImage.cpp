// The p-code image, its stored records and the verifier that makes a loaded
// image safe to run (see the header for the layout).
#include "basic/MdImage.h"

#include <algorithm>
#include <cstring>

#include "basic/MdOpCode.h"
#include "rtools/ObStream.h"

namespace {

constexpr uint16_t Tag(char a, char b) { return uint16_t(uint8_t(a) | (uint8_t(b) << 8)); }

constexpr uint16_t TAG_HEADER = Tag('B', 'M');
constexpr uint16_t TAG_NAME = Tag('M', 'N');
constexpr uint16_t TAG_COMMENT = Tag('M', 'C');
constexpr uint16_t TAG_SOURCE = Tag('S', 'C');
constexpr uint16_t TAG_CODE = Tag('P', 'C');
constexpr uint16_t TAG_PUBLICS = Tag('P', 'U');
constexpr uint16_t TAG_POOLS = Tag('P', 'D');
constexpr uint16_t TAG_SYMBOLS = Tag('S', 'Y');
constexpr uint16_t TAG_STRINGS = Tag('S', 'T');
constexpr uint16_t TAG_LINES = Tag('L', 'R');
constexpr uint16_t TAG_OLDPUBLICS = Tag('P', 'u');
constexpr uint16_t TAG_END = Tag('M', 'E');

// The stream error of a symbols record whose pool the directory lacks.
constexpr uint32_t STREAM_NOPOOL = 18;

constexpr uint32_t RECORD_HEADER = 8;

// Writes a record header and patches its length when it goes.
class RecordWriter {
public:
    RecordWriter(ObStream& s, uint16_t tag, uint16_t count) : s_(s), start_(s.Tell()) {
        s_ << tag << uint32_t(0) << count;
    }
    ~RecordWriter() {
        const uint32_t end = s_.Tell();
        s_.Seek(start_ + 2);
        s_ << uint32_t(end - start_ - RECORD_HEADER);
        s_.Seek(end);
    }
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

private:
    ObStream& s_;
    uint32_t start_;
};

}  // namespace

MDIMAGE::MDIMAGE() = default;

void MDIMAGE::CLEAR() { *this = MDIMAGE(); }

// --- Builders

void MDIMAGE::AllocPublics(uint16_t n) {
    publics_.clear();
    publics_.reserve(n);
    lineRanges_.clear();
    publicCapacity_ = n;
}

void MDIMAGE::AddPublic(uint16_t name, uint32_t codeStart, uint16_t dataType) {
    if (publics_.size() >= publicCapacity_) {
        error_ = true;
        return;
    }
    publics_.push_back(MDPUBLIC{name, codeStart, dataType});
}

void MDIMAGE::AllocPools(uint16_t n) {
    pools_.clear();
    pools_.reserve(n);
    poolCapacity_ = n;
}

void MDIMAGE::AddPool(uint16_t owner, uint16_t count, uint16_t scope) {
    if (pools_.size() >= poolCapacity_) {
        error_ = true;
        return;
    }
    MDPOOL pool;
    pool.owner = owner;
    pool.scope = scope;
    pool.count = count;
    pool.symbols.reserve(count);
    pools_.push_back(std::move(pool));
}

void MDIMAGE::AddSymbol(uint16_t name, uint16_t dataType, uint16_t length) {
    if (pools_.empty() || pools_.back().symbols.size() >= pools_.back().count) {
        error_ = true;
        return;
    }
    pools_.back().symbols.push_back(MDSYMBOL{name, dataType, length});
}

void MDIMAGE::AllocStrings(uint16_t n) {
    stringOffsets_.clear();
    stringOffsets_.reserve(n);
    strings_.clear();
    strings_.reserve(1024);
    stringCapacity_ = n;
}

void MDIMAGE::AddString(const String& text) {
    if (stringOffsets_.size() >= stringCapacity_ || strings_.size() + text.Len() + 1 > MDIMAGE_MAXSTRINGS) {
        error_ = true;
        return;
    }
    stringOffsets_.push_back(uint16_t(strings_.size()));
    strings_.insert(strings_.end(), text.GetStr(), text.GetStr() + text.Len());
    strings_.push_back(0);
}

void MDIMAGE::AddLineRange(uint16_t first, uint16_t last) {
    if (lineRanges_.size() >= publicCapacity_) {
        error_ = true;
        return;
    }
    lineRanges_.push_back(MDLINERANGE{first, last});
}

void MDIMAGE::SetCode(const uint8_t* code, uint16_t size) {
    code_.assign(code, code + size);
    hasCode_ = true;
}

// --- Readers

String MDIMAGE::GETSTRING(uint16_t n) const {
    if (n >= stringOffsets_.size() || stringOffsets_[n] >= strings_.size()) return String();
    const char* text = reinterpret_cast<const char*>(strings_.data()) + stringOffsets_[n];
    const size_t max = strings_.size() - stringOffsets_[n];
    return String(text, uint16_t(strnlen(text, max)));
}

String MDIMAGE::GetPublicName(uint16_t i) const { return i < publics_.size() ? GETSTRING(publics_[i].name) : String(); }

int32_t MDIMAGE::GetCodeStart(uint16_t i) const { return i < publics_.size() ? int32_t(publics_[i].codeStart) : -1; }

int32_t MDIMAGE::GetCodeStart(const String& name) const {
    for (const MDPUBLIC& p : publics_) {
        if (GETSTRING(p.name).EqualsIgnoreCase(name)) return int32_t(p.codeStart);
    }
    return -1;
}

bool MDIMAGE::GetLineRange(uint16_t i, uint16_t& first, uint16_t& last) const {
    first = last = 0;
    if (i >= lineRanges_.size()) return false;
    first = lineRanges_[i].first;
    last = lineRanges_[i].last;
    return true;
}

const MDPOOL* MDIMAGE::FindPool(uint16_t owner, uint16_t scope) const {
    for (const MDPOOL& p : pools_) {
        if (p.owner == owner && p.scope == scope) return &p;
    }
    return nullptr;
}

const MDSYMBOL* MDIMAGE::GetSymbol(uint16_t owner, uint16_t scope, uint16_t i) const {
    const MDPOOL* pool = FindPool(owner, scope);
    return pool && i < pool->symbols.size() ? &pool->symbols[i] : nullptr;
}

// --- The stored form

bool MDIMAGE::SAVE(ObStream& s) {
    {
        RecordWriter header(s, TAG_HEADER, 1);
        s << MDIMAGE_VERSION << uint32_t(int32_t(int16_t(charSet_))) << uint32_t(optionBase_) << uint32_t(0)
          << uint32_t(0) << uint32_t(0);
        auto text = [&](uint16_t tag, const String& t) {
            if (t.IsEmpty() || s.GetError()) return;
            RecordWriter r(s, tag, 1);
            s << t;
        };
        text(TAG_NAME, name_);
        text(TAG_COMMENT, comment_);
        text(TAG_SOURCE, source_);
        if (hasCode_ && !s.GetError()) {
            RecordWriter r(s, TAG_CODE, 1);
            s.Write(code_.data(), uint32_t(code_.size()));
        }
        if (!publics_.empty() && !s.GetError()) {
            RecordWriter r(s, TAG_PUBLICS, uint16_t(publics_.size()));
            for (const MDPUBLIC& p : publics_) s << p.name << p.codeStart << p.dataType;
        }
        if (!pools_.empty() && !s.GetError()) {
            {
                RecordWriter r(s, TAG_POOLS, uint16_t(pools_.size()));
                for (const MDPOOL& p : pools_) s << p.owner << uint16_t(p.symbols.size()) << p.scope;
            }
            for (const MDPOOL& p : pools_) {
                if (s.GetError()) break;
                RecordWriter r(s, TAG_SYMBOLS, uint16_t(p.symbols.size()));
                s << p.owner << p.scope;
                for (const MDSYMBOL& sym : p.symbols) s << sym.name << sym.dataType << sym.length;
            }
        }
        if (!stringOffsets_.empty() && !s.GetError()) {
            RecordWriter r(s, TAG_STRINGS, uint16_t(stringOffsets_.size()));
            for (uint16_t o : stringOffsets_) s << uint32_t(o);
            s << uint32_t(strings_.size());
            s.Write(strings_.data(), uint32_t(strings_.size()));
        }
        if (!publics_.empty() && !s.GetError()) {
            RecordWriter r(s, TAG_LINES, uint16_t(lineRanges_.size()));
            for (const MDLINERANGE& l : lineRanges_) s << l.first << l.last;
        }
    }
    if (s.GetError()) error_ = true;
    return !error_;
}

bool MDIMAGE::LOAD(ObStream& s) {
    CLEAR();
    const uint32_t start = s.Tell();
    const uint32_t size = s.GetStreamSize();
    uint16_t tag = 0, count = 0;
    uint32_t length = 0;
    s >> tag >> length >> count;
    // A damaged record ends the reading; the stream stays in order so that
    // the caller can tell a damaged image from a failing stream.
    bool damaged = s.GetError() != 0 || uint64_t(start) + RECORD_HEADER + length > size;
    uint32_t version = 0;
    uint32_t end = damaged ? start : start + RECORD_HEADER + length;
    uint32_t pos = s.Tell();
    if (!damaged && tag == TAG_HEADER) {
        uint32_t charSet = 0, optionBase = 0, unused = 0;
        s >> version >> charSet >> optionBase >> unused >> unused >> unused;
        if (version > MDIMAGE_VERSION) {
            error_ = true;
            s.Seek(end);
            return false;
        }
        charSet_ = uint16_t(charSet);
        optionBase_ = uint16_t(optionBase);
        pos = s.Tell();
    } else {
        pos = start;  // without header the record is the image's only one
    }
    bool seenPools = false;
    while (!damaged && pos + RECORD_HEADER <= end && !s.GetError()) {
        s.Seek(pos);
        s >> tag >> length >> count;
        const uint64_t recEnd = uint64_t(pos) + RECORD_HEADER + length;
        if (recEnd > end) {
            damaged = true;
            break;
        }
        // Entries of n bytes each must fit the body.
        auto fits = [&](uint64_t bytes) { return bytes <= length; };
        switch (tag) {
        case TAG_NAME:
            s >> name_;
            break;
        case TAG_COMMENT:
            s >> comment_;
            break;
        case TAG_SOURCE:
            s >> source_;
            break;
        case TAG_CODE:
            code_.clear();
            hasCode_ = false;
            if (version != 0) {
                if (length > 0xFFFF) {
                    damaged = true;
                    break;
                }
                code_.resize(length);
                s.Read(code_.data(), length);
                hasCode_ = true;
            }
            break;
        case TAG_POOLS:
            if (!fits(uint64_t(count) * 6)) {
                damaged = true;
                break;
            }
            AllocPools(count);
            for (uint16_t i = 0; i < count; ++i) {
                uint16_t owner = 0, symbols = 0, scope = 0;
                s >> owner >> symbols >> scope;
                AddPool(owner, symbols, scope);
            }
            seenPools = true;
            break;
        case TAG_SYMBOLS: {
            uint16_t owner = 0, scope = 0;
            s >> owner >> scope;
            MDPOOL* pool = nullptr;
            for (MDPOOL& p : pools_) {
                if (p.owner == owner && p.scope == scope && p.symbols.empty()) {
                    pool = &p;
                    break;
                }
            }
            if (!pool) {
                if (!seenPools || FindPool(owner, scope) == nullptr) {
                    if (!s.GetError()) s.SetError(STREAM_NOPOOL);
                } else {
                    damaged = true;  // a pool's symbols twice
                }
                break;
            }
            if (!fits(4 + uint64_t(pool->count) * 6)) {
                damaged = true;
                break;
            }
            for (uint16_t i = 0; i < pool->count; ++i) {
                MDSYMBOL sym;
                s >> sym.name >> sym.dataType >> sym.length;
                pool->symbols.push_back(sym);
            }
            break;
        }
        case TAG_STRINGS: {
            if (!fits(uint64_t(count) * 4 + 4)) {
                damaged = true;
                break;
            }
            AllocStrings(count);
            for (uint16_t i = 0; i < count; ++i) {
                uint32_t offset = 0;
                s >> offset;
                stringOffsets_.push_back(uint16_t(offset));
            }
            uint32_t bytes = 0;
            s >> bytes;
            if (bytes > MDIMAGE_MAXSTRINGS || !fits(uint64_t(count) * 4 + 4 + bytes)) {
                damaged = true;
                break;
            }
            strings_.resize(bytes);
            s.Read(strings_.data(), bytes);
            break;
        }
        case TAG_PUBLICS:
        case TAG_OLDPUBLICS: {
            const bool old = tag == TAG_OLDPUBLICS;
            const uint64_t entry = old ? 4 : version == 2 ? 8 : 6;
            if (!fits(uint64_t(count) * entry)) {
                damaged = true;
                break;
            }
            AllocPublics(count);
            for (uint16_t i = 0; i < count; ++i) {
                MDPUBLIC p;
                s >> p.name;
                if (old) {
                    uint16_t codeStart = 0;
                    s >> codeStart;
                    p.codeStart = codeStart;
                } else {
                    s >> p.codeStart;
                    if (version == 2) s >> p.dataType;
                }
                publics_.push_back(p);
            }
            break;
        }
        case TAG_LINES:
            if (!fits(uint64_t(count) * 4)) {
                damaged = true;
                break;
            }
            lineRanges_.clear();
            for (uint16_t i = 0; i < count; ++i) {
                MDLINERANGE l;
                s >> l.first >> l.last;
                lineRanges_.push_back(l);
            }
            break;
        case TAG_END:
            pos = end;
            continue;
        default:
            break;
        }
        if (tag == TAG_END) break;
        pos = uint32_t(recEnd);
    }
    s.Seek(end);
    if (charSet_ != CHARSET_SYSTEM && !damaged && !s.GetError()) {
        const CharSet from = CharSet(charSet_);
        name_.ConvertCharSet(from, CHARSET_SYSTEM);
        comment_.ConvertCharSet(from, CHARSET_SYSTEM);
        source_.ConvertCharSet(from, CHARSET_SYSTEM);
        for (uint16_t o : stringOffsets_) {
            if (o >= strings_.size()) continue;
            char* text = reinterpret_cast<char*>(strings_.data()) + o;
            const uint16_t len = uint16_t(strnlen(text, strings_.size() - o));
            String converted(text, len);
            converted.ConvertCharSet(from, CHARSET_SYSTEM);
            if (converted.Len() == len) std::memcpy(text, converted.GetStr(), len);
        }
        charSet_ = CHARSET_SYSTEM;
    }
    if (damaged || s.GetError() || VERIFY() != 0) error_ = true;
    if (damaged && !s.GetError()) s.SetError(ERRCODE_IO_WRONGFORMAT);
    return !error_;
}

uint16_t MDIMAGE::VERIFY() const {
    for (uint16_t o : stringOffsets_) {
        if (o >= strings_.size()) return MDIMAGE_DAMAGED;
    }
    if (!stringOffsets_.empty() && strings_.back() != 0) return MDIMAGE_DAMAGED;
    if (!lineRanges_.empty() && lineRanges_.size() != publics_.size()) return MDIMAGE_DAMAGED;
    for (const MDPOOL& p : pools_) {
        if (p.symbols.size() != p.count) return MDIMAGE_DAMAGED;
    }
    // Walk the code once: instruction starts, then every target against them.
    const size_t n = code_.size();
    std::vector<bool> starts(n + 1, false);
    const uint16_t strings = GetStringCount();
    for (size_t pc = 0; pc < n;) {
        const uint16_t len = MdInstructionSize(code_[pc]);
        if (len == 0 || pc + len > n) return MDIMAGE_DAMAGED;
        starts[pc] = true;
        const uint16_t a = len >= 3 ? uint16_t(code_[pc + 1] | (code_[pc + 2] << 8)) : 0;
        const uint16_t b = len == 5 ? uint16_t(code_[pc + 3] | (code_[pc + 4] << 8)) : 0;
        switch (MdOpCodeInfo(code_[pc]).operands) {
        case MDOP_STR:
            if (a >= strings) return MDIMAGE_DAMAGED;
            break;
        case MDOP_CREATE:
        case MDOP_MEMBER:
            if (a >= strings || (MdOpCodeInfo(code_[pc]).operands == MDOP_CREATE && b >= strings)) return MDIMAGE_DAMAGED;
            break;
        default:
            break;
        }
        if (code_[pc] == MD_ONJUMP) {
            // The jump table: a JUMP instructions right behind.
            if (pc + 3 + size_t(a) * 3 > n) return MDIMAGE_DAMAGED;
            for (size_t k = 0; k < a; ++k) {
                if (code_[pc + 3 + k * 3] != MD_JUMP) return MDIMAGE_DAMAGED;
            }
        }
        pc += len;
    }
    auto isStart = [&](uint32_t target) { return target < n && starts[target]; };
    for (size_t pc = 0; pc < n; pc += MdInstructionSize(code_[pc])) {
        const uint8_t op = code_[pc];
        const uint16_t len = MdInstructionSize(op);
        const uint16_t a = len >= 3 ? uint16_t(code_[pc + 1] | (code_[pc + 2] << 8)) : 0;
        const uint16_t b = len == 5 ? uint16_t(code_[pc + 3] | (code_[pc + 4] << 8)) : 0;
        switch (MdOpCodeInfo(op).operands) {
        case MDOP_LABEL:
            if (!isStart(a)) return MDIMAGE_DAMAGED;
            break;
        case MDOP_RETURN:
            if (a != 0 && !isStart(a)) return MDIMAGE_DAMAGED;
            break;
        case MDOP_RESUME:
            if (a >= 2 && !isStart(a)) return MDIMAGE_DAMAGED;
            break;
        case MDOP_CASEIS:
            if (!isStart(b)) return MDIMAGE_DAMAGED;
            break;
        default:
            break;
        }
    }
    for (const MDPUBLIC& p : publics_) {
        if (p.name >= strings && strings != 0) return MDIMAGE_DAMAGED;
        if (!isStart(p.codeStart)) return MDIMAGE_DAMAGED;
    }
    return 0;
}

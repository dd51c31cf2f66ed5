// The compiled form of one BASIC module: its p-code, the string table the
// code refers to by number, the public procedures with their code starts and
// line ranges, and the symbol pools that name the variables of each scope.
//
// Stored form: tagged records, each u16 tag (two ASCII letters, low byte
// first), u32 body length, u16 count, then the body. The header record 'BM'
// (count 1, body: u32 version 2, u32 character set, u32 Option Base, three
// u32 0) holds all other records in its length:
//   'MN' name, 'MC' comment, 'SC' source   a stored String
//   'PC' code                               the code bytes
//   'PU' publics (count)                    u16 name, u32 code start, u16 data type
//   'PD' pool directory (count)             u16 owner name, u16 symbol count, u16 scope
//   'SY' symbols of one pool (count)        u16 owner, u16 scope, then u16 name,
//                                           u16 data type, u16 fixed length each
//   'ST' strings (count)                    u32 offset each, u32 buffer size, buffer
//   'LR' line ranges (count)                u16 first line, u16 last line each
//   'Pu' older publics (read only)          u16 name, u16 code start
//   'ME' end (read only)
// Unknown records are skipped by their length.
//
// A loaded image is trusted only after VERIFY: every record inside its
// parent, every string offset inside the buffer and ended by a 0 byte, every
// instruction complete, every string number inside the table, every jump
// target and public code start on an instruction, every jump table whole.
// LOAD runs it; a damaged image is refused with the run time's error 51.
#pragma once

#include <cstdint>
#include <vector>

#include "rtools/String.h"

class ObStream;

constexpr uint32_t MDIMAGE_VERSION = 2;
// The string buffer may not exceed this many bytes.
constexpr uint32_t MDIMAGE_MAXSTRINGS = 0xFF00;
// The run time's error for an image that does not hold together.
constexpr uint16_t MDIMAGE_DAMAGED = 51;

struct MDPUBLIC {
    uint16_t name = 0;  // string number
    uint32_t codeStart = 0;
    uint16_t dataType = 0;
};

struct MDSYMBOL {
    uint16_t name = 0;  // string number
    uint16_t dataType = 0;
    uint16_t length = 0;  // fixed string length; 0 = variable length
};

struct MDPOOL {
    uint16_t owner = 0;  // string number of the procedure or type; 0 module-wide
    uint16_t scope = 0;  // MDSCOPE
    uint16_t count = 0;  // symbols the pool has room for
    std::vector<MDSYMBOL> symbols;
};

struct MDLINERANGE {
    uint16_t first = 0;
    uint16_t last = 0;
};

class MDIMAGE {
public:
    MDIMAGE();
    void CLEAR();

    bool SAVE(ObStream& stream);
    // Clears the image and reads one; false (error flag set) when the stream
    // fails, the version is newer or the image does not verify.
    bool LOAD(ObStream& stream);
    // 0 when the image holds together, else MDIMAGE_DAMAGED.
    uint16_t VERIFY() const;

    // --- Builders of the code generator: a failure sets the error flag.
    void AllocPublics(uint16_t n);
    void AddPublic(uint16_t name, uint32_t codeStart, uint16_t dataType);
    void AllocPools(uint16_t n);
    void AddPool(uint16_t owner, uint16_t count, uint16_t scope);
    void AddSymbol(uint16_t name, uint16_t dataType, uint16_t length);
    void AllocStrings(uint16_t n);
    void AddString(const String& text);
    void AddLineRange(uint16_t first, uint16_t last);
    void SetCode(const uint8_t* code, uint16_t size);

    // --- Readers
    // The empty text when n is outside the table.
    String GETSTRING(uint16_t n) const;
    uint16_t GetStringCount() const { return uint16_t(stringOffsets_.size()); }
    uint16_t GetPublicCount() const { return uint16_t(publics_.size()); }
    const MDPUBLIC* GetPublic(uint16_t i) const { return i < publics_.size() ? &publics_[i] : nullptr; }
    String GetPublicName(uint16_t i) const;
    // -1 when out of range or no public has the name (case-insensitive).
    int32_t GetCodeStart(uint16_t i) const;
    int32_t GetCodeStart(const String& name) const;
    bool GetLineRange(uint16_t i, uint16_t& first, uint16_t& last) const;
    uint16_t GetPoolCount() const { return uint16_t(pools_.size()); }
    const MDPOOL* GetPool(uint16_t i) const { return i < pools_.size() ? &pools_[i] : nullptr; }
    const MDPOOL* FindPool(uint16_t owner, uint16_t scope) const;
    const MDSYMBOL* GetSymbol(uint16_t owner, uint16_t scope, uint16_t i) const;

    const uint8_t* GetCode() const { return code_.data(); }
    // Breakpoints rewrite statement markers in place (same length).
    uint8_t* GetCodeForMarkers() { return code_.data(); }
    uint16_t GetCodeSize() const { return uint16_t(code_.size()); }
    bool HasCode() const { return hasCode_; }

    bool IsError() const { return error_; }
    uint16_t GetOptionBase() const { return optionBase_; }
    void SetOptionBase(uint16_t base) { optionBase_ = base; }
    uint16_t GetCharSet() const { return charSet_; }
    void SetCharSet(uint16_t charSet) { charSet_ = charSet; }
    const String& GetName() const { return name_; }
    void SetName(const String& name) { name_ = name; }
    const String& GetSource() const { return source_; }
    void SetSource(const String& source) { source_ = source; }
    const String& GetComment() const { return comment_; }
    void SetComment(const String& comment) { comment_ = comment; }

private:
    std::vector<MDPUBLIC> publics_;
    uint16_t publicCapacity_ = 0;
    std::vector<MDPOOL> pools_;
    uint16_t poolCapacity_ = 0;
    std::vector<uint16_t> stringOffsets_;
    uint16_t stringCapacity_ = 0;
    std::vector<MDLINERANGE> lineRanges_;
    std::vector<uint8_t> strings_;  // every string ended by a 0 byte
    std::vector<uint8_t> code_;
    bool hasCode_ = false;
    bool error_ = false;
    uint16_t optionBase_ = 0;
    uint16_t charSet_ = CHARSET_SYSTEM;
    String name_;
    String source_;
    String comment_;
};

// A number format in a form that outlives one number formatter: the format
// code text with the language and country it is written for. Keys differ
// between formatters; autoformats keep their formats in this form and turn
// them back into a key of the target document's formatter when applied.
//
// Stream form (little-endian): the code as a stream String, then language
// (16 bits), then country (16 bits).
#pragma once

#include <cstdint>

#include "rtools/String.h"

class NumberFormatter;
class ObStream;

class TxNumFormatCode {
public:
    // "Standard" in the program's current language and country.
    TxNumFormatCode();
    TxNumFormatCode(const TxNumFormatCode& other) = default;
    explicit TxNumFormatCode(ObStream& stream);
    TxNumFormatCode(uint32_t key, const NumberFormatter& formatter);
    TxNumFormatCode& operator=(const TxNumFormatCode& other) = default;

    // True when the stream has no error afterwards.
    bool Load(ObStream& stream);
    bool Store(ObStream& stream) const;

    // Takes code, language and country of the key's entry; a key without an
    // entry gives "Standard" in the program's current language and country.
    void SetFromKey(uint32_t key, const NumberFormatter& formatter);
    // The formatter's key for this code, language and country; the code is
    // added to the formatter when it has no such entry yet. A code the
    // formatter refuses gives its standard key.
    uint32_t GetKey(NumberFormatter& formatter) const;

    const String& GetFormatCode() const { return code_; }
    uint16_t GetLanguage() const { return language_; }
    uint16_t GetCountry() const { return country_; }

    friend bool operator==(const TxNumFormatCode& a, const TxNumFormatCode& b) {
        return a.code_ == b.code_ && a.language_ == b.language_ && a.country_ == b.country_;
    }

private:
    String code_;
    uint16_t language_;
    uint16_t country_;

    void SetStandard();
};

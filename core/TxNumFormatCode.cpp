/*
 * Converts between a formatter's numeric key and a code text with language and country, and
 * streams those three values. GetKey may add an entry to the formatter it is given, while
 * SetFromKey only reads from its formatter.
 */
#include "core/TxNumFormatCode.h"

#include "numfmt/NumberFormatter.h"
#include "rtools/LocaleSettings.h"
#include "rtools/ObStream.h"

namespace {

// The program's current language and country: those the number formatters
// of new documents are made for.
void CurrentLocale(uint16_t& language, uint16_t& country) {
    const LocaleSettings& loc = GetGlobalLocaleSettings();
    language = loc.GetLanguage();
    country = loc.GetCountry();
}

}  // namespace

TxNumFormatCode::TxNumFormatCode() { SetStandard(); }

// The zeros give the two numbers defined values before Load reads them. A constructor returns no
// result, so the caller has to ask the stream for its error.
TxNumFormatCode::TxNumFormatCode(ObStream& stream) : language_(0), country_(0) { Load(stream); }

TxNumFormatCode::TxNumFormatCode(uint32_t key, const NumberFormatter& formatter) : language_(0), country_(0) {
    SetFromKey(key, formatter);
}

void TxNumFormatCode::SetStandard() {
    code_ = "Standard";
    CurrentLocale(language_, country_);
}

bool TxNumFormatCode::Load(ObStream& stream) {
    stream >> code_ >> language_ >> country_;
    return stream.GetError() == ERRCODE_NONE;
}

bool TxNumFormatCode::Store(ObStream& stream) const {
    stream << code_ << language_ << country_;
    return stream.GetError() == ERRCODE_NONE;
}

void TxNumFormatCode::SetFromKey(uint32_t key, const NumberFormatter& formatter) {
    const NumberFormatEntry* entry = formatter.GetEntry(key);
    if (!entry) {
        SetStandard();
        return;
    }
    code_ = entry->GetFormatCode();
    language_ = entry->GetLanguage();
    country_ = entry->GetCountry();
}

// Looks the code up first, so repeated calls add no second entry. checkPos and type receive
// results of PutEntry that are not used here.
uint32_t TxNumFormatCode::GetKey(NumberFormatter& formatter) const {
    uint32_t key = formatter.GetEntryKey(code_, language_, country_);
    if (key != NUMBERFORMAT_ENTRY_NOT_FOUND) return key;
    uint16_t checkPos = 0, type = 0;
    if (!formatter.PutEntry(code_, checkPos, type, key, language_, country_))
        key = formatter.GetStandardFormatKey(NUMBERFORMAT_NUMBER, language_, country_);
    return key;
}

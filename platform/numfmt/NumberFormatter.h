// The number formatter of a document: a table of format entries under 32-bit
// keys, number and text output through them, the input form of values, the
// recognition of typed input, and the null date of serial dates.
//
// Keys 0..99 are the built-in formats, the same in every formatter, laid out
// in blocks of ten by type (NF_KEY_*). Entries a document adds get keys from
// 100 up, never reused within one formatter. The format codes are described
// in FORMATCODES.md.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "numfmt/NumFormat.h"
#include "rtools/Date.h"
#include "rtools/String.h"

class ObStream;

// The answer of GetEntryKey when there is no such entry.
constexpr uint32_t NUMBERFORMAT_ENTRY_NOT_FOUND = 0xFFFFFFFF;

// Built-in keys. Each type has a block of ten; a block's first key is its
// plain format.
constexpr uint32_t NF_KEY_STANDARD = 0;         // "Standard"
constexpr uint32_t NF_KEY_NUMBER_INT = 1;       // "0"
constexpr uint32_t NF_KEY_NUMBER_DEC2 = 2;      // "0,00"
constexpr uint32_t NF_KEY_NUMBER_1000INT = 3;   // "#.##0"
constexpr uint32_t NF_KEY_NUMBER_1000DEC2 = 4;  // "#.##0,00"
constexpr uint32_t NF_KEY_PERCENT_INT = 10;     // "0%"
constexpr uint32_t NF_KEY_PERCENT_DEC2 = 11;    // "0,00%"
constexpr uint32_t NF_KEY_CURRENCY_INT = 20;    // "#.##0 DM"
constexpr uint32_t NF_KEY_CURRENCY_DEC2 = 21;   // "#.##0,00 DM"
constexpr uint32_t NF_KEY_CURRENCY_RED_INT = 22;
constexpr uint32_t NF_KEY_CURRENCY_RED_DEC2 = 23;  // the standard currency format
constexpr uint32_t NF_KEY_DATE_SHORT = 30;         // "TT.MM.JJ"
constexpr uint32_t NF_KEY_DATE_LONGYEAR = 31;      // "TT.MM.JJJJ", the standard date format
constexpr uint32_t NF_KEY_DATE_MONTHNAME = 33;     // "TT. MMMM JJJJ"
constexpr uint32_t NF_KEY_TIME_HHMM = 40;          // "HH:MM"
constexpr uint32_t NF_KEY_TIME_HHMMSS = 41;        // "HH:MM:SS", the standard time format
constexpr uint32_t NF_KEY_TIME_HHMM_AMPM = 42;
constexpr uint32_t NF_KEY_TIME_HHMMSS_AMPM = 43;
constexpr uint32_t NF_KEY_TIME_ELAPSED = 44;      // "[HH]:MM:SS"
constexpr uint32_t NF_KEY_TIME_ELAPSED_100 = 46;  // "[HH]:MM:SS,00"
constexpr uint32_t NF_KEY_DATETIME_SHORT = 50;    // "TT.MM.JJ HH:MM"
constexpr uint32_t NF_KEY_DATETIME_HHMM = 51;     // "TT.MM.JJJJ HH:MM"
constexpr uint32_t NF_KEY_DATETIME = 52;          // "TT.MM.JJJJ HH:MM:SS", the standard
constexpr uint32_t NF_KEY_SCIENTIFIC = 60;        // "0,00E+00"
constexpr uint32_t NF_KEY_FRACTION = 70;          // "# ?/?"
constexpr uint32_t NF_KEY_TEXT = 80;              // "@"
constexpr uint32_t NF_KEY_LOGICAL = 99;           // WAHR / FALSCH
constexpr uint32_t NF_KEY_FIRST_USER = 100;

// One entry of the table.
class NumberFormatEntry {
public:
    NumberFormatEntry(const String& code, uint16_t language, uint16_t country, NumFormat format)
        : code_(code), language_(language), country_(country), format_(std::move(format)) {}

    const String& GetFormatCode() const { return code_; }
    uint16_t GetLanguage() const { return language_; }
    uint16_t GetCountry() const { return country_; }
    uint16_t GetType() const { return format_.GetType(); }
    const NumFormat& GetFormat() const { return format_; }

private:
    String code_;
    uint16_t language_;
    uint16_t country_;
    NumFormat format_;
};

// Keys of one formatter's entries mapped to keys of another, for copying
// cells between documents. Keys that stay the same are not listed.
class NumberFormatConvTable {
public:
    // True with the mapped key when the key is listed.
    bool Find(uint32_t key, uint32_t& mapped) const;
    // The mapped key, or the key itself when it is not listed.
    uint32_t Map(uint32_t key) const;
    size_t Count() const { return map_.size(); }
    void Insert(uint32_t from, uint32_t to) { map_[from] = to; }

private:
    std::map<uint32_t, uint32_t> map_;
};

class NumberFormatter {
public:
    // language: a Windows language id (1033 reads English keywords, any other
    // German); country: the dialling code. Both are kept with the entries.
    NumberFormatter(uint16_t language, uint16_t country);
    ~NumberFormatter();
    NumberFormatter(const NumberFormatter&) = delete;
    NumberFormatter& operator=(const NumberFormatter&) = delete;

    uint16_t GetLanguage() const { return language_; }
    uint16_t GetCountry() const { return country_; }

    // ---- entries
    // The entry of a key, or null.
    const NumberFormatEntry* GetEntry(uint32_t key) const;
    // The key of the entry with this code, language and country, or
    // NUMBERFORMAT_ENTRY_NOT_FOUND.
    uint32_t GetEntryKey(const String& code, uint16_t language, uint16_t country) const;
    // Adds an entry. A malformed code is refused: false, checkPos the index of
    // the character where reading stopped, key NUMBERFORMAT_ENTRY_NOT_FOUND.
    // A code already in the table answers its key; an empty code the
    // standard key. On success checkPos is 0 and type the entry's type.
    // A language of 0 means the formatter's language.
    bool PutEntry(const String& code, uint16_t& checkPos, uint16_t& type, uint32_t& key, uint16_t language,
                  uint16_t country);
    // Removes an entry added with PutEntry; built-in entries stay (false).
    bool DeleteEntry(uint32_t key);
    // The keys of the added entries, ascending.
    std::vector<uint32_t> GetUserKeys() const;

    // ---- types
    // The entry's type; an unknown key shows as "Standard": NUMBERFORMAT_NUMBER.
    uint16_t GetFormatType(uint32_t key) const;
    // Whether a format of type oldType may stay where a value of type
    // newType arrives: equal types, a plain number into any format but the
    // logical one, a date or a time into date and time.
    static bool IsCompatibleType(uint16_t oldType, uint16_t newType);
    // The built-in standard key of a type (0 for types without one). The
    // built-in keys are the same for every language and country.
    uint32_t GetStandardFormatKey(uint16_t type, uint16_t language = 0, uint16_t country = 0) const;

    // ---- output
    // The display text of a value; color is the colour the format asks for.
    // An unknown key formats as "Standard".
    void FormatNumber(double value, uint32_t key, String& out, FormatColor& color);
    void FormatNumber(double value, uint32_t key, String& out);
    // The same as FormatNumber without the colour.
    void GetOutputString(double value, uint32_t key, String& out);
    // A text through the format's text section ("@"); unchanged without one.
    void FormatString(const String& text, uint32_t key, String& out, FormatColor& color);
    // The text a user edits: full precision (15 digits), dates as
    // TT.MM.JJJJ, times as HH:MM:SS, percentages as 12,5%.
    void GetInputString(double value, uint32_t key, String& out);

    // ---- input
    // Reads a typed text. True when it is a number, date, time or logical
    // word: value set, and key set to the recognised format unless the
    // given key already suits it. A key of type text takes no numbers.
    bool ParseNumber(const String& text, uint32_t& key, double& value);

    // ---- serial dates
    const Date& GetNullDate() const { return nullDate_; }
    // False (and no change) for a date outside the calendar.
    bool SetNullDate(const Date& date);
    // Serial number of a date, and date of a serial number (whole days),
    // through the null date.
    double GetSerial(const Date& date) const;
    Date GetDate(double serial) const;

    // ---- codes
    // A code of the key's kind (number, currency, percent, scientific; other
    // kinds give number codes) with the given shape, in the keywords of the
    // formatter's language. Decimals and leading zeros stop at 30.
    String GenerateFormatCode(uint32_t key, bool thousands, bool redNegative, uint16_t decimals,
                              uint16_t leadingZeros) const;
    // Formats with a code that need not be in the table; false (and an empty
    // text) for a malformed code.
    bool FormatWithCode(const String& code, double value, String& out, FormatColor& color, uint16_t language = 0,
                        uint16_t country = 0);

    // ---- between documents
    // Makes sure this formatter has every entry of the source and answers
    // the keys that differ.
    std::unique_ptr<NumberFormatConvTable> MergeFormatter(const NumberFormatter& source);

    // ---- native document
    bool Store(ObStream& stream) const;
    // Replaces the added entries, language, country and null date by what
    // Store wrote. False (and the stream's error set) for a damaged record.
    bool Load(ObStream& stream);

private:
    uint16_t language_;
    uint16_t country_;
    Date nullDate_;
    NumFormatEnv env_;
    String monthNames_[13];
    String abbrevMonthNames_[13];
    std::unique_ptr<NumberFormatEntry> builtin_[NF_KEY_FIRST_USER];
    std::map<uint32_t, NumberFormatEntry> user_;
    std::unordered_map<std::string, uint32_t> index_;
    uint32_t nextKey_ = NF_KEY_FIRST_USER;
    std::string scratch_;
    // The last code of FormatWithCode, compiled.
    String lastCode_;
    uint16_t lastLanguage_ = 0;
    bool lastOk_ = false;
    NumFormat lastFormat_;
    NumFormat inputDate_, inputDateTime_, inputTime_, inputTime100_, inputDateTime100_;

    void BuildBuiltins();
    static std::string IndexKey(const String& code, uint16_t language, uint16_t country);
    const NumFormat& FormatOf(uint32_t key) const;
    void Emit(String& out) const;
};

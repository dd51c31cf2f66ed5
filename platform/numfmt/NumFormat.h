// A compiled number format code: the format-code language of the number
// formatter (see FORMATCODES.md) read into sections of tokens, and the output
// of numbers and texts through them.
//
// A code is written either with German keywords (T, M, J, H, S, N,
// "Standard", [ROT], decimal comma, thousands dot) or, for entries of
// language 1033, with English ones (d, m, y, h, s, "General", [Red], decimal
// point, thousands comma). The output is German in both cases: decimal comma,
// thousands dot, German day and month names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rtools/String.h"

// Format types. Combinations are sums: date and time is 6.
constexpr uint16_t NUMBERFORMAT_ALL = 0;
constexpr uint16_t NUMBERFORMAT_DEFINED = 1;
constexpr uint16_t NUMBERFORMAT_DATE = 2;
constexpr uint16_t NUMBERFORMAT_TIME = 4;
constexpr uint16_t NUMBERFORMAT_DATETIME = 6;
constexpr uint16_t NUMBERFORMAT_CURRENCY = 8;
constexpr uint16_t NUMBERFORMAT_NUMBER = 16;
constexpr uint16_t NUMBERFORMAT_SCIENTIFIC = 32;
constexpr uint16_t NUMBERFORMAT_FRACTION = 64;
constexpr uint16_t NUMBERFORMAT_PERCENT = 128;
constexpr uint16_t NUMBERFORMAT_TEXT = 256;
constexpr uint16_t NUMBERFORMAT_LOGICAL = 1024;

// The colours a format section can ask for.
enum FormatColor : uint8_t {
    FORMATCOLOR_NONE = 0,  // the cell's own font colour
    FORMATCOLOR_BLACK,
    FORMATCOLOR_BLUE,
    FORMATCOLOR_CYAN,
    FORMATCOLOR_GREEN,
    FORMATCOLOR_MAGENTA,
    FORMATCOLOR_RED,
    FORMATCOLOR_WHITE,
    FORMATCOLOR_YELLOW,
};

// 0xRRGGBB of a colour; 0 for FORMATCOLOR_NONE.
uint32_t GetFormatColorRgb(FormatColor color);

// True for language ids whose format codes use the English keywords.
bool IsEnglishFormatLanguage(uint16_t language);

// What output needs beyond the code: the null date and the names.
struct NumFormatEnv {
    int32_t nullDay = 693594;  // day number (1.1.0001 = 1) of the null date
    std::string dayNames[7];   // Monday first
    std::string abbrevDayNames[7];
    std::string monthNames[13];  // index 1 = January
    std::string abbrevMonthNames[13];
};

// The first and last day number a date output accepts (1.1.0001, 31.12.9999).
constexpr int32_t NUMFMT_FIRST_DAY = 1;
constexpr int32_t NUMFMT_LAST_DAY = 3652059;

// Day numbers (1.1.0001 = 1) are rtools' Date::CivilDayNumber and
// Date::CivilDate.

class NumFormat {
public:
    NumFormat();
    ~NumFormat();
    NumFormat(const NumFormat&);
    NumFormat& operator=(const NumFormat&);
    NumFormat(NumFormat&&) noexcept;
    NumFormat& operator=(NumFormat&&) noexcept;

    // Reads the code. On failure the format is "Standard", checkPos is the
    // index of the character where reading stopped, and the answer is false.
    // On success checkPos is 0. An empty code is "Standard".
    bool Compile(const String& code, uint16_t language, uint16_t& checkPos);

    uint16_t GetType() const { return type_; }
    // True when the code is "Standard"/"General" alone.
    bool IsStandard() const { return standard_; }
    // True when the code has a section for texts ("@" or a fourth section).
    bool HasTextSection() const { return textSection_ >= 0; }

    // Appends the value's text to out; color is set to the section's colour.
    void Format(double value, const NumFormatEnv& env, std::string& out, FormatColor& color) const;
    // Appends the text through the text section; without one the text as it
    // is and no colour.
    void FormatText(const char* text, size_t len, std::string& out, FormatColor& color) const;

    // The shape of the first section, for generating codes of the same kind:
    // thousands grouping, a red negative section, decimals, leading zeros.
    void GetSpecifics(bool& thousands, bool& redNegative, uint16_t& decimals, uint16_t& leadingZeros) const;

    // The "Standard" output: at most 10 significant digits, fixed notation
    // when the decimal exponent lies in -4..9, else scientific ("1,5E+10").
    static void AppendStandard(std::string& out, double value);
    // The input form of a number: up to 15 significant digits, fixed notation
    // for decimal exponents -4..14, no thousands separators.
    static void AppendFullPrecision(std::string& out, double value);

    struct Section;

private:
    std::vector<Section> sections_;
    int8_t textSection_ = -1;  // index into sections_, -1 for none
    bool conditional_ = false;
    bool standard_ = true;
    uint16_t type_ = NUMBERFORMAT_NUMBER;

    void Reset();
    const Section* PickSection(double value, bool& autoMinus) const;
};

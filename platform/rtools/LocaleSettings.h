// The locale service: case mapping, collation, character classes, date and
// time texts and the day and month names of German (Germany).
//
// A LocaleSettings is made from Windows language ids. The first id is the
// language of the user interface, the second the language of formats (numbers,
// dates, sorting); the second defaults to the first. Every text and rule the
// object answers is German (Germany) whatever ids it holds; the ids are kept
// for the makers of number formatters, which take GetLanguage and GetCountry.
//
// All texts are code page 1252, like String.
#pragma once

#include <cstdint>
#include <string>

#include "rtools/String.h"

class Date;
class Time;

// Windows language ids.
constexpr uint16_t LANGUAGE_DONTKNOW = 0;
constexpr uint16_t LANGUAGE_ENGLISH_US = 1033;
constexpr uint16_t LANGUAGE_GERMAN = 1031;

// Flags of NormalizeString and Compare. They combine:
//  LOCALE_IGNORECASE     case is no difference: NormalizeString maps to capitals,
//                        Compare disregards case.
//  LOCALE_IGNOREACCENTS  accents are no difference: NormalizeString maps an
//                        accented letter to its base letter (é -> e, Ä -> A),
//                        Compare disregards accents and umlauts.
//  LOCALE_NATIONAL       the rules of the locale: the letters of code page 1252
//                        beyond A..Z take part in the case mapping, and Compare
//                        uses German collation (DIN 5007: ä sorts with a).
//                        Without it only A..Z/a..z change case and Compare
//                        orders by unsigned byte value.
// LOCALE_CAPITALS (9) is what the program passes everywhere: to capitals with
// the German letters (ä -> Ä), and case-insensitive German comparison.
constexpr uint16_t LOCALE_IGNORECASE = 0x0001;
constexpr uint16_t LOCALE_IGNOREACCENTS = 0x0002;
constexpr uint16_t LOCALE_NATIONAL = 0x0008;
constexpr uint16_t LOCALE_CAPITALS = LOCALE_IGNORECASE | LOCALE_NATIONAL;

// Answers of LocaleSettings::Compare. Note the order: unlike String::CompareTo,
// which answers from the argument's point of view, 1 means the first
// argument sorts first.
enum LocaleCompare : uint16_t {
    LOCALE_COMPARE_EQUAL = 0,
    LOCALE_COMPARE_FIRST = 1,   // a sorts before b
    LOCALE_COMPARE_SECOND = 2,  // b sorts before a
};

// Character class bits of GetCharClass; the class masks of TestFirstChar and
// TestChars are combinations of them. CHARCLASS_ALNUM (9) admits the letters
// of code page 1252 (A..Z, a..z, umlauts, ß, accented letters, Š, Œ, ª, µ ...)
// and the digits 0..9; blanks, punctuation and symbols fail it.
constexpr uint16_t CHARCLASS_ALPHA = 0x0001;    // a letter, any case
constexpr uint16_t CHARCLASS_UPPER = 0x0002;    // a capital letter
constexpr uint16_t CHARCLASS_LOWER = 0x0004;    // a small letter (ß too)
constexpr uint16_t CHARCLASS_DIGIT = 0x0008;    // 0..9 only (not ¹²³)
constexpr uint16_t CHARCLASS_BLANK = 0x0010;    // white space: blank, tab, line ends, no-break space
constexpr uint16_t CHARCLASS_PUNCT = 0x0020;    // punctuation: . , ; - ( ) " ' ! ? ¿ « » ...
constexpr uint16_t CHARCLASS_SYMBOL = 0x0040;   // symbols: + < = > $ € § © ° ...
constexpr uint16_t CHARCLASS_CONTROL = 0x0080;  // control codes and the unassigned bytes of 1252
constexpr uint16_t CHARCLASS_ALNUM = CHARCLASS_ALPHA | CHARCLASS_DIGIT;

class LocaleSettings {
public:
    // Ids of 0 take German; a format language of 0 takes the first id.
    explicit LocaleSettings(uint16_t language = LANGUAGE_GERMAN, uint16_t formatLanguage = LANGUAGE_DONTKNOW);

    // The format language id (1031): the language value of number formatters.
    uint16_t GetLanguage() const { return formatLanguage_; }
    // The international dialling code of the format language's country
    // (49 for 1031, 1 for 1033; 0 for an id this service does not know): the
    // second value of number formatters.
    uint16_t GetCountry() const;
    // The first id given: the language of the user interface.
    uint16_t GetUILanguage() const { return uiLanguage_; }

    // Maps the text in place by the flags (see LOCALE_*); flags 9 give
    // capitals of code page 1252. Character by character, so the length never
    // changes: ß, which has no capital in 1252, stays ß; µ stays µ.
    void NormalizeString(String& s, uint16_t flags = LOCALE_CAPITALS) const;
    // To small letters of code page 1252 (Ä -> ä, Ÿ -> ÿ), in place.
    void LowerString(String& s) const;
    // 0 equal, 1 a sorts first, 2 b sorts first (LocaleCompare).
    LocaleCompare Compare(const String& a, const String& b, uint16_t flags = LOCALE_CAPITALS) const;
    // Appends the collation key of the text: the bytes of two keys compare
    // as Compare compares the texts with these flags. False (key unchanged)
    // where Compare compares bytes (flags without LOCALE_NATIONAL, no
    // collator) or the key cannot be made.
    bool AppendSortKey(const String& s, uint16_t flags, std::string& key) const;

    // Class bits (CHARCLASS_*) of the character at index; 0 past the end.
    uint16_t GetCharClass(const String& s, uint16_t index) const;
    static uint16_t GetCharClass(char c);
    // True when the String's first character has a class in the mask; false
    // for the empty String.
    bool TestFirstChar(const String& s, uint16_t mask) const;
    // True when every character has a class in the mask; true for the empty
    // String.
    bool TestChars(const String& s, uint16_t mask) const;

    // "TT.MM.JJJJ" ("21.12.2026"); "TT.MM.JJ" when longYear is false. Day and
    // month always take two digits; the fields are printed as the Date holds
    // them, valid or not.
    String GetDate(const Date& date, bool longYear = true) const;
    // "HH:MM:SS" ("08:05:03"), "HH:MM" without seconds, "HH:MM:SS,hh" with
    // hundredths (shown only together with seconds). Hours take at least two
    // digits (a span may have more); a negative span begins with '-'.
    String GetTime(const Time& time, bool seconds = true, bool hundredths = false) const;

    char GetDateSep() const { return '.'; }
    char GetTimeSep() const { return ':'; }
    char GetDecimalSep() const { return ','; }
    char GetThousandSep() const { return '.'; }
    char GetListSep() const { return ';'; }
    String GetCurrencySymbol() const { return String("DM"); }

    // Day names; index 0 = Monday .. 6 = Sunday ("Montag", abbreviated "Mo").
    // Month names; month 1 = January .. 12 = December ("M\xE4rz", abbreviated
    // "M\xE4r"). Out of range gives the empty String.
    String GetDayName(uint16_t day) const;
    String GetAbbrevDayName(uint16_t day) const;
    String GetMonthName(uint16_t month) const;
    String GetAbbrevMonthName(uint16_t month) const;

private:
    uint16_t uiLanguage_;
    uint16_t formatLanguage_;
};

// The program's locale settings (German), made on first use and kept until
// the program ends.
LocaleSettings& GetGlobalLocaleSettings();

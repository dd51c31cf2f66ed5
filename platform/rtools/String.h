// The text type of the whole program: 8-bit characters of code page 1252 in
// one shared, reference-counted block with a 16-bit length.
//
// Lengths and indices are unsigned 16-bit. 0xFFFF (STRING_NOTFOUND, STRING_LEN)
// means "absent" in answers and "to the end" / "at the end" in arguments, so a
// String holds at most STRING_MAXLEN (65535) characters; an operation whose
// result would be longer keeps the first 65535 characters.
//
// Conversion to and from UTF-8 happens only at the edges of the program
// (file names, the GUI, the terminal); see FromUtf8 and ToUtf8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

constexpr uint16_t STRING_NOTFOUND = 0xFFFF;
constexpr uint16_t STRING_LEN = 0xFFFF;
constexpr uint16_t STRING_MAXLEN = 0xFFFF;

// Answers of String::CompareTo and String::CompareIgnoreCase.
enum StringCompare : uint16_t {
    COMPARE_EQUAL = 0,
    COMPARE_LESS = 1,     // the argument sorts before this String
    COMPARE_GREATER = 2,  // the argument sorts after this String
};

// Character sets of String::ConvertCharSet. CHARSET_SYSTEM is the set the
// program keeps its Strings in, which is code page 1252 like CHARSET_ANSI.
// CHARSET_UTF8 names external UTF-8 bytes held in a String at an edge.
enum CharSet : uint16_t {
    CHARSET_DONTKNOW = 0,
    CHARSET_ANSI = 1,    // Windows code page 1252
    CHARSET_MAC = 2,     // Mac Roman
    CHARSET_IBMPC = 3,   // code page 437
    CHARSET_IBMPC_850 = 4,  // code page 850 (western European DOS)
    CHARSET_SYSTEM = 9,  // the program's own set (code page 1252)
    CHARSET_UTF8 = 76,
};

namespace rtools_detail {
struct StringBlock;  // the shared block of a String, defined in String.cpp
}

class String {
public:
    String();
    String(const String& other);
    String(String&& other) noexcept;
    String(const char* text);  // 0-terminated; null gives the empty String
    String(const char* text, uint16_t len);
    explicit String(char c);
    explicit String(int16_t n);
    explicit String(uint16_t n);
    explicit String(int32_t n);
    explicit String(uint32_t n);
    ~String();

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text);
    String& operator=(char c);

    String& Append(const String& s);
    String& Append(const char* text);
    String& Append(const char* text, uint16_t len);
    String& Append(char c);
    String& AppendNumber(int32_t n);
    String& AppendNumber(uint32_t n);
    String& operator+=(const String& s) { return Append(s); }
    String& operator+=(const char* text) { return Append(text); }
    String& operator+=(char c) { return Append(c); }

    uint16_t Len() const;
    bool IsEmpty() const { return Len() == 0; }
    // Always 0-terminated; valid until the String is next changed.
    const char* GetStr() const;
    // Index Len() and beyond read 0.
    char operator[](uint16_t index) const;
    // Sets one character; an index at or past the end leaves the String unchanged.
    void SetChar(uint16_t index, char c);

    // Case-sensitive byte order (unsigned bytes); at most len characters.
    StringCompare CompareTo(const String& s, uint16_t len = STRING_LEN) const;
    // As CompareTo after mapping both sides to capitals of code page 1252.
    StringCompare CompareIgnoreCase(const String& s, uint16_t len = STRING_LEN) const;
    bool Equals(const String& s) const;
    bool EqualsIgnoreCase(const String& s) const;

    uint16_t Search(char c, uint16_t from = 0) const;
    uint16_t Search(const String& s, uint16_t from = 0) const;
    uint16_t Search(const char* text, uint16_t from = 0) const;
    // Replaces every occurrence; answers the count.
    uint16_t SearchAndReplaceAll(const String& search, const String& replace);

    // The part from index with count characters (clipped to the text).
    String Copy(uint16_t index = 0, uint16_t count = STRING_LEN) const;
    // Removes that part and answers it.
    String Cut(uint16_t index = 0, uint16_t count = STRING_LEN);
    String& Erase(uint16_t index = 0, uint16_t count = STRING_LEN);
    String& Insert(const String& s, uint16_t index = STRING_LEN);
    String& Insert(const char* text, uint16_t index = STRING_LEN);
    String& Insert(char c, uint16_t index = STRING_LEN);
    // Replaces the one character at index by s; STRING_LEN or an index past the
    // end does nothing.
    String& Replace(uint16_t index, const String& s);
    String& EraseLeadingChars(char c = ' ');
    String& EraseTrailingChars(char c = ' ');
    String& EraseAllChars(char c = ' ');
    String& Fill(uint16_t count, char c = ' ');  // count copies of c
    String& Expand(uint16_t len, char c = ' ');  // pads at the end up to len

    String& ToUpper();  // knows the letters of code page 1252 (ä -> Ä)
    String& ToLower();

    // Separators + 1; the empty String has 1 token.
    uint16_t GetTokenCount(char sep = ';') const;
    // The text between separators n - 1 and n; empty past the last.
    String GetToken(uint16_t n, char sep = ';') const;

    // Leading blanks, an optional sign and decimal digits; stops at the first
    // other character; 0 when there are no digits. Saturates at the 32-bit range.
    int32_t ToNumber() const;
    // True when the String is not empty and holds only the digits 0..9.
    bool IsNumeric() const;

    // Converts every character from one set to another in place; the length
    // stays, a character the target set lacks becomes a replacement character.
    // CHARSET_UTF8 as either end changes the length.
    String& ConvertCharSet(CharSet from, CharSet to);

    static String FromUtf8(std::string_view utf8);
    std::string ToUtf8() const;

    friend bool operator==(const String& a, const String& b) { return a.Equals(b); }
    friend bool operator==(const String& a, const char* b) { return a.Equals(String(b)); }
    friend bool operator<(const String& a, const String& b) { return a.CompareTo(b) == COMPARE_GREATER; }

    size_t Hash() const;

private:
    using Block = rtools_detail::StringBlock;
    Block* block_;  // nullptr for the empty String
    void MakeUnique(uint16_t capacity);
};

String operator+(const String& a, const String& b);
String operator+(const String& a, const char* b);
String operator+(const char* a, const String& b);
String operator+(const String& a, char b);

template <>
struct std::hash<String> {
    size_t operator()(const String& s) const noexcept { return s.Hash(); }
};

/*
 * Finds the first match of a plain text or a PCRE2 pattern within a stretch of a String and
 * reports it in 1252 indices. The constructor does the costly work once: it folds the plain text
 * to capitals, or compiles the pattern and allocates the match memory. SearchForward then clears
 * the previous result, cuts the end to the text's length and takes one of two paths. The
 * regular-expression path hands PCRE2 a UTF-8 subject and maps the byte offsets back to
 * characters. Both paths leave their result in the groups that GetGroup reads, so those answers
 * last only until the next search.
 */
#include "auxkit/TextSearcher.h"

// Must stand before pcre2.h is included: it makes the unsuffixed pcre2_ names mean the 8-bit
// library, which takes UTF-8.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <pcre2.h>

#include "rtools/LocaleSettings.h"

namespace {

// Limits of one regular-expression search. The work limit counts internal
// match steps over the whole search (all start positions together); the
// depth limit bounds the backtracking nesting, which grows with the length of
// a repeated group's run; the heap limit (KiB) bounds the memory kept for it.
constexpr uint32_t kMatchLimit = 1000000;
constexpr uint32_t kDepthLimit = 50000;
constexpr uint32_t kHeapLimitKiB = 32768;

// Unicode characters of the 1252 codes 0x80..0x9F; the codes 1252 leaves
// unassigned keep their own value, like the C1 controls.
constexpr std::array<uint16_t, 32> kHighCodes = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Only 0x80..0x9F need the table, as the other 1252 codes equal their Unicode values: 0x80 gives
// 0x20AC, while 0xE4 stays 0xE4.
uint32_t UnicodeOf(unsigned char c) { return (c >= 0x80 && c <= 0x9F) ? kHighCodes[c - 0x80] : c; }

// Three bytes are enough because the largest value UnicodeOf returns is 0x2122. For example 0xE4
// becomes C3 A4 and 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// The 1252 capitals of every code (String::ToUpper's mapping).
const std::array<unsigned char, 256>& UpperTable() {
    // Built on the first call and shared by all searchers afterwards. The constructor folds the
    // search text with it and SearchPlain the searched text, so both sides follow the same
    // mapping.
    static const std::array<unsigned char, 256> table = [] {
        std::array<char, 256> all{};
        for (int i = 0; i < 256; ++i) {
            all[i] = static_cast<char>(i);
        }
        // Code 0 is left out of the String, so code i stands at index i - 1 ('a', 97, at 96).
        // Entry 0 of the result keeps its initial 0.
        String s(all.data() + 1, 255);
        s.ToUpper();
        std::array<unsigned char, 256> t{};
        for (int i = 1; i < 256; ++i) {
            t[i] = static_cast<unsigned char>(s[static_cast<uint16_t>(i - 1)]);
        }
        return t;
    }();
    return table;
}

// Used by the plain search only; a regular expression takes its word characters from PCRE2.
bool IsWordChar(char c) { return c == '_' || (LocaleSettings::GetCharClass(c) & CHARCLASS_ALNUM) != 0; }

// A word boundary before the character at index i (between i - 1 and i) of
// text[0..len).
bool IsWordBoundary(const char* text, uint16_t len, uint16_t i) {
    // Both edges of the text count as non-word characters. In "ab c" the indices 0, 2, 3 and 4 are
    // boundaries and 1 is not; a place between two spaces is none either.
    const bool before = i > 0 && IsWordChar(text[i - 1]);
    const bool after = i < len && IsWordChar(text[i]);
    return before != after;
}

// PCRE2 objects must go back through their own free functions, so each kind gets a deleter for its
// unique_ptr.
struct CodeDeleter {
    void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};
struct CompileContextDeleter {
    void operator()(pcre2_compile_context* p) const { pcre2_compile_context_free(p); }
};

}  // namespace

TextSearchParams::TextSearchParams(const String& searchText, bool regularExpression, bool caseSensitive,
                                   bool wholeWords)
    : searchText_(searchText), regularExpression_(regularExpression), caseSensitive_(caseSensitive),
      wholeWords_(wholeWords) {}

// Everything a searcher keeps. The parameters, the needle and the compiled objects stay fixed
// after construction, while the subject, the groups and hitLimit are rewritten by searches.
struct TextSearcher::Impl {
    explicit Impl(const TextSearchParams& p) : params(p) {}

    TextSearchParams params;
    // Only CompileRegex clears this, so it stays true for a plain search.
    bool valid = true;
    String error;
    // Counted in characters of the pattern as the caller wrote it, not in UTF-8 bytes.
    uint16_t errorOffset = 0;
    bool hitLimit = false;

    // Plain search: the search text, in capitals when case does not matter.
    std::string needle;

    // Null for a plain search and after a failed compilation. SearchRegex uses it unchecked and
    // relies on SearchForward testing valid first.
    std::unique_ptr<pcre2_code, CodeDeleter> code;
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> matchData;
    std::unique_ptr<pcre2_match_context, MatchContextDeleter> matchContext;
    uint16_t groupCount = 0;

    // The subject of the last regular-expression search in UTF-8, and the
    // UTF-8 offset of each 1252 character (one more entry for the end).
    // Kept between searches so that they reuse the memory.
    std::string subject;
    std::vector<uint32_t> byteOfChar;
    // When true, subject and byteOfChar may still hold an earlier text and must not be read; byte
    // offsets then are character indices.
    bool subjectIsAscii = true;

    // Groups of the last successful search, (start, end) in 1252 indices;
    // STRING_NOTFOUND for a group without part in the match.
    std::vector<std::pair<uint16_t, uint16_t>> groups;

    void CompileRegex();
    bool SearchPlain(const String& text, uint16_t& start, uint16_t& end);
    bool SearchRegex(const String& text, uint16_t& start, uint16_t& end);
    uint16_t CharOfByte(size_t byteOffset) const;
};

// Translates the pattern to UTF-8, compiles it and prepares the match memory with its limits. Any
// failure clears valid, sets error and leaves code null.
void TextSearcher::Impl::CompileRegex() {
    const String& pattern = params.GetSearchText();
    std::string utf8;
    std::vector<uint32_t> patternBytes;
    utf8.reserve(pattern.Len());
    patternBytes.reserve(pattern.Len() + 1u);
    // Notes where each character begins in the UTF-8 text, so that an error position can be mapped
    // back. The pattern "ä(" gives the offsets 0 and 2, and the end entry after the loop is 3.
    for (uint16_t i = 0; i < pattern.Len(); ++i) {
        patternBytes.push_back(static_cast<uint32_t>(utf8.size()));
        AppendUtf8(utf8, UnicodeOf(static_cast<unsigned char>(pattern[i])));
    }
    patternBytes.push_back(static_cast<uint32_t>(utf8.size()));

    // \C would let a match end inside a character; it is refused so that
    // every answer maps back to a 1252 index.
    uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C;
    if (!params.IsCaseSensitive()) {
        options |= PCRE2_CASELESS;
    }
    std::unique_ptr<pcre2_compile_context, CompileContextDeleter> cc(pcre2_compile_context_create(nullptr));
    if (!cc) {
        valid = false;
        error = "out of memory";
        return;
    }
    // Whole-word matching is an extra option, which PCRE2 accepts only through a compile context
    // and not in the options word.
    if (params.IsWholeWords()) {
        pcre2_set_compile_extra_options(cc.get(), PCRE2_EXTRA_MATCH_WORD);
    }
    int errorCode = 0;
    PCRE2_SIZE errorAt = 0;
    code.reset(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(), options, &errorCode, &errorAt, cc.get()));
    if (!code) {
        valid = false;
        PCRE2_UCHAR message[256];
        if (pcre2_get_error_message(errorCode, message, sizeof message) < 0) {
            error = "invalid regular expression";
        } else {
            error = String::FromUtf8(reinterpret_cast<const char*>(message));
        }
        // Takes the last character that begins at or before the error byte. For "ä(" with offsets
        // 0, 2, 3, an error at byte 3 gives index 2, the pattern's end, and byte 1 inside the "ä"
        // would give 0.
        const auto it = std::upper_bound(patternBytes.begin(), patternBytes.end(), static_cast<uint32_t>(errorAt));
        errorOffset = static_cast<uint16_t>(std::max<std::ptrdiff_t>(0, (it - patternBytes.begin()) - 1));
        return;
    }
    uint32_t captures = 0;
    pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
    groupCount = static_cast<uint16_t>(std::min<uint32_t>(captures, 0xFFFF));
    // Sized from the pattern, so there is room for group 0 and every capture group, and reused by
    // each search.
    matchData.reset(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    matchContext.reset(pcre2_match_context_create(nullptr));
    if (!matchData || !matchContext) {
        valid = false;
        error = "out of memory";
        code.reset();
        groupCount = 0;
        return;
    }
    // The limits live in the match context, so they take effect only because SearchRegex passes
    // that context to every pcre2_match.
    pcre2_set_match_limit(matchContext.get(), kMatchLimit);
    pcre2_set_depth_limit(matchContext.get(), kDepthLimit);
    pcre2_set_heap_limit(matchContext.get(), kHeapLimitKiB);
}

// Tries each start position in turn and compares character by character. Only the text is folded
// here, since the constructor has already folded the needle. start <= end must hold on entry;
// SearchForward sees to it.
bool TextSearcher::Impl::SearchPlain(const String& text, uint16_t& start, uint16_t& end) {
    const size_t n = needle.size();
    // Also protects the unsigned subtraction below: with end 3 and a needle of 5 characters, end -
    // n would wrap to a huge value.
    if (n == 0 || end - start < static_cast<int>(n)) {
        return false;
    }
    const char* t = text.GetStr();
    const unsigned char* upper = UpperTable().data();
    const bool fold = !params.IsCaseSensitive();
    // The last start at which the needle still fits: end 10 and 3 characters give 7, covering
    // 7..9.
    const size_t last = static_cast<size_t>(end) - n;
    for (size_t i = start; i <= last; ++i) {
        size_t k = 0;
        if (fold) {
            while (k < n && upper[static_cast<unsigned char>(t[i + k])] == static_cast<unsigned char>(needle[k])) {
                ++k;
            }
        } else {
            while (k < n && t[i + k] == needle[k]) {
                ++k;
            }
        }
        if (k < n) {
            continue;
        }
        const uint16_t s = static_cast<uint16_t>(i);
        const uint16_t e = static_cast<uint16_t>(i + n);
        // end is passed as the text's length, so the character at end is not looked at: "cat" in
        // "cats" with end 3 counts as a whole word. Characters before start are seen. A refused
        // position only moves the search on by one character.
        if (params.IsWholeWords() && !(IsWordBoundary(t, end, s) && IsWordBoundary(t, end, e))) {
            continue;
        }
        start = s;
        end = e;
        // Stores the match as group 0, so GetGroup(0) works for a plain search too.
        groups.assign(1, {s, e});
        return true;
    }
    return false;
}

// Finds the entry of byteOfChar that equals the offset. For "äb" the entries are 0, 2, 3, so byte
// 2 gives index 1 and byte 3 gives 2, the end.
uint16_t TextSearcher::Impl::CharOfByte(size_t byteOffset) const {
    if (subjectIsAscii) {
        return static_cast<uint16_t>(byteOffset);
    }
    const auto it = std::lower_bound(byteOfChar.begin(), byteOfChar.end(), static_cast<uint32_t>(byteOffset));
    return static_cast<uint16_t>(it - byteOfChar.begin());
}

bool TextSearcher::Impl::SearchRegex(const String& text, uint16_t& start, uint16_t& end) {
    const char* t = text.GetStr();
    // ASCII text is the same in UTF-8, so the String's own buffer can be searched without a copy.
    // Only the characters before end decide this.
    subjectIsAscii = std::all_of(t, t + end, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    PCRE2_SPTR subjectPtr;
    size_t subjectLen;
    size_t startByte;
    if (subjectIsAscii) {
        subjectPtr = reinterpret_cast<PCRE2_SPTR>(t);
        subjectLen = end;
        startByte = start;
    } else {
        subject.clear();
        byteOfChar.clear();
        // Converts from index 0, not from start, because look-behind, \b and ^ depend on what
        // comes before the start. The start is given to PCRE2 as an offset instead.
        for (uint16_t i = 0; i < end; ++i) {
            byteOfChar.push_back(static_cast<uint32_t>(subject.size()));
            AppendUtf8(subject, UnicodeOf(static_cast<unsigned char>(t[i])));
        }
        byteOfChar.push_back(static_cast<uint32_t>(subject.size()));
        subjectPtr = reinterpret_cast<PCRE2_SPTR>(subject.data());
        subjectLen = subject.size();
        // start may equal end; the extra last entry makes this index valid.
        startByte = byteOfChar[start];
    }
    // The UTF check can be skipped because the subject is either pure ASCII or written by
    // AppendUtf8, and startByte is the beginning of a character. A subject built in another way
    // would break this, as PCRE2's behaviour on invalid UTF is then undefined.
    const int rc = pcre2_match(code.get(), subjectPtr, subjectLen, startByte, PCRE2_NO_UTF_CHECK, matchData.get(),
                               matchContext.get());
    if (rc < 0) {
        // Every negative result means "not found", including errors other than a plain mismatch;
        // only the three limits set the flag.
        hitLimit = rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT;
        return false;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(matchData.get());
    const uint32_t pairs = pcre2_get_ovector_count(matchData.get());
    const uint32_t used = std::min<uint32_t>(pairs, groupCount + 1u);
    groups.assign(groupCount + 1u, {STRING_NOTFOUND, STRING_NOTFOUND});
    // rc is one more than the highest group that matched, so later groups keep STRING_NOTFOUND.
    // With (a)|(b)|(c) on "b", rc is 3: group 1 is unset, group 2 is 0..1 and group 3 is not
    // visited.
    for (uint32_t g = 0; g < used && g < static_cast<uint32_t>(rc); ++g) {
        if (ov[2 * g] != PCRE2_UNSET) {
            groups[g] = {CharOfByte(ov[2 * g]), CharOfByte(ov[2 * g + 1])};
        }
    }
    // \K inside a look-ahead can set a start after the end; such a match is
    // answered as the empty text at its end.
    uint16_t s = groups[0].first;
    const uint16_t e = groups[0].second;
    if (s > e) {
        s = e;
        // Group 0 is corrected as well, so that GetGroup(0) agrees with what SearchForward
        // returns.
        groups[0].first = e;
    }
    start = s;
    end = e;
    return true;
}

// A pattern that does not compile throws nothing here; the caller learns of it from IsValid.
TextSearcher::TextSearcher(const TextSearchParams& params) : impl_(std::make_unique<Impl>(params)) {
    if (params.IsRegularExpression()) {
        impl_->CompileRegex();
        return;
    }
    const String& s = params.GetSearchText();
    impl_->needle.assign(s.GetStr(), s.Len());
    if (!params.IsCaseSensitive()) {
        const unsigned char* upper = UpperTable().data();
        for (char& c : impl_->needle) {
            c = static_cast<char>(upper[static_cast<unsigned char>(c)]);
        }
    }
}

// The destructor and the moves are defined here because unique_ptr needs the complete Impl, which
// the header only declares. A move leaves impl_ null, and the other methods dereference it without
// a test.
TextSearcher::~TextSearcher() = default;
TextSearcher::TextSearcher(TextSearcher&&) noexcept = default;
TextSearcher& TextSearcher::operator=(TextSearcher&&) noexcept = default;

const TextSearchParams& TextSearcher::GetParams() const { return impl_->params; }
bool TextSearcher::IsValid() const { return impl_->valid; }
const String& TextSearcher::GetError() const { return impl_->error; }
uint16_t TextSearcher::GetErrorOffset() const { return impl_->errorOffset; }
bool TextSearcher::HitLimit() const { return impl_->hitLimit; }
uint16_t TextSearcher::GetGroupCount() const { return impl_->groupCount; }

bool TextSearcher::SearchForward(const String& text, uint16_t& start, uint16_t& end) {
    Impl& d = *impl_;
    // The old result goes before any early return, so HitLimit and GetGroup never describe an
    // earlier search.
    d.hitLimit = false;
    d.groups.clear();
    if (!d.valid) {
        return false;
    }
    const uint16_t limit = std::min(end, text.Len());
    // start == limit is let through, because a regular expression can match the empty text at the
    // very end.
    if (start > limit) {
        return false;
    }
    // The search works on copies, so the caller's start and end change only after a match.
    uint16_t s = start;
    uint16_t e = limit;
    const bool found = d.params.IsRegularExpression() ? d.SearchRegex(text, s, e) : d.SearchPlain(text, s, e);
    if (!found) {
        d.groups.clear();
        return false;
    }
    start = s;
    end = e;
    return true;
}

bool TextSearcher::GetGroup(uint16_t n, uint16_t& start, uint16_t& end) const {
    const Impl& d = *impl_;
    // The size test also covers a failed search, which leaves groups empty.
    if (n >= d.groups.size() || d.groups[n].first == STRING_NOTFOUND) {
        return false;
    }
    start = d.groups[n].first;
    end = d.groups[n].second;
    return true;
}

// Text search in Strings: plain text or regular expressions, with or without
// regard to case, optionally whole words only.
//
// Texts are code page 1252 like every String; indices are 1252 character
// indices. Without regard to case the letters of code page 1252 match their
// other case (a/A, ä/Ä, é/É, š/Š, œ/Œ, ÿ/Ÿ); ß and µ match only themselves.
//
// Regular expressions are Perl-style (character classes, \d \w \s \b, anchors,
// groups, alternatives, repeats, look-around, back references). \w and \b
// know the letters of code page 1252. An escape \xHH or \x{HHHH} names a
// Unicode character; for the codes 00..7F and A0..FF that is the 1252
// character of the same code (\xE4 is ä), the 1252 characters 80..9F are
// their Unicode characters (\x{20AC} is the euro sign at 0x80).
//
// A search is bounded: after a fixed amount of backtracking work or nesting
// depth the search gives up and answers "not found" (HitLimit tells), so a
// hostile pattern such as (a+)+$ over a long text cannot hang the program.
#pragma once

#include <cstdint>
#include <memory>

#include "rtools/String.h"

// What to look for and how. A plain value record.
class TextSearchParams {
public:
    // searchText: the text (or pattern) looked for. wholeWords: a match
    // counts only when it begins and ends at a word boundary (the edge
    // between a letter, digit or "_" and anything else, or the text's edge).
    explicit TextSearchParams(const String& searchText = String(), bool regularExpression = false,
                              bool caseSensitive = true, bool wholeWords = false);

    const String& GetSearchText() const { return searchText_; }
    bool IsRegularExpression() const { return regularExpression_; }
    bool IsCaseSensitive() const { return caseSensitive_; }
    bool IsWholeWords() const { return wholeWords_; }

    void SetSearchText(const String& text) { searchText_ = text; }
    void SetRegularExpression(bool on) { regularExpression_ = on; }
    void SetCaseSensitive(bool on) { caseSensitive_ = on; }
    void SetWholeWords(bool on) { wholeWords_ = on; }

    friend bool operator==(const TextSearchParams& a, const TextSearchParams& b) {
        return a.searchText_ == b.searchText_ && a.regularExpression_ == b.regularExpression_ &&
               a.caseSensitive_ == b.caseSensitive_ && a.wholeWords_ == b.wholeWords_;
    }

private:
    String searchText_;
    bool regularExpression_;
    bool caseSensitive_;
    bool wholeWords_;
};

// A search made ready from a TextSearchParams (which it copies; the params
// object may go away). Not copyable; one searcher serves any number of
// searches, one at a time. A moved-from searcher may only be assigned to or
// destroyed.
class TextSearcher {
public:
    explicit TextSearcher(const TextSearchParams& params);
    ~TextSearcher();
    TextSearcher(TextSearcher&&) noexcept;
    TextSearcher& operator=(TextSearcher&&) noexcept;
    TextSearcher(const TextSearcher&) = delete;
    TextSearcher& operator=(const TextSearcher&) = delete;

    const TextSearchParams& GetParams() const;

    // False when the regular expression does not compile; the searcher then
    // finds nothing. GetError gives the reason (English) and GetErrorOffset
    // the character index in the pattern where it was noticed. A plain search
    // is always valid.
    bool IsValid() const;
    const String& GetError() const;
    uint16_t GetErrorOffset() const;

    // Looks for the first match that lies inside the characters start..end-1
    // of text (end exclusive; STRING_LEN or an end past the text means the
    // text's end). On a match answers true with start = index of the match's
    // first character and end = index one past its last character, so
    // end - start is the match's length. On no match answers false and leaves
    // start and end as they were; so does start > end.
    //
    // The text from end on is not seen: $ and a look-ahead stop at end. The
    // text before start is seen by look-behind and \b, and ^ matches only at
    // the text's index 0 (or after a line end with (?m)).
    //
    // A regular expression can match the empty text (a*, ^, $, \b); such a
    // match is reported with start == end. A caller that searches again
    // after a match must then go on from end + 1, not from end, or it finds
    // the same empty match forever. A plain search with an empty search text
    // finds nothing.
    bool SearchForward(const String& text, uint16_t& start, uint16_t& end);

    // True when the last SearchForward gave up at the work or depth limit
    // (its answer was false).
    bool HitLimit() const;

    // Capture groups of a regular expression: their number (group 0, the
    // whole match, not counted); 0 for a plain search or an invalid pattern.
    uint16_t GetGroupCount() const;
    // Group n of the last successful SearchForward: true with start and end
    // (end exclusive) as in SearchForward; group 0 is the whole match. False
    // when n exceeds GetGroupCount, the group took no part in the match, or
    // the last search found nothing.
    bool GetGroup(uint16_t n, uint16_t& start, uint16_t& end) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

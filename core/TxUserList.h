// User lists: ordered word lists (weekdays, months, the user's own) that the
// table sort, automatic fill and pivot tables follow instead of alphabetical
// order.
//
// A list is kept as one text, its entries joined by "," (an entry cannot hold
// a comma), and as the same text in capitals of the locale (flags 9), against
// which texts are matched, so that "montag" is found at the place of "Montag".
// A text with n commas has n + 1 entries; the empty text has one empty entry.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TxCollection.h"
#include "rtools/String.h"

// Separator of the entries of a list text.
constexpr char TXUSERLIST_SEPARATOR = ',';

// Answers of TxUserList::Compare and TxUserList::CompareCaseInsensitive.
enum TxUserListCompare : uint16_t {
    TXUL_EQUAL = 0,
    TXUL_FIRST = 1,   // a sorts before b
    TXUL_SECOND = 2,  // b sorts before a
};

class TxUserList : public TxDataObject {
public:
    explicit TxUserList(const String& listText = String());
    TxUserList(const TxUserList& other) = default;
    TxUserList& operator=(const TxUserList& other) = default;

    TxUserList* Clone() const override;

    // Replaces the list text and the match text and recounts the entries.
    void SetString(const String& listText);
    const String& GetString() const { return text_; }
    const String& GetMatchString() const { return match_; }

    uint16_t GetCount() const { return count_; }
    // The index-th entry as written; the empty String when index >= count.
    String GetSubStr(uint16_t index) const;
    // True when text, in capitals, equals an entry of the match text; index
    // is that of the first such entry (unchanged when false).
    bool GetIndex(const String& text, uint16_t& index) const;

    // Listed words sort by their place in the list and before every unlisted
    // word. Two unlisted words: Compare by case-sensitive byte order,
    // CompareCaseInsensitive by the locale's comparison without regard to case.
    TxUserListCompare Compare(const String& a, const String& b) const;
    TxUserListCompare CompareCaseInsensitive(const String& a, const String& b) const;

private:
    // Order of two texts by their list indices; TXUL_EQUAL with decided false
    // when neither is listed.
    TxUserListCompare CompareByIndex(const String& a, const String& b, bool& decided) const;

    String text_;
    String match_;
    uint16_t count_ = 0;
    // match_ split at the separators, count_ entries: GetIndex runs for every
    // comparison of a sort and must not split the text each time.
    std::vector<String> matchEntries_;
};

class TxUserListSet : public TxCollection {
public:
    // The four default lists, in this order: abbreviated day names, full day
    // names, abbreviated month names, full month names, each Monday first and
    // January first, as the locale names them.
    explicit TxUserListSet(uint16_t limit = 4, uint16_t delta = 4);
    // Every list cloned; when memory runs out the copy is empty (HasArray
    // false).
    TxUserListSet(const TxUserListSet& other) = default;
    TxUserListSet& operator=(const TxUserListSet&) = delete;

    TxUserListSet* Clone() const override;

    TxUserList* GetList(uint16_t index) const { return static_cast<TxUserList*>(At(index)); }
    // The first list, in set order, that holds the text (TxUserList::GetIndex);
    // null when none does.
    TxUserList* GetData(const String& text) const;

    // Same number of lists and, place by place, equal counts and equal list
    // texts.
    bool operator==(const TxUserListSet& other) const;
    bool operator!=(const TxUserListSet& other) const { return !(*this == other); }
};

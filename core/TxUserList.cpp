/*
 * Keeps sort orders given as lists of words and ranks texts by their place in such a list. Each
 * list is one separator-joined string held twice, as written for display and capitalised for
 * lookup, so finding an entry ignores case. Both comparisons first ask for list positions and fall
 * back to comparing the texts only when neither is listed. A new set fills itself with day and
 * month names from the global locale.
 */
#include "core/TxUserList.h"

#include <new>

#include "rtools/LocaleSettings.h"

namespace {

constexpr uint16_t DAYS_PER_WEEK = 7;
constexpr uint16_t MONTHS_PER_YEAR = 12;

// The member pointer selects which locale names are joined. Numbering starts at first, so months
// pass 1 and run from 1 to 12, days 0 to 6. The caller owns the result, which is null when memory
// runs out.
TxUserList* MakeList(String (LocaleSettings::*name)(uint16_t) const, uint16_t first, uint16_t count) {
    const LocaleSettings& locale = GetGlobalLocaleSettings();
    String text;
    for (uint16_t i = 0; i < count; ++i) {
        if (i > 0) {
            text += TXUSERLIST_SEPARATOR;
        }
        text += (locale.*name)(uint16_t(first + i));
    }
    return new (std::nothrow) TxUserList(text);
}

}  // namespace

TxUserList::TxUserList(const String& listText) { SetString(listText); }

TxUserList* TxUserList::Clone() const { return new (std::nothrow) TxUserList(*this); }

void TxUserList::SetString(const String& listText) {
    text_ = listText;
    match_ = listText;
    GetGlobalLocaleSettings().NormalizeString(match_, LOCALE_CAPITALS);
    // The count comes from the text as written but also bounds the capitalised entries, so index i
    // must mean the same entry in both. Change these members only together.
    count_ = text_.GetTokenCount(TXUSERLIST_SEPARATOR);
    matchEntries_.clear();
    matchEntries_.reserve(count_);
    for (uint16_t i = 0; i < count_; ++i) {
        matchEntries_.push_back(match_.GetToken(i, TXUSERLIST_SEPARATOR));
    }
}

String TxUserList::GetSubStr(uint16_t index) const {
    if (index >= count_) {
        return String();
    }
    return text_.GetToken(index, TXUSERLIST_SEPARATOR);
}

// With duplicate entries the lowest position wins. When nothing matches, index keeps its old
// value.
bool TxUserList::GetIndex(const String& text, uint16_t& index) const {
    String key(text);
    GetGlobalLocaleSettings().NormalizeString(key, LOCALE_CAPITALS);
    for (uint16_t i = 0; i < count_; ++i) {
        if (matchEntries_[i] == key) {
            index = i;
            return true;
        }
    }
    return false;
}

// A listed text sorts before an unlisted one, and positions 1 and 4 give TXUL_FIRST. With decided
// false the returned TXUL_EQUAL means nothing, and the caller has to compare the texts itself.
TxUserListCompare TxUserList::CompareByIndex(const String& a, const String& b, bool& decided) const {
    uint16_t indexA = 0;
    uint16_t indexB = 0;
    const bool listedA = GetIndex(a, indexA);
    const bool listedB = GetIndex(b, indexB);
    decided = listedA || listedB;
    if (listedA && listedB) {
        return indexA < indexB ? TXUL_FIRST : indexA == indexB ? TXUL_EQUAL : TXUL_SECOND;
    }
    if (listedA) {
        return TXUL_FIRST;
    }
    return listedB ? TXUL_SECOND : TXUL_EQUAL;
}

TxUserListCompare TxUserList::Compare(const String& a, const String& b) const {
    bool decided = false;
    const TxUserListCompare result = CompareByIndex(a, b, decided);
    if (decided) {
        return result;
    }
    // CompareTo answers for its argument: "greater" means b sorts after a.
    switch (a.CompareTo(b)) {
    case COMPARE_EQUAL:
        return TXUL_EQUAL;
    case COMPARE_GREATER:
        return TXUL_FIRST;
    default:
        return TXUL_SECOND;
    }
}

TxUserListCompare TxUserList::CompareCaseInsensitive(const String& a, const String& b) const {
    bool decided = false;
    const TxUserListCompare result = CompareByIndex(a, b, decided);
    if (decided) {
        return result;
    }
    const LocaleSettings& locale = GetGlobalLocaleSettings();
    String upperA(a);
    String upperB(b);
    locale.NormalizeString(upperA, LOCALE_CAPITALS);
    locale.NormalizeString(upperB, LOCALE_CAPITALS);
    // The cast keeps the number as it is, so the enumerators must match the values the locale's
    // Compare returns.
    return TxUserListCompare(locale.Compare(upperA, upperB, LOCALE_CAPITALS));
}

TxUserListSet::TxUserListSet(uint16_t limit, uint16_t delta) : TxCollection(limit, delta) {
    TxUserList* defaults[] = {
        MakeList(&LocaleSettings::GetAbbrevDayName, 0, DAYS_PER_WEEK),
        MakeList(&LocaleSettings::GetDayName, 0, DAYS_PER_WEEK),
        MakeList(&LocaleSettings::GetAbbrevMonthName, 1, MONTHS_PER_YEAR),
        MakeList(&LocaleSettings::GetMonthName, 1, MONTHS_PER_YEAR),
    };
    for (TxUserList* list : defaults) {
        // A list that is refused still belongs to this constructor; the set then simply starts
        // with fewer defaults.
        if (list && !Insert(list)) {
            delete list;
        }
    }
}

TxUserListSet* TxUserListSet::Clone() const {
    TxUserListSet* copy = new (std::nothrow) TxUserListSet(*this);
    // A copy whose array is absent is discarded, so callers need to test only for null.
    if (copy && !copy->HasArray()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

TxUserList* TxUserListSet::GetData(const String& text) const {
    uint16_t index = 0;
    for (uint16_t i = 0; i < GetCount(); ++i) {
        TxUserList* list = GetList(i);
        if (list && list->GetIndex(text, index)) {
            return list;
        }
    }
    return nullptr;
}

// Order matters, and so does case, because the texts are compared as written. A null slot equals
// only another null slot.
bool TxUserListSet::operator==(const TxUserListSet& other) const {
    if (GetCount() != other.GetCount()) {
        return false;
    }
    for (uint16_t i = 0; i < GetCount(); ++i) {
        const TxUserList* a = GetList(i);
        const TxUserList* b = other.GetList(i);
        if (a == nullptr || b == nullptr) {
            if (a != b) {
                return false;
            }
            continue;
        }
        if (a->GetCount() != b->GetCount() || !(a->GetString() == b->GetString())) {
            return false;
        }
    }
    return true;
}

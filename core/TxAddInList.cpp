/*
 * Gives each add-in entry a key made from its name in the locale's capitals, and compares entries
 * by that key alone. Find wraps the wanted name in a temporary entry, so it is normalised just
 * like the listed ones before the search.
 */
#include "core/TxAddInList.h"

#include <new>

#include "rtools/LocaleSettings.h"

TxAddInEntry::TxAddInEntry(const String& name) : name_(name), key_(name) {
    GetGlobalLocaleSettings().NormalizeString(key_, LOCALE_CAPITALS);
}

TxAddInEntry* TxAddInEntry::Clone() const { return new (std::nothrow) TxAddInEntry(*this); }

TxAddInList* TxAddInList::Clone() const {
    TxAddInList* copy = new (std::nothrow) TxAddInList(*this);
    // A copy can exist and still lack its array; it is then deleted, so the caller gets a complete
    // list or null.
    if (copy && !copy->HasArray()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

int TxAddInList::Compare(const TxDataObject* element, const TxDataObject* key) const {
    const LocaleSettings& locale = GetGlobalLocaleSettings();
    const String& a = static_cast<const TxAddInEntry*>(element)->GetKey();
    const String& b = static_cast<const TxAddInEntry*>(key)->GetKey();
    switch (locale.Compare(a, b, LOCALE_CAPITALS)) {
    case LOCALE_COMPARE_EQUAL:
        return 0;
    case LOCALE_COMPARE_FIRST:
        return -1;
    default:
        return 1;
    }
}

bool TxAddInList::Find(const String& name, uint16_t& index) const {
    const TxAddInEntry key(name);
    uint16_t pos = 0;
    if (!Search(&key, pos)) {
        return false;
    }
    // index is written only on a hit; a miss leaves the caller's value alone.
    index = pos;
    return true;
}

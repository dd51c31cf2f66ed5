// The program's list of add-in functions: the functions that loaded add-in
// DLLs offer under names of their own, sorted by name for the scanner's
// lookup.
//
// Names are ordered as the locale orders them in capitals (flags 9), so
// "Summe2" and "SUMME2" are one name; the list refuses a second entry of a
// name. Entries derive from TxAddInEntry, which holds the name; the add-in
// loader's entries add the DLL, the procedure and the parameter types.
#pragma once

#include <cstdint>

#include "core/TxCollection.h"
#include "rtools/String.h"

class TxAddInEntry : public TxDataObject {
public:
    explicit TxAddInEntry(const String& name);

    TxAddInEntry* Clone() const override;

    // The name formulas call the function by.
    const String& GetFunctionName() const { return name_; }
    // The name in the locale's capitals, which the list is ordered by.
    const String& GetKey() const { return key_; }

private:
    String name_;
    String key_;
};

class TxAddInList : public TxSortedCollection {
public:
    // Limit 4, delta 4, duplicates refused.
    TxAddInList() : TxSortedCollection(4, 4, false) {}
    TxAddInList(const TxAddInList& other) = default;

    TxAddInList* Clone() const override;

    int Compare(const TxDataObject* element, const TxDataObject* key) const override;

    TxAddInEntry* GetEntry(uint16_t index) const { return static_cast<TxAddInEntry*>(At(index)); }
    // True with the entry's index when a function of that name is listed.
    bool Find(const String& name, uint16_t& index) const;
};

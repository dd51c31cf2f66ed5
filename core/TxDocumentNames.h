// What the reference texts and the area update need of a document: its table
// count and the names of its tables. The document implements it; code that
// only reads or writes references depends on nothing more.
#pragma once

#include <cstdint>

#include "rtools/String.h"

class TxDocumentNames {
public:
    virtual ~TxDocumentNames() = default;

    // Index of the last existing table + 1 (empty slots below it count); 0
    // when the document has no table.
    virtual uint16_t GetTableCount() const = 0;
    // Copies the table's name; false and an emptied String when the slot is
    // out of range or empty.
    virtual bool GetTableName(uint16_t tab, String& name) const = 0;
    // True when the slot holds a table.
    virtual bool HasTable(uint16_t tab) const {
        String name;
        return tab < GetTableCount() && GetTableName(tab, name);
    }
    // First slot from 0 whose table name equals name ignoring case; false and
    // tab = 0 when no table has that name.
    virtual bool GetTableIndex(const String& name, uint16_t& tab) const = 0;
};

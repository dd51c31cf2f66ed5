// Cursor over a delimited text table: one record a line, values separated by
// the definition's delimiter, texts in double quotes.
//
// Line syntax: blanks and TABs outside a value are skipped; a double quote
// opens a text value and the next lone one closes it (a doubled quote inside
// is one quote, and delimiters and line breaks inside belong to the text);
// the delimiter ends a value; an unquoted value runs to the next delimiter
// with its trailing blanks dropped; any other character below 32 but TAB
// outside quotes makes the record invalid. A delimiter as the last character
// ends the value and one more empty value follows. Quoted values are typed
// 'S'; "dd.mm.yyyy" and "dd-mm-yyyy" 'D'; every other value 'N'.
//
// The file is read once; the cursor keeps the start of every record and
// parses a record when its row is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filters/dbase/TxTableCursor.h"

class TxTextTableCursor : public TxTableCursor {
public:
    explicit TxTextTableCursor(const TxTableDef& def);

    const TxFieldList* GetFieldNames() override;
    bool Refresh() override;
    bool SetFilter(const TxTableConditions& conditions) override;

    // Parses the record at pos: values receives the tagged values (in the
    // program's character set) unless it is null; answers the position after
    // the record and whether it was valid.
    static size_t ParseRecord(const std::string& data, size_t pos, char delimiter, uint16_t charSet,
                              TxFieldList* values, bool& valid);
    // The line of the file (from 1) where the record that could not be read
    // begins; 0 while every record read was valid.
    uint32_t GetBadLine() const { return badLine_; }

protected:
    uint32_t GetBaseRowCount() override { return uint32_t(starts_.size()); }
    bool ReadBaseRow(uint32_t row) override;

private:
    void Open();
    // Length of a record without its line end.
    size_t ContentLength(size_t start, size_t end) const;

    std::string data_;
    std::vector<uint32_t> starts_;
    bool namesRead_ = false;
    uint32_t badLine_ = 0;
};

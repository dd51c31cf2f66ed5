// Drivers and definitions of external tables: which kind of table a file is,
// where it lies and how it is read (character set, deleted records, the
// names line, the field delimiter, sort keys and filter conditions).
//
// The layer knows nothing of documents: it hands out records as lists of
// tagged field texts (TxTableCursor.h).
#pragma once

#include <cstdint>
#include <vector>

#include "rtools/String.h"

// Kinds of table, computed from the driver name.
enum TxTableKind : uint16_t {
    TXTABLE_UNKNOWN = 0,
    TXTABLE_TEXT = 1,   // "PWSDF": delimited text, one record a line
    TXTABLE_DBASE = 2,  // "PWDBF": dBase III/IV with its memo file
    TXTABLE_FM = 3,     // "PWFM": no cursor in this layer
    TXTABLE_ODBC = 4,   // "PWODBC": no cursor in this layer
};

class TxTableDriver {
public:
    TxTableDriver(const String& driverName, const String& title, const String& pattern, const String& extra);

    const String& GetTitle() const { return title_; }
    const String& GetDriverName() const { return driverName_; }
    const String& GetExtra() const { return extra_; }
    const String& GetPattern() const { return pattern_; }
    TxTableKind GetKind() const { return kind_; }

    static TxTableKind KindOf(const String& driverName);

private:
    // The order the driver record keeps: title, driver name, further text,
    // file pattern.
    String title_;
    String driverName_;
    String extra_;
    String pattern_;
    TxTableKind kind_;
};

// Sort modes: 0 none, 1 ascending, any other value descending.
struct TxTableSortKeys {
    String keys[3];
    uint16_t mode = 0;
};

// Operators of a filter condition, by number.
enum TxTableOperator : int16_t {
    TXTABLEOP_UNKNOWN = -1,
    TXTABLEOP_EQUAL = 0,
    TXTABLEOP_GREATEREQUAL = 1,
    TXTABLEOP_LESSEQUAL = 2,
    TXTABLEOP_GREATER = 3,
    TXTABLEOP_LESS = 4,
    TXTABLEOP_NOTEQUAL = 5,
};

// Conjunctions after a condition: after AND the next condition joins the
// term, after OR it starts a new one, after anything else it is ignored.
enum TxTableConjunction : uint16_t {
    TXTABLECONJ_NONE = 0,
    TXTABLECONJ_AND = 1,
    TXTABLECONJ_OR = 2,
    TXTABLECONJ_COMMA = 3,
};

struct TxTableCondition {
    String field;
    int16_t op = TXTABLEOP_EQUAL;
    String value;
    uint16_t conjunction = TXTABLECONJ_NONE;
};

using TxTableConditions = std::vector<TxTableCondition>;

// Parses the filter text form: groups of field name, operator, value in
// single quotes and conjunction, separated by blanks ("Name = 'Meier' AND
// Ort <> 'Bonn'"). An unknown operator text gives -1, an unknown conjunction
// 0. Parsing stops at a group without its quoted value.
TxTableConditions TxParseTableFilter(const String& text);

// Flags of the table definition.
constexpr uint8_t TXTABLEDEF_DELETED = 0x01;  // hand out deleted records too
constexpr uint8_t TXTABLEDEF_NAMES = 0x02;    // a text table's first line holds the names

// Where a table is and how it is read. Copyable; a cursor keeps its own copy.
// The driver is not owned.
class TxTableDef {
public:
    TxTableDef(const TxTableDriver* driver, const String& name, const String& path);

    const TxTableDriver* GetDriver() const { return driver_; }
    const String& GetName() const { return name_; }
    const String& GetPath() const { return path_; }

    uint16_t GetCharSet() const { return charSet_; }
    void SetCharSet(uint16_t charSet) { charSet_ = charSet; }
    uint8_t GetFlags() const { return flags_; }
    void SetFlags(uint8_t flags) { flags_ = flags; }
    bool IncludesDeleted() const { return (flags_ & TXTABLEDEF_DELETED) != 0; }
    bool HasNamesLine() const { return (flags_ & TXTABLEDEF_NAMES) != 0; }
    char GetDelimiter() const { return delimiter_; }
    void SetDelimiter(char c) { delimiter_ = c; }
    // The four further texts; the two kinds of this layer do not use them.
    const String& GetText(uint16_t n) const { return texts_[n & 3]; }
    void SetText(uint16_t n, const String& text) { texts_[n & 3] = text; }

    const TxTableSortKeys& GetSortKeys() const { return sortKeys_; }
    void SetSortKeys(const TxTableSortKeys& keys) { sortKeys_ = keys; }
    const TxTableConditions& GetConditions() const { return conditions_; }
    void SetConditions(const TxTableConditions& conditions) { conditions_ = conditions; }

private:
    const TxTableDriver* driver_;
    String name_;
    String path_;
    uint16_t charSet_;
    uint8_t flags_ = TXTABLEDEF_DELETED | TXTABLEDEF_NAMES;
    char delimiter_ = ',';
    String texts_[4];
    TxTableSortKeys sortKeys_;
    TxTableConditions conditions_;
};

// Result columns and rows of the connection layer.
//
// Data type codes of a column (VrnColumn::type) and the object-model type a
// value of that column is fetched as:
//
//   code  SQL type            fetched as       code  SQL type          fetched as
//    2    CHAR                String            13   REAL              Single
//    3    VARCHAR             String            14   FLOAT, DOUBLE     Double
//    4    LONGVARCHAR (memo)  String            15   BINARY            String (bytes)
//    5    DECIMAL             Double            16   VARBINARY         String (bytes)
//    6    NUMERIC             Double            17   LONGVARBINARY     String (bytes)
//    7    BIT                 Boolean           18   DATE              Date
//    8    TINYINT             Integer           19   TIME              Date
//    9    SMALLINT            Integer           20   TIMESTAMP         Date
//   10    INTEGER             Long              21   any other type    String
//   11    BIGINT              String (exact)    22   BOOLEAN           Boolean
//   12    MONEY               Currency
//
// A NULL is a Variant holding Null. Codes 2, 3, 4 and 18 to 20 are the ones
// whose values are written between apostrophes in composed SQL.
#pragma once

#include <cstdint>
#include <vector>

#include "plxcore/MdxVariable.h"
#include "rtools/String.h"

enum VrnDataType : uint16_t {
    VRN_TYPE_CHAR = 2, VRN_TYPE_VARCHAR, VRN_TYPE_LONGVARCHAR, VRN_TYPE_DECIMAL, VRN_TYPE_NUMERIC,
    VRN_TYPE_BIT, VRN_TYPE_TINYINT, VRN_TYPE_SMALLINT, VRN_TYPE_INTEGER, VRN_TYPE_BIGINT,
    VRN_TYPE_MONEY, VRN_TYPE_REAL, VRN_TYPE_DOUBLE, VRN_TYPE_BINARY, VRN_TYPE_VARBINARY,
    VRN_TYPE_LONGVARBINARY, VRN_TYPE_DATE, VRN_TYPE_TIME, VRN_TYPE_TIMESTAMP, VRN_TYPE_OTHER,
    VRN_TYPE_BOOLEAN,
};

// Bits of VrnColumn::flags.
enum VrnColumnFlag : uint8_t {
    VRN_COLUMN_NULLABLE = 0x01,
    VRN_COLUMN_KEY = 0x04,  // part of the table's primary key
};

struct VrnColumn {
    String name;
    uint16_t type = VRN_TYPE_VARCHAR;
    uint32_t length = 0;  // characters, or the precision of a number
    uint8_t scale = 0;
    uint8_t flags = 0;
    String text;  // the driver's own name of the type ("INTEGER", "varchar")
};

// Entry 0 stands for no result column; the result columns are 1..GetCount().
class VrnColumnList {
public:
    VrnColumnList() : columns_(1) {}
    uint16_t GetCount() const { return uint16_t(columns_.size() - 1); }
    const VrnColumn* Get(uint16_t i) const { return i < columns_.size() ? &columns_[i] : nullptr; }
    VrnColumn* Get(uint16_t i) { return i < columns_.size() ? &columns_[i] : nullptr; }
    void Append(VrnColumn column) { columns_.push_back(std::move(column)); }
    void Clear() { columns_.resize(1); }
    // 0 when no column has the name (compared without regard to case).
    uint16_t Find(const String& name) const;

private:
    std::vector<VrnColumn> columns_;
};

// One fetched row: entry n is the value of result column n; entry 0 is
// empty.
class VrnRow {
public:
    explicit VrnRow(uint16_t columns);
    uint16_t GetCount() const { return uint16_t(values_.size() - 1); }
    MDXVARIABLE* Get(uint16_t column) const { return column < values_.size() ? values_[column].get() : nullptr; }

private:
    std::vector<MDXREF<MDXVARIABLE>> values_;
};

// The object-model type of a data type code (table above).
uint16_t VrnFetchTypeOf(uint16_t dataType);

/*
 * Looks up result columns by name, fills new rows with a variable for each entry, and maps column
 * type codes to the types values are fetched as.
 */
#include "vrnconn/VrnColumn.h"

uint16_t VrnColumnList::Find(const String& name) const
{
    for (uint16_t i = 1; i < columns_.size(); ++i)
        if (columns_[i].name.EqualsIgnoreCase(name))
            return i;
    return 0;
}

VrnRow::VrnRow(uint16_t columns)
{
    values_.reserve(columns + 1);
    // The counter is 32 bits wide because a 16-bit one would never pass a column count of 65535,
    // and the loop would not end.
    for (uint32_t i = 0; i <= columns; ++i)
        values_.emplace_back(new MDXVARIABLE());
}

uint16_t VrnFetchTypeOf(uint16_t dataType)
{
    switch (dataType) {
        case VRN_TYPE_DECIMAL:
        case VRN_TYPE_NUMERIC:
        case VRN_TYPE_DOUBLE: return MDXDOUBLE;
        case VRN_TYPE_BIT:
        case VRN_TYPE_BOOLEAN: return MDXBOOLEAN;
        case VRN_TYPE_TINYINT:
        case VRN_TYPE_SMALLINT: return MDXINTEGER;
        case VRN_TYPE_INTEGER: return MDXLONG;
        case VRN_TYPE_MONEY: return MDXCURRENCY;
        case VRN_TYPE_REAL: return MDXSINGLE;
        case VRN_TYPE_DATE:
        case VRN_TYPE_TIME:
        case VRN_TYPE_TIMESTAMP: return MDXDATE;
        default: return MDXSTRING;
    }
}

// Answers of the table's query and filter operations (TxTable::Query,
// TxTable::CreateQueryParam; TxTableQuery.cpp).
#pragma once

#include <cstdint>

enum TxQueryError : uint16_t {
    TX_QUERY_OK = 0,
    // The criteria area holds more conditions than a filter has entries
    // (TX_MAXQUERY); the user is told TX_QUERY_TOO_MANY_TEXT.
    TX_QUERY_TOO_MANY_CONDITIONS = 1,
    // The criteria area fits neither layout of criteria.
    TX_QUERY_BAD_CRITERIA = 2,
    // The rows to be copied would overwrite the database area itself.
    TX_QUERY_OVERLAP = 3,
    // The rows to be copied would reach past the last row (or column) of
    // the table.
    TX_QUERY_OUTPUT_FULL = 4,
    // The destination table does not exist.
    TX_QUERY_NO_DESTINATION = 5,
};

// The program's own text for TX_QUERY_TOO_MANY_CONDITIONS.
constexpr const char* TX_QUERY_TOO_MANY_TEXT = "Zuviele Bedingungen";

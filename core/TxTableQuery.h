// Answers of the table's query and filter operations (TxTable::Query,
// TxTable::CreateQueryParam; TxTableQuery.cpp).
#pragma once

#include <cstdint>
#include <memory>

class TxQueryParams;
class TxTable;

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

// The criteria of one filter made ready for testing many rows of a table:
// texts normalised once, regular expressions compiled once. Keeps its own
// copy of the parameters; the table must outlive it.
class TxQueryMatcher {
public:
    TxQueryMatcher(const TxTable& table, const TxQueryParams& params);
    ~TxQueryMatcher();
    TxQueryMatcher(const TxQueryMatcher&) = delete;
    TxQueryMatcher& operator=(const TxQueryMatcher&) = delete;

    // TxTable::IsQueryMatch for the row.
    bool Match(uint16_t row);
    // A regular expression of the criteria does not compile (it then matches
    // nothing), or a search gave up at the search's work or depth limit (and
    // answered "no match").
    bool HasPatternFault() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A cursor: the rows of a query, read from its statement as moves need them
// and kept on the client side, at most the connection's "maxrows" of them.
//
// Positions: 0 is the marker before the first row, 1..GetRowCount() the
// rows, GetRowCount() + 1 the marker after the last one. A query with more
// rows than the cap ends after the cap, with status 11 saying so. A driver
// error while reading ends the rows read so far cleanly: the cursor keeps
// them and its status is 13.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vrnconn/VrnColumn.h"
#include "vrnconn/VrnStatus.h"

class VrnConnection;
class VrnStatement;

// Called after each block of rows read, with the number read so far; false
// stops reading (the rows read stay).
using VrnCursorCallback = std::function<bool(uint32_t rowsRead)>;

class VrnCursor {
public:
    VrnCursor(VrnConnection& connection, uint16_t rowsPerBlock);
    ~VrnCursor();
    VrnCursor(const VrnCursor&) = delete;
    VrnCursor& operator=(const VrnCursor&) = delete;

    const VrnStatus& GetStatus() const { return status_; }
    uint16_t GetStatusCode() const { return status_.GetCode(); }
    const String& GetName() const { return name_; }

    // Runs the query (direct = executed as it stands) and stands before the
    // first row.
    bool Execute(const String& name, const String& sql, bool direct, VrnCursorCallback callback = {});
    // The columns of the query's statement (empty before Execute).
    const VrnColumnList& GetColumns() const;

    // Reads to the end (within the cap) and answers the number of rows.
    uint32_t GetRowCount();
    uint32_t GetPosition() const { return position_; }
    bool IsBeforeFirst() const { return position_ == 0; }
    bool IsAfterLast();
    // The row at the position; null on a marker.
    const VrnRow* GetCurrentRow() const;
    // Moves count rows forward or backward, stopping at the markers; the
    // number of rows actually moved (not negative). value is passed through to the callback's caller.
    int32_t Move(bool forward, uint32_t count, uint32_t value = 0);
    // Moves to the position (clamped to the markers).
    bool MoveTo(uint32_t position, uint32_t value = 0);

private:
    // Reads until the cache holds n rows or the rows end; false at the end.
    bool ReadTo(uint32_t n);

    VrnConnection& connection_;
    uint16_t rowsPerBlock_;
    String name_;
    VrnStatus status_;
    std::unique_ptr<VrnStatement> statement_;
    std::vector<std::unique_ptr<VrnRow>> rows_;
    VrnCursorCallback callback_;
    uint32_t position_ = 0;
    uint32_t sinceYield_ = 0;  // rows read since the callback was called
    bool atEnd_ = true;
};

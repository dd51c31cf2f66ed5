/*
 * Keeps the rows of a running query in memory and lets a position wander over them both ways,
 * although the statement is fetched forward only. Execute empties the cache and starts the
 * statement; forward moves, MoveTo, the row count and the end test then go through ReadTo, which
 * fetches just the rows still missing. Once atEnd_ is set, nothing more is fetched until the next
 * Execute, and the rows already held stay reachable.
 */
#include "vrnconn/VrnCursor.h"

#include "vrnconn/VrnConnection.h"

VrnCursor::VrnCursor(VrnConnection& connection, uint16_t rowsPerBlock)
    : connection_(connection), rowsPerBlock_(rowsPerBlock ? rowsPerBlock : 1)
{
}

VrnCursor::~VrnCursor()
{
    if (statement_)
        statement_->Close();
}

bool VrnCursor::Execute(const String& name, const String& sql, bool direct, VrnCursorCallback callback)
{
    name_ = name;
    rows_.clear();
    position_ = 0;
    sinceYield_ = 0;
    // Stays true until the statement has run, so after a failed Execute ReadTo fetches nothing.
    atEnd_ = true;
    callback_ = std::move(callback);
    statement_ = direct ? connection_.CreateStatement() : connection_.Prepare(sql);
    if (statement_->GetStatus().GetCode() == VRN_ERROR || !statement_->Execute(sql, direct ? 1 : 0)) {
        status_ = statement_->GetStatus();
        return false;
    }
    status_ = statement_->GetStatus();
    atEnd_ = false;
    return true;
}

const VrnColumnList& VrnCursor::GetColumns() const
{
    static const VrnColumnList none;
    return statement_ ? statement_->GetColumns() : none;
}

bool VrnCursor::ReadTo(uint32_t n)
{
    const uint32_t cap = connection_.GetMaxRows();
    while (rows_.size() < n && !atEnd_) {
        if (cap && rows_.size() >= cap) {
            // One row more tells a query of exactly the cap from a longer one.
            atEnd_ = true;
            const bool more = statement_->Fetch();
            statement_->Close();
            if (!more)
                break;
            status_ = VrnStatus(VRN_SUCCESS_WITH_INFO, "01000",
                                "Es wurden nur die ersten " + String(cap) + " Zeilen gelesen.");
            break;
        }
        if (!statement_->Fetch()) {
            atEnd_ = true;
            // The end of the rows is no error; a broken connection is.
            if (statement_->GetStatus().GetCode() == VRN_ERROR)
                status_ = statement_->GetStatus();
            statement_->Close();
            break;
        }
        if (statement_->GetStatus().GetCode() == VRN_SUCCESS_WITH_INFO)
            status_ = statement_->GetStatus();
        rows_.push_back(statement_->TakeCurrentRow());
        // With blocks of 50 the callback hears 50, 100 and so on; a last block that is not full
        // gets no call.
        if (++sinceYield_ == rowsPerBlock_) {
            sinceYield_ = 0;
            if (callback_ && !callback_(uint32_t(rows_.size()))) {
                atEnd_ = true;
                statement_->Close();
            }
        }
    }
    return rows_.size() >= n;
}

uint32_t VrnCursor::GetRowCount()
{
    ReadTo(UINT32_MAX);
    return uint32_t(rows_.size());
}

bool VrnCursor::IsAfterLast()
{
    if (position_ == 0)
        return false;
    // With three rows, position 3 can be filled and is a row; position 4 cannot and is the marker.
    return !ReadTo(position_);
}

const VrnRow* VrnCursor::GetCurrentRow() const
{
    if (position_ == 0 || position_ > rows_.size())
        return nullptr;
    return rows_[position_ - 1].get();
}

int32_t VrnCursor::Move(bool forward, uint32_t count, uint32_t)
{
    const uint32_t from = position_;
    if (forward) {
        // Added in 64 bits, since in 32 bits 10 + 4294967295 would wrap to 9 and turn the move
        // backward.
        const uint64_t target = uint64_t(position_) + count;
        const uint32_t want = uint32_t(std::min<uint64_t>(target, UINT32_MAX - 1));
        ReadTo(want);
        // From row 1 of three, a move by 10 wants 11, stops at 4 and answers 3.
        position_ = std::min<uint32_t>(want, uint32_t(rows_.size()) + 1);
        // Moving onto the after-last marker is a move, but not beyond it.
        const uint32_t moved = position_ - from;
        return int32_t(std::min<uint32_t>(moved, INT32_MAX));
    }
    // From row 2, five back ends at 0 and answers 2.
    position_ = count >= position_ ? 0 : position_ - count;
    return int32_t(std::min<uint32_t>(from - position_, INT32_MAX));
}

bool VrnCursor::MoveTo(uint32_t position, uint32_t)
{
    ReadTo(position);
    position_ = std::min<uint32_t>(position, uint32_t(rows_.size()) + 1);
    return GetCurrentRow() != nullptr;
}

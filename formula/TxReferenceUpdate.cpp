// Token code services: walking references and range names, single
// coordinates, moving relative references, and the reference update after
// inserted, deleted and moved cells.
#include <algorithm>
#include <cstring>

#include "formula/TxFormulaCompiler.h"
#include "formula/TxOpCode.h"

namespace {

// These are counts, one more than the highest coordinate, so Shift can reject any result that
// reaches the limit. They are 32 bits wide because a count may not fit the 16 bits of a
// coordinate.
constexpr uint32_t kCols = TX_MAXCOL + 1;
constexpr uint32_t kRows = TX_MAXROW + 1;

// One corner of a reference, unpacked.
struct Corner {
    // The pointers lead into the TxRefData given to GetCorner, so writing through any copy of a
    // Corner changes that reference. A Corner must not outlive it.
    uint16_t* coord[3];  // column, row, table
    uint8_t rel[3];
};

Corner GetCorner(TxRefData& ref, int which) {
    if (which == 0) return {{&ref.nCol, &ref.nRow, &ref.nTab}, {ref.bColRel, ref.bRowRel, ref.bTabRel}};
    return {{&ref.nCol2, &ref.nRow2, &ref.nTab2}, {ref.bColRel2, ref.bRowRel2, ref.bTabRel2}};
}

// Adds delta to value; false (value unchanged) when the result leaves
// 0 .. limit - 1.
bool Shift(uint16_t& value, int32_t delta, uint32_t limit) {
    // The sum is formed in signed 32 bits so that a step below zero shows up as negative instead
    // of wrapping: 2 moved by -3 gives -1 and is refused.
    const int32_t moved = int32_t(value) + delta;
    if (moved < 0 || uint32_t(moved) >= limit) return false;
    value = uint16_t(moved);
    return true;
}

// Moves the chosen parts of a corner; a part that would leave the table
// marks the corner invalid. A corner that is invalid already stays so.
void MoveCorner(Corner corner, const int32_t delta[3], const uint32_t limit[3], const bool move[3]) {
    // The table field doubles as the bad mark. Without this test the mark would be shifted as if
    // it were a table number.
    if (*corner.coord[2] == TXREF_BADTAB) return;
    for (int i = 0; i < 3; ++i) {
        // Parts go in the order column, row, table. If a later one fails, those already shifted
        // keep their new values and the table field alone carries the mark.
        if (move[i] && !Shift(*corner.coord[i], delta[i], limit[i])) {
            *corner.coord[2] = TXREF_BADTAB;
            return;
        }
    }
}

bool Within(uint16_t lo, uint16_t hi, uint16_t first, uint16_t last) { return lo >= first && hi <= last; }

// The reference token at pos of token code (13 or 23 bytes), read into a
// token; false for any other token.
bool ReadRef(const uint8_t* code, uint16_t length, uint16_t pos, TxFormulaToken& token, TxRefData& ref) {
    // The order matters: the kind is tested only after the token has been read, and the
    // coordinates are unpacked only from a reference.
    return token.Read(code, length, pos) && token.IsReference() && token.GetRef(ref);
}

// Writes the changed reference back; true when its bytes changed.
bool WriteRef(uint8_t* code, uint16_t pos, TxFormulaToken& token, const TxRefData& ref) {
    TxFormulaToken updated = token;
    updated.PutRef(ref);
    // The comparison is on the packed bytes, so an update that ends with the same encoding is not
    // reported as a change.
    if (std::memcmp(updated.GetBytes(), code + pos, updated.GetLength()) == 0) return false;
    std::memcpy(code + pos, updated.GetBytes(), updated.GetLength());
    return true;
}

}  // namespace

// Works on the given buffer alone and leaves the walking position untouched. On a malformed token
// it returns an error, but references before that token have already been rewritten.
uint16_t TxFormulaCompiler::MoveRelRefsIn(uint8_t* code, uint16_t length, int16_t dCol, int16_t dRow, int16_t dTab,
                                          uint16_t tabCount) {
    const int32_t delta[3] = {dCol, dRow, dTab};
    // With three tables the limit is 3, so a relative reference to table 2 moved by 1 reaches 3
    // and goes bad.
    const uint32_t limit[3] = {kCols, kRows, std::min<uint32_t>(tabCount, TX_MAXTAB + 1)};
    TxFormulaToken token;
    uint16_t pos = 0;
    while (pos < length) {
        const uint16_t n = TxFormulaCode::GetTokenLength(code, length, pos);
        // A length of zero means no token could be measured here. Going on would leave pos in
        // place and loop forever.
        if (n == 0) return TXERR_BADOPERAND;
        TxRefData ref;
        if (TxReadWord(code + pos) == TXOP_PUSH && ReadRef(code, length, pos, token, ref)) {
            const bool single = token.GetKind() == TXKIND_SINGLEREF;
            for (int which = 0; which < (single ? 1 : 2); ++which) {
                Corner corner = GetCorner(ref, which);
                // Each corner follows its own flags, so a range with one absolute and one relative
                // corner is stretched or shrunk by the move.
                const bool move[3] = {corner.rel[0] != 0, corner.rel[1] != 0, corner.rel[2] != 0};
                MoveCorner(corner, delta, limit, move);
            }
            WriteRef(code, pos, token, ref);
        }
        pos = uint16_t(pos + n);
    }
    return TXERR_NONE;
}

// --- walking ---

uint8_t TxFormulaCompiler::WalkTokens(uint16_t& pos, bool names, int32_t* nameIndex) {
    while (error_ == TXERR_NONE && readPos_ < codeLength_) {
        const uint16_t at = readPos_;
        const uint16_t n = TxFormulaCode::GetTokenLength(code_, codeLength_, at);
        if (n == 0) {
            SetError(TXERR_BADOPERAND);
            break;
        }
        // The position moves past the token before it is examined, so the next call resumes behind
        // the one returned now. pos and nameIndex are set only on a hit.
        readPos_ = uint16_t(readPos_ + n);
        const uint16_t op = TxReadWord(code_ + at);
        if (op == TXOP_PUSH) {
            const uint8_t kind = code_[at + TXCODE_OFS_KIND];
            if (kind == TXKIND_SINGLEREF || kind == TXKIND_DOUBLEREF) {
                pos = at;
                return kind == TXKIND_SINGLEREF ? TXWALK_SINGLE : TXWALK_DOUBLE;
            }
        } else if (op == TXOP_NAME && names) {
            pos = at;
            if (nameIndex != nullptr) *nameIndex = TxReadWord(code_ + at + TXCODE_OFS_NAMEINDEX);
            return TXWALK_NAME;
        } else if (op == TXOP_END) {
            break;
        }
    }
    return TXWALK_END;
}

uint8_t TxFormulaCompiler::GetNextRef(uint16_t& pos) { return WalkTokens(pos, false, nullptr); }

uint8_t TxFormulaCompiler::GetNextRefOrName(uint16_t& pos) { return WalkTokens(pos, true, nullptr); }

// References met on the way are skipped. The result is 32 bits wide so that -1, for the end or an
// error, cannot be mistaken for a 16-bit index.
int32_t TxFormulaCompiler::GetNextName(uint16_t& pos) {
    int32_t index = -1;
    for (;;) {
        const uint8_t kind = WalkTokens(pos, true, &index);
        if (kind == TXWALK_NAME) return index;
        if (kind == TXWALK_END) return -1;
    }
}

// Steps by RPN element length instead of token length, but shares readPos_ and the error state
// with the other walks, so switching between them continues from the same place.
uint8_t TxFormulaCompiler::GetNextRPNRef(uint16_t& pos) {
    while (error_ == TXERR_NONE && readPos_ < codeLength_) {
        const uint16_t at = readPos_;
        const uint16_t n = TxFormulaCode::GetRPNElementLength(code_, codeLength_, at);
        if (n == 0) {
            SetError(TXERR_BADOPERAND);
            break;
        }
        readPos_ = uint16_t(readPos_ + n);
        const uint16_t op = TxReadWord(code_ + at);
        if (op == TXOP_PUSH) {
            const uint8_t kind = code_[at + TXCODE_OFS_KIND];
            if (kind == TXKIND_SINGLEREF || kind == TXKIND_DOUBLEREF) {
                pos = at;
                return kind == TXKIND_SINGLEREF ? TXWALK_SINGLE : TXWALK_DOUBLE;
            }
        } else if (op == TXOP_END) {
            break;
        }
    }
    return TXWALK_END;
}

uint16_t TxFormulaCompiler::GetRefWord(uint16_t pos, uint16_t offset, uint16_t none) const {
    // The whole word must fit: pos 10 with offset 3 needs a length of at least 15, otherwise the
    // caller's substitute value is returned.
    if (code_ == nullptr || codeLength_ == 0 || uint32_t(pos) + offset + 2 > codeLength_) return none;
    return TxReadWord(code_ + pos + offset);
}

void TxFormulaCompiler::SetRefWord(uint16_t pos, uint16_t offset, uint16_t value) {
    // Writes that are not allowed or do not fit are dropped without setting an error.
    if (readOnly_ || code_ == nullptr || codeLength_ == 0 || uint32_t(pos) + offset + 2 > codeLength_) return;
    TxWriteWord(code_ + pos + offset, value);
}

// --- changing references ---

uint16_t TxFormulaCompiler::TableCount() const {
    // With no document to ask, only the general table maximum limits a move.
    if (context_ == nullptr || context_->doc == nullptr) return TX_MAXTAB + 1;
    return context_->doc->GetTableCount();
}

void TxFormulaCompiler::MoveRelRefs(int16_t dCol, int16_t dRow, int16_t dTab) {
    if (error_ != TXERR_NONE || readOnly_ || code_ == nullptr) return;
    SetError(MoveRelRefsIn(code_, codeLength_, dCol, dRow, dTab, TableCount()));
}

// area holds the low column, row and table, then the high ones, and the callers sort them. changed
// is only ever set to true here, so one flag can gather the result of a whole walk.
void TxFormulaCompiler::UpdateOneRef(uint16_t mode, const uint16_t* area, const int16_t* delta, bool absOnly,
                                     uint16_t pos, bool& changed) {
    TxFormulaToken token;
    TxRefData ref;
    if (!ReadRef(code_, codeLength_, pos, token, ref)) return;
    // One relative part is enough to leave the whole reference alone.
    if (absOnly && (ref.bColRel || ref.bRowRel || ref.bTabRel || ref.bColRel2 || ref.bRowRel2 || ref.bTabRel2)) return;
    // A corner already off the table stays as it is.
    if (ref.nTab == TXREF_BADTAB || ref.nTab2 == TXREF_BADTAB) return;
    const uint16_t col1 = area[0], row1 = area[1], tab1 = area[2];
    const uint16_t col2 = area[3], row2 = area[4], tab2 = area[5];
    const int32_t d[3] = {delta[0], delta[1], delta[2]};
    const uint16_t tabCount = TableCount();
    const bool single = token.GetKind() == TXKIND_SINGLEREF;
    const int corners = single ? 1 : 2;
    switch (mode) {
    case TX_UPDATE_INSDEL: {
        // After an insertion the new last table is the old count.
        const uint32_t limit[3] = {kCols, kRows, std::min<uint32_t>(uint32_t(tabCount) + 1, TX_MAXTAB + 1)};
        const uint16_t first[3] = {col1, row1, tab1};
        for (int part = 0; part < 3; ++part) {
            // An earlier part may have pushed a corner off the table, and the bad mark must not be
            // compared as a table number.
            if (ref.nTab == TXREF_BADTAB || ref.nTab2 == TXREF_BADTAB) break;
            const bool colsIn = Within(ref.nCol, ref.nCol2, col1, col2);
            const bool rowsIn = Within(ref.nRow, ref.nRow2, row1, row2);
            const bool tabsIn = Within(ref.nTab, ref.nTab2, tab1, tab2);
            // A reference moves along one axis only if it lies wholly inside the area on the other
            // two. With an area of rows 1 to 5, a column shift leaves a range over rows 1 to 10 as
            // it is.
            const bool applies = part == 0 ? rowsIn && tabsIn : part == 1 ? colsIn && tabsIn : colsIn && rowsIn;
            if (!applies || d[part] == 0) continue;
            if (d[part] < 0 && *GetCorner(ref, 0).coord[part] <= *GetCorner(ref, corners - 1).coord[part]) {
                // Deleted: first + d .. first - 1. The reference loses those
                // cells and keeps the rest; with none left it is bad.
                uint16_t& a = *GetCorner(ref, 0).coord[part];
                uint16_t& b = *GetCorner(ref, corners - 1).coord[part];
                const int32_t f = first[part];
                const int32_t gone = std::max<int32_t>(f + d[part], 0);
                // With f = 5 and d = -2, cells 3 and 4 go. Range 2..4 becomes 2..2, and 4..7
                // becomes 3..5. Range 3..4 gives na = 3 and nb = 2, so nothing is left. Signed
                // values are needed because gone - 1 is -1 when the deletion starts at 0.
                const int32_t na = a >= f ? a + d[part] : a >= gone ? gone : a;
                const int32_t nb = b >= f ? b + d[part] : b >= gone ? gone - 1 : b;
                if (nb < na) {
                    ref.nTab = TXREF_BADTAB;
                    ref.nTab2 = TXREF_BADTAB;
                    break;
                }
                a = uint16_t(na);
                b = uint16_t(nb);
                continue;
            }
            for (int which = 0; which < corners; ++which) {
                Corner corner = GetCorner(ref, which);
                // Corners are judged separately, so an insertion inside a range widens it: two
                // cells inserted at 5 turn 3..7 into 3..9, while 3..4 stays.
                if (*corner.coord[part] < first[part]) continue;
                bool move[3] = {false, false, false};
                move[part] = true;
                MoveCorner(corner, d, limit, move);
            }
            if (single) {
                // The loop moved only the first corner of a single cell. Copying it, bad mark
                // included, keeps the tests for the next part working on one cell.
                ref.nCol2 = ref.nCol;
                ref.nRow2 = ref.nRow;
                ref.nTab2 = ref.nTab;
            }
        }
        break;
    }
    case TX_UPDATE_COPY: {
        // In this mode the area is compared with the position in col_, row_ and tab_, not with the
        // reference. Outside it nothing changes, and inside it only relative parts move.
        if (absOnly || !Within(col_, col_, col1, col2) || !Within(row_, row_, row1, row2) ||
            !Within(tab_, tab_, tab1, tab2))
            return;
        const uint32_t limit[3] = {kCols, kRows, std::min<uint32_t>(tabCount, TX_MAXTAB + 1)};
        for (int which = 0; which < corners; ++which) {
            Corner corner = GetCorner(ref, which);
            const bool move[3] = {corner.rel[0] != 0, corner.rel[1] != 0, corner.rel[2] != 0};
            MoveCorner(corner, d, limit, move);
        }
        break;
    }
    case TX_UPDATE_MOVE: {
        // The source is the destination shifted back by the deltas.
        const int32_t srcCol1 = col1 - d[0], srcCol2 = col2 - d[0];
        const int32_t srcRow1 = row1 - d[1], srcRow2 = row2 - d[1];
        const int32_t srcTab1 = tab1 - d[2], srcTab2 = tab2 - d[2];
        // The reference must lie wholly in the source. Destination columns 5..7 with a delta of 2
        // give source 3..5, so a range 4..6 is left alone.
        if (ref.nCol < srcCol1 || ref.nCol2 > srcCol2 || ref.nRow < srcRow1 || ref.nRow2 > srcRow2 ||
            ref.nTab < srcTab1 || ref.nTab2 > srcTab2)
            return;
        const uint32_t limit[3] = {kCols, kRows, std::min<uint32_t>(tabCount, TX_MAXTAB + 1)};
        // Relative and absolute parts move alike, because the reference follows the cells it
        // points to.
        const bool move[3] = {true, true, true};
        for (int which = 0; which < corners; ++which) MoveCorner(GetCorner(ref, which), d, limit, move);
        break;
    }
    default:
        return;
    }
    if (WriteRef(code_, pos, token, ref)) changed = true;
}

// Accepts the area corners in any order. An error already set ends the walk at once, and a
// malformed token ends it midway with the earlier references already updated.
void TxFormulaCompiler::UpdateRefs(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                                   uint16_t row2, uint16_t tab2, int16_t dCol, int16_t dRow, int16_t dTab,
                                   bool& changed) {
    changed = false;
    if (readOnly_ || code_ == nullptr) return;
    const uint16_t area[6] = {std::min(col1, col2), std::min(row1, row2), std::min(tab1, tab2),
                              std::max(col1, col2), std::max(row1, row2), std::max(tab1, tab2)};
    const int16_t delta[3] = {dCol, dRow, dTab};
    // The walk uses the shared readPos_, so it is rewound here and restored at the end to let a
    // caller's own walk go on.
    const uint16_t savedRead = readPos_;
    readPos_ = 0;
    uint16_t pos = 0;
    for (uint8_t kind = GetNextRefOrName(pos); kind != TXWALK_END; kind = GetNextRefOrName(pos)) {
        // A name counts as a change although its bytes stay the same, so changed can be true with
        // the code unaltered.
        if (kind == TXWALK_NAME)
            changed = true;
        else
            UpdateOneRef(mode, area, delta, false, pos, changed);
    }
    readPos_ = savedRead;
}

// Unlike UpdateRefs it passes over names and any reference with a relative part, and modes other
// than insert/delete and move do nothing.
void TxFormulaCompiler::UpdateAbsRefs(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                                      uint16_t row2, uint16_t tab2, int16_t dCol, int16_t dRow, int16_t dTab,
                                      uint16_t& error, bool& changed) {
    changed = false;
    if (!readOnly_ && code_ != nullptr && (mode == TX_UPDATE_INSDEL || mode == TX_UPDATE_MOVE)) {
        const uint16_t area[6] = {std::min(col1, col2), std::min(row1, row2), std::min(tab1, tab2),
                                  std::max(col1, col2), std::max(row1, row2), std::max(tab1, tab2)};
        const int16_t delta[3] = {dCol, dRow, dTab};
        const uint16_t savedRead = readPos_;
        readPos_ = 0;
        uint16_t pos = 0;
        for (uint8_t kind = GetNextRef(pos); kind != TXWALK_END; kind = GetNextRef(pos))
            UpdateOneRef(mode, area, delta, true, pos, changed);
        readPos_ = savedRead;
    }
    // Set on every path, so it also reports an error that was there before the call.
    error = error_;
}

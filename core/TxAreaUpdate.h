// How a stored area (a database range, the embedding area, ...) follows cells
// that are inserted, deleted or moved.
#pragma once

#include <cstdint>

#include "core/TxDocumentNames.h"

// Reference-update modes, of stored areas and of formulas' references alike.
enum TxUpdateMode : uint16_t {
    // Cells inserted or deleted: from the changed area (the band that
    // shifts) on, cells shift by the deltas (deletions negative).
    TX_UPDATE_INSDEL = 0,
    // Cells were copied into the changed area: stored areas stay; a formula
    // that moved with the area has its relative parts follow.
    TX_UPDATE_COPY = 1,
    // The changed area is the destination of a move by the deltas (new - old).
    TX_UPDATE_MOVE = 2,
};

// Updates the area col1..tab2 (in and out) for a change of the area
// cCol1..cTab2 by (dx, dy, dz). The answer tells the caller to take the new
// coordinates: always for TX_UPDATE_INSDEL, for TX_UPDATE_MOVE when the area
// lay inside the moved block, never for any other mode.
//
// Shifted coordinates never wrap: a column is kept in 0..255 and a row in
// 0..8191 by clamping, so an area pushed past the last column or row is cut
// there (pushed past entirely, it ends on the last column or row) instead of
// reappearing at the top. A table is clamped to 0..table count when inserting
// or deleting and to the existing tables when moving.
//
// Deleted cells (a deletion of n rows, columns or tables before the changed
// area's start cRow1 (cCol1, cTab1), which may be one past the last, for a
// deletion that reaches the end): the area loses them and keeps the rest.
// When all its cells are deleted the area is left as it was and *gone (if
// given) is set: the caller makes it the bad reference.
//
// doc may be null; tables are then only kept in 0..255.
bool UpdateAreaReference(const TxDocumentNames* doc, uint16_t mode, uint16_t cCol1, uint16_t cRow1, uint16_t cTab1,
                         uint16_t cCol2, uint16_t cRow2, uint16_t cTab2, int16_t dx, int16_t dy, int16_t dz,
                         uint16_t& col1, uint16_t& row1, uint16_t& tab1, uint16_t& col2, uint16_t& row2, uint16_t& tab2,
                         bool* gone = nullptr);

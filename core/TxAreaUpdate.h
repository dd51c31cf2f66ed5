// How a stored area (a database range, the embedding area, ...) follows cells
// that are inserted, deleted or moved.
#pragma once

#include <cstdint>

#include "core/TxDocumentNames.h"

// Reference-update modes.
enum TxUpdateMode : uint16_t {
    TX_UPDATE_INSDEL = 0,  // cells from the changed area on shift by the deltas (deletions negative)
    TX_UPDATE_COPY = 1,    // cells were copied into the changed area; stored areas stay
    TX_UPDATE_MOVE = 2,    // the changed area is the destination of a move by the deltas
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
// or deleting and to the existing tables when moving. When a deletion takes
// away the cells at the start of an area and its end moves in front of its
// start, the start moves to where the deleted cells began.
//
// doc may be null; tables are then only kept in 0..255.
bool UpdateAreaReference(const TxDocumentNames* doc, uint16_t mode, uint16_t cCol1, uint16_t cRow1, uint16_t cTab1,
                         uint16_t cCol2, uint16_t cRow2, uint16_t cTab2, int16_t dx, int16_t dy, int16_t dz,
                         uint16_t& col1, uint16_t& row1, uint16_t& tab1, uint16_t& col2, uint16_t& row2,
                         uint16_t& tab2);

// What a table asks of the document's drawing layer: one drawing page per
// table (its position in the page list is the table number), and keeping the
// drawing objects glued to the cells while column widths, row heights, hidden
// states and cell areas change.
//
// The document hands its drawing layer to its tables; clip and undo documents
// have none, and their tables make no calls. Lengths are twips, the unit of
// the column widths and row heights; the layer reads the current widths and
// heights through the document when it converts them.
#pragma once

#include <cstdint>

#include "rtools/String.h"

class TxDrawLayerInterface {
public:
    virtual ~TxDrawLayerInterface() = default;

    // Creates the drawing page of the table and inserts it at the table's
    // position; the table's constructor calls it, then SetTablePageName.
    virtual void InsertTablePage(uint16_t tab) = 0;
    // Hands the table's page, when it exists, the table's name.
    virtual void SetTablePageName(uint16_t tab, const String& name) = 0;
    // Announces that the page goes away, then removes it; the table's
    // destructor calls it.
    virtual void RemoveTablePage(uint16_t tab) = 0;

    // Moves the objects inside the area by the total width of the columns and
    // the total height of the rows that the shifts pass over (negative shifts
    // move left or up). Called for cells shifted by insertions and deletions
    // and, with the source block, for moved cells; never for copies.
    virtual void MoveArea(uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, int16_t dCol,
                          int16_t dRow) = 0;
    // Moves the objects right of the column's right edge horizontally by
    // delta twips (stretching those that start left of it and end right of
    // it). Called before a width or hidden state changes.
    virtual void MoveObjectsRightOfColumn(uint16_t tab, uint16_t col, int32_t delta) = 0;
    // The same vertically, for the objects below the row's bottom edge.
    virtual void MoveObjectsBelowRow(uint16_t tab, uint16_t row, int32_t delta) = 0;
    // True when an object of the table's page lies in the band of the rows
    // first..last (a last row of 8191 reaches to the end of the page).
    virtual bool HasObjectsInRows(uint16_t tab, uint16_t first, uint16_t last) = 0;
};

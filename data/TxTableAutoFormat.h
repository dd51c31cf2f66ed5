// Applying an autoformat to an area of a table, and capturing the attributes
// of an area into an autoformat. The field of each cell follows the layout
// of TxAutoFormatField; the groups an application takes follow the entry's
// flags. The document model reaches autoformats only through this class,
// which works on the document's public operations (patterns, attributes,
// number formatter).
#pragma once

#include <cstdint>

class TxAutoFormatData;
class TxDocument;

// Sides of GetAutoFormatFrame.
enum TxFrameSide : uint16_t {
    TXFRAME_LEFT = 1,
    TXFRAME_TOP = 2,
    TXFRAME_RIGHT = 4,
    TXFRAME_BOTTOM = 8,
    TXFRAME_ALL = 15,
};

class TxTableAutoFormat {
public:
    TxTableAutoFormat(TxDocument& doc, uint16_t tab) : doc_(doc), tab_(tab) {}

    // Entry index of the program's autoformat list (GetAutoFormat). Nothing
    // happens when a corner is outside the table, there is no list or no
    // entry at the index, or the table does not exist.
    void AutoFormat(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t index);
    // The same with the entry itself.
    void AutoFormat(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, const TxAutoFormatData& data);
    // One field to the block col1..col2, row1..row2.
    void ApplyAutoFormatField(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t field,
                              const TxAutoFormatData& data);

    // Fills the entry's 16 fields from the area; nothing happens for a corner
    // outside the table or an area of fewer than 4 columns or rows.
    void GetAutoFormatData(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, TxAutoFormatData& data);
    // The number format and items 100..108, 110..114 and 118 of the cell.
    void GetAutoFormatField(uint16_t col, uint16_t row, uint16_t field, TxAutoFormatData& data);
    // The frame of the cell's sides (TxFrameSide bits): per side the cell's
    // own line or the neighbour's adjoining line, whichever has priority.
    void GetAutoFormatFrame(uint16_t col, uint16_t row, uint16_t sides, uint16_t field, TxAutoFormatData& data);

private:
    TxDocument& doc_;
    uint16_t tab_;
};

// The document's forms: an autoformat to every selected table (every table
// of an undo document), and the capture from one table.
void TxDocAutoFormat(TxDocument& doc, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t index);
void TxDocGetAutoFormatData(TxDocument& doc, uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                            TxAutoFormatData& data);

// Trace arrows: drawing objects on the internal layer (2) of a table's
// drawing page that show how formulas depend on each other. An arrow runs
// from a cell a formula reads to the formula (lines of two points); a range
// that is read also gets a frame (a rectangle). Each Show operation adds the
// next level of arrows; each Remove operation takes the outermost level away.
// The operations answer true when they changed the drawing, and false at once
// for a document without drawing layer (clip and undo documents).
//
// A precedent on another table is not drawn at its coordinates, which would
// point at an unrelated cell of this table: the formula gets one short arrow
// whose start decoration is TXDETECTIVE_OTHERTABLE_SHAPE, coming from the
// upper left of the cell, and the walk does not go on into the other table.
#pragma once

#include <cstdint>
#include <set>

#include "core/TxAddress.h"
#include "core/TxDrawLayer.h"
#include "rtools/Rectangle.h"

class TxDocument;
class TxFormulaCell;

// Colour names of the arrows and frames.
constexpr uint16_t TXDETECTIVE_COLOR = 9;        // arrows and frames
constexpr uint16_t TXDETECTIVE_ERRORCOLOR = 12;  // arrows from ranges that hold an error
// Start decoration of the arrow that marks a reference to another table.
constexpr uint16_t TXDETECTIVE_OTHERTABLE_SHAPE = 1;

class TxDetective {
public:
    TxDetective(TxDocument* doc, uint16_t tab) : doc_(doc), tab_(tab) {}

    bool ShowPred(uint16_t col, uint16_t row);
    bool RemovePred(uint16_t col, uint16_t row);
    bool ShowSucc(uint16_t col, uint16_t row);
    bool RemoveSucc(uint16_t col, uint16_t row);
    bool ShowError(uint16_t col, uint16_t row);
    // Every object of the internal layer of the table's page.
    bool RemoveAll();

    // Geometry in drawing units: the top-left place of a cell (column 256 and
    // row 8192 are the right and bottom edges of the table), its anchor
    // point, and its rectangle.
    Point GetCellPlace(uint16_t col, uint16_t row) const;
    Point GetAnchor(uint16_t col, uint16_t row) const;
    Rectangle GetCellRect(uint16_t col, uint16_t row) const;

private:
    // The attributes of one operation and the depth limit of its pass.
    struct Attr {
        DrawAttr frame;
        DrawAttr arrow;
        uint16_t level = 0;
    };
    // One reference of a formula: its corners, in order; onTable is false for
    // a reference that does not touch this table.
    struct Ref {
        uint16_t col1, row1, col2, row2;
        bool onTable;
        bool IsRange() const { return col1 != col2 || row1 != row2; }
    };

    static Attr MakeAttr();
    TxDrawPage* GetPage() const;
    TxFormulaCell* GetFormula(uint16_t col, uint16_t row) const;
    template <class F>
    void ForEachRef(TxFormulaCell& cell, F&& f) const;
    template <class F>
    void ForEachFormula(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, F&& f) const;

    bool IsMarked(uint16_t col, uint16_t row) const { return marks_.count(Key(col, row)) != 0; }
    void Mark(uint16_t col, uint16_t row) { marks_.insert(Key(col, row)); }
    void Unmark(uint16_t col, uint16_t row) { marks_.erase(Key(col, row)); }
    static uint32_t Key(uint16_t col, uint16_t row) { return (uint32_t(col) << 16) | row; }

    bool HasArrow(uint16_t fromCol, uint16_t fromRow, uint16_t toCol, uint16_t toRow) const;
    bool HasOtherTableArrow(uint16_t toCol, uint16_t toRow) const;
    bool InsertArrow(uint16_t col, uint16_t row, const Ref& ref, Attr& attr);
    bool FindErrorCell(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t& errCol,
                       uint16_t& errRow) const;
    Rectangle GetFrameRect(const Ref& ref) const;

    int TracePred(uint16_t col, uint16_t row, Attr& attr, uint16_t depth);
    int TracePredRange(const Ref& ref, Attr& attr, uint16_t depth);
    int TraceSucc(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, Attr& attr, uint16_t depth);
    int TraceError(uint16_t col, uint16_t row, Attr& attr, uint16_t depth);
    uint16_t RemovePredLevel(uint16_t col, uint16_t row, uint16_t depth, uint16_t removeLevel);
    uint16_t RemoveSuccLevel(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t depth,
                             uint16_t removeLevel);
    // Lines of two points on layer 2 whose point (0 start, 1 end) lies in
    // the cell; frames of the range within 50 units on every edge.
    void RemoveArrows(uint16_t col, uint16_t row, uint16_t point);
    void RemoveFrames(const Ref& ref);

    TxDocument* doc_;
    uint16_t tab_;
    std::set<uint32_t> marks_;
};

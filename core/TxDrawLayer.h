// The drawing layer of a normal document: one drawing page per table (the
// page at position n belongs to table n), the layers "vorne" (0), "hinten" (1)
// and "intern" (2), and the drawing objects on the pages, each with its
// bounding rectangle (lines: their two end points). The layer keeps the
// objects glued to the cells while column widths, row heights, hidden states
// and cell areas change, and records undo actions for those moves while a
// recording runs.
//
// Units: the objects lie in drawing units (1/100 mm); table geometry is in
// twips. 10000000 drawing units stand for the end of a table in the areas of
// the moves.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/TxDrawLayerLink.h"
#include "drawmodel/DrawModel.h"
#include "plxcore/PlxBroadcaster.h"
#include "plxcore/PlxHint.h"
#include "rtools/Rectangle.h"
#include "rtools/String.h"

class ObStream;
class TxDocument;

// Ids of the three layers.
enum TxDrawLayerId : uint8_t {
    TXLAYER_FRONT = 0,   // "vorne": in front of the cells
    TXLAYER_BACK = 1,    // "hinten": behind the cells
    TXLAYER_INTERN = 2,  // "intern": trace arrows and other internal objects
};

// 10000000 drawing units: the end of a table.
constexpr int32_t TXDRAW_TABLE_END = 10000000;
constexpr double TXDRAW_TWIPS_TO_UNITS = 1.7572990175729903;
constexpr double TXDRAW_UNITS_TO_TWIPS = 0.5690551181102362;
// In place, truncated toward zero.
void TwipsToDrawUnits(int32_t& value);
int32_t DrawUnitsToTwips(int32_t value);

// The drawing page of a table.
class TxDrawPage : public DrawPage {};

// Broadcast by the layer before a table's page goes away.
class TxDrawLayerHint : public PlxHint {
    PLX_TYPEINFO()
public:
    explicit TxDrawLayerHint(uint16_t table) : table_(table) {}
    uint16_t GetTable() const { return table_; }

private:
    uint16_t table_;
};

// The drawing library's factory for the program's form controls (inventor
// DRAW_INVENTOR_CONTROL, identifiers 0 to 8 but 3): a control bound to the
// page it is made for. Every other record goes to the factory that was
// installed before. The program installs it at start (tests where they need
// it); installing twice keeps one.
void TxCreateFormControlObject(DrawCreateRecord& rRecord);
void TxInstallFormControlFactory();

class TxDrawLayer : public DrawModel, public TxDrawLayerInterface, public PlxBroadcaster {
public:
    // doc: the owning document, whose column widths and row heights the moves
    // read. name: the title of the document's shell (empty without one).
    TxDrawLayer(TxDocument* doc, const String& name);
    TxDrawLayer(const TxDrawLayer&) = delete;
    TxDrawLayer& operator=(const TxDrawLayer&) = delete;
    ~TxDrawLayer() override;

    const String& GetName() const { return name_; }
    TxDocument* GetDocument() const { return doc_; }

    // ---- layers: those of the model ("vorne", "hinten", "intern").

    // ---- pages
    // Positions 0..GetPageCount()-1; empty table slots have no page.
    TxDrawPage* GetPage(uint16_t tab) const { return static_cast<TxDrawPage*>(GetPageAt(tab)); }
    std::unique_ptr<DrawPage> AllocPage() override;
    // A new page at the table's position. An empty position is filled; an
    // occupied one is moved up with the positions after it.
    void InsertTablePage(uint16_t tab) override;
    void SetTablePageName(uint16_t tab, const String& name) override;
    // Broadcasts TxDrawLayerHint(tab), then deletes the page. Its position
    // stays empty: the document closes the gap together with its slots.
    void RemoveTablePage(uint16_t tab) override;
    // The position from moves to to, the positions between shift by one
    // (the document's table slots moved the same way).
    void MovePage(uint16_t from, uint16_t to);

    // ---- objects and cells
    void MoveArea(uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, int16_t dCol,
                  int16_t dRow) override;
    void MoveObjectsRightOfColumn(uint16_t tab, uint16_t col, int32_t delta) override;
    void MoveObjectsBelowRow(uint16_t tab, uint16_t row, int32_t delta) override;
    bool HasObjectsInRows(uint16_t tab, uint16_t first, uint16_t last) override;
    // Objects whose top-left lies in the area move by the offset; those whose
    // bottom-right lies in it are stretched; each end of a line follows on
    // its own. Area and offset in drawing units. No object goes past the
    // table's left or top edge, and none is stretched to less than a unit.
    void MoveObjects(uint16_t tab, const Rectangle& area, const Point& offset);
    // While held, the moves above change nothing: an undo that puts cells
    // back puts the objects back through its own recorded group instead.
    void SetMovesHeld(bool bHeld) { movesHeld_ = bHeld; }
    // The last column and row that the objects of the table's page reach
    // (column 255 and row 8191 at most); false and 0, 0 without objects.
    bool GetObjectExtent(uint16_t tab, uint16_t& lastCol, uint16_t& lastRow) const;

    // ---- the object the layer holds (for the views' caches)
    void SetHeldObject(std::unique_ptr<DrawObject> object) { held_ = std::move(object); }
    DrawObject* GetHeldObject() const { return held_.get(); }
    uint8_t GetHeldFlag() const { return heldFlag_; }
    // Deletes the held object and sets the flag byte to 1.
    void ResetHeld();

    // ---- undo recording
    void BeginUndoRecording();
    // Deleted at once when no recording runs (null allowed).
    void AddUndo(DrawUndoAction* action);
    // The group (null when nothing was recorded), for the caller; recording
    // ends.
    DrawUndoGroup* TakeUndoRecording();
    bool IsRecordingUndo() const { return recordUndo_; }

    // ---- document stream: layers, then the pages with their objects.
    bool Store(ObStream& stream) const;
    // Clears the flag byte, deletes the held object, ends a recording and
    // reads back what Store wrote. False (and the stream's error set) for a
    // damaged record; the layer then keeps its pages.
    bool Load(ObStream& stream);

private:
    // Sums of widths (heights) of the table's columns (rows) first..last, twips.
    int32_t SumWidths(uint16_t tab, int32_t first, int32_t last) const;
    int32_t SumHeights(uint16_t tab, int32_t first, int32_t last) const;

    String name_;
    TxDocument* doc_;
    bool recordUndo_ = false;
    bool movesHeld_ = false;
    std::unique_ptr<DrawUndoGroup> undoGroup_;
    std::unique_ptr<DrawObject> held_;
    uint8_t heldFlag_ = 0;
};

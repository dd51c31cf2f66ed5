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
#include "plxcore/PlxBroadcaster.h"
#include "plxcore/PlxHint.h"
#include "rtools/Rectangle.h"
#include "rtools/String.h"

class ObStream;
class TxDocument;

// Kinds of drawing objects.
enum TxDrawObjectKind : uint16_t {
    TXDRAW_RECT = 2,
    TXDRAW_LINE = 3,  // two points
    TXDRAW_POLY = 4,  // any number of points
    TXDRAW_TEXT = 16,
    TXDRAW_OLE = 23,  // an embedded object (charts among them)
};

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

// What the views draw an object with: line width (drawing units) and colour
// (a GUI colour name), the fill style (0: not filled), and the decorations at
// the start and end of a line (a shape number, TXDRAW_NOSHAPE for none, the
// width in drawing units and whether the shape is centred on the point).
constexpr uint16_t TXDRAW_NOSHAPE = 0xFFFF;
struct TxDrawAttr {
    int32_t lineWidth = 0;
    uint16_t lineColor = 0;
    uint16_t fillStyle = 1;
    uint16_t startShape = TXDRAW_NOSHAPE;
    int32_t startWidth = 0;
    uint8_t startCenter = 0;
    uint16_t endShape = TXDRAW_NOSHAPE;
    int32_t endWidth = 0;
    uint8_t endCenter = 0;
    friend bool operator==(const TxDrawAttr&, const TxDrawAttr&) = default;
};

class TxDrawObject {
public:
    // A rectangle object (the kind may be any but a point kind).
    TxDrawObject(uint16_t kind, const Rectangle& rect, uint8_t layer = TXLAYER_FRONT);
    // A point object (line or polygon).
    TxDrawObject(uint16_t kind, std::vector<Point> points, uint8_t layer = TXLAYER_FRONT);

    uint16_t GetKind() const { return kind_; }
    uint8_t GetLayer() const { return layer_; }
    void SetLayer(uint8_t layer) { layer_ = layer; }
    bool IsPolyObject() const { return kind_ == TXDRAW_LINE || kind_ == TXDRAW_POLY; }
    uint16_t GetPointCount() const { return uint16_t(points_.size()); }
    const Point& GetPoint(uint16_t i) const { return points_[i]; }
    void SetPoint(const Point& p, uint16_t i);
    // The bounding rectangle (for point objects, of the points).
    Rectangle GetRect() const;
    // The rectangle with the line width around it; the same here.
    Rectangle GetOuterRect() const { return GetRect(); }
    void MoveTo(const Point& topLeft);
    void Move(int32_t dx, int32_t dy);
    // Scales about ref by xNum / xDen and yNum / yDen (sizes of rectangles,
    // distances of points).
    void Resize(const Point& ref, int32_t xNum, int32_t xDen, int32_t yNum, int32_t yDen);

    // Embedded objects: the name under which the object is stored, and
    // whether the object itself is there.
    const String& GetPersistName() const { return persistName_; }
    void SetPersistName(const String& name) { persistName_ = name; }
    bool HasEmbeddedObject() const { return !persistName_.IsEmpty(); }

    const TxDrawAttr& GetAttr() const { return attr_; }
    void SetAttr(const TxDrawAttr& attr) { attr_ = attr; }

    struct Geometry {
        Rectangle rect;
        std::vector<Point> points;
    };
    Geometry GetGeometry() const { return {rect_, points_}; }
    void SetGeometry(const Geometry& g) {
        rect_ = g.rect;
        points_ = g.points;
    }

    bool Store(ObStream& stream) const;
    // Null for a damaged record. Records of layer version 1 have no
    // attributes (they keep the defaults).
    static std::unique_ptr<TxDrawObject> Load(ObStream& stream, uint16_t version = 2);

private:
    uint16_t kind_;
    uint8_t layer_;
    Rectangle rect_;
    std::vector<Point> points_;
    String persistName_;
    TxDrawAttr attr_;
};

class TxDrawPage {
public:
    TxDrawPage() = default;
    const String& GetName() const { return name_; }
    void SetName(const String& name) { name_ = name; }
    // Objects in page order (the first is painted first).
    uint16_t GetObjectCount() const { return uint16_t(objects_.size()); }
    TxDrawObject* GetObject(uint16_t i) const { return i < objects_.size() ? objects_[i].get() : nullptr; }
    // Takes the object; answers it.
    TxDrawObject* InsertObject(std::unique_ptr<TxDrawObject> object);
    void RemoveObject(uint16_t i);
    // Width and height: 0x7fffffff drawing units.
    Size GetSize() const { return Size(0x7fffffff, 0x7fffffff); }

private:
    String name_;
    std::vector<std::unique_ptr<TxDrawObject>> objects_;
};

// Broadcast by the layer before a table's page goes away.
class TxDrawLayerHint : public PlxHint {
    PLX_TYPEINFO()
public:
    explicit TxDrawLayerHint(uint16_t table) : table_(table) {}
    uint16_t GetTable() const { return table_; }

private:
    uint16_t table_;
};

// Undo actions of object moves. Undo puts the object back as it was.
class TxDrawUndoAction {
public:
    virtual ~TxDrawUndoAction() = default;
    virtual void Undo() = 0;
    TxDrawObject* GetObject() const { return object_; }

protected:
    explicit TxDrawUndoAction(TxDrawObject* object) : object_(object) {}
    TxDrawObject* object_;
};

// The object's geometry before a change.
class TxDrawUndoGeometry : public TxDrawUndoAction {
public:
    explicit TxDrawUndoGeometry(TxDrawObject* object) : TxDrawUndoAction(object), saved_(object->GetGeometry()) {}
    void Undo() override { object_->SetGeometry(saved_); }

private:
    TxDrawObject::Geometry saved_;
};

// The object was moved by a size.
class TxDrawUndoMove : public TxDrawUndoAction {
public:
    TxDrawUndoMove(TxDrawObject* object, const Size& by) : TxDrawUndoAction(object), by_(by) {}
    void Undo() override { object_->Move(-by_.width, -by_.height); }
    const Size& GetSize() const { return by_; }

private:
    Size by_;
};

// Owns its actions; Undo runs them last first.
class TxDrawUndoGroup {
public:
    void AddAction(std::unique_ptr<TxDrawUndoAction> action) { actions_.push_back(std::move(action)); }
    uint16_t GetActionCount() const { return uint16_t(actions_.size()); }
    TxDrawUndoAction* GetAction(uint16_t i) const { return actions_[i].get(); }
    void Undo();

private:
    std::vector<std::unique_ptr<TxDrawUndoAction>> actions_;
};

class TxDrawLayer : public TxDrawLayerInterface, public PlxBroadcaster {
public:
    // doc: the owning document, whose column widths and row heights the moves
    // read. name: the title of the document's shell (empty without one).
    TxDrawLayer(TxDocument* doc, const String& name);
    TxDrawLayer(const TxDrawLayer&) = delete;
    TxDrawLayer& operator=(const TxDrawLayer&) = delete;
    ~TxDrawLayer() override;

    const String& GetName() const { return name_; }
    TxDocument* GetDocument() const { return doc_; }

    // ---- layers
    uint16_t GetLayerCount() const { return uint16_t(layers_.size()); }
    const String& GetLayerName(uint16_t i) const { return layers_[i].name; }
    uint8_t GetLayerId(uint16_t i) const { return layers_[i].id; }
    // The id of the layer of that name; false when there is none.
    bool GetLayerIdByName(const String& name, uint8_t& id) const;

    // ---- pages
    // Positions 0..GetPageCount()-1; empty table slots have no page.
    uint16_t GetPageCount() const { return uint16_t(pages_.size()); }
    TxDrawPage* GetPage(uint16_t tab) const { return tab < pages_.size() ? pages_[tab].get() : nullptr; }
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
    // its own. Area and offset in drawing units.
    void MoveObjects(uint16_t tab, const Rectangle& area, const Point& offset);
    // The last column (at most 254) and row (at most 8190) that the objects of
    // the table's page reach; false and 0, 0 without objects.
    bool GetObjectExtent(uint16_t tab, uint16_t& lastCol, uint16_t& lastRow) const;

    // ---- the object the layer holds (for the views' caches)
    void SetHeldObject(std::unique_ptr<TxDrawObject> object) { held_ = std::move(object); }
    TxDrawObject* GetHeldObject() const { return held_.get(); }
    uint8_t GetHeldFlag() const { return heldFlag_; }
    // Deletes the held object and sets the flag byte to 1.
    void ResetHeld();

    // ---- undo recording
    void BeginUndoRecording();
    // Deleted at once when no recording runs (null allowed).
    void AddUndo(TxDrawUndoAction* action);
    // The group (null when nothing was recorded), for the caller; recording
    // ends.
    TxDrawUndoGroup* TakeUndoRecording();
    bool IsRecordingUndo() const { return recordUndo_; }

    // ---- document stream: layers, then the pages with their objects.
    bool Store(ObStream& stream) const;
    // Clears the flag byte, deletes the held object, ends a recording and
    // reads back what Store wrote. False (and the stream's error set) for a
    // damaged record; the layer then keeps its pages.
    bool Load(ObStream& stream);

private:
    struct Layer {
        String name;
        uint8_t id;
    };
    // Sums of widths (heights) of the table's columns (rows) first..last, twips.
    int32_t SumWidths(uint16_t tab, int32_t first, int32_t last) const;
    int32_t SumHeights(uint16_t tab, int32_t first, int32_t last) const;

    String name_;
    TxDocument* doc_;
    bool recordUndo_ = false;
    std::unique_ptr<TxDrawUndoGroup> undoGroup_;
    std::vector<Layer> layers_;
    std::vector<std::unique_ptr<TxDrawPage>> pages_;
    std::unique_ptr<TxDrawObject> held_;
    uint8_t heldFlag_ = 0;
};

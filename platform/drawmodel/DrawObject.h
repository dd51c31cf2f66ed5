// Drawing objects: lines, rectangles, ellipses, arcs and sectors, polygons
// and freehand lines, text frames, graphics, embedded objects, form controls
// and groups of them, with their geometry, attributes, handles, rotation and
// stored form.
//
// Coordinates are drawing units (1/100 mm). A rectangle kind keeps its
// unrotated rectangle and an angle (1/100 degree, counter-clockwise, about
// the rectangle's centre); a point kind keeps its points (rotating moves the
// points); a group keeps its members.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rtools/Rectangle.h"
#include "rtools/String.h"

class ObStream;

// Who supplies a kind: the drawing library itself, or the program's form
// controls (whose identifiers 0..8, except 3, are control kinds).
constexpr uint32_t DRAW_INVENTOR = 0x77415244;       // "DRAw"
constexpr uint32_t DRAW_INVENTOR_CONTROL = 0x4C435854;  // "TXCL"

// Identifiers of the drawing library's kinds.
enum DrawObjKind : uint16_t {
    DRAWOBJ_GROUP = 1,
    DRAWOBJ_RECT = 2,
    DRAWOBJ_LINE = 3,  // two points
    DRAWOBJ_ELLIPSE = 4,
    DRAWOBJ_POLYLINE = 5,  // open polygon
    DRAWOBJ_ARC = 6,       // the arc of an ellipse between two angles
    DRAWOBJ_SECTOR = 7,    // the pie slice between two angles
    DRAWOBJ_FREELINE = 10,
    DRAWOBJ_POLYGON = 11,  // closed
    DRAWOBJ_FREEFILL = 13,  // closed freehand line
    DRAWOBJ_TEXT = 16,
    DRAWOBJ_GRAPHIC = 22,
    DRAWOBJ_OLE = 23,  // an embedded object (charts among them)
};

// Form-control identifiers (inventor DRAW_INVENTOR_CONTROL).
enum DrawControlKind : uint16_t {
    DRAWCTL_BUTTON = 0,
    DRAWCTL_CHECKBOX = 1,
    DRAWCTL_RADIO = 2,
    DRAWCTL_LABEL = 4,
    DRAWCTL_GROUPBOX = 5,
    DRAWCTL_EDIT = 6,
    DRAWCTL_LISTBOX = 7,
    DRAWCTL_COMBOBOX = 8,
};
bool IsDrawControlKind(uint16_t id);

// The fills beyond a colour, and the dashes of a line. Colours are numbers
// of the GUI layer's colour-name table, angles 1/10 degree
// counter-clockwise, lengths drawing units.
enum DrawFillStyle : uint16_t {
    DRAWFILL_NONE = 0,
    DRAWFILL_SOLID = 1,
    DRAWFILL_GRADIENT = 2,
    DRAWFILL_HATCH = 3,
    DRAWFILL_BITMAP = 4,
};
// Style 0 linear, 1 axial, 2 radial, 3 elliptical, 4 square, 5
// rectangular; border and centre in percent.
struct DrawGradient {
    uint16_t style = 0;
    uint16_t startColor = 1;
    uint16_t endColor = 15;
    int32_t angle = 0;
    uint16_t border = 0;
    uint16_t centreX = 50;
    uint16_t centreY = 50;
    friend bool operator==(const DrawGradient&, const DrawGradient&) = default;
};
// Style 0 single, 1 double (crossed), 2 triple.
struct DrawHatch {
    uint16_t style = 0;
    uint16_t color = 0;
    int32_t distance = 100;
    int32_t angle = 0;
    friend bool operator==(const DrawHatch&, const DrawHatch&) = default;
};
// An 8 x 8 pattern repeated over the object: row by row, bit 7 the left
// pixel; set bits in the foreground colour.
struct DrawBitmap {
    uint8_t bits[8] = {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11};
    uint16_t foreColor = 0;
    uint16_t backColor = 15;
    friend bool operator==(const DrawBitmap&, const DrawBitmap&) = default;
};
// Dots, then dashes, each followed by the distance; a length of 0 is the
// line's width (at least a pixel).
struct DrawDash {
    uint16_t dots = 0;
    int32_t dotLength = 0;
    uint16_t dashes = 1;
    int32_t dashLength = 300;
    int32_t distance = 150;
    friend bool operator==(const DrawDash&, const DrawDash&) = default;
};

// What an object is drawn with. Line style: 0 none, 1 solid, 2 dashed.
// Fill style: DrawFillStyle. Font: height in drawing units, weight 5
// normal / 8 bold, posture 0 upright / 2 italic, underline 0 none / 1
// single / 2 double.
constexpr uint16_t DRAW_NOSHAPE = 0xFFFF;
struct DrawAttr {
    int32_t lineWidth = 0;
    uint16_t lineColor = 0;
    uint16_t fillStyle = 1;
    uint16_t startShape = DRAW_NOSHAPE;
    int32_t startWidth = 0;
    uint8_t startCenter = 0;
    uint16_t endShape = DRAW_NOSHAPE;
    int32_t endWidth = 0;
    uint8_t endCenter = 0;
    uint16_t lineStyle = 1;
    uint16_t fillColor = 3;
    int32_t fontHeight = 423;  // 12 pt
    uint16_t weight = 5;
    uint16_t posture = 0;
    uint16_t underline = 0;
    uint16_t textColor = 0;
    uint8_t contour = 0;
    DrawGradient gradient;
    DrawHatch hatch;
    DrawBitmap bitmap;
    DrawDash dash;
    friend bool operator==(const DrawAttr&, const DrawAttr&) = default;
};

// The parts of the attributes a change sets; the others stay each
// object's own.
enum DrawAttrPart : uint32_t {
    DRAWATTR_FILL_STYLE = 0x001,
    DRAWATTR_FILL_COLOR = 0x002,
    DRAWATTR_GRADIENT = 0x004,
    DRAWATTR_HATCH = 0x008,
    DRAWATTR_BITMAP = 0x010,
    DRAWATTR_LINE_STYLE = 0x020,
    DRAWATTR_DASH = 0x040,
    DRAWATTR_LINE_WIDTH = 0x080,
    DRAWATTR_LINE_COLOR = 0x100,
    DRAWATTR_AREA = 0x01F,
    DRAWATTR_LINE = 0x1E0,
    DRAWATTR_ALL = 0xFFFFFFFF,  // everything, the text's font too
};
// The parts of rFrom into rTo.
void DrawMergeAttr(DrawAttr& rTo, const DrawAttr& rFrom, uint32_t nParts);

// Handles of a rectangle kind, in this order.
enum DrawHandle : uint16_t {
    DRAWHDL_TOPLEFT,
    DRAWHDL_TOP,
    DRAWHDL_TOPRIGHT,
    DRAWHDL_LEFT,
    DRAWHDL_RIGHT,
    DRAWHDL_BOTTOMLEFT,
    DRAWHDL_BOTTOM,
    DRAWHDL_BOTTOMRIGHT,
};

class DrawObject {
public:
    // A rectangle kind (or a form control with inventor DRAW_INVENTOR_CONTROL).
    DrawObject(uint16_t kind, const Rectangle& rect, uint8_t layer = 0, uint32_t inventor = DRAW_INVENTOR);
    // A point kind.
    DrawObject(uint16_t kind, std::vector<Point> points, uint8_t layer = 0);
    // A group of the objects (at least one).
    explicit DrawObject(std::vector<std::unique_ptr<DrawObject>> members, uint8_t layer = 0);
    DrawObject(const DrawObject&) = delete;
    DrawObject& operator=(const DrawObject&) = delete;

    std::unique_ptr<DrawObject> Clone() const;

    uint32_t GetInventor() const { return inventor_; }
    uint16_t GetKind() const { return kind_; }
    uint8_t GetLayer() const { return layer_; }
    // A group's members follow.
    void SetLayer(uint8_t layer);
    bool IsPolyObject() const;
    bool IsClosedPoly() const { return kind_ == DRAWOBJ_POLYGON || kind_ == DRAWOBJ_FREEFILL; }
    bool IsGroup() const { return inventor_ == DRAW_INVENTOR && kind_ == DRAWOBJ_GROUP; }
    bool IsFormControl() const { return inventor_ == DRAW_INVENTOR_CONTROL; }
    bool IsTextObject() const { return inventor_ == DRAW_INVENTOR && (kind_ == 16 || kind_ == 20 || kind_ == 21); }
    // An open point kind becomes its closed kind (a polyline a polygon, a
    // freehand line a closed one); false for other kinds.
    bool Close();

    // ---- geometry
    uint16_t GetPointCount() const { return uint16_t(points_.size()); }
    const Point& GetPoint(uint16_t i) const { return points_[i]; }
    void SetPoint(const Point& p, uint16_t i);
    void AddPoint(const Point& p) { points_.push_back(p); }
    void RemoveLastPoint() {
        if (!points_.empty()) points_.pop_back();
    }
    // The unrotated rectangle (point kinds: the bounds of the points; groups:
    // of the members' bound rectangles).
    Rectangle GetRect() const;
    // A rectangle kind takes the rectangle (justified); a point kind or group
    // is scaled into it.
    void SetRect(const Rectangle& rect);
    // The bounds of the object as drawn (with its rotation).
    Rectangle GetBoundRect() const;
    // The bound rectangle with half the line width around it.
    Rectangle GetOuterRect() const;
    int32_t GetRotation() const { return rotation_; }
    // The arc's angles, 1/100 degree counter-clockwise from three o'clock.
    int32_t GetStartAngle() const { return startAngle_; }
    int32_t GetEndAngle() const { return endAngle_; }
    void SetAngles(int32_t start, int32_t end);

    void MoveTo(const Point& topLeft);
    void Move(int32_t dx, int32_t dy);
    // Scales about ref by xNum / xDen and yNum / yDen (sizes of rectangles,
    // distances of points).
    void Resize(const Point& ref, int32_t xNum, int32_t xDen, int32_t yNum, int32_t yDen);
    // Turns the object by angle (1/100 degree, counter-clockwise) about centre.
    void Rotate(const Point& centre, int32_t angle);

    // The outline as drawn, in drawing units: rectangle kinds their rotated
    // corners (ellipses, arcs and sectors a polygon of the curve), point kinds
    // their points; empty for groups.
    std::vector<Point> GetOutline() const;
    // True when the point hits the object, with tolerance tol.
    bool HitTest(const Point& p, int32_t tol) const;
    // The handle positions: eight of the rotated rectangle for rectangle
    // kinds and groups (DrawHandle order), the points for point kinds.
    std::vector<Point> GetHandles() const;

    // ---- content
    const DrawAttr& GetAttr() const { return attr_; }
    // A group's members take it too.
    void SetAttr(const DrawAttr& attr);
    const String& GetText() const { return text_; }
    void SetText(const String& text) { text_ = text; }
    const String& GetName() const { return name_; }
    void SetName(const String& name) { name_ = name; }
    // Embedded objects: the name under which the object is stored, and
    // whether the object itself is there.
    const String& GetPersistName() const { return persistName_; }
    void SetPersistName(const String& name) { persistName_ = name; }
    bool HasEmbeddedObject() const { return !persistName_.IsEmpty(); }
    // The object's own content: a graphic's picture (the bytes of a PNG
    // file), an embedded object's stored form.
    const std::vector<uint8_t>& GetData() const { return data_; }
    void SetData(std::vector<uint8_t> data) { data_ = std::move(data); }
    // Form controls: the label and the macro a click runs (empty: none).
    const String& GetLabel() const { return label_; }
    void SetLabel(const String& label) { label_ = label; }
    const String& GetMacro() const { return macro_; }
    void SetMacro(const String& macro) { macro_ = macro; }

    // ---- groups
    uint16_t GetMemberCount() const { return uint16_t(members_.size()); }
    DrawObject* GetMember(uint16_t i) const { return i < members_.size() ? members_[i].get() : nullptr; }
    // Gives the members away; the group is left empty.
    std::vector<std::unique_ptr<DrawObject>> TakeMembers();
    void SetMembers(std::vector<std::unique_ptr<DrawObject>> members) { members_ = std::move(members); }

    // ---- undo: the geometry (and for a group its members') as a value
    struct Geometry {
        Rectangle rect;
        std::vector<Point> points;
        int32_t rotation = 0, startAngle = 0, endAngle = 0;
        std::vector<Geometry> members;
    };
    Geometry GetGeometry() const;
    void SetGeometry(const Geometry& g);

    // ---- stored form
    bool Store(ObStream& stream) const;
    // Null (and the stream's error set) for a damaged record. version is the
    // model's record version: 1 without attributes, 2 with the line
    // attributes, 3 with everything, 4 with the object's own content, 5
    // with gradients, hatches, bitmaps and dashes.
    static std::unique_ptr<DrawObject> Load(ObStream& stream, uint16_t version, int depth = 0);

private:
    uint32_t inventor_ = DRAW_INVENTOR;
    uint16_t kind_;
    uint8_t layer_;
    Rectangle rect_;
    std::vector<Point> points_;
    int32_t rotation_ = 0;
    int32_t startAngle_ = 0;
    int32_t endAngle_ = 18000;
    DrawAttr attr_;
    String text_, name_, persistName_, label_, macro_;
    std::vector<uint8_t> data_;
    std::vector<std::unique_ptr<DrawObject>> members_;
};

// Rotates p about c by angle (1/100 degree, counter-clockwise on the screen,
// whose y axis points down).
Point DrawRotatePoint(const Point& p, const Point& c, int32_t angle);

/*
 * Gives a drawing object its geometry, attributes, hit tests and stored record. Nearly every
 * geometric method splits objects three ways: a group passes the work to its members, a point kind
 * works on points_, and the rest work on rect_ with rotation_ kept apart as an angle. A group's or
 * point object's rectangle is therefore worked out on demand, while the others store theirs
 * unturned. GetOutline turns that stored form into the points that hit tests and rotated bounds
 * use. Store and Load are a pair and must agree field by field in order and width.
 */
#include "drawmodel/DrawObject.h"

#include <algorithm>
#include <cmath>

#include "rtools/ObStream.h"

namespace {

// Load tests the count against this before it makes room for the points.
constexpr uint16_t kMaxPoints = 8192;
// The limit is for the direct members of one group; nested groups count their own.
constexpr uint16_t kMaxMembers = 8192;
// A picture or stored object of more than 64 MB is a damaged record.
constexpr uint32_t kMaxData = 64u << 20;
// Dots or dashes of a line's dash.
constexpr uint16_t kMaxDashes = 100;
// Load calls itself for members with depth + 1 and refuses a group at depth 32, which bounds the
// recursion a stored record can cause.
constexpr int kMaxDepth = 32;
// Angles of objects are in 1/100 degree, so a quarter turn is 9000.
constexpr int32_t kFullCircle = 36000;
constexpr double kPi = 3.14159265358979323846;

// Coordinates that leave the 32-bit range stop at its ends instead of wrapping to the other side.
// Callers must do the sum in 64 bits before it gets here.
int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Scales the distance of v from ref, not v itself: ref 100, v 160 and 3 / 2 give 100 + 60 * 3 / 2
// = 190. Multiplying before dividing keeps the fraction, and the product fits in 64 bits. A zero
// denominator leaves v as it is.
int32_t Scale(int32_t ref, int32_t v, int32_t num, int32_t den) {
    if (den == 0) return v;
    return Clamp32(int64_t(ref) + (int64_t(v) - ref) * num / den);
}

// Brings an angle into 0..35999. The remainder of a negative number is negative in C++, hence the
// second step: -9000 becomes 27000.
int32_t NormAngle(int64_t a) {
    a %= kFullCircle;
    if (a < 0) a += kFullCircle;
    return int32_t(a);
}

// Starts from the first point, so that the origin is not drawn into the bounds of points lying far
// from it.
Rectangle BoundsOf(const std::vector<Point>& points) {
    if (points.empty()) return Rectangle();
    Rectangle r(points[0], points[0]);
    for (const Point& p : points) {
        r.SetLeft(std::min(r.Left(), p.x));
        r.SetTop(std::min(r.Top(), p.y));
        r.SetRight(std::max(r.Right(), p.x));
        r.SetBottom(std::max(r.Bottom(), p.y));
    }
    return r;
}

// The sums are made in 64 bits, as two large edges would overflow 32. Halves are cut off: edges 10
// and 15 give 12.
Point Centre(const Rectangle& r) { return Point(Clamp32((int64_t(r.Left()) + r.Right()) / 2), Clamp32((int64_t(r.Top()) + r.Bottom()) / 2)); }

// Squared distance of p from the segment a..b.
double SegmentDistance2(const Point& p, const Point& a, const Point& b) {
    // t is where p falls on the segment, 0 at a and 1 at b; the clamp makes a point beyond an end
    // measure to that end. A segment of no length keeps t at 0 and so measures to a, which HitTest
    // uses for a single point.
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    double t = 0;
    const double len2 = dx * dx + dy * dy;
    if (len2 > 0) t = std::clamp(((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

// Counts the edges crossed by a ray going right from p; an odd number means inside. j starts at
// the last point, so the closing edge is included without the first point being repeated.
bool InsidePolygon(const Point& p, const std::vector<Point>& poly) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point& a = poly[i];
        const Point& b = poly[j];
        // Only an edge with one end below p's height and the other not is counted. A corner
        // exactly at that height is thus not counted twice, and the division that follows never
        // has equal y values.
        if ((a.y > p.y) != (b.y > p.y) &&
            double(p.x) < (double(b.x) - a.x) * (double(p.y) - a.y) / (double(b.y) - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Points of the ellipse in r from angle a to angle b (1/100 degree), steps
// of at most 5 degrees.
void EllipsePoints(const Rectangle& r, int32_t a, int32_t b, std::vector<Point>& out) {
    const double cx = (double(r.Left()) + r.Right()) / 2, cy = (double(r.Top()) + r.Bottom()) / 2;
    const double rx = (double(r.Right()) - r.Left()) / 2, ry = (double(r.Bottom()) - r.Top()) / 2;
    // Equal angles mean the whole ellipse, not an empty arc; GetOutline passes 0 and 0 for that.
    // An end before the start runs through zero: 27000 to 9000 spans 18000.
    int32_t span = NormAngle(int64_t(b) - a);
    if (span == 0) span = kFullCircle;
    // A full circle takes 72 steps and so 73 points, the last falling on the first. Even a tiny
    // arc gets two steps.
    const int steps = std::max(2, span / 500);
    for (int i = 0; i <= steps; ++i) {
        const double ang = (a + double(span) * i / steps) / 100.0 * kPi / 180.0;
        // The sine is subtracted because y points down: angle 0 is at the right and 9000 at the
        // top.
        out.push_back(Point(int32_t(std::lround(cx + rx * std::cos(ang))), int32_t(std::lround(cy - ry * std::sin(ang)))));
    }
}

}  // namespace

bool IsDrawControlKind(uint16_t id) { return id <= DRAWCTL_COMBOBOX && id != 3; }

// Turning (10, 0) about (0, 0) by 9000 gives (0, -10), which is above the centre on the screen.
Point DrawRotatePoint(const Point& p, const Point& c, int32_t angle) {
    // Whole turns answer the very same point, with no rounding.
    if (angle % kFullCircle == 0) return p;
    const double a = angle / 100.0 * kPi / 180.0;
    const double s = std::sin(a), co = std::cos(a);
    const double dx = double(p.x) - c.x, dy = double(p.y) - c.y;
    // y points down: counter-clockwise on the screen.
    return Point(Clamp32(std::llround(c.x + dx * co + dy * s)), Clamp32(std::llround(c.y - dx * s + dy * co)));
}

DrawObject::DrawObject(uint16_t kind, const Rectangle& rect, uint8_t layer, uint32_t inventor)
    : inventor_(inventor), kind_(kind), layer_(layer), rect_(rect) {}

// rect_ is left alone here, since GetRect derives a point object's rectangle from points_.
DrawObject::DrawObject(uint16_t kind, std::vector<Point> points, uint8_t layer)
    : kind_(kind), layer_(layer), points_(std::move(points)) {}

DrawObject::DrawObject(std::vector<std::unique_ptr<DrawObject>> members, uint8_t layer)
    : kind_(DRAWOBJ_GROUP), layer_(layer), members_(std::move(members)) {}

// A deep copy: the members are cloned in turn, so the copy shares no object with the original. The
// constructor used makes a group, and kind_ and inventor_ are then overwritten with the real ones.
// A field added to the class must be added here too, or copies lose it silently.
std::unique_ptr<DrawObject> DrawObject::Clone() const {
    std::vector<std::unique_ptr<DrawObject>> members;
    for (const auto& m : members_) members.push_back(m->Clone());
    auto copy = std::make_unique<DrawObject>(std::move(members), layer_);
    copy->inventor_ = inventor_;
    copy->kind_ = kind_;
    copy->rect_ = rect_;
    copy->points_ = points_;
    copy->rotation_ = rotation_;
    copy->startAngle_ = startAngle_;
    copy->endAngle_ = endAngle_;
    copy->attr_ = attr_;
    copy->text_ = text_;
    copy->name_ = name_;
    copy->persistName_ = persistName_;
    copy->data_ = data_;
    copy->label_ = label_;
    copy->macro_ = macro_;
    return copy;
}

void DrawObject::SetLayer(uint8_t layer) {
    layer_ = layer;
    for (auto& m : members_) m->SetLayer(layer);
}

bool DrawObject::IsPolyObject() const {
    // The kind numbers below count only under the drawing library's own inventor; a control whose
    // number happens to match is no point object.
    if (inventor_ != DRAW_INVENTOR) return false;
    switch (kind_) {
        case DRAWOBJ_LINE:
        case DRAWOBJ_POLYLINE:
        case DRAWOBJ_FREELINE:
        case DRAWOBJ_POLYGON:
        case DRAWOBJ_FREEFILL:
            return true;
        default:
            return false;
    }
}

// Turns an open point kind into its closed counterpart and keeps the points. Any other kind, one
// already closed included, is left unchanged and answers false.
bool DrawObject::Close() {
    if (inventor_ != DRAW_INVENTOR) return false;
    if (kind_ == DRAWOBJ_POLYLINE || kind_ == DRAWOBJ_LINE) {
        kind_ = DRAWOBJ_POLYGON;
    } else if (kind_ == DRAWOBJ_FREELINE) {
        kind_ = DRAWOBJ_FREEFILL;
    } else {
        return false;
    }
    // The closing point is the first one again: it is not kept twice.
    if (points_.size() > 2 && points_.front() == points_.back()) points_.pop_back();
    return true;
}

// An index past the end is ignored.
void DrawObject::SetPoint(const Point& p, uint16_t i) {
    if (i < points_.size()) points_[i] = p;
}

Rectangle DrawObject::GetRect() const {
    if (IsGroup()) {
        Rectangle r;
        // Members are joined by their bound rectangles, so a turned member counts with its turned
        // corners.
        for (const auto& m : members_) r.Union(m->GetBoundRect());
        return r;
    }
    return IsPolyObject() ? BoundsOf(points_) : rect_;
}

// A group or point object has no rectangle to set, so it is stretched about its old top left and
// then moved. From 100..200 to 300..500 the factor is 200 / 100, giving 100..300, and the move
// adds 200.
void DrawObject::SetRect(const Rectangle& rect) {
    Rectangle to = rect;
    to.Justify();
    if (!IsPolyObject() && !IsGroup()) {
        rect_ = to;
        return;
    }
    // Rectangles from a file may span more than 32 bits of units.
    const auto span = [](int32_t a, int32_t b) { return Clamp32(int64_t(b) - a); };
    const Rectangle from = GetRect();
    // A level or upright line has no height or width; 1 stands in so that the fraction has a
    // usable denominator.
    const int32_t w = std::max(span(from.Left(), from.Right()), 1), h = std::max(span(from.Top(), from.Bottom()), 1);
    Resize(from.TopLeft(), span(to.Left(), to.Right()), w, span(to.Top(), to.Bottom()), h);
    // Measured again after the stretch, because scaling rounds; the move then closes whatever gap
    // to the wanted top left remains.
    const Rectangle now = GetRect();
    Move(span(now.Left(), to.Left()), span(now.Top(), to.Top()));
}

Rectangle DrawObject::GetBoundRect() const {
    // Only a turned rectangle kind needs its outline. Groups and point objects already hold turned
    // coordinates.
    if (IsGroup() || IsPolyObject() || rotation_ == 0) return GetRect();
    return BoundsOf(GetOutline());
}

Rectangle DrawObject::GetOuterRect() const {
    Rectangle r = GetBoundRect();
    // Half of the line lies outside the outline. The half is cut to whole units, so a width of 5
    // adds 2 on each side and a width of 1 adds nothing. An empty rectangle stays empty.
    const int32_t half = attr_.lineWidth / 2;
    if (!r.IsEmpty() && half > 0)
        r = Rectangle(Clamp32(int64_t(r.Left()) - half), Clamp32(int64_t(r.Top()) - half),
                      Clamp32(int64_t(r.Right()) + half), Clamp32(int64_t(r.Bottom()) + half));
    return r;
}

// The angles are kept in 0..35999, the range Load insists on.
void DrawObject::SetAngles(int32_t start, int32_t end) {
    startAngle_ = NormAngle(start);
    endAngle_ = NormAngle(end);
}

void DrawObject::MoveTo(const Point& topLeft) {
    // GetRect leaves rotation out, so a turned object is placed by its unturned rectangle, not by
    // its visible corner.
    const Rectangle r = GetRect();
    Move(Clamp32(int64_t(topLeft.x) - r.Left()), Clamp32(int64_t(topLeft.y) - r.Top()));
}

void DrawObject::Move(int32_t dx, int32_t dy) {
    for (auto& m : members_) m->Move(dx, dy);
    for (Point& p : points_) p = Point(Clamp32(int64_t(p.x) + dx), Clamp32(int64_t(p.y) + dy));
    // rect_ moves only where it is the real geometry; the other kinds have just moved with their
    // points or members.
    if (!IsPolyObject() && !IsGroup()) rect_.Move(dx, dy);
}

// Members get the same reference point, so a group keeps its arrangement. rotation_ plays no part:
// a turned object has its unturned rectangle scaled.
void DrawObject::Resize(const Point& ref, int32_t xNum, int32_t xDen, int32_t yNum, int32_t yDen) {
    if (IsGroup()) {
        for (auto& m : members_) m->Resize(ref, xNum, xDen, yNum, yDen);
        return;
    }
    if (IsPolyObject()) {
        for (Point& p : points_) p = Point(Scale(ref.x, p.x, xNum, xDen), Scale(ref.y, p.y, yNum, yDen));
        return;
    }
    // The size scales, so that a rectangle stretched about its own corner
    // grows by exactly the stretch.
    const int32_t w = Clamp32(int64_t(rect_.Right()) - rect_.Left() + 1);
    // Right and bottom edges belong to the rectangle, hence the 1 added here and taken off again
    // at the end.
    const int32_t h = Clamp32(int64_t(rect_.Bottom()) - rect_.Top() + 1);
    const int32_t left = Scale(ref.x, rect_.Left(), xNum, xDen);
    const int32_t top = Scale(ref.y, rect_.Top(), yNum, yDen);
    const int32_t nw = xDen ? Clamp32(int64_t(w) * xNum / xDen) : w;
    const int32_t nh = yDen ? Clamp32(int64_t(h) * yNum / yDen) : h;
    // Edges 0 and 99 are a width of 100; doubled about 0 that is 200, so the right edge becomes
    // 199. Scaling the edge itself would give 198.
    rect_ = Rectangle(left, top, Clamp32(int64_t(left) + nw - 1), Clamp32(int64_t(top) + nh - 1));
}

// Points are rounded after each turn, so turning back by the same angle need not restore them
// exactly; GetGeometry and SetGeometry do.
void DrawObject::Rotate(const Point& centre, int32_t angle) {
    if (angle % kFullCircle == 0) return;
    if (IsGroup()) {
        // All members go round the one centre given, not their own, which keeps the group
        // together.
        for (auto& m : members_) m->Rotate(centre, angle);
        return;
    }
    if (IsPolyObject()) {
        for (Point& p : points_) p = DrawRotatePoint(p, centre, angle);
        return;
    }
    // The rectangle's centre goes round the centre; the rectangle keeps its
    // size and turns by the angle about its own centre.
    const Point c = Centre(rect_);
    const Point to = DrawRotatePoint(c, centre, angle);
    rect_.Move(to.x - c.x, to.y - c.y);
    // The sum is brought back into one turn: 30000 turned by 9000 is stored as 3000.
    rotation_ = NormAngle(int64_t(rotation_) + angle);
}

std::vector<Point> DrawObject::GetOutline() const {
    std::vector<Point> out;
    // A group has no outline of its own; HitTest and GetBoundRect deal with groups before they ask
    // for one.
    if (IsGroup()) return out;
    if (IsPolyObject()) return points_;
    if (inventor_ == DRAW_INVENTOR && (kind_ == DRAWOBJ_ELLIPSE || kind_ == DRAWOBJ_ARC || kind_ == DRAWOBJ_SECTOR)) {
        if (kind_ == DRAWOBJ_ELLIPSE)
            EllipsePoints(rect_, 0, 0, out);
        else
            EllipsePoints(rect_, startAngle_, endAngle_, out);
        // The centre comes after the arc's last point, so joining the points in order and closing
        // the shape draws both straight sides of the sector.
        if (kind_ == DRAWOBJ_SECTOR) out.push_back(Centre(rect_));
    } else {
        out = {rect_.TopLeft(), Point(rect_.Right(), rect_.Top()), rect_.BottomRight(),
               Point(rect_.Left(), rect_.Bottom())};
    }
    if (rotation_ != 0) {
        // The pivot is the centre of the unturned rectangle, as in GetHandles, so that outline and
        // handles stay on each other.
        const Point c = Centre(rect_);
        for (Point& p : out) p = DrawRotatePoint(p, c, rotation_);
    }
    return out;
}

bool DrawObject::HitTest(const Point& p, int32_t tol) const {
    if (IsGroup()) {
        for (const auto& m : members_)
            if (m->HitTest(p, tol)) return true;
        return false;
    }
    const std::vector<Point> outline = GetOutline();
    if (outline.empty()) return false;
    // The line's own half width counts as part of it: tolerance 5 and width 20 reach 15 units.
    // Distances are compared squared, here with 225, which saves the root.
    const double reach = double(tol) + attr_.lineWidth / 2.0;
    const double reach2 = reach * reach;
    if (outline.size() == 1) return SegmentDistance2(p, outline[0], outline[0]) <= reach2;
    // Filled closed shapes, and the frames that are not drawn shapes (text,
    // graphics, embedded objects, controls), are hit inside.
    const bool closedKind = !IsPolyObject() || IsClosedPoly();
    const bool shape = inventor_ == DRAW_INVENTOR &&
                       (kind_ == DRAWOBJ_RECT || kind_ == DRAWOBJ_ELLIPSE || kind_ == DRAWOBJ_ARC ||
                        kind_ == DRAWOBJ_SECTOR || IsPolyObject());
    // A rectangle with fillStyle 0 can be hit only near its edge; with another fill style its
    // inside counts as well. An arc is never filled.
    const bool filled = kind_ != DRAWOBJ_ARC && closedKind && (!shape || attr_.fillStyle != 0);
    if (filled && outline.size() > 2 && InsidePolygon(p, outline)) return true;
    // An arc stays open, so the gap between its ends is no edge. For closed shapes the last
    // segment, back to the first point, is tested separately after the loop.
    const bool closed = closedKind && kind_ != DRAWOBJ_ARC;
    for (size_t i = 0; i + 1 < outline.size(); ++i)
        if (SegmentDistance2(p, outline[i], outline[i + 1]) <= reach2) return true;
    return closed && SegmentDistance2(p, outline.back(), outline.front()) <= reach2;
}

std::vector<Point> DrawObject::GetHandles() const {
    // One handle for each point, so a handle's index is also the index SetPoint takes.
    if (IsPolyObject()) return points_;
    const Rectangle r = GetRect();
    const Point c = Centre(r);
    // The order is fixed by rows: three along the top, left and right in the middle, three along
    // the bottom.
    std::vector<Point> h = {r.TopLeft(),
                            Point(c.x, r.Top()),
                            Point(r.Right(), r.Top()),
                            Point(r.Left(), c.y),
                            Point(r.Right(), c.y),
                            Point(r.Left(), r.Bottom()),
                            Point(c.x, r.Bottom()),
                            r.BottomRight()};
    // A group's handles are not turned: its rectangle is already the one around its turned
    // members.
    if (rotation_ != 0 && !IsGroup())
        for (Point& p : h) p = DrawRotatePoint(p, c, rotation_);
    return h;
}

// Replaces the whole set, in a group for every member at every level, so differences between
// members are lost.
void DrawObject::SetAttr(const DrawAttr& attr) {
    attr_ = attr;
    for (auto& m : members_) m->SetAttr(attr);
}

// The caller becomes the owner. The group left behind has no members, and Load refuses a group
// record like that, so it should not be stored.
std::vector<std::unique_ptr<DrawObject>> DrawObject::TakeMembers() {
    std::vector<std::unique_ptr<DrawObject>> out = std::move(members_);
    members_.clear();
    return out;
}

// The snapshot has the same tree shape as the group, members in order. Layer, attributes and text
// are not in it.
DrawObject::Geometry DrawObject::GetGeometry() const {
    Geometry g{rect_, points_, rotation_, startAngle_, endAngle_, {}};
    for (const auto& m : members_) g.members.push_back(m->GetGeometry());
    return g;
}

void DrawObject::SetGeometry(const Geometry& g) {
    rect_ = g.rect;
    points_ = g.points;
    rotation_ = g.rotation;
    startAngle_ = g.startAngle;
    endAngle_ = g.endAngle;
    // Members are matched by index alone, so a snapshot fits only while the group has the same
    // members in the same order. Surplus entries on either side are skipped.
    for (size_t i = 0; i < members_.size() && i < g.members.size(); ++i) members_[i]->SetGeometry(g.members[i]);
}

// Copies only the parts whose bits are set. Line ends and font attributes have no bit tested here
// and go over only with DRAWATTR_ALL.
void DrawMergeAttr(DrawAttr& rTo, const DrawAttr& rFrom, uint32_t nParts) {
    if (nParts == DRAWATTR_ALL) {
        rTo = rFrom;
        return;
    }
    if (nParts & DRAWATTR_FILL_STYLE) rTo.fillStyle = rFrom.fillStyle;
    if (nParts & DRAWATTR_FILL_COLOR) rTo.fillColor = rFrom.fillColor;
    if (nParts & DRAWATTR_GRADIENT) rTo.gradient = rFrom.gradient;
    if (nParts & DRAWATTR_HATCH) rTo.hatch = rFrom.hatch;
    if (nParts & DRAWATTR_BITMAP) rTo.bitmap = rFrom.bitmap;
    if (nParts & DRAWATTR_LINE_STYLE) rTo.lineStyle = rFrom.lineStyle;
    if (nParts & DRAWATTR_DASH) rTo.dash = rFrom.dash;
    if (nParts & DRAWATTR_LINE_WIDTH) rTo.lineWidth = rFrom.lineWidth;
    if (nParts & DRAWATTR_LINE_COLOR) rTo.lineColor = rFrom.lineColor;
}

// Record: kind (16), layer (8), left, top, right, bottom (32 each), point
// count (16), points (x, y: 32 each), persistent name (String); from version
// 2 the line attributes: width (32), colour (16), fill style (16), start
// shape (16), width (32), centred (8), end shape, width, centred; from
// version 3: inventor (32), rotation, start and end angle (32 each), line
// style, fill colour (16 each), font height (32), weight, posture, underline,
// text colour (16 each), contour (8), text, name, label, macro (String each),
// member count (16); from version 4 the content's length (32) and bytes;
// from version 5 the gradient (style, start and end colour: 16 each, angle
// 32, border, centre x and y: 16 each), the hatch (style, colour: 16 each,
// distance, angle: 32 each), the bitmap (8 bytes, fore and back colour: 16
// each) and the dash (dots 16, dot length 32, dashes 16, dash length and
// distance 32 each); then the members' records.
bool DrawObject::Store(ObStream& stream) const {
    // The type of each field decides how many bytes are written, so changing a member's type
    // changes the format. There is no version parameter: the full layout is always written, and a
    // new field needs a new version and a matching test in Load.
    stream << kind_ << layer_ << rect_.Left() << rect_.Top() << rect_.Right() << rect_.Bottom()
           << uint16_t(points_.size());
    for (const Point& p : points_) stream << p.x << p.y;
    stream << persistName_;
    stream << attr_.lineWidth << attr_.lineColor << attr_.fillStyle << attr_.startShape << attr_.startWidth
           << attr_.startCenter << attr_.endShape << attr_.endWidth << attr_.endCenter;
    stream << inventor_ << rotation_ << startAngle_ << endAngle_ << attr_.lineStyle << attr_.fillColor
           << attr_.fontHeight << attr_.weight << attr_.posture << attr_.underline << attr_.textColor
           << attr_.contour << text_ << name_ << label_ << macro_ << uint16_t(members_.size());
    // The length is written even when it is 0, since Load always expects it from version 4 on.
    stream << uint32_t(data_.size());
    if (!data_.empty()) stream.Write(data_.data(), uint32_t(data_.size()));
    const DrawGradient& g = attr_.gradient;
    const DrawHatch& h = attr_.hatch;
    const DrawBitmap& bm = attr_.bitmap;
    const DrawDash& d = attr_.dash;
    stream << g.style << g.startColor << g.endColor << g.angle << g.border << g.centreX << g.centreY;
    stream << h.style << h.color << h.distance << h.angle;
    stream.Write(bm.bits, 8);
    stream << bm.foreColor << bm.backColor;
    stream << d.dots << d.dotLength << d.dashes << d.dashLength << d.distance;
    // Members follow the complete record of their group, each with its own members behind it;
    // their count was written earlier.
    for (const auto& m : members_)
        if (!m->Store(stream)) return false;
    return stream.GetError() == ERRCODE_NONE;
}

std::unique_ptr<DrawObject> DrawObject::Load(ObStream& stream, uint16_t version, int depth) {
    // Marks the stream as failed for values that were read properly but cannot be right.
    auto damaged = [&stream]() -> std::unique_ptr<DrawObject> {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return nullptr;
    };
    uint16_t kind = 0, count = 0;
    uint8_t layer = 0;
    int32_t l = 0, t = 0, r = 0, b = 0;
    stream >> kind >> layer >> l >> t >> r >> b >> count;
    if (stream.GetError() != ERRCODE_NONE) return nullptr;
    // Tested before the vector is made, so a damaged count cannot ask for more than 8192 points.
    if (count > kMaxPoints) return damaged();
    std::vector<Point> points(count);
    for (Point& p : points) stream >> p.x >> p.y;
    String persist;
    stream >> persist;
    DrawAttr attr;
    // A version 1 record has no line attributes and keeps the defaults of DrawAttr.
    if (version >= 2)
        stream >> attr.lineWidth >> attr.lineColor >> attr.fillStyle >> attr.startShape >> attr.startWidth >>
            attr.startCenter >> attr.endShape >> attr.endWidth >> attr.endCenter;
    if (stream.GetError() != ERRCODE_NONE) return nullptr;
    // No record, of any version, holds a fill beyond the bitmap.
    if (attr.fillStyle > DRAWFILL_BITMAP) return damaged();
    // This constructor serves for every kind; points, and later members, are put in afterwards.
    auto object = std::make_unique<DrawObject>(kind, Rectangle(l, t, r, b), layer);
    object->attr_ = attr;
    object->points_ = std::move(points);
    object->persistName_ = persist;
    if (version < 3) {
        // Kind 4 was the polygon of any number of points; there were no
        // groups.
        if (kind == DRAWOBJ_GROUP) return damaged();
        if (kind == 4) object->kind_ = DRAWOBJ_POLYLINE;
        return object;
    }
    uint16_t members = 0;
    stream >> object->inventor_ >> object->rotation_ >> object->startAngle_ >> object->endAngle_ >>
        object->attr_.lineStyle >> object->attr_.fillColor >> object->attr_.fontHeight >> object->attr_.weight >>
        object->attr_.posture >> object->attr_.underline >> object->attr_.textColor >> object->attr_.contour >>
        object->text_ >> object->name_ >> object->label_ >> object->macro_ >> members;
    if (stream.GetError() != ERRCODE_NONE) return nullptr;
    if (object->inventor_ != DRAW_INVENTOR && object->inventor_ != DRAW_INVENTOR_CONTROL) return damaged();
    if (object->inventor_ == DRAW_INVENTOR_CONTROL && !IsDrawControlKind(kind)) return damaged();
    // The same range NormAngle produces, so angles set through SetAngles and Rotate pass.
    if (object->rotation_ < 0 || object->rotation_ >= kFullCircle || object->startAngle_ < 0 ||
        object->startAngle_ >= kFullCircle || object->endAngle_ < 0 || object->endAngle_ >= kFullCircle)
        return damaged();
    if (version >= 4) {
        uint32_t length = 0;
        stream >> length;
        if (stream.GetError() != ERRCODE_NONE) return nullptr;
        // The limit comes before the resize, so a damaged length cannot claim a huge block of
        // memory.
        if (length > kMaxData) return damaged();
        object->data_.resize(length);
        if (length && stream.Read(object->data_.data(), length) != length) return damaged();
    }
    // Older records keep the default gradient, hatch, bitmap and dash.
    if (version >= 5) {
        DrawAttr& a = object->attr_;
        DrawGradient& g = a.gradient;
        DrawHatch& h = a.hatch;
        DrawDash& d = a.dash;
        stream >> g.style >> g.startColor >> g.endColor >> g.angle >> g.border >> g.centreX >> g.centreY;
        stream >> h.style >> h.color >> h.distance >> h.angle;
        if (stream.Read(a.bitmap.bits, 8) != 8) return nullptr;
        stream >> a.bitmap.foreColor >> a.bitmap.backColor;
        stream >> d.dots >> d.dotLength >> d.dashes >> d.dashLength >> d.distance;
        if (stream.GetError() != ERRCODE_NONE) return nullptr;
        // These angles have a range of their own, not the 0..35999 of the object's: 3599 passes
        // and 3600 is refused.
        const auto angle = [](int32_t n) { return n >= 0 && n < 3600; };
        // The hatch distance must be at least 1, while dash lengths and their distance may be 0.
        if (g.style > 5 || !angle(g.angle) || g.border > 100 || g.centreX > 100 ||
            g.centreY > 100 || h.style > 2 || h.distance <= 0 || !angle(h.angle) || d.dots > kMaxDashes ||
            d.dashes > kMaxDashes || d.dotLength < 0 || d.dashLength < 0 || d.distance < 0)
            return damaged();
    }
    const bool group = object->IsGroup();
    // A group must have members and any other kind must have none: a group with 0 is refused, and
    // so is a rectangle with 1.
    if (members > kMaxMembers || (members > 0) != group || (group && depth >= kMaxDepth)) return damaged();
    for (uint16_t i = 0; i < members; ++i) {
        std::unique_ptr<DrawObject> m = Load(stream, version, depth + 1);
        // One bad member fails the whole object; what was read so far is freed with it, and no
        // partial group is handed out.
        if (!m) return nullptr;
        object->members_.push_back(std::move(m));
    }
    return object;
}

#include "core/TxDrawLayer.h"

#include <algorithm>

#include "core/TxAddress.h"
#include "core/TxDocument.h"
#include "rtools/ObStream.h"

namespace {

// Limits that the stored records are tested against.
constexpr uint16_t kMaxPages = TX_MAXTAB + 1;
constexpr uint16_t kMaxLayers = 255;
constexpr uint16_t kMaxPoints = 8192;
// 2: objects carry their attributes (TxDrawAttr); 1 is read too.
constexpr uint16_t kStoreVersion = 2;
constexpr uint16_t kStoreVersionNoAttr = 1;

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

int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int32_t Scale(int32_t ref, int32_t v, int32_t num, int32_t den) {
    if (den == 0) return v;
    return Clamp32(int64_t(ref) + (int64_t(v) - ref) * num / den);
}

}  // namespace

void TwipsToDrawUnits(int32_t& value) { value = Clamp32(int64_t(double(value) * TXDRAW_TWIPS_TO_UNITS)); }

int32_t DrawUnitsToTwips(int32_t value) { return Clamp32(int64_t(double(value) * TXDRAW_UNITS_TO_TWIPS)); }

// ---------------------------------------------------------------------------
// TxDrawObject

TxDrawObject::TxDrawObject(uint16_t kind, const Rectangle& rect, uint8_t layer)
    : kind_(kind), layer_(layer), rect_(rect) {}

TxDrawObject::TxDrawObject(uint16_t kind, std::vector<Point> points, uint8_t layer)
    : kind_(kind), layer_(layer), points_(std::move(points)) {}

void TxDrawObject::SetPoint(const Point& p, uint16_t i) {
    if (i < points_.size()) points_[i] = p;
}

Rectangle TxDrawObject::GetRect() const { return IsPolyObject() ? BoundsOf(points_) : rect_; }

void TxDrawObject::MoveTo(const Point& topLeft) {
    const Rectangle r = GetRect();
    Move(topLeft.x - r.Left(), topLeft.y - r.Top());
}

void TxDrawObject::Move(int32_t dx, int32_t dy) {
    if (IsPolyObject()) {
        for (Point& p : points_) p = Point(Clamp32(int64_t(p.x) + dx), Clamp32(int64_t(p.y) + dy));
    } else {
        rect_.Move(dx, dy);
    }
}

void TxDrawObject::Resize(const Point& ref, int32_t xNum, int32_t xDen, int32_t yNum, int32_t yDen) {
    if (IsPolyObject()) {
        for (Point& p : points_) p = Point(Scale(ref.x, p.x, xNum, xDen), Scale(ref.y, p.y, yNum, yDen));
        return;
    }
    // The size scales, so that a rectangle stretched about its own corner
    // grows by exactly the stretch.
    const int32_t w = rect_.Right() - rect_.Left() + 1;
    const int32_t h = rect_.Bottom() - rect_.Top() + 1;
    const int32_t left = Scale(ref.x, rect_.Left(), xNum, xDen);
    const int32_t top = Scale(ref.y, rect_.Top(), yNum, yDen);
    const int32_t nw = xDen ? Clamp32(int64_t(w) * xNum / xDen) : w;
    const int32_t nh = yDen ? Clamp32(int64_t(h) * yNum / yDen) : h;
    rect_ = Rectangle(left, top, Clamp32(int64_t(left) + nw - 1), Clamp32(int64_t(top) + nh - 1));
}

// Record: kind (16), layer (8), left, top, right, bottom (32 each), point
// count (16), points (x, y: 32 each), persistent name (String).
bool TxDrawObject::Store(ObStream& stream) const {
    stream << kind_ << layer_ << rect_.Left() << rect_.Top() << rect_.Right() << rect_.Bottom()
           << uint16_t(points_.size());
    for (const Point& p : points_) stream << p.x << p.y;
    stream << persistName_;
    stream << attr_.lineWidth << attr_.lineColor << attr_.fillStyle << attr_.startShape << attr_.startWidth
           << attr_.startCenter << attr_.endShape << attr_.endWidth << attr_.endCenter;
    return stream.GetError() == ERRCODE_NONE;
}

std::unique_ptr<TxDrawObject> TxDrawObject::Load(ObStream& stream, uint16_t version) {
    uint16_t kind = 0, count = 0;
    uint8_t layer = 0;
    int32_t l = 0, t = 0, r = 0, b = 0;
    stream >> kind >> layer >> l >> t >> r >> b >> count;
    if (stream.GetError() != ERRCODE_NONE) return nullptr;
    if (count > kMaxPoints) {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return nullptr;
    }
    std::vector<Point> points(count);
    for (Point& p : points) stream >> p.x >> p.y;
    String name;
    stream >> name;
    TxDrawAttr attr;
    if (version >= kStoreVersion)
        stream >> attr.lineWidth >> attr.lineColor >> attr.fillStyle >> attr.startShape >> attr.startWidth >>
            attr.startCenter >> attr.endShape >> attr.endWidth >> attr.endCenter;
    if (stream.GetError() != ERRCODE_NONE) return nullptr;
    auto object = std::make_unique<TxDrawObject>(kind, Rectangle(l, t, r, b), layer);
    object->attr_ = attr;
    object->points_ = std::move(points);
    object->persistName_ = name;
    return object;
}

// ---------------------------------------------------------------------------
// TxDrawPage

TxDrawObject* TxDrawPage::InsertObject(std::unique_ptr<TxDrawObject> object) {
    if (!object) return nullptr;
    objects_.push_back(std::move(object));
    return objects_.back().get();
}

void TxDrawPage::RemoveObject(uint16_t i) {
    if (i < objects_.size()) objects_.erase(objects_.begin() + i);
}

PLX_IMPL_TYPEINFO(TxDrawLayerHint, PlxHint)

void TxDrawUndoGroup::Undo() {
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) (*it)->Undo();
}

// ---------------------------------------------------------------------------
// TxDrawLayer

TxDrawLayer::TxDrawLayer(TxDocument* doc, const String& name) : name_(name), doc_(doc) {
    layers_.push_back({String("vorne"), TXLAYER_FRONT});
    layers_.push_back({String("hinten"), TXLAYER_BACK});
    layers_.push_back({String("intern"), TXLAYER_INTERN});
}

TxDrawLayer::~TxDrawLayer() { BroadcastDying(); }

bool TxDrawLayer::GetLayerIdByName(const String& name, uint8_t& id) const {
    for (const Layer& layer : layers_) {
        if (layer.name == name) {
            id = layer.id;
            return true;
        }
    }
    return false;
}

void TxDrawLayer::InsertTablePage(uint16_t tab) {
    if (tab > TX_MAXTAB) return;
    auto page = std::make_unique<TxDrawPage>();
    if (tab >= pages_.size()) {
        pages_.resize(tab + 1);
        pages_[tab] = std::move(page);
    } else if (!pages_[tab]) {
        pages_[tab] = std::move(page);
    } else {
        pages_.insert(pages_.begin() + tab, std::move(page));
        if (pages_.size() > kMaxPages) pages_.resize(kMaxPages);
    }
}

void TxDrawLayer::SetTablePageName(uint16_t tab, const String& name) {
    if (TxDrawPage* page = GetPage(tab)) page->SetName(name);
}

void TxDrawLayer::RemoveTablePage(uint16_t tab) {
    if (!GetPage(tab)) return;
    TxDrawLayerHint hint(tab);
    Broadcast(hint);
    // A listener may have made the page go already.
    if (tab < pages_.size()) pages_[tab].reset();
    while (!pages_.empty() && !pages_.back()) pages_.pop_back();
}

void TxDrawLayer::MovePage(uint16_t from, uint16_t to) {
    if (from == to || from > TX_MAXTAB || to > TX_MAXTAB) return;
    const size_t need = size_t(std::max(from, to)) + 1;
    if (pages_.size() < need) pages_.resize(need);
    if (from < to)
        std::rotate(pages_.begin() + from, pages_.begin() + from + 1, pages_.begin() + to + 1);
    else
        std::rotate(pages_.begin() + to, pages_.begin() + from, pages_.begin() + from + 1);
    while (!pages_.empty() && !pages_.back()) pages_.pop_back();
}

int32_t TxDrawLayer::SumWidths(uint16_t tab, int32_t first, int32_t last) const {
    int32_t sum = 0;
    for (int32_t c = std::max(first, 0); c <= std::min<int32_t>(last, TX_MAXCOL); ++c)
        sum += doc_ ? doc_->GetColWidth(uint16_t(c), tab) : 0;
    return sum;
}

int32_t TxDrawLayer::SumHeights(uint16_t tab, int32_t first, int32_t last) const {
    int32_t sum = 0;
    for (int32_t r = std::max(first, 0); r <= std::min<int32_t>(last, TX_MAXROW); ++r)
        sum += doc_ ? doc_->GetRowHeight(uint16_t(r), tab) : 0;
    return sum;
}

void TxDrawLayer::MoveObjects(uint16_t tab, const Rectangle& area, const Point& offset) {
    TxDrawPage* page = GetPage(tab);
    if (!page) return;
    for (uint16_t i = 0; i < page->GetObjectCount(); ++i) {
        TxDrawObject* object = page->GetObject(i);
        if (object->IsPolyObject() && object->GetPointCount() == 2) {
            for (uint16_t p = 0; p < 2; ++p) {
                Point point = object->GetPoint(p);
                if (area.IsInside(point)) point = Point(point.x + offset.x, point.y + offset.y);
                AddUndo(new TxDrawUndoGeometry(object));
                object->SetPoint(point, p);
            }
            continue;
        }
        const Rectangle r = object->GetRect();
        if (area.IsInside(r.TopLeft())) {
            AddUndo(new TxDrawUndoMove(object, Size(offset.x, offset.y)));
            object->MoveTo(Point(r.Left() + offset.x, r.Top() + offset.y));
            continue;
        }
        const Point bottomRight(r.Right() < r.Left() ? r.Left() : r.Right(),
                                r.Bottom() < r.Top() ? r.Top() : r.Bottom());
        if (area.IsInside(bottomRight)) {
            AddUndo(new TxDrawUndoGeometry(object));
            const int32_t w = r.Right() - r.Left() + 1;
            const int32_t h = r.Bottom() - r.Top() + 1;
            object->Resize(r.TopLeft(), w + offset.x, w, h + offset.y, h);
        }
    }
}

void TxDrawLayer::MoveArea(uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, int16_t dCol,
                           int16_t dRow) {
    if (!GetPage(tab)) return;
    int32_t left = SumWidths(tab, 0, int32_t(col1) - 1);
    int32_t top = SumHeights(tab, 0, int32_t(row1) - 1);
    int32_t right = left + SumWidths(tab, col1, col2);
    int32_t bottom = top + SumHeights(tab, row1, row2);
    int32_t x = 0, y = 0;
    if (dCol > 0) x = SumWidths(tab, col1, int32_t(col1) + dCol - 1);
    if (dCol < 0) x = -SumWidths(tab, int32_t(col1) + dCol, int32_t(col1) - 1);
    if (dRow > 0) y = SumHeights(tab, row1, int32_t(row1) + dRow - 1);
    if (dRow < 0) y = -SumHeights(tab, int32_t(row1) + dRow, int32_t(row1) - 1);
    for (int32_t* v : {&left, &top, &right, &bottom, &x, &y}) TwipsToDrawUnits(*v);
    MoveObjects(tab, Rectangle(left, top, right, bottom), Point(x, y));
}

void TxDrawLayer::MoveObjectsRightOfColumn(uint16_t tab, uint16_t col, int32_t delta) {
    if (!GetPage(tab)) return;
    int32_t left = SumWidths(tab, 0, col);
    TwipsToDrawUnits(left);
    TwipsToDrawUnits(delta);
    MoveObjects(tab, Rectangle(left, 0, TXDRAW_TABLE_END, TXDRAW_TABLE_END), Point(delta, 0));
}

void TxDrawLayer::MoveObjectsBelowRow(uint16_t tab, uint16_t row, int32_t delta) {
    if (!GetPage(tab)) return;
    int32_t top = SumHeights(tab, 0, row);
    TwipsToDrawUnits(top);
    TwipsToDrawUnits(delta);
    MoveObjects(tab, Rectangle(0, top, TXDRAW_TABLE_END, TXDRAW_TABLE_END), Point(0, delta));
}

bool TxDrawLayer::HasObjectsInRows(uint16_t tab, uint16_t first, uint16_t last) {
    const TxDrawPage* page = GetPage(tab);
    if (!page) return false;
    int32_t top = SumHeights(tab, 0, int32_t(first) - 1);
    int32_t bottom = TXDRAW_TABLE_END;
    if (last != TX_MAXROW) {
        bottom = top + SumHeights(tab, first, last);
        TwipsToDrawUnits(bottom);
    }
    TwipsToDrawUnits(top);
    const Rectangle band(0, top, TXDRAW_TABLE_END, bottom);
    for (uint16_t i = 0; i < page->GetObjectCount(); ++i) {
        const Rectangle r = page->GetObject(i)->GetOuterRect();
        if (band.IsInside(r.TopLeft()) || band.IsInside(Point(r.Left(), r.Bottom()))) return true;
    }
    return false;
}

bool TxDrawLayer::GetObjectExtent(uint16_t tab, uint16_t& lastCol, uint16_t& lastRow) const {
    lastCol = lastRow = 0;
    const TxDrawPage* page = GetPage(tab);
    if (!page || page->GetObjectCount() == 0) return false;
    int32_t right = 0, bottom = 0;
    for (uint16_t i = 0; i < page->GetObjectCount(); ++i) {
        const Rectangle r = page->GetObject(i)->GetRect();
        right = std::max(right, r.Right());
        bottom = std::max(bottom, r.Bottom());
    }
    right = DrawUnitsToTwips(right);
    bottom = DrawUnitsToTwips(bottom);
    // The scans stop short of the last column and row (254 and 8190 at most).
    int32_t sum = 0;
    uint16_t c = 0;
    while (sum <= right && c < TX_MAXCOL) {
        sum += SumWidths(tab, c, c);
        ++c;
    }
    lastCol = c ? uint16_t(c - 1) : 0;
    sum = 0;
    uint16_t r = 0;
    while (sum <= bottom && r < TX_MAXROW) {
        sum += SumHeights(tab, r, r);
        ++r;
    }
    lastRow = r ? uint16_t(r - 1) : 0;
    return true;
}

void TxDrawLayer::ResetHeld() {
    held_.reset();
    heldFlag_ = 1;
}

void TxDrawLayer::BeginUndoRecording() {
    undoGroup_.reset();
    recordUndo_ = true;
}

void TxDrawLayer::AddUndo(TxDrawUndoAction* action) {
    std::unique_ptr<TxDrawUndoAction> owned(action);
    if (!recordUndo_ || !owned) return;
    if (!undoGroup_) undoGroup_ = std::make_unique<TxDrawUndoGroup>();
    undoGroup_->AddAction(std::move(owned));
}

TxDrawUndoGroup* TxDrawLayer::TakeUndoRecording() {
    recordUndo_ = false;
    return undoGroup_.release();
}

// Record: version (16), layer count (16), per layer its name (String) and id
// (8); page count (16), per position a present byte, then for a page its name
// (String), object count (16) and the object records.
bool TxDrawLayer::Store(ObStream& stream) const {
    stream << kStoreVersion << uint16_t(layers_.size());
    for (const Layer& layer : layers_) stream << layer.name << layer.id;
    stream << uint16_t(pages_.size());
    for (const auto& page : pages_) {
        stream << uint8_t(page ? 1 : 0);
        if (!page) continue;
        stream << page->GetName() << page->GetObjectCount();
        for (uint16_t i = 0; i < page->GetObjectCount(); ++i)
            if (!page->GetObject(i)->Store(stream)) return false;
    }
    return stream.GetError() == ERRCODE_NONE;
}

bool TxDrawLayer::Load(ObStream& stream) {
    heldFlag_ = 0;
    held_.reset();
    recordUndo_ = false;
    undoGroup_.reset();
    auto damaged = [&stream] {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return false;
    };
    uint16_t version = 0, layerCount = 0;
    stream >> version >> layerCount;
    if (stream.GetError() != ERRCODE_NONE) return false;
    if ((version != kStoreVersion && version != kStoreVersionNoAttr) || layerCount > kMaxLayers) return damaged();
    std::vector<Layer> layers(layerCount);
    for (Layer& layer : layers) stream >> layer.name >> layer.id;
    uint16_t pageCount = 0;
    stream >> pageCount;
    if (stream.GetError() != ERRCODE_NONE) return false;
    if (pageCount > kMaxPages) return damaged();
    std::vector<std::unique_ptr<TxDrawPage>> pages(pageCount);
    for (auto& page : pages) {
        uint8_t present = 0;
        stream >> present;
        if (stream.GetError() != ERRCODE_NONE) return false;
        if (!present) continue;
        page = std::make_unique<TxDrawPage>();
        String name;
        uint16_t objects = 0;
        stream >> name >> objects;
        if (stream.GetError() != ERRCODE_NONE) return false;
        page->SetName(name);
        for (uint16_t i = 0; i < objects; ++i) {
            std::unique_ptr<TxDrawObject> object = TxDrawObject::Load(stream, version);
            if (!object) return false;
            page->InsertObject(std::move(object));
        }
    }
    layers_ = std::move(layers);
    pages_ = std::move(pages);
    return true;
}

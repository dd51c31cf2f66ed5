/*
 * Translates changes in column widths, row heights and cell positions into shifts, stretches and
 * undo actions for the drawing objects on each table's page. The row, column and area moves first
 * sum the document's current widths and heights in twips, convert the sums to drawing units, and
 * then hand a rectangle and an offset to MoveObjects, which alone changes objects. The callers
 * must therefore run while the document still reports the geometry from before the change. Undo
 * actions collect in one group between BeginUndoRecording and TakeUndoRecording.
 */
#include "core/TxDrawLayer.h"

#include <algorithm>
#include <new>

#include "core/TxAddress.h"
#include "core/TxDocument.h"
#include "rtools/ObStream.h"

namespace {

// Positions of the pages: one per table slot.
constexpr uint16_t kMaxPages = TX_MAXTAB + 1;

// Callers add in 64 bits and saturate here, so INT32_MAX plus 5 stays INT32_MAX instead of
// wrapping to a negative coordinate.
int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

namespace {
DrawObjectFactory fnBeforeControls = nullptr;
}  // namespace

void TxCreateFormControlObject(DrawCreateRecord& rRecord) {
    if (rRecord.nInventor == DRAW_INVENTOR_CONTROL && IsDrawControlKind(rRecord.nIdentifier)) {
        rRecord.pResult.reset(new (std::nothrow)
                                  DrawObject(rRecord.nIdentifier, Rectangle(), TXLAYER_FRONT, DRAW_INVENTOR_CONTROL));
        if (rRecord.pResult) return;
    }
    // Reached for foreign records and also for a control whose allocation failed.
    if (fnBeforeControls) fnBeforeControls(rRecord);
}

void TxInstallFormControlFactory() {
    DrawObjectFactory fnBefore = DrawSetObjectFactory(TxCreateFormControlObject);
    // On a second install the factory returned is this one; keeping it as the predecessor would
    // make the function above call itself without end.
    if (fnBefore != TxCreateFormControlObject) fnBeforeControls = fnBefore;
}

// Truncation means 100 twips become 175 units, not 176. Results beyond 32 bits saturate.
void TwipsToDrawUnits(int32_t& value) { value = Clamp32(int64_t(double(value) * TXDRAW_TWIPS_TO_UNITS)); }

int32_t DrawUnitsToTwips(int32_t value) { return Clamp32(int64_t(double(value) * TXDRAW_UNITS_TO_TWIPS)); }

PLX_IMPL_TYPEINFO(TxDrawLayerHint, PlxHint)

// ---------------------------------------------------------------------------
// TxDrawLayer

TxDrawLayer::TxDrawLayer(TxDocument* doc, const String& name) : name_(name), doc_(doc) {
    NewLayer(String("vorne"), TXLAYER_FRONT);
    NewLayer(String("hinten"), TXLAYER_BACK);
    NewLayer(String("intern"), TXLAYER_INTERN);
}

TxDrawLayer::~TxDrawLayer() {
    // Listeners are told while the model still has its contents, before Clear.
    BroadcastDying();
    Clear();
}

// GetPage casts to TxDrawPage without a check, so pages made for this model have to be of that
// type. The result is null when memory runs out.
std::unique_ptr<DrawPage> TxDrawLayer::AllocPage() { return std::unique_ptr<DrawPage>(new (std::nothrow) TxDrawPage); }

void TxDrawLayer::InsertTablePage(uint16_t tab) {
    if (tab > TX_MAXTAB) return;
    InsertPage(AllocPage(), tab, kMaxPages);
}

void TxDrawLayer::SetTablePageName(uint16_t tab, const String& name) {
    if (TxDrawPage* page = GetPage(tab)) page->SetName(name);
}

void TxDrawLayer::RemoveTablePage(uint16_t tab) {
    if (!GetPage(tab)) return;
    TxDrawLayerHint hint(tab);
    Broadcast(hint);
    // A listener may have made the page go already.
    DeletePage(tab);
}

void TxDrawLayer::MovePage(uint16_t from, uint16_t to) {
    if (from > TX_MAXTAB || to > TX_MAXTAB) return;
    // The qualifier is needed: this method hides the base one, and a plain call would recurse.
    DrawModel::MovePage(from, to);
}

// Bounds are cut to the table and an inverted range gives 0, so callers may pass column 0 minus 1
// as the last column to get an empty sum.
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
    if (!page || movesHeld_) return;
    DrawObjectIterator it(page, DRAWITER_PAGE);
    while (DrawObject* object = it.Next()) {
        if (object->IsPolyObject() && object->GetPointCount() == 2) {
            for (uint16_t p = 0; p < 2; ++p) {
                // A point at 300 with offset -500 stops at 0. One already at -20 stays there, but
                // can still move right.
                Point point = object->GetPoint(p);
                // A point moved left of or above the table stops at its edge.
                if (area.IsInside(point))
                    point = Point(std::max<int32_t>(Clamp32(int64_t(point.x) + offset.x), std::min(point.x, 0)),
                                  std::max<int32_t>(Clamp32(int64_t(point.y) + offset.y), std::min(point.y, 0)));
                AddUndo(new DrawUndoGeometry(object));
                object->SetPoint(point, p);
            }
            continue;
        }
        const Rectangle r = object->GetRect();
        // The top-left corner decides first: such an object moves whole, even when its other
        // corner lies outside the area, and is not stretched as well.
        if (area.IsInside(r.TopLeft())) {
            // Not past the table's left or top edge: the object stops there
            // instead of leaving the table.
            const int32_t dx = std::max<int32_t>(offset.x, -std::max(r.Left(), 0));
            const int32_t dy = std::max<int32_t>(offset.y, -std::max(r.Top(), 0));
            // The action gets the limited shift, so undo takes back just the distance moved: left
            // edge 300 with offset -500 gives -300.
            AddUndo(new DrawUndoMove(object, Size(dx, dy)));
            object->MoveTo(Point(r.Left() + dx, r.Top() + dy));
            continue;
        }
        // A rectangle whose right or bottom edge precedes its opposite edge is tested as if it had
        // no extent in that direction.
        const Point bottomRight(r.Right() < r.Left() ? r.Left() : r.Right(),
                                r.Bottom() < r.Top() ? r.Top() : r.Bottom());
        if (area.IsInside(bottomRight)) {
            AddUndo(new DrawUndoGeometry(object));
            // Both edges belong to the rectangle, so 100 to 299 is 200 wide. Offset 50 then scales
            // by 250/200 and offset -250 by 1/200, with the top-left corner fixed.
            const int32_t w = r.Right() - r.Left() + 1;
            const int32_t h = r.Bottom() - r.Top() + 1;
            // Shrunk at most to one unit: an offset of the size or more
            // would collapse or mirror the object.
            object->Resize(r.TopLeft(), std::max<int32_t>(Clamp32(int64_t(w) + offset.x), 1), w,
                           std::max<int32_t>(Clamp32(int64_t(h) + offset.y), 1), h);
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
    // The shift is the width of the columns passed over: from column 3, a dCol of 2 sums columns 3
    // and 4, while -2 sums columns 1 and 2 and negates the result.
    if (dCol > 0) x = SumWidths(tab, col1, int32_t(col1) + dCol - 1);
    if (dCol < 0) x = -SumWidths(tab, int32_t(col1) + dCol, int32_t(col1) - 1);
    if (dRow > 0) y = SumHeights(tab, row1, int32_t(row1) + dRow - 1);
    if (dRow < 0) y = -SumHeights(tab, int32_t(row1) + dRow, int32_t(row1) - 1);
    // Converting after summing truncates once per value: three columns of 100 twips give 527
    // units, where converting each would give 525.
    for (int32_t* v : {&left, &top, &right, &bottom, &x, &y}) TwipsToDrawUnits(*v);
    MoveObjects(tab, Rectangle(left, top, right, bottom), Point(x, y));
}

void TxDrawLayer::MoveObjectsRightOfColumn(uint16_t tab, uint16_t col, int32_t delta) {
    if (!GetPage(tab)) return;
    // The sum includes the column itself and so ends at its right edge. With two columns of 1000
    // twips, col 1 and delta 500, the area starts at 3514 units and the shift is 878.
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
        // Adds to top while that is still in twips, which is why top is converted only afterwards.
        bottom = top + SumHeights(tab, first, last);
        TwipsToDrawUnits(bottom);
    }
    TwipsToDrawUnits(top);
    const Rectangle band(0, top, TXDRAW_TABLE_END, bottom);
    DrawObjectIterator it(page, DRAWITER_FLAT);
    while (const DrawObject* object = it.Next()) {
        const Rectangle r = object->GetOuterRect();
        if (band.IsInside(r.TopLeft()) || band.IsInside(Point(r.Left(), r.Bottom()))) return true;
    }
    return false;
}

bool TxDrawLayer::GetObjectExtent(uint16_t tab, uint16_t& lastCol, uint16_t& lastRow) const {
    lastCol = lastRow = 0;
    const TxDrawPage* page = GetPage(tab);
    if (!page || page->GetObjectCount() == 0) return false;
    // Starting from 0 keeps objects wholly left of or above the table from giving a negative
    // extent.
    int32_t right = 0, bottom = 0;
    DrawObjectIterator it(page, DRAWITER_PAGE);
    while (const DrawObject* object = it.Next()) {
        const Rectangle r = object->GetBoundRect();
        right = std::max(right, r.Right());
        bottom = std::max(bottom, r.Bottom());
    }
    right = DrawUnitsToTwips(right);
    bottom = DrawUnitsToTwips(bottom);
    // The scans reach the last column and row too.
    int32_t sum = 0;
    uint16_t c = 0;
    // An edge exactly on a column boundary counts the next column: with widths of 1000, both 2000
    // and 2500 twips give column 2.
    while (sum <= right && c <= TX_MAXCOL) {
        sum += SumWidths(tab, c, c);
        ++c;
    }
    lastCol = c ? uint16_t(c - 1) : 0;
    sum = 0;
    uint16_t r = 0;
    while (sum <= bottom && r <= TX_MAXROW) {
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
    // Drops a group from an earlier recording that nobody took.
    undoGroup_.reset();
    recordUndo_ = true;
}

void TxDrawLayer::AddUndo(DrawUndoAction* action) {
    // Ownership is taken before the test, so the early return frees the action.
    std::unique_ptr<DrawUndoAction> owned(action);
    if (!recordUndo_ || !owned) return;
    if (!undoGroup_) undoGroup_ = std::make_unique<DrawUndoGroup>();
    undoGroup_->AddAction(std::move(owned));
}

DrawUndoGroup* TxDrawLayer::TakeUndoRecording() {
    recordUndo_ = false;
    // The caller must delete the group; the layer keeps no pointer to it.
    return undoGroup_.release();
}

bool TxDrawLayer::Store(ObStream& stream) const { return WriteDrawModel(stream); }

bool TxDrawLayer::Load(ObStream& stream) {
    // These resets come before reading, so they hold even when the read fails.
    heldFlag_ = 0;
    held_.reset();
    recordUndo_ = false;
    undoGroup_.reset();
    return ReadDrawModel(stream, kMaxPages);
}

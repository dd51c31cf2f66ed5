/*
 * Draws and removes the arrows that show which cells a formula reads, with no record of what is
 * shown other than the drawing page. The walks find references in the formulas' compiled code, and
 * the geometry of two-point lines tells whether an arrow already stands. Showing repeats a
 * recursive walk with a growing depth limit until a pass draws something new; removing measures
 * the deepest drawn level first and then walks again to take that level away. marks_ holds the
 * cells on the current path, which ends walks in circular references; a walk must take back the
 * marks it set before it returns.
 */
#include "data/TxDetective.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxDocumentIterator.h"
#include "core/TxFormulaCell.h"
#include "formula/TxFormulaCompiler.h"

namespace {

// Results of the trace walks.
constexpr int kLimit = 0;  // the level limit stopped the walk
constexpr int kDrawn = 1;  // an arrow was made
constexpr int kNothing = 2;
constexpr int kCycle = 3;  // only cycles were met

// The Show loops try the limits 0 to 999 one after another; the error walk starts with 1000
// straight away and makes a single pass.
constexpr uint16_t kMaxLevel = 999;
constexpr uint16_t kErrorLevel = 1000;
constexpr int32_t kRangeLineWidth = 50;
constexpr int32_t kFrameTolerance = 50;
constexpr int32_t kDecorationWidth = 200;
// Decoration shapes: a dot at the start, an arrow head at the end.
constexpr uint16_t kStartShape = 2;
constexpr uint16_t kEndShape = 0;
// How far up and left of the formula the marker of another table starts.
constexpr int32_t kOtherTableOffset = 400;

// The cast cuts the fraction off toward zero. Widths are summed in twips and converted once, so
// that the cut does not add up from column to column.
int32_t ToUnits(int64_t twips) { return int32_t(double(twips) * TXDRAW_TWIPS_TO_UNITS); }

// The combination rule of a deeper result: a limit keeps a drawn result, a
// drawn result wins, a cycle turns "nothing" into "cycle".
void Combine(int& result, int deeper) {
    // A cycle after a limit leaves the limit, so that the Show loops still try the next depth:
    // kNothing combined with kLimit and then kCycle gives kLimit.
    if (deeper == kLimit)
        result = result == kDrawn ? kDrawn : kLimit;
    else if (deeper == kDrawn)
        result = kDrawn;
    else if (deeper == kCycle && result == kNothing)
        result = kCycle;
}

bool IsArrow(const DrawObject& object) {
    return object.GetLayer() == TXLAYER_INTERN && object.IsPolyObject() && object.GetPointCount() == 2;
}

}  // namespace

// ---------------------------------------------------------------------------
// Geometry

Point TxDetective::GetCellPlace(uint16_t col, uint16_t row) const {
    // Columns past the last one add no width, so column 256 gives the right edge, where the frame
    // of a range ending in column 255 closes.
    int64_t x = 0, y = 0;
    for (uint16_t c = 0; c < col && c <= TX_MAXCOL; ++c) x += doc_->GetColWidth(c, tab_);
    for (uint16_t r = 0; r < row && r <= TX_MAXROW; ++r) y += doc_->GetRowHeight(r, tab_);
    return Point(ToUnits(x), ToUnits(y));
}

// The point lies a quarter of the width and half the height into the cell: for a cell at 2000
// twips and 1000 wide, x is 2250 before scaling. Lying inside the cell is what lets HasArrow
// recognise the cells of an arrow again.
Point TxDetective::GetAnchor(uint16_t col, uint16_t row) const {
    int64_t x = 0, y = 0;
    for (uint16_t c = 0; c < col && c <= TX_MAXCOL; ++c) x += doc_->GetColWidth(c, tab_);
    for (uint16_t r = 0; r < row && r <= TX_MAXROW; ++r) y += doc_->GetRowHeight(r, tab_);
    // In twips first, then scaled once, as the place itself.
    const double ax = double(x) + doc_->GetColWidth(col, tab_) / 4.0;
    const double ay = double(y) + doc_->GetRowHeight(row, tab_) / 2.0;
    return Point(int32_t(ax * TXDRAW_TWIPS_TO_UNITS), int32_t(ay * TXDRAW_TWIPS_TO_UNITS));
}

Rectangle TxDetective::GetCellRect(uint16_t col, uint16_t row) const {
    const Point place = GetCellPlace(col, row);
    return Rectangle(place, Size(ToUnits(doc_->GetColWidth(col, tab_)), ToUnits(doc_->GetRowHeight(row, tab_))));
}

// The far corner is the place of the cell after the last one, hence the + 1: a range of columns 1
// to 3 ends where column 4 starts.
Rectangle TxDetective::GetFrameRect(const Ref& ref) const {
    return Rectangle(GetCellPlace(ref.col1, ref.row1), GetCellPlace(uint16_t(ref.col2 + 1), uint16_t(ref.row2 + 1)));
}

// ---------------------------------------------------------------------------
// Cells and references

TxDetective::Attr TxDetective::MakeAttr() {
    // Line width and colour of the arrow are left open, as InsertArrow sets them for each
    // reference.
    Attr attr;
    attr.frame.lineColor = TXDETECTIVE_COLOR;
    attr.frame.fillStyle = 0;
    attr.arrow.startShape = kStartShape;
    attr.arrow.startWidth = kDecorationWidth;
    attr.arrow.startCenter = 1;
    attr.arrow.endShape = kEndShape;
    attr.arrow.endWidth = kDecorationWidth;
    attr.arrow.endCenter = 0;
    return attr;
}

TxDrawPage* TxDetective::GetPage() const {
    TxDrawLayer* layer = doc_ ? doc_->GetDrawLayer() : nullptr;
    return layer ? layer->GetPage(tab_) : nullptr;
}

TxFormulaCell* TxDetective::GetFormula(uint16_t col, uint16_t row) const {
    TxCell* cell = doc_->GetCell(col, row, tab_);
    return cell && cell->GetCellType() == CELLTYPE_FORMULA ? static_cast<TxFormulaCell*>(cell) : nullptr;
}

template <class F>
void TxDetective::ForEachRef(TxFormulaCell& cell, F&& f) const {
    // The code is copied: a formula computed during the walk (an error test)
    // may make its code anew.
    const uint16_t len = cell.GetRPNLen();
    if (len == 0 || !cell.GetRPN()) return;
    auto rpn = std::make_unique<uint8_t[]>(len);
    std::memcpy(rpn.get(), cell.GetRPN(), len);
    TxFormulaCompiler walker(static_cast<const uint8_t*>(rpn.get()), len);
    uint16_t pos = 0;
    for (uint8_t kind = walker.GetNextRPNRef(pos); kind != TXWALK_END; kind = walker.GetNextRPNRef(pos)) {
        Ref ref{};
        ref.col1 = walker.GetRefCol(pos);
        ref.row1 = walker.GetRefRow(pos);
        uint16_t t1 = walker.GetRefTab(pos), t2 = t1;
        ref.col2 = ref.col1;
        ref.row2 = ref.row1;
        if (kind == TXWALK_DOUBLE) {
            ref.col2 = walker.GetRefCol2(pos);
            ref.row2 = walker.GetRefRow2(pos);
            t2 = walker.GetRefTab2(pos);
        }
        // Corners and tables are ordered so that the larger ones alone decide whether the
        // reference is in bounds, and so that the overlap tests of the dependents can rely on
        // first <= last.
        if (ref.col1 > ref.col2) std::swap(ref.col1, ref.col2);
        if (ref.row1 > ref.row2) std::swap(ref.row1, ref.row2);
        if (t1 > t2) std::swap(t1, t2);
        // A reference to a deleted table or outside the bounds leads nowhere.
        if (t2 > TX_MAXTAB || !ValidColRow(ref.col2, ref.row2)) continue;
        // A reference over tables 1 to 3 counts as on this table when tab_ is 2; one over tables 3
        // to 4 does not.
        ref.onTable = t1 <= tab_ && tab_ <= t2;
        f(ref);
    }
}

template <class F>
void TxDetective::ForEachFormula(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, F&& f) const {
    // Positions first: the walk below draws and computes, the cells stay.
    std::vector<std::pair<uint16_t, uint16_t>> cells;
    TxCellIterator it(doc_, col1, row1, tab_, col2, row2, tab_);
    for (TxCell* cell = it.GetFirst(); cell; cell = it.GetNext())
        if (cell->GetCellType() == CELLTYPE_FORMULA) cells.emplace_back(it.GetCol(), it.GetRow());
    for (const auto& [col, row] : cells) f(col, row);
}

bool TxDetective::FindErrorCell(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t& errCol,
                                uint16_t& errRow) const {
    bool found = false;
    // The walk has no early end, so with several errors the last one met is reported.
    ForEachFormula(col1, row1, col2, row2, [&](uint16_t col, uint16_t row) {
        TxFormulaCell* cell = GetFormula(col, row);
        if (cell && cell->GetErrCode() != 0) {
            errCol = col;
            errRow = row;
            found = true;
        }
    });
    return found;
}

// ---------------------------------------------------------------------------
// Arrows

bool TxDetective::HasArrow(uint16_t fromCol, uint16_t fromRow, uint16_t toCol, uint16_t toRow) const {
    const TxDrawPage* page = GetPage();
    if (!page) return false;
    const Rectangle from = GetCellRect(fromCol, fromRow), to = GetCellRect(toCol, toRow);
    for (uint16_t i = 0; i < page->GetObjectCount(); ++i) {
        const DrawObject& object = *page->GetObject(i);
        // The marker of another table is left out: its start lies up and left of the formula and
        // may fall into an unrelated cell.
        if (IsArrow(object) && object.GetAttr().startShape != TXDETECTIVE_OTHERTABLE_SHAPE &&
            from.IsInside(object.GetPoint(0)) && to.IsInside(object.GetPoint(1)))
            return true;
    }
    return false;
}

bool TxDetective::HasOtherTableArrow(uint16_t toCol, uint16_t toRow) const {
    const TxDrawPage* page = GetPage();
    if (!page) return false;
    const Rectangle to = GetCellRect(toCol, toRow);
    for (uint16_t i = 0; i < page->GetObjectCount(); ++i) {
        const DrawObject& object = *page->GetObject(i);
        if (IsArrow(object) && object.GetAttr().startShape == TXDETECTIVE_OTHERTABLE_SHAPE &&
            to.IsInside(object.GetPoint(1)))
            return true;
    }
    return false;
}

// Besides a missing page, false means that the arrow stands already, and the walks take this as
// the sign to go deeper. Width and colour in attr.arrow are set anew for each arrow from this
// table.
bool TxDetective::InsertArrow(uint16_t col, uint16_t row, const Ref& ref, Attr& attr) {
    TxDrawPage* page = GetPage();
    if (!page) return false;
    const Point target = GetAnchor(col, row);
    if (!ref.onTable) {
        if (HasOtherTableArrow(col, row)) return false;
        const Rectangle rect = GetCellRect(col, row);
        DrawAttr marker = attr.arrow;
        marker.startShape = TXDETECTIVE_OTHERTABLE_SHAPE;
        marker.lineWidth = 0;
        marker.lineColor = TXDETECTIVE_COLOR;
        // Near the table's edge the start is held at 0: a cell with its left edge at 300 would
        // otherwise start the line at -100.
        const Point start(std::max(0, rect.Left() - kOtherTableOffset), std::max(0, rect.Top() - kOtherTableOffset));
        auto line = std::make_unique<DrawObject>(DRAWOBJ_LINE, std::vector<Point>{start, target}, TXLAYER_INTERN);
        line->SetAttr(marker);
        page->InsertObject(std::move(line));
        return true;
    }
    if (HasArrow(ref.col1, ref.row1, col, row)) return false;
    if (ref.IsRange()) {
        auto frame = std::make_unique<DrawObject>(DRAWOBJ_RECT, GetFrameRect(ref), TXLAYER_INTERN);
        frame->SetAttr(attr.frame);
        page->InsertObject(std::move(frame));
    }
    attr.arrow.lineWidth = ref.IsRange() ? kRangeLineWidth : 0;
    uint16_t ec = 0, er = 0;
    attr.arrow.lineColor =
        FindErrorCell(ref.col1, ref.row1, ref.col2, ref.row2, ec, er) ? TXDETECTIVE_ERRORCOLOR : TXDETECTIVE_COLOR;
    auto line = std::make_unique<DrawObject>(DRAWOBJ_LINE, std::vector<Point>{GetAnchor(ref.col1, ref.row1), target},
                                               TXLAYER_INTERN);
    line->SetAttr(attr.arrow);
    page->InsertObject(std::move(line));
    return true;
}

// ---------------------------------------------------------------------------
// Precedents

int TxDetective::TracePred(uint16_t col, uint16_t row, Attr& attr, uint16_t depth) {
    TxFormulaCell* cell = GetFormula(col, row);
    if (!cell) return kNothing;
    // Marks cover the path and not the whole walk: a cell read by two branches is followed on
    // both, while a cell met again below itself ends the branch.
    if (IsMarked(col, row)) return kCycle;
    Mark(col, row);
    int result = kNothing;
    ForEachRef(*cell, [&](const Ref& ref) {
        // A missing arrow is drawn and the branch stops there. With C1 reading B1 and B1 reading
        // A1, the first ShowPred on C1 draws B1 to C1 at limit 0; the next finds it, gets kLimit,
        // and draws A1 to B1 at limit 1.
        if (InsertArrow(col, row, ref, attr)) {
            result = kDrawn;
        } else if (depth >= attr.level) {
            Combine(result, kLimit);
        } else if (ref.onTable) {
            Combine(result, ref.IsRange() ? TracePredRange(ref, attr, uint16_t(depth + 1))
                                          : TracePred(ref.col1, ref.row1, attr, uint16_t(depth + 1)));
        }
    });
    Unmark(col, row);
    return result;
}

int TxDetective::TracePredRange(const Ref& ref, Attr& attr, uint16_t depth) {
    int result = kNothing;
    ForEachFormula(ref.col1, ref.row1, ref.col2, ref.row2,
                   [&](uint16_t col, uint16_t row) { Combine(result, TracePred(col, row, attr, depth)); });
    return result;
}

bool TxDetective::ShowPred(uint16_t col, uint16_t row) {
    if (!GetPage() || !ValidColRow(col, row)) return false;
    Attr attr = MakeAttr();
    // Starting from kLimit lets the first pass run. Another pass follows as long as the last was
    // stopped by its depth; kNothing and kCycle say that a larger limit would not help.
    int result = kLimit;
    for (attr.level = 0; attr.level <= kMaxLevel && result == kLimit; ++attr.level)
        result = TracePred(col, row, attr, 0);
    return result == kDrawn;
}

// With removeLevel 0 it measures: the result is the deepest level reached over drawn arrows. With
// a level n it follows the same arrows and removes those that end in cells at depth n - 1. A cell
// that is no formula, or is already on the path, returns its own depth, which counts the arrow
// that led to it.
uint16_t TxDetective::RemovePredLevel(uint16_t col, uint16_t row, uint16_t depth, uint16_t removeLevel) {
    TxFormulaCell* cell = GetFormula(col, row);
    if (!cell || IsMarked(col, row)) return depth;
    Mark(col, row);
    uint16_t result = depth;
    if (removeLevel != 0 && removeLevel - depth == 1) {
        // Point 1 is the end, so markers of other tables that point at this cell go as well.
        RemoveArrows(col, row, 1);
        ForEachRef(*cell, [&](const Ref& ref) {
            if (ref.onTable && ref.IsRange()) RemoveFrames(ref);
        });
    } else {
        ForEachRef(*cell, [&](const Ref& ref) {
            if (!ref.onTable || !HasArrow(ref.col1, ref.row1, col, row)) return;
            const uint16_t deeper = uint16_t(depth + 1);
            if (!ref.IsRange()) {
                result = std::max(result, RemovePredLevel(ref.col1, ref.row1, deeper, removeLevel));
                return;
            }
            // A range with an arrow is a level even when it holds no formula.
            result = std::max(result, deeper);
            ForEachFormula(ref.col1, ref.row1, ref.col2, ref.row2, [&](uint16_t c, uint16_t r) {
                result = std::max(result, RemovePredLevel(c, r, deeper, removeLevel));
            });
        });
        // A marker of another table is a level of its own.
        if (HasOtherTableArrow(col, row)) result = std::max(result, uint16_t(depth + 1));
    }
    Unmark(col, row);
    return result;
}

bool TxDetective::RemovePred(uint16_t col, uint16_t row) {
    if (!GetPage() || !ValidColRow(col, row)) return false;
    const uint16_t depth = RemovePredLevel(col, row, 0, 0);
    // Arrows A1 to B1 and B1 to C1 measure 2 for C1; the second walk then removes at depth 1,
    // which is the arrow into B1. A depth of 0 means that no level is drawn.
    if (depth != 0) RemovePredLevel(col, row, 0, depth);
    return depth != 0;
}

// ---------------------------------------------------------------------------
// Dependents

int TxDetective::TraceSucc(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, Attr& attr, uint16_t depth) {
    int result = kNothing;
    // Dependents are found by search: each level goes through all formulas of the table and looks
    // for references that touch the area.
    ForEachFormula(0, 0, TX_MAXCOL, TX_MAXROW, [&](uint16_t col, uint16_t row) {
        TxFormulaCell* cell = GetFormula(col, row);
        if (!cell) return;
        // A formula already on the path still gets a missing arrow, which closes the drawn circle,
        // but is not followed again. Its mark belongs to an outer call and must stay, so just a
        // mark set here is taken back.
        const bool wasMarked = IsMarked(col, row);
        Mark(col, row);
        ForEachRef(*cell, [&](const Ref& ref) {
            if (!ref.onTable || ref.col2 < col1 || ref.col1 > col2 || ref.row2 < row1 || ref.row1 > row2) return;
            if (InsertArrow(col, row, ref, attr)) {
                result = kDrawn;
            } else if (wasMarked) {
                if (result == kNothing) result = kCycle;
            } else if (depth >= attr.level) {
                Combine(result, kLimit);
            } else {
                Combine(result, TraceSucc(col, row, col, row, attr, uint16_t(depth + 1)));
            }
        });
        if (!wasMarked) Unmark(col, row);
    });
    return result;
}

bool TxDetective::ShowSucc(uint16_t col, uint16_t row) {
    if (!GetPage() || !ValidColRow(col, row)) return false;
    Attr attr = MakeAttr();
    int result = kLimit;
    for (attr.level = 0; attr.level <= kMaxLevel && result == kLimit; ++attr.level)
        result = TraceSucc(col, row, col, row, attr, 0);
    return result == kDrawn;
}

uint16_t TxDetective::RemoveSuccLevel(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t depth,
                                      uint16_t removeLevel) {
    uint16_t result = depth;
    ForEachFormula(0, 0, TX_MAXCOL, TX_MAXROW, [&](uint16_t col, uint16_t row) {
        TxFormulaCell* cell = GetFormula(col, row);
        if (!cell) return;
        const bool wasMarked = IsMarked(col, row);
        Mark(col, row);
        ForEachRef(*cell, [&](const Ref& ref) {
            if (!ref.onTable || ref.col2 < col1 || ref.col1 > col2 || ref.row2 < row1 || ref.row1 > row2) return;
            // Arrows of a range start in its first cell, so they are looked for there and not in
            // the cell the walk came from.
            if (removeLevel != 0 && removeLevel - depth == 1) {
                if (ref.IsRange()) RemoveFrames(ref);
                RemoveArrows(ref.col1, ref.row1, 0);
            } else if (!wasMarked && HasArrow(ref.col1, ref.row1, col, row)) {
                result = std::max(result, RemoveSuccLevel(col, row, col, row, uint16_t(depth + 1), removeLevel));
            }
        });
        if (!wasMarked) Unmark(col, row);
    });
    return result;
}

bool TxDetective::RemoveSucc(uint16_t col, uint16_t row) {
    if (!GetPage() || !ValidColRow(col, row)) return false;
    const uint16_t depth = RemoveSuccLevel(col, row, col, row, 0, 0);
    if (depth != 0) RemoveSuccLevel(col, row, col, row, 0, depth);
    return depth != 0;
}

// ---------------------------------------------------------------------------
// Errors

int TxDetective::TraceError(uint16_t col, uint16_t row, Attr& attr, uint16_t depth) {
    TxFormulaCell* cell = GetFormula(col, row);
    if (!cell) return kNothing;
    if (IsMarked(col, row)) return kCycle;
    Mark(col, row);
    int result = kNothing;
    bool anyError = false;
    ForEachRef(*cell, [&](const Ref& ref) {
        uint16_t ec = 0, er = 0;
        if (!ref.onTable || !FindErrorCell(ref.col1, ref.row1, ref.col2, ref.row2, ec, er)) return;
        anyError = true;
        // The arrow comes from the one cell with the error and not from the whole range, so it is
        // drawn as for a single cell, without a frame.
        if (InsertArrow(col, row, Ref{ec, er, ec, er, true}, attr)) result = kDrawn;
        // Unlike the precedent walk, this one goes on below arrows it has just drawn, so a single
        // pass follows the errors toward their source.
        if (depth < attr.level && TraceError(ec, er, attr, uint16_t(depth + 1)) == kDrawn) result = kDrawn;
    });
    // The mark must go before TracePred below, which would take the marked cell for a cycle and
    // draw nothing. Passing attr.level as the depth keeps that call to the direct references.
    Unmark(col, row);
    if (!anyError) {
        // The error comes from the formula itself: its direct precedents.
        if (TracePred(col, row, attr, attr.level) == kDrawn) result = kDrawn;
    }
    return result;
}

bool TxDetective::ShowError(uint16_t col, uint16_t row) {
    if (!GetPage() || !ValidColRow(col, row)) return false;
    TxFormulaCell* cell = GetFormula(col, row);
    if (!cell || cell->GetErrCode() == 0) return false;
    Attr attr = MakeAttr();
    attr.level = kErrorLevel;
    return TraceError(col, row, attr, 0) == kDrawn;
}

// ---------------------------------------------------------------------------
// Removing

void TxDetective::RemoveArrows(uint16_t col, uint16_t row, uint16_t point) {
    TxDrawPage* page = GetPage();
    if (!page) return;
    const Rectangle rect = GetCellRect(col, row);
    // Highest order number first, so that the numbers still to remove stay.
    for (uint16_t i = page->GetObjectCount(); i-- > 0;) {
        const DrawObject& object = *page->GetObject(i);
        if (IsArrow(object) && rect.IsInside(object.GetPoint(point))) page->RemoveObject(i);
    }
}

void TxDetective::RemoveFrames(const Ref& ref) {
    TxDrawPage* page = GetPage();
    if (!page) return;
    const Rectangle frame = GetFrameRect(ref);
    // Frames are matched by place: an edge 50 units off still fits, 51 does not. All four edges
    // must fit, so that ranges sharing a corner stay apart.
    auto near = [](int32_t a, int32_t b) { return a - b <= kFrameTolerance && b - a <= kFrameTolerance; };
    for (uint16_t i = page->GetObjectCount(); i-- > 0;) {
        const DrawObject& object = *page->GetObject(i);
        if (object.GetLayer() != TXLAYER_INTERN || object.GetKind() != DRAWOBJ_RECT) continue;
        const Rectangle r = object.GetRect();
        if (near(r.Left(), frame.Left()) && near(r.Top(), frame.Top()) && near(r.Right(), frame.Right()) &&
            near(r.Bottom(), frame.Bottom()))
            page->RemoveObject(i);
    }
}

bool TxDetective::RemoveAll() {
    TxDrawPage* page = GetPage();
    if (!page) return false;
    bool removed = false;
    for (uint16_t i = page->GetObjectCount(); i-- > 0;) {
        if (page->GetObject(i)->GetLayer() != TXLAYER_INTERN) continue;
        page->RemoveObject(i);
        removed = true;
    }
    return removed;
}

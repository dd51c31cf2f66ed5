#include "view/draw/TxDrawView.h"

#include <algorithm>
#include <cmath>

#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxDrawFill.h"
#include "core/TxDrawLayer.h"
#include "drawmodel/DrawAttrLists.h"
#include "obgui/Clipboard.h"
#include "obgui/Font.h"
#include "obgui/Graphic.h"
#include "obgui/OutputDevice.h"
#include "rtools/ResourceManager.h"
#include "obgui/Window.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"
#include "view/draw/TxDrawClipboard.h"
#include "view/draw/TxUndoDraw.h"

namespace {

TxObjectPictureFn& ObjectPictureFn() {
    static TxObjectPictureFn fn = nullptr;
    return fn;
}

// The repeat of a resize from one rectangle to another: the width and the
// height as the fractions a / b and c / d.
DrawRepeat ResizeRepeat(const Rectangle& rFrom, const Rectangle& rTo) {
    DrawRepeat r;
    r.kind = DRAWREPEAT_RESIZE;
    r.a = std::max(rTo.Right() - rTo.Left(), 1);
    r.b = std::max(rFrom.Right() - rFrom.Left(), 1);
    r.c = std::max(rTo.Bottom() - rTo.Top(), 1);
    r.d = std::max(rFrom.Bottom() - rFrom.Top(), 1);
    return r;
}

// What stands for a graphic or an embedded object: its picture, or an
// embedded object's picture as its kind draws it.
Graphic PictureOf(const DrawObject& rObj, const TxDocument* pDoc, const Size& rPixels, uint16_t nDensity) {
    if (rObj.GetInventor() != DRAW_INVENTOR) return Graphic();
    if (rObj.GetKind() == DRAWOBJ_GRAPHIC) return Graphic::FromStored(rObj.GetData());
    if (rObj.GetKind() != DRAWOBJ_OLE) return Graphic();
    const std::vector<uint8_t>& rData = rObj.GetData();
    if (rData.size() > 16 && std::equal(rData.begin(), rData.begin() + 16, std::begin(TX_IMAGE_CLASS_ID)))
        return Graphic::FromStored(std::vector<uint8_t>(rData.begin() + 16, rData.end()));
    if (ObjectPictureFn()) return ObjectPictureFn()(rObj, pDoc, rPixels, nDensity);
    return Graphic();
}

constexpr double kPi = 3.14159265358979323846;
// Half the side of a handle, pixels.
constexpr int32_t kHandleHalf = 3;
// A new object must span more than this, drawing units (1 mm), in one
// direction: a click that jitters makes none.
constexpr int32_t kMinCreate = 100;

int32_t MapAxis(double t, const std::vector<int32_t>& tw, const std::vector<int32_t>& px, double scale) {
    if (t <= 0) return int32_t(std::lround(t * scale));
    if (t >= tw.back()) return px.back() + int32_t(std::lround((t - tw.back()) * scale));
    const size_t i = size_t(std::upper_bound(tw.begin(), tw.end(), int32_t(std::floor(t))) - tw.begin()) - 1;
    const double span = double(tw[i + 1]) - tw[i];
    if (span <= 0) return px[i];
    return px[i] + int32_t(std::lround((t - tw[i]) * (double(px[i + 1]) - px[i]) / span));
}

double UnmapAxis(int32_t p, const std::vector<int32_t>& tw, const std::vector<int32_t>& px, double scale) {
    if (scale <= 0) return 0;
    if (p <= 0) return p / scale;
    if (p >= px.back()) return tw.back() + (p - px.back()) / scale;
    const size_t i = size_t(std::upper_bound(px.begin(), px.end(), p) - px.begin()) - 1;
    const double span = double(px[i + 1]) - px[i];
    if (span <= 0) return tw[i];
    return tw[i] + (double(p) - px[i]) * (double(tw[i + 1]) - tw[i]) / span;
}

Rectangle Justified(const Point& a, const Point& b) {
    Rectangle r(a, b);
    r.Justify();
    return r;
}

bool IsRectKind(const DrawObject& o) { return !o.IsPolyObject() && !o.IsGroup(); }

// The strings of the drawing undo steps.
enum : uint16_t {
    STR_DRAW_INSERT = 26700,
    STR_DRAW_DELETE,
    STR_DRAW_MOVE,
    STR_DRAW_RESIZE,
    STR_DRAW_ROTATE,
    STR_DRAW_ATTR,
    STR_DRAW_GROUP,
    STR_DRAW_UNGROUP,
    STR_DRAW_ORDER,
    STR_DRAW_LAYER,
    STR_DRAW_TEXT,
    STR_DRAW_ALIGN,
    STR_DRAW_PASTE,
    STR_DRAW_CUT,
    STR_DRAW_CONTROL_BUTTON = 26720,  // labels of new controls by identifier
};

String DrawString(uint16_t nId) {
    static const ResourceManager aRes(String("tabrix3"));
    return aRes.GetString(nId);
}

std::unique_ptr<DrawUndoGroup> Named(uint16_t nId, uint16_t nRepeat = DRAWREPEAT_NONE, int32_t a = 0, int32_t b = 0) {
    auto p = std::make_unique<DrawUndoGroup>();
    p->SetComment(DrawString(nId));
    DrawRepeat r;
    r.kind = nRepeat;
    r.a = a;
    r.b = b;
    p->SetRepeat(r);
    return p;
}

}  // namespace

TxObjectPictureFn TxSetObjectPictureFn(TxObjectPictureFn fn) {
    const TxObjectPictureFn fnBefore = ObjectPictureFn();
    ObjectPictureFn() = fn;
    return fnBefore;
}

// ---------------------------------------------------------------------------
// TxDrawMapping

TxDrawMapping::TxDrawMapping(const TxViewState& rState, uint16_t nPane) {
    const TxDocument* pDoc = rState.GetDocument();
    const uint16_t nTab = rState.GetTableNo();
    aColTwips_.assign(TXVIEW_MAXCOL + 2, 0);
    aColPix_.assign(TXVIEW_MAXCOL + 2, 0);
    aRowTwips_.assign(TXVIEW_MAXROW + 2, 0);
    aRowPix_.assign(TXVIEW_MAXROW + 2, 0);
    for (uint32_t c = 0; c <= TXVIEW_MAXCOL; ++c) {
        aColTwips_[c + 1] = aColTwips_[c] + (pDoc ? pDoc->GetColWidth(uint16_t(c), nTab) : 0);
        aColPix_[c + 1] = aColPix_[c] + rState.ColWidthPixel(uint16_t(c));
    }
    for (uint32_t r = 0; r <= TXVIEW_MAXROW; ++r) {
        aRowTwips_[r + 1] = aRowTwips_[r] + (pDoc ? pDoc->GetRowHeight(uint16_t(r), nTab) : 0);
        aRowPix_[r + 1] = aRowPix_[r] + rState.RowHeightPixel(uint16_t(r));
    }
    nOrgX_ = aColPix_[rState.GetFirstVisibleCol(HorizontalPart(nPane))];
    nOrgY_ = aRowPix_[rState.GetFirstVisibleRow(VerticalPart(nPane))];
    fScale_ = rState.GetScale();
}

TxDrawMapping::TxDrawMapping(const Point& rOrigin, double fPixelsPerUnit)
    : aColTwips_{0}, aColPix_{0}, aRowTwips_{0}, aRowPix_{0} {
    fScale_ = fPixelsPerUnit / TXDRAW_UNITS_TO_TWIPS;
    nOrgX_ = int32_t(std::lround(rOrigin.x * fPixelsPerUnit));
    nOrgY_ = int32_t(std::lround(rOrigin.y * fPixelsPerUnit));
}

TxDrawMapping::TxDrawMapping(const TxDocument& rDoc, uint16_t nTab, uint16_t nCol, uint16_t nRow, double fX,
                             double fY, const Point& rOrigin, double fPicture)
    : fScale_(fY), fPicture_(fPicture) {
    aColTwips_.assign(TXVIEW_MAXCOL + 2, 0);
    aColPix_.assign(TXVIEW_MAXCOL + 2, 0);
    aRowTwips_.assign(TXVIEW_MAXROW + 2, 0);
    aRowPix_.assign(TXVIEW_MAXROW + 2, 0);
    for (uint32_t c = 0; c <= TXVIEW_MAXCOL; ++c) {
        const int32_t n = rDoc.GetColWidth(uint16_t(c), nTab);
        aColTwips_[c + 1] = aColTwips_[c] + n;
        aColPix_[c + 1] = aColPix_[c] + int32_t(n * fX);
    }
    for (uint32_t r = 0; r <= TXVIEW_MAXROW; ++r) {
        const int32_t n = rDoc.GetRowHeight(uint16_t(r), nTab);
        aRowTwips_[r + 1] = aRowTwips_[r] + n;
        aRowPix_[r + 1] = aRowPix_[r] + int32_t(n * fY);
    }
    nOrgX_ = aColPix_[std::min<uint16_t>(nCol, TXVIEW_MAXCOL)] - rOrigin.x;
    nOrgY_ = aRowPix_[std::min<uint16_t>(nRow, TXVIEW_MAXROW)] - rOrigin.y;
}

Size TxDrawMapping::PictureSize(const Size& rPixels) const {
    if (fPicture_ == 1.0) return rPixels;
    return Size(int32_t(rPixels.width * fPicture_), int32_t(rPixels.height * fPicture_));
}

Point TxDrawMapping::ToPixel(const Point& rDraw) const {
    return Point(MapAxis(rDraw.x * TXDRAW_UNITS_TO_TWIPS, aColTwips_, aColPix_, fScale_) - nOrgX_,
                 MapAxis(rDraw.y * TXDRAW_UNITS_TO_TWIPS, aRowTwips_, aRowPix_, fScale_) - nOrgY_);
}

Point TxDrawMapping::ToDraw(const Point& rPixel) const {
    const double x = UnmapAxis(rPixel.x + nOrgX_, aColTwips_, aColPix_, fScale_);
    const double y = UnmapAxis(rPixel.y + nOrgY_, aRowTwips_, aRowPix_, fScale_);
    return Point(int32_t(std::lround(x * TXDRAW_TWIPS_TO_UNITS)), int32_t(std::lround(y * TXDRAW_TWIPS_TO_UNITS)));
}

int32_t TxDrawMapping::LengthToPixel(int32_t nUnits) const {
    return int32_t(std::lround(nUnits * TXDRAW_UNITS_TO_TWIPS * fScale_));
}

int32_t TxDrawMapping::PixelToLength(int32_t nPixels) const {
    return fScale_ > 0 ? int32_t(std::lround(nPixels / fScale_ * TXDRAW_TWIPS_TO_UNITS)) : 0;
}

// ---------------------------------------------------------------------------
// TxDrawView

TxDrawView::TxDrawView(TxViewState& rState, TxTabView* pTabView)
    : pState_(&rState), pTabView_(pTabView), pDoc_(rState.GetDocument()) {
    Init();
}

TxDrawView::TxDrawView(TxDocument* pDoc) : pDoc_(pDoc) { Init(); }

TxDrawView::~TxDrawView() = default;

void TxDrawView::Init() {
    pLayer_ = pDoc_ ? pDoc_->GetDrawLayer() : nullptr;
    // New objects: line and fill in colour 3, a solid thin line, filled.
    aDefault_.lineColor = 3;
    aDefault_.fillColor = 3;
    aDefault_.lineStyle = 1;
    aDefault_.lineWidth = 0;
    aDefault_.fillStyle = 1;
    nTab_ = pState_ ? pState_->GetTableNo() : 0;
    bPageShown_ = true;
    bFrameHandles_ = true;
    if (pLayer_) {
        uint8_t nId = 0;
        if (pLayer_->GetLayerIdByName(String("intern"), nId)) SetLayerLocked(nId, true);
        StartListening(*pLayer_);
    }
}

void TxDrawView::ShowTable(uint16_t nTab) {
    if (bPageShown_ && nTab == nTab_) return;
    BrkAction();
    EndTextEdit();
    aMarks_.clear();
    nTab_ = nTab;
    bPageShown_ = true;
    MarkListChanged();
}

TxDrawPage* TxDrawView::GetPage() const {
    if (pState_ && pState_->GetTableNo() != nTab_) {
        nTab_ = pState_->GetTableNo();
        bPageShown_ = true;
        const bool bHadMarks = !aMarks_.empty();
        aMarks_.clear();
        // The marks stayed on the other table: the draw shell goes with them.
        if (bHadMarks && pTabView_ && pTabView_->GetInput()) pTabView_->GetInput()->DrawMarksChanged();
    }
    return bPageShown_ && pLayer_ ? pLayer_->GetPage(nTab_) : nullptr;
}

void TxDrawView::SetLayerLocked(uint8_t nLayer, bool bLocked) {
    if (nLayer >= 8) return;
    if (bLocked)
        nLocked_ = uint8_t(nLocked_ | (1u << nLayer));
    else
        nLocked_ = uint8_t(nLocked_ & ~(1u << nLayer));
    // Marked objects of a layer that got locked are no longer marked.
    const size_t n = aMarks_.size();
    std::erase_if(aMarks_, [this](DrawObject* p) { return IsLayerLocked(p->GetLayer()); });
    if (n != aMarks_.size()) MarkListChanged();
}

void TxDrawView::Notify(PlxBroadcaster& rBC, const PlxHint& rHint) {
    if (rHint.IsA(TxDrawLayerHint::StaticType())) {
        const uint16_t nTab = static_cast<const TxDrawLayerHint&>(rHint).GetTable();
        if (nTab < 256 && nTab == nTab_ && bPageShown_) {
            eAction_ = TXDRAWACT_NONE;
            pCreating_.reset();
            aDragSaved_.clear();
            pTextObj_ = nullptr;
            pTextUndo_.reset();
            aMarks_.clear();
            bPageShown_ = false;
        }
        return;
    }
    if (rHint.IsA(PlxIdHint::StaticType()) && static_cast<const PlxIdHint&>(rHint).GetId() == PLX_HINT_DYING &&
        &rBC == pLayer_) {
        pLayer_ = nullptr;
        aMarks_.clear();
        pTextObj_ = nullptr;
    }
}

// ---- marks

void TxDrawView::CheckMarks() const {
    const TxDrawPage* pPage = GetPage();
    std::erase_if(aMarks_, [pPage](DrawObject* p) {
        uint16_t n = 0;
        return !pPage || !pPage->GetPosition(p, n);
    });
}

bool TxDrawView::AreObjectsMarked() const {
    CheckMarks();
    return !aMarks_.empty();
}

const std::vector<DrawObject*>& TxDrawView::GetMarkList() const {
    CheckMarks();
    return aMarks_;
}

bool TxDrawView::IsMarked(const DrawObject* pObj) const {
    return std::find(aMarks_.begin(), aMarks_.end(), pObj) != aMarks_.end();
}

void TxDrawView::MarkObj(DrawObject* pObj, bool bUnmark) {
    if (!pObj) return;
    const bool bWas = IsMarked(pObj);
    if (bUnmark && bWas) std::erase(aMarks_, pObj);
    if (!bUnmark && !bWas && !IsLayerLocked(pObj->GetLayer())) aMarks_.push_back(pObj);
    if (bWas == bUnmark) {
        MarkListChanged();
        Repaint();
    }
}

void TxDrawView::UnmarkAll() {
    if (aMarks_.empty()) return;
    aMarks_.clear();
    MarkListChanged();
    Repaint();
}

void TxDrawView::MarkAll() {
    aMarks_.clear();
    DrawObjectIterator it(GetPage(), DRAWITER_PAGE);
    while (DrawObject* p = it.Next())
        if (!IsLayerLocked(p->GetLayer())) aMarks_.push_back(p);
    MarkListChanged();
    Repaint();
}

DrawObject* TxDrawView::PickObject(const Point& rPos, int32_t nTol) const {
    DrawObjectIterator it(GetPage(), DRAWITER_REVERSE);
    while (DrawObject* p = it.Next())
        if (!IsLayerLocked(p->GetLayer()) && GetObjectMode(*p) != TX_OBJECTS_HIDE && p->HitTest(rPos, nTol))
            return p;
    return nullptr;
}

uint16_t TxDrawView::ObjectKindOf(const DrawObject& rObj) const {
    if (rObj.GetKind() == DRAWOBJ_OLE && pDoc_ && pDoc_->IsChartObject(&rObj)) return TX_OBJECTS_CHARTS;
    if (rObj.GetKind() == DRAWOBJ_OLE || rObj.GetKind() == DRAWOBJ_GRAPHIC) return TX_OBJECTS_EMBEDDED;
    return TX_OBJECTS_DRAWINGS;
}

uint16_t TxDrawView::GetObjectMode(const DrawObject& rObj) const {
    return pState_ ? pState_->GetViewOptions().GetObjectMode(ObjectKindOf(rObj)) : uint16_t(TX_OBJECTS_SHOW);
}

bool TxDrawView::IsMarkedHit(const Point& rPos, int32_t nTol) const {
    for (DrawObject* p : GetMarkList())
        if (p->HitTest(rPos, nTol) || (IsRectKind(*p) && p->GetBoundRect().IsInside(rPos))) return true;
    return false;
}

Rectangle TxDrawView::GetMarkedRect() const {
    Rectangle r;
    for (const DrawObject* p : GetMarkList()) r.Union(p->GetBoundRect());
    return r;
}

int32_t TxDrawView::HitHandle(const Point& rPos, int32_t nTol) const {
    const std::vector<DrawObject*>& rMarks = GetMarkList();
    if (rMarks.empty()) return -1;
    std::vector<Point> aHandles;
    if (rMarks.size() == 1) {
        const DrawObject& o = *rMarks[0];
        // Lines always, other point kinds while point editing, show their
        // points; the rest the frame.
        if (o.IsPolyObject() && (o.GetKind() == DRAWOBJ_LINE || !bFrameHandles_))
            aHandles = o.GetHandles();
        else if (o.IsPolyObject())
            aHandles = DrawObject(DRAWOBJ_RECT, o.GetRect()).GetHandles();
        else
            aHandles = o.GetHandles();
    } else {
        aHandles = DrawObject(DRAWOBJ_RECT, GetMarkedRect()).GetHandles();
    }
    for (size_t i = 0; i < aHandles.size(); ++i)
        if (std::abs(aHandles[i].x - rPos.x) <= nTol && std::abs(aHandles[i].y - rPos.y) <= nTol) return int32_t(i);
    return -1;
}

// ---- actions

Point TxDrawView::Constrain(const Point& rFrom, const Point& rTo) const {
    if (!bOrtho_) return rTo;
    const int32_t dx = rTo.x - rFrom.x, dy = rTo.y - rFrom.y;
    if (nKind_ == DRAWOBJ_LINE && nInventor_ == DRAW_INVENTOR) {
        // The nearest multiple of 45 degrees.
        const double a = std::round(std::atan2(double(dy), double(dx)) / (kPi / 4)) * (kPi / 4);
        const double len = std::hypot(double(dx), double(dy));
        return Point(rFrom.x + int32_t(std::lround(len * std::cos(a))), rFrom.y + int32_t(std::lround(len * std::sin(a))));
    }
    const int32_t s = std::max(std::abs(dx), std::abs(dy));
    return Point(rFrom.x + (dx < 0 ? -s : s), rFrom.y + (dy < 0 ? -s : s));
}

bool TxDrawView::BegCreate(const Point& rPos) {
    if (!GetPage() || IsAction()) return false;
    EndTextEdit();
    DrawAttr aAttr = aDefault_;
    if (nInventor_ == DRAW_INVENTOR_CONTROL) {
        // Made by the factory the program installs for its controls.
        pCreating_ = DrawCreateObject(nInventor_, nKind_, GetPage());
        if (!pCreating_) return false;
        pCreating_->SetRect(Rectangle(rPos, rPos));
        pCreating_->SetLabel(DrawString(uint16_t(STR_DRAW_CONTROL_BUTTON + nKind_)));
    } else {
        switch (nKind_) {
        case DRAWOBJ_LINE:
        case DRAWOBJ_POLYLINE:
        case DRAWOBJ_POLYGON:
            pCreating_ = std::make_unique<DrawObject>(nKind_, std::vector<Point>{rPos, rPos});
            break;
        case DRAWOBJ_FREELINE:
        case DRAWOBJ_FREEFILL:
            pCreating_ = std::make_unique<DrawObject>(nKind_, std::vector<Point>{rPos});
            break;
        case DRAWOBJ_RECT:
        case DRAWOBJ_ELLIPSE:
        case DRAWOBJ_ARC:
        case DRAWOBJ_SECTOR:
        case DRAWOBJ_TEXT:
            pCreating_ = std::make_unique<DrawObject>(nKind_, Rectangle(rPos, rPos));
            break;
        default:
            return false;
        }
        // A text frame shows its text only; an arc is a line.
        if (nKind_ == DRAWOBJ_TEXT) aAttr.fillStyle = aAttr.lineStyle = 0;
        if (nKind_ == DRAWOBJ_ARC || nKind_ == DRAWOBJ_LINE || nKind_ == DRAWOBJ_POLYLINE ||
            nKind_ == DRAWOBJ_FREELINE)
            aAttr.fillStyle = 0;
        if (nKind_ == DRAWOBJ_ARC || nKind_ == DRAWOBJ_SECTOR) pCreating_->SetAngles(0, 18000);
    }
    pCreating_->SetAttr(aAttr);
    eAction_ = TXDRAWACT_CREATE;
    aStart_ = aLast_ = rPos;
    Repaint();
    return true;
}

void TxDrawView::MovAction(const Point& rPos) {
    if (!IsAction()) return;
    const Point aPos = eAction_ == TXDRAWACT_CREATE ? Constrain(aStart_, rPos) : rPos;
    switch (eAction_) {
    case TXDRAWACT_CREATE: {
        DrawObject& o = *pCreating_;
        if (o.IsPolyObject()) {
            if (o.GetKind() == DRAWOBJ_FREELINE || o.GetKind() == DRAWOBJ_FREEFILL) break;
            o.SetPoint(aPos, uint16_t(o.GetPointCount() - 1));
        } else {
            o.SetRect(Justified(aStart_, aPos));
        }
        break;
    }
    case TXDRAWACT_MOVE:
        for (DrawObject* p : aMarks_) p->Move(aPos.x - aLast_.x, aPos.y - aLast_.y);
        break;
    case TXDRAWACT_RESIZE: {
        const int32_t dx = aPos.x - aStart_.x, dy = aPos.y - aStart_.y;
        if (aMarks_.size() == 1 && aMarks_[0]->IsPolyObject() &&
            (aMarks_[0]->GetKind() == DRAWOBJ_LINE || !bFrameHandles_)) {
            // From the start of the drag, the point under the handle moves.
            DrawObject& o = *aMarks_[0];
            aDragSaved_[0]->Undo();
            const Point p = o.GetPoint(uint16_t(nHandle_));
            aDragSaved_[0] = std::make_unique<DrawUndoGeometry>(&o);
            o.SetPoint(Point(p.x + dx, p.y + dy), uint16_t(nHandle_));
            break;
        }
        // The handle moves the edges it stands on.
        Rectangle r = aDragRect_;
        const int32_t h = nHandle_;
        if (h == DRAWHDL_TOPLEFT || h == DRAWHDL_LEFT || h == DRAWHDL_BOTTOMLEFT) r.SetLeft(r.Left() + dx);
        if (h == DRAWHDL_TOPRIGHT || h == DRAWHDL_RIGHT || h == DRAWHDL_BOTTOMRIGHT) r.SetRight(r.Right() + dx);
        if (h == DRAWHDL_TOPLEFT || h == DRAWHDL_TOP || h == DRAWHDL_TOPRIGHT) r.SetTop(r.Top() + dy);
        if (h == DRAWHDL_BOTTOMLEFT || h == DRAWHDL_BOTTOM || h == DRAWHDL_BOTTOMRIGHT) r.SetBottom(r.Bottom() + dy);
        r.Justify();
        for (size_t i = 0; i < aMarks_.size(); ++i) {
            DrawObject& o = *aMarks_[i];
            // From the geometry at the start of the drag each time.
            aDragSaved_[i]->Undo();
            aDragSaved_[i] = std::make_unique<DrawUndoGeometry>(&o);
            if (aMarks_.size() == 1 && IsRectKind(o)) {
                o.SetRect(r);
                continue;
            }
            const Rectangle from = aDragRect_;
            const int32_t w = std::max(from.Right() - from.Left(), 1), hh = std::max(from.Bottom() - from.Top(), 1);
            const Rectangle ob = o.GetRect();
            const Point tl(r.Left() + int32_t(int64_t(ob.Left() - from.Left()) * (r.Right() - r.Left()) / w),
                           r.Top() + int32_t(int64_t(ob.Top() - from.Top()) * (r.Bottom() - r.Top()) / hh));
            const Point br(r.Left() + int32_t(int64_t(ob.Right() - from.Left()) * (r.Right() - r.Left()) / w),
                           r.Top() + int32_t(int64_t(ob.Bottom() - from.Top()) * (r.Bottom() - r.Top()) / hh));
            o.SetRect(Rectangle(tl, br));
        }
        break;
    }
    case TXDRAWACT_ROTATE: {
        const Point c((aDragRect_.Left() + aDragRect_.Right()) / 2, (aDragRect_.Top() + aDragRect_.Bottom()) / 2);
        const double a0 = std::atan2(-(double(aStart_.y) - c.y), double(aStart_.x) - c.x);
        const double a1 = std::atan2(-(double(aPos.y) - c.y), double(aPos.x) - c.x);
        int32_t nAngle = int32_t(std::lround((a1 - a0) * 18000.0 / kPi));
        if (bOrtho_) nAngle = nAngle / 1500 * 1500;
        for (size_t i = 0; i < aMarks_.size(); ++i) {
            aDragSaved_[i]->Undo();
            aDragSaved_[i] = std::make_unique<DrawUndoGeometry>(aMarks_[i]);
            aMarks_[i]->Rotate(c, nAngle);
        }
        break;
    }
    default:
        break;
    }
    aLast_ = aPos;
    Repaint();
}

bool TxDrawView::EndCreate(uint16_t nCode) {
    if (eAction_ != TXDRAWACT_CREATE || !pCreating_) return false;
    DrawObject& o = *pCreating_;
    const bool bSteps = o.GetKind() == DRAWOBJ_POLYLINE || o.GetKind() == DRAWOBJ_POLYGON ||
                        o.GetKind() == DRAWOBJ_FREELINE || o.GetKind() == DRAWOBJ_FREEFILL;
    if (o.IsPolyObject() && bSteps && nCode == 0) {
        // The next point: freehand lines where the pointer is, polygons a new
        // moving end.
        if (o.GetKind() == DRAWOBJ_FREELINE || o.GetKind() == DRAWOBJ_FREEFILL) {
            if (o.GetPoint(uint16_t(o.GetPointCount() - 1)) != aLast_) o.AddPoint(aLast_);
        } else {
            o.AddPoint(o.GetPoint(uint16_t(o.GetPointCount() - 1)));
        }
        Repaint();
        return true;
    }
    if (o.IsPolyObject() && bSteps && nCode == 1 && o.GetPointCount() > 2 &&
        o.GetKind() != DRAWOBJ_FREELINE && o.GetKind() != DRAWOBJ_FREEFILL)
        o.RemoveLastPoint();
    std::unique_ptr<DrawObject> pObj = std::move(pCreating_);
    eAction_ = TXDRAWACT_NONE;
    const Rectangle r = pObj->GetRect();
    bool bBig = r.Right() - r.Left() > kMinCreate || r.Bottom() - r.Top() > kMinCreate;
    if (pObj->IsPolyObject() && pObj->GetPointCount() < 2) bBig = false;
    Repaint();
    if (!bBig) return false;
    if (pObj->IsClosedPoly() && pObj->GetPointCount() > 2 &&
        pObj->GetPoint(0) == pObj->GetPoint(uint16_t(pObj->GetPointCount() - 1)))
        pObj->RemoveLastPoint();
    InsertObject(std::move(pObj));
    return true;
}

DrawObject* TxDrawView::InsertObject(std::unique_ptr<DrawObject> pObj) {
    TxDrawPage* pPage = GetPage();
    if (!pPage || !pObj) return nullptr;
    DrawObject* p = pPage->InsertObject(std::move(pObj));
    auto pGroup = Named(STR_DRAW_INSERT);
    pGroup->AddAction(std::make_unique<DrawUndoInsert>(pPage, p));
    aMarks_.clear();
    aMarks_.push_back(p);
    Commit(std::move(pGroup));
    return p;
}

bool TxDrawView::PasteObjects(std::vector<std::unique_ptr<DrawObject>> aObjects, const Point& rTopLeft) {
    TxDrawPage* pPage = GetPage();
    if (!pPage || aObjects.empty()) return false;
    EndTextEdit();
    Rectangle aAll;
    for (const auto& p : aObjects) aAll = aAll.IsEmpty() ? p->GetBoundRect() : aAll.GetUnion(p->GetBoundRect());
    // Right and below of the point, inside the page (whose edge the
    // objects cannot pass).
    const int64_t nDX = int64_t(std::max(0, rTopLeft.x)) - aAll.Left();
    const int64_t nDY = int64_t(std::max(0, rTopLeft.y)) - aAll.Top();
    auto pGroup = Named(STR_DRAW_PASTE);
    aMarks_.clear();
    for (auto& p : aObjects) {
        p->Move(int32_t(std::clamp<int64_t>(nDX, INT32_MIN, INT32_MAX)), int32_t(std::clamp<int64_t>(nDY, INT32_MIN, INT32_MAX)));
        DrawObject* pIn = pPage->InsertObject(std::move(p));
        pGroup->AddAction(std::make_unique<DrawUndoInsert>(pPage, pIn));
        if (!IsLayerLocked(pIn->GetLayer())) aMarks_.push_back(pIn);
    }
    Commit(std::move(pGroup));
    return true;
}

void TxDrawView::CopyMarked() {
    EndTextEdit();
    const std::vector<DrawObject*>& rMarks = GetMarkList();
    if (rMarks.empty()) return;
    // In drawing order, so that a paste stacks them as they were.
    std::vector<const DrawObject*> aObjects;
    const TxDrawPage* pPage = GetPage();
    for (uint16_t n : MarkedPositions()) aObjects.push_back(pPage->GetObject(n));
    ObClipboard::SetDataObject(std::make_shared<TxDrawClipboardData>(aObjects, pDoc_));
}

void TxDrawView::CutMarked() {
    if (!AreObjectsMarked()) return;
    CopyMarked();
    DeleteMarked(STR_DRAW_CUT);
}

DrawObject* TxDrawView::ConvertToImageObject(DrawObject* pGraphic) {
    TxDrawPage* pPage = GetPage();
    if (!pPage || !pGraphic || pGraphic->GetInventor() != DRAW_INVENTOR || pGraphic->GetKind() != DRAWOBJ_GRAPHIC ||
        pGraphic->GetData().empty())
        return nullptr;
    uint16_t nPos = 0;
    while (nPos < pPage->GetObjectCount() && pPage->GetObject(nPos) != pGraphic) ++nPos;
    if (nPos == pPage->GetObjectCount()) return nullptr;
    EndTextEdit();
    auto pObj = std::make_unique<DrawObject>(DRAWOBJ_OLE, pGraphic->GetRect(), pGraphic->GetLayer());
    std::vector<uint8_t> aData(std::begin(TX_IMAGE_CLASS_ID), std::end(TX_IMAGE_CLASS_ID));
    aData.insert(aData.end(), pGraphic->GetData().begin(), pGraphic->GetData().end());
    pObj->SetData(std::move(aData));
    pObj->SetAttr(pGraphic->GetAttr());
    pObj->SetName(pGraphic->GetName());
    // A name of its own among the page's embedded objects.
    for (uint32_t n = 1; pObj->GetPersistName().IsEmpty(); ++n) {
        const String aName((std::string("Bild ") + std::to_string(n)).c_str());
        bool bTaken = false;
        for (uint16_t i = 0; i < pPage->GetObjectCount() && !bTaken; ++i)
            bTaken = pPage->GetObject(i)->GetPersistName() == aName;
        if (!bTaken) pObj->SetPersistName(aName);
    }
    auto pGroup = Named(STR_DRAW_INSERT);
    auto pRemove = std::make_unique<DrawUndoInsert>(pPage, pGraphic, true);
    pRemove->TakeOff();
    pGroup->AddAction(std::move(pRemove));
    DrawObject* p = pPage->InsertObject(std::move(pObj), nPos);
    pGroup->AddAction(std::make_unique<DrawUndoInsert>(pPage, p));
    aMarks_.clear();
    aMarks_.push_back(p);
    Commit(std::move(pGroup));
    return p;
}

bool TxDrawView::BegDrag(const Point& rPos, int32_t nHandle) {
    if (IsAction() || !AreObjectsMarked()) return false;
    aDragSaved_.clear();
    for (DrawObject* p : aMarks_) aDragSaved_.push_back(std::make_unique<DrawUndoGeometry>(p));
    aDragRect_ = GetMarkedRect();
    nHandle_ = nHandle;
    if (nDragMode_ == 2)
        eAction_ = TXDRAWACT_ROTATE;
    else
        eAction_ = nHandle < 0 ? TXDRAWACT_MOVE : TXDRAWACT_RESIZE;
    aStart_ = aLast_ = rPos;
    return true;
}

bool TxDrawView::BegMarkRubber(const Point& rPos) {
    if (IsAction() || !GetPage()) return false;
    eAction_ = TXDRAWACT_RUBBER;
    aStart_ = aLast_ = rPos;
    return true;
}

bool TxDrawView::EndAction() {
    switch (eAction_) {
    case TXDRAWACT_CREATE:
        return EndCreate(2);
    case TXDRAWACT_RUBBER: {
        eAction_ = TXDRAWACT_NONE;
        const Rectangle r = Justified(aStart_, aLast_);
        DrawObjectIterator it(GetPage(), DRAWITER_PAGE);
        while (DrawObject* p = it.Next())
            if (!IsLayerLocked(p->GetLayer()) && r.IsInside(p->GetBoundRect()) && !IsMarked(p)) aMarks_.push_back(p);
        MarkListChanged();
        Repaint();
        return true;
    }
    case TXDRAWACT_MOVE:
    case TXDRAWACT_RESIZE:
    case TXDRAWACT_ROTATE: {
        const uint16_t nId = eAction_ == TXDRAWACT_MOVE     ? STR_DRAW_MOVE
                             : eAction_ == TXDRAWACT_RESIZE ? STR_DRAW_RESIZE
                                                            : STR_DRAW_ROTATE;
        eAction_ = TXDRAWACT_NONE;
        auto pGroup = Named(nId);
        bool bChanged = false;
        DrawRepeat aRepeat;
        for (auto& pSaved : aDragSaved_) {
            // The saved action holds the start; swapping twice tells whether
            // the object changed.
            DrawObject* p = pSaved->GetObject();
            const DrawObject::Geometry now = p->GetGeometry();
            pSaved->Undo();
            const DrawObject::Geometry before = p->GetGeometry();
            pSaved->Redo();
            if (now.rect != before.rect || now.points != before.points || now.rotation != before.rotation ||
                now.members.size() != before.members.size())
                bChanged = true;
            // A repeat moves or turns other objects as the first one went.
            if (pGroup->GetActionCount() == 0 && nId == STR_DRAW_MOVE) {
                const Rectangle b = p->GetBoundRect();
                pSaved->Undo();
                const Rectangle a = p->GetBoundRect();
                pSaved->Redo();
                aRepeat.kind = DRAWREPEAT_MOVE;
                aRepeat.a = b.Left() - a.Left();
                aRepeat.b = b.Top() - a.Top();
            } else if (pGroup->GetActionCount() == 0 && nId == STR_DRAW_ROTATE && !p->IsPolyObject() && !p->IsGroup()) {
                aRepeat.kind = DRAWREPEAT_ROTATE;
                aRepeat.a = now.rotation - before.rotation;
            }
            pGroup->AddAction(std::move(pSaved));
        }
        // The marked objects' rectangle grew or shrank by fractions.
        if (nId == STR_DRAW_RESIZE) aRepeat = ResizeRepeat(aDragRect_, GetMarkedRect());
        pGroup->SetRepeat(aRepeat);
        aDragSaved_.clear();
        if (bChanged) Commit(std::move(pGroup));
        Repaint();
        return true;
    }
    default:
        return false;
    }
}

void TxDrawView::BrkAction() {
    if (eAction_ == TXDRAWACT_MOVE || eAction_ == TXDRAWACT_RESIZE || eAction_ == TXDRAWACT_ROTATE)
        for (auto& p : aDragSaved_) p->Undo();
    aDragSaved_.clear();
    pCreating_.reset();
    const bool bWas = IsAction();
    eAction_ = TXDRAWACT_NONE;
    if (bWas) Repaint();
}

// ---- changes

DrawAttr TxDrawView::GetMarkedAttr() const {
    const std::vector<DrawObject*>& rMarks = GetMarkList();
    return rMarks.empty() ? aDefault_ : rMarks[0]->GetAttr();
}

void TxDrawView::SetAttributes(const DrawAttr& rAttr, uint32_t nParts) {
    if (!AreObjectsMarked()) {
        DrawMergeAttr(aDefault_, rAttr, nParts);
        return;
    }
    auto pGroup = Named(STR_DRAW_ATTR, DRAWREPEAT_ATTR, int32_t(nParts));
    DrawRepeat aRepeat = pGroup->GetRepeat();
    aRepeat.attr = rAttr;
    pGroup->SetRepeat(aRepeat);
    for (DrawObject* p : aMarks_) {
        pGroup->AddAction(std::make_unique<DrawUndoAttr>(p));
        DrawAttr a = p->GetAttr();
        DrawMergeAttr(a, rAttr, nParts);
        p->SetAttr(a);
    }
    Commit(std::move(pGroup));
}

std::vector<uint16_t> TxDrawView::MarkedPositions() const {
    std::vector<uint16_t> v;
    const TxDrawPage* pPage = GetPage();
    for (DrawObject* p : GetMarkList()) {
        uint16_t n = 0;
        if (pPage->GetPosition(p, n)) v.push_back(n);
    }
    std::sort(v.begin(), v.end());
    return v;
}

void TxDrawView::DeleteMarked() { DeleteMarked(STR_DRAW_DELETE); }

void TxDrawView::DeleteMarked(uint16_t nComment) {
    EndTextEdit();
    if (!AreObjectsMarked()) return;
    TxDrawPage* pPage = GetPage();
    // A cut is not repeated (its objects would replace the clipboard's).
    auto pGroup = Named(nComment, nComment == STR_DRAW_DELETE ? DRAWREPEAT_DELETE : DRAWREPEAT_NONE);
    std::vector<uint16_t> aPos = MarkedPositions();
    for (auto it = aPos.rbegin(); it != aPos.rend(); ++it) {
        auto pAction = std::make_unique<DrawUndoInsert>(pPage, pPage->GetObject(*it), true);
        pAction->TakeOff();
        pGroup->AddAction(std::move(pAction));
    }
    aMarks_.clear();
    Commit(std::move(pGroup));
}

void TxDrawView::SetMarkedLayer(uint8_t nLayer) {
    if (!AreObjectsMarked()) return;
    auto pGroup = Named(STR_DRAW_LAYER, DRAWREPEAT_LAYER, nLayer);
    for (DrawObject* p : aMarks_) {
        pGroup->AddAction(std::make_unique<DrawUndoLayer>(p, p->GetLayer()));
        p->SetLayer(nLayer);
    }
    Commit(std::move(pGroup));
    // Objects put behind the cells while that layer is locked leave the mark.
    SetLayerLocked(nLayer, IsLayerLocked(nLayer));
}

void TxDrawView::AlignMarked(uint16_t nHor, uint16_t nVer) {
    if (!AreObjectsMarked() || (nHor == 0 && nVer == 0)) return;
    const Rectangle r = GetMarkedRect();
    auto pGroup = Named(STR_DRAW_ALIGN, DRAWREPEAT_ALIGN, nHor, nVer);
    for (DrawObject* p : aMarks_) {
        const Rectangle b = p->GetBoundRect();
        int32_t dx = 0, dy = 0;
        if (nHor == 1) dx = r.Left() - b.Left();
        if (nHor == 2) dx = r.Right() - b.Right();
        if (nHor == 3) dx = (r.Left() + r.Right()) / 2 - (b.Left() + b.Right()) / 2;
        if (nVer == 1) dy = r.Top() - b.Top();
        if (nVer == 2) dy = r.Bottom() - b.Bottom();
        if (nVer == 3) dy = (r.Top() + r.Bottom()) / 2 - (b.Top() + b.Bottom()) / 2;
        if (dx == 0 && dy == 0) continue;
        pGroup->AddAction(std::make_unique<DrawUndoMove>(p, Size(dx, dy)));
        p->Move(dx, dy);
    }
    if (pGroup->GetActionCount()) Commit(std::move(pGroup));
}

void TxDrawView::PutMarkedToTop() {
    if (!AreObjectsMarked()) return;
    TxDrawPage* pPage = GetPage();
    auto pGroup = Named(STR_DRAW_ORDER, DRAWREPEAT_ORDER, 0);
    const uint16_t nLast = uint16_t(pPage->GetObjectCount() - 1);
    // In drawing order, each to the top: they keep their order among each other.
    const std::vector<uint16_t> aPos = MarkedPositions();
    std::vector<DrawObject*> aObjs;
    for (uint16_t n : aPos) aObjs.push_back(pPage->GetObject(n));
    for (DrawObject* p : aObjs) {
        uint16_t n = 0;
        pPage->GetPosition(p, n);
        if (n == nLast) continue;
        pPage->MoveObject(n, nLast);
        pGroup->AddAction(std::make_unique<DrawUndoOrder>(pPage, n, nLast));
    }
    if (pGroup->GetActionCount()) Commit(std::move(pGroup));
}

void TxDrawView::PutMarkedToBottom() {
    if (!AreObjectsMarked()) return;
    TxDrawPage* pPage = GetPage();
    auto pGroup = Named(STR_DRAW_ORDER, DRAWREPEAT_ORDER, 1);
    const std::vector<uint16_t> aPos = MarkedPositions();
    std::vector<DrawObject*> aObjs;
    for (uint16_t n : aPos) aObjs.push_back(pPage->GetObject(n));
    for (auto it = aObjs.rbegin(); it != aObjs.rend(); ++it) {
        uint16_t n = 0;
        pPage->GetPosition(*it, n);
        if (n == 0) continue;
        pPage->MoveObject(n, 0);
        pGroup->AddAction(std::make_unique<DrawUndoOrder>(pPage, n, 0));
    }
    if (pGroup->GetActionCount()) Commit(std::move(pGroup));
}

void TxDrawView::MoveMarkedUp() {
    if (!AreObjectsMarked()) return;
    TxDrawPage* pPage = GetPage();
    auto pGroup = Named(STR_DRAW_ORDER, DRAWREPEAT_ORDER, 2);
    const std::vector<uint16_t> aPos = MarkedPositions();
    for (auto it = aPos.rbegin(); it != aPos.rend(); ++it) {
        const uint16_t n = *it;
        if (n + 1 >= pPage->GetObjectCount() || IsMarked(pPage->GetObject(uint16_t(n + 1)))) continue;
        pPage->MoveObject(n, uint16_t(n + 1));
        pGroup->AddAction(std::make_unique<DrawUndoOrder>(pPage, n, uint16_t(n + 1)));
    }
    if (pGroup->GetActionCount()) Commit(std::move(pGroup));
}

void TxDrawView::MoveMarkedDown() {
    if (!AreObjectsMarked()) return;
    TxDrawPage* pPage = GetPage();
    auto pGroup = Named(STR_DRAW_ORDER, DRAWREPEAT_ORDER, 3);
    for (uint16_t n : MarkedPositions()) {
        if (n == 0 || IsMarked(pPage->GetObject(uint16_t(n - 1)))) continue;
        pPage->MoveObject(n, uint16_t(n - 1));
        pGroup->AddAction(std::make_unique<DrawUndoOrder>(pPage, n, uint16_t(n - 1)));
    }
    if (pGroup->GetActionCount()) Commit(std::move(pGroup));
}

void TxDrawView::GroupMarked() {
    if (GetMarkList().size() < 2) return;
    TxDrawPage* pPage = GetPage();
    auto pGroup = Named(STR_DRAW_GROUP, DRAWREPEAT_GROUP);
    DrawObject* g = DrawGroupObjects(*pPage, MarkedPositions(), pGroup.get());
    if (!g) return;
    aMarks_ = {g};
    Commit(std::move(pGroup));
}

void TxDrawView::UngroupMarked() {
    if (!AreObjectsMarked()) return;
    TxDrawPage* pPage = GetPage();
    auto pGroup = Named(STR_DRAW_UNGROUP, DRAWREPEAT_UNGROUP);
    std::vector<DrawObject*> aNew;
    const std::vector<uint16_t> aPos = MarkedPositions();
    for (auto it = aPos.rbegin(); it != aPos.rend(); ++it) {
        DrawObject* p = pPage->GetObject(*it);
        if (!p->IsGroup()) {
            aNew.push_back(p);
            continue;
        }
        std::vector<DrawObject*> aMembers;
        for (uint16_t i = 0; i < p->GetMemberCount(); ++i) aMembers.push_back(p->GetMember(i));
        if (DrawUngroupObject(*pPage, *it, pGroup.get())) aNew.insert(aNew.end(), aMembers.begin(), aMembers.end());
    }
    if (!pGroup->GetActionCount()) return;
    aMarks_ = aNew;
    Commit(std::move(pGroup));
}

void TxDrawView::MoveMarked(const Size& rBy) {
    if (!AreObjectsMarked() || (rBy.width == 0 && rBy.height == 0)) return;
    auto pGroup = Named(STR_DRAW_MOVE, DRAWREPEAT_MOVE, rBy.width, rBy.height);
    for (DrawObject* p : aMarks_) {
        pGroup->AddAction(std::make_unique<DrawUndoMove>(p, rBy));
        p->Move(rBy.width, rBy.height);
    }
    Commit(std::move(pGroup));
}

bool TxDrawView::CanRepeat(const DrawRepeat& r) const {
    if (r.kind == DRAWREPEAT_NONE || IsAction() || IsTextEdit()) return false;
    return GetMarkList().size() >= (r.kind == DRAWREPEAT_GROUP ? 2u : 1u);
}

bool TxDrawView::Repeat(const DrawRepeat& r) {
    if (!CanRepeat(r)) return false;
    switch (r.kind) {
    case DRAWREPEAT_MOVE:
        MoveMarked(Size(r.a, r.b));
        break;
    case DRAWREPEAT_ROTATE: {
        const Rectangle m = GetMarkedRect();
        TransformMarked(m, r.a);
        break;
    }
    case DRAWREPEAT_RESIZE: {
        if (r.b <= 0 || r.d <= 0) return false;
        const Rectangle m = GetMarkedRect();
        const int64_t w = int64_t(m.Right() - m.Left()) * r.a / r.b, h = int64_t(m.Bottom() - m.Top()) * r.c / r.d;
        TransformMarked(Rectangle(m.Left(), m.Top(), int32_t(std::clamp<int64_t>(m.Left() + w, m.Left(), INT32_MAX)),
                                  int32_t(std::clamp<int64_t>(m.Top() + h, m.Top(), INT32_MAX))),
                        0);
        break;
    }
    case DRAWREPEAT_ATTR:
        SetAttributes(r.attr, uint32_t(r.a));
        break;
    case DRAWREPEAT_DELETE:
        DeleteMarked();
        break;
    case DRAWREPEAT_ORDER:
        if (r.a == 0) PutMarkedToTop();
        if (r.a == 1) PutMarkedToBottom();
        if (r.a == 2) MoveMarkedUp();
        if (r.a == 3) MoveMarkedDown();
        break;
    case DRAWREPEAT_LAYER:
        SetMarkedLayer(uint8_t(r.a));
        break;
    case DRAWREPEAT_ALIGN:
        AlignMarked(uint16_t(r.a), uint16_t(r.b));
        break;
    case DRAWREPEAT_GROUP:
        GroupMarked();
        break;
    case DRAWREPEAT_UNGROUP:
        UngroupMarked();
        break;
    default:
        return false;
    }
    return true;
}

void TxDrawView::TransformMarked(const Rectangle& rTo, int32_t nAngle) {
    if (!AreObjectsMarked()) return;
    const Rectangle from = GetMarkedRect();
    Rectangle to = rTo;
    to.Justify();
    auto pGroup = Named(nAngle ? STR_DRAW_ROTATE : STR_DRAW_RESIZE, to == from && nAngle ? DRAWREPEAT_ROTATE : DRAWREPEAT_NONE,
                        nAngle);
    // A new size repeats as the same fractions (a new place does not).
    if (!nAngle && to != from) pGroup->SetRepeat(ResizeRepeat(from, to));
    const int32_t w = std::max(from.Right() - from.Left(), 1), h = std::max(from.Bottom() - from.Top(), 1);
    for (DrawObject* p : aMarks_) {
        pGroup->AddAction(std::make_unique<DrawUndoGeometry>(p));
        if (to != from) {
            const Rectangle ob = p->GetRect();
            const Point tl(to.Left() + int32_t(int64_t(ob.Left() - from.Left()) * (to.Right() - to.Left()) / w),
                           to.Top() + int32_t(int64_t(ob.Top() - from.Top()) * (to.Bottom() - to.Top()) / h));
            const Point br(to.Left() + int32_t(int64_t(ob.Right() - from.Left()) * (to.Right() - to.Left()) / w),
                           to.Top() + int32_t(int64_t(ob.Bottom() - from.Top()) * (to.Bottom() - to.Top()) / h));
            p->SetRect(Rectangle(tl, br));
        }
        if (nAngle) p->Rotate(Point((to.Left() + to.Right()) / 2, (to.Top() + to.Bottom()) / 2), nAngle);
    }
    Commit(std::move(pGroup));
}

void TxDrawView::SetControlTexts(DrawObject* pObj, const String& rName, const String& rLabel, const String& rMacro) {
    uint16_t nPos = 0;
    if (!pObj || !pObj->IsFormControl() || !GetPage() || !GetPage()->GetPosition(pObj, nPos)) return;
    if (pObj->GetName() == rName && pObj->GetLabel() == rLabel && pObj->GetMacro() == rMacro) return;
    auto pGroup = Named(STR_DRAW_ATTR);
    pGroup->AddAction(std::make_unique<DrawUndoAttr>(pObj));
    pObj->SetName(rName);
    pObj->SetLabel(rLabel);
    pObj->SetMacro(rMacro);
    Commit(std::move(pGroup));
}

// ---- text

bool TxDrawView::BegTextEdit(DrawObject* pObj) {
    if (!pObj || pObj->IsGroup() || pObj->IsPolyObject() || pObj->IsFormControl()) return false;
    const uint16_t k = pObj->GetKind();
    if (!pObj->IsTextObject() && k != DRAWOBJ_RECT && k != DRAWOBJ_ELLIPSE) return false;
    EndTextEdit();
    pTextObj_ = pObj;
    pTextUndo_ = std::make_unique<DrawUndoAttr>(pObj);
    if (!IsMarked(pObj)) aMarks_ = {pObj};
    // The text object bar takes over from the draw shell.
    MarkListChanged();
    Repaint();
    return true;
}

DrawObject* TxDrawView::GetTextEditObject() const {
    // Compared, not touched: an object an undo took off the page may be gone.
    uint16_t nPos = 0;
    const TxDrawPage* pPage = pTextObj_ ? GetPage() : nullptr;
    if (pTextObj_ && (!pPage || !pPage->GetPosition(pTextObj_, nPos))) {
        pTextObj_ = nullptr;
        pTextUndo_.reset();
    }
    return pTextObj_;
}

bool TxDrawView::TextKeyInput(const KeyEvent& rEvt) {
    if (!GetTextEditObject()) return false;
    const uint16_t nCode = rEvt.GetKeyCode();
    String aText = pTextObj_->GetText();
    if (nCode == KEY_ESCAPE) {
        EndTextEdit();
        return true;
    }
    if (nCode == KEY_BACKSPACE) {
        if (aText.Len() > 0) aText.Erase(uint16_t(aText.Len() - 1), 1);
    } else if (nCode == KEY_RETURN) {
        aText.Append('\n');
    } else if (uint8_t(rEvt.cCharCode) >= 32 && !(rEvt.GetModifier() & (KEY_MOD1 | KEY_MOD2))) {
        if (aText.Len() >= 0xFFFE) return true;
        aText.Append(rEvt.cCharCode);
    } else {
        return false;
    }
    pTextObj_->SetText(aText);
    Repaint();
    return true;
}

void TxDrawView::EndTextEdit() {
    if (!GetTextEditObject()) return;
    DrawObject* p = pTextObj_;
    pTextObj_ = nullptr;
    std::unique_ptr<DrawUndoAttr> pUndo = std::move(pTextUndo_);
    // Compare with the text before: swapping twice leaves it as typed.
    const String aNow = p->GetText();
    const DrawAttr aAttrNow = p->GetAttr();
    pUndo->Undo();
    const bool bChanged = !(p->GetText() == aNow) || !(p->GetAttr() == aAttrNow);
    pUndo->Redo();
    if (bChanged) {
        auto pGroup = Named(STR_DRAW_TEXT);
        pGroup->AddAction(std::move(pUndo));
        Commit(std::move(pGroup));
    } else {
        MarkListChanged();
    }
    Repaint();
}

// ---- painting

void TxDrawView::PaintObject(OutputDevice& rDev, const TxDrawMapping& rMap, const DrawObject& rObj) const {
    if (rObj.IsGroup()) {
        for (uint16_t i = 0; i < rObj.GetMemberCount(); ++i) PaintObject(rDev, rMap, *rObj.GetMember(i));
        return;
    }
    // The window's options show each kind of object, hide it or put a frame
    // in its place.
    if (&rObj != pCreating_.get()) {
        const uint16_t nKind = ObjectKindOf(rObj);
        switch (GetObjectMode(rObj)) {
        case TX_OBJECTS_HIDE:
            return;
        case TX_OBJECTS_PLACEHOLDER: {
            const Rectangle b = rObj.GetBoundRect();
            const Rectangle r(rMap.ToPixel(b.TopLeft()), rMap.ToPixel(b.BottomRight()));
            rDev.SetPen(Pen(Color(COL_GRAY)));
            rDev.SetFillInBrush(Brush(BRUSH_NULL));
            rDev.DrawRect(r);
            if (nKind != TX_OBJECTS_DRAWINGS) {
                rDev.DrawLine(r.TopLeft(), r.BottomRight());
                rDev.DrawLine(Point(r.Right(), r.Top()), Point(r.Left(), r.Bottom()));
            }
            return;
        }
        default:
            break;
        }
    }
    const DrawAttr& a = rObj.GetAttr();
    const int32_t nWidth = a.lineWidth > 0 ? std::max(1, rMap.LengthToPixel(a.lineWidth)) : 0;
    Pen aPen = a.lineStyle == 0 ? Pen(PEN_NULL) : Pen(Color(ColorName(a.lineColor)), nWidth);
    if (a.lineStyle == 2) {
        std::vector<int32_t> aDashes = DrawDashLengths(a.dash, a.lineWidth);
        for (int32_t& n : aDashes) n = std::max(1, rMap.LengthToPixel(n));
        if (!aDashes.empty()) aPen.SetDashes(std::move(aDashes));
    }
    Brush aBrush = a.fillStyle == DRAWFILL_NONE ? Brush(BRUSH_NULL) : Brush(Color(ColorName(a.fillColor)));
    std::vector<Point> aPix;
    for (const Point& p : rObj.GetOutline()) aPix.push_back(rMap.ToPixel(p));
    const Rectangle r = rObj.GetRect();
    const Rectangle aRectPix(rMap.ToPixel(r.TopLeft()), rMap.ToPixel(r.BottomRight()));
    // Gradients, hatches and bitmaps fill the outline first; the shape then
    // draws its line over them.
    const bool bFillable = !rObj.IsFormControl() && (rObj.IsPolyObject() ? rObj.IsClosedPoly()
                                                                          : rObj.GetKind() != DRAWOBJ_ARC &&
                                                                                rObj.GetKind() != DRAWOBJ_GRAPHIC &&
                                                                                rObj.GetKind() != DRAWOBJ_OLE);
    if (a.fillStyle > DRAWFILL_SOLID) {
        aBrush = Brush(BRUSH_NULL);
        if (bFillable && aPix.size() >= 3) PaintFill(rDev, rMap, rObj, aPix, aRectPix);
    }
    rDev.SetPen(aPen);
    rDev.SetFillInBrush(aBrush);

    if (rObj.IsFormControl()) {
        rDev.SetPen(Pen(Color(COL_BLACK)));
        rDev.SetFillInBrush(Brush(Color(rObj.GetKind() == DRAWCTL_EDIT || rObj.GetKind() == DRAWCTL_LISTBOX ||
                                                rObj.GetKind() == DRAWCTL_COMBOBOX
                                            ? COL_WHITE
                                            : COL_BUTTONFACE)));
        rDev.DrawRect(aRectPix);
    } else if (rObj.IsPolyObject()) {
        if (rObj.IsClosedPoly())
            rDev.DrawPolygon(aPix);
        else
            rDev.DrawPolyLine(aPix);
        // Arrow heads at the ends of a line.
        const uint16_t n = rObj.GetPointCount();
        for (int end = 0; end < 2 && n >= 2; ++end) {
            const uint16_t nShape = end ? a.endShape : a.startShape;
            const int32_t nSize = end ? a.endWidth : a.startWidth;
            if (nShape == DRAW_NOSHAPE || nSize <= 0) continue;
            const Point tip = end ? rObj.GetPoint(uint16_t(n - 1)) : rObj.GetPoint(0);
            const Point from = end ? rObj.GetPoint(uint16_t(n - 2)) : rObj.GetPoint(1);
            const double ang = std::atan2(double(tip.y) - from.y, double(tip.x) - from.x);
            const double len = nSize, half = nSize / 2.0;
            const Point base(int32_t(std::lround(tip.x - len * std::cos(ang))), int32_t(std::lround(tip.y - len * std::sin(ang))));
            const Point l(int32_t(std::lround(base.x + half * std::sin(ang))), int32_t(std::lround(base.y - half * std::cos(ang))));
            const Point rr(int32_t(std::lround(base.x - half * std::sin(ang))), int32_t(std::lround(base.y + half * std::cos(ang))));
            rDev.SetFillInBrush(Brush(Color(ColorName(a.lineColor))));
            rDev.DrawPolygon({rMap.ToPixel(tip), rMap.ToPixel(l), rMap.ToPixel(rr)});
        }
    } else if (rObj.GetKind() == DRAWOBJ_RECT && rObj.GetRotation() == 0) {
        rDev.DrawRect(aRectPix);
    } else if (rObj.GetKind() == DRAWOBJ_ARC) {
        rDev.DrawPolyLine(aPix);
    } else if (const Graphic aPicture = PictureOf(rObj, pDoc_, rMap.PictureSize(aRectPix.GetSize()), rMap.PictureDensity());
               !aPicture.IsEmpty()) {
        rDev.DrawGraphic(aRectPix, aPicture);
    } else if (rObj.GetKind() == DRAWOBJ_GRAPHIC || rObj.GetKind() == DRAWOBJ_OLE) {
        // Without a picture a frame with a cross stands for the object.
        rDev.SetPen(Pen(Color(COL_GRAY)));
        rDev.SetFillInBrush(Brush(BRUSH_NULL));
        rDev.DrawPolygon(aPix);
        if (aPix.size() == 4) {
            rDev.DrawLine(aPix[0], aPix[2]);
            rDev.DrawLine(aPix[1], aPix[3]);
        }
    } else if (aPix.size() > 2 && (a.fillStyle != 0 || a.lineStyle != 0)) {
        rDev.DrawPolygon(aPix);
    }

    // The text: of text frames and shapes, and a control's label.
    const String& rText = rObj.IsFormControl() ? rObj.GetLabel() : rObj.GetText();
    if (rText.IsEmpty() && pTextObj_ != &rObj) return;
    Font aFont;
    aFont.SetHeight(std::max(1, rMap.LengthToPixel(a.fontHeight)));
    aFont.SetWeight(a.weight >= 7 ? WEIGHT_BOLD : WEIGHT_NORMAL);
    aFont.SetItalic(a.posture == 2 ? ITALIC_NORMAL : ITALIC_NONE);
    aFont.SetUnderline(a.underline == 2 ? UNDERLINE_DOUBLE : a.underline == 1 ? UNDERLINE_SINGLE : UNDERLINE_NONE);
    aFont.SetOutline(a.contour != 0);
    aFont.SetColor(Color(ColorName(a.textColor)));
    aFont.SetTransparent(true);
    const Font aOld = rDev.ChangeFont(aFont);
    const int32_t nLine = std::max(1, rDev.GetTextHeight());
    int32_t y = aRectPix.Top() + 2;
    if (rObj.IsFormControl()) y = (aRectPix.Top() + aRectPix.Bottom() - nLine) / 2;
    uint16_t nStart = 0;
    const uint16_t nLen = uint16_t(rText.Len());
    for (uint16_t i = 0; i <= nLen; ++i) {
        if (i < nLen && rText[i] != '\n') continue;
        const String aLine = rText.Copy(nStart, uint16_t(i - nStart));
        int32_t x = aRectPix.Left() + 3;
        if (rObj.IsFormControl()) x = (aRectPix.Left() + aRectPix.Right() - rDev.GetTextWidth(aLine)) / 2;
        if (!aLine.IsEmpty()) rDev.DrawText(Point(x, y), aLine);
        y += nLine;
        nStart = uint16_t(i + 1);
    }
    // The caret of the running text edit, after the last character.
    if (pTextObj_ == &rObj) {
        const String aLast = rText.Copy(nStart > nLen ? nLen : nStart, 0xFFFF);
        const int32_t x = aRectPix.Left() + 3 + rDev.GetTextWidth(aLast);
        rDev.SetPen(Pen(Color(COL_BLACK)));
        rDev.DrawLine(Point(x, y - nLine), Point(x, y - 1));
    }
    rDev.SetFont(aOld);
}

void TxDrawView::PaintFill(OutputDevice& rDev, const TxDrawMapping& rMap, const DrawObject& rObj,
                           const std::vector<Point>& rPix, const Rectangle& rRectPix) const {
    const DrawAttr& a = rObj.GetAttr();
    // The object's turn turns its fill with it (1/100 to 1/10 degree).
    const int32_t nTurn = rObj.IsPolyObject() ? 0 : rObj.GetRotation() / 10;
    switch (a.fillStyle) {
    case DRAWFILL_GRADIENT: {
        Rectangle aBound = rRectPix;
        aBound.Justify();
        rDev.DrawGradient(rPix, aBound, TxGradientOf(a.gradient, nTurn));
        break;
    }
    case DRAWFILL_HATCH:
        rDev.DrawHatch(rPix, TxHatchOf(a.hatch, rMap.LengthToPixel(a.hatch.distance), nTurn));
        break;
    case DRAWFILL_BITMAP:
        rDev.DrawPattern(rPix, a.bitmap.bits, Color(ColorName(a.bitmap.foreColor)), Color(ColorName(a.bitmap.backColor)));
        break;
    default:
        break;
    }
}

void TxDrawView::Paint(OutputDevice& rDev, const TxDrawMapping& rMap, bool bBack) const {
    const TxDrawPage* pPage = GetPage();
    if (!pPage) return;
    const Pen aOldPen = rDev.GetPen();
    const Brush aOldBrush = rDev.GetFillInBrush();
    DrawObjectIterator it(pPage, DRAWITER_PAGE);
    while (const DrawObject* p = it.Next())
        if ((p->GetLayer() == TXLAYER_BACK) == bBack) PaintObject(rDev, rMap, *p);
    if (!bBack) {
        if (pCreating_) PaintObject(rDev, rMap, *pCreating_);
        if (eAction_ == TXDRAWACT_RUBBER) {
            rDev.SetPen(Pen(Color(COL_BLACK), 0, PEN_DOT));
            rDev.SetFillInBrush(Brush(BRUSH_NULL));
            const Rectangle r = Justified(aStart_, aLast_);
            rDev.DrawRect(Rectangle(rMap.ToPixel(r.TopLeft()), rMap.ToPixel(r.BottomRight())));
        }
        if (bHandles_) PaintHandles(rDev, rMap);
    }
    rDev.SetPen(aOldPen);
    rDev.SetFillInBrush(aOldBrush);
}

void TxDrawView::PaintHandles(OutputDevice& rDev, const TxDrawMapping& rMap) const {
    const std::vector<DrawObject*>& rMarks = GetMarkList();
    if (rMarks.empty()) return;
    std::vector<Point> aHandles;
    if (rMarks.size() == 1) {
        const DrawObject& o = *rMarks[0];
        if (o.IsPolyObject() && (o.GetKind() == DRAWOBJ_LINE || !bFrameHandles_))
            aHandles = o.GetHandles();
        else if (o.IsPolyObject())
            aHandles = DrawObject(DRAWOBJ_RECT, o.GetRect()).GetHandles();
        else
            aHandles = o.GetHandles();
    } else {
        // Several: a frame around each, handles on the rectangle around all.
        rDev.SetPen(Pen(Color(COL_GRAY), 0, PEN_DOT));
        rDev.SetFillInBrush(Brush(BRUSH_NULL));
        for (const DrawObject* p : rMarks) {
            const Rectangle b = p->GetBoundRect();
            rDev.DrawRect(Rectangle(rMap.ToPixel(b.TopLeft()), rMap.ToPixel(b.BottomRight())));
        }
        aHandles = DrawObject(DRAWOBJ_RECT, GetMarkedRect()).GetHandles();
    }
    // Filled squares; hollow ones while turning.
    rDev.SetPen(Pen(Color(COL_BLACK)));
    rDev.SetFillInBrush(nDragMode_ == 2 ? Brush(Color(COL_WHITE)) : Brush(Color(COL_BLACK)));
    for (const Point& p : aHandles) {
        const Point q = rMap.ToPixel(p);
        rDev.DrawRect(Rectangle(q.x - kHandleHalf, q.y - kHandleHalf, q.x + kHandleHalf, q.y + kHandleHalf));
    }
}

void TxDrawView::Repaint() const {
    if (pTabView_) pTabView_->InvalidateGridPanes();
}

// ---- the shell's side

void TxDrawView::Commit(std::unique_ptr<DrawUndoGroup> pGroup) {
    if (pGroup && pGroup->GetActionCount()) AddUndoAction(std::move(pGroup));
    MarkListChanged();
    Repaint();
}

void TxDrawView::AddUndoAction(std::unique_ptr<DrawUndoGroup> pGroup) {
    if (!pGroup || !pState_ || !pDoc_) return;
    TxDocShellInterface* pShell = pDoc_->GetDocShell();
    if (!pShell) return;
    auto* pUndo = new (std::nothrow) TxUndoDraw(pShell, std::move(pGroup));
    if (pUndo) TxViewFunc::RecordUndo(*pShell, pUndo);
    pShell->SetDocumentModified(true);
}

void TxDrawView::MarkListChanged() {
    InvalidateAttributeSlots();
    if (pTabView_ && pTabView_->GetInput()) pTabView_->GetInput()->DrawMarksChanged();
}

void TxDrawView::InvalidateAttributeSlots() {
    if (!pTabView_ || !pTabView_->GetInput()) return;
    for (uint16_t nSlot : {10164, 10165, 10166, 10167, 10168, 10169, 10170, 10171, 10172})
        pTabView_->GetInput()->InvalidateSlot(nSlot);
}

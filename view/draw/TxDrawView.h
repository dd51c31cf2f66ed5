// The draw view: shows and edits the drawing objects of one document over
// the cells of a table view. It shows the page of the view's table, keeps the
// marked objects and the running action (creating, dragging a handle or the
// objects, turning, a rubber band), makes every change with its undo actions
// and hands them to the document shell's undo manager as one step.
//
// TxDrawMapping converts drawing units to the pixels of one grid pane and
// back, column by column and row by row, so that objects stay on the cells
// they were drawn over at every zoom.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "drawmodel/DrawModel.h"
#include "plxcore/PlxBroadcaster.h"
#include "rtools/Rectangle.h"

class Graphic;
class OutputDevice;
class TxDocument;
class TxDrawLayer;
class TxDrawPage;
class TxTabView;
class TxViewState;
struct KeyEvent;

class TxDrawMapping {
public:
    TxDrawMapping(const TxViewState& rState, uint16_t nPane);
    // A printed block of cells: column nCol and row nRow of the table begin
    // at the pixel origin, each column and row its twips times the factor,
    // cut toward zero, as the cell painter prints them. Pictures of
    // embedded objects are made at fPicture times their pixel size (a
    // printer's pixels are far smaller than the screen's).
    TxDrawMapping(const TxDocument& rDoc, uint16_t nTab, uint16_t nCol, uint16_t nRow, double fX, double fY,
                  const Point& rOrigin, double fPicture);
    // The pixel size a picture is laid out at for a rectangle of the size,
    // and how many times finer it is made (1, or 3 for a printer's pixels).
    Size PictureSize(const Size& rPixels) const;
    uint16_t PictureDensity() const { return fPicture_ < 1.0 ? 3 : 1; }
    // Without cells: a pixel is (units - origin) x fPixelsPerUnit.
    TxDrawMapping(const Point& rOrigin, double fPixelsPerUnit);
    Point ToPixel(const Point& rDraw) const;
    Point ToDraw(const Point& rPixel) const;
    // A length at the zoom (line widths, font heights).
    int32_t LengthToPixel(int32_t nUnits) const;
    int32_t PixelToLength(int32_t nPixels) const;

private:
    // Prefix sums: twips and pixels of the columns (rows) before each one.
    std::vector<int32_t> aColTwips_, aColPix_, aRowTwips_, aRowPix_;
    int32_t nOrgX_ = 0, nOrgY_ = 0;
    double fScale_ = 1.0;
    double fPicture_ = 1.0;
};

// The picture of an embedded object of the document as its kind draws it,
// for the size in pixels it is shown at (an empty graphic: a frame stands
// for it). The program installs it; none is installed at first. Answers the
// one installed before.
// The class id that begins the stored form of the program's embedded image
// objects; the picture's PNG bytes follow it.
constexpr uint8_t TX_IMAGE_CLASS_ID[16] = {0x54, 0x58, 0x49, 0x4d, 0x41, 0x47, 0x45, 0x01,
                                           0x9a, 0x3e, 0x41, 0x6b, 0x8c, 0x20, 0x5d, 0x18};

// nDensity: the picture is wanted that many times finer than rPixels (a
// printer's), laid out as at rPixels.
using TxObjectPictureFn = Graphic (*)(const DrawObject& rObj, const TxDocument* pDoc, const Size& rPixels,
                                      uint16_t nDensity);
TxObjectPictureFn TxSetObjectPictureFn(TxObjectPictureFn fn);

// Kinds of the running action.
enum TxDrawAction : uint16_t {
    TXDRAWACT_NONE,
    TXDRAWACT_CREATE,
    TXDRAWACT_MOVE,
    TXDRAWACT_RESIZE,
    TXDRAWACT_ROTATE,
    TXDRAWACT_RUBBER,
};

class TxDrawView : public PlxListener {
public:
    // The table view's draw view.
    TxDrawView(TxViewState& rState, TxTabView* pTabView);
    // A draw view only for output (no view state: no undo, no grid queries).
    explicit TxDrawView(TxDocument* pDoc);
    ~TxDrawView() override;
    TxDrawView(const TxDrawView&) = delete;
    TxDrawView& operator=(const TxDrawView&) = delete;

    TxDocument* GetDocument() const { return pDoc_; }
    TxDrawLayer* GetLayer() const { return pLayer_; }
    TxViewState* GetViewState() const { return pState_; }
    TxTabView* GetTabView() const { return pTabView_; }

    // ---- the shown page and the layers
    void ShowTable(uint16_t nTab);
    uint16_t GetTable() const { return nTab_; }
    // Null when the table has none (or it went).
    TxDrawPage* GetPage() const;
    void SetLayerLocked(uint8_t nLayer, bool bLocked);
    bool IsLayerLocked(uint8_t nLayer) const { return nLayer < 8 && (nLocked_ & (1u << nLayer)); }
    // Hides the page of a table that goes away.
    void Notify(PlxBroadcaster& rBC, const PlxHint& rHint) override;

    // ---- attributes of new objects
    const DrawAttr& GetDefaultAttr() const { return aDefault_; }
    void SetDefaultAttr(const DrawAttr& r) { aDefault_ = r; }
    // The kind the next creation makes.
    void SetObjKind(uint16_t nKind, uint32_t nInventor = DRAW_INVENTOR) {
        nKind_ = nKind;
        nInventor_ = nInventor;
    }
    uint16_t GetObjKind() const { return nKind_; }
    uint32_t GetObjInventor() const { return nInventor_; }

    // ---- marks (only objects of the shown page)
    bool AreObjectsMarked() const;
    const std::vector<DrawObject*>& GetMarkList() const;
    void MarkObj(DrawObject* pObj, bool bUnmark = false);
    void UnmarkAll();
    void MarkAll();
    bool IsMarked(const DrawObject* pObj) const;
    // The topmost object under the point on an unlocked layer; null for none.
    // The topmost object at the point that the window does not hide.
    DrawObject* PickObject(const Point& rPos, int32_t nTol) const;
    // The kind of the object for the window's view options (pictures and
    // embedded objects, charts, drawings) and the mode the options give it.
    uint16_t ObjectKindOf(const DrawObject& rObj) const;
    uint16_t GetObjectMode(const DrawObject& rObj) const;
    bool IsMarkedHit(const Point& rPos, int32_t nTol) const;
    // The handle under the point: of the one marked object, or of the
    // rectangle around several; -1 for none.
    int32_t HitHandle(const Point& rPos, int32_t nTol) const;
    Rectangle GetMarkedRect() const;
    bool IsHandleShown() const { return bHandles_; }
    void SetHandleShown(bool b) { bHandles_ = b; }

    // ---- modes: drag mode 0 moves and resizes, 2 turns; frame handles
    // (off: the handles are the points of a point kind).
    uint16_t GetDragMode() const { return nDragMode_; }
    void SetDragMode(uint16_t n) { nDragMode_ = n; }
    bool IsFrameHandles() const { return bFrameHandles_; }
    void SetFrameHandles(bool b) { bFrameHandles_ = b; }
    // Keeps lines at multiples of 45 degrees and frames square while set.
    void SetOrthoConstraint(bool b) { bOrtho_ = b; }

    // ---- actions
    bool IsAction() const { return eAction_ != TXDRAWACT_NONE; }
    TxDrawAction GetAction() const { return eAction_; }
    bool IsCreating() const { return eAction_ == TXDRAWACT_CREATE; }
    // Begins making an object of the current kind at the point.
    bool BegCreate(const Point& rPos);
    void MovAction(const Point& rPos);
    // Ends a step of the creation: code 0 adds a point and goes on for the
    // kinds made of points (others end), 1 ends (a point kind without its
    // last point), 2 ends. False when nothing was made (too small).
    bool EndCreate(uint16_t nCode);
    // Drags the handle (-1: moves the marked objects; in drag mode 2 turns
    // them).
    bool BegDrag(const Point& rPos, int32_t nHandle);
    bool BegMarkRubber(const Point& rPos);
    // Ends the running drag or rubber band.
    bool EndAction();
    void BrkAction();
    // The preview of the running creation (null when none).
    const DrawObject* GetCreating() const { return pCreating_.get(); }

    // ---- changes of the marked objects, each one undo step
    DrawAttr GetMarkedAttr() const;
    // The parts of the attributes (DrawAttrPart) on every marked object,
    // or with nothing marked on the defaults.
    void SetAttributes(const DrawAttr& rAttr, uint32_t nParts = DRAWATTR_ALL);
    void DeleteMarked();
    void SetMarkedLayer(uint8_t nLayer);
    // Horizontal: 1 left, 2 right, 3 centre; vertical: 1 top, 2 bottom, 3
    // middle; 0 leaves the direction alone. Against the marked objects'
    // rectangle (one object: against its page, at the cell grid's origin).
    void AlignMarked(uint16_t nHor, uint16_t nVer);
    void PutMarkedToTop();
    void PutMarkedToBottom();
    void MoveMarkedUp();
    void MoveMarkedDown();
    void GroupMarked();
    void UngroupMarked();
    void MoveMarked(const Size& rBy);
    // Position and size of the marked objects' rectangle, and a turn about
    // its centre (1/100 degree).
    void TransformMarked(const Rectangle& rTo, int32_t nAngle);
    // Repeat of a step (its group's record) on the objects marked now, as
    // a step of its own; false when it cannot be repeated here.
    bool CanRepeat(const DrawRepeat& r) const;
    bool Repeat(const DrawRepeat& r);
    // A form control's name, label and bound macro, one undo step.
    void SetControlTexts(DrawObject* pObj, const String& rName, const String& rLabel, const String& rMacro);
    // Inserts the object on the shown page, marked (undoable).
    DrawObject* InsertObject(std::unique_ptr<DrawObject> pObj);
    // Pasted objects: moved so that the top left of their rectangle lies at
    // the point (drawing units) and kept on the page, inserted on the shown
    // page in their order and marked, as one undo step. False (nothing
    // changed) without a page or objects.
    bool PasteObjects(std::vector<std::unique_ptr<DrawObject>> aObjects, const Point& rTopLeft);
    // The marked objects to the system clipboard; a cut deletes them then
    // as one undo step.
    void CopyMarked();
    void CutMarked();
    // A graphic becomes an embedded image object holding its picture, in
    // its place and rectangle, marked, as one undo step; null (nothing
    // changed) for an object that is no graphic with a picture.
    DrawObject* ConvertToImageObject(DrawObject* pGraphic);

    // ---- text in objects
    bool BegTextEdit(DrawObject* pObj);
    // An edit whose object left the page (an undo took it) has ended.
    bool IsTextEdit() const { return GetTextEditObject() != nullptr; }
    DrawObject* GetTextEditObject() const;
    // Characters, Backspace; Return ends a line; Escape ends the edit.
    bool TextKeyInput(const KeyEvent& rEvt);
    void EndTextEdit();

    // ---- painting in a grid pane: bBack paints the layer "hinten", else
    // the others; handles and the running action come with the front.
    void Paint(OutputDevice& rDev, const TxDrawMapping& rMap, bool bBack) const;
    void PaintObject(OutputDevice& rDev, const TxDrawMapping& rMap, const DrawObject& rObj) const;
    void PaintHandles(OutputDevice& rDev, const TxDrawMapping& rMap) const;
    // A gradient, hatch or bitmap over the object's outline (pixels).
    void PaintFill(OutputDevice& rDev, const TxDrawMapping& rMap, const DrawObject& rObj,
                   const std::vector<Point>& rPix, const Rectangle& rRectPix) const;
    // Asks the table view's panes to paint again.
    void Repaint() const;

    // ---- the shell's side
    // Hands a finished step to the document shell's undo manager and marks
    // the document modified; nothing without a view state or a step.
    void AddUndoAction(std::unique_ptr<DrawUndoGroup> pGroup);
    void MarkListChanged();
    // The attribute slots of the draw shell are stale.
    void InvalidateAttributeSlots();

private:
    void Init();
    // Deletes the marked objects as one undo step under the comment.
    void DeleteMarked(uint16_t nComment);
    // Drops marks of objects that are no longer on the page.
    void CheckMarks() const;
    std::unique_ptr<DrawUndoGroup> NewGroup() const { return std::make_unique<DrawUndoGroup>(); }
    void Commit(std::unique_ptr<DrawUndoGroup> pGroup);
    // Positions of the marked objects on the page, ascending.
    std::vector<uint16_t> MarkedPositions() const;
    Point Constrain(const Point& rFrom, const Point& rTo) const;

    TxViewState* pState_ = nullptr;
    TxTabView* pTabView_ = nullptr;
    TxDocument* pDoc_ = nullptr;
    TxDrawLayer* pLayer_ = nullptr;
    // The shown page follows the view state's table.
    mutable uint16_t nTab_ = 0;
    mutable bool bPageShown_ = false;
    uint8_t nLocked_ = 0;
    DrawAttr aDefault_;
    uint16_t nKind_ = DRAWOBJ_RECT;
    uint32_t nInventor_ = DRAW_INVENTOR;
    mutable std::vector<DrawObject*> aMarks_;
    bool bHandles_ = true;
    uint16_t nDragMode_ = 0;
    bool bFrameHandles_ = true;
    bool bOrtho_ = false;

    TxDrawAction eAction_ = TXDRAWACT_NONE;
    Point aStart_, aLast_;
    int32_t nHandle_ = -1;
    std::unique_ptr<DrawObject> pCreating_;
    // Geometry of the dragged objects when the drag began.
    std::vector<std::unique_ptr<DrawUndoGeometry>> aDragSaved_;
    Rectangle aDragRect_;

    mutable DrawObject* pTextObj_ = nullptr;
    mutable std::unique_ptr<DrawUndoAttr> pTextUndo_;
};

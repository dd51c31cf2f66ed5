// The drawing model: its layers, its pages of drawing objects (with gaps:
// a position may hold no page), the iterators over a page's objects, the
// undo actions of object changes and the model's stored form.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "drawmodel/DrawObject.h"
#include "rtools/Rectangle.h"
#include "rtools/String.h"

class ObStream;

// A page: its objects in drawing order (the first is painted first, under
// the others).
class DrawPage {
public:
    DrawPage() = default;
    virtual ~DrawPage() = default;
    DrawPage(const DrawPage&) = delete;
    DrawPage& operator=(const DrawPage&) = delete;

    const String& GetName() const { return name_; }
    void SetName(const String& name) { name_ = name; }
    uint16_t GetObjectCount() const { return uint16_t(objects_.size()); }
    DrawObject* GetObject(uint16_t i) const { return i < objects_.size() ? objects_[i].get() : nullptr; }
    // Takes the object; answers it. At pos (the end when past it).
    DrawObject* InsertObject(std::unique_ptr<DrawObject> object, uint16_t pos = 0xFFFF);
    // Hands the object back to the caller; null for a bad position.
    std::unique_ptr<DrawObject> RemoveObject(uint16_t i);
    // The position of the object on the page; false when it is not there.
    bool GetPosition(const DrawObject* object, uint16_t& pos) const;
    // Moves the object at from to position to (drawing order).
    void MoveObject(uint16_t from, uint16_t to);
    // Width and height: 0x7fffffff drawing units.
    Size GetSize() const { return Size(0x7fffffff, 0x7fffffff); }

private:
    String name_;
    std::vector<std::unique_ptr<DrawObject>> objects_;
};

// Walks the objects of a page. DRAWITER_PAGE: the top-level objects in
// drawing order; DRAWITER_REVERSE: the same from the top one down (for hit
// tests); DRAWITER_FLAT: every object, groups' members after their group.
enum DrawIterMode : uint16_t { DRAWITER_PAGE = 0, DRAWITER_REVERSE = 1, DRAWITER_FLAT = 2 };

class DrawObjectIterator {
public:
    DrawObjectIterator(const DrawPage* page, uint16_t mode);
    bool IsMore() const { return next_ < list_.size(); }
    DrawObject* Next() { return IsMore() ? list_[next_++] : nullptr; }

private:
    std::vector<DrawObject*> list_;
    size_t next_ = 0;
};

// ---------------------------------------------------------------------------
// Undo actions. Undo takes a change back, Redo makes it again; an action
// that holds an object off the page owns it.

class DrawUndoAction {
public:
    virtual ~DrawUndoAction() = default;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
};

// The object's geometry before a change (saved at construction); undo and
// redo swap it with the object's.
class DrawUndoGeometry : public DrawUndoAction {
public:
    explicit DrawUndoGeometry(DrawObject* object) : object_(object), saved_(object->GetGeometry()) {}
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }
    DrawObject* GetObject() const { return object_; }

private:
    void Swap() {
        DrawObject::Geometry now = object_->GetGeometry();
        object_->SetGeometry(saved_);
        saved_ = std::move(now);
    }
    DrawObject* object_;
    DrawObject::Geometry saved_;
};

// The object was moved by a size.
class DrawUndoMove : public DrawUndoAction {
public:
    DrawUndoMove(DrawObject* object, const Size& by) : object_(object), by_(by) {}
    void Undo() override { object_->Move(-by_.width, -by_.height); }
    void Redo() override { object_->Move(by_.width, by_.height); }
    DrawObject* GetObject() const { return object_; }
    const Size& GetSize() const { return by_; }

private:
    DrawObject* object_;
    Size by_;
};

// The object's attributes, text and control settings before a change.
class DrawUndoAttr : public DrawUndoAction {
public:
    explicit DrawUndoAttr(DrawObject* object);
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }

private:
    void Swap();
    DrawObject* object_;
    std::unique_ptr<DrawObject> saved_;  // a copy holding the old values
};

// The object's layer before a change.
class DrawUndoLayer : public DrawUndoAction {
public:
    DrawUndoLayer(DrawObject* object, uint8_t oldLayer) : object_(object), other_(oldLayer) {}
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }

private:
    void Swap() {
        const uint8_t now = object_->GetLayer();
        object_->SetLayer(other_);
        other_ = now;
    }
    DrawObject* object_;
    uint8_t other_;
};

// An object that was put on the page (undo takes it off and keeps it), or,
// with remove, one that was taken off the page (made with the object still
// on the page, before it goes; the action takes it when Redo or the caller's
// TakeOff runs).
class DrawUndoInsert : public DrawUndoAction {
public:
    DrawUndoInsert(DrawPage* page, DrawObject* object, bool remove = false);
    void Undo() override;
    void Redo() override;
    // For a removal: takes the object off the page now (the removal itself).
    void TakeOff();

private:
    void Put();
    void Take();
    DrawPage* page_;
    DrawObject* object_;
    uint16_t pos_ = 0;
    bool remove_;
    std::unique_ptr<DrawObject> held_;
};

// The object went from one drawing-order position to another.
class DrawUndoOrder : public DrawUndoAction {
public:
    DrawUndoOrder(DrawPage* page, uint16_t from, uint16_t to) : page_(page), from_(from), to_(to) {}
    void Undo() override { page_->MoveObject(to_, from_); }
    void Redo() override { page_->MoveObject(from_, to_); }

private:
    DrawPage* page_;
    uint16_t from_, to_;
};

// Objects were joined into a group (or, with ungroup, a group dissolved):
// the group stands at the position of the topmost member.
class DrawUndoGroupObjects : public DrawUndoAction {
public:
    // After grouping: the group on the page and the positions its members had
    // (ascending).
    DrawUndoGroupObjects(DrawPage* page, DrawObject* group, std::vector<uint16_t> positions, bool ungroup = false)
        : page_(page), group_(group), positions_(std::move(positions)), ungroup_(ungroup) {}
    void Undo() override {
        if (ungroup_) Join();
        else Split();
    }
    void Redo() override {
        if (ungroup_) Split();
        else Join();
    }

private:
    void Split();
    void Join();
    DrawPage* page_;
    DrawObject* group_;
    std::vector<uint16_t> positions_;
    bool ungroup_;
    std::unique_ptr<DrawObject> held_;
};

// What a repeat of a step does to the objects marked then; the values a,
// b (c, d): a move's offset, a turn's angle (1/100 degree), a resize's
// width and height as fractions a / b and c / d (from the top left), the
// parts of attr set (DrawAttrPart), the drawing-order change (0 to the top,
// 1 to the bottom, 2 one up, 3 one down), the layer, the alignment's
// horizontal and vertical codes.
enum DrawRepeatKind : uint16_t {
    DRAWREPEAT_NONE,  // the step is not repeated
    DRAWREPEAT_MOVE,
    DRAWREPEAT_ROTATE,
    DRAWREPEAT_ATTR,
    DRAWREPEAT_DELETE,
    DRAWREPEAT_ORDER,
    DRAWREPEAT_LAYER,
    DRAWREPEAT_ALIGN,
    DRAWREPEAT_GROUP,
    DRAWREPEAT_UNGROUP,
    DRAWREPEAT_RESIZE,
};
struct DrawRepeat {
    uint16_t kind = DRAWREPEAT_NONE;
    int32_t a = 0, b = 0, c = 0, d = 0;
    DrawAttr attr;
};

// Owns its actions; Undo runs them last first, Redo first first.
class DrawUndoGroup : public DrawUndoAction {
public:
    const DrawRepeat& GetRepeat() const { return repeat_; }
    void SetRepeat(const DrawRepeat& r) { repeat_ = r; }
    void AddAction(std::unique_ptr<DrawUndoAction> action) { actions_.push_back(std::move(action)); }
    uint16_t GetActionCount() const { return uint16_t(actions_.size()); }
    DrawUndoAction* GetAction(uint16_t i) const { return actions_[i].get(); }
    void Undo() override;
    void Redo() override;
    const String& GetComment() const { return comment_; }
    void SetComment(const String& comment) { comment_ = comment; }

private:
    std::vector<std::unique_ptr<DrawUndoAction>> actions_;
    String comment_;
    DrawRepeat repeat_;
};

// Groups the objects at the positions (ascending, at least two) into one
// group at the topmost position; answers the group and records the change in
// undo when given. Null when fewer than two positions are valid.
DrawObject* DrawGroupObjects(DrawPage& page, const std::vector<uint16_t>& positions, DrawUndoGroup* undo);
// Dissolves the group at pos: its members stand where it stood. False when
// the object is no group.
bool DrawUngroupObject(DrawPage& page, uint16_t pos, DrawUndoGroup* undo);

// ---------------------------------------------------------------------------
// Making objects by inventor and identifier. The drawing library makes its
// own kinds; the kinds of others (the program's form controls) come from the
// factories installed, each forwarding what it does not make to the one
// installed before it.

struct DrawCreateRecord {
    uint32_t nInventor = DRAW_INVENTOR;
    uint16_t nIdentifier = 0;
    DrawPage* pPage = nullptr;  // the page the object is made for (may be null)
    std::unique_ptr<DrawObject> pResult;
};
using DrawObjectFactory = void (*)(DrawCreateRecord& rRecord);
// Answers the factory installed before.
DrawObjectFactory DrawSetObjectFactory(DrawObjectFactory fnFactory);
// An object of the kind with an empty rectangle (points for the point
// kinds: none); null for a kind nobody makes.
std::unique_ptr<DrawObject> DrawCreateObject(uint32_t nInventor, uint16_t nIdentifier, DrawPage* pPage = nullptr);

// Objects on their own, as the clipboard carries them: magic u32 "TXDO"
// (0x4F445854), the record version (16), the object count (16), then the
// object records as a page holds them.
constexpr uint32_t DRAW_OBJECTS_MAGIC = 0x4F445854;
bool DrawWriteObjects(ObStream& stream, const std::vector<const DrawObject*>& objects);
// False (the stream's error set, nothing given) for bytes that are not a
// whole, sound list of at least one object.
bool DrawReadObjects(ObStream& stream, std::vector<std::unique_ptr<DrawObject>>& objects);

class DrawModel {
public:
    DrawModel() = default;
    virtual ~DrawModel() = default;
    DrawModel(const DrawModel&) = delete;
    DrawModel& operator=(const DrawModel&) = delete;

    // ---- layer admin
    struct Layer {
        String name;
        uint8_t id;
    };
    void NewLayer(const String& name, uint8_t id) { layers_.push_back({name, id}); }
    uint16_t GetLayerCount() const { return uint16_t(layers_.size()); }
    const String& GetLayerName(uint16_t i) const { return layers_[i].name; }
    uint8_t GetLayerId(uint16_t i) const { return layers_[i].id; }
    // The id of the layer of that name; false when there is none.
    bool GetLayerIdByName(const String& name, uint8_t& id) const;

    // ---- pages: positions 0..GetPageCount()-1, a position may be empty.
    uint16_t GetPageCount() const { return uint16_t(pages_.size()); }
    DrawPage* GetPageAt(uint16_t pos) const { return pos < pages_.size() ? pages_[pos].get() : nullptr; }
    // Makes a page of the model's kind; null when it cannot.
    virtual std::unique_ptr<DrawPage> AllocPage() { return std::make_unique<DrawPage>(); }
    // At pos: an empty position is filled; an occupied one is moved up with
    // the positions after it (at most maxPages positions stay).
    void InsertPage(std::unique_ptr<DrawPage> page, uint16_t pos, uint16_t maxPages);
    // Deletes the page; its position stays empty (trailing gaps go).
    void DeletePage(uint16_t pos);
    // The position from moves to to, the positions between shift by one.
    void MovePage(uint16_t from, uint16_t to);
    void Clear() { pages_.clear(); }

    // ---- stored form: version, layers, then the pages with their objects.
    bool WriteDrawModel(ObStream& stream) const;
    // Reads what WriteDrawModel wrote (and the records of versions 1 and 2).
    // False (and the stream's error set) for a damaged record; the model then
    // keeps what it had.
    bool ReadDrawModel(ObStream& stream, uint16_t maxPages);

private:
    std::vector<Layer> layers_;
    std::vector<std::unique_ptr<DrawPage>> pages_;
};

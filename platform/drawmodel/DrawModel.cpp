/*
 * Keeps the pages of a drawing and their objects, changes their order and grouping, records such
 * changes for undo, and reads and writes it all as a stream. A page owns its objects; when an undo
 * action takes one off the page, the action owns it until it is put back, so the object keeps its
 * address. Undo actions work with stored positions and therefore have to run in strict order. Both
 * readers build their result aside and hand it over only when everything was read.
 */
#include "drawmodel/DrawModel.h"

#include <algorithm>
#include <new>

#include "rtools/ObStream.h"

namespace {

constexpr uint16_t kMaxLayers = 255;
// 5: objects with gradients, hatches, bitmaps and dashes; 1 to 4 are read
// too.
constexpr uint16_t kStoreVersion = 5;

// Puts an object before its members and goes down through nested groups, so a group is followed by
// everything inside it.
void AddWalk(DrawObject* object, std::vector<DrawObject*>& out) {
    out.push_back(object);
    for (uint16_t i = 0; i < object->GetMemberCount(); ++i) AddWalk(object->GetMember(i), out);
}

}  // namespace

// ---------------------------------------------------------------------------
// DrawPage

DrawObject* DrawPage::InsertObject(std::unique_ptr<DrawObject> object, uint16_t pos) {
    // A position past the end appends. The page takes ownership, and the returned pointer stays
    // valid until the object is removed and deleted.
    if (!object) return nullptr;
    const size_t at = std::min<size_t>(pos, objects_.size());
    objects_.insert(objects_.begin() + at, std::move(object));
    return objects_[at].get();
}

std::unique_ptr<DrawObject> DrawPage::RemoveObject(uint16_t i) {
    if (i >= objects_.size()) return nullptr;
    std::unique_ptr<DrawObject> out = std::move(objects_[i]);
    objects_.erase(objects_.begin() + i);
    return out;
}

// Compares addresses among the page's direct objects, so a member of a group is not found. On
// failure pos keeps its value.
bool DrawPage::GetPosition(const DrawObject* object, uint16_t& pos) const {
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (objects_[i].get() == object) {
            pos = uint16_t(i);
            return true;
        }
    }
    return false;
}

// The second position is where the object ends up, not a gap to insert at: moving 1 to 3 turns A B
// C D into A C D B, and moving 3 to 1 gives A D B C.
void DrawPage::MoveObject(uint16_t from, uint16_t to) {
    if (from >= objects_.size() || to >= objects_.size() || from == to) return;
    if (from < to)
        std::rotate(objects_.begin() + from, objects_.begin() + from + 1, objects_.begin() + to + 1);
    else
        std::rotate(objects_.begin() + to, objects_.begin() + from, objects_.begin() + from + 1);
}

// The pointers are collected here and not owned, so later changes to the page do not show in the
// list, and an object deleted meanwhile must not be used through it. Outside the flat mode a group
// is one entry.
DrawObjectIterator::DrawObjectIterator(const DrawPage* page, uint16_t mode) {
    if (!page) return;
    for (uint16_t i = 0; i < page->GetObjectCount(); ++i) {
        if (mode == DRAWITER_FLAT)
            AddWalk(page->GetObject(i), list_);
        else
            list_.push_back(page->GetObject(i));
    }
    if (mode == DRAWITER_REVERSE) std::reverse(list_.begin(), list_.end());
}

// ---------------------------------------------------------------------------
// Undo actions

DrawUndoAttr::DrawUndoAttr(DrawObject* object) : object_(object), saved_(object->Clone()) {}

// Exchanges the object's state with the saved copy, so a second call brings back what the first
// one replaced. Position and size are not among the values exchanged.
void DrawUndoAttr::Swap() {
    const DrawAttr attr = object_->GetAttr();
    const String text = object_->GetText(), name = object_->GetName(), label = object_->GetLabel(),
                 macro = object_->GetMacro();
    object_->SetAttr(saved_->GetAttr());
    object_->SetText(saved_->GetText());
    object_->SetName(saved_->GetName());
    object_->SetLabel(saved_->GetLabel());
    object_->SetMacro(saved_->GetMacro());
    saved_->SetAttr(attr);
    saved_->SetText(text);
    saved_->SetName(name);
    saved_->SetLabel(label);
    saved_->SetMacro(macro);
}

// For a removal the action must be made while the object is still on the page, since its position
// is noted here; TakeOff then does the removing.
DrawUndoInsert::DrawUndoInsert(DrawPage* page, DrawObject* object, bool remove)
    : page_(page), object_(object), remove_(remove) {
    page_->GetPosition(object_, pos_);
}

// The position is looked up again rather than taken from pos_, and noted for Put. When the object
// is already held or not on the page, nothing happens.
void DrawUndoInsert::Take() {
    uint16_t pos = 0;
    if (held_ || !page_->GetPosition(object_, pos)) return;
    pos_ = pos;
    held_ = page_->RemoveObject(pos);
}

void DrawUndoInsert::Put() {
    if (held_) page_->InsertObject(std::move(held_), pos_);
}

void DrawUndoInsert::TakeOff() { Take(); }

void DrawUndoInsert::Undo() {
    if (remove_)
        Put();
    else
        Take();
}

void DrawUndoInsert::Redo() {
    if (remove_)
        Take();
    else
        Put();
}

// Positions ascend, so each member goes straight to its final place. If A and C of A B C were
// grouped, the page is B and the group; without the group, A goes in at 0 and C at 2, which
// restores A B C. The emptied group is kept for Join.
void DrawUndoGroupObjects::Split() {
    uint16_t pos = 0;
    if (held_ || !page_->GetPosition(group_, pos)) return;
    std::vector<std::unique_ptr<DrawObject>> members = group_->TakeMembers();
    held_ = page_->RemoveObject(pos);
    for (size_t i = 0; i < members.size(); ++i) {
        const uint16_t at = i < positions_.size() ? positions_[i] : uint16_t(pos + i);
        page_->InsertObject(std::move(members[i]), at);
    }
}

void DrawUndoGroupObjects::Join() {
    if (!held_) return;
    std::vector<std::unique_ptr<DrawObject>> members;
    // Runs from the highest position down, so that a removal does not shift the positions still to
    // come; inserting at the front keeps the members in page order.
    for (size_t i = positions_.size(); i-- > 0;) {
        std::unique_ptr<DrawObject> m = page_->RemoveObject(positions_[i]);
        if (m) members.insert(members.begin(), std::move(m));
    }
    held_->SetMembers(std::move(members));
    // The place of the topmost member, less the members taken from below it: positions 0 and 2
    // give 1.
    const uint16_t at = positions_.empty() ? 0 : uint16_t(positions_.back() - (positions_.size() - 1));
    page_->InsertObject(std::move(held_), at);
}

// Runs backwards because each action expects the page as it was right after that action; its
// stored positions would be wrong otherwise.
void DrawUndoGroup::Undo() {
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) (*it)->Undo();
}

void DrawUndoGroup::Redo() {
    for (auto& a : actions_) a->Redo();
}

DrawObject* DrawGroupObjects(DrawPage& page, const std::vector<uint16_t>& positions, DrawUndoGroup* undo) {
    // Keeps positions that exist and rise strictly, so duplicates and steps back are dropped: 3,
    // 1, 4 becomes 3, 4. With fewer than two left the page is not touched.
    std::vector<uint16_t> valid;
    for (uint16_t p : positions)
        if (p < page.GetObjectCount() && (valid.empty() || p > valid.back())) valid.push_back(p);
    if (valid.size() < 2) return nullptr;
    std::vector<std::unique_ptr<DrawObject>> members;
    for (size_t i = valid.size(); i-- > 0;) members.insert(members.begin(), page.RemoveObject(valid[i]));
    // The group takes the layer of its topmost member, which must be read before the members are
    // moved into it.
    const uint8_t layer = members.back()->GetLayer();
    auto group = std::make_unique<DrawObject>(std::move(members), layer);
    // Where the topmost member stood, counted without the members below it.
    const uint16_t at = uint16_t(valid.back() - (valid.size() - 1));
    DrawObject* g = page.InsertObject(std::move(group), at);
    if (undo) undo->AddAction(std::make_unique<DrawUndoGroupObjects>(&page, g, valid));
    return g;
}

bool DrawUngroupObject(DrawPage& page, uint16_t pos, DrawUndoGroup* undo) {
    DrawObject* group = page.GetObject(pos);
    if (!group || !group->IsGroup()) return false;
    // Members take the group's place one after another: a group at 2 with three members gives 2,
    // 3, 4, and objects above it move up by two.
    std::vector<uint16_t> positions;
    for (uint16_t i = 0; i < group->GetMemberCount(); ++i) positions.push_back(uint16_t(pos + i));
    auto action = std::make_unique<DrawUndoGroupObjects>(&page, group, positions, true);
    // The action does the ungrouping itself, so the first run and a later redo take the same path.
    // Without an undo group it is deleted on return together with the group object, and pointers
    // to that must not be used further.
    action->Redo();
    if (undo) undo->AddAction(std::move(action));
    return true;
}

// ---------------------------------------------------------------------------
// Making objects

namespace {

DrawObjectFactory& InstalledFactory() {
    static DrawObjectFactory fn = nullptr;
    return fn;
}

// Kinds listed here are made directly as a DrawObject; any other identifier goes to the installed
// factory.
bool IsOwnKind(uint16_t nId) {
    switch (nId) {
    case DRAWOBJ_RECT:
    case DRAWOBJ_LINE:
    case DRAWOBJ_ELLIPSE:
    case DRAWOBJ_POLYLINE:
    case DRAWOBJ_ARC:
    case DRAWOBJ_SECTOR:
    case DRAWOBJ_FREELINE:
    case DRAWOBJ_POLYGON:
    case DRAWOBJ_FREEFILL:
    case DRAWOBJ_TEXT:
    case DRAWOBJ_GRAPHIC:
    case DRAWOBJ_OLE:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Returns the factory installed before, so that a caller can put it back; null means none is
// installed.
DrawObjectFactory DrawSetObjectFactory(DrawObjectFactory fnFactory) {
    DrawObjectFactory fnBefore = InstalledFactory();
    InstalledFactory() = fnFactory;
    return fnBefore;
}

std::unique_ptr<DrawObject> DrawCreateObject(uint32_t nInventor, uint16_t nIdentifier, DrawPage* pPage) {
    if (nInventor == DRAW_INVENTOR && IsOwnKind(nIdentifier)) {
        auto p = std::unique_ptr<DrawObject>(new (std::nothrow) DrawObject(nIdentifier, Rectangle()));
        // Whether a kind is made of points is known only by asking an object, so a first one is
        // made with an empty rectangle and then replaced by one built from a point list.
        if (p && p->IsPolyObject()) p = std::unique_ptr<DrawObject>(new (std::nothrow) DrawObject(nIdentifier, std::vector<Point>()));
        return p;
    }
    DrawCreateRecord aRecord;
    aRecord.nInventor = nInventor;
    aRecord.nIdentifier = nIdentifier;
    aRecord.pPage = pPage;
    if (DrawObjectFactory fn = InstalledFactory()) fn(aRecord);
    return std::move(aRecord.pResult);
}

// ---------------------------------------------------------------------------
// DrawModel

bool DrawModel::GetLayerIdByName(const String& name, uint8_t& id) const {
    for (const Layer& layer : layers_) {
        if (layer.name == name) {
            id = layer.id;
            return true;
        }
    }
    return false;
}

// Positions matter, so empty places are allowed. Inserting at 4 into two pages leaves 2 and 3
// empty, and an empty place is filled without moving anything. An occupied one pushes the later
// pages up, and a page pushed past maxPages is deleted.
void DrawModel::InsertPage(std::unique_ptr<DrawPage> page, uint16_t pos, uint16_t maxPages) {
    if (!page || pos >= maxPages) return;
    if (pos >= pages_.size()) {
        pages_.resize(pos + 1);
        pages_[pos] = std::move(page);
    } else if (!pages_[pos]) {
        pages_[pos] = std::move(page);
    } else {
        pages_.insert(pages_.begin() + pos, std::move(page));
        if (pages_.size() > maxPages) pages_.resize(maxPages);
    }
}

// Leaves an empty place, so later pages keep their positions; only empty places at the end are cut
// off. Deleting 1 from A B C keeps C at 2, and deleting 2 after that leaves A alone.
void DrawModel::DeletePage(uint16_t pos) {
    if (pos < pages_.size()) pages_[pos].reset();
    while (!pages_.empty() && !pages_.back()) pages_.pop_back();
}

void DrawModel::MovePage(uint16_t from, uint16_t to) {
    if (from == to) return;
    const size_t need = size_t(std::max(from, to)) + 1;
    // Both positions must exist before the rotation. Moving 0 to 3 with pages A B first adds two
    // empty places and ends as B, empty, empty, A.
    if (pages_.size() < need) pages_.resize(need);
    if (from < to)
        std::rotate(pages_.begin() + from, pages_.begin() + from + 1, pages_.begin() + to + 1);
    else
        std::rotate(pages_.begin() + to, pages_.begin() + from, pages_.begin() + from + 1);
    while (!pages_.empty() && !pages_.back()) pages_.pop_back();
}

// Record: version (16), layer count (16), per layer its name (String) and id
// (8); page count (16), per position a present byte, then for a page its name
// (String), object count (16) and the object records.
bool DrawModel::WriteDrawModel(ObStream& stream) const {
    stream << kStoreVersion << uint16_t(layers_.size());
    for (const Layer& layer : layers_) stream << layer.name << layer.id;
    stream << uint16_t(pages_.size());
    for (const auto& page : pages_) {
        // Empty places are written too, as a lone 0 byte, so that pages come back at their old
        // positions.
        stream << uint8_t(page ? 1 : 0);
        if (!page) continue;
        stream << page->GetName() << page->GetObjectCount();
        for (uint16_t i = 0; i < page->GetObjectCount(); ++i)
            if (!page->GetObject(i)->Store(stream)) return false;
    }
    return stream.GetError() == ERRCODE_NONE;
}

// Works on local layers and pages, so a failure at any step leaves the model as it was. Counts are
// checked before anything is allocated for them.
bool DrawModel::ReadDrawModel(ObStream& stream, uint16_t maxPages) {
    auto damaged = [&stream] {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return false;
    };
    uint16_t version = 0, layerCount = 0;
    stream >> version >> layerCount;
    if (stream.GetError() != ERRCODE_NONE) return false;
    if (version < 1 || version > kStoreVersion || layerCount > kMaxLayers) return damaged();
    std::vector<Layer> layers(layerCount);
    for (Layer& layer : layers) stream >> layer.name >> layer.id;
    uint16_t pageCount = 0;
    stream >> pageCount;
    if (stream.GetError() != ERRCODE_NONE) return false;
    if (pageCount > maxPages) return damaged();
    std::vector<std::unique_ptr<DrawPage>> pages(pageCount);
    for (auto& page : pages) {
        uint8_t present = 0;
        stream >> present;
        if (stream.GetError() != ERRCODE_NONE) return false;
        if (!present) continue;
        page = AllocPage();
        if (!page) return false;
        String name;
        uint16_t objects = 0;
        stream >> name >> objects;
        if (stream.GetError() != ERRCODE_NONE) return false;
        page->SetName(name);
        for (uint16_t i = 0; i < objects; ++i) {
            // The stream's version goes along, since the layout of an object record depends on it.
            std::unique_ptr<DrawObject> object = DrawObject::Load(stream, version);
            if (!object) return false;
            page->InsertObject(std::move(object));
        }
    }
    layers_ = std::move(layers);
    pages_ = std::move(pages);
    return true;
}

bool DrawWriteObjects(ObStream& stream, const std::vector<const DrawObject*>& objects) {
    // The count is stored in 16 bits, and DrawReadObjects refuses a count of 0, so neither case is
    // written.
    if (objects.empty() || objects.size() > 0xFFFF) return false;
    stream << DRAW_OBJECTS_MAGIC << kStoreVersion << uint16_t(objects.size());
    for (const DrawObject* object : objects)
        if (!object->Store(stream)) return false;
    return stream.GetError() == ERRCODE_NONE;
}

bool DrawReadObjects(ObStream& stream, std::vector<std::unique_ptr<DrawObject>>& objects) {
    uint32_t magic = 0;
    uint16_t version = 0, count = 0;
    stream >> magic >> version >> count;
    if (stream.GetError() != ERRCODE_NONE) return false;
    if (magic != DRAW_OBJECTS_MAGIC || version < 3 || version > kStoreVersion || count == 0) {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return false;
    }
    std::vector<std::unique_ptr<DrawObject>> read;
    for (uint16_t i = 0; i < count; ++i) {
        std::unique_ptr<DrawObject> object = DrawObject::Load(stream, version);
        if (!object) return false;
        read.push_back(std::move(object));
    }
    // Only a complete read replaces the caller's objects; their former contents are deleted here.
    objects = std::move(read);
    return true;
}

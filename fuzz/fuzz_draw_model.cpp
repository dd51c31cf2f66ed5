// Reads a drawing model, and objects as the clipboard carries them, from
// arbitrary bytes. A read that succeeds must write back to bytes that read
// again to the same bytes; a failed read must leave the model as it was
// and give no objects. The objects read are then moved, turned,
// scaled, hit, copied, grouped and ungrouped, and their undo and redo run,
// which must stay within their bounds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "drawmodel/DrawModel.h"
#include "rtools/ObStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFF) return 0;
    {
        MemoryStream in(data, static_cast<uint32_t>(size));
        std::vector<std::unique_ptr<DrawObject>> objects;
        if (DrawReadObjects(in, objects)) {
            std::vector<const DrawObject*> list;
            for (const auto& o : objects) list.push_back(o.get());
            MemoryStream first;
            if (!DrawWriteObjects(first, list)) abort();
            MemoryStream reread(first.GetData(), first.GetEndOfData());
            std::vector<std::unique_ptr<DrawObject>> again;
            if (!DrawReadObjects(reread, again) || again.size() != objects.size()) abort();
        } else if (!objects.empty()) {
            abort();
        }
    }
    MemoryStream in(data, static_cast<uint32_t>(size));
    DrawModel model;
    model.InsertPage(model.AllocPage(), 3, 256);
    if (!model.ReadDrawModel(in, 256)) {
        if (model.GetPageCount() != 4 || !model.GetPageAt(3) || model.GetPageAt(3)->GetObjectCount() != 0) abort();
        return 0;
    }
    MemoryStream first;
    if (!model.WriteDrawModel(first)) abort();
    DrawModel again;
    MemoryStream reread(first.GetData(), first.GetEndOfData());
    if (!again.ReadDrawModel(reread, 256)) abort();
    MemoryStream second;
    again.WriteDrawModel(second);
    if (first.GetEndOfData() != second.GetEndOfData() ||
        memcmp(first.GetData(), second.GetData(), first.GetEndOfData()) != 0)
        abort();
    for (uint16_t p = 0; p < model.GetPageCount(); ++p) {
        DrawPage* page = model.GetPageAt(p);
        if (!page) continue;
        DrawUndoGroup undo;
        std::vector<uint16_t> all;
        for (uint16_t i = 0; i < page->GetObjectCount() && i < 64; ++i) {
            DrawObject* o = page->GetObject(i);
            all.push_back(i);
            undo.AddAction(std::make_unique<DrawUndoGeometry>(o));
            undo.AddAction(std::make_unique<DrawUndoAttr>(o));
            const Rectangle r = o->GetBoundRect();
            o->HitTest(r.TopLeft(), 10);
            o->GetHandles();
            o->GetOuterRect();
            o->Rotate(r.BottomRight(), 4500);
            o->Resize(r.TopLeft(), 3, 2, -1, 5);
            o->Move(1000, -1000);
            o->SetRect(Rectangle(-5, -5, 500, 700));
            std::unique_ptr<DrawObject> copy = o->Clone();
            copy->HitTest(Point(0, 0), 0);
        }
        DrawGroupObjects(*page, all, &undo);
        if (page->GetObjectCount() > 0) DrawUngroupObject(*page, 0, &undo);
        undo.Undo();
        undo.Redo();
        undo.Undo();
    }
    return 0;
}

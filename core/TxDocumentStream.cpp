// The document's two native streams: "PlxStyleSheets" (the item pool and the
// style sheets) and "TabrixDocument" (the content).
//
// Content stream, in order: the 32-bit id 42; the named-range list; the
// number formatter's record; the table-name counter (16 bits); the page
// style (String); the protection flag (8 bits) and the password (String);
// the database-range list (TxDatabaseRangeList::Store); the pivot list
// (TxPivotCollection::Store, count 0 for a plain collection); the chart list
// (TxDataList::Store, count 0 for a plain collection); 256 table slots, each a present byte (0,
// 1, or 3 for a hidden table) and, when present, the table's name (String) and its record
// (TxTable::Store); the drawing layer's record.
#include "core/TxAttrItems.h"
#include "core/TxAttrRuns.h"
#include "core/TxCellPattern.h"
#include "core/TxCollection.h"
#include "core/TxDataList.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "core/TxGlobal.h"
#include "core/TxNamedRange.h"
#include "core/TxStreamProgress.h"
#include "core/TxStyleSheet.h"
#include "core/TxTable.h"
#include "numfmt/NumberFormatter.h"
#include "plxcore/PlxItemPool.h"
#include "rtools/ObStream.h"
#include "rtools/PasswordHash.h"

namespace {

constexpr uint32_t kDocumentId = 42;
// The byte before each table slot: 0 for none, else a table follows; a
// hidden table also has bit 1, which files from before it lack (they load
// every table visible).
constexpr uint8_t kTablePresent = 0x01;
constexpr uint8_t kTableHidden = 0x02;
constexpr uint16_t kStreamBuffer = 0x8000;
// Strings of the program's string list shown by the progress display.
constexpr uint16_t kStrLoading = 101;
constexpr uint16_t kStrSaving = 102;
// The style-sheet pool stores the sheets of every family.
constexpr uint16_t kAllFamilies = 9;

bool StreamOk(const ObStream& stream) { return stream.GetError() == ERRCODE_NONE; }

// Keeps the stream's buffer size and the program-wide progress for the time
// of one load or save.
class StreamSession {
public:
    StreamSession(ObStream& stream, TxStreamProgress* progress)
        : stream_(stream), oldSize_(stream.SetBufferSize(kStreamBuffer)), progress_(progress) {
        TxSetStreamProgress(nullptr);
    }
    ~StreamSession() {
        stream_.SetBufferSize(oldSize_);
        if (started_) progress_->Stop();
        TxSetStreamProgress(nullptr);
    }
    void Start(uint16_t textId, uint32_t range) {
        if (!progress_) return;
        TxSetStreamProgress(progress_);
        progress_->Start(GetStringResource(textId), range);
        started_ = true;
    }

private:
    ObStream& stream_;
    uint16_t oldSize_;
    TxStreamProgress* progress_;
    bool started_ = false;
};

// A list whose records this build does not store yet: written as count 0.
// A count other than 0 names records that cannot be read.
bool LoadEmptyList(ObStream& stream, TxCollection* list) {
    if (list) list->FreeAll();
    uint16_t count = 0;
    stream >> count;
    if (!StreamOk(stream)) return false;
    if (count != 0) {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return false;
    }
    return true;
}

// A list of the data tools stores its own records; any other is count 0.
bool StoreDataList(ObStream& stream, const TxCollection* list) {
    if (const auto* dataList = dynamic_cast<const TxDataList*>(list)) return dataList->Store(stream);
    stream << uint16_t(0);
    return StreamOk(stream);
}

bool LoadDataList(TxDocument& doc, ObStream& stream, TxCollection* list) {
    if (auto* dataList = dynamic_cast<TxDataList*>(list)) return dataList->Load(doc, stream);
    return LoadEmptyList(stream, list);
}

}  // namespace

void TxDocument::UpdateChartsAfterLoad() {
    if (auto* charts = dynamic_cast<TxDataList*>(chartList_.get())) charts->UpdateAfterLoad(*this);
}

bool TxDocument::Save(ObStream& stream, TxStreamProgress* progress) {
    StreamSession session(stream, progress);
    session.Start(kStrSaving, GetCellCount() + 1);
    stream << kDocumentId;
    if (rangeNames_) {
        if (!rangeNames_->Store(stream)) return false;
    } else {
        // The record of an empty list: next index number 1, count 0.
        stream << uint16_t(1) << uint16_t(0);
    }
    if (!formatter_) {
        stream.SetError(ERRCODE_IO_GENERAL);
        return false;
    }
    if (!formatter_->Store(stream)) return false;
    stream << tableNameCounter_ << pageStyle_ << uint8_t(protected_ ? 1 : 0) << StoredPassword(password_);
    if (dbList_) {
        if (!dbList_->Store(stream)) return false;
    } else {
        stream << uint16_t(0);
    }
    // Pivot tables, chart ranges.
    if (!StoreDataList(stream, pivotList_.get())) return false;
    if (!StoreDataList(stream, chartList_.get())) return false;
    for (uint16_t tab = 0; tab <= TX_MAXTAB; ++tab) {
        const TxTable* table = tables_[tab].get();
        stream << uint8_t(!table ? 0 : table->IsVisible() ? kTablePresent : kTablePresent | kTableHidden);
        if (!table) continue;
        stream << table->GetName();
        if (!table->Store(stream)) return false;
    }
    if (!drawLayer_) {
        stream.SetError(ERRCODE_IO_GENERAL);
        return false;
    }
    if (!drawLayer_->Store(stream)) return false;
    return stream.Flush() && StreamOk(stream);
}

bool TxDocument::Load(ObStream& stream, TxStreamProgress* progress) {
    DeleteAllTables();
    StreamSession session(stream, progress);
    // Counts the attribute runs of all tables against the pool's references.
    TxLoadedRunCheck runCheck;
    uint32_t id = 0;
    stream >> id;
    if (!StreamOk(stream) || id != kDocumentId) {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return false;
    }
    const uint32_t pos = stream.Tell();
    const uint32_t size = stream.GetStreamSize();
    session.Start(kStrLoading, size > pos ? size - pos : 0);

    bool ok = true;
    if (rangeNames_) ok = rangeNames_->Load(stream);
    ok = ok && formatter_ && formatter_->Load(stream);
    uint8_t protect = 0;
    if (ok) stream >> tableNameCounter_ >> pageStyle_ >> protect >> password_;
    ok = ok && StreamOk(stream) && protect <= 1;
    protected_ = protect == 1;
    // A password in the clear (older files) is kept as its hash from now on.
    password_ = StoredPassword(password_);
    if (ok) ok = dbList_ ? dbList_->Load(stream) : LoadEmptyList(stream, nullptr);
    ok = ok && LoadDataList(*this, stream, pivotList_.get()) && LoadDataList(*this, stream, chartList_.get());
    if (ok) TxShowStreamPosition(stream.Tell());

    for (uint16_t tab = 0; ok && tab <= TX_MAXTAB; ++tab) {
        uint8_t present = 0;
        stream >> present;
        if (!StreamOk(stream) || (present & ~(kTablePresent | kTableHidden)) || present == kTableHidden) ok = false;
        if (!ok || !present) continue;
        String name;
        stream >> name;
        uint16_t other = 0;
        // Every table has a name of its own: GetTableIndex finds tables by it.
        if (!StreamOk(stream) || name.IsEmpty() || GetTableIndex(name, other)) {
            ok = false;
            break;
        }
        TxTable* table = NewTable(tab, name, true, true);
        if (!table) {
            stream.SetError(ERRCODE_IO_OUTOFMEMORY);
            ok = false;
            break;
        }
        table->SetVisible((present & kTableHidden) == 0);
        ok = table->Load(stream);
    }
    ok = ok && drawLayer_ && drawLayer_->Load(stream);
    if (!ok) {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        DeleteAllTables();
        protected_ = false;
        password_ = String();
        if (rangeNames_) rangeNames_->FreeAll();
        if (dbList_) dbList_->FreeAll();
        if (pivotList_) pivotList_->FreeAll();
        if (chartList_) chartList_->FreeAll();
        return false;
    }

    CompileAll();
    SetDirty();
    UpdateChartsAfterLoad();
    // Pivot records come before the tables: their titles and output extents
    // are made once the cells are there.
    if (auto* pivots = dynamic_cast<TxDataList*>(pivotList_.get())) pivots->UpdateAfterLoad(*this);
    return true;
}

bool TxDocument::SavePool(ObStream& stream) {
    StreamSession session(stream, nullptr);
    if (!pool_ || !stylePool_) {
        stream.SetError(ERRCODE_IO_GENERAL);
        return false;
    }
    if (!pool_->Store(stream)) return false;
    stylePool_->SetSearchMask(kAllFamilies, 0xFFFF);
    if (!stylePool_->Store(stream)) return false;
    return stream.Flush() && StreamOk(stream);
}

bool TxDocument::LoadPool(ObStream& stream) {
    StreamSession session(stream, nullptr);
    if (!pool_ || !stylePool_) {
        stream.SetError(ERRCODE_IO_GENERAL);
        return false;
    }
    // The pool's load deletes every pooled item, so nothing may still use
    // one: the tables go first (the content stream that follows makes them
    // anew), then the styles, whose sets hold pooled items. The patterns
    // that link the styles keep their names (see TxStyleSheetPool::Clear)
    // and are linked again below.
    DeleteAllTables();
    stylePool_->Clear();
    bool ok = pool_->Load(stream, 1);
    if (ok) ok = stylePool_->Load(stream);
    UpdateStyleLinks();
    return ok;
}

void TxDocument::UpdateStyleLinks() {
    if (!pool_ || !stylePool_) return;
    // Patterns are pooled and shared; the link to their style is not part
    // of their value, so it is set in place.
    for (uint16_t i = 0; i < pool_->GetItemCount(ATTR_PATTERN); ++i) {
        if (const PlxPoolItem* item = pool_->GetItem(ATTR_PATTERN, i))
            const_cast<TxCellPattern*>(static_cast<const TxCellPattern*>(item))->UpdateStyleSheetFromName(*stylePool_);
    }
    if (const PlxPoolItem* def = pool_->GetDefaultItemPtr(ATTR_PATTERN))
        const_cast<TxCellPattern*>(static_cast<const TxCellPattern*>(def))->UpdateStyleSheetFromName(*stylePool_);
}

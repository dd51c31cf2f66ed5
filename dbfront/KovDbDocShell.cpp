/*
 * Turns the columns of a query result into item sets holding type and display attributes, and
 * gives the data browser access to those sets and to the rows. BuildColumnSets runs ConvertColumn
 * and InitColumnSet for each cursor column; MergeColumnFormats then carries over the display
 * attributes of the earlier sets by column name. The sets in use belong to the query file in
 * aData_ and rest on its item pool. Row access goes through pCursor_, which may be null at any
 * time and is tested before each use; Close drops it.
 */
#include "dbfront/KovDbDocShell.h"

#include "obgui/MessageBox.h"
#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "obitems/JustifyItem.h"
#include "obitems/LRSpaceItem.h"
#include "obitems/LanguageItem.h"
#include "plxapp/PlxApplication.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxSetItem.h"
#include "plxcore/PlxStringItem.h"
#include "vrnconn/VrnConnection.h"
#include "vrnconn/VrnCursor.h"

const uint16_t KOV_DISPLAY_WHICHES[22] = {235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 246,
                                          247, 251, 253, 254, 259, 260, 261, 262, 263, 264, 265};

namespace {

// The display items a rebuilt set takes over from the old set of its column:
// all but 259.
constexpr uint16_t MERGED_WHICHES[] = {235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 246,
                                       247, 251, 253, 254, 260, 261, 262, 263, 264, 265};

// Null without an application object; the message boxes are then given no parent window.
Window* AppWindow() {
    PlxApplication* p = PlxApplication::Get();
    return p ? p->GetFrame() : nullptr;
}

// The defaults of the "Table" pool, made once; every document's pool is a
// copy owning copies of them.
const PlxItemPool& TablePoolPrototype() {
    // The initializer runs once, at the first call. The pool is never deleted, and the static
    // aItems keeps the default items alive beside it.
    static const PlxItemPool* pPrototype = [] {
        auto* pPool = new PlxItemPool(String("Table"), KOV_TABLE_WHICH_FIRST, KOV_TABLE_WHICH_LAST);
        static std::vector<std::unique_ptr<PlxPoolItem>> aItems;
        // Nested sets are made over the very pool being built, so the pool has to exist before its
        // defaults do.
        auto Set = [pPool](uint16_t w, uint16_t nFirst, uint16_t nLast) -> PlxPoolItem* {
            return new PlxSetItem(w, new PlxItemSet(*pPool, nFirst, nLast));
        };
        // Every id from first to last needs exactly one item, in ascending order: SetDefaults gets
        // a bare pointer array in which position 0 stands for 230 and position 35 for 265. A
        // skipped id would shift all that follow.
        for (uint16_t w = KOV_TABLE_WHICH_FIRST; w <= KOV_TABLE_WHICH_LAST; ++w) {
            PlxPoolItem* p = nullptr;
            switch (w) {
            case 230: p = Set(w, 231, 260); break;
            case 234: p = Set(w, 236, 244); break;
            case 245: p = Set(w, 246, 246); break;
            case 252: p = Set(w, 253, 254); break;
            case 231: case 233: case 247: case 251: case 253: case 254: p = new PlxStringItem(w); break;
            case KOV_WHICH_FIELDTYPE: p = new KovDbFieldTypeItem(w, 0); break;
            case KOV_WHICH_INDEXTYPE: p = new KovDbIndexTypeItem(w, 0); break;
            case KOV_WHICH_NUMERICTYPE: p = new KovDbNumericTypeItem(w, 3); break;
            case 235: p = new FontItem(w, FAMILY_SWISS, String("Arial")); break;
            // Differs from the 200 that InitColumnSet puts into a column set, so a set without its
            // own item isn't the same as an initialized one.
            case 236: p = new FontHeightItem(w, 236, 100); break;
            case 237: p = new ColorItem(w); break;
            case 238: p = new WeightItem(w, WEIGHT_NORMAL); break;
            case 239: p = new PostureItem(w, ITALIC_NONE); break;
            case 240: p = new FontEffectItemA(w); break;
            case 241: p = new FontEffectItemB(w); break;
            case 242: p = new CrossedOutItem(w); break;
            case 243: p = new UnderlineItem(w); break;
            case 244: p = new LanguageItem(w, 1031); break;
            case 246: p = new PlxUInt32Item(w, 0); break;
            case 255: p = new PlxUInt32Item(w, 60); break;
            case 257: case 258: p = new PlxUInt16Item(w, 0); break;
            case 260: p = new PlxUInt16Item(w, 80); break;
            case 261: p = new HorJustifyItem(w); break;
            case 262: p = new VerJustifyItem(w); break;
            case 263: p = new LRSpaceItem(w); break;
            case 264: p = new ULSpaceItem(w); break;
            default: p = new PlxEnumItem(w, 0); break;  // 248, 250, 259, 265
            }
            aItems.emplace_back(p);
        }
        std::vector<PlxPoolItem*> aPtrs;
        for (auto& p : aItems) aPtrs.push_back(p.get());
        pPool->SetDefaults(aPtrs.data());
        return pPool;
    }();
    return *pPrototype;
}

}  // namespace

std::unique_ptr<PlxItemPool> KovCreateTablePool() { return std::unique_ptr<PlxItemPool>(TablePoolPrototype().Clone()); }

PLX_IMPL_TYPEINFO(KovDocShell, PlxObjectShell)

KovDocShell::KovDocShell(uint32_t nQueryId, VrnConnection* pConnection, PlxDispatcher* pCaller, const String& rName,
                         uint8_t nValue)
    : aData_(KovCreateTablePool),
      pConnection_(pConnection),
      pCaller_(pCaller),
      nQueryId_(nQueryId),
      nValue_(nValue) {
    SetName(rName);
    // The framework shell works with the pool that aData_ owns, so both see the same defaults.
    SetPool(&aData_.GetPool());
}

KovDocShell::~KovDocShell() = default;

const PlxInterface* KovDocShell::GetInterface() const { return &PlxApplication::GetObjectShellInterface(); }

PLX_IMPL_TYPEINFO(KovDbDocShell, KovDocShell)

KovDbDocShell::KovDbDocShell(uint32_t nQueryId, VrnConnection* pConnection, PlxDispatcher* pCaller,
                             const String& rName, uint8_t nValue)
    : KovDocShell(nQueryId, pConnection, pCaller, rName, nValue) {}

// Inside a destructor the virtual call reaches this class's Close, not an override in a derived
// class; such a class must do its own closing in its own destructor.
KovDbDocShell::~KovDbDocShell() { Close(); }

void KovDbDocShell::ClearColumnSets(KovColumnSets& rList) { rList.clear(); }

// Appends deep copies; what rTo already holds stays, so callers wanting an exact copy clear it
// first.
void KovDbDocShell::CopyColumnSets(const KovColumnSets& rFrom, KovColumnSets& rTo) const {
    for (const auto& p : rFrom) rTo.push_back(std::make_unique<PlxItemSet>(*p));
}

// The set returned still belongs to rList and goes when the list is cleared.
PlxItemSet* KovDbDocShell::FindColumnSet(const KovColumnSets& rList, const String& rName) {
    for (const auto& p : rList) {
        const auto* pName = static_cast<const PlxStringItem*>(p->GetItem(KOV_WHICH_COLNAME));
        if (pName && pName->GetValue() == rName) return p.get();
    }
    return nullptr;
}

// Takes 259 along, unlike MergeColumnFormats. Items that rFrom doesn't supply leave those of rTo
// as they are.
void KovDbDocShell::CopyColumnFormat(PlxItemSet& rTo, const PlxItemSet& rFrom) {
    for (uint16_t w : KOV_DISPLAY_WHICHES)
        if (const PlxPoolItem* p = rFrom.GetItem(w)) rTo.Put(*p);
}

void KovDbDocShell::InitColumnSet(PlxItemSet& rSet) {
    rSet.Put(FontItem(KOV_WHICH_FONT, FAMILY_SWISS, String("Arial")));
    rSet.Put(FontHeightItem(KOV_WHICH_FONTHEIGHT, 200, 100));
    rSet.Put(ColorItem(KOV_WHICH_COLOR));
    rSet.Put(WeightItem(KOV_WHICH_WEIGHT, WEIGHT_NORMAL));
    PlxItemPool& rPool = *rSet.GetPool();
    // The ids up to 238 were put above with their own values; the rest come from the pool, for
    // instance 80 for the column width (260).
    for (uint16_t w : KOV_DISPLAY_WHICHES)
        if (w > KOV_WHICH_WEIGHT) rSet.Put(rPool.GetDefaultItem(w));
}

// Writes only the describing ids (231 to 233, 248, 250, 255 to 258), none of the display ids, so
// it doesn't disturb InitColumnSet in either order.
bool KovDbDocShell::ConvertColumn(const VrnColumn& rColumn, PlxItemSet& rSet) {
    rSet.Put(PlxStringItem(KOV_WHICH_COLNAME, rColumn.name));
    rSet.Put(PlxStringItem(KOV_WHICH_COLTEXT, rColumn.text));
    // Holds the masked bit itself, whereas the nullable item below is reduced to 0 or 1.
    rSet.Put(PlxEnumItem(KOV_WHICH_KEY, rColumn.flags & VRN_COLUMN_KEY));
    rSet.Put(PlxEnumItem(KOV_WHICH_NULLABLE, (rColumn.flags & 1) ? 1 : 0));
    const uint32_t nLength = rColumn.length;
    // For types that have digits the precision sits in the low 16 bits of the length: 0x0002000A
    // gives 10.
    const uint16_t nPrecision = uint16_t(nLength & 0xFFFF);
    auto Field = [&rSet](uint16_t n) { rSet.Put(KovDbFieldTypeItem(KOV_WHICH_FIELDTYPE, n)); };
    auto Numeric = [&rSet](uint16_t n) { rSet.Put(KovDbNumericTypeItem(KOV_WHICH_NUMERICTYPE, n)); };
    auto Digits = [&rSet](uint16_t nPrec, uint16_t nScale) {
        rSet.Put(PlxUInt16Item(KOV_WHICH_PRECISION, nPrec));
        rSet.Put(PlxUInt16Item(KOV_WHICH_SCALE, nScale));
    };
    auto Length = [&rSet, nLength] { rSet.Put(PlxUInt32Item(KOV_WHICH_LENGTH, nLength)); };
    // Each case puts only the items its type needs. Type 9, for example, gets field type 2,
    // precision 5, scale 0 and numeric type 1, but no length, whatever the column reports; type 4
    // takes both length and digits from the column.
    switch (rColumn.type) {
    case 2: case 3: Field(0); Length(); break;
    case 4: Field(4); Length(); Digits(nPrecision, rColumn.scale); break;
    case 5: case 6: Field(2); Digits(nPrecision, rColumn.scale); Numeric(3); break;
    case 7: case 22: Field(6); Digits(1, 0); Numeric(0); break;
    case 8: Field(2); Digits(3, 0); Numeric(0); break;
    case 9: Field(2); Digits(5, 0); Numeric(1); break;
    case 10: Field(2); Digits(10, 0); Numeric(2); break;
    case 11: Field(0); Digits(20, 0); break;
    case 12: Field(2); Numeric(4); break;
    case 13: case 14: Field(2); Numeric(3); break;
    case 15: case 16: case 17: Field(7); break;
    case 18: case 19: case 20: Field(3); break;
    case 21: Field(4); Digits(nPrecision, rColumn.scale); break;
    // Name and flags are already in the set at this point; only the type items are missing.
    default: {
        String aText("DbBrowser: nicht unterstuetzer Datentyp: ");
        aText.AppendNumber(uint32_t(rColumn.type));
        MessBox(AppWindow(), BOX_ERROR, WB_OK, aText).Execute();
        return false;
    }
    }
    return true;
}

void KovDbDocShell::BuildColumnSets(KovColumnSets& rList) {
    ClearColumnSets(rList);
    const VrnColumnList* pColumns = pCursor_ ? &pCursor_->GetColumns() : nullptr;
    if (!pColumns) return;
    // Columns count from 1 while the list counts from 0, so column 1 lands at position 0. A column
    // of unknown type still gets its set, because leaving it out would shift the positions of
    // those behind it.
    for (uint16_t n = 1; n <= pColumns->GetCount(); ++n) {
        auto pSet = std::make_unique<PlxItemSet>(GetTablePool(), KOV_TABLE_WHICH_FIRST, KOV_TABLE_WHICH_LAST);
        ConvertColumn(*pColumns->Get(n), *pSet);
        InitColumnSet(*pSet);
        rList.push_back(std::move(pSet));
    }
}

// rResult is cleared first, so it must be a different list from rOld and rNew. If the old sets
// have column A with width 120 and the new ones are A and B, A comes out with 120 and B keeps its
// initial 80. A renamed column counts as new.
void KovDbDocShell::MergeColumnFormats(const KovColumnSets& rOld, const KovColumnSets& rNew,
                                       KovColumnSets& rResult) const {
    ClearColumnSets(rResult);
    for (const auto& pNew : rNew) {
        auto pCopy = std::make_unique<PlxItemSet>(*pNew);
        const auto* pName = static_cast<const PlxStringItem*>(pNew->GetItem(KOV_WHICH_COLNAME));
        if (const PlxItemSet* pOld = pName ? FindColumnSet(rOld, pName->GetValue()) : nullptr)
            for (uint16_t w : MERGED_WHICHES)
                if (const PlxPoolItem* p = pOld->GetItem(w)) pCopy->Put(*p);
        rResult.push_back(std::move(pCopy));
    }
}

// With three sets, 1 to 3 are valid; 0 has to be refused because nColumn - 1 would no longer be an
// index. Outside the browse mode the sets may exist but aren't handed out.
PlxItemSet* KovDbDocShell::GetColumnSet(uint16_t nColumn) {
    if (nViewMode_ != KOV_VIEW_BROWSE || nColumn == 0 || nColumn > GetColumnSets().size()) return nullptr;
    return GetColumnSets()[nColumn - 1].get();
}

uint16_t KovDbDocShell::GetColumnCount() const {
    return nViewMode_ == KOV_VIEW_BROWSE ? uint16_t(aData_.GetColumnFormats().size()) : 0;
}

// Appends to the query file's own list, which keeps ownership. Only display items are filled in;
// name and type are left to the caller.
PlxItemSet& KovDbDocShell::AddColumnSet() {
    PlxItemSet& rSet = aData_.AddColumnFormat();
    InitColumnSet(rSet);
    return rSet;
}

// Without such a column rSet stays unchanged, so the caller can't tell from here whether anything
// was copied.
void KovDbDocShell::GetColumnItems(PlxItemSet& rSet, uint16_t nColumn) {
    if (PlxItemSet* p = GetColumnSet(nColumn)) rSet.Put(*p);
}

void KovDbDocShell::PutColumnItems(const PlxItemSet& rSet, uint16_t nColumn) {
    if (PlxItemSet* p = GetColumnSet(nColumn)) p->Put(rSet);
}

// The list belongs to the cursor, so the pointer is good only until Close.
const VrnColumnList* KovDbDocShell::GetResultColumns() const {
    return nViewMode_ == KOV_VIEW_BROWSE && pCursor_ ? &pCursor_->GetColumns() : nullptr;
}

const VrnRow* KovDbDocShell::GetCurrentRow() const { return pCursor_ ? pCursor_->GetCurrentRow() : nullptr; }

// rMoved carries the direction in its sign: if -3 is asked for and the cursor manages 2 rows, it
// becomes -2. It is set even when null is returned for a position off the rows, so the caller can
// still follow the cursor.
const VrnRow* KovDbDocShell::MoveCursor(int32_t nDelta, int32_t& rMoved, uint32_t nValue) {
    if (!pCursor_) {
        rMoved = 0;
        return nullptr;
    }
    if (nDelta > 0)
        rMoved = pCursor_->Move(true, uint32_t(nDelta), nValue);
    else if (nDelta < 0)
        rMoved = -pCursor_->Move(false, uint32_t(-int64_t(nDelta)), nValue);
    if (pCursor_->IsBeforeFirst() || pCursor_->IsAfterLast() || pCursor_->GetStatusCode() == VRN_ERROR) return nullptr;
    return pCursor_->GetCurrentRow();
}

const VrnRow* KovDbDocShell::MoveCursorTo(uint32_t nPosition, uint32_t nValue) {
    if (!pCursor_) return nullptr;
    pCursor_->MoveTo(nPosition, nValue);
    // Unlike MoveCursor, only an error is checked here; otherwise the cursor's current row is
    // passed on as it is.
    return pCursor_->GetStatusCode() == VRN_ERROR ? nullptr : pCursor_->GetCurrentRow();
}

uint32_t KovDbDocShell::GetRowCount() const { return pCursor_ ? pCursor_->GetRowCount() : 0; }
// Both ends are reported as true without a cursor, so IsOffRows holds and callers find no row to
// read.
bool KovDbDocShell::IsBeforeFirst() const { return !pCursor_ || pCursor_->IsBeforeFirst(); }
bool KovDbDocShell::IsAfterLast() const { return !pCursor_ || pCursor_->IsAfterLast(); }

// Steps through an enumeration kept by the connection: true for bFirst starts it, false continues
// it. Without a connection, as after ForgetCaller, there are no tables.
bool KovDbDocShell::NextTableName(String& rName, bool bFirst) {
    return pConnection_ && pConnection_->NextTable(rName, bFirst, 0, String(VrnAnyOwner));
}

bool KovDbDocShell::HasTable(const String& rName) {
    String aName;
    // Starts from the first table at each call and stops at the match, so it disturbs an
    // enumeration a caller has under way on the same connection.
    for (bool bFirst = true; NextTableName(aName, bFirst); bFirst = false)
        if (aName == rName) return true;
    return false;
}

// Only a failure keeps the layer's own status, for ShowStatus to present later.
void KovDbDocShell::SetStatus(const VrnStatus& rStatus) {
    if (rStatus.IsSuccess())
        aStatus_.Set(KOV_STATUS_OK);
    else
        aStatus_.SetMessage(KOV_STATUS_ERROR, rStatus, STR_KOV_DB_FAILED);
}

void KovDbDocShell::ShowStatus() const { KovShowDbStatus(AppWindow(), aStatus_); }

// Can be called repeatedly, as resetting an empty pointer does nothing. Rows and column lists
// obtained from the cursor must not be used afterwards; the column sets in aData_ remain.
bool KovDbDocShell::Close() {
    pCursor_.reset();
    return true;
}

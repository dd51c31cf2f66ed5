/*
 * Gives the page-style settings their reset values, comparison, copying and stream form. The two
 * parameter records do this work themselves, and each is wrapped by a pool item that passes the
 * calls on. The header and footer item instead owns up to three text objects and streams them
 * through an EditEngine. Create reads the fields in the order Store writes them, so the two must
 * change together, and an error left in the stream makes Create delete the new item and return
 * null.
 */
#include "core/TxPageItems.h"

#include <algorithm>
#include <cstring>

#include "rtools/ObStream.h"
#include "textengine/EditEngine.h"
#include "textengine/EditTextObject.h"

// TxPageTableParam

void TxPageTableParam::Reset() {
    // The values stand by TxPageOption index: charts, objects and options 5 and 7 start on, the
    // others off, both scaling options among them.
    static constexpr uint8_t kReset[PAGEOPT_COUNT] = {0, 0, 0, 1, 1, 1, 0, 1, 0, 0};
    std::memcpy(aOptions, kReset, sizeof aOptions);
    nScale = 100;
    nPages = 0;
}

bool TxPageTableParam::operator==(const TxPageTableParam& o) const {
    // The option bytes are compared raw, so 1 and 2 count as different although both are non-zero.
    return std::memcmp(aOptions, o.aOptions, sizeof aOptions) == 0 && nScale == o.nScale && nPages == o.nPages;
}

ObStream& TxPageTableParam::Store(ObStream& stream) const {
    for (uint8_t b : aOptions) stream << b;
    return stream << nScale << nPages;
}

ObStream& TxPageTableParam::Load(ObStream& stream) {
    // Errors are not looked at here; TxPageTableItem::Create checks the stream after the load.
    for (uint8_t& b : aOptions) stream >> b;
    return stream >> nScale >> nPages;
}

// TxPageAreaParam

void TxPageAreaParam::Reset() {
    bPrintArea = bRepeatRows = bRepeatCols = 0;
    aPrintArea = aRepeatRows = aRepeatCols = TxArea();
    nTableCount = 0;
    std::fill(std::begin(aTables), std::end(aTables), 0);
}

TxPageAreaParam& TxPageAreaParam::operator=(const TxPageAreaParam& o) {
    if (this == &o) return *this;
    bPrintArea = o.bPrintArea;
    bRepeatRows = o.bRepeatRows;
    bRepeatCols = o.bRepeatCols;
    aPrintArea = o.aPrintArea;
    aRepeatRows = o.aRepeatRows;
    aRepeatCols = o.aRepeatCols;
    nTableCount = o.nTableCount;
    std::fill(std::begin(aTables), std::end(aTables), 0);
    // ALL_TABLES and MAX_TABLES are both 256, so a count of 256 means every table and no numbers
    // are copied. A count of 3 copies three numbers and leaves the other 253 at 0. The minimum
    // keeps a larger count inside the array.
    if (nTableCount != ALL_TABLES) std::copy_n(o.aTables, std::min(nTableCount, MAX_TABLES), aTables);
    return *this;
}

bool TxPageAreaParam::operator==(const TxPageAreaParam& o) const {
    if (bPrintArea != o.bPrintArea || bRepeatRows != o.bRepeatRows || bRepeatCols != o.bRepeatCols ||
        nTableCount != o.nTableCount)
        return false;
    // The flags are known to agree by now, so testing one side is enough.
    if (bPrintArea && !(aPrintArea == o.aPrintArea)) return false;
    if (bRepeatRows && !(aRepeatRows == o.aRepeatRows)) return false;
    if (bRepeatCols && !(aRepeatCols == o.aRepeatCols)) return false;
    if (nTableCount == ALL_TABLES) return true;
    return std::equal(aTables, aTables + std::min(nTableCount, MAX_TABLES), o.aTables);
}

ObStream& TxPageAreaParam::Store(ObStream& stream) const {
    // The three areas are written even when their flags are off, which keeps the part before the
    // table count the same for each record.
    stream << bPrintArea << bRepeatRows << bRepeatCols;
    aPrintArea.Store(stream);
    aRepeatRows.Store(stream);
    aRepeatCols.Store(stream);
    stream << nTableCount;
    if (nTableCount != ALL_TABLES)
        for (uint16_t i = 0; i < std::min(nTableCount, MAX_TABLES); ++i) stream << aTables[i];
    return stream;
}

ObStream& TxPageAreaParam::Load(ObStream& stream) {
    Reset();
    stream >> bPrintArea >> bRepeatRows >> bRepeatCols;
    aPrintArea.Load(stream);
    aRepeatRows.Load(stream);
    aRepeatCols.Load(stream);
    stream >> nTableCount;
    // This must come before the numbers are read, because a larger count would write past aTables.
    // Exactly 256 passes and, as ALL_TABLES, has no numbers after it.
    if (nTableCount > MAX_TABLES) {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        Reset();
        return stream;
    }
    if (nTableCount != ALL_TABLES)
        for (uint16_t i = 0; i < nTableCount; ++i) stream >> aTables[i];
    // A stream that breaks off would otherwise leave a half-filled record.
    if (stream.GetError() != ERRCODE_NONE) Reset();
    return stream;
}

// TxPageTableItem

PLX_IMPL_TYPEINFO(TxPageTableItem, PlxPoolItem)

TxPageTableItem::TxPageTableItem(uint16_t which, const TxPageTableParam* param) : PlxPoolItem(which) {
    if (param) param_ = *param;
}

TxPageTableItem::~TxPageTableItem() = default;

bool TxPageTableItem::operator==(const PlxPoolItem& other) const {
    // The type test comes first because the cast is valid only for an item of the same class.
    return other.Type() == Type() && param_ == static_cast<const TxPageTableItem&>(other).param_;
}

String TxPageTableItem::GetValueText() const { return String("TxPageTableItem"); }

PlxPoolItem* TxPageTableItem::Create(ObStream& stream, uint16_t) const {
    // This item serves as the pattern: the new one takes its which-id, and the caller owns the
    // result. The version argument is ignored, so one layout is read whatever it says.
    auto* item = new TxPageTableItem(Which());
    item->param_.Load(stream);
    if (stream.GetError() != ERRCODE_NONE) {
        delete item;
        return nullptr;
    }
    return item;
}

ObStream& TxPageTableItem::Store(ObStream& stream) const { return param_.Store(stream); }

PlxPoolItem* TxPageTableItem::Clone(PlxItemPool*) const { return new TxPageTableItem(*this); }

// TxPageAreaItem

PLX_IMPL_TYPEINFO(TxPageAreaItem, PlxPoolItem)

TxPageAreaItem::TxPageAreaItem(uint16_t which, const TxPageAreaParam* param) : PlxPoolItem(which) {
    if (param) param_ = *param;
}

TxPageAreaItem::~TxPageAreaItem() = default;

bool TxPageAreaItem::operator==(const PlxPoolItem& other) const {
    return other.Type() == Type() && param_ == static_cast<const TxPageAreaItem&>(other).param_;
}

String TxPageAreaItem::GetValueText() const { return String("TxPageAreaItem"); }

PlxPoolItem* TxPageAreaItem::Create(ObStream& stream, uint16_t) const {
    auto* item = new TxPageAreaItem(Which());
    item->param_.Load(stream);
    // This also catches a table count above 256, for which Load sets the error itself.
    if (stream.GetError() != ERRCODE_NONE) {
        delete item;
        return nullptr;
    }
    return item;
}

ObStream& TxPageAreaItem::Store(ObStream& stream) const { return param_.Store(stream); }

PlxPoolItem* TxPageAreaItem::Clone(PlxItemPool*) const { return new TxPageAreaItem(*this); }

// TxPageHFItem

PLX_IMPL_TYPEINFO(TxPageHFItem, PlxPoolItem)

namespace {

std::unique_ptr<EditTextObject> CloneArea(const EditTextObject* area) {
    return area ? std::unique_ptr<EditTextObject>(area->Clone()) : nullptr;
}

bool SameArea(const EditTextObject* a, const EditTextObject* b) {
    if (!a || !b) return !a && !b;
    // The stored forms, as EditEngine::Write makes them.
    MemoryStream sa(512, 64), sb(512, 64);
    a->Store(sa);
    b->Store(sb);
    // The lengths are compared first, so memcmp does not run past the shorter form.
    const uint32_t na = sa.GetEndOfData();
    return na == sb.GetEndOfData() && std::memcmp(sa.GetData(), sb.GetData(), na) == 0;
}

}  // namespace

TxPageHFItem::TxPageHFItem(uint16_t which) : PlxPoolItem(which) {}

// The unique_ptr members cannot be copied by default, so each text is cloned; Clone relies on
// this.
TxPageHFItem::TxPageHFItem(const TxPageHFItem& other)
    : PlxPoolItem(other), left_(CloneArea(other.left_.get())), center_(CloneArea(other.center_.get())),
      right_(CloneArea(other.right_.get())) {}

TxPageHFItem::~TxPageHFItem() = default;

// The clone is made before the old text is released, so the item's own area may be passed in.
void TxPageHFItem::SetLeftArea(const EditTextObject* area) { left_ = CloneArea(area); }
void TxPageHFItem::SetCenterArea(const EditTextObject* area) { center_ = CloneArea(area); }
void TxPageHFItem::SetRightArea(const EditTextObject* area) { right_ = CloneArea(area); }

bool TxPageHFItem::operator==(const PlxPoolItem& other) const {
    if (other.Type() != Type()) return false;
    const auto& o = static_cast<const TxPageHFItem&>(other);
    return SameArea(left_.get(), o.left_.get()) && SameArea(center_.get(), o.center_.get()) &&
           SameArea(right_.get(), o.right_.get());
}

String TxPageHFItem::GetValueText() const { return String("TxPageHFItem"); }

PlxPoolItem* TxPageHFItem::Create(ObStream& stream, uint16_t) const {
    auto* item = new TxPageHFItem(Which());
    EditEngine engine;
    std::unique_ptr<EditTextObject>* areas[3] = {&item->left_, &item->center_, &item->right_};
    for (auto* area : areas) {
        uint8_t present = 0;
        stream >> present;
        // After a failed read the presence byte means nothing. The check behind the loop then
        // deletes the item together with the areas already read.
        if (stream.GetError() != ERRCODE_NONE) break;
        if (present) {
            *area = engine.Read(stream);
            if (!*area) break;
        }
    }
    if (stream.GetError() != ERRCODE_NONE) {
        delete item;
        return nullptr;
    }
    return item;
}

ObStream& TxPageHFItem::Store(ObStream& stream) const {
    EditEngine engine;
    for (const EditTextObject* area : {left_.get(), center_.get(), right_.get()}) {
        // An item with only a centre text writes 0, then 1 and the text, then 0.
        stream << static_cast<uint8_t>(area ? 1 : 0);
        if (area) engine.Write(stream, *area);
    }
    return stream;
}

PlxPoolItem* TxPageHFItem::Clone(PlxItemPool*) const { return new TxPageHFItem(*this); }

/*
 * Implements the cell attribute items and the rule that decides between two meeting border lines.
 * An item serves as its own factory: Create reads a new item from a stream in the order in which
 * Store wrote the values, and gives no item when the stream reports an error. Where equality is
 * defined here it compares the which-id as well as the values, while the hashes use the values
 * alone, so equal items share a hash but equal hashes prove nothing. A new field therefore has to
 * go into equality, hash, Store and Create together.
 */
#include "core/TxAttrItems.h"

#include <functional>

#include "obitems/BoxItem.h"
#include "rtools/ObStream.h"

// TxMergeItem

PLX_IMPL_TYPEINFO(TxMergeItem, PlxPoolItem)

TxMergeItem::~TxMergeItem() = default;

bool TxMergeItem::operator==(const PlxPoolItem& other) const {
    // The type test has to come first because the cast below is unchecked. The which-id counts
    // too: items of equal values for different attributes are not equal.
    if (other.Type() != Type() || other.Which() != Which()) return false;
    const auto& o = static_cast<const TxMergeItem&>(other);
    return cols_ == o.cols_ && rows_ == o.rows_;
}

String TxMergeItem::GetValueText() const {
    String text("MERGE:  Col = ");
    text.AppendNumber(static_cast<uint32_t>(cols_));
    text.Append(" Row = ");
    text.AppendNumber(static_cast<uint32_t>(rows_));
    return text;
}

PlxPoolItem* TxMergeItem::Create(ObStream& stream, uint16_t) const {
    uint16_t cols = 0, rows = 0;
    stream >> cols >> rows;
    if (stream.GetError() != ERRCODE_NONE) return nullptr;
    auto* item = new TxMergeItem(cols, rows);
    // The constructor sets ATTR_MERGE; the new item must carry the which-id of the item it was
    // created from instead.
    item->SetWhich(Which());
    return item;
}

ObStream& TxMergeItem::Store(ObStream& stream) const { return stream << cols_ << rows_; }

PlxPoolItem* TxMergeItem::Clone(PlxItemPool*) const { return new TxMergeItem(*this); }

// Columns lie above bit 15 and rows below, so they cannot mix: 2 columns and 3 rows give 0x20003.
size_t TxMergeItem::HashCode() const { return (size_t(cols_) << 16) ^ rows_; }

// TxMergeFlagItem, TxNumberFormatItem

PLX_IMPL_TYPEINFO(TxMergeFlagItem, PlxUInt16Item)

namespace {

// The framework's value items read what is there; a truncated value must not
// become an item.
PlxPoolItem* CheckedCreate(PlxPoolItem* item, const ObStream& stream) {
    // The item was read before this body runs, so the stream's error already covers that read. The
    // item is owned here until it is either deleted or passed on.
    if (item && stream.GetError() != ERRCODE_NONE) {
        delete item;
        return nullptr;
    }
    return item;
}

}  // namespace

PlxPoolItem* TxMergeFlagItem::Create(ObStream& stream, uint16_t version) const {
    return CheckedCreate(PlxUInt16Item::Create(stream, version), stream);
}

PlxPoolItem* TxMergeFlagItem::Clone(PlxItemPool*) const { return new TxMergeFlagItem(*this); }

PLX_IMPL_TYPEINFO(TxNumberFormatItem, PlxUInt32Item)

PlxPoolItem* TxNumberFormatItem::Create(ObStream& stream, uint16_t version) const {
    return CheckedCreate(PlxUInt32Item::Create(stream, version), stream);
}

PlxPoolItem* TxNumberFormatItem::Clone(PlxItemPool*) const { return new TxNumberFormatItem(*this); }

// TxProtectionItem

PLX_IMPL_TYPEINFO(TxProtectionItem, PlxPoolItem)

TxProtectionItem::~TxProtectionItem() = default;

bool TxProtectionItem::operator==(const PlxPoolItem& other) const {
    if (other.Type() != Type() || other.Which() != Which()) return false;
    const auto& o = static_cast<const TxProtectionItem&>(other);
    return protect_ == o.protect_ && hideFormula_ == o.hideFormula_ && hideCell_ == o.hideCell_ &&
           hidePrint_ == o.hidePrint_;
}

String TxProtectionItem::GetValueText() const {
    auto yesNo = [](bool b) { return b ? "Yes" : "No"; };
    String text("Protection: ");
    text.Append(yesNo(protect_));
    text.Append(",Hide formula: ");
    text.Append(yesNo(hideFormula_));
    text.Append(",Hide cell: ");
    text.Append(yesNo(hideCell_));
    text.Append(",Hide print: ");
    text.Append(yesNo(hidePrint_));
    return text;
}

PlxPoolItem* TxProtectionItem::Create(ObStream& stream, uint16_t) const {
    uint8_t p = 0, f = 0, c = 0, h = 0;
    stream >> p >> f >> c >> h;
    if (stream.GetError() != ERRCODE_NONE) return nullptr;
    // Any byte other than 0 counts as set, although Store writes only 0 and 1.
    auto* item = new TxProtectionItem(p != 0, f != 0, c != 0, h != 0);
    item->SetWhich(Which());
    return item;
}

ObStream& TxProtectionItem::Store(ObStream& stream) const {
    return stream << uint8_t(protect_) << uint8_t(hideFormula_) << uint8_t(hideCell_) << uint8_t(hidePrint_);
}

PlxPoolItem* TxProtectionItem::Clone(PlxItemPool*) const { return new TxProtectionItem(*this); }

size_t TxProtectionItem::HashCode() const {
    // One bit for a flag, protect lowest: the default item gives 1, and with the cell hidden as
    // well it gives 5.
    return size_t(protect_) | size_t(hideFormula_) << 1 | size_t(hideCell_) << 2 | size_t(hidePrint_) << 3;
}

// TxMarginItem

PLX_IMPL_TYPEINFO(TxMarginItem, PlxPoolItem)

TxMarginItem::~TxMarginItem() = default;

bool TxMarginItem::operator==(const PlxPoolItem& other) const {
    if (other.Type() != Type() || other.Which() != Which()) return false;
    const auto& o = static_cast<const TxMarginItem&>(other);
    return left_ == o.left_ && top_ == o.top_ && right_ == o.right_ && bottom_ == o.bottom_;
}

String TxMarginItem::GetValueText() const {
    String text("Margin: ");
    text.AppendNumber(uint32_t(left_));
    text.Append(',');
    text.AppendNumber(uint32_t(top_));
    text.Append(',');
    text.AppendNumber(uint32_t(right_));
    text.Append(',');
    text.AppendNumber(uint32_t(bottom_));
    return text;
}

PlxPoolItem* TxMarginItem::Create(ObStream& stream, uint16_t) const {
    uint16_t l = 0, t = 0, r = 0, b = 0;
    stream >> l >> t >> r >> b;
    if (stream.GetError() != ERRCODE_NONE) return nullptr;
    // The which-id goes in through the constructor, so no SetWhich has to follow.
    return new TxMarginItem(Which(), l, t, r, b);
}

ObStream& TxMarginItem::Store(ObStream& stream) const { return stream << left_ << top_ << right_ << bottom_; }

PlxPoolItem* TxMarginItem::Clone(PlxItemPool*) const { return new TxMarginItem(*this); }

size_t TxMarginItem::HashCode() const {
    return (size_t(left_) << 48) ^ (size_t(top_) << 32) ^ (size_t(right_) << 16) ^ bottom_;
}

// Border lines

bool HasBorderLinePriority(const BorderLine* a, const BorderLine* b) {
    // Settles the missing lines before anything is dereferenced: a alone wins, and with neither
    // line present the answer is false.
    if (!b) return a != nullptr;
    if (!a) return false;
    const uint32_t wa = uint32_t(a->GetOutWidth()) + a->GetInWidth() + a->GetDistance();
    const uint32_t wb = uint32_t(b->GetOutWidth()) + b->GetInWidth() + b->GetDistance();
    if (wa != wb) return wa > wb;
    // Two lines of the same kind and total both win over each other, so the order of the arguments
    // decides nothing there. With a = 20 outer only and b = 10 + 5 + 5, a wins; swapped, it loses.
    return !(a->GetInWidth() != 0 && b->GetInWidth() == 0);
}

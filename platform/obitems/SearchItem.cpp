/*
 * Compares, hashes, copies and streams one set of search options. Store and Create mirror each
 * other and must change together: a field added to one alone shifts what is read after it.
 * HashCode may use only values that operator== also compares, or equal items could hash apart.
 */
#include "obitems/SearchItem.h"

#include <functional>

#include "rtools/ObStream.h"

namespace {
constexpr uint16_t SEARCH_VERSION = 1;
}

PLX_IMPL_TYPEINFO(SearchItem, PlxPoolItem)

SearchItem::SearchItem(uint16_t nWhich) : PlxPoolItem(nWhich) {}

bool SearchItem::operator==(const PlxPoolItem& rItem) const {
    // Comes before the cast, which is valid only once the types agree.
    if (Type() != rItem.Type() || Which() != rItem.Which()) return false;
    const SearchItem& r = static_cast<const SearchItem&>(rItem);
    return nCommand_ == r.nCommand_ && aSearch_.Equals(r.aSearch_) && aReplace_.Equals(r.aReplace_) &&
           nCellType_ == r.nCellType_ && nAppFlag_ == r.nAppFlag_ && bEndAnchored_ == r.bEndAnchored_ &&
           bCase_ == r.bCase_ && bBackward_ == r.bBackward_ && bSelection_ == r.bSelection_ && bRegExp_ == r.bRegExp_ &&
           bRows_ == r.bRows_;
}

String SearchItem::GetValueText() const { return String("SearchItem"); }

uint16_t SearchItem::GetVersion() const { return SEARCH_VERSION; }

PlxPoolItem* SearchItem::Create(ObStream& rStream, uint16_t nVersion) const {
    // Refused before a byte is read; the caller gets null and finds the error on the stream.
    if (nVersion > SEARCH_VERSION) {
        rStream.SetError(ERRCODE_IO_WRONGFORMAT);
        return nullptr;
    }
    auto* pItem = new SearchItem(Which());
    uint8_t aFlags[6] = {};
    rStream >> pItem->nCommand_ >> pItem->aSearch_ >> pItem->aReplace_ >> pItem->nCellType_ >> pItem->nAppFlag_;
    for (uint8_t& n : aFlags) rStream >> n;
    // Each index is the flag's place in Store's list.
    pItem->bEndAnchored_ = aFlags[0] != 0;
    pItem->bCase_ = aFlags[1] != 0;
    pItem->bBackward_ = aFlags[2] != 0;
    pItem->bSelection_ = aFlags[3] != 0;
    pItem->bRegExp_ = aFlags[4] != 0;
    pItem->bRows_ = aFlags[5] != 0;
    return pItem;
}

ObStream& SearchItem::Store(ObStream& rStream) const {
    rStream << nCommand_ << aSearch_ << aReplace_ << nCellType_ << nAppFlag_;
    for (bool b : {bEndAnchored_, bCase_, bBackward_, bSelection_, bRegExp_, bRows_}) rStream << uint8_t(b ? 1 : 0);
    return rStream;
}

PlxPoolItem* SearchItem::Clone(PlxItemPool*) const { return new SearchItem(*this); }

size_t SearchItem::HashCode() const {
    size_t n = PlxHashCombine(std::hash<const void*>()(Type()), aSearch_.Hash());
    n = PlxHashCombine(n, aReplace_.Hash());
    // Items that differ only in their flags share a hash, and operator== tells them apart. Command
    // 3 with cell type 2 gives 3 * 65536 + 2 = 196610.
    return PlxHashCombine(n, (size_t(nCommand_) << 16) | nCellType_);
}

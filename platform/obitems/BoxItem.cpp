/*
 * Holds optional border lines as pool items that can be compared, hashed, cloned and streamed.
 * Each item owns private heap copies of its lines, and a null pointer stands for a side without a
 * line, so the small helpers at the top take null everywhere. Store writes an item's plain numbers
 * first and its lines after them; Create must read in exactly that order. Neither the item's Which
 * nor the version is part of the stored bytes, so the caller has to supply the version when
 * reading back.
 */
#include "obitems/BoxItem.h"

#include <functional>

#include "rtools/ObStream.h"

namespace {

// Shared by the three item types: GetVersion reports it and Create checks against it. A change to
// the bytes of one item, or of BorderLine, therefore concerns them all.
constexpr uint16_t BOX_VERSION = 1;

// With a null on either side the pointers themselves are compared: null and null are equal, null
// and a line are not. Two lines compare by value, since each item has its own copies.
bool SameLine(const BorderLine* a, const BorderLine* b) {
    if (!a || !b) return a == b;
    return *a == *b;
}

// Covers the same four values as BorderLine's comparison, so equal lines hash alike. The 16-bit
// widths are packed side by side without overlap, which takes a 64-bit size_t: outer 20, inner 10,
// distance 5 give 0x14000A0005.
size_t LineHash(size_t nSeed, const BorderLine* p) {
    if (!p) return PlxHashCombine(nSeed, 0);
    nSeed = PlxHashCombine(nSeed, p->GetColor().GetRGB());
    return PlxHashCombine(nSeed, (size_t(p->GetOutWidth()) << 32) | (size_t(p->GetInWidth()) << 16) | p->GetDistance());
}

std::unique_ptr<BorderLine> CopyLine(const BorderLine* p) { return p ? std::make_unique<BorderLine>(*p) : nullptr; }

// Versions 0 and 1 pass. A higher one puts a format error on the stream, so the caller finds the
// reason there as well as in the null result of Create.
bool CheckVersion(ObStream& rStream, uint16_t nVersion) {
    if (nVersion <= BOX_VERSION) return true;
    rStream.SetError(ERRCODE_IO_WRONGFORMAT);
    return false;
}

}  // namespace

// A missing line still takes one byte, which keeps the following lines in their places; a present
// one takes 1 + 4 + 3 * 2 = 11 bytes.
void BorderLine::Write(ObStream& rStream, const BorderLine* pLine) {
    if (!pLine) {
        rStream << uint8_t(0);
        return;
    }
    rStream << uint8_t(1) << pLine->aColor_.GetRGB() << pLine->nOutWidth_ << pLine->nInWidth_ << pLine->nDistance_;
}

bool BorderLine::Read(ObStream& rStream, std::unique_ptr<BorderLine>& rpLine) {
    rpLine.reset();
    uint8_t nPresent = 0;
    rStream >> nPresent;
    // A presence byte other than 0 or 1 means damaged data. Setting the error here lets the next
    // check handle it together with a failed read.
    if (nPresent > 1) rStream.SetError(ERRCODE_IO_WRONGFORMAT);
    if (rStream.GetError() != ERRCODE_NONE) return false;
    if (!nPresent) return true;
    uint32_t nColor = 0;
    uint16_t nOut = 0, nIn = 0, nDist = 0;
    // Read into locals first, so a stream that ends inside the line leaves rpLine null instead of
    // half filled.
    rStream >> nColor >> nOut >> nIn >> nDist;
    if (rStream.GetError() != ERRCODE_NONE) return false;
    rpLine = std::make_unique<BorderLine>(Color(nColor), nOut, nIn, nDist);
    return true;
}

PLX_IMPL_TYPEINFO(BoxItem, PlxPoolItem)

BoxItem::BoxItem(uint16_t nWhich) : PlxPoolItem(nWhich) {}

// The unique_ptr members rule out a default copy; each line is duplicated so that both items can
// free their own.
BoxItem::BoxItem(const BoxItem& rItem) : PlxPoolItem(rItem), nDistance_(rItem.nDistance_) {
    for (int i = 0; i < 4; ++i) apLines_[i] = CopyLine(rItem.apLines_[i].get());
}

BoxItem& BoxItem::operator=(const BoxItem& rItem) {
    if (this != &rItem) {
        PlxPoolItem::operator=(rItem);
        for (int i = 0; i < 4; ++i) apLines_[i] = CopyLine(rItem.apLines_[i].get());
        nDistance_ = rItem.nDistance_;
    }
    return *this;
}

BoxItem::~BoxItem() = default;

void BoxItem::SetLine(const BorderLine* pLine, BoxLine eSide) {
    // A side above 3 is ignored. The copy is made before the old line is freed, so passing a
    // pointer from this item's own GetLine works.
    if (eSide <= BOX_LINE_RIGHT) apLines_[eSide] = CopyLine(pLine);
}

bool BoxItem::HasLine() const {
    for (const auto& p : apLines_)
        if (p) return true;
    return false;
}

bool BoxItem::operator==(const PlxPoolItem& rItem) const {
    // The type test must come before the static_cast below, which does no checking of its own.
    if (Type() != rItem.Type() || Which() != rItem.Which()) return false;
    const BoxItem& r = static_cast<const BoxItem&>(rItem);
    if (nDistance_ != r.nDistance_) return false;
    for (int i = 0; i < 4; ++i)
        if (!SameLine(apLines_[i].get(), r.apLines_[i].get())) return false;
    return true;
}

String BoxItem::GetValueText() const { return String("BoxItem"); }

uint16_t BoxItem::GetVersion() const { return BOX_VERSION; }

// Called on an existing item that serves as the pattern: it gives the new one its type and Which
// and stays unchanged itself. The caller owns the result.
PlxPoolItem* BoxItem::Create(ObStream& rStream, uint16_t nVersion) const {
    if (!CheckVersion(rStream, nVersion)) return nullptr;
    auto pItem = std::make_unique<BoxItem>(Which());
    rStream >> pItem->nDistance_;
    for (auto& p : pItem->apLines_)
        if (!BorderLine::Read(rStream, p)) return nullptr;
    return pItem.release();
}

// A box with only a top line takes 2 + 11 + 3 * 1 = 16 bytes.
ObStream& BoxItem::Store(ObStream& rStream) const {
    rStream << nDistance_;
    for (const auto& p : apLines_) BorderLine::Write(rStream, p.get());
    return rStream;
}

PlxPoolItem* BoxItem::Clone(PlxItemPool*) const { return new BoxItem(*this); }

// Which is left out although operator== compares it: such items merely share a hash. The type's
// address goes in, so the value is not one to store.
size_t BoxItem::HashCode() const {
    size_t n = PlxHashCombine(std::hash<const void*>()(Type()), nDistance_);
    for (const auto& p : apLines_) n = LineHash(n, p.get());
    return n;
}

PLX_IMPL_TYPEINFO(BoxInfoItem, PlxPoolItem)

BoxInfoItem::BoxInfoItem(uint16_t nWhich, uint16_t nFlags) : PlxPoolItem(nWhich), nFlags_(nFlags) {}

BoxInfoItem::BoxInfoItem(const BoxInfoItem& rItem)
    : PlxPoolItem(rItem), nFlags_(rItem.nFlags_), nDefDist_(rItem.nDefDist_) {
    for (int i = 0; i < 2; ++i) apLines_[i] = CopyLine(rItem.apLines_[i].get());
}

BoxInfoItem& BoxInfoItem::operator=(const BoxInfoItem& rItem) {
    if (this != &rItem) {
        PlxPoolItem::operator=(rItem);
        for (int i = 0; i < 2; ++i) apLines_[i] = CopyLine(rItem.apLines_[i].get());
        nFlags_ = rItem.nFlags_;
        nDefDist_ = rItem.nDefDist_;
    }
    return *this;
}

BoxInfoItem::~BoxInfoItem() = default;

void BoxInfoItem::SetLine(const BorderLine* pLine, BoxInfoLine eLine) {
    if (eLine <= BOXINFO_LINE_VERT) apLines_[eLine] = CopyLine(pLine);
}

bool BoxInfoItem::operator==(const PlxPoolItem& rItem) const {
    if (Type() != rItem.Type() || Which() != rItem.Which()) return false;
    const BoxInfoItem& r = static_cast<const BoxInfoItem&>(rItem);
    return nFlags_ == r.nFlags_ && nDefDist_ == r.nDefDist_ && SameLine(GetHori(), r.GetHori()) &&
           SameLine(GetVert(), r.GetVert());
}

String BoxInfoItem::GetValueText() const { return String("BoxInfoItem"); }

uint16_t BoxInfoItem::GetVersion() const { return BOX_VERSION; }

PlxPoolItem* BoxInfoItem::Create(ObStream& rStream, uint16_t nVersion) const {
    if (!CheckVersion(rStream, nVersion)) return nullptr;
    auto pItem = std::make_unique<BoxInfoItem>(Which());
    // The stored flags replace the constructor's 0 as they are, with no bits masked out.
    rStream >> pItem->nFlags_ >> pItem->nDefDist_;
    for (auto& p : pItem->apLines_)
        if (!BorderLine::Read(rStream, p)) return nullptr;
    return pItem.release();
}

ObStream& BoxInfoItem::Store(ObStream& rStream) const {
    rStream << nFlags_ << nDefDist_;
    for (const auto& p : apLines_) BorderLine::Write(rStream, p.get());
    return rStream;
}

PlxPoolItem* BoxInfoItem::Clone(PlxItemPool*) const { return new BoxInfoItem(*this); }

size_t BoxInfoItem::HashCode() const {
    // Flags and distance have 16 bits each and share one number: flags 0x0081 with distance 0x0010
    // give 0x00810010.
    size_t n = PlxHashCombine(std::hash<const void*>()(Type()), (size_t(nFlags_) << 16) | nDefDist_);
    for (const auto& p : apLines_) n = LineHash(n, p.get());
    return n;
}

PLX_IMPL_TYPEINFO(BorderLineItem, PlxPoolItem)

BorderLineItem::BorderLineItem(uint16_t nWhich, const BorderLine* pLine)
    : PlxPoolItem(nWhich), pLine_(CopyLine(pLine)) {}

// Only copy construction is provided; the unique_ptr member leaves this class without a copy
// assignment, so an existing item is changed through SetLine.
BorderLineItem::BorderLineItem(const BorderLineItem& rItem)
    : PlxPoolItem(rItem), pLine_(CopyLine(rItem.pLine_.get())) {}

BorderLineItem::~BorderLineItem() = default;

void BorderLineItem::SetLine(const BorderLine* pLine) { pLine_ = CopyLine(pLine); }

bool BorderLineItem::operator==(const PlxPoolItem& rItem) const {
    if (Type() != rItem.Type() || Which() != rItem.Which()) return false;
    return SameLine(pLine_.get(), static_cast<const BorderLineItem&>(rItem).pLine_.get());
}

String BorderLineItem::GetValueText() const { return String("BorderLineItem"); }

uint16_t BorderLineItem::GetVersion() const { return BOX_VERSION; }

PlxPoolItem* BorderLineItem::Create(ObStream& rStream, uint16_t nVersion) const {
    if (!CheckVersion(rStream, nVersion)) return nullptr;
    auto pItem = std::make_unique<BorderLineItem>(Which());
    // A stored "no line" is a success and yields an item with a null line; only a stream error
    // gives a null item.
    if (!BorderLine::Read(rStream, pItem->pLine_)) return nullptr;
    return pItem.release();
}

ObStream& BorderLineItem::Store(ObStream& rStream) const {
    BorderLine::Write(rStream, pLine_.get());
    return rStream;
}

PlxPoolItem* BorderLineItem::Clone(PlxItemPool*) const { return new BorderLineItem(*this); }

size_t BorderLineItem::HashCode() const { return LineHash(std::hash<const void*>()(Type()), pLine_.get()); }

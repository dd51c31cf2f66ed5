/*
 * Writes a query's item pool, column formats, SQL text and table layouts into one storage stream,
 * and reads them back in the same order. Store and Read work on an open stream and must stay
 * mirror images of each other. Save and Load wrap them with the storage: Save commits only after
 * Store succeeded, and Load reads into a scratch object whose contents it swaps in at the end. The
 * column format sets are built over the pool, so pool and sets are always replaced together.
 */
#include "dbfront/KovQueryFile.h"

#include <utility>

#include "obstore/ObStorage.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ObStream.h"

namespace {
// Storage and stream are written afresh: an old file's other elements or a
// longer old stream must not survive in the new file.
constexpr uint16_t SAVE_MODE = uint16_t(STREAM_READWRITE | STREAM_TRUNC) | uint16_t(STORAGE_SHARE_DENYALL);
constexpr uint16_t LOAD_MODE = uint16_t(STREAM_READ) | uint16_t(STORAGE_SHARE_DENYALL);
}  // namespace

// The pool is made by calling the member, since the parameter is already moved from. This relies
// on aCreatePool_ being declared before pPool_.
KovQueryFile::KovQueryFile(PoolFactory aCreatePool)
    : aCreatePool_(std::move(aCreatePool)), pPool_(aCreatePool_()) {}

// Defined here because the header only forward-declares the pool and set types that the unique_ptr
// members delete.
KovQueryFile::~KovQueryFile() = default;

PlxItemSet& KovQueryFile::AddColumnFormat() {
    aColumnFormats_.push_back(std::make_unique<PlxItemSet>(*pPool_, KOV_TABLE_WHICH_FIRST, KOV_TABLE_WHICH_LAST));
    return *aColumnFormats_.back();
}

uint32_t KovQueryFile::Store(ObStream& rStream) const {
    if (rStream.GetError() == ERRCODE_NONE) pPool_->Store(rStream);
    if (rStream.GetError() == ERRCODE_NONE) rStream << static_cast<uint32_t>(aColumnFormats_.size());
    for (const auto& pSet : aColumnFormats_) {
        if (rStream.GetError() != ERRCODE_NONE) break;
        pSet->Store(rStream, false);
    }
    rStream << static_cast<uint8_t>(bDirectSql_ ? 1 : 0) << aSql_;
    // No count is written for an empty list: Read takes the end of the stream as "no layouts" and
    // refuses a count of 0.
    if (!aLayouts_.empty()) {
        rStream << static_cast<uint32_t>(aLayouts_.size());
        for (const KovTableLayout& rLayout : aLayouts_) {
            rStream << rLayout.aTable << rLayout.aAlias << rLayout.aOwner;
            rStream << rLayout.aRect.Left() << rLayout.aRect.Top() << rLayout.aRect.Right() << rLayout.aRect.Bottom();
        }
    }
    // Flushing first lets an error from buffered bytes show up in the answer.
    rStream.Flush();
    return rStream.GetError();
}

uint32_t KovQueryFile::Read(ObStream& rStream) {
    auto Damaged = [&rStream] {
        rStream.SetError(ERRCODE_IO_WRONGFORMAT);
        return rStream.GetError();
    };
    if (rStream.GetError() != ERRCODE_NONE) return rStream.GetError();
    // The old sets refer to the old pool, so they go before it is replaced.
    aColumnFormats_.clear();
    pPool_ = aCreatePool_();
    for (uint16_t nWhich = KOV_TABLE_WHICH_FIRST; nWhich <= KOV_TABLE_WHICH_LAST; ++nWhich)
        if (!pPool_->IsServed(nWhich)) return Damaged();
    if (!pPool_->Load(rStream)) return Damaged();

    uint32_t nSets = 0;
    rStream >> nSets;
    // Sets are made one by one with nothing reserved from nSets, so a count that is too high ends
    // at the first set that fails to load.
    while (nSets-- != 0 && rStream.GetError() == ERRCODE_NONE) {
        auto pSet = std::make_unique<PlxItemSet>(*pPool_, KOV_TABLE_WHICH_FIRST, KOV_TABLE_WHICH_LAST);
        if (!pSet->Load(rStream, false)) return Damaged();
        aColumnFormats_.push_back(std::move(pSet));
    }

    uint8_t nDirect = 0;
    rStream >> nDirect >> aSql_;
    // Tested before nDirect is judged: after a failed read it could still hold its initial 0 and
    // pass for a valid flag.
    if (rStream.GetError() != ERRCODE_NONE) return rStream.GetError();
    if (nDirect > 1) return Damaged();
    bDirectSql_ = nDirect == 1;

    aLayouts_.clear();
    const uint32_t nSize = rStream.GetStreamSize();
    if (rStream.Tell() == nSize) return ERRCODE_NONE;  // no table layouts
    uint32_t nLayouts = 0;
    // The count is checked before any record is read. With 50 bytes left after it, 50 / 22 allows
    // 2 records, so a count of 3 is refused.
    rStream >> nLayouts;
    // Each record takes at least 22 bytes: a count beyond what the stream
    // holds (or one that is negative as a signed number) is damage.
    if (nLayouts == 0 || nLayouts > 0x7FFFFFFF || nLayouts > (nSize - rStream.Tell()) / 22) return Damaged();
    while (nLayouts-- != 0 && rStream.GetError() == ERRCODE_NONE) {
        KovTableLayout aLayout;
        int32_t nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;
        rStream >> aLayout.aTable >> aLayout.aAlias >> aLayout.aOwner >> nLeft >> nTop >> nRight >> nBottom;
        aLayout.aRect = Rectangle(nLeft, nTop, nRight, nBottom);
        if (rStream.GetError() == ERRCODE_NONE) aLayouts_.push_back(std::move(aLayout));
    }
    if (rStream.GetError() != ERRCODE_NONE) return rStream.GetError();
    if (rStream.Tell() != nSize) return Damaged();
    return ERRCODE_NONE;
}

uint32_t KovQueryFile::Save(const String& rPath) const {
    ObStorage aStorage(rPath, SAVE_MODE);
    if (aStorage.GetError() != ERRCODE_NONE) return aStorage.GetError();
    std::unique_ptr<ObStorageStream> pStream = aStorage.OpenStream(String(KOV_QUERY_STREAM), SAVE_MODE);
    if (uint32_t nError = Store(*pStream); nError != ERRCODE_NONE) return nError;
    // The stream is closed before the commit, so that it is finished when the storage is written
    // out.
    pStream.reset();
    // The fallback code keeps a failed commit from being answered as 0 when the storage itself
    // reports no error.
    if (!aStorage.Commit()) return aStorage.GetError() != ERRCODE_NONE ? aStorage.GetError() : ERRCODE_IO_CANTWRITE;
    return ERRCODE_NONE;
}

uint32_t KovQueryFile::Load(const String& rPath) {
    ObStorage aStorage(rPath, LOAD_MODE);
    if (aStorage.GetError() != ERRCODE_NONE) return aStorage.GetError();
    if (!aStorage.IsStream(String(KOV_QUERY_STREAM))) return ERRCODE_IO_WRONGFORMAT;
    std::unique_ptr<ObStorageStream> pStream = aStorage.OpenStream(String(KOV_QUERY_STREAM), LOAD_MODE);
    KovQueryFile aScratch(aCreatePool_);
    if (uint32_t nError = aScratch.Read(*pStream); nError != ERRCODE_NONE) return nError;
    Swap(aScratch);
    return ERRCODE_NONE;
}

// Swapping the pointers leaves pool and sets at their addresses, so each set still refers to the
// pool it was built over. The factory stays out, as the scratch object was given a copy of the
// same one.
void KovQueryFile::Swap(KovQueryFile& rOther) {
    std::swap(pPool_, rOther.pPool_);
    std::swap(aColumnFormats_, rOther.aColumnFormats_);
    std::swap(bDirectSql_, rOther.bDirectSql_);
    std::swap(aSql_, rOther.aSql_);
    std::swap(aLayouts_, rOther.aLayouts_);
}

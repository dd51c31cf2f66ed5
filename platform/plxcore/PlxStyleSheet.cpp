/*
 * Keeps named sheets in a pool and ties children to parents by name, looking the parent up with
 * Find when the link changes. A child also listens to its parent, so it hears when the parent
 * dies. Make and Add create a sheet through the virtual Create, list it and then announce it,
 * while Erase announces first and deletes afterwards. Load works in two passes, sheets first and
 * parent links second.
 */
#include "plxcore/PlxStyleSheet.h"

#include <algorithm>

#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ObStream.h"

namespace {

constexpr uint32_t STYLE_MAGIC = 0x53584C50;  // "PLXS"
constexpr uint16_t STYLE_RECORD_VERSION = 1;

}  // namespace

PLX_IMPL_TYPEINFO_ROOT(PlxStyleSheet)

PlxStyleSheet::PlxStyleSheet(const String& rName, PlxStyleSheetPool& rPool, uint16_t nFamily, uint16_t nMask)
    : aName_(rName), pStylePool_(&rPool), nFamily_(nFamily), nMask_(nMask) {}

// The broadcaster and listener bases start fresh, so the listeners of the original do not carry
// over and the copy registers with the parent itself.
PlxStyleSheet::PlxStyleSheet(const PlxStyleSheet& rSheet)
    : PlxBroadcaster(), PlxListener(), aName_(rSheet.aName_), aParent_(rSheet.aParent_),
      pStylePool_(rSheet.pStylePool_), nFamily_(rSheet.nFamily_), nMask_(rSheet.nMask_) {
    if (rSheet.pSet_) pSet_ = new PlxItemSet(*rSheet.pSet_);
    if (!aParent_.IsEmpty())
        if (PlxStyleSheet* pParent = pStylePool_->Find(aParent_, nFamily_)) StartListening(*pParent, true);
}

PlxStyleSheet::~PlxStyleSheet() {
    BroadcastDying();  // children let go of this sheet's set while it still exists
    delete pSet_;
}

bool PlxStyleSheet::SetName(const String& rName) {
    // An unchanged name must succeed before the search below, which would find this sheet itself
    // and refuse.
    if (rName.Equals(aName_)) return true;
    if (rName.IsEmpty() || pStylePool_->Find(rName, nFamily_)) return false;
    // Children know their parent by name, so theirs must change while aName_ still holds the old
    // one. Renaming A to B turns a child's parent name A into B; its listening stays as it is,
    // since the sheet object is the same.
    for (uint16_t i = 0; i < pStylePool_->Count(); ++i) {
        PlxStyleSheet* pSheet = pStylePool_->GetSheet(i);
        if (pSheet->nFamily_ == nFamily_ && pSheet->aParent_.Equals(aName_)) pSheet->aParent_ = rName;
    }
    aName_ = rName;
    return true;
}

bool PlxStyleSheet::SetParent(const String& rParentName) {
    if (rParentName.Equals(aName_) && !rParentName.IsEmpty()) return false;
    PlxStyleSheet* pNewParent = rParentName.IsEmpty() ? nullptr : pStylePool_->Find(rParentName, nFamily_);
    // The new parent must not descend from this sheet.
    uint16_t nSteps = 0;
    // Walks upwards from the new parent. If A has the parent B, then B.SetParent(A) starts at A,
    // steps to B, meets this sheet and answers false. The step limit ends the walk should the
    // names above form a loop that does not contain this sheet.
    for (PlxStyleSheet* p = pNewParent; p && nSteps <= pStylePool_->Count(); ++nSteps) {
        if (p == this) return false;
        p = p->aParent_.IsEmpty() ? nullptr : pStylePool_->Find(p->aParent_, nFamily_);
    }
    // The old parent must be looked up before aParent_ is overwritten. A new name that no sheet
    // bears is still stored, but then there is nothing to listen to.
    if (!aParent_.IsEmpty())
        if (PlxStyleSheet* pOld = pStylePool_->Find(aParent_, nFamily_)) EndListening(*pOld, true);
    aParent_ = rParentName;
    if (pNewParent) StartListening(*pNewParent, true);
    return true;
}

PlxItemSet& PlxStyleSheet::GetItemSet() {
    // Asking for the set creates it, so a call made only to read also turns HasItemSet true and
    // makes Store write a set for this sheet.
    if (!pSet_) {
        PlxItemPool& rPool = pStylePool_->GetPool();
        pSet_ = new PlxItemSet(rPool, rPool.GetFirstWhich(), rPool.GetLastWhich());
    }
    return *pSet_;
}

bool PlxStyleSheet::IsUsed() const { return true; }

bool PlxStyleSheet::HasFollowSupport() const { return false; }

bool PlxStyleSheet::HasParentSupport() const { return true; }

// Only the listening ends here. aParent_ keeps the dead parent's name, and Erase relies on that to
// find the children it has to move up.
void PlxStyleSheet::Notify(PlxBroadcaster& rBroadcaster, const PlxHint& rHint) {
    if (rHint.IsA(PlxIdHint::StaticType()) && static_cast<const PlxIdHint&>(rHint).GetId() == PLX_HINT_DYING)
        EndListening(rBroadcaster, true);
}

PLX_IMPL_TYPEINFO(PlxStyleSheetHint, PlxHint)

PlxStyleSheetPool::PlxStyleSheetPool(PlxItemPool& rPool) : pPool_(&rPool) {}

PlxStyleSheetPool::~PlxStyleSheetPool() { PlxStyleSheetPool::Clear(); }

PlxStyleSheet* PlxStyleSheetPool::Create(const String& rName, uint16_t nFamily, uint16_t nMask) {
    return new PlxStyleSheet(rName, *this, nFamily, nMask);
}

PlxStyleSheet* PlxStyleSheetPool::Create(const PlxStyleSheet& rSheet) { return new PlxStyleSheet(rSheet); }

PlxStyleSheet& PlxStyleSheetPool::Make(const String& rName, uint16_t nFamily, uint16_t nMask) {
    if (PlxStyleSheet* pSheet = Find(rName, nFamily)) return *pSheet;
    PlxStyleSheet* pSheet = Create(rName, nFamily, nMask);
    aSheets_.emplace_back(pSheet);
    Broadcast(PlxStyleSheetHint(PLX_STYLESHEET_CREATED, *pSheet));
    return *pSheet;
}

PlxStyleSheet& PlxStyleSheetPool::Add(const PlxStyleSheet& rSheet) {
    Erase(Find(rSheet.GetName(), rSheet.GetFamily()));
    PlxStyleSheet* pSheet = Create(rSheet);
    // The copy constructor took over the pool of rSheet, which may be a different one.
    pSheet->pStylePool_ = this;
    aSheets_.emplace_back(pSheet);
    Broadcast(PlxStyleSheetHint(PLX_STYLESHEET_CREATED, *pSheet));
    return *pSheet;
}

bool PlxStyleSheetPool::Matches(const PlxStyleSheet& rSheet, uint16_t nFamily, uint16_t nMask) const {
    if (nFamily != PLX_STYLE_FAMILY_ALL && rSheet.GetFamily() != nFamily) return false;
    if (nMask == PLX_STYLE_MASK_ALL) return true;
    if ((nMask & PLX_STYLE_MASK_USED) && !rSheet.IsUsed()) return false;
    // The used bit is a condition of its own, not a bit to share, so it is taken out first. A mask
    // of 0x9000 asks for a used sheet that has bit 0x1000; 0x8000 leaves nBits at 0 and accepts
    // any used sheet. PLX_STYLE_MASK_ALL is answered earlier, because its used bit would otherwise
    // shut out unused sheets.
    const uint16_t nBits = nMask & static_cast<uint16_t>(~PLX_STYLE_MASK_USED);
    return nBits == 0 || (rSheet.GetMask() & nBits) != 0;
}

PlxStyleSheet* PlxStyleSheetPool::Find(const String& rName, uint16_t nFamily, uint16_t nMask) const {
    for (const auto& pSheet : aSheets_)
        if (pSheet->GetName().Equals(rName) && Matches(*pSheet, nFamily, nMask)) return pSheet.get();
    return nullptr;
}

void PlxStyleSheetPool::Erase(PlxStyleSheet* pSheet) {
    if (!pSheet) return;
    auto it = std::find_if(aSheets_.begin(), aSheets_.end(), [pSheet](const auto& p) { return p.get() == pSheet; });
    // A sheet that is not in this pool's list is neither announced nor deleted.
    if (it == aSheets_.end()) return;
    Broadcast(PlxStyleSheetHint(PLX_STYLESHEET_ERASED, *pSheet));
    std::unique_ptr<PlxStyleSheet> pDying = std::move(*it);
    aSheets_.erase(it);
    // These must be copies, since the getters for the names answer references into the sheet,
    // which is gone when the children are relinked. With C under B and B under A, erasing B puts C
    // under A.
    const String aName = pDying->GetName();
    const String aGrandParent = pDying->GetParent();
    const uint16_t nFamily = pDying->GetFamily();
    // The sheet dies first (its children hear it and let go of it), then the
    // children move up to its parent.
    pDying.reset();
    for (const auto& p : aSheets_)
        if (p->GetFamily() == nFamily && p->GetParent().Equals(aName)) p->SetParent(aGrandParent);
}

void PlxStyleSheetPool::Clear() {
    while (!aSheets_.empty()) {
        // Unlike in Erase, the sheet has left the list when its hint goes out, though it lives
        // until the end of the turn. Children are not relinked, because they go as well.
        std::unique_ptr<PlxStyleSheet> pDying = std::move(aSheets_.back());
        aSheets_.pop_back();
        Broadcast(PlxStyleSheetHint(PLX_STYLESHEET_ERASED, *pDying));
    }
    nIterPos_ = 0;
}

void PlxStyleSheetPool::SetSearchMask(uint16_t nFamily, uint16_t nMask) {
    nSearchFamily_ = nFamily;
    nSearchMask_ = nMask;
}

PlxStyleSheet* PlxStyleSheetPool::First() {
    nIterPos_ = 0;
    return Next();
}

// The pool holds a single position, so two walks over it cannot be interleaved; First restarts the
// one there is.
PlxStyleSheet* PlxStyleSheetPool::Next() {
    while (nIterPos_ < aSheets_.size()) {
        PlxStyleSheet* pSheet = aSheets_[nIterPos_++].get();
        if (Matches(*pSheet, nSearchFamily_, nSearchMask_)) return pSheet;
    }
    return nullptr;
}

PlxStyleSheet* PlxStyleSheetPool::GetSheet(uint16_t nPos) const {
    return nPos < aSheets_.size() ? aSheets_[nPos].get() : nullptr;
}

bool PlxStyleSheetPool::Store(ObStream& rStream) const {
    rStream << STYLE_MAGIC << STYLE_RECORD_VERSION << static_cast<uint16_t>(aSheets_.size());
    for (const auto& pSheet : aSheets_) {
        // Each sheet is written to memory first, because its byte count has to stand before it in
        // the stream.
        MemoryStream aBody;
        aBody << pSheet->GetName() << pSheet->GetParent() << pSheet->GetFamily() << pSheet->GetMask();
        aBody << uint8_t(pSheet->pSet_ ? 1 : 0);
        if (pSheet->pSet_) pSheet->pSet_->Store(aBody, false);
        const uint32_t nLen = aBody.GetEndOfData();
        rStream << nLen;
        if (nLen) rStream.Write(aBody.GetData(), nLen);
    }
    return rStream.GetError() == ERRCODE_NONE;
}

bool PlxStyleSheetPool::Load(ObStream& rStream) {
    // The old sheets are gone even when the header then turns out to be wrong.
    Clear();
    auto Fail = [&rStream]() {
        rStream.SetError(ERRCODE_IO_WRONGFORMAT);
        return false;
    };
    uint32_t nMagic = 0;
    uint16_t nVersion = 0, nCount = 0;
    rStream >> nMagic >> nVersion >> nCount;
    if (rStream.GetError() != ERRCODE_NONE) return false;
    if (nMagic != STYLE_MAGIC || nVersion != STYLE_RECORD_VERSION) return Fail();
    std::vector<String> aParents;
    bool bOk = true;
    for (uint16_t i = 0; bOk && i < nCount; ++i) {
        uint32_t nLen = 0;
        rStream >> nLen;
        const uint32_t nSize = rStream.GetStreamSize(), nPos = rStream.Tell();
        // Testing nPos first keeps the unsigned subtraction from wrapping, and the length is
        // checked before a buffer of that size is allocated. With nSize 100 and nPos 90, a length
        // of 11 is refused.
        if (rStream.GetError() != ERRCODE_NONE || nPos > nSize || nLen > nSize - nPos) {
            bOk = false;
            break;
        }
        std::vector<uint8_t> aData(nLen);
        if (nLen && rStream.Read(aData.data(), nLen) != nLen) {
            bOk = false;
            break;
        }
        // The main stream already stands at the next sheet, however much of this body is consumed.
        MemoryStream aBody(aData.data(), nLen);
        String aName, aParent;
        uint16_t nFamily = 0, nMask = 0;
        uint8_t nHasSet = 0;
        aBody >> aName >> aParent >> nFamily >> nMask >> nHasSet;
        if (aBody.GetError() != ERRCODE_NONE) {
            bOk = false;
            break;
        }
        PlxStyleSheet* pSheet = Create(aName, nFamily, nMask);
        // Listing the sheet at once gives it an owner and keeps it even if its set fails to load.
        // The list was emptied above, so aSheets_ and aParents run in step by index. No creation
        // hint is broadcast here.
        aSheets_.emplace_back(pSheet);
        aParents.push_back(aParent);
        if (nHasSet && !pSheet->GetItemSet().Load(aBody, false)) bOk = false;
    }
    // Parents are linked once all sheets exist, so a parent may come after its child.
    for (size_t i = 0; i < aParents.size(); ++i)
        if (!aParents[i].IsEmpty()) aSheets_[i]->SetParent(aParents[i]);
    // After a failure the sheets kept so far have been linked as well before Fail sets the error.
    return bOk ? rStream.GetError() == ERRCODE_NONE : Fail();
}

/*
 * Gives the spreadsheet's command items their copying, comparison and cloning. Two items are equal
 * only when type, which number and content agree, and SameKind makes the first two checks before
 * the cast. Rich text and user lists are owned and copied deeply, parameter records are held by
 * value, and view states are only pointed at. The classes that differ just in their parameter
 * record are generated by two macros, whose signatures must match the declaring macros in the
 * header.
 */
#include "app/TxMessageItems.h"

#include "textengine/EditTextObject.h"

namespace {

// Gives rOther as a T, or null when its type or which number differs. The type is compared for
// equality, so the static_cast is reached only for the same class as rThis, and T must be that
// class.
template <typename T>
const T* SameKind(const PlxPoolItem& rThis, const PlxPoolItem& rOther) {
    if (rOther.Type() != rThis.Type() || rOther.Which() != rThis.Which()) return nullptr;
    return static_cast<const T*>(&rOther);
}

// Null stays null, so an item without rich text copies without a special case.
std::unique_ptr<EditTextObject> CloneObject(const EditTextObject* p) {
    return std::unique_ptr<EditTextObject>(p ? p->Clone() : nullptr);
}

}  // namespace

PLX_IMPL_TYPEINFO(TxInputStatusItem, PlxPoolItem)

TxInputStatusItem::TxInputStatusItem(uint16_t nWhich, uint16_t nTab, uint16_t nCurCol, uint16_t nCurRow,
                                     uint16_t nStartCol, uint16_t nStartRow, uint16_t nEndCol, uint16_t nEndRow,
                                     const String& rText, const EditTextObject* pObject)
    : PlxPoolItem(nWhich), aCursor_(nCurCol, nCurRow, nTab), aStart_(nStartCol, nStartRow, nTab),
      aEnd_(nEndCol, nEndRow, nTab), aText_(rText), pObject_(CloneObject(pObject)) {}

// Unlike the constructor above, this one takes the addresses as they are, so their tables may
// differ.
TxInputStatusItem::TxInputStatusItem(uint16_t nWhich, const TxAddress& rCursor, const TxAddress& rStart,
                                     const TxAddress& rEnd, const String& rText, const EditTextObject* pObject)
    : PlxPoolItem(nWhich), aCursor_(rCursor), aStart_(rStart), aEnd_(rEnd), aText_(rText),
      pObject_(CloneObject(pObject)) {}

// Written out because the owned object cannot be copied by default. A new member has to be added
// here as well, or clones would lose it.
TxInputStatusItem::TxInputStatusItem(const TxInputStatusItem& r)
    : PlxPoolItem(r), aCursor_(r.aCursor_), aStart_(r.aStart_), aEnd_(r.aEnd_), aText_(r.aText_),
      pObject_(CloneObject(r.pObject_.get())) {}

// Defined here because the header only declares EditTextObject, and deleting the owned object
// needs its full type.
TxInputStatusItem::~TxInputStatusItem() = default;

bool TxInputStatusItem::operator==(const PlxPoolItem& rItem) const {
    const auto* p = SameKind<TxInputStatusItem>(*this, rItem);
    return p && p->aStart_ == aStart_ && p->aEnd_ == aEnd_ && p->aCursor_ == aCursor_ && p->aText_ == aText_;
}

String TxInputStatusItem::GetValueText() const { return String("InputStatus"); }
// The pool argument is ignored; the caller owns the new item.
PlxPoolItem* TxInputStatusItem::Clone(PlxItemPool*) const { return new TxInputStatusItem(*this); }

PLX_IMPL_TYPEINFO(TxCursorPosItem, PlxPoolItem)

bool TxCursorPosItem::operator==(const PlxPoolItem& rItem) const {
    const auto* p = SameKind<TxCursorPosItem>(*this, rItem);
    return p && p->aPos_ == aPos_;
}

String TxCursorPosItem::GetValueText() const { return String("Cursorpos"); }
// The default copy is enough here, as the item holds nothing but an address.
PlxPoolItem* TxCursorPosItem::Clone(PlxItemPool*) const { return new TxCursorPosItem(*this); }

// The view state is compared and copied as a pointer: two states with equal content still make
// unequal items, and a clone points at the same state as its source. The constructor without a
// view state passes null on to the other one, and null parameters give a default-built record.
#define TX_IMPLEMENT_VIEW_PARAM_ITEM(Class, Params, Name)                                          \
    PLX_IMPL_TYPEINFO(Class, PlxPoolItem)                                                          \
    Class::Class(uint16_t nWhich, const TxViewState* pViewState, const Params* pParams)            \
        : PlxPoolItem(nWhich), pViewState_(pViewState), aParams_(pParams ? *pParams : Params()) {} \
    Class::Class(uint16_t nWhich, const Params* pParams) : Class(nWhich, nullptr, pParams) {}      \
    bool Class::operator==(const PlxPoolItem& rItem) const {                                       \
        const auto* p = SameKind<Class>(*this, rItem);                                             \
        return p && p->pViewState_ == pViewState_ && p->aParams_ == aParams_;                      \
    }                                                                                              \
    String Class::GetValueText() const { return String(Name); }                                    \
    PlxPoolItem* Class::Clone(PlxItemPool*) const { return new Class(*this); }

// Each line has to name the same class and record as its declaration in the header; the last
// argument is the text GetValueText returns.
TX_IMPLEMENT_VIEW_PARAM_ITEM(TxSortItem, TxSortParams, "SortItem")
TX_IMPLEMENT_VIEW_PARAM_ITEM(TxQueryItem, TxQueryParams, "QueryItem")
TX_IMPLEMENT_VIEW_PARAM_ITEM(TxSubTotalItem, TxSubTotalParams, "SubTotalItem")

#define TX_IMPLEMENT_PARAM_ITEM(Class, Params, Name)                      \
    PLX_IMPL_TYPEINFO(Class, PlxPoolItem)                                 \
    Class::Class(uint16_t nWhich, const Params* pParams)                  \
        : PlxPoolItem(nWhich), aParams_(pParams ? *pParams : Params()) {} \
    bool Class::operator==(const PlxPoolItem& rItem) const {              \
        const auto* p = SameKind<Class>(*this, rItem);                    \
        return p && p->aParams_ == aParams_;                              \
    }                                                                     \
    String Class::GetValueText() const { return String(Name); }           \
    PlxPoolItem* Class::Clone(PlxItemPool*) const { return new Class(*this); }

TX_IMPLEMENT_PARAM_ITEM(TxConsolidateItem, TxConsolidateParams, "TxConsolidateItem")
TX_IMPLEMENT_PARAM_ITEM(TxPivotItem, TxPivotParams, "TxPivotItem")
TX_IMPLEMENT_PARAM_ITEM(TxSolveItem, TxSolveParams, "TxSolveItem")
TX_IMPLEMENT_PARAM_ITEM(TxViewOptionsItem, TxViewOptions, "TxViewOptionsItem")

PLX_IMPL_TYPEINFO(TxUserListItem, PlxPoolItem)

TxUserListItem::TxUserListItem(const TxUserListItem& r) : PlxPoolItem(r), pSet_(r.pSet_ ? r.pSet_->Clone() : nullptr) {}

TxUserListItem::~TxUserListItem() = default;

// The copy is made before the old set is deleted, so even the set this item already holds may be
// passed in.
void TxUserListItem::SetUserList(const TxUserListSet& rSet) { pSet_.reset(rSet.Clone()); }

bool TxUserListItem::operator==(const PlxPoolItem& rItem) const {
    const auto* p = SameKind<TxUserListItem>(*this, rItem);
    if (!p) return false;
    // Settles the cases with a missing set, so that the comparison below never follows a null
    // pointer.
    if (!pSet_ || !p->pSet_) return !pSet_ && !p->pSet_;
    return *pSet_ == *p->pSet_;
}

String TxUserListItem::GetValueText() const { return String("TxUserListItem"); }
// Goes through the copy constructor above, so the clone has a set of its own and later changes to
// either item do not reach the other.
PlxPoolItem* TxUserListItem::Clone(PlxItemPool*) const { return new TxUserListItem(*this); }

/*
 * Gives values carried in pool items a readable text and lets them be copied and created from a
 * stream. Items based on KovValueItem hold one number and use it as an index, either into a fixed
 * array or into the tokens of a resource string; a number out of range yields an empty text. The
 * selection item carries a list of numbers instead.
 */
#include "dbfront/KovItems.h"

#include "rtools/ObStream.h"

namespace {
String FixedText(const char* const* ppTexts, uint16_t nCount, uint16_t nValue) {
    return nValue < nCount ? String(ppTexts[nValue]) : String();
}
}  // namespace

PLX_IMPL_TYPEINFO(KovValueItem, PlxUInt16Item)

PlxPoolItem* KovValueItem::Create(ObStream& rStream, uint16_t nVersion) const {
    // A version newer than the known one is refused before anything is read: the stream gets the
    // error and the caller a null pointer.
    if (nVersion > KOV_ITEM_VERSION) {
        rStream.SetError(ERRCODE_IO_WRONGFORMAT);
        return nullptr;
    }
    return PlxUInt16Item::Create(rStream, nVersion);
}

PLX_IMPL_TYPEINFO(KovCmdModeItem, KovValueItem)

String KovCmdModeItem::GetValueText() const {
    static const char* const aTexts[] = {"Oeffnen", "Entwurf", "Neu", "Loeschen"};
    // The count must match the array, since FixedText checks the value against nothing else.
    return FixedText(aTexts, 4, GetValue());
}

PlxPoolItem* KovCmdModeItem::Clone(PlxItemPool*) const { return new KovCmdModeItem(*this); }

PLX_IMPL_TYPEINFO(KovDocTypeItem, KovValueItem)

String KovDocTypeItem::GetValueText() const {
    static const char* const aTexts[] = {"Tabelle", "Abfrage", "Formular", "Bericht", "Modul"};
    return FixedText(aTexts, 5, GetValue());
}

PlxPoolItem* KovDocTypeItem::Clone(PlxItemPool*) const { return new KovDocTypeItem(*this); }

PLX_IMPL_TYPEINFO(KovDbTypeItem, KovValueItem)

String KovDbTypeItem::GetValueTextByPos(uint16_t nPos) const {
    if (nPos >= nCount_) return String();
    return KovResString(nResId_).GetToken(nPos);
}

PLX_IMPL_TYPEINFO(KovDbFieldTypeItem, KovDbTypeItem)
PlxPoolItem* KovDbFieldTypeItem::Clone(PlxItemPool*) const { return new KovDbFieldTypeItem(*this); }

PLX_IMPL_TYPEINFO(KovDbIndexTypeItem, KovDbTypeItem)
PlxPoolItem* KovDbIndexTypeItem::Clone(PlxItemPool*) const { return new KovDbIndexTypeItem(*this); }

PLX_IMPL_TYPEINFO(KovDbNumericTypeItem, KovDbTypeItem)
PlxPoolItem* KovDbNumericTypeItem::Clone(PlxItemPool*) const { return new KovDbNumericTypeItem(*this); }

PLX_IMPL_TYPEINFO(KovSelectionItem, PlxPoolItem)

bool KovSelectionItem::operator==(const PlxPoolItem& rItem) const {
    // The type test must come first because it makes the cast valid. The lists are compared by
    // content, not by pointer.
    return rItem.Type() == Type() && *static_cast<const KovSelectionItem&>(rItem).aList_ == *aList_;
}

String KovSelectionItem::GetValueText() const {
    String aText;
    // The numbers 3, 7 and 9 become "3;7;9"; an empty list gives an empty text.
    for (uint32_t n : *aList_) {
        if (!aText.IsEmpty()) aText += ";";
        aText.AppendNumber(n);
    }
    return aText;
}

PlxPoolItem* KovSelectionItem::Clone(PlxItemPool*) const { return new KovSelectionItem(*this); }

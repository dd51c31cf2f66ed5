/*
 * Keeps a query as table windows, joins and grid columns, and turns a field description into a
 * drag record and back. The area owns its windows and the grid its columns, while joins, grid
 * columns and descriptions point to windows without owning them. Removing a window therefore has
 * to clear those pointers too, which RemoveTable does for the grid before the area drops the joins
 * and frees the window. Changes made through the area and the grid are reported through their
 * callbacks, which the views use to repaint.
 */
#include "dbfront/KovGraphicDesign.h"

#include <algorithm>
#include <cstring>

#include "dbfront/KovGraphicSql.h"
#include "vrnconn/VrnConnection.h"

namespace {

bool PutText(uint8_t* p, const String& r) {
    // At most 31 bytes are copied into the 32 cleared ones, so a zero remains at the end, which
    // GetText needs to accept the field.
    if (r.Len() > KovTabDragInfo::MAX_TEXT) return false;
    std::memset(p, 0, 32);
    std::memcpy(p, r.GetStr(), r.Len());
    return true;
}

// A text field of a record: up to 31 characters and a zero in the 32 bytes.
bool GetText(const uint8_t* p, String& r) {
    // The search ends with the field's 32nd byte, so a text without a zero is refused and not read
    // on into the next field.
    const void* pZero = std::memchr(p, 0, 32);
    if (!pZero) return false;
    r = String(reinterpret_cast<const char*>(p), uint16_t(static_cast<const uint8_t*>(pZero) - p));
    return true;
}

// Writes the lowest byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
// GetLong reads the same order.
void PutLong(uint8_t* p, uint32_t n) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(n >> (8 * i));
}
uint32_t GetLong(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

}  // namespace

bool KovTabDragInfo::ToRecord(std::array<uint8_t, RECORD_SIZE>& rRecord, uint32_t nWindowId) const {
    // The layout is four texts of 32 bytes at 0, 32, 64 and 96, the window id at 128, the position
    // at 132, the key flag at 136 and the type at 138, together 140 bytes. FromRecord uses the
    // same offsets.
    rRecord.fill(0);
    if (!PutText(&rRecord[0], aTable) || !PutText(&rRecord[32], aAlias) || !PutText(&rRecord[64], aField) ||
        !PutText(&rRecord[96], aOwner))
        return false;
    PutLong(&rRecord[128], nWindowId);
    PutLong(&rRecord[132], uint32_t(nPosition));
    rRecord[136] = uint8_t(nKeyFlag);
    rRecord[137] = uint8_t(nKeyFlag >> 8);
    rRecord[138] = uint8_t(nFieldType);
    rRecord[139] = uint8_t(nFieldType >> 8);
    return true;
}

KovTableWindow::KovTableWindow(KovTableArea& rArea, uint32_t nId, const String& rOwner, const String& rTable,
                               const String& rAlias, uint16_t nAliasNumber)
    : rArea_(rArea), nId_(nId), aOwner_(rOwner), aTable_(rTable), aAlias_(rAlias), nAliasNumber_(nAliasNumber) {
    // The star takes position 0, so the table's columns start at 1. GetStarExpansion and the
    // views' join check rely on this.
    aFields_.push_back({String("*"), {}});
}

bool KovTableWindow::GetFieldInfo(int32_t nPos, KovTabDragInfo& rInfo) const {
    if (nPos < 0 || size_t(nPos) >= aFields_.size()) return false;
    rInfo.aField = aFields_[size_t(nPos)].aName;
    rInfo.aTable = aTable_;
    rInfo.aAlias = aAlias_;
    rInfo.aOwner = aOwner_;
    rInfo.pWindow = const_cast<KovTableWindow*>(this);
    rInfo.nPosition = nPos;
    rInfo.nKeyFlag = aFields_[size_t(nPos)].aData.nKeyFlag;
    rInfo.nFieldType = aFields_[size_t(nPos)].aData.nFieldType;
    return true;
}

bool KovTableWindow::FindField(const String& rName, KovTabDragInfo& rInfo) const {
    for (size_t i = 0; i < aFields_.size(); ++i)
        if (aFields_[i].aName.EqualsIgnoreCase(rName)) {
            GetFieldInfo(int32_t(i), rInfo);
            // The caller's spelling replaces the stored one, so looking up "name" in a window with
            // "NAME" yields "name" at the position of "NAME".
            rInfo.aField = rName;
            return true;
        }
    return false;
}

String KovTableWindow::GetStarExpansion() const {
    String a;
    for (size_t i = 1; i < aFields_.size(); ++i) {
        if (i > 1) a += ',';
        a += aAlias_ + "." + aFields_[i].aName;
    }
    return a;
}

uint16_t KovTableWindow::CountSameTable(const String& rTable, uint16_t& rNumber) const {
    uint16_t nCount = 0;
    // Starting at -1 makes the number 0 when no window matches. Windows with the numbers 0 and 2
    // give a count of 2 and the number 3, so the gap at 1 is not filled.
    int32_t nHighest = -1;
    for (const auto& p : rArea_.GetWindows())
        if (p->GetTableName().Equals(rTable)) {
            ++nCount;
            nHighest = std::max<int32_t>(nHighest, p->GetAliasNumber());
        }
    rNumber = uint16_t(nHighest + 1);
    return nCount;
}

KovTableWindow* KovTableArea::AddTableWindow(const String& rOwner, const String& rTable, const String& rAlias) {
    uint16_t nNumber = 0;
    uint16_t nSame = 0;
    {
        // The probe is not in the window list and so does not count itself.
        KovTableWindow aProbe(*this, 0, rOwner, rTable, rAlias, 0);
        nSame = aProbe.CountSameTable(rTable, nNumber);
    }
    String aAlias = rAlias;
    if (aAlias.IsEmpty()) {
        aAlias = rTable;
        // The first window on T is called T and the next T_1. If T is then removed, the following
        // one becomes T_2, because the number follows the highest in use and not the count.
        if (nSame > 0) aAlias += "_" + String(uint32_t(nNumber));
    }
    // Clear does not reset the id counter, so a drag record from a closed window does not match a
    // window opened later.
    auto p = std::make_unique<KovTableWindow>(*this, nNextId_++, rOwner, rTable, aAlias, nNumber);
    if (pConnection_ && !rTable.IsEmpty()) {
        if (std::unique_ptr<VrnTable> pTable = pConnection_->GetTable(rTable)) {
            const VrnColumnList& rCols = pTable->columns;
            // The connection's column list counts from 1. Without a connection or a table found,
            // the window keeps just its star.
            for (uint16_t i = 1; i <= rCols.GetCount(); ++i) {
                const VrnColumn* pCol = rCols.Get(i);
                p->AppendField({pCol->name, {uint16_t((pCol->flags & VRN_COLUMN_KEY) ? 1 : 0), pCol->type}});
            }
        }
    }
    aWindows_.push_back(std::move(p));
    // A new window is the active one.
    ActivateWindow(aWindows_.back().get());
    return aWindows_.back().get();
}

void KovTableArea::RemoveTableWindow(KovTableWindow* pWindow) {
    // Joins hold plain pointers to the window, so they go before the next line frees it.
    std::erase_if(aJoins_, [&](const KovJoin& r) { return r.pWindow0 == pWindow || r.pWindow1 == pWindow; });
    std::erase_if(aWindows_, [&](const auto& p) { return p.get() == pWindow; });
    Changed();
}

void KovTableArea::Clear() {
    aJoins_.clear();
    aWindows_.clear();
    Changed();
}

KovTableWindow* KovTableArea::FindWindowByAlias(const String& rAlias) const {
    for (const auto& p : aWindows_)
        if (p->GetAlias().EqualsIgnoreCase(rAlias)) return p.get();
    return nullptr;
}

KovTableWindow* KovTableArea::FindWindowById(uint32_t nId) const {
    for (const auto& p : aWindows_)
        if (p->GetId() == nId) return p.get();
    return nullptr;
}

bool KovTableArea::FindUniqueField(const String& rName, KovTabDragInfo& rInfo) const {
    int nFound = 0;
    for (const auto& p : aWindows_) {
        KovTabDragInfo a;
        if (p->FindField(rName, a)) {
            // An ambiguous name also overwrites rInfo, with the last match; the result is meant
            // for use when exactly one window has the field.
            rInfo = a;
            ++nFound;
        }
    }
    return nFound == 1;
}

void KovTableArea::ActivateWindow(KovTableWindow* pWindow) {
    for (const auto& p : aWindows_) p->SetActive(p.get() == pWindow);
    Changed();
}

bool KovTableArea::AddJoin(const KovJoin& rJoin) {
    // Direction counts: a join from A to B and one from B to A are different joins here.
    const bool bNew = std::none_of(aJoins_.begin(), aJoins_.end(), [&](const KovJoin& r) { return r.IsEqual(rJoin); });
    if (bNew) aJoins_.push_back(rJoin);
    Changed();
    return bNew;
}

bool KovTableArea::AddJoin(const KovTabDragInfo& r0, const KovTabDragInfo& r1) {
    if (!r0.pWindow || !r1.pWindow || r0.pWindow == r1.pWindow || r0.aField.IsEmpty() || r1.aField.IsEmpty())
        return false;
    KovJoin a;
    a.pWindow0 = r0.pWindow;
    a.pWindow1 = r1.pWindow;
    a.nPosition0 = r0.nPosition;
    a.nPosition1 = r1.nPosition;
    a.aField0 = r0.aField;
    a.aField1 = r1.aField;
    return AddJoin(a);
}

void KovTableArea::RemoveJoin(size_t n) {
    if (n < aJoins_.size()) aJoins_.erase(aJoins_.begin() + std::ptrdiff_t(n));
    Changed();
}

bool KovTableArea::FromRecord(const uint8_t* pData, size_t nLen, KovTabDragInfo& rInfo) const {
    if (!pData || nLen != KovTabDragInfo::RECORD_SIZE) return false;
    KovTabDragInfo a;
    if (!GetText(pData, a.aTable) || !GetText(pData + 32, a.aAlias) || !GetText(pData + 64, a.aField) ||
        !GetText(pData + 96, a.aOwner))
        return false;
    KovTableWindow* pWindow = FindWindowById(GetLong(pData + 128));
    const int32_t nPos = int32_t(GetLong(pData + 132));
    KovTabDragInfo aHere;
    // The window must still be there and hold the same field at that place.
    if (!pWindow || !pWindow->GetFieldInfo(nPos, aHere) || !aHere.aField.Equals(a.aField) ||
        !aHere.aAlias.Equals(a.aAlias) || !aHere.aTable.Equals(a.aTable))
        return false;
    // The caller gets the live window's description, so the owner, key flag and type come from the
    // window and not from the record.
    rInfo = aHere;
    return true;
}

KovDesignColumn* KovDesignGrid::AppendColumns(size_t n) {
    const size_t nFirst = aColumns_.size();
    for (size_t i = 0; i < n; ++i) aColumns_.push_back(std::make_unique<KovDesignColumn>());
    Changed(-1);
    // For n = 0 there is no column at nFirst and the result is null.
    return GetColumn(nFirst);
}

KovDesignColumn* KovDesignGrid::FirstEmptyColumn(size_t* pPos) const {
    for (size_t i = 0; i < aColumns_.size(); ++i)
        if (aColumns_[i]->aField.IsEmpty()) {
            if (pPos) *pPos = i;
            return aColumns_[i].get();
        }
    return nullptr;
}

KovDesignColumn* KovDesignGrid::AddColumn(uint8_t nVisible, int32_t nPos, const KovTabDragInfo& rInfo) {
    size_t nAt = 0;
    KovDesignColumn* p = nullptr;
    if (nPos >= 0) {
        // With 3 columns and nPos 6, four are appended (6 + 1 - 3), so position 6 exists.
        if (size_t(nPos) >= aColumns_.size()) AppendColumns(size_t(nPos) + 1 - aColumns_.size());
        nAt = size_t(nPos);
        p = aColumns_[nAt].get();
    } else if (!(p = FirstEmptyColumn(&nAt))) {
        nAt = aColumns_.size();
        p = AppendColumns(5);
    }
    // Sort order, criteria and their error texts are left as they are in a column that is filled
    // again.
    p->aTable = rInfo.aTable;
    p->aAlias = rInfo.aAlias;
    p->aOwner = rInfo.aOwner;
    p->aField = rInfo.aField;
    p->pWindow = rInfo.pWindow;
    p->nFieldType = rInfo.nFieldType;
    p->nVisible = nVisible;
    Changed(int32_t(nAt));
    if (!FirstEmptyColumn()) AppendColumns(5);
    return p;
}

// With a row given, a match must also have that criterion cell empty. A second criterion for the
// same field and row thus gets a column of its own instead of overwriting the first; -1 ignores
// the cells.
KovDesignColumn* KovDesignGrid::FindMatch(const KovTabDragInfo& rInfo, int16_t nFreeRow) const {
    for (const auto& p : aColumns_)
        if (p->aField.EqualsIgnoreCase(rInfo.aField) && p->aAlias.EqualsIgnoreCase(rInfo.aAlias) &&
            (nFreeRow < 0 || p->aCriteria[size_t(nFreeRow)].IsEmpty()))
            return p.get();
    return nullptr;
}

void KovDesignGrid::SetSort(const KovTabDragInfo& rInfo, uint16_t nSort) {
    KovDesignColumn* p = FindMatch(rInfo, -1);
    // A field that is sorted but not yet in the grid gets a column with visibility 0, so sorting
    // does not add it to the output.
    if (!p) p = AddColumn(0, -1, rInfo);
    p->nSort = nSort;
    Changed(-1);
}

void KovDesignGrid::PutCriterion(const KovTabDragInfo& rInfo, const String& rPrefix, const String& rValue,
                                 uint16_t nRow) {
    if (nRow > 2) return;
    KovDesignColumn* p = FindMatch(rInfo, int16_t(nRow));
    if (!p) p = AddColumn(0, -1, rInfo);
    String a = rPrefix;
    if (!a.IsEmpty()) a += ' ';
    a += QuoteByFieldType(rValue, p->nFieldType);
    p->aCriteria[nRow] = a;
    Changed(-1);
}

void KovDesignGrid::PutCriterionText(const KovTabDragInfo& rInfo, const String& rText, uint16_t nRow) {
    if (nRow > 2) return;
    KovDesignColumn* p = FindMatch(rInfo, int16_t(nRow));
    if (!p) p = AddColumn(0, -1, rInfo);
    p->aCriteria[nRow] = rText;
    Changed(-1);
}

void KovDesignGrid::RemoveTableColumns(const String& rAlias) {
    // The column object itself is replaced, so pointers to it obtained earlier are no longer
    // valid.
    for (auto& p : aColumns_)
        if (p->aAlias.Equals(rAlias)) p = std::make_unique<KovDesignColumn>();
    Changed(-1);
}

void KovDesignGrid::ClearColumns() {
    aColumns_.clear();
    Changed(-1);
}

void KovGraphicDesign::RemoveTable(KovTableWindow* pWindow) {
    if (!pWindow) return;
    // The alias is read from the window, so the grid must be emptied before the area destroys it.
    aGrid.RemoveTableColumns(pWindow->GetAlias());
    aArea.RemoveTableWindow(pWindow);
}

// Style sheets (named item sets of a family, with a parent style) and the
// style-sheet pool that creates, finds, erases, stores and loads them.
//
// A derived application supplies its own sheet class through the pool's
// virtual factory operations Create (name, family, mask) and Create (copy).
//
// Style record (PlxStyleSheetPool::Store / Load), ours:
//   u32 0x53584C50 ("PLXS"), u16 record version 1, u16 sheet count n
//   n sheets: u32 byte count m, then m bytes:
//     String name, String parent name, u16 family, u16 mask,
//     u8 1 when an item set follows (PlxItemSet stored form, items by index)
// Load builds each sheet through Create, gives it its set (GetItemSet, so a
// derived class builds its ranges) and loads the set without taking
// references (the pool record stored with the sheets counts them), then
// links the parents by name (virtual SetParent). A damaged record answers
// false with the stream's error set and keeps the sheets read so far.
// Store writes every sheet, whatever the search mask.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "plxcore/PlxBroadcaster.h"
#include "plxcore/PlxHint.h"
#include "plxcore/PlxType.h"
#include "rtools/String.h"

class ObStream;
class PlxItemPool;
class PlxItemSet;
class PlxStyleSheetPool;

// Families.
constexpr uint16_t PLX_STYLE_FAMILY_CHAR = 1;
constexpr uint16_t PLX_STYLE_FAMILY_PARA = 2;  // cell styles
constexpr uint16_t PLX_STYLE_FAMILY_FRAME = 4;
constexpr uint16_t PLX_STYLE_FAMILY_PAGE = 8;  // page styles
constexpr uint16_t PLX_STYLE_FAMILY_ALL = 0x7FFF;
// Masks: a sheet's mask bits; a search mask matches a sheet sharing a bit.
constexpr uint16_t PLX_STYLE_MASK_USERDEF = 0x1000;
constexpr uint16_t PLX_STYLE_MASK_USED = 0x8000;  // in a search: only used sheets
constexpr uint16_t PLX_STYLE_MASK_ALL = 0xFFFF;

class PlxStyleSheet : public PlxBroadcaster, public PlxListener {
    PLX_TYPEINFO_ROOT()
public:
    PlxStyleSheet(const String& rName, PlxStyleSheetPool& rPool, uint16_t nFamily, uint16_t nMask);
    // Name, parent name, family, mask and a copy of the item set (when it
    // exists), in the same style-sheet pool.
    PlxStyleSheet(const PlxStyleSheet& rSheet);
    PlxStyleSheet& operator=(const PlxStyleSheet&) = delete;
    ~PlxStyleSheet() override;

    const String& GetName() const { return aName_; }
    // False when another sheet of the family has the name; children follow.
    virtual bool SetName(const String& rName);
    const String& GetParent() const { return aParent_; }
    // Sets the parent name (empty: none) and listens to the parent when it
    // exists. False when the name is the sheet's own or would make a cycle.
    // The base does not touch the item set's parent.
    virtual bool SetParent(const String& rParentName);
    uint16_t GetFamily() const { return nFamily_; }
    uint16_t GetMask() const { return nMask_; }
    void SetMask(uint16_t nMask) { nMask_ = nMask; }
    PlxStyleSheetPool& GetPool() const { return *pStylePool_; }

    // The sheet's item set, built on first use: the base builds a set over
    // the whole range of the item pool.
    virtual PlxItemSet& GetItemSet();
    bool HasItemSet() const { return pSet_ != nullptr; }
    // Whether documents use the style (base: true).
    virtual bool IsUsed() const;
    virtual bool HasFollowSupport() const;  // false
    virtual bool HasParentSupport() const;  // true

protected:
    // The base ends listening to a dying broadcaster.
    void Notify(PlxBroadcaster& rBroadcaster, const PlxHint& rHint) override;

    // The item set; a derived GetItemSet builds it here. Owned.
    PlxItemSet* pSet_ = nullptr;

private:
    friend class PlxStyleSheetPool;
    String aName_;
    String aParent_;
    PlxStyleSheetPool* pStylePool_;
    uint16_t nFamily_;
    uint16_t nMask_;
};

// Hint ids of PlxStyleSheetHint, broadcast by the style-sheet pool.
constexpr uint16_t PLX_STYLESHEET_CREATED = 1;
constexpr uint16_t PLX_STYLESHEET_MODIFIED = 2;
constexpr uint16_t PLX_STYLESHEET_CHANGED = 4;
constexpr uint16_t PLX_STYLESHEET_ERASED = 8;

class PlxStyleSheetHint : public PlxHint {
    PLX_TYPEINFO()
public:
    PlxStyleSheetHint(uint16_t nHint, PlxStyleSheet& rSheet) : nHint_(nHint), pSheet_(&rSheet) {}
    uint16_t GetHint() const { return nHint_; }
    PlxStyleSheet* GetStyleSheet() const { return pSheet_; }

private:
    uint16_t nHint_;
    PlxStyleSheet* pSheet_;
};

class PlxStyleSheetPool : public PlxBroadcaster {
public:
    explicit PlxStyleSheetPool(PlxItemPool& rPool);
    PlxStyleSheetPool(const PlxStyleSheetPool&) = delete;
    PlxStyleSheetPool& operator=(const PlxStyleSheetPool&) = delete;
    // Deletes the sheets.
    ~PlxStyleSheetPool() override;

    PlxItemPool& GetPool() const { return *pPool_; }

    // The sheet of that name and family, made with Create when there is none
    // (then PLX_STYLESHEET_CREATED is broadcast).
    virtual PlxStyleSheet& Make(const String& rName, uint16_t nFamily, uint16_t nMask = PLX_STYLE_MASK_ALL);
    // Adds a copy of a sheet (Create copy form); an existing sheet of that
    // name and family is replaced.
    virtual PlxStyleSheet& Add(const PlxStyleSheet& rSheet);
    // The first sheet of the name whose family matches (PLX_STYLE_FAMILY_ALL:
    // any) and whose mask shares a bit with nMask (PLX_STYLE_MASK_ALL: any).
    virtual PlxStyleSheet* Find(const String& rName, uint16_t nFamily = PLX_STYLE_FAMILY_ALL,
                                uint16_t nMask = PLX_STYLE_MASK_ALL) const;
    // Broadcasts PLX_STYLESHEET_ERASED, gives the sheet's children its
    // parent, and deletes it. Null does nothing.
    virtual void Erase(PlxStyleSheet* pSheet);
    // Deletes all sheets.
    virtual void Clear();

    // Iteration over the sheets matching the search mask, in creation order.
    void SetSearchMask(uint16_t nFamily, uint16_t nMask = PLX_STYLE_MASK_ALL);
    uint16_t GetSearchFamily() const { return nSearchFamily_; }
    uint16_t GetSearchMask() const { return nSearchMask_; }
    PlxStyleSheet* First();
    PlxStyleSheet* Next();
    // All sheets, whatever the search mask.
    uint16_t Count() const { return static_cast<uint16_t>(aSheets_.size()); }
    PlxStyleSheet* GetSheet(uint16_t nPos) const;

    virtual bool Store(ObStream& rStream) const;
    virtual bool Load(ObStream& rStream);

protected:
    // The factory: a new sheet of the application's class (not yet in the
    // pool's list).
    virtual PlxStyleSheet* Create(const String& rName, uint16_t nFamily, uint16_t nMask);
    virtual PlxStyleSheet* Create(const PlxStyleSheet& rSheet);

private:
    bool Matches(const PlxStyleSheet& rSheet, uint16_t nFamily, uint16_t nMask) const;

    PlxItemPool* pPool_;
    std::vector<std::unique_ptr<PlxStyleSheet>> aSheets_;
    uint16_t nSearchFamily_ = PLX_STYLE_FAMILY_ALL;
    uint16_t nSearchMask_ = PLX_STYLE_MASK_ALL;
    size_t nIterPos_ = 0;
};

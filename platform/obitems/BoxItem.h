// Border lines and the border items of a cell: the border box (four outer
// lines), the inner lines of a block (BoxInfoItem) and a single line item.
//
// BorderLine: colour and three widths in twips: outer, inner (not 0 for a
// double line) and the distance between the two.
//
// Stream forms (version 1); a line is stored as
//   u8 present; when 1: u32 colour RGB, u16 outer, u16 inner, u16 distance
//   BoxItem:        u16 distance, then the lines top, bottom, left, right
//   BoxInfoItem:    u16 flags, u16 default distance, then the lines
//                   horizontal, vertical
//   BorderLineItem: the line
// Value texts: "BoxItem", "BoxInfoItem", "BorderLineItem".
#pragma once

#include <cstdint>
#include <memory>

#include "obitems/ColorItem.h"
#include "plxcore/PlxPoolItem.h"

class BorderLine {
public:
    BorderLine() = default;
    BorderLine(const Color& rColor, uint16_t nOutWidth, uint16_t nInWidth = 0, uint16_t nDistance = 0)
        : aColor_(rColor), nOutWidth_(nOutWidth), nInWidth_(nInWidth), nDistance_(nDistance) {}

    const Color& GetColor() const { return aColor_; }
    uint16_t GetOutWidth() const { return nOutWidth_; }
    uint16_t GetInWidth() const { return nInWidth_; }
    uint16_t GetDistance() const { return nDistance_; }
    void SetColor(const Color& r) { aColor_ = r; }
    void SetOutWidth(uint16_t n) { nOutWidth_ = n; }
    void SetInWidth(uint16_t n) { nInWidth_ = n; }
    void SetDistance(uint16_t n) { nDistance_ = n; }
    bool IsDouble() const { return nInWidth_ != 0; }

    bool operator==(const BorderLine& r) const {
        return aColor_ == r.aColor_ && nOutWidth_ == r.nOutWidth_ && nInWidth_ == r.nInWidth_ &&
               nDistance_ == r.nDistance_;
    }
    bool operator!=(const BorderLine& r) const { return !(*this == r); }

    // The stored form of an optional line (see above); Read answers false on
    // a damaged stream and then leaves rpLine null.
    static void Write(ObStream& rStream, const BorderLine* pLine);
    static bool Read(ObStream& rStream, std::unique_ptr<BorderLine>& rpLine);

private:
    Color aColor_;
    uint16_t nOutWidth_ = 0;
    uint16_t nInWidth_ = 0;
    uint16_t nDistance_ = 0;
};

// Sides of a box.
enum BoxLine : uint16_t { BOX_LINE_TOP = 0, BOX_LINE_BOTTOM = 1, BOX_LINE_LEFT = 2, BOX_LINE_RIGHT = 3 };

class BoxItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit BoxItem(uint16_t nWhich = 0);
    BoxItem(const BoxItem& rItem);
    BoxItem& operator=(const BoxItem& rItem);
    ~BoxItem() override;

    const BorderLine* GetTop() const { return apLines_[BOX_LINE_TOP].get(); }
    const BorderLine* GetBottom() const { return apLines_[BOX_LINE_BOTTOM].get(); }
    const BorderLine* GetLeft() const { return apLines_[BOX_LINE_LEFT].get(); }
    const BorderLine* GetRight() const { return apLines_[BOX_LINE_RIGHT].get(); }
    const BorderLine* GetLine(BoxLine eSide) const { return apLines_[eSide].get(); }
    // Keeps a copy of the line; null removes the side's line.
    void SetLine(const BorderLine* pLine, BoxLine eSide);
    // Space between the lines and the content, in twips.
    uint16_t GetDistance() const { return nDistance_; }
    void SetDistance(uint16_t n) { nDistance_ = n; }
    // True when any side has a line.
    bool HasLine() const;

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    std::unique_ptr<BorderLine> apLines_[4];
    uint16_t nDistance_ = 0;
};

// The border box is also known by this name.
using BorderBoxItem = BoxItem;

// Flags of BoxInfoItem. The low byte: 0x01 the inner lines apply (a block of
// cells), 0x02 distance, 0x04 minimum distance, then the validity of the
// sides top 0x08, bottom 0x10, left 0x20, right 0x40, horizontal 0x80; the
// high byte: vertical 0x0100, distance 0x0200.
enum BoxInfoFlag : uint16_t {
    BOXINFO_TABLE = 0x0001,
    BOXINFO_DIST = 0x0002,
    BOXINFO_MINDIST = 0x0004,
    BOXINFO_VALID_TOP = 0x0008,
    BOXINFO_VALID_BOTTOM = 0x0010,
    BOXINFO_VALID_LEFT = 0x0020,
    BOXINFO_VALID_RIGHT = 0x0040,
    BOXINFO_VALID_HORI = 0x0080,
    BOXINFO_VALID_VERT = 0x0100,
    BOXINFO_VALID_DISTANCE = 0x0200,
    BOXINFO_VALID_ALL = 0x03F8,
};
enum BoxInfoLine : uint16_t { BOXINFO_LINE_HORI = 0, BOXINFO_LINE_VERT = 1 };

class BoxInfoItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit BoxInfoItem(uint16_t nWhich = 0, uint16_t nFlags = 0);
    BoxInfoItem(const BoxInfoItem& rItem);
    BoxInfoItem& operator=(const BoxInfoItem& rItem);
    ~BoxInfoItem() override;

    const BorderLine* GetHori() const { return apLines_[BOXINFO_LINE_HORI].get(); }
    const BorderLine* GetVert() const { return apLines_[BOXINFO_LINE_VERT].get(); }
    void SetLine(const BorderLine* pLine, BoxInfoLine eLine);

    uint16_t GetFlags() const { return nFlags_; }
    void SetFlags(uint16_t n) { nFlags_ = n; }
    bool IsTable() const { return (nFlags_ & BOXINFO_TABLE) != 0; }
    void SetTable(bool b) { SetFlag(BOXINFO_TABLE, b); }
    bool IsDist() const { return (nFlags_ & BOXINFO_DIST) != 0; }
    void SetDist(bool b) { SetFlag(BOXINFO_DIST, b); }
    bool IsMinDist() const { return (nFlags_ & BOXINFO_MINDIST) != 0; }
    void SetMinDist(bool b) { SetFlag(BOXINFO_MINDIST, b); }
    bool IsValid(uint16_t nValidFlag) const { return (nFlags_ & nValidFlag) != 0; }
    void SetValid(uint16_t nValidFlags, bool b = true) { SetFlag(nValidFlags, b); }
    void ResetFlags() { nFlags_ &= static_cast<uint16_t>(~BOXINFO_VALID_ALL); }
    uint16_t GetDefDist() const { return nDefDist_; }
    void SetDefDist(uint16_t n) { nDefDist_ = n; }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    void SetFlag(uint16_t nFlag, bool b) { nFlags_ = b ? (nFlags_ | nFlag) : (nFlags_ & ~nFlag); }

    std::unique_ptr<BorderLine> apLines_[2];
    uint16_t nFlags_;
    uint16_t nDefDist_ = 0;
};

class BorderLineItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit BorderLineItem(uint16_t nWhich = 0, const BorderLine* pLine = nullptr);
    BorderLineItem(const BorderLineItem& rItem);
    ~BorderLineItem() override;

    const BorderLine* GetLine() const { return pLine_.get(); }
    void SetLine(const BorderLine* pLine);

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    std::unique_ptr<BorderLine> pLine_;
};

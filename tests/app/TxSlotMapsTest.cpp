// The slot tables as the framework gets them: counts, members, ids used
// twice, the records' argument positions and the pop-up shell's record.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "app/TxApplication.h"
#include "app/TxSlotMaps.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxStringItem.h"

namespace {

// Builds and initialises a whole application for each test, since the slot tables are reached
// through its registered interfaces, and shuts it down again afterwards.
class TxSlotMapsTest : public ::testing::Test {
protected:
    TxSlotMapsTest() { aApp_.Init(); }
    ~TxSlotMapsTest() override { aApp_.Exit(); }
    // The pointer is followed unchecked, so the id must belong to a registered interface.
    const PlxInterface& Interface(uint16_t nId) { return *aApp_.GetInterfaceById(nId); }
    TxApplication aApp_;
};

TEST_F(TxSlotMapsTest, TableViewShellRecords) {
    const PlxInterface& r = Interface(TXIF_TABVIEWSHELL);
    ASSERT_EQ(r.GetSlotCount(), 208);
    uint16_t nNamed = 0, nMembers = 0, n10128 = 0;
    std::map<std::string, int> aNames;
    for (uint16_t i = 0; i < r.GetSlotCount(); ++i) {
        const PlxSlot& s = r.GetSlotAt(i);
        if (s.pName) {
            ++nNamed;
            // Counts how many records carry each name; a name can stand for several slots, such as
            // 20012 and 20013 for Repaint.
            ++aNames[s.pName];
            // A named record can be run and asked for its state, so it needs both functions.
            EXPECT_TRUE(s.fnExec && s.fnState) << s.pName;
        }
        if (s.IsEnumMember()) {
            // An enum member has neither functions nor a name of its own; it only points to its
            // master slot and gives its value there.
            ++nMembers;
            EXPECT_EQ(s.nFlags, 0x0418u);
            EXPECT_FALSE(s.fnExec || s.fnState || s.pName);
            EXPECT_EQ(s.pType, PlxBoolItem::StaticType());
        }
        // A lookup by id returns a single record, so an id used twice can only be noticed by
        // walking the whole table.
        if (s.nSlotId == 10128) ++n10128;
    }
    EXPECT_EQ(nNamed, 187);
    // 187 named records and 21 nameless members make up the 208, so no record is anything else.
    EXPECT_EQ(nMembers, 21);
    EXPECT_EQ(n10128, 2);  // member 11 of ChooseControls and member 0 of InsertDraw
    for (const char* p : {"Repaint", "AlignTop", "ApplyStyle"}) EXPECT_EQ(aNames[p], 2) << p;
    // Lookup by id finds each of the records that share a name.
    const struct {
        uint16_t nId;
        const char* pName;
        uint16_t nGroup;
        uint32_t nFlags;
    } aRows[] = {
        {20012, "Repaint", 0x7FC0, 0x4411},
        {20013, "Repaint", 0x7FC0, 0x4411},
        {20375, "AlignTop", 0x7FC0, 0x4411},
        {20376, "AlignTop", 0x7FC0, 0x4411},
        {5552, "ApplyStyle", 0x7FC0, 0x3411},
        {5554, "ApplyStyle", 0x7FC0, 0x4411},
        {20114, "StatusField", 0x7FC0, 0x1411},
        {20302, "RecalcTitle", 0x7FBC, 0x4111},
        {10144, "ChooseControls", 0x7FC1, 0x4418},
        {10187, "Frame", 0x7FC0, 0x3418},
        {6000, "InPlaceObjectResize", 0x7FBF, 0x4411},
        {20280, "CellFormat", 0x7FC0, 0x4491},
    };
    for (const auto& row : aRows) {
        // The id is the key and not the name: 5552 and 5554 are both ApplyStyle but differ in
        // their flags.
        const PlxSlot* p = r.GetSlot(row.nId);
        ASSERT_TRUE(p) << row.nId;
        EXPECT_STREQ(p->pName, row.pName) << row.nId;
        EXPECT_EQ(p->nGroupId, row.nGroup) << row.nId;
        EXPECT_EQ(p->nFlags, row.nFlags) << row.nId;
    }
    // The first member of InsertDraw names its master and position.
    const PlxSlot* pMember = r.GetSlot(10102);
    ASSERT_TRUE(pMember);
    EXPECT_EQ(pMember->nMasterSlotId, 10244);
    EXPECT_EQ(pMember->nValue, 1);
    EXPECT_EQ(r.GetSlot(20409)->nValue, 8);
}

TEST_F(TxSlotMapsTest, ArgumentsFollowTheRunningPosition) {
    const PlxInterface& r = Interface(TXIF_TABVIEWSHELL);
    // The arguments of all slots lie in one list, and each slot stores where its own begin.
    // FrameLineColor at 7 is the last of the 8.
    ASSERT_EQ(r.GetArgCount(), 8);
    const struct {
        uint16_t nSlot;
        const char* pArg;  // null: no argument
        uint16_t nFirst;
    } aRows[] = {
        {20476, "StringName", 0}, {5731, "By", 1},          {5732, nullptr, 2},
        {10007, "Font", 2},       {10015, "FontHeight", 3}, {10201, "FrameLineColor", 7},
        {20378, nullptr, 2},
    };
    for (const auto& row : aRows) {
        const PlxSlot* p = r.GetOwnSlot(row.nSlot);
        ASSERT_TRUE(p) << row.nSlot;
        // A slot without arguments still stores the position reached so far: 5732 has 2, the same
        // as Font, whose argument really lies there.
        EXPECT_EQ(p->nFirstArg, row.nFirst) << row.nSlot;
        // For a slot without arguments this must be null and not the entry at nFirstArg, which
        // belongs to another slot.
        const PlxFormalArg* pArg = r.GetFormalArg(*p);
        if (!row.pArg) {
            EXPECT_EQ(p->nArgCount, 0) << row.nSlot;
            EXPECT_EQ(pArg, nullptr) << row.nSlot;
            // There is no argument to look at, and the checks below would follow a null pointer.
            continue;
        }
        ASSERT_TRUE(pArg) << row.nSlot;
        EXPECT_STREQ(pArg->pName, row.pArg);
        EXPECT_EQ(pArg->nSlotId, row.nSlot);  // the argument travels under its slot's id
    }
    // The zoom field carries a 16-bit value, the status field a string.
    EXPECT_EQ(r.GetOwnSlot(10000)->pType, PlxUInt16Item::StaticType());
    EXPECT_EQ(r.GetOwnSlot(20114)->pType, PlxStringItem::StaticType());
}

TEST_F(TxSlotMapsTest, SmallInterfaces) {
    const PlxInterface& rPop = Interface(TXIF_TABPOPSHELL);
    // The shell has a single blank record: id 0, no flags and no name, and no resource or header
    // with it.
    ASSERT_EQ(rPop.GetSlotCount(), 1);
    EXPECT_EQ(rPop.GetSlotAt(0).nSlotId, 0);
    EXPECT_EQ(rPop.GetSlotAt(0).nFlags, 0u);
    EXPECT_EQ(rPop.GetSlotAt(0).pName, nullptr);
    EXPECT_EQ(rPop.GetResId(), 0);
    EXPECT_EQ(rPop.GetHeader(), nullptr);
    const PlxInterface& rDoc = Interface(TXIF_DOCSHELL);
    EXPECT_STREQ(rDoc.GetOwnSlot(20310)->pName, "MacroChooser");
    EXPECT_EQ(rDoc.GetOwnSlot(20310)->nFlags, 0x4491u);
    EXPECT_STREQ(rDoc.GetHeader()->pTypeLibFile, "txslots.tlb");
    EXPECT_EQ(rDoc.GetHeader()->nMajorVersion, 1);
    // The headers share the type library and differ in the interface.
    std::map<std::string, int> aUuids;
    for (uint16_t n = 256; n <= 264; ++n) {
        const PlxInterfaceHeader* p = Interface(n).GetHeader();
        // An interface may have no header, but 256 must have one, as the others are compared with
        // it.
        if (!p) continue;
        EXPECT_STREQ(p->pTypeLibUuid, Interface(256).GetHeader()->pTypeLibUuid);
        // 36 characters are the plain written form of a UUID: 32 hex digits and 4 hyphens, without
        // braces.
        EXPECT_EQ(std::string(p->pInterfaceUuid).size(), 36u);
        ++aUuids[p->pInterfaceUuid];
    }
    // Nine interfaces are walked and eight different ids must come out, so two headers with the
    // same id would not go unnoticed beside one that is missing.
    EXPECT_EQ(aUuids.size(), 8u);
    // Resources attached by the interfaces.
    const auto& rRes = Interface(TXIF_TABVIEWSHELL).GetResources();
    // The size is asserted first because the entries below are read by index; their order is part
    // of what is checked.
    ASSERT_EQ(rRes.size(), 6u);
    EXPECT_EQ(rRes[0].eKind, PlxInterfaceResource::OBJECT_BAR);
    EXPECT_EQ(rRes[0].nId, 25001);
    EXPECT_EQ(rRes[5].eKind, PlxInterfaceResource::OBJECT_BAR);
    EXPECT_EQ(rRes[5].nId, 25002);
    EXPECT_EQ(rRes[5].nPosition, 2);
    EXPECT_EQ(rRes[1].nId, 20100);
    EXPECT_EQ(rRes[1].nPosition, 363);
    ASSERT_EQ(Interface(TXIF_APPLICATION).GetResources().size(), 1u);
    EXPECT_EQ(Interface(TXIF_APPLICATION).GetResources()[0].nId, 25000);
}

}  // namespace

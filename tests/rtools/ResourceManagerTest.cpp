/*
 * Reads texts by number from a named string table, single strings as well as lists addressed by id
 * and index, and expects empty texts instead of errors for whatever is absent.
 */
#include <gtest/gtest.h>

#include "rtools/ResourceManager.h"

namespace {

TEST(ResourceManager, ReadsStringsInCodePage1252) {
    ResourceManager rm("rsctest");
    ASSERT_TRUE(rm.IsAvailable());
    // The literal is split because a hex escape takes in every following hex digit, and the e
    // would become part of \xDF.
    EXPECT_EQ(rm.GetString(1), String("Gr\xF6\xDF"
                                      "e"));
    EXPECT_EQ(rm.GetString(2), String(" beginnt mit Blank\ttab"));
    EXPECT_EQ(rm.GetString(40000), String("Zuviele Bedingungen"));
    EXPECT_TRUE(rm.HasString(1));
}

TEST(ResourceManager, UnknownIdsGiveEmptyTexts) {
    ResourceManager rm("rsctest");
    struct Row {
        const char* name;
        String text;
    } rows[] = {
        {"unknown string", rm.GetString(3)},
        {"unknown list", rm.GetListString(9, 1)},
        {"gap in list", rm.GetListString(25015, 2)},
        {"past the list", rm.GetListString(25015, 179)},
        {"unknown table", ResourceManager("nosuch").GetString(1)},
    };
    for (const Row& r : rows) EXPECT_TRUE(r.text.IsEmpty()) << r.name;
    EXPECT_FALSE(ResourceManager("nosuch").IsAvailable());
    EXPECT_FALSE(rm.HasString(3));
}

TEST(ResourceManager, ReadsStringLists) {
    ResourceManager rm("rsctest");
    EXPECT_TRUE(rm.HasStringList(25015));
    EXPECT_FALSE(rm.HasStringList(25016));
    EXPECT_EQ(rm.GetListString(25015, 1), String("erster"));
    EXPECT_EQ(rm.GetListString(25015, 178), String("letzter \x80"));
    EXPECT_EQ(rm.GetListLastIndex(25015), 178);
    // Id 1 exists as a string but not as a list, so the last index is 0.
    EXPECT_EQ(rm.GetListLastIndex(1), 0);
}

}  // namespace

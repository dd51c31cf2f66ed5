// Menus, tool boxes and accelerators read from string lists.
#include <vector>

#include <gtest/gtest.h>

#include "obgui/Resource.h"
#include "obgui/Window.h"
#include "rtools/ResourceManager.h"

namespace {

// A table of its own, sorted by (kind, id, index) as the compiler writes it.
#define E(id, index, text) \
    { RSC_STRINGLIST, id, index, uint16_t(sizeof(text) - 1), text }
// Lists 3, 4, 5 and 7 are each wrong in one way, and every one must make its whole list fail. List
// 2 leaves out index 2 on purpose.
const ResourceEntry aEntries[] = {
    E(1, 1, "M 2 ~Datei..."),    E(1, 2, "-"),        E(2, 1, "S 5500 ~Neu"),
    E(2, 3, "S 5300 Beenden\t"), E(3, 1, "S 5500 "),  // no text
    E(4, 1, "X 5500 Neu"),                            // unknown kind
    E(5, 1, "S 70000 Neu"),                           // id past 16 bits
    E(6, 1, "5505 Strg+S"),      E(6, 2, "20304 F9"), E(6, 3, "5713 Umschalt+Entf"),
    E(7, 1, "5505 Strg+ÄÖ"),  // no such key
};
#undef E
const ResourceTableRegistration aRegistration("obguitest", aEntries, std::size(aEntries));

}  // namespace

TEST(ResourceTest, Menus) {
    const ResourceManager aRes(String("obguitest"));
    std::vector<MenuEntry> a;
    ASSERT_TRUE(ReadMenuResource(aRes, 1, a));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].eKind, MENU_SUBMENU);
    EXPECT_EQ(a[0].nId, 2);
    EXPECT_EQ(a[0].aText, String("~Datei..."));
    EXPECT_EQ(a[1].eKind, MENU_SEPARATOR);
    // Index 2 is missing: entries follow their indexes.
    ASSERT_TRUE(ReadMenuResource(aRes, 2, a));
    // The vector still held the two entries of list 1; the size of 2 shows that reading replaces
    // its content instead of adding to it.
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].nId, 5300);
    const struct {
        const char* pName;
        uint16_t nId;
    } aBad[] = {{"entry without text", 3}, {"unknown kind", 4}, {"id past 16 bits", 5}, {"missing list", 99}};
    // A failed read must also empty the vector. The first row proves this, as it starts with the
    // two entries of list 2; 70000 in list 5 is above 65535, the largest 16-bit id.
    for (const auto& r : aBad) {
        EXPECT_FALSE(ReadMenuResource(aRes, r.nId, a)) << r.pName;
        EXPECT_TRUE(a.empty()) << r.pName;
    }
}

TEST(ResourceTest, Accelerators) {
    const ResourceManager aRes(String("obguitest"));
    std::vector<AcceleratorEntry> a;
    ASSERT_TRUE(ReadAcceleratorResource(aRes, 6, a));
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].nSlot, 5505);
    // Letters count up from KEY_A, so 18 further is S; the modifier is a bit added to the key.
    EXPECT_EQ(a[0].nKeyCode, uint16_t((KEY_A + 18) | KEY_MOD1));
    // Counted in the same way: F1 plus 8 is F9.
    EXPECT_EQ(a[1].nKeyCode, uint16_t(KEY_F1 + 8));
    EXPECT_EQ(a[2].nKeyCode, uint16_t(KEY_DELETE | KEY_SHIFT));
    EXPECT_FALSE(ReadAcceleratorResource(aRes, 7, a));
    const struct {
        const char* pText;
        uint16_t nCode;
    } aKeys[] = {
        {"Strg+Alt+Q", uint16_t((KEY_A + 16) | KEY_MOD1 | KEY_MOD2)},
        {"F12", KEY_F12},
        {"F13", 0},
        {"Strg+", 0},
        {"Hyper+A", 0},
        {"0", KEY_0},
        {"BildAb", KEY_PAGEDOWN},
    };
    // 0 stands for a text that names no key, be it an unknown key, an unknown modifier or a
    // modifier with nothing after it.
    for (const auto& r : aKeys) EXPECT_EQ(ParseKeyText(String(r.pText)), r.nCode) << r.pText;
}

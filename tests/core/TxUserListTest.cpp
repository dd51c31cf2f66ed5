/*
 * Checks comma-separated word lists and the set that holds them, mostly by running tables of
 * inputs and expected answers through one loop. A list keeps its text as given plus an upper-case
 * form; searching ignores case, while equality of sets looks at the text as given. The tests build
 * on one another's subject: splitting into entries, finding an entry's index, ordering two words
 * by that index, and finding the list of a set that contains a word. A new set already holds four
 * lists, so a list added by a test gets index 4.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/TxUserList.h"

namespace {

// Takes the length from Len() instead of stopping at a zero character, so a comparison covers the
// string's full length.
std::string Str(const String& s) { return std::string(s.GetStr(), s.Len()); }

TEST(TxUserListTest, DefaultListsOfTheSet) {
    const TxUserListSet set;
    // The loop below uses the indexes 0 to 3, so a wrong count has to end the test here.
    ASSERT_EQ(set.GetCount(), 4);
    const struct Row {
        const char* name;
        uint16_t count;
        const char* text;
    } rows[] = {
        {"abbreviated days", 7, "Mo,Di,Mi,Do,Fr,Sa,So"},
        {"full days", 7, "Montag,Dienstag,Mittwoch,Donnerstag,Freitag,Samstag,Sonntag"},
        {"abbreviated months", 12, "Jan,Feb,M\xE4r,Apr,Mai,Jun,Jul,Aug,Sep,Okt,Nov,Dez"},
        {"full months", 12, "Januar,Februar,M\xE4rz,April,Mai,Juni,Juli,August,September,Oktober,November,Dezember"},
    };
    for (uint16_t i = 0; i < 4; ++i) {
        const TxUserList* list = set.GetList(i);
        ASSERT_NE(list, nullptr) << rows[i].name;
        EXPECT_EQ(list->GetCount(), rows[i].count) << rows[i].name;
        EXPECT_EQ(Str(list->GetString()), rows[i].text) << rows[i].name;
    }
}

// The count is the number of commas plus one, and empty entries count too: "a,b," has two commas
// and therefore three entries, the last one empty. An index past the count gives an empty string,
// the same answer as for an empty entry.
TEST(TxUserListTest, EntriesCountAndSubStrings) {
    const struct Row {
        const char* text;
        uint16_t count;
        uint16_t index;
        const char* entry;
    } rows[] = {
        {"rot,gr\xFCn,blau", 3, 1, "gr\xFCn"},
        {"eins", 1, 0, "eins"},
        {"eins", 1, 1, ""},  // past the count
        {"a,,b", 3, 1, ""},  // an empty entry between two commas
        {"a,b,", 3, 2, ""},  // a trailing comma makes an empty last entry
        {"", 1, 0, ""},      // no comma: one (empty) entry
        {"x,y,z,w", 4, 3, "w"},
    };
    for (const Row& r : rows) {
        const TxUserList list{String(r.text)};
        EXPECT_EQ(list.GetCount(), r.count) << r.text;
        EXPECT_EQ(Str(list.GetSubStr(r.index)), r.entry) << r.text << " #" << r.index;
    }
}

TEST(TxUserListTest, SetStringReplacesBothTextsAndRecounts) {
    TxUserList list{String("Mo,Di")};
    // 99 is no possible index in this list, so finding it unchanged shows that a failed search
    // leaves the output parameter alone.
    uint16_t index = 99;
    list.SetString(String("eins,zwei,drei"));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(Str(list.GetMatchString()), "EINS,ZWEI,DREI");
    EXPECT_FALSE(list.GetIndex(String("Di"), index));
    EXPECT_EQ(index, 99);
    EXPECT_TRUE(list.GetIndex(String("drei"), index));
    EXPECT_EQ(index, 2);
}

// Whole entries have to match: "Jan" does not find "Januar", and the trailing space in "April " is
// enough to fail. Folding case covers the umlaut bytes, so \xC4 matches \xE4, but "Marz" without
// the umlaut is a different word.
TEST(TxUserListTest, GetIndexIgnoresCaseOfTheLocale) {
    const TxUserList list{String("Januar,Februar,M\xE4rz,April")};
    const struct Row {
        const char* text;
        bool found;
        uint16_t index;
    } rows[] = {
        {"Januar", true, 0}, {"JANUAR", true, 0},  {"februar", true, 1}, {"m\xE4rz", true, 2}, {"M\xC4RZ", true, 2},
        {"Marz", false, 0},  {"April ", false, 0}, {"Jan", false, 0},    {"", false, 0},
    };
    for (const Row& r : rows) {
        uint16_t index = 0;
        EXPECT_EQ(list.GetIndex(String(r.text), index), r.found) << r.text;
        if (r.found) {
            EXPECT_EQ(index, r.index) << r.text;
        }
    }
    // The first of equal entries answers.
    const TxUserList twice{String("a,b,A")};
    uint16_t index = 9;
    EXPECT_TRUE(twice.GetIndex(String("A"), index));
    EXPECT_EQ(index, 0);
}

// If both words are listed, their places decide, and the place is looked up without regard to
// case; that is why "mi" and "MI" are equal even for the exact Compare. If neither is listed, the
// texts decide, and there the two methods differ: "Apfel" and "apfel" are equal only for the
// caseless one.
TEST(TxUserListTest, CompareByListPlaceThenByText) {
    const TxUserList list{String("Mo,Di,Mi,Do,Fr,Sa,So")};
    const struct Row {
        const char* a;
        const char* b;
        TxUserListCompare exact;
        TxUserListCompare caseless;
    } rows[] = {
        {"Mo", "Di", TXUL_FIRST, TXUL_FIRST},
        {"So", "Mo", TXUL_SECOND, TXUL_SECOND},
        {"Mi", "Mi", TXUL_EQUAL, TXUL_EQUAL},
        {"mi", "MI", TXUL_EQUAL, TXUL_EQUAL},     // both listed at the same place
        {"So", "Apfel", TXUL_FIRST, TXUL_FIRST},  // a listed word before any other
        {"Apfel", "So", TXUL_SECOND, TXUL_SECOND},
        {"Apfel", "Birne", TXUL_FIRST, TXUL_FIRST},
        {"Birne", "Apfel", TXUL_SECOND, TXUL_SECOND},
        {"apfel", "Birne", TXUL_SECOND, TXUL_FIRST},  // bytes: "B" < "a"; caseless: a < b
        {"Apfel", "apfel", TXUL_FIRST, TXUL_EQUAL},
        {"\xC4pfel", "Birne", TXUL_SECOND, TXUL_FIRST},  // German order puts \xC4 with A
        {"", "Apfel", TXUL_FIRST, TXUL_FIRST},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(list.Compare(String(r.a), String(r.b)), r.exact) << r.a << " / " << r.b;
        EXPECT_EQ(list.CompareCaseInsensitive(String(r.a), String(r.b)), r.caseless) << r.a << " / " << r.b;
    }
}

TEST(TxUserListTest, GetDataFindsTheEarliestList) {
    const TxUserListSet set;
    const struct Row {
        const char* text;
        int list;  // -1: none
    } rows[] = {
        {"Mai", 2},  // abbreviated and full month name: the abbreviated list comes first
        {"mai", 2}, {"Mo", 0}, {"DONNERSTAG", 1}, {"Okt", 2}, {"oktober", 3}, {"Montags", -1}, {"", -1},
    };
    for (const Row& r : rows) {
        const TxUserList* found = set.GetData(String(r.text));
        if (r.list < 0) {
            EXPECT_EQ(found, nullptr) << r.text;
        } else {
            // Compares pointers, so the answer must be the set's own list and not an equal copy.
            EXPECT_EQ(found, set.GetList(uint16_t(r.list))) << r.text;
        }
    }
}

TEST(TxUserListTest, CopiesAreDeepAndCompareEqual) {
    TxUserListSet set;
    ASSERT_TRUE(set.Insert(new TxUserList(String("klein,mittel,gro\xDF"))));
    const TxUserListSet copy(set);
    EXPECT_TRUE(copy == set);
    ASSERT_EQ(copy.GetCount(), 5);
    for (uint16_t i = 0; i < copy.GetCount(); ++i) {
        // Equal texts at different addresses show that the lists themselves were copied, not just
        // the pointers to them.
        EXPECT_NE(copy.GetList(i), set.GetList(i)) << i;
    }
    // Changing the source leaves the copy as it was.
    set.GetList(4)->SetString(String("klein,gro\xDF"));
    EXPECT_FALSE(copy == set);
    EXPECT_EQ(Str(copy.GetList(4)->GetString()), "klein,mittel,gro\xDF");

    // Clone hands out a raw pointer that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<TxUserListSet> clone(copy.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(*clone == copy);
    clone->AtFree(0);
    EXPECT_FALSE(*clone == copy);  // one list fewer

    const TxUserList list{String("a,b")};
    std::unique_ptr<TxUserList> listClone(list.Clone());
    ASSERT_NE(listClone, nullptr);
    uint16_t index = 0;
    EXPECT_TRUE(listClone->GetIndex(String("B"), index));
    EXPECT_EQ(index, 1);
}

// The changed list has the same upper-case form as before, so a comparison of the search texts
// would miss the difference.
TEST(TxUserListTest, EqualityComparesListTextsExactly) {
    TxUserListSet a;
    TxUserListSet b;
    EXPECT_TRUE(a == b);
    // Same count, text differing only in case: not equal.
    a.GetList(0)->SetString(String("mo,di,mi,do,fr,sa,so"));
    EXPECT_TRUE(a != b);
}

}  // namespace

/*
 * Checks the program-wide objects that live between InitGlobals and ExitGlobals: cached strings,
 * error texts, default items, the search item, user lists, the add-in list and the clip document.
 * The TEST_F cases get a fresh start and an exit from the fixture. Plain TEST cases that need the
 * globals make both calls themselves, because locale settings and hooks must be in place before
 * InitGlobals runs. The clip document may outlive ExitGlobals, so its clipboard state decides when
 * it is deleted.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAddInList.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxUserList.h"
#include "obitems/BrushItem.h"
#include "obitems/SearchItem.h"
#include "rtools/LocaleSettings.h"
#include "rtools/ResourceManager.h"

namespace {

// Takes pointer and length, so the copy doesn't depend on a terminating zero, and gtest can print
// the text when a comparison fails.
std::string Str(const String& s) { return std::string(s.GetStr(), s.Len()); }

// Each test runs between InitGlobals and ExitGlobals, without hooks unless
// it sets them.
class TxGlobalTest : public ::testing::Test {
protected:
    // The order matters: hooks go first so that neither ExitGlobals nor InitGlobals calls one left
    // by another test. ExitGlobals also runs here when nothing was initialised or an exit has
    // already happened, so it must tolerate both.
    void SetUp() override {
        SetGlobalHooks(TxGlobalHooks());
        // Whatever earlier tests left behind goes first.
        ReleaseClipDocumentFromClipboard();
        // Comes after the release, because an exit while the clipboard still holds the clip
        // document would keep that document alive into this test.
        ExitGlobals();
        InitGlobals();
    }
    void TearDown() override {
        if (!exited_) {
            ExitGlobals();
        }
        SetGlobalHooks(TxGlobalHooks());
    }
    // For tests that look at the state after the exit. The flag keeps TearDown from calling
    // ExitGlobals a second time.
    void Exit() {
        ExitGlobals();
        exited_ = true;
    }

private:
    bool exited_ = false;
};

TEST_F(TxGlobalTest, StringResourceIsLoadedOnceAndKept) {
    const String& first = GetStringResource(STR_BAD_REFERENCE);
    const String& second = GetStringResource(STR_BAD_REFERENCE);
    // Compares addresses, not texts: the second request must return the very String the first one
    // cached.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(Str(first), "#BEZUG!");
    // The same text read past the cache, straight from the string list, shows that the cache maps
    // the id to the right list entry.
    EXPECT_EQ(first, ResourceManager(String("tabrix3")).GetListString(RID_PROGRAM_STRINGS, 103));

    // Out of range: the empty String, and no entry is made for it.
    EXPECT_TRUE(GetStringResource(TXSTR_CACHE_SIZE).IsEmpty());
    EXPECT_TRUE(GetStringResource(0xFFFF).IsEmpty());
    EXPECT_EQ(&GetStringResource(TXSTR_CACHE_SIZE), &GetEmptyString());
    // The last entry of the cache is in range.
    EXPECT_EQ(&GetStringResource(178), &GetStringResource(178));
}

// Five codes have a text of their own; the others in the table give the prefix followed by the
// code as an unsigned decimal number. 0x8000 therefore ends in 32768, not in a negative number.
TEST_F(TxGlobalTest, ErrorTextsOfEveryKindOfCode) {
    const std::string prefix = Str(GetStringResource(STR_ERR_PREFIX));
    ASSERT_EQ(prefix, "Err:");
    const struct Row {
        uint16_t code;
        std::string text;
    } rows[] = {
        {519, "#WERT!"},
        {526, "#WERT!"},
        {524, "#BEZUG!"},
        {525, "#NAME?"},
        {0x7FFF, "#NV"},
        {522, prefix + "522"},
        {0, prefix + "0"},
        {3, prefix + "3"},
        {520, prefix + "520"},
        {0x8000, prefix + "32768"},
        {0xFFFF, prefix + "65535"},
    };
    for (const Row& r : rows) {
        // Starts with a text in it, so a call that appended to the String or left it alone would
        // fail the comparison.
        String out("alt");
        GetErrorText(r.code, out);
        EXPECT_EQ(Str(out), r.text) << r.code;
    }
    String a, b;
    GetErrorText(519, a);
    GetErrorText(526, b);
    EXPECT_EQ(a, b);
}

// Code 0 gives no message, and codes without an entry fall back to 160, both between the known
// codes (6, 500, 502) and above them (527, 0x7FFE, 0x8000). Codes 519 and 526 share the text
// "#WERT!" but not the message: 519 gives 176, 526 gives 171.
TEST_F(TxGlobalTest, ErrorMessagesFollowTheCodeTable) {
    const struct Row {
        uint16_t code;
        uint16_t id;  // 0: the empty String
    } rows[] = {
        {0, 0},        {1, 160},      {2, 162},      {5, 162},      {6, 160},   {500, 160}, {501, 163}, {502, 160},
        {503, 162},    {504, 161},    {505, 171},    {506, 164},    {507, 165}, {508, 165}, {509, 166}, {510, 167},
        {511, 167},    {512, 168},    {513, 169},    {514, 170},    {515, 171}, {518, 171}, {519, 176}, {520, 171},
        {521, 171},    {522, 172},    {523, 175},    {524, 174},    {525, 173}, {526, 171}, {527, 160}, {530, 160},
        {0x7FFE, 160}, {0x7FFF, 177}, {0x8000, 160}, {0xFFFF, 160},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(GetErrorMessageId(r.code), r.id) << r.code;
        String out("alt");
        GetErrorMessage(r.code, out);
        if (r.id == 0) {
            // For code 0 the old content must be cleared, not just left unchanged.
            EXPECT_TRUE(out.IsEmpty()) << r.code;
        } else {
            EXPECT_EQ(out, GetStringResource(r.id)) << r.code;
        }
    }
    // Every message has a German text of its own.
    for (uint16_t id = STR_ERRMSG_GENERAL; id <= STR_ERRMSG_NOT_AVAILABLE; ++id) {
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the text begins with this prefix.
        EXPECT_EQ(Str(GetStringResource(id)).rfind("Fehler: ", 0), 0u) << id;
        // Comparing with the smaller ids alone covers each pair once.
        for (uint16_t other = STR_ERRMSG_GENERAL; other < id; ++other) {
            EXPECT_NE(GetStringResource(id), GetStringResource(other)) << id << " / " << other;
        }
    }
    String circular;
    GetErrorMessage(522, circular);
    EXPECT_EQ(Str(circular), "Fehler: Zirkelbezug");
}

TEST_F(TxGlobalTest, AreaResultIsOnly526) {
    EXPECT_TRUE(IsAreaResult(526));
    // 525 and 527 are the direct neighbours, so a test for a range of codes instead of the single
    // value would fail here.
    for (uint16_t code : {0, 525, 527, 0x7FFF}) {
        EXPECT_FALSE(IsAreaResult(code)) << code;
    }
}

// Language and country are resolved independently: 0 gives German and 49, 255 gives 1049 and 1033,
// and the other values in the table stay as they are. The mixed row 255/0 thus becomes 1049/49.
// This needs no InitGlobals.
TEST(TxGlobalLocaleTest, LocaleValueRules) {
    const struct Row {
        uint16_t language, country;
        uint16_t wantLanguage, wantCountry;
    } rows[] = {
        {0, 0, LANGUAGE_GERMAN, 49}, {255, 255, 1049, 1033}, {255, 0, 1049, 49},       {0, 255, LANGUAGE_GERMAN, 1033},
        {1031, 49, 1031, 49},        {1033, 1, 1033, 1},     {1049, 1033, 1049, 1033},
    };
    for (const Row& r : rows) {
        // ResolveLocaleValues changes its arguments in place, so it works on copies and the row
        // keeps the input for the failure message.
        uint16_t language = r.language;
        uint16_t country = r.country;
        ResolveLocaleValues(language, country);
        EXPECT_EQ(language, r.wantLanguage) << r.language << "/" << r.country;
        EXPECT_EQ(country, r.wantCountry) << r.language << "/" << r.country;
    }
}

// InitGlobals reads the locale settings, so each change is made before the call and followed by a
// complete start and exit.
TEST(TxGlobalLocaleTest, StartUpTakesTheGlobalLocaleSettings) {
    LocaleSettings& locale = GetGlobalLocaleSettings();
    // A copy, because locale refers to the global object that other tests use too. The checks
    // below are all EXPECT, so a failure still reaches the line that restores it.
    const LocaleSettings saved = locale;

    InitGlobals();
    EXPECT_EQ(GetFormatterLanguage(), LANGUAGE_GERMAN);
    EXPECT_EQ(GetFormatterCountry(), 49);
    ExitGlobals();

    // A format language of 255 makes every new formatter use 1049; the
    // country of an unknown language is the system's.
    locale = LocaleSettings(LANGUAGE_GERMAN, 255);
    InitGlobals();
    EXPECT_EQ(GetFormatterLanguage(), 1049);
    EXPECT_EQ(GetFormatterCountry(), 49);
    ExitGlobals();

    locale = LocaleSettings(LANGUAGE_GERMAN, LANGUAGE_ENGLISH_US);
    InitGlobals();
    EXPECT_EQ(GetFormatterLanguage(), LANGUAGE_ENGLISH_US);
    EXPECT_EQ(GetFormatterCountry(), 1);
    ExitGlobals();

    // Besides restoring the settings, this shows that a later start takes the new values again and
    // keeps nothing of the previous one.
    locale = saved;
    InitGlobals();
    EXPECT_EQ(GetFormatterLanguage(), LANGUAGE_GERMAN);
    ExitGlobals();
}

// The pixel factor is measured over 1000 twips: 1000 * 96 / 1440 is 66.7, which rounds to 67 whole
// pixels, and 67 / 1000 gives 0.067 pixels per twip.
TEST_F(TxGlobalTest, DefaultItemsAndPixelFactor) {
    const struct Row {
        const char* name;
        const BrushItem* item;
        uint16_t which;
        uint16_t style;
        ColorName color;
    } rows[] = {
        {"empty", GetEmptyBrushItem(), 0, BRUSH_NULL, COL_WHITE},
        {"button", GetButtonBrushItem(), 118, BRUSH_SOLID, COL_BUTTONFACE},
        {"embedded", GetEmbeddedBrushItem(), 118, BRUSH_SOLID, COL_LIGHTCYAN},
        {"protected", GetProtectedBrushItem(), 118, BRUSH_SOLID, COL_LIGHTGRAY},
    };
    for (const Row& r : rows) {
        ASSERT_NE(r.item, nullptr) << r.name;
        EXPECT_EQ(r.item->Which(), r.which) << r.name;
        EXPECT_EQ(r.item->GetStyle(), r.style) << r.name;
        EXPECT_EQ(r.item->GetColor(), Color(r.color)) << r.name;
    }
    EXPECT_TRUE(GetEmptyBrushItem()->IsTransparent());
    EXPECT_FALSE(GetProtectedBrushItem()->IsTransparent());

    // 1000 twips are 66.7 pixels on a screen of 96 dots per inch.
    EXPECT_DOUBLE_EQ(GetPixelFactor(), 0.067);

    // The pointers in rows are not used from here on. The getters are asked again and must return
    // null once the items are gone.
    Exit();
    EXPECT_EQ(GetEmptyBrushItem(), nullptr);
    EXPECT_EQ(GetProtectedBrushItem(), nullptr);
}

TEST_F(TxGlobalTest, SearchItemIsMadeOnceForTheSpreadsheet) {
    SearchItem* item = GetSearchItem();
    ASSERT_NE(item, nullptr);
    // The same pointer again, so a setting made through it is still there for the next caller.
    EXPECT_EQ(GetSearchItem(), item);
    EXPECT_EQ(item->Which(), TXGLOBAL_SEARCH_WHICH);
    EXPECT_EQ(item->GetAppFlag(), SEARCH_APP_CALC);
    EXPECT_EQ(item->GetCommand(), SEARCH_CMD_FIND);
}

TEST_F(TxGlobalTest, UserListSetIsCopiedWhenSet) {
    TxUserListSet* current = GetUserListSet();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(GetUserListSet(), current);
    // Before anything is set, the current set equals a default-constructed one.
    EXPECT_TRUE(*current == TxUserListSet());

    TxUserListSet mine;
    // The literal is split after \xFC because the following d is a hex digit and would otherwise
    // become part of the escape.
    ASSERT_TRUE(
        mine.Insert(new TxUserList(String("Nord,Ost,S\xFC"
                                          "d,West"))));
    // The argument is copied: the program's set is a separate object with equal content.
    SetUserListSet(&mine);
    TxUserListSet* replaced = GetUserListSet();
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced, &mine);
    EXPECT_TRUE(*replaced == mine);
    // The caller's set stays the caller's.
    mine.AtFree(4);
    // A default set has four lists, so the inserted one has index 4. Removing it from mine must
    // leave all five in the program's copy.
    EXPECT_EQ(replaced->GetCount(), 5);

    // Null is ignored and the current set stays, even as the same object.
    SetUserListSet(nullptr);
    EXPECT_EQ(GetUserListSet(), replaced);

    // Setting the current set itself keeps its lists.
    SetUserListSet(GetUserListSet());
    // Fetched again instead of using replaced, since setting may have put a new object in its
    // place. Code that deleted the old set before copying would lose the lists here, because
    // source and old set are the same.
    ASSERT_NE(GetUserListSet(), nullptr);
    EXPECT_EQ(GetUserListSet()->GetCount(), 5);
}

TEST_F(TxGlobalTest, EmptyStringLivesUntilExit) {
    EXPECT_TRUE(GetEmptyString().IsEmpty());
    EXPECT_EQ(&GetEmptyString(), &GetEmptyString());
    Exit();
    // Callers may still ask for the empty String after the exit and must get a usable one.
    EXPECT_TRUE(GetEmptyString().IsEmpty());
}

TEST_F(TxGlobalTest, ClipDocumentIsMadeOnceInClipMode) {
    // GetExistingClipDocument only looks and returns null as long as there is no document;
    // GetClipDocument makes it on the first call.
    EXPECT_EQ(GetExistingClipDocument(), nullptr);
    TxDocument* clip = GetClipDocument();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(GetClipDocument(), clip);
    EXPECT_EQ(GetExistingClipDocument(), clip);
    EXPECT_EQ(clip->GetMode(), TXDOC_CLIP);
    EXPECT_TRUE(clip->IsClipboard());
    EXPECT_EQ(clip->GetPool(), nullptr);
}

TEST_F(TxGlobalTest, ClipboardStates) {
    EXPECT_FALSE(IsClipDocumentOnClipboard());
    SetClipDocumentOnClipboard();
    EXPECT_TRUE(IsClipDocumentOnClipboard());
    EXPECT_EQ(GetClipDocumentState(), TXCLIP_ON_CLIPBOARD);
    // Released while the program runs: the document stays for the next copy.
    TxDocument* clip = GetClipDocument();
    // The effect of a release depends on the state: here it only frees the clipboard, whereas
    // after ExitGlobals it deletes the document.
    ReleaseClipDocumentFromClipboard();
    EXPECT_FALSE(IsClipDocumentOnClipboard());
    EXPECT_EQ(GetClipDocumentState(), TXCLIP_FREE);
    EXPECT_EQ(GetExistingClipDocument(), clip);
}

TEST_F(TxGlobalTest, ExitDeletesTheClipDocumentAtOnceWhenTheClipboardIsFree) {
    ASSERT_NE(GetClipDocument(), nullptr);
    Exit();
    EXPECT_EQ(GetExistingClipDocument(), nullptr);
    EXPECT_EQ(GetClipDocumentState(), TXCLIP_FREE);
}

TEST_F(TxGlobalTest, ExitKeepsTheClipDocumentWhileTheClipboardHoldsIt) {
    TxDocument* clip = GetClipDocument();
    ASSERT_NE(clip, nullptr);
    SetClipDocumentOnClipboard();
    Exit();
    // ExitGlobals can't delete the document yet, so it moves the state on from TXCLIP_ON_CLIPBOARD
    // to TXCLIP_EXITING. IsClipDocumentOnClipboard then answers false although the document still
    // exists.
    EXPECT_EQ(GetClipDocumentState(), TXCLIP_EXITING);
    EXPECT_FALSE(IsClipDocumentOnClipboard());
    // Still alive: the clipboard's data object may paste from it.
    ASSERT_EQ(GetExistingClipDocument(), clip);
    EXPECT_TRUE(clip->IsClipboard());
    // This release completes the postponed deletion, so clip must not be used after it.
    ReleaseClipDocumentFromClipboard();
    EXPECT_EQ(GetExistingClipDocument(), nullptr);
}

// What the hooks see, in call order.
std::vector<std::string> hookCalls;

// The empty brush item serves as the probe for the order: it must not exist yet when the names are
// loaded and must still exist when they are freed. A hook called at the wrong place records a text
// ending in "late".
TEST(TxGlobalHookTest, HooksRunAtTheirPlaces) {
    // The vector outlives the test, so a repeated run in the same process would otherwise find the
    // old calls.
    hookCalls.clear();
    TxGlobalHooks hooks;
    hooks.loadFunctionNames = [] {
        // First of the start-up: nothing else is made yet.
        hookCalls.push_back(GetEmptyBrushItem() ? "load names late" : "load names");
    };
    hooks.freeFunctionNames = [] {
        // After the string cache, before the default items.
        hookCalls.push_back(GetEmptyBrushItem() ? "free names" : "free names late");
    };
    // Must come before InitGlobals, which calls the load hook. For the same reason the hooks are
    // removed only after ExitGlobals, which calls the other one.
    SetGlobalHooks(hooks);

    InitGlobals();
    // No add-in DLL is loaded: the list is made once and stays empty until
    // functions are added to it.
    TxAddInList* list = GetAddInList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetAddInList(), list);
    list->Insert(new TxAddInEntry(String("Verdoppeln")));
    list->Insert(new TxAddInEntry(String("Abstand")));
    ASSERT_EQ(list->GetCount(), 2);
    // "Abstand" was inserted second but comes first, so the list sorts by name.
    EXPECT_EQ(Str(list->GetEntry(0)->GetFunctionName()), "Abstand");
    ExitGlobals();
    SetGlobalHooks(TxGlobalHooks());

    const std::vector<std::string> want = {"load names", "free names"};
    EXPECT_EQ(hookCalls, want);
}

// The umlaut \xC4 sorts next to A, before "Mitte"; by plain byte value it would come after
// "Zins2". "ABSTAND" differs from "abstand" only in case and is refused.
TEST(TxGlobalAddInTest, ListOrdersNamesWithoutCaseAndRefusesDuplicates) {
    TxAddInList list;
    const struct Row {
        const char* name;
        bool inserted;
    } rows[] = {
        {"Zins2", true}, {"abstand", true}, {"\xC4hnlich", true}, {"ABSTAND", false}, {"Mitte", true},
    };
    for (const Row& r : rows) {
        TxAddInEntry* entry = new TxAddInEntry(String(r.name));
        const bool inserted = list.Insert(entry);
        EXPECT_EQ(inserted, r.inserted) << r.name;
        if (!inserted) {
            // A refused entry still belongs to the caller, while an accepted one passes to the
            // list.
            delete entry;
        }
    }
    const char* order[] = {"abstand", "\xC4hnlich", "Mitte", "Zins2"};
    ASSERT_EQ(list.GetCount(), 4);
    for (uint16_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Str(list.GetEntry(i)->GetFunctionName()), order[i]) << i;
    }
    uint16_t index = 0;
    EXPECT_TRUE(list.Find(String("MITTE"), index));
    EXPECT_EQ(index, 2);
    // A name that merely begins with an existing one is no match.
    EXPECT_FALSE(list.Find(String("Mittel"), index));
}

}  // namespace

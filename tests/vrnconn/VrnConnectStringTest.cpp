/*
 * Checks how connection strings are split into keys and values, turned into settings items and
 * composed again, along with status codes and the hiding of passwords. A string goes through
 * VrnConnectStringToItems into an item set made by the settings pool, and VrnItemsToConnectString
 * writes that set back. The typ entry decides the kind of connection, and the kind decides which
 * keys and defaults are written. Composing therefore normalizes the text and need not return what
 * was read.
 */
#include <gtest/gtest.h>

#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "vrnconn/VrnConnectString.h"
#include "vrnconn/VrnKeyValueReader.h"
#include "vrnconn/VrnStatus.h"

namespace {

// Parse, then compose: what the connection dialog does with a stored string.
String RoundTrip(const String& text)
{
    // The pool is declared before the set it makes, so the set is destroyed first.
    VrnConnectSettingsPool pool;
    auto set = pool.MakeSet();
    VrnConnectStringToItems(text, *set);
    return VrnItemsToConnectString(*set);
}

uint16_t CharItem(const String& text, uint16_t id)
{
    VrnConnectSettingsPool pool;
    auto set = pool.MakeSet();
    VrnConnectStringToItems(text, *set);
    // The cast is unchecked, so id has to name an item that holds a 16-bit number, such as
    // VRN_ITEM_DEL.
    return static_cast<const PlxUInt16Item&>(set->Get(id)).GetValue();
}

}  // namespace

TEST(VrnKeyValueReader, EntriesFlagsNumbersAndRest)
{
    // Covers mixed case in a key, blanks around a flag, a value that contains the equals sign,
    // flags without a value and a closing separator.
    VrnKeyValueReader r("Typ=TXT; hdr ;del=59;x=a=b;pwdsave;odd=1;", ';', '=', true);
    EXPECT_EQ(r.GetString("typ"), "TXT");
    EXPECT_EQ(r.GetString("x"), "a=b");  // the key ends at the first "="
    EXPECT_EQ(r.GetString("missing"), "");
    EXPECT_TRUE(r.GetBool("HDR"));
    EXPECT_FALSE(r.GetBool("fix"));
    EXPECT_EQ(r.GetNumber("del"), 59);
    // The argument lists the keys to leave out. The other entries come back in their order and
    // without the closing separator; an empty list leaves out nothing and keeps the blanks and
    // case as read.
    EXPECT_EQ(r.GetRest("typ;hdr;del;"), "x=a=b;pwdsave;odd=1");
    EXPECT_EQ(r.GetRest(""), "Typ=TXT; hdr ;del=59;x=a=b;pwdsave;odd=1");
}

TEST(VrnConnectString, Kinds)
{
    const struct {
        const char* typ;
        // Case is ignored, and a name that is empty or not in the table gives 0, the value for no
        // kind.
        uint16_t kind;
    } rows[] = {{"ODBC", 1}, {"odbc", 1}, {"DBF", 2}, {"txt", 3}, {"DB2", 4}, {"WSQL", 5}, {"", 0}, {"SQL", 0}};
    for (const auto& row : rows)
        EXPECT_EQ(GetConnectionKind(row.typ), row.kind) << row.typ;
    EXPECT_TRUE(IsKeyOfKind(VRN_KIND_ODBC, VRN_ITEM_PWD));
    EXPECT_FALSE(IsKeyOfKind(VRN_KIND_DBF, VRN_ITEM_PWD));
    EXPECT_TRUE(IsKeyOfKind(VRN_KIND_DB2, VRN_ITEM_MAXROWS));
    // The kinds end at 5, so for 6 not even typ, which opens each composed string, is a valid key.
    EXPECT_FALSE(IsKeyOfKind(6, VRN_ITEM_TYP));
    // A guard for changes to the keyword table: adding or removing a keyword has to be repeated
    // here.
    EXPECT_EQ(VrnMakeKeywordTable().size(), 23u);
}

TEST(VrnConnectString, ParseAndCompose)
{
    const struct {
        const char* name;
        const char* text;
        // The composed keys follow a fixed order, not that of the input: table=EMP is read before
        // foo=1 but written after the unknown entries. Characters are written as decimal codes, so
        // the TXT defaults 59, 34, 46 and 58 are semicolon, double quote, full stop and colon.
        const char* composed;
    } rows[] = {
        {"empty gives the defaults", "", "typ=DBF;charset=SYSTEM;"},
        {"TXT defaults", "typ=TXT;",
         "typ=TXT;charset=SYSTEM;hdr;del=59;str=34;datedir=DMY;datesep=46;timedel=58;decdel=46;"},
        {"typ kept as read", "typ=odbc;dsn=Sales;uid=anna;pwd=geheim;",
         "typ=odbc;dsn=Sales;uid=anna;pwd=geheim;charset=SYSTEM;"},
        {"unknown entries in the place of options for ODBC", "typ=ODBC;dsn=x;table=EMP;foo=1;bar;pwdsave;",
         "typ=ODBC;dsn=x;charset=SYSTEM;foo=1;bar;pwdsave;table=EMP;"},
        {"other kinds drop unknown entries", "typ=DBF;dsn=/data;foo=1;pwdsave;isdir;",
         "typ=DBF;dsn=/data;charset=SYSTEM;isdir;"},
        {"changing typ drops the other kinds' keys", "typ=DBF;dsn=/d;hdr;del=9;dbase4;",
         "typ=DBF;dsn=/d;charset=SYSTEM;dbase4;"},
        {"delimiters by code or by character", "typ=TXT;del=|;str=39;",
         "typ=TXT;charset=SYSTEM;hdr;del=124;str=39;datedir=DMY;datesep=46;timedel=58;decdel=46;"},
    };
    for (const auto& row : rows) {
        // Each row runs through a fresh pool and set, so no default or unknown entry carries over
        // from the row before.
        EXPECT_EQ(RoundTrip(row.text).ToUtf8(), row.composed) << row.name;
    }
}

TEST(VrnConnectString, CharacterValues)
{
    // Digits are read as a character code, any other single character stands for itself, so the
    // bar gives 124. An empty value and the code 0 can't be delimiters and leave the default of
    // 59.
    EXPECT_EQ(CharItem("del=59;", VRN_ITEM_DEL), 59);
    EXPECT_EQ(CharItem("del=9;", VRN_ITEM_DEL), 9);
    EXPECT_EQ(CharItem("del=|;", VRN_ITEM_DEL), 124);
    EXPECT_EQ(CharItem("del=;", VRN_ITEM_DEL), 59);  // empty: the default stays
    EXPECT_EQ(CharItem("del=0;", VRN_ITEM_DEL), 59);
}

TEST(VrnConnectString, HeaderFlagOffIsNotWritten)
{
    VrnConnectSettingsPool pool;
    auto set = pool.MakeSet();
    VrnConnectStringToItems("typ=TXT;", *set);
    // The flag is on although the text has no hdr, since that is the default for TXT. No entry was
    // unknown, so the options stay empty.
    EXPECT_TRUE(static_cast<const PlxBoolItem&>(set->Get(VRN_ITEM_HDR)).GetValue());
    EXPECT_EQ(static_cast<const PlxStringItem&>(set->Get(VRN_ITEM_OPTIONS)).GetValue(), "");
    set->Put(PlxBoolItem(VRN_ITEM_HDR, false));
    // A flag is written by its key alone, without a value, so switching it off can show only in
    // the key's absence.
    EXPECT_EQ(VrnItemsToConnectString(*set).Search("hdr"), STRING_NOTFOUND);
}

TEST(VrnStatus, NamesAndHiddenPassword)
{
    EXPECT_EQ(VrnStatus::GetCodeName(10), "SUCCESS");
    EXPECT_EQ(VrnStatus::GetCodeName(11), "SUCCESS_WITH_INFO");
    EXPECT_EQ(VrnStatus::GetCodeName(12), "NO_DATA_FOUND");
    EXPECT_EQ(VrnStatus::GetCodeName(13), "ERROR");
    EXPECT_EQ(VrnStatus::GetCodeName(14), "STILL_EXECUTING");
    // A code outside 10 to 14 gives an empty name rather than an error.
    EXPECT_EQ(VrnStatus::GetCodeName(20), "");
    // Code 11, success with information, still counts as success; callers must not test for 10
    // alone.
    EXPECT_TRUE(VrnStatus(11, "01000", "x").IsSuccess());
    EXPECT_FALSE(VrnStatus::Error("x").IsSuccess());
    // The key is found in any case and with blanks around it. All between the equals sign and the
    // next separator is replaced, including the blank, while the text before and after stays as it
    // was.
    EXPECT_EQ(VrnHidePassword("typ=ODBC;dsn=a;PWD = geheim;uid=b;"), "typ=ODBC;dsn=a;PWD =***;uid=b;");
}

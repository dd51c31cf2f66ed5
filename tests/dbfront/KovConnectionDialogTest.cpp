// The connection dialog and the settings of a data source, through the
// dialog seam: making, editing, testing and deleting named data sources on
// the SQLite data source of the connection layer's tests, passwords never
// shown and never stored in the clear, and the pages' fill and put.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../vrnconn/VrnTestOdbc.h"
#include "dbfront/KovConnectionDialog.h"
#include "dbfront/KovDatabaseList.h"
#include "dbfront/KovResources.h"
#include "obgui/DialogSeam.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "vrnconn/VrnConnectString.h"

namespace {

// Drives the dialog for named data sources and its options dialog without a screen. A test queues
// the answer to a modal dialog or box in ScriptedDialogs, then clicks the button that opens it;
// the queued handler fills the fields while the click is still running. What was stored is read
// back through a new KovDatabaseList on the same ini and key file, so the checks see the files and
// not the dialog's memory. The steps within a test build on one another: an entry made early is
// edited, tested and deleted further down.
constexpr uint16_t PAGE_GENERAL = 15500, PAGE_ODBC = 15501, PAGE_TEXT = 15502, PAGE_DBASE = 15503;

// The fixture holds just the two paths. The tests get at stored sources through List() and at the
// raw ini text through FileText(), which is how a password can be shown to come back whole and yet
// be absent from the file.
class KovConnectionDialogTest : public ::testing::Test {
protected:
    // A skip here returns before the paths are set, and the test body is then not run.
    void SetUp() override {
        if (!vrntest::SetUpOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        const std::string aDir = vrntest::Folder() + "/connection-dialog";
        // The folder has a fixed name, so entries left by an earlier test or run would still be in
        // it. The first test counts on a list with no entries and no remembered name.
        std::system(("rm -rf '" + aDir + "' && mkdir -p '" + aDir + "'").c_str());
        aFile = aDir + "/kovdb.ini";
        aKey = aDir + "/secret.key";
    }
    // A new list object on each call, over the same two files. The last argument is the keyring
    // switch: with false the passwords stay with these files and do not depend on a session's
    // keyring.
    KovDatabaseList List() const { return KovDatabaseList(aFile, aKey, false); }
    // Reads the ini file alone, not the key file. A file that cannot be opened gives an empty
    // string.
    std::string FileText() const {
        std::ifstream aIn(aFile);
        std::stringstream s;
        s << aIn.rdbuf();
        return s.str();
    }

    std::string aFile, aKey;
};

String Text(const char* p) { return String(p); }

// Fills the settings of a new ODBC data source on the test database.
void FillOdbcSource(ModalDialog& r, const char* pName, const char* pDsn) {
    // The seam hands over the base class, and the cast is unchecked. It holds because the handler
    // is queued under the id of the options dialog, RID_KOV_CONNECTION_OPTIONS.
    auto& rDialog = static_cast<KovConnectionOptionsDialog&>(r);
    KovConnectionPage* pGeneral = rDialog.GetPage(PAGE_GENERAL);
    // A failed ASSERT leaves just this function, not the calling test, and it compiles here
    // because the function returns void.
    ASSERT_TRUE(pGeneral);
    Edit& rName = *pGeneral->GetEdit(6);
    EXPECT_TRUE(rName.IsEnabled());
    // Type replaces the whole text of the field, so an empty string clears the name. OK has to
    // follow the name both ways: off without one, on again as soon as there is one.
    rName.Type(String());
    EXPECT_FALSE(rDialog.GetOkButton().IsEnabled());
    rName.Type(Text(pName));
    EXPECT_TRUE(rDialog.GetOkButton().IsEnabled());
    ListBox& rKind = *pGeneral->GetListBox(1);
    rKind.Select(rKind.GetEntryPos(Text("ODBC")));
    pGeneral->GetEdit(1)->Type(Text(pDsn));
    KovConnectionPage* pOdbc = rDialog.GetPage(PAGE_ODBC);
    ASSERT_TRUE(pOdbc);
    pOdbc->GetEdit(2)->Type(Text("scott"));
    Edit& rPassword = *pOdbc->GetEdit(3);
    // The style bit is what makes the field hide its text; GetText still returns the real
    // characters to the program.
    EXPECT_TRUE(rPassword.GetStyle() & WB_PASSWORD);
    rPassword.Type(Text("geheim"));
}

// One story told over several dialogs. Beispiel is made, edited and remembered, Kaputt is added
// beside it, Beispiel is deleted, and Kopie starts from what it left behind. Moving a block
// changes the counts and names the later ones expect.
TEST_F(KovConnectionDialogTest, MakesEditsTestsAndDeletesSources) {
    {
        // An empty list: only Neu and Abbrechen work.
        KovConnectionDialog aDialog(nullptr, String(), List());
        EXPECT_EQ(aDialog.GetList().GetEntryCount(), 0u);
        EXPECT_FALSE(aDialog.GetOkButton().IsEnabled());
        EXPECT_FALSE(aDialog.GetEditButton().IsEnabled());
        EXPECT_FALSE(aDialog.GetDeleteButton().IsEnabled());
        EXPECT_TRUE(aDialog.GetNewButton().IsEnabled());
        // Neu makes the source at once, Abbrechen keeps it.
        ScriptedDialogs aScript;
        // Queued before the click, because Click does not return until the options dialog has been
        // answered. The handler runs first, then the dialog ends with RET_OK.
        aScript.ExpectDialog(RID_KOV_CONNECTION_OPTIONS, RET_OK,
                             [](ModalDialog& r) { FillOdbcSource(r, "Beispiel", "TabrixTest"); });
        aDialog.GetNewButton().Click();
        EXPECT_EQ(aDialog.GetList().GetEntryCount(), 1u);
        // The remembered name is selected, not the entry just written.
        EXPECT_EQ(aDialog.GetList().GetSelectEntryPos(), LISTBOX_ENTRY_NOTFOUND);
    }
    // The password is kept, but not in the clear.
    EXPECT_EQ(List().GetArgs(Text("Beispiel")).ToUtf8(), "typ=ODBC;dsn=TabrixTest;uid=scott;charset=SYSTEM;pwd=geheim;");
    // GetArgs has just returned the same password in full, so it is stored in some form; this
    // check shows that the form is not the plain text.
    EXPECT_EQ(FileText().find("geheim"), std::string::npos);
    {
        KovConnectionDialog aDialog(nullptr, Text("Beispiel"), List());
        ASSERT_EQ(aDialog.GetList().GetSelectEntry(), Text("Beispiel"));
        EXPECT_TRUE(aDialog.GetEditButton().IsEnabled());
        // The dialog works with the settings without their password, so the options dialog opened
        // from it has none to show.
        EXPECT_EQ(aDialog.GetCurrentArgs().Search(Text("geheim")), STRING_NOTFOUND);
        // Editing: the name stays, the password field is empty; a user
        // changed keeps the stored password.
        {
            ScriptedDialogs aScript;
            aScript.ExpectDialog(RID_KOV_CONNECTION_OPTIONS, RET_OK, [](ModalDialog& r) {
                auto& rDialog = static_cast<KovConnectionOptionsDialog&>(r);
                EXPECT_FALSE(rDialog.GetPage(PAGE_GENERAL)->GetEdit(6)->IsEnabled());
                EXPECT_EQ(rDialog.GetPage(PAGE_GENERAL)->GetEdit(6)->GetText(), Text("Beispiel"));
                EXPECT_EQ(rDialog.GetPage(PAGE_ODBC)->GetEdit(3)->GetText(), String());
                EXPECT_EQ(rDialog.GetPage(PAGE_ODBC)->GetEdit(2)->GetText(), Text("scott"));
                // The password field is left alone. Empty and untouched means "keep the stored
                // one", which the check after the click confirms: uid goes from scott to adams and
                // pwd stays geheim.
                rDialog.GetPage(PAGE_ODBC)->GetEdit(2)->Type(Text("adams"));
            });
            aDialog.GetEditButton().Click();
        }
        EXPECT_EQ(List().GetArgs(Text("Beispiel")).ToUtf8(), "typ=ODBC;dsn=TabrixTest;uid=adams;charset=SYSTEM;pwd=geheim;");
        // A source that connects: a message; one that does not: the
        // driver's message in the status dialog, and the dialog stays.
        aDialog.GetList().Select(aDialog.GetList().GetEntryPos(Text("Beispiel")));
        {
            ScriptedDialogs aScript;
            aScript.ExpectBox(BOX_INFO, Text("in Ordnung"), RET_OK);
            aDialog.GetTestButton().Click();
        }
        // Written by another list object while aDialog is still open. The OK further down must not
        // drop it, and the later count of two entries, Beispiel and Kaputt, depends on that.
        List().SetArgs(Text("Kaputt"), Text("typ=ODBC;dsn=GibtEsNicht;"));
        {
            KovConnectionDialog aOther(nullptr, Text("Kaputt"), List());
            ScriptedDialogs aScript;
            aScript.ExpectDialog(RID_KOV_STATUS_DIALOG, RET_OK);
            aOther.GetTestButton().Click();
            // A failed connection is no answer to the dialog: the user can correct the settings or
            // pick another source.
            EXPECT_FALSE(aOther.HasEnded());
        }
        // OK remembers the name.
        aDialog.GetList().Select(aDialog.GetList().GetEntryPos(Text("Beispiel")));
        aDialog.GetOkButton().Click();
        EXPECT_EQ(aDialog.GetKey(), Text("Beispiel"));
    }
    // Read through a new list, so the remembered name has reached the file and is not just the key
    // held by the dialog.
    EXPECT_EQ(List().GetDefaultName(), Text("Beispiel"));
    {
        // An empty key preselects the remembered name; Löschen after a yes.
        KovConnectionDialog aDialog(nullptr, String(), List());
        EXPECT_EQ(aDialog.GetList().GetSelectEntry(), Text("Beispiel"));
        {
            ScriptedDialogs aScript;
            aScript.ExpectBox(BOX_QUERY, Text("gel"), RET_NO);
            aDialog.GetDeleteButton().Click();
        }
        // After No both Beispiel and Kaputt are still listed.
        EXPECT_EQ(aDialog.GetList().GetEntryCount(), 2u);
        {
            ScriptedDialogs aScript;
            aScript.ExpectBox(BOX_QUERY, Text("gel"), RET_YES);
            aDialog.GetDeleteButton().Click();
        }
        EXPECT_EQ(aDialog.GetList().GetEntryCount(), 1u);
        EXPECT_EQ(aDialog.GetList().GetSelectEntryPos(), LISTBOX_ENTRY_NOTFOUND);
        // The deleted entry's settings (without the password) stay current:
        // a new source starts from them.
        EXPECT_EQ(aDialog.GetCurrentArgs(), Text("typ=ODBC;dsn=TabrixTest;uid=adams;charset=SYSTEM;"));
        ScriptedDialogs aScript;
        // The new source takes over uid=adams from the deleted entry, and the handler types
        // nothing but the name.
        aScript.ExpectDialog(RID_KOV_CONNECTION_OPTIONS, RET_OK, [](ModalDialog& r) {
            auto& rDialog = static_cast<KovConnectionOptionsDialog&>(r);
            EXPECT_EQ(rDialog.GetPage(PAGE_ODBC)->GetEdit(2)->GetText(), Text("adams"));
            rDialog.GetPage(PAGE_GENERAL)->GetEdit(6)->Type(Text("Kopie"));
            // The picture has to be taken inside the handler, since the options dialog is gone
            // once Click returns.
            if (const char* p = std::getenv("KOV_CONNECTION_PNG")) SaveWindowImage(r, String(p));
        });
        aDialog.GetNewButton().Click();
        if (const char* p = std::getenv("KOV_CONNECTIONS_PNG")) SaveWindowImage(aDialog, String(p));
    }
    // No pwd part: the password went with the deleted entry, and the settings that stayed current
    // did not contain it.
    EXPECT_EQ(List().GetArgs(Text("Kopie")).ToUtf8(), "typ=ODBC;dsn=TabrixTest;uid=adams;charset=SYSTEM;");
}

// The output set of the dialog holds the changes alone. Each case merges it over the input set and
// compares the composed connect string, so an item put needlessly, left out or put with a wrong
// value shows up.
TEST_F(KovConnectionDialogTest, PagesPutOnlyWhatTheUserChanged) {
    // Declared before the sets made from it, so that it is destroyed after them.
    VrnConnectSettingsPool aPool;
    auto pSet = aPool.MakeSet();
    VrnConnectStringToItems(Text("typ=TXT;dsn=/tmp;del=59;"), *pSet);
    // With a name in the set the dialog edits an existing source, and the name field is locked, as
    // checked for each case below.
    pSet->Put(PlxStringItem(VRN_ITEM_NAME, Text("Texte")));
    // The expected strings are longer than the input because composing adds the defaults, such as
    // charset=SYSTEM, hdr and str=34. A delimiter is kept as its character code: 59 for the
    // semicolon, 9 for the tabulator, 124 for the bar.
    struct Case {
        const char* pName;
        std::function<void(KovConnectionOptionsDialog&)> fnDo;
        String aArgs;  // the composed string after the output is merged
    } aCases[] = {
        {"nothing changed, after clicking around",
         [](KovConnectionOptionsDialog& r) {
             // Two clicks bring the box back to its first state, and Semikolon is the name of the
             // 59 already stored. The page therefore has to compare values; noting that a control
             // was touched would put items that did not change.
             CheckBox& rHdr = *r.GetPage(PAGE_TEXT)->GetCheckBox(5);
             rHdr.Click();
             rHdr.Click();
             r.GetPage(PAGE_TEXT)->GetEdit(11)->Type(Text("Semikolon"));
         },
         Text("typ=TXT;dsn=/tmp;charset=SYSTEM;hdr;del=59;str=34;datedir=DMY;datesep=46;timedel=58;decdel=46;")},
        {"a delimiter by its name",
         [](KovConnectionOptionsDialog& r) { r.GetPage(PAGE_TEXT)->GetEdit(11)->Type(Text("Tabulator")); },
         Text("typ=TXT;dsn=/tmp;charset=SYSTEM;hdr;del=9;str=34;datedir=DMY;datesep=46;timedel=58;decdel=46;")},
        {"a delimiter typed",
         [](KovConnectionOptionsDialog& r) { r.GetPage(PAGE_TEXT)->GetEdit(11)->Type(Text("|")); },
         Text("typ=TXT;dsn=/tmp;charset=SYSTEM;hdr;del=124;str=34;datedir=DMY;datesep=46;timedel=58;decdel=46;")},
        {"a source picked with its comment",
         [](KovConnectionOptionsDialog& r) { r.GetPage(PAGE_GENERAL)->GetEdit(1)->Type(Text("Daten (Kommentar)")); },
         Text("typ=TXT;dsn=Daten;charset=SYSTEM;hdr;del=59;str=34;datedir=DMY;datesep=46;timedel=58;decdel=46;")},
        {"another kind",
         [](KovConnectionOptionsDialog& r) {
             // The input still carries del=59, which belongs to text files. The string for DBF
             // leaves it out and keeps the dsn, so the kind decides which items are written.
             ListBox& rKind = *r.GetPage(PAGE_GENERAL)->GetListBox(1);
             rKind.Select(rKind.GetEntryPos(Text("dBase")));
             r.GetPage(PAGE_DBASE)->GetRadioButton(2)->Click();
             ListBox& rSet = *r.GetPage(PAGE_DBASE)->GetListBox(2);
             rSet.Select(rSet.GetEntryPos(Text("ANSI (Windows)")));
         },
         Text("typ=DBF;dsn=/tmp;charset=ANSI;dbase4;")},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        KovConnectionOptionsDialog aDialog(nullptr, *pSet, Text("DBF;TXT"));
        // Only the kinds given: the general, dBase and text pages.
        EXPECT_EQ(aDialog.GetTabs().GetPageCount(), 3u);
        // A kind that is not offered has no page, and GetPage then returns null.
        EXPECT_FALSE(aDialog.GetPage(PAGE_ODBC));
        EXPECT_EQ(aDialog.GetPage(PAGE_GENERAL)->GetListBox(1)->GetEntryCount(), 2u);
        EXPECT_FALSE(aDialog.GetPage(PAGE_GENERAL)->GetEdit(6)->IsEnabled());
        c.fnDo(aDialog);
        // Answer ends the dialog before the output set is read. A failure here leaves the whole
        // test, so the remaining cases do not run.
        ASSERT_TRUE(aDialog.Answer(1));
        // Merged into a copy: pSet is the common starting point of the cases and must not collect
        // their changes.
        PlxItemSet aMerged(*pSet);
        aMerged.Put(aDialog.GetOutputSet());
        EXPECT_EQ(VrnItemsToConnectString(aMerged).ToUtf8(), c.aArgs.ToUtf8());
        // The case is recognised by the start of its name; if it is renamed, this check silently
        // drops out.
        if (std::string(c.pName).rfind("nothing", 0) == 0) {
            EXPECT_EQ(aDialog.GetOutputSet().Count(), 0u);
        }
    }
    // The directory box of the text page makes Durchsuchen ask for a
    // folder, without file filters.
    KovConnectionOptionsDialog aDialog(nullptr, *pSet, Text("DBF;TXT"));
    aDialog.GetPage(PAGE_TEXT)->GetCheckBox(3)->Click();
    EXPECT_TRUE(aDialog.IsDirectory());
    ScriptedDialogs aScript;
    FileDialogAnswer aAnswer;
    aAnswer.bOk = true;
    // The answer is a file on purpose. In directory mode its last part is cut off, so
    // /srv/daten/tabelle.txt arrives in the source field as /srv/daten.
    aAnswer.aPath = Text("/srv/daten/tabelle.txt");
    aScript.ExpectFile(aAnswer);
    aDialog.GetPage(PAGE_GENERAL)->GetPushButton(1)->Click();
    EXPECT_EQ(aDialog.GetPage(PAGE_GENERAL)->GetEdit(1)->GetText(), Text("/srv/daten"));
    ASSERT_EQ(aScript.GetFileRequests().size(), 1u);
    EXPECT_TRUE(aScript.GetFileRequests()[0].aFilters.empty());
}

}  // namespace

// Against a real PostgreSQL server through odbc-postgresql, inside the
// throwaway cluster of pg_virtualenv (tests/dbfront/postgresql.sh); skipped
// outside it.
namespace {

// Returns the first of the two driver paths that can be opened for reading, or an empty string, on
// which the test skips itself.
std::string PgDriver() {
    for (const char* p : {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so", "/usr/lib/aarch64-linux-gnu/odbc/psqlodbca.so"})
        if (std::ifstream(p).good()) return p;
    return {};
}

// A variable that is set but empty counts as not set. The result points into the environment or at
// the fallback, so the caller must not free it.
const char* Env(const char* pName, const char* pFallback) {
    const char* p = std::getenv(pName);
    return p && *p ? p : pFallback;
}

TEST_F(KovConnectionDialogTest, PostgresSourceThroughTheDialog) {
    // The later uses of PGPASSWORD have no fallback and rely on this check, since getenv returns
    // null for a variable that is not set.
    if (!std::getenv("PGPASSWORD") || !std::getenv("PGHOST"))
        GTEST_SKIP() << "no PostgreSQL server: this test runs inside pg_virtualenv (tests/dbfront/postgresql.sh)";
    if (PgDriver().empty()) GTEST_SKIP() << "the PostgreSQL ODBC driver (odbc-postgresql) is not installed";
    // The static runs this once per process, so a repeated test does not add the sections again.
    static const bool bRegistered = [] {
        const std::string aDir = vrntest::Folder();
        // Appended, so the entries already in the files stay, and the leading line break starts
        // the section on a line of its own. The streams are temporaries that close at the end of
        // their statement, so the text is on disk before the dialog looks for sources. User and
        // password are left out; they come from the dialog.
        std::ofstream(aDir + "/odbcinst.ini", std::ios::app) << "\n[PostgreSQL]\nDriver=" << PgDriver() << "\n";
        std::ofstream(aDir + "/odbc.ini", std::ios::app)
            << "\n[TabrixPg]\nDriver=PostgreSQL\nServername=" << Env("PGHOST", "localhost")
            << "\nPort=" << Env("PGPORT", "5432") << "\nDatabase=" << Env("PGDATABASE", "postgres") << "\n";
        return true;
    }();
    (void)bRegistered;
    const String aUser = String::FromUtf8(Env("PGUSER", "postgres"));
    const String aPassword = String::FromUtf8(std::getenv("PGPASSWORD"));
    KovConnectionDialog aDialog(nullptr, String(), List());
    {
        // Durchsuchen offers the system's ODBC data sources in the pick list.
        ScriptedDialogs aScript;
        aScript.ExpectDialog(RID_KOV_CONNECTION_OPTIONS, RET_OK, [&](ModalDialog& r) {
            auto& rDialog = static_cast<KovConnectionOptionsDialog&>(r);
            KovConnectionPage& rGeneral = *rDialog.GetPage(PAGE_GENERAL);
            rGeneral.GetEdit(6)->Type(Text("Postgres"));
            ListBox& rKind = *rGeneral.GetListBox(1);
            rKind.Select(rKind.GetEntryPos(Text("ODBC")));
            // A second script inside the handler, because Durchsuchen opens the pick list while
            // the options dialog is still being answered.
            ScriptedDialogs aPick;
            aPick.ExpectDialog(RID_KOV_PICK_LIST, RET_OK, [](ModalDialog& rList) {
                ListBox& rNames = *FindControl<ListBox>(rList, 3);
                rNames.Select(rNames.GetEntryPos(Text("TabrixPg")));
            });
            rGeneral.GetPushButton(1)->Click();
            EXPECT_EQ(rGeneral.GetEdit(1)->GetText(), Text("TabrixPg"));
            rDialog.GetPage(PAGE_ODBC)->GetEdit(2)->Type(aUser);
            rDialog.GetPage(PAGE_ODBC)->GetEdit(3)->Type(aPassword);
        });
        aDialog.GetNewButton().Click();
    }
    EXPECT_EQ(FileText().find(std::getenv("PGPASSWORD")), std::string::npos);
    // A source just made is not selected, so it is picked by name before the test.
    aDialog.GetList().Select(aDialog.GetList().GetEntryPos(Text("Postgres")));
    {
        ScriptedDialogs aScript;
        aScript.ExpectBox(BOX_INFO, Text("in Ordnung"), RET_OK);
        aDialog.GetTestButton().Click();
    }
    // A wrong password typed: the test shows the server's refusal.
    {
        ScriptedDialogs aScript;
        // The typed password replaces the stored one; user and source stay, so the refusal comes
        // from the password alone.
        aScript.ExpectDialog(RID_KOV_CONNECTION_OPTIONS, RET_OK, [](ModalDialog& r) {
            static_cast<KovConnectionOptionsDialog&>(r).GetPage(PAGE_ODBC)->GetEdit(3)->Type(Text("falsch"));
        });
        aDialog.GetEditButton().Click();
    }
    aDialog.GetList().Select(aDialog.GetList().GetEntryPos(Text("Postgres")));
    {
        ScriptedDialogs aScript;
        aScript.ExpectDialog(RID_KOV_STATUS_DIALOG, RET_OK);
        aDialog.GetTestButton().Click();
    }
    EXPECT_FALSE(aDialog.HasEnded());
}

}  // namespace

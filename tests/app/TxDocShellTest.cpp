// The document shell, headless: its filters, paint hints and modified flag,
// native new/save/open round trips through its file operations, the failures
// of opening and saving (each a German box answered by the script, the files
// on disk unchanged), and the dispatch of every import and export.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/TxDocShell.h"
#include "app/TxSlotMaps.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxNativeFile.h"
#include "obgui/DialogSeam.h"
#include "obstore/ObMedium.h"
#include "obstore/ObStorage.h"
#include "plxapp/PlxApplication.h"
#include "plxcore/PlxStringItem.h"
#include "plxcore/PlxStyleSheet.h"

namespace {

namespace fs = std::filesystem;

// Exercises TxDocShell without a window: the tests build shells as local objects, fill or open a
// document, then compare cells, broadcast hints, return values and the bytes on disk. Message
// boxes go to a ScriptedDialogs object that is alive during the shell call; a box is announced
// with ExpectBox first, and afterwards GetPending and GetUnexpected show whether exactly the
// announced ones came. Files written by a test live in a TempDir declared before the shells that
// use it, so the folder outlives them. Ready-made input comes from kData, which ends in a slash so
// that a file name can simply be appended.
const std::string kData = std::string(TABRIX_TEST_DATA) + "/app/";

// Owns a uniquely named folder for one test and deletes it with its contents when it goes out of
// scope.
class TempDir {
public:
    TempDir() {
        // A writable array, because mkdtemp replaces the X characters in place and then returns a
        // pointer to this same buffer.
        char templ[] = "/tmp/txdocshell-test-XXXXXX";
        if (mkdtemp(templ)) path_ = templ;
    }
    ~TempDir() {
        std::error_code e;
        // The overload with an error code reports a failed removal through e instead of throwing,
        // which a destructor must not do.
        fs::remove_all(path_, e);
    }
    // Gives the path as bytes for the standard file functions, while Name gives the same path as a
    // String for the shell. An empty name yields the folder itself with a trailing slash, which
    // the count of leftover files relies on.
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    String Name(const std::string& name) const { return String::FromUtf8(File(name)); }

private:
    std::string path_;
};

// Reads the bytes unchanged, so two results can be compared for an untouched file. A file that
// does not exist gives an empty string, the same as a file of 0 bytes, so callers who care must
// test for existence themselves.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces an existing file. Binary mode and the explicit length keep line ends and zero bytes as
// the test wrote them.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Looks a filter up in one factory that lives until the program ends, so the tests may keep
// references and addresses of the result in their tables. An unknown name fails the test and
// yields an empty filter rather than a null reference; EXPECT is used because ASSERT cannot return
// from a function with a result.
const PlxFilter& Filter(const char* pName) {
    static std::unique_ptr<PlxObjectFactory> pFactory = TxDocShell::CreateFactory();
    const PlxFilter* p = pFactory->GetFilter(String(pName));
    EXPECT_NE(p, nullptr) << pName;
    static PlxFilter aNone;
    return p ? *p : aNone;
}
// Takes the number of a program string, so the lookup follows the wording of the resource; the CSV
// and dBase filters have fixed names and go through the other overload.
const PlxFilter& Filter(uint16_t nString) { return Filter(GetStringResource(nString).GetStr()); }

// Every cell kind on two tables: values, texts (with umlauts, quotes, a
// separator and a line break), formulas across tables, a note.
void Fill(TxDocument& rDoc) {
    // Table 0 must exist already, which InitNew sees to. The second table is made before the
    // formula below names it as Tabelle2.
    rDoc.MakeTable(1);
    rDoc.SetValue(0, 0, 0, 4.0);
    rDoc.SetValue(0, 1, 0, -1.5e300);
    rDoc.SetValue(0, 2, 0, 0.1);
    // This String constructor takes one byte for each character. The same four letters come out of
    // ToUtf8 as two bytes each, which is why the Lotus test compares with a longer literal.
    rDoc.SetString(1, 0, 0, String("Text \xE4\xF6\xFC\xDF"));
    rDoc.SetString(1, 1, 0, String("=A1*2"));
    // Adds 4, -1.5e300 and 0.1 from this table to the 10 that Tabelle2.A1 receives a few lines
    // further down. The formula is therefore entered before its last operand exists, and the round
    // trip test calls CalcAll before it checks the sum.
    rDoc.SetString(1, 2, 0, String("=SUMME(A1:A3)+Tabelle2.A1"));
    rDoc.SetString(2, 0, 0, String("er sagte \"ja\"; dann\ngings"));
    rDoc.SetNote(0, 0, 0, TxNote(String("am Wert"), String("1.2.2026"), String("Autor")));
    rDoc.SetValue(0, 0, 1, 10.0);
    // Lies at column 3, row 7, far from the other cell of this table, so the used area contains
    // empty cells that must also match after a round trip.
    rDoc.SetString(3, 7, 1, String("unten"));
}

// Both documents cell by cell over every table either has.
void ExpectSameCells(const TxDocument& a, const TxDocument& b) {
    // The sizes must agree before the cells are walked. A failed ASSERT leaves just this helper;
    // the calling test goes on and is still reported as failed.
    ASSERT_EQ(a.GetTableCount(), b.GetTableCount());
    for (uint16_t tab = 0; tab < a.GetTableCount(); ++tab) {
        uint16_t nCol = 0, nRow = 0, nCol2 = 0, nRow2 = 0;
        a.GetTableArea(tab, nCol, nRow);
        b.GetTableArea(tab, nCol2, nRow2);
        ASSERT_EQ(nCol, nCol2);
        ASSERT_EQ(nRow, nRow2);
        // GetTableArea gives the last used column and row, not counts, so both loops include their
        // upper bound.
        for (uint16_t r = 0; r <= nRow; ++r)
            for (uint16_t c = 0; c <= nCol; ++c) {
                // Names the cell in a failure message as column, row, table: B3 of the first table
                // appears as "cell 1,2,0".
                SCOPED_TRACE("cell " + std::to_string(c) + "," + std::to_string(r) + "," + std::to_string(tab));
                EXPECT_EQ(a.GetCellType(c, r, tab), b.GetCellType(c, r, tab));
                String s1, s2;
                // The input string covers what was entered and GetValue the number it results in,
                // so a formula that survives with a wrong result is noticed as well. The values
                // are compared exactly, without a tolerance.
                a.GetInputString(c, r, tab, s1);
                b.GetInputString(c, r, tab, s2);
                EXPECT_EQ(s1.ToUtf8(), s2.ToUtf8());
                EXPECT_EQ(a.GetValue(c, r, tab), b.GetValue(c, r, tab));
                TxNote n1, n2;
                // The return values must agree on whether there is a note at all. Of the note
                // itself the text is compared, not its date or author.
                EXPECT_EQ(a.GetNote(c, r, tab, n1), b.GetNote(c, r, tab, n2));
                EXPECT_EQ(n1.GetText().ToUtf8(), n2.GetText().ToUtf8());
            }
    }
}

// Returns the input string in UTF-8 for comparison with plain literals, on the first table unless
// another is given.
std::string CellText(const TxDocument& rDoc, uint16_t c, uint16_t r, uint16_t tab = 0) {
    String s;
    rDoc.GetInputString(c, r, tab, s);
    return s.ToUtf8();
}

// Hints heard on a shell.
class HintLog : public PlxListener {
public:
    // Listening starts here, so hints sent before the log exists are not recorded. The tests
    // declare the log after its shell, and it is destroyed first.
    explicit HintLog(PlxBroadcaster& r) { StartListening(r); }
    void Notify(PlxBroadcaster&, const PlxHint& rHint) override {
        // Sorts hints by their runtime type and drops other kinds. Paint hints are copied, because
        // the reference is handed over for the duration of this call, whereas the tests look at
        // them later.
        if (rHint.IsA(TxPaintHint::StaticType()))
            aPaints.push_back(static_cast<const TxPaintHint&>(rHint));
        else if (rHint.IsA(PlxIdHint::StaticType()))
            aIds.push_back(static_cast<const PlxIdHint&>(rHint).GetId());
    }
    std::vector<TxPaintHint> aPaints;
    std::vector<uint32_t> aIds;
};

// ---- factory and filters

TEST(TxDocShellTest, FactoryRegistersSixFiltersInOrder) {
    auto pFactory = TxDocShell::CreateFactory();
    ASSERT_EQ(pFactory->GetName().ToUtf8(), "tabrix3");
    // Names: program strings 111 to 114, then the two fixed names.
    const struct {
        String aName;
        const char* pPattern;
        bool bOwn, bExport;
    } aRows[] = {
        {GetStringResource(STR_FILTER_NATIVE), "*.txd", true, true},
        {GetStringResource(STR_FILTER_OLDTABLE), "*.txd", false, false},
        {GetStringResource(STR_FILTER_LOTUS), "*.wk?", false, true},
        {GetStringResource(STR_FILTER_EXCEL), "*.xl?", false, false},
        {String(TX_FILTER_CSV), "*.csv", false, true},
        {String(TX_FILTER_DBF), "*.dbf", false, false},
    };
    // An ASSERT, since the loop below fetches filters by position and uses the pointers without a
    // check.
    ASSERT_EQ(pFactory->GetFilterCount(), std::size(aRows));
    for (uint16_t i = 0; i < std::size(aRows); ++i) {
        const PlxFilter* p = pFactory->GetFilter(i);
        SCOPED_TRACE(i);
        EXPECT_FALSE(p->aFilterName.IsEmpty());
        EXPECT_EQ(p->aFilterName.ToUtf8(), aRows[i].aName.ToUtf8());
        EXPECT_EQ(p->aWildcard.ToUtf8(), aRows[i].pPattern);
        // The flag bits are turned into bool before the comparison, as a masked value need not be
        // 1.
        EXPECT_EQ((p->nFlags & PLX_FILTER_OWN) != 0, aRows[i].bOwn);
        EXPECT_EQ((p->nFlags & PLX_FILTER_EXPORT) != 0, aRows[i].bExport);
    }
    // The two "*.txd" filters differ only by name.
    EXPECT_NE(pFactory->GetFilter(0)->aFilterName.ToUtf8(), pFactory->GetFilter(1)->aFilterName.ToUtf8());
    auto pShell = pFactory->Create();
    ASSERT_NE(pShell, nullptr);
    // The factory hands out the general shell type; the runtime type shows that it really made a
    // TxDocShell.
    EXPECT_TRUE(pShell->IsA(TxDocShell::StaticType()));
}

// ---- paint hints

TEST(TxDocShellTest, PostPaintClampsWidensAndBroadcasts) {
    TxDocShell aShell;
    HintLog aLog(aShell);
    // Expected areas by hand from the clamping and widening rules.
    const struct {
        const char* pName;
        uint16_t c1, r1, t1, c2, r2, t2, nFlags;
        // The corners the hint must carry. Widening moves each side out by one, so columns 3 to 5
        // and rows 4 to 6 become 2 to 6 and 3 to 7. Nothing passes the edges: 0 stays 0, 255 and
        // 8191 stay, and a start of 300, 9000 is pulled back to 255, 8191.
        uint16_t ec1, er1, ec2, er2;
    } aRows[] = {
        {"beyond the bounds", 300, 9000, 0, 400, 9000, 0, 0, 255, 8191, 255, 8191},
        {"widened", 3, 4, 0, 5, 6, 0, PAINT_FLAG_WIDEN, 2, 3, 6, 7},
        {"widened at the start", 0, 0, 0, 2, 2, 0, PAINT_FLAG_WIDEN, 0, 0, 3, 3},
        {"widened at the end", 250, 8000, 0, 255, 8191, 0, PAINT_FLAG_WIDEN, 249, 7999, 255, 8191},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pName);
        // One log serves all the rows, so it is emptied before each call; otherwise the count of
        // one hint would hold for the first row alone.
        aLog.aPaints.clear();
        aShell.PostPaint(r.c1, r.r1, r.t1, r.c2, r.r2, r.t2, PAINT_GRID | PAINT_LEFT, r.nFlags);
        ASSERT_EQ(aLog.aPaints.size(), 1u);
        const TxPaintHint& h = aLog.aPaints[0];
        EXPECT_EQ(h.GetParts(), PAINT_GRID | PAINT_LEFT);
        EXPECT_EQ(h.GetStart(), TxAddress(r.ec1, r.er1, r.t1));
        EXPECT_EQ(h.GetEnd(), TxAddress(r.ec2, r.er2, r.t2));
    }
    aLog.aPaints.clear();
    // The log keeps the order of the calls, so index 0 is the grid, 1 the extras and 2 the single
    // cell.
    aShell.PostPaintGridAll();
    aShell.PostPaintExtras();
    aShell.PostPaintCell(2, 3, 1);
    ASSERT_EQ(aLog.aPaints.size(), 3u);
    EXPECT_EQ(aLog.aPaints[0].GetStart(), TxAddress(0, 0, 0));
    // The last column, row and table, so this one hint covers the grids of all tables.
    EXPECT_EQ(aLog.aPaints[0].GetEnd(), TxAddress(255, 8191, 255));
    EXPECT_EQ(aLog.aPaints[0].GetParts(), PAINT_GRID);
    EXPECT_EQ(aLog.aPaints[1].GetParts(), PAINT_EXTRAS);
    EXPECT_EQ(aLog.aPaints[2].GetEnd(), TxAddress(2, 3, 1));
    // Sends a plain id hint rather than a paint hint, so it lands in the other list of the log.
    BroadcastDocChanged(aShell);
    ASSERT_EQ(aLog.aIds.size(), 1u);
    EXPECT_EQ(aLog.aIds[0], TX_HINT_DOCCHANGED);
}

// ---- the modified flag

class NullClient : public PlxStateClient {
public:
    // Does nothing with the answer: the test asks the bindings with IsDirty and needs a client
    // merely to have the two slots bound.
    void StateChanged(uint16_t, const PlxStateAnswer&) override {}
};

// Follows the flag through three settings, false to true, true to true and true to false, and
// looks after each at which slots were marked for a new query.
TEST(TxDocShellTest, ModifiedFlagInvalidatesOnlyOnChange) {
    PlxApplication aApp{String("Test")};
    TxDocShell::RegisterInterface(aApp);
    NullClient aClient;
    aApp.GetBindings().Bind(PLX_SID_SAVEDOC, aClient);
    aApp.GetBindings().Bind(TX_SID_STAT_MODIFIED, aClient);
    TxDocShell aShell;
    // Puts the shell on the dispatcher so that QueryState below can reach it.
    aApp.GetDispatcher().Push(aShell);

    aShell.SetDocumentModified(true);
    EXPECT_TRUE(aShell.IsModified());
    EXPECT_TRUE(aApp.GetBindings().IsDirty(PLX_SID_SAVEDOC));
    EXPECT_TRUE(aApp.GetBindings().IsDirty(TX_SID_STAT_MODIFIED));
    // The status-bar field shows "*" while the document is modified.
    PlxStateAnswer a = aApp.GetDispatcher().QueryState(TX_SID_STAT_MODIFIED);
    ASSERT_NE(a.pItem, nullptr);
    ASSERT_TRUE(a.pItem->IsA(PlxStringItem::StaticType()));
    EXPECT_EQ(static_cast<const PlxStringItem&>(*a.pItem).GetValue().ToUtf8(), "*");

    // Clears the marks left by the first change. Without this the slots would still be dirty
    // below, and setting the same value again could not be told from a real change.
    aApp.GetBindings().Update();
    aShell.SetDocumentModified(true);
    EXPECT_FALSE(aApp.GetBindings().IsDirty(PLX_SID_SAVEDOC));
    EXPECT_FALSE(aApp.GetBindings().IsDirty(TX_SID_STAT_MODIFIED));

    aShell.SetDocumentModified(false);
    EXPECT_TRUE(aApp.GetBindings().IsDirty(TX_SID_STAT_MODIFIED));
    a = aApp.GetDispatcher().QueryState(TX_SID_STAT_MODIFIED);
    ASSERT_NE(a.pItem, nullptr);
    // A blank, not an empty text, while it is not.
    EXPECT_EQ(static_cast<const PlxStringItem&>(*a.pItem).GetValue().ToUtf8(), " ");
    // The shell and the client are destroyed before the application, so both are taken out of it
    // here, while they still exist.
    aApp.GetDispatcher().Pop(aShell);
    aApp.GetBindings().Unbind(aClient);
}

TEST(TxDocShellTest, SamePrinterChangesNothing) {
    TxDocShell aShell;
    // A copy of the current settings, equal in all parts, for which SetPrinter reports no change;
    // a single differing member is enough to make it return true.
    TxPrinterInfo aSame = aShell.GetPrinter();
    EXPECT_FALSE(aShell.SetPrinter(aSame));
    TxPrinterInfo aLandscape = aSame;
    aLandscape.bLandscape = true;
    EXPECT_TRUE(aShell.SetPrinter(aLandscape));
    EXPECT_TRUE(aShell.GetPrinter().bLandscape);
}

// ---- the style organizer

TEST(TxDocShellTest, OrganizerCopiesAndRemovesStyles) {
    TxDocShell aSource;
    ASSERT_TRUE(aSource.InitNew());
    PlxStyleSheetPool& rFrom = *aSource.GetDocument()->GetStyleSheetPool();
    PlxStyleSheet& rBase = rFrom.Make(String("Basis"), PLX_STYLE_FAMILY_PARA, 0x1000);
    PlxStyleSheet& rChild = rFrom.Make(String("Kind"), PLX_STYLE_FAMILY_PARA, 0x1000);
    rChild.SetParent(String("Basis"));
    // Make appends, so the sheet made last sits at the end of the pool.
    const uint16_t nChild = uint16_t(rFrom.Count() - 1);

    // Runs the same steps in an ordinary shell and in one of mode 3, which handles styles alone.
    // The pools must end up equal; the difference is that mode 3 sends no paint hints.
    for (uint16_t nMode : {0, 3}) {
        SCOPED_TRACE(nMode);
        TxDocShell aTarget(nMode);
        ASSERT_TRUE(aTarget.InitNew());
        PlxStyleSheetPool& rTo = *aTarget.GetDocument()->GetStyleSheetPool();
        rTo.Make(String("Basis"), PLX_STYLE_FAMILY_PARA, 0x1000);
        rTo.Make(String("Kind"), PLX_STYLE_FAMILY_PARA, 0x1000);  // replaced by the copy
        HintLog aLog(aTarget);
        const uint16_t nCount = rTo.Count();
        // 0xFFFF leaves the position to the shell, which writes back where the copy went. A
        // position given by the caller, like the 2 further down, is refused.
        uint16_t nTarget = 0xFFFF, nDeleted = 0;
        ASSERT_TRUE(aTarget.OrganizerCopy(aSource, 0, nChild, nTarget, nDeleted));
        // The old "Kind" was the last sheet, at index nCount - 1, and that is the index reported
        // as deleted. One sheet goes and one comes, so the count below stays the same.
        EXPECT_EQ(nDeleted, nCount - 1);
        EXPECT_EQ(rTo.Count(), nCount);
        ASSERT_LT(nTarget, rTo.Count());
        EXPECT_EQ(rTo.GetSheet(nTarget)->GetName().ToUtf8(), "Kind");
        // The target's own "Kind" had no parent, so this name can only have come with the copy.
        EXPECT_EQ(rTo.GetSheet(nTarget)->GetParent().ToUtf8(), "Basis");
        EXPECT_TRUE(aTarget.IsModified());
        EXPECT_EQ(aLog.aPaints.size(), nMode == 3 ? 0u : 1u);

        // Removing the parent leaves the child without one.
        const uint16_t nBase = uint16_t(nCount - 2);
        // Guards the index: "Kind" was taken out and added again at the end, which leaves "Basis"
        // next to last, at nCount - 2.
        ASSERT_EQ(rTo.GetSheet(nBase)->GetName().ToUtf8(), "Basis");
        ASSERT_TRUE(aTarget.OrganizerRemove(0, nBase));
        EXPECT_EQ(rTo.Find(String("Basis"), PLX_STYLE_FAMILY_PARA), nullptr);
        EXPECT_TRUE(rTo.Find(String("Kind"), PLX_STYLE_FAMILY_PARA)->GetParent().IsEmpty());
        // The log is not cleared in between, so the removal adds one hint to the one from the
        // copy.
        EXPECT_EQ(aLog.aPaints.size(), nMode == 3 ? 0u : 2u);
        // Other regions and given target positions are the framework's.
        uint16_t nGiven = 2;
        EXPECT_FALSE(aTarget.OrganizerCopy(aSource, 1, 0, nTarget, nDeleted));
        EXPECT_FALSE(aTarget.OrganizerCopy(aSource, 0, 0, nGiven, nDeleted));
    }
    (void)rBase;
}

// ---- native files through the shell

TEST(TxDocShellTest, NewSaveOpenSaveAgainRoundTrip) {
    ScriptedDialogs aBoxes;
    TempDir aDir;
    TxDocShell aShell;
    ASSERT_TRUE(aShell.InitNew());
    EXPECT_TRUE(aShell.GetDocument()->HasTable(0));
    EXPECT_FALSE(aShell.IsModified());
    Fill(*aShell.GetDocument());
    // Brings the formula results up to date, so that the reopened document is compared with
    // finished values.
    aShell.GetDocument()->CalcAll();
    aShell.SetDocumentModified(true);
    // Returns false without a message; the check of unexpected boxes at the end of the test covers
    // this call too.
    EXPECT_FALSE(aShell.SaveFile());  // no file yet: the caller asks for a name

    ASSERT_TRUE(aShell.SaveFileAs(aDir.Name("a.txd")));
    EXPECT_FALSE(aShell.IsModified());
    EXPECT_TRUE(aShell.HasStreams());
    EXPECT_EQ(aShell.GetTitle().ToUtf8(), "a.txd");

    TxDocShell aOpened;
    ASSERT_TRUE(aOpened.OpenFile(aDir.Name("a.txd")));
    EXPECT_FALSE(aOpened.IsModified());
    ExpectSameCells(*aShell.GetDocument(), *aOpened.GetDocument());
    // The sum of A1:A3 and Tabelle2.A1. Next to -1.5e300 the other three numbers are below the
    // precision of a double, so the order of the additions does not matter.
    EXPECT_DOUBLE_EQ(aOpened.GetDocument()->GetValue(1, 2, 0), 4.0 - 1.5e300 + 0.1 + 10.0);

    // A change saved into the same file, and read again.
    aOpened.GetDocument()->SetString(4, 4, 0, String("neu"));
    // The cell was written straight into the document, whereas the flag belongs to the shell, so
    // it is set by hand as after an edit.
    aOpened.SetDocumentModified(true);
    ASSERT_TRUE(aOpened.SaveFile());
    EXPECT_FALSE(aOpened.IsModified());
    TxDocShell aAgain;
    ASSERT_TRUE(aAgain.OpenFile(aDir.Name("a.txd")));
    ExpectSameCells(*aOpened.GetDocument(), *aAgain.GetDocument());
    EXPECT_EQ(CellText(*aAgain.GetDocument(), 4, 4), "neu");

    // Save-as to a second name leaves the first file alone.
    std::string aFirst = ReadFile(aDir.File("a.txd"));
    ASSERT_TRUE(aAgain.SaveFileAs(aDir.Name("b.txd")));
    EXPECT_EQ(ReadFile(aDir.File("a.txd")), aFirst);
    // After saving under a new name the shell belongs to the new file, and a later SaveFile would
    // go there.
    EXPECT_EQ(aAgain.GetFileName().ToUtf8(), aDir.File("b.txd"));
    EXPECT_TRUE(aBoxes.GetUnexpected().empty());
}

TEST(TxDocShellTest, ShellSavesWhatTheBareDocumentLoads) {
    ScriptedDialogs aBoxes;
    TempDir aDir;
    TxDocShell aShell;
    ASSERT_TRUE(aShell.InitNew());
    Fill(*aShell.GetDocument());
    ASSERT_TRUE(aShell.SaveFileAs(aDir.Name("c.txd")));
    TxDocument aBare;
    // Reads the file into a document that has no shell, which shows that the file is complete
    // without anything the shell keeps in memory.
    ASSERT_TRUE(TxLoadNativeDocument(aDir.Name("c.txd"), aBare));
    ExpectSameCells(*aShell.GetDocument(), aBare);
}

TEST(TxDocShellTest, StyleOrganizerModeReadsAndWritesOnlyStyles) {
    ScriptedDialogs aBoxes;
    TempDir aDir;
    TxDocShell aShell;
    ASSERT_TRUE(aShell.InitNew());
    Fill(*aShell.GetDocument());
    ASSERT_TRUE(aShell.SaveFileAs(aDir.Name("s.txd")));
    // Mode 3 reads the styles and leaves the content alone: the file holds two tables, yet the
    // document has none afterwards, while HasStreams still reports the streams as found.
    TxDocShell aStyles(3);
    ObStorage aStorage(aDir.Name("s.txd"), STREAM_READ);
    ASSERT_TRUE(aStyles.Load(aStorage));
    EXPECT_FALSE(aStyles.GetDocument()->HasTable(0));
    EXPECT_TRUE(aStyles.HasStreams());
}

// Failed saves: the old file stays byte for byte, the document modified,
// and the user reads why.
TEST(TxDocShellTest, FailedSaveKeepsOldFileAndModifiedFlag) {
    TempDir aDir;
    TxDocShell aShell;
    ASSERT_TRUE(aShell.InitNew());
    Fill(*aShell.GetDocument());
    ASSERT_TRUE(aShell.SaveFileAs(aDir.Name("old.txd")));
    // The reference for the comparison after the failed save, taken before the document grows.
    const std::string aOld = ReadFile(aDir.File("old.txd"));

    // A much bigger document does not fit under a small file size limit.
    for (uint16_t r = 0; r < 2000; ++r) aShell.GetDocument()->SetValue(5, r, 0, r * 1.25);
    aShell.SetDocumentModified(true);
    {
        ScriptedDialogs aBoxes;
        aBoxes.ExpectBox(BOX_ERROR, String("konnte nicht als"), RET_OK);
        // A write past the limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write fail with an error that the shell can report.
        void (*pOld)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit aLimit{};
        getrlimit(RLIMIT_FSIZE, &aLimit);
        // Only the soft limit is lowered. The hard limit stays as it was, because a process
        // without privileges could not raise it again afterwards.
        rlimit aSmall = aLimit;
        // Leaves room for the old file and 512 bytes more, far too little for the 2000 added
        // values. The limit counts for each file, so a temporary copy runs into it as well.
        aSmall.rlim_cur = rlim_t(aOld.size() + 512);
        setrlimit(RLIMIT_FSIZE, &aSmall);
        // The result is kept and checked after the limit is back, so no test output is written
        // under the small limit and no early return can leave it in force.
        bool bSaved = aShell.SaveFile();
        // The limit goes back before the signal handler; in the other order a write in between
        // could still end the process.
        setrlimit(RLIMIT_FSIZE, &aLimit);
        std::signal(SIGXFSZ, pOld);
        EXPECT_FALSE(bSaved);
        EXPECT_TRUE(aShell.IsModified());
        EXPECT_EQ(aBoxes.GetPending(), 0u);
        EXPECT_TRUE(aBoxes.GetUnexpected().empty());
    }
    EXPECT_EQ(ReadFile(aDir.File("old.txd")), aOld);
    size_t nFiles = 0;
    // Adds 1 for a regular file and 0 for anything else, so a temporary file left by the failed
    // save would raise the count to 2.
    for (const auto& e : fs::directory_iterator(aDir.File(""))) nFiles += e.is_regular_file();
    EXPECT_EQ(nFiles, 1u) << "no temporary file is left";

    // A folder of that name is not replaced.
    fs::create_directory(aDir.File("folder.txd"));
    ScriptedDialogs aBoxes;
    aBoxes.ExpectBox(BOX_ERROR, String("konnte nicht als"), RET_OK);
    EXPECT_FALSE(aShell.SaveFileAs(aDir.Name("folder.txd")));
    EXPECT_TRUE(fs::is_directory(aDir.File("folder.txd")));
    // Still set from the failed save above, as this second failure must not clear it either.
    EXPECT_TRUE(aShell.IsModified());
    EXPECT_TRUE(aBoxes.GetUnexpected().empty());
}

// Files that cannot be opened: one German box each, no half-filled
// document, nothing on disk changed.
TEST(TxDocShellTest, BadFilesGiveOneMessageAndNoDocument) {
    TempDir aDir;
    {
        TxDocShell aShell;
        ASSERT_TRUE(aShell.InitNew());
        Fill(*aShell.GetDocument());
        ScriptedDialogs aNone;
        ASSERT_TRUE(aShell.SaveFileAs(aDir.Name("good.txd")));
    }
    const std::string aGood = ReadFile(aDir.File("good.txd"));
    // Half of a good file: the beginning is still recognised as the native format, so the error
    // arises while loading and not while detecting.
    WriteFile(aDir.File("truncated.txd"), aGood.substr(0, aGood.size() / 2));
    {
        // A compound file with another stream only.
        ObStorage aStorage(aDir.Name("nostreams.txd"), STREAM_READWRITE);
        auto pStream = aStorage.OpenStream(String("Andere"));
        *pStream << uint32_t(7);
        // The stream is released before the storage is committed, here and in the next block.
        pStream.reset();
        ASSERT_TRUE(aStorage.Commit());
    }
    {
        // Only the style stream: the content stream is missing.
        TxDocument aDoc;
        ObStorage aStorage(aDir.Name("halfstreams.txd"), STREAM_READWRITE);
        auto pStream = aStorage.OpenStream(String(TX_STREAM_STYLES));
        ASSERT_TRUE(aDoc.SavePool(*pStream));
        pStream.reset();
        ASSERT_TRUE(aStorage.Commit());
    }
    WriteFile(aDir.File("text.txd"), "nur ein Text\r\n");
    fs::create_directory(aDir.File("folder.txd"));

    const PlxFilter& rNative = Filter(STR_FILTER_NATIVE);
    const struct {
        const char* pName;
        const char* pFile;
        // Null lets the shell detect the format, a given filter goes straight to loading. That
        // decides the message: without a filter unusable content is an unknown format, with the
        // native filter a missing stream counts as damage. The two missing files take both ways
        // and must give the same text.
        const PlxFilter* pFilter;
        const char* pTextPart;
    } aRows[] = {
        {"missing file", "missing.txd", nullptr, "nicht gefunden"},
        {"a folder", "folder.txd", nullptr, "nicht gefunden"},
        {"a plain text", "text.txd", nullptr, "Format der Datei"},
        {"a compound file without the streams", "nostreams.txd", nullptr, "Format der Datei"},
        {"the content stream missing", "halfstreams.txd", &rNative, "beschädigt"},
        {"a truncated file", "truncated.txd", nullptr, "beschädigt"},
        {"vanished before the load", "gone.txd", &rNative, "nicht gefunden"},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pName);
        // Folders and missing files have no bytes to compare; they get an empty string, which
        // skips the comparison at the end of the loop.
        std::string aBefore = fs::exists(aDir.File(r.pFile)) && fs::is_regular_file(aDir.File(r.pFile))
                                  ? ReadFile(aDir.File(r.pFile))
                                  : std::string();
        ScriptedDialogs aBoxes;
        // The literals hold umlauts in UTF-8, so they need FromUtf8; the plain constructor would
        // read each byte as a character.
        aBoxes.ExpectBox(BOX_ERROR, String::FromUtf8(r.pTextPart), RET_OK);
        TxDocShell aShell;
        EXPECT_FALSE(aShell.OpenFile(aDir.Name(r.pFile), r.pFilter));
        // InitNew was not called, so a count above 0 could only stem from a load that stopped
        // halfway.
        EXPECT_EQ(aShell.GetDocument()->GetTableCount(), 0);
        EXPECT_FALSE(aShell.HasStreams());
        EXPECT_EQ(aBoxes.GetPending(), 0u);
        for (const String& rBox : aBoxes.GetUnexpected()) ADD_FAILURE() << rBox.ToUtf8();
        if (!aBefore.empty()) {
            EXPECT_EQ(ReadFile(aDir.File(r.pFile)), aBefore);
        }
    }
    EXPECT_EQ(ReadFile(aDir.File("good.txd")), aGood);
    EXPECT_FALSE(fs::exists(aDir.File("missing.txd")));

    if (geteuid() != 0) {  // root reads every file
        // Without any permission the file exists but cannot be opened, which must read differently
        // from a file that is not found.
        fs::permissions(aDir.File("good.txd"), fs::perms::none);
        ScriptedDialogs aBoxes;
        aBoxes.ExpectBox(BOX_ERROR, String("Zugriff verweigert"), RET_OK);
        TxDocShell aShell;
        EXPECT_FALSE(aShell.OpenFile(aDir.Name("good.txd")));
        EXPECT_TRUE(aBoxes.GetUnexpected().empty());
        fs::permissions(aDir.File("good.txd"), fs::perms::owner_all);
    }
}

// ---- imports and exports

TEST(TxDocShellTest, ForeignFilesOpenThroughTheirFilters) {
    // Expected cells from the fixtures' sources (tests/data/app/make_fixtures.sh).
    const struct {
        const char* pName;
        const char* pFile;
        const PlxFilter* pFilter;  // null: detected
    } aRows[] = {
        {"BIFF5 workbook by gnumeric", "biff5.xls", nullptr},
        {"BIFF2 worksheet by SheetJS", "biff2.xls", nullptr},
        {"WK1 worksheet by SheetJS", "sheet.wk1", nullptr},
        {"dBase III table by python3-dbf", "table3.dbf", &Filter(TX_FILTER_DBF)},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pName);
        ScriptedDialogs aBoxes;
        TxDocShell aShell;
        // Opened by the shell itself, so the three rows without a filter also test the detection;
        // the dBase table is opened with its filter named.
        ASSERT_TRUE(aShell.OpenFile(String::FromUtf8(kData + r.pFile), r.pFilter));
        const TxDocument& rDoc = *aShell.GetDocument();
        std::string aName = CellText(rDoc, 0, 0);
        // The cast is needed because toupper is undefined for negative values, which a plain char
        // may have.
        for (char& c : aName) c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(aName, "NAME");  // dBase field names come in capitals
        // The four files share one layout: a heading in row 0, then "Alpha" with the number 1
        // beside it, so one set of checks serves them all.
        EXPECT_EQ(CellText(rDoc, 0, 1), "Alpha");
        EXPECT_DOUBLE_EQ(rDoc.GetValue(1, 1, 0), 1.0);
        EXPECT_FALSE(aShell.IsModified());
        // A converted file is no native file: Save asks for a name.
        EXPECT_TRUE(aShell.GetFileName().IsEmpty());
        EXPECT_TRUE(aBoxes.GetUnexpected().empty());
    }
}

TEST(TxDocShellTest, ConvertFromDispatchesByFilterName) {
    TempDir aDir;
    // Inside quotes a doubled quote stands for one, so the text comes out as a ~x~ "y". The second
    // field is quoted as well and still arrives as the number 2.
    WriteFile(aDir.File("in.csv"), "\"Name\";\"Wert\"\r\n\"a ~x~ \"\"y\"\"\";\"2\"\r\n");
    // The length of 16 covers the 14 characters of the text and the two control bytes; 20 zero
    // bytes follow in place of a table.
    WriteFile(aDir.File("old.txd"), std::string("Quarne-Tabelle\x0A\x0D", 16) + std::string(20, '\0'));
    // The length is given because the data starts with a zero byte, at which a plain literal would
    // end and leave an empty file.
    WriteFile(aDir.File("bad.wk1"), std::string("\x00\x00\x02\x00\x06\x04\xFF\x00", 8));
    {
        ScriptedDialogs aBoxes;
        TxDocShell aShell;
        ObMedium aMedium(aDir.Name("in.csv"), STREAM_READ);
        // Calls the conversion directly, past the detection and the messages of OpenFile, so that
        // boxes seen in this test come from the conversion itself.
        ASSERT_TRUE(aShell.ConvertFrom(aMedium, Filter(TX_FILTER_CSV)));
        // The text import reads doubled quotes as the writer writes them and
        // leaves tildes alone.
        EXPECT_EQ(CellText(*aShell.GetDocument(), 0, 1), "a ~x~ \"y\"");
        EXPECT_DOUBLE_EQ(aShell.GetDocument()->GetValue(1, 1, 0), 2.0);
        EXPECT_TRUE(aBoxes.GetUnexpected().empty());
    }
    // Failures of the importers are failures of ConvertFrom.
    const struct {
        const char* pName;
        const char* pFile;
        const PlxFilter* pFilter;
    } aFailing[] = {
        {"older table format, damaged", "old.txd", &Filter(STR_FILTER_OLDTABLE)},
        {"Lotus, damaged", "bad.wk1", &Filter(STR_FILTER_LOTUS)},
    };
    for (const auto& r : aFailing) {
        SCOPED_TRACE(r.pName);
        ScriptedDialogs aBoxes;
        TxDocShell aShell;
        ObMedium aMedium(aDir.Name(r.pFile), STREAM_READ);
        // These two importers report failure by the return value alone: no box is announced and
        // none may appear.
        EXPECT_FALSE(aShell.ConvertFrom(aMedium, *r.pFilter));
        EXPECT_TRUE(aBoxes.GetUnexpected().empty());
    }
    {
        // The Excel import tells the user why itself.
        ScriptedDialogs aBoxes;
        aBoxes.ExpectBox(BOX_ERROR, String("Excel 97"), RET_OK);
        TxDocShell aShell;
        ObMedium aMedium(String::FromUtf8(kData + "biff8.xls"), STREAM_READ);
        EXPECT_FALSE(aShell.ConvertFrom(aMedium, Filter(STR_FILTER_EXCEL)));
        EXPECT_TRUE(aBoxes.GetUnexpected().empty());
        EXPECT_EQ(aBoxes.GetPending(), 0u);
    }
    {
        // A failed table import reports failure after its own message.
        ScriptedDialogs aBoxes;
        aBoxes.ExpectBox(BOX_ERROR, String("Fehler beim Importieren"), RET_OK);
        TxDocShell aShell;
        ObMedium aMedium(aDir.Name("in.csv"), STREAM_READ);
        // A text file read as a dBase table, which must fail.
        EXPECT_FALSE(aShell.ConvertFrom(aMedium, Filter(TX_FILTER_DBF)));
        EXPECT_EQ(aBoxes.GetPending(), 0u);
        EXPECT_TRUE(aBoxes.GetUnexpected().empty());
    }
    {
        ScriptedDialogs aBoxes;
        TxDocShell aShell;
        ObMedium aMedium(aDir.Name("in.csv"), STREAM_READ);
        PlxFilter aEmpty;
        // A filter without a name is refused silently, while an unknown name is refused with a
        // message that ends in that name.
        EXPECT_FALSE(aShell.ConvertFrom(aMedium, aEmpty));  // no box
        PlxFilter aOther;
        aOther.aFilterName = String("Fremd");
        String aExpected = GetStringResource(STR_UNKNOWN_FILTER) + String("Fremd");
        aBoxes.ExpectBox(BOX_ERROR, aExpected, RET_OK);
        EXPECT_FALSE(aShell.ConvertFrom(aMedium, aOther));
        EXPECT_EQ(aBoxes.GetPending(), 0u);
        EXPECT_TRUE(aBoxes.GetUnexpected().empty());
    }
}

TEST(TxDocShellTest, LotusExportTellsOfCharactersTheFileLacks) {
    TempDir aDir;
    TxDocShell aShell;
    ASSERT_TRUE(aShell.InitNew());
    // The byte \x80 is the euro sign in the Windows character set.
    aShell.GetDocument()->SetString(0, 0, 0, String("Preis in \x80"));
    ScriptedDialogs aBoxes;
    aBoxes.ExpectBox(BOX_INFO, String("als ? gespeichert"), RET_OK);
    // A replaced character does not make the save fail: the result is true and the box is for
    // information.
    ASSERT_TRUE(aShell.SaveFileAs(aDir.Name("euro.wk1"), &Filter(STR_FILTER_LOTUS)));
    EXPECT_EQ(aBoxes.GetPending(), 0u);
    EXPECT_TRUE(aBoxes.GetUnexpected().empty());
}

TEST(TxDocShellTest, CsvComesBackAsItWentOut) {
    TempDir aDir;
    // Texts that collide with the format: tildes, quotes, the separator, a line break inside a
    // field, and a quote between tildes. Each must return as one cell in its own row.
    const char* aTexts[] = {"~Tilde~", "Er sagte \"ja\"", "a;b", "zwei\nZeilen", "~\"~"};
    {
        TxDocShell aShell;
        ASSERT_TRUE(aShell.InitNew());
        // The cells are built as text cells and put in place directly, so the texts do not pass
        // through the interpretation of typed input.
        for (uint16_t i = 0; i < std::size(aTexts); ++i)
            aShell.GetDocument()->PutCell(0, i, 0, new TxStringCell(String::FromUtf8(aTexts[i])));
        ScriptedDialogs aBoxes;
        ASSERT_TRUE(aShell.SaveFileAs(aDir.Name("rund.csv"), &Filter(TX_FILTER_CSV)));
        EXPECT_TRUE(aBoxes.GetUnexpected().empty());
    }
    ScriptedDialogs aBoxes;
    TxDocShell aBack;
    ASSERT_TRUE(aBack.OpenFile(aDir.Name("rund.csv"), &Filter(TX_FILTER_CSV)));
    for (uint16_t i = 0; i < std::size(aTexts); ++i) EXPECT_EQ(CellText(*aBack.GetDocument(), 0, i), aTexts[i]) << i;
    EXPECT_TRUE(aBoxes.GetUnexpected().empty());
}

TEST(TxDocShellTest, CsvWithABadLineKeepsTheRecordsBeforeIt) {
    TempDir aDir;
    // The fourth line has three fields where the heading has two. Rows 0 to 2 are read before it,
    // and the import stops there, so the record with D is not taken either.
    WriteFile(aDir.File("bad.csv"), "Name;Wert\r\nA;1\r\nB;2\r\nC;3;4\r\nD;5\r\n");
    ScriptedDialogs aBoxes;
    aBoxes.ExpectBox(BOX_ERROR, String("Zeile 4"), RET_OK);
    TxDocShell aShell;
    // The call succeeds in spite of the error box, because the records before the bad line are
    // kept.
    ASSERT_TRUE(aShell.OpenFile(aDir.Name("bad.csv"), &Filter(TX_FILTER_CSV)));
    const TxDocument& rDoc = *aShell.GetDocument();
    EXPECT_EQ(CellText(rDoc, 0, 2), "B");
    EXPECT_DOUBLE_EQ(rDoc.GetValue(1, 2, 0), 2.0);
    // Row 3 would hold the bad record; empty, it shows that no part of it was stored and that the
    // next record did not move up.
    EXPECT_EQ(rDoc.GetCellType(0, 3, 0), CELLTYPE_NONE);
    EXPECT_EQ(aBoxes.GetPending(), 0u);
    EXPECT_TRUE(aBoxes.GetUnexpected().empty());
}

TEST(TxDocShellTest, ExcelImportSaysWhatItLeftOut) {
    TempDir aDir;
    const std::string aWhole = ReadFile(kData + "biff3.xls");
    // Makes sure that the subtraction of 20 below cannot wrap around if the input file is missing
    // and reads as empty.
    ASSERT_GT(aWhole.size(), 40u);
    WriteFile(aDir.File("cut.xls"), aWhole.substr(0, aWhole.size() - 20));
    WriteFile(aDir.File("empty.xls"), "");
    const struct {
        const char* pName;
        const char* pFile;
        const char* pText;  // part of the one message
    } aRows[] = {
        {"a file cut inside its sheet", "cut.xls", "abgeschnitten"},
        {"a file of 0 bytes", "empty.xls", "keine Excel-Tabelle"},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pName);
        ScriptedDialogs aBoxes;
        // An information box, not an error: the import tells what is lacking and still counts as
        // done, even for the file of 0 bytes, so OpenFile returns true.
        aBoxes.ExpectBox(BOX_INFO, String::FromUtf8(r.pText), RET_OK);
        TxDocShell aShell;
        EXPECT_TRUE(aShell.OpenFile(aDir.Name(r.pFile), &Filter(STR_FILTER_EXCEL)));
        EXPECT_EQ(aBoxes.GetPending(), 0u);
        EXPECT_TRUE(aBoxes.GetUnexpected().empty());
    }
    {
        // What was read before the cut stays.
        ScriptedDialogs aBoxes;
        aBoxes.ExpectBox(BOX_INFO, String("abgeschnitten"), RET_OK);
        TxDocShell aShell;
        // Without a filter this time, so the cut file must still be recognised by its beginning.
        ASSERT_TRUE(aShell.OpenFile(aDir.Name("cut.xls")));
        EXPECT_EQ(CellText(*aShell.GetDocument(), 0, 1), "Alpha");
        EXPECT_EQ(aBoxes.GetPending(), 0u);
    }
}

TEST(TxDocShellTest, ConvertToWritesLotusAndCsvOnly) {
    TempDir aDir;
    TxDocShell aShell;
    ASSERT_TRUE(aShell.InitNew());
    Fill(*aShell.GetDocument());
    {
        // Two tables: the WK1 file holds the first, and the user hears it.
        ScriptedDialogs aBoxes;
        aBoxes.ExpectBox(BOX_INFO, String("weitere Tabellen"), RET_OK);
        ASSERT_TRUE(aShell.SaveFileAs(aDir.Name("out.wk1"), &Filter(STR_FILTER_LOTUS)));
        EXPECT_EQ(aBoxes.GetPending(), 0u);
        EXPECT_TRUE(aBoxes.GetUnexpected().empty());
        TxDocShell aBack;
        // Detected by its content and read back with the Lotus import, so the checks below cover
        // writing and reading together.
        ASSERT_TRUE(aBack.OpenFile(aDir.Name("out.wk1")));
        EXPECT_DOUBLE_EQ(aBack.GetDocument()->GetValue(0, 0, 0), 4.0);
        EXPECT_EQ(CellText(*aBack.GetDocument(), 1, 0), "Text \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F");
    }
    for (uint16_t nString : {STR_FILTER_EXCEL, STR_FILTER_OLDTABLE}) {
        ScriptedDialogs aBoxes;
        aBoxes.ExpectBox(BOX_ERROR, GetStringResource(STR_EXPORT_NOT_OFFERED), RET_OK);
        ObMedium aMedium(aDir.Name("no.xls"), STREAM_READWRITE);
        EXPECT_FALSE(aShell.ConvertTo(aMedium, Filter(nString)));
        // The refusal comes before anything is written, so not even an empty file may appear,
        // although the medium was opened for writing.
        EXPECT_FALSE(fs::exists(aDir.File("no.xls")));
        EXPECT_TRUE(aBoxes.GetUnexpected().empty());
    }
    {
        // A write that fails (the file size limit) is a failure: the old
        // file stays as it was.
        WriteFile(aDir.File("old.csv"), "alt\r\n");
        ScriptedDialogs aBoxes;
        aBoxes.ExpectBox(BOX_ERROR, String("nicht als"), RET_OK);
        void (*pOld)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit aLimit{};
        getrlimit(RLIMIT_FSIZE, &aLimit);
        rlimit aSmall = aLimit;
        // The first row of the filled table alone is longer than 16 bytes, so the export cannot
        // fit. The limit is set after old.csv was written and is lifted again before the results
        // are checked.
        aSmall.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &aSmall);
        bool bSaved = aShell.SaveFileAs(aDir.Name("old.csv"), &Filter(TX_FILTER_CSV));
        setrlimit(RLIMIT_FSIZE, &aLimit);
        std::signal(SIGXFSZ, pOld);
        EXPECT_FALSE(bSaved);
        // The old content is intact, so the failed export did not write over the target.
        EXPECT_EQ(ReadFile(aDir.File("old.csv")), "alt\r\n");
        EXPECT_EQ(aBoxes.GetPending(), 0u);
        EXPECT_TRUE(aBoxes.GetUnexpected().empty());
    }
    {
        // An export into a folder that does not exist is a failure, told once.
        ScriptedDialogs aBoxes;
        aBoxes.ExpectBox(BOX_ERROR, String("nicht als"), RET_OK);
        // The one expected box stands for the whole failure: neither the conversion nor the save
        // may add a second one.
        EXPECT_FALSE(aShell.SaveFileAs(aDir.Name("nowhere/out.csv"), &Filter(TX_FILTER_CSV)));
        EXPECT_EQ(aBoxes.GetPending(), 0u);
        EXPECT_TRUE(aBoxes.GetUnexpected().empty());
    }
}

}  // namespace

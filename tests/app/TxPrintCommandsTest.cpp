// Datei > Drucken... through the dispatcher: the print dialog answered by the
// script into a PDF file, read back with poppler; a cancelled dialog prints
// nothing; a file that cannot be written and an empty document each get
// their German message. The preview: its pages, zoom and printing. The page
// style dialog's changes reach the style, the breaks and the printout.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TxTestWindow.h"
#include "app/TxDocShell.h"
#include "app/TxFileCommands.h"
#include "app/TxFormatCommands.h"
#include "app/TxPreviewDialog.h"
#include "app/TxPrintCommands.h"
#include "core/TxDocument.h"
#include "core/TxPageItems.h"
#include "core/TxStyleSheet.h"
#include "core/TxTable.h"
#include "dialogs/TxChartDialog.h"
#include "dialogs/TxPageStyleDialog.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"
#include "plxapp/PlxApplication.h"
#include "plxapp/PlxUndoManager.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxStringItem.h"
#include "view/TxViewFunc.h"
#include "view/print/TxPagePrinter.h"

namespace {

namespace fs = std::filesystem;

// Runs a shell command and returns what it writes to standard output, read in blocks of up to 4096
// bytes. Standard error is not caught unless the command redirects it. If the pipe cannot be
// opened the result is an empty string, and the exit status is not looked at, so callers judge by
// the text alone.
std::string RunCommand(const std::string& rCommand) {
    std::string aOut;
    if (FILE* p = popen(rCommand.c_str(), "r")) {
        char a[4096];
        size_t n;
        while ((n = fread(a, 1, sizeof a, p)) > 0) aOut.append(a, n);
        pclose(p);
    }
    return aOut;
}

// Drives the print commands without a document window: each test opens its document with
// PLX_SID_NEWDOC and reaches it as the current one of aList_. aBoxes_ is declared before the
// application, so the scripted answers are in place before it is built and outlive it.
class PrintCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X's, so the template has to be a writable array
        // and not a string literal.
        char aTemplate[] = "/tmp/txprintcmd-test-XXXXXX";
        ASSERT_NE(mkdtemp(aTemplate), nullptr);
        aDir_ = aTemplate;
        // aPoolOwner_ is never printed; it only lends the application its item pool.
        aApp_.SetPool(aPoolOwner_.GetPool());
        aList_.Install(aApp_);
    }
    void TearDown() override {
        // Both sides of the script are checked after each test: a box nobody announced and an
        // announced one that never came. The tests can therefore expect a dialog without counting
        // it themselves.
        for (const String& r : aBoxes_.GetUnexpected()) ADD_FAILURE() << "unexpected " << r.ToUtf8();
        EXPECT_EQ(aBoxes_.GetPending(), 0u);
        fs::remove_all(aDir_);
    }
    std::string Path(const std::string& rName) const { return aDir_ + "/" + rName; }
    // bDone is false for a cancelled dialog as well as for a failed printout; only the scripted
    // boxes tell the two apart.
    bool Print() { return aApp_.GetDispatcher().Execute(PLX_SID_PRINTDOC).bDone; }

    std::string aDir_;
    ScriptedDialogs aBoxes_;
    PlxApplication aApp_{String("Test")};
    TxDocument aPoolOwner_;
    TxDocumentList aList_;
};

TEST_F(PrintCommandsTest, PrintsIntoAPdfFileThroughTheDialog) {
    EXPECT_FALSE(aApp_.GetDispatcher().QueryState(PLX_SID_PRINTDOC).IsEnabled());  // no document
    ASSERT_TRUE(aApp_.GetDispatcher().Execute(PLX_SID_NEWDOC).bDone);
    EXPECT_TRUE(aApp_.GetDispatcher().QueryState(PLX_SID_PRINTDOC).IsEnabled());
    TxDocument& rDoc = *aList_.GetCurrent()->GetDocument();
    // Row r holds r + 1, so the last row, 199, shows 200.
    for (uint16_t r = 0; r < 200; ++r) rDoc.SetValue(0, r, 0, r + 1);

    // The answer must be queued before Print(), because the dialog opens and closes within that
    // call.
    aBoxes_.ExpectPrint(true, String(Path("alle.pdf").c_str()));
    ASSERT_TRUE(Print());
    const std::string aInfo = RunCommand("pdfinfo '" + Path("alle.pdf") + "'");
    // The spaces are pdfinfo's own column padding. The line end belongs to the match, or 4 would
    // also fit 40.
    EXPECT_NE(aInfo.find("Pages:           4\n"), std::string::npos) << aInfo;
    const std::string aText = RunCommand("pdftotext -layout '" + Path("alle.pdf") + "' -");
    EXPECT_NE(aText.find("Seite 4"), std::string::npos);
    // The value of the last row shows that the printout reaches the end of the data.
    EXPECT_NE(aText.find("200"), std::string::npos);

    // Pages 2 to 3 of the dialog's range.
    aBoxes_.ExpectPrint(true, String(Path("teil.pdf").c_str()), 2, 3);
    ASSERT_TRUE(Print());
    const std::string aPart = RunCommand("pdftotext -layout '" + Path("teil.pdf") + "' -");
    EXPECT_NE(aPart.find("Seite 2"), std::string::npos);
    EXPECT_NE(aPart.find("Seite 3"), std::string::npos);
    // The pages keep the numbers they have in the whole document: the two-page file says 2 and 3,
    // not 1 and 2.
    EXPECT_EQ(aPart.find("Seite 4"), std::string::npos);

    // No error box is scripted here, so a message after a cancel would fail the test in TearDown.
    aBoxes_.ExpectPrint(false, String());
    EXPECT_FALSE(Print());
}

TEST_F(PrintCommandsTest, FailuresAreToldInGerman) {
    ASSERT_TRUE(aApp_.GetDispatcher().Execute(PLX_SID_NEWDOC).bDone);
    // Only the box is scripted and no print dialog: the empty document has to be noticed before
    // the user is asked for anything.
    aBoxes_.ExpectBox(BOX_ERROR, String("nichts zu drucken"), RET_OK);
    EXPECT_FALSE(Print());  // an empty document

    // One cell gives the document something to print, so the next failure comes from the file and
    // not from an empty document.
    aList_.GetCurrent()->GetDocument()->SetValue(0, 0, 0, 1);
    // The dialog is accepted here; the missing folder shows only when the printing starts, hence a
    // dialog first and then a box.
    aBoxes_.ExpectPrint(true, String("/kein-ordner/x.pdf"));
    aBoxes_.ExpectBox(BOX_ERROR, String("konnte nicht gestartet werden"), RET_OK);
    EXPECT_FALSE(Print());
    EXPECT_FALSE(fs::exists("/kein-ordner/x.pdf"));
}

}  // namespace

namespace {

TEST_F(PrintCommandsTest, PreviewWalksThePagesAndPrintsFromItself) {
    ASSERT_TRUE(aApp_.GetDispatcher().Execute(PLX_SID_NEWDOC).bDone);
    TxDocShell& rShell = *aList_.GetCurrent();
    // 120 rows need three pages while 200 rows fit on four, so a page holds between 50 and 59 rows
    // at full scale.
    for (uint16_t r = 0; r < 120; ++r) rShell.GetDocument()->SetValue(0, r, 0, r + 1);
    // The checks below sit in a callback. Without this flag a preview that never opened would skip
    // them.
    bool bSeen = false;
    aBoxes_.ExpectDialog(RID_TX_PREVIEW, RET_OK, [&](ModalDialog& rDialog) {
        // The cast is unchecked and relies on the script handing over the dialog with the id
        // RID_TX_PREVIEW.
        auto& r = static_cast<TxPreviewDialog&>(rDialog);
        bSeen = true;
        EXPECT_EQ(r.GetStatusText(), String("Seite 1 von 3"));
        EXPECT_FALSE(FindControl<PushButton>(r, TxPreviewDialog::ID_PREVIOUS)->IsEnabled());
        FindControl<PushButton>(r, TxPreviewDialog::ID_NEXT)->Click();
        EXPECT_EQ(r.GetStatusText(), String("Seite 2 von 3"));
        // The preview window is both the object that paints and the device painted on, so the page
        // is really drawn and not just counted.
        r.GetPreview().PaintPage(r.GetPreview());  // the window shows the new page
        FindControl<PushButton>(r, TxPreviewDialog::ID_NEXT)->Click();
        r.GetPreview().PaintPage(r.GetPreview());
        EXPECT_EQ(r.GetStatusText(), String("Seite 3 von 3"));
        EXPECT_FALSE(FindControl<PushButton>(r, TxPreviewDialog::ID_NEXT)->IsEnabled());
        // The scroll range is the paper at the zoom shown.
        const int32_t nWidth = r.GetHScroll().GetRangeMax();
        FindControl<PushButton>(r, TxPreviewDialog::ID_LARGER)->Click();
        // One step larger is a quarter more: a range of 400 should become 500. The 2 leaves room
        // for rounding.
        EXPECT_NEAR(r.GetHScroll().GetRangeMax(), nWidth * 125 / 100, 2);
        // With the variable set, the enlarged preview is saved as a picture to look at; otherwise
        // nothing is written.
        if (const char* p = std::getenv("TX_PREVIEW_PNG")) SaveWindowImage(r, String(p));
        // This answer is queued while the preview is still open, because its print button brings
        // up the print dialog from inside the running handler.
        aBoxes_.ExpectPrint(true, String(Path("vorschau.pdf").c_str()));
        FindControl<PushButton>(r, TxPreviewDialog::ID_PRINT)->Click();
    });
    TxShowPreview(rShell, nullptr);
    EXPECT_TRUE(bSeen);
    // The preview stood on page 3 when its button was clicked, yet all three pages are in the
    // file.
    EXPECT_NE(RunCommand("pdfinfo '" + Path("vorschau.pdf") + "'").find("Pages:           3\n"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(PrintCommandsTest, PageStyleDialogChangesTheStyleAndTheBreaks) {
    ASSERT_TRUE(aApp_.GetDispatcher().Execute(PLX_SID_NEWDOC).bDone);
    TxDocShell& rShell = *aList_.GetCurrent();
    TxDocument& rDoc = *rShell.GetDocument();
    for (uint16_t r = 0; r < 200; ++r) rDoc.SetValue(0, r, 0, r + 1);
    // Sets the break flags for the unchanged style, so that there is a first break to compare with
    // later.
    TxUpdatePageBreaks(rShell);
    // 0 means that no break was found; the search starts at row 1, so 0 can never be a hit.
    uint16_t nFirstBreak = 0;
    for (uint16_t r = 1; r < 200 && !nFirstBreak; ++r)
        if (rDoc.GetRowFlags(r, 0) & CR_PAGEBREAK) nFirstBreak = r;
    ASSERT_GT(nFirstBreak, 0);
    aBoxes_.ExpectDialog(RID_TX_PAGE_DIALOG, RET_OK, [](ModalDialog& rDlg) {
        // Picks the scale option and then enters 50 percent, the number the page printer reports
        // further down.
        FindControl<RadioButton>(rDlg, 31)->Click();
        FindControl<NumericField>(rDlg, 32)->SetValue(50);
    });
    ASSERT_TRUE(TxFormatPage(rShell, 0, nullptr));
    EXPECT_TRUE(rShell.IsModified());
    // At half the scale a page takes twice the rows: the grid's first break moves.
    EXPECT_FALSE(rDoc.GetRowFlags(nFirstBreak, 0) & CR_PAGEBREAK);
    aBoxes_.ExpectPrint(true, String(Path("halb.pdf").c_str()));
    ASSERT_TRUE(Print());
    // The same 200 rows fill four pages at full scale and two at half.
    EXPECT_NE(RunCommand("pdfinfo '" + Path("halb.pdf") + "'").find("Pages:           2\n"), std::string::npos);

    // One undo step brings the scale and the grid's breaks back; redo again.
    PlxUndoManager& rUndo = *rShell.GetUndoManager();
    // The cells were set on the document directly and the printing records nothing, so the
    // dialog's change is the only action, with style and breaks together.
    ASSERT_EQ(rUndo.GetUndoActionCount(), 1u);
    // \xe4 is the umlaut as a single byte. The escape takes in every hex digit that follows it,
    // and the n ends it here.
    EXPECT_EQ(rUndo.GetUndoActionComment(), String("Seitenvorlage \xe4ndern"));
    ASSERT_TRUE(rUndo.Undo());
    EXPECT_TRUE(rDoc.GetRowFlags(nFirstBreak, 0) & CR_PAGEBREAK);
    // A new page printer is made for each question, so the scale is read from the style as it is
    // now.
    EXPECT_EQ(TxPagePrinter(rDoc, nullptr, String()).GetTableScale(0), 100);
    ASSERT_TRUE(rUndo.Redo());
    EXPECT_FALSE(rDoc.GetRowFlags(nFirstBreak, 0) & CR_PAGEBREAK);
    EXPECT_EQ(TxPagePrinter(rDoc, nullptr, String()).GetTableScale(0), 50);

    // A dialog ended with OK but nothing changed records nothing.
    aBoxes_.ExpectDialog(RID_TX_PAGE_DIALOG, RET_OK, [](ModalDialog&) {});
    // OK counts as success even without a change; only the undo count tells that nothing was
    // recorded.
    ASSERT_TRUE(TxFormatPage(rShell, 0, nullptr));
    EXPECT_EQ(rUndo.GetUndoActionCount(), 1u);
}

}  // namespace

namespace {

TEST_F(PrintCommandsTest, HeaderAndFooterCommandOpensTheHeaderPage) {
    ASSERT_TRUE(aApp_.GetDispatcher().Execute(PLX_SID_NEWDOC).bDone);
    uint16_t nShown = 0;
    // The handler runs while the dialog is open, which is the only time its current page can be
    // read, so the id is carried out in nShown.
    aBoxes_.ExpectDialog(RID_TX_PAGE_DIALOG, RET_CANCEL, [&](ModalDialog& rDlg) {
        nShown = static_cast<TxPageStyleDialog&>(rDlg).GetTabControl().GetCurPageId();
    });
    EXPECT_FALSE(TxFormatPage(*aList_.GetCurrent(), 0, nullptr, TX_PAGEDLG_HEADER));
    EXPECT_EQ(nShown, TX_PAGEDLG_HEADER);
    EXPECT_FALSE(aList_.GetCurrent()->IsModified());
}

}  // namespace

namespace {

// Format > Druckbereich in a document window: each step through the
// dispatcher on the mark, the printer's first page following it, and every
// step undone and redone.
TEST(TxPrintAreaCommandsTest, DefineAddAndDeleteFollowTheMarkWithUndo) {
    TxTestWindow w;
    PlxDispatcher& rDisp = w.aApp.GetDispatcher();
    PlxUndoManager& rUndo = *w.aDocShell.GetUndoManager();
    // Sets the cursor to the first cell and marks the range from there. For a single cell no mark
    // is set, so the command has to fall back on the cursor cell.
    auto mark = [&](uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
        w.Doc().ResetMark();
        w.State().SetCurX(c1);
        w.State().SetCurY(r1);
        if (c1 != c2 || r1 != r2) w.Doc().SetMarkArea(c1, r1, 0, c2, r2, 0);
    };
    // Writes the area as table:column,row-column,row, counted from 0: B2:C4 on the first table
    // becomes "0:1,1-2,3".
    auto area = [&]() {
        TxArea a;
        if (!TxGetPrintArea(w.Doc(), a)) return std::string("keiner");
        return std::to_string(a.nTab) + ":" + std::to_string(a.nCol1) + "," + std::to_string(a.nRow1) + "-" +
               std::to_string(a.nCol2) + "," + std::to_string(a.nRow2);
    };
    // The cells of the first printed page in the same form without the table, from a printer made
    // anew so that it follows the current area.
    auto firstPage = [&]() {
        TxPagePrinter aPages(w.Doc(), nullptr, String());
        TxPageCells c;
        if (!aPages.GetPageCells(0, c)) return std::string("-");
        return std::to_string(c.nCol1) + "," + std::to_string(c.nRow1) + "-" + std::to_string(c.nCol2) + "," +
               std::to_string(c.nRow2);
    };
    // Drops whatever setting up the window recorded, so that the count at the end equals the
    // number of steps.
    rUndo.Clear();
    EXPECT_TRUE(rDisp.QueryState(TX_SID_EDIT_HEADER_FOOTER).IsEnabled());  // Format > Kopf- und Fußzeilen...
    EXPECT_TRUE(rDisp.QueryState(TX_SID_PRINT_PREVIEW).IsEnabled());       // Datei > Seitenansicht
    EXPECT_TRUE(rDisp.QueryState(TX_SID_DEFINE_PRINTAREA).IsEnabled());
    EXPECT_FALSE(rDisp.QueryState(TX_SID_ADD_PRINTAREA).IsEnabled());
    EXPECT_FALSE(rDisp.QueryState(TX_SID_DELETE_PRINTAREA).IsEnabled());
    EXPECT_EQ(firstPage(), "0,0-3,4");  // the used area

    // The steps build on each other and cannot be reordered. Adding stretches the area to the
    // rectangle around old and new: B2:C4 with E6 gives B2:E6, and A1:B1 then makes it A1:E6.
    // Defining replaces the area, and deleting brings the first page back to the used area.
    const struct {
        const char* pName;
        uint16_t nSlot;
        uint16_t c1, r1, c2, r2;
        const char* pArea;
        const char* pFirstPage;
        const char* pComment;
    } aSteps[] = {
        {"define B2:C4", TX_SID_DEFINE_PRINTAREA, 1, 1, 2, 3, "0:1,1-2,3", "1,1-2,3", "Druckbereich festlegen"},
        {"add E6", TX_SID_ADD_PRINTAREA, 4, 5, 4, 5, "0:1,1-4,5", "1,1-4,5", "Druckbereich erweitern"},
        {"add A1:B1", TX_SID_ADD_PRINTAREA, 0, 0, 1, 0, "0:0,0-4,5", "0,0-4,5", "Druckbereich erweitern"},
        {"define the cursor cell D3", TX_SID_DEFINE_PRINTAREA, 3, 2, 3, 2, "0:3,2-3,2", "3,2-3,2",
         "Druckbereich festlegen"},
        {"delete", TX_SID_DELETE_PRINTAREA, 0, 0, 0, 0, "keiner", "0,0-3,4", "Druckbereich aufheben"},
    };
    // Entry 0 is the state before the first step and entry i the state after step i, one entry
    // more than there are steps.
    std::vector<std::string> aAreas = {area()};
    for (const auto& s : aSteps) {
        SCOPED_TRACE(s.pName);
        mark(s.c1, s.r1, s.c2, s.r2);
        ASSERT_TRUE(rDisp.Execute(s.nSlot, PLX_CALL_SYNCHRON).bDone);
        EXPECT_EQ(area(), s.pArea);
        EXPECT_EQ(firstPage(), s.pFirstPage);
        EXPECT_EQ(rUndo.GetUndoActionComment(), String(s.pComment));
        EXPECT_TRUE(w.aDocShell.IsModified());
        aAreas.push_back(area());
    }
    EXPECT_FALSE(rDisp.QueryState(TX_SID_DELETE_PRINTAREA).IsEnabled());
    // The refused command must leave no undo action either; the count checked next would be one
    // too high.
    EXPECT_FALSE(rDisp.Execute(TX_SID_DELETE_PRINTAREA, PLX_CALL_SYNCHRON).bDone);  // nothing to remove
    ASSERT_EQ(rUndo.GetUndoActionCount(), std::size(aSteps));
    // Undoing step i has to lead back to entry i - 1.
    for (size_t i = std::size(aSteps); i > 0; --i) {
        ASSERT_TRUE(rUndo.Undo());
        EXPECT_EQ(area(), aAreas[i - 1]) << i;
    }
    // Redoing step i has to lead to entry i again, up to the deleted area.
    for (size_t i = 1; i <= std::size(aSteps); ++i) {
        ASSERT_TRUE(rUndo.Redo());
        EXPECT_EQ(area(), aAreas[i]) << i;
    }
}

}  // namespace

namespace {

constexpr uint16_t TX_TEST_SID_INSERT_CHART = 10140;

// A chart made over marked cells is printed (Datei > Drucken...) into the PDF file as a picture
// beside the cells (pdfimages lists it), and left out when the page style
// says charts are not printed. TX_PRINT_CHART_PNG names a picture of the
// page to look at.
TEST(TxPrintChartTest, AChartIsPrintedWithTheCellsUnlessTheStyleLeavesChartsOut) {
    TxTestWindow w;
    char aTemplate[] = "/tmp/txprintchart-test-XXXXXX";
    ASSERT_NE(mkdtemp(aTemplate), nullptr);
    const std::string aDir = aTemplate;
    // The chart takes its data from A1:B5. The cursor is moved afterwards through the view state,
    // so it can stand apart from the mark.
    w.pShell->GetViewFunc()->SetMarkArea(0, 0, 0, 1, 4, 0);
    w.State().SetCurX(5);  // the chart goes to F3, right of the cells
    w.State().SetCurY(2);
    w.aBoxes.ExpectDialog(RID_TX_CHART_DIALOG, RET_OK, [](ModalDialog& r) {
        dynamic_cast<TxChartDialog&>(r).GetTitleField().SetText(String("Ums\xe4tze"));
    });
    ASSERT_TRUE(w.aApp.GetDispatcher().Execute(TX_TEST_SID_INSERT_CHART, PLX_CALL_SYNCHRON).bDone);
    // Prints under the given name and returns the list of pictures in the file. Standard error is
    // joined in, so a complaint of the tool shows up in the failure text.
    auto print = [&](const std::string& rName) {
        w.aBoxes.ExpectPrint(true, String((aDir + "/" + rName).c_str()));
        EXPECT_TRUE(TxPrintDocument(w.aDocShell, nullptr));
        return RunCommand("pdfimages -list '" + aDir + "/" + rName + "' 2>&1");
    };
    const std::string aWith = print("mit.pdf");
    // The spaces keep the match to the whole word in the list's type column.
    EXPECT_NE(aWith.find(" image "), std::string::npos) << aWith;
    // The cells still print as text beside the picture.
    EXPECT_NE(RunCommand("pdftotext -layout '" + aDir + "/mit.pdf' -").find("30"), std::string::npos);
    if (const char* p = std::getenv("TX_PRINT_CHART_PNG")) {
        RunCommand("pdftoppm -png -r 60 -singlefile '" + aDir + "/mit.pdf' '" + p + "'");
        fs::copy_file(aDir + "/mit.pdf", std::string(p) + ".pdf", fs::copy_options::overwrite_existing);
        // The preview of the same page beside it.
        w.aBoxes.ExpectDialog(RID_TX_PREVIEW, RET_CANCEL, [&](ModalDialog& r) {
            SaveWindowImage(r, String((std::string(p) + "-preview.png").c_str()));
        });
        TxShowPreview(w.aDocShell, nullptr);
    }

    // A fresh parameter block: apart from the chart option, the style gets the block's starting
    // values and not those it had before.
    TxPageTableParam aTable;
    aTable.aOptions[PAGEOPT_CHARTS] = 0;
    TxDocument& rDoc = w.Doc();
    // The item goes straight into the style the document uses, without dialog or undo, and the
    // next printout reads it from there.
    rDoc.GetStyleSheetPool()
        ->Find(rDoc.GetPageStyle(), TX_STYLE_PAGE)
        ->GetItemSet()
        .Put(TxPageTableItem(ATTR_PAGE_TABLE, &aTable));
    const std::string aWithout = print("ohne.pdf");
    EXPECT_EQ(aWithout.find(" image "), std::string::npos) << aWithout;
    fs::remove_all(aDir);
}

}  // namespace

namespace {

// Applying another page style (Format > Vorlagen) breaks the pages anew at
// that style's scale, as the grid then shows.
TEST(TxPrintAreaCommandsTest, ApplyingAPageStyleMovesTheBreaks) {
    TxTestWindow w;
    TxDocument& rDoc = w.Doc();
    for (uint16_t r = 0; r < 200; ++r) rDoc.SetValue(0, r, 0, r + 1);
    TxUpdatePageBreaks(w.aDocShell);
    // Row of the first break, or 0 for none. The cast is needed because both returns must have the
    // same type for the lambda's result to be deduced.
    auto firstBreak = [&] {
        for (uint16_t r = 1; r < 200; ++r)
            if (rDoc.GetRowFlags(r, 0) & CR_PAGEBREAK) return r;
        return uint16_t(0);
    };
    const uint16_t nBefore = firstBreak();
    ASSERT_GT(nBefore, 0);
    PlxStyleSheet& rHalf = rDoc.GetStyleSheetPool()->Make(String("Halb"), TX_STYLE_PAGE, 0xFFFF);
    // Starts from the items of the style in use, so that the scale is meant to make the
    // difference. The table item has to be put after this copy, or the copy would replace it.
    rHalf.GetItemSet().Put(rDoc.GetStyleSheetPool()->Find(rDoc.GetPageStyle(), TX_STYLE_PAGE)->GetItemSet());
    TxPageTableParam aTable;
    aTable.aOptions[PAGEOPT_USESCALE] = 1;
    aTable.nScale = 50;
    rHalf.GetItemSet().Put(TxPageTableItem(ATTR_PAGE_TABLE, &aTable));
    // The arguments travel in an item set under slot ids: one names the style family, and the
    // command's own id carries the style's name.
    PlxItemSet aArgs(*w.aApp.GetPool(), TX_SID_NEW_STYLE, TX_SID_UPDATE_STYLE_BY_EXAMPLE);
    aArgs.Put(PlxUInt16Item(TX_SID_STYLE_FAMILY, TX_STYLE_PAGE));
    aArgs.Put(PlxStringItem(TX_SID_APPLY_STYLE, String("Halb")));
    ASSERT_TRUE(w.aApp.GetDispatcher().Execute(TX_SID_APPLY_STYLE, PLX_CALL_SYNCHRON, &aArgs).bDone);
    EXPECT_EQ(rDoc.GetPageStyle(), String("Halb"));
    // Nothing here calls for new breaks after the command, so applying the style must have moved
    // them itself.
    EXPECT_GT(firstBreak(), nBefore);  // twice the rows on a page
}

}  // namespace

// Datei > Drucken... through the dispatcher: the print dialog answered by the
// script into a PDF file, read back with poppler; a cancelled dialog prints
// nothing; a file that cannot be written and an empty document each get
// their German message. The preview: its pages, zoom and printing. The page
// style dialog's changes reach the style, the breaks and the printout.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/TxDocShell.h"
#include "app/TxFileCommands.h"
#include "app/TxPreviewDialog.h"
#include "app/TxPrintCommands.h"
#include "core/TxTable.h"
#include "dialogs/TxPageStyleDialog.h"
#include "core/TxDocument.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"
#include "plxapp/PlxApplication.h"

namespace {

namespace fs = std::filesystem;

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

class PrintCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char aTemplate[] = "/tmp/txprintcmd-test-XXXXXX";
        ASSERT_NE(mkdtemp(aTemplate), nullptr);
        aDir_ = aTemplate;
        aApp_.SetPool(aPoolOwner_.GetPool());
        aList_.Install(aApp_);
    }
    void TearDown() override {
        for (const String& r : aBoxes_.GetUnexpected()) ADD_FAILURE() << "unexpected " << r.ToUtf8();
        EXPECT_EQ(aBoxes_.GetPending(), 0u);
        fs::remove_all(aDir_);
    }
    std::string Path(const std::string& rName) const { return aDir_ + "/" + rName; }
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
    for (uint16_t r = 0; r < 200; ++r) rDoc.SetValue(0, r, 0, r + 1);

    aBoxes_.ExpectPrint(true, String(Path("alle.pdf").c_str()));
    ASSERT_TRUE(Print());
    const std::string aInfo = RunCommand("pdfinfo '" + Path("alle.pdf") + "'");
    EXPECT_NE(aInfo.find("Pages:           4\n"), std::string::npos) << aInfo;
    const std::string aText = RunCommand("pdftotext -layout '" + Path("alle.pdf") + "' -");
    EXPECT_NE(aText.find("Seite 4"), std::string::npos);
    EXPECT_NE(aText.find("200"), std::string::npos);

    // Pages 2 to 3 of the dialog's range.
    aBoxes_.ExpectPrint(true, String(Path("teil.pdf").c_str()), 2, 3);
    ASSERT_TRUE(Print());
    const std::string aPart = RunCommand("pdftotext -layout '" + Path("teil.pdf") + "' -");
    EXPECT_NE(aPart.find("Seite 2"), std::string::npos);
    EXPECT_NE(aPart.find("Seite 3"), std::string::npos);
    EXPECT_EQ(aPart.find("Seite 4"), std::string::npos);

    aBoxes_.ExpectPrint(false, String());
    EXPECT_FALSE(Print());
}

TEST_F(PrintCommandsTest, FailuresAreToldInGerman) {
    ASSERT_TRUE(aApp_.GetDispatcher().Execute(PLX_SID_NEWDOC).bDone);
    aBoxes_.ExpectBox(BOX_ERROR, String("nichts zu drucken"), RET_OK);
    EXPECT_FALSE(Print());  // an empty document

    aList_.GetCurrent()->GetDocument()->SetValue(0, 0, 0, 1);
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
    for (uint16_t r = 0; r < 120; ++r) rShell.GetDocument()->SetValue(0, r, 0, r + 1);
    bool bSeen = false;
    aBoxes_.ExpectDialog(RID_TX_PREVIEW, RET_OK, [&](ModalDialog& rDialog) {
        auto& r = static_cast<TxPreviewDialog&>(rDialog);
        bSeen = true;
        EXPECT_EQ(r.GetStatusText(), String("Seite 1 von 3"));
        EXPECT_FALSE(FindControl<PushButton>(r, TxPreviewDialog::ID_PREVIOUS)->IsEnabled());
        FindControl<PushButton>(r, TxPreviewDialog::ID_NEXT)->Click();
        EXPECT_EQ(r.GetStatusText(), String("Seite 2 von 3"));
        r.GetPreview().PaintPage(r.GetPreview());  // the window shows the new page
        FindControl<PushButton>(r, TxPreviewDialog::ID_NEXT)->Click();
        r.GetPreview().PaintPage(r.GetPreview());
        EXPECT_EQ(r.GetStatusText(), String("Seite 3 von 3"));
        EXPECT_FALSE(FindControl<PushButton>(r, TxPreviewDialog::ID_NEXT)->IsEnabled());
        // The scroll range is the paper at the zoom shown.
        const int32_t nWidth = r.GetHScroll().GetRangeMax();
        FindControl<PushButton>(r, TxPreviewDialog::ID_LARGER)->Click();
        EXPECT_NEAR(r.GetHScroll().GetRangeMax(), nWidth * 125 / 100, 2);
        if (const char* p = std::getenv("TX_PREVIEW_PNG")) SaveWindowImage(r, String(p));
        aBoxes_.ExpectPrint(true, String(Path("vorschau.pdf").c_str()));
        FindControl<PushButton>(r, TxPreviewDialog::ID_PRINT)->Click();
    });
    TxShowPreview(rShell, nullptr);
    EXPECT_TRUE(bSeen);
    EXPECT_NE(RunCommand("pdfinfo '" + Path("vorschau.pdf") + "'").find("Pages:           3\n"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(PrintCommandsTest, PageStyleDialogChangesTheStyleAndTheBreaks) {
    ASSERT_TRUE(aApp_.GetDispatcher().Execute(PLX_SID_NEWDOC).bDone);
    TxDocShell& rShell = *aList_.GetCurrent();
    TxDocument& rDoc = *rShell.GetDocument();
    for (uint16_t r = 0; r < 200; ++r) rDoc.SetValue(0, r, 0, r + 1);
    TxUpdatePageBreaks(rShell);
    uint16_t nFirstBreak = 0;
    for (uint16_t r = 1; r < 200 && !nFirstBreak; ++r)
        if (rDoc.GetRowFlags(r, 0) & CR_PAGEBREAK) nFirstBreak = r;
    ASSERT_GT(nFirstBreak, 0);
    aBoxes_.ExpectDialog(RID_TX_PAGE_DIALOG, RET_OK, [](ModalDialog& rDlg) {
        FindControl<RadioButton>(rDlg, 31)->Click();
        FindControl<NumericField>(rDlg, 32)->SetValue(50);
    });
    ASSERT_TRUE(TxFormatPage(rShell, 0, nullptr));
    EXPECT_TRUE(rShell.IsModified());
    // At half the scale a page takes twice the rows: the grid's first break moves.
    EXPECT_FALSE(rDoc.GetRowFlags(nFirstBreak, 0) & CR_PAGEBREAK);
    aBoxes_.ExpectPrint(true, String(Path("halb.pdf").c_str()));
    ASSERT_TRUE(Print());
    EXPECT_NE(RunCommand("pdfinfo '" + Path("halb.pdf") + "'").find("Pages:           2\n"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(PrintCommandsTest, HeaderAndFooterCommandOpensTheHeaderPage) {
    ASSERT_TRUE(aApp_.GetDispatcher().Execute(PLX_SID_NEWDOC).bDone);
    uint16_t nShown = 0;
    aBoxes_.ExpectDialog(RID_TX_PAGE_DIALOG, RET_CANCEL, [&](ModalDialog& rDlg) {
        nShown = static_cast<TxPageStyleDialog&>(rDlg).GetTabControl().GetCurPageId();
    });
    EXPECT_FALSE(TxFormatPage(*aList_.GetCurrent(), 0, nullptr, TX_PAGEDLG_HEADER));
    EXPECT_EQ(nShown, TX_PAGEDLG_HEADER);
    EXPECT_FALSE(aList_.GetCurrent()->IsModified());
}

}  // namespace

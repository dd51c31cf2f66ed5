// Printing through the system's printer device into a PDF file, read back
// with poppler's pdfinfo and pdftotext: the page count, the paper size and
// the texts of cells, headers and footers.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/TxDocument.h"
#include "core/TxStyleSheet.h"
#include "obgui/Printer.h"
#include "view/print/TxPagePrinter.h"

namespace {

// An empty result stands for a failed popen as well as for a command that printed nothing, and the
// exit status is dropped. Callers notice a missing tool only through their own comparisons.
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

// The value of a line of pdfinfo's answer.
std::string InfoField(const std::string& rInfo, const std::string& rName) {
    // The first match counts, so rName has to include the colon to hit the label and not some
    // other text.
    const size_t n = rInfo.find(rName);
    if (n == std::string::npos) return std::string();
    size_t b = rInfo.find_first_not_of(' ', n + rName.size());
    // On a last line without a line break, find gives npos and the length stays huge, so substr
    // takes the rest of the text.
    return rInfo.substr(b, rInfo.find('\n', b) - b);
}

struct TempFolder {
    std::filesystem::path aPath;
    TempFolder() {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char a[] = "/tmp/txprintXXXXXX";
        aPath = mkdtemp(a);
    }
    ~TempFolder() {
        // Setting TX_KEEP_PDF to any value leaves the folder and its PDFs in place for a look
        // after the run.
        if (!std::getenv("TX_KEEP_PDF")) std::filesystem::remove_all(aPath);
    }
};

// Gives the number of pages that Print reports, or -1 if the job can't be started or ended. The
// page range counts from 0 and includes both ends, so 1, 1 prints page 2 alone.
int32_t PrintToPdf(TxDocument& rDoc, const std::string& rPath, int32_t nFrom = 0, int32_t nTo = 0x7FFFFFFF) {
    Printer aPrinter;
    aPrinter.SetOutputFile(String(rPath.c_str()));
    TxPagePrinter aPages(rDoc, &aPrinter, String("bericht.tbx"));
    // The paper comes from the document's page layout, so aPages has to exist before the printer
    // gets its size, and both are in place before the job starts.
    aPrinter.SetPaper(aPages.GetPaperSize(), aPages.IsLandscape());
    if (!aPrinter.StartJob(String("bericht.tbx"))) return -1;
    // The lambda captures nothing; the printer reaches it through the void pointer.
    aPages.SetNewPageHook([](void* p) { static_cast<Printer*>(p)->NewPage(); }, &aPrinter);
    const int32_t n = aPages.Print(nFrom, nTo);
    return aPrinter.EndJob() ? n : -1;
}

std::unique_ptr<TxDocument> MakeReport() {
    auto pDoc = std::make_unique<TxDocument>();
    TxPrinterInfo aA4;
    pDoc->GetStyleSheetPool()->CreateStandardStyles(&aA4);
    pDoc->MakeTable(0);
    pDoc->RenameTable(0, String("Umsatz"));
    for (uint16_t r = 0; r < 120; ++r)
        for (uint16_t c = 0; c < 12; ++c)
            pDoc->SetString(c, r, 0, String(("Z" + std::to_string(r + 1) + "S" + std::to_string(c + 1)).c_str()));
    return pDoc;
}

}  // namespace

TEST(TxPrintPdf, PagesSizeAndTextsOfThePdf) {
    TempFolder aTemp;
    auto pDoc = MakeReport();
    const std::string aPdf = (aTemp.aPath / "bericht.pdf").string();
    // The page printer counts without a device here. The job below must then print the same
    // number, so layout without and with a printer has to agree.
    TxPagePrinter aCount(*pDoc, nullptr, String());
    const int32_t nPages = aCount.GetTotalPages();
    ASSERT_GT(nPages, 1);
    ASSERT_EQ(PrintToPdf(*pDoc, aPdf), nPages);

    const std::string aInfo = RunCommand("pdfinfo '" + aPdf + "'");
    EXPECT_EQ(InfoField(aInfo, "Pages:"), std::to_string(nPages)) << aInfo;
    // A4 of the standard page style: 11906 x 16838 twips.
    EXPECT_EQ(InfoField(aInfo, "Page size:"), "595 x 842 pts (A4)") << aInfo;

    const std::string aText = RunCommand("pdftotext -layout '" + aPdf + "' -");
    EXPECT_NE(aText.find("Z1S1"), std::string::npos);
    EXPECT_NE(aText.find("Z120S12"), std::string::npos);
    EXPECT_NE(aText.find("Umsatz"), std::string::npos);  // the header's table name
    EXPECT_NE(aText.find("Seite " + std::to_string(nPages)), std::string::npos);

    // Page 2 alone: its own footer number, one page.
    const std::string aSecond = (aTemp.aPath / "zweite.pdf").string();
    ASSERT_EQ(PrintToPdf(*pDoc, aSecond, 1, 1), 1);
    const std::string aText2 = RunCommand("pdftotext -layout '" + aSecond + "' -");
    EXPECT_NE(aText2.find("Seite 2"), std::string::npos);
    // The line break in the search text keeps a longer number such as 10 from counting as page 1.
    EXPECT_EQ(aText2.find("Seite 1\n"), std::string::npos);
}

// The target folder does not exist, so the job must fail at its start and leave the printer in the
// idle state.
TEST(TxPrintPdf, UnwritableFileFailsTheJob) {
    Printer aPrinter;
    aPrinter.SetOutputFile(String("/nonexistent-folder/x.pdf"));
    EXPECT_FALSE(aPrinter.StartJob(String("x")));
    EXPECT_FALSE(aPrinter.IsPrinting());
}

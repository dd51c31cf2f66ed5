/*
 * Prints through a QPrinter, either to a system printer or into a PDF file, with one QPainter that
 * is active exactly while a job runs. The target, paper and copies are set on the QPrinter first;
 * StartJob then opens the painter and hands it to the output device through pOpenPainter, so that
 * drawing reaches the page. NewPage works only within a job, and EndJob takes the painter back
 * before closing it.
 */
#include "obgui/Printer.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

#include "obgui/Application.h"
#include "obgui/DialogSeam.h"
#include "obgui/OutputDeviceImpl.h"

namespace {

QString ToQ(const String& r) { return QString::fromUtf8(r.ToUtf8().c_str()); }
String FromQ(const QString& r) { return String::FromUtf8(r.toUtf8().toStdString()); }

// The toolkit's printer needs its application object.
bool EnsureToolkit() { return Application::Init(); }

}  // namespace

// The order of the members matters: the toolkit must be up before the QPrinter is built, and the
// painter, declared last, is destroyed before the printer it paints on.
struct Printer::Job {
    bool bToolkit = EnsureToolkit();
    QPrinter aPrinter{QPrinter::HighResolution};
    QPainter aPainter;
};

Printer::Printer() : OutputDevice(1200, 1200), pJob_(std::make_unique<Job>()) {
    // Full page puts the origin at the corner of the paper instead of the corner of the printable
    // area.
    pJob_->aPrinter.setFullPage(true);
    pJob_->aPrinter.setResolution(1200);
}

Printer::~Printer() {
    // A job still open is finished here, while the painter and printer exist.
    if (IsPrinting()) EndJob();
}

std::vector<String> Printer::GetPrinterNames() {
    std::vector<String> a;
    for (const QString& r : QPrinterInfo::availablePrinterNames()) a.push_back(FromQ(r));
    return a;
}

String Printer::GetDefaultPrinterName() { return FromQ(QPrinterInfo::defaultPrinterName()); }

bool Printer::SetPrinterName(const String& rName) {
    const QPrinterInfo aInfo = QPrinterInfo::printerInfo(ToQ(rName));
    // An unknown name leaves the current target as it was, including a PDF file set earlier.
    if (aInfo.isNull()) return false;
    aFile_ = String();
    pJob_->aPrinter.setOutputFormat(QPrinter::NativeFormat);
    pJob_->aPrinter.setPrinterName(ToQ(rName));
    return true;
}

void Printer::SetOutputFile(const String& rPath) {
    aFile_ = rPath;
    pJob_->aPrinter.setOutputFormat(QPrinter::PdfFormat);
    pJob_->aPrinter.setOutputFileName(ToQ(rPath));
}

void Printer::SetPaper(const Size& rTwips, bool bLandscape) {
    // The page style gives the paper as it lies; Qt wants it upright.
    QSizeF aSize(rTwips.width / 20.0, rTwips.height / 20.0);
    // Twips are twentieths of a point, so 15840 x 12240 in landscape gives 792 x 612 points,
    // turned here to 612 x 792. The orientation passed below lays it on its side again. A size
    // that is already upright stays as it is.
    if (bLandscape && aSize.width() > aSize.height()) aSize.transpose();
    const QPageSize aPage(aSize, QPageSize::Point, QString(), QPageSize::ExactMatch);
    pJob_->aPrinter.setPageLayout(QPageLayout(aPage, bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                              QMarginsF(0, 0, 0, 0)));
}

void Printer::SetCopies(uint16_t n) { pJob_->aPrinter.setCopyCount(n > 0 ? n : 1); }

bool Printer::ExecuteDialog(Window* pParent, int32_t& rFromPage, int32_t& rToPage) {
    // Cleared first, so a handler that sets no range leaves 0 and 0, which means all pages.
    rFromPage = rToPage = 0;
    return GetDialogHandler().RunPrintDialog(*this, rFromPage, rToPage, pParent);
}

bool Printer::RunToolkitDialog(Window*, int32_t& rFromPage, int32_t& rToPage) {
    QPrintDialog aDialog(&pJob_->aPrinter);
    aDialog.setWindowTitle(QStringLiteral("Drucken"));
    if (aDialog.exec() != QDialog::Accepted) return false;
    rFromPage = pJob_->aPrinter.fromPage();
    rToPage = pJob_->aPrinter.toPage();
    // The user may have chosen a PDF file in the dialog, so the stored path follows the printer's.
    if (pJob_->aPrinter.outputFormat() == QPrinter::PdfFormat) aFile_ = FromQ(pJob_->aPrinter.outputFileName());
    return true;
}

bool Printer::StartJob(const String& rJobName) {
    if (IsPrinting()) return false;
    QPrinter& rPrinter = pJob_->aPrinter;
    // Without a chosen printer the job goes to the system's default one, and fails when there is
    // none.
    if (rPrinter.outputFormat() == QPrinter::NativeFormat && rPrinter.printerName().isEmpty()) {
        const QString aDefault = QPrinterInfo::defaultPrinterName();
        if (aDefault.isEmpty()) return false;
        rPrinter.setPrinterName(aDefault);
    }
    if (rPrinter.outputFormat() == QPrinter::PdfFormat) {
        // Qt opens the file only at the first page; a file that cannot be
        // written is found out before.
        QFile aProbe(rPrinter.outputFileName());
        const bool bExisted = aProbe.exists();
        // Append keeps the content of an existing file, which plain writing would cut to nothing.
        // A file that this test created is removed again below.
        if (!aProbe.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
        aProbe.close();
        if (!bExisted) aProbe.remove();
    }
    rPrinter.setDocName(ToQ(rJobName));
    if (!pJob_->aPainter.begin(&rPrinter)) return false;
    pImpl_->pOpenPainter = &pJob_->aPainter;
    return true;
}

bool Printer::NewPage() { return IsPrinting() && pJob_->aPrinter.newPage(); }

bool Printer::EndJob() {
    if (!IsPrinting()) return false;
    pImpl_->pOpenPainter = nullptr;
    const bool bOk = pJob_->aPainter.end();
    // Both count: the painter must close properly, and the printer must not be in its error state
    // afterwards.
    return bOk && pJob_->aPrinter.printerState() != QPrinter::Error;
}

bool Printer::IsPrinting() const { return pJob_->aPainter.isActive(); }

Point Printer::GetPageOffsetPixel() const {
    const QRect r = pJob_->aPrinter.pageLayout().paintRectPixels(pJob_->aPrinter.resolution());
    return Point(r.left(), r.top());
}

Size Printer::GetOutputSizePixel() const {
    // The whole sheet at the printer's resolution: 612 x 792 points at 1200 dots per inch are
    // 10200 x 13200 pixels.
    const QRect r = pJob_->aPrinter.pageLayout().fullRectPixels(pJob_->aPrinter.resolution());
    return Size(r.width(), r.height());
}

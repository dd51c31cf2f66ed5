// A printer: an output device whose pages go to a printer of the system
// (CUPS) or into a PDF file. Drawing between StartJob and EndJob lands on the
// current page; NewPage starts the next sheet. The device's resolution is the
// printer's; its output size is the printable page in pixels.
#pragma once

#include <memory>
#include <vector>

#include "obgui/OutputDevice.h"
#include "rtools/String.h"

class Window;

class Printer : public OutputDevice {
public:
    Printer();
    ~Printer() override;

    // The printers the system knows, and its default one (empty: none).
    static std::vector<String> GetPrinterNames();
    static String GetDefaultPrinterName();

    // Print to the named printer; false when the system has no such printer.
    bool SetPrinterName(const String& rName);
    // Print into a PDF file instead (path in code page 1252 as the program
    // spells it).
    void SetOutputFile(const String& rPath);
    const String& GetOutputFile() const { return aFile_; }
    // Paper size in twips and orientation of the pages to come.
    void SetPaper(const Size& rTwips, bool bLandscape);
    void SetCopies(uint16_t n);

    // The print dialog through the dialog seam: printer, PDF file, copies
    // and the page range. False when cancelled. The chosen range is 1-based,
    // 0 and 0 for all pages.
    bool ExecuteDialog(Window* pParent, int32_t& rFromPage, int32_t& rToPage);
    // The toolkit's own print dialog (the seam's real handler runs it).
    bool RunToolkitDialog(Window* pParent, int32_t& rFromPage, int32_t& rToPage);

    // False when the job cannot start (no printer, an unwritable file).
    bool StartJob(const String& rJobName);
    bool NewPage();
    // False when the job failed.
    bool EndJob();
    bool IsPrinting() const;

    // Top-left corner of the printable area on the paper, device pixels.
    Point GetPageOffsetPixel() const;
    Size GetOutputSizePixel() const override;

private:
    struct Job;
    std::unique_ptr<Job> pJob_;
    String aFile_;
};

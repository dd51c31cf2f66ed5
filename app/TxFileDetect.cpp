/*
 * Recognises a file by its container or its first bytes and answers with the string number of a
 * filter, which the second function turns into a filter of the running application. A storage is
 * judged by stream names; a plain file is tried against the start patterns in table order, and the
 * first match wins. A file that cannot be opened or is not known gives 0.
 */
#include "app/TxFileDetect.h"

#include <iterator>

#include "app/TxDocShell.h"
#include "core/TxGlobal.h"
#include "core/TxNativeFile.h"
#include "obstore/ObMedium.h"
#include "plxapp/PlxApplication.h"

namespace {

constexpr uint16_t ANY = 0x0100;
constexpr uint16_t ONE_OF = 0x0200;
constexpr uint16_t END = 0x8000;

// pEntries has no length, so the list must finish with END, or matching could run past the array.
struct StartPattern {
    const uint16_t* pEntries;
    uint16_t nFilterString;
};

// Lotus: BOF record 00 00, length 02 00, version 04 04 (WKS) or 06 04 (WK1).
constexpr uint16_t LOTUS_BOF[] = {0x00, 0x00, 0x02, 0x00, ONE_OF + 2, 0x04, 0x06, 0x04, END};
// BIFF2 to BIFF4 BOF: 09 02/04 (BOF, BIFF3/BIFF4), length 6, version, then
// the substream type 0x0010 (worksheet) or 0x0100 (workbook).
constexpr uint16_t EXCEL_SHEET[] = {0x09, ONE_OF + 2, 0x02, 0x04, 0x06, 0x00, ANY, ANY, 0x10, 0x00, ANY, ANY, END};
constexpr uint16_t EXCEL_BOOK[] = {0x09, ONE_OF + 2, 0x02, 0x04, 0x06, 0x00, ANY, ANY, 0x00, 0x01, ANY, ANY, END};
// BIFF2 BOF: 09 00, length 4, version, worksheet 0x0010.
constexpr uint16_t EXCEL_BIFF2[] = {0x09, 0x00, 0x04, 0x00, ANY, ANY, 0x10, 0x00, END};

constexpr StartPattern PATTERNS[] = {
    {LOTUS_BOF, STR_FILTER_LOTUS},
    {EXCEL_SHEET, STR_FILTER_EXCEL},
    {EXCEL_BOOK, STR_FILTER_EXCEL},
    {EXCEL_BIFF2, STR_FILTER_EXCEL},
};

bool Matches(ObStream& rStream, const uint16_t* pEntry) {
    // The patterns share one stream, so each try goes back to the start and clears the end-of-file
    // state that a short file may have left.
    rStream.Seek(0);
    rStream.ResetError();
    uint8_t nByte = 0;
    rStream.Read(&nByte, 1);
    bool bMatch = true;
    while (!rStream.IsEof() && bMatch) {
        uint16_t n = *pEntry;
        if (n == END) return true;
        if (n < ANY) {
            bMatch = nByte == n;
        } else if (n > ANY && n < END) {
            // ONE_OF + 2 is 0x0202, so two alternatives follow.
            uint16_t nCount = n - ONE_OF;
            bMatch = false;
            // Runs on after a hit so that pEntry ends on the last alternative; the step below then
            // reaches the next real entry.
            for (uint16_t i = 0; i < nCount; ++i)
                if (*++pEntry == nByte) bMatch = true;
        }
        ++pEntry;
        rStream.Read(&nByte, 1);
    }
    return false;
}

}  // namespace

uint16_t TxDetectFilterString(const String& rFileName) {
    // 261: read, nothing denied to others.
    ObMedium aMedium(rFileName, 261);
    if (aMedium.GetError() != ERRCODE_NONE) return 0;
    if (aMedium.IsStorage()) {
        ObStorage* pStorage = aMedium.GetStorage();
        if (!pStorage) return 0;
        if (pStorage->IsContained(String("Book")) && pStorage->HasElement(String("Book"))) return STR_FILTER_EXCEL;
        String aNative(TX_STREAM_DOCUMENT);
        if (pStorage->IsContained(aNative) && pStorage->HasElement(aNative)) return STR_FILTER_NATIVE;
        return 0;
    }
    ObStream* pIn = aMedium.GetInStream();
    if (!pIn) return 0;
    for (const StartPattern& r : PATTERNS)
        if (Matches(*pIn, r.pEntries)) return r.nFilterString;
    aMedium.CloseInStream();
    return 0;
}

bool TxDetectFilter(const String& rFileName, const PlxFilter*& rpFilter, uint32_t) {
    uint16_t nString = TxDetectFilterString(rFileName);
    PlxApplication* pApp = PlxApplication::Get();
    // A recognised file still gives false without an application, because the filters are looked
    // up there. rpFilter is left untouched whenever the answer is false.
    if (!nString || !pApp) return false;
    const PlxFilter* p = pApp->GetFilter(GetStringResource(nString));
    if (!p) return false;
    rpFilter = p;
    return true;
}

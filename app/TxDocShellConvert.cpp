// Foreign formats: the filter's name picks the import or export entry.
//
//   filter                 ConvertFrom                      ConvertTo
//   112 older table        ImportOldTable (in, doc, 1, 9)   not offered (73)
//   113 Lotus              ImportLotus (in, doc, 3, 9)      ExportLotus (out, doc, 0, 3, 9)
//   114 Excel              ImportExcel (medium, doc, 1, 9)  not offered (73)
//   "ObBase - ASCII"       text table, ';'                  CSV, ';' (the same quoting)
//   "ObBase - DBF"         dBase table                      not offered (73)
//   empty                  false, no message                not offered (73)
//   other                  110 + the name                   not offered (73)
//
// An export answers true only when the stream and the medium's Commit
// succeeded; until the Commit the old file stays as it was.
#include <functional>

#include "app/TxCsvWriter.h"
#include "app/TxDocShell.h"
#include "core/TxGlobal.h"
#include "filters/dbimport/TxTableImport.h"
#include "filters/excel/TxExcelImport.h"
#include "filters/lotus/TxLotusFilter.h"
#include "filters/oldformat/TxOldTableImport.h"
#include "obgui/Application.h"
#include "obstore/ObMedium.h"

namespace {

// The document shell's side of a table import: its messages go through the
// dialog seam.
class ShellImportFeedback final : public TxImportFeedback {
public:
    explicit ShellImportFeedback(std::function<void(const String&)> fnShow) : fnShow_(std::move(fnShow)) {}
    void ShowError(const String& rText) override { fnShow_(rText); }
    void SetWait(bool bOn) override { Application::Wait(bOn); }

private:
    std::function<void(const String&)> fnShow_;
};

// Beside the file messages of TxDocShell.h: texts a WK1 file holds with '?'.
constexpr uint16_t STR_LOTUS_LOST_CHARACTERS = 27411;

String WithCount(uint16_t nId, uint32_t nCount) {
    String s = TxFileMessage(nId, String());
    s.SearchAndReplaceAll(String("%2"), String(nCount));
    return s;
}

// What the WK1 file could not hold, one sentence each; empty when nothing.
String LotusReportText(const TxLotusExportReport& r) {
    String s;
    auto add = [&s](const String& t) {
        if (!s.IsEmpty()) s += ' ';
        s += t;
    };
    if (r.otherTables) add(WithCount(STR_LOTUS_OTHER_TABLES, r.otherTables));
    if (r.cutTexts) add(WithCount(STR_LOTUS_CUT_TEXTS, r.cutTexts));
    if (r.formulasAsValues) add(WithCount(STR_LOTUS_FORMULAS_AS_VALUES, r.formulasAsValues));
    if (r.lostCharacters) add(WithCount(STR_LOTUS_LOST_CHARACTERS, r.lostCharacters));
    return s;
}

}  // namespace

uint16_t TxDocShell::ImportTable(const String& rFileName, uint16_t nKind, char cSeparator, bool bTilde) {
    ShellImportFeedback aFeedback([this](const String& rText) {
        bUserTold_ = true;
        ShowError(rText);
    });
    return TxImportTable(aDocument_, rFileName, nKind, cSeparator, bTilde, aFeedback);
}

bool TxDocShell::WriteCsv(ObStream& rStream, char cSeparator, bool bConvertQuotes) {
    Application::Wait(true);
    bool bOk = TxWriteCsv(rStream, aDocument_, cSeparator, bConvertQuotes);
    Application::Wait(false);
    return bOk;
}

bool TxDocShell::ConvertFrom(ObMedium& rMedium, const PlxFilter& rFilter) {
    const String& rName = rFilter.aFilterName;
    if (rName.IsEmpty()) return false;
    if (rName == GetStringResource(STR_FILTER_OLDTABLE)) {
        ObStream* pIn = rMedium.GetInStream();
        if (!pIn) return false;
        Application::Wait(true);
        uint16_t nResult = ImportOldTable(*pIn, aDocument_, 1, 9);
        rMedium.CloseInStream();
        Application::Wait(false);
        return nResult == 0;
    }
    if (rName == GetStringResource(STR_FILTER_LOTUS)) {
        ObStream* pIn = rMedium.GetInStream();
        if (!pIn) return false;
        int16_t nResult = ImportLotus(*pIn, aDocument_, 3, 9);
        rMedium.CloseInStream();
        return nResult == 0;
    }
    if (rName == GetStringResource(STR_FILTER_EXCEL)) {
        TxExcelImportInfo aInfo;
        int16_t nResult = ImportExcel(rMedium, aDocument_, 1, 9, &aInfo);
        if (nResult != 0) {
            bUserTold_ = true;
            ShowError(GetExcelImportMessage(nResult));
            return false;
        }
        // What the workbook held that the document did not take, in one box.
        String aLost = GetExcelImportWarning(aInfo);
        if (!aLost.IsEmpty()) ShowInfo(aLost);
        return true;
    }
    // The writer doubles quotes and leaves tildes as they are: so does the
    // import, and a text comes back as it went out.
    if (rName == TX_FILTER_CSV) return ImportTable(rMedium.GetName(), TXIMPORT_TEXT, ';', false) == TXIMPORT_OK;
    if (rName == TX_FILTER_DBF) return ImportTable(rMedium.GetName(), TXIMPORT_DBASE, 0, false) == TXIMPORT_OK;
    bUserTold_ = true;
    ShowError(GetStringResource(STR_UNKNOWN_FILTER) + rName);
    return false;
}

bool TxDocShell::ConvertTo(ObMedium& rMedium, const PlxFilter& rFilter) {
    const String& rName = rFilter.aFilterName;
    if (!rName.IsEmpty() && rName == GetStringResource(STR_FILTER_LOTUS)) {
        ObStream* pOut = rMedium.GetOutStream();
        if (!pOut) return false;
        TxLotusExportReport aReport;
        bool bOk = ExportLotus(*pOut, aDocument_, 0, 3, 9, &aReport) == 0 && pOut->GetError() == ERRCODE_NONE &&
                   rMedium.Commit();
        rMedium.CloseOutStream();
        String aLost = LotusReportText(aReport);
        if (bOk && !aLost.IsEmpty()) ShowInfo(aLost);
        return bOk;
    }
    if (rName == TX_FILTER_CSV) {
        ObStream* pOut = rMedium.GetOutStream();
        if (!pOut) return false;
        // Standard quoting (a '"' doubled), so that other programs read the
        // texts back as they are.
        bool bOk = WriteCsv(*pOut, ';', false) && rMedium.Commit();
        rMedium.CloseOutStream();
        return bOk;
    }
    bUserTold_ = true;
    ShowError(GetStringResource(STR_EXPORT_NOT_OFFERED));
    return false;
}

/*
 * Writes table 0 as quoted, separated text, building a whole row in memory before it goes to the
 * stream. TxCsvField and TxWriteCsv share AppendField, so a single field and a field in a file are
 * quoted alike.
 */
#include "app/TxCsvWriter.h"

#include <algorithm>
#include <string>

#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "rtools/ObStream.h"

namespace {

// A doubled text may be longer than a String holds, so fields are built in a
// std::string and go out as bytes.
void AppendField(std::string& rOut, const String& rText, bool bConvertQuotes) {
    rOut += '"';
    const char* p = rText.GetStr();
    for (uint16_t i = 0; i < rText.Len(); ++i) {
        char c = p[i];
        // The text a"b becomes "a""b" by doubling, or "a~b" with conversion.
        if (c == '"') {
            if (bConvertQuotes) {
                rOut += '~';
                continue;
            }
            rOut += '"';
        }
        rOut += c;
    }
    rOut += '"';
}

}  // namespace

String TxCsvField(const String& rText, bool bConvertQuotes) {
    std::string a;
    AppendField(a, rText, bConvertQuotes);
    // Cut at STRING_MAXLEN; TxWriteCsv appends to its std::string directly and has no such limit.
    return String(a.data(), uint16_t(std::min<size_t>(a.size(), STRING_MAXLEN)));
}

bool TxWriteCsv(ObStream& rStream, const TxDocument& rDoc, char cSeparator, bool bConvertQuotes) {
    uint16_t nLastCol = 0, nLastRow = 0;
    rDoc.GetTableArea(0, nLastCol, nLastRow);
    String aText;
    std::string aLine;
    for (uint16_t nRow = 0; nRow <= nLastRow; ++nRow) {
        aLine.clear();
        for (uint16_t nCol = 0; nCol <= nLastCol; ++nCol) {
            if (rDoc.GetCellType(nCol, nRow, 0) == CELLTYPE_FORMULA)
                rDoc.GetFormula(nCol, nRow, 0, aText);
            else
                rDoc.GetInputString(nCol, nRow, 0, aText);
            AppendField(aLine, aText, bConvertQuotes);
            if (nCol < nLastCol) aLine += cSeparator;
        }
        // Counted bytes, then an empty line for the stream's own line end. The check after each
        // row ends the work at the first failing one.
        rStream.Write(aLine.data(), uint32_t(aLine.size()));
        rStream.WriteLine(String());
        if (rStream.GetError() != ERRCODE_NONE) return false;
    }
    return rStream.GetError() == ERRCODE_NONE;
}

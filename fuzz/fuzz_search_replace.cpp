// The document's search and replace as Bearbeiten > Suchen & Ersetzen runs
// it. The first byte picks the command (find, find all, replace, replace
// all) and where to look (formulas, values, notes), the second the options
// (regular expression, case, backwards, by rows, whole cell, selection
// only); the text up to the next 0 byte is the search text, the rest the
// replacement (with a regular expression a template). Two selected tables
// hold numbers, texts, formulas, a cell of several lines and notes, on cells
// with content and on empty ones. Every command must end, answer a position
// inside the tables, and leave every cell readable.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "formula/TxFormulaEngine.h"
#include "obitems/SearchItem.h"
#include "rtools/String.h"

namespace {

void Fill(TxDocument& doc) {
    for (uint16_t t = 0; t < 3; ++t) doc.MakeTable(t);
    doc.SetTableSelected(0, true);
    doc.SetTableSelected(1, true);
    doc.SetString(0, 0, 0, String("Apfel"));
    doc.SetValue(0, 1, 0, 12.5);
    doc.SetString(0, 2, 0, String("=A2*2"));
    doc.SetString(1, 0, 0, String("Apfelmus und Birne"));
    doc.SetString(1, 1, 0, String("=WENN(A2>1;\"Apfel\";\"\")"));
    doc.SetNote(1, 1, 0, TxNote(String("Notiz zum Apfel")));
    doc.SetNote(3, 3, 0, TxNote(String("nur eine Notiz")));
    doc.PutCell(2, 0, 0, new TxStringCell(String("zwei\nZeilen")));
    doc.SetString(0, 0, 1, String("apfel"));
    doc.SetValue(1, 0, 1, 3.0);
    doc.SetNote(1, 0, 1, TxNote(String("")));
    doc.SetString(0, 0, 2, String("Apfel"));  // not selected
    doc.SetMarkArea(0, 0, 0, 1, 1, 0);
}

String Piece(const uint8_t*& p, const uint8_t* end) {
    const void* zero = std::memchr(p, 0, size_t(end - p));
    const uint8_t* stop = zero ? static_cast<const uint8_t*>(zero) : end;
    String s(reinterpret_cast<const char*>(p), uint16_t(std::min<size_t>(size_t(stop - p), 200)));
    p = stop < end ? stop + 1 : end;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 1024) return 0;
    TxInstallFormulaEngine();
    TxDocument doc;
    Fill(doc);
    SearchItem item(1102);
    item.SetCommand(data[0] & 3);
    item.SetCellType((data[0] >> 2) % 3);
    item.SetAppFlag(SEARCH_APP_CALC);
    const uint8_t o = data[1];
    item.SetRegExp(o & 1);
    item.SetCaseSensitive(o & 2);
    item.SetBackward(o & 4);
    item.SetRowDirection(o & 8);
    item.SetEndAnchored(o & 16);
    item.SetSelectionOnly(o & 32);
    const uint8_t* p = data + 2;
    const uint8_t* end = data + size;
    item.SetSearchString(Piece(p, end));
    item.SetReplaceString(Piece(p, end));
    for (int round = 0; round < 2; ++round) {
        uint16_t col = uint16_t(o >> 6), row = 0, tab = 0;
        String found;
        doc.SearchAndReplace(item, col, row, tab, found);
        if (col > 255 || row > 8191 || tab >= doc.GetTableCount()) abort();
    }
    String s;
    for (uint16_t t = 0; t < doc.GetTableCount(); ++t)
        for (uint16_t c = 0; c < 4; ++c)
            for (uint16_t r = 0; r < 4; ++r) {
                doc.GetString(c, r, t, s);
                doc.GetFormula(c, r, t, s);
            }
    return 0;
}

// Writes the seed corpora of the fuzz targets: records made by the program's
// own store functions from small documents built through the public API, so
// that every target starts past the ids, magic numbers and counts of its
// input. Usage: fuzz_seed_generator <corpus folder>; each target gets the
// folder <corpus folder>/<target> with files seed-N.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxCellPattern.h"
#include "core/TxColumn.h"
#include "core/TxDocument.h"
#include "core/TxNamedRange.h"
#include "core/TxNativeFile.h"
#include "core/TxOutline.h"
#include "drawmodel/DrawModel.h"
#include "core/TxTable.h"
#include "formula/TxFormulaEngine.h"
#include "rtools/ObStream.h"
#include "rtools/String.h"
#include "textengine/EditEngine.h"
#include "textengine/EditTextObject.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Set once in main, before the first call of Write or FileBytes; both build their paths from it.
std::string root;

// Copies the stream from its start to its end of data, so the result outlives the local streams of
// the callers. A stream without a buffer gives no bytes.
Bytes Of(MemoryStream& stream) {
    const uint8_t* p = stream.GetData();
    return p ? Bytes(p, p + stream.GetEndOfData()) : Bytes();
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// An element such as {3} is a list of one byte of value 3, not three zero bytes: Join({{0},
// Text("1,5")}) gives 00 31 2C 35. Text adds no closing zero, so separators are parts of their
// own.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Makes one folder level only, so root must exist. A folder already there is kept and its seeds of
// the same number are overwritten; files that cannot be opened are passed over.
void Write(const std::string& target, const std::vector<Bytes>& seeds) {
    const std::string dir = root + "/" + target;
    mkdir(dir.c_str(), 0755);
    for (size_t i = 0; i < seeds.size(); ++i) {
        const std::string path = dir + "/seed-" + std::to_string(i + 1);
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(seeds[i].data(), 1, seeds[i].size(), f);
            std::fclose(f);
        }
    }
}

// Two tables: numbers, texts, formulas, a note, hard patterns on column A,
// a named range, a hidden second table.
void Build(TxDocument& doc) {
    doc.MakeTable(0);
    doc.MakeTable(1);
    // Arguments run column, row, table, counted from 0. A1:A6 become 0, 1.5, 3, 4.5, 6 and 7.5, so
    // the sum in B2 is 22.5 and the condition in B4 (1.5 > 1) holds.
    for (uint16_t r = 0; r < 6; ++r) doc.SetValue(0, r, 0, r * 1.5);
    doc.SetString(1, 0, 0, String("Apfel"));
    doc.SetString(1, 1, 0, String("=SUMME(A1:A6)"));
    doc.SetString(1, 2, 0, String("=A1*2+Tabelle2.A1"));
    doc.SetString(1, 3, 0, String("=WENN(A2>1;\"ja\";\"nein\")"));
    doc.SetValue(0, 0, 1, 7.0);
    doc.SetNote(0, 0, 0, TxNote(String("Notiz")));
    // The four patterns cover rows 0-1, 2-3, 4-5 and 6-7 with number formats 1 to 4, without gaps
    // and two rows past the last value.
    for (uint16_t i = 0; i < 4; ++i) {
        TxCellPattern pattern(doc.GetPool());
        pattern.GetItemSet().Put(TxNumberFormatItem(1 + i));
        doc.ApplyPatternArea(0, uint16_t(i * 2), 0, uint16_t(i * 2 + 1), 0, pattern);
    }
    if (TxNamedRangeList* names = doc.GetRangeName())
        names->Insert(new TxNamedRange(doc.GetFormulaContext(), String("Betrag"), String("$Tabelle1.$A$1:$A$6"), 0, 0,
                                       0, TXNAME_AREA));
    doc.SetTableVisible(1, false);
    doc.SetRowFlags(3, 0, CR_HIDDEN | CR_MANUALSIZE);
    // Comes after all input, because B3 reads Tabelle2.A1, which is set later than the formula: 0
    // * 2 + 7 = 7.
    doc.CalcAll();
}

Bytes PoolStream(TxDocument& doc) {
    MemoryStream out;
    doc.SavePool(out);
    return Of(out);
}

Bytes ContentStream(TxDocument& doc) {
    MemoryStream out;
    doc.Save(out);
    return Of(out);
}

// A missing table or column gives no bytes, and the seed joined from it then holds just its
// leading byte.
Bytes ColumnRecord(const TxDocument& doc, uint16_t tab, uint16_t col) {
    MemoryStream out;
    if (const TxTable* table = doc.GetTable(tab))
        if (const TxColumn* column = table->GetColumn(col)) column->Store(out);
    return Of(out);
}

Bytes TableRecord(const TxDocument& doc, uint16_t tab) {
    MemoryStream out;
    if (const TxTable* table = doc.GetTable(tab)) table->Store(out);
    return Of(out);
}

// Saving needs a path, so the document goes through a scratch file in root, outside the target
// folders, where it would count as a seed. The calls share its name and must not overlap; a failed
// save gives no bytes.
Bytes FileBytes(TxDocument& doc) {
    const std::string path = root + "/.seed.txd";
    Bytes out;
    if (!TxSaveNativeDocument(doc, String(path.c_str()))) return out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) out.insert(out.end(), buffer, buffer + n);
        std::fclose(f);
    }
    std::remove(path.c_str());
    return out;
}

// The document of fuzz_column_load's mode 4: its pool there is this one's.
void BuildFilledPool(TxDocument& doc) {
    doc.MakeTable(0);
    // Twelve stretches of two rows with one row free between them (0-1, 3-4, up to 33-34). The
    // formats cycle through 1 to 5, so the sixth stretch repeats the format of the first.
    for (uint16_t i = 0; i < 12; ++i) {
        TxCellPattern pattern(doc.GetPool());
        pattern.GetItemSet().Put(TxNumberFormatItem(1 + i % 5));
        doc.ApplyPatternArea(0, uint16_t(i * 3), 0, uint16_t(i * 3 + 1), 0, pattern);
    }
    TxCellPattern locked(doc.GetPool());
    locked.GetItemSet().Put(TxProtectionItem(false, true, false, false));
    // One long stretch down to row index 8191, which is row 8192 in a reference.
    doc.ApplyPatternArea(0, 100, 0, 8191, 0, locked);
    // Both cells lie in the second stretch, rows 3-4, so they meet a pattern that is already set.
    doc.SetValue(0, 3, 0, 4.0);
    doc.SetString(0, 4, 0, String("Text"));
}

Bytes EditText() {
    EditEngine engine;
    engine.SetText(String("Erste Zeile\nzweite"));
    MemoryStream out;
    engine.Write(out, *engine.CreateTextObject());
    return Of(out);
}

// Lowest byte first whatever the machine's own order: 300 gives 2C 01 00 00.
Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    root = argv[1];
    mkdir(root.c_str(), 0755);
    // Must precede Build, which enters formulas and calculates them.
    TxInstallFormulaEngine();

    TxDocument doc;
    Build(doc);
    const Bytes pool = PoolStream(doc), content = ContentStream(doc);
    // Skips the first four bytes of the content; the minimum keeps the start inside a shorter
    // content, which then gives an empty seed part.
    Bytes contentAfterId(content.begin() + std::min<size_t>(4, content.size()), content.end());
    TxDocument filled;
    BuildFilledPool(filled);

    Write("fuzz_column_load",
          {Join({{0}, ColumnRecord(doc, 0, 0)}), Join({{0}, ColumnRecord(doc, 0, 1)}), Join({{1}, TableRecord(doc, 0)}),
           Join({{3}, contentAfterId}), Join({{4}, ColumnRecord(filled, 0, 0)})});
    Write("fuzz_document_pool", {pool, PoolStream(filled)});
    // The length in front marks where the pool ends and the content begins.
    Write("fuzz_native_streams", {Join({Le32(uint32_t(pool.size())), pool, content})});
    // The elements of a braced list are evaluated left to right, so the second file is saved after
    // the first scratch file is gone.
    Write("fuzz_txd_file", {FileBytes(doc), FileBytes(filled)});
    Write("fuzz_storage_open", {FileBytes(doc)});
    Write("fuzz_edit_text", {EditText()});
    {
        TxOutlineTable outline;
        bool changed = false;
        // The range 3 to 4 lies within 2 to 5, which nests one row group in another.
        outline.GetRowArray().Insert(2, 5, changed);
        outline.GetRowArray().Insert(3, 4, changed);
        outline.GetColArray().Insert(1, 2, changed);
        MemoryStream out;
        outline.Store(out);
        Write("fuzz_outline_stream", {Of(out)});
    }
    {
        // A page of every kind of drawing object.
        DrawModel model;
        model.NewLayer(String("vorne"), 0);
        model.NewLayer(String("intern"), 2);
        model.InsertPage(model.AllocPage(), 0, 256);
        model.InsertPage(model.AllocPage(), 2, 256);
        DrawPage& page = *model.GetPageAt(2);
        page.SetName(String("Tabelle3"));
        page.InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(0, 0, 1000, 500)));
        page.InsertObject(std::make_unique<DrawObject>(DRAWOBJ_LINE, std::vector<Point>{Point(0, 0), Point(900, 300)}, 2));
        // This object and those below are completed before the move, since the local pointer is
        // empty afterwards.
        auto ellipse = std::make_unique<DrawObject>(DRAWOBJ_ELLIPSE, Rectangle(100, 100, 800, 400));
        ellipse->Rotate(Point(0, 0), 3000);
        page.InsertObject(std::move(ellipse));
        auto sector = std::make_unique<DrawObject>(DRAWOBJ_SECTOR, Rectangle(0, 0, 600, 600));
        sector->SetAngles(4500, 27000);
        page.InsertObject(std::move(sector));
        auto text = std::make_unique<DrawObject>(DRAWOBJ_TEXT, Rectangle(10, 10, 2000, 300));
        text->SetText(String("Text"));
        page.InsertObject(std::move(text));
        auto button = std::make_unique<DrawObject>(DRAWCTL_BUTTON, Rectangle(0, 0, 900, 300), 0, DRAW_INVENTOR_CONTROL);
        button->SetLabel(String("Los"));
        button->SetMacro(String("Standard.Modul1.Los"));
        page.InsertObject(std::move(button));
        std::vector<std::unique_ptr<DrawObject>> members;
        members.push_back(std::make_unique<DrawObject>(DRAWOBJ_POLYGON, std::vector<Point>{Point(1, 1), Point(50, 9), Point(7, 60)}));
        members.push_back(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(5, 5, 50, 50)));
        page.InsertObject(std::make_unique<DrawObject>(std::move(members)));
        MemoryStream out;
        model.WriteDrawModel(out);
        // The objects as the clipboard carries them, filled with a gradient.
        DrawAttr filled;
        filled.fillStyle = DRAWFILL_GRADIENT;
        filled.lineStyle = 2;
        // Set after WriteDrawModel, so the gradient is in the clipboard seed but not in the model
        // seed.
        page.GetObject(0)->SetAttr(filled);
        // Borrowed pointers: the page keeps the objects, and the group counts as one entry.
        std::vector<const DrawObject*> objects;
        for (uint16_t i = 0; i < page.GetObjectCount(); ++i) objects.push_back(page.GetObject(i));
        MemoryStream clip;
        DrawWriteObjects(clip, objects);
        Write("fuzz_draw_model", {Of(out), Of(clip)});
    }
    Write("fuzz_formula_compile",
          {Text("=SUMME(A1:B3;Tabelle2.C4)*2"), Text("=WENN(A1<>\"x\";1,5E3;-$B$2%)"), Text("=Betrag+A2")});
    Write("fuzz_interpreter", {Join({Text("SUMME(A1:A5)*2"),
                                     {0},
                                     Text("WENN(A3=\"Text\";A4;A1/0)"),
                                     {0},
                                     Text("B1+MITTELWERT(A1:A2)"),
                                     {0},
                                     Text("Tabelle2.A1^2&\"x\"")}),
                               Text("A1:A3"), Text("MIN(A1;A2;A4)<>MAX(A1:A4)")});
    // The target takes the first byte modulo 4, plus 1, as the column, so 0 to 3 reach columns B
    // to E.
    Write("fuzz_cell_input", {Join({{0}, Text("1,5")}), Join({{1}, Text("12.03.2024")}), Join({{2}, Text("=A1*2")}),
                              Join({{3}, Text("50%")}), Join({{0}, Text("'0815")}), Join({{1}, Text("-1.234,5E2")})});
    // A leading byte, the pattern, a zero, then the text. The first pattern fits "abbc12"; in the
    // third, code point 20AC is the euro sign, which is byte 80 in Windows-1252.
    Write("fuzz_text_search", {Join({{1}, Text("(a|b)+c\\d*"), {0}, Text("xxabbc12 \xE4pfel")}),
                               Join({{6}, Text("\xC4pfel"), {0}, Text("Ein \xE4pfel, zwei \xC4PFEL")}),
                               Join({{1}, Text("\\x{20AC}\\s?\\w+$"), {0}, Text("Preis \x80 12")})});
    // $IV$8192 is column 9 * 26 + 22 = 256, the row being the last one BuildFilledPool covers.
    Write("fuzz_reftext_parse", {Join({{0}, Text("Tabelle2.$B$3")}), Join({{1}, Text("A1:C5")}),
                                 Join({{2}, Text("Tabelle1.A1:Tabelle3.B2")}), Join({{0}, Text("$IV$8192")})});
    Write("fuzz_reftext", {Text("Tabelle2.$B$3"), Text("A1:C5"), Text("Tabelle1.A1:Tabelle3.B2")});
    // After the leading byte each criterion has its own byte before its text, and a zero parts the
    // criteria; the 0x00 before "Apfel" is such a byte, not a separator.
    Write("fuzz_filter_criteria",
          {Join({{0}, {0x00}, Text("Apfel")}), Join({{1}, {0x00}, Text("[AB].*"), {0}, {0x11}, Text(">100")}),
           Join({{8}, {0x21}, Text("<>2"), {0}, {0x02}, Text(">=200")})});
    Write("fuzz_numfmt_code", {Join({{0}, Text("#.##0,00 \"EUR\""), {0}, Text("1234,5")}),
                               Join({{1}, Text("TT.MM.JJJJ"), {0}, Text("3.4.2024")})});
    return 0;
}

// Lotus WK1 export of table 0: column widths, numbers, labels, and formulas
// as their current values (a WK1 formula made of the value and the return
// opcode). What the format cannot hold is counted in the report: the other
// tables, texts over 240 characters, the formulas themselves, texts with
// characters the file's character set lacks.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxDocumentIterator.h"
#include "core/TxFormulaCell.h"
#include "filters/lotus/TxLotusFilter.h"
#include "rtools/ObStream.h"

namespace {

// The inverse of the import's twips per character.
constexpr double kCharsPerTwip = 0.0094091600940916;
// The limit counts the text's own characters; the prefix and the closing zero that label adds come
// on top, so a LABEL body is at most 5 + 1 + 240 + 1 = 247 bytes.
constexpr uint16_t kMaxLabel = 240;
constexpr uint8_t kDefaultFormat = 0xFF;

// Builds WK1 records: opcode, 16-bit body length, body. Bodies are collected in a std::string
// first because the length goes out before the bytes. The stream is only borrowed and must outlive
// the writer.
class Writer {
public:
    explicit Writer(ObStream& out) : out_(out) {}

    void Record(uint16_t opcode, const std::string& body) {
        out_ << opcode << uint16_t(body.size());
        if (!body.empty()) out_.Write(body.data(), uint32_t(body.size()));
    }
    // Low byte first whatever the host: 0x0406 becomes the bytes 06 04.
    static void Put16(std::string& s, uint16_t v) {
        s += char(v & 0xFF);
        s += char(v >> 8);
    }
    // Copies the double's eight bytes as they lie in memory; the import's Number takes them back
    // with memcpy in the same way.
    static void PutDouble(std::string& s, double v) {
        char b[8];
        std::memcpy(b, &v, 8);
        s.append(b, 8);
    }
    // The five bytes that open a cell record: format byte, column, row. The fields of the record
    // type follow from offset 5, where the import's handlers look for them.
    static std::string Cell(uint16_t col, uint16_t row) {
        std::string s(1, char(kDefaultFormat));
        Put16(s, col);
        Put16(s, row);
        return s;
    }
    bool Failed() const { return out_.GetError() != ERRCODE_NONE; }

private:
    ObStream& out_;
};

}  // namespace

int16_t ExportLotus(ObStream& out, TxDocument& doc, uint16_t selector, uint16_t fileCharSet, uint16_t systemCharSet,
                    TxLotusExportReport* report) {
    // Checked before anything is written, so a refused selector leaves the stream and the caller's
    // report untouched.
    if (selector != 0) return -6;
    TxLotusExportReport counts;
    Writer w(out);
    std::string body;
    Writer::Put16(body, 0x0406);
    w.Record(0x00, body);
    for (uint16_t col = 0; col <= 255; ++col) {
        body.clear();
        Writer::Put16(body, col);
        // A width byte: wider columns are written at the widest.
        body += char(uint8_t(std::min(255.0, doc.GetColWidth(col, 0) * kCharsPerTwip)));
        w.Record(0x08, body);
    }
    // Converts first and cuts afterwards, so a character lost beyond position 240 still counts.
    auto label = [&](uint16_t col, uint16_t row, String text) {
        if (fileCharSet != systemCharSet) {
            const String original = text;
            text.ConvertCharSet(CharSet(systemCharSet), CharSet(fileCharSet));
            // A character the file's set lacks comes out as '?'.
            for (uint16_t i = 0; i < text.Len() && i < original.Len(); ++i) {
                if (text[i] == '?' && original[i] != '?') {
                    // Counted once per text, hence the break; a '?' that was there before the
                    // conversion is no loss.
                    ++counts.lostCharacters;
                    break;
                }
            }
        }
        if (text.Len() > kMaxLabel) {
            text = text.Copy(0, kMaxLabel);
            ++counts.cutTexts;
        }
        std::string b = Writer::Cell(col, row);
        // The apostrophe is the prefix for left alignment, which the import's PutLabel strips
        // again; without it a text starting with '^' or '|' would be read as having a prefix of
        // its own.
        b += '\'';
        b.append(text.GetStr(), text.Len());
        b += '\0';
        w.Record(0x0F, b);
    };
    // Writes the value twice: as the stored result and inside the code as a constant. The code for
    // 2.5 is ten bytes: 0x00, eight for the double, and 0x03 to return. An error takes two, 0x20
    // and 0x03, beside a stored 0.
    auto formula = [&](uint16_t col, uint16_t row, double value, bool error) {
        std::string b = Writer::Cell(col, row);
        Writer::PutDouble(b, value);
        std::string code;
        if (error) {
            code += char(0x20);  // @ERR
        } else {
            code += char(0x00);
            Writer::PutDouble(code, value);
        }
        code += char(0x03);
        Writer::Put16(b, uint16_t(code.size()));
        b += code;
        w.Record(0x10, b);
        ++counts.formulasAsValues;
    };
    if (doc.HasTable(0)) {
        TxCellIterator it(&doc, 0, 0, 0, 255, 8191, 0);
        for (TxCell* cell = it.GetFirst(); cell; cell = it.GetNext()) {
            uint16_t col = it.GetCol(), row = it.GetRow();
            switch (cell->GetCellType()) {
            case CELLTYPE_VALUE: {
                std::string b = Writer::Cell(col, row);
                Writer::PutDouble(b, static_cast<TxValueCell*>(cell)->GetValue());
                w.Record(0x0E, b);
                break;
            }
            case CELLTYPE_STRING:
                label(col, row, static_cast<TxStringCell*>(cell)->GetString());
                break;
            case CELLTYPE_EDIT: {
                String text;
                doc.GetString(col, row, 0, text);
                label(col, row, text);
                break;
            }
            case CELLTYPE_FORMULA: {
                auto* f = static_cast<TxFormulaCell*>(cell);
                if (f->GetErrCode() != 0) {
                    formula(col, row, 0.0, true);
                } else if (f->IsValue()) {
                    formula(col, row, f->GetValue(), false);
                } else {
                    // A text result keeps its text; the formula is lost.
                    String text;
                    f->GetString(text);
                    label(col, row, text);
                    // Counted here because label, unlike the formula lambda, does not count
                    // formulas.
                    ++counts.formulasAsValues;
                }
                break;
            }
            default:
                break;
            }
        }
    }
    for (uint16_t tab = 1; tab <= 255; ++tab)
        if (doc.HasTable(tab)) ++counts.otherTables;
    w.Record(0x01, std::string());
    // Flushed before Failed is asked, so that an error in the last buffered bytes can still show.
    // The report is filled even when the result is -7.
    out.Flush();
    if (report) *report = counts;
    return w.Failed() ? -7 : 0;
}

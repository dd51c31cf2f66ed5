// Lotus import. Every record is read whole into a buffer of its stated
// length before a handler looks at it, and every handler checks that the
// body holds its fields: a short body ends the import as a damaged file,
// never a read past the record or a length that wraps.
//
// Records go through a table of 512 handler entries: entry 2 x opcode + 1
// for the 0x1000 format's records, 2 x opcode for the others.
#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxFormulaCell.h"
#include "core/TxNamedRange.h"
#include "filters/lotus/TxLotusFilter.h"
#include "filters/lotus/TxLotusFormula.h"
#include "numfmt/NumFormat.h"
#include "numfmt/NumberFormatter.h"
#include "obitems/JustifyItem.h"
#include "rtools/ObStream.h"

namespace {

// Lotus column widths are characters; a character is this many twips.
constexpr double kTwipsPerChar = 106.27941176470588;
constexpr uint16_t kMaxFormula = 4096;

class LotusImport;
using Handler = bool (LotusImport::*)(const uint8_t* body, uint16_t len);

// One import run into one document. ReadBof settles kind_, then Run reads record by record and
// calls a handler through kHandlers; the handlers share names_, formats_ and end_. An object
// serves a single run, since nothing resets this state.
class LotusImport {
public:
    LotusImport(TxDocument& doc, uint16_t fileCharSet, uint16_t systemCharSet)
        : doc_(doc), fileCharSet_(fileCharSet), systemCharSet_(systemCharSet) {}

    int16_t Run(ObStream& in);

    // Handlers; false for a body too short for its fields.
    bool Skip(const uint8_t*, uint16_t) { return true; }
    // Only raises the flag; Run leaves its loop after this record, so bytes behind the EOF record
    // stay unread.
    bool Eof(const uint8_t*, uint16_t) {
        end_ = true;
        return true;
    }
    bool Window1(const uint8_t* b, uint16_t len);
    bool ColWidth(const uint8_t* b, uint16_t len);
    bool Name(const uint8_t* b, uint16_t len);
    bool NRange(const uint8_t* b, uint16_t len);
    bool Integer(const uint8_t* b, uint16_t len);
    bool Number(const uint8_t* b, uint16_t len);
    bool Label(const uint8_t* b, uint16_t len);
    bool Formula(const uint8_t* b, uint16_t len);
    bool SheetLabel(const uint8_t* b, uint16_t len);
    bool HideColumns(const uint8_t* b, uint16_t len);

private:
    bool ReadBof(ObStream& in, int16_t& result);
    bool AddName(const uint8_t* b, bool rangeRecord);
    void ApplyFormat(uint16_t col, uint16_t row, uint8_t format, uint8_t kind);
    uint32_t FormatKey(uint8_t format, uint8_t kind);
    void PutLabel(uint16_t col, uint16_t row, uint16_t tab, String text, bool convert);
    String ToSystem(String s) const {
        if (fileCharSet_ != systemCharSet_) s.ConvertCharSet(CharSet(fileCharSet_), CharSet(systemCharSet_));
        return s;
    }

    TxDocument& doc_;
    uint16_t fileCharSet_;
    uint16_t systemCharSet_;
    // 0 for version 0x0404, 1 for 0x0406, 2 for 0x1000. Chooses the column of the handler table
    // and, passed to the converter, the width of absolute rows.
    uint16_t kind_ = 0;
    bool end_ = false;
    // Filled by NAME and NRANGE records as they come, so a converted formula shows only names
    // whose record stood before it.
    TxLotusNameTable names_;
    // Number formats already made, under the key FormatKey computes. A 0 is kept too, so a code
    // that was refused is not tried again.
    std::unordered_map<uint16_t, uint32_t> formats_;
};

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

struct HandlerRow {
    uint8_t opcode;
    uint8_t column;  // 0: files before the 0x1000 format, 1: that format, 2: both
    Handler handler;
};

constexpr HandlerRow kHandlerRows[] = {
    {0x00, 2, &LotusImport::Skip},         // BOF
    {0x01, 2, &LotusImport::Eof},          // EOF
    {0x07, 0, &LotusImport::Window1},      // WINDOW1
    {0x08, 0, &LotusImport::ColWidth},     // COLW1
    {0x0B, 0, &LotusImport::Name},         // NAME
    {0x0D, 0, &LotusImport::Integer},      // INTEGER
    {0x0E, 0, &LotusImport::Number},       // NUMBER
    {0x0F, 0, &LotusImport::Label},        // LABEL
    {0x10, 0, &LotusImport::Formula},      // FORMULA
    {0x16, 1, &LotusImport::SheetLabel},   // LABEL of the 0x1000 format
    {0x47, 0, &LotusImport::NRange},       // NRANGE
    {0x64, 0, &LotusImport::HideColumns},  // HIDCOL
};

// Each slot starts as Skip, so a record without a row is passed over instead of ending the import.
// Opcode 0x16 belongs to column 1 only and lands in slot 2 x 22 + 1 = 45, while slot 44 stays
// Skip.
std::array<Handler, 512> MakeHandlers() {
    std::array<Handler, 512> t;
    t.fill(&LotusImport::Skip);
    for (const HandlerRow& r : kHandlerRows) {
        if (r.column != 1) t[2 * r.opcode] = r.handler;
        if (r.column != 0) t[2 * r.opcode + 1] = r.handler;
    }
    return t;
}

const std::array<Handler, 512> kHandlers = MakeHandlers();

// Accepts three pairs of version and length and sets kind_. A first word other than 0 means a
// different kind of file (-4), a stream that ends within the header a damaged one (-5). The
// document is not touched yet, so these results leave it as it was.
bool LotusImport::ReadBof(ObStream& in, int16_t& result) {
    uint16_t opcode = 0, length = 0, version = 0;
    in >> opcode;
    if (in.GetError() || in.IsEof()) {
        result = -5;
        return false;
    }
    if (opcode != 0) {
        result = -4;
        return false;
    }
    in >> length >> version;
    if (in.GetError() || in.IsEof()) {
        result = -5;
        return false;
    }
    if (version == 0x0404 && length == 2) {
        kind_ = 0;
    } else if (version == 0x0406 && length == 2) {
        kind_ = 1;
    } else if (version == 0x1000 && length == 26) {
        uint16_t next = 0;
        in >> next;
        // The body has 26 bytes: 2 for version, 2 for next and 22 here. All must be consumed, or
        // Run would take the remainder for a record head.
        uint8_t rest[22];
        if (in.Read(rest, sizeof rest) != sizeof rest || in.GetError()) {
            result = -5;
            return false;
        }
        if (next != 4) {
            result = -4;
            return false;
        }
        kind_ = 2;
    } else {
        result = -4;
        return false;
    }
    return true;
}

int16_t LotusImport::Run(ObStream& in) {
    int16_t result = 0;
    if (!ReadBof(in, result)) return result;
    // The handlers other than SheetLabel write to table 0 without checking that it exists.
    if (!doc_.HasTable(0)) doc_.MakeTable(0);
    std::vector<uint8_t> body;
    while (!end_) {
        uint16_t opcode = 0, length = 0;
        uint8_t head[4];
        uint32_t got = in.Read(head, 4);
        // An end exactly between two records is accepted even without an EOF record; one to three
        // stray bytes are damage.
        if (got == 0) break;
        if (got < 4) {
            result = -5;
            break;
        }
        opcode = Get16(head);
        length = Get16(head + 2);
        // kHandlers has two slots for each of 256 opcodes; a larger opcode would index past its
        // end.
        if (opcode > 255) {
            result = -5;
            break;
        }
        body.resize(length);
        if (length && in.Read(body.data(), length) != length) {
            result = -5;
            break;
        }
        Handler h = kHandlers[2 * opcode + (kind_ == 2 ? 1 : 0)];
        if (!(this->*h)(body.data(), length)) {
            result = -5;
            break;
        }
    }
    // Reached after damage too, so the part that was read gets compiled and calculated. Formula
    // cells are put in uncompiled, so CompileAll must come before CalcAll; waiting until here lets
    // compilation find names whose records came after the formula.
    doc_.SetDirty();
    doc_.CompileAll();
    doc_.CalcAll();
    return result;
}

bool LotusImport::Window1(const uint8_t* b, uint16_t len) {
    if (len < 7) return false;
    // A byte of 9 gives 9 x 106.279 = 956.5, cut to 956 twips. The largest, 255, gives 27101 and
    // fits 16 bits.
    uint16_t width = uint16_t(double(b[6]) * kTwipsPerChar);
    // Overwrites the width of all 256 columns, so a COLW1 record takes effect only if it comes
    // later.
    for (uint16_t col = 0; col <= 255; ++col) doc_.SetColWidth(col, 0, width);
    return true;
}

bool LotusImport::ColWidth(const uint8_t* b, uint16_t len) {
    if (len < 3) return false;
    uint16_t col = Get16(b);
    if (col <= 255) doc_.SetColWidth(col, 0, uint16_t(double(b[2]) * kTwipsPerChar));
    return true;
}

bool LotusImport::Name(const uint8_t* b, uint16_t len) {
    if (len < 24) return false;
    // The result is dropped: an unusable name is left out and does not end the import as a damaged
    // file.
    AddName(b, false);
    return true;
}

bool LotusImport::NRange(const uint8_t* b, uint16_t len) {
    if (len < 25) return false;
    AddName(b, true);
    return true;
}

// Takes a 16-byte name field and four 16-bit cell numbers, 24 bytes whose presence the callers
// have checked. The name goes to two places: the document's list, for compiling, and names_, for
// turning references in later formulas into names.
bool LotusImport::AddName(const uint8_t* b, bool rangeRecord) {
    size_t n = strnlen(reinterpret_cast<const char*>(b), 16);
    String name(reinterpret_cast<const char*>(b), uint16_t(n));
    uint16_t c1 = Get16(b + 16), r1 = Get16(b + 18), c2 = Get16(b + 20), r2 = Get16(b + 22);
    // A first cell that is no cell of the table: the range record names its
    // last cell alone.
    if (rangeRecord && (c1 > 255 || r1 > 8191)) {
        c1 = c2;
        r1 = r2;
    }
    if (c1 > 255 || r1 > 8191 || c2 > 255 || r2 > 8191 || name.IsEmpty()) return false;
    // The area is written with absolute references: the numbers 1, 2, 2, 6 give $B$3:$C$7. Equal
    // corners give one cell and, below, TXNAME_SINGLEREF.
    String area = String("$") + TxLotusColumnText(c1) + "$" + String(uint32_t(r1 + 1));
    if (c2 != c1 || r2 != r1) area += String(":$") + TxLotusColumnText(c2) + "$" + String(uint32_t(r2 + 1));
    if (name[0] >= '0' && name[0] <= '9') name.Insert('A', 0);
    name = ToSystem(name);
    TxNamedRangeList* list = doc_.GetRangeName();
    if (list) {
        auto range = std::make_unique<TxNamedRange>(doc_.GetFormulaContext(), name, area, 0, 0, 0,
                                                    c2 != c1 || r2 != r1 ? TXNAME_AREA : TXNAME_SINGLEREF);
        // The list owns the range only if Insert returns true; otherwise the unique_ptr deletes
        // it.
        if (list->Insert(range.get())) range.release();
    }
    TxLotusName entry;
    entry.name = name.Copy(0, 15);
    entry.col1 = c1;
    entry.row1 = r1;
    entry.col2 = c2;
    entry.row2 = r2;
    // A full names_ is no error; later formulas then show cells instead of this name.
    names_.Add(entry);
    return true;
}

bool LotusImport::Integer(const uint8_t* b, uint16_t len) {
    if (len < 7) return false;
    uint16_t col = Get16(b + 1), row = Get16(b + 3);
    doc_.PutCell(col, row, 0, new TxValueCell(double(int16_t(Get16(b + 5)))));
    ApplyFormat(col, row, b[0], 0);
    return true;
}

bool LotusImport::Number(const uint8_t* b, uint16_t len) {
    if (len < 13) return false;
    uint16_t col = Get16(b + 1), row = Get16(b + 3);
    double v;
    std::memcpy(&v, b + 5, 8);
    // The stored double is the value: not printed and read back.
    doc_.PutCell(col, row, 0, new TxValueCell(v));
    ApplyFormat(col, row, b[0], 2);
    return true;
}

// The first character decides the alignment and is then removed: ^Total becomes a centred Total. A
// text without a known prefix keeps its first character and the standard alignment. A text
// starting with '|' sets neither alignment nor cell.
void LotusImport::PutLabel(uint16_t col, uint16_t row, uint16_t tab, String text, bool convert) {
    uint16_t justify = HOR_JUSTIFY_STANDARD;
    if (!text.IsEmpty()) {
        switch (text[0]) {
        case '\'':
            justify = HOR_JUSTIFY_LEFT;
            break;
        case '"':
            justify = HOR_JUSTIFY_RIGHT;
            break;
        case '^':
            justify = HOR_JUSTIFY_CENTER;
            break;
        case '\\':
            justify = HOR_JUSTIFY_REPEAT;
            break;
        case '|':
            return;
        default:
            break;
        }
        if (justify != HOR_JUSTIFY_STANDARD) text.Erase(0, 1);
    }
    if (convert) text = ToSystem(text);
    doc_.ApplyAttr(col, row, tab, HorJustifyItem(ATTR_HOR_JUSTIFY, justify));
    doc_.PutCell(col, row, tab, new TxStringCell(text));
}

bool LotusImport::Label(const uint8_t* b, uint16_t len) {
    if (len < 5) return false;
    uint16_t col = Get16(b + 1), row = Get16(b + 3);
    // The closing zero is optional, as the search ends with the body. A body of exactly 5 bytes
    // gives an empty label.
    size_t n = strnlen(reinterpret_cast<const char*>(b + 5), len - 5u);
    PutLabel(col, row, 0, String(reinterpret_cast<const char*>(b + 5), uint16_t(n)), true);
    // 0x75 is type 7 with digits 5, the text format "@" in FormatKey. Of the label's own format
    // byte only the top bit is kept, and FormatKey masks that off.
    ApplyFormat(col, row, uint8_t((b[0] & 0x80) | 0x75), 0);
    return true;
}

bool LotusImport::SheetLabel(const uint8_t* b, uint16_t len) {
    if (len < 4) return false;
    uint16_t row = Get16(b);
    uint16_t tab = b[2], col = b[3];
    if (tab <= 255 && !doc_.HasTable(tab)) doc_.MakeTable(tab);
    size_t n = strnlen(reinterpret_cast<const char*>(b + 4), len - 4u);
    // Passed without character set conversion; the alignment prefix is handled as in Label.
    PutLabel(col, row, tab, String(reinterpret_cast<const char*>(b + 4), uint16_t(n)), false);
    return true;
}

bool LotusImport::Formula(const uint8_t* b, uint16_t len) {
    if (len < 15) return false;
    uint16_t col = Get16(b + 1), row = Get16(b + 3);
    uint16_t formulaLength = Get16(b + 13);
    // Fifteen bytes come before the code: format, column, row, the stored result in bytes 5 to 12,
    // and this length. The stored result is not read; the value comes from CalcAll at the end of
    // Run.
    if (formulaLength > len - 15) return false;
    // A longer formula is cut, not refused; the converter then sees its first 4096 bytes.
    if (formulaLength > kMaxFormula) formulaLength = kMaxFormula;
    String text = ConvertLotusFormula(col, row, b + 15, formulaLength, kind_, fileCharSet_, &names_);
    // A position outside the sheet makes no cell, yet the record counts as read.
    if (col <= 255 && row <= 8191)
        doc_.PutCell(col, row, 0, new TxFormulaCell(&doc_, col, row, 0, text, 0, TxUncompiled{}));
    ApplyFormat(col, row, b[0], 2);
    return true;
}

bool LotusImport::HideColumns(const uint8_t* b, uint16_t len) {
    // 32 bytes of 8 bits cover 256 columns, lowest bit first: bit 2 of byte 1 is column 10. The
    // flag is added with OR so that the other column flags stay.
    if (len < 32) return false;
    for (uint16_t j = 0; j < 32; ++j)
        for (uint16_t i = 0; i < 8; ++i)
            if (b[j] & (1u << i)) {
                uint16_t col = uint16_t(8 * j + i);
                doc_.SetColFlags(col, 0, uint8_t(doc_.GetColFlags(col, 0) | 0x01));
            }
    return true;
}

// The number format of a Lotus format byte for a cell kind (0 integers and
// labels, 2 numbers and formulas), made once per key.
uint32_t LotusImport::FormatKey(uint8_t format, uint8_t kind) {
    // The format's top bit is dropped. 0x22 for a number gives 34 x 16 + 2 = 546; the highest
    // possible key, 2034, is below 2048, so keys do not collide.
    uint16_t key = uint16_t(((format & 0x7F) * 16 + kind) % 2048);
    auto found = formats_.find(key);
    if (found != formats_.end()) return found->second;
    NumberFormatter* f = doc_.GetFormatTable();
    uint32_t result = 0;
    if (f) {
        // Bits 4 to 6 are the type and the low four bits the decimals; 0x22 is currency with two.
        // For type 7 the low bits choose a particular format instead.
        uint16_t type = (format >> 4) & 7;
        uint16_t digits = format & 0x0F;
        uint16_t kindDecimals = kind == 2 ? 2 : 0;
        String code;
        uint16_t codeType = NUMBERFORMAT_NUMBER;
        // Sets codeType as a side effect, so that the type given to PutEntry matches the generated
        // code.
        auto gen = [&](uint16_t standardType, bool thousands, uint16_t decimals, uint16_t leading = 1) {
            codeType = standardType;
            return f->GenerateFormatCode(f->GetStandardFormatKey(standardType), thousands, false, decimals, leading);
        };
        switch (type) {
        case 0:
        case 5:
        case 6:
            code = gen(NUMBERFORMAT_NUMBER, false, digits);
            break;
        case 1:
            code = gen(NUMBERFORMAT_SCIENTIFIC, false, digits);
            break;
        case 2:
            code = gen(NUMBERFORMAT_CURRENCY, false, digits);
            break;
        case 3:
            code = gen(NUMBERFORMAT_PERCENT, false, digits);
            break;
        case 4:
            code = gen(NUMBERFORMAT_NUMBER, true, digits);
            break;
        default:
            switch (digits) {
            case 0:
                code = gen(NUMBERFORMAT_NUMBER, true, kindDecimals);
                break;
            case 1:
                code = gen(NUMBERFORMAT_NUMBER, false, kindDecimals);
                break;
            case 2:
            case 9:
            case 10:
                code = "TT.MM.JJJJ";
                codeType = NUMBERFORMAT_DATE;
                break;
            case 3:
                code = "TT.MMMM";
                codeType = NUMBERFORMAT_DATE;
                break;
            case 4:
                code = "MM.JJJJ";
                codeType = NUMBERFORMAT_DATE;
                break;
            case 5:
                code = "@";
                codeType = NUMBERFORMAT_TEXT;
                break;
            case 7:
            case 11:
            case 12:
                code = "HH:MM:SS";
                codeType = NUMBERFORMAT_TIME;
                break;
            case 8:
                code = "HH:MM";
                codeType = NUMBERFORMAT_TIME;
                break;
            case 15:
                code = gen(NUMBERFORMAT_NUMBER, true, kindDecimals, 0);
                break;
            default:  // 6, 13, 14: the empty format
                break;
            }
        }
        uint16_t checkPos = 0;
        uint32_t k = 0;
        // The result stays 0 unless the formatter takes the code; ApplyFormat reads 0 as nothing
        // to apply.
        if (f->PutEntry(code, checkPos, codeType, k, 0, 0)) result = k;
    }
    formats_[key] = result;
    return result;
}

void LotusImport::ApplyFormat(uint16_t col, uint16_t row, uint8_t format, uint8_t kind) {
    if (col > 255 || row > 8191) return;
    uint32_t key = FormatKey(format, kind);
    if (key) doc_.ApplyAttr(col, row, 0, TxNumberFormatItem(key));
}

}  // namespace

int16_t ImportLotus(ObStream& in, TxDocument& doc, uint16_t kind, uint16_t charSet) {
    // The last two parameters are used as the file's and the system's character set, in that
    // order, as the header names them.
    LotusImport import(doc, kind, charSet);
    return import.Run(in);
}

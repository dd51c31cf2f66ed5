// The record handlers of the Excel import. Each reads its record's fields
// through the record reader; when a field lies beyond the record's end the
// handler puts nothing. Where the BIFF versions lay a record out differently,
// one handler serves them all and chooses by the version of the current BOF.
#include <algorithm>
#include <cmath>

#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxFormulaCell.h"
#include "core/TxNamedRange.h"
#include "filters/excel/TxExcelFormulaConverter.h"
#include "filters/excel/TxExcelImport.h"
#include "rtools/ObStream.h"

namespace {

// ReadLabel and ReadString clamp to one less than this, so a label that claims 20000 bytes is read
// as 16383 and the rest of its record stays unread.
constexpr uint32_t kTextBuffer = 0x4000;              // cell texts are cut to 16383 bytes
// The two factors describe the same scale: 256 times this one is kCharWidth. A width field of
// 2560, ten characters, gives 1062.79 and is cut to 1062 twips.
constexpr double kWidthFactor = 0.41515395220588236;  // 1/256 character -> twips
constexpr double kCharWidth = 106.27941176470588;     // one character -> twips

// Names and sheet names become identifiers: letters, digits and the German
// umlauts and sharp s stay, everything else becomes '_'.
void CleanIdentifier(String& s) {
    // Works in place and keeps the length, so "Sheet 1" becomes "Sheet_1". Different names can
    // fall together: "A-B" and "A B" both end as "A_B". The umlaut codes tested are those of the
    // ANSI set, so the text has to be converted before it comes here.
    for (uint16_t i = 0; i < s.Len(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == 0xC4 ||
                          c == 0xD6 || c == 0xDC || c == 0xDF || c == 0xE4 || c == 0xF6 || c == 0xFC;
        if (!keep) s.SetChar(i, '_');
    }
}

// Unpacks a number squeezed into 32 bits. Bit 1 chooses between a 30-bit signed integer and the
// top of a double, and bit 0 asks for a division by 100. For example 49383 is 12345 * 4 + 3, which
// gives 12345 and then 123.45.
double RkValue(uint32_t v) {
    double d;
    if (v & 0x02) {
        // The shift is done on the signed value so that negative numbers keep their sign:
        // 0xFFFFFFFE gives -1.
        d = static_cast<double>(static_cast<int32_t>(v) >> 2);
    } else {
        // Only the upper 30 bits of the double are stored; the two flag bits are masked out and
        // the lower 34 bits are zero. 0x3FF00000 becomes 0x3FF0000000000000, which is 1.0.
        const uint64_t bits = static_cast<uint64_t>(v & 0xFFFFFFFCu) << 32;
        std::memcpy(&d, &bits, sizeof d);
    }
    if (v & 0x01) d *= 0.01;
    return d;
}

// Excel's error codes as the cells of a workbook show them.
const char* ErrorText(uint8_t code) {
    // An unlisted code still yields a text, so callers can build a String from the answer without
    // testing it for null.
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    case 0x2A:
        return "#N/A";
    default:
        return "#UNKNOWN!";
    }
}

// Indexed directly by the single byte of a built-in name, so the order is fixed by the file
// format. ReadName tests the byte against 12, and that limit has to change together with the size
// of this table.
const char* const kBuiltinNames[13] = {
    "BI_Consolidate_Area", "BI_Auto_Open",       "BI_Auto_Close",   "BI_Extract",  "BI_Database",
    "BI_Criteria",         "BI_Print_Area",      "BI_Print_Titles", "BI_Recorder", "BI_Data_Form",
    "BI_Auto_Activate",    "BI_Auto_Deactivate", "BI_SheetTitle",
};

struct CountryCodes {
    uint16_t country, first, second;
};
// ReadCountry takes the first row whose country matches and copies the other two values to
// language1 and language2. A country without a row leaves both as they were.
constexpr CountryCodes kCountries[] = {
    {1, 0x0419, 0x0409},   {2, 0x0005, 0x1009},   {3, 0x00FF, 0x040A},   {31, 0x040F, 0x0413},  {32, 0x0003, 0x0813},
    {33, 0x0408, 0x040C},  {34, 0x0414, 0x040A},  {39, 0x040C, 0x0410},  {41, 0x0016, 0x0807},  {44, 0x0418, 0x0809},
    {45, 0x0406, 0x0406},  {46, 0x0415, 0x041D},  {47, 0x0411, 0x0014},  {49, 0x0409, 0x0407},  {52, 0x040E, 0x080A},
    {55, 0x0404, 0x0416},  {61, 0x0401, 0x0C09},  {64, 0x0410, 0x1409},  {81, 0x040D, 0x0411},  {82, 0x0413, 0x0412},
    {351, 0x0412, 0x0816}, {354, 0x040A, 0x040F}, {358, 0x0407, 0x040B}, {785, 0x00FF, 0x0401}, {886, 0x00FF, 0x0004},
    {972, 0x00FF, 0x040D},
};

}  // namespace

// ---- helpers

String TxExcelImport::ConvertText(const uint8_t* data, uint32_t len) const {
    // The length is capped at 0xFFFE because String counts in 16 bits; a plain cast would wrap a
    // longer length to a small one.
    String s(reinterpret_cast<const char*>(data), static_cast<uint16_t>(std::min<uint32_t>(len, 0xFFFE)));
    // The character set is looked up at the time of each text, so a code page record affects only
    // the texts read after it.
    if (ctx_.fileCharSet != ctx_.sysCharSet)
        s.ConvertCharSet(static_cast<CharSet>(ctx_.fileCharSet), static_cast<CharSet>(ctx_.sysCharSet));
    return s;
}

String TxExcelImport::ReadText(TxExcelRecordReader& r, uint32_t len) {
    // The conversion goes by the count the reader handed back and not by the length field, which
    // may promise more than the record holds. Callers still have to test Failed() before they use
    // the text.
    uint32_t got;
    const uint8_t* p = r.Bytes(len, got);
    return ConvertText(p, got);
}

uint16_t TxExcelImport::ReadBiff2Xf(TxExcelRecordReader& r) {
    // Consumes exactly three bytes, so the fields behind them line up. Only the low six bits of
    // the first count: 0x45 gives XF 5. The value 63 stands for the number from the latest IXFE
    // record, which must therefore come before the cell.
    const uint8_t a = r.U8();
    r.Skip(2);
    const uint16_t xf = a & 0x3F;
    return xf == 63 ? defaultXf_ : xf;
}

// A formula cell holding the token code only: the recompilation at the end
// of the import makes its run code once, when every table exists (the cell's
// stored form carries exactly that: mode byte, code length, code).
TxCell* TxExcelImport::MakeFormulaCell(uint16_t col, uint16_t row, const std::vector<uint8_t>& code) {
    // The length goes in low byte first: 300 bytes of code give the header 0, 0x2C, 0x01.
    // cellBody_ is a member so that its storage is reused from one formula to the next.
    cellBody_.assign({0, uint8_t(code.size()), uint8_t(code.size() >> 8)});
    cellBody_.insert(cellBody_.end(), code.begin(), code.end());
    MemoryStream body(cellBody_.data(), static_cast<uint32_t>(cellBody_.size()));
    auto* cell = ObNew<TxFormulaCell>(&doc_, col, row, table_, body, false);
    // If the cell could not be made or the stream reports an error, that cell is given up and a
    // new one is built straight from the code array.
    if (cell && body.GetError() == ERRCODE_NONE) return cell;
    DeleteCell(cell);
    return ObNew<TxFormulaCell>(&doc_, col, row, table_, code.data(), static_cast<uint16_t>(code.size()), MM_NONE);
}

void TxExcelImport::PutCell(uint16_t col, uint16_t row, uint16_t xf, TxCell* cell) {
    // This function takes over the cell in every case: it deletes one that has no place and hands
    // the others to the document. Callers must not touch the pointer afterwards. A dropped cell
    // leaves no mark either, so it affects neither the used area nor the formats.
    if (col > TX_MAXCOL || row > TX_MAXROW || sheetPastLimit_) {
        DeleteCell(cell);
        return;
    }
    if (cell) doc_.PutCell(col, row, table_, cell);
    geometry_->MarkCell(col, row);
    xfRuns_->Set(col, row, xf);
}

// ---- BOF

void TxExcelImport::ReadBof(uint16_t id, TxExcelRecordReader& r) {
    // The record id fixes the version and the type word then fixes the kind of substream. Both
    // results go to ctx_, where the other handlers look up the version to choose their record
    // layout.
    int16_t version = TX_BIFF_NONE;
    int16_t kind = -1;
    uint16_t type;
    if (id == 0x0809) {
        const uint16_t v = r.U16();
        type = r.U16();
        if (v >= 0x0600) {
            // The later format: its records are not these.
            ctx_.bofKind = 0x7FFF;
            // The kind 0x7FFF keeps this case apart from an unreadable BOF, which ends with kind
            // -1; the version is TX_BIFF_NONE in both.
            ctx_.biff = TX_BIFF_NONE;
            return;
        }
    } else {
        r.Skip(2);
        type = r.U16();
    }
    // The same type word gives a different kind in each version: 0x0010 is 0 in BIFF2, 2 in BIFF3,
    // 4 in BIFF4 and 8 in BIFF5. A type that is not listed gives -1.
    switch (id) {
    case 0x0009:
        version = TX_BIFF2;
        kind = type == 0x0010 ? 0 : type == 0x0020 ? 256 : type == 0x0040 ? 257 : -1;
        break;
    case 0x0209:
        version = TX_BIFF3;
        kind = (type == 0x0010 || type == 0x0100) ? 2 : type == 0x0020 ? 258 : type == 0x0040 ? 259 : -1;
        break;
    case 0x0409:
        version = TX_BIFF4;
        kind = type == 0x0010 ? 4 : type == 0x0100 ? 5 : type == 0x0020 ? 260 : type == 0x0040 ? 261 : -1;
        break;
    default:
        version = TX_BIFF5;
        kind = (type == 0x0005 || type == 0x0100) ? 9
               : type == 0x0010                   ? 8
               : type == 0x0006                   ? 262
               : type == 0x0020                   ? 263
               : type == 0x0040                   ? 264
                                                  : -1;
        break;
    }
    // Version and kind are dropped together, so ctx_ never pairs a known version with an unknown
    // kind. The test for a short record comes this late because both fields have been read by now.
    if (kind < 0 || r.Failed()) version = TX_BIFF_NONE, kind = -1;
    ctx_.bofKind = kind;
    ctx_.biff = version;
}

// ---- dispatch by record id

bool TxExcelImport::DispatchSheetRecord(uint16_t id, TxExcelRecordReader& r) {
    // The answer says whether the id belongs to this group, not whether the record was usable: a
    // handler that gives up on a short record still counts as true.
    const bool biff2 = ctx_.biff == TX_BIFF2;
    switch (id) {
    case 0x0001:
    case 0x0201:
        ReadBlank(id, r);
        return true;
    case 0x0002:
        ReadInteger(r);
        return true;
    case 0x0003:
    case 0x0203:
        ReadNumber(id, r);
        return true;
    case 0x0004:
    case 0x0204:
        ReadLabel(id, r);
        return true;
    case 0x0005:
    case 0x0205:
        ReadBoolErr(id, r);
        return true;
    case 0x0006:
    case 0x0206:
    case 0x0406:
        ReadFormula(id, r);
        return true;
    case 0x0007:
    case 0x0207:
        ReadString(id, r);
        return true;
    case 0x0008:
    case 0x0208:
        ReadRow(id, r);
        return true;
    case 0x0020:
        // This id and 0x0024 are read only in a BIFF2 file. In other versions they are accepted
        // and ignored, so the caller does not see them as unknown.
        if (biff2) ReadColumnDefault(r);
        return true;
    case 0x0021:
        ReadArray(r);
        return true;
    case 0x0024:
        if (biff2) ReadColWidth(r);
        return true;
    case 0x007D:
        ReadColInfo(r);
        return true;
    case 0x007E:
    case 0x027E:
        ReadRk(r);
        return true;
    case 0x0099:
        ReadStandardWidth(r);
        return true;
    case 0x00BD:
        ReadMulRk(r);
        return true;
    case 0x00BE:
        ReadMulBlank(r);
        return true;
    case 0x00D6:
        ReadRString(r);
        return true;
    case 0x04BC:
        ReadSharedFormula(r);
        return true;
    default:
        return false;
    }
}

// Works like DispatchSheetRecord for settings, formats and names. The handlers build on what
// earlier records left in ctx_ and the lists, so records have to be dispatched in file order.
bool TxExcelImport::DispatchGlobalsRecord(uint16_t id, TxExcelRecordReader& r) {
    switch (id) {
    case 0x0017:
        ReadExternSheet(r);
        return true;
    case 0x0018:
    case 0x0218:
        ReadName(id, r);
        return true;
    case 0x001E:
    case 0x041E:
        ReadFormat(id, r);
        return true;
    case 0x0023:
    case 0x0223:
        ReadExternName(id, r);
        return true;
    case 0x0025:
    case 0x0225:
        ReadDefaultRowHeight(id, r);
        return true;
    case 0x0031:
    case 0x0231:
        ReadFont(id, r);
        return true;
    case 0x0042:
        ReadCodePage(r);
        return true;
    case 0x0043:
    case 0x0243:
    case 0x0443:
    case 0x00E0:
        ReadXf(id, r);
        return true;
    case 0x0044:
        ReadIxfe(r);
        return true;
    case 0x0055:
        ReadDefColWidth(r);
        return true;
    case 0x0085:
        ReadBoundSheet(r);
        return true;
    case 0x008C:
        ReadCountry(r);
        return true;
    case 0x0092:
        ReadPalette(r);
        return true;
    case 0x0099:
        // The same id is also handled in DispatchSheetRecord, so the standard width is taken
        // whichever of the two functions sees the record.
        ReadStandardWidth(r);
        return true;
    default:
        return false;
    }
}

// ---- cells
//
// A record keeps the layout of the version that defined it, whatever file it
// is met in: the BIFF2 cells 0x0001 to 0x0005 carry three attribute bytes
// also in a BIFF3 to BIFF5 file, their later forms (0x02xx) an XF word.

void TxExcelImport::ReadBlank(uint16_t id, TxExcelRecordReader& r) {
    // Declarators of one declaration are evaluated from left to right, so row is read before col,
    // as the record stores them. Moving these reads into the argument list of a call would lose
    // that order.
    const uint16_t row = r.U16(), col = r.U16();
    const uint16_t xf = id == 0x0001 ? ReadBiff2Xf(r) : r.U16();
    if (r.Failed()) return;
    // A blank cell has no content, only a format; the null cell makes PutCell mark the position
    // and record the XF.
    PutCell(col, row, xf, nullptr);
}

void TxExcelImport::ReadInteger(TxExcelRecordReader& r) {
    const uint16_t row = r.U16(), col = r.U16();
    const uint16_t xf = ReadBiff2Xf(r);
    // The value is unsigned, so it covers 0 to 65535, and it is stored as a double like the other
    // numbers.
    const uint16_t v = r.U16();
    if (r.Failed()) return;
    PutCell(col, row, xf, ObNew<TxValueCell>(static_cast<double>(v)));
}

void TxExcelImport::ReadNumber(uint16_t id, TxExcelRecordReader& r) {
    const uint16_t row = r.U16(), col = r.U16();
    const uint16_t xf = id == 0x0003 ? ReadBiff2Xf(r) : r.U16();
    const double v = r.F64();
    if (r.Failed()) return;
    PutCell(col, row, xf, ObNew<TxValueCell>(v));
}

void TxExcelImport::ReadLabel(uint16_t id, TxExcelRecordReader& r) {
    const uint16_t row = r.U16(), col = r.U16();
    uint16_t xf;
    uint32_t len;
    // The old form has a one-byte length behind its attribute bytes, the later one a word behind
    // the XF.
    if (id == 0x0004) {
        xf = ReadBiff2Xf(r);
        len = r.U8();
    } else {
        xf = r.U16();
        len = r.U16();
    }
    if (r.Failed()) return;
    if (len >= kTextBuffer) len = kTextBuffer - 1;
    const String text = ReadText(r, len);
    if (r.Failed()) return;
    PutCell(col, row, xf, CreateStringOrEditCell(text));
}

void TxExcelImport::ReadRString(TxExcelRecordReader& r) {
    // The formatting runs after the text carry nothing the cell keeps.
    ReadLabel(0x0204, r);
}

void TxExcelImport::ReadBoolErr(uint16_t id, TxExcelRecordReader& r) {
    const uint16_t row = r.U16(), col = r.U16();
    const uint16_t xf = id == 0x0005 ? ReadBiff2Xf(r) : r.U16();
    const uint8_t value = r.U8(), isError = r.U8();
    if (r.Failed()) return;
    // The flag decides how the value byte is read: 7 with the flag set is the text "#DIV/0!",
    // while 1 without it is the logical value true. Errors are stored as text cells.
    TxCell* cell = isError ? CreateStringOrEditCell(String(ErrorText(value)))
                           : converter_->MakeBoolCell(doc_, col, row, table_, value != 0);
    PutCell(col, row, xf, cell);
}

void TxExcelImport::ReadRk(TxExcelRecordReader& r) {
    const uint16_t row = r.U16(), col = r.U16(), xf = r.U16();
    const uint32_t v = r.U32();
    if (r.Failed()) return;
    PutCell(col, row, xf, ObNew<TxValueCell>(RkValue(v)));
}

void TxExcelImport::ReadMulRk(TxExcelRecordReader& r) {
    const uint16_t row = r.U16();
    // Kept in 32 bits so that counting up cannot wrap to column 0 in a long record.
    uint32_t col = r.U16();
    if (r.Failed()) return;
    // Each entry is 6 bytes; the last two bytes of the record are the last
    // column, which the loop reads over.
    while (r.Left() >= 2 + 6) {
        const uint16_t xf = r.U16();
        const uint32_t v = r.U32();
        // The column is tested before the cast, since 65536 would turn into 0 when narrowed, and
        // before the cell is created.
        if (col <= TX_MAXCOL) PutCell(static_cast<uint16_t>(col), row, xf, ObNew<TxValueCell>(RkValue(v)));
        ++col;
    }
}

void TxExcelImport::ReadMulBlank(TxExcelRecordReader& r) {
    const uint16_t row = r.U16();
    uint32_t col = r.U16();
    if (r.Failed()) return;
    // As in ReadMulRk, but with 2-byte entries: three of them leave 8, 6 and 4 bytes, and the loop
    // ends at the 2 bytes of the last column.
    while (r.Left() >= 2 + 2) {
        const uint16_t xf = r.U16();
        if (col <= TX_MAXCOL) PutCell(static_cast<uint16_t>(col), row, xf, nullptr);
        ++col;
    }
}

void TxExcelImport::ReadFormula(uint16_t id, TxExcelRecordReader& r) {
    // Cleared before anything is read, so that even a damaged formula record ends the wait of the
    // cell before it and a later STRING cannot land in the wrong place.
    pendingString_ = false;
    const uint16_t row = r.U16(), col = r.U16();
    uint16_t xf;
    // Kept as raw bytes because they hold either a double or a tagged result, which is known only
    // after the last two have been seen.
    uint8_t result[8] = {};
    uint32_t formulaLen;
    // The id alone is not enough here: 0x0006 is used with this short layout in BIFF2 and with a
    // longer one in later files.
    if (ctx_.biff == TX_BIFF2 && id == 0x0006) {
        xf = ReadBiff2Xf(r);
        for (uint8_t& b : result) b = r.U8();
        r.Skip(1);
        formulaLen = r.U8();
    } else {
        xf = r.U16();
        for (uint8_t& b : result) b = r.U8();
        if (id == 0x0006) {
            r.Skip(6);  // option word, 4 bytes
        } else {
            r.Skip(2);  // option word (BIFF3, BIFF4)
        }
        formulaLen = r.U16();
    }
    if (r.Failed()) return;
    if (col > TX_MAXCOL || row > TX_MAXROW) return;

    // Has to come before Convert: it gives the converter the token length and the cell's position.
    // The reader stands at the first token at this point.
    converter_->Reset(formulaLen, col, row, table_);
    std::vector<uint8_t> code;
    if (formulaLen == 0) {
        // No tokens: nothing to compute, the cached result stays.
    } else if (converter_->Convert(r, code) == TxExcelFormulaConverter::CONVERTED) {
        // A converted formula replaces the cached result, which is then not used at all.
        PutCell(col, row, xf, MakeFormulaCell(col, row, code));
        return;
    }
    uint16_t sharedRow, sharedCol;
    // An empty formula is neither pending nor a warning. One that refers to a shared formula not
    // read yet is remembered for ReadSharedFormula; only what remains counts as a warning. All
    // three go on to store the cached result.
    if (formulaLen == 0) {
    } else if (converter_->GetPendingShared(sharedRow, sharedCol))
        pendingShared_.push_back({col, row, sharedRow, sharedCol});
    else
        ++ctx_.formulaWarnings;

    // Not converted: the cell keeps the result the file cached.
    if (result[6] == 0xFF && result[7] == 0xFF) {
        // Two 0xFF bytes at the top would make the double a NaN, so they can mark a result that is
        // not a number. Byte 0 then gives the type and byte 2 the value: 1 in byte 0 and 1 in byte
        // 2 mean true.
        switch (result[0]) {
        case 0:  // a text; it follows in a STRING record
            pendingString_ = true;
            pendingCol_ = col, pendingRow_ = row, pendingXf_ = xf;
            // Marks the cell and records its format now, so both are kept even if no STRING record
            // follows.
            PutCell(col, row, xf, nullptr);
            return;
        case 1:
            PutCell(col, row, xf, converter_->MakeBoolCell(doc_, col, row, table_, result[2] != 0));
            return;
        case 2:
            PutCell(col, row, xf, CreateStringOrEditCell(String(ErrorText(result[2]))));
            return;
        default:
            PutCell(col, row, xf, nullptr);
            return;
        }
    }
    double v;
    std::memcpy(&v, result, sizeof v);
    PutCell(col, row, xf, ObNew<TxValueCell>(v));
}

void TxExcelImport::ReadString(uint16_t id, TxExcelRecordReader& r) {
    // Only a STRING that follows a formula with a text result is used; others have no cell to go
    // to.
    if (!pendingString_) return;
    // Reset before the text is read, so a cut record does not leave the cell waiting for some
    // later STRING.
    pendingString_ = false;
    const uint32_t len = id == 0x0007 || ctx_.biff == TX_BIFF2 ? r.U8() : r.U16();
    const String text = ReadText(r, std::min(len, kTextBuffer - 1));
    if (r.Failed()) return;
    PutCell(pendingCol_, pendingRow_, pendingXf_, CreateStringOrEditCell(text));
}

void TxExcelImport::ReadArray(TxExcelRecordReader& r) {
    // The FORMULA record before it holds the cell with its result; the
    // matrix formula itself is not taken over.
    (void)r;
}

// ---- rows and columns

void TxExcelImport::ReadRow(uint16_t id, TxExcelRecordReader& r) {
    const uint16_t row = r.U16();
    if (r.Failed() || row > TX_MAXROW) return;
    r.Skip(4);
    // The top bit is a flag and not part of the height: 0x80FF gives 255.
    const uint16_t height = r.U16() & 0x7FFF;
    if (id == 0x0008 && ctx_.biff == TX_BIFF2) {
        r.Skip(2);
        const uint8_t a = r.U8();
        bool hidden = false;
        // The attribute byte with the hidden bit is present only if the flag before it is not
        // zero. Reading it regardless could run past the end of a valid record and lose the row
        // height.
        if (a != 0) hidden = (r.U8() & 0x80) != 0;
        if (r.Failed()) return;
        geometry_->SetRowHeight(row, height);
        if (hidden) geometry_->HideRow(row);
        return;
    }
    // The options byte lies two bytes further on in the 0x0208 form than in the old one.
    r.Skip(id == 0x0208 ? 4 : 2);
    const uint8_t options = r.U8();
    if (r.Failed()) return;
    // Bits 0 to 2 are the outline level, 0x10 is passed on as its flag and 0x20 hides the row. So
    // 0x32 means level 2 with the flag set, and a hidden row.
    rowOutline_.SetLevel(row, options & 7, (options & 0x10) != 0);
    geometry_->SetRowHeight(row, height);
    if (options & 0x20) geometry_->HideRow(row);
}

void TxExcelImport::ReadColumnDefault(TxExcelRecordReader& r) {
    const uint16_t first = r.U16();
    uint16_t last = r.U16();  // one past the last
    if (r.Failed()) return;
    // The end is exclusive, hence 256 and not 255. Each column has three bytes, of which only the
    // top bit of the first is used; columns hidden before a record breaks off stay hidden.
    last = std::min<uint16_t>(last, 256);
    for (uint32_t c = first; c < last; ++c) {
        const uint8_t a = r.U8();
        r.Skip(2);
        if (r.Failed()) return;
        if (a & 0x80) geometry_->HideCol(static_cast<uint16_t>(c));
    }
}

void TxExcelImport::ReadColWidth(TxExcelRecordReader& r) {
    const uint8_t first = r.U8(), last = r.U8();
    const uint16_t width = r.U16();
    if (r.Failed()) return;
    // Both column numbers are single bytes and so need no range check.
    geometry_->SetColWidths(first, last, static_cast<int32_t>(width * kWidthFactor));
}

void TxExcelImport::ReadColInfo(TxExcelRecordReader& r) {
    const uint16_t first = r.U16();
    // A range that reaches beyond the table is shortened, while one that starts beyond it is
    // dropped below.
    const uint16_t last = std::min<uint16_t>(r.U16(), 255);
    const uint16_t width = r.U16();
    r.Skip(2);  // XF
    const uint8_t options1 = r.U8(), options2 = r.U8();
    if (r.Failed() || first > 255) return;
    // Level and outline flag come from the second options byte, the hidden bit from the first.
    colOutline_.SetLevels(first, last, options2 & 7, (options2 & 0x10) != 0);
    geometry_->SetColWidths(first, last, static_cast<int32_t>(width * kWidthFactor));
    if (options1 & 1) geometry_->HideCols(first, last);
}

void TxExcelImport::ReadDefColWidth(TxExcelRecordReader& r) {
    const uint16_t chars = r.U16();
    if (r.Failed()) return;
    // The limit matters from 617 characters on: 616 give 65468, but 617 give 65574, which no
    // longer fits into 16 bits. ReadStandardWidth needs no such limit, as its factor is below 1.
    geometry_->SetDefaultColWidth(static_cast<uint16_t>(std::min(chars * kCharWidth, 65535.0)));
}

void TxExcelImport::ReadStandardWidth(TxExcelRecordReader& r) {
    const uint16_t width = r.U16();
    if (r.Failed()) return;
    geometry_->SetDefaultColWidth(static_cast<uint16_t>(width * kWidthFactor));
}

void TxExcelImport::ReadDefaultRowHeight(uint16_t id, TxExcelRecordReader& r) {
    if (id == 0x0025) {
        const uint16_t height = r.U16();
        if (!r.Failed()) geometry_->SetDefaultRowHeight(height & 0x7FFF);
        return;
    }
    const uint16_t options = r.U16(), height = r.U16();
    if (r.Failed()) return;
    // The height counts only when no option bit is set; otherwise 0 is passed on.
    geometry_->SetDefaultRowHeight(options == 0 ? height : 0);
}

// ---- workbook settings

void TxExcelImport::ReadCodePage(TxExcelRecordReader& r) {
    const uint16_t cp = r.U16();
    if (r.Failed()) return;
    // An unlisted code page leaves the character set that the import was started with.
    if (cp == 437)
        ctx_.fileCharSet = CHARSET_IBMPC;
    else if (cp == 1252 || cp == 0x8001)
        ctx_.fileCharSet = CHARSET_ANSI;
    else if (cp == 10000 || cp == 0x8000)
        ctx_.fileCharSet = CHARSET_MAC;
}

void TxExcelImport::ReadCountry(TxExcelRecordReader& r) {
    r.Skip(2);
    const uint16_t country = r.U16();
    if (r.Failed()) return;
    for (const CountryCodes& c : kCountries) {
        if (c.country == country) {
            ctx_.language1 = c.first;
            ctx_.language2 = c.second;
            return;
        }
    }
}

void TxExcelImport::ReadFont(uint16_t id, TxExcelRecordReader& r) {
    const uint16_t height = r.U16();
    const uint8_t options = r.U8();
    r.Skip(1);
    // Stays in place for the BIFF2 layout, whose font record has no colour field.
    uint16_t color = 0x7FFF;
    if (id == 0x0231) {
        color = r.U16();
    } else if (ctx_.biff == TX_BIFF5) {
        color = r.U16();
        r.Skip(8);
    }
    const uint8_t len = r.U8();
    const String name = ReadText(r, len);
    if (r.Failed()) return;
    fonts_.Add(height, options, color, name);
}

void TxExcelImport::ReadFormat(uint16_t id, TxExcelRecordReader& r) {
    // BIFF4 and BIFF5 number their formats; the number, not the order of
    // the records, is what the XF records name.
    const bool indexed = id == 0x041E || ctx_.biff == TX_BIFF5;
    const uint16_t index = indexed ? r.U16() : 0;
    const uint8_t len = r.U8();
    const String code = ReadText(r, len);
    if (r.Failed()) return;
    if (indexed)
        formats_->AddAt(index, code);
    else
        formats_->Add(code);
}

void TxExcelImport::ReadXf(uint16_t id, TxExcelRecordReader& r) {
    // One handler fills the same structure from three layouts and adds it only once the record
    // proved complete. Format numbers are looked up right here, so the FORMAT records have to come
    // before the XF records.
    TxExcelXf xf;
    xf.hasFont = xf.hasFormat = xf.hasProtection = true;
    auto borders = [&xf](uint16_t b1, uint16_t b2) {
        // top and left from the first word, bottom and right from the second
        xf.hasBorder = true;
        // Each byte holds one line, the style in the low three bits and the colour in the upper
        // five. With b1 = 0x2941 the top line has style 1 and colour 8, the left one style 1 and
        // colour 5.
        xf.lineStyle[0] = b1 & 7, xf.lineColor[0] = (b1 & 0xFF) >> 3;
        xf.lineStyle[1] = (b1 >> 8) & 7, xf.lineColor[1] = b1 >> 11;
        xf.lineStyle[2] = b2 & 7, xf.lineColor[2] = (b2 & 0xFF) >> 3;
        xf.lineStyle[3] = (b2 >> 8) & 7, xf.lineColor[3] = b2 >> 11;
    };
    auto pattern = [&xf](uint16_t c) {
        xf.hasPattern = true;
        // Six bits of pattern are followed by two colours of five bits: 0x0881 gives pattern 1,
        // foreground 2 and background 1.
        xf.patternCode = c & 0x3F;
        xf.foreColor = (c >> 6) & 0x1F;
        xf.backColor = c >> 11;
    };
    switch (id) {
    case 0x0043: {
        xf.font = r.U8();
        r.Skip(1);
        const uint8_t f = r.U8(), o = r.U8();
        if (r.Failed()) return;
        // The byte holds the format number in its low six bits and the protection above them: 0x45
        // is format 5, locked.
        xf.formatKey = formats_->Get(f & 0x3F);
        xf.locked = (f & 0x40) != 0;
        xf.hidden = (f & 0x80) != 0;
        xf.horJustify = o & 7;
        xf.hasBorder = true;
        // left, right, top, bottom in bits 3..6; stored top, left, bottom, right
        xf.lineStyle[1] = (o & 0x08) ? 1 : 0;
        xf.lineStyle[3] = (o & 0x10) ? 1 : 0;
        xf.lineStyle[0] = (o & 0x20) ? 1 : 0;
        xf.lineStyle[2] = (o & 0x40) ? 1 : 0;
        // This layout has no line colours, so all four sides get the same fixed index.
        for (uint16_t& c : xf.lineColor) c = 8;
        xf.verJustify = 0;
        xf.orientation = 0;
        break;
    }
    case 0x0243:
    case 0x0443: {
        xf.font = r.U8();
        const uint8_t format = r.U8();
        const uint16_t p = r.U16(), a = r.U16(), c = r.U16(), b1 = r.U16(), b2 = r.U16();
        if (r.Failed()) return;
        xf.formatKey = formats_->Get(format);
        xf.locked = (p & 1) != 0;
        xf.hidden = (p & 2) != 0;
        xf.cellXf = (p & 4) == 0;
        xf.horJustify = a & 7;
        // BIFF3 keeps the parent in the upper bits of the alignment word. BIFF4 uses those bits
        // for alignment and has the parent in the protection word: there a = 0x52 means horizontal
        // 2, vertical 1 and orientation 1.
        if (id == 0x0243) {
            xf.parent = a >> 4;
            xf.verJustify = 0;
            xf.orientation = 0;
        } else {
            xf.parent = p >> 4;
            xf.verJustify = (a >> 4) & 3;
            xf.orientation = (a >> 6) & 3;
        }
        pattern(c);
        borders(b1, b2);
        break;
    }
    default: {  // 0x00E0, BIFF5
        xf.font = r.U16();
        const uint16_t format = r.U16();
        const uint16_t p = r.U16(), a = r.U16(), c = r.U16(), d = r.U16(), e = r.U16(), g = r.U16();
        if (r.Failed()) return;
        xf.formatKey = formats_->Get(format);
        xf.locked = (p & 1) != 0;
        xf.hidden = (p & 2) != 0;
        xf.cellXf = (p & 4) == 0;
        xf.parent = p >> 4;
        xf.horJustify = a & 7;
        xf.verJustify = (a >> 4) & 7;
        xf.orientation = (a >> 8) & 3;
        xf.hasPattern = true;
        xf.foreColor = c & 0x7F;
        xf.backColor = (c >> 7) & 0x7F;
        xf.patternCode = d & 0x3F;
        xf.hasBorder = true;
        // The bottom line shares a word with the pattern, and the other three are spread over the
        // next two words. With e = 0x1049 the top, left and right lines have style 1 and the top
        // colour is 8.
        xf.lineStyle[2] = (d >> 6) & 7, xf.lineColor[2] = d >> 9;
        xf.lineStyle[0] = e & 7, xf.lineStyle[1] = (e >> 3) & 7, xf.lineStyle[3] = (e >> 6) & 7;
        xf.lineColor[0] = e >> 9;
        xf.lineColor[1] = g & 0x7F, xf.lineColor[3] = (g >> 7) & 0x7F;
        break;
    }
    }
    xfTable_->Add(xf);
}

void TxExcelImport::ReadIxfe(TxExcelRecordReader& r) {
    const uint16_t xf = r.U16();
    // Affects only the BIFF2-style cells that follow and carry the value 63.
    if (!r.Failed()) defaultXf_ = xf;
}

void TxExcelImport::ReadPalette(TxExcelRecordReader& r) {
    const uint16_t count = r.U16();
    // The count comes from the file, so the loop also ends when the record does; the colours added
    // up to then stay.
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t red = r.U8(), green = r.U8(), blue = r.U8();
        r.Skip(1);
        if (r.Failed()) return;
        palette_.Add(red, green, blue);
    }
}

void TxExcelImport::ReadBoundSheet(TxExcelRecordReader& r) {
    BoundSheet sheet;
    // Only the BIFF5 layout has six bytes before the name, with the visibility byte among them;
    // any value but 0 hides the sheet.
    if (ctx_.biff == TX_BIFF5) {
        r.Skip(4);
        sheet.hidden = r.U8() != 0;
        r.Skip(1);
    }
    const uint8_t len = r.U8();
    sheet.name = ReadText(r, len);
    CleanIdentifier(sheet.name);
    // Every sheet keeps its place in the list, so that the names of the
    // sheets behind a damaged or hidden one do not shift.
    sheets_.push_back(sheet);
}

// ---- external references and names

void TxExcelImport::ReadExternSheet(TxExcelRecordReader& r) {
    const uint8_t n = r.U8();
    const uint8_t type = r.U8();
    if (r.Failed()) return;
    String text;
    // The type byte is included in n except for type 3, where n counts just the characters. The
    // test keeps n = 0 from wrapping to a huge length.
    const uint32_t rest = n ? n - 1u : 0u;
    switch (type) {
    case 3:
        text = ReadText(r, std::min<uint32_t>(n, r.Left()));
        break;
    case 1: {
        uint32_t left = rest;
        // Turns an encoded path into readable text: codes below 32 are path marks and the others
        // plain characters. The bytes 1, 'C', 'd', 'i', 'r', 3 become "C:dir\", and the cleaning
        // at the end makes "C_dir_" of that.
        while (left > 0 && !r.Failed()) {
            const uint8_t c = r.U8();
            --left;
            if (c >= 32) {
                text += static_cast<char>(c);
                continue;
            }
            switch (c) {
            case 1:
                if (left > 0) {
                    text += static_cast<char>(r.U8());
                    --left;
                    text += ':';
                }
                break;
            case 2:
            case 3:
                text += '\\';
                break;
            case 4:
                text += "..\\";
                break;
            case 5: {
                if (left == 0) break;
                // The length byte itself uses up one of the bytes left, hence left - 1 as the
                // limit. With 10 left and a length of 4, five remain after the name.
                uint32_t len = std::min<uint32_t>(r.U8(), left - 1);
                --left;
                uint32_t got;
                const uint8_t* p = r.Bytes(len, got);
                text.Append(reinterpret_cast<const char*>(p), static_cast<uint16_t>(got));
                left -= got;
                text += ':';
                break;
            }
            case 6:
                text += "STARTUPDIR\\";
                break;
            case 7:
                text += "ALTSTARTUPDIR\\";
                break;
            case 8:
                text += "LIBDIR\\";
                break;
            case 9:
                break;
            default:
                text += "UNKNOWN_LOC";
                break;
            }
        }
        // Converted as a whole once the marks are resolved, because the characters were appended
        // as raw file bytes.
        text = ConvertText(reinterpret_cast<const uint8_t*>(text.GetStr()), text.Len());
        break;
    }
    case 4:
        text = "SHEET_04H_";
        text += ReadText(r, std::min<uint32_t>(rest, r.Left()));
        break;
    default:
        text = "UNKNOWN_SHEETTYPE_";
        text += ReadText(r, std::min<uint32_t>(rest, r.Left()));
        break;
    }
    CleanIdentifier(text);
    ctx_.externSheets.push_back(text);
}

void TxExcelImport::ReadExternName(uint16_t id, TxExcelRecordReader& r) {
    // The name is prefixed with the sheet text of the latest EXTERNSHEET record, so that record
    // has to be read first; without one the prefix is empty.
    String text = ctx_.externSheets.empty() ? String() : ctx_.externSheets.back();
    if (id == 0x0023 && ctx_.biff == TX_BIFF5) {
        r.Skip(6);
    } else if (id == 0x0223) {
        if (r.U16() & 1) text += "BI_";
    }
    const uint8_t len = r.U8();
    text += ReadText(r, len);
    if (r.Failed()) return;
    ctx_.externNames.push_back(text);
}

void TxExcelImport::ReadName(uint16_t id, TxExcelRecordReader& r) {
    uint16_t options;
    uint32_t nameLen, formulaLen;
    const int16_t biff = ctx_.biff;
    // The three branches read different layouts but leave the reader at the first byte of the
    // name, with the formula tokens right behind it.
    if (biff == TX_BIFF5 && id == 0x0018) {
        options = r.U16();
        r.Skip(1);
        nameLen = r.U8();
        formulaLen = r.U16();
        r.Skip(8);  // sheet index words, four text lengths
    } else if (id == 0x0218) {
        options = r.U16();
        r.Skip(1);
        nameLen = r.U8();
        formulaLen = r.U16();
    } else {
        options = r.U8();
        r.Skip(2);
        nameLen = r.U8();
        formulaLen = r.U8();
    }
    uint32_t got;
    const uint8_t* nameBytes = r.Bytes(nameLen, got);
    if (r.Failed()) return;
    const size_t position = ctx_.nameMap.size();
    // The place is reserved before it is known whether the name can be taken over. Formulas refer
    // to names by position, so a skipped name must leave its -1 behind or the later ones would
    // shift.
    ctx_.nameMap.push_back(-1);

    const bool builtinFlag = biff == TX_BIFF5 && id == 0x0018 ? (options & 0x20) != 0 : true;
    String name;
    bool builtin = false;
    // A built-in name is stored as one byte used as a number: 6 gives "BI_Print_Area". BIFF5 also
    // requires its option bit, so an ordinary one-character name there is not mistaken for one.
    if (nameLen == 1 && nameBytes[0] <= 12 && builtinFlag) {
        name = kBuiltinNames[nameBytes[0]];
        builtin = true;
    } else {
        name = ConvertText(nameBytes, nameLen);
        CleanIdentifier(name);
    }

    uint16_t functionBits;
    if (biff == TX_BIFF5 && id == 0x0018)
        functionBits = 0x100E;
    else if (id == 0x0218)
        functionBits = 0x2E;
    else
        functionBits = 0x02;
    std::vector<uint8_t> code;
    // Which option bits lead here depends on the layout. The tokens are skipped unread and the
    // name gets empty code in their place.
    if (options & functionBits) {
        r.Skip(formulaLen);
        TxExcelFormulaConverter::EmptyCode(code);
    } else {
        // A name belongs to no cell, so unlike in ReadFormula no position is passed.
        converter_->ResetPlain(formulaLen);
        converter_->Convert(r, code);
    }
    if (id == 0x0018 && biff == TX_BIFF2) r.Skip(1);

    const bool isBiff2 = id == 0x0018 && biff != TX_BIFF5;
    // In these layouts a built-in name, or one with option bit 0x01 or 0x20, is not entered in the
    // document; its place in the map stays -1.
    if (!isBiff2 && ((options & 0x21) != 0 || builtin)) return;
    TxNamedRangeList* names = doc_.GetRangeName();
    if (!names || name.IsEmpty()) return;
    auto* range = ObNew<TxNamedRange>(doc_.GetFormulaContext(), name, code.data(), static_cast<uint16_t>(code.size()),
                                      0, 0, 0, 0);
    if (!range) return;
    // The list owns the range only after a successful Insert, so a refused one is deleted here.
    // The index is read afterwards, when the range is in the list.
    if (!names->Insert(range)) {
        delete range;
        return;
    }
    ctx_.nameMap[position] = range->GetIndex();
}

void TxExcelImport::ReadSharedFormula(TxExcelRecordReader& r) {
    TxExcelShared shared;
    shared.row1 = r.U16();
    shared.row2 = r.U16();
    shared.col1 = r.U8();
    shared.col2 = r.U8();
    r.Skip(2);
    const uint16_t formulaLen = r.U16();
    uint32_t got;
    const uint8_t* tokens = r.Bytes(formulaLen, got);
    if (r.Failed() || shared.row2 > TX_MAXROW || sheetPastLimit_) return;
    shared.tab = table_;
    // The tokens are copied because they are needed for later cells, when the record buffer
    // already holds other data.
    shared.tokens.assign(tokens, tokens + got);
    // Stores the position the entry is about to get, so this line has to stay before the
    // push_back.
    ctx_.sharedIndex[TxExcelContext::SharedKey(table_, shared.row1, shared.col1)] = ctx_.shared.size();
    ctx_.shared.push_back(std::move(shared));

    // The cell whose FORMULA came just before names it: it gets its formula
    // now (so far it holds the cached result).
    const TxExcelShared& s = ctx_.shared.back();
    // Collects the cells that wait for a different shared formula. Meanwhile s refers into
    // ctx_.shared, so nothing in the loop may add to that vector.
    std::vector<PendingShared> still;
    for (const PendingShared& p : pendingShared_) {
        // A cell fits only if it named this formula's first row and column and also lies within
        // its range.
        if (p.sharedRow != s.row1 || p.sharedCol != s.col1 || p.row < s.row1 || p.row > s.row2 || p.col < s.col1 ||
            p.col > s.col2) {
            still.push_back(p);
            continue;
        }
        std::vector<uint8_t> code;
        // The length is 0 because the tokens come from s and not from a record; the call serves to
        // set the cell for which they are converted.
        converter_->Reset(0, p.col, p.row, table_);
        if (converter_->ConvertShared(s, code) != TxExcelFormulaConverter::CONVERTED) {
            // The cell keeps its cached result and is not put back into the list, so it is counted
            // once.
            ++ctx_.formulaWarnings;
            continue;
        }
        // The cell now has its formula; a STRING record still to come would otherwise overwrite it
        // with the cached text.
        if (pendingString_ && pendingCol_ == p.col && pendingRow_ == p.row) pendingString_ = false;
        // Goes straight to the document, since ReadFormula already marked the cell and recorded
        // its XF when it stored the cached result.
        doc_.PutCell(p.col, p.row, table_, MakeFormulaCell(p.col, p.row, code));
    }
    pendingShared_.swap(still);
}

// Import of the older table format. The file is read section by section;
// every count and length is checked against the bytes left and against its
// field before anything is copied, and every walk ends at its own count or
// at the end of the stream. Stored texts go in as texts; formulas as formula
// cells compiled when the import ends.
#include "filters/oldformat/TxOldTableImport.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxCellPattern.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocument.h"
#include "core/TxFormulaCell.h"
#include "core/TxNamedRange.h"
#include "core/TxStyleSheet.h"
#include "obgui/Color.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "obitems/JustifyItem.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ObStream.h"

namespace {

constexpr char kMagic[] = "Quarne-Tabelle\x0A\x0D";  // and a 0 byte: 17 bytes
// The highest row index, counted from 0, so a table has 8192 rows. Row runs are cut to it and
// database ranges reaching beyond it are dropped.
constexpr uint16_t kMaxRow = 8191;
// A cap on the text kept, not on the bytes read: ReadCells takes the note's full stored length
// from the stream and keeps at most this many characters.
constexpr uint16_t kMaxNote = 4095;

// The GUI library's colour numbers of the file's 4-bit colour codes.
constexpr uint8_t kColorOfCode[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The mask keeps the index inside the 16 entries, so a caller may pass a word with higher bits
// still set. Code 1 gives colour number 4, code 0x14 gives number 1.
Color ColorOfCode(unsigned code) { return Color(ColorName(kColorOfCode[code & 0x0F])); }

// An 80-bit extended real (sign, 15-bit exponent, 64-bit mantissa with its
// integer bit) as a double.
double ExtendedToDouble(const uint8_t* p) {
    uint64_t mantissa = 0;
    // The bytes lie lowest first, so the walk starts at byte 7, the most significant one.
    for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | p[i];
    uint16_t se = uint16_t(p[8] | (p[9] << 8));
    bool negative = (se & 0x8000) != 0;
    int exponent = se & 0x7FFF;
    if (exponent == 0 && mantissa == 0) return negative ? -0.0 : 0.0;
    if (exponent == 0x7FFF) return 0.0;  // infinities and NaNs are no cell values
    // The mantissa is taken as a whole number, so its 63 bits below the integer bit come off the
    // exponent along with the bias. For 2.5 the mantissa is 0xA000000000000000 (1.25 * 2^63) and
    // the exponent 16384: 16384 - 16383 - 63 = -62, and 1.25 * 2^63 * 2^-62 = 2.5.
    double v = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return negative ? -v : v;
}

struct FontEntry {
    uint16_t height = 0;
    uint8_t family = 0;
    String face;
};

struct NameEntry {
    String name;
    String reference;
};

// A style record as read, held until MakeStyles turns it into a sheet. Its position in styles_
// matters afterwards too, because the columns refer to styles by position.
struct StyleEntry {
    String name;
    uint8_t kind = 0, subType = 0;
    int16_t height = 0;
    uint16_t weight = 400;
    uint8_t italic = 0, underline = 0, strikeout = 0, family = 0;
    String face;
    uint16_t alignment = 0, borderWidth = 0, pattern = 0, colors = 0, borderColors = 0, protection = 0;
    // One bit for each group of fields that counts: 0x01 number format, 0x02 font, 0x04 alignment,
    // 0x08 border, 0x10 background, 0x20 protection. Fields of a group whose bit is clear are
    // ignored.
    uint8_t options = 0;
};

// A run of a run list: the indexes after the previous run up to last.
struct ValueRun {
    // Inclusive. Runs with last 4 and then 9 cover the indexes 0 to 4 and 5 to 9; the start is not
    // stored, so a walk has to carry it from run to run.
    uint16_t last;
    uint16_t value;
};

// Reads the stream with the error kept: after a failed read every later
// read fails too and answers zeros.
class Reader {
public:
    explicit Reader(ObStream& in) : in_(in) {}
    bool Get(void* data, uint32_t n) {
        if (error_) {
            std::memset(data, 0, n);
            return false;
        }
        // A short read counts as a failure even if the stream reports no error of its own; it is
        // then kept as an end-of-file error. The failing read does not clear the buffer, so
        // callers with a raw buffer ask Ok() before they trust its contents.
        if (n && in_.Read(data, n) != n) {
            error_ = in_.GetError() ? uint16_t(in_.GetError()) : uint16_t(ERRCODE_IO_EOF);
            return false;
        }
        return true;
    }
    uint8_t U8() {
        uint8_t v = 0;
        Get(&v, 1);
        return v;
    }
    uint16_t U16() {
        uint8_t b[2] = {};
        Get(b, 2);
        return uint16_t(b[0] | (b[1] << 8));
    }
    uint32_t U32() {
        uint8_t b[4] = {};
        Get(b, 4);
        return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    }
    bool Skip(uint32_t n) {
        // The bytes are read and dropped rather than seeked over, so a length from the file that
        // runs past the end shows up as a read error here. The loop stops at the first failure,
        // however large n is.
        uint8_t buf[512];
        while (n && !error_) {
            uint32_t k = n < sizeof buf ? n : uint32_t(sizeof buf);
            Get(buf, k);
            n -= k;
        }
        return !error_;
    }
    // A field of size bytes whose text ends at its first 0 or at len bytes,
    // whichever comes first; len is cut to the field.
    String Field(uint32_t size, uint32_t len = 0xFFFFFFFF) {
        std::string b(size, '\0');
        // The whole field is consumed even when the text is shorter, which leaves the stream at
        // the next field. Field(31, 5) moves on 31 bytes and gives at most 5 characters.
        Get(b.data(), size);
        size_t n = strnlen(b.data(), len < size ? len : size);
        return String(b.data(), uint16_t(n));
    }
    // True at the end of the stream, without an error.
    bool AtEnd() {
        if (error_) return false;
        return in_.Tell() >= in_.GetStreamSize();
    }
    uint16_t GetError() const { return error_; }

private:
    ObStream& in_;
    uint16_t error_ = 0;
};

// Holds what the sections share: fonts_ and styles_ are filled before the tables and looked up by
// position from the columns, names_ waits until the tables exist, and result_ keeps the first
// error. The reading methods return false once result_ is set, and their loops stop on Ok().
class OldTableImport {
public:
    OldTableImport(ObStream& in, TxDocument& doc, uint16_t fileCharSet, uint16_t systemCharSet)
        : in_(in), doc_(doc), fileCharSet_(fileCharSet), systemCharSet_(systemCharSet) {}

    uint16_t Run();

private:
    // The first code stays, so a later failure caused by the first one does not hide it. Returning
    // false lets callers write return Fail(...).
    bool Fail(uint16_t code) {
        if (!result_) result_ = code;
        return false;
    }
    // Besides answering, this carries a stream error over into result_. Reads do not report to
    // result_ themselves, so a value must not be acted on before this has been asked.
    bool Ok() {
        if (!result_ && in_.GetError()) result_ = in_.GetError();
        return result_ == 0;
    }
    String Convert(String s) const {
        if (fileCharSet_ != systemCharSet_) s.ConvertCharSet(CharSet(fileCharSet_), CharSet(systemCharSet_));
        return s;
    }
    bool ReadHeader();
    bool ListHead(uint16_t type, uint16_t& count, uint32_t skipAfterType = 0);
    bool ReadFonts();
    bool ReadNames();
    bool ReadStyles();
    bool ReadDatabaseRanges();
    bool ReadTables();
    bool ReadTable();
    bool ReadRunSection(uint16_t tab, uint16_t section);
    bool ReadColumn(uint16_t tab, uint16_t col);
    bool ReadRunList(std::vector<ValueRun>& runs);
    bool ReadCells(uint16_t tab, uint16_t col);
    bool ReadGraphics();
    void MakeNames();
    void MakeStyles();

    void ApplyItems(uint16_t tab, uint16_t col, uint16_t row1, uint16_t row2, const PlxItemSet& items);
    void PutFont(PlxItemSet& set, uint8_t family, const String& face, int32_t height);
    void PutAlignment(PlxItemSet& set, uint16_t word);
    void PutBorder(PlxItemSet& set, uint16_t widths, uint16_t colors);
    bool PutBrush(PlxItemSet& set, uint16_t pattern, uint16_t colors);
    static uint32_t FormatKey(uint8_t kind, uint8_t subType);

    Reader in_;
    TxDocument& doc_;
    uint16_t fileCharSet_;
    uint16_t systemCharSet_;
    uint16_t result_ = 0;
    std::vector<FontEntry> fonts_;
    std::vector<NameEntry> names_;
    std::vector<StyleEntry> styles_;
};

bool OldTableImport::ReadHeader() {
    uint8_t head[64];
    in_.Get(head, sizeof head);
    if (!Ok()) return false;
    uint16_t version = uint16_t(head[30] | (head[31] << 8));
    // The comparison takes in the 0 byte after the text. Both accepted versions are read in the
    // same way from here on.
    if (std::memcmp(head, kMagic, 17) != 0 || (version != 101 && version != 102)) return Fail(TXOLDTABLE_BADFILE);
    // Blocks A to E and the four texts: nothing of them is used.
    in_.Skip(960 + 64 + 19 + 1 + 6 + 4 * 64);
    return Ok();
}

// Reads the type word and the count that open a list section. The stream error is checked before
// the type, so a file that breaks off here reports the read error and not a wrong section. Only
// the database ranges have bytes between type and count.
bool OldTableImport::ListHead(uint16_t type, uint16_t& count, uint32_t skipAfterType) {
    uint16_t got = in_.U16();
    if (!Ok()) return false;
    if (got != type) return Fail(TXOLDTABLE_BADSECTION);
    in_.Skip(skipAfterType);
    count = in_.U16();
    return Ok();
}

bool OldTableImport::ReadFonts() {
    uint16_t count = 0;
    if (!ListHead(5, count)) return false;
    for (uint16_t i = 0; i < count && Ok(); ++i) {
        FontEntry f;
        f.height = in_.U16();
        in_.U8();
        // The family is in the high four bits: a byte of 0x23 gives 2. Style records store theirs
        // the same way.
        f.family = uint8_t(in_.U8() >> 4);
        uint16_t len = in_.U16();
        // The name field keeps 31 characters and its 0.
        f.face = Convert(in_.Field(len, 31));
        // The order of the entries is the numbering that the font runs of the columns use, so no
        // entry may be left out or moved.
        fonts_.push_back(f);
    }
    return Ok();
}

// Only collects the names; MakeNames hands them to the document after the tables have been read. A
// record has a fixed 108 bytes, and the length bytes only say how much of each text field is in
// use.
bool OldTableImport::ReadNames() {
    uint16_t count = 0;
    if (!ListHead(6, count)) return false;
    for (uint16_t i = 0; i < count && Ok(); ++i) {
        NameEntry n;
        uint8_t len = in_.U8();
        n.name = Convert(in_.Field(31, len));
        len = in_.U8();
        n.reference = Convert(in_.Field(63, len));
        in_.Skip(12);
        names_.push_back(n);
    }
    return Ok();
}

bool OldTableImport::ReadStyles() {
    uint16_t count = 0;
    if (!ListHead(9, count)) return false;
    for (uint16_t i = 0; i < count && Ok(); ++i) {
        uint8_t e[108];
        in_.Get(e, sizeof e);
        // A 16-bit word of the record, low byte first, at a byte offset.
        auto w = [&](int at) { return uint16_t(e[at] | (e[at + 1] << 8)); };
        StyleEntry s;
        // The name may fill all 32 bytes with no 0 behind it, so the search for its end is bounded
        // by the field.
        s.name =
            Convert(String(reinterpret_cast<const char*>(e), uint16_t(strnlen(reinterpret_cast<const char*>(e), 32))));
        s.kind = e[32];
        s.subType = e[33];
        // Signed here, unlike in the font list; PutFont drops the sign.
        s.height = int16_t(w(34));
        s.weight = w(42);
        s.italic = e[44];
        s.underline = e[45];
        s.strikeout = e[46];
        s.family = uint8_t(e[51] >> 4);
        s.face = Convert(String(reinterpret_cast<const char*>(e + 52),
                                uint16_t(strnlen(reinterpret_cast<const char*>(e + 52), 32))));
        s.alignment = w(86);
        s.borderWidth = w(88);
        s.pattern = w(90);
        s.colors = w(92);
        s.borderColors = w(94);
        s.protection = w(96);
        s.options = e[98];
        styles_.push_back(s);
    }
    // If a read failed, the last entry may hold leftover bytes, so the sheets are made only from a
    // complete list. They have to exist before the tables, because ReadColumn looks them up.
    if (Ok()) MakeStyles();
    return Ok();
}

bool OldTableImport::ReadDatabaseRanges() {
    uint16_t count = 0;
    if (!ListHead(10, count, 32)) return false;
    TxDatabaseRangeList* list = doc_.GetDBCollection();
    for (uint16_t i = 0; i < count && Ok(); ++i) {
        uint8_t e[294];
        in_.Get(e, sizeof e);
        if (!Ok()) break;
        auto w = [&](int at) { return uint16_t(e[at] | (e[at + 1] << 8)); };
        String name =
            Convert(String(reinterpret_cast<const char*>(e), uint16_t(strnlen(reinterpret_cast<const char*>(e), 32))));
        uint16_t tab = w(32), c1 = w(34), r1 = w(36), c2 = w(38), r2 = w(40);
        bool header = w(42) != 0;
        // A range that does not fit is left out without failing the import. Its record has already
        // been read in full, so the next one starts in the right place.
        if (!list || name.IsEmpty() || tab > 255 || c1 > c2 || r1 > r2 || c2 > 255 || r2 > kMaxRow) continue;
        auto range = std::make_unique<TxDatabaseRange>(name, tab, c1, r1, c2, r2, true, header);
        // The list owns the range only if Insert accepts it; otherwise the unique_ptr still holds
        // it and deletes it.
        if (list->Insert(range.get())) range.release();
    }
    return Ok();
}

// Turns the file's format kind and its variant into a number format key of the document. Unknown
// kinds give 0. The keys 40 to 43 made for kind 7 matter beyond display: ReadCells recognises time
// values by them.
uint32_t OldTableImport::FormatKey(uint8_t kind, uint8_t sub) {
    switch (kind) {
    case 0:
    case 9:
        return sub ? 2 : 0;
    case 1:
        return sub ? 21 : 20;
    case 2:
    case 11:
        return sub ? 4 : 5;
    case 3:
    case 12:
        return sub ? 11 : 10;
    case 4:
    case 13:
        return 60;
    case 6:
        if (sub == 1 || sub == 7 || sub > 13) return 30;
        if (sub == 2 || sub == 8) return 32;
        if (sub == 4 || sub == 10) return 33;
        if (sub == 5 || sub == 11) return 34;
        if (sub == 12 || sub == 13) return 35;
        // Left for the variants 0, 3, 6 and 9.
        return 31;
    case 7:
        return sub == 1 ? 40 : (sub == 2 ? 43 : (sub == 3 ? 42 : 41));
    case 8:
        return 99;
    case 10:
        return sub ? 23 : 22;
    default:
        return 0;
    }
}

void OldTableImport::PutFont(PlxItemSet& set, uint8_t family, const String& face, int32_t height) {
    set.Put(FontItem(ATTR_FONT, family <= 5 ? 1 : 0, face, String(), 0, 0));
    // A height of -240 from a style record becomes 240.
    set.Put(FontHeightItem(ATTR_FONT_HEIGHT, uint16_t(height < 0 ? -height : height), 100));
}

// The word packs several settings: bits 0 to 3 horizontal, 4 to 7 vertical, 0x0200 and 0x0400
// orientation, the top four bits the margin. Thus 0x3021 means horizontal 1, vertical 2 and a
// margin of 3 * 20 = 60. Values outside 1 to 3 put no justify item, which leaves the inherited one
// in force.
void OldTableImport::PutAlignment(PlxItemSet& set, uint16_t word) {
    uint16_t hor = word & 0x0F, ver = (word >> 4) & 0x0F;
    if (hor >= 1 && hor <= 3) set.Put(HorJustifyItem(ATTR_HOR_JUSTIFY, hor));
    if (ver >= 1 && ver <= 3) set.Put(VerJustifyItem(ATTR_VER_JUSTIFY, ver));
    // This bit wins if both orientation bits are set, and it also decides which pair of sides gets
    // the margin below.
    bool turned = (word & 0x0200) != 0;
    if (turned)
        set.Put(PlxEnumItem(ATTR_ORIENTATION, 2));
    else if (word & 0x0400)
        set.Put(PlxEnumItem(ATTR_ORIENTATION, 1));
    uint16_t m = uint16_t(((word >> 12) & 0x0F) * 20);
    if (m < 20) m = 20;
    if (turned)
        set.Put(TxMarginItem(ATTR_MARGIN, 20, m, 20, m));
    else
        set.Put(TxMarginItem(ATTR_MARGIN, m, 20, m, 20));
}

void OldTableImport::PutBorder(PlxItemSet& set, uint16_t widths, uint16_t colors) {
    BoxItem box(ATTR_BORDER);
    // Left, top, right, bottom: one nibble each.
    const BoxLine sides[4] = {BOX_LINE_LEFT, BOX_LINE_TOP, BOX_LINE_RIGHT, BOX_LINE_BOTTOM};
    for (int i = 0; i < 4; ++i) {
        uint16_t nibble = (widths >> (4 * i)) & 0x0F;
        if (nibble == 0) continue;
        BorderLine line(ColorOfCode((colors >> (4 * i)) & 0x0F), nibble == 1 ? 20 : 40);
        box.SetLine(&line, sides[i]);
    }
    set.Put(box);
}

// Returns false when there is nothing to paint, and the set is then unchanged. The low nibble of
// colors is not looked at: it is the font colour, which callers take from the same word.
bool OldTableImport::PutBrush(PlxItemSet& set, uint16_t p, uint16_t colors) {
    unsigned a = (colors >> 4) & 0x0F, b = (colors >> 8) & 0x0F;
    // Codes 0 and 15 mean white and black here, not the entries of the colour table.
    Color c1 = a == 0 ? Color(COL_WHITE) : (a == 15 ? Color(COL_BLACK) : ColorOfCode(a));
    Color c2 = ColorOfCode(b);
    uint16_t style;
    Color first = c2, second = c1;
    // Without a pattern the area is filled plainly with colour a, and a = 0 means no fill. For
    // colors 0x0040 a is 4, so the brush gets colour number 1 and style 1.
    if (p == 0) {
        if (a == 0) return false;
        first = c1;
        second = c2;
        style = 1;
    } else if (p <= 2) {
        style = 8;
    } else if (p == 3) {
        style = 9;
    } else if (p == 4) {
        style = 10;
    } else {
        if (b >= 15) return false;
        style = 1;
    }
    set.Put(BrushItem(ATTR_BACKGROUND, first, second, style, false));
    return true;
}

void OldTableImport::MakeStyles() {
    TxStyleSheetPool* pool = doc_.GetStyleSheetPool();
    if (!pool) return;
    for (StyleEntry& s : styles_) {
        // A nameless entry gets no sheet but stays in styles_, so the positions of those after it
        // still hold.
        if (s.name.IsEmpty()) continue;
        // The new name is written back into styles_ because ReadColumn finds the sheet by it;
        // otherwise the cells would get the document's own style of that name. 27 characters and
        // the suffix make at most 31.
        if (pool->Find(s.name, PLX_STYLE_FAMILY_PARA)) s.name = s.name.Copy(0, 27) + "_Old";
        PlxStyleSheet& sheet = pool->Make(s.name, PLX_STYLE_FAMILY_PARA);
        PlxItemSet& set = sheet.GetItemSet();
        if ((s.options & 0x01) && s.kind != 0) set.Put(TxNumberFormatItem(FormatKey(s.kind, s.subType)));
        if (s.options & 0x02) {
            PutFont(set, s.family, s.face, s.height);
            set.Put(ColorItem(ATTR_FONT_COLOR, ColorOfCode(s.colors & 0x0F)));
            if (s.weight != 400) set.Put(WeightItem(ATTR_FONT_WEIGHT, 8));
            if (s.italic) set.Put(PostureItem(ATTR_FONT_POSTURE, 2));
            if (s.underline) set.Put(UnderlineItem(ATTR_FONT_UNDERLINE, 1));
            if (s.strikeout) set.Put(CrossedOutItem(ATTR_FONT_CROSSEDOUT, 1));
        }
        if (s.options & 0x04) PutAlignment(set, s.alignment);
        if ((s.options & 0x08) && s.borderWidth) PutBorder(set, s.borderWidth, s.borderColors);
        if ((s.options & 0x10) && s.pattern) PutBrush(set, s.pattern, s.colors);
        if ((s.options & 0x20) && s.protection)
            set.Put(TxProtectionItem(s.protection & 1, s.protection & 2, s.protection & 4, s.protection & 8));
    }
}

void OldTableImport::ApplyItems(uint16_t tab, uint16_t col, uint16_t row1, uint16_t row2, const PlxItemSet& items) {
    // A run wholly below the last row is dropped; one that only ends there is cut.
    if (row2 < row1 || row1 > kMaxRow) return;
    if (row2 > kMaxRow) row2 = kMaxRow;
    TxCellPattern pattern(doc_.GetAttrPool());
    pattern.GetItemSet().Put(items);
    doc_.ApplyPatternArea(col, row1, col, row2, tab, pattern);
}

// The runs are taken as they come, without checking that their ends rise. The code that walks them
// has to cope with a run ending before its start.
bool OldTableImport::ReadRunList(std::vector<ValueRun>& runs) {
    uint16_t count = in_.U16();
    if (!Ok()) return false;
    runs.clear();
    for (uint16_t i = 0; i < count && Ok(); ++i) {
        ValueRun r;
        r.last = in_.U16();
        r.value = in_.U16();
        runs.push_back(r);
    }
    return Ok();
}

// All ten lists lie in front of the cells, so all are read before any is applied. The formats must
// be in the document before ReadCells runs, since it asks for a cell's number format to convert
// times.
bool OldTableImport::ReadColumn(uint16_t tab, uint16_t col) {
    std::vector<ValueRun> lists[10];
    for (auto& l : lists)
        if (!ReadRunList(l)) return false;
    PlxItemPool* pool = doc_.GetAttrPool();
    // The single lists: 1 font, 2 effects, 3 alignment, 6 number format,
    // 7 font colour, 9 protection, 10 style.
    for (int li : {0, 1, 2, 5, 6, 8, 9}) {
        uint16_t start = 0;
        for (const ValueRun& r : lists[li]) {
            uint16_t first = start;
            // Moved on before the run is tested, so a skipped run still takes up its rows. With
            // runs (4, 0) and (9, 3) rows 0 to 4 are left alone and 3 applies to rows 5 to 9.
            start = uint16_t(r.last + 1);
            if (r.value == 0 || r.last < first) continue;
            if (li == 9) {
                // The low byte is a position counted from 1: value 1 means styles_[0], and 0 means
                // no style.
                size_t pos = size_t(r.value & 0xFF);
                if (pos == 0 || pos > styles_.size()) continue;
                TxStyleSheetPool* sp = doc_.GetStyleSheetPool();
                PlxStyleSheet* sheet = sp ? sp->Find(styles_[pos - 1].name, PLX_STYLE_FAMILY_PARA) : nullptr;
                if (sheet)
                    doc_.ApplyStyleArea(col, first, col, r.last > kMaxRow ? kMaxRow : r.last, tab,
                                        static_cast<TxStyleSheet*>(sheet));
                continue;
            }
            TxCellPattern pattern(pool);
            PlxItemSet& set = pattern.GetItemSet();
            // li counts from 0, so each case is one below the list number given above. A continue
            // in here goes on to the next run and applies nothing.
            switch (li) {
            case 0:
                if (r.value >= fonts_.size()) continue;
                PutFont(set, fonts_[r.value].family, fonts_[r.value].face, fonts_[r.value].height);
                break;
            case 1:
                if (r.value & 1) set.Put(WeightItem(ATTR_FONT_WEIGHT, 8));
                if (r.value & 2) set.Put(PostureItem(ATTR_FONT_POSTURE, 2));
                if (r.value & 4) set.Put(UnderlineItem(ATTR_FONT_UNDERLINE, 1));
                if (r.value & 8) set.Put(CrossedOutItem(ATTR_FONT_CROSSEDOUT, 1));
                break;
            case 2:
                PutAlignment(set, r.value);
                break;
            case 5:
                // Kind in the low byte, variant in the high byte: 0x0107 is kind 7, variant 1, and
                // gives key 40.
                set.Put(TxNumberFormatItem(FormatKey(uint8_t(r.value & 0xFF), uint8_t(r.value >> 8))));
                break;
            case 6:
                set.Put(ColorItem(ATTR_FONT_COLOR, ColorOfCode(r.value & 0x0F)));
                break;
            case 8:
                set.Put(TxProtectionItem(r.value & 1, r.value & 2, r.value & 4, r.value & 8));
                break;
            }
            ApplyItems(tab, col, first, r.last, set);
        }
    }
    // The paired lists: 4 widths with 8 colours, 5 pattern with 7 colours.
    auto paired = [&](const std::vector<ValueRun>& a, const std::vector<ValueRun>& b, bool border) {
        if (a.empty() || b.empty()) return;
        size_t i = 0, j = 0;
        // Wider than the run ends, so that the row after an end of 65535 does not wrap to 0.
        uint32_t start = 0;
        for (;;) {
            uint16_t end = std::min(a[i].last, b[j].last);
            if (end >= start) {
                TxCellPattern pattern(pool);
                PlxItemSet& set = pattern.GetItemSet();
                // A border with no widths can be passed over, but pattern 0 cannot: it may still
                // be a plain fill, which PutBrush decides from the colours.
                bool apply = border ? a[i].value != 0 : true;
                if (border && apply)
                    PutBorder(set, a[i].value, b[j].value);
                else if (!border)
                    apply = PutBrush(set, a[i].value, b[j].value);
                if (apply) ApplyItems(tab, col, uint16_t(start), end, set);
                start = uint32_t(end) + 1;
            }
            bool lastA = i + 1 >= a.size(), lastB = j + 1 >= b.size();
            // Ends the walk when neither list can move on. Rows beyond the end of the shorter list
            // therefore get nothing, even if the other list continues.
            if ((lastA || a[i].last > end) && (lastB || b[j].last > end)) break;
            if (!lastA && a[i].last == end) ++i;
            if (!lastB && b[j].last == end) ++j;
            if (start > kMaxRow) break;
        }
    };
    paired(lists[3], lists[7], true);
    paired(lists[4], lists[6], false);
    return ReadCells(tab, col);
}

bool OldTableImport::ReadCells(uint16_t tab, uint16_t col) {
    uint16_t count = in_.U16();
    if (!Ok()) return false;
    if (count > 255) return Fail(TXOLDTABLE_BADFILE);
    for (uint16_t i = 0; i < count && Ok(); ++i) {
        uint8_t type = in_.U8();
        uint16_t row = in_.U16();
        switch (type) {
        case 1: {
            uint8_t real[10];
            in_.Get(real, 10);
            if (!Ok()) return false;
            double v = ExtendedToDouble(real);
            const auto* format = static_cast<const TxNumberFormatItem*>(doc_.GetAttr(col, row, tab, ATTR_VALUE_FORMAT));
            // The format was set by ReadColumn just before. A stored 43200 in such a cell becomes
            // 0.5, half a day.
            if (format && format->GetValue() >= 40 && format->GetValue() <= 45)
                v *= 1.1574074074074073e-05;  // seconds to days
            doc_.SetValue(col, row, tab, v);
            break;
        }
        case 2: {
            uint8_t len = in_.U8();
            String text = Convert(in_.Field(len));
            if (!Ok()) return false;
            // Stored as a text, it stays one: never read as a number or formula.
            doc_.PutCell(col, row, tab, new TxStringCell(text));
            break;
        }
        case 3: {
            // These ten bytes are not used: the cell is made uncompiled and left to the CompileAll
            // and CalcAll calls in Run.
            in_.Skip(10);
            uint8_t len = in_.U8();
            String text = String("=") + Convert(in_.Field(len));
            if (!Ok()) return false;
            // Checked only after the text has been read, so a formula outside the table is dropped
            // while the stream still stands at its note length.
            if (col <= 255 && row <= kMaxRow)
                doc_.PutCell(col, row, tab, new TxFormulaCell(&doc_, col, row, tab, text, 0, TxUncompiled{}));
            break;
        }
        // No content of its own, but the note length below still follows.
        case 4:
            break;
        default:
            // The length of an unknown type's data is not known, so the next cell could not be
            // found.
            return Fail(TXOLDTABLE_BADFILE);
        }
        uint16_t noteLength = in_.U16();
        if (noteLength) {
            String note = in_.Field(noteLength, kMaxNote);
            if (!Ok()) return false;
            doc_.SetNote(col, row, tab, TxNote(Convert(note)));
        }
    }
    return Ok();
}

// Handles four sections of the same shape: 1 column widths, 2 column flags, 3 row heights, 4 row
// flags.
bool OldTableImport::ReadRunSection(uint16_t tab, uint16_t section) {
    std::vector<ValueRun> runs;
    if (!ReadRunList(runs)) return false;
    uint32_t start = 0;
    for (const ValueRun& r : runs) {
        // Cut at column 255 or row 8191, whatever end the file gives. For section 3 the loop does
        // nothing; the heights are set below with one call for the whole run.
        for (uint32_t k = start; k <= r.last && k <= (section <= 2 ? 255u : uint32_t(kMaxRow)); ++k) {
            uint16_t i = uint16_t(k);
            switch (section) {
            case 1:
                doc_.SetColWidth(i, tab, r.value);
                break;
            case 2:
            case 4: {
                // Leaves the switch only, so the walk goes on with the next index.
                if (r.value == 0) break;
                uint8_t flags =
                    uint8_t(((r.value & 1) ? 0x04 : 0) | ((r.value & 2) ? 0x08 : 0) | ((r.value & 4) ? 0x01 : 0));
                if (section == 2)
                    doc_.SetColFlags(i, tab, flags);
                else
                    doc_.SetRowFlags(i, tab, flags);
                break;
            }
            case 3:
                break;
            }
        }
        if (section == 3 && r.last >= start && start <= kMaxRow)
            doc_.SetRowHeightRange(uint16_t(start), r.last > kMaxRow ? kMaxRow : r.last, tab, r.value);
        start = uint32_t(r.last) + 1;
    }
    return Ok();
}

bool OldTableImport::ReadTable() {
    in_.Skip(510);
    in_.U16();
    in_.Skip(19);
    uint16_t number = in_.U16();
    uint8_t nameLength = in_.U8();
    String name = Convert(in_.Field(127, nameLength));
    in_.U16();
    uint8_t visible = in_.U8();
    if (!Ok()) return false;
    // Number 0 takes over the document's first table, which is made only if it is missing; other
    // numbers append a table.
    if (number == 0) {
        if (!doc_.HasTable(0)) doc_.MakeTable(0);
        doc_.RenameTable(0, name, false);
    } else if (!doc_.InsertTable(TXTAB_APPEND, name)) {
        // A name the document refuses (twice, or not a table name): the table
        // comes under a name of its own so that nothing is lost.
        doc_.InsertTable(TXTAB_APPEND, String("Tabelle") + String(uint32_t(number + 1)));
    }
    // The settings that follow belong to the table just made, whatever its
    // number says.
    uint16_t tab = number == 0 ? 0 : uint16_t(doc_.GetTableCount() - 1);
    if (visible == 0) doc_.SetTableVisible(tab, false);
    // The sections must come in exactly this order. The column data is last.
    static constexpr uint16_t kOrder[] = {1, 2, 3, 4, 7};
    for (uint16_t expected : kOrder) {
        uint16_t section = in_.U16();
        if (!Ok()) return false;
        if (section != expected) return Fail(TXOLDTABLE_BADSECTION);
        if (section == 7) {
            // Each of the 256 columns has a word in front; 0 means that no data follows for it.
            // The result of ReadColumn can be ignored because a failure is kept in result_ and
            // seen by Ok().
            for (uint16_t col = 0; col <= 255 && Ok(); ++col)
                if (in_.U16() != 0 && Ok()) ReadColumn(tab, col);
        } else {
            ReadRunSection(tab, section);
        }
        if (!Ok()) return false;
    }
    return Ok();
}

bool OldTableImport::ReadTables() {
    uint16_t count = in_.U16();
    for (uint16_t i = 0; i < count && Ok(); ++i) ReadTable();
    return Ok();
}

bool OldTableImport::ReadGraphics() {
    // The section is optional: a file that ends right after its tables is complete.
    if (in_.AtEnd()) return true;
    uint16_t type = in_.U16();
    if (!Ok()) return false;
    if (type != 8) return Fail(TXOLDTABLE_BADSECTION);
    uint16_t count = in_.U16();
    in_.Skip(32);
    if (!Ok()) return false;
    String name("GraphObjects");
    doc_.InsertTable(TXTAB_APPEND, name);
    uint16_t tab = 0;
    // The insertion is not checked directly; if no table of this name is found, the import ends
    // without an error and the objects are not listed.
    if (!doc_.GetTableIndex(name, tab)) return Ok();
    static const char* const kTitles[] = {"ObjectTyp", "Col", "Row", "Tab", "X", "Y", "W", "H"};
    for (uint16_t c = 0; c < 8; ++c) doc_.PutCell(c, 0, tab, new TxStringCell(String(kTitles[c])));
    // Counted from 1 because n is also the row, and row 0 holds the titles.
    for (uint16_t n = 1; n <= count && Ok(); ++n) {
        uint8_t objectType = in_.U8();
        uint8_t h[68];
        in_.Get(h, sizeof h);
        if (!Ok()) return false;
        auto w = [&](int at) { return uint16_t(h[at] | (h[at + 1] << 8)); };
        auto d = [&](int at) {
            return int32_t(uint32_t(h[at]) | (uint32_t(h[at + 1]) << 8) | (uint32_t(h[at + 2]) << 16) |
                           (uint32_t(h[at + 3]) << 24));
        };
        const char* typeText = objectType == 1   ? "Ole-Object"
                               : objectType == 2 ? "Image-Object"
                               : objectType == 3 ? "Chart-Object"
                                                 : "ERROR";
        // Objects past the last row are not listed, but their data is still read to reach the next
        // one.
        if (n <= kMaxRow) {
            doc_.PutCell(0, n, tab, new TxStringCell(String(typeText)));
            doc_.SetValue(1, n, tab, w(1));
            doc_.SetValue(2, n, tab, w(3));
            doc_.SetValue(3, n, tab, w(5));
            doc_.SetValue(4, n, tab, d(7));
            doc_.SetValue(5, n, tab, d(11));
            doc_.SetValue(6, n, tab, d(15));
            doc_.SetValue(7, n, tab, d(19));
        }
        // Ends the list without an error: the object has its row, and nothing after it is read.
        if (objectType == 1) break;
        if (objectType == 2) {
            uint8_t b[143];
            in_.Get(b, sizeof b);
            if (!Ok()) return false;
            uint16_t kind = uint16_t(b[128] | (b[129] << 8));
            uint32_t len =
                uint32_t(b[139]) | (uint32_t(b[140]) << 8) | (uint32_t(b[141]) << 16) | (uint32_t(b[142]) << 24);
            if (kind != 1 && kind != 2) return Fail(TXOLDTABLE_BADFILE);
            in_.Skip(len);
        } else if (objectType == 3) {
            uint8_t b[10];
            in_.Get(b, sizeof b);
            uint32_t len = uint32_t(b[6]) | (uint32_t(b[7]) << 8) | (uint32_t(b[8]) << 16) | (uint32_t(b[9]) << 24);
            in_.Skip(len);
            // A block of fixed size follows the part whose length was given.
            in_.Skip(105 + 16700);
        } else {
            return Fail(TXOLDTABLE_BADFILE);
        }
    }
    return Ok();
}

// Run calls this only after all sections were read without an error. As with the database ranges,
// a name the list refuses is deleted again.
void OldTableImport::MakeNames() {
    TxNamedRangeList* list = doc_.GetRangeName();
    if (!list) return;
    for (const NameEntry& n : names_) {
        if (n.name.IsEmpty()) continue;
        auto range = std::make_unique<TxNamedRange>(doc_.GetFormulaContext(), n.name, n.reference, 0, 0, 0, 0);
        if (list->Insert(range.get())) range.release();
    }
}

uint16_t OldTableImport::Run() {
    // The chain stops at the first section that fails, and its order is that of the file. It also
    // meets the needs between sections: fonts and styles come before the columns that refer to
    // them.
    if (ReadHeader() && ReadFonts() && ReadNames() && ReadStyles() && ReadDatabaseRanges() && ReadTables() &&
        ReadGraphics())
        MakeNames();
    if (!result_ && in_.GetError()) result_ = in_.GetError();
    // Done after a failure too, so that formula cells from the part that was read do not stay
    // uncompiled.
    doc_.CompileAll();
    doc_.CalcAll();
    return result_;
}

}  // namespace

// Returns 0 on success, otherwise the first error. On an error the document keeps what had been
// read up to then.
uint16_t ImportOldTable(ObStream& in, TxDocument& doc, uint16_t fileCharSet, uint16_t systemCharSet) {
    OldTableImport import(in, doc, fileCharSet, systemCharSet);
    return import.Run();
}

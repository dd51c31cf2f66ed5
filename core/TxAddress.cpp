/*
 * Turns cell references and areas into text and back. Parsing upper-cases a copy of the text,
 * splits an area at its first ":" and sends each half through one cell parser, which hands out a
 * result only when the whole half is valid. Formatting builds each corner separately and joins
 * them with ":"; the current table passed along decides whether a corner shows its table name.
 * Columns, rows and tables count from 0 in the records, while row numbers in texts count from 1.
 */
#include "core/TxAddress.h"

#include <algorithm>

#include "rtools/ObStream.h"
#include "rtools/ResourceManager.h"

namespace {

// Entry of the program's string list that stands in for a reference to a
// table the document does not have.
constexpr uint16_t STR_LIST_PROGRAM = 25015;
constexpr uint16_t STR_BAD_REFERENCE = 103;

// The string is loaded on the first call and kept for the rest of the process.
String BadReferenceText() {
    static const String text = ResourceManager(String("tabrix3")).GetListString(STR_LIST_PROGRAM, STR_BAD_REFERENCE);
    return text;
}

// Column letters: A..Z for 0..25, then two letters (AA is 26, IV is 255).
void AppendColText(String& text, uint16_t col) {
    if (col < 26) {
        text += static_cast<char>('A' + col);
    } else {
        // The first letter counts from 1, hence 'A' - 1: column 26 gives 26 / 26 = 1 and 26 % 26 =
        // 0, so "AA"; column 255 gives 9 and 21, so "IV".
        text += static_cast<char>(('A' - 1 + col / 26) & 0xFF);
        text += static_cast<char>('A' + col % 26);
    }
}

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A row number is read no further than this; anything larger is out of range
// anyway, and the cap keeps a long digit run from overflowing.
constexpr uint32_t ROW_NUMBER_CAP = 100000;

// Default table of a text that must name its table.
constexpr int32_t NO_DEFAULT_TABLE = -1;

// One cell reference of an upper-cased text. Without a default table a text
// without a table part is invalid.
bool ParseUpperCellRef(const TxDocumentNames* doc, const String& text, int32_t defTab, TxRefAddress& ref) {
    const uint16_t len = text.Len();
    bool colRel = true, rowRel = true, tabRel = true;
    uint16_t tab = 0;
    uint16_t pos = 0;

    // The first "." decides whether there is a table part. Without one, a leading "$" belongs to
    // the column and is handled further down.
    const uint16_t dot = text.Search('.');
    if (dot == STRING_NOTFOUND) {
        if (defTab == NO_DEFAULT_TABLE) return false;
        tab = static_cast<uint16_t>(defTab);
    } else {
        uint16_t nameStart = 0;
        if (text[0] == '$') {
            tabRel = false;
            nameStart = 1;
        }
        if (!doc) return false;
        const String name = dot > nameStart ? text.Copy(nameStart, dot - nameStart) : String();
        // The name arrives here in capitals, because the callers convert the whole text first. An
        // unknown name makes the reference invalid; it does not fall back to defTab.
        if (!doc->GetTableIndex(name, tab) || tab > TX_MAXTAB) return false;
        pos = dot + 1;
    }

    if (pos < len && text[pos] == '$') {
        colRel = false;
        ++pos;
    }
    const uint16_t letterStart = pos;
    while (pos < len && IsUpperLetter(text[pos])) ++pos;
    const uint16_t letters = pos - letterStart;

    if (pos < len && text[pos] == '$') {
        rowRel = false;
        ++pos;
    }
    const uint16_t digitStart = pos;
    uint32_t number = 0;
    while (pos < len && IsDigit(text[pos])) {
        number = std::min<uint32_t>(number * 10 + static_cast<uint32_t>(text[pos] - '0'), ROW_NUMBER_CAP);
        ++pos;
    }
    const bool hasDigits = pos > digitStart;

    // pos != len refuses anything left over, such as a blank or a second ":". Row 0 is refused
    // too, and 8192 is the last number accepted.
    if (pos != len || !hasDigits || number < 1 || number > TX_MAXROW + 1u) return false;

    uint32_t col;
    if (letters == 1) {
        col = static_cast<uint32_t>(text[letterStart] - 'A');
    } else if (letters == 2) {
        // The first letter counts from 1 and the second from 0: "AA" is 26 * 1 + 0 = 26 and "IV"
        // is 26 * 9 + 21 = 255. "IW" would be 256 and fails the test below; a single letter cannot
        // exceed 25 and needs no test.
        col = 26u * static_cast<uint32_t>(text[letterStart] - 'A' + 1) +
              static_cast<uint32_t>(text[letterStart + 1] - 'A');
        if (col > TX_MAXCOL) return false;
    } else {
        return false;
    }

    ref = TxRefAddress(static_cast<uint16_t>(col), static_cast<uint16_t>(number - 1), tab, colRel, rowRel, tabRel);
    return true;
}

String UpperCopy(const String& text) {
    String upper(text);
    upper.ToUpper();
    return upper;
}

// Without a default table (NO_DEFAULT_TABLE) both corners must name their table;
// otherwise the end defaults to the start's table.
bool ParseUpperArea(const TxDocumentNames* doc, const String& upper, int32_t defTab, TxRefAddress& start,
                    TxRefAddress& end) {
    const uint16_t colon = upper.Search(':');
    if (colon == STRING_NOTFOUND) return false;
    // Both corners are parsed into locals, so a bad second corner leaves start and end untouched.
    TxRefAddress s, e;
    if (!ParseUpperCellRef(doc, upper.Copy(0, colon), defTab, s)) return false;
    // In "Tabelle2.A1:B5" the second corner goes to Tabelle2 even when defTab is another table.
    const int32_t endDefTab = defTab == NO_DEFAULT_TABLE ? NO_DEFAULT_TABLE : s.GetTab();
    if (!ParseUpperCellRef(doc, upper.Copy(colon + 1), endDefTab, e)) return false;
    start = s;
    end = e;
    return true;
}

TxRefAddress Absolute(const TxAddress& a) {
    return TxRefAddress(a.GetCol(), a.GetRow(), a.GetTab(), false, false, false);
}

}  // namespace

// Load and Store must keep the same field order, since the stored form carries no field names.
ObStream& TxArea::Load(ObStream& stream) { return stream >> nTab >> nCol1 >> nRow1 >> nCol2 >> nRow2; }

ObStream& TxArea::Store(ObStream& stream) const { return stream << nTab << nCol1 << nRow1 << nCol2 << nRow2; }

void MakeCellRefText(String& text, bool absolute, uint16_t col, uint16_t row) {
    text = String();
    if (absolute) text += '$';
    AppendColText(text, col);
    if (absolute) text += '$';
    text.AppendNumber(static_cast<uint32_t>(row) + 1);
}

void MakeRefText(String& text, const TxDocumentNames* doc, uint16_t curTab, const TxRefAddress& ref) {
    text = String();
    if (!doc) return;
    // This test comes before any other part is written, so the error text stands alone, without
    // "$" or cell.
    if (ref.GetTab() >= doc->GetTableCount()) {
        text = BadReferenceText();
        return;
    }
    if (ref.GetTab() != curTab) {
        if (!ref.IsTabRel()) text += '$';
        String name;
        doc->GetTableName(ref.GetTab(), name);  // an empty slot below the count has no name
        text += name;
        text += '.';
    }
    if (!ref.IsColRel()) text += '$';
    AppendColText(text, ref.GetCol());
    if (!ref.IsRowRel()) text += '$';
    text.AppendNumber(static_cast<uint32_t>(ref.GetRow()) + 1);
}

void FormatAreaText(const TxArea& area, String& text, const TxDocumentNames* doc, bool relative) {
    if (!doc) return;
    const TxRefAddress first(area.nCol1, area.nRow1, area.nTab, relative, relative, relative);
    // TX_ANYTAB forces the table name into the first corner, while passing area.nTab for the last
    // corner suppresses it there. Cells A1 to B5 in absolute form become "$Tabelle1.$A$1:$B$5".
    MakeRefText(text, doc, TX_ANYTAB, first);
    if (area.nCol1 != area.nCol2 || area.nRow1 != area.nRow2) {
        const TxRefAddress last(area.nCol2, area.nRow2, area.nTab, relative, relative, relative);
        // The last corner needs its own string because MakeRefText empties its target first.
        String lastText;
        MakeRefText(lastText, doc, area.nTab, last);
        text += ':';
        text += lastText;
    }
}

void FormatRangeText(const TxAddress& start, const TxAddress& end, String& text, const TxDocumentNames* doc) {
    if (!doc) return;
    if (start.GetTab() == end.GetTab()) {
        FormatAreaText(TxArea(start.GetTab(), start.GetCol(), start.GetRow(), end.GetCol(), end.GetRow()), text, doc,
                       false);
        return;
    }
    String endText;
    // The corners lie on different tables here, so both are made against TX_ANYTAB and each
    // carries its name.
    MakeRefText(text, doc, TX_ANYTAB, Absolute(start));
    MakeRefText(endText, doc, TX_ANYTAB, Absolute(end));
    text += ':';
    text += endText;
}

bool ParseCellRefText(const TxDocumentNames* doc, const String& text, uint16_t defTab, TxRefAddress& ref) {
    return ParseUpperCellRef(doc, UpperCopy(text), defTab, ref);
}

bool ParseAreaText(const TxDocumentNames* doc, const String& text, uint16_t defTab, TxRefAddress& start,
                   TxRefAddress& end) {
    return ParseUpperArea(doc, UpperCopy(text), defTab, start, end);
}

bool ParseRefText(const String& text, const TxDocumentNames* doc, uint16_t defTab, String* outText,
                  TxRefAddress* outRef) {
    TxRefAddress ref;
    if (!ParseCellRefText(doc, text, defTab, ref)) return false;
    // The flags are cleared before the text is made, so "b3" on the first table comes back as
    // "$Tabelle1.$B$3".
    ref.SetRelative(false);
    if (outRef) *outRef = ref;
    if (outText) MakeRefText(*outText, doc, TX_ANYTAB, ref);
    return true;
}

bool ParseRefRangeText(const String& text, const TxDocumentNames* doc, uint16_t defTab, String* outText,
                       TxRefAddress* outStart, TxRefAddress* outEnd) {
    TxRefAddress start, end;
    if (!ParseAreaText(doc, text, defTab, start, end)) return false;
    start.SetRelative(false);
    end.SetRelative(false);
    if (outText) {
        String endText;
        MakeRefText(*outText, doc, TX_ANYTAB, start);
        // Comparing with defTab, not with the start's table, decides on the name: with the first
        // table as default, "A1:B5" gives "$Tabelle1.$A$1:$B$5", but "Tabelle2.A1:B5" gives
        // "$Tabelle2.$A$1:$Tabelle2.$B$5".
        MakeRefText(endText, doc, defTab, end);
        *outText += ':';
        *outText += endText;
    }
    if (outStart && outEnd) {
        *outStart = start;
        *outEnd = end;
    }
    return true;
}

bool ParseRangeText(const String& text, TxArea& area, const TxDocumentNames* doc, uint16_t defTab) {
    String full(text);
    if (full.Search(':') == STRING_NOTFOUND) {
        // "Tabelle1.B3" stands for "Tabelle1.B3:B3"; a bare "B3" stays without
        // ":" and is refused below.
        const uint16_t dot = full.Search('.');
        if (dot != STRING_NOTFOUND) {
            full += ':';
            // Only the part after the "." is repeated; ParseUpperArea then puts the second corner
            // on the first one's table.
            full += text.Copy(dot + 1);
        }
    }
    TxRefAddress start, end;
    if (!ParseAreaText(doc, full, defTab, start, end)) return false;
    // An area has a single table, so the end's table is dropped: "Tabelle1.A1:Tabelle3.B5" yields
    // A1:B5 on Tabelle1 only.
    area = TxArea(start.GetTab(), start.GetCol(), start.GetRow(), end.GetCol(), end.GetRow());
    return true;
}

bool ParseTabRangeText(const String& text, const TxDocumentNames* doc, std::vector<TxArea>* areas) {
    if (!doc) return false;
    TxRefAddress start, end;
    // NO_DEFAULT_TABLE is -1, which no 16-bit table index can equal, so "A1:B5" and
    // "Tabelle1.A1:B5" both fail here.
    if (!ParseUpperArea(doc, UpperCopy(text), NO_DEFAULT_TABLE, start, end)) return false;
    if (areas) {
        // Tables are taken in order, so "Tabelle3.A1:Tabelle1.B2" covers
        // tables 0..2 like "Tabelle1.A1:Tabelle3.B2".
        const uint16_t first = std::min(start.GetTab(), end.GetTab());
        const uint16_t last = std::max(start.GetTab(), end.GetTab());
        // The caller's list is emptied only after a successful parse; a refused text leaves its
        // old contents.
        areas->clear();
        areas->reserve(static_cast<size_t>(last - first) + 1);
        // Both tables were named in the text and so are at most TX_MAXTAB, which lets the 16-bit
        // counter pass last and end the loop.
        for (uint16_t tab = first; tab <= last; ++tab)
            areas->emplace_back(tab, start.GetCol(), start.GetRow(), end.GetCol(), end.GetRow());
    }
    return true;
}

String GetFirstRefText(const String& text) {
    // The text is cut without being checked: "A1:B5" gives "A1", and ":B5" gives an empty text.
    const uint16_t colon = text.Search(':');
    return colon == STRING_NOTFOUND ? text : text.Copy(0, colon);
}

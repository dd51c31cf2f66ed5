// Search and replace over the cells of one table: which cells are looked at
// and in which order, which text of a cell is searched, and how the new text
// is built and put back. The text matching is the searcher's (auxkit).
#include <algorithm>
#include <memory>
#include <vector>

#include "auxkit/TextSearcher.h"
#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxColumn.h"
#include "core/TxTable.h"
#include "obitems/SearchItem.h"

namespace {

// One command of the search item over one table. Positions are signed so
// that "before row 0" (-1) and "after the last column" can be said.
class TableSearch {
public:
    TableSearch(TxTable& table, const SearchItem& item, TxCellDocument* undoDoc);

    // False when the search text cannot be searched for (a regular
    // expression that does not compile): then no cell counts.
    bool IsReady() const { return searcher_ && searcher_->IsValid(); }

    // From (col, row) to the next cell that counts, in the command's order;
    // the position becomes that cell's.
    bool SearchNext(int32_t& col, int32_t& row, String& foundText);

private:
    bool SearchForwardByColumns(int32_t& col, int32_t& row, String& foundText);
    bool SearchForwardByRows(int32_t& col, int32_t& row, String& foundText);
    bool SearchBackwardByColumns(int32_t& col, int32_t& row, String& foundText);
    bool SearchBackwardByRows(int32_t& col, int32_t& row, String& foundText);

    // Whether the cell counts; for the replace commands, replaces in it.
    bool SearchCell(uint16_t col, uint16_t row, String& foundText) {
        TxCell* cell = table_.GetCell(col, row);
        return cell && SearchCell(col, row, *cell, foundText);
    }
    bool SearchCell(uint16_t col, uint16_t row, TxCell& cell, String& foundText);
    // The first match that counts (reaching the end of the text when the
    // item asks for that).
    bool FindMatch(const String& text, uint16_t from, uint16_t& start, uint16_t& end);
    // The text with its matches replaced.
    String Replace(const String& text, uint16_t start, uint16_t end);
    // The replace text for one match: with regular expressions "&" stands
    // for the match and "\t" for a TAB ("\&" and "\\t" keep them literally).
    String MakeReplacement(const String& match) const;

    TxTable& table_;
    const SearchItem& item_;
    TxCellDocument* undoDoc_;
    uint16_t command_;
    bool backward_;
    bool byRows_;
    bool replacing_;
    std::unique_ptr<TextSearcher> searcher_;
    // With end-anchored regular expressions: the pattern bound to the end
    // of the text, so that of several matches the one reaching the end is
    // found (null when that pattern does not compile).
    std::unique_ptr<TextSearcher> anchored_;
    int32_t lastCol_ = 0;
    int32_t lastRow_ = 0;
    // Columns 0..lastCol_ that hold cells.
    std::vector<uint16_t> usedCols_;
};

TableSearch::TableSearch(TxTable& table, const SearchItem& item, TxCellDocument* undoDoc)
    : table_(table), item_(item), undoDoc_(undoDoc) {
    command_ = item.GetCommand();
    // Find all and replace all always run forwards, column by column.
    const bool all = command_ == SEARCH_CMD_FIND_ALL || command_ == SEARCH_CMD_REPLACE_ALL;
    backward_ = !all && item.IsBackward();
    byRows_ = !all && item.IsRowDirection();
    replacing_ = command_ == SEARCH_CMD_REPLACE || command_ == SEARCH_CMD_REPLACE_ALL;

    const TextSearchParams params(item.GetSearchString(), item.IsRegExp(), item.IsCaseSensitive());
    searcher_ = std::make_unique<TextSearcher>(params);
    if (item.IsRegExp() && item.IsEndAnchored()) {
        String pattern("(?:");
        pattern += item.GetSearchString();
        pattern += ")$";
        auto anchored = std::make_unique<TextSearcher>(TextSearchParams(pattern, true, item.IsCaseSensitive()));
        if (anchored->IsValid()) anchored_ = std::move(anchored);
    }

    // The extent: the last column holding a cell and the last row that a
    // column up to it holds.
    int32_t c = TX_MAXCOL;
    while (c > 0 && table.GetColumn(uint16_t(c))->IsEmpty()) --c;
    lastCol_ = c;
    lastRow_ = 0;
    for (uint16_t i = 0; i <= lastCol_; ++i) {
        const TxColumn* column = table.GetColumn(i);
        if (column->IsEmpty()) continue;
        usedCols_.push_back(i);
        lastRow_ = std::max<int32_t>(lastRow_, column->GetLastRow());
    }
}

bool TableSearch::SearchNext(int32_t& col, int32_t& row, String& foundText) {
    if (!IsReady()) return false;
    if (backward_)
        return byRows_ ? SearchBackwardByRows(col, row, foundText) : SearchBackwardByColumns(col, row, foundText);
    return byRows_ ? SearchForwardByRows(col, row, foundText) : SearchForwardByColumns(col, row, foundText);
}

bool TableSearch::SearchForwardByColumns(int32_t& col, int32_t& row, String& foundText) {
    const auto firstCol = std::lower_bound(usedCols_.begin(), usedCols_.end(), std::max<int32_t>(col, 0));
    for (auto it = firstCol; it != usedCols_.end(); ++it) {
        const uint16_t c = *it;
        const TxColumn& column = *table_.GetColumn(c);
        uint16_t i = 0;
        if (c == col && row >= 0) {
            if (row > TX_MAXROW) continue;
            if (column.Search(uint16_t(row), i)) ++i;
        }
        // A replacement may remove the cell; the search stops at once then.
        for (; i < column.GetCount(); ++i) {
            const uint16_t r = column.GetEntryRow(i);
            if (SearchCell(c, r, *column.GetEntryCell(i), foundText)) {
                col = c;
                row = r;
                return true;
            }
        }
    }
    return false;
}

bool TableSearch::SearchForwardByRows(int32_t& col, int32_t& row, String& foundText) {
    for (int32_t r = std::max<int32_t>(row, 0); r <= lastRow_; ++r) {
        const int32_t from = r == row ? col + 1 : 0;
        for (auto it = std::lower_bound(usedCols_.begin(), usedCols_.end(), from); it != usedCols_.end(); ++it) {
            if (SearchCell(*it, uint16_t(r), foundText)) {
                col = *it;
                row = r;
                return true;
            }
        }
    }
    return false;
}

bool TableSearch::SearchBackwardByColumns(int32_t& col, int32_t& row, String& foundText) {
    int32_t startCol = col;
    int32_t startRow = row;
    // Clipped to the extent: past the last column the search begins at the
    // bottom of the last column.
    if (startCol > lastCol_) {
        startCol = lastCol_;
        startRow = lastRow_ + 1;
    }
    startRow = std::min(startRow, lastRow_ + 1);
    for (auto it = std::upper_bound(usedCols_.begin(), usedCols_.end(), startCol); it != usedCols_.begin();) {
        --it;
        const uint16_t c = *it;
        const TxColumn& column = *table_.GetColumn(c);
        const int32_t below = c == startCol ? startRow : lastRow_ + 1;
        if (below <= 0) continue;
        // Entries before index i lie above row "below".
        uint16_t i = column.GetCount();
        if (below <= TX_MAXROW) column.Search(uint16_t(below), i);
        while (i > 0) {
            --i;
            const uint16_t r = column.GetEntryRow(i);
            if (SearchCell(c, r, *column.GetEntryCell(i), foundText)) {
                col = c;
                row = r;
                return true;
            }
        }
    }
    return false;
}

bool TableSearch::SearchBackwardByRows(int32_t& col, int32_t& row, String& foundText) {
    int32_t startCol = col;
    int32_t startRow = row;
    if (startRow > lastRow_) {
        startRow = lastRow_;
        startCol = lastCol_ + 1;
    }
    startCol = std::min(startCol, lastCol_ + 1);
    for (int32_t r = startRow; r >= 0; --r) {
        const int32_t from = r == startRow ? startCol - 1 : lastCol_;
        if (from < 0) continue;
        for (auto it = std::upper_bound(usedCols_.begin(), usedCols_.end(), from); it != usedCols_.begin();) {
            --it;
            if (SearchCell(*it, uint16_t(r), foundText)) {
                col = *it;
                row = r;
                return true;
            }
        }
    }
    return false;
}

bool TableSearch::FindMatch(const String& text, uint16_t from, uint16_t& start, uint16_t& end) {
    const uint16_t len = text.Len();
    if (!item_.IsEndAnchored()) {
        start = from;
        end = len;
        return searcher_->SearchForward(text, start, end);
    }
    if (item_.IsRegExp() && anchored_) {
        start = from;
        end = len;
        return anchored_->SearchForward(text, start, end) && end == len;
    }
    if (!item_.IsRegExp()) {
        // A plain match has the length of the search text: only the last
        // characters can reach the end.
        const uint16_t n = item_.GetSearchString().Len();
        if (n == 0 || n > len || uint16_t(len - n) < from) return false;
        start = uint16_t(len - n);
        end = len;
        return searcher_->SearchForward(text, start, end) && end == len;
    }
    // A pattern that cannot be bound to the end: its first match decides.
    start = from;
    end = len;
    return searcher_->SearchForward(text, start, end) && end == len;
}

String TableSearch::MakeReplacement(const String& match) const {
    const String& tmpl = item_.GetReplaceString();
    if (!item_.IsRegExp()) return tmpl;
    // One pass over the replace text, so that a "\t" inside the match is not
    // taken for an escape.
    String out;
    const uint16_t n = tmpl.Len();
    for (uint16_t i = 0; i < n;) {
        const char c = tmpl[i];
        // Reading past the end gives 0, which ends no escape.
        if (c == '\\' && tmpl[uint16_t(i + 1)] == '\\' && tmpl[uint16_t(i + 2)] == 't') {
            out += "\\t";
            i = uint16_t(i + 3);
        } else if (c == '\\' && tmpl[uint16_t(i + 1)] == '&') {
            out += '&';
            i = uint16_t(i + 2);
        } else if (c == '\\' && tmpl[uint16_t(i + 1)] == 't') {
            out += '\t';
            i = uint16_t(i + 2);
        } else if (c == '&') {
            out += match;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

String TableSearch::Replace(const String& original, uint16_t start, uint16_t end) {
    String text = original;
    for (;;) {
        const String replacement = MakeReplacement(text.Copy(start, uint16_t(end - start)));
        const uint32_t newLen = uint32_t(text.Len()) - (end - start) + replacement.Len();
        // A text that would grow past the longest String keeps the rest of
        // its matches.
        if (newLen > STRING_MAXLEN) break;
        text.Erase(start, uint16_t(end - start));
        text.Insert(replacement, start);
        // On after the inserted text; past an empty match by one character
        // more, or the same empty match would be found forever.
        uint32_t next = uint32_t(start) + replacement.Len();
        if (end == start) ++next;
        // The match reaching the end was the last one that counts.
        if (item_.IsEndAnchored() || next > text.Len()) break;
        if (!FindMatch(text, uint16_t(next), start, end)) break;
    }
    return text;
}

bool TableSearch::SearchCell(uint16_t col, uint16_t row, TxCell& cellRef, String& foundText) {
    if (item_.IsSelectionOnly() && !table_.IsAreaMarked(col, row, col, row)) return false;
    TxCell* cell = &cellRef;

    const uint16_t lookIn = item_.GetCellType();
    String text;
    switch (lookIn) {
    case SEARCH_IN_FORMULA:
    case SEARCH_IN_VALUE:
        // The input text of a string cell is its string.
        if (cell->GetCellType() == CELLTYPE_STRING)
            text = static_cast<const TxStringCell*>(cell)->GetString();
        else if (lookIn == SEARCH_IN_FORMULA && cell->GetCellType() == CELLTYPE_FORMULA)
            table_.GetFormula(col, row, text);
        else
            table_.GetInputString(col, row, text);
        break;
    case SEARCH_IN_NOTE:
        // A cell without a note has nothing to search, not even the empty
        // text a pattern such as ".*" matches.
        if (!cell->GetNote()) return false;
        text = cell->GetNote()->GetText();
        break;
    default:
        break;
    }

    uint16_t start = 0, end = 0;
    if (!FindMatch(text, 0, start, end)) return false;
    if (!replacing_) return true;
    // A formula's shown value may be found, but replacing in it would turn
    // the formula into a constant: it is left as it is and not counted.
    if (lookIn == SEARCH_IN_VALUE && cell->GetCellType() == CELLTYPE_FORMULA) return false;

    if (command_ == SEARCH_CMD_REPLACE) foundText = text;
    if (command_ == SEARCH_CMD_REPLACE_ALL && undoDoc_)
        undoDoc_->PutCell(col, row, table_.GetTableNumber(), CloneCell(undoDoc_, *cell));

    const String newText = Replace(text, start, end);
    if (lookIn == SEARCH_IN_NOTE) {
        TxNote note = *cell->GetNote();
        note.SetText(newText);
        // A cell that was nothing but its note goes with the note's text.
        if (newText.IsEmpty() && cell->GetCellType() == CELLTYPE_NOTE)
            table_.PutCell(col, row, nullptr);
        else
            table_.SetNote(col, row, note);
    } else {
        table_.SetString(col, row, newText);
    }
    return true;
}

}  // namespace

void TxTable::ReplaceEscapes(String& target, const String& pattern, const String& replacement) {
    const uint16_t n = pattern.Len();
    if (n == 0) return;
    String out;
    const uint16_t len = target.Len();
    uint16_t i = 0;
    while (i < len) {
        const uint16_t at = target.Search(pattern, i);
        if (at == STRING_NOTFOUND) break;
        if (at > i && target[uint16_t(at - 1)] == '\\') {
            // The backslash goes; the occurrence stays as it is.
            out += target.Copy(i, uint16_t(at - 1 - i));
            out += pattern;
        } else {
            out += target.Copy(i, uint16_t(at - i));
            out += replacement;
        }
        i = uint16_t(at + n);
    }
    if (i < len) out += target.Copy(i);
    target = out;
}

bool TxTable::SearchAndReplace(const SearchItem& item, uint16_t& col, uint16_t& row, String& foundText,
                               TxCellDocument* undoDoc) {
    if (!ValidColRow(col, row)) return false;
    TableSearch search(*this, item, undoDoc);
    if (!search.IsReady()) return false;

    const uint16_t command = item.GetCommand();
    if (command == SEARCH_CMD_FIND_ALL || command == SEARCH_CMD_REPLACE_ALL) {
        std::vector<std::pair<uint16_t, uint16_t>> found;
        int32_t c = 0;
        int32_t r = -1;  // before row 0 of column 0
        String text;
        while (search.SearchNext(c, r, text)) found.emplace_back(uint16_t(c), uint16_t(r));
        ResetMark();
        // Found cells that follow each other in a column are marked as one
        // range: the marks come out the same, with one change of the
        // column's runs instead of one per cell.
        for (size_t i = 0; i < found.size();) {
            size_t j = i + 1;
            while (j < found.size() && found[j].first == found[i].first && found[j].second == found[j - 1].second + 1)
                ++j;
            SetMarkArea(found[i].first, found[i].second, found[i].first, found[j - 1].second, true);
            i = j;
        }
        return !found.empty();
    }

    int32_t c = col;
    int32_t r = row;
    if (command == SEARCH_CMD_REPLACE) {
        // One step back in the search order, so that the current cell is
        // tested (and replaced in) first.
        const int32_t step = item.IsBackward() ? 1 : -1;
        if (item.IsRowDirection())
            c += step;
        else
            r += step;
    }
    if (!search.SearchNext(c, r, foundText)) return false;
    col = uint16_t(c);
    row = uint16_t(r);
    return true;
}

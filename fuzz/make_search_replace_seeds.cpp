// Writes the seeds of fuzz_search_replace from search items as the search
// dialog fills them: find, find all, replace and replace all, in formulas,
// values and notes, plain and as regular expressions (also ones that match
// the empty text), in the target's form: command byte, options byte, search
// text, 0, replacement. Usage: make_search_replace_seeds <folder>.
#include <cstdio>
#include <string>
#include <vector>

#include "SeedWriter.h"
#include "obitems/SearchItem.h"

namespace {

std::vector<uint8_t> Seed(const SearchItem& item) {
    std::vector<uint8_t> s;
    s.push_back(uint8_t(item.GetCommand() | item.GetCellType() << 2));
    s.push_back(uint8_t((item.IsRegExp() ? 1 : 0) | (item.IsCaseSensitive() ? 2 : 0) | (item.IsBackward() ? 4 : 0) |
                        (item.IsRowDirection() ? 8 : 0) | (item.IsEndAnchored() ? 16 : 0) |
                        (item.IsSelectionOnly() ? 32 : 0)));
    const String& find = item.GetSearchString();
    const String& replace = item.GetReplaceString();
    s.insert(s.end(), find.GetStr(), find.GetStr() + find.Len());
    s.push_back(0);
    s.insert(s.end(), replace.GetStr(), replace.GetStr() + replace.Len());
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    struct Row {
        uint16_t command, cellType;
        bool regExp, caseSensitive, backward;
        const char* find;
        const char* replace;
    } rows[] = {
        {SEARCH_CMD_FIND, SEARCH_IN_VALUE, false, false, false, "Apfel", ""},
        {SEARCH_CMD_FIND_ALL, SEARCH_IN_FORMULA, false, true, false, "A2", ""},
        {SEARCH_CMD_REPLACE, SEARCH_IN_VALUE, false, false, true, "Birne", "Quitte"},
        {SEARCH_CMD_REPLACE_ALL, SEARCH_IN_FORMULA, false, false, false, "A2", "$A$2"},
        {SEARCH_CMD_REPLACE_ALL, SEARCH_IN_VALUE, true, false, false, "(A|a)pfel", "&-&"},
        {SEARCH_CMD_FIND_ALL, SEARCH_IN_NOTE, true, false, false, "a*", ""},
        {SEARCH_CMD_REPLACE_ALL, SEARCH_IN_NOTE, true, false, false, ".*", "x"},
        {SEARCH_CMD_FIND, SEARCH_IN_NOTE, true, false, true, "^$", ""},
        {SEARCH_CMD_REPLACE_ALL, SEARCH_IN_VALUE, false, false, false, "e", "ee"},
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const Row& r : rows) {
        SearchItem item(1102);
        item.SetCommand(r.command);
        item.SetCellType(r.cellType);
        item.SetRegExp(r.regExp);
        item.SetCaseSensitive(r.caseSensitive);
        item.SetBackward(r.backward);
        item.SetSearchString(String(r.find));
        item.SetReplaceString(String(r.replace));
        seeds.push_back(Seed(item));
    }
    return WriteSeeds(argv[1], seeds);
}

// Workbooks written by gnumeric's ssconvert (BIFF5) and read back by
// python3-xlrd 1.2 (tests/data/excel/make_fixtures.sh): the import must
// agree with xlrd's values cell by cell, formulas recalculated here.
//
// functions5.xls holds one formula a row (tests/data/excel/functions.txt)
// over the inputs A1:A6 = 1, 2, 3, 4.56, 10, 43890 and B1:B2 = hello,
// World. kDiffers lists the rows where this program answers otherwise on
// purpose, with the reason.
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "ExcelTestUtil.h"
#include "core/TxFormulaCell.h"
#include "obstore/ObMedium.h"
#include "obstore/ObStorage.h"

namespace {

struct Expected {
    std::string sheet;
    bool hidden = false;
    uint16_t row = 0, col = 0;
    int type = 0;  // xlrd: 1 text, 2 number, 4 logical, 5 error
    std::string value;
};

std::vector<Expected> ReadExpected(const std::string& path) {
    std::vector<Expected> cells;
    std::ifstream in(path);
    std::string line, sheet;
    bool hidden = false;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string part; std::getline(ss, part, '\t');) f.push_back(part);
        if (f.size() < 3) continue;
        if (f[0] == "sheet") {
            sheet = f[1];
            hidden = f[2] != "0";
            cells.push_back({sheet, hidden, 0xFFFF, 0xFFFF, 0, ""});
            continue;
        }
        cells.push_back({sheet, hidden, uint16_t(std::stoi(f[0])), uint16_t(std::stoi(f[1])), std::stoi(f[2]),
                         f.size() > 3 ? f[3] : ""});
    }
    return cells;
}

// Empty when the cell agrees, else what differs.
std::string Compare(TxDocument& doc, uint16_t tab, const Expected& e) {
    String text;
    doc.GetString(e.col, e.row, tab, text);
    uint16_t err = 0;
    doc.GetErrCode(e.col, e.row, tab, err);
    const double value = doc.GetValue(e.col, e.row, tab);
    std::ostringstream got;
    got << "text \"" << Utf8(text) << "\" value " << value << " error " << err;
    switch (e.type) {
    case 1:
        if (err == 0 && Utf8(text) == e.value) return "";
        break;
    case 2:
    case 4: {
        const double want = std::stod(e.value);
        if (err == 0 && std::fabs(value - want) <= 1e-9 * std::max(1.0, std::fabs(want))) return "";
        break;
    }
    case 5:
        if (err != 0 || Utf8(text) == e.value) return "";
        break;
    }
    return got.str() + ", xlrd " + e.value;
}

std::string DataPath(const char* name) { return std::string(TABRIX_TEST_DATA) + "/excel/" + name; }

TEST(TxExcelOracleTest, WorkbooksAgreeWithXlrd) {
    struct Case {
        const char* file;  // in tests/data/excel, with its .expected beside it
        const char* source;
        bool namedSheets;  // BIFF2 has no sheet names
        int cells;
    } cases[] = {
        {"workbook5", "gnumeric ssconvert (BIFF5): numbers, texts, formulas, names, 3-D references, a hidden sheet",
         true, 21},
        {"xlsx2", "npm xlsx (BIFF2): INTEGER, NUMBER, LABEL, BOOLERR values and errors", false, 17},
        {"xlsx5", "npm xlsx (BIFF5): the same values, two sheets", true, 18},
        {"biff3", "built by biff34.py (BIFF3): NUMBER, RK, LABEL in code page 1252, BOOLERR, FORMULA, BIFF2 cells",
         false, 10},
        {"biff4", "built by biff34.py (BIFF4): the same", false, 10},
        {"biff4w", "built by biff34.py (BIFF4 workbook): two named sheets", true, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ObMedium medium(String::FromUtf8(DataPath((std::string(c.file) + ".xls").c_str())), STREAM_READ);
        ImportDocument doc;
        TxExcelImportInfo info;
        ASSERT_EQ(ImportExcel(medium, doc, 1, 9, &info), 0);
        EXPECT_EQ(Utf8(GetExcelImportWarning(info)), "") << "a whole file loses nothing";
        int tab = -1, checked = 0;
        for (const Expected& e : ReadExpected(DataPath((std::string(c.file) + ".expected").c_str()))) {
            if (e.row == 0xFFFF) {
                ++tab;
                if (!c.namedSheets) continue;
                std::string name = e.sheet;
                for (char& ch : name)
                    if (ch == ' ') ch = '_';
                EXPECT_EQ(TableName(doc, uint16_t(tab)), name);
                EXPECT_EQ(doc.IsTableVisible(uint16_t(tab)), !e.hidden) << name;
                continue;
            }
            SCOPED_TRACE(e.sheet + " row " + std::to_string(e.row) + " col " + std::to_string(e.col));
            EXPECT_EQ(Compare(doc, uint16_t(tab), e), "");
            ++checked;
        }
        EXPECT_EQ(checked, c.cells);
    }
}

TEST(TxExcelOracleTest, FunctionsRecalculateToTheCachedValues) {
    // Rows (from 1) of functions.txt where the result differs on purpose.
    const std::map<int, const char*> kDiffers = {
        {59, "WERT reads its text as the German locale does: \"12.5\" is the 12th of May"},
        {71, "TAGE360 counts by the European method (99; Excel's US method gives 98)"},
        {91, "ISTFEHLER(1/0) passes the error 503 on instead of answering WAHR (formula engine)"},
    };
    // Rows whose function this program lacks (CHITEST, a test, not the
    // chi-square distribution): the cell keeps the cached value, and the
    // import warns.
    const std::set<int> kNotConverted = {117};
    std::vector<std::string> formulas;
    {
        std::ifstream in(DataPath("functions.txt"));
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) formulas.push_back(line);
    }
    ImportDocument doc;
    TxExcelImportInfo info;
    {
        std::ifstream in(DataPath("functions5.xls"), std::ios::binary);
        const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto storage = ObStorage::OpenMemory(file.data(), uint32_t(file.size()));
        ASSERT_TRUE(storage && storage->IsOpen());
        auto stream = storage->OpenStream(String("Book"), STREAM_READ);
        ASSERT_EQ(ImportExcelStream(*stream, doc, 1, 9, &info), 0);
    }
    int checked = 0;
    for (const Expected& e : ReadExpected(DataPath("functions5.expected"))) {
        if (e.row == 0xFFFF || e.col != 3) continue;
        const int row = e.row + 1;
        SCOPED_TRACE("row " + std::to_string(row) + ": " + formulas.at(e.row));
        String formula;
        doc.GetFormula(3, e.row, 0, formula);
        const std::string diff = Compare(doc, 0, e);
        EXPECT_EQ(doc.GetCellType(3, e.row, 0) == CELLTYPE_FORMULA, kNotConverted.count(row) == 0);
        if (kDiffers.count(row))
            EXPECT_NE(diff, "") << "listed as differing: " << kDiffers.at(row);
        else
            EXPECT_EQ(diff, "") << Utf8(formula);
        ++checked;
    }
    EXPECT_EQ(checked, int(formulas.size()));
    EXPECT_EQ(info.formulaWarnings, kNotConverted.size());
}

}  // namespace

namespace {

// formats5.xls: one number a row in column A, each with its own format.
// formats5.csv holds the texts gnumeric's ssconvert shows for them (English
// notation), formats5.expected xlrd's format strings. This program shows
// the same digits in German notation: decimal comma, thousands point.
TEST(TxExcelOracleTest, NumberFormatsShowAsGnumericShowsThem) {
    ObMedium medium(String::FromUtf8(DataPath("formats5.xls")), STREAM_READ);
    ImportDocument doc;
    ASSERT_EQ(ImportExcel(medium, doc, 1, 9), 0);
    std::ifstream csv(DataPath("formats5.csv"));
    std::ifstream codes(DataPath("formats5.expected"));
    std::string line, codeLine;
    uint16_t row = 0;
    while (std::getline(csv, line) && std::getline(codes, codeLine)) {
        const std::string code = codeLine.substr(codeLine.find('\t') + 1);
        SCOPED_TRACE("row " + std::to_string(row) + " format " + code);
        std::string want;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"') continue;
            if (line.compare(i, 3, "\xE2\x88\x92") == 0) {  // U+2212, gnumeric's minus sign
                want += '-';
                i += 2;
                continue;
            }
            want += c == '.' ? ',' : c == ',' ? '.' : c;
        }
        if (code.find("yyyy-") != std::string::npos) want = line;  // no separators to swap in an ISO date
        if (code == "dd.mm.yyyy") want = line;
        String text;
        doc.GetString(0, row, 0, text);
        EXPECT_EQ(Utf8(text), want);
        ++row;
    }
    EXPECT_EQ(row, 11);
}

}  // namespace

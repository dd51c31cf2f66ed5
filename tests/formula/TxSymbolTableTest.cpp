#include <map>
#include <string>

#include <gtest/gtest.h>

#include "core/TxAddress.h"
#include "formula/TxOpCode.h"
#include "formula/TxSymbolTable.h"
#include "rtools/LocaleSettings.h"

namespace {

// The scanner's rule for a cell reference without table and "$": one or two
// letters for a column up to IV, then the digits of a row 1..8192.
bool ReadsAsCellReference(const String& s) {
    uint16_t letters = 0;
    while (letters < s.Len() && s[letters] >= 'A' && s[letters] <= 'Z') ++letters;
    if (letters == 0 || letters > 2 || letters == s.Len()) return false;
    int col = letters == 1 ? s[0] - 'A' : 26 * (s[0] - 'A' + 1) + (s[1] - 'A');
    long row = 0;
    for (uint16_t i = letters; i < s.Len(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        row = row * 10 + (s[i] - '0');
        if (row > 8192) return false;
    }
    return col <= TX_MAXCOL && row >= 1;
}

class ProgramNames : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(table.Load(ResourceManager(String("tabrix3")))); }
    TxSymbolTable table;
};

// The table has one entry per opcode: the piece after the last CR is dropped.
TEST(TxSymbolTable, PiecesLessOne) {
    struct Row {
        const char* text;
        uint16_t count;
        const char* last;  // text of the last entry
    };
    const Row rows[] = {
        {"", 0, ""}, {"A", 0, ""}, {"A\r", 1, "A"}, {"A\rB", 1, "A"}, {"A\r\rC\r", 3, "C"}, {"\r\r", 2, ""},
    };
    for (const Row& r : rows) {
        TxSymbolTable t;
        EXPECT_EQ(t.SetText(String(r.text)), r.count != 0) << r.text;
        EXPECT_EQ(t.GetCount(), r.count) << r.text;
        if (r.count != 0) {
            EXPECT_EQ(t.GetText(uint16_t(r.count - 1)), String(r.last)) << r.text;
        }
        EXPECT_TRUE(t.GetText(r.count).IsEmpty()) << r.text;
    }
}

// The first equal entry wins; empty entries never match.
TEST(TxSymbolTable, FindFirstEqualEntry) {
    TxSymbolTable t;
    ASSERT_TRUE(t.SetText(String("\rX\rY\rX\r\ry\r")));
    EXPECT_EQ(t.Find(String("X")), 1);
    EXPECT_EQ(t.Find(String("Y")), 2);
    EXPECT_EQ(t.Find(String("y")), 5) << "exact bytes, case included";
    EXPECT_EQ(t.Find(String("")), TXSYM_NOTFOUND);
    EXPECT_EQ(t.Find(String("Z")), TXSYM_NOTFOUND);
    EXPECT_EQ(t.Find(String("XX")), TXSYM_NOTFOUND);
    t.Clear();
    EXPECT_EQ(t.Find(String("X")), TXSYM_NOTFOUND);
}

TEST_F(ProgramNames, OneEntryPerOpcode) { EXPECT_EQ(table.GetCount(), TX_OPCODE_COUNT); }

// The names the formula language fixes stand at their opcodes; the Lotus
// import writes the same texts.
TEST_F(ProgramNames, FixedNames) {
    const std::map<uint16_t, const char*> fixed = {
        {5, "WENN"},
        {6, "WAHL"},
        {7, "("},
        {8, ")"},
        {9, ";"},
        {21, "+"},
        {22, "-"},
        {23, "*"},
        {24, "/"},
        {26, "^"},
        {27, "="},
        {28, "<>"},
        {29, "<"},
        {30, ">"},
        {31, "<="},
        {32, ">="},
        {33, "UND"},
        {34, "ODER"},
        {41, "NICHT"},
        {46, "PI"},
        {47, "ZUFALLSZAHL"},
        {48, "WAHR"},
        {49, "FALSCH"},
        {50, "HEUTE"},
        {52, "NV"},
        {63, "SIN"},
        {64, "COS"},
        {65, "TAN"},
        {67, "ARCSIN"},
        {68, "ARCCOS"},
        {69, "ARCTAN"},
        {79, "EXP"},
        {80, "LN"},
        {81, "WURZEL"},
        {83, "JAHR"},
        {84, "MONAT"},
        {85, "TAG"},
        {87, "STUNDE"},
        {88, "MINUTE"},
        {89, "SEKUNDE"},
        {91, "ABS"},
        {92, "GANZZAHL"},
        {96, "ISTTEXT"},
        {101, "ISTZAHL"},
        {103, "ISTNV"},
        {105, "ISTFEHLER"},
        {109, "DATWERT"},
        {110, "ZEITWERT"},
        {111, "CODE"},
        {112, "KOMPR"},
        {113, "GROSS"},
        {114, "EIGENNAME"},
        {115, "KLEIN"},
        {116, "LAENGE"},
        {118, "WERT"},
        {119, "KL\xC4REN"},
        {120, "ZEICHEN"},
        {201, "ARCTAN2"},
        {204, "RUNDEN"},
        {208, "LOG"},
        {212, "REST"},
        {218, "DATUM"},
        {219, "ZEIT"},
        {222, "MIN"},
        {223, "MAX"},
        {224, "SUMME"},
        {226, "MITTELWERT"},
        {227, "ANZAHL"},
        {229, "NBW"},
        {230, "INTZINS"},
        {231, "VARIANZ"},
        {233, "STABW"},
        {244, "BW"},
        {245, "DIA"},
        {246, "GDA"},
        {249, "CTERM"},
        {250, "LIA"},
        {251, "RMZ"},
        {252, "SPALTEN"},
        {253, "ZEILEN"},
        {256, "RATE"},
        {257, "ZW"},
        {279, "INDIREKT"},
        {286, "VVERWEIS"},
        {287, "HVERWEIS"},
        {290, "INDEX"},
        {293, "ERSETZEN"},
        {295, "FINDEN"},
        {296, "GLEICH"},
        {297, "LINKS"},
        {298, "RECHTS"},
        {300, "MITTE"},
        {303, "WIEDERHOLEN"},
    };
    for (const auto& [op, name] : fixed) {
        EXPECT_EQ(table.GetText(op), String(name)) << "opcode " << op;
    }
}

// Every function opcode has a name that is its own: unique, in capitals,
// made of the characters a name may have in a formula, found again by the
// lookup, and never read as a cell reference. Opcodes without meaning have
// no text.
TEST_F(ProgramNames, EveryFunctionNamed) {
    std::map<std::string, uint16_t> seen;
    for (uint16_t op = 0; op < TX_OPCODE_COUNT; ++op) {
        const String& name = table.GetText(op);
        const char* what = kTxOpCodeInfo[op].enumName;
        if (!TxIsOpCodeDefined(op)) {
            EXPECT_TRUE(name.IsEmpty()) << "opcode " << op;
            continue;
        }
        if (!TxIsFunctionOpCode(op)) continue;
        ASSERT_FALSE(name.IsEmpty()) << what;
        auto [it, fresh] = seen.emplace(name.GetStr(), op);
        EXPECT_TRUE(fresh) << what << " shares its name with opcode " << it->second;
        EXPECT_EQ(table.Find(name), op) << what;

        String upper(name);
        GetGlobalLocaleSettings().NormalizeString(upper, LOCALE_CAPITALS);
        EXPECT_EQ(upper, name) << what << ": the scanner compares capitals";
        for (uint16_t i = 0; i < name.Len(); ++i) {
            unsigned char c = static_cast<unsigned char>(name[i]);
            bool letter = (c >= 'A' && c <= 'Z') || c == 0xC4 || c == 0xD6 || c == 0xDC;
            bool digit = c >= '0' && c <= '9';
            EXPECT_TRUE(letter || (digit && i != 0)) << what << ": character " << int(c);
        }
        EXPECT_FALSE(ReadsAsCellReference(name)) << what;
    }
    EXPECT_EQ(seen.size(), 2u + 7u + 67u + 143u);
}

// Operator texts: the first "-" is the subtraction, so the scanner makes
// the sign from it; the sign opcodes write a minus back.
TEST_F(ProgramNames, Operators) {
    EXPECT_EQ(table.Find(String("-")), TXOP_SUB);
    EXPECT_EQ(table.GetText(TXOP_MINUS), String("-"));
    EXPECT_EQ(table.GetText(TXOP_NEGATE), String("-"));
    EXPECT_EQ(table.Find(String("&")), TXOP_CONCAT);
    EXPECT_EQ(table.Find(String("!")), TXOP_INTERSECT);
    EXPECT_EQ(table.Find(String("UND")), TXOP_AND);
    for (uint16_t op : {TXOP_PUSH, TXOP_JUMP, TXOP_END, TXOP_ADDIN, TXOP_NAME}) {
        EXPECT_TRUE(table.GetText(op).IsEmpty()) << op;
    }
}

TEST_F(ProgramNames, ProgramTable) {
    TxSymbolTable& program = TxSymbolTable::Program();
    EXPECT_EQ(&program, &TxSymbolTable::Program());
    ASSERT_TRUE(program.Load(ResourceManager(String("tabrix3"))));
    EXPECT_EQ(program.Find(String("SVERWEIS")), TXSYM_NOTFOUND);
    EXPECT_EQ(program.Find(String("SUMME")), TXOP_SUM);
    program.Clear();
}

TEST(TxSymbolTable, MissingResource) {
    TxSymbolTable t;
    EXPECT_FALSE(t.Load(ResourceManager(String("nosuchfile"))));
    EXPECT_EQ(t.GetCount(), 0);
}

}  // namespace

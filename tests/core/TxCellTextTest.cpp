/*
 * Checks the text a cell displays, the text it offers for editing, the colour its number format
 * asks for, and the texts of error codes. A table of cells runs through GetCellOutputString and
 * GetCellInputString, first with the test document's formatter and then with none. The document is
 * created first because the formula cell keeps a pointer to it and computes when its text is asked
 * for.
 */
#include <memory>

#include <gtest/gtest.h>

#include "TxTestDocument.h"
#include "core/TxCell.h"
#include "core/TxCellText.h"
#include "core/TxFormulaCell.h"
#include "core/TxGlobal.h"
#include "numfmt/NumberFormatter.h"

namespace {

// Sends the cells in the table back through DeleteCell when the array goes out of scope.
struct CellDeleter {
    void operator()(TxCell* cell) const { DeleteCell(cell); }
};
using CellPtr = std::unique_ptr<TxCell, CellDeleter>;

TEST(TxCellTextTest, OutputAndInputTextsByKindAndFormat) {
    TxTestDocument doc;
    struct Row {
        const char* name;
        CellPtr cell;
        // Dates are day numbers and times are fractions of a day, so 46377 reads as 21.12.2026 and
        // 0.5 as noon.
        uint32_t key;
        const char* output;
        // Follows the value more than the format: 1234.5 is displayed as "1.234,50" but edited as
        // "1234,5". Percent, date and time formats keep their notation.
        const char* input;
    } rows[] = {
        {"number standard", CellPtr(ObNew<TxValueCell>(1234.5)), NF_KEY_STANDARD, "1234,5", "1234,5"},
        {"number #.##0,00", CellPtr(ObNew<TxValueCell>(1234.5)), NF_KEY_NUMBER_1000DEC2, "1.234,50", "1234,5"},
        {"percent", CellPtr(ObNew<TxValueCell>(0.125)), NF_KEY_PERCENT_DEC2, "12,50%", "12,5%"},
        {"date", CellPtr(ObNew<TxValueCell>(46377)), NF_KEY_DATE_LONGYEAR, "21.12.2026", "21.12.2026"},
        {"time", CellPtr(ObNew<TxValueCell>(0.5)), NF_KEY_TIME_HHMMSS, "12:00:00", "12:00:00"},
        {"string", CellPtr(ObNew<TxStringCell>(String("Umsatz"))), NF_KEY_STANDARD, "Umsatz", "Umsatz"},
        {"string as text", CellPtr(ObNew<TxStringCell>(String("007"))), NF_KEY_TEXT, "007", "007"},
        {"edit", CellPtr(ObNew<TxEditCell>(String("a\r\nb"))), NF_KEY_STANDARD, "a\nb", "a\nb"},
        {"note only", CellPtr(ObNew<TxNoteCell>(TxNote(String("n"), String(), String()))), NF_KEY_STANDARD, "", ""},
        {"formula result", CellPtr(ObNew<TxFormulaCell>(&doc, 0, 0, 0, String("=1"), 0u, uint8_t(MM_NONE))),
         NF_KEY_NUMBER_DEC2, "1,00", "1"},
    };
    for (Row& r : rows) {
        ASSERT_NE(r.cell, nullptr) << r.name;
        // Text and colour start with wrong values, so a call that left either untouched would be
        // noticed.
        String out("alt");
        FormatColor color = FORMATCOLOR_RED;
        GetCellOutputString(r.cell.get(), r.key, out, color, &doc.formatter);
        EXPECT_EQ(out, r.output) << r.name << ": " << out.GetStr();
        EXPECT_EQ(color, FORMATCOLOR_NONE) << r.name;
        GetCellInputString(r.cell.get(), r.key, out, &doc.formatter);
        EXPECT_EQ(out, r.input) << r.name << ": " << out.GetStr();

        // Without a formatter every text is empty.
        color = FORMATCOLOR_RED;
        GetCellOutputString(r.cell.get(), r.key, out, color, nullptr);
        EXPECT_TRUE(out.IsEmpty()) << r.name;
        EXPECT_EQ(color, FORMATCOLOR_NONE) << r.name;
        out = "alt";
        GetCellInputString(r.cell.get(), r.key, out, nullptr);
        EXPECT_TRUE(out.IsEmpty()) << r.name;
    }
}

TEST(TxCellTextTest, FormatColourReachesThePainter) {
    TxTestDocument doc;
    uint16_t checkPos, type;
    uint32_t key;
    // PutEntry hands back the key of the new format. The section after the semicolon applies to
    // negative numbers, so -3 takes its minus sign and its red from there.
    ASSERT_TRUE(doc.formatter.PutEntry(String("0;[ROT]-0"), checkPos, type, key, 0, 0));
    TxValueCell cell(-3);
    String out;
    FormatColor color = FORMATCOLOR_NONE;
    GetCellOutputString(&cell, key, out, color, &doc.formatter);
    EXPECT_EQ(out, "-3");
    EXPECT_EQ(color, FORMATCOLOR_RED);
}

TEST(TxCellTextTest, ErrorTexts) {
    struct Row {
        uint16_t code;
        const char* text;
    } rows[] = {
        {519, "#WERT!"}, {526, "#WERT!"},  {524, "#BEZUG!"}, {525, "#NAME?"},
        {0x7FFF, "#NV"}, {522, "Err:522"}, {501, "Err:501"}, {3, "Err:3"},
    };
    // Codes without a text of their own fall back to "Err:" and the decimal number, as 522 does;
    // 519 and 526 share one text.
    for (const Row& r : rows) {
        String out("alt");
        GetErrorText(r.code, out);
        EXPECT_EQ(out, r.text) << r.code << ": " << out.GetStr();
    }
}

}  // namespace

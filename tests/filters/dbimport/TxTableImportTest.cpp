#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../dbase/DbfBuilder.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "filters/dbimport/TxTableImport.h"
#include "numfmt/NumFormat.h"
#include "numfmt/NumberFormatter.h"

namespace {

// Records what the import tells the user.
struct RecordingFeedback : TxImportFeedback {
    std::vector<std::string> messages;
    int waits = 0;
    void ShowError(const String& text) override { messages.push_back(text.ToUtf8()); }
    void SetWait(bool on) override { waits += on ? 1 : -1; }
};

class TableImport : public ::testing::Test {
protected:
    ScratchDir dir;
    TxDocument doc;
    RecordingFeedback feedback;

    uint16_t Import(const std::string& file, uint16_t kind, bool tilde = false) {
        return TxImportTable(doc, String::FromUtf8(dir.File(file)), kind, ';', tilde, feedback);
    }
    std::string Text(uint16_t col, uint16_t row) {
        String s;
        doc.GetString(col, row, 0, s);
        return s.ToUtf8();
    }
    uint16_t Kind(uint16_t col, uint16_t row) { return doc.GetCellType(col, row, 0); }
};

TEST_F(TableImport, DbaseFieldsGoInByTheirType) {
    DbfBuilder b;
    b.fields = {{"KENNUNG", 'C', 6}, {"PLZ", 'C', 5}, {"BETRAG", 'N', 8, 2}, {"TAG", 'D', 8}, {"FORMEL", 'C', 5}};
    b.Add({"007", "01067", "  123.45", "19961231", "=1+1"});
    b.Add({"x", "", "", "", ""}, true);
    b.Add({"abc", "10115", "-2", "        ", ""});
    b.Add({"d", "", "     1.5", "", ""});
    WriteFile(dir.File("t.dbf"), b.Bytes());
    ASSERT_EQ(Import("t.dbf", TXIMPORT_DBASE), TXIMPORT_OK);
    EXPECT_TRUE(feedback.messages.empty());
    EXPECT_EQ(feedback.waits, 0);
    // Row 0: the field names.
    EXPECT_EQ(Text(0, 0), "KENNUNG");
    EXPECT_EQ(Text(4, 0), "FORMEL");
    // Character fields keep their zeros and never become formulas.
    EXPECT_EQ(Kind(0, 1), CELLTYPE_STRING);
    EXPECT_EQ(Text(0, 1), "007");
    EXPECT_EQ(Text(1, 1), "01067");
    EXPECT_EQ(Kind(4, 1), CELLTYPE_STRING);
    EXPECT_EQ(Text(4, 1), "=1+1");
    // Numbers are values with their decimals as the format.
    EXPECT_EQ(Kind(2, 1), CELLTYPE_VALUE);
    EXPECT_DOUBLE_EQ(doc.GetValue(2, 1, 0), 123.45);
    NumberFormatter* f = doc.GetFormatTable();
    ASSERT_TRUE(f);
    String shown;
    f->FormatNumber(123.45, doc.GetNumberFormat(2, 1, 0), shown);
    EXPECT_EQ(shown.ToUtf8(), "123,45");
    // 1.5 in a field of two decimals shows both.
    EXPECT_EQ(doc.GetNumberFormat(2, 3, 0), doc.GetNumberFormat(2, 1, 0));
    f->FormatNumber(1.5, doc.GetNumberFormat(2, 3, 0), shown);
    EXPECT_EQ(shown.ToUtf8(), "1,50");
    // 31.12.1996 counted from 30.12.1899 (python: date(1996,12,31)-date(1899,12,30) = 35430).
    EXPECT_EQ(Kind(3, 1), CELLTYPE_VALUE);
    EXPECT_DOUBLE_EQ(doc.GetValue(3, 1, 0), 35430.0);
    EXPECT_EQ(f->GetFormatType(doc.GetNumberFormat(3, 1, 0)), NUMBERFORMAT_DATE);
    // The deleted record stays out; a blank date is no cell.
    EXPECT_EQ(Text(0, 2), "abc");
    EXPECT_DOUBLE_EQ(doc.GetValue(2, 2, 0), -2.0);
    EXPECT_EQ(Kind(3, 2), CELLTYPE_NONE);
    EXPECT_EQ(Kind(0, 4), CELLTYPE_NONE);
}

TEST_F(TableImport, TextFieldsGoInAsTyped) {
    WriteFile(dir.File("t.csv"), "Name;Wert;Formel;Zitat\n\"Meier\";12,5;=1+1;~ja~ und ~nein~\n");
    ASSERT_EQ(Import("t.csv", TXIMPORT_TEXT, true), TXIMPORT_OK);
    EXPECT_EQ(Text(0, 0), "Name");
    EXPECT_EQ(Text(0, 1), "Meier");
    EXPECT_EQ(Kind(1, 1), CELLTYPE_VALUE);
    EXPECT_DOUBLE_EQ(doc.GetValue(1, 1, 0), 12.5);
    EXPECT_EQ(Kind(2, 1), CELLTYPE_FORMULA);
    EXPECT_EQ(Text(3, 1), "\"ja\" und \"nein\"");
}

TEST_F(TableImport, MoreRecordsThanRowsAreReported) {
    std::string csv = "Nr\n";
    for (int i = 1; i <= 9000; ++i) csv += std::to_string(i) + "\n";
    WriteFile(dir.File("t.csv"), csv);
    ASSERT_EQ(Import("t.csv", TXIMPORT_TEXT), TXIMPORT_OK);
    EXPECT_DOUBLE_EQ(doc.GetValue(0, 8191, 0), 8191.0);
    // Mended: the 809 records past row 8191 are reported, not dropped silently.
    ASSERT_EQ(feedback.messages.size(), 1u);
    EXPECT_NE(feedback.messages[0].find("809 "), std::string::npos) << feedback.messages[0];
}

TEST_F(TableImport, FailuresAreReported) {
    // Mended: a table that cannot be read is a failed import.
    EXPECT_EQ(Import("none.dbf", TXIMPORT_DBASE), TXIMPORT_FAILED);
    ASSERT_EQ(feedback.messages.size(), 1u);
    EXPECT_EQ(feedback.messages[0], "Fehler beim Importieren");
    // A bad line in the middle: the records before it stay and the import
    // counts as done, the message names the file's line (a quoted line
    // break counts as a line); a bad first record leaves nothing to keep.
    WriteFile(dir.File("bad.csv"), "a;b\n1;\"x\ny\"\n3;4;5\n6;7\n");
    EXPECT_EQ(Import("bad.csv", TXIMPORT_TEXT), TXIMPORT_OK);
    ASSERT_EQ(feedback.messages.size(), 2u);
    EXPECT_EQ(feedback.messages[1],
              "Fehler beim Importieren: Zeile 4 der Datei ist fehlerhaft. Die Datens\xC3\xA4tze davor wurden "
              "\xC3\xBC" "bernommen.");
    EXPECT_EQ(Text(0, 1), "1");
    EXPECT_EQ(Kind(0, 2), CELLTYPE_NONE);
    WriteFile(dir.File("bad1.csv"), "a;b\n1;2;3\n");
    EXPECT_EQ(Import("bad1.csv", TXIMPORT_TEXT), TXIMPORT_FAILED);
    ASSERT_EQ(feedback.messages.size(), 3u);
    EXPECT_EQ(feedback.messages[2], "Fehler beim Importieren: Zeile 2 der Datei ist fehlerhaft.");
    EXPECT_EQ(Import("t.xyz", 7), TXIMPORT_BADKIND);
    EXPECT_EQ(feedback.messages.size(), 3u);
}

}  // namespace

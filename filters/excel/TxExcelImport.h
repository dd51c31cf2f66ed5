// Entry of the Excel import (BIFF2 to BIFF5).
//
// The importer reads records (16-bit id, 16-bit length, data) and runs a
// state machine over them: the state says which records count and which
// handler runs (TxExcelImportRecords.cpp). Each record is read whole into a
// buffer first, so that no handler can read past its record's end: a field
// that lies beyond it reads as missing and the handler drops what it was
// building. Widths, heights, outlines and cell formats of a sheet are
// buffered (TxSheetGeometry.h) and applied when the sheet's EOF arrives.
//
// Table positions of workbooks: every substream that a BOUNDSHEET record
// announces takes one table position, in order, so that the table numbers of
// 3-D references (which count all sheets) stay right. Worksheets keep their
// table, named after their BOUNDSHEET entry (hidden sheets become hidden
// tables); charts, macro sheets and modules are made as tables too and
// deleted at the end, which shifts the references behind them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rtools/String.h"

class ObMedium;
class ObStream;
class TxDocument;
class NumberFormatter;

// Results of the Excel import besides 0.
constexpr int16_t TX_EXCEL_NO_STREAM = -1;  // no storage, no plain stream
constexpr int16_t TX_EXCEL_NO_BOOK = -7;    // no "Book" stream (a BIFF8 "Workbook" too)
constexpr int16_t TX_EXCEL_ENCRYPTED = -9;  // FILEPASS with a key
constexpr int16_t TX_EXCEL_BIFF8 = -10;     // a BIFF8 workbook in a "Book" stream

// What an import met that the user should hear of, beside its result.
struct TxExcelImportInfo {
    uint16_t sheetsLeftOut = 0;    // sheets past the 256th table
    uint16_t formulaWarnings = 0;  // formulas that could not be converted
    uint16_t recordsCut = 0;       // records shorter than their fields
    bool truncated = false;        // the file ends before its workbook does
    bool noWorkbook = false;       // no BOF of a version read here (an empty file)
};

// Reads the workbook from the storage's "Book" stream or from the plain
// file into doc. mode is 1, charSet the character set of the texts (9, the
// program's own). Answers 0 on success, a negative code on failure; info,
// when given, receives what was left out.
int16_t ImportExcel(ObMedium& medium, TxDocument& doc, uint16_t mode, uint16_t charSet,
                    TxExcelImportInfo* info = nullptr);

// The same on a stream positioned at the first record.
int16_t ImportExcelStream(ObStream& stream, TxDocument& doc, uint16_t fileCharSet, uint16_t sysCharSet,
                          TxExcelImportInfo* info = nullptr);

// The German message of a result other than 0 (string resources).
String GetExcelImportMessage(int16_t result);
// The German warning of an import that had to leave something out; empty
// when nothing was.
String GetExcelImportWarning(const TxExcelImportInfo& info);

#include "filters/excel/TxExcelContext.h"
#include "filters/excel/TxExcelXfTable.h"
#include "filters/excel/TxSheetGeometry.h"

class TxExcelFormulaConverter;
class TxCell;

// One import: construct on the stream and the fresh document, then Read.
class TxExcelImport {
public:
    TxExcelImport(ObStream& stream, TxDocument& doc, uint16_t fileCharSet, uint16_t sysCharSet);
    ~TxExcelImport();
    TxExcelImport(const TxExcelImport&) = delete;
    TxExcelImport& operator=(const TxExcelImport&) = delete;

    // 0, TX_EXCEL_ENCRYPTED or TX_EXCEL_BIFF8.
    int16_t Read();
    const TxExcelImportInfo& GetInfo() const { return info_; }

private:
    // States of the record loop.
    enum State : uint8_t {
        S_START = 0,
        S_BIFF2 = 1,
        S_BIFF3 = 2,
        S_BIFF4 = 3,
        S_BIFF4W_GLOBALS = 4,
        S_BIFF4W_SHEET = 5,
        S_BIFF4W_CELLS = 6,
        S_BIFF4W_BETWEEN = 7,
        S_BIFF5_GLOBALS = 8,
        S_BIFF5_SHEET = 9,
        S_BIFF5_CELLS = 10,
        S_BIFF5_BETWEEN = 11,
        S_SKIP = 12,
        S_END = 13,
    };
    struct BoundSheet {
        String name;
        bool hidden = false;
    };

    void Dispatch(uint16_t id, TxExcelRecordReader& r);
    bool DispatchSheetRecord(uint16_t id, TxExcelRecordReader& r);
    bool DispatchGlobalsRecord(uint16_t id, TxExcelRecordReader& r);
    bool IsCellRecord(uint16_t id) const;
    void FinishSheet();
    void ResetBuffers();
    void MakeTable();
    void SkipSubstream(State back);
    void BeginBiff5Substream(int16_t kind);
    void EndPass();

    // ---- handlers (TxExcelImportRecords.cpp)
    void ReadBof(uint16_t id, TxExcelRecordReader& r);
    bool ReadFilePass(TxExcelRecordReader& r);
    void ReadBlank(uint16_t id, TxExcelRecordReader& r);
    void ReadInteger(TxExcelRecordReader& r);
    void ReadNumber(uint16_t id, TxExcelRecordReader& r);
    void ReadLabel(uint16_t id, TxExcelRecordReader& r);
    void ReadRString(TxExcelRecordReader& r);
    void ReadBoolErr(uint16_t id, TxExcelRecordReader& r);
    void ReadRk(TxExcelRecordReader& r);
    void ReadMulRk(TxExcelRecordReader& r);
    void ReadMulBlank(TxExcelRecordReader& r);
    void ReadFormula(uint16_t id, TxExcelRecordReader& r);
    void ReadString(uint16_t id, TxExcelRecordReader& r);
    void ReadArray(TxExcelRecordReader& r);
    void ReadRow(uint16_t id, TxExcelRecordReader& r);
    void ReadColumnDefault(TxExcelRecordReader& r);
    void ReadColWidth(TxExcelRecordReader& r);
    void ReadColInfo(TxExcelRecordReader& r);
    void ReadDefColWidth(TxExcelRecordReader& r);
    void ReadStandardWidth(TxExcelRecordReader& r);
    void ReadDefaultRowHeight(uint16_t id, TxExcelRecordReader& r);
    void ReadCodePage(TxExcelRecordReader& r);
    void ReadCountry(TxExcelRecordReader& r);
    void ReadFont(uint16_t id, TxExcelRecordReader& r);
    void ReadFormat(uint16_t id, TxExcelRecordReader& r);
    void ReadXf(uint16_t id, TxExcelRecordReader& r);
    void ReadIxfe(TxExcelRecordReader& r);
    void ReadPalette(TxExcelRecordReader& r);
    void ReadBoundSheet(TxExcelRecordReader& r);
    void ReadExternSheet(TxExcelRecordReader& r);
    void ReadExternName(uint16_t id, TxExcelRecordReader& r);
    void ReadName(uint16_t id, TxExcelRecordReader& r);
    void ReadSharedFormula(TxExcelRecordReader& r);

    // Common cell rule: drops cells outside the table, puts the cell, marks
    // the column and row and records the XF. Null cell: mark and XF only.
    void PutCell(uint16_t col, uint16_t row, uint16_t xf, TxCell* cell);
    // BIFF2 attribute bytes: the XF of the first byte (63: IXFE's).
    uint16_t ReadBiff2Xf(TxExcelRecordReader& r);
    TxCell* MakeFormulaCell(uint16_t col, uint16_t row, const std::vector<uint8_t>& code);
    String ReadText(TxExcelRecordReader& r, uint32_t len);
    String ConvertText(const uint8_t* data, uint32_t len) const;

    ObStream& stream_;
    TxDocument& doc_;
    TxExcelContext ctx_;
    TxExcelImportInfo info_;
    TxExcelFontList fonts_;
    TxExcelPalette palette_;
    std::unique_ptr<TxExcelFormatList> formats_;
    std::unique_ptr<TxExcelXfTable> xfTable_;
    std::unique_ptr<TxExcelFormulaConverter> converter_;
    TxOutlineBuffer colOutline_{256};
    TxOutlineBuffer rowOutline_{8192};
    std::unique_ptr<TxSheetGeometry> geometry_;
    std::unique_ptr<TxXfRuns> xfRuns_;
    std::vector<BoundSheet> sheets_;
    std::vector<uint8_t> deleteFlags_ = std::vector<uint8_t>(256, 0);
    std::vector<uint8_t> record_;
    std::vector<uint8_t> cellBody_;
    State state_ = S_START;
    State returnState_ = S_START;
    int16_t result_ = 0;
    uint16_t table_ = 0;         // current table position
    uint16_t lastPosition_ = 0;  // highest position a substream reached
    bool anyPosition_ = false;
    bool sheetPastLimit_ = false;  // the current substream has no table
    uint16_t defaultXf_ = 0;       // IXFE
    // Cells of shared formulas whose SHRFMLA has not come yet.
    struct PendingShared {
        uint16_t col, row, sharedRow, sharedCol;
    };
    std::vector<PendingShared> pendingShared_;
    // A formula cell whose text result follows in a STRING record.
    bool pendingString_ = false;
    uint16_t pendingCol_ = 0, pendingRow_ = 0, pendingXf_ = 0;
};

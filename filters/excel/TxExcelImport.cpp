/*
 * Reads a workbook stream of the BIFF2 to BIFF5 formats into a TxDocument. The record loop fetches
 * one record after another and passes it to a state machine, which tracks the substream being read
 * and forwards worksheet and globals records to their handlers. The position table_ ties
 * everything together: it is the table being filled and the index into sheets_ and deleteFlags_.
 * Cell formats, row and column sizes and outlines are buffered per sheet and written when the
 * sheet ends, so buffers must be reset at its BOF. Table names and deletions wait until the last
 * record, followed by compiling and calculating. The entry points find the stream in a medium, and
 * the functions at the end turn results into messages.
 */
#include "filters/excel/TxExcelImport.h"

#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxOutline.h"
#include "core/TxStreamProgress.h"
#include "filters/excel/TxExcelFormulaConverter.h"
#include "obstore/ObMedium.h"
#include "obstore/ObStorage.h"
#include "rtools/ObStream.h"
#include "rtools/ResourceManager.h"

namespace {

constexpr uint16_t kStreamBuffer = 0x8000;
constexpr uint16_t kLoadProgressText = 101;  // string list entry

// Record ids the loop itself handles.
enum : uint16_t {
    R_BOF2 = 0x0009,
    R_BOF3 = 0x0209,
    R_BOF4 = 0x0409,
    R_BOF5 = 0x0809,
    R_EOF = 0x000A,
    R_FILEPASS = 0x002F,
};

// Kinds of BOF records (TxExcelImport::ReadBof).
enum : int16_t {
    K_BIFF2_SHEET = 0,
    K_BIFF3_SHEET = 2,
    K_BIFF4_SHEET = 4,
    K_BIFF4_BOOK = 5,
    K_BIFF5_SHEET = 8,
    K_BIFF5_BOOK = 9,
    K_BIFF5_CHART = 263,
    K_BIFF8 = 0x7FFF,  // a BOF of the later format: refused
};

}  // namespace

TxExcelImport::TxExcelImport(ObStream& stream, TxDocument& doc, uint16_t fileCharSet, uint16_t sysCharSet)
    : stream_(stream), doc_(doc) {
    // The context is filled in before the helpers below are built on it, and xfTable_ must exist
    // before xfRuns_, which is given a reference to it.
    ctx_.doc = &doc;
    ctx_.fileCharSet = fileCharSet;
    ctx_.sysCharSet = sysCharSet;
    formats_ = std::make_unique<TxExcelFormatList>(ctx_);
    xfTable_ = std::make_unique<TxExcelXfTable>(doc, fonts_, palette_);
    converter_ = std::make_unique<TxExcelFormulaConverter>(ctx_);
    geometry_ = std::make_unique<TxSheetGeometry>(doc, 1138, 256);
    xfRuns_ = std::make_unique<TxXfRuns>(doc, *xfTable_);
    // A record's length is a 16-bit field, at most 65535, so this buffer holds the longest
    // possible record and Read needs no bounds check.
    record_.resize(0x10000);
}

TxExcelImport::~TxExcelImport() = default;

// Runs at a worksheet's BOF and points the buffers and the context at table_. Without it, outline
// levels collected for the previous sheet would be written into this one too.
void TxExcelImport::ResetBuffers() {
    geometry_->Reset(table_);
    xfRuns_->Reset(table_);
    colOutline_.Clear();
    rowOutline_.Clear();
    ctx_.table = table_;
}

void TxExcelImport::MakeTable() {
    // Position 0 makes nothing: the first sheet goes into the table 0 that the caller's document
    // brings along.
    if (table_ != 0 && table_ <= TX_MAXTAB) doc_.MakeTable(table_);
}

void TxExcelImport::FinishSheet() {
    pendingString_ = false;
    // Cells still waiting for a shared formula when the sheet ends will not get it any more, so
    // each counts as a formula warning. The list is emptied before the early return below, so no
    // entry reaches the next sheet.
    ctx_.formulaWarnings += uint16_t(pendingShared_.size());
    pendingShared_.clear();
    if (sheetPastLimit_ || !doc_.HasTable(table_)) return;
    if (TxOutlineTable* outline = doc_.GetOutlineTable(table_, true)) {
        colOutline_.Flush(outline->GetColArray());
        rowOutline_.Flush(outline->GetRowArray());
    }
    geometry_->Flush();
    xfRuns_->Flush();
}

// Drops records until the next EOF and then continues in the state given as back.
void TxExcelImport::SkipSubstream(State back) {
    returnState_ = back;
    state_ = S_SKIP;
}

// A BOF in state 11: the substream at the current position.
void TxExcelImport::BeginBiff5Substream(int16_t kind) {
    if (table_ > TX_MAXTAB) {
        // Only 256 tables fit; the sheet is read over.
        ++info_.sheetsLeftOut;
        sheetPastLimit_ = true;
        SkipSubstream(S_BIFF5_BETWEEN);
        return;
    }
    sheetPastLimit_ = false;
    // EndPass walks the positions from 0 to lastPosition_, and does nothing if no position was
    // ever taken.
    anyPosition_ = true;
    lastPosition_ = table_;
    MakeTable();
    if (kind == K_BIFF5_SHEET) {
        ResetBuffers();
        state_ = S_BIFF5_SHEET;
    } else {
        // A substream that is no worksheet still gets a table, so that table numbers keep matching
        // the indexes of sheets_ while the file is read. The flag makes EndPass delete it.
        deleteFlags_[table_] = 1;
        SkipSubstream(S_BIFF5_BETWEEN);
    }
}

// Tells when a sheet's cells begin. In a BIFF4 workbook the first of these records creates the
// table, whereas a BIFF5 worksheet has its table from the BOF on.
bool TxExcelImport::IsCellRecord(uint16_t id) const {
    switch (id) {
    case 0x0001:
    case 0x0201:
    case 0x0002:
    case 0x0003:
    case 0x0203:
    case 0x0004:
    case 0x0204:
    case 0x0005:
    case 0x0205:
    case 0x0006:
    case 0x0206:
    case 0x0406:
    case 0x001C:
    case 0x0021:
    case 0x0221:
    case 0x00BD:
    case 0x00BE:
    case 0x00D6:
    case 0x007E:
    case 0x027E:
    case 0x04BC:
        return true;
    default:
        return false;
    }
}

// Returns 0 unless the workbook is encrypted or of the later format. Damage such as a truncated
// file does not change the result but is noted in info_, and what was read up to there is kept,
// named and calculated.
int16_t TxExcelImport::Read() {
    TxStreamProgress* progress = TxGetStreamProgress();
    uint32_t lastKb = 0;
    if (progress) {
        const uint32_t pos = stream_.Tell();
        const uint32_t len = stream_.GetStreamSize();
        progress->Start(GetStringResource(kLoadProgressText), len > pos ? len - pos : 0);
        progress->SetState(pos);
        lastKb = pos / 1024;
    }

    state_ = S_START;
    result_ = 0;
    while (state_ != S_END) {
        uint8_t header[4];
        if (stream_.Read(header, 4) != 4) break;  // the stream ended: no record
        // Both header fields are little-endian: the bytes 09 08 10 00 give the id 0x0809, which is
        // R_BOF5, and a length of 16.
        const uint16_t id = static_cast<uint16_t>(header[0] | header[1] << 8);
        const uint16_t len = static_cast<uint16_t>(header[2] | header[3] << 8);
        const uint32_t got = len ? stream_.Read(record_.data(), len) : 0;
        if (got < len) {
            // The file ends inside the record: it is not read at all.
            info_.truncated = true;
            break;
        }
        if (progress) {
            // The progress display is updated only when the position enters a new kilobyte: going
            // from byte 2040 to byte 2050 changes kb from 1 to 2.
            const uint32_t kb = stream_.Tell() / 1024;
            if (kb > lastKb) {
                lastKb = kb;
                progress->SetState(stream_.Tell());
            }
        }
        TxExcelRecordReader r(record_.data(), got);
        Dispatch(id, r);
        // A failed record does not disturb the next one: its bytes were taken from the stream as a
        // whole, so the stream already stands at the following header.
        if (r.Failed()) ++info_.recordsCut;
    }
    // Where the stream ended: only a BIFF5 workbook may end between its
    // substreams, and only after every sheet its globals announced.
    if (state_ == S_START)
        info_.noWorkbook = true;
    else if (state_ != S_END && !(state_ == S_BIFF5_BETWEEN && table_ >= sheets_.size()))
        info_.truncated = true;

    // Tables are renamed and deleted first, so that formulas not compiled yet are compiled against
    // the final set of tables. Calculating comes last because it needs the compiled code.
    EndPass();
    info_.formulaWarnings = ctx_.formulaWarnings;
    doc_.CompileAll();
    doc_.CalcAll();
    if (progress) progress->Stop();
    return result_;
}

void TxExcelImport::Dispatch(uint16_t id, TxExcelRecordReader& r) {
    // Tested ahead of the states because it can end the import from any substream being read. In
    // the excluded states the record falls through to the switch, which ignores it.
    if (id == R_FILEPASS && state_ != S_START && state_ != S_BIFF4W_BETWEEN && state_ != S_BIFF5_BETWEEN &&
        state_ != S_SKIP) {
        ReadFilePass(r);
        return;
    }
    const bool isBof = id == R_BOF2 || id == R_BOF3 || id == R_BOF4 || id == R_BOF5;
    if (isBof) ReadBof(id, r);
    // The kind stays that of the last BOF, so for other records it is stale. The branches below
    // look at it only after checking that the record is a BOF.
    const int16_t kind = ctx_.bofKind;

    switch (state_) {
    case S_START:
        // Anything ahead of the first BOF is dropped. A BOF whose id and kind do not match one of
        // the pairs below leaves the state at S_START, and if none follows, Read reports that
        // there is no workbook.
        if (!isBof) return;
        if (kind == K_BIFF8) {
            result_ = TX_EXCEL_BIFF8;
            state_ = S_END;
        } else if (id == R_BOF2 && kind == K_BIFF2_SHEET) {
            ResetBuffers();
            ctx_.workbookKind = TX_XLKIND_BIFF2;
            state_ = S_BIFF2;
        } else if (id == R_BOF3 && kind == K_BIFF3_SHEET) {
            ResetBuffers();
            ctx_.workbookKind = TX_XLKIND_BIFF3;
            state_ = S_BIFF3;
        } else if (id == R_BOF4 && kind == K_BIFF4_SHEET) {
            ResetBuffers();
            ctx_.workbookKind = TX_XLKIND_BIFF4;
            state_ = S_BIFF4;
        } else if (id == R_BOF4 && kind == K_BIFF4_BOOK) {
            // No buffers are reset for a workbook's globals, as each of its worksheets does that
            // at its own BOF.
            ctx_.workbookKind = TX_XLKIND_BIFF4W;
            state_ = S_BIFF4W_GLOBALS;
        } else if (id == R_BOF5 && kind == K_BIFF5_BOOK) {
            ctx_.workbookKind = TX_XLKIND_BIFF5;
            state_ = S_BIFF5_GLOBALS;
        }
        return;

    case S_BIFF2:
    case S_BIFF3:
    case S_BIFF4:
        if (id == R_EOF) {
            // These formats hold a single sheet, so the first EOF ends the import and table_ stays
            // where it is.
            FinishSheet();
            state_ = S_END;
            return;
        }
        // The globals handler sees the record only if the sheet handler returns false, so the
        // order decides who gets an id that both know.
        DispatchSheetRecord(id, r) || DispatchGlobalsRecord(id, r);
        return;

    case S_BIFF4W_GLOBALS:
        if (id == R_BOF4) {
            if (kind == K_BIFF4_SHEET) {
                ResetBuffers();
                state_ = S_BIFF4W_SHEET;
            } else {
                // Before the first worksheet a BOF of another kind ends the import; between later
                // sheets such a substream is only read over.
                state_ = S_END;
            }
            return;
        }
        if (id == R_EOF) {
            state_ = S_END;
            return;
        }
        DispatchGlobalsRecord(id, r);
        return;

    case S_BIFF4W_SHEET:
    case S_BIFF4W_CELLS:
        if (id == R_EOF) {
            // Without a cell record no table was made, so there is nothing to flush and the next
            // sheet takes the same position.
            if (state_ == S_BIFF4W_CELLS) {
                FinishSheet();
                ++table_;
            }
            state_ = S_BIFF4W_BETWEEN;
            return;
        }
        if (state_ == S_BIFF4W_SHEET && IsCellRecord(id)) {
            if (table_ > TX_MAXTAB) {
                ++info_.sheetsLeftOut;
                sheetPastLimit_ = true;
                // Skipping back to this state does not advance table_, so it stays just above
                // TX_MAXTAB and each further sheet with cells is counted as left out too.
                SkipSubstream(S_BIFF4W_BETWEEN);
                return;
            }
            sheetPastLimit_ = false;
            anyPosition_ = true;
            lastPosition_ = table_;
            MakeTable();
            // The record that triggered the change is itself a cell and goes on to the handlers
            // below.
            state_ = S_BIFF4W_CELLS;
        }
        DispatchSheetRecord(id, r) || DispatchGlobalsRecord(id, r);
        return;

    case S_BIFF4W_BETWEEN:
        if (id == R_BOF4) {
            if (kind == K_BIFF4_SHEET) {
                ResetBuffers();
                state_ = S_BIFF4W_SHEET;
            } else {
                SkipSubstream(S_BIFF4W_BETWEEN);
            }
        } else if (id == R_EOF) {
            state_ = S_END;
        }
        return;

    case S_BIFF5_GLOBALS:
        if (isBof) {
            if (kind == K_BIFF8) {
                result_ = TX_EXCEL_BIFF8;
                state_ = S_END;
            }
            return;
        }
        if (id == R_EOF) {
            state_ = S_BIFF5_BETWEEN;
            return;
        }
        DispatchGlobalsRecord(id, r);
        return;

    case S_BIFF5_SHEET:
    case S_BIFF5_CELLS:
        if (isBof) {
            // An embedded chart is a substream of its own inside the worksheet. Passing the
            // current state as the return state lets the sheet continue after the chart's EOF, and
            // the chart's own EOF is not taken for the sheet's.
            if (kind == K_BIFF5_CHART) SkipSubstream(state_);
            return;
        }
        if (id == R_EOF) {
            // A worksheet without cells keeps its (empty) table.
            FinishSheet();
            ++table_;
            state_ = S_BIFF5_BETWEEN;
            return;
        }
        if (IsCellRecord(id)) state_ = S_BIFF5_CELLS;
        DispatchSheetRecord(id, r) || DispatchGlobalsRecord(id, r);
        return;

    case S_BIFF5_BETWEEN:
        if (isBof) {
            if (kind == K_BIFF8) {
                result_ = TX_EXCEL_BIFF8;
                state_ = S_END;
                return;
            }
            BeginBiff5Substream(kind);
        }
        return;

    case S_SKIP:
        if (id == R_EOF) {
            // After an embedded chart this is a worksheet state again, and table_ must not move
            // because the sheet is still being filled.
            state_ = returnState_;
            // A whole substream read over takes its position.
            if (state_ == S_BIFF5_BETWEEN) ++table_;
        }
        return;

    case S_END:
        return;
    }
}

bool TxExcelImport::ReadFilePass(TxExcelRecordReader& r) {
    if (r.U32() == 0) return false;
    // Ends Read's loop after this record. EndPass and the compile step still run on whatever was
    // read before.
    result_ = TX_EXCEL_ENCRYPTED;
    state_ = S_END;
    return true;
}

// The end of a workbook: names for the worksheets' tables, the tables of
// other substreams deleted.
void TxExcelImport::EndPass() {
    // The single-sheet formats keep the table name the document already has.
    if (ctx_.workbookKind != TX_XLKIND_BIFF5 && ctx_.workbookKind != TX_XLKIND_BIFF4W) return;
    if (!anyPosition_) return;
    const uint16_t last = std::min<uint16_t>(lastPosition_, TX_MAXTAB);
    auto target = [this](uint16_t p) {
        // An empty name stands for a position that has no entry in sheets_ or whose table will be
        // deleted.
        return p < sheets_.size() && !deleteFlags_[p] ? sheets_[p].name : String();
    };
    // Two passes: the tables' own default names may be the sheet names in
    // another order (Tabelle2, Tabelle1), so every table whose name is to
    // change first takes a name that no table and no sheet has.
    uint32_t spare = 1;
    for (uint16_t p = 0; p <= last; ++p) {
        String current;
        if (!doc_.HasTable(p) || !doc_.GetTableName(p, current)) continue;
        const String name = target(p);
        // A table that already has its final name is left alone. One due for deletion has an empty
        // target and is renamed as well, so it cannot occupy a name that a sheet needs. With
        // tables Tabelle1 and Tabelle2 and sheets in the opposite order, both move to Import_
        // names here and get their real ones in the next loop.
        if (!name.IsEmpty() && current.EqualsIgnoreCase(name)) continue;
        String temporary;
        for (;;) {
            temporary = String("Import_");
            temporary.AppendNumber(spare++);
            bool sheetName = false;
            for (const BoundSheet& sheet : sheets_) sheetName = sheetName || sheet.name.EqualsIgnoreCase(temporary);
            if (!sheetName && doc_.IsNewTableName(temporary)) break;
        }
        doc_.RenameTable(p, temporary, false);
    }
    for (uint16_t p = 0; p <= last && p < sheets_.size(); ++p) {
        if (deleteFlags_[p] || !doc_.HasTable(p)) continue;
        String name = target(p);
        if (name.IsEmpty()) continue;
        String current;
        doc_.GetTableName(p, current);
        if (!current.EqualsIgnoreCase(name)) {
            // Works on the local copy, so sheets_ keeps the name as the file gave it even if the
            // table ends up with another.
            doc_.MakeUniqueTableName(name);
            doc_.RenameTable(p, name, false);
        }
        if (sheets_[p].hidden) doc_.SetTableVisible(p, false);
    }
    // Formula cells hold token code only until they are compiled, and only
    // compiled cells follow a deleted table: compile first when one goes.
    bool anyDeleted = false;
    for (uint16_t p = 0; p <= last; ++p) anyDeleted = anyDeleted || deleteFlags_[p];
    if (!anyDeleted) return;
    doc_.CompileAll();
    // The index d is the table's present number and p its number while reading. Each deletion
    // moves the later tables down by one, so d then stays. With flags 0, 1, 0, table 1 is deleted
    // at p = 1, and at p = 2 the former table 2 is found at d = 1.
    uint16_t d = 0;
    for (uint16_t p = 0; p <= last; ++p) {
        if (deleteFlags_[p]) {
            if (!doc_.DeleteTable(d)) ++d;  // the last table stays
        } else {
            ++d;
        }
    }
}

// ---- entry points

int16_t ImportExcelStream(ObStream& stream, TxDocument& doc, uint16_t fileCharSet, uint16_t sysCharSet,
                          TxExcelImportInfo* info) {
    auto importer = std::make_unique<TxExcelImport>(stream, doc, fileCharSet, sysCharSet);
    const int16_t result = importer->Read();
    // Filled in whatever the result is, so the caller can show warnings next to an error.
    if (info) *info = importer->GetInfo();
    return result;
}

namespace {
// Keeps the stream's buffer size for the time of the import.
class BufferSizeGuard {
public:
    // The old size is saved in the initializer list, before the body changes it.
    explicit BufferSizeGuard(ObStream& s) : s_(s), old_(s.GetBufferSize()) { s_.SetBufferSize(kStreamBuffer); }
    ~BufferSizeGuard() { s_.SetBufferSize(old_); }
    BufferSizeGuard(const BufferSizeGuard&) = delete;
    BufferSizeGuard& operator=(const BufferSizeGuard&) = delete;

private:
    ObStream& s_;
    uint16_t old_;
};
}  // namespace

// A storage medium must contain a stream named Book, while any other medium is read directly as
// the record stream. The parameter mode is passed on as the file's character set and charSet as
// the system's.
int16_t ImportExcel(ObMedium& medium, TxDocument& doc, uint16_t mode, uint16_t charSet, TxExcelImportInfo* info) {
    if (medium.IsStorage()) {
        ObStorage* storage = medium.GetStorage();
        if (!storage) return TX_EXCEL_NO_STREAM;
        const String book("Book");
        if (!storage->HasElement(book) || !storage->IsStream(book)) return TX_EXCEL_NO_BOOK;
        std::unique_ptr<ObStorageStream> stream = storage->OpenStream(book, 0x0801);
        if (!stream || stream->GetError() != ERRCODE_NONE) return TX_EXCEL_NO_BOOK;
        // Declared after the stream, so it is destroyed first and restores the size while the
        // stream still exists.
        BufferSizeGuard guard(*stream);
        return ImportExcelStream(*stream, doc, mode, charSet, info);
    }
    ObStream* stream = medium.GetInStream();
    if (!stream) return TX_EXCEL_NO_STREAM;
    int16_t result;
    {
        // The inner block ends the guard before CloseInStream, so the buffer size is not restored
        // on a stream that has been closed.
        BufferSizeGuard guard(*stream);
        result = ImportExcelStream(*stream, doc, mode, charSet, info);
    }
    medium.CloseInStream();
    return result;
}

// ---- messages

namespace {
enum : uint16_t {
    STR_XL_NO_BOOK = 25960,
    STR_XL_ENCRYPTED = 25961,
    STR_XL_BIFF8 = 25962,
    STR_XL_NO_STREAM = 25963,
    STR_XL_SHEETS_LEFT_OUT = 25964,
    STR_XL_FORMULAS_NOT_CONVERTED = 25965,
    STR_XL_RECORDS_CUT = 25966,
    STR_XL_TRUNCATED = 25967,
    STR_XL_NO_WORKBOOK = 25968,
};

String Resource(uint16_t id) { return ResourceManager(String("tabrix3")).GetString(id); }

// Puts the decimal form of n in place of each %1 in the resource text.
String WithNumber(uint16_t id, uint32_t n) {
    String s = Resource(id);
    s.SearchAndReplaceAll(String("%1"), String(n));
    return s;
}
}  // namespace

String GetExcelImportMessage(int16_t result) {
    switch (result) {
    case 0:
        return String();
    case TX_EXCEL_NO_BOOK:
        return Resource(STR_XL_NO_BOOK);
    case TX_EXCEL_ENCRYPTED:
        return Resource(STR_XL_ENCRYPTED);
    case TX_EXCEL_BIFF8:
        return Resource(STR_XL_BIFF8);
    // Covers TX_EXCEL_NO_STREAM and also any code without a case of its own, so a failure never
    // yields an empty message.
    default:
        return Resource(STR_XL_NO_STREAM);
    }
}

// Gives one line for each kind of problem noted, separated by line breaks without a trailing one.
// The string is empty if there is nothing to report.
String GetExcelImportWarning(const TxExcelImportInfo& info) {
    String s;
    auto add = [&s](const String& line) {
        if (!s.IsEmpty()) s += '\n';
        s += line;
    };
    if (info.noWorkbook) add(Resource(STR_XL_NO_WORKBOOK));
    if (info.truncated) add(Resource(STR_XL_TRUNCATED));
    if (info.sheetsLeftOut) add(WithNumber(STR_XL_SHEETS_LEFT_OUT, info.sheetsLeftOut));
    if (info.recordsCut) add(WithNumber(STR_XL_RECORDS_CUT, info.recordsCut));
    if (info.formulaWarnings) add(WithNumber(STR_XL_FORMULAS_NOT_CONVERTED, info.formulaWarnings));
    return s;
}

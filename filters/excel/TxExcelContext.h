// What the classes of the Excel import share while one workbook is read: the
// versions of the current substream, the character sets, the language codes
// of COUNTRY, and the lists that formulas refer to. The importer owns it and
// hands it to the tables and the formula converter.
#pragma once

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "rtools/String.h"

class TxDocument;

// BIFF version codes of a BOF record (the layout variant of the handlers).
enum TxBiffVersion : int16_t {
    TX_BIFF_NONE = -1,
    TX_BIFF2 = 0,
    TX_BIFF3 = 2,
    TX_BIFF4 = 4,
    TX_BIFF5 = 8,
};

// Workbook kinds, set by the first accepted BOF.
enum TxExcelWorkbookKind : int16_t {
    TX_XLKIND_NONE = -1,
    TX_XLKIND_BIFF2 = 0,
    TX_XLKIND_BIFF3 = 2,
    TX_XLKIND_BIFF4 = 4,
    TX_XLKIND_BIFF4W = 5,
    TX_XLKIND_BIFF5 = 9,
};

// A shared formula (SHRFMLA): its cell range on a table and its tokens,
// converted for each cell that names it.
struct TxExcelShared {
    uint16_t row1, row2, col1, col2, tab;
    std::vector<uint8_t> tokens;
};

struct TxExcelContext {
    TxDocument* doc = nullptr;
    uint16_t language1 = 0, language2 = 0;  // from COUNTRY
    int16_t bofKind = -1;
    int16_t biff = TX_BIFF_NONE;
    int16_t workbookKind = TX_XLKIND_NONE;
    uint16_t fileCharSet = 1;
    uint16_t sysCharSet = 9;
    uint16_t table = 0;  // table of the current sheet
    std::vector<String> externSheets;
    std::vector<String> externNames;  // numbered from 1
    std::vector<int32_t> nameMap;     // Excel name index (from 0) -> range-name index, -1 none
    std::vector<TxExcelShared> shared;
    // shared by the key of its first cell (SharedKey)
    std::unordered_map<uint64_t, size_t> sharedIndex;
    static uint64_t SharedKey(uint16_t tab, uint16_t row, uint16_t col) {
        return uint64_t(tab) << 32 | uint32_t(row) << 16 | col;
    }
    uint16_t formulaWarnings = 0;
};

// A cursor over one record's bytes. A read past the end answers 0 and sets
// the failed flag, which the handler tests before it puts anything.
class TxExcelRecordReader {
public:
    TxExcelRecordReader(const uint8_t* data, uint32_t size) : p_(data), left_(size) {}

    uint32_t Left() const { return left_; }
    bool Failed() const { return failed_; }
    bool Has(uint32_t n) const { return left_ >= n; }
    // The next byte without reading it; 0 at the end.
    uint8_t Peek() const { return left_ ? *p_ : 0; }

    uint8_t U8() {
        if (!Take(1)) return 0;
        return p_[-1];
    }
    uint16_t U16() {
        if (!Take(2)) return 0;
        return static_cast<uint16_t>(p_[-2] | (p_[-1] << 8));
    }
    uint32_t U32() {
        if (!Take(4)) return 0;
        return static_cast<uint32_t>(p_[-4]) | static_cast<uint32_t>(p_[-3]) << 8 |
               static_cast<uint32_t>(p_[-2]) << 16 | static_cast<uint32_t>(p_[-1]) << 24;
    }
    double F64() {
        uint64_t bits = U32();
        bits |= static_cast<uint64_t>(U32()) << 32;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    void Skip(uint32_t n) { Take(n); }
    // Up to n bytes (fewer at the record's end, which then counts as failed).
    const uint8_t* Bytes(uint32_t n, uint32_t& got) {
        const uint8_t* start = p_;
        got = n <= left_ ? n : left_;
        if (got < n) failed_ = true;
        p_ += got;
        left_ -= got;
        return start;
    }

private:
    bool Take(uint32_t n) {
        if (left_ < n) {
            p_ += left_;
            left_ = 0;
            failed_ = true;
            return false;
        }
        p_ += n;
        left_ -= n;
        return true;
    }
    const uint8_t* p_;
    uint32_t left_;
    bool failed_ = false;
};

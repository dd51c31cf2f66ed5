// Helpers of the Excel import tests: a small BIFF record writer (no tool
// here writes BIFF2 to BIFF4, so those fixtures are built from the record
// layouts), an import from bytes and readers of the document.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "filters/excel/TxExcelImport.h"
#include "rtools/ObStream.h"

// Record bytes: little-endian fields appended in order.
class BiffBytes {
public:
    BiffBytes& U8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    BiffBytes& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
    BiffBytes& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
    BiffBytes& F64(double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        return U32(uint32_t(bits)).U32(uint32_t(bits >> 32));
    }
    BiffBytes& Text8(const std::string& s) {
        U8(uint8_t(s.size()));
        return Raw(s);
    }
    BiffBytes& Text16(const std::string& s) {
        U16(uint16_t(s.size()));
        return Raw(s);
    }
    BiffBytes& Raw(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    std::vector<uint8_t> b;
};

// A stream of records.
class BiffFile {
public:
    // The record with its length as the data has it.
    BiffFile& Rec(uint16_t id, const BiffBytes& data = BiffBytes()) {
        return RecWithLength(id, uint16_t(data.b.size()), data);
    }
    // A record whose header claims another length than its data.
    BiffFile& RecWithLength(uint16_t id, uint16_t len, const BiffBytes& data) {
        BiffBytes h;
        h.U16(id).U16(len);
        bytes.insert(bytes.end(), h.b.begin(), h.b.end());
        bytes.insert(bytes.end(), data.b.begin(), data.b.end());
        return *this;
    }
    // BOF of BIFF2 (0x0009), BIFF3 (0x0209), BIFF4 (0x0409): 2 bytes, type.
    BiffFile& Bof(uint16_t id, uint16_t type) { return Rec(id, BiffBytes().U16(0).U16(type)); }
    // BOF of BIFF5: version 0x0500 (0x0600 for BIFF8), type, build, year.
    BiffFile& Bof5(uint16_t type, uint16_t version = 0x0500) {
        return Rec(0x0809, BiffBytes().U16(version).U16(type).U16(0).U16(0));
    }
    BiffFile& Eof() { return Rec(0x000A); }
    std::vector<uint8_t> bytes;
};

// BIFF2 cell header: row, column, three attribute bytes (XF in the first).
inline BiffBytes Cell2(uint16_t row, uint16_t col, uint8_t xf = 0) {
    BiffBytes b;
    b.U16(row).U16(col).U8(xf).U8(0).U8(0);
    return b;
}
// BIFF3-5 cell header: row, column, XF.
inline BiffBytes Cell(uint16_t row, uint16_t col, uint16_t xf = 15) {
    BiffBytes b;
    b.U16(row).U16(col).U16(xf);
    return b;
}

inline int16_t Import(const std::vector<uint8_t>& bytes, TxDocument& doc, TxExcelImportInfo* info = nullptr) {
    MemoryStream stream(bytes.data(), uint32_t(bytes.size()));
    return ImportExcelStream(stream, doc, 1, 9, info);
}

// A document as the shell makes it for an import: table 0 exists.
class ImportDocument : public TxDocument {
public:
    ImportDocument() { MakeTable(0); }
};

inline std::string Utf8(const String& s) { return s.ToUtf8(); }

inline std::string Text(const TxDocument& doc, uint16_t col, uint16_t row, uint16_t tab = 0) {
    String s;
    doc.GetString(col, row, tab, s);
    return Utf8(s);
}

inline std::string TableName(const TxDocument& doc, uint16_t tab) {
    String s;
    doc.GetTableName(tab, s);
    return Utf8(s);
}

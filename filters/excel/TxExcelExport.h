// The Excel writer: a BIFF5 workbook stream "Book" in a compound storage.
// So far it writes the workbook-globals frame only (BOF, FNGROUPCOUNT, EOF);
// records are objects collected in a list and written in order, so that a
// new record kind is a new class. No command calls it yet.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class ObMedium;
class ObStream;
class TxDocument;

// -1 when the medium is no compound storage or "Book" cannot be made; 0
// after the storage was committed.
int16_t ExportExcel(ObMedium& medium, TxDocument& doc, uint16_t fileCharSet, uint16_t sysCharSet);

// One record: id and data length (16-bit each), its offset in the stream.
class TxExcelRecord {
public:
    TxExcelRecord(uint16_t id, uint16_t length) : id_(id), length_(length) {}
    virtual ~TxExcelRecord() = default;
    uint16_t GetId() const { return id_; }
    uint16_t GetLength() const { return length_; }
    uint32_t GetOffset() const { return offset_; }
    void SetOffset(uint32_t offset) { offset_ = offset; }
    // The header, then the data.
    void Write(ObStream& stream) const;

protected:
    virtual void WriteData(ObStream& stream) const = 0;

private:
    uint16_t id_;
    uint16_t length_;
    uint32_t offset_ = 0;
};

// BOF of the BIFF5 workbook globals: version 0x0500, type 0x0005, two zeros.
class TxExcelBofRecord : public TxExcelRecord {
public:
    TxExcelBofRecord() : TxExcelRecord(0x0809, 8) {}

protected:
    void WriteData(ObStream& stream) const override;
};

// FNGROUPCOUNT: the number of built-in function groups, 14.
class TxExcelFnGroupCountRecord : public TxExcelRecord {
public:
    TxExcelFnGroupCountRecord() : TxExcelRecord(0x009C, 2) {}

protected:
    void WriteData(ObStream& stream) const override;
};

class TxExcelEofRecord : public TxExcelRecord {
public:
    TxExcelEofRecord() : TxExcelRecord(0x000A, 0) {}

protected:
    void WriteData(ObStream&) const override {}
};

// The records in stream order; each appended record gets the offset where it
// will stand.
class TxExcelRecordList {
public:
    TxExcelRecordList() { records_.reserve(512); }
    void Append(std::unique_ptr<TxExcelRecord> record);
    size_t GetCount() const { return records_.size(); }
    const TxExcelRecord& Get(size_t i) const { return *records_[i]; }
    uint32_t GetOffset() const { return offset_; }
    void Write(ObStream& stream) const;

private:
    std::vector<std::unique_ptr<TxExcelRecord>> records_;
    uint32_t offset_ = 0;
};

class TxExcelExport {
public:
    TxExcelExport(ObStream& stream, TxDocument& doc, uint16_t fileCharSet, uint16_t sysCharSet);
    int16_t Write();
    const TxExcelRecordList& GetRecords() const { return records_; }

private:
    ObStream& stream_;
    // For the sheet and cell records; the globals frame alone needs neither.
    [[maybe_unused]] TxDocument& doc_;
    [[maybe_unused]] uint16_t fileCharSet_;
    [[maybe_unused]] uint16_t sysCharSet_;
    TxExcelRecordList records_;
};

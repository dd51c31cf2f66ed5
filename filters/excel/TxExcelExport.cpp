/*
 * Writes a workbook stream into a compound storage from a list of record objects. ExportExcel
 * opens the stream, TxExcelExport appends the records and then writes them in that order, and the
 * storage is committed last, after the stream has been flushed and released.
 */
#include "filters/excel/TxExcelExport.h"

#include "obstore/ObMedium.h"
#include "obstore/ObStorage.h"
#include "rtools/ObStream.h"

namespace {
// The BIFF version the records are made for, in the writer's numbering 0..4
// (4 = BIFF5).
constexpr uint16_t kBiffVersion = 4;
}  // namespace

void TxExcelRecord::Write(ObStream& stream) const {
    // Nothing compares length_ with what WriteData puts out, and a reader finds the next record by
    // it, so the two must agree: BOF declares 8 for its four 16-bit values.
    stream << id_ << length_;
    WriteData(stream);
}

void TxExcelBofRecord::WriteData(ObStream& stream) const {
    stream << uint16_t(0x0500) << uint16_t(0x0005) << uint16_t(0) << uint16_t(0);
}

void TxExcelFnGroupCountRecord::WriteData(ObStream& stream) const { stream << uint16_t(14); }

void TxExcelRecordList::Append(std::unique_ptr<TxExcelRecord> record) {
    record->SetOffset(offset_);
    // The 4 is the header of id and length: BOF stands at 0, the next record at 8 + 4 = 12, EOF at
    // 12 + 2 + 4 = 18.
    offset_ += record->GetLength() + 4u;
    records_.push_back(std::move(record));
}

void TxExcelRecordList::Write(ObStream& stream) const {
    for (const auto& record : records_) record->Write(stream);
}

TxExcelExport::TxExcelExport(ObStream& stream, TxDocument& doc, uint16_t fileCharSet, uint16_t sysCharSet)
    : stream_(stream), doc_(doc), fileCharSet_(fileCharSet), sysCharSet_(sysCharSet) {
    (void)kBiffVersion;
}

int16_t TxExcelExport::Write() {
    records_.Append(std::make_unique<TxExcelBofRecord>());
    records_.Append(std::make_unique<TxExcelFnGroupCountRecord>());
    records_.Append(std::make_unique<TxExcelEofRecord>());
    records_.Write(stream_);
    return 0;
}

int16_t ExportExcel(ObMedium& medium, TxDocument& doc, uint16_t fileCharSet, uint16_t sysCharSet) {
    if (!medium.IsStorage()) return -1;
    ObStorage* storage = medium.GetStorage();
    if (!storage) return -1;
    std::unique_ptr<ObStorageStream> stream = storage->OpenStream(String("Book"), 0x0802 | STREAM_TRUNC);
    if (!stream || stream->GetError() != ERRCODE_NONE) return -1;
    const uint16_t oldSize = stream->GetBufferSize();
    stream->SetBufferSize(0x8000);
    {
        TxExcelExport exporter(*stream, doc, fileCharSet, sysCharSet);
        exporter.Write();
    }
    stream->SetBufferSize(oldSize);
    stream->Flush();
    stream.reset();
    if (!storage->Commit()) return -1;
    return 0;
}

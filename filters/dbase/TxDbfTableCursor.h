// Cursor over a dBase III/IV table with its memo file ("dbt") and, when
// deleted records are left out, a record list kept in an index file in the
// caller's index folder. The byte layouts are in docs/formats/dbase.md.
//
// Reading hands out every field converted to the program's character set
// and stripped of blanks, tagged by its type: 'C' and 'M' fields 'S', 'N'
// fields 'N', 'D' fields 'D' with the date as "dd.mm.yyyy", others 'X'.
// The writing operations append, change, delete and undelete records and
// create a new table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filters/dbase/TxTableCursor.h"

// One field of a dBase table as its descriptor gives it.
struct TxDbfField {
    String name;
    char type = 'C';
    uint8_t length = 0;
    uint8_t decimals = 0;
    uint16_t offset = 0;  // in the record, after the deletion mark
};

class TxDbfTableCursor : public TxTableCursor {
public:
    // Opens the table at once: for reading and writing when writable is set
    // and the file allows it, else for reading. indexDir is the folder of
    // the index files (empty: none are kept).
    TxDbfTableCursor(const TxTableDef& def, const String& indexDir, bool writable);
    ~TxDbfTableCursor() override;

    const TxFieldList* GetFieldNames() override;
    bool IsWritable() const override { return writable_; }
    bool CanWrite() const override { return true; }
    bool Append(const TxFieldList& fields) override;
    bool Delete(uint32_t row) override;
    bool Update(const TxFieldList& fields, uint32_t row) override;
    bool UpdateCurrent(const TxFieldList& fields) override;
    bool Undelete(uint32_t recordNumber) override;
    bool Create(const std::vector<TxTableFieldDef>& fields) override;
    bool IsCurrentDeleted() const override { return currentDeleted_; }
    bool Refresh() override;
    bool SetFilter(const TxTableConditions& conditions) override;
    void SetSortKeys(const TxTableSortKeys& keys) override;

    const std::vector<TxDbfField>& GetFields() const { return fields_; }
    uint32_t GetRecordCount() const { return records_; }
    // The character set the table's texts are read in.
    uint16_t GetTableCharSet() const { return charSet_; }
    // Whether the record list came from the index file when the table was
    // opened.
    bool UsedIndexFile() const { return usedIndex_; }

protected:
    uint32_t GetBaseRowCount() override { return hasList_ ? uint32_t(list_.size()) : records_; }
    bool ReadBaseRow(uint32_t row) override;

private:
    void Close();
    bool Open();
    bool ReadHeader();
    // Step 3 of opening: the rows as record numbers. useIndex: an index
    // file may give the list.
    void BuildRecordList(bool useIndex);
    void SortList();
    // Negative, 0 or positive as record a sorts before, with or after b.
    int CompareRecords(uint32_t a, uint32_t b);
    bool ReadRecord(uint32_t recordNumber, std::string& out);
    // The record's bytes from the read cache; null past the end or when the
    // file cannot be read.
    const char* CachedRecord(uint32_t recordNumber);
    void ConvertTagged(String& text) const;
    String ReadMemo(uint32_t block);
    String KeyText(const std::string& record, int16_t field);
    bool WriteRecord(uint32_t recordNumber, const TxFieldList& fields);
    bool WriteHeader();

    // Index file of the record list.
    String IndexPath() const;
    bool ReadIndex();
    void WriteIndex(bool outOfDate);

    String indexDir_;
    bool wantWrite_;
    bool writable_ = false;
    int fd_ = -1;
    int memoFd_ = -1;
    uint16_t charSet_;
    uint8_t version_ = 0;
    uint32_t records_ = 0;
    uint16_t headerLength_ = 0;
    uint16_t recordLength_ = 0;
    std::vector<TxDbfField> fields_;
    bool hasList_ = false;
    std::vector<uint32_t> list_;
    bool usedIndex_ = false;
    bool changed_ = false;
    bool currentDeleted_ = false;
    std::string cache_;
    uint32_t cacheFirst_ = 0;
    uint32_t cacheCount_ = 0;
};

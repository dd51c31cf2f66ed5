// The stored form of a query document: a compound file (pattern "*.kvq")
// with one stream "QRY" holding, in this order,
//   the "Table" item pool (its own record),
//   u32 n and n column format sets over that pool (each its own record),
//   u8 direct-SQL flag (0 or 1), the SQL text (a String),
//   only when there are table layouts: u32 m and m records of table name,
//   alias and owner (Strings) and the rectangle (i32 left, top, right, bottom).
// A file ending after the SQL text holds no table layouts. The connection,
// the caller, the query id and the view are not stored: a loaded query runs on
// the connection of the document that loads it.
//
// Saving writes a new file beside the old one and renames it over the old
// one only when every byte was written. Loading reads into a scratch object
// and takes its contents only when the whole file was read without fault; a
// damaged file is refused and nothing changes. Loading only reads: it never
// runs the query.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rtools/Rectangle.h"
#include "rtools/String.h"

class ObStream;
class PlxItemPool;
class PlxItemSet;

// Which-ids of the "Table" pool.
constexpr uint16_t KOV_TABLE_WHICH_FIRST = 230;
constexpr uint16_t KOV_TABLE_WHICH_LAST = 265;

constexpr const char* KOV_QUERY_STREAM = "QRY";
constexpr const char* KOV_QUERY_FILTER_NAME = "Kov Query Document";
constexpr const char* KOV_QUERY_PATTERN = "*.kvq";

// Where a table window stands in the graphic design.
struct KovTableLayout {
    String aTable;
    String aAlias;
    String aOwner;
    Rectangle aRect{0, 0, -0x7FFF, -0x7FFF};
    friend bool operator==(const KovTableLayout&, const KovTableLayout&) = default;
};

class KovQueryFile {
public:
    // Makes a "Table" pool with its defaults for every which-id 230..265.
    using PoolFactory = std::function<std::unique_ptr<PlxItemPool>()>;

    explicit KovQueryFile(PoolFactory aCreatePool);
    ~KovQueryFile();
    KovQueryFile(const KovQueryFile&) = delete;
    KovQueryFile& operator=(const KovQueryFile&) = delete;

    PlxItemPool& GetPool() const { return *pPool_; }
    // A new empty column format set over the pool, appended to the list.
    PlxItemSet& AddColumnFormat();
    const std::vector<std::unique_ptr<PlxItemSet>>& GetColumnFormats() const { return aColumnFormats_; }
    // The list itself, for the document that rebuilds it (sets over GetPool).
    std::vector<std::unique_ptr<PlxItemSet>>& GetColumnFormatList() { return aColumnFormats_; }

    bool IsDirectSql() const { return bDirectSql_; }
    void SetDirectSql(bool bDirect) { bDirectSql_ = bDirect; }
    const String& GetSql() const { return aSql_; }
    void SetSql(const String& rSql) { aSql_ = rSql; }
    const std::vector<KovTableLayout>& GetTableLayouts() const { return aLayouts_; }
    void AddTableLayout(const KovTableLayout& rLayout) { aLayouts_.push_back(rLayout); }
    void ClearTableLayouts() { aLayouts_.clear(); }

    // The stream "QRY" as above; answer the stream's error (0 = none).
    uint32_t Store(ObStream& rStream) const;
    // Reads into this object; on an error it is left half read (Load
    // of a path uses a scratch object for that reason). Bytes after the last
    // record, a flag other than 0 or 1 and a truncated record are damage
    // (ERRCODE_IO_WRONGFORMAT or the read error).
    uint32_t Read(ObStream& rStream);

    // Answer 0 or the error code; on an error the file on disk is unchanged.
    uint32_t Save(const String& rPath) const;
    // Answer 0 or the error code; on an error this object is unchanged.
    uint32_t Load(const String& rPath);

private:
    void Swap(KovQueryFile& rOther);

    PoolFactory aCreatePool_;
    std::unique_ptr<PlxItemPool> pPool_;  // before the sets: they die first
    std::vector<std::unique_ptr<PlxItemSet>> aColumnFormats_;
    bool bDirectSql_ = false;
    String aSql_;
    std::vector<KovTableLayout> aLayouts_;
};

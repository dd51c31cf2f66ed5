/*
 * Saves queries to files in temporary folders, loads them back and feeds the loader damaged files.
 * FillQuery makes the sample query, StoredBytes turns a query into its raw bytes, and
 * WriteQueryFile wraps such bytes, often cut or patched, in a compound file. ExpectSameQuery then
 * compares two queries piece by piece. The rule behind the tests is that a load either replaces
 * the whole query or reports an error and leaves the old one as it was.
 */
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "dbfront/KovItems.h"
#include "dbfront/KovQueryFile.h"
#include "obstore/ObStorage.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ObStream.h"

namespace {

// A "Table" pool with the front end's column type items and plain values for
// the other which-ids; each query file gets a copy (which owns its defaults).
std::unique_ptr<PlxItemPool> CreateTablePool() {
    // The prototype pool is built once, on the first call, and points to items owned by this
    // static vector. When the vector grows it moves only the owning pointers, not the items, so
    // the addresses gathered in aPtrs stay valid.
    static std::vector<std::unique_ptr<PlxPoolItem>> aDefaults;
    static PlxItemPool* pPrototype = [] {
        std::vector<PlxPoolItem*> aPtrs;
        for (uint16_t w = KOV_TABLE_WHICH_FIRST; w <= KOV_TABLE_WHICH_LAST; ++w) {
            if (w == KOV_WHICH_FIELDTYPE)
                aDefaults.push_back(std::make_unique<KovDbFieldTypeItem>(w));
            else if (w == KOV_WHICH_INDEXTYPE)
                aDefaults.push_back(std::make_unique<KovDbIndexTypeItem>(w));
            else if (w == KOV_WHICH_NUMERICTYPE)
                aDefaults.push_back(std::make_unique<KovDbNumericTypeItem>(w));
            else
                aDefaults.push_back(std::make_unique<KovValueItem>(w));
            aPtrs.push_back(aDefaults.back().get());
        }
        auto* pPool = new PlxItemPool(String("Table"), KOV_TABLE_WHICH_FIRST, KOV_TABLE_WHICH_LAST);
        // SetDefaults gets no count, so the array must hold exactly one item for each which-id of
        // the pool's range, in ascending order. The loop above therefore may not skip an id.
        pPool->SetDefaults(aPtrs.data());
        return pPool;
    }();
    return std::unique_ptr<PlxItemPool>(pPrototype->Clone());
}

// The folder is deleted with its contents when the object leaves its scope, also when a failed
// ASSERT ends the test early.
class TempFolder {
public:
    TempFolder() {
        char aTempl[] = "/tmp/kovdb-test-XXXXXX";
        if (mkdtemp(aTempl)) path_ = aTempl;
    }
    ~TempFolder() { (void)!std::system(("rm -rf '" + path_ + "'").c_str()); }
    String Name(const std::string& rName) const { return String::FromUtf8(path_ + "/" + rName); }
    std::string File(const std::string& rName) const { return path_ + "/" + rName; }

private:
    std::string path_;
};

// A query with two column format sets and two table layouts.
void FillQuery(KovQueryFile& rQuery) {
    PlxItemSet& rFirst = rQuery.AddColumnFormat();
    rFirst.Put(KovDbFieldTypeItem(KOV_WHICH_FIELDTYPE, 3));
    rFirst.Put(KovDbNumericTypeItem(KOV_WHICH_NUMERICTYPE, 4));
    PlxItemSet& rSecond = rQuery.AddColumnFormat();
    rSecond.Put(KovDbFieldTypeItem(KOV_WHICH_FIELDTYPE, 3));  // shares the pooled item
    rSecond.Put(KovValueItem(240, 17));
    rQuery.SetDirectSql(true);
    // The umlauts make the round trip cover characters outside ASCII, and the second layout below
    // adds empty texts and negative coordinates.
    rQuery.SetSql(String::FromUtf8("SELECT Name, Größe FROM Kunden WHERE Ort = 'Köln'"));
    rQuery.AddTableLayout({String("Kunden"), String("K"), String("dbo"), Rectangle(10, 20, 210, 180)});
    rQuery.AddTableLayout({String("Orte"), String(), String(), Rectangle(-5, 0, 100, -0x7FFF)});
}

std::vector<uint8_t> StoredBytes(const KovQueryFile& rQuery) {
    MemoryStream aStream;
    EXPECT_EQ(rQuery.Store(aStream), ERRCODE_NONE);
    const uint8_t* p = aStream.GetData();
    // The bytes are copied into a vector because the buffer belongs to the stream, which ends with
    // this function.
    return std::vector<uint8_t>(p, p + aStream.GetEndOfData());
}

// A compound file whose stream "QRY" holds the given bytes.
void WriteQueryFile(const String& rPath, const std::vector<uint8_t>& rBytes, const char* pStream = "QRY") {
    // Truncating lets the damaged cases write to one path again and again. The stream is closed
    // before Commit, so its data has reached the storage when that is written.
    ObStorage aStorage(rPath, STREAM_READWRITE | STREAM_TRUNC);
    auto pStream2 = aStorage.OpenStream(String(pStream), STREAM_READWRITE | STREAM_TRUNC);
    pStream2->Write(rBytes.data(), static_cast<uint32_t>(rBytes.size()));
    pStream2.reset();
    ASSERT_TRUE(aStorage.Commit());
}

// Get also supplies defaults, so an item put in one query and missing in the other shows up unless
// it equals the default. The sizes are asserted first, because the loop indexes both lists with
// one counter.
void ExpectSameQuery(const KovQueryFile& rA, const KovQueryFile& rB) {
    EXPECT_EQ(rA.IsDirectSql(), rB.IsDirectSql());
    EXPECT_EQ(rA.GetSql(), rB.GetSql());
    EXPECT_EQ(rA.GetTableLayouts(), rB.GetTableLayouts());
    ASSERT_EQ(rA.GetColumnFormats().size(), rB.GetColumnFormats().size());
    for (size_t i = 0; i < rA.GetColumnFormats().size(); ++i)
        for (uint16_t w = KOV_TABLE_WHICH_FIRST; w <= KOV_TABLE_WHICH_LAST; ++w)
            EXPECT_TRUE(rA.GetColumnFormats()[i]->Get(w) == rB.GetColumnFormats()[i]->Get(w)) << i << " " << w;
}

TEST(KovQueryFileTest, SavedQueryLoadsBackWhole) {
    TempFolder aDir;
    KovQueryFile aSaved(CreateTablePool);
    FillQuery(aSaved);
    ASSERT_EQ(aSaved.Save(aDir.Name("abfrage.kvq")), ERRCODE_NONE);

    KovQueryFile aLoaded(CreateTablePool);
    // The target is not empty beforehand: the old text and layout have to be replaced, not added
    // to.
    aLoaded.SetSql(String("SELECT 1"));
    aLoaded.AddTableLayout({String("Alt"), String(), String(), Rectangle()});
    ASSERT_EQ(aLoaded.Load(aDir.Name("abfrage.kvq")), ERRCODE_NONE);
    ExpectSameQuery(aSaved, aLoaded);
    EXPECT_EQ(aLoaded.GetColumnFormats()[1]->Get(KOV_WHICH_FIELDTYPE).GetValueText(), String("Uhrzeit"));
    // Both sets still share one pooled item, held by both.
    const PlxPoolItem& rShared = aLoaded.GetColumnFormats()[0]->Get(KOV_WHICH_FIELDTYPE);
    EXPECT_EQ(&rShared, &aLoaded.GetColumnFormats()[1]->Get(KOV_WHICH_FIELDTYPE));
    EXPECT_EQ(rShared.GetRefCount(), 2);
}

TEST(KovQueryFileTest, QueryWithoutLayoutsEndsAfterItsSqlText) {
    TempFolder aDir;
    KovQueryFile aSaved(CreateTablePool);
    aSaved.SetSql(String("SELECT * FROM Orte"));
    const std::vector<uint8_t> aBytes = StoredBytes(aSaved);
    // Flag and text ("SELECT * FROM Orte", 18 bytes) are the last bytes.
    ASSERT_GE(aBytes.size(), 21u);
    EXPECT_EQ(std::string(aBytes.end() - 18, aBytes.end()), "SELECT * FROM Orte");
    EXPECT_EQ(aBytes[aBytes.size() - 21], 0);  // the direct-SQL flag

    ASSERT_EQ(aSaved.Save(aDir.Name("orte.kvq")), ERRCODE_NONE);
    KovQueryFile aLoaded(CreateTablePool);
    aLoaded.AddTableLayout({String("Alt"), String(), String(), Rectangle()});
    ASSERT_EQ(aLoaded.Load(aDir.Name("orte.kvq")), ERRCODE_NONE);
    ExpectSameQuery(aSaved, aLoaded);
    EXPECT_TRUE(aLoaded.GetTableLayouts().empty());
}

TEST(KovQueryFileTest, SavingOverALongerQueryLeavesNothingOfIt) {
    TempFolder aDir;
    KovQueryFile aLong(CreateTablePool);
    FillQuery(aLong);
    ASSERT_EQ(aLong.Save(aDir.Name("q.kvq")), ERRCODE_NONE);
    KovQueryFile aShort(CreateTablePool);
    aShort.SetSql(String("SELECT 2"));
    // If the old stream were only overwritten from its start, the tail of the longer query would
    // follow the short text, and the load below would take it for layouts or refuse it.
    ASSERT_EQ(aShort.Save(aDir.Name("q.kvq")), ERRCODE_NONE);

    KovQueryFile aLoaded(CreateTablePool);
    ASSERT_EQ(aLoaded.Load(aDir.Name("q.kvq")), ERRCODE_NONE);
    ExpectSameQuery(aShort, aLoaded);
}

TEST(KovQueryFileTest, DamagedFilesAreRefusedAndChangeNothing) {
    TempFolder aDir;
    KovQueryFile aGood(CreateTablePool);
    FillQuery(aGood);
    const std::vector<uint8_t> aBytes = StoredBytes(aGood);
    KovQueryFile aNoLayouts(CreateTablePool);
    aNoLayouts.SetSql(String("SELECT 1"));
    const std::vector<uint8_t> aShortBytes = StoredBytes(aNoLayouts);
    // Where the direct-SQL flag of the short query stands.
    const size_t nFlag = aShortBytes.size() - 11;
    ASSERT_EQ(aShortBytes[nFlag], 0);

    // The helpers take the bytes by value and return the changed copy, so every case starts from
    // the same intact original.
    auto Cut = [](std::vector<uint8_t> a, size_t n) {
        a.resize(n);
        return a;
    };
    auto Patch = [](std::vector<uint8_t> a, size_t nPos, uint8_t nByte) {
        a[nPos] = nByte;
        return a;
    };
    auto Append = [](std::vector<uint8_t> a, std::vector<uint8_t> aMore) {
        a.insert(a.end(), aMore.begin(), aMore.end());
        return a;
    };
    struct Case {
        const char* pName;
        std::vector<uint8_t> aBytes;
        const char* pStream;
    };
    // aBytes ends in a layout and aShortBytes in its SQL text, so a cut at the end hits a known
    // part. Cutting at nFlag - 4 removes the four-byte set count before the flag. The counts are
    // little-endian: 1, 0, 0, 0 is one layout, and 0xFF, 0xFF, 0xFF, 0x7F is 2147483647 with only
    // two bytes behind it. A count of zero is refused as well, since a query without layouts is
    // stored without a count.
    const Case aCases[] = {
        {"empty stream", {}, "QRY"},
        {"inside the pool record", Cut(aBytes, 20), "QRY"},
        {"pool record damaged", Patch(aBytes, 0, 'X'), "QRY"},
        {"no set count", Cut(aShortBytes, nFlag - 4), "QRY"},
        {"inside the SQL text", Cut(aShortBytes, aShortBytes.size() - 3), "QRY"},
        {"no SQL text", Cut(aShortBytes, nFlag + 1), "QRY"},
        {"flag neither 0 nor 1", Patch(aShortBytes, nFlag, 7), "QRY"},
        {"inside a table layout", Cut(aBytes, aBytes.size() - 5), "QRY"},
        {"layout count without layouts", Append(aShortBytes, {1, 0, 0, 0}), "QRY"},
        {"layout count of zero", Append(aShortBytes, {0, 0, 0, 0}), "QRY"},
        {"huge layout count", Append(aShortBytes, {0xFF, 0xFF, 0xFF, 0x7F, 0, 0}), "QRY"},
        {"bytes after the last layout", Append(aBytes, {0}), "QRY"},
        {"no stream QRY", aBytes, "Abfrage"},
    };
    for (const Case& rCase : aCases) {
        SCOPED_TRACE(rCase.pName);
        WriteQueryFile(aDir.Name("kaputt.kvq"), rCase.aBytes, rCase.pStream);
        KovQueryFile aQuery(CreateTablePool);
        // The query is filled before the load, so the comparison with aGood can show that the
        // failure left it in place.
        FillQuery(aQuery);
        EXPECT_NE(aQuery.Load(aDir.Name("kaputt.kvq")), ERRCODE_NONE);
        ExpectSameQuery(aGood, aQuery);
    }

    // Not a compound file at all, and no file.
    std::ofstream(aDir.File("text.kvq")) << "SELECT * FROM Kunden\n";
    KovQueryFile aQuery(CreateTablePool);
    FillQuery(aQuery);
    EXPECT_EQ(aQuery.Load(aDir.Name("text.kvq")), ERRCODE_IO_WRONGFORMAT);
    // Both failures run on the same query object, so the comparison after them covers the two
    // together. A missing file and a file of the wrong kind have different error codes.
    EXPECT_EQ(aQuery.Load(aDir.Name("fehlt.kvq")), ERRCODE_IO_NOTEXISTS);
    ExpectSameQuery(aGood, aQuery);
}

}  // namespace

// Writes the seeds of fuzz_query_file: the stream "QRY" of a query without
// table layouts, one with column format sets and layouts, and a direct one.
// Usage: make_query_file_seeds <folder>.
#include <cstdio>
#include <vector>

#include "SeedWriter.h"
#include "dbfront/KovDbDocShell.h"
#include "dbfront/KovItems.h"
#include "dbfront/KovQueryFile.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"

// Three queries are built one after the other, and the lambda Add stores each into its own memory
// stream and appends the bytes to seeds. They differ in what the stream must hold: only a
// statement, a statement with column sets and table layouts, and a statement marked as direct.
// Each query has to be complete before Add is called, since later changes would not reach its
// seed.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::vector<std::vector<uint8_t>> seeds;
    auto Add = [&seeds](const KovQueryFile& query) {
        MemoryStream stream;
        query.Store(stream);
        seeds.push_back(SeedBytes(stream));
    };
    KovQueryFile plain(KovCreateTablePool);
    plain.SetSql(String("SELECT * FROM EMP"));
    Add(plain);

    KovQueryFile full(KovCreateTablePool);
    // The reference is used up before the next AddColumnFormat call, so it need not stay valid
    // when the query gets another set.
    PlxItemSet& first = full.AddColumnFormat();
    first.Put(PlxStringItem(KOV_WHICH_COLNAME, String("ENAME")));
    first.Put(KovDbFieldTypeItem(KOV_WHICH_FIELDTYPE, 0));
    KovDbDocShell::InitColumnSet(first);
    // This set gets no InitColumnSet call, so the stream holds one initialised column set and one
    // with just the two items put here.
    PlxItemSet& second = full.AddColumnFormat();
    second.Put(PlxStringItem(KOV_WHICH_COLNAME, String("SAL")));
    second.Put(KovDbNumericTypeItem(KOV_WHICH_NUMERICTYPE, 3));
    full.SetSql(String("SELECT E.ENAME, E.SAL FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO"));
    full.AddTableLayout({String("EMP"), String("E"), String("SCOTT"), Rectangle(10, 20, 200, 180)});
    // The empty third text and the negative last two coordinates make this layout differ from the
    // first, which has a name there and ends at 200, 180.
    full.AddTableLayout({String("DEPT"), String("D"), String(), Rectangle(0, 0, -0x7FFF, -0x7FFF)});
    Add(full);

    KovQueryFile direct(KovCreateTablePool);
    direct.SetDirectSql(true);
    direct.SetSql(String("SELECT TOP 5 * FROM [Kunden]"));
    Add(direct);
    return WriteSeeds(argv[1], seeds);
}

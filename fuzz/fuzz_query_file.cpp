// The stream "QRY" of a query file through the front end's reader: a stream
// it takes must store again and read back to the same query (SQL text,
// flag, column format sets, table layouts); one it refuses must leave an
// error on the stream.
#include <cstdint>
#include <cstdlib>

#include "dbfront/KovDbDocShell.h"
#include "dbfront/KovQueryFile.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ObStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    KovQueryFile query(KovCreateTablePool);
    MemoryStream in(data, uint32_t(size));
    if (query.Read(in) != ERRCODE_NONE) {
        if (in.GetError() == ERRCODE_NONE)
            abort();
        return 0;
    }
    MemoryStream out;
    if (query.Store(out) != ERRCODE_NONE)
        abort();
    KovQueryFile again(KovCreateTablePool);
    MemoryStream back(out.GetData(), out.GetEndOfData());
    if (again.Read(back) != ERRCODE_NONE)
        abort();
    if (again.GetSql() != query.GetSql() || again.IsDirectSql() != query.IsDirectSql() ||
        again.GetTableLayouts() != query.GetTableLayouts() ||
        again.GetColumnFormats().size() != query.GetColumnFormats().size())
        abort();
    for (size_t i = 0; i < query.GetColumnFormats().size(); ++i)
        if (!(*again.GetColumnFormats()[i] == *query.GetColumnFormats()[i]))
            abort();
    return 0;
}

// SQL texts through the connection layer's parser: a text that parses must
// unparse to a text that parses to the same tree, and a copy of the tree
// must unparse alike; one that does not parse must say where.
#include <cstdint>
#include <cstdlib>

#include "rtools/String.h"
#include "vrnconn/VrnParseNode.h"
#include "vrnconn/VrnStatus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > STRING_MAXLEN)
        return 0;
    const String sql(reinterpret_cast<const char*>(data), uint16_t(size));
    VrnStatus status;
    auto tree = VrnParseSql(sql, status);
    if (!tree) {
        if (status.GetCode() != VRN_ERROR || status.GetNumber() < 1 || status.GetNumber() > int32_t(size) + 1)
            abort();
        return 0;
    }
    const String text = VrnUnparseSql(*tree);
    auto again = VrnParseSql(text, status);
    if (!again || VrnDumpTree(*again) != VrnDumpTree(*tree))
        abort();
    if (VrnUnparseSql(*tree->Clone()) != text)
        abort();
    return 0;
}

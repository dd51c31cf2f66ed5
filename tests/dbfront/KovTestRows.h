// The rows of a query run directly on a connection, each as "a|b|c|",
// sorted: two queries that mean the same give the same list.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vrnconn/VrnConnection.h"

inline std::vector<std::string> KovTestRows(VrnConnection& rConnection, const String& rSql) {
    std::vector<std::string> a;
    auto s = rConnection.CreateStatement();
    EXPECT_TRUE(s->Execute(rSql, 1)) << rSql.ToUtf8() << ": " << s->GetStatus().GetMessage().ToUtf8();
    while (s->Fetch()) {
        std::string aRow;
        for (uint16_t i = 1; i <= s->GetCurrentRow()->GetCount(); ++i)
            aRow += s->GetCurrentRow()->Get(i)->GETSTRING().ToUtf8() + "|";
        a.push_back(aRow);
    }
    std::sort(a.begin(), a.end());
    return a;
}

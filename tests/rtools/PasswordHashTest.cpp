// Protection passwords kept as salted hashes: what matches and what never
// does.
#include <string>

#include <gtest/gtest.h>

#include "rtools/PasswordHash.h"

TEST(PasswordHash, WhatMatches) {
    const String aStored = HashPassword(String("Kennwort"));
    ASSERT_TRUE(IsPasswordHash(aStored));
    EXPECT_EQ(std::string(aStored.GetStr()).find("Kennwort"), std::string::npos);
    // A fresh salt each time.
    EXPECT_FALSE(HashPassword(String("Kennwort")) == aStored);
    struct Case {
        const char* pStored;  // null: the hash above
        const char* pTyped;
        bool bMatch;
    } aCases[] = {
        {nullptr, "Kennwort", true},
        {nullptr, "kennwort", false},
        {nullptr, "Kennwort ", false},
        {nullptr, "", false},
        {"", "", false},
        {"", "Kennwort", false},
        // A text that is not a hash is never compared as it stands.
        {"Kennwort", "Kennwort", false},
        {"$pbkdf2-sha256$0$00$00", "x", false},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(std::string(c.pStored ? c.pStored : "hash") + " / " + c.pTyped);
        EXPECT_EQ(VerifyPassword(c.pStored ? String(c.pStored) : aStored, String(c.pTyped)), c.bMatch);
    }
}

TEST(PasswordHash, StoredFormOfLoadedPasswords) {
    EXPECT_TRUE(StoredPassword(String()).IsEmpty());
    EXPECT_TRUE(HashPassword(String()).IsEmpty());
    const String aHash = HashPassword(String("alt"));
    EXPECT_TRUE(StoredPassword(aHash) == aHash);
    const String aFromClear = StoredPassword(String("alt"));
    EXPECT_TRUE(IsPasswordHash(aFromClear));
    EXPECT_TRUE(VerifyPassword(aFromClear, String("alt")));
}

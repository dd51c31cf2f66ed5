/*
 * Checks how path names are made absolute, split and changed, and how the allocation functions
 * behave at their limits. A FilePath is normalised as text when built, with the current directory
 * put before relative names, and its parts are then read from that full form. Only the Exists test
 * asks about entries on the disk. The memory test pairs each allocating call that succeeds with
 * its own freeing call.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "rtools/FilePath.h"
#include "rtools/Memory.h"

namespace {

// The expected prefix for relative names, converted from the file system's UTF-8 into a String.
String Cwd() {
    char buf[4096];
    return String::FromUtf8(::getcwd(buf, sizeof buf));
}

TEST(FilePath, PartsOfAPath) {
    struct Row {
        const char* path;
        const char* full;
        const char* dir;
        const char* name;
        const char* base;
        const char* ext;
    } rows[] = {
        {"/home/u/tab.txd", "/home/u/tab.txd", "/home/u", "tab.txd", "tab", "txd"},
        {"/home/u/archiv.tar.gz", "/home/u/archiv.tar.gz", "/home/u", "archiv.tar.gz", "archiv.tar", "gz"},
        {"/home/u/.profile", "/home/u/.profile", "/home/u", ".profile", ".profile", ""},
        {"/home//u/./x/../liste", "/home/u/liste", "/home/u", "liste", "liste", ""},
        {"/top.afv", "/top.afv", "/", "top.afv", "top", "afv"},
        {"/a/b/..", "/a", "/", "a", "a", ""},
        {"/../..", "/", "/", "", "", ""},
    };
    // The extension starts at the last dot of the name, so archiv.tar.gz gives gz. A dot that
    // begins the name starts none, which leaves .profile whole. Steps above the root stay at the
    // root, whose name is empty.
    for (const Row& r : rows) {
        FilePath p{String(r.path)};
        EXPECT_EQ(p.GetFull(), String(r.full)) << r.path;
        EXPECT_EQ(p.GetPath(), String(r.dir)) << r.path;
        EXPECT_EQ(p.GetName(), String(r.name)) << r.path;
        EXPECT_EQ(p.GetBase(), String(r.base)) << r.path;
        EXPECT_EQ(p.GetExtension(), String(r.ext)) << r.path;
    }
}

TEST(FilePath, RelativeNamesStartAtTheCurrentDirectory) {
    String cwd = Cwd();
    EXPECT_EQ(FilePath(String("tab.txd")).GetFull(), cwd + "/tab.txd");
    EXPECT_EQ(FilePath(String("./sub/../tab.txd")).GetFull(), cwd + "/tab.txd");
    // An empty name stays empty and does not turn into the current directory.
    EXPECT_TRUE(FilePath(String()).IsEmpty());
}

TEST(FilePath, SetExtension) {
    struct Row {
        const char* path;
        const char* ext;
        const char* result;
    } rows[] = {
        {"/d/tab.txd", "afv", "/d/tab.afv"}, {"/d/tab", "txd", "/d/tab.txd"},     {"/d/tab.txd", ".csv", "/d/tab.csv"},
        {"/d/tab.txd", "", "/d/tab"},        {"/d.x/tab", "dbt", "/d.x/tab.dbt"}, {"/d/.rc", "bak", "/d/.rc.bak"},
    };
    // The new extension may come with or without its dot, and an empty one removes the old. Dots
    // in a directory such as /d.x do not count, and .rc gains a second dot because its first
    // belongs to the name.
    for (const Row& r : rows) {
        FilePath p{String(r.path)};
        p.SetExtension(String(r.ext));
        EXPECT_EQ(p.GetFull(), String(r.result)) << r.path << " + " << r.ext;
    }
    FilePath p{String("/d/tab.txd")};
    p.SetName(String("neu.wk1"));
    EXPECT_EQ(p.GetFull(), String("/d/neu.wk1"));
    EXPECT_EQ(FilePath(String("/d")).Append(String("x.dbf")).GetFull(), String("/d/x.dbf"));
}

TEST(FilePath, Exists) {
    std::string dir = ::testing::TempDir();
    EXPECT_TRUE(FilePath(String::FromUtf8(dir)).Exists());
    EXPECT_TRUE(FilePath(String::FromUtf8(dir)).IsDirectory());
    EXPECT_FALSE(FilePath(String::FromUtf8(dir + "/no-such-file.txd")).Exists());
    EXPECT_FALSE(FilePath(String()).Exists());
}

TEST(Memory, AllocationAnswersNullWhenItCannot) {
    void* a = ObAlloc(0);
    EXPECT_NE(a, nullptr) << "size 0 is a block too";
    ObFree(a);
    ObFree(nullptr);
    // A size that cannot be met is answered with null and not with an exception, so callers must
    // test the result.
    EXPECT_EQ(ObAlloc(SIZE_MAX), nullptr);
    EXPECT_EQ(ObAllocZero(SIZE_MAX), nullptr);
    auto* z = static_cast<uint8_t*>(ObAllocZero(100));
    ASSERT_NE(z, nullptr);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(z[i], 0);
    ObFree(z);
    // Blocks from ObAllocLarge go back through ObFreeLarge, which accepts null as ObFree does.
    void* big = ObAllocLarge(200000);  // over 64 KB
    ASSERT_NE(big, nullptr);
    ObFreeLarge(big);
    ObFreeLarge(nullptr);
    struct Pair {
        int a, b;
        Pair(int x, int y) : a(x), b(y) {}
    };
    // ObNew passes its arguments on to the constructor, and ObDelete is its counterpart.
    Pair* p = ObNew<Pair>(3, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->b, 4);
    ObDelete(p);
}

}  // namespace

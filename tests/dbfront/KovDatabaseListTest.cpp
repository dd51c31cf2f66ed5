// Named data sources: passwords kept only encrypted, read back whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "dbfront/KovDatabaseList.h"
#include "secretstore/Keyring.h"
#include "secretstore/SecretStore.h"

namespace {

class KovDatabaseListTest : public ::testing::Test {
protected:
    void SetUp() override {
        char aTempl[] = "/tmp/kovdb-list-XXXXXX";
        ASSERT_TRUE(mkdtemp(aTempl));
        dir = aTempl;
    }
    void TearDown() override { (void)!std::system(("rm -rf '" + dir + "'").c_str()); }
    KovDatabaseList List(bool bKeyring = false) const {
        return KovDatabaseList(dir + "/cfg/kovdb.ini", dir + "/cfg/secret.key", bKeyring);
    }
    // Every byte of every file the list wrote.
    std::string AllFiles() const {
        std::string aAll;
        for (const char* p : {"/cfg/kovdb.ini", "/cfg/secret.key"}) {
            std::ifstream f(dir + p, std::ios::binary);
            std::stringstream s;
            s << f.rdbuf();
            aAll += s.str();
        }
        return aAll;
    }
    mode_t Mode(const char* p) const {
        struct stat st {};
        stat((dir + p).c_str(), &st);
        return st.st_mode & 0777;
    }
    std::string dir;
};

TEST_F(KovDatabaseListTest, PasswordsNeverInTheClear) {
    KovDatabaseList aList = List();
    ASSERT_TRUE(aList.SetArgs(String("Firma"), String("typ=ODBC;dsn=Lager;uid=anna;pwd=Geheim42;")));
    EXPECT_EQ(AllFiles().find("Geheim42"), std::string::npos);
    EXPECT_NE(AllFiles().find("dsn=Lager"), std::string::npos);
    EXPECT_EQ(aList.GetArgs(String("Firma")), String("typ=ODBC;dsn=Lager;uid=anna;pwd=Geheim42;"));
    EXPECT_EQ(aList.GetArgsWithoutPassword(String("Firma")), String("typ=ODBC;dsn=Lager;uid=anna;"));
    EXPECT_EQ(Mode("/cfg/kovdb.ini"), 0600u);
    EXPECT_EQ(Mode("/cfg/secret.key"), 0600u);
    EXPECT_EQ(Mode("/cfg"), 0700u);
    // Stored twice, the sealed forms differ (a fresh nonce each time).
    const std::string aFirst = AllFiles();
    ASSERT_TRUE(aList.SetArgs(String("Firma"), String("typ=ODBC;dsn=Lager;uid=anna;pwd=Geheim42;")));
    EXPECT_NE(AllFiles(), aFirst);
    // Without its password the entry keeps none.
    ASSERT_TRUE(aList.SetArgs(String("Firma"), String("typ=ODBC;dsn=Lager;")));
    EXPECT_EQ(aList.GetArgs(String("Firma")), String("typ=ODBC;dsn=Lager;"));
}

TEST_F(KovDatabaseListTest, EntriesNamesAndDefault) {
    KovDatabaseList aList = List();
    EXPECT_EQ(aList.GetCount(), 0);
    EXPECT_EQ(aList.GetArgs(String("fehlt")), String());
    ASSERT_TRUE(aList.SetArgs(String("Erste"), String("typ=DBF;dsn=/daten;")));
    ASSERT_TRUE(aList.SetArgs(String("Zweite"), String("typ=TXT;dsn=/texte;")));
    ASSERT_TRUE(aList.SetArgs(String("Erste"), String("typ=DBF;dsn=/neu;")));
    EXPECT_EQ(aList.GetCount(), 2);
    EXPECT_EQ(aList.GetName(0), String("Erste"));
    EXPECT_EQ(aList.GetName(1), String("Zweite"));
    EXPECT_EQ(aList.GetArgs(String("Erste")), String("typ=DBF;dsn=/neu;"));
    ASSERT_TRUE(aList.SetDefaultName(String("Zweite")));
    EXPECT_EQ(aList.GetDefaultArgs(), String("typ=TXT;dsn=/texte;"));
    ASSERT_TRUE(aList.Remove(String("Zweite")));
    EXPECT_EQ(aList.GetDefaultArgs(), String());
    for (const char* p : {"", "a=b", "[Kopf", "zwei\nZeilen"})
        EXPECT_FALSE(aList.SetArgs(String(p), String("typ=DBF;"))) << p;
    EXPECT_FALSE(aList.SetArgs(String("x"), String("typ=DBF;\n[Passwords]")));
}

TEST_F(KovDatabaseListTest, OldClearPasswordReadAsItStands) {
    ASSERT_EQ(mkdir((dir + "/cfg").c_str(), 0700), 0);
    std::ofstream(dir + "/cfg/kovdb.ini") << "[Databases]\nAlt=typ=ODBC;dsn=A;pwd=offen;\n";
    KovDatabaseList aList = List();
    EXPECT_EQ(aList.GetArgs(String("Alt")), String("typ=ODBC;dsn=A;pwd=offen;"));
    // The next store of the entry protects it.
    ASSERT_TRUE(aList.SetArgs(String("Alt"), aList.GetArgs(String("Alt"))));
    EXPECT_EQ(AllFiles().find("offen"), std::string::npos);
    EXPECT_EQ(aList.GetArgs(String("Alt")), String("typ=ODBC;dsn=A;pwd=offen;"));
}

TEST_F(KovDatabaseListTest, KeyOthersCanReadIsRefused) {
    KovDatabaseList aList = List();
    ASSERT_TRUE(aList.SetArgs(String("Firma"), String("typ=ODBC;dsn=L;pwd=Geheim;")));
    ASSERT_EQ(chmod((dir + "/cfg/secret.key").c_str(), 0644), 0);
    EXPECT_EQ(aList.GetArgs(String("Firma")), String("typ=ODBC;dsn=L;"));
    EXPECT_FALSE(aList.SetArgs(String("Neu"), String("typ=ODBC;dsn=L;pwd=x;")));
    // A sealed form of another key or a damaged one does not open.
    SecretStore aOther(dir + "/other.key");
    String aStored, aClear;
    ASSERT_TRUE(aOther.Protect(String("abc"), aStored));
    EXPECT_TRUE(aOther.Reveal(aStored, aClear));
    EXPECT_EQ(aClear, String("abc"));
    EXPECT_FALSE(SecretStore(dir + "/third.key").Reveal(aStored, aClear));
    String aDamaged = aStored;
    aDamaged.Replace(uint16_t(aDamaged.Len() - 1), String(aDamaged[aDamaged.Len() - 1] == '0' ? "1" : "0"));
    EXPECT_FALSE(aOther.Reveal(aDamaged, aClear));
    EXPECT_FALSE(aOther.Reveal(String("sbox1:zz"), aClear));
}

}  // namespace

namespace {

// In the keyring of a session (keyring.sh runs this inside a session bus
// with a throwaway GNOME Keyring): the password goes there, and nothing of
// it, not even its sealed form or a key file, to disk.
TEST_F(KovDatabaseListTest, PasswordsInTheKeyring) {
    if (!std::getenv("TABRIX_KEYRING_TEST")) GTEST_SKIP() << "runs inside keyring.sh";
    ASSERT_TRUE(Keyring::IsAvailable());
    KovDatabaseList aList = List(true);
    ASSERT_TRUE(aList.SetArgs(String("Firma"), String("typ=ODBC;dsn=Lager;pwd=ImSchrank;")));
    EXPECT_EQ(AllFiles().find("ImSchrank"), std::string::npos);
    EXPECT_NE(AllFiles().find("Firma=keyring:"), std::string::npos);
    EXPECT_EQ(Mode("/cfg/secret.key"), 0u);  // no key file was needed
    EXPECT_EQ(aList.GetArgs(String("Firma")), String("typ=ODBC;dsn=Lager;pwd=ImSchrank;"));
    // Another list of the same name does not see it.
    KovDatabaseList aOther(dir + "/cfg2/kovdb.ini", dir + "/cfg2/secret.key", true);
    ASSERT_TRUE(aOther.SetArgs(String("Firma"), String("typ=ODBC;dsn=Lager;")));
    EXPECT_EQ(aOther.GetArgs(String("Firma")), String("typ=ODBC;dsn=Lager;"));
    // Removed, the keyring forgets it too.
    ASSERT_TRUE(aList.Remove(String("Firma")));
    String aSecret;
    EXPECT_FALSE(Keyring::Lookup(String::FromUtf8(dir + "/cfg/kovdb.ini"), String("Firma"), aSecret));
}

}  // namespace

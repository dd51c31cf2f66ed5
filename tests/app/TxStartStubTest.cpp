// The start stub: argv from the command line, the message queue, the checks
// before Main and the main-running flag.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/TxStartStub.h"
#include "plxapp/PlxApplication.h"

namespace {

// Reads each entry back through Get and checks that the pointer after the last one is null, so
// each test that calls this also checks the end of argv.
std::vector<std::string> Args(TxArgs a) {
    std::vector<std::string> v;
    for (int i = 0; i < a.GetArgc(); ++i) v.push_back(a.Get(i));
    EXPECT_EQ(a.GetArgv()[a.GetArgc()], nullptr);
    return v;
}

// Words(1, 3) gives "w1 w2 w3"; the result is empty when nFrom is above nTo.
std::string Words(int nFrom, int nTo) {
    std::string a;
    for (int i = nFrom; i <= nTo; ++i) a += (a.empty() ? "w" : " w") + std::to_string(i);
    return a;
}

TEST(TxStartStubTest, CommandLineSplitting) {
    // Expected values by hand from the splitting rule.
    const struct {
        const char* pName;
        std::string aLine;
        std::vector<std::string> aArgs;  // after argv[0]
    } aRows[] = {
        {"empty line", "", {}},
        {"one word", "a.txd", {"a.txd"}},
        {"runs of blanks skipped", "a   b c", {"a", "b", "c"}},
        {"leading blank gives an empty argv[1]", " a b", {"", "a", "b"}},
        {"trailing blanks give no entry", "a b   ", {"a", "b"}},
        {"only blanks", "   ", {""}},
    };
    for (const auto& r : aRows) {
        std::vector<std::string> aWant{"tabrix3"};
        aWant.insert(aWant.end(), r.aArgs.begin(), r.aArgs.end());
        EXPECT_EQ(Args(TxArgs::FromCommandLine("tabrix3", r.aLine.c_str())), aWant) << r.pName;
    }
    // 50 words: 40 entries, argv[39] keeps the rest with its blanks.
    const std::vector<std::string> a = Args(TxArgs::FromCommandLine("tabrix3", Words(1, 50).c_str()));
    // Stops the test on a wrong count, since the indexes below would run past the end of a shorter
    // vector.
    ASSERT_EQ(a.size(), 40u);
    EXPECT_EQ(a[1], "w1");
    EXPECT_EQ(a[38], "w38");
    // argv[0] is the module name and w1 to w38 fill 1 to 38, so the last entry takes the twelve
    // words w39 to w50.
    EXPECT_EQ(a[39], Words(39, 50));
    // The module name is cut at 255 characters.
    const std::string aLong(300, 'm');
    EXPECT_EQ(Args(TxArgs::FromCommandLine(aLong.c_str(), ""))[0].size(), 255u);
}

TEST(TxStartStubTest, SplitArgumentsStayWhole) {
    // The blank in the file name must not split it, as it would in a command line. With two
    // entries ahead of x1, xN stands at index N + 1: x37 at 38, and x38 to x45 share entry 39.
    std::vector<std::string> aStore{"tabrix3", "Mein Haushalt.txd"};
    for (int i = 1; i <= 45; ++i) aStore.push_back("x" + std::to_string(i));
    std::vector<char*> aArgv;
    // The pointers lead into the strings of aStore, so it must be complete before this loop: a
    // later push_back could move the strings and leave the pointers dangling.
    for (std::string& s : aStore) aArgv.push_back(s.data());
    const std::vector<std::string> a = Args(TxArgs::FromArgv(int(aArgv.size()), aArgv.data()));
    ASSERT_EQ(a.size(), 40u);
    EXPECT_EQ(a[1], "Mein Haushalt.txd");
    EXPECT_EQ(a[38], "x37");
    EXPECT_EQ(a[39].substr(0, 8), "x38 x39 ");
    EXPECT_EQ(a[39].substr(a[39].size() - 3), "x45");
}

// Records what the start stub asks of the system; nQueueLimit and bGuiWorks set the answers and
// must be set before the call under test.
class FakeSystem : public TxStartSystem {
public:
    bool SetMessageQueue(int n) override {
        aQueueAsks.push_back(n);
        // With a limit of 80 the sizes 96 and 88 are refused and 80 is taken; a limit of 0 refuses
        // every positive size.
        return n <= nQueueLimit;
    }
    void ShowSystemModalBox(const char* pText, const char* pTitle) override {
        aBoxes.push_back(std::string(pTitle) + ": " + pText);
    }
    bool InitGui() override {
        bGuiUp = bGuiWorks;
        return bGuiWorks;
    }
    void DeInitGui() override { bGuiUp = false; }
    void SayLine(const std::string& r) override { aLines.push_back(r); }

    int nQueueLimit = 96;
    bool bGuiWorks = true;
    bool bGuiUp = false;
    std::vector<int> aQueueAsks;
    std::vector<std::string> aBoxes;
    std::vector<std::string> aLines;
};

class MainRecorder : public PlxApplication {
public:
    MainRecorder() : PlxApplication(String("Test")) {}
    int Main(int argc, char**) override {
        // Copied while Main runs, because the flag is down again once TxStartStub has returned.
        bRanWithFlag = TxIsMainRunning();
        nArgc = argc;
        return 5;
    }
    bool bRanWithFlag = false;
    // No real argument count is negative, so -1 still standing after a start means Main was not
    // called.
    int nArgc = -1;
};

TEST(TxStartStubTest, MessageQueueSizes) {
    FakeSystem aSystem;
    aSystem.nQueueLimit = 80;
    EXPECT_EQ(TxRequestMessageQueue(aSystem), 80);
    EXPECT_EQ(aSystem.aQueueAsks, (std::vector<int>{96, 88, 80}));
    // The fake adds to its list on every ask, so the first run's sizes must go before the second
    // is compared.
    aSystem.aQueueAsks.clear();
    aSystem.nQueueLimit = 0;  // refused at every size: the program still starts
    EXPECT_EQ(TxRequestMessageQueue(aSystem), 0);
    EXPECT_EQ(aSystem.aQueueAsks, (std::vector<int>{96, 88, 80, 72, 64, 56, 48, 40, 32, 24, 16, 8}));
    MainRecorder aApp;
    // The limit is still 0 here, so this start runs with every queue size refused; the 5 is Main's
    // own return value, passed through.
    EXPECT_EQ(TxStartStub(&aApp, TxArgs::FromCommandLine("tabrix3", "a b"), aSystem), 5);
    EXPECT_EQ(aApp.nArgc, 3);
}

TEST(TxStartStubTest, RunsMainWithTheFlagAndShutsTheGuiDown) {
    FakeSystem aSystem;
    MainRecorder aApp;
    EXPECT_FALSE(TxIsMainRunning());
    EXPECT_EQ(TxStartStub(&aApp, TxArgs::FromCommandLine("tabrix3", ""), aSystem), 5);
    EXPECT_TRUE(aApp.bRanWithFlag);
    EXPECT_FALSE(TxIsMainRunning());
    EXPECT_FALSE(aSystem.bGuiUp);
    EXPECT_TRUE(aSystem.aBoxes.empty());
}

TEST(TxStartStubTest, RefusalsReportFailure) {
    {
        FakeSystem aSystem;
        EXPECT_EQ(TxStartStub(nullptr, TxArgs::FromCommandLine("tabrix3", ""), aSystem), 1);
        // The fake joins title and text with ": ", so the title here is "Orbel-Error".
        EXPECT_EQ(aSystem.aBoxes, std::vector<std::string>{"Orbel-Error: no instance of class Application"});
    }
    {
        FakeSystem aSystem;
        aSystem.bGuiWorks = false;
        MainRecorder aApp;
        EXPECT_EQ(TxStartStub(&aApp, TxArgs::FromCommandLine("tabrix3", ""), aSystem), 1);
        EXPECT_EQ(aApp.nArgc, -1);  // Main did not run
        ASSERT_EQ(aSystem.aLines.size(), 1u);
        EXPECT_NE(aSystem.aLines[0].find("Keine grafische Anzeige"), std::string::npos);
    }
}

}  // namespace

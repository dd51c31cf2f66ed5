// DDE channels: a BASIC program talks to a served program of this system,
// in another process (over the service's socket) and in its own; channel
// numbers, errors, and who may connect.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MdTestRun.h"
#include "basic/MdDdeControl.h"

namespace {

namespace fs = std::filesystem;

// A served table: items are cells of one topic.
class Table : public MDDDEHANDLER {
public:
    bool HasTopic(const String& topic) override { return topic == "Mappe1"; }
    // An item the table does not hold is refused, not answered with an empty text; the program
    // sees the refusal as error 285.
    uint16_t Request(const String&, const String& item, String& data) override {
        const auto it = cells.find(item.GetStr());
        if (it == cells.end()) return DDEERR_NOTPROCESSED;
        data = String(it->second.c_str());
        return DDEERR_NONE;
    }
    uint16_t Poke(const String&, const String& item, const String& data) override {
        cells[item.GetStr()] = data.GetStr();
        return DDEERR_NONE;
    }
    uint16_t Execute(const String&, const String&) override { return DDEERR_NOTPROCESSED; }
    std::map<std::string, std::string> cells{{"A1", "1"}};
};

class MdDde : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this must be a writable array, not a pointer to
        // a literal.
        char name[] = "/tmp/mdddeXXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        ::setenv("XDG_RUNTIME_DIR", name, 1);
        // Built before a test forks, so parent and child agree on the name; the process number
        // keeps test programs running side by side apart.
        service_ = "tabrixtest" + std::to_string(::getpid());
    }
    void TearDown() override {
        // child_ stays -1 in tests that fork no server, and kill with -1 would signal every
        // process this user may signal. The child's loop has no way out, hence SIGKILL; it is
        // reaped before its folder is removed.
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        ::unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(folder_);
    }
    // Serves the table from a child process until it is killed.
    void ServeInAnotherProcess() {
        // The child builds its own Table after the fork, so what a program pokes there never shows
        // in the parent.
        child_ = ::fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            Table table;
            MDDDESERVER server;
            if (!server.Start(String(service_.c_str()), table)) ::_exit(1);
            // The child must not fall out of this loop, or it would go on to run the test a second
            // time.
            for (;;) server.Poll(100);
        }
        auto served = [&] {
            const std::string path = MDDDESERVER::SocketPath(String(service_.c_str()), false);
            return !path.empty() && fs::exists(path);
        };
        // Looks every 10 ms, up to 500 times, so the wait is about 5 seconds at most.
        for (int i = 0; i < 500 && !served(); ++i) ::usleep(10000);
        ASSERT_TRUE(served());
    }
    // ARGC, the arguments, CALL function.
    static std::string Call(const char* function, std::initializer_list<std::string> args) {
        // Each argument is assembler text that leaves one value, and ARGV then adds that value to
        // the list.
        std::string code = "ARGC\n";
        for (const std::string& a : args) code += a + "\nARGV\n";
        return code + "CALL \"" + function + "\"\n";
    }
    std::string Service() const { return "STRING \"" + service_ + "\""; }

    std::string folder_;
    std::string service_;
    pid_t child_ = -1;
};

// Initiate, Poke, Request, Execute and Terminate, as the program runs them.
std::string Exchange(const std::string& service) {
    // Builds the same text as MdDde::Call, which is protected and so out of reach for a free
    // function.
    auto call = [](const char* f, std::initializer_list<std::string> a) {
        std::string code = "ARGC\n";
        for (const std::string& s : a) code += s + "\nARGV\n";
        return code + "CALL \"" + f + "\"\n";
    };
    // The first Ddeinitiate prints 1; B2 is poked and read back, A1 is read, and the next
    // Ddeinitiate prints 2. Once channel 1 is ended, the third gets 1 again. Ddeexecute on channel
    // 2 is refused by the table, so control goes to h, past the first LEAVE; h prints 285 and
    // closes what is still open.
    return ".public Main\nERRHDL h\n" + call("Ddeinitiate", {service, "STRING \"Mappe1\""}) + "PRINT\n" +
           call("Ddepoke", {"CONST 1", "STRING \"B2\"", "STRING \"Hallo\""}) + call("Dderequest", {"CONST 1", "STRING \"B2\""}) +
           "PRINT\n" + call("Dderequest", {"CONST 1", "STRING \"A1\""}) + "PRINT\n" +
           call("Ddeinitiate", {service, "STRING \"Mappe1\""}) + "PRINT\n" + call("Ddeterminate", {"CONST 1"}) +
           call("Ddeinitiate", {service, "STRING \"Mappe1\""}) + "PRINT\n" +
           call("Ddeexecute", {"CONST 2", "STRING \"[Rechnen]\""}) + "LEAVE\nh: ARGC0\nCALL \"Err\"\nPRINT\n" +
           call("Ddeterminateall", {}) + "LEAVE\n";
}

TEST_F(MdDde, AnExchangeWithAnotherProcess) {
    ServeInAnotherProcess();
    MdTestRun run;
    // Channels count from 1; a channel ended is handed out again.
    EXPECT_EQ(run.Run(Exchange(Service()).c_str()), " 1Hallo1 2 1 285");
    EXPECT_EQ(run.errors.code, 0);
}

TEST_F(MdDde, AServiceOfThisProcessIsCalledDirectly) {
    Table table;
    MDDDESERVER server;
    // Nothing here calls Poll, unlike the loop in ServeInAnotherProcess; the exchange has to work
    // without it.
    ASSERT_TRUE(server.Start(String(service_.c_str()), table));
    MdTestRun run;
    EXPECT_EQ(run.Run(Exchange(Service()).c_str()), " 1Hallo1 2 1 285");
    EXPECT_EQ(table.cells["B2"], "Hallo");
    // A second server of the same service is refused.
    Table other;
    MDDDESERVER second;
    EXPECT_FALSE(second.Start(String(service_.c_str()), other));
}

TEST_F(MdDde, Errors) {
    ServeInAnotherProcess();
    struct Row {
        const char* name;
        std::string code;
        uint16_t error;
    } rows[] = {
        {"no such service", Call("Ddeinitiate", {"STRING \"gibtesnicht\"", "STRING \"x\""}), 293},
        {"a name that is no plain name", Call("Ddeinitiate", {"STRING \"../x\"", "STRING \"x\""}), 293},
        {"no such topic", Call("Ddeinitiate", {Service(), "STRING \"Fehlt\""}), 293},
        {"channel 0", Call("Ddeterminate", {"CONST 0"}), 293},
        {"a channel never opened", Call("Dderequest", {"CONST 7", "STRING \"A1\""}), 293},
        {"no such item", Call("Ddeinitiate", {Service(), "STRING \"Mappe1\""}) + Call("Dderequest", {"CONST 1", "STRING \"Z9\""}), 285},
        {"too few arguments", Call("Ddepoke", {"CONST 1", "STRING \"A1\""}), 5},
        {"nothing open", Call("Ddeterminateall", {}), 0},
    };
    for (const Row& r : rows) {
        // A new run for each row, so the row that opens a channel can count on getting number 1.
        MdTestRun run;
        run.Run((".public Main\n" + r.code + "LEAVE\n").c_str());
        EXPECT_EQ(run.errors.code, r.error) << r.name;
    }
}

// Another user reaches neither the folder nor the socket.
TEST_F(MdDde, OnlyTheSameUserConnects) {
    // Only root may switch to another user, as the child below has to.
    if (::geteuid() != 0) GTEST_SKIP() << "needs a second user";
    ServeInAnotherProcess();
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // The group goes first, since after setuid the process may no longer change it. Exit code
        // 2 tells a failed switch from 1, where INITIATE gave something other than 293.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        MDDDECONTROL control;
        uint16_t channel = 0;
        ::_exit(control.INITIATE(String(service_.c_str()), String("Mappe1"), channel) == 293 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat st;
    ASSERT_EQ(::stat(MDDDESERVER::SocketPath(String(service_.c_str()), false).c_str(), &st), 0);
    // No bit for group or others may be set: mode 0600 gives 0 here, 0660 would give 060.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

}  // namespace

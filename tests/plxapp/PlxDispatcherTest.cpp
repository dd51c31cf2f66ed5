// The dispatcher over a stack of two test shells: which shell serves a slot,
// call modes, disabled slots, enumeration members, requests without
// arguments, the refusal while a progress runs, and the bindings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plxapp/PlxDispatcher.h"
#include "plxapp/PlxProgress.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"

namespace {

// Has no slot functions of its own: what it serves comes from the interface it is given. Interface
// and log are kept as references and the pool as a pointer, so all three must outlive the shell.
class TestShell : public PlxShell {
public:
    TestShell(const char* pName, const PlxInterface& rInterface, PlxItemPool& rPool, std::vector<std::string>& rLog)
        : aLog(rLog), rInterface_(rInterface) {
        SetName(String(pName));
        SetPool(&rPool);
    }
    const PlxInterface* GetInterface() const override { return &rInterface_; }
    std::vector<std::string>& aLog;  // "slot by shell", shared by the shells
    bool bToggle = true;

private:
    const PlxInterface& rInterface_;
};

// The cast is unchecked. It holds because the slot functions here are reached only through shells
// of this type; another kind of shell serving these tables would break ExecLog and StateToggle.
TestShell& Me(PlxShell& r) { return static_cast<TestShell&>(r); }

// The entry joins the slot of the request and the shell the dispatcher passed in, such as "100 by
// top", so it shows both decisions at once. Done() is what the tests later read as bDone in the
// answer.
void ExecLog(PlxRequest& rReq, PlxShell& rShell) {
    Me(rShell).aLog.push_back(std::to_string(rReq.GetSlot()) + " by " + rShell.GetName().ToUtf8());
    rReq.Done();
}
void StateNothing(PlxItemSet&, PlxShell&) {}
// Walks the ids the set asks about, with 0 as the end mark, and so needs no slot id of its own.
void StateDisable(PlxItemSet& rSet, PlxShell&) {
    PlxWhichIterator aIter(rSet);
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich()) rSet.DisableItem(n);
}
// Reads the flag at the moment of the query, so a test can change bToggle and see the new state on
// the next query.
void StateToggle(PlxItemSet& rSet, PlxShell& rShell) { rSet.Put(PlxBoolItem(102, Me(rShell).bToggle)); }
// The item goes under the master's id 200 and its value is the id of the current member, 202.
void StateEnum(PlxItemSet& rSet, PlxShell&) { rSet.Put(PlxUInt16Item(200, 202)); }
// Reads its argument; a request without one gets the default 7.
void ExecArg(PlxRequest& rReq, PlxShell&) {
    // The pointer is null both without an argument and with an item of another type under 300, so
    // one check covers both. A value of 21 comes back as 42.
    const PlxUInt16Item* p = rReq.GetArgOf<PlxUInt16Item>(300);
    rReq.SetReturnValue(PlxUInt16Item(300, p ? uint16_t(p->GetValue() * 2) : uint16_t(7)));
    rReq.Done();
}

// This slot is in neither shell's own table; it is reached through the parent pointer of aTop_.
const PlxSlot aParentSlots[] = {
    {400, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, ExecLog, StateNothing, nullptr, "FromParent", 0, 0},
};
// Rows 201 and 202 name 200 as their master and have no functions, so executing 202 has to use the
// exec function of row 200.
const PlxSlot aTopSlots[] = {
    {100, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, ExecLog, StateNothing, nullptr, "Plain", 0, 0},
    {101, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, ExecLog, StateDisable, nullptr, "Disabled", 0, 0},
    {102, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, ExecLog, StateToggle, nullptr, "Toggle", 0, 0},
    {200, 0x7FC0, 0x4418, PLX_NO_MASTER, 0, ExecLog, StateEnum, nullptr, "Enumerated", 0, 0},
    {201, 0x7FC0, 0x0418, 200, 0, nullptr, nullptr, nullptr, nullptr, 0, 0},
    {202, 0x7FC0, 0x0418, 200, 1, nullptr, nullptr, nullptr, nullptr, 0, 0},
    {300, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, ExecArg, StateNothing, nullptr, "ReadsArg", 0, 1},
};
// Slot 100 stands here and in the top table, so its log entry tells which shell won. Slot 500
// stands only here.
const PlxSlot aBottomSlots[] = {
    {100, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, ExecLog, StateNothing, nullptr, "Plain", 0, 0},
    {500, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, ExecLog, StateNothing, nullptr, "BottomOnly", 0, 0},
};

class PlxDispatcherTest : public ::testing::Test {
protected:
    // The interfaces are built and initialised, parent first, before a shell is pushed. The last
    // push lies on top, so aTopShell_ is asked before aBottomShell_.
    PlxDispatcherTest()
        : aParent_("Parent", 0, 10, nullptr, nullptr, aParentSlots, 1),
          aTop_("Top", 0, 11, &aParent_, nullptr, aTopSlots, uint16_t(std::size(aTopSlots))),
          aBottom_("Bottom", 0, 12, nullptr, nullptr, aBottomSlots, uint16_t(std::size(aBottomSlots))),
          aPool_(String("test"), 1, 1), aTopShell_("top", aTop_, aPool_, aLog_),
          aBottomShell_("bottom", aBottom_, aPool_, aLog_) {
        for (PlxInterface* p : {&aParent_, &aTop_, &aBottom_}) p->Init();
        aDispatcher_.Push(aBottomShell_);
        aDispatcher_.Push(aTopShell_);
    }
    const std::vector<std::string>& Log() const { return aLog_; }

    // The order of these members matters: the shells refer to the log, interfaces and pool above
    // them, and the dispatcher, declared last, is destroyed first, while the shells on its stack
    // still exist.
    std::vector<std::string> aLog_;
    PlxInterface aParent_, aTop_, aBottom_;
    PlxItemPool aPool_;
    TestShell aTopShell_, aBottomShell_;
    PlxDispatcher aDispatcher_;
};

TEST_F(PlxDispatcherTest, WhoServesASlot) {
    const struct {
        const char* pName;
        uint16_t nSlot;
        bool bExecuted;
        const char* pLog;  // empty: nothing ran
    } aRows[] = {
        {"top shell before the one below", 100, true, "100 by top"},
        {"parent interface of the top shell", 400, true, "400 by top"},
        {"only the shell below serves it", 500, true, "500 by bottom"},
        {"disabled by its state function", 101, false, ""},
        {"enumeration member runs its master's exec", 202, true, "202 by top"},
        {"no shell serves it", 999, false, ""},
    };
    for (const auto& r : aRows) {
        // Each row must see only its own entry, or the size check below would count earlier rows.
        aLog_.clear();
        const PlxExecuteAnswer a = aDispatcher_.Execute(r.nSlot);
        EXPECT_EQ(a.bExecuted, r.bExecuted) << r.pName;
        const std::vector<std::string> aLog = Log();
        if (*r.pLog) {
            // Stops the test here, because the next line reads the first entry.
            ASSERT_EQ(aLog.size(), 1u) << r.pName;
            EXPECT_EQ(aLog[0], r.pLog) << r.pName;
            EXPECT_TRUE(a.bDone) << r.pName;
        } else {
            EXPECT_TRUE(aLog.empty()) << r.pName;
        }
    }
    // Without the top shell its slots go to the one below, or nowhere.
    aDispatcher_.Pop(aTopShell_);
    // Slot 100 now falls through to the bottom shell, while 400 leaves together with the top
    // shell, whose interface was the only way to it.
    aLog_.clear();
    EXPECT_TRUE(aDispatcher_.Execute(100).bExecuted);
    EXPECT_EQ(aLog_, std::vector<std::string>{"100 by bottom"});
    EXPECT_FALSE(aDispatcher_.Execute(400).bExecuted);
}

TEST_F(PlxDispatcherTest, StateOfSlots) {
    EXPECT_EQ(aDispatcher_.QueryState(100).eState, PLX_STATE_ENABLED);
    EXPECT_EQ(aDispatcher_.QueryState(101).eState, PLX_STATE_DISABLED);
    EXPECT_EQ(aDispatcher_.QueryState(999).eState, PLX_STATE_UNKNOWN);
    EXPECT_TRUE(aDispatcher_.QueryState(102).IsChecked());
    // A direct query runs the state function again, so the change shows without any invalidation,
    // unlike with the bindings.
    aTopShell_.bToggle = false;
    EXPECT_FALSE(aDispatcher_.QueryState(102).IsChecked());
    // The enumerated slot reports its current member.
    const PlxStateAnswer a = aDispatcher_.QueryState(200);
    ASSERT_TRUE(a.pItem);
    EXPECT_EQ(static_cast<const PlxUInt16Item&>(*a.pItem).GetValue(), 202);
}

TEST_F(PlxDispatcherTest, ArgumentsAreOptional) {
    // A command sent without its argument (a macro) gets the default, not a crash.
    PlxExecuteAnswer a = aDispatcher_.Execute(300);
    ASSERT_TRUE(a.bExecuted && a.pResult);
    EXPECT_EQ(static_cast<const PlxUInt16Item&>(*a.pResult).GetValue(), 7);
    // With the argument under its slot id.
    PlxItemSet aArgs(aPool_, 300, 300);
    // The set covers the single id 300, the same id that ExecArg asks for.
    aArgs.Put(PlxUInt16Item(300, 21));
    a = aDispatcher_.Execute(300, PLX_CALL_SYNCHRON, &aArgs);
    ASSERT_TRUE(a.pResult);
    EXPECT_EQ(static_cast<const PlxUInt16Item&>(*a.pResult).GetValue(), 42);
    // An argument of the wrong type counts as none.
    PlxItemSet aWrong(aPool_, 300, 300);
    // The id fits but the type does not, so the result is the default 7 and not a doubled value.
    aWrong.Put(PlxBoolItem(300, true));
    a = aDispatcher_.Execute(300, PLX_CALL_SYNCHRON, &aWrong);
    ASSERT_TRUE(a.pResult);
    EXPECT_EQ(static_cast<const PlxUInt16Item&>(*a.pResult).GetValue(), 7);
}

TEST_F(PlxDispatcherTest, AsynchronousCallsWaitForTheQueue) {
    PlxItemSet aArgs(aPool_, 300, 300);
    // ExecLog ignores arguments; the set is here so that one of the two queued calls carries one.
    aArgs.Put(PlxUInt16Item(300, 1));
    EXPECT_FALSE(aDispatcher_.Execute(100, PLX_CALL_ASYNCHRON).bExecuted);
    EXPECT_FALSE(aDispatcher_.Execute(500, PLX_CALL_ASYNCHRON, &aArgs).bExecuted);
    // Both calls answered false because they only wait, not because they were refused: the log is
    // empty and the queue holds two.
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(aDispatcher_.GetQueueCount(), 2u);
    aDispatcher_.FlushQueue();
    EXPECT_EQ(aDispatcher_.GetQueueCount(), 0u);
    EXPECT_EQ(Log(), (std::vector<std::string>{"100 by top", "500 by bottom"}));  // in the order sent
}

class RecordingDisplay : public PlxProgressDisplay {
public:
    void Start(const String& r) override { aLog.push_back("start " + r.ToUtf8()); }
    void Show(uint16_t n) override { aLog.push_back(std::to_string(n)); }
    void Stop() override { aLog.push_back("stop"); }
    std::vector<std::string> aLog;
};

TEST_F(PlxDispatcherTest, NothingRunsWhileAProgressShows) {
    RecordingDisplay aDisplay;
    // The old display is put back after the block, so that "stop" still reaches aDisplay and no
    // pointer to this local object stays installed.
    PlxProgressDisplay* pOld = PlxProgress::SetDisplay(&aDisplay);
    {
        // The display gets percentages of the range 200: 50 gives 25, and 51 gives 25.5, cut to
        // 25. The "0" in the log comes without a call of SetState.
        PlxProgress aProgress(String("Laden"), 200);
        EXPECT_TRUE(PlxProgress::IsRunning());
        EXPECT_FALSE(aDispatcher_.Execute(100).bExecuted);
        aProgress.SetState(50);
        aProgress.SetState(51);  // still 25 percent: not shown again
        {
            PlxProgress aInner(String("Innen"), 10);  // nested: not shown
            aInner.SetState(5);
        }
        // 999 of 200 would be 499 percent; the display gets 100.
        aProgress.SetState(999);  // past the range
    }
    PlxProgress::SetDisplay(pOld);
    EXPECT_FALSE(PlxProgress::IsRunning());
    EXPECT_TRUE(aDispatcher_.Execute(100).bExecuted);
    EXPECT_EQ(aDisplay.aLog, (std::vector<std::string>{"start Laden", "0", "25", "100", "stop"}));
}

class RecordingClient : public PlxStateClient {
public:
    void StateChanged(uint16_t nSlot, const PlxStateAnswer& r) override {
        // A slot no shell serves is not enabled either, so 999 is logged as "off" just like the
        // disabled 101.
        aLog.push_back(std::to_string(nSlot) + (r.IsEnabled() ? " on" : " off") + (r.IsChecked() ? " checked" : ""));
    }
    std::vector<std::string> aLog;
};

TEST_F(PlxDispatcherTest, BindingsAskAgainWhenInvalidated) {
    PlxBindings aBindings(aDispatcher_);
    RecordingClient aClient;
    // One client takes all four slots, so the single Unbind at the end releases them together.
    for (uint16_t n : {100, 101, 102, 999}) aBindings.Bind(n, aClient);
    aBindings.Update();  // binding marks a slot to be asked
    EXPECT_EQ(aClient.aLog, (std::vector<std::string>{"100 on", "101 off", "102 on checked", "999 off"}));
    aClient.aLog.clear();
    aBindings.Update();
    EXPECT_TRUE(aClient.aLog.empty());  // nothing invalidated
    // The bindings do not notice this change by themselves; Invalidate marks the slot and the next
    // Update asks for it.
    aTopShell_.bToggle = false;
    aBindings.Invalidate(102);
    aBindings.Invalidate(777);  // not bound: ignored
    EXPECT_TRUE(aBindings.IsDirty(102));
    EXPECT_FALSE(aBindings.IsDirty(777));
    aBindings.Update();
    EXPECT_EQ(aClient.aLog, std::vector<std::string>{"102 on"});
    aClient.aLog.clear();
    aBindings.Update(100);  // at once, invalidated or not
    EXPECT_EQ(aClient.aLog, std::vector<std::string>{"100 on"});
    aBindings.Unbind(aClient);
    EXPECT_FALSE(aBindings.IsBound(100));
}

}  // namespace

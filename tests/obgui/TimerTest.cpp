/*
 * Runs four timers on the virtual clock and checks which handlers fire, in what order and at what
 * time, without any real waiting.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "obgui/Timer.h"

TEST(TimerTest, VirtualClockFiresDueTimersInOrder) {
    Timer::UseVirtualClock(true);
    std::vector<std::string> aLog;
    Timer aSlow, aFast, aAgain, aStopped;
    aSlow.SetTimeout(300);
    aFast.SetTimeout(100);
    aAgain.SetTimeout(100);
    aStopped.SetTimeout(50);
    aSlow.SetTimeoutHdl([&](Timer&) { aLog.push_back("slow " + std::to_string(Timer::GetVirtualTime())); });
    aFast.SetTimeoutHdl([&](Timer&) { aLog.push_back("fast " + std::to_string(Timer::GetVirtualTime())); });
    // A handler that starts its timer again fires once per round.
    aAgain.SetTimeoutHdl([&](Timer& r) {
        aLog.push_back("again " + std::to_string(Timer::GetVirtualTime()));
        // Started again at 100 and 200 but not at 300, which ends the chain.
        if (Timer::GetVirtualTime() < 300) r.Start();
    });
    aStopped.SetTimeoutHdl([&](Timer&) { aLog.push_back("stopped"); });
    aSlow.Start();
    aFast.Start();
    aAgain.Start();
    aStopped.Start();
    aStopped.Stop();
    EXPECT_TRUE(aFast.IsActive());
    Timer::AdvanceVirtualClock(99);
    EXPECT_TRUE(aLog.empty());
    // One step from 99 to 499, yet each handler sees its own due time. At 300 the slow timer comes
    // first, since it was started at 0 and the other one again at 200.
    Timer::AdvanceVirtualClock(400);
    // Equal due times fire in start order.
    EXPECT_EQ(aLog, (std::vector<std::string>{"fast 100", "again 100", "again 200", "slow 300", "again 300"}));
    EXPECT_FALSE(aFast.IsActive());
    EXPECT_EQ(Timer::GetVirtualTime(), 499u);
    Timer::UseVirtualClock(false);
}

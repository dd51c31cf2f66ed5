// Timers of the GUI library: Start arms the timer once; after the timeout
// (milliseconds) the message loop calls Timeout, whose base calls the
// handler. A handler that wants another round calls Start again.
//
// Tests switch the program-wide clock to a virtual one: no time then passes
// by itself, and AdvanceVirtualClock moves it forward, firing every timer
// that falls due, in the order of their due times (equal times in the order
// they were started).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class Timer {
public:
    Timer();
    virtual ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void SetTimeout(uint32_t nMilliseconds) { nTimeout_ = nMilliseconds; }
    uint32_t GetTimeout() const { return nTimeout_; }
    void Start();
    void Stop();
    bool IsActive() const { return bActive_; }

    void SetTimeoutHdl(std::function<void(Timer&)> fn) { fnHandler_ = std::move(fn); }
    virtual void Timeout();

    // The virtual clock (tests): on, it starts at 0.
    static void UseVirtualClock(bool bOn);
    static bool IsVirtualClock();
    static uint64_t GetVirtualTime();
    static void AdvanceVirtualClock(uint32_t nMilliseconds);

private:
    struct Impl;
    friend struct Impl;
    void Fire();
    uint32_t nTimeout_ = 0;
    bool bActive_ = false;
    uint64_t nDue_ = 0;    // virtual clock: when it falls due
    uint64_t nOrder_ = 0;  // virtual clock: start order
    std::function<void(Timer&)> fnHandler_;
    std::unique_ptr<Impl> pImpl_;
};

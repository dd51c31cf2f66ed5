/*
 * Runs one-shot timers on a QTimer each, or on a shared virtual clock that moves only when told
 * to. Start chooses between the two by the clock's state at that moment. Both ways end in Fire,
 * which marks the timer as stopped and then calls Timeout.
 */
#include "obgui/Timer.h"

#include <algorithm>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

namespace {

struct VirtualClock {
    bool bOn = false;
    uint64_t nNow = 0;
    uint64_t nStarts = 0;
    std::vector<Timer*> aActive;
};

VirtualClock& Clock() {
    static VirtualClock aClock;
    return aClock;
}

}  // namespace

struct Timer::Impl {
    QTimer aQTimer;
};

Timer::Timer() : pImpl_(std::make_unique<Impl>()) {
    pImpl_->aQTimer.setSingleShot(true);
    QObject::connect(&pImpl_->aQTimer, &QTimer::timeout, [this] { Fire(); });
}

Timer::~Timer() { Stop(); }

void Timer::Start() {
    VirtualClock& c = Clock();
    bActive_ = true;
    if (c.bOn) {
        nDue_ = c.nNow + nTimeout_;
        nOrder_ = ++c.nStarts;
        // Starting a running timer gives it a new due time and order but no second entry.
        if (std::find(c.aActive.begin(), c.aActive.end(), this) == c.aActive.end()) c.aActive.push_back(this);
        return;
    }
    // QTimer takes an int, so longer timeouts are cut to its maximum.
    pImpl_->aQTimer.start(int(std::min<uint32_t>(nTimeout_, 0x7FFFFFFF)));
}

void Timer::Stop() {
    bActive_ = false;
    pImpl_->aQTimer.stop();
    std::erase(Clock().aActive, this);
}

void Timer::Fire() {
    if (!bActive_) return;
    // Cleared before the call, so that a handler can start the timer again.
    bActive_ = false;
    std::erase(Clock().aActive, this);
    Timeout();
}

void Timer::Timeout() {
    if (fnHandler_) fnHandler_(*this);
}

void Timer::UseVirtualClock(bool bOn) {
    VirtualClock& c = Clock();
    c.bOn = bOn;
    c.nNow = 0;
    c.aActive.clear();
}

bool Timer::IsVirtualClock() { return Clock().bOn; }
uint64_t Timer::GetVirtualTime() { return Clock().nNow; }

void Timer::AdvanceVirtualClock(uint32_t nMilliseconds) {
    VirtualClock& c = Clock();
    // A 10 ms timer that restarts itself fires at 10 and 20 in an advance of 25, and the clock
    // then stands at 25.
    const uint64_t nEnd = c.nNow + nMilliseconds;
    for (;;) {
        // A handler may start or stop timers: look for the next due one afresh.
        Timer* pNext = nullptr;
        for (Timer* p : c.aActive)
            if (p->nDue_ <= nEnd &&
                (!pNext || p->nDue_ < pNext->nDue_ || (p->nDue_ == pNext->nDue_ && p->nOrder_ < pNext->nOrder_)))
                pNext = p;
        if (!pNext) break;
        c.nNow = std::max(c.nNow, pNext->nDue_);
        pNext->Fire();
    }
    c.nNow = nEnd;
}

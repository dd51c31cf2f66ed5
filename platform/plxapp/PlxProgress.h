// The progress display of long operations (load, save, fill, recalculation,
// imports): the status bar's bar while the operation runs.
//
// The program installs a display (PlxProgressDisplay); without one nothing is
// shown. A display must not run the message loop: the operation holds the
// document and nothing may enter it meanwhile. While any progress is alive
// the dispatcher runs no command (PlxProgress::IsRunning). Progresses nest;
// only the outermost is shown.
#pragma once

#include <cstdint>

#include "rtools/String.h"

class PlxProgressDisplay {
public:
    virtual ~PlxProgressDisplay() = default;
    virtual void Start(const String& rText) = 0;
    virtual void Show(uint16_t nPercent) = 0;
    virtual void Stop() = 0;
};

class PlxProgress {
public:
    PlxProgress(const String& rText, uint32_t nRange);
    ~PlxProgress();
    PlxProgress(const PlxProgress&) = delete;
    PlxProgress& operator=(const PlxProgress&) = delete;

    // A state past the range counts as the range.
    void SetState(uint32_t nState);
    void SetStateText(uint32_t nState, const String& rText);
    uint32_t GetRange() const { return nRange_; }
    uint32_t GetState() const { return nState_; }

    static bool IsRunning();
    // Installs the display (not owned; null: none) and answers the one before.
    static PlxProgressDisplay* SetDisplay(PlxProgressDisplay* pDisplay);

private:
    uint32_t nRange_;
    uint32_t nState_ = 0;
    uint16_t nShown_ = 0xFFFF;
    bool bOuter_;
};

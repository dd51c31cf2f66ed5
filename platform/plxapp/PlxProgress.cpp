/*
 * Counts the living progresses in nRunning and passes the text and percentage of the outermost one
 * to the installed display.
 */
#include "plxapp/PlxProgress.h"

namespace {
PlxProgressDisplay* pDisplay = nullptr;
uint32_t nRunning = 0;
}  // namespace

PlxProgress::PlxProgress(const String& rText, uint32_t nRange) : nRange_(nRange), bOuter_(nRunning == 0) {
    ++nRunning;
    if (bOuter_ && pDisplay) pDisplay->Start(rText);
    SetState(0);
}

PlxProgress::~PlxProgress() {
    --nRunning;
    if (bOuter_ && pDisplay) pDisplay->Stop();
}

void PlxProgress::SetState(uint32_t nState) {
    nState_ = nState > nRange_ ? nRange_ : nState;
    // Widened to 64 bits because the product can pass 32: 50,000,000 * 100 is 5,000,000,000. A
    // range of 0 gives 0 percent.
    const uint16_t nPercent = nRange_ ? uint16_t(uint64_t(nState_) * 100 / nRange_) : 0;
    if (nPercent == nShown_) return;
    nShown_ = nPercent;
    if (bOuter_ && pDisplay) pDisplay->Show(nPercent);
}

void PlxProgress::SetStateText(uint32_t nState, const String& rText) {
    if (bOuter_ && pDisplay) pDisplay->Start(rText);
    // No percentage equals 0xFFFF, so SetState shows the value again after the new text.
    nShown_ = 0xFFFF;
    SetState(nState);
}

bool PlxProgress::IsRunning() { return nRunning != 0; }

PlxProgressDisplay* PlxProgress::SetDisplay(PlxProgressDisplay* p) {
    PlxProgressDisplay* pOld = pDisplay;
    pDisplay = p;
    return pOld;
}

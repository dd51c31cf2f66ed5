#include "app/TxStatusProgress.h"

void TxStatusProgress::Start(const String& rText, uint32_t nRange) {
    pProgress_.reset();  // a new start ends the one before
    pProgress_ = std::make_unique<PlxProgress>(rText, nRange);
}

void TxStatusProgress::SetState(uint32_t nState) {
    if (pProgress_) pProgress_->SetState(nState);
}

void TxStatusProgress::Stop() { pProgress_.reset(); }

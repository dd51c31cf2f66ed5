// The document model's progress reports (load, save, fill: the texts 101,
// 102 and 109 of the program's string list) shown by the framework's
// progress display, the status bar's bar. While it runs no command reaches
// the document (PlxProgress).
#pragma once

#include <cstdint>
#include <memory>

#include "core/TxStreamProgress.h"
#include "plxapp/PlxProgress.h"

// Entries of the program's string list that name the long operations.
constexpr uint16_t STR_PROGRESS_LOAD = 101;
constexpr uint16_t STR_PROGRESS_SAVE = 102;
constexpr uint16_t STR_PROGRESS_FILL = 109;

class TxStatusProgress final : public TxStreamProgress {
public:
    TxStatusProgress() = default;
    ~TxStatusProgress() override = default;
    void Start(const String& rText, uint32_t nRange) override;
    void SetState(uint32_t nState) override;
    void Stop() override;
    bool IsRunning() const { return pProgress_ != nullptr; }

private:
    std::unique_ptr<PlxProgress> pProgress_;
};

// Ends the toolkit after the last test, while the program still runs: once
// windows were shown it cannot be ended from an exit handler.
#include <gtest/gtest.h>

#include "obgui/Application.h"

namespace {

class GuiTearDown : public ::testing::Environment {
public:
    void TearDown() override { Application::DeInit(); }
};

[[maybe_unused]] ::testing::Environment* const pTearDown = ::testing::AddGlobalTestEnvironment(new GuiTearDown);

}  // namespace

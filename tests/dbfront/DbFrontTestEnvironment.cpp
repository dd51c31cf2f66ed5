// The GUI toolkit for the front end's dialogs, and the check of every dialog
// script, for every test of this program.
#include <gtest/gtest.h>

#include "../support/TxDialogScriptCheck.h"
#include "obgui/Application.h"

namespace {

class DbFrontEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        TxInstallDialogScriptCheck();
        ASSERT_TRUE(Application::Init());
    }
    void TearDown() override { Application::DeInit(); }
};

[[maybe_unused]] ::testing::Environment* const pEnv = ::testing::AddGlobalTestEnvironment(new DbFrontEnvironment);

}  // namespace

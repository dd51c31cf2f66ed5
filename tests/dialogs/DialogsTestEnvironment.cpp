// The GUI toolkit and the document model's program-wide data, for every test
// of this program, ended after the last one.
#include <gtest/gtest.h>

#include "core/TxGlobal.h"
#include "obgui/Application.h"
#include "tests/support/TxDialogScriptCheck.h"

namespace {

class DialogsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        TxInstallDialogScriptCheck();
        ASSERT_TRUE(Application::Init());
        InitGlobals();
    }
    void TearDown() override {
        ExitGlobals();
        Application::DeInit();
    }
};

[[maybe_unused]] ::testing::Environment* const pEnv = ::testing::AddGlobalTestEnvironment(new DialogsEnvironment);

}  // namespace

// The tests' surroundings: a configuration folder of their own (the
// application reads and writes its autoformat file there, never the user's),
// and the toolkit ended after the last test, while the program still runs:
// once windows were shown it cannot be ended from an exit handler.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "data/TxChartRange.h"
#include "data/TxPivot.h"
#include "obgui/Application.h"
#include "tests/support/TxDialogScriptCheck.h"

namespace {

class AppTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        TxInstallDialogScriptCheck();
        // The documents keep their charts and pivot tables in the data tools'
        // lists, as in the program.
        TxInstallChartList();
        TxInstallPivotList();
        char aTemplate[] = "/tmp/tabrix-app-test-XXXXXX";
        if (const char* p = ::mkdtemp(aTemplate)) {
            aConfig_ = p;
            ::setenv("XDG_CONFIG_HOME", p, 1);
        }
    }
    void TearDown() override {
        Application::DeInit();
        if (!aConfig_.empty()) std::filesystem::remove_all(aConfig_);
    }

private:
    std::string aConfig_;
};

[[maybe_unused]] ::testing::Environment* const pTearDown = ::testing::AddGlobalTestEnvironment(new AppTestEnvironment);

}  // namespace

// Every dialog script of a test program checked as it ends: a box, dialog,
// file dialog or menu that came without being expected, or an expected one
// that never came, fails the test that ran the script. Installed once by each
// test program's environment.
#pragma once

#include <gtest/gtest.h>

#include "obgui/DialogSeam.h"

inline void TxInstallDialogScriptCheck() {
    ScriptedDialogs::SetLeftoverCheck([](const ScriptedDialogs& r) {
        for (const String& rText : r.GetUnexpected()) ADD_FAILURE() << "unexpected " << rText.ToUtf8();
        EXPECT_EQ(r.GetPending(), 0u) << "boxes or dialogs expected by the script never came";
    });
}

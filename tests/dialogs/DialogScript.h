// What the dialog tests share: a control by kind and id, and one scripted
// run of a dialog.
#pragma once

#include <cstdlib>
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"

inline void PrintTo(const String& r, std::ostream* pOut) { *pOut << '"' << r.ToUtf8() << '"'; }

using DialogFill = std::function<void(ModalDialog&)>;

template <class T>
T& Get(ModalDialog& r, uint16_t nId) {
    T* p = FindControl<T>(r, nId);
    if (!p) {
        ADD_FAILURE() << "no control " << nId;
        std::abort();
    }
    return *p;
}

// Runs the dialog against one scripted answer and checks that the script
// was used as written.
inline int16_t RunScripted(ModalDialog& rDialog, int16_t nAnswer, DialogFill fnFill = {}) {
    ScriptedDialogs aScript;
    aScript.ExpectDialog(rDialog.GetResId(), nAnswer, std::move(fnFill));
    const int16_t n = rDialog.Execute();
    EXPECT_TRUE(aScript.GetUnexpected().empty());
    EXPECT_EQ(aScript.GetPending(), 0u);
    return n;
}

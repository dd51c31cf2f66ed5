/*
 * Checks that the registered start hook fills the program's function name table and the exit hook
 * empties it; clearing it first proves the names come from InitGlobals.
 */
#include <gtest/gtest.h>

#include "core/TxGlobal.h"
#include "formula/TxFormulaGlobals.h"
#include "formula/TxSymbolTable.h"

namespace {

TEST(TxFormulaGlobalsTest, StartLoadsAndExitFreesTheFunctionNames) {
    TxSymbolTable& table = TxSymbolTable::Program();
    const TxGlobalHooks saved = GetGlobalHooks();
    table.Clear();

    RegisterFormulaGlobals();
    InitGlobals();
    EXPECT_GT(table.GetCount(), 300);
    EXPECT_NE(table.Find(String("SUMME")), TXSYM_NOTFOUND);
    ExitGlobals();
    EXPECT_EQ(table.GetCount(), 0);

    // Puts the earlier hooks back for later tests.
    SetGlobalHooks(saved);
}

}  // namespace

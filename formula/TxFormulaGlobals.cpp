/*
 * Fills and clears the one shared symbol table through two functions stored as global hooks.
 */
#include "formula/TxFormulaGlobals.h"

#include "core/TxGlobal.h"
#include "formula/TxSymbolTable.h"
#include "rtools/ResourceManager.h"

void LoadFormulaNames() { TxSymbolTable::Program().Load(ResourceManager(String("tabrix3"))); }

void FreeFormulaNames() { TxSymbolTable::Program().Clear(); }

void RegisterFormulaGlobals() {
    // Starts from the current hooks, so that writing the set back keeps the others.
    TxGlobalHooks hooks = GetGlobalHooks();
    hooks.loadFunctionNames = &LoadFormulaNames;
    hooks.freeFunctionNames = &FreeFormulaNames;
    SetGlobalHooks(hooks);
}

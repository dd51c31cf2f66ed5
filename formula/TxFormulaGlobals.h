// The formula layer's part of the program-wide start and end: the compiler's
// function-name table is loaded first in InitGlobals and freed in
// ExitGlobals. The document model lies below this layer and reaches these
// steps through its hooks (core/TxGlobal.h); the application calls
// RegisterFormulaGlobals once before InitGlobals.
#pragma once

// Sets the hooks of the formula layer.
void RegisterFormulaGlobals();

// The steps themselves: the program's symbol table from string 25498 of the
// resources of "tabrix3", and its release.
void LoadFormulaNames();
void FreeFormulaNames();

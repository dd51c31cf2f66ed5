// Installs this layer's engine as the document model's formula engine
// (TxFormulaEngine of core/TxFormulaEngine.h): the compiler, the interpreter
// runs and the matrices they need. The program, and every test program that
// computes formulas, calls it once at start; calling it again does no harm.
#pragma once

void TxInstallFormulaEngine();

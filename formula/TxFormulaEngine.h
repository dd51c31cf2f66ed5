// Hands the formula engine to the formula cells of the document model: the
// compiler, the interpreter runs and the matrices they need
// (core/TxFormulaEngine.h). The
// application, and every test program that computes formulas, calls it once
// at start; calling it again does no harm.
#pragma once

void TxInstallFormulaEngine();

// Test programs, benchmarks and fuzz targets compute formulas as the program
// does: with the formula engine installed before their first document.
// Linked as an object library, so that this runs before main.
#include "formula/TxFormulaEngine.h"

namespace {

const bool installed = (TxInstallFormulaEngine(), true);

}  // namespace

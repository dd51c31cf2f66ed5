/*
 * Supplies the hint classes' type identities and PlxHint's out-of-line destructor.
 */
#include "plxcore/PlxHint.h"

PLX_IMPL_TYPEINFO_ROOT(PlxHint)

PlxHint::~PlxHint() = default;

PLX_IMPL_TYPEINFO(PlxIdHint, PlxHint)

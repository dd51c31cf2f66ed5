// The fonts the system offers, as the dialogs list them for choosing.
#pragma once

#include <vector>

#include "rtools/String.h"

// The family names of the system's fonts in code page 1252, sorted without
// regard to case; a name the code page cannot spell is left out, since a
// cell's font item could not hold it. Empty when the toolkit cannot start.
std::vector<String> GetFontNames();

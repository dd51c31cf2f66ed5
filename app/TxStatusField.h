// The text of the status bar's first field ("StatusField"): the message of
// the cursor cell's formula error, else the sum of the numbers of the marked
// cells on the current table (of the cursor cell without a mark), in the
// cursor cell's number format.
#pragma once

#include "rtools/String.h"

class TxViewFunc;

String TxGetStatusFieldText(TxViewFunc& rView);

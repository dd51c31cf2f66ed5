// The test document lives in the test-support library.
#pragma once

#include "tests/support/TxTestDocument.h"

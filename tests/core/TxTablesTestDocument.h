// The test document with tables lives in the test-support library.
#pragma once

#include "tests/support/TxTablesTestDocument.h"

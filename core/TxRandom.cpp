/*
 * Builds the shared generator on the first call, state 1.
 */
#include "core/TxRandom.h"

TxRandomGenerator& TxGetRandomGenerator() {
    static TxRandomGenerator generator;
    return generator;
}

/*
 * Both entries return -1 without touching the stream or document.
 */
#include "filters/lotus/TxLotusFilter.h"

int16_t ImportLotus(ObStream&, TxDocument&, uint16_t, uint16_t) { return -1; }
int16_t ExportLotus(ObStream&, TxDocument&, uint16_t, uint16_t, uint16_t) { return -1; }

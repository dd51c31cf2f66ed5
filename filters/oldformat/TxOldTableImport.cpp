#include "filters/oldformat/TxOldTableImport.h"

int16_t ImportOlderNativeTable(ObStream&, TxDocument&, uint16_t, uint16_t) { return -1; }

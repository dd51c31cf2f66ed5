#include "filters/excel/TxExcelImport.h"

int16_t ImportExcel(ObMedium&, TxDocument&, uint16_t, uint16_t) { return -1; }

// The library object of mdbasic; the interpreter itself arrives with its modules.
#include "basic/BasicDll.h"

BASICDLL::BASICDLL() = default;
BASICDLL::~BASICDLL() = default;

// Linked into the fuzz targets (and their seed makers) that make windows or
// controls: the leak checker reads the suppressions of lsan-qt.supp beside
// this file (the build gives its path), which hold what the toolkit's font
// configuration keeps until the process ends.
extern "C" const char* __lsan_default_options() { return "suppressions=" TABRIX_LSAN_QT_SUPPRESSIONS; }

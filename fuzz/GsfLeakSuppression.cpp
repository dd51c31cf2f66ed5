// Linked into the fuzz targets that open compound files through libgsf: the
// leak checker reads the suppressions of lsan-gsf.supp beside this file (the
// build gives its path). They match a frame inside libgsf, which the fast
// unwinder cannot reach through glib (built without frame pointers): stacks
// are taken whole, ten frames deep (enough to reach it, and fast enough).
extern "C" const char* __lsan_default_options() { return "suppressions=" TABRIX_LSAN_GSF_SUPPRESSIONS; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0:malloc_context_size=10"; }

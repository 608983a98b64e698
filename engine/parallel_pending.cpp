// The parallel search's hooks until the parallel search is built. thread_limit stays at most 1,
// so the search never starts a thread and never splits a node; replace each body by moving it
// into the file of the parallel search.
#include "engine/engine.h"

int CreateSplitPoint(search_block*) { return 0; }

int RootSplitAllowed() { return 0; }

void StartHelperThread(helper_thread_start, int) {}

int HelperThreadMain(int) { return 0; }

void WaitForAllThreads() {}

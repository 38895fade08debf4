#include "guard/test_swat.h"

// The swat episode comes with the guard; until then the test swat has nothing to run.
void test_swat(App&) {}

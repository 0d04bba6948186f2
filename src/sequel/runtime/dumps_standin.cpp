// Stand-in until the sequel's runtime is built: the sequel is not in this
// build, so the game driver says so and ends a Tarvok 2 start.
#include "sequel/runtime/dumps.h"

int t2_is_built_in() { return 0; }

// Stand-ins until the sequel race is built: every operation returns at once
// with a neutral answer (nothing set up, nothing to read, nothing kept).
#include <cstring>

#include "sequel/race/t2r.h"

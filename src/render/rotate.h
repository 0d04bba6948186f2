// The two-angle turn lives with the world's geometry (world/rotate.h); the
// renderer uses it from there.
#pragma once

#include "world/rotate.h"

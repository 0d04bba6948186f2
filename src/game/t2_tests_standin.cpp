// Stand-in until the sequel's physics test is built: it runs nothing.
#include "game/t2_tests.h"

int drv_t2_physics_test() { return 0; }
